// The driver base: construction, activation, the command cycle, the wait
// message, the retry question, the paper events and the log.
#include "ecf/base/TRURoECFClass.h"

#include "ecf/base/ExcecoesECF.h"
#include "ecf/base/FormMsgECF.h"
#include "ecf/base/TextoECF.h"
#include "platform/device/TRURoDevice.h"
#include "platform/ui/ModalScript.h"
#include "platform/util/Datas.h"
#include "platform/util/PaginasCodigo.h"

#include <QApplication>
#include <QFile>
#include <QMainWindow>
#include <QMessageBox>
#include <QThread>

namespace {

// The names the log gives control codes; the others appear in decimal.
constexpr const char *kNomesLog[32] = {
    "NUL", "SOH", "STX", "ETX", nullptr, "ENQ", "ACK", nullptr, "BS", "TAB", "LF", nullptr, "FF", "CR", nullptr, nullptr,
    nullptr, "WAK", nullptr, nullptr, nullptr, "NAK", nullptr, nullptr, nullptr, nullptr, nullptr, "ESC", "FS", "GS",
    nullptr, nullptr,
};

// A question of the fiscal-printer layer in its own box (no login line).
int caixaMensagem(QMessageBox::Icon icone, const QString &texto, QMessageBox::StandardButtons botoes,
                  QMessageBox::StandardButton padrao)
{
    // The box always has the fixed title "RURoECF" and stays on top. It is passed to kv::execModal
    // with a description of its class and text and with the default button, and the answer is
    // whatever execModal returns.
    QMessageBox caixa(icone, QStringLiteral("RURoECF"), texto, botoes);
    caixa.setDefaultButton(padrao);
    caixa.setWindowFlag(Qt::WindowStaysOnTopHint);
    kv::ShownDialog info;
    info.dialogClass = QStringLiteral("QMessageBox");
    info.text = texto;
    return kv::execModal(caixa, info, padrao);
}

} // namespace

int kv::PerguntaECF(const QString &texto, int botoes, int padrao)
{
    // botoes may combine several standard buttons; both ints are cast straight to the Qt enums.
    return caixaMensagem(QMessageBox::Question, texto, QMessageBox::StandardButtons(botoes),
                         QMessageBox::StandardButton(padrao));
}

void kv::AvisoECF(const QString &texto)
{
    // The answer is discarded because the box offers only OK.
    caixaMensagem(QMessageBox::Warning, texto, QMessageBox::Ok, QMessageBox::Ok);
}

// Shared by every driver; ErroNaoImplementado appends it to its message.
QString TRURoECFClass::EnderecoSuporte = QStringLiteral("https://suporte.kelvora.com.br/ecf");

TRURoECFClass::TRURoECFClass(TRURoComponent *AOwner)
{
    // Only a TRURoECFDono may own a driver; any other owner, or a null one, raises.
    m_dono = dynamic_cast<TRURoECFDono *>(AOwner);
    if (!m_dono)
        throw ERURoECFErro(QStringLiteral("Essa Classe deve ser instanciada por TRURoECF"));
    // Only an owner of kind donoECF supplies a device. Without one, m_device stays null and the
    // port steps are skipped: EmLinha answers true, TransmitirComando succeeds without sending,
    // and LerResposta returns at once.
    if (m_dono->Tipo() == TRURoECFDono::donoECF) {
        m_device = m_dono->Device();
        if (m_device)
            m_device->SetDefaultValues();
    }
    // The zero date keeps the interval of MsgPoucoPapel from holding back the first low-paper
    // warning.
    UltimoAvisoPoucoPapel = QDateTime(kv::dataZero(), QTime(0, 0));
}

TRURoECFClass::~TRURoECFClass()
{
    try {
        // The qualified call runs the base's Desativar, so the port is closed even though the
        // derived part of the driver is already gone.
        TRURoECFClass::Desativar();
    } catch (...) {
        // Closing a port never stops the driver from going.
    }
    m_device = nullptr;
}

QDateTime TRURoECFClass::agora() const
{
    // When the Agora hook is set, every time limit, log stamp and paper interval in this class
    // reads that clock instead of the real one.
    return Agora ? Agora() : QDateTime::currentDateTime();
}

void TRURoECFClass::dormir(int ms)
{
    // The Dormir hook replaces every pause of this class, including the polling pauses in
    // LerResposta.
    if (Dormir)
        Dormir(ms);
    else
        QThread::msleep(static_cast<unsigned long>(ms));
}

