#pragma once
// Text helpers of the fiscal-printer layer: the message of any exception,
// and the messages with "%d" and "%s" that the settings hold.

#include "platform/db/Decimal.h"

#include <QDate>
#include <QString>
#include <QVariant>

#include <exception>
#include <initializer_list>

// The message the user sees: the program's exceptions' own text, the
// standard text of any other.
QString MensagemDeECF(const std::exception &e);

// A message setting filled in order: "%d" takes a whole number, "%s" a
// text, "%%" is "%". A mask the arguments do not fit (an unknown "%x", too
// few arguments, a number for "%s") is answered unchanged, as the settings
// say; arguments the mask does not use are ignored.
QString FormataECF(const QString &mascara, std::initializer_list<QVariant> argumentos);

// A Boolean as the log texts write it: "-1" or "0".
inline QString LogicoECF(bool b) { return b ? QStringLiteral("-1") : QStringLiteral("0"); }

// The text in lines of at most `colunas` characters: breaks at line feeds
// (CR LF and lone CR count as one) and at the width, never inside a tag
// ("<...>" that starts before the width goes whole to the next line); every
// line ends with a line feed; lines beyond `maxLinhas` are dropped (0: no
// limit).
QString AjustaLinhasECF(const QString &texto, int colunas, int maxLinhas = 0);

// A message setting filled with amounts in order: "%f", "%n" and "%.Nf" /
// "%.Nn" take the next amount with N decimals (2 unless given), "," as the
// decimal and, for "%n", "." between thousands; "%%" is "%". An unknown
// directive or too few amounts answer the mask unchanged.
QString FormataValoresECF(const QString &mascara, std::initializer_list<kv::Decimal> valores);

// Fixed-width command fields of the serial drivers.
// A whole number in `n` digits, zero-filled on the left; a longer text is cut
// to its first `n` characters.
QString DigitosECF(qint64 numero, int n);
// The amount times `fator` (100 for cents, 1000 for three decimals), rounded
// to a whole number (halves to even unless `modo` says otherwise).
qint64 ValorInteiroECF(const kv::Decimal &valor, qint64 fator, kv::Rounding modo = kv::Rounding::HalfEven);
// That whole number as a command field of `n` digits. An amount the field
// cannot hold (negative, or more than `n` digits) is refused with
// ERURoECFErro before anything is sent: cut to its first digits, 10000 units
// in a field of 4 would travel as 1000.
QString ValorDigitosECF(const kv::Decimal &valor, qint64 fator, int n, kv::Rounding modo = kv::Rounding::HalfEven);
// The text left-aligned in `n` columns: blank-filled, cut at `n`.
inline QString ColunasECF(const QString &texto, int n) { return texto.leftJustified(n, u' ', true); }
// An amount of a printer's answer: dots removed, "," or "." as the decimal
// point; 0 when the field is no number.
kv::Decimal LeValorECF(const QString &campo);

// The texts of the software printers' state files: "," decimals and dd/mm/yyyy, whatever the
// locale; the reader accepts exactly what the writer writes.
QString TextoNumeroEstadoECF(const kv::Decimal &valor);
kv::Decimal LerNumeroEstadoECF(const QString &texto);  // raises on a malformed number
QString TextoDataEstadoECF(const QDate &data);
QDate LerDataEstadoECF(const QString &texto);  // invalid on a malformed date
