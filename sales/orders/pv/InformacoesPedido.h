#pragma once
// What the order entry screen shows beside the order: the representative's
// flexible discount balance, the customer's open titles and his invoices
// with their lines. Window-less statements and rules.

#include "platform/db/Decimal.h"
#include "platform/ui/Graphics.h"
#include "sales/orders/ConsultaPedido.h"

#include <QString>

namespace kv {

// The representative's flexible balance: whether he uses it and his balance
// (0 for none).
struct FlexRepresentante {
    bool usaFlex = false;
    Decimal saldo;
};
FlexRepresentante FlexDoRepresentante(int rca);
// The balance a new order starts with, read without narrowing the server's
// rows to the representative.
Decimal SaldoFlexNovoPedido(int rca);

// The customer's open titles (":0" the customer), with his figures on every
// row; without the interest function the statement cannot be run.
QString SqlExtratoCliente();
// Overdue titles are red and guaranteed ones purple, which wins.
TColor CorTituloExtrato(int atraso, int avalista);

// The filters of the purchase history; each one typed adds its condition.
struct FiltroHistoricoCompras {
    QString nota;
    QString pedido;
    QString pedidoCliente;
    QString produto;
};
// The customer's invoices (first parameter), each once, newest first; a
// product keeps those with a line of it. The typed filters are bound
// parameters after it.
SqlComParametros SqlHistoricoCompras(int cliente, const FiltroHistoricoCompras &filtro);
// The lines of one invoice (":0").
QString SqlItensHistoricoCompras();

} // namespace kv
