/*
 * Tests for the TRURoTEFD payment component, driven through fake printer, clock and input objects
 * and through test back-ends registered in a temporary folder. SetUp registers two test back-ends
 * and links the fake printer and clock to a new component. It also points the component at the
 * recorded input and at a backup folder, then makes every sleep of the fake clock let the fake
 * manager answer. Each test then checks how the component refuses bad settings, missing events,
 * printer answers, questions to the user, message timing and the back-end registry.
 */
#include "core/PastaPrograma.h"
#include "counter/tef/RegistroTEF.h"
#include "counter/tef/TRURoTEFD.h"
#include "counter/tef/tests/ApoioTEF.h"
#include "tests/support/QtPrinters.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

using kv::Decimal;

// Input blocking and the front of the application, recorded.
class EntradaGravada : public kv::EntradaUsuarioTEF
{
public:
    // Each call is appended to chamadas as a word, so a test can compare the exact order of front,
    // keyboard, release and block calls.
    void Bloquear(bool b) override { chamadas.append(b ? QStringLiteral("bloqueia") : QStringLiteral("libera")); }
    void TrazerParaFrente() override { chamadas.append(QStringLiteral("frente")); }
    void LimparTeclado() override { chamadas.append(QStringLiteral("teclado")); }
    QStringList chamadas;
};

// Fixture with one component per test; the temporary folder holds both test back-ends' exchange
// folders and the backup folder.
class ComponenteTEF : public ::testing::Test
{
protected:
    // The second back-end is registered as gpTefDisc under its own name, so tests can tell the two
    // apart through Gerenciador().
    void SetUp() override
    {
        kv::test::RegistraGerenciadorTeste(pasta.filePath(QStringLiteral("um")));
        kv::test::RegistraGerenciadorTeste(pasta.filePath(QStringLiteral("dois")), gpTefDisc,
                                           QStringLiteral("TEFTeste2"));
        // The fake printer and clock are linked before any setting is applied, so each later step
        // already sees the printer events and the fake time.
        tef = std::make_unique<TRURoTEFD>();
        ecf.Liga(*tef);
        relogio.Liga(*tef);
        entrada = std::make_shared<EntradaGravada>();
        tef->EntradaUsuario = entrada;
        tef->SetPathBackup(pasta.filePath(QStringLiteral("backup")));
        gerente = std::make_unique<kv::test::GerenteTEFFalso>(pasta.filePath(QStringLiteral("um")));
        // Every time the component sleeps on the fake clock, the fake manager watching folder "um"
        // answers, so waiting loops move on without real delays.
        relogio.aoDormir = [this] { gerente->Atende(); };
    }
    // The component is destroyed before its back-ends leave the registry. gpCliSiTef's
    // registration is cleared so a test that registers every back-end does not leave that type
    // built for the tests after it.
    void TearDown() override
    {
        tef.reset();
        kv::test::RemoveGerenciadorTeste();
        kv::test::RemoveGerenciadorTeste(gpTefDisc);
        kv::RegistraGerenciadorTEF(gpCliSiTef, {});
    }

    QTemporaryDir pasta;
    std::unique_ptr<TRURoTEFD> tef;
    kv::test::EcfFalso ecf;
    kv::test::RelogioFalso relogio;
    std::shared_ptr<EntradaGravada> entrada;
    std::unique_ptr<kv::test::GerenteTEFFalso> gerente;
};

