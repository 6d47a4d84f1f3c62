/*
 * Coordinates card payments for the point of sale. TRURoTEFD builds every available back-end from
 * its factory, keeps one selected in m_GPAtual and forwards operations to it. It also serves the
 * back-ends: it shows messages, commands the fiscal printer (ECF) and queries it through the
 * host's events, logs, and locks input. Pending responses collected in m_RespostasPendentes are
 * printed as linked coupons or management reports, then confirmed, deleted or cancelled. The flows
 * of FinalizarCupom and ImprimirTransacoesPendentes share that list, the selected back-end, the
 * input-lock flag and the display timestamps.
 */
#include "counter/tef/TRURoTEFD.h"

#include "core/PastaPrograma.h"
#include "counter/tef/RegistroTEF.h"
#include "counter/tef/RotinasTEF.h"
#include "counter/tef/TRURoTEFDPayGo.h"
#include "counter/tef/TRURoTEFDPayGoWeb.h"
#include "counter/tef/TRURoTEFDProvedoresTXT.h"
#include "counter/tef/TRURoTEFDBanese.h"
#include "counter/tef/TRURoTEFDCappta.h"
#include "counter/tef/TRURoTEFDTicketCar.h"
#include "counter/tef/TRURoTEFDVeSPague.h"
#include "counter/tef/TRURoTEFDCliDTEF.h"
#include "platform/ui/Forms.h"
#include "platform/util/Texto.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QThread>
#include <QWidget>

#include <algorithm>
#include <cstring>

using kv::tef::AoSair;
using kv::tef::CRLF;
using kv::tef::MsgErroImpressao;
using kv::tef::mensagemDe;

namespace {

// Passed as the default to DoInfoECFAsDouble, so a printer answer that does not parse raises
// instead of reading as a number.
const kv::Decimal SemValor(-98787158);
// A printer question answered with an empty text is asked again this many
// times before the component gives up.
constexpr int TentativasInfoECF = 5;

// The default input hooks, used only when the host's events leave a request unhandled.
class EntradaUsuarioLinux : public kv::EntradaUsuarioTEF
{
public:
    // The desktop offers no input blocking to an application.
    void Bloquear(bool) override {}
    void TrazerParaFrente() override
    {
        // Without a QApplication, as in a console program, there is no window to raise.
        if (!qobject_cast<QApplication *>(QCoreApplication::instance()))
            return;
        // The active window is raised and activated; with none active, only the first top-level
        // widget is flagged for attention.
        if (QWidget *janela = QApplication::activeWindow()) {
            janela->raise();
            janela->activateWindow();
            QApplication::alert(janela);
        } else if (!QApplication::topLevelWidgets().isEmpty()) {
            QApplication::alert(QApplication::topLevelWidgets().first());
        }
    }
    // Keys typed while the printer worked are dropped with the events of
    // the wait itself; nothing more to clear here.
    void LimparTeclado() override {}
};

bool estadoEm(QChar estado, const char *letras)
{
    // strchr also finds the terminating NUL, so QChar() would pass without the last test;
    // non-ASCII letters are rejected before the narrowing cast.
    return estado.unicode() < 128 && std::strchr(letras, static_cast<char>(estado.unicode())) && estado != QChar();
}

} // namespace

namespace kv {

std::shared_ptr<EntradaUsuarioTEF> EntradaUsuarioTEFPadrao()
{
    return std::make_shared<EntradaUsuarioLinux>();
}

RelogioTEF RelogioTEFPadrao()
{
    RelogioTEF r;
    r.Agora = [] { return QDateTime::currentDateTime(); };
    // Sleeping processes pending events afterwards, so the interface keeps responding during the
    // waits of the wait loops.
    r.Dorme = [](int ms) {
        QThread::msleep(static_cast<unsigned long>(ms));
        if (QCoreApplication::instance())
            QCoreApplication::processEvents();
    };
    return r;
}

} // namespace kv

TRURoTEFD::TRURoTEFD()
    : Relogio(kv::RelogioTEFPadrao()), EntradaUsuario(kv::EntradaUsuarioTEFPadrao())
{
    // Back-ends are built in the order kv::OrdemGerenciadoresTEF gives, skipping types with no
    // factory; each receives this component as its owner.
    for (const TRURoTEFDTipo tipo : kv::OrdemGerenciadoresTEF()) {
        if (const kv::FabricaGerenciadorTEF fabrica = kv::FabricaGerenciadorTEFDe(tipo))
            m_TEFList.push_back(fabrica(this));
    }
    // The initial type may not be built in this version: no back-end yet.
    m_GP = gpPayGo;
    // m_GPAtual is set only when the PayGo back-end exists; otherwise Req, Resp and the forwarders
    // find no back-end until SetGP picks one.
    for (const auto &g : m_TEFList)
        if (g->Tipo() == gpPayGo)
            m_GPAtual = g.get();
}

TRURoTEFD::~TRURoTEFD() = default;

QDateTime TRURoTEFD::Agora() const
{
    // With no Agora or Dorme installed, the system clock is used and Dormir returns at once.
    return Relogio.Agora ? Relogio.Agora() : QDateTime::currentDateTime();
}

void TRURoTEFD::Dormir(int ms)
{
    if (Relogio.Dorme)
        Relogio.Dorme(ms);
}

// --- Settings ---------------------------------------------------------------

void TRURoTEFD::alteraSemPendentes(bool &campo, bool valor, const char *nome)
{
    if (valor == campo)
        return;
    // A setting already at the requested value is accepted even with responses pending; a change
    // is refused while any response is pending.
    if (m_RespostasPendentes.Count() > 0)
        throw ERURoTEFDErro(QStringLiteral("Existem Respostas Pendentes. Não é possível alterar \"%1\"")
                                .arg(QLatin1String(nome)));
    campo = valor;
}

void TRURoTEFD::SetMultiplosCartoes(bool v)
{
    alteraSemPendentes(m_MultiplosCartoes, v, "MultiplosCartoes");
}

void TRURoTEFD::SetAutoEfetuarPagamento(bool v)
{
    alteraSemPendentes(m_AutoEfetuarPagamento, v, "AutoEfetuarPagamento");
}

