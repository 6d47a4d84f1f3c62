#pragma once
// Stock adjustments: a header (motive and stock kind) and items that each
// add ('E') or remove ('S') a quantity of a product in one packaging. The
// rules live here so that the screen only fills and reads its controls.

#include "platform/db/Decimal.h"

#include <QChar>
#include <QList>
#include <QString>

#include <optional>

namespace kv {

extern const char *const TituloAjusteEstoque;     // "AJUSTE DE ESTOQUE [v24.01.17.01]"
extern const char *const HistoricoAjusteEstoque;  // "AJUSTE DE ESTOQUE"
extern const char *const AjusteSemItens;           // "Informe pelo menos um produto para ajuste."

struct ItemAjuste {
    int produto = 0;
    int embalagem = 0;
    QString embalagemDes, unidade;
    Decimal mult;
    QChar natureza;  // 'E' or 'S'
    Decimal qtde;    // in packages
};

// The product's figures in units: stock and what lies inside it (reserved,
// blocked and pending).
struct SaldoAjuste {
    Decimal atual, utilizada;
};
SaldoAjuste SaldoProdutoAjuste(int produto, int empresa);
// The stock after the item: atual ± mult × qtde.
Decimal PrevistaAjuste(const SaldoAjuste &saldo, const ItemAjuste &item);

// What a row of the item grid shows of its product and packaging: the
// description, reference and barcode, and the stock and the free stock
// (less reserved, blocked and pending) in packages. Empty when the product
// has no stock row in the company.
struct DadosLinhaAjuste {
    QString descricao, referencia, codigoBarras;
    std::optional<Decimal> estoque, disponivel;
};
DadosLinhaAjuste DadosItemAjuste(int produto, int embalagem, int empresa);

// Raises the refusal, with the figures, when the item would take the stock
// below what is reserved, blocked and pending; also a quantity not above 0.
void ConfereItemAjuste(const ItemAjuste &item, int empresa);

// Saves a new adjustment of the company and posts its movements, all in one
// transaction: the products' stock rows are locked in product order first
// and every item is checked again against the stock of that moment, after
// the items before it moved. Returns the adjustment number; on any error
// nothing is written.
int GravaAjusteEstoque(const QString &motivo, const QString &especie, const QList<ItemAjuste> &itens, int empresa,
                       int usuario);

} // namespace kv