void TRURoECFClass::processaMensagens()
{
    // Events are processed only when the device asks for it and an application object exists.
    if (m_device && m_device->ProcessMessages && QCoreApplication::instance())
        QCoreApplication::processEvents();
}

TRURoECFComponente *TRURoECFClass::GetECFComponente() const
{
    TRURoECFComponente *c = m_dono->Componente();
    // Raises when the owner has no component.
    if (!c)
        throw ERURoECFErro(QStringLiteral("Impressora %1 sem o componente RURoECF associado").arg(fpModeloStr));
    return c;
}

void TRURoECFClass::SetAtivo(bool valor)
{
    if (valor)
        Ativar();
    else
        Desativar();
}

int TRURoECFClass::TimeOut() const
{
    // In seconds. Without a device it reads 0 and SetTimeOut has no effect, so the timeout
    // overloads of EnviaComando change nothing.
    return m_device ? m_device->TimeOut : 0;
}

void TRURoECFClass::SetTimeOut(int segundos)
{
    if (m_device)
        m_device->TimeOut = segundos;
}

QString TRURoECFClass::GetPathDLL() const
{
    QString pasta = PastaDLL.trimmed();
    // The folders of this system end with "/"; a folder written the old way
    // ends with "\" and is kept so.
    if (!pasta.isEmpty() && !pasta.endsWith(u'/') && !pasta.endsWith(u'\\'))
        pasta += u'/';
    // A PastaDLL of "lib" gives "lib/"; an empty one stays empty.
    return pasta;
}

void TRURoECFClass::setAguardandoResposta(bool valor)
{
    // Listeners hear only real changes, so repeated clears send no event.
    if (valor == m_aguardandoResposta)
        return;
    m_aguardandoResposta = valor;
    if (OnAguardandoRespostaChange)
        OnAguardandoRespostaChange(this);
}

void TRURoECFClass::Ativar()
{
    // A second Ativar does nothing. The log header is written before the port opens, so a failed
    // open is still preceded by it.
    if (m_ativo)
        return;
    if (m_device) {
        const QString traco(80, u'-');
        GravaLog(QStringLiteral("\r\n") + traco + QStringLiteral("\r\nATIVAR - ")
                 + agora().toString(QStringLiteral("dd/MM/yy hh:mm:ss:zzz")) + QStringLiteral(" - Modelo: ") + ModeloStr()
                 + QStringLiteral(" - Porta: ") + m_device->Porta() + QStringLiteral(" - TimeOut: ")
                 + QString::number(TimeOut()) + QStringLiteral("\r\n         Device: ") + m_device->DeviceToString()
                 + QStringLiteral("\r\n") + traco + QStringLiteral("\r\n"));
        m_device->Ativar();
    }
    // The driver must read the printer before the state means anything.
    fpEstado = estDesconhecido;
    m_ativo = true;
}

void TRURoECFClass::Desativar()
{
    // These resets run even on an inactive driver, so Desativar always leaves it idle and not
    // busy. The port is closed only when the driver was active.
    setAguardandoResposta(false);
    AguardaImpressao = false;
    fpEstado = estNaoInicializada;
    if (m_ativo) {
        if (m_device)
            m_device->Desativar();
        m_ativo = false;
    }
}

void TRURoECFClass::AtivarPorta()
{
    // Opens the port only when it is closed; with ControlePorta the port is closed after each
    // command and reopened here.
    if (m_device && !m_device->Ativo()) {
        GravaLog(QStringLiteral("   Ativando a porta: ") + m_device->Porta());
        m_device->Ativar();
    }
}

void TRURoECFClass::DesativarPorta()
{
    if (m_device) {
        GravaLog(QStringLiteral("   Desativando a porta: ") + m_device->Porta());
        m_device->Desativar();
    }
}

