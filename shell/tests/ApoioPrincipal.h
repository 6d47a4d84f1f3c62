#pragma once
// What the main-road tests share: a database of their own on `vuzov` with
// company 10, the user ana (101) and the support login kelvora (900), a small
// menu of two groups, and the program session of ana in company 10. The
// program folder is a folder of the test's own.

#include "core/PastaPrograma.h"
#include "core/RotinasEstacao.h"
#include "core/Sessao.h"
#include "core/TControleTransacao.h"
#include "platform/db/TDatabase.h"
#include "platform/ui/ModalScript.h"
#include "shell/RegistroTelas.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/TestDatabase.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace kv::test {

// Group 1 CADASTROS with clients (101), a secret routine (102) and an
// inactive one (103); group 4 MOVIMENTAÇÃO with loadings (401). ana may open
// 101, 102 and 401.
inline const char *const kDadosPrincipal = R"(
insert into par (parcod, pardes, parfan, parsit) values
  (10, 'MATRIZ LTDA', 'MATRIZ', 'A'), (101, 'ANA MARIA', 'ANA', 'A'), (102, 'BRUNO', 'BRUNO', 'A'),
  (900, 'SUPORTE', 'SUPORTE', 'A');
insert into emp (empparcod, empsta) values (10, 'M');
insert into usu (usuid, usulogin, ususenha, usufunparcod) values
  (1, 'kelvora', md5('kelvora'), 900), (2, 'ana', md5('x'), 101), (3, 'bruno', md5('x'), 102);
insert into usuemp (usuempfunparcod, usuempempparcod) values (101, 10), (102, 10);
insert into menu values
  (1, 'CADASTROS', 1, '0', '', 'S', 'N'),
  (2, 'Cadastro de Clientes', 1, '101', 'formcli', 'S', 'N'),
  (3, 'Rotina Secreta', 1, '102', 'formban', 'S', 'S'),
  (5, 'Rotina Inativa', 1, '103', 'formmun', 'N', 'N'),
  (4, 'MOVIMENTAÇÃO', 4, '0', '', 'S', 'N'),
  (6, 'Montagem de Carregamento', 4, '401', 'formcar', 'S', 'N');
insert into priv values
  ('ana', 'S', 'S', 'S', 'formcli'), ('ana', 'S', 'S', 'S', 'formban'), ('ana', 'S', 'S', 'S', 'formcar');
)";

class BasePrincipalTest : public ::testing::Test
{
protected:
    BasePrincipalTest()
    {
        tdb.exec(QString::fromUtf8(kDadosPrincipal));
        // The session row of this workstation, as the login writes it.
        tdb.exec(QStringLiteral("insert into usuonline values (10, 101, '%1', now())").arg(IPLocal()));
        database.SetConnectionString(tdb.conninfo());
        database.Open();
        vuzov = &database;
        TControleTransacao::DefineDatabase(&database);
        CodigoEmpresa = 10;
        CodigoUsuario = 101;
        LoginUsuario = QStringLiteral("ana");
        DefinePastaPrograma(pasta.path() + QLatin1Char('/'));
        LimpaRegistroTelas();
    }
    ~BasePrincipalTest() override
    {
        LimpaRegistroTelas();
        DefinePastaPrograma(QString());
        vuzov = nullptr;
        TControleTransacao::DefineDatabase(nullptr);
        CodigoEmpresa = 0;
        CodigoUsuario = 0;
        LoginUsuario.clear();
    }

    // The message without the login line Mensagem puts in front of it.
    static QString corpo(const ShownDialog &dialogo) { return dialogo.text.section(QLatin1Char('\n'), 1); }

    // A screen registration that counts its openings and keeps the modes.
    struct TelaFalsa {
        int aberturas = 0;
        bool existe = false;
        QList<QVariant> modos;
    };
    void registraFalsa(const QString &classe, TelaFalsa &tela)
    {
        RegistraTela(classe, Tela{[&tela](const QVariant &modo) {
                                      ++tela.aberturas;
                                      tela.modos.append(modo);
                                  },
                                  [&tela] { return tela.existe; }});
    }

    TestDatabase tdb;
    TDatabase database;
    QTemporaryDir pasta;
};

} // namespace kv::test
