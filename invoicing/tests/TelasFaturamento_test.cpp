// The invoicing screens of a loading and of selected orders, headless on the
// database: their checks and questions, the server's refusals listed, a
// failing order rolling the whole run back, the loadings made per order,
// the NF-e transmitter started with the dispatcher's command line (and not
// while it runs), the delivery list, and two workstations at once (the
// second one is this test program started again in a mode of its own).

#include "invoicing/run/FaturamentoServidor.h"
#include "invoicing/screens/TFormFat.h"
#include "invoicing/screens/TFormFatPed.h"

#include "core/GanchosImpressao.h"
#include "core/PastaPrograma.h"
#include "core/RotinasDesktop.h"
#include "core/SqlHelpers.h"
#include "core/TFormL2.h"
#include "invoicing/tests/ApoioFaturamento.h"
#include "platform/db/TField.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/DBGrids.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/ModalScript.h"
#include "platform/ui/StdCtrls.h"
#include "platform/ui/tests/UiTestSupport.h"
#include "shell/ExecutaPrograma.h"
#include "tests/support/CargaStatusPedido.h"
#include "tests/support/LockWait.h"
#include "tests/support/QtPrinters.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <thread>

namespace {

// Holds the mode the second workstation runs in, "carregamento" or "pedidos"; when it is empty the
// Fatura case skips itself, so a normal run of the binary never invoices from there.
const char *const kEstacao = "KV_TELAS_FATURAMENTO_ESTACAO";
// Holds the connection string the second workstation opens; iniciaEstacao appends an
// application_name so that process's connection can be told apart from this one's.
const char *const kBancoEstacao = "KV_TELAS_FATURAMENTO_BANCO";
const char *const kTransmissor = "kelvora-nfe";

// A loading of company 10 with its vehicle, driver and carrier; the
// company's invoices are NF-e, its default freight is FOB and it puts each
// order invoiced by order on a loading of its own.
const char *const kCarregamento = R"(
update conf set conf_tipo_frete_padrao = 1, conf_usa_nfe = 'S', confcarregpvsta = 'A' where confempparcod = 10;
insert into par (parcod, pardes, parsit) values (77, 'JOAO MOTORISTA', 'A'), (88, 'TRANSPORTES RAPIDOS', 'A');
insert into mot (motparcod) values (77);
insert into forn (forparcod, fortforcod) values (88, 'TR');
insert into vei (veicod, veides, veiativo, veimotcod) values (3, 'CAMINHAO', 'A', 77);
insert into car (carcod, carempparcod, carnum, carsta, carveicod, carmotparcod, cartranspparcod, carcadhorario)
  values (5, 10, 1, 'MT', 3, 77, 88, '2024-05-01 08:00');
)";

// The third order's invoicing answers as a refusal, the others go through.
const char *const kFalhaNo702 = R"(
alter function f_realizar_faturamento(integer, integer, integer, integer, timestamp, timestamp, integer, integer, integer)
  rename to tst_realizar;
create function f_realizar_faturamento(p1 integer, p2 integer, p3 integer, p4 integer, p5 timestamp, p6 timestamp,
                                       p7 integer, p8 integer, p9 integer)
returns table(frfnfcod integer, frfnfnum integer, frfnfserie text, frfmens text) language plpgsql as $$
begin
  if p3 = 702 then
    return query select 0, 0, ''::text, 'Falha simulada'::text;
    return;
  end if;
  return query select * from tst_realizar(p1, p2, p3, p4, p5, p6, p7, p8, p9);
end $$;
)";

// The connection data the sibling programs get, read once per process.
void dadosConexao(TDatabase &banco, const QString &pasta)
{
    // The file goes into the given folder and ODBCINI is pointed at it, so each process reads its
    // own copy. If the open fails nothing is written, but the variable and the alias are still
    // set. The server, user, password and database written here come back in comandoTransmissor's
    // expected command line.
    const QString ini = pasta + QStringLiteral("/odbc.ini");
    QFile f(ini);
    if (f.open(QIODevice::WriteOnly))
        f.write("[KelvoraFaturamento]\nDatabase=kelvora_db\nServername=srv01\nUID=operador\nPassword=s3nha\n");
    f.close();
    qputenv("ODBCINI", ini.toUtf8());
    banco.AliasName = QStringLiteral("KelvoraFaturamento");
}

// Each test gets fresh orders from pedido or tresPedidos, opens one screen through abreFat or
// abreFatPed, and checks the database, the captured process starts and the captured reports.
struct TelasFaturamento : ::testing::Test, kv::test::BancoFaturamento {
    // Used both as the program folder and as the folder for odbc.ini; it is removed when the
    // fixture ends.
    QTemporaryDir pasta;
    // One entry per process start the code asks for, holding the path followed by the arguments.
    // The hook records it and starts nothing.
    std::vector<QStringList> partidas;
    // One entry per report request, written as "report|parameters".
    QStringList impressoes;
    // A separate connection that holds locks against the screens and the second workstation while
    // they run.
    TDatabase portao;

