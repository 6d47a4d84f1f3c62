#pragma once
// The fiscal-printer component: the one object through which the cash desk
// drives a fiscal printer. It owns the serial device and exactly one driver,
// chosen by the model; almost every setting lives in the driver and is only
// forwarded here. Each operation names itself in the log, checks and
// normalises its arguments, fires its before / error / after events around
// the driver call and mirrors what was printed in the paper-roll copy
// (string lists, an optional text widget).
//
// Texts: the driver receives every text in the printer's code page (a
// character the page lacks becomes "?"), while the events, the log text and
// the paper-roll copy see the application's own text.

#include "ecf/base/DonoECF.h"
#include "ecf/base/RegistrosECF.h"
#include "ecf/base/TRURoECFClass.h"
#include "platform/db/Decimal.h"
#include "platform/device/TRURoTagProcessor.h"

#include <QColor>
#include <QDateTime>
#include <QFont>
#include <QPlainTextEdit>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class TRURoDevice;
// Companions linked by property; their classes come with the fiscal-detail
// writer, the auxiliary file, the file signer and the software printer.
class TRURoRFD;
class TRURoAAC;
class TRURoEAD;
class TRURoECFVirtual;

enum TRURoECFModelo {
    ecfNenhum,
    ecfNaoFiscal,
    ecfBematech,
    ecfSweda,
    ecfDaruma,
    ecfSchalter,
    ecfMecaf,
    ecfYanco,
    ecfDataRegis,
    ecfUrano,
    ecfICash,
    ecfQuattro,
    ecfFiscNET,
    ecfEpson,
    ecfNCR,
    ecfSwedaSTX,
    ecfEscECF,
    ecfECFVirtual,
};
// The enumerator's own name ("ecfBematech").
QString NomeModeloECF(int modelo);

// Barcode settings the drivers read.
struct TRURoECFConfigBarras {
    bool MostrarCodigo = true;
    int LarguraLinha = 0;
    int Altura = 0;
    int Margem = 0;
};

class TRURoECF : public TRURoECFComponente
{
public:
    using TNotifyEvent = std::function<void(TRURoECF *sender)>;
    using TRURoECFEventoOnError = std::function<void(bool &tratado)>;
    using TRURoECFOnAbreCupom = std::function<void(const QString &cpfCnpj, const QString &nome, const QString &endereco)>;
    using TRURoECFOnVendeItem = std::function<void(
        const QString &codigo, const QString &descricao, const QString &aliquotaICMS, const kv::Decimal &qtd,
        const kv::Decimal &valorUnitario, const kv::Decimal &valorDescontoAcrescimo, const QString &unidade,
        const QString &tipoDescontoAcrescimo, const QString &descontoAcrescimo)>;
    using TRURoECFOnSubtotalizaCupom = std::function<void(const kv::Decimal &descontoAcrescimo, const QString &mensagemRodape)>;
    using TRURoECFOnEfetuaPagamento = std::function<void(const QString &codFormaPagto, const kv::Decimal &valor,
                                                         const QString &observacao, bool imprimeVinculado)>;
    using TRURoECFOnFechaCupom = std::function<void(const QString &observacao, int indiceBMP)>;
    using TRURoECFOnRelatorioGerencial = std::function<void(int indice)>;
    using TRURoECFOnErrorAbreRelatorioGerencial = std::function<void(bool &tratado, int indice)>;
    using TRURoECFOnChangeEstado = std::function<void(TRURoECFEstado anterior, TRURoECFEstado atual)>;
    using TRURoECFBobinaAdicionaLinhas = std::function<void(const QString &linhas, const QString &operacao)>;

    explicit TRURoECF(TRURoComponent *AOwner = nullptr);
    ~TRURoECF() override;

    // ---- The owner interface of the drivers ----
    TRURoDevice *Device() const override { return m_device; }
    TRURoECFClass *ECF() const override { return m_ecf; }
    QColor FormMsgColor() const override { return m_formMsgColor; }
    QFont FormMsgFonte() const override { return m_formMsgFonte; }
    void SetFormMsgColor(const QColor &cor) { m_formMsgColor = cor; }
    void SetFormMsgFonte(const QFont &fonte) { m_formMsgFonte = fonte; }
    void Leitura(const QString &nome, const std::function<void()> &leitura) override;
    // The component a driver belongs to: the software printer's linked
    // component, or the driver's owner.
    static TRURoECF *GetECFComponente(TRURoECFClass *driver);

