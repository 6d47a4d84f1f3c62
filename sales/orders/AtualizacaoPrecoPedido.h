#pragma once
// Re-pricing of the open orders of the current company: the selection of
// the orders ("AA", "MP" and "FN" only, whatever the filters), the summary
// of their items per product, and the new price of every item of every
// selected order from the current books, columns and promotions, written
// with the orders' totals in one transaction.

#include <QDate>
#include <QList>
#include <QString>

#include <functional>
#include <optional>

class TQuery;

namespace kv {

struct FiltroAtuPrecPed {
    // An empty filter adds no condition; a typed code that is not a number
    // matches no order.
    std::optional<qlonglong> cliente, plano, rca, cobranca, operacao, carregamento;
    // The period is of the programming date (pvdprog), else of the entry
    // date (pvdlanc); both ends included.
    bool porProgramacao = false;
    bool qualquerData = false;
    QDate inicio, fim;
};

// The filter value of a code edit's text: empty gives none.
std::optional<qlonglong> CodigoFiltroAtuPrecPed(const QString &texto);

// Builds the order selection of the current company into the query (not
// opened); every value is bound.
void MontaPedidosAtuPrecPed(TQuery &q, const FiltroAtuPrecPed &filtro);
// Builds the per-product summary of the orders into the query (not opened):
// the sum of the items' unit values, the number of item rows and their
// quotient.
void MontaProdutosAtuPrecPed(TQuery &q, const QList<int> &pedidos);

// Prices every item of the orders again, in the order given, and rewrites
// the items' unit values and the orders' totals (served quantity times the
// new price). An item without a price in the book keeps its value, counts
// in the total with it and is logged as not re-priced; the result is how
// many items were so left. `log` receives each line of the running log. One
// transaction for all: on any error every order is left as it was and the
// error is raised again. An order that is no longer open when its turn comes
// (it was invoiced or excluded meanwhile) is left as it is, and so is one
// another user's live session holds (open at his screen), logged with his
// name.
int AtualizaPrecosPedidos(const QList<int> &pedidos, const std::function<void(const QString &)> &log);

} // namespace kv
