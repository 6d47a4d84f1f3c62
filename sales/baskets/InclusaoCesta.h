#pragma once
// Putting a whole basket of the legacy basket list (cesta, cesta_item) into
// an order being entered, without the dialog's window: the basket's products
// with their marks, the checks before adding, the removal of the basket added
// earlier and the adding itself. Everything happens in the order form's own
// datasets (through ICestaPedido); nothing is written to the database here,
// the rows are saved or discarded with the order.
//
// The routines show their own messages (through Mensagem) and tell the
// dialog which edit to focus.

#include <QString>

class ICestaPedido;
class TDataSet;
class TQuery;

namespace kv {

// The basket's products, one row per cesta_item row, every row marked: chk
// ('X' or ' '), ci_pro_id, prodes, ci_sseg_id, ci_qtde. Read-only and cached
// (the marks are never written back).
void PreparaProdutosCesta(TQuery &produtos);
// Reopens the list for the basket code typed (0 when it does not read as a
// number).
void AbreProdutosCesta(TQuery &produtos, const QString &cesta);

// Every row's mark set to `marca` ("X" or " "); the list back on its first row.
void MarcaProdutosCesta(TDataSet &produtos, const QString &marca);
// The current row's mark toggled.
void AlternaMarcaProdutoCesta(TDataSet &produtos);

// Removes every item row that came from a basket (pvi_cesta_id above 0),
// keeping the order's weight, total and item count.
void RemoveCestaLancada(ICestaPedido &pedido);

enum class FocoCesta { Nenhum, Cesta, Quantidade };

// "&Incluir no Pedido": the checks (a basket, a number of baskets, a marked
// product), the question when a basket was already added (Yes replaces it),
// then one item row per marked product. True when the basket was added and
// the dialog may close; otherwise `foco` names the edit to focus.
bool IncluiCestaNoPedido(ICestaPedido &pedido, TDataSet &produtos, const QString &cesta, const QString &quantidade,
                         FocoCesta *foco);

} // namespace kv
