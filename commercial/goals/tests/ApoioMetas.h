#pragma once
// What the goal screens' tests share: a database of their own with the
// session of company 1 (login "ana", user 9), two companies, three sellers
// (one of them inactive), two distributions with a supplier each, three
// categories and three customers; the message text without its login line;
// the screens registered as the program registers them.

#include "commercial/goals/RegistroMetas.h"
#include "core/Sessao.h"
#include "core/tests/ApoioTelas.h"
#include "platform/ui/ModalScript.h"
#include "shell/RegistroTelas.h"

#include <QCoreApplication>
#include <QEvent>
#include <QStringList>

#include <functional>

namespace kv::test {

struct BancoMetas : BancoDeTela {
    BancoMetas()
    {
        CodigoEmpresa = 1;
        CodigoUsuario = 9;
        tdb.exec(QStringLiteral(R"(
insert into par (parcod, pardes, parfan, parsit) values
  (1, 'EMPRESA UM', 'UM', 'A'), (2, 'EMPRESA DOIS', 'DOIS', 'A'), (9, 'ANA OPERADORA', 'ANA', 'A'),
  (10, 'ANA VENDEDORA', 'ANA', 'A'), (11, 'BRUNO VENDEDOR', 'BRUNO', 'A'), (12, 'CARLA INATIVA', 'CARLA', 'I'),
  (20, 'FORNECEDOR NORTE', 'NORTE', 'A'), (21, 'FORNECEDOR SUL', 'SUL', 'A'),
  (30, 'CLIENTE ALFA', 'ALFA', 'A'), (31, 'CLIENTE BETA', 'BETA', 'A'), (32, 'CLIENTE GAMA', 'GAMA', 'I');
insert into emp (empparcod) values (1), (2);
insert into conf (confempparcod) values (1), (2) on conflict do nothing;
insert into rca (rcaparcod) values (10), (11), (12);
insert into distri (distri_cod, distri_des) values (1, 'DISTRIBUICAO NORTE'), (2, 'DISTRIBUICAO SUL');
insert into forn (forparcod, forn_distri_cod) values (20, 1), (21, 2);
insert into cat (catcod, catdes) values (1, 'BEBIDAS'), (2, 'LIMPEZA'), (3, 'MERCEARIA');
insert into cli (cliparcod, clircaparcod) values (30, 10), (31, 10), (32, 11);
)"));
        RegistraTelasMetas();
    }
    ~BancoMetas()
    {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        LimpaRegistroTelas();
        CodigoEmpresa = 0;
        CodigoUsuario = 0;
    }
};

// The message without the login line in front of it.
inline QString TextoMensagem(const QString &texto)
{
    return texto.section(QLatin1Char('\n'), 1);
}

// Runs the action answering the messages it shows with their first button,
// and gives their texts.
inline QStringList Mensagens(const std::function<void()> &acao)
{
    kv::ModalScript script;
    script.result(1).result(1);
    acao();
    QStringList textos;
    for (const kv::ShownDialog &d : script.shown())
        textos << TextoMensagem(d.text);
    return textos;
}

} // namespace kv::test
