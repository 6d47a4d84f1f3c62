#pragma once
// The Epson fiscal-printer driver. A command goes out as STX, a sequence
// byte (130, 131 ... 255, 129 ...), the two-byte code, FS, the two-byte
// extension, each parameter after an FS, ETX and four hexadecimal checksum
// characters; control bytes inside the fields travel behind an ESC. The
// printer acknowledges, then answers with the same sequence byte, its two
// status words and a return code. On a library port ("DLL...") the same
// commands go through the maker's library instead, which also produces the
// fiscal-memory and detail-memory files.

#include "ecf/base/TRURoECFClass.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

namespace kv {
class BibliotecaDinamica;
}

class TRURoECFEpson;

// The command being prepared: code, extension and parameters are held
// already escaped.
class TRURoECFEpsonComando
{
public:
    TRURoECFEpsonComando() = default;

    QString Comando() const { return m_comando; }
    // Advances the sequence, clears the parameters, the extension (two NUL
    // bytes) and the time-out, then takes four hexadecimal characters (two
    // bytes, escaped) or two raw bytes.
    void SetComando(const QString &comando);
    QString Extensao() const { return m_extensao; }
    void SetExtensao(const QString &extensao);

    QStringList Params;
    quint8 Seq = 129;
    int TimeOut = 0;  // seconds; the least the answer may take

    void AddParamString(const QString &texto);
    void AddParamInteger(qint64 valor);
    // The value times 10^decimais, rounded halves to even.
    void AddParamDouble(int decimais, const kv::Decimal &valor);
    // That text of the value (12.5 with 2 decimals: "1250").
    static QString TextoDecimais(const kv::Decimal &valor, int decimais);
    void AddParamBool(bool valor);
    // 'T' or 'H': "hhnnss"; anything else: "ddmmyyyy".
    void AddParamDateTime(QChar tipo, const QDateTime &valor);

    // The frame on the serial line.
    QString Pacote() const;
    // The command text of the maker's library.
    QString PacoteDLL() const;

private:
    QString m_comando;
    QString m_extensao = QString(2, QChar(0));
};

// The last answer, parsed when written.
class TRURoECFEpsonResposta
{
public:
    explicit TRURoECFEpsonResposta(TRURoECFEpson *driver)
        : m_driver(driver)
    {
    }

    QString Resposta() const { return m_resposta; }
    // Clears every field and parses the text (a serial frame or the
    // library's status and answer); raises on a malformed one.
    void SetResposta(const QString &resposta);

    quint8 Seq = 0;
    int StatusImpressora = 0;
    int StatusFiscal = 0;
    QString RetCode;
    QStringList Params;
    QString CheckSum;

    // The text of the return code; empty for success.
    QString RetornoMsg() const;

private:
    void limpa();
    TRURoECFEpson *m_driver;
    QString m_resposta;
};

// The text of a return code (group and code byte); empty when unknown.
QString DescricaoErroEpson(quint8 grupo, quint8 codigo);
// The sum of the bytes as upper-case hexadecimal, at least four digits.
QString CheckSumEpson(const QString &texto);
QString AdicionaEscapeEpson(const QString &texto);
QString RemoveEscapeEpson(const QString &texto);

// The formatting tags (<n>, <e>, <s> and their closings) as the printer's
// attribute command; the state is shared by every driver of the program.
QString TraduzirTagEpson(const QString &tag, TRURoECFClass *driver);
// The barcode tags as the printer's barcode or QR command; another tag
// answers the content.
QString TraduzirTagBlocoEpson(const QString &tag, const QString &conteudo, TRURoECFClass *driver);
QString ComandoBarrasEpson(char tipo, const QString &conteudo, TRURoECFClass *driver);
QString ComandoQRCodeEpson(const QString &conteudo);
// Puts the three formatting flags back as the program starts (tests).
void ReiniciaTagsEpson();

// The entry points of the maker's library, resolved by name.
struct InterfaceEpson {
    using AbrirPorta = int (*)(int baud, int porta);
    using FecharPorta = int (*)();
    using HabilitaEAD = int (*)(int habilita);
    using SendFromFileEXX = int (*)(const char *comando, char *status, char *resposta);
    using ObterDadosMFMFD = int (*)(const char *inicial, const char *final_, int tipoFaixa, int documentos,
                                    int finalidade, int parametro, const char *prefixo);
    using ObterArquivoBinario = int (*)(const char *arquivo);
    using ObterArquivosBinarios = int (*)(const char *inicial, const char *final_, int tipoFaixa, const char *arquivoMF,
                                          const char *arquivoMFD);

