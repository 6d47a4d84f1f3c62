#pragma once
// A statement the server refused because a row another row still names would
// be deleted, or a value names no row (SQLSTATE 23503: the engine's foreign
// keys and the schema's reference triggers alike), with the table and column
// the server named: the table that still points at the row.

#include "platform/db/Exceptions.h"

class EReferenciaRecusada : public EDBEngineError
{
public:
    EReferenciaRecusada(const QString &message, const QString &table, const QString &column)
        : EDBEngineError(message, QStringLiteral("23503")), m_table(table), m_column(column) {}

    QString Table() const { return m_table; }
    QString Column() const { return m_column; }

private:
    QString m_table;
    QString m_column;
};
