#pragma once
// What the login, watchdog and password tests share: a small set of
// companies and users, and the text of a message as the user reads it.

#include "core/Sessao.h"
#include "core/TRegistroWindows.h"
#include "platform/db/TDatabase.h"
#include "platform/ui/ModalScript.h"
#include "tests/support/TestDatabase.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace kv::test {

// Companies 10 MATRIZ, 20 FILIAL and 30 OUTRA; users ana (101: companies 10
// and 20) and bruno (102: company 10) with the same password, and the
// support login kelvora (900) with no company of its own.
inline const char *const kEmpresasEUsuarios = R"(
insert into par (parcod, parfan) values
  (10, 'MATRIZ'), (20, 'FILIAL'), (30, 'OUTRA'), (101, 'ANA'), (102, 'BRUNO'), (900, 'SUPORTE');
insert into emp (empparcod, empsta) values (10, 'M'), (20, 'F'), (30, 'F');
insert into usu (usuid, usulogin, ususenha, usufunparcod) values
  (1, 'kelvora', md5('kelvora'), 900), (2, 'ana', md5('Segredo1'), 101), (3, 'bruno', md5('Segredo1'), 102);
insert into usuemp (usuempfunparcod, usuempempparcod) values (101, 10), (101, 20), (102, 10);
)";

// The message without the login line Mensagem puts in front of it.
inline QString corpo(const ShownDialog &dialogo)
{
    return dialogo.text.section(QLatin1Char('\n'), 1);
}

// A test database with the companies and users above, per-user settings in
// a folder of the test's own and an empty program session.
class BaseLoginTest : public ::testing::Test
{
protected:
    BaseLoginTest()
    {
        tdb.exec(QString::fromUtf8(kEmpresasEUsuarios));
        definirPastaRegistro(pastaRegistro.path());
        CodigoEmpresa = 0;
        CodigoUsuario = 0;
        LoginUsuario.clear();
    }

    // A workstation's own connection to the test database.
    void conecta(TDatabase &db) const
    {
        db.SetConnectionString(tdb.conninfo());
        db.Open();
    }

    QString sessoes() const
    {
        return tdb.scalar(QStringLiteral(
            "select coalesce(string_agg(usuonlineempparcod || '/' || usuonlineusuparcod || '@' || usuonlineip, ' '"
            " order by usuonlineempparcod, usuonlineusuparcod, usuonlineip), '') from usuonline"));
    }

    TestDatabase tdb;
    QTemporaryDir pastaRegistro;
};

// Logged in as ana in company 10, with `vuzov` on a connection of its own.
class SessaoAnaTest : public BaseLoginTest
{
protected:
    SessaoAnaTest()
    {
        conecta(db);
        vuzov = &db;
        CodigoEmpresa = 10;
        CodigoUsuario = 101;
        LoginUsuario = QStringLiteral("ana");
    }
    ~SessaoAnaTest() override { vuzov = nullptr; }

    TDatabase db;
};

} // namespace kv::test
