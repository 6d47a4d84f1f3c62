#pragma once
// The rules of a product that both product registers apply against the
// other products in the database: unique descriptions, codes and references,
// the uses that forbid a deletion, the barcodes drawn for empty packagings,
// and the lock under which every product save checks and writes. Each check
// passes silently or raises its message.

#include "platform/db/Decimal.h"

#include <QString>

class TDataSet;

namespace kv {

// The description and then the reduced description, each compared trimmed
// with every other product's.
void ValidaDescricoesProduto(int procod, const QString &descricao, const QString &reduzida);
// A new product's typed code must be unused ("Este Código de produto ...").
void ValidaCodigoProdutoLivre(int procod);
// The message of a typed code already in use by the product `descricao`.
QString MensagemCodigoProdutoUsado(const QString &descricao);
// The reference must be unused by other products, unless the company allows
// repeated references. An empty reference passes.
void ValidaReferenciaUnica(int procod, const QString &referencia);
// A product on a purchase-order, invoice or sales-order item is not deleted.
void RecusaExclusaoProdutoUsado(int procod);
// A packaging on a sales-order or invoice item of its product is not deleted.
void RecusaExclusaoEmbalagemUsada(int procod, int uvecod);
// Fills the empty barcode of every packaging of every product from its
// product and packaging codes (EAN-13).
void PreencheCodigosBarrasVazios();
// Inside the save's transaction: waits for any other product save to end,
// so the checks made next see what it wrote.
void TravaGravacaoProdutos();
// The accounting cost of the last entry of a company row: the purchase cost
// policy fed with the entry's values, the ICMS credit taken when the row
// says so and the PIS/COFINS credit when the company takes it.
Decimal CustoRealUltimaEntrada(const TDataSet *est, bool aproveitaCredPisCofins);

} // namespace kv
