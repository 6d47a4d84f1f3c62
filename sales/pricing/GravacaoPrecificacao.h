#pragma once
// The save of one changed row of the price-book pricing: its price in the
// book, its last-entry figures and the way its supplier costs are stored,
// written together or not at all.

class TDataSet;

namespace kv {

// Writes the current row of `linha` (the pricing screen's dataset) in its
// own transaction; a failure rolls the whole row back and raises.
void GravaLinhaPrecificacao(TDataSet &linha);

} // namespace kv
