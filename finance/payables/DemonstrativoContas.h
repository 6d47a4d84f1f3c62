#pragma once
// The statement of accounts: the settled cash movements booked to the
// management accounts of a group or an account, over a reconciliation
// period or any date, in the order chosen; their count and total. The
// typed codes and the dates are bound parameters.

#include "platform/db/Decimal.h"

#include <QDate>
#include <QString>
#include <QVariantList>

namespace kv {

struct FiltroDemContas {
    // Digits typed in the filters; empty: no filter.
    QString grupo;
    QString conta;
    bool qualquerData = false;
    QDate de, ate;
    // 0 group, 1 account, 2 partner, 3 value, 4 date.
    int ordem = 0;
    bool crescente = true;
};

struct ConsultaDemContas {
    QString lista;
    QString total;
    QVariantList parametros;
};

// Raises a message naming the field when a code is not a number.
ConsultaDemContas MontaDemContas(const FiltroDemContas &filtro);

// "Numero de Mov: 3          Valor Total: 1.234,50".
QString SumarioDemContas(int movimentos, const Decimal &total);

} // namespace kv
