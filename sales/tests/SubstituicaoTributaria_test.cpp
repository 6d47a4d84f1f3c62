// The server's ICMS-ST of a sale value.

#include "sales/pricing/SubstituicaoTributaria.h"

#include "core/tests/ApoioSessao.h"

#include <gtest/gtest.h>

namespace {

kv::Decimal d(const char *texto)
{
    return kv::Decimal::fromString(QString::fromLatin1(texto));
}

// Company 10 in SP under regime 1 and a book for RJ. Product 1 has its own
// group 20 (margin 40, ST rate 20, own ICMS 12); product 2 takes group 21
// (no margin) through its NCM; product 3 has no group at all; product 4
// takes group 22 through its NCM (margin 40, ST base reduced by 10 %).
class RetornarST : public kv::test::SessaoTest
{
protected:
    RetornarST()
    {
        tdb.exec(R"(
insert into mun (muncod, mundes, munufsigla) values (1, 'SAO PAULO', 'SP');
insert into par (parcod, parmuncod) values (10, 1);
insert into emp (empparcod, empregtribcod) values (10, 1);
insert into lp (lpcod, lpdes, lpuf, lpempparcod) values (5, 'RJ', 'RJ', 10);
insert into pro (procod, prodes, proncm) values (1, 'A', '11111111'), (2, 'B', '22222222'),
  (3, 'C', '33333333'), (4, 'D', '44444444');
insert into gt (gtcod, gtdes, gtaliqicms, gtstiva, gtstaliqicms, gtstpercredbc) values
  (20, 'ST', 12, 40, 20, 0), (21, 'SEM ST', 12, 0, 20, 0), (22, 'ST RED', 12, 40, 20, 10);
insert into tribpro (tribproregtribcod, tribprouforig, tribproufdest, tribproprocod, tribprogtcod)
  values (1, 'SP', 'RJ', 1, 20);
insert into trib (tribregtribcod, tribuforig, tribufdest, tribncm, tribgtcod) values
  (1, 'SP', 'RJ', '11111111', 21), (1, 'SP', 'RJ', '22222222', 21), (1, 'SP', 'RJ', '44444444', 22);
)");
    }
};

TEST_F(RetornarST, AmountFollowsTheProductsTaxGroup)
{
    const struct {
        int produto;
        const char *base, *valor, *aliquota;
    } casos[] = {
        // 100 x 1.4 = 140; 140 x 20 % - 12 = 16. The product's own rule wins
        // over the NCM rule that has no ST.
        {1, "140", "16", "20"},
        {2, "0", "0", "0"},
        {3, "0", "0", "0"},
        // 140 x 0.9 = 126; 126 x 20 % - 12 = 13.2.
        {4, "126", "13.2", "20"},
    };
    for (const auto &c : casos) {
        const kv::ValorST st = kv::RetornaST(10, 5, c.produto, 100, 1);
        EXPECT_EQ(st.base, d(c.base)) << c.produto;
        EXPECT_EQ(st.valor, d(c.valor)) << c.produto;
        EXPECT_EQ(st.aliquota, d(c.aliquota)) << c.produto;
    }
}

TEST_F(RetornarST, OwnIcmsAboveTheStNeverGivesANegativeAmount)
{
    tdb.exec("update gt set gtaliqicms = 30 where gtcod = 20");  // 140 x 20 % = 28 < 30
    EXPECT_EQ(kv::RetornaST(10, 5, 1, 100, 1).valor, d("0"));
}

TEST_F(RetornarST, FourArgumentFormIsTheFiveWithQuantityOne)
{
    for (const char *valor : {"100", "37.1234", "0"}) {
        const QString cinco = tdb.scalar(
            QStringLiteral("select row(f.*)::text from f_retornar_st(10, 5, 1, %1, 1) f").arg(valor));
        const QString quatro =
            tdb.scalar(QStringLiteral("select row(f.*)::text from f_retornar_st(10, 5, 1, %1) f").arg(valor));
        EXPECT_EQ(quatro, cinco) << valor;
    }
}

} // namespace
