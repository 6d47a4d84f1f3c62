#pragma once
// A document's money in the cash, found in one place by every reader: the
// reversal of a write-off (which movements go back, and how much), the cash
// screens (whether a movement is a document's, or given back already), the
// deletion of an instalment and the alteration of a voucher (what of the
// document still counts in the cash), the cancellation and restoration of
// a document.
//
// - A document's movements are those naming it in cxmvdoccod and the one
//   its doccxmvcod names (a grouped payment names no document of its own).
//   Transfers are left out: a transfer keeps its other half's movement code
//   in cxmvdoccod, and both numbers start at 1.
// - A counter-posting names, in cxmv_estorno_cxmvcod, the movement whose
//   money it gives back: the whole of it, or one document's part of a
//   grouped payment (a reversal posting of kind 'EL' written before that
//   key is a counter-posting too, giving back nothing by key). It is never a
//   document's money of its own.
// - A movement whose live counter-postings add up to its value is given
//   back whole: its money no longer counts, and neither it nor they go back
//   again.

#include "platform/db/Decimal.h"

#include <QDate>
#include <QString>
#include <QStringList>

#include <vector>

namespace kv {

// One live movement of a document, locked.
struct MovimentoDinheiro {
    int codigo = 0;
    int caixa = 0;
    // The day it counts on: its reconciliation day, else its posting day.
    QDate dia;
    Decimal valor;
    QString tipo; // 'C' or 'D'
    QString sigla; // of its movement type
    // Marked by a later write-off of the document: an earlier one's.
    bool legado = false;
    // It names the document; otherwise it is the grouped one the
    // document's link names.
    bool doDocumento = false;
    // What its live counter-postings gave back of it.
    Decimal devolvido;
    bool DevolvidoInteiro() const { return devolvido >= valor; }
};

struct DinheiroDocumento {
    // The live movements that carry the document's money, those given back
    // whole included; oldest first.
    std::vector<MovimentoDinheiro> movimentos;
    // The live counter-postings of the document (they name it, or its link
    // names them); oldest first.
    std::vector<MovimentoDinheiro> estornos;
};

// Inside the caller's transaction, the movements locked in code order.
// Whoever writes a counter-posting holds the lock of the movement it gives
// back, so what was given back is read under it. `ligado`, when given,
// stands for the document's link: the money it held by the link it had
// before (an advance's or a custody's, before a write-off moved the link).
DinheiroDocumento DinheiroDoDocumento(int empresa, int documento, int ligado = 0);

// Whose money a movement is, for the cash screens.
struct DonoMovimento {
    // The numbers of the documents it carries the money of or names.
    QStringList documentos;
    // Its live counter-postings, oldest first.
    std::vector<int> estornos;
};
DonoMovimento DonoDoMovimento(int empresa, int movimento);

// The live counter-postings of a movement, oldest first.
std::vector<int> EstornosDoMovimento(int empresa, int movimento);

} // namespace kv
