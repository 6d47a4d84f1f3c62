#pragma once
// Where the Windows folders of the TEF providers lie here: a drive path
// ("C:\TEF_DIAL\req\intpos.001") becomes the same folders under a
// configurable base, with "\" turned into a path join.

#include <QString>

namespace kv {

// The user's data directory + "/kelvora/tef" unless another was set.
QString PastaBaseTEF();
// Sets the base (tests, configuration); an empty text restores the default.
void DefinePastaBaseTEF(const QString &pasta);
// A drive path goes under the base; any other path only has its "\"
// turned into "/".
QString CaminhoTEF(const QString &caminhoWindows);
// The same for a literal of the providers' defaults (Latin-1).
inline QString CaminhoTEF(const char *caminhoWindows)
{
    return CaminhoTEF(QString::fromLatin1(caminhoWindows));
}

} // namespace kv
