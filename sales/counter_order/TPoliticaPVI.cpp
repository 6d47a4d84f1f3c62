/*
 * Derives an order line's figures from its six public values on every call; nothing is cached, so
 * a read after changing a field gives the new result.
 */
#include "sales/counter_order/TPoliticaPVI.h"

#include "core/RotinasNumero.h"

using kv::Decimal;

Decimal TPoliticaPVI::ValorUnitario() const
{
    return DivisorUnidade > Decimal() ? ValorVenda / DivisorUnidade : ValorVenda;
}

Decimal TPoliticaPVI::PercentualDesconto() const
{
    if (ValorTabela <= Decimal())
        return Decimal();
    // With list 10.00 and sale 8.50: (1.50 × 100) / 10.00 = 15.00; a sale above the list value
    // gives a negative percentage.
    return Arredonda2((ValorTabela - ValorVenda) * Decimal(100) / ValorTabela);
}

Decimal TPoliticaPVI::ValorDesconto() const
{
    return ValorTabela - ValorVenda;
}

Decimal TPoliticaPVI::ValorSTUnitario() const
{
    return Quantidade > Decimal() ? ValorST : Decimal();
}

Decimal TPoliticaPVI::ValorIPIUnitario() const
{
    return Quantidade > Decimal() ? ValorIPI : Decimal();
}

Decimal TPoliticaPVI::ValorFinal() const
{
    return ValorVenda * Quantidade + ValorST + ValorIPI;
}

Decimal TPoliticaPVI::ValorFinalUnitario() const
{
    return ValorVenda + ValorSTUnitario() + ValorIPIUnitario();
}
