#pragma once
// What the divergence screens save besides their cached rows: the item
// versus lots check with its message, and, for a loading, the loaded value
// of the touched orders recomputed and the orders left with nothing loaded
// taken out of it.

#include "platform/db/Decimal.h"

#include <QList>
#include <QString>

namespace kv {

// An item with lots: its description, loaded quantity and the sum of its
// lots' loaded quantities.
struct ItemLotes {
    QString descricao;
    Decimal qtde;
    Decimal lotes;
};

// One block per item whose lots do not add up to its quantity ("Produto :",
// "Qtde    :", "Lotes   :", quantities as "#,##0.00"); empty when all match.
QString MensagemLotesDivergentes(const QList<ItemLotes> &itens);

// Inside the caller's transaction, after the items were applied: every order
// of the loading with an item of the products given gets its loaded value
// (sum of unit value times loaded quantity), and every order of the loading
// not in 'AP', 'EX', 'FT' or 'FN' whose items load nothing goes back to 'AP'
// through the status change, off the loading (kept in pvcarcodorig), with
// the removal noted in pvobsmapa. The orders taken out, in code order.
QList<int> ConcluiDivergenciaCarregamento(int carregamento, int empresa, const QList<int> &produtos);

} // namespace kv
