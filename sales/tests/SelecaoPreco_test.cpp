// The selection of the pricing screen: the product list (each product once,
// out-of-line stock left out) and its price rows (one per book of every
// company that stocks the product, books without a price row included, only
// the rows that pass the price conditions), the customer restriction of the
// books, and every typed value bound.

#include "ApoioTelaPreco.h"
#include "core/Sessao.h"
#include "core/TFrameValorMinMax.h"
#include "core/tests/ApoioTelas.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "platform/ui/StdCtrls.h"
#include "sales/pricing/SelecaoPreco.h"
#include "sales/pricing/TFrameFormPrecoFiltros.h"
#include "tests/support/QtPrinters.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

// Fixture that builds the pricing tables with criaTelaPreco, owns one filter frame, and runs the
// selection into two queries on the test database. Each test changes the frame's fields and then
// calls seleciona.
struct SelecaoTelaPreco : ::testing::Test, kv::test::BancoDeTela {
    SelecaoTelaPreco()
    {
        // Current company, which seleciona passes to MontaSelecaoPreco; the destructor sets it
        // back to 0 so the next test does not start in company 1.
        CodigoEmpresa = 1;
        criaTelaPreco(tdb);
        // Owned by the fixture and deleted in the destructor; tests reach its edits and combos
        // directly to set filters.
        filtros = new TFrameFormPrecoFiltros;
        // Both queries are bound to the database before anything opens them, because seleciona
        // only applies the built selection and opens.
        produtos.SetDatabase(&db);
        precos.SetDatabase(&db);
    }
    ~SelecaoTelaPreco() override
    {
        delete filtros;
        CodigoEmpresa = 0;
    }

    // Builds the selection from whatever the frame holds at the moment, then applies and opens the
    // product part before the price part. apenasMarcados is true only in the "marked in a book"
    // case, and there it limits the products to marked ones.
    void seleciona(bool apenasMarcados = false)
    {
        const kv::SelecaoPreco s = kv::MontaSelecaoPreco(*filtros, apenasMarcados, CodigoEmpresa);
        s.produtos.Aplica(produtos);
        produtos.Open();
        s.precos.Aplica(precos);
        precos.Open();
    }
    // Walks the query from First to Eof and joins the named fields of each row with '|', so a
    // price row reads like "ARROZ|10". An empty result gives an empty list, which is what the
    // cases expecting no rows compare against.
    static QStringList linhas(TQuery &q, std::initializer_list<const char *> campos)
    {
        QStringList r;
        for (q.First(); !q.Eof(); q.Next()) {
            QStringList l;
            for (const char *c : campos)
                l << q.FieldByName(c)->AsString();
            r << l.join('|');
        }
        return r;
    }
    QStringList listaProdutos() { return linhas(produtos, {"prodes"}); }
    QStringList listaPrecos() { return linhas(precos, {"prodes", "lpcod"}); }

    TFrameFormPrecoFiltros *filtros = nullptr;
    TQuery produtos, precos;
};

TEST_F(SelecaoTelaPreco, EachProductOnceWithARowForEveryBookOfEveryStockingCompany)
{
    // No filters set and apenasMarcados false, so every stocked, in-line product and every book of
    // every stocking company comes back.
    seleciona();
    // Salt is out of line everywhere; soy's NULL flag counts as in line.
    EXPECT_EQ(listaProdutos(), (QStringList{"ARROZ", "FEIJAO", "MILHO", "SOJA"}));
    // ASSERT rather than EXPECT because the field reads below would otherwise come from whatever
    // row is current.
    ASSERT_TRUE(produtos.Locate("prodes", "ARROZ"));
    // The stock of the current company only; the category is the product's.
    EXPECT_EQ(produtos.FieldByName("qtdeTotal")->AsString(), "7");
    EXPECT_EQ(produtos.FieldByName("catdes")->AsString(), "GRAOS");
    EXPECT_EQ(produtos.FieldByName("marcasdes")->AsString(), "MARCA");

    // Own books before linked ones, then by description; books without a
    // price row come with empty prices.
    EXPECT_EQ(listaPrecos(), (QStringList{"ARROZ|10", "ARROZ|30", "ARROZ|11", "FEIJAO|10", "FEIJAO|11", "MILHO|10",
                                          "MILHO|11", "SOJA|10", "SOJA|11"}));
    // Book 30 belongs to company 2, the only other company stocking rice, which is why it appears
    // for ARROZ alone. Having no price row, its current price is null and it names company 2 as
    // its company.
    ASSERT_TRUE(precos.Locate("prodes;lpcod", QVariantList{"ARROZ", 30}));
    EXPECT_TRUE(precos.FieldByName("precovlvendaatual")->IsNull());
    EXPECT_EQ(precos.FieldByName("lpempparcod")->AsInteger(), 2);
    EXPECT_EQ(precos.FieldByName("tem_trib")->AsString(), "N");
    // The company's fixed expense stands for a book that has none.
    EXPECT_EQ(precos.FieldByName("precopercdespfixa")->AsString(), "4");
    EXPECT_EQ(precos.FieldByName("atualizado")->AsString(), "S");
}