void TRURoTEFD::SetAutoFinalizarCupom(bool v)
{
    alteraSemPendentes(m_AutoFinalizarCupom, v, "AutoFinalizarCupom");
}

void TRURoTEFD::SetAutoAtivarGP(bool v)
{
    m_AutoAtivarGP = v;
    // Every back-end follows, whatever its own setting was.
    for (const auto &g : m_TEFList)
        g->AutoAtivarGP = v;
}

void TRURoTEFD::SetNumVias(int v)
{
    // Only back-ends still holding the old common value follow. With a common 2 and one back-end
    // set to 1, SetNumVias(3) moves the others to 3 and leaves that one at 1.
    for (const auto &g : m_TEFList)
        if (g->NumVias() == m_NumVias)
            g->SetNumVias(v);
    m_NumVias = v;
}

void TRURoTEFD::SetEsperaSTS(int v)
{
    // The same rule as SetNumVias, limited to the back-ends that exchange files.
    for (const auto &g : m_TEFList)
        if (g->EhTrocaDeArquivos() && g->EsperaSTS == m_EsperaSTS)
            g->EsperaSTS = v;
    m_EsperaSTS = v;
}

void TRURoTEFD::SetEsperaSleep(int v)
{
    // An unchanged value skips the range check; any other must be within 10 to 500 ms.
    if (v == m_EsperaSleep)
        return;
    if (v < 10)
        throw ERURoTEFDErro(QStringLiteral("Valor mínimo de EsperaSleep deve ser: 10"));
    if (v > 500)
        throw ERURoTEFDErro(QStringLiteral("Valor máximo de EsperaSleep deve ser: 500"));
    m_EsperaSleep = v;
}

void TRURoTEFD::SetArqLOG(const QString &v)
{
    for (const auto &g : m_TEFList)
        if (g->ArqLOG == m_ArqLOG)
            g->ArqLOG = v;
    m_ArqLOG = v;
}

QString TRURoTEFD::PathBackup()
{
    // Filled lazily: the first read without a configured folder fixes it as the TEF folder beside
    // the program.
    if (m_PathBackup.isEmpty())
        m_PathBackup = kv::PastaPrograma() + QStringLiteral("TEF");
    return m_PathBackup;
}

void TRURoTEFD::SetPathBackup(const QString &v)
{
    if (v == m_PathBackup)
        return;
    // Refused while the selected back-end is initialized. The text is trimmed and loses one
    // trailing separator: "/var/tef/" becomes "/var/tef", while "/" stays.
    if (m_GPAtual && m_GPAtual->Inicializado())
        throw ERURoTEFDErro(QStringLiteral("PathBackup não pode ser modificado com o RURoTEFD Inicializado"));
    QString valor = kv::aparar(v);
    // One trailing separator is dropped (either kind).
    if (valor.size() > 1 && (valor.endsWith(u'\\') || valor.endsWith(u'/')))
        valor.chop(1);
    m_PathBackup = valor;
}

// --- Back-ends --------------------------------------------------------------

TRURoTEFDClass *TRURoTEFD::Gerenciador(TRURoTEFDTipo Tipo) const
{
    // Raises when the type has no back-end in this build, so every caller that selects by type can
    // raise the same error.
    for (const auto &g : m_TEFList)
        if (g->Tipo() == Tipo)
            return g.get();
    throw ERURoTEFDErro(QStringLiteral("O Gerenciador Padrão %1 ainda não está disponível nesta versão")
                            .arg(NomeTipo(Tipo)));
}

namespace {

// The back-end of the type as its own class; a stand-in registered for the
// type (tests) raises as a type that is not built.
template <class T>
T *publicado(const TRURoTEFD &tef, TRURoTEFDTipo tipo)
{
    if (T *g = dynamic_cast<T *>(tef.Gerenciador(tipo)))
        return g;
    throw ERURoTEFDErro(QStringLiteral("O Gerenciador Padrão %1 ainda não está disponível nesta versão")
                            .arg(NomeTipo(tipo)));
}

} // namespace

TRURoTEFDDial *TRURoTEFD::TEFDial() const { return publicado<TRURoTEFDDial>(*this, gpTefDial); }
TRURoTEFDDisc *TRURoTEFD::TEFDisc() const { return publicado<TRURoTEFDDisc>(*this, gpTefDisc); }
TRURoTEFDHiper *TRURoTEFD::TEFHiper() const { return publicado<TRURoTEFDHiper>(*this, gpHiperTef); }
TRURoTEFDGpu *TRURoTEFD::TEFGPU() const { return publicado<TRURoTEFDGpu>(*this, gpTefGpu); }
TRURoTEFDGoodCard *TRURoTEFD::TEFGood() const { return publicado<TRURoTEFDGoodCard>(*this, gpGoodCard); }
TRURoTEFDFoxWin *TRURoTEFD::TEFFoxWin() const { return publicado<TRURoTEFDFoxWin>(*this, gpFoxWin); }
TRURoTEFDPetroCard *TRURoTEFD::TEFPetrocard() const { return publicado<TRURoTEFDPetroCard>(*this, gpPetrocard); }
TRURoTEFDCrediShop *TRURoTEFD::TEFCrediShop() const { return publicado<TRURoTEFDCrediShop>(*this, gpCrediShop); }
TRURoTEFDConvCard *TRURoTEFD::TEFConvCard() const { return publicado<TRURoTEFDConvCard>(*this, gpConvCard); }
TRURoTEFDCliSitefModular *TRURoTEFD::TEFCliSiTefModular() const
{
    return publicado<TRURoTEFDCliSitefModular>(*this, gpCliSiTefModular);
}
TRURoTEFDDirecao *TRURoTEFD::TEFDirecao() const { return publicado<TRURoTEFDDirecao>(*this, gpTefDirecao); }
TRURoTEFDElgin *TRURoTEFD::TEFElgin() const { return publicado<TRURoTEFDElgin>(*this, gpTefElgin); }
TRURoTEFDAuttar *TRURoTEFD::TEFAuttar() const { return publicado<TRURoTEFDAuttar>(*this, gpTefAuttar); }
TRURoTEFDPayGo *TRURoTEFD::TEFPayGo() const { return publicado<TRURoTEFDPayGo>(*this, gpPayGo); }
TRURoTEFDPayGoWeb *TRURoTEFD::TEFPayGoWeb() const { return publicado<TRURoTEFDPayGoWeb>(*this, gpPayGoWeb); }
TRURoTEFDTicketCar *TRURoTEFD::TEFTicketCar() const { return publicado<TRURoTEFDTicketCar>(*this, gpTicketCar); }
TRURoTEFDBanese *TRURoTEFD::TEFBanese() const { return publicado<TRURoTEFDBanese>(*this, gpBanese); }
TRURoTEFDCappta *TRURoTEFD::TEFCappta() const { return publicado<TRURoTEFDCappta>(*this, gpCappta); }
TRURoTEFDVeSPague *TRURoTEFD::TEFVeSPague() const { return publicado<TRURoTEFDVeSPague>(*this, gpVeSPague); }
TRURoTEFDCliDTEF *TRURoTEFD::TEFCliDTEF() const { return publicado<TRURoTEFDCliDTEF>(*this, gpCliDTEF); }

