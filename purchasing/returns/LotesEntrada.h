#pragma once
// Correcting the lots of a recorded entry, without a window: the
// lot-controlled items of the entry, the lots as they were read (the
// snapshot), the check that each item's lots add up to its quantities, and
// the save that moves lot stock by what changed, in one transaction under
// the entry's row lock.

#include "platform/db/Decimal.h"

#include <QList>
#include <QString>

// One lot row of an entry item as it was read when the entry was loaded.
struct TNFILote {
    int produto = 0;
    int lote = 0;
    kv::Decimal qtde;
    kv::Decimal qtdePend;
    int embalagem = 0;
    QString embalagemDes;
    QString unidade;
    kv::Decimal mult;
};

namespace kv {

// An item of a product under lot control in the entry's company.
struct ItemLoteEntrada {
    int produto = 0;
    int embalagem = 0;
    QString descricao, referencia, embalagemDes, unidade;
    Decimal mult;
    Decimal qtde;
    Decimal qtdeDevolPend;
};

QList<ItemLoteEntrada> ItensLoteEntrada(int nfcod);
// The entry's lot rows, one TNFILote each.
QList<TNFILote> CarregarLotesAnteriores(int nfcod);

// Each item's lots must add up to its quantity and its pending return
// quantity: empty, or the message that refuses the save.
QString RecusaSomaLotes(const QList<ItemLoteEntrada> &itens, const QList<TNFILote> &lotes);

// The routine text of the movements.
QString TituloEntradaLote();

// Moves lot stock by the difference between the snapshot's lots (in lot
// stock since the entry wrote them) and the current ones, and applies the
// lot rows by key, in one transaction that locks the entry's row first.
// Refuses, writing nothing, when another workstation changed the entry's
// lots since they were loaded, or when a lot of the company would be left
// below zero (what leaves it has already left it elsewhere).
void GravaLotesEntrada(int nfcod, const QList<TNFILote> &anteriores, const QList<TNFILote> &atuais, int usuario);

} // namespace kv