TEST_F(SelecaoTelaPreco, RowsCarryTheBenefitReducedRatesAndTheStoredCostKinds)
{
    // Tax group 1 gets a 10 % exit reduction, a 50 % entry reduction, a 3 % benefit credit, an ST
    // rate of 18 with IVA 40, and its own rate of 12; the expected figures below come from these.
    tdb.exec("update gt set gtbenefredaliqsaida = 10, gtbenefredaliqentrada = 50, gtperccredicmsbenef = 3, "
             "gtstaliqicms = 18, gtstiva = 40, gtaliqicms = 12 where gtcod = 1");
    // Rice's last entry in company 1 left a credit of 2 at 12 % from supplier 50, and supplier 50
    // is what ties the fpe row below to the product.
    tdb.exec("update est set estvlcredicmsultentr = 2, estperccredicmsultentr = 12, estforparcodultentr = 50 "
             "where estprocod = 100 and estempparcod = 1");
    tdb.exec("update est set estperccredicmsefetultentr = 2.5 where estprocod = 101 and estempparcod = 1");
    // Freight stored as 'P', IPI as 'V', ST as null; the three checkboxes below read S, N, N from
    // them.
    tdb.exec("insert into fpe (fpeforparcod, fpeprocod, fpeempparcod, fpefretetipovalor, fpeipitipovalor, "
             "fpesttipovalor) values (50, 100, 1, 'P', 'V', null)");
    seleciona();
    ASSERT_TRUE(precos.Locate("prodes;lpcod", QVariantList{"ARROZ", 10}));
    // Expected display texts with the comma decimal mark. perccredicmsefet 6 is the entry rate 12
    // less the 50 % entry reduction. Book 10's fixed expense is 5, not the company's 4 seen for
    // book 30.
    const struct {
        const char *campo, *valor;
    } esperados[] = {
        {"gtaliqefet", "16,2"},        // 18 less 10 % of it
        {"gtaliqefetorig", "18"},
        {"vlcredicmsefet", "1"},       // the entry credit less 50 %
        {"perccredicmsefet", "6"},
        {"estperccredicmsultentr", "12"},
        {"gtperccredicmsbenef", "3"},  // the tax group's, no effective % recorded
        {"indicest", "0,132"},         // (140 / 100 x 18 - 12) / 100
        {"chkGravaPercFrete", "S"},    // stored as a percentage
        {"chkGravaPercIPI", "N"},
        {"chkGravaPercST", "N"},
        {"precopercdespfixa", "5"},
    };
    // The field name is streamed into each failure so a mismatch says which column broke.
    for (const auto &e : esperados)
        EXPECT_EQ(precos.FieldByName(e.campo)->AsString(), e.valor) << e.campo;
    // The last entry's effective credit % wins over the tax group's.
    ASSERT_TRUE(precos.Locate("prodes;lpcod", QVariantList{"FEIJAO", 10}));
    // Beans' effective credit of 2.5 was set on its stock row in company 1 just above.
    EXPECT_EQ(precos.FieldByName("gtperccredicmsbenef")->AsString(), "2,5");
}

TEST_F(SelecaoTelaPreco, PriceConditionsKeepAProductWithAPassingRowAndOnlyThePassingRows)
{
    // Rice gets a price of 3 in book 11 marked unavailable, and beans a price of 8 now and 7 later
    // in book 10. The first filter drops ARROZ|11 at 3, and the second drops beans because 7 is
    // not above 8.
    tdb.exec("insert into preco (precolpcod, precoprocod, precodisp, precovlvendaatual, precovlvendafuturo) values "
             "(11, 100, 'N', 3, 3), (10, 101, 'S', 8, 7)");
    const struct {
        const char *caso;
        std::function<void(TFrameFormPrecoFiltros &)> filtra;
        QStringList produtos, precos;
    } casos[] = {
        {"current price at least 5",
         [](TFrameFormPrecoFiltros &f) {
             f.cbPrecoCampo->setCurrentText("Preço Atual");
             f.FrameValorMinMax1->EditVlIni->SetText("5");
         },
         {"ARROZ", "FEIJAO"},
         {"ARROZ|10", "FEIJAO|10"}},
        {"future above current",
         [](TFrameFormPrecoFiltros &f) {
             f.cbCPA->setCurrentText("Preço Futuro");
             f.cbCPOperador->setCurrentText("Maior que:");
             f.cbCPB->setCurrentText("Preço Atual");
         },
         {"ARROZ"},
         {"ARROZ|10"}},
        {"marked in a book",
         [](TFrameFormPrecoFiltros &) {},
         {"ARROZ", "FEIJAO"},
         // The mark selects products; their other books still come.
         {"ARROZ|10", "ARROZ|30", "ARROZ|11", "FEIJAO|10", "FEIJAO|11"}},
    };
    // LimpaFiltros runs before each case so one case's filter never stays on for the next.
    for (const auto &c : casos) {
        SCOPED_TRACE(c.caso);
        filtros->LimpaFiltros();
        c.filtra(*filtros);
        // The marked-only mode is chosen by comparing the case's name text, so renaming that case
        // silently changes what it tests.
        seleciona(QString::fromUtf8(c.caso) == "marked in a book");
        EXPECT_EQ(listaProdutos(), c.produtos);
        EXPECT_EQ(listaPrecos(), c.precos);
    }
}