    // The hooks are installed before any form exists, so no screen can start a real process or
    // open the print manager.
    TelasFaturamento() : kv::test::BancoFaturamento(QString::fromLatin1(kCarregamento))
    {
        LoginUsuario = QStringLiteral("ana");
        dadosConexao(db, pasta.path());
        kv::DefinePastaPrograma(pasta.path());
        kv::IniciaProcessoHook = [this](const QString &caminho, const QStringList &argumentos) {
            partidas.push_back(QStringList{caminho} + argumentos);
        };
        kv::MostraGerenciadorImpressao = [this](const QString &relatorio, const QString &parametros) {
            impressoes << relatorio + QLatin1Char('|') + parametros;
        };
        // Uses the same connection info as tdb, so its locks and transactions act on the rows the
        // screens read.
        portao.SetConnectionString(tdb.conninfo());
        portao.Open();
    }
    // The forms are deleted before the hooks are cleared. Clearing the program folder keeps later
    // tests from resolving programs in this fixture's temporary folder, which is about to be
    // removed.
    ~TelasFaturamento() override
    {
        delete FormFat;
        delete FormFatPed;
        kv::IniciaProcessoHook = {};
        kv::MostraGerenciadorImpressao = nullptr;
        kv::DefinePastaPrograma(QString());
    }
    // An approved order of one box of ARROZ for the customer, in
    // separation, on the loading (0: on none).
    void pedido(int codigo, int cliente, int carregamento = 5)
    {
        // One box at 60 per order, which is why one ticked order shows 60,00 in the status bar and
        // three show 180,00.
        kv::test::Pedido(tdb, codigo, cliente, 211, "MP");
        kv::test::Item(tdb, codigo, 1, 101, "1", "60");
        // A loading code of 0 writes null into pvcarcod, which is what the order screen's listing
        // asks for.
        tdb.exec(QStringLiteral("update pv set pvsit = 'APROVADO', pvbloq = 'N', pvvt = pvvtate, pvcarcod = %1 where "
                                "pvcod = %2")
                     .arg(carregamento > 0 ? QString::number(carregamento) : QStringLiteral("null"))
                     .arg(codigo));
    }
    // Orders 700, 701 and 702 go to customers 50, 51 and 52. Order 702 is the one kFalhaNo702
    // makes the server refuse.
    void tresPedidos(int carregamento = 5)
    {
        pedido(700, 50, carregamento);
        pedido(701, 51, carregamento);
        pedido(702, 52, carregamento);
    }
    // Opens the form shown and active and loads loading 5 directly, without going through the
    // search dialog.
    TFormFat *abreFat()
    {
        FormFat = new TFormFat();
        kv::test::showActive(FormFat);
        FormFat->AbreCarregamento(5);
        return FormFat;
    }
    // With CBQDataAb unchecked the listing is limited to PVDti..PVDtf (see the selection case), so
    // checking it first lists the orders whatever their dates.
    TFormFatPed *abreFatPed()
    {
        FormFatPed = new TFormFatPed();
        kv::test::showActive(FormFatPed);
        FormFatPed->CBQDataAb->SetChecked(true);
        FormFatPed->bbImprimirClick(nullptr);
        return FormFatPed;
    }
    // Ticks the listed orders given, in the list's order.
    static void marca(TFormFatPed *f, std::initializer_list<int> pedidos)
    {
        // A double click toggles the tick of the grid's current row, so the loop has to move QPv
        // onto each wanted order first. The break keeps a row from being toggled twice when its
        // code is given twice.
        for (f->QPv.First(); !f->QPv.Eof(); f->QPv.Next())
            for (const int p : pedidos)
                if (f->QPv.FieldByName("pvcod")->AsInteger() == p) {
                    f->DBGrid1DblClick(nullptr);
                    break;
                }
    }
    // Empty lines are skipped, so a trailing newline adds no empty entry.
    QStringList linhasMemo(const TMemo *memo) const { return memo->Text().split('\n', Qt::SkipEmptyParts); }
    // The other workstation, in the mode given; it stops at the gate.
    void iniciaEstacao(QProcess &estacao, const char *modo) const
    {
        // The second workstation is started with only the TelasFaturamentoEstacao cases. It gets
        // its mode and connection through the environment, and its output is forwarded into this
        // run's output.
        QProcessEnvironment ambiente = QProcessEnvironment::systemEnvironment();
        ambiente.insert(QString::fromLatin1(kEstacao), QString::fromLatin1(modo));
        ambiente.insert(QString::fromLatin1(kBancoEstacao),
                        tdb.conninfo() + QStringLiteral(" application_name=kv-estacao"));
        estacao.setProcessEnvironment(ambiente);
        estacao.setProcessChannelMode(QProcess::ForwardedChannels);
        estacao.start(QCoreApplication::applicationFilePath(),
                      {QStringLiteral("--gtest_filter=TelasFaturamentoEstacao.*")});
    }
    // The expected start: the resolved program path, then the connection fields from dadosConexao
    // and port 5432, then company 10, user 101 and the login.
    QStringList comandoTransmissor() const
    {
        return {kv::CaminhoPrograma(QString::fromLatin1(kTransmissor)), "srv01", "5432", "operador", "s3nha",
                "kelvora_db", "10", "101", "ana"};
    }
};

// --- the loading invoicing screen ---------------------------------------------

