#pragma once
// What the screen and data-module tests share: a database of their own,
// connected; for screens also as `vuzov` with the transaction controller on
// it, a login and the rights row of the routine being opened.

#include "core/ListaForms.h"
#include "core/Privilegios.h"
#include "core/Sessao.h"
#include "core/TControleTransacao.h"
#include "platform/db/TDatabase.h"
#include "tests/support/TestDatabase.h"

#include <QCoreApplication>
#include <QEvent>

namespace kv::test {

struct BancoConectado {
    TestDatabase tdb;
    TDatabase db;

    BancoConectado() { abreBancoDoTeste(); }
    // With the rows of `fixture`, loaded as TestDatabase(fixture) does.
    explicit BancoConectado(const QString &fixture) : tdb(fixture) { abreBancoDoTeste(); }
    QString noBanco(const QString &sql) const { return tdb.scalar(sql); }

private:
    void abreBancoDoTeste()
    {
        db.SetConnectionString(tdb.conninfo());
        db.Open();
    }
};

struct BancoDeTela : BancoConectado {
    BancoDeTela() { conectaSessaoDoTeste(); }
    explicit BancoDeTela(const QString &fixture) : BancoConectado(fixture) { conectaSessaoDoTeste(); }
    ~BancoDeTela()
    {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        LiberaListaForms();
        kv::DireitosRotinaAtual = {};
        LoginUsuario.clear();
        TControleTransacao::DefineDatabase(nullptr);
        vuzov = nullptr;
    }
    // The rights row (alter, insert, delete) the next screen reads.
    static void Direitos(kv::DireitosRotina linha)
    {
        kv::DireitosRotinaAtual = [linha] { return linha; };
    }

private:
    void conectaSessaoDoTeste()
    {
        vuzov = &db;
        TControleTransacao::DefineDatabase(&db);
        LoginUsuario = QStringLiteral("ana");
        Direitos({QStringLiteral("S"), QStringLiteral("S"), QStringLiteral("S")});
    }
};

} // namespace kv::test
