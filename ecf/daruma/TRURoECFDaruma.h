/*
 * Declares the Daruma driver on top of TRURoECFClass. It overrides the base class's document,
 * reading, table and memory-report operations and adds static framing, answer-parsing and
 * message-lookup helpers that they share. Public fields keep the protocol state (version,
 * sub-model, error, extended-error and warning codes) and the operation state (payment balance and
 * values read back from the printer) from one call to the next. The family is worked out from the
 * inherited MFD flag and Versao, and porFamilia picks one of three command strings from it.
 * Library work runs through comDLL, which keeps the loaded library in m_dll only for the length of
 * the call.
 */
#pragma once
// The Daruma fiscal printers. Three generations answer on the same wire and
// the driver tells them apart once, at activation: the classic printers
// (FS-345, FS-315: ESC + command + CR), the FS-2000 (the same frame, other
// command bytes) and the detail-memory printers (FS-600, FS-700, MACH: FS +
// group + command closed by an XOR check byte). Answers run from a ":" to
// the CR; errors, extended errors and warnings come back in them. Memory
// reports go through the maker's library, loaded only while one runs.

#include "ecf/base/TRURoECFClass.h"

#include <array>
#include <functional>
#include <initializer_list>
#include <map>
#include <memory>
#include <string>

namespace kv {
// Only declared here. The driver holds it through a unique_ptr, so the header needs no full
// definition.
class BibliotecaDinamica;
}

// Declared only. It is used solely by const reference in the static barcode helpers, so including
// its header is left to their callers.
struct TRURoECFConfigBarras;

class TRURoECFDaruma : public TRURoECFClass
{
public:
    explicit TRURoECFDaruma(TRURoComponent *AOwner);
    // The destructor is declared here and defined out of line. That way the unique_ptr to the
    // incomplete kv::BibliotecaDinamica is destroyed where the type is complete; a defaulted
    // inline destructor would not compile here.
    ~TRURoECFDaruma() override;

    // Marks that no payment phase is open.
    static constexpr int kSemSaldo = -987654;
    // Repetitions of a reduction Z refused with "078" (a coupon left open)
    // before the driver gives up.
    static constexpr int kMaxRepeticoesZ078 = 3;

    // ---- Protocol state ----
    QString Versao;
    // PreVendaMACH treats any index above 8 as its case. With this starting value of 12, pre-sale
    // mode alone decides that test until another index is stored.
    quint8 SubModeloIndice = 12;
    QString SubModeloNome;
    // The last answer's codes; all three start at zero.
    int CodigoErro = 0;
    int ErroEstendido = 0;
    int CodigoAviso = 0;
    bool LeituraBinaria = false;

    // ---- Operation state ----
    bool EmPagamento = false;
    // This starts at the kSemSaldo sentinel rather than zero, so a balance of exactly zero stays
    // distinct from having no payment phase open. Comparisons must be made against
    // kv::Decimal(kSemSaldo) itself.
    kv::Decimal SaldoAPagar = kv::Decimal(kSemSaldo);
    // These fields, down to RegistradoresLidos, cache values read from the printer. They start as
    // zero, empty strings or a blank space.
    kv::Decimal TotalCupomLido;
    int NumUltimoItemLido = 0;
    QString NumCupomLido;
    QString NumCCFLido;
    QString NumECFLido;
    QString NumLojaLido;
    QString UsuarioAtualLido;
    QString NumCROLido;
    // A blank space is the starting value, not a reading.
    QChar ArredondaLido = QChar(u' ');
    QString RegistradoresLidos;
    // Owned by the driver and freed with it. It stays null until something creates it.
    std::unique_ptr<TRURoECFComprovantesNaoFiscais> CNFVinculados;
    QChar TipoRelatorioAberto = QChar(u' ');
    // A fixed array of 23 command strings. Its size cannot change at run time, so any index used
    // must stay within 0 to 22.
    std::array<QString, 23> ComandosFormatacao;
    // The maker's library file in the library folder (GetPathDLL).
    QString ArquivoDLL = QStringLiteral("DarumaFrameWork.dll");

    // This and EhFS2000 split the non-MFD printers on Versao, so exactly one of EhClassica,
    // EhFS2000 and MFD holds. For example, MFD false with Versao "2000" gives FS-2000, MFD false
    // with "345" gives classic, and MFD true makes both tests false.
    bool EhClassica() const { return !MFD && Versao != QStringLiteral("2000"); }
    // The test is an exact string match, so a version such as "2000 " or "02000" counts as
    // classic.
    bool EhFS2000() const { return !MFD && Versao == QStringLiteral("2000"); }

