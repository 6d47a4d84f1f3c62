#pragma once
// What the main-road tests share: over the configuration tests' database
// and session (ana, 101, in company 10), the company with its users (the
// support login kelvora is 900), a small menu of two groups, ana's session
// row, and a program folder of the test's own.

#include "core/PastaPrograma.h"
#include "core/RotinasEstacao.h"
#include "shell/RegistroTelas.h"
#include "shell/tests/ApoioConfig.h"

#include <QTemporaryDir>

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

class BasePrincipalTest : public BaseConfigTest
{
protected:
    BasePrincipalTest()
    {
        tdb.exec(QString::fromUtf8(kDadosPrincipal));
        // The session row of this workstation, as the login writes it.
        tdb.exec(QStringLiteral("insert into usuonline values (10, 101, '%1', now())").arg(IPLocal()));
        DefinePastaPrograma(pasta.path() + QLatin1Char('/'));
        LimpaRegistroTelas();
    }
    ~BasePrincipalTest() override
    {
        LimpaRegistroTelas();
        DefinePastaPrograma(QString());
    }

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

    QTemporaryDir pasta;
};

} // namespace kv::test
