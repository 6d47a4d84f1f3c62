// "Salv.Como" of a basket proposal: the copy made in the form's datasets
// from a saved proposal, repriced by today's prices, saved as a new pending
// proposal; its refusals; an item without price that blocks the save and
// items that can no longer be sold, left out.

#include "core/tests/ApoioTelas.h"
#include "platform/db/Exceptions.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "sales/baskets/DadosPropostaCesta.h"
#include "sales/baskets/PropostaCesta.h"
#include "sales/baskets/TServicoCestaPropCopiarProposta.h"
#include "tests/support/QtPrinters.h"

#include <gtest/gtest.h>

namespace {

// Fixture for company 10 with price list 1 and proposal 41, an approved proposal of four items.
// Only product 501 has both a price and a stock row of company 10 under a sellable packaging.
// Product 502 has stock and a sellable packaging but no price. Product 503 is stocked only in
// company 20. Product 504's packaging is marked not for sale.
struct CopiaPropostaCesta : ::testing::Test, kv::test::BancoDeTela {
    TQuery cabecalho, itens;

    CopiaPropostaCesta()
    {
        CodigoEmpresa = 10;
        tdb.exec("insert into usu (usuid, usulogin, usufunparcod) values (1, 'ana', 77)");
        tdb.exec("insert into lp (lpcod, lpdes, lpempparcod) values (1, 'VAREJO', 10)");
        tdb.exec("insert into pro (procod, prodes) values (501, 'ARROZ'), (502, 'FEIJAO'), (503, 'OLEO'), "
                 "(504, 'SAL')");
        tdb.exec("insert into est (estprocod, estempparcod, estqtde) values (501, 10, 50), (502, 10, 50), "
                 "(504, 10, 50), (503, 20, 50); select teste_estoque_inseridos(); commit; "
                 "select teste_estoque_inseridos_sem_movimentos()");
        // Product 501 is sold in packs of 5, so its copied unit value is the list price times 5.
        // The 'N' in uvedispven on 504 is what keeps that item out of the copy.
        tdb.exec("insert into uve (uvecod, uveprocod, uvetipo, uvemult, uvedispven) values (8001, 501, 'P', 5, 'S'), "
                 "(8002, 502, 'P', 1, 'S'), (8003, 503, 'P', 1, 'S'), (8004, 504, 'P', 1, 'N')");
        // The only price row: 2.345 for product 501. Since 2.345 × 5 = 11.725, the test expects
        // 11.72 on the copied item.
        tdb.exec("insert into preco (precolpcod, precoprocod, precovlvendaatual) values (1, 501, 2.345)");
        // The stored proposal carries a discount, both notes, registered user 88 and an UPDATE
        // action text. The saved copy is expected to come out with status P, no discount, no
        // notes, user 77 and an INSERT action.
        tdb.exec("insert into cbprop (cbpropcod, cbpropcadusuparcod, cbpropsta, cbpropdes, cbproplpcod, "
                 "cbpropcadcli, cbpropcliparcod, cbpropcadpro, cbpropcbprocod, cbpropvl, cbproppercdesc, "
                 "cbpropvlven, cbpropobs, cbpropobsnf, cbpropacao) values (41, 88, 'A', 'CESTA NATAL', 1, 'N', 50, "
                 "'C', 900, 100, 10, 90, 'PARA O CLIENTE', 'PARA A NOTA', 'UPDATE-Tela Proposta Cesta Básica')");
        // Columns by position: proposal, product, value, quantity, percentage, net value. Product
        // 501 has quantity 2.
        tdb.exec("insert into cbpropi values (41, 501, 10, 2, 10, 9), (41, 502, 5, 1, 10, 4.5), "
                 "(41, 503, 5, 1, 10, 4.5), (41, 504, 5, 1, 10, 4.5)");
        // Moves the sequence so that the next code drawn is 61, the code the final queries look
        // for.
        tdb.exec("select setval('cbprop_cbpropcod_seq', 60)");
        cabecalho.SetDatabase(&db);
        // With cached updates, edits stay in the datasets until LePropostaCesta reads them and
        // GravaPropostaCesta writes them.
        cabecalho.SetCachedUpdates(true);
        cabecalho.SQL.SetText(QStringLiteral("select * from cbprop where cbpropcod=:0"));
        itens.SetDatabase(&db);
        itens.SetCachedUpdates(true);
        // The inner joins on the 'P' packaging and on company :0's stock row drop any item lacking
        // either one. estqtdedisp is the free stock in whole packs, truncated.
        itens.SQL.SetText(QStringLiteral(
            "select cbpropicbpropcod, cbpropiprocod, cbpropivl, cbpropiqtde, cbpropipercdesc, cbpropivlven, prodes, "
            "trunc((estqtde-estqtderes-estqtdebloq-estqtdepend-estqtdediverg)/uvemult) as estqtdedisp from cbpropi "
            "join pro on cbpropiprocod=procod join uve on procod=uveprocod and uvetipo='P' join est on "
            "procod=estprocod where estempparcod=:0 and cbpropicbpropcod=:1"));
        // As the form does: a new header reloads its (empty) item list.
        cabecalho.AfterScroll = [this](TDataSet *) { abreItens(cabecalho.FieldByName(QStringLiteral("cbpropcod"))->AsInteger()); };
        // Opening proposal 41 fires AfterScroll, which loads its items for company 10.
        cabecalho.Params[0].SetValue(41);
        cabecalho.Open();
    }
    // Resets the global company so that later fixtures do not inherit 10.
    ~CopiaPropostaCesta() override { CodigoEmpresa = 0; }
    void abreItens(int cod)
    {
        // Discards pending cached edits before closing, so a reload never carries rows typed for
        // the previous header. The company parameter is always 10.
        itens.CancelUpdates();
        itens.Close();
        itens.Params[0].SetValue(10);
        itens.Params[1].SetValue(cod);
        itens.Open();
    }
    QString item(const char *campo) const { return itens.FieldByName(QString::fromLatin1(campo))->AsString(); }
};

// Both refusals come from the constructor itself, so Executar is never reached. One is a header
// still being edited, the other a header whose item list is empty.
TEST_F(CopiaPropostaCesta, RefusesAnEditedHeaderAndAnEmptyList)
{
    cabecalho.Edit();
    try {
        TServicoCestaPropCopiarProposta(&cabecalho, &itens, 41);
        ADD_FAILURE();
    } catch (const Exception &e) {
        EXPECT_EQ(e.Message(), "Necessário gravar dados antes de copiar proposta.");
    }
    cabecalho.Cancel();
    // Proposal 99 does not exist, so the item list comes back empty while the header stays on 41.
    abreItens(99);
    try {
        TServicoCestaPropCopiarProposta(&cabecalho, &itens, 41);
        ADD_FAILURE();
    } catch (const Exception &e) {
        EXPECT_EQ(e.Message(), "Necessário buscar proposta de referência para copiar");
    }
}

TEST_F(CopiaPropostaCesta, ApprovedProposalCopiesAsPendingWithTodaysPrices)
{
    // Executar leaves the header in insert state with code 0, ready to be saved as a new proposal.
    TServicoCestaPropCopiarProposta(&cabecalho, &itens, 41).Executar();
    EXPECT_EQ(cabecalho.State(), dsInsert);
    EXPECT_EQ(cabecalho.FieldByName(QStringLiteral("cbpropcod"))->AsInteger(), 0);
    EXPECT_EQ(cabecalho.FieldByName(QStringLiteral("cbpropdes"))->AsString(), "CESTA NATAL");
    EXPECT_TRUE(cabecalho.FieldByName(QStringLiteral("cbpropobsnf"))->IsNull());
    EXPECT_TRUE(cabecalho.FieldByName(QStringLiteral("cbproppercdesc"))->IsNull());
    // 503 has no stock row here and 504 no sellable packaging: left out.
    ASSERT_EQ(itens.RecordCount(), 2);
    itens.First();
    EXPECT_EQ(item("cbpropiprocod"), "501");
    // 2.345 × 5 = 11.725, shown as 11.72.
    EXPECT_EQ(itens.FieldByName(QStringLiteral("cbpropivl"))->AsDecimal(), kv::Decimal::fromString(u"11.72"));
    EXPECT_EQ(item("cbpropicbpropcod"), "0");
    itens.Next();
    EXPECT_EQ(item("cbpropiprocod"), "502");
    // No price row for 502, so its value is zero.
    EXPECT_EQ(itens.FieldByName(QStringLiteral("cbpropivl"))->AsDecimal(), kv::Decimal());
    // The header value is the quantity times the item values: 2 × 11.72 + 0 = 23.44.
    EXPECT_EQ(cabecalho.FieldByName(QStringLiteral("cbpropvl"))->AsDecimal(), kv::Decimal::fromString(u"23.44"));

    // The item without price blocks the save ("Sem Preço").
    kv::PropostaCesta p = kv::LePropostaCesta(cabecalho, itens);
    EXPECT_THROW(kv::GravaPropostaCesta(p), Exception);
    // The refused save wrote nothing; only proposal 41 is in the table.
    EXPECT_EQ(noBanco("select count(*) from cbprop"), "1");

    // Without it the copy is a new, pending proposal with repriced items.
    itens.Last();
    // Last is product 502, the item without a price.
    itens.Delete();
    p = kv::LePropostaCesta(cabecalho, itens);
    kv::GravaPropostaCesta(p);
    // The customer (50) and the description are kept. The net value equals the gross because the
    // percentage became 0, and cbpropobs being null shows the customer note was dropped.
    EXPECT_EQ(noBanco("select concat_ws('|', cbpropcod, trim(cbpropsta), cbpropdes, cbpropcliparcod, cbpropvl, "
                      "cbproppercdesc, cbpropvlven, cbpropcadusuparcod, cbpropacao, cbpropobs is null) from cbprop "
                      "where cbpropcod = 61"),
              "61|P|CESTA NATAL|50|23.44|0|23.44|77|INSERT-Tela Proposta Cesta Básica|t");
    EXPECT_EQ(noBanco("select string_agg(concat_ws(':', cbpropiprocod, cbpropiqtde, cbpropivl, trim_scale(cbpropivlven)), ',') "
                      "from cbpropi where cbpropicbpropcod = 61"),
              "501:2:11.72:11.72");
}

} // namespace
