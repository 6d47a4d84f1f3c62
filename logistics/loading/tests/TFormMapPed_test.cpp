// Separation per order: the company setting that keeps the screen empty,
// the orders each page lists, marks, mapping with the cut question and the
// print manager (its missing layout included), two workstations mapping
// the same order, reprints, and "Devolver" with the company's blocking
// setting, an order moved or opened meanwhile and a failure part-way.
#include "logistics/loading/TFormMapPed.h"

#include "core/RotinasDesktop.h"
#include "core/tests/ApoioTelas.h"
#include "logistics/loading/tests/DadosCarregamento.h"
#include "platform/db/TField.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/DBGrids.h"
#include "platform/ui/ModalScript.h"
#include "platform/ui/StdCtrls.h"
#include "platform/ui/tests/UiTestSupport.h"
#include "tests/support/CargaStatusPedido.h"
#include "tests/support/LockWait.h"
#include "tests/support/QtPrinters.h"

#include <gtest/gtest.h>

#include <future>
#include <thread>

namespace {

struct SeparacaoPorPedido : ::testing::Test, kv::test::BancoDeTela {
    // Company 1 separates by order, and conf_usa_bloq_pv starts at 'N'. Each order below is
    // created with the common pvtccod and pvplpgcod values plus its own extra columns.
    SeparacaoPorPedido()
    {
        kv::test::CriaBaseCarregamento(tdb);
        kv::test::CriaBaseProdutos(tdb);
        tdb.exec("update conf set confmappv = 'S', conf_usa_bloq_pv = 'N' where confempparcod = 1");
        const QString comum = QStringLiteral("pvtccod = 1, pvplpgcod = 1, ");
        // Waiting: 1520 and 1533 (the newer); never listed: 1540 programmed
        // for tomorrow, 1541 blocked, 1542 not approved, company 2's 1520.
        // In separation: 1600 launched today, 1601 on an older day.
        const struct {
            // Each entry gives order number, customer, company and extra column values. Company 2
            // reuses 1520, so same-number orders of the two companies can be told apart.
            int pedido, cliente, empresa;
            const char *extra;
        } pedidos[] = {
            {1520, 100, 1, "pvcadhorario = timestamp '2026-03-04 10:00'"},
            {1533, 101, 1, "pvcadhorario = timestamp '2026-03-04 11:00'"},
            {1540, 100, 1, "pvdtprog = current_date + 1"},
            {1541, 100, 1, "pvbloq = 'S'"},
            {1542, 100, 1, "pvsit = 'DIGITANDO'"},
            {1520, 102, 2, "pvcadhorario = timestamp '2026-03-04 10:00'"},
            {1600, 100, 1, "pvsta = 'MP', pvcadhorario = now(), pvcarcod = 9"},
            {1601, 101, 1, "pvsta = 'MP', pvcadhorario = timestamp '2026-03-04 10:00'"},
        };
        for (const auto &p : pedidos)
            kv::test::CriaPedido(tdb, p.pedido, p.cliente, 2, 5, p.empresa, comum + QLatin1String(p.extra));
        CodigoEmpresa = 1;
        CodigoUsuario = 3;
        // The print hook records operation|parameters for every print. With semLayout set it
        // aborts the call as a missing layout would. It captures this, so the destructor resets
        // it.
        kv::MostraGerenciadorImpressao = [this](const QString &operacao, const QString &parametros) {
            impressoes << operacao + QLatin1Char('|') + parametros;
            if (semLayout)
                Abort();
        };
    }
    ~SeparacaoPorPedido() override
    {
        // The form is deleted first, then the hook and the login globals are reset.
        delete FormMapPed;
        kv::MostraGerenciadorImpressao = nullptr;
        CodigoEmpresa = 0;
        CodigoUsuario = 0;
    }
    TFormMapPed *Abre()
    {
        // The form is built directly rather than by name, and stored in FormMapPed so the
        // destructor and the loops can delete it.
        FormMapPed = new TFormMapPed();
        kv::test::showActive(FormMapPed);
        return FormMapPed;
    }
    static QStringList listados(TQuery &q)
    {
        // Each row gives pvcod followed by its trimmed mark, e.g. 1601X marked or 1600 unmarked.
        // An inactive query gives an empty list, and the cursor goes back to the first row.
        QStringList c;
        if (!q.Active())
            return c;
        for (q.First(); !q.Eof(); q.Next())
            c << q.FieldByName("pvcod")->AsString() + q.FieldByName("check")->AsString().trimmed();
        q.First();
        return c;
    }
    static void marca(TFormMapPed *f, TQuery &q, int pedido)
    {
        ASSERT_TRUE(q.Locate("pvcod", pedido));
        // The double click goes to the grid that shows the given query.
        f->GradeDblClick(&q == &f->QPedidos ? f->DBGridPedidos : f->DBGridMapeados);
    }
    // The messages after the print's confirmation, answered "&Sim".
    static QStringList Imprime(TFormMapPed *f, const std::vector<const char *> &respostas)
    {
        // "&Sim" answers the print confirmation first. Its text is checked and left out of the
        // result.
        std::vector<const char *> todas{"&Sim"};
        todas.insert(todas.end(), respostas.begin(), respostas.end());
        QStringList textos = kv::test::ClicaRespondendo(f->tbImprMapa, todas);
        EXPECT_EQ(textos.value(0),
                  "Tem certeza que deseja emitir o mapa de separação do(s) pedido(s) selecionado(s)?");
        return textos.mid(1);
    }
    QString status(const char *condicao = "pvempparcod = 1 and pvcod in (1520, 1533)")
    {
        // Gives each order as pvcod:pvsta:carcod sorted by number, with a null loading shown as 0.
        // By default it covers only company 1's 1520 and 1533.
        return noBanco(QStringLiteral("select string_agg(pvcod || ':' || pvsta || ':' || coalesce(pvcarcod, 0), ',' "
                                      "order by pvcod) from pv where %1")
                           .arg(QLatin1String(condicao)));
    }

