#include "core/RotinasNumero.h"

#include "tests/support/QtPrinters.h"

#include <gtest/gtest.h>

using kv::Decimal;

namespace {

Decimal D(const char *texto) { return Decimal::fromString(QString::fromLatin1(texto)); }

TEST(RotinasNumero, TruncationAndRounding)
{
    EXPECT_EQ(Trunca2(D("12.349")), D("12.34"));
    EXPECT_EQ(Trunca2(D("-12.349")), D("-12.34"));
    EXPECT_EQ(Trunca2(D("7")), D("7"));
    EXPECT_EQ(TruncaDecimais(3, D("1.23456")), D("1.234"));
    EXPECT_EQ(TruncaDecimais(0, D("-1.9")), D("-1"));
    EXPECT_EQ(Arredonda2(D("0.125")), D("0.13"));
    EXPECT_EQ(Arredonda2(D("-0.125")), D("-0.13"));
    EXPECT_EQ(Arredonda2(D("0.124999")), D("0.12"));
    EXPECT_EQ(ParteInteira(D("-12.7")), -12);
    EXPECT_EQ(ParteInteira(D("2147483647.9")), 2147483647);
    EXPECT_EQ(ParteInteira(D("3000000000")), 0);
}

TEST(RotinasNumero, TextoParaValorKeepsDigitsSeparatorsAndSign)
{
    EXPECT_EQ(TextoParaValor("R$ 1.234,56"), D("1234.56"));
    EXPECT_EQ(TextoParaValor("-12,5 kg"), D("-12.5"));
    EXPECT_EQ(TextoParaValor("17.5"), D("17.5"));  // the keypad's point, never 175
    EXPECT_EQ(TextoParaValor("1,5.3"), D("0"));
    EXPECT_EQ(TextoParaValor("abc"), D("0"));
    EXPECT_EQ(TextoParaValor("1,2,3"), D("0"));
    EXPECT_EQ(TextoParaValor("12-3"), D("0"));
}

TEST(RotinasNumero, DivideParcelasGivesTheRemainderToTheFirst)
{
    const auto p = DivideParcelas(D("100"), 3);
    ASSERT_EQ(p.size(), 3u);
    EXPECT_EQ(p[0], D("33.34"));
    EXPECT_EQ(p[1], D("33.33"));
    EXPECT_EQ(p[2], D("33.33"));

    for (const char *valor : {"0.05", "1234.57", "-10", "0.01"}) {
        for (int n = 1; n <= 7; ++n) {
            const auto partes = DivideParcelas(D(valor), n);
            ASSERT_EQ(int(partes.size()), n);
            Decimal soma;
            for (const Decimal &x : partes)
                soma += x;
            EXPECT_EQ(soma, D(valor)) << valor << " in " << n;
            for (size_t i = 1; i < partes.size(); ++i)
                EXPECT_EQ(partes[i], Trunca2(D(valor) / Decimal(n)));
        }
    }
    EXPECT_TRUE(DivideParcelas(D("100"), 0).empty());
}

} // namespace
