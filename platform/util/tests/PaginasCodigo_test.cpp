// Texts converted to the code pages label and fiscal printers select, and
// control characters spelled out for logs.
#include "platform/util/PaginasCodigo.h"

#include "platform/util/ERURoException.h"
#include "tests/support/QtPrinters.h"

#include <gtest/gtest.h>

namespace {

TEST(PaginasCodigo, EachPageWritesItsOwnBytesAndQuestionMarksWhatItLacks)
{
    struct Caso {
        int pagina;
        const char16_t *texto;
        QByteArray esperado;
    } casos[] = {
        // Ç é á; 437 has no ã.
        {437, u"Çéáã", QByteArray("\x80\x82\xa0?")},
        {850, u"ÇéãÃõÁ", QByteArray("\x80\x82\xc6\xc7\xe4\xb5")},
        {860, u"ãÃõÕé", QByteArray("\x84\x8e\x94\x99\x82")},
        {852, u"őčéã", QByteArray("\x8b\x9f\x82?")},
        {1250, u"čő€é", QByteArray("\xe8\xf5\x80\xe9")},
        {1252, u"€éãő", QByteArray("\x80\xe9\xe3?")},
    };
    for (const Caso &c : casos)
        EXPECT_EQ(kv::textoParaPaginaCodigo(QString::fromUtf16(c.texto), c.pagina), c.esperado) << c.pagina;
}

TEST(PaginasCodigo, AsciiAndControlsPassAndAnUnknownPageIsRefused)
{
    const QString texto = QStringLiteral("A^B\r\n\x02~") + QString::fromUtf16(u"\U0001F600");
    EXPECT_EQ(kv::textoParaPaginaCodigo(texto, 850), QByteArray("A^B\r\n\x02~?"));  // a pair is one character
    EXPECT_FALSE(kv::paginaCodigoSuportada(999));
    EXPECT_THROW(kv::textoParaPaginaCodigo(QStringLiteral("x"), 999), ERURoException);
}

TEST(PaginasCodigo, ControlCharactersAreSpelledOut)
{
    const QString job = kv::bytesComoTexto(QByteArray("\x02L\r\n\x1b \xe9\x7f\x00Z", 10));
    EXPECT_EQ(kv::controlesLegiveis(job), QStringLiteral("[STX]L[CR][LF][ESC] [233][127][NUL]Z"));
}

} // namespace
