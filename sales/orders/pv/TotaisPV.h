#pragma once
// The totals of the order entry screen and the discount on the whole order,
// without the window. The totals come from the item rows; a discount typed
// as a percentage or a value is spread over the items by lowering each
// sale price by the same percentage of its list price (the first item takes
// the rounding residue), and a discount above the items' average allowed
// discount becomes an authorisation request. A pending or denied item
// request blocks any order discount.
//
// The counter order takes the discount by its own rule (DescontoBalcao): a
// representative who works with the flexible balance may not give more
// than it holds, and above the average the screen first informs, then asks
// for a request only where the company uses them, and refuses otherwise.

#include "platform/db/Decimal.h"
#include "sales/orders/pv/PedidoPV.h"

#include <QString>

#include <functional>
#include <optional>

namespace kv {

class TotaisPV
{
public:
    explicit TotaisPV(PedidoPV &pedido);

    PedidoPV &Pedido;
    // The counter order's rule for the order discount.
    bool DescontoBalcao = false;

    // Totals from the item rows: list and sale totals, ST and IPI, the
    // order discount (pvvldesc) and its percentage, the flexible balance
    // left.
    void TotalizaItens();
    // Sub-total, the order's three totals and the grand total from the
    // panel's texts: the discount and freight edits' texts as typed so far.
    void AtualizaTotaisCabecalho(const QString &textoDesconto, const QString &textoFrete);
    // The same with the discount and freight as the order row holds them.
    void AtualizaTotaisCabecalho();
    // Lowers every item's price by `percentual` of its list price; the
    // order's net total is the list total minus `desconto`. With
    // `requisicao`, the order-level request for that percentage is filed
    // and the order held in the transaction that writes the lines.
    void RateiaDescontoPedido(const Decimal &percentual, const Decimal &desconto,
                              const std::optional<Decimal> &requisicao = std::nullopt);
    // The items' average allowed discount, to two decimals.
    Decimal MediaDescontoFlexivel() const;
    bool DescontoAcimaMediaFlexivel(const Decimal &percentual, Decimal *media) const;
    // Raises the list of items with a pending or denied request.
    void VerificaAutorizacoesItensPendentes();
    void RequisitaAutorizacaoCabecalho(const Decimal &percentual, const Decimal &valorMinimo,
                                       const Decimal &valorSolicitado);

    // The two discount edits: entering remembers the text; leaving with a
    // changed text applies it (or restores the remembered text, focuses
    // the edit and shows why not).
    void EditTotalPercDescEnter();
    void EditTotalPercDescExit();
    void DBEdit17Enter();
    void DBEdit17Exit();
    QString TextoLembrado() const { return m_lembrado; }

private:
    // The common path of both discount edits: the items, the percentage
    // (which may refuse), the pending item requests, the counter's flexible
    // balance, the average rule, the spreading under the wait window (given
    // the percentage and whether a request goes with it); a refusal undone
    // and shown.
    void aplicaDesconto(const std::function<Decimal()> &percentual, const QString &rotulo, const QString &recusaFlex,
                        const std::function<void(const Decimal &, bool requisita)> &rateia,
                        const std::function<void()> &desfaz);
    void descartaRequisicaoCabecalho();
    void verificaItens() const;
    // With the representative on the flexible balance: the discount the
    // percentage gives on the lines' table values may not exceed the
    // balance (both in cents); raises `recusa`, a line break and why.
    void verificaSaldoFlexPedido(const Decimal &percentual, const QString &recusa) const;
    // Above the items' average: whether the user refused (false) or asked
    // for a request (`requisita`); within it the order's request goes.
    bool aceitaAcimaDaMedia(const Decimal &percentual, const QString &rotulo, bool *requisita);

    QString m_lembrado;
    bool m_lembrando = false;
};

} // namespace kv