    // ---- Settings ----
    bool QuebraLinhaRodape = false;
    bool GavetaSinalInvertido = false;
    bool VerificarApenasNumeroSerieNoAAC = false;
    TRURoECFConfigBarras ConfigBarras;

    TRURoECFModelo Modelo() const { return m_modelo; }
    void SetModelo(TRURoECFModelo modelo);
    QString Porta() const;
    // Trimmed; names beginning "COM" or "LPT" upper-cased.
    void SetPorta(const QString &porta);
    int TimeOut() const;
    void SetTimeOut(int segundos);
    // Stored as at most TimeOut.
    void SetTempoInicioMsg(int segundos);
    int TempoInicioMsg() const { return m_ecf->TempoInicioMsg; }
    void SetDecimaisPreco(int valor);
    void SetDecimaisQtd(int valor);
    int DecimaisPreco() const { return m_ecf->DecimaisPreco(); }
    int DecimaisQtd() const { return m_ecf->DecimaisQtd(); }
    QString Operador() const { return m_ecf->Operador; }
    void SetOperador(const QString &operador);
    // The settings the driver keeps, reached directly.
    TRURoECFClass &Driver() const { return *m_ecf; }

    // Optional companions; links refused while active.
    TRURoRFD *RFD() const { return m_rfd; }
    TRURoAAC *AAC() const { return m_aac; }
    TRURoEAD *EAD() const { return m_ead; }
    TRURoECFVirtual *ECFVirtual() const { return m_ecfVirtual; }
    // The fiscal-detail writer and the auxiliary file: refused while active;
    // the writer's own link follows.
    void SetRFD(TRURoRFD *rfd);
    void SetAAC(TRURoAAC *aac);
    void SetEAD(TRURoEAD *ead);
    // The facade's side of the software printer's link (set by
    // TRURoECFVirtual::SetECF); refused while active.
    void SetECFVirtualLigado(TRURoECFVirtual *ecfVirtual);

    // ---- Activation ----
    bool Ativo() const { return m_ativo; }
    void SetAtivo(bool valor);
    void Ativar();
    void Desativar();
    bool AcharPorta(int timeOut);

    // ---- State and information ----
    TRURoECFEstado Estado();
    QString ModeloStr() const { return m_ecf->ModeloStr(); }
    int Colunas() const { return m_ecf->Colunas; }
    bool MFD() const { return m_ecf->MFD; }
    TRURoECFConsumidor &Consumidor() const { return m_ecf->Consumidor; }
    TRURoECFRodape &InfoRodapeCupom() const { return m_ecf->InfoRodapeCupom; }
    QDateTime DataHora();
    QString NumCupom();
    QString NumECF();
    QString NumLoja();
    QString NumSerie();
    QString NumSerieMFD();
    QString NumCRO();
    QString NumCCF();
    // The count of cancelled fiscal coupons (empty on a printer that keeps none).
    QString NumCFC();
    QString NumCRZ();
    QString CNPJ();
    QString IE();
    kv::Decimal GrandeTotal();
    kv::Decimal Subtotal();
    kv::Decimal TotalPago();
    int NumUltimoItem();
    bool Arredonda();
    QString DadosReducaoZ();
    QString RetornaInfoECF(const QString &registrador);
    void IdentificaOperador(const QString &operador);

    // ---- Fiscal coupon ----
    void AbreCupom(const QString &cpfCnpj = QString(), const QString &nome = QString(),
                   const QString &endereco = QString(), bool modoPreVenda = false);
    void VendeItem(const QString &codigo, const QString &descricao, const QString &aliquotaICMS, kv::Decimal qtd,
                   kv::Decimal valorUnitario, const kv::Decimal &valorDescontoAcrescimo = kv::Decimal(),
                   const QString &unidade = QString(), const QString &tipoDescontoAcrescimo = QStringLiteral("%"),
                   const QString &descontoAcrescimo = QStringLiteral("D"), int codDepartamento = -1);
    void DescontoAcrescimoItemAnterior(const kv::Decimal &valor, const QString &descontoAcrescimo,
                                       const QString &tipoDescontoAcrescimo, int numItem);
    void SubtotalizaCupom(const kv::Decimal &descontoAcrescimo = kv::Decimal(), const QString &mensagemRodape = QString());
    void EfetuaPagamento(const QString &codFormaPagto, const kv::Decimal &valor, const QString &observacao = QString(),
                         bool imprimeVinculado = false, int codMeioPagamento = 0);
    void FechaCupom(const QString &observacao = QString(), int indiceBMP = 0);
    void CancelaCupom(int numCOOCancelar = 0);
    void CancelaItemVendido(int numItem);
    // The footer information as FechaCupom puts it before the message.
    QString MontaRodape();
    // For printers that cut item totals: the quantity raised step by step
    // (one unit of its last decimal) until the cut total reaches the total
    // rounded to cents, never beyond it.
    static kv::Decimal ArredondarPorQtd(kv::Decimal qtd, const kv::Decimal &valorUnitario, int decimaisQtd);
    // The tax code the fiscal-detail files give a rate ("F1", "I1", "N1" or
    // sequence, type and rate as "01T1800"); empty for an unknown rate.
    QString CodigoAliquotaRFD(const QString &aliquota);