QString TRURoECFClass::EnviaComando(const QString &cmd)
{
    QString resultado;
    try {
        // A failure in these checks closes the port when ControlePorta is set, except a busy
        // error, whose port belongs to the command still waiting.
        try {
            AtivarPorta();
            // ComandoLOG is the driver's own description of the command. It is cleared on each way
            // out of EnviaComando, so it describes one command only.
            GravaLog(ComandoLOG, true);
            // A port that did not open raises before the online check.
            if (m_device && !m_device->Ativo())
                throw ERURoECFNaoInicializado(QStringLiteral("Componente RURoECF não está Ativo"));
            if (m_aguardandoResposta)
                throw ERURoECFOcupado(
                    QStringLiteral("Componente RURoECF ocupado\r\nAguardando resposta do comando anterior"));
            VerEmLinha(3);
        } catch (const ERURoECFOcupado &) {
            throw;  // the port belongs to the command that waits
        } catch (...) {
            if (ControlePorta)
                DesativarPorta();
            throw;
        }
        // The byte count starts from zero so LerResposta treats the first byte received as
        // progress.
        TamanhoLido = 0;
        setAguardandoResposta(true);
        // Runs after EnviaComando_ECF whether it returns or raises. The busy flag therefore always
        // clears, and IgnorarErroSemPapel lasts a single command.
        const auto depois = [this] {
            setAguardandoResposta(false);
            IgnorarErroSemPapel = false;
            GravaLog(QStringLiteral("    RX <- ") + RespostaComando, true);
            if (ControlePorta)
                DesativarPorta();
        };
        try {
            resultado = EnviaComando_ECF(cmd);
        } catch (...) {
            depois();
            throw;
        }
        depois();
    } catch (const std::exception &e) {
        GravaLog(QStringLiteral("\r\n----------------- ERRO -----------------\r\n") + MensagemDeECF(e)
                 + QStringLiteral("\r\n") + QString(40, u'-') + QStringLiteral("\r\n"));
        ComandoLOG.clear();
        throw;
    } catch (...) {
        ComandoLOG.clear();
        throw;
    }
    ComandoLOG.clear();
    return resultado;
}

QString TRURoECFClass::EnviaComando(const QString &cmd, int timeOutMinimo)
{
    const int salvo = TimeOut();
    // With a TimeOut of 3 and a minimum of 10, the command runs with 10 and 3 is restored on both
    // paths. A larger current value is kept.
    SetTimeOut(std::max(salvo, timeOutMinimo));
    try {
        const QString r = EnviaComando(cmd);
        SetTimeOut(salvo);
        return r;
    } catch (...) {
        SetTimeOut(salvo);
        throw;
    }
}

QString TRURoECFClass::EnviaComando(const QString &cmd, int timeOutMinimo, int tempoInicioMsgMinimo)
{
    const int salvo = TempoInicioMsg;
    // Saved and restored like the timeout, so a slow command can delay its wait message without
    // changing the next command.
    TempoInicioMsg = std::max(salvo, tempoInicioMsgMinimo);
    try {
        const QString r = EnviaComando(cmd, timeOutMinimo);
        TempoInicioMsg = salvo;
        return r;
    } catch (...) {
        TempoInicioMsg = salvo;
        throw;
    }
}

bool TRURoECFClass::TransmitirComando(const QString &cmd)
{
    // Without a device nothing is sent, and the send counts as done.
    if (!m_device)
        return true;
    try {
        AtivarPorta();
        GravaLog(QStringLiteral("                TX -> ") + cmd, true);
        // toLatin1 turns any character above U+00FF into "?".
        m_device->EnviaString(cmd.toLatin1());
        return true;
    } catch (const std::exception &) {
        // A "yes" answers false, so the caller sends again; a "no" raises ERURoECFSemResposta.
        if (!DoOnMsgRetentar(QStringLiteral("Comandos não estão sendo enviados para Impressora %1 ").arg(ModeloStr()),
                             QStringLiteral("TransmitirComando")))
            throw ERURoECFSemResposta(QStringLiteral("Erro ao enviar comandos para a Impressora %1 ").arg(ModeloStr()));
        return false;
    }
}

void TRURoECFClass::TransmiteEAguarda(const QString &frame)
{
    ComandoEnviado.clear();
    RespostaComando.clear();
    // Set to 2000 before each send.
    if (m_device)
        m_device->DeadLockTimeOut = 2000;
    // The loop ends only when a send succeeds or the retry question raises. Each new attempt first
    // clears the device's buffers.
    while (ComandoEnviado.isEmpty()) {
        if (m_device)
            m_device->Limpar();
        if (TransmitirComando(frame))
            ComandoEnviado = frame;
    }
    // Pauses 20 ms before the reply is read.
    dormir(20);
    AguardaResposta();
}

