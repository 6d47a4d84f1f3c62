#pragma once
// The fiscal coupon of a sale and its money, without a window: the coupons
// of invoices printed one after another on the workstation's printer (the
// print of "Utilitário ECF" and of the fiscal coupon screen), the invoice of
// an order whose coupon is still to print, and the cash sale settled in cash
// as the counter cash desk settles it.

#include "counter/coupon/CuponsNotasECF.h"
#include "finance/receivables/TServicoEfetivacaoComContas.h"

#include <QList>

#include <functional>
#include <optional>
#include <vector>

class TRURoECF;

namespace kv {

// The coupons of the invoices, in their order, on the printer, once its
// serial is found among the company's printers. Each goes through the one
// coupon routine (ImprimeCupomNota), which settles what the printer was
// left with before a coupon opens; an invoice another workstation printed
// meanwhile is handed to `deOutraEstacao` (nothing printed for it). The
// first failure is raised; the coupons printed before it stay recorded.
// The invoices whose coupon this call printed.
QList<int> ImprimeCuponsNotas(TRURoECF &ecf, const std::vector<NotaCupom> &notas, int empresa,
                              const std::function<void(const NotaCupom &)> &deOutraEstacao);

// What the coupons of those invoices were recorded as, one line each:
// "Cupom 000012 impresso para a nota 940."
QStringList CuponsImpressos(const QList<int> &notas);

// The coupon `cupom` cancelled with its invoice, as the invoice is stored
// now: "Cupom 000012 cancelado; nota 940 (código 7) cancelada."
QString CupomCancelado(int nota, const QString &cupom);
// What the last coupon's cancellation says when the printer did not cancel
// the coupon: the invoice it belongs to stays as it was.
QString CupomNaoCancelado(int nota, const QString &cupom);

// The invoice of the order in the company whose coupon is still to print
// (series 'ECF' with its nfecf row and no coupon), read as the coupon list
// reads it; none when the sale's document is not a coupon or its coupon is
// printed.
std::optional<NotaCupom> NotaCupomDoPedido(int pedido, int empresa);

// What the fiscal coupon screen tells of a sale whose operation makes no
// coupon (its invoice is of another series): "A operação do pedido 12 não
// emite cupom fiscal: a venda saiu na nota 940, série 1."; empty when the
// order has no such invoice in the company.
QString AvisoVendaSemCupom(int pedido, int empresa);

// A cash sale: the order's invoice in the current company has open
// instalments and every one of them is of a money collection type ('DH').
bool VendaEmDinheiro(int pedido);

// Settles the open instalments of a cash sale into the register as the
// counter cash desk's "Gravar" does with no other document: every
// instalment marked and written off by the settlement services, the money
// posted to the register. What the services wrote when they ran; none,
// writing nothing, when the sale is no cash sale. A failure is raised, and
// kv::UltimaEfetivacao() then holds what was written before it.
std::optional<ResultadoEfetivacao> EfetivaVendaDinheiro(int pedido, int caixa);

// What the screen tells of a cash sale's settlement, from what it wrote: the
// status bar's text, and a warning when an instalment was not received
// (another desk received it, or a failure stopped the settlement).
struct AvisoVendaDinheiro {
    QString status;
    QString aviso;
};
AvisoVendaDinheiro AvisaVendaDinheiro(int pedido, const ResultadoEfetivacao &resultado);

} // namespace kv
