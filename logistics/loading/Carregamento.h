#pragma once
// What the loading screens and the loading data module share: the loading
// number of a company and the totals of a group of orders.

#include "core/NumeracaoCarregamento.h"
#include "platform/db/Decimal.h"

namespace kv {

// Gives a loading just written its number (ProximoNumeroCarregamento), in
// the same transaction; returns the number.
int NumeraCarregamento(int carregamento, int empresa);

// Orders, value, weight, volume and deliveries of a group of orders; a
// movement out of a group is the same record with every member negated.
struct TotaisCarregamento {
    int pedidos = 0;
    Decimal valor;
    Decimal peso;
    Decimal volume;
    int entregas = 0;

    TotaisCarregamento &operator+=(const TotaisCarregamento &o);
    TotaisCarregamento &operator-=(const TotaisCarregamento &o);
    TotaisCarregamento operator-() const;
    bool operator==(const TotaisCarregamento &o) const = default;
};

} // namespace kv