    QStringList impressoes;
    bool semLayout = false;
};

TEST_F(SeparacaoPorPedido, WithoutOrderMappingTheScreenStaysEmpty)
{
    // With order mapping off, selecting on either page opens no list and both actions stay
    // disabled.
    tdb.exec("update conf set confmappv = 'N'");
    TFormMapPed *f = Abre();
    EXPECT_TRUE(f->Caption().startsWith("Separação por Pedido"));
    f->tbSelecionar->Click();
    f->PageControl1->SetActivePageIndex(1);
    f->tbSelecionar->Click();
    EXPECT_FALSE(f->QPedidos.Active());
    EXPECT_FALSE(f->QMapeados.Active());
    EXPECT_FALSE(f->tbImprMapa->Enabled());
    EXPECT_FALSE(f->tbDevolver->Enabled());
}

TEST_F(SeparacaoPorPedido, EachPageListsItsOrdersNewestFirst)
{
    TFormMapPed *f = Abre();
    EXPECT_EQ(f->PageControl1->ActivePageIndex(), 0);
    // Only 1520 and 1533 wait. 1540 to 1542 and company 2's 1520 are filtered out, and 1533, with
    // the later pvcadhorario, comes first.
    EXPECT_EQ(listados(f->QPedidos), (QStringList{"1533", "1520"}));
    EXPECT_EQ(f->QPedidos.FieldByName("clides")->AsString(), "FANT B");
    EXPECT_EQ(f->QPedidos.FieldByName("vendes")->AsString(), "VEND");
    EXPECT_EQ(f->QPedidos.FieldByName("rotades")->AsString(), "ROTA NORTE");
    EXPECT_TRUE(f->tbImprMapa->Enabled());
    // Devolver is still off as the screen opened.
    EXPECT_FALSE(f->tbDevolver->Enabled()) << "page 0 leaves Devolver as it was";

    // Page 1: both dates today, then any date.
    f->PageControl1->SetActivePageIndex(1);
    // By default the page lists only 1600, launched today; 1601, from an older day, needs the
    // any-date box.
    f->tbSelecionar->Click();
    EXPECT_EQ(listados(f->QMapeados), QStringList{"1600"});
    EXPECT_TRUE(f->tbDevolver->Enabled());
    f->CheckQualquerData->SetChecked(true);
    f->tbSelecionar->Click();
    EXPECT_EQ(listados(f->QMapeados), (QStringList{"1600", "1601"}));

    // Marks: a double click toggles one row, the first title all of them.
    marca(f, f->QMapeados, 1601);
    EXPECT_EQ(listados(f->QMapeados), (QStringList{"1600", "1601X"}));
    marca(f, f->QMapeados, 1601);
    EXPECT_EQ(listados(f->QMapeados), (QStringList{"1600", "1601"}));
    f->GradeTitleClick(f->DBGridMapeados, f->DBGridMapeados->Columns(0));
    EXPECT_EQ(listados(f->QMapeados), (QStringList{"1600X", "1601X"}));
    f->GradeTitleClick(f->DBGridMapeados, f->DBGridMapeados->Columns(0));
    EXPECT_EQ(listados(f->QMapeados), (QStringList{"1600", "1601"}));
}

TEST_F(SeparacaoPorPedido, MappingMovesTheMarkedOrdersAndPrintsThemTogether)
{
    TFormMapPed *f = Abre();
    // Nothing marked.
    EXPECT_EQ(Imprime(f, {"&OK"}), QStringList{"Selecione o(s) Pedido(s)."});
    // Nothing marked: the message is shown and no print call is made.
    EXPECT_TRUE(impressoes.isEmpty());

    marca(f, f->QPedidos, 1533);
    marca(f, f->QPedidos, 1520);
    // Any answer but Sim to the confirmation does nothing.
    EXPECT_EQ(kv::test::ClicaRespondendo(f->tbImprMapa, {"&Não"}).size(), 1);
    // Não to the confirmation ends the click after that one message, and both orders stay waiting.
    EXPECT_EQ(status(), "1520:AA:0,1533:AA:0");

    // Sim maps both to MP without a loading and prints them in one call. Its parameter lists them
    // in screen order, 1533 before 1520.
    EXPECT_EQ(Imprime(f, {"&OK"}), QStringList{"Número de pedidos mapeados: 2"});
    EXPECT_EQ(status(), "1520:MP:0,1533:MP:0");
    EXPECT_EQ(status("pvempparcod = 2"), "1520:AA:0") << "the other company's order of the same number";
    EXPECT_EQ(impressoes, QStringList{"MAPA_SEP_PED|P_PVCOD=0,1533,1520"});
    EXPECT_EQ(noBanco("select count(*) from pvs"), "0") << "this screen writes no history";
    // After mapping, the waiting list is selected again and is empty, so printing is off.
    EXPECT_TRUE(listados(f->QPedidos).isEmpty()) << "the list was selected again";
    EXPECT_FALSE(f->tbImprMapa->Enabled());
}

TEST_F(SeparacaoPorPedido, TheCutQuestionDecidesAndAMissingLayoutLeavesTheOrdersInSeparation)
{
    // 1533 was served 1 of its 2 packages.
    tdb.exec("update pvi set pviqtdeate = 1 where pvipvcod = 1533 and pvipvempparcod = 1");
    // With 1533 served 1 of 2, mapping it raises the cut question.
    TFormMapPed *f = Abre();
    f->GradeTitleClick(f->DBGridPedidos, f->DBGridPedidos->Columns(0));
    {
        kv::ModalScript script;
        // Sim confirms and Não answers the cut form. That Não stops the whole mapping: no order
        // moves and nothing prints.
        script.press("&Sim").press("&Não");
        f->tbImprMapa->Click();
        ASSERT_EQ(script.shown().size(), 2u);
        EXPECT_EQ(script.shown()[1].dialogClass, "TFormInfoPedidoCorte");
    }
    EXPECT_EQ(status(), "1520:AA:0,1533:AA:0");
    EXPECT_TRUE(impressoes.isEmpty());

    // Sim to the cuts maps both; the print manager finds no layout.
    semLayout = true;
    // The answers go to the confirmation, the cut, the mapped count and the abort. The orders are
    // already MP when the print aborts, so the mapping is kept.
    EXPECT_EQ(Imprime(f, {"&Sim", "&OK", "&OK"}),
              (QStringList{"", "Número de pedidos mapeados: 2", "Operation aborted"}))
        << "the cut form shows no message text";
    EXPECT_EQ(status(), "1520:MP:0,1533:MP:0");
    EXPECT_EQ(impressoes, QStringList{"MAPA_SEP_PED|P_PVCOD=0,1533,1520"});
    EXPECT_EQ(listados(f->QPedidos), (QStringList{"1533X", "1520X"})) << "not reloaded after the abort";

    // They are reprinted from page 1.
    semLayout = false;
    impressoes.clear();
    f->PageControl1->SetActivePageIndex(1);
    f->CheckQualquerData->SetChecked(true);
    f->tbSelecionar->Click();
    marca(f, f->QMapeados, 1520);
    // Printing from page 1 reprints without moving the order, and the message counts printed
    // rather than mapped orders.
    EXPECT_EQ(Imprime(f, {"&OK"}), QStringList{"Número de pedidos impressos: 1"});
    EXPECT_EQ(impressoes, QStringList{"MAPA_SEP_PED|P_PVCOD=0,1520"});
    EXPECT_EQ(status(), "1520:MP:0,1533:MP:0");
}

TEST_F(SeparacaoPorPedido, AnOrderAnotherWorkstationMapsOrAClerkOpensMeanwhileIsNeitherMappedNorPrintedAgain)
{
    // The other workstation maps 1520, or a clerk (logged in) opens it, and
    // commits once this one waits.
    tdb.exec("insert into usuonline (usuonlineempparcod, usuonlineusuparcod) values (1, 9)");
    // User 9 is online in company 1 as the clerk who opens 1520 in the second case.
    const struct {
        const char *caso, *outra, *depois;
    } casos[] = {
        {"mapped", KV_CARGA_STATUS "update pv set pvsta = 'MP' where pvcod = 1520 and pvempparcod = 1", "1520:MP:0,1533:MP:0"},
        {"opened by a clerk", "update pv set pvusuparcodalterando = 9 where pvcod = 1520 and pvempparcod = 1",
         "1520:AA:0,1533:MP:0"},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.caso);
        // Before each case both orders go back to waiting and unopened, and the form is rebuilt so
        // its list reflects that.
        tdb.exec(KV_CARGA_STATUS "update pv set pvsta = 'AA', pvusuparcodalterando = 0 where pvcod in (1520, 1533) and "
                 "pvempparcod = 1");
        impressoes.clear();
        delete FormMapPed;
        TFormMapPed *f = Abre();
        marca(f, f->QPedidos, 1533);
        marca(f, f->QPedidos, 1520);
        // A second connection plays the other workstation.
        TDatabase outra;
        outra.SetConnectionString(tdb.conninfo());
        outra.Open();
        std::promise<void> fez;
        // The other workstation updates 1520 in an open transaction, holding its row, and signals.
        // It commits only once this connection waits on that row. The main thread waits for the
        // signal, so the print starts while the row is held.
        std::thread estacao([&] {
            outra.StartTransaction();
            outra.Execute(QString::fromLatin1(c.outra));
            fez.set_value();
            kv::test::waitForLockWaiter(tdb);
            outra.Commit();
        });
        fez.get_future().wait();
        const QStringList textos = Imprime(f, {"&OK"});
        // The thread is joined before checking, so its commit has happened.
        estacao.join();
        // With the row released, the print sees 1520 changed and maps and prints only 1533. In the
        // opened case 1520 stays AA.
        EXPECT_EQ(textos, QStringList{"Número de pedidos mapeados: 1"});
        EXPECT_EQ(impressoes, QStringList{"MAPA_SEP_PED|P_PVCOD=0,1533"});
        EXPECT_EQ(status(), c.depois);
    }
}

