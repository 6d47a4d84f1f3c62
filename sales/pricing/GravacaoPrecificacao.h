#pragma once
// The save of one changed row of the price-book pricing: its price in the
// book, its last-entry figures and the way its supplier costs are stored,
// written together or not at all.

#include <functional>

class TDataSet;

namespace kv {

// The last entry's figures of the current row of a pricing screen into its
// product's stock record of the book's company (`comCreditoIPI`: the IPI
// credit pair too), then, when the row has a positive invoice value, the
// way each supplier cost of the last entry's supplier is stored: a % of the
// invoice value where the row's flag is 'S', else a value.
void GravaDadosEntrada(const TDataSet &linha, bool comCreditoIPI);

// Runs `gravaPreco` over the current row, then GravaDadosEntrada, in one
// transaction: a failure rolls the whole row back and raises.
void GravaLinhaEmTransacao(TDataSet &linha, const std::function<void(const TDataSet &)> &gravaPreco,
                           bool comCreditoIPI);

// Writes the current row of `linha` (the pricing screen's dataset) in its
// own transaction; a failure rolls the whole row back and raises.
void GravaLinhaPrecificacao(TDataSet &linha);

} // namespace kv
