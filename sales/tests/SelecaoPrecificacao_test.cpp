// The selection of the price-book pricing: one row per product and book of
// the company that stocks it, the tax group of the book's state, and the
// filters of the panel, every typed value bound.

#include "ApoioPrecificacao.h"
#include "core/Sessao.h"
#include "core/TFrameValorMinMax.h"
#include "core/tests/ApoioTelas.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "platform/ui/StdCtrls.h"
#include "sales/pricing/SelecaoPrecificacao.h"
#include "sales/pricing/TFrameFormPrecoFiltros.h"
#include "tests/support/QtPrinters.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

// Each test gets company 1, the price books and products from criaLivrosEProdutos, and a fresh
// filter panel whose selection runs on the fixture's connection.
struct SelecaoLivro : ::testing::Test, kv::test::BancoDeTela {
    SelecaoLivro()
    {
        // This is a global company code, so the destructor puts it back to 0 and the next test
        // does not inherit it.
        CodigoEmpresa = 1;
        criaLivrosEProdutos(tdb);
        // The panel is owned by the fixture and deleted in the destructor.
        filtros = new TFrameFormPrecoFiltros;
        consulta.SetDatabase(&db);
    }
    ~SelecaoLivro() override
    {
        delete filtros;
        CodigoEmpresa = 0;
    }

    // Each row as "description|book|tax group found|mark".
    QStringList linhas(bool apenasMarcados = false)
    {
        // The query is rebuilt from the panel's current filters on every call, so each case sees
        // only what it set. With apenasMarcados, only rows marked X come back.
        kv::MontaSelecaoPrecificacao(consulta, *filtros, apenasMarcados);
        consulta.Open();
        QStringList r;
        for (consulta.First(); !consulta.Eof(); consulta.Next())
            r << QStringList{consulta.FieldByName("prodes")->AsString(), consulta.FieldByName("lpcod")->AsString(),
                             consulta.FieldByName("tem_trib")->AsString(), consulta.FieldByName("chk")->AsString()}
                     .join('|');
        return r;
    }

    TFrameFormPrecoFiltros *filtros = nullptr;
    TQuery consulta;
};

TEST_F(SelecaoLivro, OneRowPerProductAndBookOfTheStockingCompanyWithItsTaxGroup)
{
    // The comparison depends on the query's own row order. Only ARROZ in book 10 is marked, and
    // book 30's row and MILHO's rows find no tax group.
    EXPECT_EQ(linhas(), (QStringList{"ARROZ|10|S|X", "ARROZ|30|N|", "ARROZ|11|S|", "FEIJAO|10|S|", "FEIJAO|11|S|",
                                     "MILHO|10|N|", "MILHO|11|N|"}));

    // The product's own rule wins over its NCM's; the book's stored prices
    // and the company's percentages come along.
    consulta.First();
    // After First() this is the ARROZ row of book 10.
    EXPECT_EQ(consulta.FieldByName("gtaliqefet")->AsString(), "18");
    EXPECT_EQ(consulta.FieldByName("precovlvendaatual")->AsString(), "10");
    EXPECT_EQ(consulta.FieldByName("precoantvlvenda")->AsString(), "10");
    EXPECT_EQ(consulta.FieldByName("precopercdespfixa")->AsString(), "5");
    EXPECT_EQ(consulta.FieldByName("atualizado")->AsString(), "S");
    // The row is found by product description and book code together.
    ASSERT_TRUE(consulta.Locate("prodes;lpcod", QVariantList{"FEIJAO", 10}));
    EXPECT_EQ(consulta.FieldByName("gtaliqefet")->AsString(), "12");
    // Decimal values read as text use a comma separator.
    EXPECT_EQ(consulta.FieldByName("cstpiscofins_aliq_cofins")->AsString(), "7,6");
    EXPECT_EQ(consulta.FieldByName("precovlvendaatual")->AsString(), "0");
}

