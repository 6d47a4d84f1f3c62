/*
 * Checks that an observer set on one database sees each command that database sends, with the type
 * codes and values of its parameters (a null value shown as NULL), the transaction's begin and
 * commit included. Commands of another connection never reach it, and nothing is seen once a null
 * database stops the observing.
 */
#include "platform/db/ObservaComandos.h"
#include "platform/db/TDatabase.h"

#include "tests/support/QtPrinters.h"
#include "tests/support/TestDatabase.h"

#include <QStringList>

#include <gtest/gtest.h>

namespace {

TEST(ObservaComandos, SeesWhatTheObservedDatabaseSendsUntilStopped)
{
    kv::test::TestDatabase tdb;
    TDatabase db, outro;
    db.SetConnectionString(tdb.conninfo());
    outro.SetConnectionString(tdb.conninfo());
    QStringList vistos;
    kv::ObservaComandos(&db, [&](const char *sql, int n, const unsigned *tipos, const char *const *valores) {
        QString linha = QString::fromUtf8(sql);
        for (int i = 0; i < n; ++i)
            linha += QStringLiteral(" | %1:%2").arg(tipos[i]).arg(valores[i] ? QString::fromUtf8(valores[i])
                                                                            : QStringLiteral("NULL"));
        vistos << linha;
    });
    db.StartTransaction();
    const char *valores[] = {"7", nullptr};
    const unsigned tipos[] = {23, 25};
    // Values go as text, a null pointer standing for NULL; the observer must get them and their
    // type codes as sent.
    db.Execute("select $1::int, $2::text", 2, tipos, valores);
    db.Commit();
    outro.Execute(QStringLiteral("select 2"));
    kv::ObservaComandos(nullptr, {});
    db.Execute(QStringLiteral("select 3"));
    EXPECT_EQ(vistos, (QStringList{QStringLiteral("begin"), QStringLiteral("select $1::int, $2::text | 23:7 | 25:NULL"),
                                   QStringLiteral("commit")}));
}

} // namespace