TEST_F(TelasFaturamento, TheSearchOffersTheCompanysOpenLoadingsReleasedByTheBlindCheck)
{
    // Blind check is turned on and loading 5 is released. The added loadings cover each case the
    // search must leave out: status FT (6), status EX (7), another company (8) and not released
    // (9). Loading 10, status MP and released, must be offered.
    tdb.exec("update conf set conf_usa_conf_cega = 'S' where confempparcod = 10;"
             "update car set car_conf_cega_liberado = 'S';"
             "insert into car (carcod, carempparcod, carsta, car_conf_cega_liberado) values (6, 10, 'FT', 'S'), "
             "(7, 10, 'EX', 'S'), (8, 11, 'MT', 'S'), (9, 10, 'MT', 'N'), (10, 10, 'MP', 'S')");
    FormFat = new TFormFat();
    kv::test::showActive(FormFat);
    // Invoicing stays disabled until a loading is chosen.
    EXPECT_FALSE(FormFat->tbFaturar->isEnabled());
    QStringList oferecidos;
    kv::ModalScript script;
    // The lambda runs when the search dialog opens. It collects every offered code, then moves to
    // loading 5 and presses Return to pick it.
    script.with<TFormL2>([&](TFormL2 &busca) {
        for (busca.QueryLoc.First(); !busca.QueryLoc.Eof(); busca.QueryLoc.Next())
            oferecidos << busca.QueryLoc.FieldByName("carcod")->AsString();
        ASSERT_TRUE(busca.QueryLoc.Locate(QStringLiteral("carcod"), 5));
        kv::test::key(Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"), busca.DBGridB);
    });
    FormFat->tbNovoClick(nullptr);
    // The codes are sorted as strings, so "10" comes before "5".
    oferecidos.sort();
    EXPECT_EQ(oferecidos, (QStringList{"10", "5"}));
    EXPECT_TRUE(FormFat->Editando());
    EXPECT_TRUE(FormFat->tbFaturar->isEnabled());
    EXPECT_FALSE(FormFat->tbNovo->isEnabled());
    EXPECT_EQ(FormFat->Carregamento(), 5);
    // These descriptions come from loading 5's vehicle, driver and carrier.
    EXPECT_EQ(FormFat->EditVDes->Text() + '/' + FormFat->EditMDes->Text() + '/' + FormFat->EditTDes->Text(),
              "CAMINHAO/JOAO MOTORISTA/TRANSPORTES RAPIDOS");
}

TEST_F(TelasFaturamento, TheDatesAreCheckedAgainstTheServersDayAndARefusalWritesNothing)
{
    tresPedidos();
    // Orders the server refuses: a run that passes the dates lists them and
    // writes nothing either.
    tdb.exec(KV_CARGA_STATUS "update pv set pvsta = 'AP'");
    TFormFat *f = abreFat();
    // Uses the server's date rather than the local clock, so the day limits follow the database.
    const QDate hoje = DataHoraServidor().date();
    // Each case gives the issue and exit dates as days from today, the exit time, and the expected
    // refusal text, or null when the dates pass. For example, exit five days after issue passes at
    // 00:01 but six days is refused even at 23:59, so only whole days count.
    const struct {
        int emissao, saida;
        QTime hora;
        const char *recusa;
    } casos[] = {
        {0, 5, QTime(0, 1), nullptr},
        {0, 6, QTime(23, 59), "A data de Saída não pode ser cinco dias a mais do que data de Emissão."},
        {-1, 0, QTime(0, 0), nullptr},
        {-2, 0, QTime(23, 59), "A data de emissão não pode ser anterior à data de ontem."},
        {0, -1, QTime(12, 0), "A data de saída não pode ser anterior à data atual."},
        {1, 0, QTime(12, 0), "A data de Saída não pode ser anterior à data de Emissão."},
    };
    // One snapshot taken before all cases, compared after each case, so no case may write
    // anything.
    const QString antes = escrito();
    for (const auto &c : casos) {
        SCOPED_TRACE(QStringLiteral("emissão %1, saída %2, %3")
                         .arg(c.emissao)
                         .arg(c.saida)
                         .arg(c.hora.toString())
                         .toStdString());
        // The loading is reopened each time because a run the dates pass ends the edit.
        f->AbreCarregamento(5);
        f->DEmi->SetDate(hoje.addDays(c.emissao));
        f->DSaida->SetDate(hoje.addDays(c.saida));
        f->HSaida->SetTime(c.hora);
        kv::ModalScript script;
        // Only a refusal shows a dialog. A case that passes the dates must show none.
        if (c.recusa)
            script.press("&OK");
        f->tbFaturarClick(nullptr);
        if (c.recusa) {
            ASSERT_EQ(script.shown().size(), 1u);
            EXPECT_EQ(script.shown()[0].flags, 4);
            // section drops the dialog text's first line and compares from the second line on.
            EXPECT_EQ(script.shown()[0].text.section('\n', 1), QString::fromUtf8(c.recusa));
            EXPECT_TRUE(f->Editando());
        } else {
            EXPECT_TRUE(script.shown().empty());
            // The dates passed, so the server was reached and refused the AP orders. Its reasons
            // list order 700 first.
            EXPECT_EQ(linhasMemo(f->MemoMensagem).value(0),
                      "Pedido 700 na situação AP: só se faturam pedidos aprovados (AA), em separação (MP) ou "
                      "finalizados (FN).");
        }
        EXPECT_EQ(escrito(), antes);
    }
    // Nothing was invoiced in any case, so the transmitter was never asked to start.
    EXPECT_TRUE(partidas.empty());
}

TEST_F(TelasFaturamento, OneOrderTheServerRefusesInvoicesNothingAndListsItsReasons)
{
    tresPedidos();
    // Only order 701 is blocked, but none of the three may be invoiced.
    tdb.exec("update pv set pvbloq = 'S' where pvcod = 701");
    TFormFat *f = abreFat();
    const QString antes = escrito();
    kv::ModalScript script;
    f->tbFaturarClick(nullptr);
    EXPECT_TRUE(script.shown().empty());
    // The memo shows only the server's reasons, not a line per order, and the edit ends even
    // though nothing was written.
    EXPECT_EQ(linhasMemo(f->MemoMensagem), QStringList{"Pedido 701 bloqueado."});
    EXPECT_EQ(escrito(), antes);
    EXPECT_FALSE(f->Editando());
    EXPECT_TRUE(partidas.empty());
}

TEST_F(TelasFaturamento, AFailingOrderRollsTheRunBackAndTheCorrectedRunInvoicesTheLoadingAndStartsTheTransmitter)
{
    tresPedidos();
    // Renames the real function and puts a wrapper in its place that returns zero codes and a
    // message for order 702.
    tdb.exec(QString::fromLatin1(kFalhaNo702));
    TFormFat *f = abreFat();
    const QString antes = escrito();
    {
        kv::ModalScript script;
        script.press("&OK");
        // Orders 700 and 701 go through inside the same run before 702 fails, so the failure must
        // undo them.
        f->tbFaturarClick(nullptr);
        ASSERT_EQ(script.shown().size(), 1u);
        EXPECT_EQ(script.shown()[0].flags, 4);
        EXPECT_EQ(script.shown()[0].text.section('\n', 1), "Erro no Faturamento do Pedido: 702 - Falha simulada");
    }
    // The first two invoices went with the run; the screen waits to run again.
    EXPECT_EQ(escrito(), antes);
    // The loading keeps its status MT.
    EXPECT_EQ(valor("select carsta from car"), "MT");
    EXPECT_TRUE(f->Editando());
    EXPECT_EQ(f->PageControl1->ActivePageIndex(), 1);
    EXPECT_EQ(linhasMemo(f->MemoMensagem).last(), "Erro no Faturamento do Pedido: 702 - Falha simulada");
    EXPECT_TRUE(partidas.empty());

    // Drops the wrapper and gives the real function its name back, so the next run can invoice all
    // three orders.
    tdb.exec("drop function f_realizar_faturamento(integer, integer, integer, integer, timestamp, timestamp, integer, "
             "integer, integer);"
             "alter function tst_realizar(integer, integer, integer, integer, timestamp, timestamp, integer, integer, "
             "integer) rename to f_realizar_faturamento");
    kv::ModalScript script;
    f->tbFaturarClick(nullptr);
    EXPECT_TRUE(script.shown().empty());
    // The numbers start again at 101, so the invoices that were rolled back used up no number.
    EXPECT_EQ(linhasMemo(f->MemoMensagem),
              (QStringList{"Nota Fiscal: 101 - Pedido 700 faturado.", "Nota Fiscal: 102 - Pedido 701 faturado.",
                           "Nota Fiscal: 103 - Pedido 702 faturado."}));
    // Every invoice carries loading 5, carrier 88, vehicle 3, driver 77 and freight 'F'.
    EXPECT_EQ(valor("select string_agg(nfnum || ':' || nfpvcarcod || ':' || nftranspcod || ':' || nfveicod || ':' || "
                    "nfmotcod || ':' || nftf, ',' order by nfnum) from nf"),
              "101:5:88:3:77:F,102:5:88:3:77:F,103:5:88:3:77:F");
    EXPECT_EQ(valor("select string_agg(pvsta, ',' order by pvcod) from pv"), "FT,FT,FT");
    // The loading, its freight, and its single history row in cars all show the invoiced status.
    EXPECT_EQ(valor("select carsta || ' ' || cartf || ' ' || (select string_agg(carscarsta, ',') from cars) from car"),
              "FT F FT");
    // One nfe row per invoice.
    EXPECT_EQ(linhas("nfe"), 3);
    EXPECT_FALSE(f->Editando());
    // Once, with the dispatcher's command line, which ends in one blank.
    EXPECT_EQ(partidas, std::vector<QStringList>{comandoTransmissor()});
    // The dispatcher's stored command line is the same arguments joined by blanks, with one blank
    // at the end.
    EXPECT_EQ(kv::LinhaComandoPrograma(QString::fromLatin1(kTransmissor)), comandoTransmissor().join(' ') + ' ');

    // The invoiced loading's delivery list.
    f->tbImprRomaneioClick(nullptr);
    // The delivery list is requested once, as report ROMANEIO with the loading code as its
    // parameter.
    EXPECT_EQ(impressoes, QStringList{"ROMANEIO|P_CARCOD=5"});
}

TEST_F(TelasFaturamento, AnOrderWithAnIndexIsFollowedByItsIndexOrder)
{
    pedido(700, 50);
    // Gives order 700 an index, so the run makes an extra order that refers back to it.
    tdb.exec("update pv set pvopnfcod = 212, pvindice = 2");
    TFormFat *f = abreFat();
    kv::ModalScript script;
    f->tbFaturarClick(nullptr);
    EXPECT_TRUE(script.shown().empty());
    // The extra order's code is read from pvrefpvcod because it is only known after the run.
    const QString indice = valor("select pvcod from pv where pvrefpvcod = 700");
    EXPECT_EQ(linhasMemo(f->MemoMensagem),
              (QStringList{"Nota Fiscal: 101 - Pedido 700 faturado.",
                           "Nota Fiscal: 102 - Pedido " + indice + " faturado."}));
    // Both the original order and its index order are invoiced and placed on loading 5.
    EXPECT_EQ(valor("select string_agg(pvsta || ':' || pvcarcod, ',' order by pvcod) from pv"), "FT:5,FT:5");
}

TEST_F(TelasFaturamento, TheTransmitterIsNotStartedAgainWhileItRuns)
{
    // A copy of /bin/sleep under the transmitter's name, kept in the program folder, runs as a
    // process with that name for 60 seconds.
    const QString programa = pasta.filePath(QString::fromLatin1(kTransmissor));
    ASSERT_TRUE(QFile::copy(QStringLiteral("/bin/sleep"), programa));
    QFile::setPermissions(programa, QFile::permissions(programa) | QFileDevice::ExeOwner);
    QProcess rodando;
    rodando.start(programa, {QStringLiteral("60")});
    ASSERT_TRUE(rodando.waitForStarted());
    const auto limite = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!ProcessoEmExecucao(QString::fromLatin1(kTransmissor)) && std::chrono::steady_clock::now() < limite)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    pedido(700, 50);
    TFormFat *f = abreFat();
    kv::ModalScript script;
    f->tbFaturarClick(nullptr);
    // The invoice is still written while the transmitter is already running; only the start is
    // skipped.
    EXPECT_EQ(linhas("nf"), 1);
    EXPECT_TRUE(partidas.empty());
    rodando.kill();
    rodando.waitForFinished();
    EXPECT_TRUE(kv::IniciaTransmissorNFe());
    EXPECT_EQ(partidas, std::vector<QStringList>{comandoTransmissor()});
}

