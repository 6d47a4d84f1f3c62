#pragma once
// The Bematech fiscal-printer driver. Every command goes out as STX, two
// length bytes, the ESC or FS prefix, the command and a two-byte sum; the
// printer answers one acknowledgement byte and then its answer block, with
// two status bytes (older printers) or four (printers of the unique
// protocol, whose last two are an error code). Activation probes which of
// the two the printer speaks and whether it keeps a detail memory.

#include "ecf/base/TRURoECFClass.h"
#include "ecf/cheque/TRURoCHQModelos.h"

#include <QByteArray>
#include <QString>

#include <memory>

namespace kv {
class DownloadsBematech;
}

class TRURoECFBematech : public TRURoECFClass
{
public:
    explicit TRURoECFBematech(TRURoComponent *AOwner);
    ~TRURoECFBematech() override;

    // ---- Link layer ----
    quint8 ACK = 0;
    quint8 ST1 = 0;
    quint8 ST2 = 0;
    quint16 ST3 = 0;
    bool ProtocoloUnico = false;
    // Data bytes of the current command's answer before its status bytes;
    // negative: status first, data ended by ETX. Back to 0 after each
    // command.
    int TamanhoResposta = 0;
    int FalhasFimImpressao = 0;

    // The frame of a command (code and parameters, optionally already
    // prefixed with ESC or FS); empty for an empty command.
    QString MontaComando(const QString &cmd) const;
    static bool ACKAceito(int byte) { return byte == 6 || byte == 255; }
    // The texts of the status bits and of the unique protocol's error codes.
    static QString TextoST1(int bit);
    static QString TextoST2(int bit);
    static QString TextoST3(int codigo);  // empty outside 0..218
    // The answer size of a register and whether it comes as packed BCD.
    static int TamanhoRegistrador(int registrador, bool *bcd = nullptr);
    // Packed BCD as decimal digits, two per byte, high nibble first.
    static QString BcdParaTexto(const QString &bytes);

    QString EnviaComando_ECF(const QString &cmd) override;
    bool VerificaFimLeitura(QString &retorno, QDateTime &tempoLimite) override;
    bool VerificaFimImpressao(QDateTime &tempoLimite) override;
    void Ativar() override;
    QString RetornaInfoECF(const QString &registrador) override;

    // ---- Readings ----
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
    QString NumCCDC() override;
    kv::Decimal VendaBruta() override;
    kv::Decimal TotalAcrescimos() override;
    kv::Decimal TotalCancelamentos() override;
    kv::Decimal TotalDescontos() override;
    kv::Decimal TotalTroco() override;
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
    TRURoECFEstado Estado() override;
    bool GavetaAberta() override;
    bool PoucoPapel() override;
    bool HorarioVerao() override;
    bool Arredonda() override;
    bool ChequePosicionado() override;
    bool PermiteISSQN() override;
    QString DadosUltimaReducaoZ() override;

    // ---- Memory files through the maker's library ----
    // The library file in the library folder (GetPathDLL; the program's
    // folder when none is set).
    QString ArquivoDLL = QStringLiteral("Bemafi32.dll");
    // The two key texts the library's mirror and file calls take, 256
    // hexadecimal digits each, as the library in use expects them.
    QString ChaveDLL1 = QString(256, u'0');
    QString ChaveDLL2 = QString(256, u'0');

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

    void CarregaFuncoesDLL();
    void DescarregaFuncoesDLL();
    // Section Sistema of the library's settings file, written whole.
    void GravaBemaFI32Ini(const QString &porta, const QString &path);
    // Gives the serial port to the library (the driver deactivates).
    void AbrePortaSerialDLL(const QString &pasta);
    // Takes the port back; activates the driver again when asked.
    void FechaPortaSerialDLL(bool reativar);
    static QString MensagemErroDLL(int codigo);
    static int FinalidadeArquivoMFD(int finalidade);
    // The folder of the library and of its settings file.
    QString PastaBiblioteca() const;

    // ---- Tables ----
    void CarregaAliquotas() override;
    void LerTotaisAliquota() override;
    TRURoECFAliquota *AchaICMSAliquota(QString &aliquota) override;
    using TRURoECFClass::AchaICMSAliquota;
    void ProgramaAliquota(const kv::Decimal &aliquota, QChar tipo, const QString &posicao) override;
    void CarregaFormasPagamento() override;
    void LerTotaisFormaPagamento() override;
    TRURoECFFormaPagamento *AchaFPGDescricao(const QString &descricao, bool buscaExata, bool ignorarCase,
                                             bool ignorarAcentos) override;
    void ProgramaFormaPagamento(QString &descricao, bool permiteVinculado, const QString &posicao) override;
    void CarregaRelatoriosGerenciais() override;
    void LerTotaisRelatoriosGerenciais() override;
    void ProgramaRelatoriosGerenciais(QString &descricao, const QString &posicao) override;
    void CarregaComprovantesNaoFiscais() override;
    void LerTotaisComprovanteNaoFiscal() override;
    void ProgramaComprovanteNaoFiscal(QString &descricao, const QString &tipo, const QString &posicao) override;

