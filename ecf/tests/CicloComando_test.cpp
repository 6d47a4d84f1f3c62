// The command cycle of the driver base against the in-memory device on an
// injected clock: answers that keep growing or stop, the busy guard, the
// retry question per failure kind, the state after a failure, port
// control, the wait message, the paper events, the log and its golden file.
#include "ecf/tests/ApoioECF.h"

#include "platform/ui/ModalScript.h"
#include "tests/support/QtPrinters.h"

#include <QMessageBox>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <optional>

namespace {

using kv::test::ComponenteTeste;
using kv::test::DriverTeste;
using kv::test::RelogioTeste;

// The framing bytes that DriverTeste puts around every command.
const QByteArray STX("\x02");
const QByteArray ETX("\x03");

// The driver sits in an optional so it can be built after the component and point back at it. The
// log handler marks every line as handled and keeps it in memory.
class CicloComandoTest : public ::testing::Test
{
protected:
    ComponenteTeste componente;
    std::optional<DriverTeste> ecf;
    RelogioTeste relogio;
    QStringList log;

    void SetUp() override
    {
        ecf.emplace(&componente);
        componente.driver = &*ecf;
        // The clock is hooked in before Ativar, so the activation header carries the injected time
        // 10:20:30:500.
        relogio.liga(*ecf, componente.Falso());
        ecf->fpModeloStr = QStringLiteral("Teste");
        ecf->OnGravarLog = [this](const QString &linha, bool &tratado) {
            log << linha;
            tratado = true;
        };
        ecf->Ativar();
    }
    kv::test::DispositivoFalso &device() { return *componente.Falso(); }
    // The command's frame as the printer receives it.
    static QByteArray frame(const char *cmd) { return STX + cmd + ETX; }
};

// The answer stays incomplete for well over the 3-second time-out. The test passes only if each
// new byte starts the waiting time again.
TEST_F(CicloComandoTest, AnAnswerThatKeepsGrowingKeepsTheWaitAlivePastTheTimeOut)
{
    std::vector<QByteArray> blocos;
    // One byte every second read (200 ms) for six seconds: twice the time-out.
    for (int i = 0; i < 30; ++i) {
        blocos.push_back(QByteArray(1, char('a' + i % 26)));
        blocos.push_back(QByteArray());
    }
    blocos.push_back(ETX);
    device().Responde(frame("X"), blocos);
    const QDateTime inicio = relogio.agora;
    const QString resposta = ecf->EnviaComando(QStringLiteral("X"));
    // The 30 letters plus the closing ETX.
    EXPECT_EQ(resposta.size(), 31);
    // The elapsed time must exceed 5500 ms, close to twice the 3-second time-out.
    EXPECT_GT(inicio.msecsTo(relogio.agora), 3 * 1000 * 2 - 500);
    EXPECT_FALSE(ecf->AguardandoResposta());
}

// After one empty read, "ab" arrives and then nothing more. chegada records the clock on the wait
// just before "ab" is taken, so the measured time runs from the last growth of the answer.
TEST_F(CicloComandoTest, AnAnswerThatStopsFailsAfterExactlyTheTimeOutWithThePartialAnswerLogged)
{
    // With no retry, the time-out is raised at once and no question is asked.
    ecf->ReTentar = false;
    device().Responde(frame("X"), {QByteArray(), "ab"});
    QDateTime chegada;
    device().AoEsperar = [&](int ms) {
        relogio.agora = relogio.agora.addMSecs(ms);
        if (!device().Blocos.empty() && device().Blocos.front() == "ab")
            chegada = relogio.agora;
    };
    try {
        ecf->EnviaComando(QStringLiteral("X"));
        ADD_FAILURE() << "a silent printer answered";
    } catch (const ERURoECFTimeOut &e) {
        EXPECT_EQ(e.message(), QStringLiteral("Impressora Teste não está respondendo"));
    }
    const qint64 espera = chegada.msecsTo(relogio.agora);
    EXPECT_GE(espera, 3000);
    EXPECT_LE(espera, 3100);  // one read slice past the limit
    // The partial answer is kept and logged. The driver stays active, is no longer waiting, and
    // has cleared its operation text.
    EXPECT_EQ(ecf->RespostaComando, QStringLiteral("ab"));
    EXPECT_TRUE(log.contains(QStringLiteral("RespostaComando: ab")));
    EXPECT_TRUE(log.contains(QStringLiteral("    RX <- ab")));
    EXPECT_TRUE(ecf->Ativo());
    EXPECT_FALSE(ecf->AguardandoResposta());
    EXPECT_EQ(ecf->ComandoLOG, QString());
}

// The wait hook tries a second command from inside the first command's wait. It does so once,
// since erro is set after the first try.
TEST_F(CicloComandoTest, ASecondCommandDuringTheWaitIsRefusedAndTheFirstGoesOn)
{
    device().Responde(frame("X"), {QByteArray(), "ok" + ETX});
    std::optional<QString> erro;
    device().AoEsperar = [&](int ms) {
        relogio.agora = relogio.agora.addMSecs(ms);
        if (erro)
            return;
        try {
            ecf->EnviaComando(QStringLiteral("Y"));
            erro = QString();
        } catch (const ERURoECFOcupado &e) {
            erro = e.message();
        }
    };
    EXPECT_EQ(ecf->EnviaComando(QStringLiteral("X")), QStringLiteral("ok\x03"));
    ASSERT_TRUE(erro.has_value());
    EXPECT_EQ(*erro, QStringLiteral("Componente RURoECF ocupado\r\nAguardando resposta do comando anterior"));
    // The refused command never reached the device: only X's frame was sent.
    EXPECT_EQ(device().Enviado, frame("X"));
    EXPECT_FALSE(ecf->AguardandoResposta());
}

// With a handler set, write failures always go to it, while silence and an offline printer go to
// it only with ReTentar. Without a handler, the dialog shows only with ReTentar.
TEST_F(CicloComandoTest, TheRetryQuestionIsAskedByFailureKindRetrySettingAndHandler)
{
    enum Falha { escrita, silencio, foraDeLinha };
    struct Caso {
        Falha falha;
        bool reTentar;
        bool evento;
        const char *perguntado;  // "evento", "dialogo" or ""
        const char *mensagem;
    } casos[] = {
        {escrita, true, false, "dialogo", "Erro ao enviar comandos para a Impressora Teste "},
        {escrita, true, true, "evento", "Erro ao enviar comandos para a Impressora Teste "},
        {escrita, false, true, "evento", "Erro ao enviar comandos para a Impressora Teste "},
        {escrita, false, false, "", "Erro ao enviar comandos para a Impressora Teste "},
        {silencio, true, false, "dialogo", "Impressora Teste não está respondendo"},
        {silencio, true, true, "evento", "Impressora Teste não está respondendo"},
        {silencio, false, true, "", "Impressora Teste não está respondendo"},
        {silencio, false, false, "", "Impressora Teste não está respondendo"},
        {foraDeLinha, true, false, "dialogo", "Impressora Teste não está em linha"},
        {foraDeLinha, true, true, "evento", "Impressora Teste não está em linha"},
        {foraDeLinha, false, true, "", "Impressora Teste não está em linha"},
        {foraDeLinha, false, false, "", "Impressora Teste não está em linha"},
    };
    for (const Caso &c : casos) {
        // The failure is named by its enum number, plus the flags that are set, for the failure
        // messages.
        const std::string nome = std::to_string(c.falha) + (c.reTentar ? " ReTentar" : "") + (c.evento ? " evento" : "");
        ecf->ReTentar = c.reTentar;
        QStringList situacoes;
        // The handler is reset in every case because the previous lambda captured a list that no
        // longer exists.
        ecf->OnMsgRetentar = nullptr;
        if (c.evento)
            ecf->OnMsgRetentar = [&](const QString &, const QString &situacao, bool &resultado) {
                situacoes << situacao;
                resultado = false;
            };
        // Each case sets up exactly one failure: one failed write, an offline printer, or no
        // answer blocks at all (silence).
        device().FalhasEscrita = c.falha == escrita ? 1 : 0;
        device().EmLinhaPadrao = c.falha != foraDeLinha;
        device().Blocos.clear();
        // The script answers a possible dialog with No, so the command fails instead of being
        // tried again.
        kv::ModalScript script;
        if (QByteArray(c.perguntado) == "dialogo")
            script.result(QMessageBox::No);
        try {
            ecf->EnviaComando(QStringLiteral("X"));
            ADD_FAILURE() << nome << ": no failure";
        } catch (const ERURoECFErro &e) {
            EXPECT_EQ(e.message(), QString::fromUtf8(c.mensagem)) << nome;
            // Silence raises ERURoECFTimeOut. A write failure and an offline printer raise
            // ERURoECFSemResposta.
            const bool classeCerta = c.falha == silencio ? dynamic_cast<const ERURoECFTimeOut *>(&e) != nullptr
                                                        : dynamic_cast<const ERURoECFSemResposta *>(&e) != nullptr;
            EXPECT_TRUE(classeCerta) << nome;
        }
        EXPECT_EQ(!situacoes.isEmpty(), QByteArray(c.perguntado) == "evento") << nome;
        EXPECT_EQ(int(script.shown().size()), QByteArray(c.perguntado) == "dialogo" ? 1 : 0) << nome;
        if (!script.shown().empty())
            EXPECT_TRUE(script.shown()[0].text.endsWith(QStringLiteral("\r\n\r\nDeseja tentar novamente ?"))) << nome;
        EXPECT_TRUE(ecf->Ativo()) << nome;
        EXPECT_FALSE(ecf->AguardandoResposta()) << nome;
        EXPECT_EQ(ecf->ComandoLOG, QString()) << nome;
    }
}

// A yes from the handler resends after a write failure, waits a second full time-out after
// silence, and checks the line again when the printer is offline. Each time the command then
// succeeds.
TEST_F(CicloComandoTest, AYesToTheRetryQuestionSendsAgainOrWaitsAnotherTimeOut)
{
    QStringList situacoes;
    ecf->OnMsgRetentar = [&](const QString &mensagem, const QString &situacao, bool &resultado) {
        situacoes << situacao + u':' + mensagem;
        resultado = true;
    };
    device().FalhasEscrita = 1;
    device().Responde(frame("X"), {"ok" + ETX});
    EXPECT_EQ(ecf->EnviaComando(QStringLiteral("X")), QStringLiteral("ok\x03"));
    EXPECT_EQ(situacoes, QStringList{"TransmitirComando:Comandos não estão sendo enviados para Impressora Teste "});

    // Silent for the first time-out: a yes waits another full one.
    situacoes.clear();
    // Thirty-one empty reads run past the first time-out, so the question is asked once before
    // "ok" arrives.
    std::vector<QByteArray> blocos(31, QByteArray());
    blocos.push_back("ok" + ETX);
    device().Responde(frame("Y"), blocos);
    EXPECT_EQ(ecf->EnviaComando(QStringLiteral("Y")), QStringLiteral("ok\x03"));
    EXPECT_EQ(situacoes, QStringList{"LerResposta:A impressora Teste não está repondendo."});

    situacoes.clear();
    // The printer is offline on the first check and online on the second.
    device().EmLinhaRespostas = {false, true};
    device().Responde(frame("Z"), {"ok" + ETX});
    EXPECT_EQ(ecf->EnviaComando(QStringLiteral("Z")), QStringLiteral("ok\x03"));
    EXPECT_EQ(situacoes, QStringList{"VerEmLinha:A impressora Teste não está pronta."});
}

// Three commands end in success, a time-out and an offline printer. After each one the device is
// closed, and each close is logged once.
TEST_F(CicloComandoTest, WithPortControlThePortOpensAndClosesAroundEveryCommandSuccessfulOrNot)
{
    ecf->ControlePorta = true;
    ecf->ReTentar = false;
    device().Responde(frame("X"), {"ok" + ETX});
    ecf->EnviaComando(QStringLiteral("X"));
    EXPECT_FALSE(device().Ativo());
    EXPECT_THROW(ecf->EnviaComando(QStringLiteral("Y")), ERURoECFTimeOut);
    EXPECT_FALSE(device().Ativo());
    device().EmLinhaPadrao = false;
    EXPECT_THROW(ecf->EnviaComando(QStringLiteral("Z")), ERURoECFSemResposta);
    EXPECT_FALSE(device().Ativo());
    EXPECT_TRUE(ecf->Ativo());
    // The first command finds the port the activation opened.
    EXPECT_EQ(log.filter(QStringLiteral("   Ativando a porta: COM1")).size(), 2);
    EXPECT_EQ(log.filter(QStringLiteral("   Desativando a porta: COM1")).size(), 3);
}

// The time-out of 10 is given to the device for this one command only. After the failure, both
// TimeOut and TempoInicioMsg are back at their setting of 3.
TEST_F(CicloComandoTest, TheLeastTimeOutHoldsForOneCommandAndIsRestoredAfterAFailure)
{
    ecf->ReTentar = false;
    int durante = 0;
    device().AoEsperar = [&](int ms) {
        relogio.agora = relogio.agora.addMSecs(ms);
        durante = device().TimeOut;
    };
    EXPECT_THROW(ecf->EnviaComando(QStringLiteral("X"), 10, 8), ERURoECFTimeOut);
    EXPECT_EQ(durante, 10);
    EXPECT_EQ(ecf->TimeOut(), 3);
    EXPECT_EQ(ecf->TempoInicioMsg, 3);
    device().Responde(frame("Y"), {"ok" + ETX});
    // A time-out below the setting of 3 is not used, so the device waits 3 seconds.
    ecf->EnviaComando(QStringLiteral("Y"), 1);  // a smaller one leaves the setting
    EXPECT_EQ(durante, 3);
}

// The limit of 1000 bytes is reached after about ten reads of 100 bytes, long before the 50 blocks
// run out.
TEST_F(CicloComandoTest, AnAnswerThatNeverStopsGrowingEndsAtTheSizeLimit)
{
    ecf->TamanhoMaximoResposta = 1000;
    device().Responde(frame("X"), std::vector<QByteArray>(50, QByteArray(100, 'z')));
    try {
        ecf->EnviaComando(QStringLiteral("X"));
        ADD_FAILURE() << "a babbling line held the command";
    } catch (const ERURoECFErro &e) {
        EXPECT_EQ(e.message(), QStringLiteral("Resposta da Impressora Teste excede o tamanho máximo de 1000 bytes"));
    }
    // Fewer than 15 reads shows that the command stopped at the limit and did not drain every
    // block.
    EXPECT_LT(device().Leituras, 15);
    EXPECT_FALSE(ecf->AguardandoResposta());
}

// The log goes to a file because the handler is removed. The command holds control bytes and a
// non-ASCII Latin-1 byte so the golden file records how each is written.
TEST_F(CicloComandoTest, TheLogShowsCommandAndAnswerReadablyWithInjectedTimes)
{
    QTemporaryDir pasta;
    ecf->OnGravarLog = nullptr;
    ecf->ArqLOG = pasta.filePath(QStringLiteral("ecf.log"));
    ecf->ComandoLOG = QStringLiteral("VendeItem( 001 , AÇÚCAR , 1 )");
    device().Responde(frame("\x1B" "A\x1C" "1\x7F\xE9"), {QByteArray("\x06\x15\x04"), QByteArray("\t\x11\x1D") + ETX});
    ecf->EnviaComando(QString::fromLatin1("\x1B" "A\x1C" "1\x7F\xE9"));
    EXPECT_EQ(ecf->ComandoLOG, QString());
    // An empty operation text still writes its (empty) line.
    ecf->ReTentar = false;
    // The clock jumps 60 seconds so the second entry carries a later time.
    relogio.agora = relogio.agora.addSecs(60);
    EXPECT_THROW(ecf->EnviaComando(QStringLiteral("Z")), ERURoECFTimeOut);
    EXPECT_EQ(ecf->ComandoLOG, QString());
    QFile arquivo(ecf->ArqLOG);
    ASSERT_TRUE(arquivo.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromUtf8(arquivo.readAll()), QString::fromUtf8(kv::test::arquivoGolden(QStringLiteral("log_comando.txt"))));
}

// Deactivating returns the state to estNaoInicializada, and activating sets estDesconhecido.
// Activation writes one header entry with the model, port, time-out and device settings.
TEST_F(CicloComandoTest, ActivationLogsItsHeaderAndEveryCodeOfTheTranslationTable)
{
    ecf->Desativar();
    EXPECT_EQ(ecf->Estado(), estNaoInicializada);
    log.clear();
    ecf->Ativar();
    EXPECT_EQ(ecf->Estado(), estDesconhecido);
    ASSERT_EQ(log.size(), 1);
    const QString traco(80, u'-');
    EXPECT_EQ(log[0], QStringLiteral("\r\n") + traco + QStringLiteral("\r\nATIVAR - 15/03/26 10:20:30:500 - Modelo: Teste - Porta: COM1 - TimeOut: 3\r\n         Device: Serial /dev/ttyS0 Baud:9600 Data:8 Parity:N Stop:1 DeadLock:1000\r\n") + traco + QStringLiteral("\r\n"));

    log.clear();
    QString todos;
    // All 256 codes are built so the translation of each one is checked.
    for (int i = 0; i < 256; ++i)
        todos += QChar(i);
    ecf->GravaLog(todos, true);
    QString esperado = QStringLiteral("[NUL][SOH][STX][ETX][4][ENQ][ACK][7][BS][TAB][LF][11][FF][CR][14][15][16][WAK][18][19][20]"
                                      "[NAK][22][23][24][25][26][ESC][FS][GS][30][31]");
    // Codes 32 to 126 appear as themselves, and 127 to 255 as their number in brackets.
    for (int i = 32; i <= 126; ++i)
        esperado += QChar(i);
    for (int i = 127; i < 256; ++i)
        esperado += QStringLiteral("[%1]").arg(i);
    EXPECT_EQ(log, QStringList{esperado});
}

// A wait form that records what it draws.
class FormMsgGravador : public TRURoECFFormMsg
{
public:
    // The form runs the procedure directly and keeps the key callback so a test can press a key.
    // Desenha skips a message equal to the last one drawn, so a countdown records each second
    // once.
    explicit FormMsgGravador(QStringList &desenhos) : m_desenhos(desenhos) {}
    void Executa(bool, const std::function<void()> &p, const std::function<void(QChar)> &teclar) override
    {
        Teclar = teclar;
        p();
    }
    bool Visivel() const override { return true; }
    void Desenha(const QString &m) override
    {
        if (m_desenhos.isEmpty() || m_desenhos.last() != m)
            m_desenhos << m;
    }
    void Encolhe() override { m_desenhos << QStringLiteral("<encolhe>"); }
    std::function<void(QChar)> Teclar;

private:
    QStringList &m_desenhos;
};

// With a time-out of 3 and the message at 3, no form is used unless printing is awaited. A
// time-out of 5 allows it. Turning off both the message and the input lock forbids it, and so does
// a missing main form.
TEST_F(CicloComandoTest, TheWaitMessageIsUsedOnlyPastItsThresholdsAndCountsDown)
{
    QStringList desenhos;
    int formas = 0;
    ecf->TemFormPrincipal = [] { return true; };
    ecf->CriaFormMsg = [&](TRURoECFClass &) {
        ++formas;
        return std::make_unique<FormMsgGravador>(desenhos);
    };
    // Time-out 3 and the message at 3 seconds: no form, unless printing is awaited.
    EXPECT_FALSE(ecf->PodeExibirFormMsg());
    ecf->AguardaImpressao = true;
    EXPECT_TRUE(ecf->PodeExibirFormMsg());
    ecf->AguardaImpressao = false;
    ecf->SetTimeOut(5);
    EXPECT_TRUE(ecf->PodeExibirFormMsg());
    ecf->ExibeMensagem = false;
    ecf->BloqueiaMouseTeclado = false;
    EXPECT_FALSE(ecf->PodeExibirFormMsg());
    ecf->ExibeMensagem = true;
    ecf->TemFormPrincipal = [] { return false; };
    EXPECT_FALSE(ecf->PodeExibirFormMsg());
    ecf->TemFormPrincipal = [] { return true; };

    // With the message from second 0, one form shows "working" and then counts down to 0 before
    // the time-out.
    ecf->TempoInicioMsg = 0;
    ecf->ReTentar = false;
    QStringList avisos;
    ecf->OnMsgAguarde = [&](const QString &m) { avisos << m; };
    EXPECT_THROW(ecf->EnviaComando(QStringLiteral("X")), ERURoECFTimeOut);
    EXPECT_EQ(formas, 1);
    EXPECT_EQ(desenhos, QStringList({"Impressora está trabalhando", "Aguardando a resposta da Impressora: 3 segundos",
                                     "Aguardando a resposta da Impressora: 2 segundos",
                                     "Aguardando a resposta da Impressora: 1 segundos",
                                     "Aguardando a resposta da Impressora: 0 segundos"}));
    EXPECT_EQ(avisos.last(), QString());  // the end of the wait clears the message
    EXPECT_FALSE(ecf->FormMsgExiste());

    // A message the format does not fit shows unchanged.
    desenhos.clear();
    // A format that does not fit is drawn unchanged instead of being filled in.
    ecf->MsgAguarde = QStringLiteral("Aguarde %s");
    EXPECT_THROW(ecf->EnviaComando(QStringLiteral("X")), ERURoECFTimeOut);
    EXPECT_TRUE(desenhos.contains(QStringLiteral("Aguarde %s")));
}

// A nested FormMsgDoProcedure is refused with an error and the outer one still succeeds. An error
// inside the procedure comes back out to the caller, and the form is gone afterwards.
TEST_F(CicloComandoTest, TheWaitFormRunsOneProcedureAtATimeAndRaisesWhatFailedInside)
{
    QStringList desenhos;
    FormMsgGravador *forma = nullptr;
    ecf->CriaFormMsg = [&](TRURoECFClass &) {
        auto f = std::make_unique<FormMsgGravador>(desenhos);
        forma = f.get();
        return f;
    };
    std::optional<QString> recursao;
    EXPECT_TRUE(ecf->FormMsgDoProcedure(
        [&] {
            try {
                ecf->FormMsgDoProcedure([] {}, QChar());
            } catch (const ERURoECFErro &e) {
                recursao = e.message();
            }
        },
        QChar()));
    EXPECT_EQ(recursao, QStringLiteral("Erro. Chamada recurssiva de FormMsgDoProcedure"));
    EXPECT_EQ(ecf->FormMsgEstado, 2);
    try {
        ecf->FormMsgDoProcedure([] { throw ERURoECFSemPapel(QStringLiteral("FIM DE PAPEL")); }, QChar());
        ADD_FAILURE() << "the error inside was lost";
    } catch (const ERURoECFErro &e) {
        EXPECT_EQ(e.message(), QStringLiteral("FIM DE PAPEL"));
    }
    EXPECT_FALSE(ecf->FormMsgExiste());

    // Enter ends a report's pause early; without it the pause runs its time.
    ecf->PausaRelatorio = 5;
    const QDateTime inicio = relogio.agora;
    ecf->FormMsgDoProcedure(
        [&] {
            // The sleep hook presses Enter once a second has passed, so the 5-second pause ends
            // before 1.5 s. The key callback is cleared afterwards.
            ecf->Dormir = [&](int ms) {
                relogio.agora = relogio.agora.addMSecs(ms);
                if (inicio.msecsTo(relogio.agora) >= 1000)
                    forma->Teclar(QChar(u'\r'));
            };
            ecf->PausarRelatorio(1);
        },
        QChar());
    EXPECT_LT(inicio.msecsTo(relogio.agora), 1500);
    EXPECT_TRUE(desenhos.contains(QStringLiteral("Destaque a 1ª via, <ENTER> proxima, 5 seg.")));
    EXPECT_TRUE(ecf->FormMsgTeclaParar.isNull());
    // Relinking the clock restores the plain sleep. A pause outside the form has no Enter to end
    // it, so it runs its full 5 seconds.
    relogio.liga(*ecf, componente.Falso());
    const QDateTime antes = relogio.agora;
    ecf->PausarRelatorio(2);
    EXPECT_GE(antes.msecsTo(relogio.agora), 5000);
}

// Paper out raises ERURoECFSemPapel unless it is ignored or a handler is set. Low paper shows one
// dialog and then stays quiet for 30 seconds.
TEST_F(CicloComandoTest, PaperOutAndLowPaperFollowTheirSettingsAndHandlers)
{
    try {
        ecf->DoOnErrorSemPapel();
        ADD_FAILURE() << "paper out passed";
    } catch (const ERURoECFSemPapel &e) {
        EXPECT_EQ(e.message(), QStringLiteral("FIM DE PAPEL"));
    }
    ecf->IgnorarErroSemPapel = true;
    EXPECT_NO_THROW(ecf->DoOnErrorSemPapel());
    device().Responde(frame("X"), {"ok" + ETX});
    ecf->EnviaComando(QStringLiteral("X"));
    // Ignoring paper out lasts only until the next command.
    EXPECT_FALSE(ecf->IgnorarErroSemPapel);  // every command clears it
    int semPapel = 0;
    ecf->OnErrorSemPapel = [&](TRURoECFClass *) { ++semPapel; };
    ecf->DoOnErrorSemPapel();
    EXPECT_EQ(semPapel, 1);

    {
        kv::ModalScript script;
        script.result(QMessageBox::Ok);
        ecf->DoOnMsgPoucoPapel();
        ecf->DoOnMsgPoucoPapel();  // within 30 seconds: no second notice
        ASSERT_EQ(script.shown().size(), 1u);
        EXPECT_EQ(script.shown()[0].text, QStringLiteral("Detectado pouco papel"));
    }
    int avisos = 0;
    ecf->OnMsgPoucoPapel = [&](TRURoECFClass *) { ++avisos; };
    // Thirty-one seconds takes the clock past the 30-second window, so the handler is called
    // again.
    relogio.agora = relogio.agora.addSecs(31);
    ecf->DoOnMsgPoucoPapel(QStringLiteral("Pouco papel"));
    EXPECT_EQ(avisos, 1);
    // With MsgPoucoPapel 0 every call notifies. With -1 nothing is notified, even an hour later.
    ecf->MsgPoucoPapel = 0;
    ecf->DoOnMsgPoucoPapel();
    ecf->DoOnMsgPoucoPapel();
    EXPECT_EQ(avisos, 3);
    ecf->MsgPoucoPapel = -1;
    relogio.agora = relogio.agora.addSecs(3600);
    ecf->DoOnMsgPoucoPapel();
    EXPECT_EQ(avisos, 3);
}

// Any owner other than the component, or an owner of type donoECFVirtual, is refused in the
// constructor.
TEST(DriverBaseDonoTest, TheOwnerMustBeTheComponentOrASoftwarePrinterWhichHasNoDevice)
{
    TRURoComponent outro;
    try {
        DriverTeste ecf(&outro);
        ADD_FAILURE() << "accepted any owner";
    } catch (const ERURoECFErro &e) {
        EXPECT_EQ(e.message(), QStringLiteral("Essa Classe deve ser instanciada por TRURoECF"));
    }

    ComponenteTeste componente;
    // The baud rate is changed before the driver is built, to show that the constructor resets it
    // to 9600.
    componente.Falso()->Baud = 115200;
    DriverTeste comDevice(&componente);
    EXPECT_EQ(componente.Falso()->Baud, 9600);  // the base restores the device's defaults
    EXPECT_EQ(comDevice.Device(), componente.Device());

    // With an owner that has no device, writing and the line check succeed, reading leaves the
    // previous answer, and the time-out stays 0 whatever is set.
    kv::test::DonoVirtualTeste virtual_;
    DriverTeste ecf(&virtual_);
    EXPECT_EQ(ecf.Device(), nullptr);
    EXPECT_TRUE(ecf.TransmitirComando(QStringLiteral("x")));
    EXPECT_TRUE(ecf.EmLinha(1));
    ecf.RespostaComando = QStringLiteral("antes");
    ecf.LerResposta();
    EXPECT_EQ(ecf.RespostaComando, QStringLiteral("antes"));
    EXPECT_EQ(ecf.TimeOut(), 0);
    ecf.SetTimeOut(9);
    EXPECT_EQ(ecf.TimeOut(), 0);
    ecf.Ativar();
    EXPECT_TRUE(ecf.Ativo());
    // The component is asked of the owner, so it raises until the owner has one.
    try {
        ecf.GetECFComponente();
        ADD_FAILURE() << "a software printer without its component answered one";
    } catch (const ERURoECFErro &) {
    }
    virtual_.componente = &componente;
    EXPECT_EQ(ecf.GetECFComponente(), &componente);
    // The folder is trimmed and given a trailing slash.
    ecf.PastaDLL = QStringLiteral("  /opt/ecf ");
    EXPECT_EQ(ecf.GetPathDLL(), QStringLiteral("/opt/ecf/"));
}

} // namespace