TEST_F(TelasFaturamento, TheChecksBeforeTheRunRefuseWithTheirMessagesAndWriteNothing)
{
    tresPedidos();
    // A bank slip of a collection type without a bank; a customer with an
    // overdue document.
    tdb.exec("update tc set tcban = null where tccod = 3; update pv set pvtccod = 3 where pvcod = 701;"
             "insert into doc (docempparcod, doccod, docdevparcod, docsta, docdvenc) values (10, 1, 52, 'LA', "
             "'2020-01-01')");
    TFormFat *f = abreFat();
    const QString antes = escrito();
    // Runs invoicing with the given answers pressed in order, and returns each dialog's text from
    // its second line on.
    const auto faturaRespondendo = [&](std::initializer_list<const char *> respostas) {
        kv::ModalScript script;
        for (const char *r : respostas)
            script.press(QString::fromUtf8(r));
        f->tbFaturarClick(nullptr);
        QStringList textos;
        for (const kv::ShownDialog &d : script.shown())
            textos << d.text.section('\n', 1);
        return textos;
    };
    // The check for a collection type without a bank comes before any question.
    EXPECT_EQ(faturaRespondendo({"&OK"}),
              QStringList{"Selecione uma cobrança boleto vinculada à um banco para os possíveís boletos genéricos."});
    // Typing type 2 gets past the bank check. Clearing the carrier brings up the carrier question.
    f->EditBol->SetText(QStringLiteral("2"));
    f->EditT->Clear();
    // Answering Não to the carrier question ends with a message and no run.
    EXPECT_EQ(faturaRespondendo({"&Não", "&OK"}),
              (QStringList{"Esse faturamento não tem uma transportadora, deseja continuar mesmo assim?",
                           "Informe a transportadora para continuar."}));
    // After Sim to the carrier, the overdue question follows. Não to that aborts with a final
    // dialog.
    EXPECT_EQ(faturaRespondendo({"&Sim", "&Não", "&OK"}),
              (QStringList{"Esse faturamento não tem uma transportadora, deseja continuar mesmo assim?",
                           "O carregamento: 5 possui clientes com títulos em atraso, deseja continuar?",
                           "Operation aborted"}));
    EXPECT_EQ(escrito(), antes);
    EXPECT_TRUE(f->Editando());

    // Without a carrier the run goes on with 0; the bank-slip type typed
    // replaces the order's.
    tdb.exec("update tc set tc_per_alt_fat = 'S' where tccod = 3");
    // Both questions, carrier and overdue, are answered Sim, and no other dialog appears.
    EXPECT_EQ(faturaRespondendo({"&Sim", "&Sim"}).size(), 2);
    EXPECT_EQ(valor("select string_agg(nftranspcod || ':' || nftccod, ',' order by nfnum) from nf"), "0:1,0:2,0:1");
}