TEST_F(SelecaoTelaPreco, RepresentativeAndCustomerGroupRestrictTheBooks)
{
    tdb.exec("insert into ra (racod, rades) values (1, 'AREA')");
    tdb.exec("insert into loc (loccod, locdes) values (1, 'LOCAL')");
    tdb.exec("insert into cliente_grupo (cg_codigo, cg_descricao) values (5, 'GRUPO')");
    // Vendor 901, active customers 801 and 802, and customer 803 with situation 'I'; the expected
    // books show that 803's book 10 never passes.
    tdb.exec("insert into par (parcod, pardes, parsit, parmuncod) values (901, 'VENDEDOR', 'A', 1), "
             "(801, 'CLIENTE', 'A', 1), (802, 'LIGADO', 'A', 1), (803, 'INATIVO', 'I', 1)");
    // 801 has 901 as its own representative and no group; 802 has representative 0 and group 5 and
    // reaches 901 only through clirca below; 803 has both but is inactive.
    tdb.exec("insert into cli (cliparcod, clircaparcod, cli_cg_codigo, cliracod, cliloccod) values "
             "(801, 901, null, 1, 1), (802, 0, 5, 1, 1), (803, 901, 5, 1, 1)");
    tdb.exec("insert into clirca (clircacliparcod, clircarcaparcod) values (802, 901)");
    // The book each customer buys with in each company: 801 book 11 in company 1, 802 book 30 in
    // company 2, 803 book 10 in company 1. Vendor 901 therefore gets books 11 and 30, group 5 only
    // book 30, and both together also only book 30.
    tdb.exec("insert into clilp (clilpcliparcod, clilpempparcod, clilplpcod) values (801, 1, 11), (802, 2, 30), "
             "(803, 1, 10)");
    const struct {
        const char *rca, *grupo;
        QStringList precos;
    } casos[] = {
        // Own customer 801 and 802 through the link; 803 is inactive.
        {"901", "", {"ARROZ|30", "ARROZ|11", "FEIJAO|11", "MILHO|11", "SOJA|11"}},
        {"", "5", {"ARROZ|30"}},
        {"901", "5", {"ARROZ|30"}},
        {"", "", {"ARROZ|10", "ARROZ|30", "ARROZ|11", "FEIJAO|10", "FEIJAO|11", "MILHO|10", "MILHO|11", "SOJA|10",
                  "SOJA|11"}},
    };
    // Both fields are set in every case, so no value carries over; the last case clears them and
    // gets the full list back.
    for (const auto &c : casos) {
        SCOPED_TRACE(std::string("rca ") + c.rca + " group " + c.grupo);
        filtros->EditRCACod->SetText(c.rca);
        filtros->EditGrupoCliCod->SetText(c.grupo);
        seleciona();
        EXPECT_EQ(listaPrecos(), c.precos);
    }
}

TEST_F(SelecaoTelaPreco, TypedTextReachesTheServerAsAValue)
{
    const struct {
        const char *caso;
        std::function<void(TFrameFormPrecoFiltros &)> filtra;
        QStringList precos;
    } casos[] = {
        {"state with a quote", [](TFrameFormPrecoFiltros &f) { f.EditUFSigla->SetText("SP' or '1'='1"); }, {}},
        {"family not a number", [](TFrameFormPrecoFiltros &f) { f.EditFamCod->SetText("1 or 1=1"); }, {}},
        {"books listed", [](TFrameFormPrecoFiltros &f) {
             // With this book code text, the book list comes from EditLPDes. Only "11" is a whole
             // number, so just the book-11 rows come back.
             f.EditLPCod->SetText("VÁRIOS");
             // Only whole numbers of the list count.
             f.EditLPDes->SetText("11,30); delete from preco; --");
         },
         {"ARROZ|11", "FEIJAO|11", "MILHO|11", "SOJA|11"}},
        {"companies and a product", [](TFrameFormPrecoFiltros &f) {
             // Company 2 and product 100 together leave only rice in book 30.
             f.EditEmpCod->SetText("2");
             f.EditProCod->SetText("100");
         },
         {"ARROZ|30"}},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.caso);
        filtros->LimpaFiltros();
        c.filtra(*filtros);
        seleciona();
        EXPECT_EQ(listaPrecos(), c.precos);
    }
    // The price table still holds the single row it started with, so none of the typed texts ran
    // as a statement.
    EXPECT_EQ(tdb.scalar("select count(*) from preco"), "1");
}

} // namespace