    ObterDadosMFMFD ObterDadosMFMFD_ = nullptr;
    AbrirPorta SerialAbrirPorta = nullptr;
    FecharPorta SerialFecharPorta = nullptr;
    SendFromFileEXX SendFromFileEXX_ = nullptr;
    ObterArquivosBinarios ObterArquivosBinarios_ = nullptr;
    ObterArquivoBinario ObterArquivoBinarioMF = nullptr;
    ObterArquivoBinario ObterArquivoBinarioMFD = nullptr;
    HabilitaEAD ConfigHabilitaEAD = nullptr;
};

class TRURoECFEpson : public TRURoECFClass
{
public:
    explicit TRURoECFEpson(TRURoComponent *AOwner);
    ~TRURoECFEpson() override;

    // ---- Protocol ----
    TRURoECFEpsonComando Comando;
    TRURoECFEpsonResposta Resposta{this};
    bool UsandoDLL = false;
    bool TentarOutraVelocidade = true;
    bool ChecarCheckSum = true;
    quint8 RespostaACK = 0;
    int TamanhoUltimaLeitura = 0;

    // The library file in the library folder (GetPathDLL).
    QString ArquivoDLL = QStringLiteral("InterfaceEpson.dll");
    InterfaceEpson DLL;

    // Bounds of the loops a printer's answers could keep going: the
    // payment forms tried (the printer holds at most 20), the coupon
    // number polls after a new operator, and the repetitions of a
    // reduction Z or a cancellation on a known return code.
    int MaxFormasPagamento = 20;
    int MaxEsperaOperador = 50;
    int MaxRepeticoes = 3;

    QString EnviaComando_ECF(const QString &cmd) override;
    bool VerificaFimLeitura(QString &retorno, QDateTime &tempoLimite) override;
    void Ativar() override;
    void Desativar() override;
    void MontaComandoTexto(const QString &texto);
    void CarregaFuncoesDLL();
    void AbrePortaDLL();
    void FechaPortaDLL(bool reativar);

    // ---- Identification and caches ----
    bool IsFBIII = false;
    bool PossuiCheque = false;
    bool PossuiCMC7 = false;
    bool EmPagamento = false;
    QString LinhaPAF1;
    QString LinhaPAF2;
    QString ArqPosCheque = QStringLiteral("poscheque.dat");
    kv::Decimal TotalPagoCupom;
    QString RespostaTotalizadores;
    QString RespostaContadores;
    QString RespostaJornada;

    void Inicializa();
    void LimpaCache(bool lista = true);
    void ImprimeLinhasPAF();
    QString LeRespostaTotalizadores();
    QString LeRespostaContadores();
    QString LeRespostaJornada();
    // The base document kind of the printer's code of 0908.
    static quint8 TipoDocumentoEpson(const QString &codigo);

    // ---- Readers ----
    QString ModeloStr() override;
    QDateTime DataHora() override;
    QString NumCupom() override;
    QString NumECF() override;
    QString NumLoja() override;
    QString NumSerie() override;
    QString NumSerieMFD() override;
    QString NumVersao() override;
    kv::Decimal Subtotal() override;
    kv::Decimal TotalPago() override;
    QString NumReducoesZRestantes() override;
    QString CNPJ() override;
    QString IE() override;
    QString IM() override;
    QString Cliche() override;
    QString UsuarioAtual() override;
    QDateTime DataHoraSB() override;
    QString SubModeloECF() override;
    QString PAF() override;
    QDateTime DataMovimento() override;
    QDateTime DataHoraUltimaReducaoZ() override;
    kv::Decimal GrandeTotal() override;
    QString NumCRO() override;
    QString NumCCF() override;
    QString NumGNF() override;
    QString NumGRG() override;
    QString NumCDC() override;
    QString NumCFC() override;
    QString NumGNFC() override;
    QString NumCRZ() override;
    QString NumCFD() override;
    QString NumNCN() override;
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
    kv::Decimal TotalIsencaoISSQN() override;
    kv::Decimal TotalNaoTributadoISSQN() override;
    kv::Decimal TotalSubstituicaoTributariaISSQN() override;
    kv::Decimal TotalAcrescimosOPNF() override;
    kv::Decimal TotalCancelamentosOPNF() override;
    kv::Decimal TotalDescontosOPNF() override;
    QString NumCOOInicial() override;
    int NumUltimoItem() override;
    QString DadosUltimaReducaoZ() override;
    TRURoECFEstado Estado() override;
    bool GavetaAberta() override;
    bool PoucoPapel() override;
    bool HorarioVerao() override;
    bool ChequePosicionado() override;
    bool PermiteISSQN() override;
    quint8 TipoUltimoDocumento() override;

