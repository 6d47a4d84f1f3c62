#pragma once
// What an entry's lines do to the products' costs: the check of the new
// purchase cost against the stored one, the save's pass over the lines
// (their numbers, keys, costs, stock posting and price suggestion), the
// price-suggestion row of a line, and the product's last-entry data put back
// from the previous entry when an entry is deleted.

#include "core/RotinasDominio.h"
#include "platform/db/Decimal.h"
#include "purchasing/entry/EstoqueItemEntrada.h"

#include <QString>

#include <optional>
#include <vector>

class TDataSource;

namespace kv {

// The save's check of the lines' purchase costs, for operations that compute
// costs: a line whose new unit cost is further from the product's stored
// purchase cost than `tolerancia` percent, relative to the new cost, refuses
// the entry with one message naming every such line. A stored or a new cost
// that is not positive is never refused.
void ConfereDiferencaCusto(TDataSource *nota, TDataSource *itens, const DadosOperacao &operacao,
                           const Decimal &tolerancia);

// The save's passes over the lines, inside its transaction and only when
// the lines have changes not yet applied. The first touches no stock: each
// line numbered 1, 2, 3 ... in dataset order, given the header's keys, its
// purchase and accounting costs and what its stock posting fills in,
// posted and given its price-suggestion row; it gives back the postings.
// The second, as late in the save as it can come: the stock rows of the
// lines' products locked in product order, then the postings written.
// GravaItensEntrada runs both.
std::vector<PostagemEstoqueItem> PreparaItensEntrada(const ContextoGravacaoEntrada &c);
void LancaEstoqueItensEntrada(const ContextoGravacaoEntrada &c, const std::vector<PostagemEstoqueItem> &postagens);
void GravaItensEntrada(const ContextoGravacaoEntrada &c);

// The price-suggestion row of one line: the product's stored costs and its
// current price in price list 1, the margin that price gives and the price
// that keeps that margin over `custoUnitario` (the line's accounting cost per
// base unit). No row without a price in list 1 or a price of the packaging.
void LancaSugestaoPreco(int nfcod, int sequencia, int produto, int embalagem,
                        const std::optional<Decimal> &custoUnitario, int empresa);

// The last-entry data of the product that deleting entry `nfcod` puts back
// into its `est` row of the company, for an operation that computes costs:
// the previous entry's data when the deleted entry is the product's latest
// (the columns reset when there is no other), nothing when a later entry
// exists. Read on the application's database, inside the deletion's
// transaction.
AtribuicoesEst RestauraUltimaEntrada(const DadosOperacao &operacao, int nfcod, int produto, int empresa);

} // namespace kv