void TRURoTEFD::SetGP(TRURoTEFDTipo Tipo)
{
    // gpNenhum only records the type: m_GPAtual keeps the previous back-end, which Req, Resp and
    // the logs go on using.
    if (Tipo == gpNenhum) {
        m_GP = Tipo;
        return;
    }
    if (Tipo == m_GP && m_GPAtual)
        return;
    // Gerenciador raises before m_GP changes, so a failed switch leaves the previous selection
    // whole.
    m_GPAtual = Gerenciador(Tipo);
    m_GP = Tipo;
}

namespace {

TRURoTEFDClass &atual(TRURoTEFD *tef)
{
    // Without a selected back-end, the one of the recorded type is looked up, raising if it is not
    // built.
    if (!tef->GPAtual())
        return *tef->Gerenciador(tef->GP());
    return *tef->GPAtual();
}

} // namespace

TRURoTEFDReq *TRURoTEFD::Req() const
{
    return m_GPAtual ? m_GPAtual->Req() : nullptr;
}

TRURoTEFDResp *TRURoTEFD::Resp() const
{
    return m_GPAtual ? m_GPAtual->Resp() : nullptr;
}

QString TRURoTEFD::ArqResp() const
{
    // Back-ends that do not exchange files have no response or status file, so the result is
    // empty.
    return m_GPAtual && m_GPAtual->EhTrocaDeArquivos() ? m_GPAtual->ArqResp() : QString();
}

QString TRURoTEFD::ArqSTS() const
{
    return m_GPAtual && m_GPAtual->EhTrocaDeArquivos() ? m_GPAtual->ArqSTS() : QString();
}

void TRURoTEFD::Inicializar(TRURoTEFDTipo GP)
{
    // The host must provide these events before any back-end starts; OnAguardaResp is demanded
    // only for CliSiTef.
    const auto exige = [](bool programado, const char *nome) {
        if (!programado)
            throw ERURoTEFDErro(QStringLiteral("Evento \"%1\" não programado").arg(QLatin1String(nome)));
    };
    exige(static_cast<bool>(OnExibeMsg), "OnExibeMsg");
    exige(static_cast<bool>(OnComandaECF), "OnComandaECF");
    if (GP == gpCliSiTef)
        exige(static_cast<bool>(OnAguardaResp), "OnAguardaResp");
    exige(static_cast<bool>(OnComandaECFAbreVinculado), "OnComandaECFAbreVinculado");
    exige(static_cast<bool>(OnComandaECFImprimeVia), "OnComandaECFImprimeVia");
    exige(static_cast<bool>(OnInfoECF), "OnInfoECF");

    const QString pasta = PathBackup();
    if (!QFileInfo(pasta).isDir())
        QDir().mkpath(pasta);
    // Checked again after mkpath, so a folder that could not be created stops the start.
    if (!QFileInfo(pasta).isDir())
        throw ERURoTEFDErro(QStringLiteral("Diretório de Backup não existente:\r\n") + pasta);

    if (GP != gpNenhum) {
        SetGP(GP);
        // A back-end that fails to start is deinitialized before the error goes on. Only a
        // successful start marks it enabled.
        try {
            m_GPAtual->Inicializar();
        } catch (...) {
            m_GPAtual->DesInicializar();
            throw;
        }
        m_GPAtual->Habilitado = true;
        return;
    }
    // With gpNenhum, every enabled back-end is tried. Each failure is undone and its message
    // collected, and all are raised together once the loop ends.
    QString erros;
    for (const auto &g : m_TEFList) {
        if (!g->Habilitado)
            continue;
        try {
            g->Inicializar();
        } catch (const std::exception &e) {
            g->DesInicializar();
            erros += mensagemDe(e) + CRLF;
        }
    }
    if (!erros.isEmpty())
        throw ERURoTEFDErro(erros);
}

void TRURoTEFD::Desativar(TRURoTEFDTipo GP)
{
    // Selecting the type first means a type that is not built raises here too.
    if (GP != gpNenhum) {
        SetGP(GP);
        m_GPAtual->DesInicializar();
        return;
    }
    for (const auto &g : m_TEFList)
        if (g->Habilitado)
            g->DesInicializar();
}

bool TRURoTEFD::Inicializado(TRURoTEFDTipo GP)
{
    // Asking about a type also selects it.
    if (GP != gpNenhum)
        SetGP(GP);
    return m_GPAtual && m_GPAtual->Inicializado();
}

bool TRURoTEFD::PRE(const kv::Decimal &Valor, const QString &DocumentoVinculado, int Moeda)
{
    return atual(this).PRE(Valor, DocumentoVinculado, Moeda);
}

void TRURoTEFD::CNF(const QString &Rede, const QString &NSU, const QString &Finalizacao,
                    const QString &DocumentoVinculado)
{
    atual(this).CNF(Rede, NSU, Finalizacao, DocumentoVinculado);
}

// --- Services for the back-ends -------------------------------------------------

void TRURoTEFD::GravaLog(const QString &Texto)
{
    // A selected back-end writes the text to its own log. Only without one does the host's
    // OnGravarLog receive it, tagged with the recorded type.
    if (m_GPAtual) {
        m_GPAtual->GravaLog(Texto);
        return;
    }
    try {
        bool tratado = false;
        if (OnGravarLog)
            OnGravarLog(m_GP, Texto, tratado);
    } catch (...) {
        // The log never stops the work it records.
    }
}

