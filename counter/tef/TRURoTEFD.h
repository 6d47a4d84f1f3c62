#pragma once
// The card-payment component. It owns one back-end object per provider that
// is built (through the registry of RegistroTEF.h), knows the current one,
// keeps the list of pending responses and is the only way by which back-ends
// reach the application: messages, fiscal-printer commands and questions,
// blocking of input and log lines all go out through its events.

#include "counter/tef/TRURoTEFDClass.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

class TRURoTEFD;
class TRURoTEFDDial;
class TRURoTEFDDisc;
class TRURoTEFDHiper;
class TRURoTEFDGpu;
class TRURoTEFDGoodCard;
class TRURoTEFDFoxWin;
class TRURoTEFDPetroCard;
class TRURoTEFDCrediShop;
class TRURoTEFDConvCard;
class TRURoTEFDCliSitefModular;
class TRURoTEFDDirecao;
class TRURoTEFDElgin;
class TRURoTEFDAuttar;
class TRURoTEFDPayGo;
class TRURoTEFDPayGoWeb;
class TRURoTEFDTicketCar;
class TRURoTEFDBanese;
class TRURoTEFDCappta;
class TRURoTEFDVeSPague;
class TRURoTEFDCliDTEF;

struct TRURoTEFDIdentificacao
{
    QString NomeAplicacao;
    QString VersaoAplicacao;
    QString SoftwareHouse;
    QString RazaoSocial;
    QString RegistroCertificacao;
};

struct TRURoTEFDGrupoRespostasPendentes
{
    QString IndiceFPG_ECF;
    int OrdemPagamento = 0;
    kv::Decimal Total;
};
using TRURoTEFDArrayGrupoRespostasPendentes = std::vector<TRURoTEFDGrupoRespostasPendentes>;

namespace kv {

// What the component asks of the desktop: block and unblock user input,
// bring the application to the front, drop typed keys. Tests record it.
class EntradaUsuarioTEF
{
public:
    virtual ~EntradaUsuarioTEF() = default;
    virtual void Bloquear(bool bloqueia) = 0;
    virtual void TrazerParaFrente() = 0;
    virtual void LimparTeclado() = 0;
};
// No blocking on Linux; the front is asked with QApplication::alert.
std::shared_ptr<EntradaUsuarioTEF> EntradaUsuarioTEFPadrao();

// The clock and the pause of every wait, so tests never wait in real time.
struct RelogioTEF
{
    std::function<QDateTime()> Agora;
    // Sleeps the milliseconds and lets the application process its events.
    std::function<void(int ms)> Dorme;
};
RelogioTEF RelogioTEFPadrao();

} // namespace kv

class TRURoTEFD
{
public:
    TRURoTEFD();
    virtual ~TRURoTEFD();
    TRURoTEFD(const TRURoTEFD &) = delete;
    TRURoTEFD &operator=(const TRURoTEFD &) = delete;

    QString Name = QStringLiteral("RURoTEFD");
    TRURoTEFDIdentificacao Identificacao;

    // Settings.
    bool MultiplosCartoes() const { return m_MultiplosCartoes; }
    void SetMultiplosCartoes(bool v);
    int NumeroMaximoCartoes() const { return m_NumeroMaximoCartoes; }
    void SetNumeroMaximoCartoes(int v) { m_NumeroMaximoCartoes = v < 0 ? 0 : v; }
    bool AutoAtivarGP() const { return m_AutoAtivarGP; }
    void SetAutoAtivarGP(bool v);
    bool ExibirMsgAutenticacao = true;
    bool AutoEfetuarPagamento() const { return m_AutoEfetuarPagamento; }
    void SetAutoEfetuarPagamento(bool v);
    bool AutoFinalizarCupom() const { return m_AutoFinalizarCupom; }
    void SetAutoFinalizarCupom(bool v);
    int NumVias() const { return m_NumVias; }
    void SetNumVias(int v);
    bool ImprimirViaClienteReduzida = false;
    int EsperaSTS() const { return m_EsperaSTS; }
    void SetEsperaSTS(int v);
    int EsperaSleep() const { return m_EsperaSleep; }
    void SetEsperaSleep(int v);
    int EsperaMinimaMensagemFinal = 5;
    // The program's folder + "TEF" until one is set.
    QString PathBackup();
    void SetPathBackup(const QString &v);
    const QString &ArqLOG() const { return m_ArqLOG; }
    void SetArqLOG(const QString &v);
    bool CHQEmGerencial = false;
    kv::Decimal TrocoMaximo;
    bool SuportaSaque = true;
    bool SuportaDesconto = true;
    bool ConfirmarAntesDosComprovantes = false;

