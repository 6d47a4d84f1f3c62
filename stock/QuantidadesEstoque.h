#pragma once
// The pending (damaged goods) and divergent quantities of the current
// company's products, kept directly in `est` without a stock movement: the
// figures the damages screen shows and its save of the pending quantity, and
// the cached list of the divergent quantity screen.

#include "platform/db/Decimal.h"

#include <QString>

#include <optional>

class TDataSource;
class TQuery;
class TUpdateSQL;

namespace kv {

inline const char *const MensagemQuantidadeNegativa = "A quantidade não pode ser menor que zero.";

// A product's figures in the company.
struct QuantidadesProduto {
    Decimal qtde, reservada, bloqueada, divergente, disponivel, pendente;
};

// The product's description as both screens build it from its segment,
// brand and sub-segment (a product missing one of them is not found).
extern const char *const DescricaoProdutoSegmento;

// The figures of the product in the company; none when it has no stock row.
std::optional<QuantidadesProduto> CarregaQuantidades(int produto, int empresa);
// Sets (does not add to) the product's pending quantity in the company; a
// quantity below 0 is refused, and so is a save over a pending quantity other
// than `lida`, the one the screen showed (returns, damages and releases move
// it too): nothing is written and the message names the product and its
// figure now. No `lida` (no figure was shown) compares nothing.
void GravaQuantidadePendente(int produto, int empresa, int quantidade, const std::optional<Decimal> &lida);

// The divergent quantity list of every product of the company, only the
// quantity editable, each edited row written at once; a row below 0 is
// refused at its post, and so is one whose figure another workstation (or
// the invoicing) changed since the list was read: nothing is written and
// the message names the product and its figure now.
void PreparaQtdeDiverg(TQuery &query, TUpdateSQL &atualizacao, TDataSource &fonte);
void AbreQtdeDiverg(TQuery &query, int empresa);

} // namespace kv