TEST_F(TelasFaturamento, TheDeliveryListNeedsALoadingAndClosingAsksToInvoiceFirst)
{
    pedido(700, 50);
    // The form is opened without any loading.
    FormFat = new TFormFat();
    kv::test::showActive(FormFat);
    {
        kv::ModalScript script;
        script.press("&OK");
        // Without a loading the delivery list is refused and no report is requested.
        FormFat->tbImprRomaneioClick(nullptr);
        ASSERT_EQ(script.shown().size(), 1u);
        EXPECT_EQ(script.shown()[0].text.section('\n', 1), "Fature o carregamento.");
        EXPECT_TRUE(impressoes.empty());
    }
    FormFat->AbreCarregamento(5);
    // The codes of loading 5's vehicle, driver and carrier fill the edits.
    EXPECT_EQ(FormFat->EditV->Text() + ' ' + FormFat->EditM->Text() + ' ' + FormFat->EditT->Text(), "3 77 88");
    EXPECT_EQ(FormFat->PanelCodigo->Caption(), " Código => 5");
    kv::ModalScript script;
    // The first close is answered Cancelar, and the form stays open. The second is answered Sim,
    // and the order is invoiced before the form closes.
    script.press("&Cancelar").press("&Sim");
    FormFat->Close();
    EXPECT_TRUE(FormFat->isVisible());
    FormFat->Close();
    ASSERT_EQ(script.shown().size(), 2u);
    EXPECT_EQ(script.shown()[0].text.section('\n', 1), "Deseja faturar antes de sair?");
    EXPECT_EQ(linhas("nf"), 1);
}

// --- the order invoicing screen -----------------------------------------------

