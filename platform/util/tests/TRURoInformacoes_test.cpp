// Named values of a driver: replaced by name without case, numbers read
// with two implied decimals.
#include "platform/util/TRURoInformacoes.h"

#include "platform/util/BaseException.h"
#include "tests/support/QtPrinters.h"

#include <gtest/gtest.h>

namespace {

// Names match without regard to case, so the third AddField replaces SubTotal's value and two
// fields remain. AsCentavos reads text without a separator as cents (000000001234 is 1234) and
// text with one as two decimals (12,50 is 1250). Empty text reads as 0, and any other character
// throws EConvertError.
TEST(TRURoInformacoesTest, ValuesAreKeptByNameAndNumbersHaveTwoImpliedDecimals)
{
    TRURoInformacoes info;
    info.AddField(QStringLiteral("SubTotal"), QStringLiteral("000000001234"));
    info.AddField(QStringLiteral("COO"), QStringLiteral("000123"));
    info.AddField(QStringLiteral("subtotal"), QStringLiteral("12,50"));
    EXPECT_EQ(info.Count(), 2);
    EXPECT_EQ(info.Valor(QStringLiteral("SUBTOTAL")), QStringLiteral("12,50"));
    EXPECT_EQ(info.FindFieldByName(QStringLiteral("SubTotal"))->AsCentavos(), 1250);
    EXPECT_EQ(info.FindFieldByName(QStringLiteral("COO"))->AsInteger(), 123);
    // A missing name gives nullptr from FindFieldByName and an empty string from Valor.
    EXPECT_EQ(info.FindFieldByName(QStringLiteral("Saldo")), nullptr);
    EXPECT_EQ(info.Valor(QStringLiteral("Saldo")), QString());

    struct Caso {
        QString texto;
        qint64 centavos;
    } casos[] = {{"000000001234", 1234}, {"-5.00", -500}, {"1.234,56", 123456}, {"", 0}};
    for (const Caso &c : casos) {
        const TRURoInformacoesItem i{QStringLiteral("x"), c.texto};
        EXPECT_EQ(i.AsCentavos(), c.centavos) << c.texto.toStdString();
    }
    const TRURoInformacoesItem ruim{QStringLiteral("x"), QStringLiteral("12a")};
    EXPECT_THROW(ruim.AsCentavos(), kv::EConvertError);
    info.Clear();
    EXPECT_EQ(info.Count(), 0);
}

} // namespace