    // ---- Coupon ----
    void AbreCupom() override;
    void VendeItem(const QString &codigo, const QString &descricao, const QString &aliquotaICMS,
                   const kv::Decimal &qtd, const kv::Decimal &valorUnitario,
                   const kv::Decimal &valorDescontoAcrescimo, const QString &unidade,
                   const QString &tipoDescontoAcrescimo, const QString &descontoAcrescimo,
                   int codDepartamento) override;
    void DescontoAcrescimoItemAnterior(const kv::Decimal &valorDescontoAcrescimo, const QString &descontoAcrescimo,
                                       const QString &tipoDescontoAcrescimo, int numItem) override;
    void SubtotalizaCupom(const kv::Decimal &descontoAcrescimo, const QString &mensagemRodape) override;
    void EfetuaPagamento(const QString &codFormaPagto, const kv::Decimal &valor, const QString &observacao,
                         bool imprimeVinculado, int codMeioPagamento) override;
    void FechaCupom(const QString &observacao, int indiceBMP) override;
    void CancelaCupom(int numCOOCancelar) override;
    void CancelaItemVendido(int numItem) override;
    void CancelaDescontoAcrescimoItem(int numItem, const QString &tipoAcrescimoDesconto) override;

    // ---- Non-fiscal receipts ----
    void AbreNaoFiscal(const QString &cpfCnpj, const QString &nome, const QString &endereco) override;
    void RegistraItemNaoFiscal(const QString &codCNF, const kv::Decimal &valor, const QString &obs) override;
    void SubtotalizaNaoFiscal(const kv::Decimal &descontoAcrescimo, const QString &mensagemRodape) override;
    void EfetuaPagamentoNaoFiscal(const QString &codFormaPagto, const kv::Decimal &valor, const QString &observacao,
                                  bool imprimeVinculado) override;
    void FechaNaoFiscal(const QString &observacao, int indiceBMP) override;
    void CancelaNaoFiscal() override;
    void CancelaItemNaoFiscal(int numItem) override;
    void NaoFiscalCompleto(const QString &codCNF, const kv::Decimal &valor, const QString &codFormaPagto,
                           const QString &obs, int indiceBMP) override;
    void Suprimento(const kv::Decimal &valor, const QString &obs, const QString &descricaoCNF,
                    const QString &descricaoFPG, int indiceBMP) override;
    TRURoECFComprovanteNaoFiscal *AchaCNFDescricao(const QString &descricao, bool buscaExata,
                                                   bool ignorarCase) override;
    int EstornaCCD(bool todos) override;

    // ---- Reports, linked coupons, paper and readings ----
    void AbreRelatorioGerencial(int indice) override;
    void LinhaRelatorioGerencial(const QString &linha, int indiceBMP) override;
    void AbreCupomVinculado(const QString &coo, const QString &codFormaPagto, const QString &codComprovanteNaoFiscal,
                            const kv::Decimal &valor) override;
    void LinhaCupomVinculado(const QString &linha) override;
    void FechaRelatorio() override;
    void PulaLinhas(int numLinhas) override;
    void CortaPapel(bool corteParcial) override;
    void AbreGaveta() override;
    void LeituraX() override;
    void LeituraXSerial(QStringList &linhas) override;
    void ReducaoZ(const QDateTime &dataHora) override;
    void LeituraMemoriaFiscal(const QDateTime &dataInicial, const QDateTime &dataFinal, bool simplificada) override;
    void LeituraMemoriaFiscal(int reducaoInicial, int reducaoFinal, bool simplificada) override;
    void LeituraMemoriaFiscalSerial(const QDateTime &dataInicial, const QDateTime &dataFinal, QStringList &linhas,
                                    bool simplificada) override;
    void LeituraMemoriaFiscalSerial(int reducaoInicial, int reducaoFinal, QStringList &linhas,
                                    bool simplificada) override;
    void CorrigeEstadoErro(bool reducaoZ) override;
    void MudaHorarioVerao() override;
    void MudaHorarioVerao(bool eHorarioVerao) override;
    void IdentificaOperador(const QString &nomeOperador) override;
    void IdentificaPAF(const QString &nomeVersao, const QString &md5) override;

