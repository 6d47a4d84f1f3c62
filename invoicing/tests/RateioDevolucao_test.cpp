// Values of a returned item in proportion to the returned quantity, checked
// against half-to-even rounding done here with whole numbers.

#include "invoicing/returns/RateioDevolucao.h"

#include <gtest/gtest.h>

#include <QMap>

namespace {

using kv::Decimal;

Decimal D(const char *s)
{
    return Decimal::fromString(QString::fromLatin1(s));
}

// q × valor ÷ Q in cents, half to even, with every value scaled to a whole
// number of 10^-4 units.
Decimal EsperadoMeioPar(const char *valor, const char *q, const char *Q)
{
    const auto u = [](const char *s) { return (long long)D(s).multiply(Decimal(10000)).toInt64(); };
    const __int128 n = (__int128)u(valor) * u(q) * 100; // in 10^-4 × 10^-4 × 100 -> cents × 10^4
    const __int128 d = (__int128)u(Q) * 10000;
    __int128 c = n / d;
    const __int128 resto = n % d;
    if (resto * 2 > d || (resto * 2 == d && c % 2 != 0))
        ++c;
    return Decimal((long long)c).divide(Decimal(100), 2);
}

TEST(RateioDevolucao, SharesRoundToCentsHalfToEven)
{
    struct Caso {
        const char *valor, *q, *Q, *esperado;
    } casos[] = {
        {"100.00", "3", "10", "30.00"},  // exactly on cents
        {"100.00", "1", "3", "33.33"},
        {"100.00", "2", "3", "66.67"},
        {"0.25", "1", "2", "0.12"},      // half a cent, rounded down to the even cent
        {"0.35", "1", "2", "0.18"},      // half a cent, rounded up to the even cent
        {"0.10", "3", "4", "0.08"},
        {"10.01", "1.5", "4", "3.75"},   // a fractional quantity
        {"7.00", "10", "10", "7.00"},    // everything back
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(std::string(c.valor) + " x " + c.q + " / " + c.Q);
        const Decimal r = kv::Proporcional(D(c.valor), D(c.q), D(c.Q));
        EXPECT_EQ(r, EsperadoMeioPar(c.valor, c.q, c.Q));
        EXPECT_EQ(r, D(c.esperado));
    }
    EXPECT_EQ(kv::Proporcional(D("5"), D("1"), Decimal()), Decimal());
}

// A sale item of 4 units with ICMS-ST, IBS/CBS rates and freight and discount.
QMap<QString, Decimal> Venda()
{
    return {{"nfiqtde", D("4")},          {"nfiuvemult", D("12")},     {"nfivl", D("100.10")},
            {"nfivlicms", D("18.02")},     {"nfialiqicmsst", D("18")},  {"nfibcicmsst", D("130")},
            {"nfivlicmsst", D("5.50")},    {"nfivloutros", D("2")},     {"nfivloutrasdesp", D("1")},
            {"nfibcfcpst", D("130")},      {"nfifcpaliqicmsst", D("2")}, {"nfifcpvlqicmsst", D("2.60")},
            {"nfiibsaliqmun", D("0.10")},  {"nficbsaliq", D("0.9")},    {"nfivlfrete", D("9")},
            {"nfivldesc", D("3")}};
}

TEST(RateioDevolucao, ItemValuesOutsideAndInsideTheFederalDistrict)
{
    const QMap<QString, Decimal> venda = Venda();
    const auto le = [&](const QString &c) { return venda.value(c); };
    const Decimal q = D("1");

    const auto fora = kv::ValoresItemDevolucao(le, q, false);
    const auto df = kv::ValoresItemDevolucao(le, q, true);
    struct Caso {
        const char *campo, *fora, *df;
    } casos[] = {
        {"nfivl", "25.02", "25.02"},            // 25.025 -> the even cent
        {"nfivlicms", "4.50", "4.50"},          // 4.505 -> 4.50
        {"nfialiqicmsst", "18", "0"},
        {"nfibcicmsst", "32.50", "0"},
        {"nfivlicmsst", "1.38", "0"},           // 1.375 -> 1.38
        {"nfivloutros", "0.50", "0.50"},
        {"nfivloutrasdesp", "0.25", "1.38"},    // in DF the sale's ICMS-ST comes back here
        {"nfibcfcpst", "130", "0"},             // copied whole
        {"nfifcpvlqicmsst", "2.60", "0"},
        {"nfiibsaliqmun", "0.02", "0.02"},      // the municipal rate is prorated: 0.025 -> 0.02
        {"nficbsaliq", "0.9", "0.9"},           // other rates are copied
        {"nfipqtde", "12", "12"},               // units, not rounded
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.campo);
        EXPECT_EQ(fora.value(c.campo), D(c.fora));
        EXPECT_EQ(df.value(c.campo), D(c.df));
    }
    // Freight and discount come back in proportion too: a second partial
    // return of the same item would otherwise give them back again.
    EXPECT_EQ(fora.value("nfivlfrete"), D("2.25"));
    EXPECT_EQ(fora.value("nfivldesc"), D("0.75"));
    EXPECT_EQ(df.value("nfivlfrete"), D("2.25"));
}

} // namespace