namespace {

QString nomeAtual(const TRURoTEFD *tef)
{
    return tef->GPAtual() ? tef->GPAtual()->Name : QString();
}

} // namespace

int TRURoTEFD::DoExibeMsg(TRURoTEFDOperacaoMensagem Operacao, const QString &Mensagem, bool AguardarTempoMinimo)
{
    // Each message is logged with the name of the selected back-end, empty when none is selected.
    GravaLog(nomeAtual(this) + QStringLiteral(" DoExibeMsg: Oper: ") + NomeOperacaoMensagem(Operacao) +
             QStringLiteral(" Mensagem: ") + Mensagem);
    // Customer messages time themselves against m_InicioMsgCliente; every other operation shares
    // m_InicioMsgOperador.
    QDateTime &inicio = Operacao == opmExibirMsgCliente ? m_InicioMsgCliente : m_InicioMsgOperador;
    if (inicio.isValid())
        AguardarTempoMinimoDeExibicao(inicio);
    if (Operacao == opmOK || Operacao == opmYesNo || Operacao == opmDestaqueVia)
        RestaurarFocoAplicacao();
    // Input locked around the sale is released for a question the operator must answer. The AoSair
    // below locks it again even when the event raises.
    const bool desbloqueia = (Operacao == opmOK || Operacao == opmYesNo) && m_MouseTecladoBloqueado;
    if (desbloqueia)
        BloquearMouseTeclado(false);
    int resultado = mrNone;
    {
        AoSair rebloqueia([&] {
            if (desbloqueia)
                BloquearMouseTeclado(true);
        });
        if (!OnExibeMsg)
            throw ERURoTEFDErro(QStringLiteral("Evento \"OnExibeMsg\" não programado"));
        OnExibeMsg(Operacao, Mensagem, resultado);
    }
    // The start time is kept only when asked, so the next message of that audience waits for the
    // minimum time; otherwise it does not wait at all.
    inicio = AguardarTempoMinimo ? Agora() : QDateTime();
    // mrNone when the event leaves the result unset.
    return resultado;
}

void TRURoTEFD::DoExibeQRCode(const QString &Dados)
{
    // Without a QR event, the data go to the customer display as a "QRCODE=" message.
    if (OnExibeQRCode)
        OnExibeQRCode(Dados);
    else
        DoExibeMsg(opmExibirMsgCliente, QStringLiteral("QRCODE=") + Dados);
}

void TRURoTEFD::AguardarTempoMinimoDeExibicao(const QDateTime &Inicio)
{
    for (;;) {
        const qint64 passados = Inicio.secsTo(Agora());
        // For example, with EsperaMinimaMensagemFinal 5, a message shown at 10:00:00 and now
        // 10:00:03, the loop logs, calls OnAguardaResp and sleeps until five seconds have passed.
        if (passados >= EsperaMinimaMensagemFinal)
            break;
        GravaLog(nomeAtual(this) + QStringLiteral(" AguardarTempoMinimoDeExibicao: ") + QString::number(passados) +
                 QStringLiteral(" segundos"));
        bool interromper = false;
        if (OnAguardaResp)
            OnAguardaResp(QStringLiteral("TempoMinimoMensagemFinal"), static_cast<int>(passados), interromper);
        Dormir(m_EsperaSleep);
    }
}

int TRURoTEFD::ComandarECF(TRURoTEFDOperacaoECF Operacao)
{
    const QString nome = NomeOperacaoECF(Operacao);
    GravaLog(nomeAtual(this) + QStringLiteral(" ComandarECF: Oper: ") + nome);
    // Starting at -1 makes a missing event, or one that leaves the value unset, read as not
    // handled. 0 reads as a failed command, and any positive value is success and is returned.
    int retorno = -1;
    if (OnComandaECF)
        OnComandaECF(Operacao, Resp(), retorno);
    if (retorno > 0)
        return retorno;
    const QString erro = retorno != 0
                             ? QStringLiteral("Operação [%1] não tratada em \"OnComandaECF\"").arg(nome)
                             : QStringLiteral("Erro ao executar Operação: [%1]").arg(nome);
    GravaLog(erro);
    // ERURoTEFDECF is the type the retry loops of FinalizarCupom and ImprimirTransacoesPendentes
    // catch to ask the operator.
    throw ERURoTEFDECF(erro);
}

namespace {

void confereRetorno(TRURoTEFD *tef, int retorno, const QString &naoTratado, const QString &erro)
{
    // Same rule as ComandarECF: -1 means not handled, 0 means failed, and 1 or more means done.
    if (retorno >= 1)
        return;
    const QString texto = retorno != 0 ? naoTratado : erro;
    tef->GravaLog(texto);
    throw ERURoTEFDECF(texto);
}

} // namespace

void TRURoTEFD::ECFSubtotaliza(const kv::Decimal &DescAcre)
{
    GravaLog(nomeAtual(this) + QStringLiteral(" ECFSubtotaliza: DescAcres: ") + DescAcre.format(u"0.00"));
    // Without the dedicated event, only opeSubTotalizaCupom is sent and DescAcre goes nowhere.
    // With the event, a successful subtotal is followed by opeImprimePagamentos.
    if (!OnComandaECFSubtotaliza) {
        ComandarECF(opeSubTotalizaCupom);
        return;
    }
    int retorno = -1;
    OnComandaECFSubtotaliza(DescAcre, retorno);
    confereRetorno(this, retorno, QStringLiteral("\"OnComandaECFSubtotaliza\" não tratada"),
                   QStringLiteral("Erro ao executar \"OnComandaECFSubtotaliza\""));
    ComandarECF(opeImprimePagamentos);
}

void TRURoTEFD::ECFPagamento(const QString &Indice, const kv::Decimal &Valor)
{
    GravaLog(nomeAtual(this) + QStringLiteral(" ECFPagamento: Indice: ") + Indice + QStringLiteral(" Valor: ") +
             Valor.format(u"0.00"));
    // A payment that nothing registers must not pass for a registered one.
    if (!OnComandaECFPagamento)
        throw ERURoTEFDErro(QStringLiteral("Evento \"OnComandaECFPagamento\" não programado"));
    int retorno = -1;
    OnComandaECFPagamento(Indice, Valor, retorno);
    confereRetorno(this, retorno, QStringLiteral("\"OnComandaECFPagamento\" não tratada"),
                   QStringLiteral("Erro ao executar \"OnComandaECFPagamento\""));
}

