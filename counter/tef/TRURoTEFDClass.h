#pragma once
// Base of every TEF back-end: the request under construction, the response
// of the last request, the protocol commands as fixed sequences of virtual
// steps, the file exchange with a manager program and the steps of a
// payment's life (backup copy, receipts, confirmation and undoing of pending
// transactions). A back-end reaches the application only through its
// component.

#include "counter/tef/RotinasTEF.h"
#include "counter/tef/TRURoTEFDResp.h"

#include <QDateTime>
#include <QString>

#include <memory>

class TRURoTEFD;
namespace kv {
class TravaPastaTEF;
}

class ERURoTEFDErro : public ERURoTEFErro
{
public:
    using ERURoTEFErro::ERURoTEFErro;
};
// The manager program does not answer.
class ERURoTEFDGPNaoResponde : public ERURoTEFDErro
{
public:
    using ERURoTEFDErro::ERURoTEFDErro;
};
class ERURoTEFDGPNaoInicializado : public ERURoTEFDErro
{
public:
    using ERURoTEFDErro::ERURoTEFDErro;
};
// The status file does not belong to the request.
class ERURoTEFDSTSInvalido : public ERURoTEFDErro
{
public:
    using ERURoTEFDErro::ERURoTEFDErro;
};
// The fiscal printer failed or is in the wrong state.
class ERURoTEFDECF : public ERURoTEFDErro
{
public:
    using ERURoTEFDErro::ERURoTEFDErro;
};

// The request under construction: each property writes its field at once.
class TRURoTEFDReq
{
public:
    TRURoTEFArquivo Conteudo;

    void Clear();
    void GravaInformacao(int Identificacao, int Sequencia, const TRURoInformacao &Informacao)
    {
        Conteudo.GravaInformacao(Identificacao, Sequencia, Informacao);
    }

    const QString &Header() const { return m_Header; }
    void SetHeader(const QString &v);
    int ID() const { return m_ID; }
    void SetID(int v);
    const QString &DocumentoVinculado() const { return m_DocumentoVinculado; }
    // Only the digits are written.
    void SetDocumentoVinculado(const QString &v);
    const kv::Decimal &ValorTotal() const { return m_ValorTotal; }
    void SetValorTotal(const kv::Decimal &v);
    int Moeda() const { return m_Moeda; }
    // Written also when 0.
    void SetMoeda(int v);
    void SetCMC7(const QString &v);
    QChar TipoPessoa() const { return m_TipoPessoa; }
    void SetTipoPessoa(QChar v);
    void SetDocumentoPessoa(const QString &v);
    void SetDataCheque(const QDate &v);
    void SetRede(const QString &v);
    void SetNSU(const QString &v);
    void SetCodigoAutorizacaoTransacao(const QString &v);
    void SetDataHoraTransacaoComprovante(const QDateTime &v);
    void SetFinalizacao(const QString &v);
    void SetBanco(const QString &v);
    void SetAgencia(const QString &v);
    void SetAgenciaDC(const QString &v);
    void SetConta(const QString &v);
    void SetContaDC(const QString &v);
    void SetCheque(const QString &v);
    void SetChequeDC(const QString &v);

private:
    void texto(int id, const QString &v);

    QString m_Header;
    int m_ID = 0;
    QString m_DocumentoVinculado;
    kv::Decimal m_ValorTotal;
    int m_Moeda = 0;
    QChar m_TipoPessoa = QLatin1Char('F');
};

class TRURoTEFDClass
{
public:
    // Raises "TRURoTEFDClass deve ser criado por TRURoTEFD" without one.
    explicit TRURoTEFDClass(TRURoTEFD *AOwner);
    virtual ~TRURoTEFDClass();
    TRURoTEFDClass(const TRURoTEFDClass &) = delete;
    TRURoTEFDClass &operator=(const TRURoTEFDClass &) = delete;

    TRURoTEFD *Owner() const { return m_owner; }
    QString Name;
    TRURoTEFDTipo Tipo() const { return m_Tipo; }

