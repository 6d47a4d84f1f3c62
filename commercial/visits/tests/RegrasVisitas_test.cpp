// The visit statements over a small fixture (filters, totals, the customer
// list), the scheduling of marked customers in one transaction with its
// two-workstation case, and the rescheduling of open visits only.

#include "commercial/visits/AgendaVisitas.h"
#include "commercial/visits/ConsultaVisitas.h"

#include "commercial/visits/tests/ApoioVisitas.h"
#include "core/SqlHelpers.h"
#include "platform/db/Exceptions.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "registers/RotinasCadastros.h"
#include "tests/support/LockWait.h"

#include <gtest/gtest.h>

#include <functional>
#include <thread>

namespace {

// Fixture that runs the statements on db over the visits data, with helpers to read one column or
// the totals.
struct ConsultaDeVisitas : ::testing::Test, kv::test::BancoVisitas {
    TQuery q;
    ConsultaDeVisitas() { q.SetDatabase(&db); }

    // Opens the statement with its bound values and returns the named column of every row,
    // comma-joined; no rows gives an empty string.
    QString coluna(const kv::ComandoSQL &c, const char *campo)
    {
        kv::AbreComValores(q, c.sql, c.valores);
        QStringList l;
        for (q.First(); !q.Eof(); q.Next())
            l << q.FieldByName(QLatin1String(campo))->AsString();
        return l.join(QLatin1Char(','));
    }
    // Totals over the visits statement for company 1, in the order given on Caso's totais field,
    // with the value to two decimals.
    QString totais(const kv::FiltroVisitas &f)
    {
        const kv::ComandoSQL c = kv::ComandoVisitas(f, 1);
        kv::AbreComValores(q, c.sql, c.valores);
        const kv::TotaisVisitas t = kv::CalculaTotais(q);
        return QStringLiteral("%1 %2 %3 %4 %5 %6 %7 %8")
            .arg(t.visitas)
            .arg(t.pendentes)
            .arg(t.realizadas)
            .arg(t.clientes)
            .arg(t.prospects)
            .arg(t.compraram)
            .arg(t.pedidos)
            .arg(t.valorPedidos.toString(2));
    }
};

TEST_F(ConsultaDeVisitas, TotalsAndListsFollowTheFilters)
{
    struct Caso {
        const char *caso;
        std::function<void(kv::FiltroVisitas &)> filtro;
        const char *visitas;   // visit codes, by code
        const char *totais;    // visits pending realised customers prospects bought orders value
        const char *clientes;  // customer list, by code
    } casos[] = {
        // Two visits of the prospect with the same order count one customer,
        // one prospect and one order; the cancelled order stays out of the
        // value; the order of another company counts as an order of 0.
        {"every visit", [](kv::FiltroVisitas &) {}, "1,2,3,4,5", "5 1 4 2 1 2 2 120.00", "30,31,32"},
        {"purchases in the period only",
         [](kv::FiltroVisitas &f) {
             // A purchase window of 15 to 31 March leaves customer 31's visits 3, 4 and 5: one
             // customer, no prospect, and one order valued 0.00.
             f.qualquerDataCompra = false;
             f.compraDe = QDate(2026, 3, 15);
             f.compraAte = QDate(2026, 3, 31);
         },
         "3,4,5", "3 1 2 1 0 1 1 0.00", "31"},
        // "Entre :" with only the second value compares from zero: the
        // customer without sales is in.
        {"purchases total between nothing and 150",
         [](kv::FiltroVisitas &f) {
             f.flagValor = 2;
             f.valor2 = QStringLiteral("150,00");
         },
         "1,2", "2 0 2 1 1 1 1 120.00", "30,32"},
        {"purchases total below 150", [](kv::FiltroVisitas &f) { f.flagValor = 1; f.valor1 = QStringLiteral("150"); },
         "", "0 0 0 0 0 0 0 0.00", "32"},
        {"type Retorno", [](kv::FiltroVisitas &f) { f.tipo = 2; }, "2", "1 0 1 1 1 1 1 120.00", "30,31,32"},
        {"pending", [](kv::FiltroVisitas &f) { f.situacao = 0; }, "3", "1 1 0 1 0 0 0 0.00", "30,31,32"},
        {"seller 10, every situation", [](kv::FiltroVisitas &f) { f.vendedorVisita = QStringLiteral("10"); },
         "1,3,4", "3 1 2 2 1 2 1 120.00", "30,31,32"},
        {"seller 10, pending: launched by him",
         [](kv::FiltroVisitas &f) {
             // With a seller and pending together, the seller is matched on who launched the
             // visit, so only visit 3 remains.
             f.vendedorVisita = QStringLiteral("10");
             f.situacao = 0;
         },
         "3", "1 1 0 1 0 0 0 0.00", "30,31,32"},
        {"seller 10, realised: realised by him",
         [](kv::FiltroVisitas &f) {
             // With realised, the seller is matched on who realised the visit instead, which gives
             // visit 4 and not 3.
             f.vendedorVisita = QStringLiteral("10");
             f.situacao = 1;
         },
         "4", "1 0 1 1 0 1 0 0.00", "30,31,32"},
        {"launched on 2026-03-02 to 03",
         [](kv::FiltroVisitas &f) {
             f.qualquerDataVisita = false;
             f.visitaDe = QDate(2026, 3, 2);
             f.visitaAte = QDate(2026, 3, 3);
         },
         "2,3", "2 1 1 2 1 1 1 120.00", "30,31,32"},
        {"customers without an open visit", [](kv::FiltroVisitas &f) { f.semVisitaAberta = true; }, "1,2",
         "2 0 2 1 1 1 1 120.00", "30,32"},
        {"delivery address in Paraná",
         [](kv::FiltroVisitas &f) {
             f.uf = QStringLiteral("pr");
             f.enderecoEntrega = false;
         },
         "", "0 0 0 0 0 0 0 0.00", "32"},
        {"animals between 10 and 50", [](kv::FiltroVisitas &f) {
             f.flagAnimais = 2;
             f.animais1 = QStringLiteral("10");
             f.animais2 = QStringLiteral("50");
         },
         "1,2", "2 0 2 1 1 1 1 120.00", "30,32"},
        {"sales area 1 and a limit of one", [](kv::FiltroVisitas &f) {
             // A limit of one, with visits ordered by code, keeps only visit 1, and the totals are
             // taken over that single row.
             f.areaVenda = QStringLiteral("1");
             f.limite = QStringLiteral("1");
             f.ordemVisitas = 0;
         },
         "1", "1 0 1 1 1 1 1 120.00", "30"},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.caso);
        kv::FiltroVisitas f;
        // Defaults set before each case's edit, so visits and customers both come back ordered by
        // code and the lists compare as written.
        f.ordemVisitas = 0;
        f.ordemClientes = 1;
        c.filtro(f);
        // Each case checks three results from the same filter: the visit list for company 1, its
        // totals, and the customer list.
        EXPECT_EQ(coluna(kv::ComandoVisitas(f, 1), "visitas_cod"), c.visitas);
        EXPECT_EQ(totais(f), c.totais);
        EXPECT_EQ(coluna(kv::ComandoClientes(f), "cliparcod"), c.clientes);
    }
}

