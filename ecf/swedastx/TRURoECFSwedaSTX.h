#pragma once
// The Sweda printers of the STX protocol: STX + sequence + command + ETX +
// checksum frames acknowledged by ACK/NAK, answers in a series of blocks
// ("+" and "-" final, "!" status, ">" reading text), each block
// acknowledged or refused by its checksum.

#include "ecf/base/TRURoECFClass.h"

#include <QList>

#include <functional>
#include <memory>

namespace kv {
class BibliotecaDinamica;
}

// A register value as the printer gave it.
struct TRURoECFSwedaInfo34 {
    QString Registrador;
    QString Retorno;
};

// The register readings of the printer kept between information requests;
// any other command empties it.
class TRURoECFSwedaCache
{
public:
    void Limpa() { m_itens.clear(); }
    // Position of the first entry of that exact name, or -1.
    int AchaRegistrador(const QString &registrador) const
    {
        for (qsizetype i = 0; i < m_itens.size(); ++i)
            if (m_itens.at(i).Registrador == registrador)
                return int(i);
        return -1;
    }
    void Add(const TRURoECFSwedaInfo34 &item) { m_itens.append(item); }
    const TRURoECFSwedaInfo34 &Items(int i) const { return m_itens.at(i); }
    int Count() const { return int(m_itens.size()); }
    bool Contem(const QString &registrador) const { return AchaRegistrador(registrador) >= 0; }
    void Guarda(const QString &registrador, const QString &valor) { Add({registrador, valor}); }
    bool Vazio() const { return m_itens.isEmpty(); }

private:
    QList<TRURoECFSwedaInfo34> m_itens;
};

// The maker's library CONVECF.DLL as this driver calls it: six entry
// points, each taking its texts as zero-terminated strings and answering 1
// on success, resolved once by name and kept for the driver's life.
struct TRURoECFSwedaSTXDLL {
    using FnAbreConnectC = int (*)(int, const char *);
    using FnTextos5 = int (*)(const char *, const char *, const char *, const char *, const char *);
    using FnTextos2 = int (*)(const char *, const char *);
    using FnTexto = int (*)(const char *);
    using FnNada = int (*)();

    TRURoECFSwedaSTXDLL();
    ~TRURoECFSwedaSTXDLL();

    std::unique_ptr<kv::BibliotecaDinamica> Biblioteca;
    FnAbreConnectC ECF_AbreConnectC = nullptr;
    FnTextos5 ECF_DownloadMFD = nullptr;  // file, kind, start, end, "0"
    FnTextos2 ECF_GeraRegistrosCAT52MFD = nullptr;  // fiscal-memory file, day
    FnTexto ECF_DownloadMF = nullptr;  // file
    FnTextos5 ECF_ReproduzirMemoriaFiscalMFD = nullptr;  // kind, start, end, file, fiscal-memory file
    FnNada ECF_FechaPortaSerial = nullptr;
};

class TRURoECFSwedaSTX : public TRURoECFClass
{
public:
    explicit TRURoECFSwedaSTX(TRURoComponent *AOwner);
    ~TRURoECFSwedaSTX() override;

    quint8 Sequencia = 42;  // the first frame carries 43
    QString RespostaAcumulada;
    int FalhasCheckSum = 0;
    bool AvisoPoucoPapel = false;
    TRURoECFSwedaCache Cache;

    void Ativar() override;
    QString EnviaComando_ECF(const QString &cmd) override;
    bool VerificaFimLeitura(QString &retorno, QDateTime &tempoLimite) override;
    bool VerificaFimImpressao(QDateTime &tempoLimite) override { return EmLinhaRapido(tempoLimite); }
    // True once the printer has finished printing.
    bool EmLinhaRapido(QDateTime &tempoLimite);

    QString PreparaComando(const QString &cmd);
    static quint8 CalcCheckSum(const QString &texto);
    static QString DescricaoErro(int codigo);
    static QString RemoveStatus(QString resposta);
    static QString AjustaRetorno(QString resposta);
    static QString DadosAteETX(const QString &texto);
    static QString ExtraiRetornoLeitura(const QString &resposta);