    // ---- Coupon ----
    void AbreCupom() override;
    void AbreBilhetePassagem(const QString &origem, const QString &destino, const QString &linha,
                             const QString &agencia, const QDateTime &dataHora, const QString &poltrona,
                             const QString &plataforma, TRURoECFTipoBilhete tipo, const QString &ufDestino,
                             const QString &passageiroRG, const QString &passageiroNome,
                             const QString &passageiroEnd) override;
    void VendeItem(const QString &codigo, const QString &descricao, const QString &aliquotaICMS,
                   const kv::Decimal &qtd, const kv::Decimal &valorUnitario,
                   const kv::Decimal &valorDescontoAcrescimo, const QString &unidade,
                   const QString &tipoDescontoAcrescimo, const QString &descontoAcrescimo,
                   int codDepartamento) override;
    void VendeItemEx(const TRURoECFItemEx &item) override;
    // The 45 fields of the extended sale, in order.
    static QStringList CamposVendeItemEx(const TRURoECFItemEx &item);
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
    void NaoFiscalCompleto(const QString &codCNF, const kv::Decimal &valor, const QString &codFormaPagto,
                           const QString &obs, int indiceBMP) override;
    void AbreNaoFiscal(const QString &cpfCnpj, const QString &nome, const QString &endereco) override;
    void RegistraItemNaoFiscal(const QString &codCNF, const kv::Decimal &valor, const QString &obs) override;
    void SubtotalizaNaoFiscal(const kv::Decimal &descontoAcrescimo, const QString &mensagemRodape) override;
    void EfetuaPagamentoNaoFiscal(const QString &codFormaPagto, const kv::Decimal &valor, const QString &observacao,
                                  bool imprimeVinculado) override;
    void FechaNaoFiscal(const QString &observacao, int indiceBMP) override;
    void CancelaNaoFiscal() override;

    // ---- Drawer, readings, reports ----
    void LeituraXSerial(QStringList &linhas) override;
    void AbreCupomVinculado(const QString &coo, const QString &codFormaPagto, const QString &codComprovanteNaoFiscal,
                            const kv::Decimal &valor) override;
    void LinhaCupomVinculado(const QString &linha) override;
    void CortaPapel(bool corteParcial) override;
    void ImpactoAgulhas(int nivelForca) override;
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
    QString TraduzirTag(const QString &tag) override;
    // The bytes of a formatting tag (also for the EscECF driver).
    static QString TagFormatacaoBematech(const QString &tag);
    QString TraduzirTagBloco(const QString &tag, const QString &conteudo) override;

    void AbreGaveta() override;
    void LeituraX() override;
    void ReducaoZ(const QDateTime &dataHora) override;
    void AbreRelatorioGerencial(int indice) override;
    void LinhaRelatorioGerencial(const QString &linha, int indiceBMP) override;
    void FechaRelatorio() override;
    void MudaHorarioVerao() override;
    void MudaHorarioVerao(bool eHorarioVerao) override;
    void MudaArredondamento(bool arredondar) override;
    void CorrigeEstadoErro(bool reducaoZ) override;
    void IdentificaPAF(const QString &nomeVersao, const QString &md5) override;
    void ImprimeCheque(const QString &banco, const kv::Decimal &valor, const QString &favorecido,
                       const QString &cidade, const QDateTime &data, const QString &observacao) override;
    void CancelaImpressaoCheque() override;

    // The cheque layouts by bank.
    TRURoCHQModelos ModelosCheque{true};

    // The bytes of a bar-code tag and its content (also for the EscECF
    // driver, which sends code 39 and codabar contents as they are).
    static QString TagBlocoBematech(const QString &tag, const QString &conteudo, int largura, int altura, int margem,
                                    bool mostrarCodigo, bool escECF, int numVersao);

    // The closing text of a coupon (consumer not sent yet, observation,
    // operator), cut to what the printer takes.
    QString TextoFechamento(const QString &observacao) const;

protected:
    // Sends a register read or a command expecting `tamanho` data bytes
    // (negative: variable) and waiting for the printing when asked.
    QString Envia(const QString &cmd, int tamanho = 0, int timeOutMinimo = 0, bool aguarda = false);
    // Prints a text with a command byte, in blocks on thermal printers.
    void ImprimeTexto(const QString &texto, const QString &cmd, bool relatorio);
    QString Usuario();
    // A variable answer's text into lines.
    void LeLinhas(const QString &cmd, int timeOutMinimo, QStringList &linhas);
    bool SemErro(const std::function<void()> &f);

    QString m_versao;
    QString m_numECF;
    QString m_numLoja;
    QString m_numCRO;
    QString m_subModelo;
    QString m_cooInicial;
    QChar m_arredonda;
    QString m_usuario;
    QString m_totalizadores;
    kv::Decimal m_totalPagoAcumulado;
    QString m_paf;

    QString m_cnfPendente;
    QString m_fpgPendente;
    kv::Decimal m_valorCNFPendente;

private:
    void limpaCaches();
    int versaoNumero();
    // A counter only printers with a detail memory keep; empty otherwise or
    // when the reading fails.
    QString contadorMFD(const QString &registrador);
    // One download: the port handed over and always back.
    void executaDLL(const QString &arquivo, const QString &pasta, bool apaga, const std::function<void()> &chamada);
    void exigeArquivo(const QString &arquivo, const QString &rotina);
    std::unique_ptr<kv::DownloadsBematech> m_dll;
    QString totalizadores();
    kv::Decimal totalDoBloco(int inicio);
    bool m_comandoStatus = false;
};