// The helper's "(nada)" marks a call that raised nothing; other results are the raised message.
TEST_F(ComponenteTEF, SettingsAreRefusedWithTheirMessages)
{
    // EsperaSleep accepts only 10 to 500: 5 and 600 are refused with the bound they broke, and 250
    // is kept.
    EXPECT_EQ(kv::test::MensagemDe([&] { tef->SetEsperaSleep(5); }),
              QStringLiteral("Valor mínimo de EsperaSleep deve ser: 10"));
    EXPECT_EQ(kv::test::MensagemDe([&] { tef->SetEsperaSleep(600); }),
              QStringLiteral("Valor máximo de EsperaSleep deve ser: 500"));
    EXPECT_EQ(kv::test::MensagemDe([&] { tef->SetEsperaSleep(250); }), QStringLiteral("(nada)"));
    EXPECT_EQ(tef->EsperaSleep(), 250);

    // A trailing backslash or slash is stripped from the backup path, so "bk\\" is stored as "bk".
    tef->SetPathBackup(pasta.filePath(QStringLiteral("bk\\")));
    EXPECT_EQ(tef->PathBackup(), pasta.filePath(QStringLiteral("bk")));
    tef->SetPathBackup(pasta.filePath(QStringLiteral("bk2/")));
    EXPECT_EQ(tef->PathBackup(), pasta.filePath(QStringLiteral("bk2")));

    // Initialising creates the backup folder. From then on the path is fixed, and changing it
    // raises the message below.
    tef->Inicializar(gpTefDial);
    EXPECT_TRUE(QDir(pasta.filePath(QStringLiteral("bk2"))).exists());
    EXPECT_EQ(kv::test::MensagemDe([&] { tef->SetPathBackup(pasta.filePath(QStringLiteral("outra"))); }),
              QStringLiteral("PathBackup não pode ser modificado com o RURoTEFD Inicializado"));

    // Responses pending fix the payment settings.
    tef->RespostasPendentes()->Add(std::make_unique<TRURoTEFDRespTXT>());
    // With a response pending, MultiplosCartoes and AutoFinalizarCupom refuse changes, while
    // AutoEfetuarPagamento still accepts one.
    EXPECT_EQ(kv::test::MensagemDe([&] { tef->SetMultiplosCartoes(true); }),
              QStringLiteral("Existem Respostas Pendentes. Não é possível alterar \"MultiplosCartoes\""));
    EXPECT_EQ(kv::test::MensagemDe([&] { tef->SetAutoFinalizarCupom(false); }),
              QStringLiteral("Existem Respostas Pendentes. Não é possível alterar \"AutoFinalizarCupom\""));
    EXPECT_EQ(kv::test::MensagemDe([&] { tef->SetAutoEfetuarPagamento(false); }), QStringLiteral("(nada)"));
}

// A component built without a setting places its backup folder under the program's folder, in
// "TEF".
TEST_F(ComponenteTEF, TheBackupFolderDefaultsBesideTheProgram)
{
    TRURoTEFD outro;
    EXPECT_EQ(outro.PathBackup(), kv::PastaPrograma() + QStringLiteral("TEF"));
}

// Each case removes some events from a fresh component and expects the first missing one named.
// This shows, for example, that OnExibeMsg is checked before OnComandaECF, and OnComandaECF before
// OnInfoECF.
TEST_F(ComponenteTEF, MissingEventsAreNamedInTheirOrder)
{
    struct Caso
    {
        std::function<void(TRURoTEFD &)> tira;
        TRURoTEFDTipo tipo;
        const char *evento;
    };
    // The gpCliSiTef case removes nothing: that type alone requires OnAguardaResp, which the fake
    // printer does not set.
    const std::vector<Caso> casos = {
        {[](TRURoTEFD &t) { t.OnExibeMsg = {}; t.OnComandaECF = {}; }, gpTefDial, "OnExibeMsg"},
        {[](TRURoTEFD &t) { t.OnComandaECF = {}; t.OnInfoECF = {}; }, gpTefDial, "OnComandaECF"},
        {[](TRURoTEFD &) {}, gpCliSiTef, "OnAguardaResp"},
        {[](TRURoTEFD &t) { t.OnComandaECFAbreVinculado = {}; }, gpTefDial, "OnComandaECFAbreVinculado"},
        {[](TRURoTEFD &t) { t.OnComandaECFImprimeVia = {}; }, gpTefDial, "OnComandaECFImprimeVia"},
        {[](TRURoTEFD &t) { t.OnInfoECF = {}; }, gpTefDial, "OnInfoECF"},
    };
    // A fresh component and printer per case, so the events removed in one case do not carry into
    // the next.
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.evento);
        TRURoTEFD t;
        kv::test::EcfFalso e;
        e.Liga(t);
        t.SetPathBackup(pasta.filePath(QStringLiteral("backup")));
        c.tira(t);
        EXPECT_EQ(kv::test::MensagemDe([&] { t.Inicializar(c.tipo); }),
                  QStringLiteral("Evento \"%1\" não programado").arg(QLatin1String(c.evento)));
    }
    // gpTefDial needs no wait event; a type not built yet says so.
    tef->Inicializar(gpTefDial);
    EXPECT_TRUE(tef->Inicializado());
    // Once OnAguardaResp is set, gpCliSiTef gets past the event check and is refused only because
    // its back-end is not built.
    tef->OnAguardaResp = [](const QString &, int, bool &) {};
    EXPECT_EQ(kv::test::MensagemDe([&] { tef->Inicializar(gpCliSiTef); }),
              QStringLiteral("O Gerenciador Padrão gpCliSiTef ainda não está disponível nesta versão"));
}