    // ---- Protocol ----
    static QString MontaFrame(const QString &cmd);
    static QString ExtraiResposta(const QString &recebido);
    static QString DescricaoErroEstendido(int codigo);
    static QString DescricaoMotivoDaruma(quint8 codigo);
    static QString DescricaoErroComando(int codigo);
    static QString TrocaNulos(const QString &texto);
    static QString DescricaoRetornoDLL(int codigo);
    // The document-kind mask of the memory readings (31 characters).
    static QString MascaraDocumentos(const TRURoECFTiposDocumento &documentos);
    QString EnviaComandoDaruma(const QString &cmd);
    // The family's status request (GS FF, GS ENQ or GS ACK).
    QString ComandoStatus() const;

    QString EnviaComando_ECF(const QString &cmd) override;
    bool VerificaFimLeitura(QString &retorno, QDateTime &tempoLimite) override;
    bool VerificaFimImpressao(QDateTime &tempoLimite) override;
    QString NumVersao() override;
    QString RetornaInfoECF(const QString &registrador) override;

    // ---- Construction, activation, state ----
    void Ativar() override;
    TRURoECFEstado Estado() override;
    // Both decimal setters accept the value and discard it. A call through this driver leaves
    // whatever the base class holds unchanged.
    void SetDecimaisPreco(int) override {}
    void SetDecimaisQtd(int) override {}
    void ZeraPagamento();
    void ValidaIndiceBMP(int &indiceBMP, const QString &texto);
    // Requires both the inherited ModoPreVenda flag and a sub-model index above 8. For example,
    // index 9 with pre-sale on gives true, while index 8 gives false whatever the mode.
    bool PreVendaMACH() const { return ModoPreVenda && SubModeloIndice > 8; }