void TRURoTEFD::ECFAbreVinculado(const QString &COO, const QString &Indice, const kv::Decimal &Valor)
{
    GravaLog(nomeAtual(this) + QStringLiteral(" ECFAbreVinculado: COO: ") + COO + QStringLiteral(" Indice: ") +
             Indice + QStringLiteral(" Valor: ") + Valor.format(u"0.00"));
    int retorno = -1;
    // As in the next two commands, an event that is not programmed leaves -1 and raises "não
    // tratado".
    if (OnComandaECFAbreVinculado)
        OnComandaECFAbreVinculado(COO, Indice, Valor, retorno);
    confereRetorno(this, retorno, QStringLiteral("\"OnComandaECFAbreVinculado\" não tratado"),
                   QStringLiteral("Erro ao executar \"OnComandaECFAbreVinculado\""));
}

void TRURoTEFD::ECFImprimeVia(TRURoTEFDTipoRelatorio TipoRelatorio, int Via, const QStringList &ImagemComprovante)
{
    GravaLog(nomeAtual(this) + QStringLiteral(" ECFImprimeVia: ") + NomeTipoRelatorio(TipoRelatorio) +
             QStringLiteral(" Via: ") + QString::number(Via));
    int retorno = -1;
    if (OnComandaECFImprimeVia)
        OnComandaECFImprimeVia(TipoRelatorio, Via, ImagemComprovante, retorno);
    confereRetorno(this, retorno, QStringLiteral("\"OnComandaECFImprimeVia\" não tratado"),
                   QStringLiteral("Erro ao executar \"OnComandaECFImprimeVia\""));
}

QString TRURoTEFD::DoInfoECF(TRURoTEFDInfoECF Operacao)
{
    const QString nome = NomeInfoECF(Operacao);
    GravaLog(QStringLiteral("InfoECF: ") + nome);
    QString retorno;
    int vazias = 0;
    // Each attempt starts from an empty answer. A raising event asks the operator: Yes retries at
    // once without counting, No raises ERURoTEFDECF with the event's message.
    for (;;) {
        retorno.clear();
        try {
            if (!OnInfoECF)
                throw ERURoTEFDErro(QStringLiteral("Evento \"OnInfoECF\" não programado"));
            OnInfoECF(Operacao, retorno);
        } catch (const std::exception &e) {
            const QString mensagem = mensagemDe(e);
            GravaLog(nomeAtual(this) + QStringLiteral("   Erro: ") + mensagem);
            if (DoExibeMsg(opmYesNo, QStringLiteral("Impressora não responde.\r\nDeseja continuar ?")) == mrYes)
                continue;
            throw ERURoTEFDECF(mensagem);
        }
        if (!retorno.isEmpty())
            break;
        // An empty answer is asked again, but not without end.
        if (++vazias >= TentativasInfoECF)
            throw ERURoTEFDECF(QStringLiteral("A impressora fiscal não respondeu à consulta \"%1\" "
                                              "(\"OnInfoECF\" retornou vazio).")
                                   .arg(nome));
        // Empty answers are spaced by EsperaSleep; the fifth empty answer in a row raises.
        Dormir(m_EsperaSleep);
    }
    GravaLog(QStringLiteral("    Ret: ") + retorno);
    return retorno;
}

kv::Decimal TRURoTEFD::DoInfoECFAsDouble(TRURoTEFDInfoECF Operacao, const kv::Decimal &Padrao)
{
    QString texto = kv::aparar(DoInfoECF(Operacao));
    // Either separator is the decimal one; all but the last are dropped.
    const qsizetype ultimo = std::max(texto.lastIndexOf(u','), texto.lastIndexOf(u'.'));
    if (ultimo >= 0) {
        QString inteira = texto.left(ultimo);
        inteira.remove(u',');
        inteira.remove(u'.');
        texto = inteira + QLatin1Char('.') + texto.mid(ultimo + 1);
    }
    kv::Decimal valor;
    // An empty or unparsable text takes Padrao. Only a Padrao of SemValor makes that raise below;
    // a default of 0 reads as 0.
    if (texto.isEmpty() || !kv::Decimal::tryParse(texto, &valor))
        valor = Padrao;
    valor = valor.round(2);
    if (valor == SemValor)
        throw ERURoTEFDErro(QStringLiteral("Erro na conversão do Valor Retornado de: OnInfoECF( %1)")
                                .arg(NomeInfoECF(Operacao)));
    return valor;
}

QChar TRURoTEFD::EstadoECF()
{
    const QString retorno = DoInfoECF(ineEstadoECF);
    // Only the first character counts, in upper case. An empty answer becomes ' ', which fails the
    // check and raises.
    const QChar estado = retorno.isEmpty() ? QLatin1Char(' ') : retorno.at(0).toUpper();
    if (!estadoEm(estado, "CGLNOPRV"))
        throw ERURoTEFDECF(
            QStringLiteral("Retorno de \"OnInfoEcf( ineEstadoECF, Retorno )\" deve ser:\r\n\"L\" = Livre\r\n\"V\" = "
                           "Venda de Itens\r\n\"P\" - Pagamento (ou SubTotal efetuado)\r\n\"C\" ou \"R\" - CDC ou "
                           "Cupom Vinculado\r\n\"G\" ou \"R\" - Relatório Gerencial\r\n\"N\" - Recebimento Não "
                           "Fiscal\r\n\"O\" - Outro"));
    return estado;
}

void TRURoTEFD::BloquearMouseTeclado(bool Bloqueia)
{
    // Recorded first: DoExibeMsg reads it to unlock the input around questions.
    m_MouseTecladoBloqueado = Bloqueia;
    GravaLog(QStringLiteral("BloquearMouseTeclado: ") + (Bloqueia ? QStringLiteral("SIM") : QStringLiteral("NAO")));
    bool tratado = false;
    if (OnBloqueiaMouseTeclado)
        OnBloqueiaMouseTeclado(Bloqueia, tratado);
    // Unlocking also drops keys queued while the input was locked.
    if (!Bloqueia)
        LimparTeclado();
    // The default hook acts only when the host's event did not handle the request.
    if (!tratado && EntradaUsuario)
        EntradaUsuario->Bloquear(Bloqueia);
}

