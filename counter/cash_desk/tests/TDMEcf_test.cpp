// The counter's fiscal-printer and TEF data module against the recording
// driver of the printer component (registered under the models the module
// chooses) and the TEF component's events: the model chosen from the
// workstation's printer type, printer failures reported to the TEF client
// as a return code, the request field of card requests, and the SiTef
// client's two question dialogs.

#include "counter/cash_desk/DialogosTEF.h"
#include "counter/cash_desk/TDMEcf.h"
#include "counter/tef/TRURoTEFDVeSPague.h"

#include "core/TRegistroWindows.h"
#include "counter/cash_desk/tests/ApoioCaixaBalcao.h"
#include "core/SqlHelpers.h"
#include "counter/tef/PastasTEF.h"
#include "counter/tef/RegistroTEF.h"
#include "counter/tef/TRURoTEFDBanese.h"
#include "counter/tef/TRURoTEFDProvedoresTXT.h"
#include "counter/tef/TRURoTEFDTicketCar.h"
#include "counter/tef/tests/ApoioTEF.h"
#include "invoicing/run/FaturamentoServidor.h"
#include "platform/db/TQuery.h"
#include "ecf/tests/ApoioComponente.h"
#include "ecf/tests/ImpressoraSimulada.h"
#include "platform/device/TRURoDevice.h"
#include "platform/ui/ModalScript.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/StdCtrls.h"

#include <QListWidget>

#include <gtest/gtest.h>

#include <QHostInfo>

#include <QScopeGuard>
#include <QTemporaryDir>

