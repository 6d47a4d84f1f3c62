#pragma once
// The customer's statement as the telesales attendance shows it: open
// titles with their delay and interest, the purchase figures, the invoice
// and order histories with their items, the pending orders, the accumulated
// sales, the available credit and the days since the last order.

#include "platform/db/Decimal.h"

#include <QString>

#include <optional>

class TDataSet;

namespace kv {

// The customer's open receivable titles (:0 the customer), due date first,
// with "atraso", "juros" and "montante" as the order screens show them.
QString SQLTitulosAbertosApoio();
// One row: maior_compra, maior_atraso, vencido (:0, :1, :2 the customer).
QString SQLDadosComprasApoio();
// The customer's invoices (:0), newest first; and the items of one
// (:0 customer, :1 number, :2 series, :3 company).
QString SQLNotasApoio();
QString SQLItensNotaApoio();
// The customer's orders (:0) still pending, or those of the history
// ('FT', 'EX', 'RJ', 'RE'), newest entry first; and the items of one order
// (:0 number, :1 company).
QString SQLPedidosApoio(bool pendentes);
QString SQLItensPedidoApoio();

// What the customer bought from the company in sales invoices; 0 when never.
Decimal ValorVendidoApoio(int cliente, int empresa);
// Whole days since the customer's last order that is not cancelled,
// unregistered or rejected; none when he has no such order.
std::optional<int> DiasSemComprarApoio(int cliente, int empresa);
// The credit still available to the customer at the company.
Decimal LimiteDisponivelApoio(int empresa, int cliente);
// True when a row of the open titles is overdue ("atraso" > 0); the
// dataset is left on its first row.
bool PossuiTituloAtrasado(TDataSet *titulos);

} // namespace kv