TEST_F(TelasFaturamento, TheSelectionListsApprovedOrdersOnNoLoadingAndBindsEveryTypedCode)
{
    // Orders 700 to 702 have no loading. Order 703 is on loading 5 and order 704 is blocked, so
    // only the first three are listed.
    tresPedidos(0);
    pedido(703, 50);                                     // on a loading
    pedido(704, 50, 0);
    tdb.exec("update pv set pvbloq = 'S' where pvcod = 704");
    TFormFatPed *f = abreFatPed();
    const auto listados = [f] {
        QStringList pedidos;
        for (f->QPv.First(); !f->QPv.Eof(); f->QPv.Next())
            pedidos << f->QPv.FieldByName("pvcod")->AsString();
        return pedidos;
    };
    EXPECT_EQ(listados(), (QStringList{"700", "701", "702"}));
    EXPECT_TRUE(f->bbFaturar->isEnabled());

    // A customer code restricts the listing to that customer's orders.
    f->Cliente.codigo->SetText(QStringLiteral("51"));
    f->bbImprimirClick(nullptr);
    EXPECT_EQ(listados(), QStringList{"701"});
    // Typed text that is no code changes no statement.
    f->Cliente.codigo->SetText(QStringLiteral("51) or (1=1"));
    kv::ModalScript script;
    script.press("&OK");
    // The invalid code is refused with a message, and the list keeps its previous result.
    f->bbImprimirClick(nullptr);
    ASSERT_EQ(script.shown().size(), 1u);
    EXPECT_EQ(script.shown()[0].text.section('\n', 1), "Valor inválido para o campo \"Cliente\".");
    EXPECT_EQ(listados(), QStringList{"701"});

    // The period of the order's launch day.
    f->Cliente.codigo->Clear();
    f->CBQDataAb->SetChecked(false);
    // A period on the orders' launch day lists all three. The next day lists none and disables
    // invoicing.
    f->PVDti->SetDate(QDate(2024, 5, 2));
    f->PVDtf->SetDate(QDate(2024, 5, 2));
    f->bbImprimirClick(nullptr);
    EXPECT_EQ(listados().size(), 3);
    f->PVDti->SetDate(QDate(2024, 5, 3));
    f->PVDtf->SetDate(QDate(2024, 5, 3));
    f->bbImprimirClick(nullptr);
    EXPECT_TRUE(listados().isEmpty());
    EXPECT_FALSE(f->bbFaturar->isEnabled());
}

TEST_F(TelasFaturamento, TickingCountsTheOrdersAndTheirValue)
{
    tresPedidos(0);
    TFormFatPed *f = abreFatPed();
    // Panel 2 shows how many orders are ticked and panel 4 their total value.
    const auto barra = [f] {
        return f->StatusBar1->Panels(2)->Text() + ' ' + f->StatusBar1->Panels(4)->Text();
    };
    marca(f, {701});
    EXPECT_EQ(barra(), "1 60,00");
    // With one order ticked, clicking the first column's title ticks all three. A second click
    // unticks all, and QuantidadeMarcada agrees.
    f->DBGrid1TitleClick(f->DBGrid1->Columns(0));
    EXPECT_EQ(barra(), "3 180,00");
    f->DBGrid1TitleClick(f->DBGrid1->Columns(0));
    EXPECT_EQ(barra(), "0 0,00");
    EXPECT_EQ(f->QuantidadeMarcada(), 0);
}

TEST_F(TelasFaturamento, NothingTickedRefusesTheRunAndNothingElseRuns)
{
    tresPedidos(0);
    TFormFatPed *f = abreFatPed();
    kv::ModalScript script;
    // With nothing ticked the run is refused before any invoice is written or any process is
    // started.
    script.press("&OK");
    f->bbFaturarClick(nullptr);
    ASSERT_EQ(script.shown().size(), 1u);
    EXPECT_EQ(script.shown()[0].text.section('\n', 1), "Selecione pelo menos um pedido para ser faturado.");
    EXPECT_EQ(linhas("nf"), 0);
    EXPECT_TRUE(partidas.empty());
}

TEST_F(TelasFaturamento, ARefusedOrderIsOnlyLoggedAndEachInvoicedOrderGetsALoadingOfItsOwn)
{
    tresPedidos(0);
    TFormFatPed *f = abreFatPed();
    marca(f, {700, 701, 702});
    // Order 701 is blocked only after it was listed and ticked, so the refusal comes from the
    // server during the run.
    tdb.exec("update pv set pvbloq = 'S' where pvcod = 701");
    kv::ModalScript script;
    f->bbFaturarClick(nullptr);
    EXPECT_TRUE(script.shown().empty());
    // Lists the codes of the loadings the run made, in number order. Only two exist because the
    // blocked order got none.
    const QStringList cargas = valor("select string_agg(carcod::text, ',' order by carnum) from car where carcod <> 5")
                                   .split(',');
    ASSERT_EQ(cargas.size(), 2);
    // Each invoiced order's loading is logged just before its invoice, and the refused order
    // appears as a single line in between.
    EXPECT_EQ(linhasMemo(f->MemoLog),
              (QStringList{"Carregamento: " + cargas[0] + " gerado com sucesso.", "Nota Fiscal: 101 - Pedido 700 faturado.",
                           "Pedido 701 bloqueado.", "Carregamento: " + cargas[1] + " gerado com sucesso.",
                           "Nota Fiscal: 102 - Pedido 702 faturado."}));
    // Made as 'MT' with freight 'F' and the customer in the observation,
    // numbered after the company's last; invoiced with their order.
    EXPECT_EQ(valor("select string_agg(carnum || ' ' || carobs || ' ' || caracao || ' ' || cartf || ' ' || "
                    "car_conf_cega_liberado || ' ' || carcadusuparcod || ' ' || carsta, ' | ' order by carnum) from "
                    "car where carcod <> 5"),
              "2  MERCADOAZUL - CARREGAMENTO VIA FATURAMENTO DE PEDIDO.  INSERT - FATURAMENTO DE PEDIDO. F N 101 FT | "
              "3  PADARIA - CARREGAMENTO VIA FATURAMENTO DE PEDIDO.  INSERT - FATURAMENTO DE PEDIDO. F N 101 FT");
    // The codes are made relative to the first new loading because the serial values are not known
    // in advance. Order 701 has no loading, so it shows -1 and stays MP.
    EXPECT_EQ(valor("select string_agg(pvcod || ':' || pvsta || ':' || coalesce(pvcarcod - " + cargas[0] +
                    ", -1), ',' order by pvcod) from pv"),
              QStringLiteral("700:FT:0,701:MP:-1,702:FT:%1").arg(cargas[1].toInt() - cargas[0].toInt()));
    EXPECT_EQ(valor("select string_agg(nfpvcarcod::text, ',' order by nfnum) from nf"), cargas.join(','));
    // One transmitter start covers the whole run.
    EXPECT_EQ(partidas, std::vector<QStringList>{comandoTransmissor()});
}