TEST_F(SeparacaoPorPedido, DevolverFollowsTheBlockingSettingAndSparesOrdersMovedOrOpenedMeanwhile)
{
    // Both orders were listed in separation; before "Devolver" another
    // workstation moves 1601 or a clerk opens it. Only 1600 goes back.
    tdb.exec("insert into usuonline (usuonlineempparcod, usuonlineusuparcod) values (1, 9)");
    // Each case gives the blocking setting and the status 1600 returns to under it: N gives AA, S
    // gives AB. It also gives the change made to 1601 and 1601's expected status:loading.
    const struct {
        const char *bloqueia, *volta, *caso, *outra, *depois;
    } casos[] = {
        {"N", "AA", "invoiced", "pvsta = 'FT', pvcarcod = 12", "1601:FT:12"},
        {"S", "AB", "invoiced", "pvsta = 'FT', pvcarcod = 12", "1601:FT:12"},
        {"N", "AA", "excluded", "pvsta = 'EX', pvcarcod = null", "1601:EX:0"},
        {"N", "AA", "put on a loading", "pvsta = 'MT', pvcarcod = 12", "1601:MT:12"},
        {"N", "AA", "handed to the station", "pvsta = 'EP'", "1601:EP:9"},
        {"N", "AA", "opened by a clerk", "pvusuparcodalterando = 9", "1601:MP:9"},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(std::string(c.caso) + ", blocking " + c.bloqueia);
        // Each case starts with both orders in MP on loading 9, unopened, under the case's
        // blocking setting.
        tdb.exec(QStringLiteral("update conf set conf_usa_bloq_pv = '%1';"
                                KV_CARGA_STATUS "update pv set pvsta = 'MP', pvcarcod = 9, pvusuparcodalterando = 0 "
                                "where pvcod in (1600, 1601)")
                     .arg(QLatin1String(c.bloqueia)));
        TFormMapPed *f = Abre();
        f->PageControl1->SetActivePageIndex(1);
        f->CheckQualquerData->SetChecked(true);
        f->tbSelecionar->Click();
        // Both rows are marked before 1601 is changed, so Devolver acts on a mark taken earlier.
        f->GradeTitleClick(f->DBGridMapeados, f->DBGridMapeados->Columns(0));
        tdb.exec(QStringLiteral(KV_CARGA_STATUS "update pv set %1 where pvcod = 1601").arg(QLatin1String(c.outra)));
        // Only the confirmation is shown. 1600 returns with its loading cleared, while 1601 keeps
        // what the other change set; EP, for instance, keeps loading 9 from the reset.
        EXPECT_EQ(kv::test::ClicaRespondendo(f->tbDevolver, {"&Sim"}).size(), 1);
        EXPECT_EQ(status("pvcod in (1600, 1601)"),
                  QStringLiteral("1600:%1:0,%2").arg(QLatin1String(c.volta), QLatin1String(c.depois)));
        // The list is selected again: what is still in separation.
        const bool resta = QLatin1String(c.depois).contains(QLatin1String(":MP:"));
        // 1601 stays listed, and Devolver enabled, only when its expected status is MP, as in the
        // opened case.
        EXPECT_EQ(listados(f->QMapeados).size(), resta ? 1 : 0);
        EXPECT_EQ(f->tbDevolver->Enabled(), resta);
        // No transaction is left open after Devolver.
        EXPECT_FALSE(vuzov->InTransaction());
        delete FormMapPed;
    }
}