    QString ArqLOG;
    bool LogDebug = false;
    bool Habilitado = false;
    bool AutoAtivarGP = true;
    int EsperaSTS = 7;
    bool SalvarArquivoBackup = true;
    int IDSeq = 0;

    const QString &ArqReq() const { return m_ArqReq; }
    void SetArqReq(const QString &v);
    const QString &ArqTemp() const { return m_ArqTemp; }
    void SetArqTemp(const QString &v);
    const QString &ArqResp() const { return m_ArqResp; }
    void SetArqResp(const QString &v);
    const QString &ArqSTS() const { return m_ArqSTS; }
    void SetArqSTS(const QString &v);
    const QString &GPExeName() const { return m_GPExeName; }
    void SetGPExeName(const QString &v);
    int NumVias() const { return m_NumVias; }
    bool Inicializado() const { return m_Inicializado; }
    bool AguardandoResposta() const { return m_AguardandoResposta; }
    TRURoTEFDReq *Req() { return &m_Req; }
    TRURoTEFDResp *Resp() { return m_Resp.get(); }
    // Exchange-file back-ends talk to a manager program through files; the
    // payment checks treat them apart.
    virtual bool EhTrocaDeArquivos() const { return false; }
    // Whether the provider confirms or undoes every open transaction of a
    // document at once, so that one undoing settles them all.
    virtual bool FinalizaPorDocumento() const { return false; }
    // The manager's replies repeat the request's identification: whose a
    // reply in the folder is can be told from it.
    virtual bool RespostaIdentificada() const { return false; }
    // Deletes the manager's reply of a pending card (strict) when the file
    // at its name is still that card's: the reply of a later card written
    // there stays.
    void ApagaRespostaPendente(const TRURoTEFDResp &r);

    virtual void SetNumVias(int Value);
    virtual void IniciarRequisicao(const QString &Header, int ID = 0);
    virtual void AdicionarIdentificacao();
    virtual void FinalizarRequisicao();
    virtual bool ConferirResposta();
    virtual void LerRespostaRequisicao();
    virtual void FinalizarResposta(bool ApagarArqResp);
    virtual void CopiarResposta(QString &ArqBackup);
    virtual void ProcessarResposta();
    virtual bool ProcessarRespostaPagamento(const QString &IndiceFPG_ECF, const kv::Decimal &Valor);
    virtual void VerificarIniciouRequisicao();
    virtual void ImprimirRelatorio();
    virtual void ConfirmarEReimprimirTransacoesPendentes();
    virtual void VerificarTransacaoPagamento(const kv::Decimal &Valor);
    virtual bool TransacaoEPagamento(const QString &Header);
    virtual void Inicializar();
    virtual void DesInicializar();
    virtual void AtivarGP();
    virtual void VerificaAtivo();
    virtual void VerificarTransacoesPendentesClass(bool ConfirmarAntesDosComprovantes);
    virtual void CancelarTransacoesPendentesClass();
    virtual void ConfirmarTransacoesAnteriores();
    virtual void ATV();
    virtual bool ADM();
    virtual bool CRT(const kv::Decimal &Valor, const QString &IndiceFPG_ECF, const QString &DocumentoVinculado = {},
                     int Moeda = 0);
    virtual bool CDP(const QString &EntidadeCliente, QString &Resposta);
    virtual bool CHQ(const kv::Decimal &Valor, const QString &IndiceFPG_ECF, const QString &DocumentoVinculado,
                     const QString &CMC7, QChar TipoPessoa, const QString &DocumentoPessoa, const QDate &DataCheque,
                     const QString &Banco, const QString &Agencia, const QString &AgenciaDC, const QString &Conta,
                     const QString &ContaDC, const QString &Cheque, const QString &ChequeDC,
                     const QString &Compensacao = {});
    virtual void NCN();
    virtual void NCN(const QString &Rede, const QString &NSU, const QString &Finalizacao,
                     const kv::Decimal &Valor = {}, const QString &DocumentoVinculado = {});
    virtual void CNF();
    virtual void CNF(const QString &Rede, const QString &NSU, const QString &Finalizacao,
                     const QString &DocumentoVinculado = {});
    virtual bool CNC();
    virtual bool CNC(const QString &Rede, const QString &NSU, const QDateTime &DataHoraTransacao,
                     const kv::Decimal &Valor, const QString &CodigoAutorizacaoTransacao = {});
    virtual bool PRE(const kv::Decimal &Valor, const QString &DocumentoVinculado = {}, int Moeda = 0);
    virtual void ExibirMensagemPinPad(const QString &Mensagem);

