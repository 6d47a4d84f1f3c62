#pragma once
// What the loading screens and the loading data module share: the loading
// number of a company and the totals of a group of orders.

#include "platform/db/Decimal.h"

namespace kv {

// The company's highest loading number plus 1 (1 for its first loading),
// read after taking the company's numbering lock. It runs inside the save's
// transaction, which keeps the lock to its end: a second workstation saving
// a loading of the same company waits, then reads the number just written.
int ProximoNumeroCarregamento(int empresa);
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
