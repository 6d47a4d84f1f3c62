#pragma once
// The rules of one line of a purchase order, without the window of its item
// form: the quantity in supplier packagings suggested from a quantity in
// product packagings, the purchase and accounting costs of a line from its
// purchase value and eight cost components, the comparison of a new figure
// with the current one, and the line written into (or taken out of) the
// order's cached lines with the order's totals kept by the line's
// contribution.

#include "platform/db/Decimal.h"
#include "platform/ui/Graphics.h"

#include <QString>

#include <array>

class TDMPC;

namespace kv {

// The cost rows of a line, in the order of the item form and of the
// columns pciperc<x>, pcivlun<x> and pcivl<x>.
enum CustoItemPedido { Frete, IPI, ST, OutrasDesp, DespForn, Desconto, CredICMS, CredPisCofins, NumCustosItem };

// The column suffix of a cost row ("frete", "ipi" ...).
const char *SufixoCusto(CustoItemPedido custo);

// One cost row: its percentage of the purchase value and its value per
// product packaging and per supplier packaging.
struct CustoLinha {
    Decimal percentual, valorEmbalagem, valorFornecedor;
};

// A line as the item form gives it.
struct ItemPedido {
    int produto = 0;
    QString descricao;
    int embalagem = 0;
    QString embalagemDes, unidade;
    Decimal mult;        // product packagings per supplier packaging
    Decimal quantidade;  // supplier packagings
    Decimal valorEmbalagem, valorFornecedor;  // purchase value
    std::array<CustoLinha, NumCustosItem> custos;
    Decimal custoCompra, custoContabil;       // per product packaging
};

// The supplier packagings of a quantity of product packagings, a whole
// number with halves to even (18 of 12 is 2); a multiplier that is not
// positive counts as 1.
Decimal QuantidadeFornecedor(const Decimal &unidades, const Decimal &mult);
// The product packagings of a quantity of supplier packagings, a whole
// number with halves to even.
Decimal QuantidadeUnitaria(const Decimal &quantidade, const Decimal &mult);

// The purchase cost per product packaging (purchase value + freight + IPI +
// ST + other expenses + supplier's expenses − discount, four decimals) and
// the accounting cost (less the ICMS credit when it is taken, and the
// PIS/COFINS credit).
struct CustosItem {
    Decimal compra, contabil;
};
CustosItem CalculaCustosItem(const ItemPedido &item, bool aproveitaCredICMS);

// A new figure against the current one: the difference as a percentage of
// the greater, never negative, in `corAcima` when the new one is greater,
// `corAbaixo` when it is smaller, black when equal or when the greater is
// not positive.
struct Diferenca {
    Decimal percentual;
    TColor cor = clBlack;
};
Diferenca MostrarDiferenca(const Decimal &novo, const Decimal &atual, TColor corAcima, TColor corAbaixo);

// The line into the order's cached lines: the line of the same product and
// packaging changed (its old contribution taken out of the order's totals
// first) or a new one added, then its contribution added. Each amount a
// line adds to the totals is its supplier-packaging value × quantity in
// cents.
// A quantity not above zero or a negative purchase value is refused (an
// Exception) with nothing changed.
void GravarItem(TDMPC &dm, const ItemPedido &item);
// The order's current line removed, its contribution taken out first.
void RemoverItem(TDMPC &dm);

} // namespace kv
