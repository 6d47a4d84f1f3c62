// The prospects: which customers are listed, the filters, and the removal
// (inactive with a valid document, deleted with visits and comments
// otherwise) in one transaction, also when an order arrives meanwhile.

#include "commercial/visits/ClientesPotenciais.h"
#include "commercial/visits/RegistroVisitas.h"
#include "commercial/visits/TFormAdmPotenciais.h"

#include "commercial/visits/tests/ApoioVisitas.h"
#include "core/SqlHelpers.h"
#include "platform/db/Exceptions.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "registers/RotinasCadastros.h"
#include "tests/support/LockWait.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/DBGrids.h"
#include "platform/ui/ModalScript.h"
#include "platform/ui/StdCtrls.h"
#include "shell/RegistroTelas.h"

#include <gtest/gtest.h>

#include <functional>
#include <thread>

namespace {

struct ClientesPotenciais : ::testing::Test, kv::test::BancoVisitas {
    TQuery q;
    ClientesPotenciais()
    {
        q.SetDatabase(&db);
        // 40 and 41 are prospects; 42 to 46 are of sales area 1 but some
        // movement names each.
        tdb.exec(R"(
insert into par (parcod, pardes, parsit, parmuncod, parcnpjcpf, pardcad) values
  (40, 'PROSPECT CNPJ', 'A', 1, '11222333000181', '2026-02-01 10:00'),
  (41, 'PROSPECT SEM DOC', 'A', 2, '123', '2026-03-01 10:00'),
  (42, 'COM PEDIDO', 'A', 1, '', null), (43, 'COM PEDIDO DE COMPRA', 'A', 1, '', null),
  (44, 'COM CONTA A PAGAR', 'A', 1, '', null), (45, 'COM TITULO', 'A', 1, '', null),
  (46, 'COM NOTA', 'A', 1, '', null);
insert into cli (cliparcod, cli_av_codigo, cli_cabecas_gado, climuncodent) values
  (40, 1, null, 2), (41, 1, 20, 1), (42, 1, null, 1), (43, 1, null, 1), (44, 1, null, 1), (45, 1, null, 1),
  (46, 1, null, 1);
insert into pv (pvempparcod, pvcod, pvcliparcod, pvsta) values (1, 700, 42, 'AP');
insert into forn (forparcod) values (43);
insert into pc (pccod, pcforparcod) values (1, 43);
insert into cpr (cprcod, cprempparcod, cprparcod) values (1, 1, 44);
insert into doc (doccod, docempparcod, docdevparcod) values (1, 1, 45);
insert into nf (nfcod, nfempparcod, nfparcod, nfnum, nfserie, nfsta, nfopnfcod) values (9, 1, 46, 9, '1', 'EX', 1);
insert into visitas (visitas_cod, visitas_cliparcod, visitas_nat, visitas_tentativa, visitas_obs) values
  (40, 40, 'I', 'S', 'a'), (41, 41, 'E', null, 'b'), (42, 41, 'I', null, 'c');
insert into visita_comentario (vc_id, vc_visitas_cod, vc_c_lido) values (1, 40, 'N'), (2, 41, 'N'), (3, 42, 'N');
)");
    }
    // Builds the prospect statement from the filter, opens it on q with its values bound and
    // returns the cliparcod of each row in the order read, joined by commas; no rows gives an
    // empty string.
    QString lista(const kv::FiltroProspects &f)
    {
        const kv::ComandoSQL c = kv::ComandoProspects(f);
        kv::AbreComValores(q, c.sql, c.valores);
        QStringList l;
        for (q.First(); !q.Eof(); q.Next())
            l << q.FieldByName(QStringLiteral("cliparcod"))->AsString();
        return l.join(QLatin1Char(','));
    }
};

// 40 and 41 are the only rows any case can return, since 42 to 46 are each named by a movement;
// each case only decides which of the two remain and in what order.
TEST_F(ClientesPotenciais, OnlyCustomersOfAreaOneThatNoMovementNamesAreListed)
{
    // Each case edits a default filter; empate marks the cases whose two rows tie on the sort key,
    // so their list is sorted before it is compared.
    struct Caso {
        const char *caso;
        std::function<void(kv::FiltroProspects &)> filtro;
        const char *lista;
        bool empate = false;
    } casos[] = {
        {"by name", [](kv::FiltroProspects &) {}, "40,41"},
        {"no limit", [](kv::FiltroProspects &f) { f.limite.clear(); }, "40,41"},
        {"CPF-sized documents", [](kv::FiltroProspects &f) { f.documento = 1; }, "41"},
        {"CNPJ-sized documents", [](kv::FiltroProspects &f) { f.documento = 2; }, "40"},
        {"animals between nothing and 5: NULL counts as 0",
         [](kv::FiltroProspects &f) {
             // The between form with only the upper bound: 41 has 20 head and drops out, while 40
             // has NULL, read as 0, which lies in 0 to 5, so 40 stays.
             f.flagAnimais = 2;
             f.animais2 = QStringLiteral("5");
         },
         "40"},
        {"registered in February",
         [](kv::FiltroProspects &f) {
             // 40 was registered on 2026-02-01 and falls inside the range; 41, on 2026-03-01,
             // falls outside it.
             f.qualquerData = false;
             f.cadastroDe = QDate(2026, 2, 1);
             f.cadastroAte = QDate(2026, 2, 28);
         },
         "40"},
        {"delivery address in Ribeirão", [](kv::FiltroProspects &f) {
             // With enderecoEntrega the municipality is taken from the delivery one: 41 lives in 2
             // but delivers in 1, and 40 lives in 1 but delivers in 2, so only 41 matches.
             f.enderecoEntrega = true;
             f.municipio = QStringLiteral("1");
         },
         "41"},
        // These order choices name columns the list selects (both prospects
        // tie at 0: the order between them is the server's).
        {"by purchases total, descending", [](kv::FiltroProspects &f) {
             f.ordem = 3;
             f.decrescente = true;
         },
         "40,41", true},
        {"by days overdue", [](kv::FiltroProspects &f) { f.ordem = 5; }, "40,41", true},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.caso);
        kv::FiltroProspects f;
        c.filtro(f);
        // Splitting and rejoining lets the tied cases be compared after sorting; the other cases
        // keep the order the statement returned.
        QStringList l = lista(f).split(QLatin1Char(','));
        if (c.empate)
            l.sort();
        EXPECT_EQ(l.join(QLatin1Char(',')), c.lista);
    }
    // Prospect 41 has visits 41 and 42, and both have a null visitas_tentativa, which the
    // statement shows as "Não".
    const kv::ComandoSQL v = kv::ComandoVisitasProspect(41);
    kv::AbreComValores(q, v.sql, v.valores);
    EXPECT_EQ(q.RecordCount(), 2);
    EXPECT_EQ(q.FieldByName(QStringLiteral("tentativa"))->AsString(), "Não");
}