    // Platform stand-ins.
    kv::RelogioTEF Relogio;
    std::shared_ptr<kv::EntradaUsuarioTEF> EntradaUsuario;

    // Events.
    std::function<void(const QString &Arquivo, int SegundosTimeOut, bool &Interromper)> OnAguardaResp;
    std::function<void(TRURoTEFDOperacaoMensagem Operacao, const QString &Mensagem, int &AModalResult)> OnExibeMsg;
    std::function<void(const QString &Dados)> OnExibeQRCode;
    std::function<void(bool Bloqueia, bool &Tratado)> OnBloqueiaMouseTeclado;
    std::function<void(bool &Tratado)> OnRestauraFocoAplicacao;
    std::function<void(bool &Tratado)> OnLimpaTeclado;
    std::function<void(TRURoTEFDOperacaoECF Operacao, TRURoTEFDResp *Resp, int &RetornoECF)> OnComandaECF;
    std::function<void(const kv::Decimal &DescAcre, int &RetornoECF)> OnComandaECFSubtotaliza;
    std::function<void(const QString &IndiceECF, const kv::Decimal &Valor, int &RetornoECF)> OnComandaECFPagamento;
    std::function<void(const QString &COO, const QString &IndiceECF, const kv::Decimal &Valor, int &RetornoECF)>
        OnComandaECFAbreVinculado;
    std::function<void(TRURoTEFDTipoRelatorio TipoRelatorio, int Via, const QStringList &ImagemComprovante,
                       int &RetornoECF)>
        OnComandaECFImprimeVia;
    std::function<void(TRURoTEFDInfoECF Operacao, QString &RetornoECF)> OnInfoECF;
    std::function<void(TRURoTEFDReq *Req)> OnAntesFinalizarRequisicao;
    std::function<void(TRURoTEFDRespostasPendentes *RespostasPendentes)> OnDepoisConfirmarTransacoes;
    std::function<void(TRURoTEFDResp *RespostaPendente)> OnAntesCancelarTransacao;
    std::function<void(TRURoTEFDRespostasPendentes *RespostasPendentes)> OnDepoisCancelarTransacoes;
    std::function<void(TRURoTEFDReqEstado EstadoReq)> OnMudaEstadoReq;
    std::function<void(TRURoTEFDRespEstado EstadoResp)> OnMudaEstadoResp;
    std::function<void(TRURoTEFDTipo GP, const QString &ALogLine, bool &Tratado)> OnGravarLog;

    // Back-ends.
    void Inicializar(TRURoTEFDTipo GP = gpNenhum);
    void Desativar(TRURoTEFDTipo GP = gpNenhum);
    bool Inicializado(TRURoTEFDTipo GP = gpNenhum);
    TRURoTEFDTipo GP() const { return m_GP; }
    // Raises when the type's back-end is not built in this version.
    void SetGP(TRURoTEFDTipo Tipo);
    TRURoTEFDClass *GPAtual() const { return m_GPAtual; }
    // The back-end of a type; raises when it is not built in this version.
    TRURoTEFDClass *Gerenciador(TRURoTEFDTipo Tipo) const;
    const std::vector<std::unique_ptr<TRURoTEFDClass>> &TEFList() const { return m_TEFList; }
    // The back-ends the application configures by name (files, manager
    // program, their own settings); each raises as Gerenciador does.
    TRURoTEFDDial *TEFDial() const;
    TRURoTEFDDisc *TEFDisc() const;
    TRURoTEFDHiper *TEFHiper() const;
    TRURoTEFDGpu *TEFGPU() const;
    TRURoTEFDGoodCard *TEFGood() const;
    TRURoTEFDFoxWin *TEFFoxWin() const;
    TRURoTEFDPetroCard *TEFPetrocard() const;
    TRURoTEFDCrediShop *TEFCrediShop() const;
    TRURoTEFDConvCard *TEFConvCard() const;
    TRURoTEFDCliSitefModular *TEFCliSiTefModular() const;
    TRURoTEFDDirecao *TEFDirecao() const;
    TRURoTEFDElgin *TEFElgin() const;
    TRURoTEFDAuttar *TEFAuttar() const;
    TRURoTEFDPayGo *TEFPayGo() const;
    TRURoTEFDPayGoWeb *TEFPayGoWeb() const;
    TRURoTEFDTicketCar *TEFTicketCar() const;
    TRURoTEFDBanese *TEFBanese() const;
    TRURoTEFDCappta *TEFCappta() const;
    TRURoTEFDVeSPague *TEFVeSPague() const;
    TRURoTEFDCliDTEF *TEFCliDTEF() const;
    TRURoTEFDReq *Req() const;
    TRURoTEFDResp *Resp() const;
    QString ArqResp() const;
    QString ArqSTS() const;
    TRURoTEFDRespostasPendentes *RespostasPendentes() { return &m_RespostasPendentes; }