bool TRURoECFClass::PodeExibirFormMsg()
{
    if (!ExibeMensagem && !BloqueiaMouseTeclado)
        return false;
    // With a TimeOut of 5 and a TempoInicioMsg of 4 only 1 second would remain for the message, so
    // no form is shown unless the command waits for printing.
    if (!AguardaImpressao && TimeOut() - TempoInicioMsg < 2)
        return false;
    if (!FormMsgPermitido)
        return false;
    // The TemFormPrincipal hook, when set, replaces the search for a visible main window.
    if (TemFormPrincipal)
        return TemFormPrincipal();
    if (!qobject_cast<QApplication *>(QCoreApplication::instance()))
        return false;
    for (QWidget *w : QApplication::topLevelWidgets())
        if (qobject_cast<QMainWindow *>(w) && w->isVisible())
            return true;
    return false;
}

void TRURoECFClass::AguardaResposta()
{
    // No input-blocking call exists here, so a wait that is to block the
    // user's input runs inside the modal wait form.
    if (PodeExibirFormMsg())
        FormMsgDoProcedure([this] { LerResposta(); }, QChar());
    else
        LerResposta();
    // LerResposta marks a timeout with the 10 characters "RURoErro: ". mid(10) strips them,
    // leaving what was received for the log before the timeout is raised.
    if (RespostaComando.startsWith(QStringLiteral("RURoErro:"))) {
        RespostaComando = RespostaComando.mid(10);
        GravaLog(QStringLiteral("RespostaComando: ") + RespostaComando, true);
        throw ERURoECFTimeOut(QStringLiteral("Impressora %1 não está respondendo").arg(ModeloStr()));
    }
}

void TRURoECFClass::LerResposta()
{
    if (!m_device)
        return;
    // The destructor runs on every exit, including the size error, so the print wait ends and the
    // wait message is emptied.
    struct Fim {
        TRURoECFClass *ecf;
        ~Fim()
        {
            ecf->AguardaImpressao = false;
            if (ecf->OnMsgAguarde)
                ecf->OnMsgAguarde(QString());
        }
    } fim{this};

    RespostaComando.clear();
    // Messages are drawn only when FormMsgDoProcedure has a form open.
    const bool mostra = m_formMsg && FormMsgPermitido;
    QDateTime limite = agora().addSecs(TimeOut());
    const QDateTime inicioMsg = agora().addSecs(TempoInicioMsg);
    bool completo = false;
    for (;;) {
        if (mostra && agora() >= inicioMsg) {
            const qint64 resta = agora().secsTo(limite);
            // TimeOut minus what is left is the time since the limit last moved. With TimeOut 10
            // and 9 seconds left that is 1, so MsgTrabalhando is shown; with 5 left, MsgAguarde is
            // formatted with 5.
            DoOnMsgAguarde(TimeOut() - resta < 2 ? MsgTrabalhando : FormataECF(MsgAguarde, {resta}));
        }
        if (agora() > limite) {
            // With ReTentar the form is shrunk and the user is asked; a "yes" grants a full new
            // TimeOut. Without ReTentar, or on a "no", the answer gets the error prefix and the
            // loop stops.
            if (ReTentar) {
                if (mostra)
                    m_formMsg->Encolhe();
                if (DoOnMsgRetentar(QStringLiteral("A impressora %1 não está repondendo.").arg(ModeloStr()),
                                    QStringLiteral("LerResposta")))
                    limite = agora().addSecs(TimeOut());
            }
            if (agora() > limite) {
                RespostaComando = QStringLiteral("RURoErro: ") + RespostaComando;
                break;
            }
        }
        if (completo) {
            // Once the answer is complete, a command that waits for printing polls
            // VerificaFimImpressao every 200 ms. The check may move the limit, which it receives
            // by reference.
            if (!AguardaImpressao || VerificaFimImpressao(limite))
                break;
            dormir(200);
        } else {
            try {
                // A chunk is what the line delivered: the read returns as soon as bytes
                // arrive instead of waiting out its 100 ms.
                RespostaComando += QString::fromLatin1(m_device->LePacote(100));
            } catch (const std::exception &) {
                // A read error counts as no data and costs a 10 ms pause.
                dormir(10);
            }
            if (RespostaComando.size() != TamanhoLido) {
                limite = agora().addSecs(TimeOut());
                // The count is clamped to int because TamanhoLido is an int.
                TamanhoLido = int(std::min<qsizetype>(RespostaComando.size(), INT_MAX));
            }
            // The time limit restarts while bytes keep coming: a line that
            // never stops sending must still end.
            if (RespostaComando.size() > TamanhoMaximoResposta)
                throw ERURoECFErro(QStringLiteral("Resposta da Impressora %1 excede o tamanho máximo de %2 bytes")
                                       .arg(ModeloStr())
                                       .arg(TamanhoMaximoResposta));
            // The driver's VerificaFimLeitura decides when the answer is complete and may also
            // move the limit.
            completo = VerificaFimLeitura(RespostaComando, limite);
        }
        // Events are processed on each pass, so the form and the stop key stay live while waiting.
        processaMensagens();
    }
}