void TRURoTEFD::LimparTeclado()
{
    bool tratado = false;
    if (OnLimpaTeclado)
        OnLimpaTeclado(tratado);
    // A host that handles the event replaces the default clearing entirely.
    if (tratado || !EntradaUsuario)
        return;
    try {
        EntradaUsuario->LimparTeclado();
    } catch (...) {
        // Keys left in the queue are harmless.
    }
}

void TRURoTEFD::RestaurarFocoAplicacao()
{
    bool tratado = false;
    if (OnRestauraFocoAplicacao)
        OnRestauraFocoAplicacao(tratado);
    if (!tratado && EntradaUsuario)
        EntradaUsuario->TrazerParaFrente();
}

void TRURoTEFD::SetEstadoReq(TRURoTEFDReqEstado Estado)
{
    // The host is told only of real changes.
    if (Estado == m_EstadoReq)
        return;
    m_EstadoReq = Estado;
    if (OnMudaEstadoReq)
        OnMudaEstadoReq(Estado);
}

void TRURoTEFD::SetEstadoResp(TRURoTEFDRespEstado Estado)
{
    if (Estado == m_EstadoResp)
        return;
    m_EstadoResp = Estado;
    if (OnMudaEstadoResp)
        OnMudaEstadoResp(Estado);
}

bool TRURoTEFD::TentarNovamentePendente(const QString &mensagemErro)
{
    GravaLog(QStringLiteral("Erro na transação pendente: ") + mensagemErro);
    // True only for Yes.
    return DoExibeMsg(opmYesNo, QStringLiteral("Erro ao tratar transação TEF pendente:\r\n") + mensagemErro +
                                    QStringLiteral("\r\nDeseja tentar novamente ?")) == mrYes;
}

// --- Payments, receipts and pending transactions ---------------------------------

TRURoTEFDArrayGrupoRespostasPendentes TRURoTEFD::AgruparRespostasPendentes()
{
    TRURoTEFDArrayGrupoRespostasPendentes grupos;
    for (int i = 0; i < m_RespostasPendentes.Count(); ++i) {
        const TRURoTEFDResp *r = m_RespostasPendentes.Resposta(i);
        // Null responses are skipped.
        if (!r)
            continue;
        // Responses with the same payment index and order form one group whose Total sums their
        // ValorTotal: (A,0,10), (B,0,5), (A,0,20) give A 30 and B 5.
        auto it = std::find_if(grupos.begin(), grupos.end(), [r](const TRURoTEFDGrupoRespostasPendentes &g) {
            return g.IndiceFPG_ECF == r->IndiceFPG_ECF() && g.OrdemPagamento == r->OrdemPagamento();
        });
        if (it == grupos.end()) {
            grupos.push_back({r->IndiceFPG_ECF(), r->OrdemPagamento(), kv::Decimal()});
            it = grupos.end() - 1;
        }
        it->Total += r->ValorTotal;
    }
    // Groups of equal order keep the order they were first seen in.
    std::stable_sort(grupos.begin(), grupos.end(),
                     [](const auto &a, const auto &b) { return a.OrdemPagamento < b.OrdemPagamento; });
    return grupos;
}

bool TRURoTEFD::FinalizarCupom(bool DesbloquearMouseTecladoNoTermino)
{
    GravaLog(QStringLiteral("FinalizarCupom") +
             (DesbloquearMouseTecladoNoTermino ? QStringLiteral(", DesbloquearMouseTecladoNoTermino") : QString()));
    bool feito = false;
    // An ECF error asks the operator: Yes repeats the whole sequence from a fresh printer state.
    // No tries to cancel the coupon, and the card transactions are then cancelled. Other
    // exceptions leave at once, skipping both the cancellation and the cancel below.
    for (;;) {
        try {
            // Runs on every attempt, including the retried ones, because it lives inside the loop.
            AoSair desbloqueia([&] {
                if (DesbloquearMouseTecladoNoTermino)
                    BloquearMouseTeclado(false);
            });
            BloquearMouseTeclado(true);
            QChar estado = EstadoECF();
            const bool naoFiscal = estado == u'N';
            QChar ciclo = u'N';
            bool parar = false;
            // Each round acts on the state read and then reads it again, until the printer is free
            // or a step decides to stop.
            while (estado != u'L' && !parar) {
                if (estado == u'O')
                    throw ERURoTEFDECF(QStringLiteral("Erro ao obter Estado do ECF"));
                if (naoFiscal) {
                    // A non-fiscal receipt is driven through subtotal,
                    // payments and close in turn.
                    ciclo = ciclo == u'N' ? QChar(u'V') : ciclo == u'V' ? QChar(u'P') : QChar(u'N');
                    estado = ciclo;
                }
                try {
                    if (estado == u'V') {
                        kv::Decimal descontos;
                        // The subtotal carries the negated sum of the pending responses'
                        // discounts, rounded to cents.
                        for (int i = 0; i < m_RespostasPendentes.Count(); ++i)
                            descontos += m_RespostasPendentes.GetObject(i)->Desconto;
                        ECFSubtotaliza(-descontos.round(2));
                    } else if (estado == u'P' || estado == u'N') {
                        if (estado == u'P' && !m_AutoEfetuarPagamento) {
                            int contador = 0;
                            // Groups sorted by order put order 0 first, so new groups count 1, 2
                            // and so on. A group already ordered sets the counter to its order.
                            for (const auto &g : AgruparRespostasPendentes()) {
                                if (g.OrdemPagamento != 0) {
                                    contador = g.OrdemPagamento;
                                    continue;
                                }
                                ++contador;
                                if (DoInfoECFAsDouble(ineSubTotal, SemValor) > kv::Decimal() &&
                                    g.Total > kv::Decimal())
                                    ECFPagamento(g.IndiceFPG_ECF, g.Total);
                                for (int i = 0; i < m_RespostasPendentes.Count(); ++i) {
                                    TRURoTEFDResp *r = m_RespostasPendentes.Resposta(i);
                                    if (!r || r->IndiceFPG_ECF() != g.IndiceFPG_ECF || r->OrdemPagamento() != 0)
                                        continue;
                                    // With CHQEmGerencial, a cheque group gets 999 and gives its
                                    // number back. If A is a cheque before B, A's responses get
                                    // 999 and B gets 1.
                                    if (r->Header == QLatin1String("CHQ") && CHQEmGerencial) {
                                        r->SetOrdemPagamento(999);
                                        --contador;
                                    } else {
                                        r->SetOrdemPagamento(contador);
                                    }
                                }
                            }
                        }
                        if (DoInfoECFAsDouble(ineSubTotal, SemValor) > kv::Decimal()) {
                            // The coupon stays open for other payments.
                            if (DoInfoECFAsDouble(ineTotalAPagar, kv::Decimal()) <= kv::Decimal()) {
                                // continue with parar set ends the loop without reading the state
                                // again.
                                parar = true;
                                continue;
                            }
                            ComandarECF(opeImprimePagamentos);
                            if (DoInfoECFAsDouble(ineSubTotal, SemValor) > kv::Decimal()) {
                                parar = true;
                                continue;
                            }
                        }
                        ComandarECF(opeFechaCupom);
                    } else {
                        throw ERURoTEFDErro(QStringLiteral("ECF deve estar em Venda ou Pagamento"));
                    }
                } catch (const std::exception &) {
                    // Only a non-fiscal receipt forgives failed subtotal or payment steps; every
                    // other failure goes to the outer handler.
                    if (!(naoFiscal && (estado == u'V' || estado == u'P')))
                        throw;
                    // Steps of a non-fiscal receipt that do not apply fail.
                }
                estado = EstadoECF();
            }
            feito = true;
        } catch (const ERURoTEFDECF &) {
            if (DoExibeMsg(opmYesNo, MsgErroImpressao) == mrYes)
                continue;
            try {
                ComandarECF(opeCancelaCupom);
            } catch (const std::exception &) {
                // The cards are undone below in any case.
            }
        }
        break;
    }
    // Whenever the sequence did not finish, the card transactions are undone.
    if (!feito)
        CancelarTransacoesPendentes();
    return feito;
}

