/*
 * Pins down the text routines: alignment and truncation, padding and character filters, accent
 * removal, word wrapping, item codes, payment-term lists and small pieces of SQL text. Most tests
 * are tables of cases run in one loop. Each failure is tagged with its input so the failing row
 * can be found. The payment-term tests also fix which malformed lists raise kv::EConvertError and
 * with what message.
 */
#include "core/RotinasTexto.h"

#include "platform/util/BaseException.h"
#include "tests/support/QtPrinters.h"

#include <QComboBox>

#include <gtest/gtest.h>

namespace {

TEST(RotinasTexto, AlinhaPadsAndCutsByMode)
{
    struct Caso {
        const char *texto;
        int largura;
        const char *modo;
        bool truncar;
        const char *esperado;
    };
    // Modes "d", "e" and "c" pad on the left, on the right or on both sides, and any other letter
    // leaves short text alone. When truncating, "e" and "c" keep the first characters, while "d"
    // and an unknown mode keep the last (DEFGH). Without truncation a long text comes back whole.
    const Caso casos[] = {
        {"ABC", 6, "d", false, "   ABC"},
        {"ABC", 6, "e", false, "ABC   "},
        {"ABC", 6, "c", false, " ABC  "}, // the odd blank goes after
        {"ABC", 7, "c", false, "  ABC  "},
        {"ABC", 6, "x", false, "ABC"},
        {"ABCDEFGH", 5, "e", true, "ABCDE"},
        {"ABCDEFGH", 5, "c", true, "ABCDE"},
        {"ABCDEFGH", 5, "d", true, "DEFGH"},
        {"ABCDEFGH", 5, "x", true, "DEFGH"},
        {"ABCDEFGH", 5, "d", false, "ABCDEFGH"},
    };
    for (const auto &c : casos)
        EXPECT_EQ(Alinha(c.texto, c.largura, c.modo, c.truncar), QString(c.esperado))
            << c.texto << " " << c.modo;
}

TEST(RotinasTexto, PaddingAndFilters)
{
    EXPECT_EQ(Replica(u'-', 3), "---");
    // A count of zero still gives one character, so Replica never returns an empty string.
    EXPECT_EQ(Replica(u'-', 0), "-");
    // Only the five digits survive, and three zeros fill up to the width of 8. A text already
    // longer than the width is returned unchanged.
    EXPECT_EQ(CompletaZeros(" 1.234,5", 8), "00012345");
    EXPECT_EQ(CompletaZeros("123456", 3), "123456");
    // An all-zero text keeps one zero, but an empty one stays empty.
    EXPECT_EQ(TiraZerosEsquerda("000"), "0");
    EXPECT_EQ(TiraZerosEsquerda("0012"), "12");
    EXPECT_EQ(TiraZerosEsquerda(""), "");
    EXPECT_EQ(RemoveRepetidos("a  b   c", u' '), "a b c");
    EXPECT_EQ(RemoveEspacos(" a b "), "ab");
    EXPECT_EQ(SoDigitos("R$ 1.234,5a"), "12345");
    EXPECT_EQ(ExtraiDigitos("(11) 98765-4321"), "11987654321");
    // Letters come back upper-cased, while Ç, the blank and punctuation are dropped.
    EXPECT_EQ(SoAlfanumericos("12.abc.345/01de-35 Ç"), "12ABC34501DE35");
    EXPECT_TRUE(ContemLetras("12a"));
    // Ç does not count as a letter here.
    EXPECT_FALSE(ContemLetras("12.3-Ç"));
    EXPECT_TRUE(ContemVirgula("1,5"));
    EXPECT_FALSE(ContemVirgula("1.5"));
}

TEST(RotinasTexto, RemoveAcentosMapsLettersAndBlanksTheRest)
{
    EXPECT_EQ(RemoveAcentos("ÀÁÂÃ àáâã Ç ç ÈÉÊ èéê ÌÍÎ ìíî Ñ ñ ÒÓÔÕ òóôõ ÙÚÛ ùúû"),
              "AAAA aaaa C c EEE eee III iii N n OOOO oooo UUU uuu");
    EXPECT_EQ(RemoveAcentos("1ª 2º"), "1a. 2o.");
    // Letters outside the table, the apostrophe, ^, ` and ~ become blanks;
    // Ü stays.
    EXPECT_EQ(RemoveAcentos("D'ÄËÏ^`~Üü"), "D       Üü");
    // Tab, CR and LF are kept, but the control character on the next line becomes a blank.
    EXPECT_EQ(RemoveAcentos("a\tb\r\nc"), "a\tb\r\nc");
    EXPECT_EQ(RemoveAcentos(QString("a") + QChar(1) + "b"), "a b");
    EXPECT_EQ(RemoveAcentos("10% de 1.5"), "10% de 1.5");
    // With both flags set, % and the point also turn into blanks; by default they are kept.
    EXPECT_EQ(RemoveAcentos("10% de 1.5", true, true), "10  de 1 5");
    // Accents go, ª becomes a, the original case is kept, and everything that is not a letter or
    // digit is dropped.
    EXPECT_EQ(SoAlfanumericosSemAcento("ABC-1D23 São ª%."), "ABC1D23Saoa");
}

TEST(RotinasTexto, QuebraTextoWrapsAtWordBoundaries)
{
    struct Caso {
        const char *texto;
        int largura;
        bool juntar;
        bool manterVazias;
        QStringList esperado;
    };
    // A word that would pass the width starts a new line, and an overlong word gets a line to
    // itself. CR LF ends a line unless juntar joins the lines with a blank. Empty lines survive
    // only with manterVazias, and empty text gives no lines.
    const Caso casos[] = {
        {"um dois tres quatro", 8, false, false, {"um dois", "tres", "quatro"}},
        // A word that exactly fills the line closes it.
        {"abcd efg hi", 8, false, false, {"abcd efg", "hi"}},
        {"palavraenorme ab", 5, false, false, {"palavraenorme", "ab"}},
        {"linha um\r\nlinha dois", 40, false, false, {"linha um", "linha dois"}},
        {"linha um\r\nlinha dois", 40, true, false, {"linha um linha dois"}},
        {"a\r\n\r\nb", 40, false, false, {"a", "b"}},
        {"a\r\n\r\nb", 40, false, true, {"a", "", "b"}},
        {"", 10, false, false, {}},
    };
    for (const auto &c : casos)
        EXPECT_EQ(QuebraTexto(c.texto, c.largura, c.juntar, c.manterVazias), c.esperado)
            << c.texto;
}

TEST(RotinasTexto, ItemsAndPaymentTerms)
{
    // The code is the text before the first hyphen, trimmed; with no hyphen the whole text is the
    // code.
    EXPECT_EQ(CodigoDoItem("  12 - Descrição"), "12");
    EXPECT_EQ(CodigoDoItem("7-Outro"), "7");
    EXPECT_EQ(CodigoDoItem("ABC"), "ABC");

    QComboBox combo;
    combo.addItems({"1 - UM", "12 - DOZE", "2 - DOIS"});
    // Codes are matched whole, so "2" skips "12 - DOZE" and finds index 2, while an absent code
    // gives -1.
    EXPECT_EQ(IndiceComboCodigo(&combo, "12"), 1);
    EXPECT_EQ(IndiceComboCodigo(&combo, "2"), 2);
    EXPECT_EQ(IndiceComboCodigo(&combo, "3"), -1);

    EXPECT_EQ(ContaItens("30"), 1);
    EXPECT_EQ(ContaItens("30;60;90"), 3);
    EXPECT_EQ(ContaItens("30;60;90;"), 3);

    // Empty items and blanks are dropped and the terms are sorted as numbers, so 120 ends up after
    // 28.
    EXPECT_EQ(OrdenaPrazos("60;30;;90"), "30;60;90");
    EXPECT_EQ(OrdenaPrazos(";120; 7;28;"), "7;28;120");
    EXPECT_EQ(OrdenaPrazos(""), "");
    try {
        OrdenaPrazos("30;x");
        FAIL() << "a term that is not a number must raise";
    } catch (const kv::EConvertError &e) {
        EXPECT_EQ(e.message(), "'x' is not a valid integer value");
    }
}

TEST(RotinasTexto, AverageTermDropsTheRemainder)
{
    // The sum is divided by the count and the remainder dropped: 30 and 45 give 75/2 = 37, and 28
    // and 35 give 63/2 = 31. An empty list gives 0.
    const std::pair<const char *, int> casos[] = {
        {"30;60;90", 60}, {"30;45", 37}, {"28;35", 31}, {"28", 28}, {"0", 0}, {"", 0},
    };
    for (const auto &[lista, media] : casos)
        EXPECT_EQ(CalculaPrazoMedio(QString::fromLatin1(lista)), media) << lista;
    // An empty element is no number: the list must be normalised first.
    EXPECT_THROW(CalculaPrazoMedio("30;"), kv::EConvertError);
    EXPECT_THROW(CalculaPrazoMedio("30;a"), kv::EConvertError);
}

TEST(RotinasTexto, SqlTextPieces)
{
    // Positions start at 1: the last "AB" in "xAByAB" is at 5, and 0 means not found.
    EXPECT_EQ(UltimaPosicao("AB", "xAByAB"), 5);
    EXPECT_EQ(UltimaPosicao("Z", "xAByAB"), 0);

    // Mode "u" cuts the last word after dropping trailing blanks, and a call with its parentheses
    // counts as one word. With an unclosed parenthesis, only the word after it is cut.
    EXPECT_EQ(RetiraPalavra("select a from t order by nome  ", "u"), "select a from t order by ");
    EXPECT_EQ(RetiraPalavra("select max(a, b)", "u"), "select ");
    EXPECT_EQ(RetiraPalavra("where (a or b", "u"), "where (a or ");
    // Mode "p" cuts the first word, a call with its parentheses included, and keeps what follows;
    // a single word or empty text leaves nothing.
    EXPECT_EQ(RetiraPalavra("  coalesce(a, b), c", "p"), ", c");
    EXPECT_EQ(RetiraPalavra("nome, codigo", "p"), ", codigo");
    EXPECT_EQ(RetiraPalavra("palavra", "p"), "");
    EXPECT_EQ(RetiraPalavra("", "p"), "");
}

} // namespace
