// The search of open production orders of the production entry as the user
// drives it: the current company's open orders only, narrowed by the
// proposal boxes and the basket filter; typing into a column re-targets the
// statement at it; Enter hands the order back, Esc nothing.

#include "core/EstadoInterface.h"
#include "core/FormBusca.h"
#include "core/tests/ApoioTelas.h"
#include "platform/ui/DBGrids.h"
#include "platform/ui/StdCtrls.h"
#include "sales/baskets/TFormCestaEPBusca.h"

#include <gtest/gtest.h>

namespace {

QStringList ordens(TQuery &q)
{
    QStringList l;
    for (q.First(); !q.Eof(); q.Next())
        l << q.FieldByName(QStringLiteral("opcod"))->AsString();
    l.sort();
    return l;
}

void digita(kv::FormBusca &d, int coluna, const QString &texto)
{
    if (d.DBGridB->SelectedIndex() != coluna) {
        d.DBGridB->SetSelectedIndex(coluna);
        d.DBGridBColEnter(d.DBGridB);
    }
    for (QChar c : texto)
        d.DBGridBKeyPress(d.DBGridB, c);
}

// Company 10, user 1 (employee 77). Open orders 51 (Ana's proposal 41,
// basket 900), 52 (Beto's proposal 42, basket 901) and 53 (no proposal);
// 54 produced; 55 open in company 20 from Ana's proposal.
struct BuscaEntradaProducao : ::testing::Test, kv::test::BancoDeTela {
    BuscaEntradaProducao()
    {
        CodigoEmpresa = 10;
        OrdemDecrescente = false;
        tdb.exec("insert into usu (usuid, usulogin, usufunparcod) values (1, 'ana', 77)");
        tdb.exec("insert into par (parcod, pardes, parfan) values (50, 'MERCADO AZUL', null), "
                 "(51, 'PADARIA SOL', 'SOL PAES'), (77, 'ANA', 'ANA V'), (88, 'BETO', 'BETO')");
        tdb.exec("insert into cbprop (cbpropcod, cbpropcadusuparcod, cbpropcadhorario, cbpropsta, cbpropdes, "
                 "cbpropcliparcod, cbpropcbprocod) values "
                 "(41, 77, '2026-12-01 10:00', 'A', 'CESTA A', 50, 900), "
                 "(42, 88, '2026-12-02 10:00', 'A', 'CESTA B', 51, 901)");
        tdb.exec("insert into op (opcod, opempparcod, opsta, opcadusuparcod, opcbpropcod) values "
                 "(51, 10, 'AA', 77, 41), (52, 10, 'AA', 88, 42), (53, 10, 'AA', 77, null), "
                 "(54, 10, 'PD', 77, 41), (55, 20, 'AA', 77, 41)");
    }
    ~BuscaEntradaProducao() override
    {
        CodigoEmpresa = 0;
        kv::UltimaColunaBusca = 0;
        kv::UltimoTextoBusca.clear();
    }
};

TEST_F(BuscaEntradaProducao, ListsTheCompanysOpenOrdersByTheProposalBoxesAndTheBasket)
{
    TFormCestaEPBusca d;
    d.FormShow(nullptr);
    EXPECT_TRUE(d.cbPossuiProposta->Checked());
    EXPECT_TRUE(d.cbMinhas->Checked());
    // From the user's proposals; company 20's order 55 never shows.
    EXPECT_EQ(ordens(d.QueryBusca), (QStringList{"51"}));
    d.cbMinhas->SetChecked(false);
    EXPECT_EQ(ordens(d.QueryBusca), (QStringList{"51", "52"}));
    ASSERT_TRUE(d.QueryBusca.Locate(QStringLiteral("opcod"), 52));
    EXPECT_EQ(d.QueryBusca.FieldByName(QStringLiteral("cliente"))->AsString(), "SOL PAES");
    EXPECT_EQ(d.QueryBusca.FieldByName(QStringLiteral("vendedor"))->AsString(), "BETO");

    // Without a proposal: "Minhas propostas" goes off and cannot be ticked,
    // and the order made without one is listed too.
    d.cbMinhas->SetChecked(true);
    d.cbPossuiProposta->SetChecked(false);
    EXPECT_FALSE(d.cbMinhas->Checked());
    EXPECT_FALSE(d.cbMinhas->isEnabled());
    EXPECT_EQ(ordens(d.QueryBusca), (QStringList{"51", "52", "53"}));
    d.cbPossuiProposta->SetChecked(true);
    EXPECT_TRUE(d.cbMinhas->Checked());
    EXPECT_TRUE(d.cbMinhas->isEnabled());

    // The basket filter, a bound value.
    d.cbMinhas->SetChecked(false);
    d.EditCesta->SetText(QStringLiteral("901"));
    d.Pesquisar(QStringLiteral("%"));
    EXPECT_EQ(ordens(d.QueryBusca), (QStringList{"52"}));
}

TEST_F(BuscaEntradaProducao, TypingRetargetsAtTheColumnAndEnterHandsTheOrderBack)
{
    {
        TFormCestaEPBusca d;
        d.FormShow(nullptr);
        d.cbMinhas->SetChecked(false);
        // The customer column: the statement filters and sorts by it.
        digita(d, 8, QStringLiteral("sol"));
        EXPECT_EQ(d.TextoBusca(), "SOL");
        EXPECT_EQ(ordens(d.QueryBusca), (QStringList{"52"}));
        const QString sql = d.QueryBusca.SQL.Text();
        EXPECT_TRUE(sql.contains(
            QStringLiteral("UPPER(cast(COALESCE(COALESCE(C.PARFAN,C.PARDES),CBPROPCLINOME) as varchar(254))) LIKE :0")))
            << sql.toStdString();
        EXPECT_TRUE(sql.contains(QStringLiteral("ORDER BY COALESCE(COALESCE(C.PARFAN,C.PARDES),CBPROPCLINOME)")))
            << sql.toStdString();
        // Re-targeted, the statement still lists only the company's open
        // orders.
        EXPECT_TRUE(sql.contains(QStringLiteral("OPEMPPARCOD=10"))) << sql.toStdString();
        QChar enter(13);
        d.DBGridBKeyPress(d.DBGridB, enter);
        EXPECT_TRUE(d.Escolhido);
        EXPECT_EQ(d.CodigoEscolhido(), 52);
    }
    {
        // The order's own column, typed without a proposal box.
        TFormCestaEPBusca d;
        d.FormShow(nullptr);
        d.cbPossuiProposta->SetChecked(false);
        digita(d, 1, QStringLiteral("53"));
        EXPECT_EQ(ordens(d.QueryBusca), (QStringList{"53"}));
    }
    TFormCestaEPBusca d;
    d.FormShow(nullptr);
    QChar esc(27);
    d.DBGridBKeyPress(d.DBGridB, esc);
    EXPECT_FALSE(d.Escolhido);
    EXPECT_EQ(d.CodigoEscolhido(), 0);
}

} // namespace
