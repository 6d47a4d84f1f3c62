#pragma once
// Conversion of the program's text to the 8-bit code pages that printers
// and devices select by number (437, 850, 852, 860, 1250, 1252), and the
// readable form of control characters for logs of what went to a device.

#include <QByteArray>
#include <QString>

namespace kv {

// True for the code pages textoParaPaginaCodigo knows.
bool paginaCodigoSuportada(int pagina);
// The text in the code page; a character the page lacks becomes '?' (a
// surrogate pair counts as one character). An unknown page raises
// ERURoException.
QByteArray textoParaPaginaCodigo(const QString &s, int pagina);

// Bytes of the code page back to text; a byte the page leaves undefined
// becomes '?'. An unknown page raises ERURoException.
QString paginaCodigoParaTexto(const QByteArray &bytes, int pagina);

// Bytes kept one per character (U+0000 to U+00FF), so byte-exact commands
// can be built with the text routines and written back unchanged.
inline QString bytesComoTexto(const QByteArray &bytes) { return QString::fromLatin1(bytes); }

// Control characters by their names in brackets ("[STX]", "[CR]", "[LF]",
// "[ESC]"); every other character outside 32 to 126 as its code in decimal
// in brackets ("[233]").
QString controlesLegiveis(const QString &s);
// The same with the caller's own names for the codes 0 to 31 (a null entry:
// the code in decimal in brackets, "[4]").
QString controlesLegiveis(const QString &s, const char *const (&nomes)[32]);

} // namespace kv
