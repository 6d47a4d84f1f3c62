#pragma once
// The settlement of a cash register with another: the groups of the open
// documents it holds, by collection type, and its cash balance, handed over
// in one transaction.

#include "platform/db/Decimal.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>

namespace kv {

// One marked row of the settlement's summary.
struct GrupoAcerto {
    // "DOC": the documents of one collection type; "CX": the cash balance.
    QString tipo;
    int cobranca = 0;
    // 'S': the type is posted to cash (the cash balance always is).
    bool lancaCaixa = false;
    // The amount the summary showed, and what stays in the drawer.
    Decimal valor;
    Decimal gaveta;
};

struct Acerto {
    int origem = 0;
    int destino = 0;
    // The documents and the balance counted up to this day.
    QDate data;
    // The day the movements count on.
    QDate conciliacao;
    QList<GrupoAcerto> grupos;
};

// The first reason the settlement cannot be made, in the screen's order:
// no destination, the same register, no transfer movement type, no credit
// or debit transfer account in the company's configuration, the origin or
// the destination closed on the reconciliation day. Empty when it can.
QString RecusaAcerto(const Acerto &acerto);

// The configured shortage collection type; 0 when none is configured.
int TipoCobrancaFalta();

// The employee's trade name and the amount of the shortage documents of
// the type on the register, for the warning that a voucher will be
// posted.
QString AvisoValeFalta(int cobranca, int caixa, const Decimal &valor);

// Settles in one transaction owned by `dono`, with `momento` as the time
// of the hand-over. Under the registers' locks (the origin first when its
// code is lower) both are checked open on the reconciliation day, and each
// group's amount is read again: a group changed since the summary was read
// refuses the whole settlement. Then, group by group: the shortage type's
// documents become employee vouchers ('CRV'); a type not posted to cash
// hands its documents to the destination register; the cash balance and
// the types posted to cash move what is not left in the drawer as a pair
// of transfer movements ("TR", debit on the origin, credit on the
// destination, with the company's transfer accounts). Only the documents
// the summary counted (open, held by the origin, posted up to the day) are
// touched. Any failure rolls everything back and raises again.
void AcertaCaixa(const void *dono, const Acerto &acerto, const QDateTime &momento);

} // namespace kv
