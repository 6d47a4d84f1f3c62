#pragma once
// Pending stock release: the company's products with a pending quantity and
// the release of part of it for sale.

#include "platform/db/Decimal.h"

#include <QList>
#include <QString>

namespace kv {

extern const char *const TituloEstoquePendente;  // "MANUTENÇÃO DE ESTOQUE PENDENTE [V21.08.12.01]"

// The refusal of a quantity above the pending one, as the list shows it.
QString RecusaQtdeAcimaPendente(const Decimal &pendente, const Decimal &digitada);

// The list's statement for the filters given (codes above 0 filter; the
// supplier joins its product links). The company is parameter :0.
struct FiltroEstoquePendente {
    int fornecedor = 0, departamento = 0, secao = 0, categoria = 0, subcategoria = 0, marca = 0, familia = 0;
};
QString SqlEstoquePendente(const FiltroEstoquePendente &f);

// Releases `qtde` units of the product's pending quantity in the company,
// in its own transaction: the stock row is locked, the pending quantity read
// again and a quantity above it refused with RecusaQtdeAcimaPendente;
// otherwise the pending-stock movement ('S', 'GC', multiplier 1) lowers it.
void LiberaEstoquePendente(int empresa, int produto, const Decimal &qtde, int usuario);

// The release of several products in one transaction: their stock rows are
// locked in product order first, then each quantity is checked and released
// as above. A refusal of any of them releases none.
struct LiberacaoPendente {
    int produto = 0;
    Decimal qtde;
};
void LiberaEstoquePendente(int empresa, const QList<LiberacaoPendente> &itens, int usuario);

} // namespace kv
