// The cut question of the loading screens: which lines are cuts, when the
// question is asked, and what its buttons answer.

#include "core/tests/ApoioTelas.h"
#include "platform/db/TField.h"
#include "platform/ui/ModalScript.h"
#include "sales/orders/TFormInfoPedidoCorte.h"
#include "sales/tests/ApoioRetaguardaPedido.h"
#include "tests/support/QtPrinters.h"

#include <gtest/gtest.h>

namespace {

// Order 900: product 1 served in full, product 2 cut (3 of 5). Order 901:
// product 1 served above what was ordered. Order 902: no cut. Company 20's
// order 900 has a cut of its own.
struct CortePedido : ::testing::Test, kv::test::BancoDeTela {
    CortePedido()
    {
        CodigoEmpresa = 10;
        kv::test::CriaCadastrosPedido(tdb);
        tdb.exec("insert into pvi (pvipvempparcod, pvipvcod, pviseq, pviprocod, pviuvecod, pviqtde, pviqtdeate) "
                 "values (10, 900, 1, 1, 11, 10, 10), (10, 900, 2, 2, 21, 5, 3), (10, 901, 1, 1, 12, 2, 3), "
                 "(10, 902, 1, 1, 11, 1, 1), (20, 900, 1, 1, 11, 4, 1)");
    }
    ~CortePedido() override { CodigoEmpresa = 0; }
};

TEST_F(CortePedido, TheCutLinesOfTheListedOrdersOfTheCompany)
{
    TFormInfoPedidoCorte f;
    EXPECT_EQ(f.Pedidos(), "0");
    f.CarregaCortes();
    EXPECT_FALSE(f.TemCorte());

    for (int pedido : {900, 901, 902})
        f.AdicionaPedido(pedido);
    EXPECT_EQ(f.Pedidos(), "0,900,901,902");
    f.CarregaCortes();
    ASSERT_TRUE(f.TemCorte());
    QStringList linhas;
    for (f.QInfoCorte.First(); !f.QInfoCorte.Eof(); f.QInfoCorte.Next())
        linhas << f.QInfoCorte.FieldByName(QStringLiteral("pvipvcod"))->AsString() + QLatin1Char(':')
                      + f.QInfoCorte.FieldByName(QStringLiteral("prodes"))->AsString() + QLatin1Char(':')
                      + f.QInfoCorte.FieldByName(QStringLiteral("uvedes"))->AsString() + QLatin1Char(':')
                      + f.QInfoCorte.FieldByName(QStringLiteral("pviqtdeate"))->AsString();
    EXPECT_EQ(linhas.join(u' '), "900:FEIJAO VOVO 1KG:FD 10:3 901:ARROZ TIO 1KG:UNIDADE:3");
    EXPECT_FALSE(f.Resultado);
}

TEST_F(CortePedido, TheQuestionIsAskedOnlyWhenThereAreCutsAndOnlySimGoesOn)
{
    {
        kv::ModalScript semPergunta;  // any dialog would fail here
        EXPECT_TRUE(kv::ContinuaComCortes({}));
        EXPECT_TRUE(kv::ContinuaComCortes({902}));
        EXPECT_TRUE(semPergunta.shown().empty());
    }
    const struct {
        const char *resposta;
        bool continua;
    } respostas[] = {{"&Sim", true}, {"&Não", false}, {"&Sair", false}};
    for (const auto &r : respostas) {
        kv::ModalScript script;
        script.press(QString::fromUtf8(r.resposta));
        EXPECT_EQ(kv::ContinuaComCortes({902, 901}), r.continua) << r.resposta;
        ASSERT_EQ(script.shown().size(), 1u);
        EXPECT_EQ(script.last().caption, "Informações de Corte do Pedido");
    }
    kv::ModalScript fecha;
    fecha.result(mrCancel);
    EXPECT_FALSE(kv::ContinuaComCortes({900}));
}

} // namespace
