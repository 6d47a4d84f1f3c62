#pragma once
// The FiscNET fiscal printers (several brands speak it): a textual protocol
// where a command is a name followed by named, typed parameters, framed as
// "{seq;Name;params;length}", and an answer is a return code followed by
// named values. The brand read at activation picks the maker's library for
// the memory files.

#include "ecf/base/TRURoECFClass.h"

#include <QStringList>

#include <array>
#include <memory>

namespace kv {
class BibliotecaDinamica;
}

// One command under construction: its name, its parameters already in wire
// form (name=value) and its sequence number, which runs 1..250 for the
// life of the object.
class TRURoECFFiscNETComando
{
public:
    QString Comando() const { return m_comando; }
    // Starts a new command: the next sequence number, no parameters, no
    // time-out of its own.
    void SetComando(const QString &nome);

    QStringList Params;
    quint8 Seq = 0;
    int TimeOut = 0;  // seconds; 0: the device's

    // An empty text adds nothing; quotes, backslashes, control bytes and
    // bytes from 80h up are escaped ("\x" + two capital hex digits).
    void AdicionaParamTexto(const QString &nome, const QString &texto);
    // Rounded to four decimals, comma as the decimal point.
    void AdicionaParamValor(const QString &nome, const kv::Decimal &valor);
    void AdicionaParamInteiro(const QString &nome, qint64 valor);
    void AdicionaParamLogico(const QString &nome, bool valor);
    // 'H' or 'T': the time hh:nn:ss; any other kind: the date dd/mm/yyyy.
    void AdicionaParamDataHora(const QString &nome, QChar tipo, const QDateTime &valor);

    QString TextoEnvio() const;

private:
    QString m_comando;
};

// The last answer, parsed: its sequence, return code and named values.
class TRURoECFFiscNETResposta
{
public:
    QString Resposta() const { return m_resposta; }
    // Clears everything, then parses; raises ERURoECFErro
    // "Num.Identificação inválido" or "Cod.Retorno inválido" for an answer
    // without a numeric sequence or return code.
    void SetResposta(const QString &resposta);

    quint8 Seq = 0;
    int CodRetorno = 0;
    int TamanhoResposta = 0;
    QStringList Params;

    // The value of the first entry whose name matches (any case); empty
    // when there is none.
    QString Valor(const QString &nome) const;

private:
    QString m_resposta;
};

// The makers' libraries for the memory files, bound entry point by entry
// point on first use and kept for the life of the driver.
struct TRURoECFFiscNETDLL {
    using FnAto1704 = int (*)(const char *, const char *, const char *, const char *, const char *);
    using FnSemArgs = int (*)();
    using FnDownloadMFD = int (*)(const char *, const char *, const char *, const char *, const char *);
    using FnFormatoDados = int (*)(const char *, const char *, const char *, const char *, const char *, const char *,
                                   const char *);
    using FnLeMemoriasBinario = int (*)(const char *, const char *, int);
    using FnGeraATO17Binario = int (*)(const char *, const char *, const char *, const char *, char, const char *,
                                       const char *);
    using FnLeMemorias = int (*)(const char *, const char *, const char *, char);
    using FnATO17GeraArquivo = int (*)(const char *, const char *, const char *, const char *, char, const char *,
                                       const char *);

    TRURoECFFiscNETDLL();
    ~TRURoECFFiscNETDLL();

    FnAto1704 Gera_AtoCotepe1704_Periodo_MFD = nullptr;
    FnAto1704 Gera_AtoCotepe1704_Periodo_MF = nullptr;
    FnAto1704 Gera_PAF = nullptr;
    FnSemArgs Elgin_AbrePortaSerial = nullptr;
    FnSemArgs Elgin_FechaPortaSerial = nullptr;
    FnDownloadMFD Elgin_DownloadMFD = nullptr;
    FnFormatoDados Elgin_FormatoDadosMFD = nullptr;
    FnLeMemoriasBinario Elgin_LeMemoriasBinario = nullptr;
    FnGeraATO17Binario Elgin_GeraArquivoATO17Binario = nullptr;
    FnLeMemorias DLLReadLeMemorias = nullptr;
    FnATO17GeraArquivo DLLATO17GeraArquivo = nullptr;