    // ---- Tables ----
    void CarregaAliquotas() override;
    void LerTotaisAliquota() override;
    void ProgramaAliquota(const kv::Decimal &aliquota, QChar tipo, const QString &posicao) override;
    TRURoECFAliquota *AchaICMSAliquota(QString &aliquota) override;
    using TRURoECFClass::AchaICMSAliquota;
    void CarregaFormasPagamento() override;
    void LerTotaisFormaPagamento() override;
    void ProgramaFormaPagamento(QString &descricao, bool permiteVinculado, const QString &posicao) override;
    void CarregaRelatoriosGerenciais() override;
    void LerTotaisRelatoriosGerenciais() override;
    void ProgramaRelatoriosGerenciais(QString &descricao, const QString &posicao) override;
    void CarregaComprovantesNaoFiscais() override;
    void LerTotaisComprovanteNaoFiscal() override;
    void ProgramaComprovanteNaoFiscal(QString &descricao, const QString &tipo, const QString &posicao) override;

    // ---- Memory files, cheques and tags ----
    static int DocumentosEpson(const TRURoECFTiposDocumento &documentos);
    static int FinalidadeEpson(int finalidade);
    static int ParametroEpson(int finalidade);
    static QString DuplicaBarras(const QString &caminho);
    // The 15 cheque positions of the bank, each as its digits (file line
    // of the bank, else "000", else the built-in values).
    QStringList PosicoesCheque(const QString &banco) const;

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
    void ImprimeCheque(const QString &banco, const kv::Decimal &valor, const QString &favorecido,
                       const QString &cidade, const QDateTime &data, const QString &observacao) override;
    void CancelaImpressaoCheque() override;
    QString LeCMC7() override;
    QString TraduzirTag(const QString &tag) override;
    QString TraduzirTagBloco(const QString &tag, const QString &conteudo) override;

private:
    // Sets the command (and extension), sends it and answers the fields.
    const QStringList &envia(const QString &comando, const QString &extensao = QString(),
                             const QStringList &params = QStringList());
    void enviaPreparado();
    void avaliaRetorno();
    // A field of a cached raw answer, parsed again.
    QString campoCache(QString &cache, const QString &comando, int indice);
    QString campo(int indice) const;
    kv::Decimal campoValor(QString &cache, const QString &comando, int indice);
    QDateTime campoDataHora(QString &cache, const QString &comando, int iData, int iHora);
    void leIdentificacao0507();
    void leIdentificacao0402();
    void enviaTextoFechamento(const QString &observacao);
    void guardaInfo(const QString &nome, int indice);
    void consumidor(const QString &extensao);
    void linhasTexto(const QString &texto);
    void leituraSerial(const QString &comando, const QString &extensao, const QString &extProxima,
                       const QStringList &params, QStringList &linhas, bool ultimoIndicaMais);
    // One library call with its port opened and always closed again.
    void executaDLL(const QString &rotina, const std::function<int()> &chamada);
    void apagaArquivo(const QString &arquivo);
    void dadosMFD(const QString &inicial, const QString &final_, int tipoFaixa, int documentos, int finalidade,
                  int parametro, const QString &nomeArquivo, const QString &sufixo, bool aspas);

    std::unique_ptr<kv::BibliotecaDinamica> m_biblioteca;
    QString m_numVersao, m_subModelo, m_numSerie, m_numSerieMFD;
    QString m_numECF, m_numLoja, m_cnpj, m_ie, m_im, m_cliche, m_usuario;
    int m_reducoesZ = 0;
    int m_cancelamentos = 0;
};
