#pragma once
// The basket register without a window: the item entry's checks, the
// company's basket configuration, and the save and deletion of a basket with
// its product, stock, packaging, supplier and composition rows.

#include "platform/db/Decimal.h"

#include <QList>
#include <QString>
#include <QVariantList>

#include <optional>

namespace kv {

struct ItemCesta {
    int produto = 0;
    Decimal qtde;
};

// The entry line of a composition (also the proposal's): the code and the
// quantity must read as whole numbers other than zero. Returns the refusal,
// "Informe o produto" or "Informe a Qtde que compoe o produto", or an empty
// text; `qtde` gets the quantity read.
QString RecusaItemCesta(const QString &codigo, const QString &qtde, int *produto = nullptr, Decimal *lida = nullptr);

// The company's row of confcb, its 25 columns in their order; a company
// without one reads every column as its empty value.
QVariantList LeConfCesta(int empresa);

// Saves the basket in one transaction: a new one (`procod` 0) takes its code
// from seq_pro and gets its pro, est, uve ('P', volume 1) and fpe rows from
// the configuration, an existing one has its pro row stamped and its
// composition applied by key. Refuses an empty composition, a blank
// description and an impossible quantity, and an existing basket whose
// composition as stored is no longer `lidos` (what the screen loaded:
// another workstation changed it since). Returns the basket's code.
int GravaCesta(int procod, const QString &descricao, const QList<ItemCesta> &itens,
               const std::optional<QList<ItemCesta>> &lidos = std::nullopt);
QString CestaAlteradaPorOutro();

// Deletes the basket with its composition and its pro, est, uve and fpe rows
// in one transaction, under the lock of its pro row; refuses, writing
// nothing, while an order item, a production order line or a proposal (its
// reference basket) refers to it.
// Returns the refusal, or an empty text when the basket was deleted.
QString ExcluiCesta(int procod);
QString RecusaExclusaoCesta();
// Whether an order item, a production order line or a proposal names the
// basket: what keeps it from being deleted.
bool CestaEmUso(int procod);

} // namespace kv