TEST_F(TelasFaturamento, TheOverdueQuestionIsAskedBeforeAnythingOfTheCompanyIsLocked)
{
    tresPedidos(0);
    // Customer 52 (order 702) has an overdue document.
    tdb.exec("insert into doc (docempparcod, doccod, docdevparcod, docsta, docdvenc) values (10, 1, 52, 'LA', "
             "'2020-01-01')");
    TFormFatPed *f = abreFatPed();
    marca(f, {700, 702});
    const QString antes = escrito();
    // While the question is on screen another workstation takes the
    // company's stock lock and the orders' rows, and gives them back.
    QString outraEstacao = QStringLiteral("não tentou");
    // While the question is on screen, the gate connection tries, with a 3-second lock timeout, to
    // take the company's stock lock and the ticked orders' rows, then commits. An empty
    // outraEstacao means nothing was held yet. A failure keeps the error message.
    const auto enquantoPergunta = [&](QDialog &) {
        try {
            portao.Execute(QStringLiteral("set lock_timeout = '3s'"));
            portao.StartTransaction();
            portao.Execute(QStringLiteral("select f_trava_estoque_empresa(10)"));
            portao.Execute(QStringLiteral("select pvcod from pv where pvcod in (700, 702) for update"));
            portao.Commit();
            outraEstacao = QString();
        } catch (const kv::BaseException &e) {
            portao.Rollback();
            outraEstacao = e.message();
        }
    };
    const char *const pergunta = "O cliente: PADARIA cliente possui títulos em atraso, deseja continuar?";
    {
        // "Não" cancels the run: nothing written.
        kv::ModalScript script;
        // The probe runs when the first dialog opens. Then Não answers the question and OK closes
        // the message that follows.
        script.call(enquantoPergunta).press("&Não").press("&OK");
        f->bbFaturarClick(nullptr);
        EXPECT_EQ(outraEstacao, "");
        ASSERT_EQ(script.shown().size(), 2u);
        EXPECT_EQ(script.shown()[0].text.section('\n', 1), QString::fromUtf8(pergunta));
        EXPECT_EQ(escrito(), antes);
        // Only loading 5 exists, so the cancelled run made no loading.
        EXPECT_EQ(linhas("car"), 1);
    }
    {
        // "Sim" invoices both orders.
        outraEstacao = QStringLiteral("não tentou");
        kv::ModalScript script;
        // Sim lets the run go on. It must still lock nothing before the question, and it shows no
        // further dialog.
        script.call(enquantoPergunta).press("&Sim");
        f->bbFaturarClick(nullptr);
        EXPECT_EQ(outraEstacao, "");
        ASSERT_EQ(script.shown().size(), 1u);
        // Order 701 was not ticked, so it stays MP.
        EXPECT_EQ(valor("select string_agg(pvcod || ':' || pvsta, ',' order by pvcod) from pv"),
                  "700:FT,701:MP,702:FT");
    }
}

TEST_F(TelasFaturamento, AFailingOrderLeavesNoInvoiceNorLoadingAndTheTransmitterIsStartedAnyway)
{
    tresPedidos(0);
    // The order screen's run fails at order 702 the same way as on the loading screen.
    tdb.exec(QString::fromLatin1(kFalhaNo702));
    TFormFatPed *f = abreFatPed();
    marca(f, {700, 701, 702});
    const QString antes = escrito();
    kv::ModalScript script;
    script.press("&OK");
    f->bbFaturarClick(nullptr);
    ASSERT_EQ(script.shown().size(), 1u);
    EXPECT_EQ(script.shown()[0].text.section('\n', 1), "Erro no Faturamento do Pedido: 702 - Falha simulada");
    // Nothing is written and no loading is made, yet the order screen still starts the transmitter
    // once.
    EXPECT_EQ(escrito(), antes);
    EXPECT_EQ(linhas("car"), 1);
    EXPECT_EQ(linhasMemo(f->MemoLog).last(), "Erro no Faturamento do Pedido: 702 - Falha simulada");
    EXPECT_EQ(partidas, std::vector<QStringList>{comandoTransmissor()});

    // A company that makes no loading per order: the invoices carry none.
    tdb.exec("update conf set confcarregpvsta = 'F' where confempparcod = 10");
    delete FormFatPed;
    f = abreFatPed();
    marca(f, {700});
    f->bbFaturarClick(nullptr);
    EXPECT_EQ(linhas("car"), 1);
    // The invoice's loading code stays null.
    EXPECT_EQ(valor("select coalesce(nfpvcarcod::text, '-') from nf"), "-");
}

// --- two workstations -----------------------------------------------------------