TEST_F(ClientesPotenciais, RemovalSetsAValidDocumentInactiveAndDeletesTheOthersWithTheirVisits)
{
    // 41's three-character document sends it to deletion, while 40, with its 14-digit one, is only
    // set inactive; the order of the codes passed does not change either count.
    const kv::ResultadoRemocao r = kv::RemoveProspects({41, 40});
    EXPECT_EQ(r.inativados, 1);
    EXPECT_EQ(r.excluidos, 1);
    EXPECT_EQ(noBanco("select string_agg(concat_ws(' ', parcod, parsit), ',' order by parcod) from par where parcod "
                      "in (40, 41)"),
              "40 I");
    // 41's customer row goes with it, and so do its visits 41 and 42 and their comments 2 and 3;
    // 40 keeps visit 40 and comment 1.
    EXPECT_EQ(noBanco("select count(*) from cli where cliparcod = 41"), "0");
    EXPECT_EQ(noBanco("select string_agg(visitas_cod::text, ',') from visitas where visitas_cod >= 40"), "40");
    EXPECT_EQ(noBanco("select string_agg(vc_id::text, ',') from visita_comentario"), "1");
}

TEST_F(ClientesPotenciais, AFailureMidRemovalLeavesEverything)
{
    // The trigger raises on every delete from par, so deleting 41 fails; the checks below find
    // both parties still 'A' and every visit and comment in place, which means anything done
    // before that delete is rolled back with it.
    tdb.exec(R"(create function recusa() returns trigger language plpgsql as $$
                begin raise exception 'parceiro em uso'; end $$;
                create trigger recusa before delete on par for each row execute function recusa())");
    try {
        kv::RemoveProspects({40, 41});
        // Reached only if RemoveProspects returns without throwing.
        ADD_FAILURE() << "the failure was swallowed";
    } catch (const Exception &e) {
        EXPECT_TRUE(e.Message().contains(QStringLiteral("parceiro em uso")));
    }
    EXPECT_EQ(noBanco("select string_agg(parsit, ',' order by parcod) from par where parcod in (40, 41)"), "A,A");
    EXPECT_EQ(noBanco("select count(*) from visitas where visitas_cod >= 40"), "3");
    EXPECT_EQ(noBanco("select count(*) from visita_comentario"), "3");
}

