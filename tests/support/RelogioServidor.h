#pragma once
// Stops the server clock of the program's connection (`vuzov`) at a moment
// of the test's choosing: now(), which the program reads as the server's
// date and time, is answered by a function of that name found first on the
// session's search path. For the tests of folders that link the core
// services; header only.

#include "core/SqlHelpers.h"
#include "tests/support/TestDatabase.h"

namespace kv::test {

inline void FixaRelogio(const TestDatabase &tdb, const QString &momento)
{
    tdb.exec(QStringLiteral("create schema if not exists relogio; create or replace function relogio.now() returns "
                            "timestamptz language sql as $$ select timestamptz '%1' $$;")
                 .arg(momento));
    const QString caminho = RetornaValor(QStringLiteral("select current_setting('search_path')")).toString();
    ExecutaSQL(QStringLiteral("set search_path = relogio, ") + caminho + QStringLiteral(", pg_catalog"));
}

} // namespace kv::test
