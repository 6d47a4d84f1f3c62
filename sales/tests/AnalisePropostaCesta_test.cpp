// The read-only panels of the proposal form over a small fixture: the open
// production orders that hold a component, the accumulated sales of a
// period per company with the total last in both classifications and the
// cancelled sales counted, and the customer's invoices.

#include "core/tests/ApoioTelas.h"
#include "platform/db/Exceptions.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "sales/baskets/AnaliseProposta.h"
#include "tests/support/QtPrinters.h"

#include <gtest/gtest.h>

namespace {

// Test fixture joining gtest with the screen database helper: q is bound to its db once, so every
// query below reads what tdb.exec seeded.
struct AnalisePropostaCesta : ::testing::Test, kv::test::BancoDeTela {
    TQuery q;
    AnalisePropostaCesta() { q.SetDatabase(&db); }
    // Runs sql with valores bound in order and returns one string per result row, made of the
    // named fields' text joined by '|' in the order of campos; a query with no rows gives an empty
    // list.
    QStringList linhas(const QString &sql, const QVariantList &valores, const QStringList &campos)
    {
        // Closing first lets the one q serve every call in a test.
        q.Close();
        q.SQL.SetText(sql);
        kv::LigaParametros(q, valores);
        q.Open();
        QStringList r;
        for (q.First(); !q.Eof(); q.Next()) {
            QStringList l;
            for (const QString &c : campos)
                l << q.FieldByName(c)->AsString();
            r << l.join(QLatin1Char('|'));
        }
        return r;
    }
};

TEST_F(AnalisePropostaCesta, ReservationListsOpenOrdersHoldingTheComponent)
{
    tdb.exec("insert into par (parcod, pardes, parfan) values (77, 'ANA VENDEDORA', null), (50, 'MERCADO', 'MERC')");
    tdb.exec("insert into pro (procod, prodes) values (900, 'CESTA NATAL'), (501, 'ARROZ'), (502, 'FEIJAO')");
    tdb.exec("insert into est (estprocod, estempparcod, estqtde, estqtderes) values (501, 10, 40, 6), "
             "(502, 10, 5, 0), (501, 20, 1, 0); select teste_estoque_inseridos(); commit; "
             "select teste_estoque_inseridos_sem_movimentos()");
    tdb.exec("insert into uve (uvecod, uveprocod, uvetipo, uvemult) values (8001, 501, 'P', 2), "
             "(8002, 502, 'P', 1)");
    tdb.exec("insert into cbprop (cbpropcod, cbpropcliparcod) values (41, 50)");
    tdb.exec("insert into op (opcod, opempparcod, opsta, opcadusuparcod, opcadhorario, opcbpropcod) values "
             "(1, 10, 'AA', 77, '2026-12-01 08:00', 41), (2, 10, 'PD', 77, '2026-12-02 08:00', null), "
             "(3, 10, 'AA', 77, '2026-12-03 08:00', null), (4, 20, 'AA', 77, '2026-12-04 08:00', null)");
    tdb.exec("insert into opi (opiopcod, opiprocod, opiqtde) values (1, 900, 3), (2, 900, 1), (3, 900, 2), "
             "(4, 900, 9)");
    tdb.exec("insert into opimp (opimpopiopcod, opimpopiprocod, opimpprocod, opimpqtde) values (1, 900, 501, 2), "
             "(2, 900, 501, 2), (3, 900, 502, 1), (4, 900, 501, 1)");
    // Of the four orders only order 1 is open, belongs to company 10 and holds component 501:
    // order 2 is 'PD', order 3 holds 502 and order 4 is company 20's. Its 3 baskets of 2 units
    // each give qtdemp 6, the customer appears by the short name MERC from proposal 41, and the
    // seller by its full name.
    const QStringList campos{"op", "vendes", "qtdecb", "qtdemp", "clides", "prodes", "qtdedisp"};
    EXPECT_EQ(linhas(kv::SQLReservaProposta(), {10, 501}, campos),
              (QStringList{"OP-0001|ANA VENDEDORA|3|6|MERC|CESTA NATAL|17"}));
    // A component that no order holds gives no rows.
    EXPECT_TRUE(linhas(kv::SQLReservaProposta(), {10, 600}, campos).isEmpty());
}

// Invoices of two companies under one sale type and one return type; periodo binds December 2026,
// with 10 as the third parameter.
struct VendasAcumuladas : AnalisePropostaCesta {
    VendasAcumuladas()
    {
        tdb.exec("insert into par (parcod, pardes, parfan) values (10, 'EMPRESA A', 'A'), (20, 'EMPRESA B', 'B'), "
                 "(50, 'MERCADO', null), (51, 'PADARIA', null)");
        tdb.exec("insert into pro (procod, prodes) values (501, 'ARROZ')");
        tdb.exec("insert into opnf (opnfcod, opnfdes, opnfnat, opnftopnfcod, opnfesp, opnf_conta_id) values "
                 "(1, 'VENDA', 'SA', 'VE', 'NF', 1), (2, 'DEVOLUCAO', 'EN', 'DC', 'NF', 1)");
        // Company 10 sells 100.004 and 30 cancelled, takes a 10 return;
        // company 20 sells 50; one sale falls outside the period.
        tdb.exec("insert into nf (nfcod, nfempparcod, nfparcod, nfnum, nfserie, nfsta, nfdtemi, nfopnfcod) values "
                 "(1, 10, 50, 1, '1', 'FT', '2026-12-05', 1), (2, 10, 50, 2, '1', 'EX', '2026-12-05', 1), "
                 "(3, 10, 51, 3, '1', 'FT', '2026-12-05', 2), (4, 20, 51, 1, '1', 'FT', '2026-12-05', 1), "
                 "(5, 10, 50, 4, '1', 'FT', '2026-11-30', 1)");
        tdb.exec("insert into nfi (nfinfcod, nfiprocod, nfiuvecod, nfivl, nfiqtde, nficustoreal) values "
                 "(1, 501, 1, 100.004, 1, 60), (2, 501, 1, 30, 1, 20), (3, 501, 1, 10, 1, 6), (4, 501, 1, 50, 1, 30), "
                 "(5, 501, 1, 999, 1, 1)");
    }
    const QVariantList periodo{QStringLiteral("2026-12-01"), QStringLiteral("2026-12-31"), 10};
    const QStringList campos{"tipo", "aprcod", "part", "vl_fat", "custo_fat", "vl_dc", "vl_ven_apurada", "vl_canc"};
};

// The return lowers the computed sale, 100 - 10 = 90, and the 30 of invoice 2 appears only as
// cancelled; the sale of 999 on 30 November is left out, so the total row reads 150, 140 and 30.
// By customer for one company, customer 50 holds the whole share with 100, and customer 51 only
// returned goods, so its share and sales are 0 and its return is 10; company 20's sale to 51 is
// not counted.
TEST_F(VendasAcumuladas, EveryCompanyWithoutOneAndTheTotalLastInBothOrders)
{
    // Sales to cents: 100.00 of 150.00 is 66.67% (fields shown as the grid does).
    EXPECT_EQ(linhas(kv::SQLVendasAcumuladas(QStringLiteral("Data"), true, false), periodo, campos),
              (QStringList{"D|05/12/2026|66,67|100|60|10|90|30", "D|05/12/2026|33,33|50|30|0|50|0",
                           "T|0|100|150|90|10|140|30"}));
    // In the other order the total row still comes last.
    const QStringList alfabetica =
        linhas(kv::SQLVendasAcumuladas(QStringLiteral("Data"), false, false), periodo, campos);
    ASSERT_EQ(alfabetica.size(), 3);
    EXPECT_TRUE(alfabetica.last().startsWith(QLatin1String("T|0|100|150|")));
    // One company: its share of its own sales.
    EXPECT_EQ(linhas(kv::SQLVendasAcumuladas(QStringLiteral("Cliente"), false, true), periodo,
                     {"aprcod", "aprdes", "part", "vl_fat", "vl_dc"}),
              (QStringList{"50|MERCADO|100|100|0", "51|PADARIA|0|0|10", "0|Total|100|100|10"}));
    // All twelve presentations must build and run with both flags set.
    EXPECT_EQ(kv::ApresentacoesVendas().size(), 12);
    for (const QString &a : kv::ApresentacoesVendas())
        EXPECT_NO_THROW(linhas(kv::SQLVendasAcumuladas(a, true, true), periodo, {"aprcod"})) << a.toStdString();
    // A name outside the list throws while the SQL is built, before any query runs.
    EXPECT_THROW(kv::SQLVendasAcumuladas(QStringLiteral("x'; drop table nf; --"), true, true), Exception);
}

// With both flags off, the list takes every customer and company in the period: company 20's
// invoice is included and the November one is left out. The rows are sorted because their order is
// not checked.
TEST_F(VendasAcumuladas, PurchaseHistoryOfTheCustomerOrOfEveryone)
{
    const QStringList campos{"fat_par_cod", "fat_nf_num", "fat_vl", "fat_nf_sta"};
    QStringList todos = linhas(kv::SQLHistoricoCompras(false, false), periodo, campos);
    todos.sort();
    EXPECT_EQ(todos, (QStringList{"50|1|100,004|FT", "50|2|30|EX", "51|1|50|FT", "51|3|10|FT"}));
    // With both flags on and company 10 and customer 51 bound last, only invoice 3 is left.
    EXPECT_EQ(linhas(kv::SQLHistoricoCompras(true, true), {periodo[0], periodo[1], 10, 51}, campos),
              (QStringList{"51|3|10|FT"}));
    // Invoice number 3, series 1, customer 51, company 10 has one line of 10; no uve row is seeded
    // in this fixture, and the unit comes out empty.
    EXPECT_EQ(linhas(kv::SQLItensNotaHistorico(), {3, QStringLiteral("1"), 51, 10}, {"procod", "nfipuveun", "nfivt"}),
              (QStringList{"501||10"}));
}

} // namespace
