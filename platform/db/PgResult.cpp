/*
 * Forwards each accessor to the matching libpq call on the held result and frees the result with
 * PQclear on destruction, so returned pointers last only as long as this object.
 */
#include "platform/db/PgResult.h"

#include <libpq-fe.h>

#include <cstdlib>

namespace kv {

PgResult::~PgResult()
{
    PQclear(m_result);
}

int PgResult::rows() const { return PQntuples(m_result); }
int PgResult::columns() const { return PQnfields(m_result); }
bool PgResult::isNull(int row, int column) const { return PQgetisnull(m_result, row, column) != 0; }
const char *PgResult::value(int row, int column) const { return PQgetvalue(m_result, row, column); }
int PgResult::length(int row, int column) const { return PQgetlength(m_result, row, column); }
QString PgResult::columnName(int column) const { return QString::fromUtf8(PQfname(m_result, column)); }
unsigned PgResult::columnType(int column) const { return PQftype(m_result, column); }
int PgResult::columnModifier(int column) const { return PQfmod(m_result, column); }

qint64 PgResult::rowsAffected() const
{
    const char *t = PQcmdTuples(m_result);
    // An empty count string, as for statements that report none, yields 0; "42" yields 42.
    return t && *t ? std::strtoll(t, nullptr, 10) : 0;
}

} // namespace kv
