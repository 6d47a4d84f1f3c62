/*
 * Checks the reading of numbers as a person types them: LeNumeroDigitado for decimals and
 * LeInteiroDigitado for whole numbers, each run over a table of texts with what they must read as,
 * or null when refused. A refused text must leave the output as it was, and text inside a variant
 * is read by the same rule.
 */
#include "platform/db/NumeroDigitado.h"

#include "tests/support/QtPrinters.h"

#include <gtest/gtest.h>

using kv::Decimal;

namespace {

// Each typed text and what it is read as; a null `lido` is refused.
struct CasoDigitado {
    const char *texto;
    const char *lido;
};

// Several points, or points before a comma, group thousands, and each group after the first needs
// three digits; at most 18 integer digits and 10 decimals; blanks only around the number; no
// exponent, currency or inner space.
const CasoDigitado kCasosDigitados[] = {
    {"17.5", "17.5"},  // the keypad's point is the decimal comma
    {"17,5", "17.5"},
    {"1.234,56", "1234.56"},
    {"1.234", "1.234"},  // one point and no comma: a decimal, never a thousand
    {"0.5", "0.5"},
    {".5", "0.5"},
    {",5", "0.5"},
    {"17,", "17"},
    {"12", "12"},
    {"-3", "-3"},
    {"-0,25", "-0.25"},
    {"+4,5", "4.5"},
    {" 17,50 ", "17.5"},
    {"1.234.567", "1234567"},
    {"1.234.567,8", "1234567.8"},
    {"123456789012345678", "123456789012345678"},
    {"0,1234567890", "0.123456789"},
    {"1,5.3", nullptr},
    {"1.23,4", nullptr},
    {"1.2345,6", nullptr},
    {"12.34.5", nullptr},
    {"1..5", nullptr},
    {"1,2,3", nullptr},
    {"", nullptr},
    {"   ", nullptr},
    {"-", nullptr},
    {".", nullptr},
    {",", nullptr},
    {"abc", nullptr},
    {"12a", nullptr},
    {"1e3", nullptr},
    {"R$ 10,00", nullptr},
    {"1 234,5", nullptr},
    {"--3", nullptr},
    {"1234567890123456789", nullptr},   // 19 integer digits
    {"0,12345678901", nullptr},         // 11 decimals
    {"1111111111111111111111111111111111111111,5", nullptr},
};

TEST(NumeroDigitado, ReadsEachTypedTextAsMeantOrRefusesIt)
{
    for (const CasoDigitado &c : kCasosDigitados) {
        // Starting from 999 shows any refusal that still wrote into the target.
        const Decimal antes = Decimal::fromString(u"999");
        Decimal lido = antes;
        const bool aceito = kv::LeNumeroDigitado(QString::fromLatin1(c.texto), &lido);
        if (c.lido) {
            EXPECT_TRUE(aceito) << '"' << c.texto << "\" was refused";
            EXPECT_EQ(lido.toString(), QString::fromLatin1(c.lido)) << '"' << c.texto << '"';
        } else {
            EXPECT_FALSE(aceito) << '"' << c.texto << "\" was read as " << lido.toString().toStdString();
            EXPECT_EQ(lido, antes) << '"' << c.texto << "\" changed the value it refused";
        }
    }
}

TEST(NumeroDigitado, VariantsAndFieldTextsReadTypedTextByTheSameRule)
{
    // A text in a variant (a cell, a parameter) is the program's own form
    // first and then the typed one: "17.5" and "17,5" alike, never 175.
    Decimal::registerMetaType();
    // A point or a comma alike must give 17.5, whether read through fromVariant or through
    // value<Decimal>, after the type is registered.
    for (const char *texto : {"17.5", "17,5", "17,50"}) {
        Decimal d;
        ASSERT_TRUE(Decimal::fromVariant(QVariant(QString::fromLatin1(texto)), &d)) << texto;
        EXPECT_EQ(d.toString(), QStringLiteral("17.5")) << texto;
        EXPECT_EQ(QVariant(QString::fromLatin1(texto)).value<Decimal>().toString(), QStringLiteral("17.5")) << texto;
    }
    Decimal d;
    EXPECT_FALSE(Decimal::fromVariant(QVariant(QStringLiteral("1,5.3")), &d));
}

TEST(NumeroDigitado, AWholeNumberTypedIsDigitsWithASignWithin32Bits)
{
    // The 32-bit bounds are accepted exactly and one past them refused; any separator, an operator
    // or a space after the sign refuses the text.
    const CasoDigitado casos[] = {
        {"12", "12"}, {" 7 ", "7"}, {"-3", "-3"}, {"+4", "4"}, {"0012", "12"},
        {"2147483647", "2147483647"}, {"-2147483648", "-2147483648"},
        {"2147483648", nullptr}, {"99999999999", nullptr},
        {"1.000", nullptr}, {"1,0", nullptr}, {"17.5", nullptr}, {"12a", nullptr}, {"1e3", nullptr},
        {"10+5", nullptr}, {"1/2", nullptr}, {"- 3", nullptr}, {"-", nullptr}, {"", nullptr}, {"  ", nullptr},
    };
    for (const CasoDigitado &c : casos) {
        int lido = 999;
        const bool aceito = kv::LeInteiroDigitado(QString::fromLatin1(c.texto), &lido);
        // A null target must give the same verdict, so the call can serve just to check a text.
        EXPECT_EQ(aceito, kv::LeInteiroDigitado(QString::fromLatin1(c.texto), nullptr)) << '"' << c.texto << '"';
        if (c.lido) {
            EXPECT_TRUE(aceito) << '"' << c.texto << "\" was refused";
            EXPECT_EQ(QString::number(lido), QString::fromLatin1(c.lido)) << '"' << c.texto << '"';
        } else {
            EXPECT_FALSE(aceito) << '"' << c.texto << "\" was read as " << lido;
            EXPECT_EQ(lido, 999) << '"' << c.texto << "\" changed the value it refused";
        }
    }
}

} // namespace