    // Registers, state and totals.
    QString RetornaInfoECF(const QString &registrador) override;
    TRURoECFEstado Estado() override;
    bool GavetaAberta() override;
    bool PoucoPapel() override;
    QDateTime DataHora() override;
    bool HorarioVerao() override;
    QDateTime DataMovimento() override;
    QDateTime DataHoraUltimaReducaoZ() override;
    QDateTime DataHoraSB() override;
    QString NumCupom() override;
    QString NumCRO() override;
    QString NumCRZ() override;
    QString NumGNF() override;
    QString NumGRG() override;
    QString NumCCF() override;
    QString NumCFD() override;
    QString NumCDC() override;
    QString NumNCN() override;
    QString NumGNFC() override;
    QString NumCFC() override;
    QString NumLoja() override;
    QString NumECF() override;
    QString NumSerie() override;
    QString NumVersao() override;
    QString SubModeloECF() override;
    QString CNPJ() override;
    QString IE() override;
    QString IM() override;
    QString Cliche() override;
    QString UsuarioAtual() override;
    QString PAF() override;
    QString NumReducoesZRestantes() override;
    kv::Decimal GrandeTotal() override;
    kv::Decimal VendaBruta() override;
    kv::Decimal TotalTroco() override;
    kv::Decimal Subtotal() override;
    kv::Decimal TotalPago() override;
    int NumUltimoItem() override;
    kv::Decimal TotalAcrescimos() override;
    kv::Decimal TotalDescontos() override;
    kv::Decimal TotalCancelamentos() override;
    kv::Decimal TotalAcrescimosISSQN() override;
    kv::Decimal TotalDescontosISSQN() override;
    kv::Decimal TotalCancelamentosISSQN() override;
    kv::Decimal TotalAcrescimosOPNF() override;
    kv::Decimal TotalDescontosOPNF() override;
    kv::Decimal TotalCancelamentosOPNF() override;

    // Tables.
    void CarregaAliquotas() override;
    void LerTotaisAliquota() override;
    void ProgramaAliquota(const kv::Decimal &aliquota, QChar tipo, const QString &posicao) override;
    void CarregaFormasPagamento() override;
    void LerTotaisFormaPagamento() override;
    void ProgramaFormaPagamento(QString &descricao, bool permiteVinculado, const QString &posicao) override;
    void CarregaRelatoriosGerenciais() override;
    void LerTotaisRelatoriosGerenciais() override { CarregaRelatoriosGerenciais(); }
    void ProgramaRelatoriosGerenciais(QString &descricao, const QString &posicao) override;
    void CarregaComprovantesNaoFiscais() override;
    void LerTotaisComprovanteNaoFiscal() override;
    void ProgramaComprovanteNaoFiscal(QString &descricao, const QString &tipo, const QString &posicao) override;
    void CarregaTotalizadoresNaoTributados() override;
    void LerTotaisTotalizadoresNaoTributados() override;
    kv::Decimal TotalSubstituicaoTributaria() override;
    kv::Decimal TotalNaoTributado() override;
    kv::Decimal TotalIsencao() override;
    kv::Decimal TotalSubstituicaoTributariaISSQN() override;
    kv::Decimal TotalNaoTributadoISSQN() override;
    kv::Decimal TotalIsencaoISSQN() override;
    using TRURoECFClass::AchaICMSAliquota;
    TRURoECFAliquota *AchaICMSAliquota(QString &aliquota) override;
    bool PermiteISSQN() override;
    bool ChequePosicionado() override { return true; }
    QString NumSerieMFD() override;
    QString NumCOOInicial() override;
    QString DadosUltimaReducaoZ() override;

    // A register read through the component, which names it in its log.
    QString InfoPeloComponente(const QString &registrador);

    QString SubModeloCache;

private:
    // The library owns the port while `chamadas` run; the port goes back to
    // the library's close and the driver to its former state in every case.
    void OperacaoDLL(const std::function<void()> &chamadas, bool ignoraErroReativar = false);
    static void ExigeRetornoDLL(int resultado, const QString &mensagem);
    // MF.BIN in the file's folder, removed and downloaded afresh.
    QString BaixaMemoriaFiscalDLL(const QString &nomeArquivo);

public:

    // Set at activation: the model letter of I1 (a letter after "D" takes
    // the item's rounding flag and the choice of cut, one after "E" the
    // Code 93 and Code 128 barcodes) and the program's folder.
    QString LetraModelo;
    QString PathApp;

    // Exactly `decimais` decimals, "," as the decimal separator.
    static QString FormataValor(int decimais, const kv::Decimal &valor);

