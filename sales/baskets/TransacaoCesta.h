#pragma once
// The basket screens save through the program's one transaction controller:
// a save runs whole or leaves nothing, and a save called inside another's
// transaction commits nothing of its own.

#include "core/TControleTransacao.h"

#include <functional>

namespace kv {

inline void TransacaoCesta(const void *dono, const std::function<void()> &grava)
{
    TControleTransacao::IniciarTransacao(dono);
    try {
        grava();
        TControleTransacao::ConfirmarTransacao(dono);
    } catch (...) {
        TControleTransacao::DesfazerTransacao(dono);
        throw;
    }
}

} // namespace kv
