#pragma once
// What the divergence screens save besides their cached rows: the item
// versus lots check with its message, and, for a loading, the loaded value
// of the touched orders recomputed and the orders left with nothing loaded
// taken out of it.

#include "platform/db/Decimal.h"
#include "sales/orders/PedidoCarregado.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <initializer_list>
#include <optional>

class TDataSet;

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

// Over a cached dataset of pvilote rows, whatever its filter shows (the
// filter is kept): the sum of the loaded quantities of the item's lots, none
// when the item has no lot; and the lots whose loaded quantity changed
// stamped with the user and the time given.
std::optional<Decimal> SomaLotesItem(TDataSet &lotes, int pedido, int produto, int embalagem);
void CarimbaLotesAlterados(TDataSet &lotes, int usuario, const QDateTime &agora);

// Inside the caller's transaction, after the items were applied: every order
// of the loading with an item of the products given gets its loaded value
// (sum of unit value times loaded quantity), and every order of the loading
// not in 'AP', 'EX', 'FT', 'FN', 'EP' or 'CX' whose items load nothing goes
// back to 'AP' through the status change, by the logged user, off the
// loading (kept in pvcarcodorig), with the removal noted in pvobsmapa; an
// order another user's live session has open refuses the whole save
// ("Pedido <code>: " and who holds it). The orders taken out, in code
// order.
QList<int> ConcluiDivergenciaCarregamento(int carregamento, int empresa, const QList<int> &produtos);

// A loading as the divergence screen loaded it, and who saves.
struct CarregamentoCarregado {
    int carregamento = 0;
    int empresa = 0;
    // carsta as loaded.
    QString status;
    int usuario = 0;
};

// The loading divergence save, in one transaction owned by `dono`: the
// loading row locked first (two workstations saving divergences of one
// loading run one after the other, and the second finds the orders the first
// took out already gone) and refused (EPedidoIndisponivel, nothing written)
// when its status is no longer the one loaded; every order with a pending
// row locked in code order and refused when it left the loading or another
// workstation moved it since the screen listed it (an order listed as
// invoiced is written while it stays invoiced; any other is asked to
// RecusaPedidoCarregado with the status listed in the items' `pvsta`); the
// pending rows of `dados` checked (a loaded quantity of an item or lot below
// zero, or of an item above what it attends for its order, is refused with
// ERecusaQuantidade before anything is written) and applied by their update
// objects, then ConcluiDivergenciaCarregamento. On any failure the
// transaction is rolled back, the rows stay pending and the error is raised;
// on success their changes are marked written. The orders taken out.
QList<int> GravaDivergenciaCarregamento(const CarregamentoCarregado &carregamento, const QList<int> &produtos,
                                        std::initializer_list<TDataSet *> dados, const void *dono);
// The order divergence save, likewise: the order asked to
// RecusaPedidoCarregado with the status the screen loaded (an order invoiced,
// excluded or moved meanwhile, or held by another user, is refused with
// nothing written), the pending rows checked and applied, and the order's
// loaded value set to the sum of its items' values (`pvivltotal`).
void GravaDivergenciaPedido(const PedidoCarregado &pedido, std::initializer_list<TDataSet *> dados, const void *dono);
} // namespace kv