    // ---- Non-fiscal documents, reports and readings ----
    void AbreNaoFiscal(const QString &cpfCnpj, const QString &nome, const QString &endereco) override;
    void RegistraItemNaoFiscal(const QString &codCNF, const kv::Decimal &valor, const QString &obs) override;
    void SubtotalizaNaoFiscal(const kv::Decimal &descontoAcrescimo, const QString &mensagemRodape) override;
    void EfetuaPagamentoNaoFiscal(const QString &codFormaPagto, const kv::Decimal &valor, const QString &observacao,
                                  bool imprimeVinculado) override;
    void FechaNaoFiscal(const QString &observacao, int indiceBMP) override;
    void CancelaNaoFiscal() override;
    int EstornaCCD(bool todos);
    void AbreCupomVinculado(const QString &coo, const QString &codFormaPagto, const kv::Decimal &valor);
    void AbreCupomVinculado(const QString &coo, const QString &codFormaPagto, const QString &codComprovanteNaoFiscal,
                            const kv::Decimal &valor) override;
    void LinhaCupomVinculado(const QString &linha) override;
    void AbreRelatorioGerencial(int indice = 0);
    void LinhaRelatorioGerencial(const QString &linha, int indiceBMP = 0) override;
    void FechaRelatorio() override;
    void LeituraX();
    void ReducaoZ(const QDateTime &dataHora = QDateTime());
    void LeituraMFDSerial(const QDateTime &dataInicial, const QDateTime &dataFinal, QStringList &linhas,
                          const TRURoECFTiposDocumento &documentos = {kTipoDocumentoTodos});
    void LeituraMFDSerial(int cooInicial, int cooFinal, QStringList &linhas,
                          const TRURoECFTiposDocumento &documentos = {kTipoDocumentoTodos});
    void LeituraMFDSerial(const QDateTime &dataInicial, const QDateTime &dataFinal, const QString &nomeArquivo,
                          const TRURoECFTiposDocumento &documentos = {kTipoDocumentoTodos});
    void LeituraMFDSerial(int cooInicial, int cooFinal, const QString &nomeArquivo,
                          const TRURoECFTiposDocumento &documentos = {kTipoDocumentoTodos});
    void ArquivoMFD_DLL(const QDateTime &dataInicial, const QDateTime &dataFinal, const QString &nomeArquivo,
                        const TRURoECFTiposDocumento &documentos = {kTipoDocumentoTodos}, int finalidade = 0);

    // Tables and lookups.
    TRURoECFAliquotas *Aliquotas();
    void CarregaAliquotas() override;
    void LerTotaisAliquota() override;
    TRURoECFAliquota *AchaICMSAliquota(QString &aliquota);
    TRURoECFAliquota *AchaICMSAliquota(const kv::Decimal &aliquota, QChar tipo);
    void ProgramaAliquota(const kv::Decimal &aliquota, QChar tipo, const QString &posicao = QString());
    void CarregaTotalizadoresNaoTributados() override;
    TRURoECFFormasPagamento *FormasPagamento();
    void CarregaFormasPagamento() override;
    void LerTotaisFormaPagamento() override;
    TRURoECFFormaPagamento *AchaFPGDescricao(const QString &descricao, bool buscaExata = false,
                                             bool ignorarCase = true, bool ignorarAcentos = false);
    TRURoECFFormaPagamento *AchaFPGIndice(const QString &indice);
    void ProgramaFormaPagamento(QString &descricao, bool permiteVinculado = true, const QString &posicao = QString());
    TRURoECFRelatoriosGerenciais *RelatoriosGerenciais();
    void CarregaRelatoriosGerenciais() override;
    TRURoECFComprovantesNaoFiscais *ComprovantesNaoFiscais();
    void CarregaComprovantesNaoFiscais() override;
    void LerTotaisComprovanteNaoFiscal() override;
    TRURoECFComprovanteNaoFiscal *AchaCNFIndice(const QString &indice);
    TRURoECFUnidadesMedida *UnidadesMedida();
    void CarregaUnidadesMedida() override;
    void CorrigeEstadoErro(bool reducaoZ = true);
    void PulaLinhas(int numLinhas = 0) override;
    void CortaPapel(bool corteParcial = false) override;

