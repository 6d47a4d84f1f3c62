#include "shell/FechamentoTela.h"

#include "core/Mensagem.h"

#include <QString>

namespace kv {

bool ConfirmaFechamento(bool editando, const std::function<bool()> &grava, const std::function<void()> &desiste)
{
    if (!editando)
        return true;
    switch (Mensagem(QStringLiteral("Deseja salvar alterações antes de sair?"), 2)) {
    case 6:
        // A failed save keeps the screen, so the pending changes are not lost.
        return grava();
    case 7:
        desiste();
        return true;
    default:
        return false;
    }
}

} // namespace kv