    // Control characters are shown readable when Traduz; a log that cannot
    // be written never fails the command.
    void GravaLog(const QString &Texto, bool Traduz = false);
    void VerificaInicializado();
    void SetInicializado(bool Valor);
    // A new response of the class that suits the back-end type.
    static std::unique_ptr<TRURoTEFDResp> CriarResposta(TRURoTEFDTipo Tipo);

    // The backup files of this back-end in the backup folder, by name.
    QStringList ArquivosBackup() const;

    // The folder of this back-end's response file, empty when it exchanges
    // no files. While a request of this back-end runs or one of its
    // responses is pending, this desk holds the folder and no other desk
    // may start or send a request there.
    QString PastaTroca() const;
    // Gives the folder back unless a request runs or a response of this
    // back-end is pending.
    void LiberarPastaTroca();

protected:
    // A card sale that stays charged on a cancelled coupon: the cashier is
    // told so, with the amount, and that it must be reversed in the
    // manager.
    void AvisaVendaMantida(const TRURoTEFDResp &r, const QString &motivo);
    // How an approved payment is registered (RegistrarPagamento).
    struct OpcoesPagamento
    {
        QString PerguntaFalha = kv::tef::MsgErroImpressao;  // asked after a printer failure
        bool BloqueiaTeclado = false;   // input blocked around the printer's payment
        bool ChequeEmGerencial = false;  // a cheque follows the component's CHQEmGerencial (order 999)
        // The manager's response file stays until the card is confirmed,
        // and the response is ended once the payment is registered.
        bool RespostaDoGerenciador = false;
    };
    // Counts a command in progress: the exchange folder stays held until
    // the outermost one ends (see LiberarPastaTroca).
    class UsoPasta
    {
    public:
        explicit UsoPasta(TRURoTEFDClass &gp);
        ~UsoPasta();
        UsoPasta(const UsoPasta &) = delete;
        UsoPasta &operator=(const UsoPasta &) = delete;

    private:
        TRURoTEFDClass &m_gp;
    };