TEST_F(SeparacaoPorPedido, DevolverChangesNothingWhenItFailsPartWayOrNothingIsMarked)
{
    TFormMapPed *f = Abre();
    f->PageControl1->SetActivePageIndex(1);
    f->CheckQualquerData->SetChecked(true);
    f->tbSelecionar->Click();
    // With nothing marked, Devolver raises an Exception carrying the selection message.
    // ADD_FAILURE is reached only if the click returns.
    try {
        kv::ModalScript script;
        script.press("&Sim");
        f->tbDevolver->Click();
        ADD_FAILURE() << "nothing was marked";
    } catch (const Exception &e) {
        EXPECT_EQ(e.message(), "Selecione o(s) Pedido(s).");
    }
    // The second order's update fails: the first one is not returned either.
    tdb.exec("create function falha_1601() returns trigger language plpgsql as $$ begin "
             "if new.pvcod = 1601 then raise exception 'falha injetada'; end if; return new; end $$;"
             "create trigger falha_1601 before update on pv for each row execute function falha_1601()");
    // The trigger lets 1600's update through and fails 1601's.
    f->GradeTitleClick(f->DBGridMapeados, f->DBGridMapeados->Columns(0));
    kv::ModalScript script;
    script.press("&Sim");
    // 1600 is left at MP on loading 9, so both updates are undone together. No transaction stays
    // open, and since the list is not selected again both marks remain.
    EXPECT_THROW(f->tbDevolver->Click(), kv::BaseException);
    EXPECT_EQ(status("pvcod in (1600, 1601)"), "1600:MP:9,1601:MP:0");
    EXPECT_FALSE(vuzov->InTransaction());
    EXPECT_EQ(listados(f->QMapeados), (QStringList{"1600X", "1601X"}));
}

} // namespace
