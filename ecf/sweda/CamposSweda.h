#pragma once
// Reading the Sweda answers by character position, shared by the units of
// the Sweda driver.

#include "ecf/base/ProtocoloPontoECF.h"
#include "platform/db/Decimal.h"

#include <QChar>
#include <QString>

namespace kv::sweda {

// Characters `de` to `ate` (from 1) and the character at `n`.
inline QString pos(const QString &texto, int de, int ate) { return TrechoECF(texto, de, ate); }
inline QChar em(const QString &texto, int n) { return CaractereECF(texto, n); }

// Decimal digits read as a number; 0 when they are no number.
inline kv::Decimal numero(const QString &campo)
{
    kv::Decimal v;
    const QString t = campo.trimmed();
    for (QChar c : t)
        if (!c.isDigit())
            return kv::Decimal();
    if (t.isEmpty() || !kv::Decimal::tryParse(t, &v))
        return kv::Decimal();
    return v;
}

// A whole number (blanks around it allowed); `padrao` when it is none.
inline int inteiro(const QString &texto, int padrao)
{
    bool ok = false;
    const int n = texto.trimmed().toInt(&ok);
    return ok ? n : padrao;
}

// Digits of an amount in cents, in reais.
inline kv::Decimal centesimos(const QString &campo)
{
    return numero(campo).divide(kv::Decimal(100), 2);
}

} // namespace kv::sweda