void TRURoECFClass::VerEmLinha(int timeOut)
{
    for (;;) {
        if (EmLinha(timeOut))
            return;
        // Without ReTentar a single check decides; with it, the loop repeats until the printer is
        // online or the user answers no.
        if (!ReTentar)
            break;
        if (!DoOnMsgRetentar(QStringLiteral("A impressora %1 não está pronta.").arg(ModeloStr()),
                             QStringLiteral("VerEmLinha")))
            break;
    }
    throw ERURoECFSemResposta(QStringLiteral("Impressora %1 não está em linha").arg(ModeloStr()));
}

bool TRURoECFClass::EmLinha(int timeOut)
{
    return m_device ? m_device->EmLinha(timeOut) : true;
}

bool TRURoECFClass::VerificaFimImpressao(QDateTime &)
{
    // By default printing has ended once the printer is online within a timeout of 1.
    return EmLinha(1);
}

bool TRURoECFClass::VerificaFimLeitura(QString &, QDateTime &)
{
    // Each driver that reads answers must override this; the base always raises.
    throw ERURoECFErro(QStringLiteral("Erro Function VerificaFimLeitura não implementada em %1 ").arg(ModeloStr()));
}

bool TRURoECFClass::DoOnMsgRetentar(const QString &mensagem, const QString &situacao)
{
    bool resultado = false;
    // The input is unblocked while the question is shown and blocked again afterwards, even when
    // the handler raises.
    const bool desbloqueou = m_entradaBloqueada;
    if (desbloqueou)
        BloqueiaEntrada(false, true);
    try {
        // A set OnMsgRetentar decides even when ReTentar is off. With neither a handler nor
        // ReTentar, the answer is false.
        if (OnMsgRetentar)
            OnMsgRetentar(mensagem, situacao, resultado);
        else if (ReTentar)
            resultado = caixaMensagem(QMessageBox::Question,
                                      mensagem + QStringLiteral("\r\n\r\nDeseja tentar novamente ?"),
                                      QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes)
                        == QMessageBox::Yes;
    } catch (...) {
        if (desbloqueou)
            BloqueiaEntrada(true, false);
        throw;
    }
    if (desbloqueou)
        BloqueiaEntrada(true, false);
    return resultado;
}

void TRURoECFClass::BloqueiaEntrada(bool, bool)
{
    // The system offers no call that blocks mouse and keyboard: the wait
    // runs with the input free (inside the modal wait form when shown).
}

void TRURoECFClass::DoOnMsgPoucoPapel(const QString &mensagem)
{
    // A negative MsgPoucoPapel never warns, and 0 warns every time. A positive value is the
    // minimum number of seconds between warnings: with 60 and a warning at 10:00:00, 10:00:30 and
    // exactly 10:01:00 are skipped, and 10:01:01 warns.
    if (MsgPoucoPapel < 0)
        return;
    const QDateTime t = agora();
    if (MsgPoucoPapel > 0 && !(t > UltimoAvisoPoucoPapel.addSecs(MsgPoucoPapel)))
        return;
    if (OnMsgPoucoPapel)
        OnMsgPoucoPapel(this);
    else
        caixaMensagem(QMessageBox::Critical, mensagem.isEmpty() ? QStringLiteral("Detectado pouco papel") : mensagem,
                      QMessageBox::Ok, QMessageBox::Ok);
    UltimoAvisoPoucoPapel = t;
}

void TRURoECFClass::DoOnErrorSemPapel()
{
    // A driver sets IgnorarErroSemPapel for the current command; a set handler replaces the
    // exception.
    if (IgnorarErroSemPapel)
        return;
    if (OnErrorSemPapel)
        OnErrorSemPapel(this);
    else
        throw ERURoECFSemPapel(QStringLiteral("FIM DE PAPEL"));
}

void TRURoECFClass::DoOnChequeEstado(TRURoECFCHQEstado estado, bool &continuar)
{
    // Without a handler, continuar keeps the caller's value.
    if (OnChequeEstado)
        OnChequeEstado(estado, continuar);
}

