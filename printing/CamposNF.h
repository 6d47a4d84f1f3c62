#pragma once
// The columns of an invoice print's statements as the text layouts read
// them: by name, as text, integer, exact decimal or "dd/mm/yyyy" date.

#include "platform/db/Decimal.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"

#include <QString>

namespace kv::camposnf {

inline QString texto(const TQuery &q, const char *campo)
{
    return q.FieldByName(QString::fromLatin1(campo))->AsString();
}

inline int inteiro(const TQuery &q, const char *campo)
{
    return q.FieldByName(QString::fromLatin1(campo))->AsInteger();
}

inline Decimal decimal(const TQuery &q, const char *campo)
{
    return q.FieldByName(QString::fromLatin1(campo))->AsDecimal();
}

inline QString data(const TQuery &q, const char *campo)
{
    return q.FieldByName(QString::fromLatin1(campo))->AsDateTime().toString(QStringLiteral("dd/MM/yyyy"));
}

} // namespace kv::camposnf