TEST_F(ConsultaDeVisitas, TypedTextReachesTheServerOnlyAsValues)
{
    kv::FiltroVisitas f;
    // A customer code carrying extra SQL is refused with a message naming the field, so no
    // statement is built from it.
    f.cliente = QStringLiteral("30 or 1=1");
    try {
        kv::ComandoVisitas(f, 1);
        FAIL() << "a code that is no number was taken";
    } catch (const Exception &e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Valor inválido para o campo \"Cliente\"."));
    }
    // A state typed with a quote matches no municipality instead of breaking
    // the statement.
    f = {};
    f.uf = QStringLiteral("S'P");
    EXPECT_EQ(coluna(kv::ComandoClientes(f), "cliparcod"), "");
}

TEST_F(ConsultaDeVisitas, ReschedulingListsOpenVisitsWithTheirMark)
{
    kv::FiltroVisitas f;
    f.ordemVisitas = 0;
    // Visit 3 is the only open visit, and its check column comes back empty because nothing is
    // marked.
    EXPECT_EQ(coluna(kv::ComandoReagendamento(f, 1), "visitas_cod"), "3");
    EXPECT_EQ(coluna(kv::ComandoReagendamento(f, 1), "check"), "");
    f.qualquerDataVisita = false;
    // A range of 3 March keeps visit 3, and a range of 4 March drops it.
    f.visitaDe = f.visitaAte = QDate(2026, 3, 3);
    EXPECT_EQ(coluna(kv::ComandoReagendamento(f, 1), "visitas_cod"), "3");
    f.visitaDe = f.visitaAte = QDate(2026, 3, 4);
    EXPECT_EQ(coluna(kv::ComandoReagendamento(f, 1), "visitas_cod"), "");
    // The purchases-total comparison joins the pending-only clause.
    f.qualquerDataVisita = true;
    f.flagValor = 0;
    f.valor1 = QStringLiteral("300");
    EXPECT_EQ(coluna(kv::ComandoReagendamento(f, 1), "visitas_cod"), "");
}

