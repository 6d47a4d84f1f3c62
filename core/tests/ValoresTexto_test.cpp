/*
 * Tests how values become display text and when they count as empty, the default column widths per
 * field type, and the decoders that map a key to the value at the same position in a parallel
 * list. Each decoder's not-found result is pinned down: the first value, an empty text, or -1. The
 * tests also cover exact decimals matched against integer keys.
 */
#include "core/Decodificadores.h"
#include "core/ValoresTexto.h"

#include "platform/db/Decimal.h"
#include "tests/support/QtPrinters.h"

#include <QPoint>

#include <gtest/gtest.h>

namespace {

// One table row: the input value, the text VariantParaTexto must give, and what ValorVazio must
// say.
struct CasoValor {
    QVariant valor;
    QString texto;
    bool vazio;
};

TEST(ValoresTexto, VariantParaTextoAndValorVazio)
{
    // Zero, 0.0, a default Decimal and empty strings all count as empty. Numbers get dot thousands
    // separators and two comma decimals. A date-time at midnight shows only the date. The two
    // no-date values show their time and count as empty, but one second past midnight on the
    // second one is a real value. An unhandled type such as QPoint gives "" and is not empty.
    const CasoValor casos[] = {
        {QVariant(), "", true},
        {QVariant(QString()), "", true},
        {QString("abc"), "abc", false},
        {0, "0", true},
        {42, "42", false},
        {qlonglong(-1234567890123), "-1234567890123", false},
        {1234.5, "1.234,50", false},
        {0.0, "0,00", true},
        // A half of a cent goes to the even digit, as every amount rounds.
        {kv::Decimal::fromString(u"-1234567.005").toVariant(), "-1.234.567,00", false},
        {kv::Decimal::fromString(u"-1234567.015").toVariant(), "-1.234.567,02", false},
        {kv::Decimal().toVariant(), "0,00", true},
        {QDate(2026, 12, 25), "25/12/2026", false},
        {QDateTime(QDate(2026, 12, 25), QTime(14, 30, 5)), "25/12/2026 14:30:05", false},
        {QDateTime(QDate(2026, 12, 25), QTime(0, 0)), "25/12/2026", false},
        // The no-date values show their time.
        {QDate(1500, 1, 1), "01/01/1500 00:00:00", true},
        {QDateTime(QDate(1899, 12, 30), QTime(0, 0)), "30/12/1899 00:00:00", true},
        {QDateTime(QDate(1899, 12, 30), QTime(0, 0, 1)), "30/12/1899 00:00:01", false},
        {true, "Verdadeiro", false},
        {false, "Falso", false},
        {QPoint(1, 2), "", false},
    };
    for (const auto &c : casos) {
        EXPECT_EQ(VariantParaTexto(c.valor), c.texto) << qPrintable(c.texto);
        EXPECT_EQ(ValorVazio(c.valor), c.vazio) << qPrintable(c.texto);
    }
    // A list is converted element by element and stays a list. A single value gives a single text.
    EXPECT_EQ(VariantsParaTexto(QVariantList{1, true, QVariant()}),
              QVariant(QVariantList{"1", "Verdadeiro", ""}));
    EXPECT_EQ(VariantsParaTexto(2.5), QVariant("2,50"));
}

TEST(ValoresTexto, LarguraPorTipo)
{
    EXPECT_EQ(LarguraPorTipo(ftString), 35);
    EXPECT_EQ(LarguraPorTipo(ftMemo), 35);
    EXPECT_EQ(LarguraPorTipo(ftInteger), 15);
    EXPECT_EQ(LarguraPorTipo(ftCurrency), 15);
    EXPECT_EQ(LarguraPorTipo(ftDate), 15);
    EXPECT_EQ(LarguraPorTipo(ftBoolean), 5);
    EXPECT_EQ(LarguraPorTipo(ftTime), 8);
    EXPECT_EQ(LarguraPorTipo(ftDateTime), 22);
    EXPECT_EQ(LarguraPorTipo(ftVariant), 10);
}

TEST(Decodificadores, KeysToValues)
{
    bool achou = true;
    const QStringList situacoes = {"DIGITANDO", "APROVADO", "BLOQUEADO"};
    // Matching ignores case: "bloqueado" finds "BLOQUEADO" at index 2. A miss returns the first
    // value, 0, and sets achou to false.
    EXPECT_EQ(DecodificarTexto("bloqueado", situacoes, {0, 1, 2}, achou), QVariant(2));
    EXPECT_TRUE(achou);
    EXPECT_EQ(DecodificarTexto("X", situacoes, {0, 1, 2}, achou), QVariant(0));
    EXPECT_FALSE(achou);
    // A matched -1 is "not found" as well.
    EXPECT_EQ(DecodificarTexto("APROVADO", situacoes, {9, -1, 2}, achou), QVariant(9));
    EXPECT_FALSE(achou);

    EXPECT_EQ(DecodificarInteiro(3, {1, 3}, {"UM", "TRES"}, achou), QVariant("TRES"));
    EXPECT_TRUE(achou);
    // DecodificarInteiro follows the same rule: key 2 is missing, so it gives the first value
    // "UM".
    EXPECT_EQ(DecodificarInteiro(2, {1, 3}, {"UM", "TRES"}, achou), QVariant("UM"));
    EXPECT_FALSE(achou);

    // With duplicate keys "B" the last match wins, giving "terceiro". A miss gives "" from
    // Decodificar and -1 from DecodificarParaInteiro.
    EXPECT_EQ(Decodificar("B", {"primeiro", "segundo", "terceiro"}, {"A", "B", "B"}), QVariant("terceiro"));
    EXPECT_EQ(Decodificar("Z", {"primeiro"}, {"A"}), QVariant(""));
    EXPECT_EQ(DecodificarParaInteiro("P", {10, 20}, {"T", "P"}), 20);
    EXPECT_EQ(DecodificarParaInteiro("Q", {10, 20}, {"T", "P"}), -1);

    // A numeric column's value (an exact decimal) matches integer keys by value.
    const QVariant um = QVariant::fromValue(kv::Decimal(1));
    EXPECT_EQ(Decodificar(um, {"UM", "DOIS"}, {1, 2}), QVariant("UM"));
    // A decimal 2.0 matches key 2, but 1.5 matches no integer key. The match also works with the
    // decimal on the key side.
    EXPECT_EQ(DecodificarParaInteiro(QVariant::fromValue(kv::Decimal::fromString(u"2.0")), {10, 20}, {1, 2}), 20);
    EXPECT_EQ(DecodificarParaInteiro(QVariant::fromValue(kv::Decimal::fromString(u"1.5")), {10, 20}, {1, 2}), -1);
    EXPECT_EQ(DecodificarParaInteiro(QVariant(1), {10}, {QVariant::fromValue(kv::Decimal(1))}), 10);

    // Code 0 maps to "P" and 1 to "T", any other code to "". Text is read without regard to case,
    // and unknown text falls back to 0.
    EXPECT_EQ(TipoEmissaoParaTexto(0), "P");
    EXPECT_EQ(TipoEmissaoParaTexto(1), "T");
    EXPECT_EQ(TipoEmissaoParaTexto(2), "");
    EXPECT_EQ(TextoParaTipoEmissao("t"), 1);
    EXPECT_EQ(TextoParaTipoEmissao("P"), 0);
    EXPECT_EQ(TextoParaTipoEmissao("x"), 0);
}

} // namespace