void TRURoTEFD::levaECFParaLivre(bool soFechando)
{
    // The state is read once: an open linked coupon or report is closed. Unless soFechando, an
    // open sale is finalized without unlocking the input.
    const QChar estado = EstadoECF();
    if (estado == u'C')
        ComandarECF(opeFechaVinculado);
    else if (estado == u'G' || estado == u'R')
        ComandarECF(opeFechaGerencial);
    else if (!soFechando && (estado == u'N' || estado == u'P' || estado == u'V'))
        FinalizarCupom(false);
    // A printer that was already free is not read again; any other must read 'L' afterwards or the
    // call raises.
    if (estado != u'L' && EstadoECF() != u'L')
        throw ERURoTEFDECF(QStringLiteral("ECF não está LIVRE"));
}

bool TRURoTEFD::imprimeComprovantes(bool modoGerencial, QString &textoAutenticacao)
{
    const int total = m_RespostasPendentes.Count();
    bool gerencial = modoGerencial;
    bool relatorioAberto = false;

    const auto imprime = [&](int i, const TRURoTEFDGrupoRespostasPendentes *grupo, bool &abertoNoGrupo) {
        TRURoTEFDResp *r = m_RespostasPendentes.Resposta(i);
        SetGP(r->TipoGP);
        // No first-via image means nothing to print, a single image means one via, and two mean
        // the selected back-end's NumVias.
        const int vias = r->ImagemComprovante1aVia.isEmpty()   ? 0
                         : r->ImagemComprovante2aVia.isEmpty() ? 1
                                                               : m_GPAtual->NumVias();
        const QDateTime inicio = Agora();
        bool mensagens = false;
        if (vias > 0) {
            // Texts shown during printing go to the operator and customer displays and are removed
            // after the minimum display time. Without receipts they form one OK dialog instead.
            if (!r->TextoEspecialOperador.isEmpty()) {
                DoExibeMsg(opmExibirMsgOperador, r->TextoEspecialOperador);
                mensagens = true;
            }
            if (!r->TextoEspecialCliente.isEmpty()) {
                DoExibeMsg(opmExibirMsgCliente, r->TextoEspecialCliente);
                mensagens = true;
            }
        } else {
            QString texto = r->TextoEspecialOperador;
            if (!r->TextoEspecialCliente.isEmpty())
                texto += (texto.isEmpty() ? QString() : CRLF + CRLF) + r->TextoEspecialCliente;
            if (!texto.isEmpty())
                DoExibeMsg(opmOK, texto);
        }
        // One linked coupon per group, opened with the group's index and total. In management mode
        // one report stays open across responses, and grupo is read only outside that mode, so
        // nullptr is safe there.
        if (vias > 0 && !abertoNoGrupo) {
            if (gerencial) {
                if (!relatorioAberto) {
                    ComandarECF(opeAbreGerencial);
                    relatorioAberto = true;
                }
            } else {
                ECFAbreVinculado(r->DocumentoVinculado, grupo->IndiceFPG_ECF, grupo->Total);
            }
            abertoNoGrupo = true;
        }
        for (int via = 1; via <= vias; ++via) {
            ECFImprimeVia(gerencial ? trGerencial : trVinculado, via,
                          via == 1 ? r->ImagemComprovante1aVia : r->ImagemComprovante2aVia);
            // After every via except the last one of the last response, paper is fed and the
            // operator is asked to detach it.
            if (!(via == vias && i == total - 1)) {
                ComandarECF(opePulaLinhas);
                DoExibeMsg(opmDestaqueVia, QStringLiteral("Destaque a %1ª Via").arg(via));
            }
        }
        if (mensagens) {
            AguardarTempoMinimoDeExibicao(inicio);
            DoExibeMsg(opmRemoverMsgOperador, QString());
            DoExibeMsg(opmRemoverMsgCliente, QString());
        }
        if (ExibirMsgAutenticacao && !r->Autenticacao.isEmpty())
            textoAutenticacao = QStringLiteral("Favor anotar no verso do Cheque:\r\n") + r->Autenticacao;
        // The authentication text of the last response is left for the caller; any earlier one is
        // shown at once.
        if (i != total - 1 && !textoAutenticacao.isEmpty()) {
            DoExibeMsg(opmOK, textoAutenticacao);
            textoAutenticacao.clear();
        }
    };

    // The retry mode after a printing error.
    if (modoGerencial) {
        // Every retry: one management report with every receipt, in list
        // order.
        bool aberto = false;
        for (int i = 0; i < total; ++i)
            imprime(i, nullptr, aberto);
        if (relatorioAberto)
            ComandarECF(opeFechaGerencial);
        return true;
    }
    for (const auto &g : AgruparRespostasPendentes()) {
        // A group of order 999 or more, cheques in management reports, switches this and every
        // later group to management mode.
        if (g.OrdemPagamento >= 999)
            gerencial = true;
        bool abertoNoGrupo = false;
        for (int i = 0; i < total; ++i)
            if (m_RespostasPendentes.Resposta(i)->OrdemPagamento() == g.OrdemPagamento &&
                m_RespostasPendentes.Resposta(i)->IndiceFPG_ECF() == g.IndiceFPG_ECF)
                imprime(i, &g, abertoNoGrupo);
        // Whatever the group opened is closed before the next group starts.
        if (abertoNoGrupo) {
            if (relatorioAberto) {
                ComandarECF(opeFechaGerencial);
                relatorioAberto = false;
            } else {
                ComandarECF(opeFechaVinculado);
            }
        }
    }
    // Success is always true; failures arrive as exceptions.
    return true;
}