    // Coupons, receipts and reports.
    void AbreCupom() override;
    void VendeItem(const QString &codigo, const QString &descricao, const QString &aliquotaICMS, const kv::Decimal &qtd,
                   const kv::Decimal &valorUnitario, const kv::Decimal &valorDescontoAcrescimo, const QString &unidade,
                   const QString &tipoDescontoAcrescimo, const QString &descontoAcrescimo, int codDepartamento) override;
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
    void SubtotalizaNaoFiscal(const kv::Decimal &descontoAcrescimo, const QString &mensagemRodape) override;
    void EfetuaPagamentoNaoFiscal(const QString &codFormaPagto, const kv::Decimal &valor, const QString &observacao,
                                  bool imprimeVinculado) override;
    void FechaNaoFiscal(const QString &observacao, int indiceBMP) override;
    void CancelaNaoFiscal() override;
    void NaoFiscalCompleto(const QString &codCNF, const kv::Decimal &valor, const QString &codFormaPagto,
                           const QString &obs, int indiceBMP) override;
    void AbreRelatorioGerencial(int indice) override;
    void LinhaRelatorioGerencial(const QString &linha, int indiceBMP) override;
    void AbreCupomVinculado(const QString &coo, const QString &codFormaPagto, const QString &codComprovanteNaoFiscal,
                            const kv::Decimal &valor) override;
    void LinhaCupomVinculado(const QString &linha) override;
    void FechaRelatorio() override;
    void CortaPapel(bool corteParcial) override;
    void AbreGaveta() override;
    void IdentificaOperador(const QString &nomeOperador) override;
    void IdentificaPAF(const QString &nomeVersao, const QString &md5) override;
    QString TraduzirTag(const QString &tag) override;
    QString TraduzirTagBloco(const QString &tag, const QString &conteudo) override;
    // The barcode command placed inside report text (STX ... ETX); the code
    // padded with "0" on the left or cut to `tamanho` when it is above 0.
    QString ComandoCodigoBarras(QChar tipo, const QString &codigo, int tamanho);

    // Readings, reduction Z, cheques.
    void LeituraX() override;
    void LeituraXSerial(QStringList &linhas) override;
    void ReducaoZ(const QDateTime &dataHora) override;
    void MudaHorarioVerao() override;
    void MudaHorarioVerao(bool eHorarioVerao) override;
    void LeituraMemoriaFiscal(const QDateTime &dataInicial, const QDateTime &dataFinal, bool simplificada) override;
    void LeituraMemoriaFiscal(int reducaoInicial, int reducaoFinal, bool simplificada) override;
    void LeituraMemoriaFiscalSerial(const QDateTime &dataInicial, const QDateTime &dataFinal, QStringList &linhas,
                                    bool simplificada) override;
    void LeituraMemoriaFiscalSerial(int reducaoInicial, int reducaoFinal, QStringList &linhas,
                                    bool simplificada) override;
    void LeituraMFDSerial(const QDateTime &dataInicial, const QDateTime &dataFinal, QStringList &linhas,
                          const TRURoECFTiposDocumento &documentos) override;
    void LeituraMFDSerial(int cooInicial, int cooFinal, QStringList &linhas,
                          const TRURoECFTiposDocumento &documentos) override;
    void ImprimeCheque(const QString &banco, const kv::Decimal &valor, const QString &favorecido, const QString &cidade,
                       const QDateTime &data, const QString &observacao) override;
    void CancelaImpressaoCheque() override;
    QString LeCMC7() override;
    void CorrigeEstadoErro(bool reducaoZ) override;

    // Memory files through the maker's library.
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
    void ArquivosMFDDiarios(const QString &pasta, const QString &numSerie, const QDateTime &dataInicial,
                            const QDateTime &dataFinal) override;

    TRURoECFSwedaSTXDLL DLL;
    // Loads CONVECF.DLL from the library folder and resolves the entry
    // points still unresolved.
    void LoadDLLFunctions();
    // Hands the serial port to the library: the driver inactive, SWC.INI
    // written with the port and speed, the library's connection opened.
    void AbrePortaSerialDLL();
    static QString DescricaoErroDLL(int resultado);
    // The digits of a port name as a number ("COM3" is 3); 0 without digits.
    static int NumeroPortaDLL(const QString &porta);

    // How many times a reduction Z refused with error 58 (a document still
    // open) cancels the document and tries again before the error stands.
    static constexpr int RetentativasReducaoZ = 3;

    // Status blocks that never end the wait.
    static bool CodigoProgresso(int codigo);
};