TEST_F(SelecaoLivro, FiltersNarrowTheRowsAndTypedTextStaysAValue)
{
    // Representative 901's only customer, 801, is tied to book 11 of company 1, so the
    // representative filter keeps only book 11.
    tdb.exec("insert into ra (racod, rades) values (1, 'AREA')");
    tdb.exec("insert into loc (loccod, locdes) values (1, 'LOCAL')");
    tdb.exec("insert into par (parcod, pardes, parsit, parmuncod) values (901, 'VENDEDOR', 'A', 1), "
             "(801, 'CLIENTE', 'A', 1)");
    tdb.exec("insert into cli (cliparcod, clircaparcod, cliracod, cliloccod) values (801, 901, 1, 1)");
    tdb.exec("insert into clilp (clilpcliparcod, clilpempparcod, clilplpcod) values (801, 1, 11)");

    const struct {
        const char *caso;
        std::function<void(TFrameFormPrecoFiltros &)> filtra;
        QStringList esperado;
    } casos[] = {
        {"company", [](TFrameFormPrecoFiltros &f) { f.EditEmpCod->SetText("2"); }, {"ARROZ|30|N|"}},
        {"books chosen in the lookup",
         [](TFrameFormPrecoFiltros &f) {
             // A multi-book lookup shows VÁRIOS as the code and carries the chosen codes,
             // comma-separated, in the description field, so book 10 drops out.
             f.EditLPCod->SetText("VÁRIOS");
             f.EditLPDes->SetText("30,11");
         },
         {"ARROZ|30|N|", "ARROZ|11|S|", "FEIJAO|11|S|", "MILHO|11|N|"}},
        {"state", [](TFrameFormPrecoFiltros &f) { f.EditUFSigla->SetText("RJ"); }, {"ARROZ|30|N|"}},
        {"product", [](TFrameFormPrecoFiltros &f) { f.EditProCod->SetText("101"); }, {"FEIJAO|10|S|", "FEIJAO|11|S|"}},
        {"representative's customers' books",
         [](TFrameFormPrecoFiltros &f) { f.EditRCACod->SetText("901"); },
         {"ARROZ|11|S|", "FEIJAO|11|S|", "MILHO|11|N|"}},
        {"current price at least 5",
         [](TFrameFormPrecoFiltros &f) {
             // The compared price column is picked by the combo's text. Only a minimum is set, so
             // there is no upper bound.
             f.cbPrecoCampo->SetText("Preço Atual");
             f.FrameValorMinMax1->EditVlIni->SetText("5");
         },
         {"ARROZ|10|S|X"}},
        {"future price above current price",
         [](TFrameFormPrecoFiltros &f) {
             // Two price columns are compared to each other instead of to a typed number.
             f.cbCPA->SetText("Preço Futuro");
             f.cbCPOperador->SetText("Maior que:");
             f.cbCPB->SetText("Preço Atual");
         },
         {"ARROZ|10|S|X"}},
        {"a quote in the state", [](TFrameFormPrecoFiltros &f) { f.EditUFSigla->SetText("SP' or '1'='1"); }, {}},
        {"a statement in the family", [](TFrameFormPrecoFiltros &f) { f.EditFamCod->SetText("1; delete from pro"); },
         {}},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.caso);
        // The filters are cleared before each case so that earlier cases do not add up.
        filtros->LimpaFiltros();
        c.filtra(*filtros);
        EXPECT_EQ(linhas(), c.esperado);
    }
    // The text typed into the state and family filters matched nothing as literal values, and the
    // delete in it never ran, so pro keeps its four rows.
    EXPECT_EQ(tdb.scalar("select count(*) from pro"), "4");

    filtros->LimpaFiltros();
    // With no filters and only marked rows, just the one marked row is left.
    EXPECT_EQ(linhas(true), QStringList{"ARROZ|10|S|X"});
}

} // namespace
