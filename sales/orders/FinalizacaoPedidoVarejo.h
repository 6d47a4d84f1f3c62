#pragma once
// The retail order screen invoices an order at once when its save leaves it
// approved ("AA"): the order is finalised ("FN", with its history, in one
// transaction), handed to the invoicing engine with the engine's settled
// instalments switched off, and its invoice, picking map, boletos and draft
// printed by the company's settings. A refused invoicing puts the order back
// in "AA" with a history row saying so. A finalisation that does not go
// through says "O pedido N não foi finalizado: <cause>" and leaves the order
// to finalise again ("AA", or "FN" without an invoice when it could not be
// put back); a mark that cannot be released afterwards is a warning.
// Window-less: the screen gives the settlement tab and the emptying of its
// order as callbacks.

#include "core/RotinasDominio.h"
#include "platform/db/Decimal.h"

#include <QString>

#include <functional>

namespace kv {

struct FinalizacaoPV {
    // Owner of the finalising transaction (the screen).
    const void *dono = nullptr;
    // The order as saved: pvempparcod, pvcod, pvtccod, pvppcod.
    int empresa = 0, pedido = 0, cobranca = 0, plano = 0;
    // The current operation record (kind opnfsta, species opnfesp).
    const DadosOperacao *operacao = nullptr;
    // conf_efetiva_pvvarejo is "S".
    bool efetivaPedido = false;
    // The fiscal coupon screen: invoiced in the mode "balcao_ecf" whatever
    // the operation's species; its invoice printed, or only marked printed
    // for a managerial operation when the company prints drafts on its own,
    // and nothing else printed.
    bool cupomFiscal = false;

    // AbreEfetivacaoPedido of the screen, on the last invoiced order.
    std::function<void()> abreEfetivacao;
    // Closes the order dataset and opens it again with order 0.
    std::function<void()> limpaPedido;

    // Given back: the order just invoiced (0 when none).
    int ultimoPedidoFaturado = 0;
    // The invoice filter of the order's invoice ("nfnum = ... and nfserie =
    // '...' and nfparcod = ... and nfempparcod = ...").
    QString filtroNota;
};

// Finalises and invoices the order, then prints; true when invoiced.
bool FinalizaPedidoPV(FinalizacaoPV &f);

// "O pedido N não foi finalizado: <cause>", as a warning.
void AvisaPedidoNaoFinalizado(int pedido, const QString &causa);

// "balcao_ecf" for an operation of species "CF", "balcao_pvvarejo" otherwise.
QString ModoFaturamentoPV(const QString &especie);

// The filter of the latest invoice holding the order's items, in the current
// company (zeros and an empty series when there is none).
QString FiltroNotaPedidoPV(int pedido);

// Marks every invoice of the filter not printed yet as printed ("IM"), with
// its status history, each under its own row lock (MarcaNotaImpressa);
// nothing is printed.
void MarcaNotasImpressas(const QString &filtro);

} // namespace kv
