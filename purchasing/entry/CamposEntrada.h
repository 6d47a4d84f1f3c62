#pragma once
// Reading the columns of an entry's rows (header, lines, expenses,
// instalments) by name, as its rules do everywhere.

#include "core/Sessao.h"
#include "platform/db/TDataSet.h"

#include <QDate>
#include <QDateTime>
#include <QString>

namespace kv {

inline Decimal DecimalCampo(const TDataSet &ds, const char *campo)
{
    return ds.FieldByName(QString::fromLatin1(campo))->AsDecimal();
}

inline int InteiroCampo(const TDataSet &ds, const char *campo)
{
    return ds.FieldByName(QString::fromLatin1(campo))->AsInteger();
}

inline QString TextoCampo(const TDataSet &ds, const char *campo)
{
    return ds.FieldByName(QString::fromLatin1(campo))->AsString().trimmed();
}

// No value when the column is empty.
inline QDateTime DataHoraCampo(const TDataSet &ds, const char *campo)
{
    const TField *f = ds.FieldByName(QString::fromLatin1(campo));
    return f->IsNull() ? QDateTime() : f->AsDateTime();
}

// The company of the entry on screen (a new one included); the current
// company while none is shown.
inline int EmpresaDaEntrada(const TDataSet &cabecalho)
{
    if (cabecalho.Active() && (cabecalho.State() == dsInsert || !cabecalho.IsEmpty())) {
        const int e = InteiroCampo(cabecalho, "nfempparcod");
        if (e > 0)
            return e;
    }
    return CodigoEmpresa;
}

} // namespace kv
