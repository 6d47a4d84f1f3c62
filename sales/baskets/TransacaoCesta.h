#pragma once
// The basket screens save through the program's one transaction controller:
// a save runs whole or leaves nothing, and a save called inside another's
// transaction commits nothing of its own.

#include "core/TControleTransacao.h"

#include <QList>

#include <algorithm>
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

// Whether two readings of a list written whole (a composition, an order's
// lines, its components) hold the same rows: the same keys, in any order,
// with `iguais` rows. A save compares what is stored, under its locks, with
// what the screen loaded, and refuses when another workstation changed it.
template <typename T, typename Menor, typename Iguais>
bool MesmasLinhasCesta(QList<T> a, QList<T> b, Menor menor, Iguais iguais)
{
    std::sort(a.begin(), a.end(), menor);
    std::sort(b.begin(), b.end(), menor);
    return std::equal(a.cbegin(), a.cend(), b.cbegin(), b.cend(), iguais);
}

} // namespace kv