// A component setting is copied to a back-end only while that back-end still holds the component's
// old value. Here dois had 3 vias and EsperaSTS 20, so it keeps both, while um follows to 1 and 9.
TEST_F(ComponenteTEF, SettingsReachTheBackEndsStillAtTheOldValue)
{
    TRURoTEFDClass *um = tef->Gerenciador(gpTefDial);
    TRURoTEFDClass *dois = tef->Gerenciador(gpTefDisc);
    dois->SetNumVias(3);
    tef->SetNumVias(1);
    EXPECT_EQ(um->NumVias(), 1);
    EXPECT_EQ(dois->NumVias(), 3);
    dois->EsperaSTS = 20;
    tef->SetEsperaSTS(9);
    EXPECT_EQ(um->EsperaSTS, 9);
    EXPECT_EQ(dois->EsperaSTS, 20);
    // Both back-ends still held the component's old AutoAtivarGP, so both follow it to false.
    tef->SetAutoAtivarGP(false);
    EXPECT_FALSE(um->AutoAtivarGP);
    EXPECT_FALSE(dois->AutoAtivarGP);
}

// For each printer event, an answer of -1 means not handled, 0 means failed and 1 means done. The
// first two raise the case's two texts, and the last raises nothing.
TEST_F(ComponenteTEF, PrinterEventsAnsweringZeroOrMinusOneRaiseTheirTwoTexts)
{
    struct Caso
    {
        const char *nome;
        std::function<void(int)> programa;  // makes the event answer the value
        std::function<void()> chama;
        const char *naoTratado;
        const char *erro;
    };
    // The OnComandaECF handler leaves ret untouched for -1, so that case checks the value the
    // component sets before calling the event.
    const std::vector<Caso> casos = {
        {"OnComandaECF",
         [&](int r) { tef->OnComandaECF = [r](TRURoTEFDOperacaoECF, TRURoTEFDResp *, int &ret) { ret = r == -1 ? ret : r; }; },
         [&] { tef->ComandarECF(opeFechaCupom); }, "Operação [opeFechaCupom] não tratada em \"OnComandaECF\"",
         "Erro ao executar Operação: [opeFechaCupom]"},
        {"OnComandaECFPagamento",
         [&](int r) { tef->OnComandaECFPagamento = [r](const QString &, const Decimal &, int &ret) { ret = r; }; },
         [&] { tef->ECFPagamento(QStringLiteral("01"), Decimal(10)); }, "\"OnComandaECFPagamento\" não tratada",
         "Erro ao executar \"OnComandaECFPagamento\""},
        {"OnComandaECFAbreVinculado",
         [&](int r) {
             tef->OnComandaECFAbreVinculado = [r](const QString &, const QString &, const Decimal &, int &ret) {
                 ret = r;
             };
         },
         [&] { tef->ECFAbreVinculado(QStringLiteral("1"), QStringLiteral("01"), Decimal(10)); },
         "\"OnComandaECFAbreVinculado\" não tratado", "Erro ao executar \"OnComandaECFAbreVinculado\""},
        {"OnComandaECFImprimeVia",
         [&](int r) {
             tef->OnComandaECFImprimeVia = [r](TRURoTEFDTipoRelatorio, int, const QStringList &, int &ret) { ret = r; };
         },
         [&] { tef->ECFImprimeVia(trVinculado, 1, {}); }, "\"OnComandaECFImprimeVia\" não tratado",
         "Erro ao executar \"OnComandaECFImprimeVia\""},
        {"OnComandaECFSubtotaliza",
         [&](int r) { tef->OnComandaECFSubtotaliza = [r](const Decimal &, int &ret) { ret = r; }; },
         [&] { tef->ECFSubtotaliza(Decimal(-1)); }, "\"OnComandaECFSubtotaliza\" não tratada",
         "Erro ao executar \"OnComandaECFSubtotaliza\""},
    };
    // The three answers are tried in order on the same component, so a refusal must not leave
    // state that changes the next call.
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nome);
        c.programa(-1);
        EXPECT_EQ(kv::test::MensagemDe(c.chama), QString::fromUtf8(c.naoTratado));
        c.programa(0);
        EXPECT_EQ(kv::test::MensagemDe(c.chama), QString::fromUtf8(c.erro));
        c.programa(1);
        EXPECT_EQ(kv::test::MensagemDe(c.chama), QStringLiteral("(nada)"));
    }
    // A payment nothing registers is refused, not passed for registered.
    tef->OnComandaECFPagamento = {};
    // With its event cleared, a payment raises "not programmed" instead of being taken as
    // registered.
    EXPECT_EQ(kv::test::MensagemDe([&] { tef->ECFPagamento(QStringLiteral("01"), Decimal(10)); }),
              QStringLiteral("Evento \"OnComandaECFPagamento\" não programado"));
}

