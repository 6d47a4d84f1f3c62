#pragma once
// The values one order line shows besides its price: unit price, discount
// percentage and value, its ST and IPI, and the final value with taxes. The
// order screens fill one from their entry row or item row and read the
// figures back; nothing here touches the database.

#include "platform/db/Decimal.h"

class TPoliticaPVI
{
public:
    kv::Decimal ValorVenda;      // sale value per package
    kv::Decimal ValorTabela;     // list value per package, the base of the discount
    kv::Decimal DivisorUnidade;  // units per package for the unit price
    kv::Decimal Quantidade;      // packages
    kv::Decimal ValorST;         // ICMS-ST of the whole line
    kv::Decimal ValorIPI;        // IPI of the whole line

    // The sale value over the divisor; a divisor not above 0 counts as 1.
    kv::Decimal ValorUnitario() const;
    // (list - sale) / list x 100, to two decimals (a half away from zero);
    // 0 when the list value is not above 0.
    kv::Decimal PercentualDesconto() const;
    // list - sale, not rounded.
    kv::Decimal ValorDesconto() const;
    // The line's ST and IPI as they are, or 0 for a line without quantity.
    // The names are the screens' own: the figures are those of the line.
    kv::Decimal ValorSTUnitario() const;
    kv::Decimal ValorIPIUnitario() const;
    // sale x quantity + ST + IPI.
    kv::Decimal ValorFinal() const;
    // sale + ValorSTUnitario + ValorIPIUnitario.
    kv::Decimal ValorFinalUnitario() const;
};
