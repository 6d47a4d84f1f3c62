#pragma once
// A thin owner of one libpq result, so that headers need not include libpq.
// Values are the server's text forms; the datasets convert them by field type.

#include <QString>

#include <cstdint>

struct pg_result;

namespace kv {

class PgResult
{
public:
    explicit PgResult(pg_result *result) : m_result(result) {}
    ~PgResult();
    PgResult(const PgResult &) = delete;
    PgResult &operator=(const PgResult &) = delete;

    int rows() const;
    int columns() const;
    bool isNull(int row, int column) const;
    // The text form, never null ("" for NULL); valid while the result lives.
    const char *value(int row, int column) const;
    int length(int row, int column) const;
    QString columnName(int column) const;
    unsigned columnType(int column) const;      // the type's OID
    int columnModifier(int column) const;       // typmod, -1 when none
    // Rows touched by an INSERT, UPDATE or DELETE; 0 for other statements.
    qint64 rowsAffected() const;
    pg_result *handle() const { return m_result; }

private:
    pg_result *m_result;
};

} // namespace kv
