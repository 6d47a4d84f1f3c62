#pragma once
// The program's folder, where the files that belong to one installation lie
// beside the executable ("conf.ini" and the like).

#include <QString>

namespace kv {

// The folder with its trailing separator: the executable's, unless another
// was set.
QString PastaPrograma();
// Sets the folder (tests); an empty text restores the executable's.
void DefinePastaPrograma(const QString &pasta);

} // namespace kv
