#pragma once
// Text routines of the utility layer: trimming and padding, digit and letter
// filters, accent removal to plain ASCII, XML escaping and the conversions
// between UTF-8, the Windows-1252 code page and the program's text.

#include <QByteArray>
#include <QString>

namespace kv {

// Trimming of every character up to the blank (control characters included),
// not of Unicode spaces in general.
QString aparar(const QString &s);
QString apararEsquerda(const QString &s);
QString apararDireita(const QString &s);

// Fills on the left up to the length; a longer text stays whole.
QString preencherEsquerda(const QString &s, int tamanho, QChar c = QLatin1Char('0'));

// The ASCII digits of the text, in order.
QString somenteDigitos(const QString &s);
// The ASCII letters and digits of the text, in order, letter case kept.
QString somenteLetrasEDigitos(const QString &s);
// True for a non-empty text of ASCII digits only.
bool ehSomenteDigitos(const QString &s);

// Base letter of an accented Latin letter of the Windows-1252 code page
// ('ã' gives 'a', 'Ç' gives 'C'); a null QChar for any other character.
QChar letraSemAcento(QChar c);
// Accented letters to their base letters; every other character outside
// printable ASCII becomes a blank, except backspace, line feed and carriage
// return. What is left fits any 8-bit code page and every fiscal layout.
QString semAcentosAscii(const QString &s);
// Every run of two or more blanks becomes one blank.
QString reduzirEspacos(const QString &s);

// The five XML specials: & < > " ' to &amp; &lt; &gt; &quot; &#39;.
QString escaparXml(const QString &s);
// Without the characters XML 1.0 does not allow (controls other than tab,
// line feed and carriage return, lone surrogates, U+FFFE and U+FFFF): a
// document holding one is not read by any parser.
QString semCaracteresProibidosXml(const QString &s);
// Decimal and hexadecimal character references and the named entities of
// XML and of HTML's Latin-1 set decoded; an unknown or malformed reference
// stays as written.
QString desescaparXml(const QString &s);

// UTF-8 bytes as text; bytes that are not valid UTF-8 are taken as
// Windows-1252, so a text that was never UTF-8 still reads.
QString utf8ParaTexto(const QByteArray &utf8);
QString cp1252ParaTexto(const QByteArray &bytes);
// Characters outside the code page become '?'.
QByteArray textoParaCp1252(const QString &s);

} // namespace kv