    // ---- Tags ----
    QString DecodificarTagsFormatacao(const QString &texto) const { return m_tags.DecodificarTagsFormatacao(texto); }
    const TRURoTagProcessor &TagProcessor() const { return m_tags; }

    // ---- Paper-roll copy ----
    QPlainTextEdit *MemoBobina() const { return m_memoBobina; }
    void SetMemoBobina(QPlainTextEdit *memo) { m_memoBobina = memo; }
    QStringList MemoParams;
    int MemoColunas = 48;
    bool MemoHTML = true;
    int MemoHTMLTitleSize = 2;
    QString MemoHTMLFont = QStringLiteral("<font size=\"2\" face=\"Lucida Console\">");
    QString MemoCabecalho;
    QString MemoRodape;
    QString MemoCabItens;
    QString MemoMascItens;
    int MemoItens = 0;
    kv::Decimal MemoSubTotal;
    kv::Decimal MemoTotalPago;
    QString MemoOperacao;
    bool MemoAssigned() const { return m_memoBobina || OnBobinaAdicionaLinhas; }
    void MemoLeParams();
    // The block as the copy shows it (code tags read, text or HTML).
    QString MemoFormata(const QString &texto);
    static QString MemoMascaraPadrao();
    static QStringList MemoParamsPadrao();
    // The clock of the code tags "data" and "hora" (the current time unless set).
    std::function<QDateTime()> Agora;

    // ---- Events ----
    TRURoECFOnChangeEstado OnChangeEstado;
    TRURoECFBobinaAdicionaLinhas OnBobinaAdicionaLinhas;
    TRURoECFOnAbreCupom OnAntesAbreCupom, OnDepoisAbreCupom;
    TRURoECFEventoOnError OnErrorAbreCupom;
    TRURoECFOnVendeItem OnAntesVendeItem, OnDepoisVendeItem;
    TRURoECFEventoOnError OnErrorVendeItem;
    TRURoECFOnSubtotalizaCupom OnAntesSubtotalizaCupom, OnDepoisSubtotalizaCupom;
    TRURoECFEventoOnError OnErrorSubtotalizaCupom;
    TRURoECFOnEfetuaPagamento OnAntesEfetuaPagamento, OnDepoisEfetuaPagamento;
    TRURoECFEventoOnError OnErrorEfetuaPagamento;
    TRURoECFOnFechaCupom OnAntesFechaCupom, OnDepoisFechaCupom;
    TRURoECFEventoOnError OnErrorFechaCupom;
    TNotifyEvent OnAntesCancelaCupom, OnDepoisCancelaCupom;
    TRURoECFEventoOnError OnErrorCancelaCupom;
    TRURoECFOnAbreCupom OnAntesAbreNaoFiscal, OnDepoisAbreNaoFiscal;
    TRURoECFEventoOnError OnErrorAbreNaoFiscal;
    TRURoECFOnSubtotalizaCupom OnAntesSubtotalizaNaoFiscal, OnDepoisSubtotalizaNaoFiscal;
    TRURoECFEventoOnError OnErrorSubtotalizaNaoFiscal;
    TRURoECFOnEfetuaPagamento OnAntesEfetuaPagamentoNaoFiscal, OnDepoisEfetuaPagamentoNaoFiscal;
    TRURoECFEventoOnError OnErrorEfetuaPagamentoNaoFiscal;
    TRURoECFOnFechaCupom OnAntesFechaNaoFiscal, OnDepoisFechaNaoFiscal;
    TRURoECFEventoOnError OnErrorFechaNaoFiscal;
    TNotifyEvent OnAntesCancelaNaoFiscal, OnDepoisCancelaNaoFiscal;
    TRURoECFEventoOnError OnErrorCancelaNaoFiscal;
    TNotifyEvent OnAntesLeituraX, OnDepoisLeituraX;
    TRURoECFEventoOnError OnErrorLeituraX;
    TNotifyEvent OnAntesReducaoZ, OnDepoisReducaoZ;
    TRURoECFEventoOnError OnErrorReducaoZ;
    TRURoECFOnRelatorioGerencial OnAntesAbreRelatorioGerencial, OnDepoisAbreRelatorioGerencial;
    TRURoECFOnErrorAbreRelatorioGerencial OnErrorAbreRelatorioGerencial;
    TNotifyEvent OnAntesAbreCupomVinculado, OnDepoisAbreCupomVinculado;
    TRURoECFEventoOnError OnErrorAbreCupomVinculado;
    TNotifyEvent OnAntesFechaRelatorio, OnDepoisFechaRelatorio;
    TRURoECFEventoOnError OnErrorFechaRelatorio;

