/*
 * Tests the text helpers: trimming and padding, keeping only digits or letters, turning accented
 * text into ASCII, removing characters XML forbids, escaping and unescaping XML, and converting
 * between UTF-8, Windows-1252 and QString.
 */
#include "platform/util/Texto.h"

#include "tests/support/QtPrinters.h"

#include <gtest/gtest.h>

namespace {

TEST(Texto, TrimPadAndFilters)
{
    // Trimming removes control characters as well as spaces, but not the no-break space.
    EXPECT_EQ(kv::aparar(QStringLiteral("\t\r\n a b \x01")), QStringLiteral("a b"));
    EXPECT_EQ(kv::aparar(QString::fromUtf8("\u00a0x\u00a0")), QString::fromUtf8("\u00a0x\u00a0"));
    EXPECT_EQ(kv::apararEsquerda(QStringLiteral("  a ")), QStringLiteral("a "));
    EXPECT_EQ(kv::apararDireita(QStringLiteral("  a ")), QStringLiteral("  a"));
    EXPECT_EQ(kv::preencherEsquerda(QStringLiteral("7"), 3), QStringLiteral("007"));
    // Padding never shortens a longer text.
    EXPECT_EQ(kv::preencherEsquerda(QStringLiteral("1234"), 3), QStringLiteral("1234"));
    // Only ASCII digits count, so the Arabic-Indic three is dropped; below, _ and é are dropped
    // the same way.
    EXPECT_EQ(kv::somenteDigitos(QString::fromUtf8("11.222.333/0001-81 ٣")), QStringLiteral("11222333000181"));
    EXPECT_EQ(kv::somenteLetrasEDigitos(QString::fromUtf8("12.ABC/34-é_z")), QStringLiteral("12ABC34z"));
    EXPECT_TRUE(kv::ehSomenteDigitos(QStringLiteral("0123")));
    // Empty text is not all digits.
    EXPECT_FALSE(kv::ehSomenteDigitos(QString()));
    EXPECT_FALSE(kv::ehSomenteDigitos(QStringLiteral("12 ")));
}

TEST(Texto, AccentsToAscii)
{
    struct Caso
    {
        const char *entrada;
        const char *saida;
    };
    // Each character with no ASCII letter becomes one space, an emoji pair included. Tab and DEL
    // also become spaces, while backspace, LF and CR stay.
    const Caso casos[] = {
        {"ÁÀÂÃÄÅ áàâãäå", "AAAAAA aaaaaa"},
        {"ÇçÑñÝýÿŠšŽžŸØø", "CcNnYyySsZzYOo"},
        {"ÉÊËÈ íîïì ÓÔÕÖÒ úûüù", "EEEE iiii OOOOO uuuu"},
        {"Nº 1ª€Æß", "N  1    "},
        {"a\tb\bc\nd\re\x7f", "a b\bc\nd\re "},
        {"😀x", " x"},
    };
    for (const Caso &c : casos)
        EXPECT_EQ(kv::semAcentosAscii(QString::fromUtf8(c.entrada)), QString::fromUtf8(c.saida)) << c.entrada;
    // Runs of spaces shrink to one, the ends included.
    EXPECT_EQ(kv::reduzirEspacos(QStringLiteral("  a   b c  ")), QStringLiteral(" a b c "));
}

TEST(Texto, CharactersXmlDoesNotAllowAreRemoved)
{
    struct Caso
    {
        // Removed are C0 controls other than tab, LF and CR, plus U+FFFE, U+FFFF and unpaired
        // surrogates. DEL, U+FFFD and real pairs stay. The explicit length 7 keeps the embedded
        // U+0000.
        QString entrada, saida;
    } casos[] = {
        {QStringLiteral("PECA\bX"), QStringLiteral("PECAX")},
        {QString::fromUtf16(u"a\u0000b\u001Fc\u007Fd", 7), QString::fromUtf16(u"abc\u007Fd")},
        {QString::fromUtf16(u"tab\tLF\nCR\r"), QString::fromUtf16(u"tab\tLF\nCR\r")},
        {QString::fromUtf16(u"x\uFFFEy\uFFFFz\uFFFD"), QString::fromUtf16(u"xyz\uFFFD")},
        {QString::fromUtf16(u"山田\U0001F600"), QString::fromUtf16(u"山田\U0001F600")},
        // A lone half of a surrogate pair is no character at all.
        {QString(QChar(0xD800)) + QStringLiteral("a") + QChar(0xDC00), QStringLiteral("a")},
    };
    for (const Caso &c : casos)
        EXPECT_EQ(kv::semCaracteresProibidosXml(c.entrada), c.saida);
}

TEST(Texto, XmlEscapingBothWays)
{
    // The apostrophe escapes as the numeric reference &#39;.
    EXPECT_EQ(kv::escaparXml(QStringLiteral("<a href=\"x\">'&'</a>")),
              QStringLiteral("&lt;a href=&quot;x&quot;&gt;&#39;&amp;&#39;&lt;/a&gt;"));
    struct Caso
    {
        const char *entrada;
        const char *saida;
    };
    // Entities are decoded once. Unknown, malformed or zero references stay as written, and code
    // points above U+FFFF decode to a surrogate pair.
    const Caso casos[] = {
        {"A &amp; B &lt;&gt; &quot;&apos;", "A & B <> \"'"},
        {"&#233;&#xE9;&#XE9;&eacute;&Ccedil;&nbsp;", "ééééÇ\u00a0"},
        {"&amp;amp;", "&amp;"},
        {"&naoexiste; & solto &#; &#xZZ; &#0;", "&naoexiste; & solto &#; &#xZZ; &#0;"},
        {"&#128512;", "😀"},
    };
    for (const Caso &c : casos)
        EXPECT_EQ(kv::desescaparXml(QString::fromUtf8(c.entrada)), QString::fromUtf8(c.saida)) << c.entrada;
}

TEST(Texto, CodePageConversions)
{
    EXPECT_EQ(kv::utf8ParaTexto(QByteArray("A\xc3\xa7\xc3\xa3o")), QString::fromUtf8("Ação"));
    // Not UTF-8: taken as Windows-1252 instead of turning into replacement marks.
    EXPECT_EQ(kv::utf8ParaTexto(QByteArray("A\xe7\xe3o \x80")), QString::fromUtf8("Ação €"));
    EXPECT_EQ(kv::utf8ParaTexto(QByteArray()), QString());
    const QString texto = QString::fromUtf8("€‚ƒ„…†‡ˆ‰Š‹ŒŽ‘’“”•–—˜™š›œžŸ ÿ");
    // These characters survive a round trip through Windows-1252.
    EXPECT_EQ(kv::cp1252ParaTexto(kv::textoParaCp1252(texto)), texto);
    // Characters that Windows-1252 lacks become '?', one per character, even for a surrogate pair.
    EXPECT_EQ(kv::textoParaCp1252(QString::fromUtf8("a€ç😀")), QByteArray("a\x80\xe7?"));
}

} // namespace
