// The payment-plan price simulation: the prices of each sale packaging in
// each plan column, its titles and empty columns, the panel of the retail
// pricing screen following the chosen base price, and the simulation screen
// showing the same figures.

#include "ApoioPrecificacao.h"
#include "core/Sessao.h"
#include "core/tests/ApoioTelas.h"
#include "platform/db/TField.h"
#include "platform/ui/DBGrids.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/ModalScript.h"
#include "platform/ui/StdCtrls.h"
#include "platform/ui/tests/UiTestSupport.h"
#include "sales/pricing/TFormPrecificacaoLivro.h"
#include "sales/pricing/TFormPrecoSimulacao.h"

#include <gtest/gtest.h>

namespace {

// Rice (100) is sold by the unit and in a pack of 12 at 5 % less; a box of 24
// is not for sale, nor is any packaging of beans (101). Plans of type 'P' fill columns 1, 3 and 4 (factor 0 there
// means no change); the plan of column 2 is of another type.
void criaEmbalagensEPlanos(const kv::test::TestDatabase &tdb)
{
    tdb.exec("update uve set uvedispven = 'S', uvemult = 12, uvepercdifpreco = -5, uvedivunit = 12 "
             "where uvecod = 600");
    tdb.exec("insert into uve (uvecod, uveprocod, uvetipo, uvedes, uveun, uvemult, uvedivunit, uvedispven) values "
             "(700, 100, 'V', 'UNIDADE', 'UN', 1, 1, 'S'), (701, 100, 'V', 'CAIXA', 'CX', 24, 24, 'N')");
    tdb.exec("update uve set uvedispven = 'N' where uveprocod = 101");
    tdb.exec("insert into plpg (plpgcod, plpgtipo, plpgcol, plpgpzmedio, plpgpercfin) values "
             "(1, 'P', 1, 0, 1.035), (2, 'P', 3, 28, 1.1), (3, 'P', 4, 7, 0), (4, 'V', 2, 14, 2)");
}

struct SimulacaoPrecoTela : ::testing::Test, kv::test::BancoDeTela {
    SimulacaoPrecoTela()
    {
        CodigoEmpresa = 1;
        criaLivrosEProdutos(tdb);
        criaEmbalagensEPlanos(tdb);
        form = new TFormPrecificacaoLivro;
        kv::test::showActive(form);
        form->bbSel->Click();
        form->QueryPreco.Locate("procod;lpcod", QVariantList{100, 10});
    }
    ~SimulacaoPrecoTela() override
    {
        delete form;
        CodigoEmpresa = 0;
    }

    // Each packaging's row as "packaging|base|unit|markup|p1|...|p8".
    static QStringList linhas(TQuery &q)
    {
        QStringList r;
        for (q.First(); !q.Eof(); q.Next()) {
            QStringList c{q.FieldByName("uvedes")->AsString()};
            for (const char *campo : {"preco", "precounit", "markup"})
                c << q.FieldByName(campo)->DisplayText();
            for (int n = 1; n <= 8; ++n)
                c << q.FieldByName(QStringLiteral("preco%1").arg(n))->DisplayText();
            r << c.join('|');
        }
        return r;
    }
    static QStringList titulos(TDBGrid *g)
    {
        QStringList r;
        for (int i = g->ColumnCount() - 8; i < g->ColumnCount(); ++i)
            r << g->Columns(i)->Title()->Caption();
        return r;
    }

    TFormPrecificacaoLivro *form = nullptr;
};

TEST_F(SimulacaoPrecoTela, PanelShowsEachPackagingInEachPlanColumnAndFollowsTheBase)
{
    EXPECT_FALSE(form->PanelSim->isVisible());
    form->bbSim->Click();
    EXPECT_TRUE(form->PanelSim->isVisible());
    EXPECT_EQ(form->bbSim->Caption(), "Fechar Simulação (F1)");

    // Current price 10: the pack is 10 x 12 less 5 % = 114; column 1 at
    // 1.035, column 3 at 1.1, column 4 unchanged; no plan of type 'P' for
    // columns 2 and 5 to 8. Purchase cost 5 gives the markups.
    EXPECT_EQ(linhas(form->QuerySim),
              (QStringList{"UNIDADE|10,00|10,00|100,00|10,35||11,00|10,00||||",
                           "FARDO|114,00|9,50|2.180,00|117,99||125,40|114,00||||"}));
    EXPECT_EQ(titulos(form->DBGridSim), (QStringList{"C1 - 00", "", "C3 - 28", "C4 - 07", "", "", "", ""}));

    // The base follows the choice: future price 11, then the ideal price 6.5.
    const struct {
        int escolha;
        const char *unidade, *fardo;
    } casos[] = {{1, "11,00", "125,40"}, {2, "6,50", "74,10"}, {0, "10,00", "114,00"}};
    for (const auto &c : casos) {
        form->rgPrecoBase->SetItemIndex(c.escolha);
        form->QuerySim.First();
        EXPECT_EQ(form->QuerySim.FieldByName("preco")->DisplayText(), c.unidade) << c.escolha;
        form->QuerySim.Last();
        EXPECT_EQ(form->QuerySim.FieldByName("preco")->DisplayText(), c.fardo) << c.escolha;
    }

    // A row change reruns it; a product without packagings for sale leaves
    // the grid and the titles empty.
    ASSERT_TRUE(form->QueryPreco.Locate("procod;lpcod", QVariantList{101, 10}));
    EXPECT_TRUE(form->QuerySim.IsEmpty());
    EXPECT_EQ(titulos(form->DBGridSim), QStringList(8, QString()));

    form->bbSim->Click();
    EXPECT_FALSE(form->PanelSim->isVisible());
    EXPECT_EQ(form->bbSim->Caption(), "Abrir Simulação (F1)");
}

TEST_F(SimulacaoPrecoTela, F1ScreenShowsThePanelsPricesAndRerunsOnEnter)
{
    form->bbSim->Click();
    const QStringList doPainel = linhas(form->QuerySim);

    QStringList daTela, aZero;
    QString base, livro, descricao;
    QStringList titulosTela;
    kv::ModalScript script;
    script.with<TFormPrecoSimulacao>([&](TFormPrecoSimulacao &t) {
        base = t.EditPrecoBase->Text();
        livro = t.lbLivro->Caption();
        descricao = t.lbDescricao->Caption();
        daTela = linhas(t.QuerySim);
        titulosTela = titulos(t.DBGrid1);
        // Only digits and the comma are typed; Enter reruns with the value.
        QChar letra('a');
        t.EditPrecoBaseKeyPress(&t, letra);
        EXPECT_EQ(letra, QChar());
        t.EditPrecoBase->SetText("0");
        QChar enter(VK_RETURN);
        t.EditPrecoBaseKeyPress(&t, enter);
        aZero = linhas(t.QuerySim);
        t.Close();
    });
    quint16 f1 = VK_F1;
    TShiftState nada;
    form->FormKeyDown(form, f1, nada);
    ASSERT_EQ(script.shown().size(), 1u);
    EXPECT_EQ(base, "10,00");
    EXPECT_EQ(livro, "10 - BASE");
    EXPECT_EQ(descricao, "ARROZ");
    EXPECT_EQ(daTela, doPainel);
    EXPECT_EQ(titulosTela, titulos(form->DBGridSim));
    EXPECT_EQ(aZero, (QStringList{"UNIDADE|0,00|0,00|-100,00|0,00||0,00|0,00||||",
                                  "FARDO|0,00|0,00|-100,00|0,00||0,00|0,00||||"}));
}

} // namespace
