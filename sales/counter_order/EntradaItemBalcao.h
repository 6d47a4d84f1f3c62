#pragma once
// The entry row of the counter order's items page. It finds the product,
// reads its price row and keeps sale value and applied percentage in step
// as the order entry screen's row does; its line shows one figure with
// taxes, the final value with the line's ST, and no IPI.

#include "sales/orders/pv/EntradaItemPV.h"

#include <functional>

namespace kv {

class EntradaItemBalcao : public EntradaItemPV
{
public:
    using EntradaItemPV::EntradaItemPV;

    // The order entry's item rows with the counter's debit/credit of each
    // line ("Vl Déb/Créd", `vldebcred`): what the loaded quantity sold
    // below (positive) or above (negative) its table value.
    void ConfiguraItensBalcao(TQuery &itens, TUpdateSQL &atualizacao);

    // The final value of the line: sale value x quantity plus the ST the
    // server gives for that line value and quantity ("#,##0.00").
    void CalculaImpostosItem() override;
    // The counter shows a percentage left by the bands with four decimals.
    QString PercentualForaDasFaixas() const override { return QStringLiteral("0,0000"); }

    // Leaving the sale value or the applied percentage with a product whose
    // value is above 0: the other one follows, then the unit value and the
    // final value. Nothing without a product.
    // The counter's product search, shown by the screen (which owns the
    // dialog and the insert dialog it opens): true when a row was taken, the
    // current row of the counter's search module. Unset, the order entry's.
    std::function<bool(const QString &campo, const QString &texto)> AbreBusca;
    bool BuscaProduto(const QString &campo, const QString &texto) override;

    void SaiValorVenda();
    void SaiPercentualAplicado();

    // --- the counter's item checks
    // The user holds the special discount authorisation: the discount limit
    // never stops him (the increase limit still does).
    bool AutorizaDescontoEspecial = false;
    // The order's status as stored (the screen's StatusAnterior).
    QString StatusGravado;

    // Every check in the counter's order; the first refusal raises.
    bool ValidaItem() override;
    // Without a quantity-discount band: the permitted percentage, else a
    // grant of the order's customer, representative or plan (recorded in
    // pvdescpvcod). With one: the band of the quantity. True when the
    // applied discount is not allowed.
    bool DescontoNaoPermitido();
    bool AumentoNaoPermitido() const;
    QString DetalheDesconto() const;
    // The store locks against the typed quantity less what the product has
    // reserved, unless the header's status is a quote: "OK" or the refusal.
    QString VerificaTravaEstoque() const;
    // The stock the operation moves covers the quantity, unless orders may
    // be cut: store 2 for 'C', store 1 for 'G', the smaller for 'GC', none
    // for any other kind.
    void VerificaEstoqueDisponivel() override;
    // The store locks against the whole quantity, unless the stored order is
    // a quote.
    void ValidaTravaEstoque() const;
    // The counter's stock rules in its order: the store locks less what the
    // line served, the stock the operation moves, the store locks again.
    void VerificaEstoqueLinha() override;
};

} // namespace kv