    // ---- Documents ----
    void AbreCupom() override;
    void LegendaInmetroProximoItem() override;
    void VendeItem(const QString &codigo, const QString &descricao, const QString &aliquotaICMS,
                   const kv::Decimal &qtd, const kv::Decimal &valorUnitario, const kv::Decimal &valorDescontoAcrescimo,
                   const QString &unidade, const QString &tipoDescontoAcrescimo, const QString &descontoAcrescimo,
                   int codDepartamento) override;
    void DescontoAcrescimoItemAnterior(const kv::Decimal &valorDescontoAcrescimo, const QString &descontoAcrescimo,
                                       const QString &tipoDescontoAcrescimo, int numItem) override;
    void SubtotalizaCupom(const kv::Decimal &descontoAcrescimo, const QString &mensagemRodape) override;
    void CancelaDescontoAcrescimoSubTotal(QChar tipoAcrescimoDesconto) override;
    void EfetuaPagamento(const QString &codFormaPagto, const kv::Decimal &valor, const QString &observacao,
                         bool imprimeVinculado, int codMeioPagamento) override;
    void EstornaPagamento(const QString &codFormaPagtoEstornar, const QString &codFormaPagtoEfetivar,
                          const kv::Decimal &valor, const QString &observacao) override;
    void FechaCupom(const QString &observacao, int indiceBMP) override;
    void CancelaCupom(int numCOOCancelar) override;
    void CancelaItemVendido(int numItem) override;
    void CancelaItemVendidoParcial(int numItem, const kv::Decimal &quantidade) override;
    void CancelaDescontoAcrescimoItem(int numItem, const QString &tipoAcrescimoDesconto) override;
    void NaoFiscalCompleto(const QString &codCNF, const kv::Decimal &valor, const QString &codFormaPagto,
                           const QString &obs, int indiceBMP) override;
    void AbreNaoFiscal(const QString &cpfCnpj, const QString &nome, const QString &endereco) override;
    void RegistraItemNaoFiscal(const QString &codCNF, const kv::Decimal &valor, const QString &obs) override;
    void SubtotalizaNaoFiscal(const kv::Decimal &descontoAcrescimo, const QString &mensagemRodape) override;
    void EfetuaPagamentoNaoFiscal(const QString &codFormaPagto, const kv::Decimal &valor, const QString &observacao,
                                  bool imprimeVinculado) override;
    void FechaNaoFiscal(const QString &observacao, int indiceBMP) override;
    void CancelaNaoFiscal() override;
    void CancelaItemNaoFiscal(int numItem) override;
    void Sangria(const kv::Decimal &valor, const QString &obs, const QString &descricaoCNF,
                 const QString &descricaoFPG, int indiceBMP) override;
    void Suprimento(const kv::Decimal &valor, const QString &obs, const QString &descricaoCNF,
                    const QString &descricaoFPG, int indiceBMP) override;
    void AbreGaveta() override;
    void LeituraX() override;
    void ReducaoZ(const QDateTime &dataHora) override;
    void AbreRelatorioGerencial(int indice) override;
    void LinhaRelatorioGerencial(const QString &linha, int indiceBMP) override;
    void AbreCupomVinculado(const QString &coo, const QString &codFormaPagto, const QString &codComprovanteNaoFiscal,
                            const kv::Decimal &valor) override;
    void LinhaCupomVinculado(const QString &linha) override;
    void SegundaViaVinculado() override;
    void ReimpressaoVinculado() override;
    void FechaRelatorio() override;
    void CortaPapel(bool corteParcial) override;
    void ImprimeCheque(const QString &banco, const kv::Decimal &valor, const QString &favorecido, const QString &cidade,
                       const QDateTime &data, const QString &observacao) override;
    void CancelaImpressaoCheque() override;
    void MudaHorarioVerao() override;
    void MudaHorarioVerao(bool eHorarioVerao) override;
    void MudaArredondamento(bool arredondar) override;
    void ImpactoAgulhas(int nivelForca) override;
    void IdentificaOperador(const QString &nomeOperador) override;
    void IdentificaPAF(const QString &nomeVersao, const QString &md5) override;
    bool DecodificaTexto(QChar operacao, const QString &texto, QString &resposta) override;
    QString TraduzirTag(const QString &tag) override;
    QString TraduzirTagBloco(const QString &tag, const QString &conteudo) override;
    // The barcode command; `escEcf` gives the EscECF driver's form.
    QString MontaCodigoBarras(int tipo, const QString &conteudo, bool escEcf = false);
    // The static form has no default for escEcf and takes the barcode configuration explicitly.
    // Callers without a driver instance, such as the EscECF path, must state both.
    static QString MontaCodigoBarras(int tipo, const QString &conteudo, const TRURoECFConfigBarras &config,
                                     bool escEcf);
    // The bytes of a formatting tag, and the command of a barcode tag with
    // its content (another tag answers the content); also for the EscECF
    // driver on a Daruma printer.
    static QString TagParaComando(const QString &tag);
    // Static like TagParaComando, so it works from a configuration alone, without a driver
    // instance.
    static QString TraduzBlocoBarras(const QString &tag, const QString &conteudo, const TRURoECFConfigBarras &config,
                                     bool escEcf);

    // ---- Readings ----
    QDateTime DataHora() override;
    QString NumCupom() override;
    QString NumECF() override;
    QString NumLoja() override;
    QString NumSerie() override;
    QString NumSerieMFD() override;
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
    QString NumCRZ() override;
    kv::Decimal VendaBruta() override;
    kv::Decimal TotalTroco() override;
    kv::Decimal TotalDescontos() override;
    kv::Decimal TotalAcrescimos() override;
    kv::Decimal TotalCancelamentos() override;
    kv::Decimal TotalSubstituicaoTributaria() override;
    kv::Decimal TotalNaoTributado() override;
    kv::Decimal TotalIsencao() override;
    kv::Decimal TotalDescontosISSQN() override;
    kv::Decimal TotalAcrescimosISSQN() override;
    kv::Decimal TotalCancelamentosISSQN() override;
    kv::Decimal TotalIsencaoISSQN() override;
    kv::Decimal TotalNaoTributadoISSQN() override;
    kv::Decimal TotalSubstituicaoTributariaISSQN() override;
    kv::Decimal TotalDescontosOPNF() override;
    kv::Decimal TotalAcrescimosOPNF() override;
    kv::Decimal TotalCancelamentosOPNF() override;
    kv::Decimal TotalNaoFiscal() override;
    QString NumCOOInicial() override;
    int NumUltimoItem() override;
    QString DadosUltimaReducaoZ() override;
    bool GavetaAberta() override;
    bool PoucoPapel() override;
    bool HorarioVerao() override;
    bool Arredonda() override;
    bool PermiteISSQN() override;
    // Not an override. It is a Daruma-only reading that the driver adds.
    QString LeRegistradores();