// The handler counts how often the printer is asked, so the test can prove that an empty answer is
// retried a fixed number of times.
TEST_F(ComponenteTEF, PrinterQuestionsAreReadAndCheckedAndAnEmptyAnswerIsNotAskedForever)
{
    QString resposta;
    int perguntas = 0;
    tef->OnInfoECF = [&](TRURoTEFDInfoECF, QString &ret) {
        ++perguntas;
        ret = resposta;
    };
    // Only the first letter counts, whatever its case: "livre" reads as 'L', while "X" is refused
    // with the list of accepted letters.
    resposta = QStringLiteral("livre");
    EXPECT_EQ(tef->EstadoECF(), QLatin1Char('L'));
    resposta = QStringLiteral("X");
    EXPECT_TRUE(kv::test::MensagemDe([&] { tef->EstadoECF(); }).startsWith(
        QStringLiteral("Retorno de \"OnInfoEcf( ineEstadoECF, Retorno )\" deve ser:\r\n\"L\" = Livre")));
    // The answer is read in the Brazilian format: "1.234,56" drops the thousands dot and turns the
    // comma into the decimal point, giving 1234.56.
    resposta = QStringLiteral("1.234,56");
    EXPECT_EQ(tef->DoInfoECFAsDouble(ineSubTotal, Decimal(-98787158)), Decimal::fromString(u"1234.56"));
    resposta = QStringLiteral("abc");
    EXPECT_EQ(kv::test::MensagemDe([&] { tef->DoInfoECFAsDouble(ineSubTotal, Decimal(-98787158)); }),
              QStringLiteral("Erro na conversão do Valor Retornado de: OnInfoECF( ineSubTotal)"));
    // With "abc" still answered, the ineTotalAPagar query with a zero second argument yields zero
    // instead of raising.
    EXPECT_TRUE(tef->DoInfoECFAsDouble(ineTotalAPagar, Decimal()).isZero());

    // An empty answer is asked 5 times, then raises the message naming the query.
    resposta.clear();
    perguntas = 0;
    EXPECT_EQ(kv::test::MensagemDe([&] { tef->EstadoECF(); }),
              QStringLiteral("A impressora fiscal não respondeu à consulta \"ineEstadoECF\" (\"OnInfoECF\" retornou "
                             "vazio)."));
    EXPECT_EQ(perguntas, 5);

    // A handler that raises is offered again; No ends with its message.
    tef->OnInfoECF = [](TRURoTEFDInfoECF, QString &) { throw ERURoTEFDErro(QStringLiteral("porta fechada")); };
    // The handler's own message reaches the caller, and the printer fake has been shown the yes/no
    // question about the printer not answering.
    EXPECT_EQ(kv::test::MensagemDe([&] { tef->EstadoECF(); }), QStringLiteral("porta fechada"));
    EXPECT_EQ(ecf.mensagens.last(), QStringLiteral("opmYesNo: Impressora não responde.\r\nDeseja continuar ?"));
}

