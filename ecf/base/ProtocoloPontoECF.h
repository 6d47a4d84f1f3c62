#pragma once
// The ESC "." protocol family (Sweda, Quattro): the frame, the check list
// added to line errors, and the lines of a report the printer sends back
// through the serial line in ".+" blocks.

#include <QString>
#include <QStringList>

namespace kv {

// ESC "." + command + "}", no checksum.
QString FramePontoECF(const QString &cmd);

// Appended to the line and status errors.
extern const QString ListaVerifiquePontoECF;

// Characters `de` to `ate` of an answer, counted from 1; shorter or empty
// past its end.
QString TrechoECF(const QString &texto, int de, int ate);
// The character at `n` (from 1); a blank past the end.
QChar CaractereECF(const QString &texto, int n);

// The report text gathered from the command and its "++" continuations:
// every ".]}" end mark removed, then each block up to its "}" is a line,
// without its ".+" and the four counter characters after it (a block
// without ".+" is taken whole).
QStringList LinhasRelatorioPontoECF(QString texto);

} // namespace kv