    void SetTipo(TRURoTEFDTipo t) { m_Tipo = t; }
    void SetResp(std::unique_ptr<TRURoTEFDResp> r) { m_Resp = std::move(r); }
    // For back-ends that run their own dialogue instead of the file exchange.
    void SetAguardandoResposta(bool v) { m_AguardandoResposta = v; }
    void MarcaInicializado(bool v) { m_Inicializado = v; }
    // Registers a pending response's payment in the fiscal coupon, asking to
    // try again after a printer failure; a refusal cancels the coupon and
    // the pending cards. False when the payment was not registered. A cheque
    // printed in a management report is numbered 999 when ChequeEmGerencial.
    bool RegistrarPagamentoECF(const QString &IndiceFPG_ECF, const kv::Decimal &Valor, TRURoTEFDResp *pendente,
                               bool BloqueiaTeclado, bool ChequeEmGerencial,
                               const QString &PerguntaFalha = kv::tef::MsgErroImpressao);
    // Closes a linked coupon or a management report and cancels a coupon
    // in sale or payment (also a non-fiscal receipt when CancelaNaoFiscal);
    // raises ERURoTEFDECF "ECF não está LIVRE" when the printer is still not
    // free.
    void LevaECFParaLivre(bool CancelaNaoFiscal);
    // The approved payment in Resp, for every back-end: decoded through
    // `copia` (a new response of the back-end's class), an approval whose
    // amount is missing, not positive or not the one asked is undone (NCN)
    // and the cashier told. Otherwise the printer's index is set, a backup
    // copy made (one that cannot be written undoes the card and raises), the
    // copy made pending and, with AutoEfetuarPagamento, its payment
    // registered; with nothing left to pay and AutoFinalizarCupom the coupon
    // is closed and the receipts printed. True only when the payment stands:
    // false whenever the card ended undone.
    bool RegistrarPagamento(std::unique_ptr<TRURoTEFDResp> copia, const QString &IndiceFPG_ECF,
                            const kv::Decimal &Valor, const OpcoesPagamento &opcoes);
    // Confirms this back-end's pending cards whose payment the printer has
    // registered and that are not yet confirmed.
    void ConfirmarPagamentosRegistrados();
    // Prints a receipt in a management report with "IMPRIMINDO..." shown for
    // at least 5 seconds, asking `PerguntaFalha` after a printer failure and
    // trying again (the printer first brought back to free) on yes; an empty
    // receipt has nothing to print. Input stays blocked while it prints and
    // is released once printing is settled.
    void ImprimirComprovanteOperador(const QStringList &linhas, const QString &PerguntaFalha);
    // Holds this back-end's exchange folder for the desk; while another
    // desk holds it, raises ERURoTEFDErro naming the folder.
    void TravarPastaTroca();
    // Resolves every entry point still missing of a client library loaded at
    // the first need, keeping those found before a failure; the first one
    // missing raises "Erro ao carregar a função:" + name + " de: " + file.
    static void ResolverRotinas(std::unique_ptr<kv::BibliotecaDinamica> &biblioteca, const QString &pasta,
                                const QString &arquivo, const char *const *nomes, void **rotinas, int quantas);
    // Raises "Evento \"name\" não programado" for an event the command needs.
    static void ExigeEvento(bool programado, const char *nome);
    // Sleeps and calls OnAguardaResp until the file exists or the event
    // interrupts; with EsperaSegundos > 0 also until that deadline (the
    // event counts down), otherwise the event counts the seconds waited.
    bool aguardaArquivo(const QString &arquivo, const QString &arquivoEvento, const QDateTime &inicio,
                        int EsperaSegundos, bool &Interromper);
    TRURoTEFD *m_owner;

private:
    void apagaArquivosTroca(bool incluiResp);
    // A reply or status file without its trailer: the manager may still be
    // writing it.
    bool respostaIncompleta() const;
    // Why an approved payment cannot be trusted, empty when it can.
    QString conferePagamento(const TRURoTEFDResp &r, const kv::Decimal &Valor) const;
    // Undoes an approval from its decoded copy; with the manager's response
    // the response is ended too. False when the NCN was not delivered: the
    // manager's response then stays, held, for the next start to undo.
    bool desfazAprovacao(const TRURoTEFDResp &r, bool respostaDoGerenciador);
    // What the cashier is told of an approval undone or not.
    static QString textoDesfazimento(bool desfeita, bool respostaDoGerenciador);
    // The manager's response is an approval still to be confirmed or
    // undone: no request of ours deletes it.
    bool respostaRetida();
    // NCN of the held reply of an approval, which then goes.
    void desfazRespostaRetida();
    // CNF of a pending card, recorded in its backup; its manager's response
    // goes.
    void confirmaPendente(TRURoTEFDResp *r);
    bool temPendente() const;
    // The manager's reply now in the folder read into `r` (an exchange
    // file's decoder); false when there is none.
    bool leRespostaDaPasta(TRURoTEFDResp &r) const;
    // A reply of the folder is this desk's when its identification is one
    // this desk drew on the folder (kept in its backup folder, so a desk
    // started again still knows its own) or one of its backups or pending
    // cards carries it; the desk's back-ends that share the folder answer
    // for one another. A reply cut short says nothing of whose it is. A
    // back-end whose replies carry no identification has only the folder's
    // lock to go by.
    bool respostaPropria(const TRURoTEFDResp &r);
    // This back-end drew the identification on its folder, or one of its
    // backups or pending cards carries it.
    bool identificacaoPropria(int id);
    // What the cashier is told of a reply that is not this desk's: the file
    // and what it holds.
    static QString textoRespostaAlheia(const QString &arquivo, const TRURoTEFDResp &r);
    // Refuses, with nothing sent and nothing deleted, while the folder holds
    // a reply that is not this desk's: a desk never undoes, confirms or
    // deletes a card it holds no record of.
    void recusaRespostaAlheia();
    // Deletes the folder's reply when it is this desk's (strict); another
    // desk's stays.
    void apagaRespostaPropria();
    // The record of the identifications this desk drew on its folder.
    QString arquivoRequisicoes() const;
    void carregaRequisicoes(const QString &pasta);
    // Records an identification before its request goes out: the request
    // does not go when it cannot be recorded.
    void registraRequisicao(int id);
    void exibeCancelamento(const QString &Rede, const QString &NSU, const kv::Decimal &Valor);
    bool imprimeRelatorioUmaVez(bool &exibiuMensagens);
    // Identification, send, read and process, ending the response in any case.
    bool enviaEProcessa();

