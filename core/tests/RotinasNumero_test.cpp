/*
 * Checks the decimal routines: truncating and rounding, reading typed text as a number or an
 * integer, and splitting a value into instalments. D builds a Decimal from text. recusa runs a
 * reading and returns the message of the EValorInvalido it raises, or an empty text when the
 * reading succeeds.
 */
#include "core/RotinasNumero.h"

#include "tests/support/QtPrinters.h"

#include <gtest/gtest.h>

using kv::Decimal;

namespace {

Decimal D(const char *texto) { return Decimal::fromString(QString::fromLatin1(texto)); }

// The message of the refusal a reading raises; empty when it reads.
template <class Leitura>
QString recusa(Leitura leitura)
{
    try {
        leitura();
    } catch (const kv::EValorInvalido &e) {
        return e.Message();
    }
    return QString();
}

TEST(RotinasNumero, TruncationAndRounding)
{
    // Truncation cuts toward zero for negatives too (-12.349 gives -12.34).
    EXPECT_EQ(Trunca2(D("12.349")), D("12.34"));
    EXPECT_EQ(Trunca2(D("-12.349")), D("-12.34"));
    EXPECT_EQ(Trunca2(D("7")), D("7"));
    EXPECT_EQ(TruncaDecimais(3, D("1.23456")), D("1.234"));
    EXPECT_EQ(TruncaDecimais(0, D("-1.9")), D("-1"));
    // Halves round away from zero in both signs, 0.125 to 0.13 and -0.125 to -0.13.
    EXPECT_EQ(Arredonda2(D("0.125")), D("0.13"));
    EXPECT_EQ(Arredonda2(D("-0.125")), D("-0.13"));
    EXPECT_EQ(Arredonda2(D("0.124999")), D("0.12"));
    EXPECT_EQ(ParteInteira(D("-12.7")), -12);
    EXPECT_EQ(ParteInteira(D("2147483647.9")), 2147483647);
    // A value beyond the int range gives 0 instead of a wrapped number.
    EXPECT_EQ(ParteInteira(D("3000000000")), 0);
}

// A text typed into a number is read whole by the rule of typed numbers or
// refused: no character is dropped to make a number of it, and no text it
// cannot read gives 0. Only the empty text is "no value".
TEST(RotinasNumero, ATypedTextIsReadWholeOrRefusedNeverDroppingACharacter)
{
    struct Caso {
        // A null valor means the text is refused as a number, and a null inteiro means it is
        // refused as an integer, so "17.5" reads as a number but not as an integer.
        const char *texto, *valor, *inteiro;  // null: refused
    };
    const Caso casos[] = {
        {"17.5", "17.5", nullptr},  // the keypad's point, never 175
        {"17,5", "17.5", nullptr},
        {"1.234,56", "1234.56", nullptr},
        {"-12", "-12", "-12"},
        {" 42 ", "42", "42"},
        {"abc", nullptr, nullptr},
        {"1,5.3", nullptr, nullptr},
        {"10+5", nullptr, nullptr},
        {"1/2", nullptr, nullptr},
        {"12-3", nullptr, nullptr},
        {"R$ 1.234,56", nullptr, nullptr},
        {"-12,5 kg", nullptr, nullptr},
        {"12a", nullptr, nullptr},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.texto);
        const QString texto = QString::fromLatin1(c.texto);
        // The plain readers quote the trimmed text in their message, while the field readers name
        // the field instead.
        const QString mensagem = QStringLiteral("Valor inválido: \"") + texto.trimmed() + QStringLiteral("\".");
        const QString doCampo = QStringLiteral("Valor inválido para o campo \"Qtde.\".");
        EXPECT_EQ(kv::TextoNumerico(texto), c.valor != nullptr);
        if (c.valor) {
            EXPECT_EQ(TextoParaValor(texto), D(c.valor));
            EXPECT_EQ(TextoParaValor(texto, QStringLiteral("Qtde.")), D(c.valor));
            EXPECT_EQ(kv::NumeroDoCampo(texto, QStringLiteral("Qtde.")), D(c.valor));
        } else {
            EXPECT_EQ(recusa([&] { TextoParaValor(texto); }), mensagem);
            EXPECT_EQ(recusa([&] { TextoParaValor(texto, QStringLiteral("Qtde.")); }), doCampo);
            EXPECT_EQ(recusa([&] { kv::NumeroDoCampo(texto, QStringLiteral("Qtde.")); }), doCampo);
        }
        if (c.inteiro) {
            EXPECT_EQ(TextoParaInteiro(texto), QString::fromLatin1(c.inteiro).toInt());
            EXPECT_EQ(kv::InteiroDoCampo(texto, QStringLiteral("Qtde.")), QString::fromLatin1(c.inteiro).toInt());
        } else {
            EXPECT_EQ(recusa([&] { TextoParaInteiro(texto); }), mensagem);
            EXPECT_EQ(recusa([&] { kv::InteiroDoCampo(texto, QStringLiteral("Qtde.")); }), doCampo);
        }
    }
    // The empty text: 0 to the plain readers, no value to the field's.
    for (const char *vazio : {"", "  "}) {
        EXPECT_EQ(TextoParaValor(QString::fromLatin1(vazio)), D("0"));
        EXPECT_EQ(TextoParaInteiro(QString::fromLatin1(vazio)), 0);
        // Blank text gives 0 to the plain readers but no value at all to the field readers, and
        // still counts as numeric text.
        EXPECT_EQ(kv::NumeroDoCampo(QString::fromLatin1(vazio), QStringLiteral("Qtde.")), std::nullopt);
        EXPECT_EQ(kv::InteiroDoCampo(QString::fromLatin1(vazio), QStringLiteral("Qtde.")), std::nullopt);
        EXPECT_TRUE(kv::TextoNumerico(QString::fromLatin1(vazio)));
    }
}

TEST(RotinasNumero, DivideParcelasGivesTheRemainderToTheFirst)
{
    // 100 / 3 truncates to 33.33 for each instalment, and the 0.01 left over goes to the first,
    // giving 33.34.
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
            // Every instalment after the first is the truncated share, and the sum always equals
            // the value, negatives included.
            for (size_t i = 1; i < partes.size(); ++i)
                EXPECT_EQ(partes[i], Trunca2(D(valor) / Decimal(n)));
        }
    }
    // Zero instalments give an empty list.
    EXPECT_TRUE(DivideParcelas(D("100"), 0).empty());
}

} // namespace
