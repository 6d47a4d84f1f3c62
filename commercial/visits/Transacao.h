#pragma once
// The one transaction of a visit save: begun here unless a caller's is
// open, committed when the body ends, rolled back and raised again when it
// raises.

#include "core/TControleTransacao.h"

namespace kv {

template <typename F>
void NumaTransacaoVisitas(F &&corpo)
{
    static const char dono = 0;
    TControleTransacao::IniciarTransacao(&dono);
    try {
        corpo();
        TControleTransacao::ConfirmarTransacao(&dono);
    } catch (...) {
        TControleTransacao::DesfazerTransacao(&dono);
        throw;
    }
}

} // namespace kv