void TRURoECFClass::ErroNaoImplementado(const QString &nomeProcedure)
{
    // The message goes through GeraErro, which raises it.
    GeraErro(ERURoECFCMDInvalido(
        QStringLiteral("Procedure: %1 \r\n não implementada para a Impressora: %2\r\n\r\n"
                       "Ajude no desenvolvimento do RURoECF. \r\nAcesse nosso Forum em: ")
            .arg(nomeProcedure, ModeloStr())
        + EnderecoSuporte));
}

void TRURoECFClass::GeraErro(const ERURoECFCMDInvalido &erro)
{
    // The object is thrown as an ERURoECFCMDInvalido, its static type.
    throw erro;
}

QString TRURoECFClass::TextoLegivelLog(const QString &texto) { return kv::controlesLegiveis(texto, kNomesLog); }

void TRURoECFClass::GravaLog(const QString &texto, bool traduz)
{
    const QString linha = traduz ? TextoLegivelLog(texto) : texto;
    // The handler sees each line first; setting tratado keeps the line out of the file.
    if (OnGravarLog) {
        bool tratado = false;
        OnGravarLog(linha, tratado);
        if (tratado)
            return;
    }
    if (ArqLOG.isEmpty())
        return;
    // The file is opened in append mode on each call and closed at the end of the scope; each line
    // gets a time stamp and is written as UTF-8.
    QFile arquivo(ArqLOG);
    // Errors while writing the log are ignored.
    if (!arquivo.open(QIODevice::WriteOnly | QIODevice::Append))
        return;
    arquivo.write((QStringLiteral("-- ") + agora().toString(QStringLiteral("dd/MM hh:mm:ss:zzz")) + u' ' + linha
                   + QStringLiteral("\r\n"))
                      .toUtf8());
}

std::unique_ptr<TRURoECFFormMsg> TRURoECFClass::criaFormMsg()
{
    // The CriaFormMsg hook replaces the default form, which simply runs the procedure when there
    // is nothing to show it on.
    if (CriaFormMsg)
        return CriaFormMsg(*this);
    return CriaFormMsgPadrao(*this);
}

void TRURoECFClass::teclaFormMsg(QChar tecla)
{
    // Only the pressed key is upper-cased, so the stop key matches only when it is stored in upper
    // case. A null key disables stopping.
    if (!FormMsgTeclaParar.isNull() && tecla.toUpper() == FormMsgTeclaParar && FormMsgEstado != 3)
        FormMsgEstado = 3;
}

bool TRURoECFClass::FormMsgDoProcedure(const std::function<void()> &procedimento, QChar teclaParar)
{
    // A non-null form means a procedure is already running inside one.
    if (m_formMsg)
        throw ERURoECFErro(QStringLiteral("Erro. Chamada recurssiva de FormMsgDoProcedure"));
    m_formMsg = criaFormMsg();
    FormMsgTeclaParar = teclaParar;
    // FormMsgEstado is 1 while the procedure runs, 2 when it ended by itself, and 3 once the stop
    // key was pressed.
    FormMsgEstado = 1;
    FormMsgErro.clear();
    const auto executa = [&] {
        try {
            procedimento();
        } catch (const std::exception &e) {
            // The procedure's error is kept only as text and is raised again as ERURoECFErro once
            // the form has closed, so its original type is lost.
            FormMsgErro = MensagemDeECF(e);
        } catch (...) {
            FormMsgErro = QStringLiteral("Erro desconhecido em FormMsgDoProcedure");
        }
        if (OnMsgAguarde)
            OnMsgAguarde(QString());
        // A stop pressed before the end leaves the state at 3.
        FormMsgEstado = FormMsgEstado == 1 ? 2 : 3;
    };
    try {
        m_formMsg->Executa(BloqueiaMouseTeclado, executa, [this](QChar c) { teclaFormMsg(c); });
    } catch (...) {
        // The form is freed before rethrowing, so the next call is not refused as recursive.
        m_formMsg.reset();
        throw;
    }
    m_formMsg.reset();
    if (!FormMsgErro.isEmpty())
        throw ERURoECFErro(FormMsgErro);
    return true;
}

void TRURoECFClass::DoOnMsgAguarde(const QString &mensagem)
{
    if (OnMsgAguarde)
        OnMsgAguarde(mensagem);
    // The OnMsgAguarde handler always hears the message, but the form draws it only when it is
    // visible and ExibeMensagem is set. Line breaks become spaces so the text stays on one line.
    if (m_formMsg && m_formMsg->Visivel() && ExibeMensagem) {
        QString texto = mensagem;
        texto.replace(u'\n', u' ');
        m_formMsg->Desenha(texto);
        processaMensagens();
    }
}
