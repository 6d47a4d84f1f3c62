#pragma once
// The order discount of the retail and approval order screens, by value
// (pvdesc) or by percentage (the panel's Edit10, not stored): checked
// against the sub-total and, in the retail screen, the customer's own
// limit, then spread over the items' net values so that the order total is
// the sub-total less the discount. Nothing reaches the database before the
// order is saved.

#include "platform/db/Decimal.h"

#include <QString>

class TDataSet;

namespace kv {

struct ContextoDescontoPV {
    bool aprovacao = false;
    // Retail: the customer's order-discount limit (cli_usa_juros_desc,
    // cli_pv_desc).
    bool clienteUsaDescontoPedido = false;
    Decimal descontoPedidoCliente;
};

// The texts of the bottom panel: the value field's text as typed, the text
// remembered when a field was entered (emptied when left unchanged), the
// percentage (Edit10) and the sub-total (Edit11).
struct CamposDescontoPV {
    QString valor;
    QString lembrado;
    QString Edit10;
    QString Edit11;
};

enum class ResultadoDescontoPV { Nada, Recusado, Aplicado };

// Leaving the value field (pvdesc already holds what was typed). After a
// refusal pvdesc holds the remembered value again and the field should
// take the focus.
ResultadoDescontoPV SaiDescontoValorPV(TDataSet *pedido, TDataSet *itens, CamposDescontoPV &campos,
                                       const ContextoDescontoPV &c);
// Leaving the percentage field (Edit10). After a refusal Edit10 holds the
// remembered text again and should take the focus.
ResultadoDescontoPV SaiDescontoPercentualPV(TDataSet *pedido, TDataSet *itens, CamposDescontoPV &campos,
                                            const ContextoDescontoPV &c);

// The discount, in cents, spread over the items: each item's net value :=
// its gross value less the percentage, to four decimals; the first item's
// net value absorbs what the rounding left, computed on the lines' totals in
// cents, so that the lines always add up to pvvt = sub-total - discount
// (halves to even throughout). pvdesc := the discount in cents. The item
// cursor ends on the first item.
void RateiaDescontoPedido(TDataSet *pedido, TDataSet *itens, const Decimal &subtotal, const Decimal &valor,
                          const Decimal &percentual);

}  // namespace kv