    // One loaded library per file name.
    std::vector<std::pair<QString, std::unique_ptr<kv::BibliotecaDinamica>>> Bibliotecas;
};

class TRURoECFFiscNET : public TRURoECFClass
{
public:
    explicit TRURoECFFiscNET(TRURoComponent *AOwner);
    ~TRURoECFFiscNET() override;

    TRURoECFFiscNETComando &FNCMD() { return *m_comando; }
    TRURoECFFiscNETResposta &FNRES() { return *m_resposta; }

    QString CacheVersao;
    QString CacheNumECF;
    QString CacheNumLoja;
    QString CacheTextoPAF;
    int IndiceMeioPagamento = 99;
    int IndiceNaoFiscal = 99;
    int CacheArredondamento = -1;
    QString ComandoVenda;
    bool Subtotalizado = false;
    QString Marca;
    QString Modelo;
    std::array<QString, 11> SequenciasFormatacao;
    TRURoECFFiscNETDLL DLL;

    // The last index tried when looking for the first valid day-total
    // register of payment forms and non-fiscal receipts (two digits, the
    // tables' codes run 0 to 14).
    static constexpr int UltimoIndiceTotal = 14;

    // ---- Protocol ----
    QString EnviaComando_ECF(const QString &cmd) override;
    bool VerificaFimLeitura(QString &retorno, QDateTime &tempoLimite) override;
    void AtribuiComandoTexto(const QString &texto);
    int LeInteiro(const QString &nome);
    kv::Decimal LeMoeda(const QString &nome);
    QString LeTexto(const QString &nome);
    // The numeric value of an indicator is exactly "1".
    bool LeIndicador(const QString &nome);

    // ---- Activation, state and readings ----
    void Ativar() override;
    TRURoECFEstado Estado() override;
    void CorrigeEstadoErro(bool reducaoZ) override;
    QDateTime DataHora() override;
    QDateTime DataMovimento() override;
    QDateTime DataHoraUltimaReducaoZ() override;
    QString NumCupom() override;
    QString NumECF() override;
    QString NumLoja() override;
    QString NumCCF() override;
    QString NumCRO() override;
    QString NumCRZ() override;
    QString NumGNF() override;
    QString NumGRG() override;
    QString NumCDC() override;
    QString NumCFC() override;
    QString NumCOOInicial() override;
    QString NumReducoesZRestantes() override;
    QString UsuarioAtual() override;
    int NumUltimoItem() override;
    QString NumSerie() override;
    QString NumSerieMFD() override;
    QString NumVersao() override;
    QString CNPJ() override;
    QString IE() override;
    QString IM() override;
    QString Cliche() override;
    QString SubModeloECF() override { return Modelo; }
    QString PAF() override;
    kv::Decimal Subtotal() override;
    kv::Decimal TotalPago() override;
    kv::Decimal GrandeTotal() override;
    kv::Decimal VendaBruta() override;
    kv::Decimal TotalTroco() override;
    kv::Decimal TotalAcrescimos() override;
    kv::Decimal TotalCancelamentos() override;
    kv::Decimal TotalDescontos() override;
    kv::Decimal TotalSubstituicaoTributaria() override;
    kv::Decimal TotalNaoTributado() override;
    kv::Decimal TotalIsencao() override;
    kv::Decimal TotalAcrescimosISSQN() override;
    kv::Decimal TotalCancelamentosISSQN() override;
    kv::Decimal TotalDescontosISSQN() override;
    kv::Decimal TotalSubstituicaoTributariaISSQN() override;
    kv::Decimal TotalNaoTributadoISSQN() override;
    kv::Decimal TotalIsencaoISSQN() override;
    kv::Decimal TotalAcrescimosOPNF() override;
    kv::Decimal TotalCancelamentosOPNF() override;
    kv::Decimal TotalDescontosOPNF() override;
    bool GavetaAberta() override;
    bool PoucoPapel() override;
    bool HorarioVerao() override;
    bool ChequePosicionado() override;
    bool PermiteISSQN() override;
    bool Arredonda() override;
    quint8 TipoUltimoDocumento() override;

