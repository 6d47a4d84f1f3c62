// The counter sale's item list: the total discount handed to the screen at
// every change, and a whole-order discount rate tested against an amount.

#include "core/tests/ApoioSessao.h"
#include "sales/orders/TPVControle.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

kv::Decimal d(const char *texto)
{
    return kv::Decimal::fromString(QString::fromLatin1(texto));
}

// The counter sale screen as the controller sees it: it records each total.
struct TelaBalcao : IPedido {
    void AtualizarValorDesconto(const kv::Decimal &valor) override { descontos.push_back(valor.toString()); }
    std::vector<QString> descontos;
};

TEST(TPVControleItens, EmptyListAllowsAnyAmountOfZeroOrMore)
{
    TelaBalcao tela;
    TPVControle controle(&tela);
    controle.CarregarItens(0);
    EXPECT_TRUE(controle.Itens().empty());
    EXPECT_EQ(controle.TotalDesconto(), d("0"));
    EXPECT_TRUE(controle.PermiteDesconto(d("0"), d("0.1")));
    EXPECT_TRUE(controle.PermiteDesconto(d("5"), d("0.5")));
    EXPECT_FALSE(controle.PermiteDesconto(d("-0.01"), d("0.1")));
}

TEST(TPVControleItens, PostingAnItemAgainKeepsOneWithTheLastValues)
{
    TelaBalcao tela;
    TPVControle controle(&tela);
    controle.AtualizarItem(1, 11, d("10"), d("9"), d("2"));
    controle.AtualizarItem(1, 11, d("10"), d("8"), d("3"));
    controle.AtualizarItem(1, 12, d("50"), d("50"), d("1"));
    ASSERT_EQ(controle.Itens().size(), 2u);
    const TPVIBean *item = controle.Localiza(1, 11);
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->precoVenda, d("8"));
    EXPECT_EQ(item->quantidade, d("3"));
    EXPECT_EQ(controle.Localiza(2, 11), nullptr);
    controle.RemoverItem(1, 11);
    controle.RemoverItem(7, 7);
    EXPECT_EQ(tela.descontos, (std::vector<QString>{"2", "6", "6", "0", "0"}));
}

TEST(TPVControleItens, WholeOrderRateAgainstTheAllowedAmount)
{
    // 2 x 10.00 and 1 x 5.00 at list price: a rate of 0.1 discounts 2.50.
    TPVControle controle(nullptr);
    controle.AtualizarItem(1, 11, d("10"), d("10"), d("2"));
    controle.AtualizarItem(2, 21, d("5"), d("5"), d("1"));
    const struct {
        const char *permitido, *taxa;
        bool aceito;
    } casos[] = {
        {"2.50", "0.1", true},  {"2.49", "0.1", false},
        {"2.495", "0.1", true},                            // the allowed amount is taken in cents, half up
        {"0", "0", true},       {"3.33", "0.1333", true},  // 3.3325 discounted counts as 3.33
    };
    for (const auto &c : casos)
        EXPECT_EQ(controle.PermiteDesconto(d(c.permitido), d(c.taxa)), c.aceito) << c.permitido << " " << c.taxa;
}

struct TPVControleBanco : kv::test::SessaoTest {
};

TEST_F(TPVControleBanco, LoadsTheOrderLinesOfTheCurrentCompany)
{
    tdb.exec("insert into pvi (pvipvempparcod, pvipvcod, pviseq, pviprocod, pviuvecod, pvivltab, pvivlven, "
             "pviqtdeatecar) values (10, 100000001, 1, 1, 11, 10, 9, 2), (10, 100000001, 2, 2, 21, 5, 4, 1), "
             "(20, 100000001, 1, 3, 31, 7, 1, 1)");
    TelaBalcao tela;
    TPVControle controle(&tela);
    controle.AtualizarItem(9, 9, d("1"), d("0"), d("1"));
    controle.CarregarItens(100000001);
    ASSERT_EQ(controle.Itens().size(), 2u);
    EXPECT_EQ(controle.TotalDesconto(), d("3"));
    EXPECT_NE(controle.Localiza(2, 21), nullptr);
    EXPECT_EQ(controle.Localiza(9, 9), nullptr);
    // Loading hands nothing to the screen by itself.
    EXPECT_EQ(tela.descontos.size(), 1u);
}

}  // namespace