TEST_F(ClientesPotenciais, AnOrderSavedMeanwhileKeepsTheCustomer)
{
    // Workstation B saves an order for prospect 41, holding the customer's
    // row as the order save does; A removes 41 at the same time.
    TDatabase estacaoB;
    estacaoB.SetConnectionString(tdb.conninfo());
    estacaoB.Open();
    estacaoB.StartTransaction();
    // vuzov points at workstation B for the two calls below and at db again before A's removal, so
    // B's row lock and its order 701 stay uncommitted in B's transaction.
    vuzov = &estacaoB;
    // FOR UPDATE keeps customer 41's row locked until B commits.
    RetornaValor(QStringLiteral("select cliparcod from cli where cliparcod = 41 for update"));
    ExecutaSQL(QStringLiteral("insert into pv (pvempparcod, pvcod, pvcliparcod, pvsta) values (1, 701, 41, 'AP')"));
    vuzov = &db;
    // The commit runs on another thread and only after waitForLockWaiter returns, so A's removal
    // is already waiting on the row; the join keeps estacaoB alive until that commit has finished.
    std::thread terminaB([&] {
        kv::test::waitForLockWaiter(tdb);
        estacaoB.Commit();
    });
    // Once order 701 is committed, 41 is named by a movement, so it is reported in mantidos
    // instead of being deleted, and its customer row and both visits remain.
    const kv::ResultadoRemocao r = kv::RemoveProspects({41});
    terminaB.join();
    EXPECT_EQ(r.excluidos, 0);
    EXPECT_EQ(r.mantidos, QList<int>{41});
    EXPECT_EQ(noBanco("select count(*) from cli where cliparcod = 41"), "1");
    EXPECT_EQ(noBanco("select count(*) from visitas where visitas_cliparcod = 41"), "2");
}

TEST_F(ClientesPotenciais, TheScreenListsMarksAndRemovesShowingAFailure)
{
    // The screen is registered and shown by name; the assert stops the test if FormAdmProspect was
    // not set.
    kv::RegistraTelasVisitas();
    kv::MostraTela(QStringLiteral("TFormAdmProspect"));
    TFormAdmProspect *f = FormAdmProspect;
    ASSERT_TRUE(f);
    // Selecting switches to the customer tab and lists the two prospects, and their count shows in
    // the second status panel.
    f->tbSelecionarClick();
    EXPECT_EQ(f->PageControl1->ActivePage(), f->TabClientes);
    EXPECT_EQ(f->StatusBar1->Panels(1)->Text(), "2");
    // Standing on customer 40 fills the memo from visit 40: its code on the first line, nature 'I'
    // shown as Interna on the fifth line and tentativa 'S' shown as Sim on the sixth.
    ASSERT_TRUE(f->QueryCli.Locate(QStringLiteral("cliparcod"), 40));
    EXPECT_EQ(f->MemoVisita->Lines().value(0), "Cod :40");
    EXPECT_EQ(f->MemoVisita->Lines().value(4), "Natureza :Interna");
    EXPECT_EQ(f->MemoVisita->Lines().value(5), "Tentativa :Sim");
    // The title of the mark column marks every row.
    f->DBGrid1->OnTitleClick(f->DBGrid1->Columns(0));

    // The same refusing trigger as in the failure test, so the removal started from the screen
    // fails.
    tdb.exec(R"(create function recusa() returns trigger language plpgsql as $$
                begin raise exception 'parceiro em uso'; end $$;
                create trigger recusa before delete on par for each row execute function recusa())");
    {
        // The script gives the next dialog result 1, and shown() lists the dialogs that appeared:
        // exactly one is expected, carrying the trigger's text.
        kv::ModalScript script;
        script.result(1);
        f->ToolButton1Click();
        ASSERT_EQ(script.shown().size(), 1u);
        EXPECT_TRUE(script.shown()[0].text.contains(QStringLiteral("parceiro em uso")));
    }
    // After the failure both customers remain and the list stays open, so the user can try again.
    EXPECT_EQ(noBanco("select count(*) from cli where cliparcod in (40, 41)"), "2");
    EXPECT_TRUE(f->QueryCli.Active());
    // With the trigger dropped, the same marks are removed: the list closes, 41 is gone and 40 is
    // left inactive.
    tdb.exec("drop trigger recusa on par");
    f->ToolButton1Click();
    EXPECT_FALSE(f->QueryCli.Active());
    EXPECT_EQ(noBanco("select string_agg(concat_ws(' ', parcod, parsit), ',') from par where parcod in (40, 41)"),
              "40 I");
    // The form is deleted and the registry cleared so that later tests start without this screen.
    delete FormAdmProspect;
    kv::LimpaRegistroTelas();
}

} // namespace