TEST_F(TelasFaturamento, TwoWorkstationsInvoicingOneLoadingAtOnceInvoiceItOnce)
{
    tresPedidos();
    // The gate holds the loading's orders: both runs stop at their locks.
    portao.StartTransaction();
    portao.Execute(QStringLiteral("select pvcod from pv where pvcarcod = 5 for update"));
    QProcess estacao;
    iniciaEstacao(estacao, "carregamento");
    ASSERT_TRUE(estacao.waitForStarted());
    // Waits until the second process is blocked before this screen starts its own run.
    kv::test::waitForLockWaiter(tdb);
    TFormFat *f = abreFat();
    // tbFaturarClick blocks this thread, so a helper thread waits until both runs are waiting on
    // locks and then commits to let them go.
    std::thread abre([&] {
        kv::test::EsperaConexoesEsperando(tdb, 2);
        portao.Commit();
    });
    kv::ModalScript script;
    f->tbFaturarClick(nullptr);
    abre.join();
    // Waits up to 60 seconds for the second process, and its exit code reports its own checks.
    EXPECT_TRUE(estacao.waitForFinished(60000));
    EXPECT_EQ(estacao.exitCode(), 0);
    // The other workstation invoiced the loading; this one found its orders
    // invoiced and wrote nothing.
    EXPECT_TRUE(script.shown().empty());
    // Each of the three orders is refused as already invoiced, which is why the first line shows
    // status FT.
    EXPECT_EQ(linhasMemo(f->MemoMensagem).size(), 3);
    EXPECT_TRUE(linhasMemo(f->MemoMensagem).value(0).startsWith("Pedido 700 na situação FT"));
    EXPECT_EQ(linhas("nf"), 3);
    // The loading's history gets a single FT row, not one per workstation.
    EXPECT_EQ(valor("select count(*) from cars where carscarsta = 'FT'"), "1");
}

TEST_F(TelasFaturamento, TwoWorkstationsInvoicingOrdersAtOnceGetLoadingsOfDifferentNumbers)
{
    pedido(700, 50, 0);
    pedido(701, 51, 0);
    // The gate holds the company's loading numbers.
    portao.Execute(QStringLiteral("select pg_advisory_lock(hashtext('car.carnum'), 10)"));
    QProcess estacao;
    iniciaEstacao(estacao, "pedidos");
    ASSERT_TRUE(estacao.waitForStarted());
    kv::test::waitForLockWaiter(tdb);
    TFormFatPed *f = abreFatPed();
    // This screen ticks order 701 only. The second workstation filters by customer 50 and takes
    // order 700.
    marca(f, {701});
    std::thread abre([&] {
        kv::test::EsperaConexoesEsperando(tdb, 2);
        portao.Execute(QStringLiteral("select pg_advisory_unlock(hashtext('car.carnum'), 10)"));
    });
    kv::ModalScript script;
    f->bbFaturarClick(nullptr);
    abre.join();
    EXPECT_TRUE(estacao.waitForFinished(60000));
    EXPECT_EQ(estacao.exitCode(), 0);
    EXPECT_TRUE(script.shown().empty());
    // Loading 5 keeps number 1, and the two runs got 2 and 3, without repeats.
    EXPECT_EQ(valor("select string_agg(carnum::text, ',' order by carnum) from car"), "1,2,3");
    // The two invoices are on two different loadings.
    EXPECT_EQ(valor("select count(distinct nfpvcarcod) from nf"), "2");
}

// --- the other workstation ------------------------------------------------------

TEST(TelasFaturamentoEstacao, Fatura)
{
    // A normal run of the binary has no mode set and skips this case.
    const QString modo = qEnvironmentVariable(kEstacao);
    if (modo.isEmpty())
        GTEST_SKIP() << "a workstation the tests of two workstations start in a process of their own";
    QTemporaryDir pasta;
    TDatabase banco;
    // Opens its own connection from the environment, then writes its own odbc.ini into a temporary
    // folder of its own.
    banco.SetConnectionString(qEnvironmentVariable(kBancoEstacao));
    banco.Open();
    dadosConexao(banco, pasta.path());
    // The process-wide connection globals point at this connection for the run and are cleared at
    // the end.
    vuzov = &banco;
    TControleTransacao::DefineDatabase(&banco);
    // Company 10 and user 101 are the values that appear in the transmitter's expected command
    // line.
    CodigoEmpresa = 10;
    CodigoUsuario = 101;
    LoginUsuario = QStringLiteral("ana");
    // The hook swallows process starts, so this workstation never launches the transmitter.
    kv::IniciaProcessoHook = [](const QString &, const QStringList &) {};
    kv::ModalScript script;
    if (modo == QLatin1String("carregamento")) {
        // Loading mode invokes the form's handlers without showing it, and expects all three
        // invoices from this side.
        TFormFat f;
        f.AbreCarregamento(5);
        f.tbFaturarClick(nullptr);
        EXPECT_EQ(f.MemoMensagem->Text().count(QStringLiteral("Nota Fiscal: ")), 3) << f.MemoMensagem->Text().toStdString();
    } else {
        TFormFatPed f;
        kv::test::showActive(&f);
        f.CBQDataAb->SetChecked(true);
        // Orders mode lists customer 50's orders and ticks them all by clicking the first column's
        // title.
        f.Cliente.codigo->SetText(QStringLiteral("50"));
        f.bbImprimirClick(nullptr);
        f.DBGrid1TitleClick(f.DBGrid1->Columns(0));
        f.bbFaturarClick(nullptr);
        EXPECT_TRUE(f.MemoLog->Text().contains(QStringLiteral("Nota Fiscal: "))) << f.MemoLog->Text().toStdString();
    }
    // Neither mode may show a dialog.
    EXPECT_TRUE(script.shown().empty());
    // The hook and the globals are reset before the process ends.
    kv::IniciaProcessoHook = {};
    TControleTransacao::DefineDatabase(nullptr);
    vuzov = nullptr;
}

} // namespace