bool TRURoTEFD::ImprimirTransacoesPendentes()
{
    if (m_RespostasPendentes.Count() == 0)
        return true;
    GravaLog(QStringLiteral("ImprimirTransacoesPendentes"));
    // May raise before anything is locked, leaving the pending list untouched.
    levaECFParaLivre(false);
    if (ConfirmarAntesDosComprovantes)
        ConfirmarTransacoesPendentes(false);
    BloquearMouseTeclado(true);
    bool gerencial = false;
    bool impresso = false;
    QString autenticacao;
    for (;;) {
        try {
            if (gerencial)
                levaECFParaLivre(true);
            impresso = imprimeComprovantes(gerencial, autenticacao);
        } catch (const ERURoTEFDECF &) {
            // Yes retries the whole printing as a management report, after closing whatever the
            // printer left open; No leaves impresso false.
            if (DoExibeMsg(opmYesNo, MsgErroImpressao) == mrYes) {
                gerencial = true;
                continue;
            }
        }
        break;
    }
    // Built only after printing, so from here on the list is cleared and the exchange folders
    // released however the function ends. An exception other than ERURoTEFDECF during printing
    // leaves the list intact.
    AoSair fim([this] { limpaPendentes(); });
    // Confirmed before the receipts, the cards stand printed or not.
    bool valem = true;
    if (ConfirmarAntesDosComprovantes) {
        ApagarRespostasPendentes();
    } else if (impresso) {
        // Printed receipts confirm each transaction and delete its records.
        ConfirmarTransacoesPendentes(true);
    } else {
        try {
            ComandarECF(opeCancelaCupom);
        } catch (const std::exception &) {
            // The cards are undone whatever the printer says.
        }
        CancelarTransacoesPendentes();
        valem = false;
    }
    BloquearMouseTeclado(false);
    if (!autenticacao.isEmpty())
        DoExibeMsg(opmOK, autenticacao);
    return valem;
}

void TRURoTEFD::limpaPendentes()
{
    // The back-ends' exchange folders are released together with the list.
    m_RespostasPendentes.Clear();
    for (const auto &g : m_TEFList)
        g->LiberarPastaTroca();
}

void TRURoTEFD::cadaPendente(const std::function<void(TRURoTEFDResp *)> &acao)
{
    for (int i = 0; i < m_RespostasPendentes.Count(); ++i) {
        TRURoTEFDResp *r = m_RespostasPendentes.Resposta(i);
        for (;;) {
            try {
                // Each response is handled by the back-end that produced it.
                SetGP(r->TipoGP);
                acao(r);
                break;
            } catch (const std::exception &e) {
                // No: its backup stays and the next start settles it.
                if (!TentarNovamentePendente(mensagemDe(e)))
                    break;
            }
        }
    }
}

void TRURoTEFD::ConfirmarTransacoesPendentes(bool ApagarRespostasPendentes)
{
    GravaLog(QStringLiteral("ConfirmarTransacoesPendentes"));
    cadaPendente([&](TRURoTEFDResp *r) {
        // CNF is sent once per response, so a retry after a later failure, such as a deletion,
        // does not send it again.
        if (!r->CNFEnviado()) {
            m_GPAtual->CNF(r->Rede, r->NSU, r->Finalizacao, r->DocumentoVinculado);
            r->SetCNFEnviado(true);
        }
        if (ApagarRespostasPendentes) {
            m_GPAtual->ApagaRespostaPendente(*r);
            kv::ApagaArquivoTEF(r->ArqBackup());
        }
    });
    // Declared before the event, so OnDepoisConfirmarTransacoes still sees the filled list; the
    // list is cleared after it, even if the event raises.
    AoSair limpa([&] {
        if (ApagarRespostasPendentes)
            limpaPendentes();
    });
    if (m_RespostasPendentes.Count() > 0 && OnDepoisConfirmarTransacoes)
        OnDepoisConfirmarTransacoes(&m_RespostasPendentes);
}

void TRURoTEFD::ApagarRespostasPendentes()
{
    GravaLog(QStringLiteral("ApagarRespostasPendentes"));
    cadaPendente([this](TRURoTEFDResp *r) {
        m_GPAtual->ApagaRespostaPendente(*r);
        kv::ApagaArquivoTEF(r->ArqBackup());
    });
    // The list is cleared even for responses whose deletion the operator gave up; their backup
    // files stay on disk.
    limpaPendentes();
}

void TRURoTEFD::CancelarTransacoesPendentes()
{
    // Each enabled back-end cancels its own pending transactions; the list is cleared at exit even
    // when one of them raises.
    AoSair limpa([this] { limpaPendentes(); });
    for (const auto &g : m_TEFList)
        if (g->Habilitado)
            g->CancelarTransacoesPendentesClass();
}
