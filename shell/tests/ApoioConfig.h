#pragma once
// What the configuration, rights and partner-save tests share: a database of
// their own on `vuzov` and the transaction controller, with a session for
// company 10 and user 101 ("ana"); everything is reset afterwards.

#include "core/Sessao.h"
#include "core/TControleTransacao.h"
#include "platform/db/TDatabase.h"
#include "platform/ui/ModalScript.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/TestDatabase.h"

#include <gtest/gtest.h>

namespace kv::test {

class BaseConfigTest : public ::testing::Test
{
protected:
    BaseConfigTest()
    {
        database.SetConnectionString(tdb.conninfo());
        database.Open();
        vuzov = &database;
        TControleTransacao::DefineDatabase(&database);
        CodigoEmpresa = 10;
        CodigoUsuario = 101;
        LoginUsuario = QStringLiteral("ana");
    }
    ~BaseConfigTest() override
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

} // namespace kv::test