// A yes/no question while input is blocked brings the application forward and clears the keyboard.
// It then releases input for the answer and blocks it again, so the blocked state survives.
TEST_F(ComponenteTEF, QuestionsReleaseBlockedInputAndBringTheApplicationForward)
{
    tef->BloquearMouseTeclado(true);
    entrada->chamadas.clear();
    tef->DoExibeMsg(opmYesNo, QStringLiteral("pergunta"));
    EXPECT_EQ(entrada->chamadas,
              (QStringList{QStringLiteral("frente"), QStringLiteral("teclado"), QStringLiteral("libera"),
                           QStringLiteral("bloqueia")}));
    EXPECT_TRUE(tef->MouseTecladoBloqueado());

    bool viu = false;
    // A handler that sets tratado takes over blocking completely: the input object receives no
    // call.
    tef->OnBloqueiaMouseTeclado = [&](bool, bool &tratado) {
        viu = true;
        tratado = true;
    };
    entrada->chamadas.clear();
    tef->BloquearMouseTeclado(true);
    EXPECT_TRUE(viu);
    EXPECT_TRUE(entrada->chamadas.isEmpty());
}

// With EsperaMinimaMensagemFinal at 3 and the message shown with its flag on, removing the
// operator message sleeps on the fake clock until at least 3 seconds have passed.
TEST_F(ComponenteTEF, MessagesShownWithAMinimumTimeHoldTheNextOne)
{
    tef->EsperaMinimaMensagemFinal = 3;
    tef->DoExibeMsg(opmExibirMsgOperador, QStringLiteral("Aguarde"), true);
    const QDateTime antes = relogio.agora;
    tef->DoExibeMsg(opmRemoverMsgOperador, QString());
    EXPECT_GE(antes.secsTo(relogio.agora), 3);
    // The customer's slot was not held.
    const QDateTime depois = relogio.agora;
    // The customer message is not held back by the operator message's minimum time, so the fake
    // clock does not move.
    tef->DoExibeMsg(opmExibirMsgCliente, QStringLiteral("Cliente"));
    EXPECT_EQ(depois, relogio.agora);
}

// The test back-ends are removed and the program's own registry is run, so the list reflects the
// back-ends built in the component.
TEST_F(ComponenteTEF, NoBackEndIsMadeOfATypeNotBuiltAndTheRegistryRunsFromTheProgram)
{
    kv::test::RemoveGerenciadorTeste();
    kv::test::RemoveGerenciadorTeste(gpTefDisc);
    kv::RegistraGerenciadoresTEF();
    // A type whose back-end is taken out of the registry stands for one not built.
    kv::RegistraGerenciadorTEF(gpCliDTEF, {});
    // A fresh component, built after the registry changes, reads the registry as it is now.
    TRURoTEFD vazio;
    // Only the back-ends built in this version, in the component's order.
    QStringList tipos;
    // TEFList holds only registered types, in the component's order; gpCliDTEF, cleared above, is
    // absent.
    for (const auto &g : vazio.TEFList())
        tipos.append(NomeTipo(g->Tipo()));
    EXPECT_EQ(tipos, (QStringList{"gpPayGo", "gpPayGoWeb", "gpTefDial", "gpTefAuttar", "gpTefDisc", "gpHiperTef",
                                  "gpCliSiTef", "gpVeSPague", "gpTefGpu", "gpBanese", "gpGoodCard", "gpFoxWin", "gpPetrocard",
                                  "gpCrediShop", "gpTicketCar", "gpConvCard", "gpCappta", "gpCliSiTefModular",
                                  "gpTefDirecao",
                                  "gpTefDialScopeGetcard", "gpTefElgin"}));
    // With nothing chosen, the current back-end is the first one in the list, gpPayGo's.
    EXPECT_EQ(vazio.GPAtual(), vazio.Gerenciador(gpPayGo));
    EXPECT_EQ(kv::test::MensagemDe([&] { vazio.SetGP(gpCliDTEF); }),
              QStringLiteral("O Gerenciador Padrão gpCliDTEF ainda não está disponível nesta versão"));
    // gpNenhum needs no back-end and is accepted.
    vazio.SetGP(gpNenhum);
    EXPECT_EQ(vazio.GP(), gpNenhum);
}

} // namespace
