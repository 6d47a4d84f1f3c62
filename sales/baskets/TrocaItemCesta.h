#pragma once
// The item exchange of an open basket production order without a window:
// the replacement lines of one component, whose selling total must equal
// the replaced one's, applied to the order's components in memory, and the
// save that writes the components by key, recounts the reservations of the
// products they leave and enter and refuses a replacement its free stock
// does not cover, in one transaction under the order's lock.

#include "platform/db/Decimal.h"

#include <QList>
#include <QString>

namespace kv {

// A component of a basket line of the order (opimp).
struct ComponenteTroca {
    int cesta = 0;
    int produto = 0;
    Decimal qtde, vl, percdesc, vlven;
    bool original = true;  // read from the database; false when added here
};

// A replacement line of the item dialog.
struct LinhaTroca {
    int codigo = 0;
    Decimal valortab, valorven, qtde;
    // valorven × qtde, to cents.
    Decimal total() const;
};

QList<ComponenteTroca> ComponentesTroca(int opcod);

// The replaced component's total: quantity × selling value, to cents.
Decimal TotalComponenteTroca(const ComponenteTroca &c);
// The refusal of "Finalizar Troca", or empty: the running total must be
// above 0 and equal to the replaced component's, both to cents.
QString RecusaTroca(const Decimal &totalOriginal, const QList<LinhaTroca> &linhas);
// The entry line's refusal ("Informe o produto", ...), or empty.
QString RecusaLinhaTroca(const LinhaTroca &l);

// The exchange in memory: the replaced component of `cesta` leaves; each
// line overwrites the component of the same product of that basket or is
// added, with its discount from the table and selling values.
void AplicaTroca(QList<ComponenteTroca> &componentes, int cesta, int trocado, const QList<LinhaTroca> &linhas);

// Saves the components of the order in one transaction: the order locked and
// refused unless open, refused as well when its components as stored are no
// longer those the screen loaded (`lidos`: another workstation exchanged,
// added or removed some since), the components written by key, and the
// reservations of the products that left and entered recounted under their
// stock rows' locks; a product whose need grew and whose free stock the
// recount leaves below zero refuses the save with the production order's own
// text.
void GravaTrocaItens(int opcod, const QList<ComponenteTroca> &lidos, const QList<ComponenteTroca> &componentes);
QString TrocaAlteradaPorOutro();

} // namespace kv
