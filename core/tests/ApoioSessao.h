#pragma once
// What the database tests of the session's routines share: a database of
// their own on `vuzov` and the transaction controller, with the session of
// user 101 ("ana") in company 10, all reset afterwards; and a register's
// cached dataset over one partner's rows.

#include "core/RegistroParceiro.h"
#include "core/Sessao.h"
#include "core/TControleTransacao.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TDatabase.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "platform/db/TUpdateSQL.h"
#include "platform/ui/ModalScript.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/TestDatabase.h"

#include <gtest/gtest.h>

namespace kv::test {

class SessaoTest : public ::testing::Test
{
protected:
    SessaoTest()
    {
        database.SetConnectionString(tdb.conninfo());
        database.Open();
        vuzov = &database;
        TControleTransacao::DefineDatabase(&database);
        CodigoEmpresa = 10;
        CodigoUsuario = 101;
        LoginUsuario = QStringLiteral("ana");
    }
    ~SessaoTest() override
    {
        vuzov = nullptr;
        TControleTransacao::DefineDatabase(nullptr);
        CodigoEmpresa = 0;
        CodigoUsuario = 0;
        LoginUsuario.clear();
    }

    // The message without the login line Mensagem puts in front of it.
    static QString corpo(const ShownDialog &dialogo) { return dialogo.text.section(QLatin1Char('\n'), 1); }

    TestDatabase tdb;
    TDatabase database;
};

// Every partner register withdrawn, as when all are closed.
inline void FechaCadastrosParceiro()
{
    for (int c = 0; c <= int(CadastroParceiro::Promotor); ++c)
        RetiraCadastroParceiro(CadastroParceiro(c));
}

// A register's own dataset, cached, over one partner's rows of a table
// ("Query" + table, as the registers name them). It writes through an update
// object whose statements the save builds, or, given `chaves`, through the
// table and those key fields.
struct CacheTabela {
    CacheTabela(TDatabase &db, const QString &tabela, const QString &chave, int codigo, const QString &chaves = {})
    {
        q.SetName(QStringLiteral("Query") + tabela);
        q.SetDatabase(&db);
        q.SQL.SetText(QStringLiteral("select * from %1 where %2 = :0").arg(tabela, chave));
        q.Params[0].SetAsInteger(codigo);
        q.SetCachedUpdates(true);
        if (chaves.isEmpty()) {
            q.SetUpdateObject(&us);
            us.DeleteSQL.SetText(QStringLiteral("delete from %1 where %2 = :OLD_%2").arg(tabela, chave));
        } else {
            q.SetTableName(tabela);
            q.SetKeyFieldNames(chaves);
        }
        fonte.SetDataSet(&q);
        q.Open();
    }
    TField *campo(const char *nome) const { return q.FieldByName(QString::fromLatin1(nome)); }

    TQuery q;
    TUpdateSQL us;
    TDataSource fonte;
};

} // namespace kv::test