    // ---- Tables and the reduction record ----
    void CarregaAliquotas() override;
    void LerTotaisAliquota() override;
    void ProgramaAliquota(const kv::Decimal &aliquota, QChar tipo, const QString &posicao) override;
    TRURoECFAliquota *AchaICMSAliquota(QString &aliquota) override;
    using TRURoECFClass::AchaICMSAliquota;
    void CarregaFormasPagamento() override;
    void LerTotaisFormaPagamento() override;
    void ProgramaFormaPagamento(QString &descricao, bool permiteVinculado, const QString &posicao) override;
    void CarregaComprovantesNaoFiscais() override;
    void LerTotaisComprovanteNaoFiscal() override;
    void ProgramaComprovanteNaoFiscal(QString &descricao, const QString &tipo, const QString &posicao) override;
    void CarregaRelatoriosGerenciais() override;
    void LerTotaisRelatoriosGerenciais() override;
    void ProgramaRelatoriosGerenciais(QString &descricao, const QString &posicao) override;
    QString DadosUltimaReducaoZ() override;

    // ---- Documents, reports and readings ----
    void AbreCupom() override;
    void VendeItem(const QString &codigo, const QString &descricao, const QString &aliquotaICMS,
                   const kv::Decimal &qtd, const kv::Decimal &valorUnitario, const kv::Decimal &valorDescontoAcrescimo,
                   const QString &unidade, const QString &tipoDescontoAcrescimo, const QString &descontoAcrescimo,
                   int codDepartamento) override;
    void DescontoAcrescimoItemAnterior(const kv::Decimal &valorDescontoAcrescimo, const QString &descontoAcrescimo,
                                       const QString &tipoDescontoAcrescimo, int numItem) override;
    void CancelaDescontoAcrescimoItem(int numItem, const QString &tipoAcrescimoDesconto) override;
    void CancelaItemVendido(int numItem) override;
    void SubtotalizaCupom(const kv::Decimal &descontoAcrescimo, const QString &mensagemRodape) override;
    void EfetuaPagamento(const QString &codFormaPagto, const kv::Decimal &valor, const QString &observacao,
                         bool imprimeVinculado, int codMeioPagamento) override;
    void FechaCupom(const QString &observacao, int indiceBMP) override;
    void CancelaCupom(int numCOOCancelar) override;
    void AbreNaoFiscal(const QString &cpfCnpj, const QString &nome, const QString &endereco) override;
    void RegistraItemNaoFiscal(const QString &codCNF, const kv::Decimal &valor, const QString &obs) override;
    void NaoFiscalCompleto(const QString &codCNF, const kv::Decimal &valor, const QString &codFormaPagto,
                           const QString &obs, int indiceBMP) override;
    int EstornaCCD(bool todos) override;
    void AbreRelatorioGerencial(int indice) override;
    void LinhaRelatorioGerencial(const QString &linha, int indiceBMP) override;
    void AbreCupomVinculado(const QString &coo, const QString &codFormaPagto, const QString &codComprovanteNaoFiscal,
                            const kv::Decimal &valor) override;
    void LinhaCupomVinculado(const QString &linha) override;
    void FechaRelatorio() override;
    void PulaLinhas(int numLinhas) override;
    void CortaPapel(bool corteParcial) override;
    void AbreGaveta() override;
    void MudaHorarioVerao() override;
    void MudaHorarioVerao(bool eHorarioVerao) override;
    void LeituraX() override;
    void LeituraXSerial(QStringList &linhas) override;
    void ReducaoZ(const QDateTime &dataHora) override;
    void LeituraMemoriaFiscal(int reducaoInicial, int reducaoFinal, bool simplificada) override;
    void LeituraMemoriaFiscal(const QDateTime &dataInicial, const QDateTime &dataFinal, bool simplificada) override;
    void LeituraMemoriaFiscalSerial(int reducaoInicial, int reducaoFinal, QStringList &linhas,
                                    bool simplificada) override;
    void LeituraMemoriaFiscalSerial(const QDateTime &dataInicial, const QDateTime &dataFinal, QStringList &linhas,
                                    bool simplificada) override;
    void LeituraMFDSerial(const QDateTime &dataInicial, const QDateTime &dataFinal, QStringList &linhas,
                          const TRURoECFTiposDocumento &documentos) override;
    void LeituraMFDSerial(int cooInicial, int cooFinal, QStringList &linhas,
                          const TRURoECFTiposDocumento &documentos) override;
    void ImprimeCheque(const QString &, const kv::Decimal &, const QString &, const QString &, const QDateTime &,
                       const QString &) override
    {
        // The FiscNET printers print no cheque through this driver.
    }
    void CancelaImpressaoCheque() override;
    QString LeCMC7() override;
    void IdentificaPAF(const QString &nomeVersao, const QString &md5) override;
    QString TraduzirTag(const QString &tag) override;
    QString TraduzirTagBloco(const QString &tag, const QString &conteudo) override;

