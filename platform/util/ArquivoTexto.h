#pragma once
// Appending to text files (logs): one line at a time, the file created when
// missing, and the outcome returned instead of raised, since a log that
// cannot be written must not stop the work it records.

#include <QString>

namespace kv {

// Appends the line in UTF-8 followed by CR LF; false when the file cannot be
// opened or written.
bool acrescentarLinhaArquivo(const QString &caminho, const QString &linha);

} // namespace kv
