// The server's ICMS-ST of a sale value.

#include "sales/pricing/SubstituicaoTributaria.h"

#include "core/tests/ApoioSessao.h"
#include "sales/tests/ApoioST.h"

#include <gtest/gtest.h>

namespace {

// Parses Latin-1 text with '.' as the decimal mark into a Decimal, so the comparisons below are
// exact rather than floating-point.
kv::Decimal d(const char *texto)
{
    return kv::Decimal::fromString(QString::fromLatin1(texto));
}

// Each test starts from the ST tax groups that CriaGruposST writes for the products used below.
class RetornarST : public kv::test::SessaoTest
{
protected:
    RetornarST() { CriaGruposST(tdb); }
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
        // Sale value 100 and quantity 1 are the same for every product; only the product, and
        // through it the tax group, changes.
        const kv::ValorST st = kv::RetornaST(10, 5, c.produto, 100, 1);
        EXPECT_EQ(st.base, d(c.base)) << c.produto;
        EXPECT_EQ(st.valor, d(c.valor)) << c.produto;
        EXPECT_EQ(st.aliquota, d(c.aliquota)) << c.produto;
    }
}

TEST_F(RetornarST, OwnIcmsAboveTheStNeverGivesANegativeAmount)
{
    // Raises group 20's own rate so that own ICMS of 30 exceeds the 28 of ST.
    tdb.exec("update gt set gtaliqicms = 30 where gtcod = 20");  // 140 x 20 % = 28 < 30
    EXPECT_EQ(kv::RetornaST(10, 5, 1, 100, 1).valor, d("0"));
}

TEST_F(RetornarST, FourArgumentFormIsTheFiveWithQuantityOne)
{
    // Compares the whole result row of the server function with and without the final quantity
    // argument; "0" shows that a zero value matches as well.
    for (const char *valor : {"100", "37.1234", "0"}) {
        const QString cinco = tdb.scalar(
            QStringLiteral("select row(f.*)::text from f_retornar_st(10, 5, 1, %1, 1) f").arg(valor));
        const QString quatro =
            tdb.scalar(QStringLiteral("select row(f.*)::text from f_retornar_st(10, 5, 1, %1) f").arg(valor));
        EXPECT_EQ(quatro, cinco) << valor;
    }
}

} // namespace