    TRURoTEFDTipo m_Tipo = gpNenhum;
    QString m_ArqReq, m_ArqTemp, m_ArqResp, m_ArqSTS, m_GPExeName;
    int m_NumVias = 2;
    bool m_Inicializado = false;
    bool m_AguardandoResposta = false;
    TRURoTEFDReq m_Req;
    std::unique_ptr<TRURoTEFDResp> m_Resp;
    std::unique_ptr<kv::TravaPastaTEF> m_trava;
    int m_usoPasta = 0;
    // An approval whose NCN was not delivered: its response is held.
    bool m_desfazerResposta = false;
    // The last identifications drawn on the folder `m_pastaRequisicoes`.
    QList<int> m_requisicoes;
    QString m_pastaRequisicoes;
};

// The base of the managers that exchange only card sales and administrative
// functions: cheques are refused, cancellations and non-confirmations are
// answered without any exchange, and nothing is checked before a command.
class TRURoTEFDClassSemTroca : public TRURoTEFDClass
{
public:
    using TRURoTEFDClass::TRURoTEFDClass;
    void VerificaAtivo() override {}
    bool CHQ(const kv::Decimal &, const QString &, const QString &, const QString &, QChar, const QString &,
             const QDate &, const QString &, const QString &, const QString &, const QString &, const QString &,
             const QString &, const QString &, const QString & = {}) override
    {
        return false;
    }
    using TRURoTEFDClass::CNC;
    using TRURoTEFDClass::CNF;
    using TRURoTEFDClass::NCN;
    void NCN(const QString &, const QString &, const QString &, const kv::Decimal & = {},
             const QString & = {}) override
    {
    }
    bool CNC(const QString &, const QString &, const QDateTime &, const kv::Decimal &,
             const QString & = {}) override
    {
        return true;
    }

protected:
    // The cancellation of a manager that cannot undo a card sale: each
    // backed-up sale that `mantida` picks (read into `leitura`) stays
    // charged, the cashier is told so and its backup goes, and it is not
    // reported as cancelled; the others are the base's.
    void CancelarComVendasMantidas(TRURoTEFDResp &leitura, const std::function<bool(const TRURoTEFDResp &)> &mantida,
                                   const QString &motivo);
};

// A provider's type, name (also of its backup files) and default files and
// manager program as Windows paths; no manager when Exe is null.
struct TRURoTEFDPadroesTXT
{
    TRURoTEFDTipo Tipo;
    const char *Nome;
    const char *Req, *Resp, *Sts, *Temp, *Exe;
};

// The base of every back-end that talks to a manager program through
// request, status and response files.
class TRURoTEFDClassTXT : public TRURoTEFDClass
{
public:
    explicit TRURoTEFDClassTXT(TRURoTEFD *AOwner);
    bool EhTrocaDeArquivos() const override { return true; }
    bool RespostaIdentificada() const override { return true; }

protected:
    // Type, name and default files of a provider; the Windows paths go
    // under the TEF base folder.
    void DefinePadroes(const TRURoTEFDPadroesTXT &padroes);
};