    virtual bool PRE(const kv::Decimal &Valor, const QString &DocumentoVinculado = {}, int Moeda = 0);
    void CNF(const QString &Rede, const QString &NSU, const QString &Finalizacao,
             const QString &DocumentoVinculado = {});

    // Payments, receipts and pending transactions.
    void ConfirmarTransacoesPendentes(bool ApagarRespostasPendentes = true);
    // False when the receipts were not printed and the cards were undone.
    bool ImprimirTransacoesPendentes();
    void CancelarTransacoesPendentes();
    void ApagarRespostasPendentes();
    // False when the coupon was not closed and the cards were undone.
    bool FinalizarCupom(bool DesbloquearMouseTecladoNoTermino);
    TRURoTEFDArrayGrupoRespostasPendentes AgruparRespostasPendentes();

    // Services for the back-ends.
    int DoExibeMsg(TRURoTEFDOperacaoMensagem Operacao, const QString &Mensagem, bool AguardarTempoMinimo = false);
    void DoExibeQRCode(const QString &Dados);
    int ComandarECF(TRURoTEFDOperacaoECF Operacao);
    void ECFSubtotaliza(const kv::Decimal &DescAcre);
    void ECFPagamento(const QString &Indice, const kv::Decimal &Valor);
    void ECFAbreVinculado(const QString &COO, const QString &Indice, const kv::Decimal &Valor);
    void ECFImprimeVia(TRURoTEFDTipoRelatorio TipoRelatorio, int Via, const QStringList &ImagemComprovante);
    QChar EstadoECF();
    QString DoInfoECF(TRURoTEFDInfoECF Operacao);
    kv::Decimal DoInfoECFAsDouble(TRURoTEFDInfoECF Operacao, const kv::Decimal &Padrao);
    void AguardarTempoMinimoDeExibicao(const QDateTime &Inicio);
    void BloquearMouseTeclado(bool Bloqueia);
    bool MouseTecladoBloqueado() const { return m_MouseTecladoBloqueado; }
    void LimparTeclado();
    void RestaurarFocoAplicacao();
    TRURoTEFDReqEstado EstadoReq() const { return m_EstadoReq; }
    void SetEstadoReq(TRURoTEFDReqEstado Estado);
    TRURoTEFDRespEstado EstadoResp() const { return m_EstadoResp; }
    void SetEstadoResp(TRURoTEFDRespEstado Estado);
    void GravaLog(const QString &Texto);

    // The current time and one pause of EsperaSleep (or the given ms).
    QDateTime Agora() const;
    void Dormir(int ms);
    // Asks the operator after a failed attempt on a pending transaction;
    // true to try it again.
    bool TentarNovamentePendente(const QString &mensagemErro);

private:
    // Settings that cannot change while responses are pending.
    void alteraSemPendentes(bool &campo, bool valor, const char *nome);
    // Runs the action on each pending response with its back-end current;
    // one that keeps failing is left to the next start on the operator's
    // word.
    void cadaPendente(const std::function<void(TRURoTEFDResp *)> &acao);
    void levaECFParaLivre(bool soFechando);
    // Empties the pending responses; the back-ends left with nothing
    // pending give their exchange folders back.
    void limpaPendentes();
    bool imprimeComprovantes(bool modoGerencial, QString &textoAutenticacao);

    bool m_MultiplosCartoes = false;
    int m_NumeroMaximoCartoes = 0;
    bool m_AutoAtivarGP = true;
    bool m_AutoEfetuarPagamento = false;
    bool m_AutoFinalizarCupom = true;
    int m_NumVias = 2;
    int m_EsperaSTS = 7;
    int m_EsperaSleep = 250;
    QString m_PathBackup;
    QString m_ArqLOG;

    TRURoTEFDTipo m_GP = gpNenhum;
    TRURoTEFDClass *m_GPAtual = nullptr;
    std::vector<std::unique_ptr<TRURoTEFDClass>> m_TEFList;
    TRURoTEFDRespostasPendentes m_RespostasPendentes;
    TRURoTEFDReqEstado m_EstadoReq = reqNenhum;
    TRURoTEFDRespEstado m_EstadoResp = respNenhum;
    bool m_MouseTecladoBloqueado = false;
    QDateTime m_InicioMsgOperador;
    QDateTime m_InicioMsgCliente;
};
