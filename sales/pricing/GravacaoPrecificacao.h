#pragma once
// The save of one changed row of the price-book pricing: its price in the
// book, its last-entry figures and the way its supplier costs are stored,
// written together or not at all.

#include <QHash>
#include <QPair>
#include <QVariantList>

#include <functional>

class TDataSet;

namespace kv {

// What a pricing screen wrote into each product's last entry (product,
// company), in its statement's order: a later row of the same product, or a
// later save before the next selection, may write over it.
using UltimasEntradasGravadas = QHash<QPair<int, int>, QVariantList>;

// True when the user changed `campo` of the current row of a pricing
// screen's list since it was loaded (figures compared as numbers, texts
// without their blanks).
bool AlteradoNaTela(const TDataSet &linha, const char *campo);

// The last entry's figures of the current row of a pricing screen into its
// product's stock record of the book's company (`comCreditoIPI`: the IPI
// credit pair too), then, when the row has a positive invoice value, the
// way each supplier cost of the last entry's supplier is stored: a % of the
// invoice value where the row's flag is 'S', else a value. Nothing when the
// user changed none of those figures since the list was loaded. Raises,
// writing nothing, when the record no longer holds what was loaded (nor
// what `gravadas` says this screen wrote there).
void GravaDadosEntrada(const TDataSet &linha, bool comCreditoIPI, UltimasEntradasGravadas &gravadas);

// Runs `gravaPreco` over the current row, then GravaDadosEntrada, in one
// transaction: a failure rolls the whole row back and raises.
void GravaLinhaEmTransacao(TDataSet &linha, const std::function<void(const TDataSet &)> &gravaPreco,
                           bool comCreditoIPI, UltimasEntradasGravadas &gravadas);

// Writes the current row of `linha` (the pricing screen's dataset) in its
// own transaction; a failure rolls the whole row back and raises.
void GravaLinhaPrecificacao(TDataSet &linha, UltimasEntradasGravadas &gravadas);

} // namespace kv
