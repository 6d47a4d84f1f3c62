#pragma once
// The server clock of the program's session stopped at a moment, for the
// tests of screens and routines that take their dates from the server
// ("select now()"): a now() of its own, first on the session's search path.
// For the tests of folders that link the core services; header only, so the
// other folders' tests do not link them.

#include "core/SqlHelpers.h"
#include "tests/support/TestDatabase.h"

#include <QString>

#include <ctime>

namespace kv::test {

// `momento` as PostgreSQL reads a timestamptz ("2026-03-10 14:05:09-03").
inline void FixaRelogio(const TestDatabase &tdb, const QString &momento)
{
    tdb.exec(QStringLiteral("create schema if not exists relogio; create or replace function relogio.now() returns "
                            "timestamptz language sql as $$ select timestamptz '%1' $$;")
                 .arg(momento));
    const QString caminho = RetornaValor(QStringLiteral("select current_setting('search_path')")).toString();
    ExecutaSQL(QStringLiteral("set search_path = relogio, ") + caminho + QStringLiteral(", pg_catalog"));
}

// The workstation's own zone (TZ) for the life of the object; the session's
// zone stays the company's.
class FusoEstacao
{
public:
    explicit FusoEstacao(const char *zona) : m_antes(qgetenv("TZ")), m_tinha(qEnvironmentVariableIsSet("TZ"))
    {
        qputenv("TZ", zona);
        tzset();
    }
    ~FusoEstacao()
    {
        if (m_tinha)
            qputenv("TZ", m_antes);
        else
            qunsetenv("TZ");
        tzset();
    }
    FusoEstacao(const FusoEstacao &) = delete;
    FusoEstacao &operator=(const FusoEstacao &) = delete;

private:
    QByteArray m_antes;
    bool m_tinha;
};

} // namespace kv::test