namespace {

using kv::test::DriverGravador;

// A printer that runs out of paper after a number of receipt lines.
class DriverSemPapel : public DriverGravador
{
public:
    using DriverGravador::DriverGravador;
    static inline int LinhasAteAcabar = 1000;
    void LinhaCupomVinculado(const QString &linha) override
    {
        if (LinhasAteAcabar-- <= 0)
            throw ERURoECFErro(QStringLiteral("Impressora sem papel"));
        DriverGravador::LinhaCupomVinculado(linha);
    }
};

struct Observador : IObserverECF {
    QStringList log;
    QList<bool> habilitada;
    void AtualizarBobina() override {}
    int Mensagem(const QString &, int, int) override { return 0; }
    void AdicionarLogTEF(const QString &texto) override { log << texto; }
    void HabilitarTela(bool h) override { habilitada << h; }
    void MudouEstado(TRURoECFEstado, TRURoECFEstado) override {}
    void TrazerParaFrente() override {}
};

struct ModuloECF : ::testing::Test {
    QTemporaryDir pastaTrabalho;
    Observador obs;
    void SetUp() override
    {
        // Points the module's work folder at a fresh temporary folder for each test; TearDown sets
        // it back to an empty path.
        kv::DefinePastaTrabalhoCaixa(pastaTrabalho.path());
        kv::test::RegistraDriversTeste();
        // The module's two models played by the recording printer.
        for (int modelo : {int(ecfDaruma), int(ecfBematech)})
            kv::RegistraDriverECF(modelo, [](TRURoComponent *d) { return std::make_unique<DriverSemPapel>(d); });
        // PortasQueRespondem and LinhasAteAcabar are static, so they are reset here; otherwise one
        // test's settings would carry into the next.
        DriverGravador::PortasQueRespondem.clear();
        DriverSemPapel::LinhasAteAcabar = 1000;
        // Empty port, type and speed keys give each test the defaults; the tests then write only
        // the keys they need.
        for (const char *chave : {"ecf_porta", "ecf_tipo", "ecf_velocidade"})
            GravaRegistro(QString::fromLatin1(chave), QString());
    }
    void TearDown() override
    {
        // Registers the ECF drivers again, so the paper-out override made in SetUp does not reach
        // tests outside this fixture.
        kv::RegistraDriversECF();
        kv::DefinePastaTrabalhoCaixa(QString());
    }
    // The static_cast holds because SetUp registered a DriverGravador subclass for both models the
    // module chooses.
    static DriverGravador &driver(TDMEcf &m) { return static_cast<DriverGravador &>(m.RURoECF1->Driver()); }
    // The module with its printer active and free, the driver's log emptied.
    std::unique_ptr<TDMEcf> ativo()
    {
        // Type "1" selects the second model, as the printer-type cases below show.
        GravaRegistro(QStringLiteral("ecf_tipo"), QStringLiteral("1"));
        auto m = std::make_unique<TDMEcf>();
        m->DefineObservador(&obs);
        // Espera becomes a no-op, so the module's pauses cost the tests nothing.
        m->Espera = [](int) {};
        m->AtivaECF();
        // EstadoApos gives the recorder a small state machine: the state it enters after each
        // named call. Opening a receipt goes to sale, subtotal goes to payment, cancel goes to
        // free, and a bound receipt goes to report.
        auto &e = driver(*m).EstadoApos;
        e[QStringLiteral("AbreCupom")] = estVenda;
        e[QStringLiteral("SubtotalizaCupom")] = estPagamento;
        e[QStringLiteral("CancelaCupom")] = estLivre;
        e[QStringLiteral("AbreCupomVinculado")] = estRelatorio;
        // The calls made during activation are dropped, so each test sees only the calls its own
        // steps cause.
        driver(*m).Chamadas.clear();
        return m;
    }
};

TEST_F(ModuloECF, ThePrinterModelFollowsTheWorkstationsPrinterType)
{
    const struct {
        const char *tipo;
        TRURoECFModelo modelo;
    } casos[] = {
        {"", ecfDaruma}, {"0", ecfDaruma}, {"x", ecfDaruma}, {"1", ecfBematech}, {"5", ecfBematech},
    };
    for (const auto &c : casos) {
        GravaRegistro(QStringLiteral("ecf_tipo"), QString::fromLatin1(c.tipo));
        GravaRegistro(QStringLiteral("ecf_porta"), QStringLiteral("COM3"));
        // A new module is built in each pass, because the registry is read when AtivaECF runs.
        TDMEcf m;
        m.AtivaECF();
        EXPECT_EQ(m.RURoECF1->Modelo(), c.modelo) << c.tipo;
        EXPECT_TRUE(m.RURoECF1->Ativo()) << c.tipo;
        EXPECT_EQ(m.RURoECF1->Porta(), "COM3");
        EXPECT_EQ(m.RURoECF1->Device()->Baud, 0) << "an empty speed is speed 0";
        EXPECT_EQ(m.RURoECF1->Driver().IntervaloAposComando, 10);
        // The printer's payment forms are loaded with the activation.
        EXPECT_NE(m.RURoECF1->AchaFPGDescricao(QStringLiteral("CARTAO")), nullptr);
    }
    // Only the speed changes here; the port and the type "5" are still the ones the last pass
    // wrote.
    GravaRegistro(QStringLiteral("ecf_velocidade"), QStringLiteral("115200"));
    TDMEcf m;
    m.AtivaECF();
    EXPECT_EQ(m.RURoECF1->Device()->Baud, 115200);
}

TEST_F(ModuloECF, TheFileProvidersTakeTheCountersExchangeFiles)
{
    // Every back-end of the program, the test's own put back afterwards.
    std::vector<std::pair<TRURoTEFDTipo, kv::FabricaGerenciadorTEF>> antes;
    // Saves the factory of every registered back-end before the test replaces them.
    for (TRURoTEFDTipo t : kv::OrdemGerenciadoresTEF())
        antes.emplace_back(t, kv::FabricaGerenciadorTEFDe(t));
    // The guard puts the saved factories back when the test body ends, so the set that
    // RegistraGerenciadoresTEF installs does not reach later tests.
    const auto restaura = qScopeGuard([&] {
        for (auto &[t, f] : antes)
            kv::RegistraGerenciadorTEF(t, f);
    });
    kv::RegistraGerenciadoresTEF();
    TDMEcf m;
    TRURoTEFD &tef = *m.RURoTEFD1;
    const struct {
        TRURoTEFDClass *gp;
        const char *temporario, *requisicao, *status, *resposta, *programa;
    } casos[] = {
        {tef.TEFHiper(), R"(c:\HiperTEF\req\IntPos.tmp)", R"(C:\HiperTEF\req\IntPos.001)",
         R"(C:\HiperTEF\resp\IntPos.sts)", R"(C:\HiperTEF\resp\IntPos.001)", R"(C:\HiperTEF\HiperTEF.exe)"},
        {tef.TEFAuttar(), R"(C:\Auttar_TefIP\req\intpos.tmp)", R"(C:\Auttar_TefIP\req\intpos.001)",
         R"(C:\Auttar_TefIP\resp\intpos.sts)", R"(C:\Auttar_TefIP\resp\intpos.001)",
         R"(C:\Arquivos de programas\Auttar\IntegradorTEF-IP.exe)"},
        {tef.TEFGood(), R"(C:\good\gettemp.dat)", R"(C:\good\getreq.dat)", R"(C:\good\getstat.dat)",
         R"(C:\good\getresp.dat)", R"(C:\good\GETGoodMed.exe)"},
        {tef.TEFFoxWin(), R"(C:\FwTEF\req\intpos.tmp)", R"(C:\FwTEF\req\intpos.001)",
         R"(C:\FwTEF\rsp\intpos.sts)", R"(C:\FwTEF\rsp\intpos.001)", R"(C:\FwTEF\bin\FwTEF.exe)"},
        {tef.TEFTicketCar(), R"(C:\TCS\TX\INTTCS.tmp)", R"(C:\TCS\TX\INTTCS.001)", R"(C:\TCS\RX\INTTCS.RET)",
         R"(C:\TCS\RX\INTTCS.001)", R"(C:\TCS\tcs.exe)"},
    };
    for (const auto &c : casos) {
        // Each expected path goes through kv::CaminhoTEF, the same mapping the providers' paths
        // are compared under.
        EXPECT_EQ(QStringList({c.gp->ArqTemp(), c.gp->ArqReq(), c.gp->ArqSTS(), c.gp->ArqResp(), c.gp->GPExeName()}),
                  (QStringList{kv::CaminhoTEF(c.temporario), kv::CaminhoTEF(c.requisicao), kv::CaminhoTEF(c.status),
                               kv::CaminhoTEF(c.resposta), kv::CaminhoTEF(c.programa)}))
            << c.programa;
    }
    EXPECT_EQ(tef.TEFTicketCar()->NumLoja + tef.TEFTicketCar()->NumCaixa, 0);
    EXPECT_FALSE(tef.TEFTicketCar()->AtualizaPrecos);
    // Banese has no manager program and keeps two backups.
    TRURoTEFDBanese *b = tef.TEFBanese();
    EXPECT_EQ(QStringList({b->ArqTemp(), b->ArqReq(), b->ArqSTS(), b->ArqResp(), b->ArqRespBkp(), b->ArqRespMovBkp()}),
              (QStringList{kv::CaminhoTEF(R"(C:\bcard\req\pergunta.tmp)"), kv::CaminhoTEF(R"(C:\bcard\req\pergunta.txt)"),
                           kv::CaminhoTEF(R"(C:\bcard\resp\status.txt)"), kv::CaminhoTEF(R"(C:\bcard\resp\resposta.txt)"),
                           kv::CaminhoTEF(R"(C:\bcard\resposta.txt)"),
                           kv::CaminhoTEF(R"(C:\bcard\copiamovimento.txt)")}));
    // V&SPague: the client service of this machine, without pending
    // transactions, with the service's transaction names.
    TRURoTEFDVeSPague *v = tef.TEFVeSPague();
    EXPECT_EQ(QStringList({v->EnderecoIP, v->Porta, v->TransacaoCRT, v->TransacaoCHQ, v->TransacaoCNC,
                           v->TransacaoReImpressao, v->TransacaoPendente}),
              (QStringList{QHostInfo::localHostName(), "60906", "Cartao Vender", "Cheque Consultar",
                           "Administracao Cancelar", "Administracao Reimprimir", "Administracao Pendente"}));
    EXPECT_FALSE(v->TemPendencias);
}

TEST(CartaoTEF, OnlyCreditAndDebitCardsAreCards)
{
    // Only the exact upper-case codes count as cards. Lower case and a trailing space are refused,
    // so there is no trimming and no case folding.
    for (const char *sim : {"CCR", "CDB"})
        EXPECT_TRUE(EhCartao(QString::fromLatin1(sim))) << sim;
    for (const char *nao : {"CH", "DIN", "", "ccr", "CCR "})
        EXPECT_FALSE(EhCartao(QString::fromLatin1(nao))) << nao;
}

TEST_F(ModuloECF, APrinterFailureDuringATEFCommandIsAReturnCodeAndALogLine)
{
    auto m = ativo();
    TRURoTEFD &tef = *m->RURoTEFD1;
    // ret starts at -1, so each check proves that the handler wrote the return code itself.
    int ret = -1;
    // Through the component's own events, as the TEF client raises them.
    tef.OnComandaECF(opeSubTotalizaCupom, nullptr, ret);
    EXPECT_EQ(ret, 1);
    EXPECT_EQ(driver(*m).Chamadas.last(), "SubtotalizaCupom(0|Kelvora)");
    // Falhas makes the recorder fail the named call. The handler turns that failure into a return
    // code of 0 and a log line instead of letting it propagate.
    driver(*m).Falhas << QStringLiteral("FechaCupom");
    ret = -1;
    EXPECT_NO_THROW(tef.OnComandaECF(opeFechaCupom, nullptr, ret));
    EXPECT_EQ(ret, 0);
    EXPECT_TRUE(obs.log.contains("ComandaECF: opeFechaCupom"));
    EXPECT_TRUE(obs.log.last().contains("FechaCupom falhou")) << obs.log.last().toStdString();

    // Paper out halfway through the card receipt.
    tef.OnComandaECFAbreVinculado(QStringLiteral("1234"), QStringLiteral("02"), kv::test::dec("10.5"), ret);
    EXPECT_EQ(ret, 1);
    EXPECT_TRUE(obs.log.contains("RURoTEFD1ComandaECFAbreVinculado, COO:1234 IndiceECF: 02 Valor: 10,50"));
    // With the counter at 2, the post-decrement lets lines L1 and L2 through (2→1, 1→0). L3 sees 0
    // and throws, so exactly two receipt lines are recorded and L4 is never attempted.
    DriverSemPapel::LinhasAteAcabar = 2;
    ret = -1;
    EXPECT_NO_THROW(tef.OnComandaECFImprimeVia(trVinculado, 1, {"L1", "L2", "L3", "L4"}, ret));
    EXPECT_EQ(ret, 0);
    EXPECT_EQ(driver(*m).Chamadas.filter("LinhaCupomVinculado").size(), 2);
    EXPECT_TRUE(obs.log.contains("RURoTEFD1ComandaECFImprimeVia, Tipo: trVinculado Via: 1"));
    EXPECT_TRUE(obs.log.last().contains("sem papel")) << obs.log.last().toStdString();
}

TEST_F(ModuloECF, TEFQuestionsAreAnsweredFromThePrinterState)
{
    auto m = ativo();
    QString r;
    // A free printer is answered as "L", a payment state as "P" and a state that requires a Z
    // reduction as "O".
    m->RURoTEFD1->OnInfoECF(ineEstadoECF, r);
    EXPECT_EQ(r, "L");
    driver(*m).estado = estPagamento;
    driver(*m).subtotal = kv::test::dec("100");
    driver(*m).totalPago = kv::test::dec("30.5");
    m->RURoTEFD1->OnInfoECF(ineEstadoECF, r);
    EXPECT_EQ(r, "P");
    m->RURoTEFD1->OnInfoECF(ineSubTotal, r);
    // Worked example: with a subtotal of 100 and 30.5 already paid, the subtotal answer is 100 −
    // 30.5 = 69.5, while the total-to-pay answer stays "0".
    EXPECT_EQ(kv::Decimal::fromString(r), kv::test::dec("69.5"));
    m->RURoTEFD1->OnInfoECF(ineTotalAPagar, r);
    EXPECT_EQ(r, "0");
    driver(*m).estado = estRequerZ;
    m->RURoTEFD1->OnInfoECF(ineEstadoECF, r);
    EXPECT_EQ(r, "O");
}

TEST_F(ModuloECF, CardRequestsCarryTheAcquirersTestFieldAndTheSendIsLogged)
{
    auto m = ativo();
    for (const char *header : {"CRT", "ADM"}) {
        TRURoTEFDReq req;
        req.SetHeader(QString::fromLatin1(header));
        req.SetID(7);
        // Only the "CRT" header gets field 777-777 with the acquirer's test text. For "ADM" the
        // field is absent or blank, and both sends are logged with their header and ID.
        m->RURoTEFD1->OnAntesFinalizarRequisicao(&req);
        TRURoInformacao *campo = req.Conteudo.LeInformacao(777, 777);
        EXPECT_EQ(campo ? campo->AsString().trimmed() : QString(),
                  QString::fromLatin1(header == QByteArray("CRT") ? "TESTE REDECARD" : ""))
            << header;
        EXPECT_EQ(obs.log.last(), QStringLiteral("Enviando: %1 ID: 7").arg(QString::fromLatin1(header)));
    }
    // A request state change clears the operator's cancel of the wait.
    m->CancelarEspera = true;
    bool interromper = false;
    m->RURoTEFD1->OnAguardaResp(QStringLiteral("intpos.001"), 5, interromper);
    EXPECT_TRUE(interromper);
    m->RURoTEFD1->OnMudaEstadoReq(reqAguardandoResposta);
    EXPECT_EQ(obs.log.last(), "reqAguardandoResposta");
    m->RURoTEFD1->OnAguardaResp(QStringLiteral("intpos.001"), 5, interromper);
    EXPECT_FALSE(interromper);
    bool tratado = true;
    // Blocking the keyboard disables the screen once through the observer, logs "SIM" and leaves
    // tratado false.
    m->RURoTEFD1->OnBloqueiaMouseTeclado(true, tratado);
    EXPECT_FALSE(tratado);
    EXPECT_EQ(obs.habilitada, QList<bool>{false});
    EXPECT_EQ(obs.log.last(), "BloqueiaMouseTeclado = SIM");
}

TEST_F(ModuloECF, CancellingATransactionBringsThePrinterBackByItsState)
{
    auto m = ativo();
    const struct {
        TRURoECFEstado estado;
        const char *chamada;
    } casos[] = {
        {estVenda, "CancelaCupom(0)"}, {estPagamento, "CancelaCupom(0)"}, {estRelatorio, "FechaRelatorio"},
    };
    for (const auto &c : casos) {
        driver(*m).estado = c.estado;
        driver(*m).Chamadas.clear();
        m->RURoTEFD1->OnAntesCancelarTransacao(nullptr);
        EXPECT_TRUE(driver(*m).Chamadas.contains(QString::fromLatin1(c.chamada))) << c.chamada;
    }
    // A free printer gets no call at all when a transaction is cancelled.
    driver(*m).estado = estLivre;
    driver(*m).Chamadas.clear();
    m->RURoTEFD1->OnAntesCancelarTransacao(nullptr);
    EXPECT_TRUE(driver(*m).Chamadas.isEmpty()) << driver(*m).Chamadas.join(u',').toStdString();
}

// An invoiced counter order of collection type CARTAO on a printer that
// keeps its documents; the SiTef client played by the exchange-file
// back-end of the TEF tests and its manager stand-in, answering in the
// component's pauses.
TEST(DialogosTEF, TheFieldQuestionKeepsItsMinimumLengthAndNumberRules)
{
    {
        // The script fills the field dialog with three characters and presses OK, answers the
        // minimum-length warning with OK, then finds the same dialog still visible and types four
        // characters.
        kv::ModalScript script;
        script.with<TForm5>([](TForm5 &f) {
                  f.Edit1->SetText(QStringLiteral("123"));
                  f.bbOk->click();
              })
            .press(QStringLiteral("&OK"))
            .with<TForm5>([](TForm5 &f) {
                EXPECT_TRUE(f.isVisible());
                f.Edit1->SetText(QStringLiteral("1234"));
                f.bbOk->click();
            });
        QString resposta;
        bool digitado = false, voltar = true;
        // Minimum length 4 and maximum length 8 on a string field, so "123" is refused and "1234"
        // is accepted.
        TForm5::Pergunta(nullptr, QStringLiteral("Senha"), 4, 8, 0, tcString, resposta, digitado, voltar);
        // Showing index 1 is the warning raised by the short answer, after the field dialog
        // itself.
        ASSERT_GE(script.shown().size(), 2u);
        EXPECT_TRUE(script.shown()[1].text.endsWith("O Tamanho Mínimo para este campo e: 4"))
            << script.shown()[1].text.toStdString();
        EXPECT_EQ(resposta, "1234");
        EXPECT_TRUE(digitado);
        EXPECT_FALSE(voltar);
    }
    {
        kv::ModalScript script;
        script.with<TForm5>([](TForm5 &f) {
            // A decimal field opens with "0,00" when no answer is given.
            EXPECT_EQ(f.Edit1->Text(), "0,00");
            for (QChar c : {QChar(u'a'), QChar(u'5'), QChar(u','), QChar(u'-')}) {
                QChar k = c;
                f.Edit1KeyPress(f.Edit1, k);
                // The key handler clears letters and '-' to QChar(0), and lets digits and the
                // comma through unchanged.
                EXPECT_EQ(k, c.isLetter() || c == u'-' ? QChar(0) : c) << c.toLatin1();
            }
            // Reiniciar sets voltar true and digitado false, and leaves the caller's resposta as
            // it was.
            f.bbReiniciar->click();
        });
        QString resposta = QStringLiteral("antes");
        bool digitado = true, voltar = false;
        TForm5::Pergunta(nullptr, QStringLiteral("Valor"), 0, 0, 0, tcDouble, resposta, digitado, voltar);
        EXPECT_TRUE(voltar);
        EXPECT_FALSE(digitado);
        EXPECT_EQ(resposta, "antes");
    }
    // The maximum length stops typing.
    TForm5 f;
    // With the text already at TamanhoMaximo, the next key is cleared to QChar(0) and nothing more
    // is typed.
    f.TamanhoMaximo = 3;
    f.Edit1->SetText(QStringLiteral("abc"));
    QChar k = u'd';
    f.Edit1KeyPress(f.Edit1, k);
    EXPECT_EQ(k, QChar(0));
}

TEST(DialogosTEF, TheMenuHandsBackTheChosenOptionOrTheWayBack)
{
    int item = -1;
    bool voltar = true;
    {
        kv::ModalScript script;
        script.with<TForm4>([](TForm4 &f) {
            // The menu opens with its first row selected.
            EXPECT_EQ(f.ListBox1->currentRow(), 0);
            f.ListBox1->setCurrentRow(2);
            f.bbOk->click();
        });
        // Row 2 chosen and OK pressed gives item 2 and voltar false.
        TForm4::Pergunta(nullptr, QStringLiteral("Forma"), {"A vista", "Parcelado", "Pre-datado"}, item, voltar);
    }
    EXPECT_EQ(item, 2);
    EXPECT_FALSE(voltar);
    kv::ModalScript script;
    // Cancelar leaves item and voltar as the first question set them: 2 and false.
    script.press(QStringLiteral("&Cancelar"));
    TForm4::Pergunta(nullptr, QStringLiteral("Forma"), {"A vista"}, item, voltar);
    EXPECT_EQ(item, 2);
    EXPECT_FALSE(voltar);
}

} // namespace
