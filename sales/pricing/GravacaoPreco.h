#pragma once
// What the pricing screen writes: a changed row (its price in the book, its
// last-entry figures, the way its supplier costs are stored), the copy of a
// book's prices onto other books, and the updates that change every product
// and book of the selection at once.

#include "sales/pricing/GravacaoPrecificacao.h"

#include <QList>
#include <QString>
#include <QVariantList>

class TDataSet;

namespace kv {

struct TrechoSql;

// Writes the current row of the pricing screen's price list in one
// transaction; a failure rolls the whole row back and raises. The price row
// is left alone when it already holds, at two decimals, every value the row
// shows.
void GravaLinhaPreco(TDataSet &linha, UltimasEntradasGravadas &gravadas);

// Replaces, in one transaction owned by `dono`, the prices of the products
// of `produtos` (a product list statement) in the books `alvos` with those of
// book `base`: the targets' rows go, then every product priced in the base
// book gets a row in each target. No target (or only book 0) writes nothing.
void CopiaLivroPreco(const void *dono, qlonglong base, const QList<qlonglong> &alvos, const TrechoSql &produtos);

// "update preco set " + `atribuicao` + the selection clause, with the values
// of `atribuicao`'s marks first. One statement; returns the rows written.
qint64 AtualizaPrecosSelecao(const QString &atribuicao, const QVariantList &valores, const TrechoSql &clausula);

} // namespace kv