    // The document kinds as FiscNET document codes ("1,3,12,13,14"); empty
    // for all documents.
    static QString TiposDocumentoFiscNET(const TRURoECFTiposDocumento &documentos);
    // A print image read back: formatting sequences removed, lines fitted
    // to the width of its dashed separator lines (Colunas without one).
    QString AjustaTextoImpressao(const QString &texto) const;

    // ---- Memory files through the makers' libraries ----
    void EspelhoMFD_DLL(const QDateTime &dataInicial, const QDateTime &dataFinal, const QString &nomeArquivo,
                        const TRURoECFTiposDocumento &documentos) override;
    void EspelhoMFD_DLL(int cooInicial, int cooFinal, const QString &nomeArquivo,
                        const TRURoECFTiposDocumento &documentos) override;
    void ArquivoMFD_DLL(const QDateTime &dataInicial, const QDateTime &dataFinal, const QString &nomeArquivo,
                        const TRURoECFTiposDocumento &documentos, int finalidade) override;
    void ArquivoMFD_DLL(int contInicial, int contFinal, const QString &nomeArquivo,
                        const TRURoECFTiposDocumento &documentos, int finalidade, int tipoContador) override;
    void ArquivoMF_Binario_DLL(const QString &nomeArquivo) override;
    void ArquivoMFD_Binario_DLL(int tipo, const QString &nomeArquivo, const QString &inicial,
                                const QString &final_) override;

    // Binds the entry points of the brand's library group.
    void CarregaFuncoesDLL();
    void AbrePortaElgin(const QString &porta, const QString &pasta);
    static QString DescricaoErroDLL(int codigo);
    // The brand groups of the libraries.
    bool MarcaDataRegis() const;
    bool MarcaElgin() const;
    // Where ELGIN.ini is written; the program's folder unless set.
    QString PathApp;

private:
    void leImpressao(QStringList &linhas, int pausaMs);
    void emiteLeituraMF(const QString &destino, int reducaoInicial, int reducaoFinal, bool simplificada);
    void emiteLeituraMF(const QString &destino, const QDateTime &dataInicial, const QDateTime &dataFinal,
                        bool simplificada);
    void enviaTexto(const QString &texto);
    // The library's work with the serial port handed over; the former
    // active state is set back at the end, also on error.
    void comPortaDaBiblioteca(const std::function<void()> &trabalho);
    void arquivoMFD(const QString &inicio, const QString &fim, const QString &nomeArquivo, int finalidade,
                    bool porCOO, const QDate &dataInicial);
    void arquivoBinario(const QString &temporario, const QString &nomeArquivo, const QString &inicial,
                        const QString &final_);
    int vendeItem(const QString &codigo, const QString &descricao, const QString &aliquotaICMS,
                  const kv::Decimal &qtd, const kv::Decimal &valorUnitario, const QString &unidade,
                  int codDepartamento, bool repetida8031);

    std::unique_ptr<TRURoECFFiscNETComando> m_comando;
    std::unique_ptr<TRURoECFFiscNETResposta> m_resposta;
    // Counts bytes dropped while waiting for an answer; past the bound on an
    // answer's size it raises.
    void descarta(qsizetype bytes);

    // Answers of other commands dropped while waiting for the current one:
    // the last one's sequence (-1: none) and the bytes dropped so far.
    int m_seqDescartada = -1;
    qsizetype m_bytesDescartados = 0;
};