struct AgendamentoDeVisitas : ::testing::Test, kv::test::BancoVisitas {
    // The visit to schedule: 2026-05-04 14:30, 9, the typed text and nature 'E'.
    kv::NovaVisita nova(const char *texto) const
    {
        return {QDateTime(QDate(2026, 5, 4), QTime(14, 30)), 9, QString::fromUtf8(texto), QLatin1Char('E')};
    }
};

TEST_F(AgendamentoDeVisitas, AnOpenVisitIsMovedAndACustomerWithoutOneGetsExactlyOne)
{
    // 31 already has open visit 3, which takes the new date, 9, text and nature, while 32 has none
    // and gets visit 101; customer 30's visits and visits 4 and 5 stay as they were.
    kv::AgendaVisitas({32, 31}, nova("ligar"));
    EXPECT_EQ(visitas(), "1 30 2026-03-15 09:00 N I 10 primeira; 2 30 2026-03-16 09:00 R E 9 retorno; "
                         "3 31 2026-05-04 14:30 N E 9 ligar *; 4 31 2026-03-18 09:00 P E 9 cancelado; "
                         "5 31 2026-03-19 09:00 N I 9 outra empresa; 101 32 2026-05-04 14:30 N E 9 ligar *");
    // The database gave the new visit its launch time and the writer.
    EXPECT_EQ(noBanco("select visitas_dlan is not null and visitas_funparcod = 9 from visitas where visitas_cod = 101"),
              "t");
}

TEST_F(AgendamentoDeVisitas, AFailureOnTheSecondCustomerLeavesEveryVisitAsBefore)
{
    // The trigger refuses only inserts for customer 32, so the change to 31's visit is made first
    // and must be rolled back together with it.
    tdb.exec(R"(create function recusa_visita() returns trigger language plpgsql as $$
                begin raise exception 'visita recusada'; end $$;
                create trigger recusa before insert on visitas for each row
                  when (new.visitas_cliparcod = 32) execute function recusa_visita())");
    const QString antes = visitas();
    // The EDatabaseError reaches the caller, the visits match the snapshot taken before, and db
    // has no transaction left open.
    EXPECT_THROW(kv::AgendaVisitas({31, 32}, nova("ligar")), EDatabaseError);
    EXPECT_EQ(visitas(), antes);
    EXPECT_FALSE(db.InTransaction());
}

TEST_F(AgendamentoDeVisitas, TwoWorkstationsSchedulingTheSameCustomerLeaveOneOpenVisit)
{
    // Workstation B schedules customer 32 and has not committed; A schedules
    // the same customer, waits on the customer's row and then moves B's visit.
    TDatabase estacaoB;
    estacaoB.SetConnectionString(tdb.conninfo());
    estacaoB.Open();
    estacaoB.StartTransaction();
    vuzov = &estacaoB;
    // B's new visit for 32 stays uncommitted in B's transaction until the thread commits it.
    kv::AgendaVisitas({32}, nova("de B"));
    vuzov = &db;
    std::thread terminaB([&] {
        kv::test::waitForLockWaiter(tdb);
        estacaoB.Commit();
    });
    // A's scheduling waits on the customer row B holds; once B commits, A finds B's open visit and
    // moves it instead of adding one, so its text becomes "de A".
    kv::AgendaVisitas({32}, nova("de A"));
    terminaB.join();
    EXPECT_EQ(noBanco("select string_agg(visitas_obs, ',') from visitas where visitas_cliparcod = 32 and "
                      "visitas_data_realizacao is null"),
              "de A");
}

TEST_F(AgendamentoDeVisitas, ReschedulingMovesOnlyTheDateOfVisitsStillOpen)
{
    // Visit 1 was realised after the list was read.
    EXPECT_EQ(kv::ReagendaVisitas({3, 1}, QDateTime(QDate(2026, 6, 1), QTime(8, 0))), 1);
    EXPECT_EQ(visitas(), "1 30 2026-03-15 09:00 N I 10 primeira; 2 30 2026-03-16 09:00 R E 9 retorno; "
                         "3 31 2026-06-01 08:00 N I 10 aberta *; 4 31 2026-03-18 09:00 P E 9 cancelado; "
                         "5 31 2026-03-19 09:00 N I 9 outra empresa");
}

} // namespace