    // Run-time state.
    QString MensagemRodape;
    QString NumSerieCache;
    int IndiceGerencial = 0;
    bool OperadorAlterado = true;
    bool ProcurandoPorta() const { return m_procurandoPorta; }

protected:
    void Notification(TRURoComponent *AComponent, TOperation Operation) override;

private:
    // Names the operation in the driver's log: ComandoLOG, with the last
    // command and answer emptied.
    void comandoLog(const QString &texto);
    // The same, only when no operation named itself yet.
    void comandoLogExterno(const QString &texto);
    // A subtotal's value in cents and its footer message as the printer
    // takes it ("|" and CR LF as line feeds, kept in MensagemRodape), the
    // operation named in the log.
    kv::Decimal preparaSubtotal(const QString &operacao, const kv::Decimal &descontoAcrescimo,
                                const QString &mensagemRodape);
    // The driver call between its error event and what follows: true when
    // it succeeded or its error was declared handled; otherwise the error
    // goes on.
    void quadro(const std::function<void()> &chamada, const std::function<void(bool &)> &aoErro);
    QString codifica(const QString &texto) const { return m_ecf->CodificarPaginaDeCodigo(texto); }
    QString decodifica(const QString &texto) const { return m_ecf->DecodificarPaginaDeCodigo(texto); }
    // Code page, then tags.
    QString paraImpressora(const QString &texto) const { return m_tags.DecodificarTagsFormatacao(codifica(texto)); }
    QString traduzirTag(const QString &tag) const;
    QString traduzirTagBloco(const QString &tag, const QString &conteudo) const;
    void identificaOperadorIgnorandoErro();
    // `doVirtual`: the driver belongs to the linked software printer.
    void trocaDriver(TRURoECFClass *novo, bool doVirtual, int timeOut);
    void limpaRodape();
    void enviaBlocoRelatorio(const QString &bloco, int indiceBMP);

    // Companion steps (nothing while a companion is not linked).
    bool rfdAtivo() const;
    // The writer's check of its settings, when it is active.
    void verificaRFD();
    void verificaAAC();
    void recarregaAAC();
    void atualizaGTAAC();

    // Paper-roll copy.
    void memoAdicionaLinhas(const QString &texto, const QString &operacao);
    void memoCabecalho(const QString &operacao);
    void memoTitulo(const QString &titulo, const QString &operacao);
    void memoSubtotal(const kv::Decimal &descontoAcrescimo, const QString &operacao);
    void memoPagamento(const QString &descricao, const kv::Decimal &valor, const QString &observacao);
    void memoItem(const QString &codigo, const QString &descricao, const QString &aliquota, const kv::Decimal &qtd,
                  const kv::Decimal &valorUnitario, const kv::Decimal &valorDescontoAcrescimo, const QString &unidade,
                  const QString &tipoDescontoAcrescimo, const QString &descontoAcrescimo);
    QString memoTrocaCodigos(QString texto);
    QDateTime agora() const { return Agora ? Agora() : QDateTime::currentDateTime(); }

    TRURoDevice *m_device = nullptr;
    TRURoECFClass *m_ecf = nullptr;
    bool m_ecfDoVirtual = false;
    TRURoECFModelo m_modelo = ecfNenhum;
    bool m_ativo = false;
    bool m_procurandoPorta = false;
    TRURoECFEstado m_ultimoEstado = estNaoInicializada;
    TRURoTagProcessor m_tags;
    QColor m_formMsgColor = QColor(0x33, 0x99, 0xFF);
    QFont m_formMsgFonte;
    QPointer<QPlainTextEdit> m_memoBobina;
    TRURoRFD *m_rfd = nullptr;
    TRURoAAC *m_aac = nullptr;
    TRURoEAD *m_ead = nullptr;
    TRURoECFVirtual *m_ecfVirtual = nullptr;
};
