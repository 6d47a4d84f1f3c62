#pragma once
// The folder dialog with a caption of its own (EscolheDiretorio's is
// "Diretórios"): a chosen folder goes into the edit as EscolheDiretorio
// puts it there.

#include <QString>

namespace kv {
class EditBase;
}

void EscolhePasta(kv::EditBase *edit, const QString &titulo);