    // ---- Tables ----
    void CarregaAliquotas() override;
    void LerTotaisAliquota() override;
    // Takes the rate by non-const reference, so the lookup may rewrite the caller's string.
    TRURoECFAliquota *AchaICMSAliquota(QString &aliquota) override;
    using TRURoECFClass::AchaICMSAliquota;
    void ProgramaAliquota(const kv::Decimal &aliquota, QChar tipo, const QString &posicao) override;
    void CarregaTotalizadoresNaoTributados() override;
    void LerTotaisTotalizadoresNaoTributados() override;
    void CarregaFormasPagamento() override;
    void LerTotaisFormaPagamento() override;
    // The description is passed by non-const reference and may come back changed. The same holds
    // for ProgramaRelatoriosGerenciais and ProgramaComprovanteNaoFiscal.
    void ProgramaFormaPagamento(QString &descricao, bool permiteVinculado, const QString &posicao) override;
    void CarregaRelatoriosGerenciais() override;
    void LerTotaisRelatoriosGerenciais() override;
    void ProgramaRelatoriosGerenciais(QString &descricao, const QString &posicao) override;
    void CarregaComprovantesNaoFiscais() override;
    void LerTotaisComprovanteNaoFiscal() override;
    void ProgramaComprovanteNaoFiscal(QString &descricao, const QString &tipo, const QString &posicao) override;
    TRURoECFComprovanteNaoFiscal *AchaCNFVinculadoIndice(const QString &indice);
    TRURoECFComprovanteNaoFiscal *AchaCNFVinculadoDescricao(const QString &descricao);

    // ---- Memory readings ----
    void LeituraXSerial(QStringList &linhas) override;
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

    // ---- The maker's library ----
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
    void ProgramarBitmapPromocional(int indice, const QString &nomeArquivo, int alinhamento) override;

    // CarregaFuncoesDLL, DescarregaDLL and ConfiguraDLL are public. Code outside comDLL can
    // therefore load, configure or unload the library directly, and must pair loads with unloads
    // itself.
    void CarregaFuncoesDLL();
    void DescarregaDLL();
    void ConfiguraDLL(const QString &pasta);
    // True exactly while m_dll holds a library object.
    bool DLLCarregada() const { return bool(m_dll); }

private:
    // The family's command: MFD, classic or FS-2000.
    QString porFamilia(const QString &mfd, const QString &classica, const QString &fs2000) const;
    // timeOutMinimo defaults to 0, meaning the caller asks for no minimum.
    QString comandoTexto(const QString &cmd, int timeOutMinimo = 0);
    bool statusBit(const QString &resposta, int posicao, int bit) const;
    QString registrador(int n);
    kv::Decimal registradorCentavos(int n);
    QString respostaEscEF();
    QString respostaEscEB();
    QString respostaEscED();
    QString respostaEscF0();
    QString consumidorMFD() const;
    void movimentoCaixa(char16_t cmd, const kv::Decimal &valor, const QString &obs, int indiceBMP);
    // The user's field of the classic ESC FB 00 answer (versions above 344).
    QString usuarioClassica(int de, int ate);
    // Collects the answer lines into the caller's list instead of returning them.
    void leituraSerial(const QString &cmd, int timeOutMinimo, QStringList &linhas);
    void carregaTabelasSeFaltam();
    kv::Decimal totalF0(int de, int ate);
    void reducaoZ(const QDateTime &dataHora, int repeticao);
    // Runs a library call with the library loaded and configured for
    // `pasta` and the driver deactivated; unloads and restores after.
    void comDLL(const QString &pasta, const std::function<void()> &chamada);
    // Takes the function name as a C string and the arguments as QStrings of any count, and
    // returns an int result code.
    int chamaDLL(const char *nome, std::initializer_list<QString> argumentos);
    // Every bound is passed as text, so the date, COO and counter forms of the public readings can
    // share this one path.
    void arquivoMFD(const QString &funcaoOnLine, const QString &inicial, const QString &final_,
                    const QString &tipoIntervalo, const QString &nomeArquivo, const QString &finalidade,
                    const QString &arquivoTrabalho, bool verificaArquivo);

    // Null while no library is loaded. DLLCarregada tests exactly this.
    std::unique_ptr<kv::BibliotecaDinamica> m_dll;
    // Keyed by function name as std::string, with untyped pointers that each caller must cast to
    // the right signature before calling.
    std::map<std::string, void *> m_funcoes;
};
