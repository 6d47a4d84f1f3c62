#pragma once
// What the commission tests share: a database of their own on `vuzov` with
// the session of company 1 (login "ana", employee 9), and a small register:
//   companies 1 and 2; representatives 10 (rep category 1 "VAREJO") and 11
//   (category 2 "ATACADO"); a driver 12 of category 3 "MOTORISTAS";
//   product commission categories 5 "BEBIDAS", 6 "LIMPEZA", 7 "DIVERSOS";
//   products 100 (category 5 in company 1), 101 (6 in company 1), 102 (7
//   in company 1) and 103 (6 in company 2 only); collection type 3
//   "BOLETO"; customer 30.

#include "commercial/commissions/RegistroComissoes.h"
#include "core/Sessao.h"
#include "core/tests/ApoioTelas.h"
#include "platform/db/Exceptions.h"
#include "platform/ui/ModalScript.h"
#include "shell/RegistroTelas.h"

#include <QCoreApplication>
#include <QEvent>
#include <QStringList>

#include <functional>
#include <initializer_list>

namespace kv::test {

struct BancoComissoes : BancoDeTela {
    BancoComissoes()
    {
        tdb.exec(QStringLiteral(R"(
insert into par (parcod, pardes, parfan) values
  (1, 'EMPRESA UM', 'UM'), (2, 'EMPRESA DOIS', 'DOIS'), (9, 'ANA OPERADORA', 'ANA'),
  (10, 'ANA VENDEDORA', 'ANA'), (11, 'BRUNO VENDEDOR', 'BRUNO'), (12, 'CARLOS MOTORISTA', 'CARLOS'),
  (30, 'CLIENTE ALFA', 'ALFA');
insert into emp (empparcod) values (1), (2);
insert into conf (confempparcod) values (1), (2) on conflict do nothing;
insert into usu (usuid, usulogin, usufunparcod) values (1, 'ana', 9);
insert into cr (crcod, crdes) values (1, 'VAREJO'), (2, 'ATACADO'), (3, 'MOTORISTAS');
select setval('seq_cr', 3);
insert into rca (rcaparcod, rcacrcod, rca_tipo_comissao) values (10, 1, 'C'), (11, 2, 'P');
insert into mot (motparcod, motcrcod) values (12, 3);
insert into ce (cecod, cedes) values (5, 'BEBIDAS'), (6, 'LIMPEZA'), (7, 'DIVERSOS');
select setval('seq_ce', 7);
insert into pro (procod, prodes) values (100, 'AGUA'), (101, 'SABAO'), (102, 'VELA'), (103, 'DETERGENTE');
insert into est (estprocod, estempparcod, estcecod) values (100, 1, 5), (101, 1, 6), (102, 1, 7), (103, 2, 6);
insert into tc (tccod, tcdes) values (3, 'BOLETO');
insert into cli (cliparcod, clircaparcod) values (30, 10);
)"));
        CodigoEmpresa = 1;
        CodigoUsuario = 9;
        RegistraTelasComissoes();
    }
    ~BancoComissoes()
    {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        LimpaRegistroTelas();
        CodigoEmpresa = 0;
        CodigoUsuario = 0;
    }

    // A commission row as the commission table screen stores it.
    void Comissao(int categoriaRca, int categoria, int empresa, const char *perc, const char *plano = "null") const
    {
        tdb.exec(QStringLiteral("insert into comissao (comisssta, comisstipo, comisscatcomcod, comisscecod, "
                                "comissempparcod, comissplpgcod, comissperccom, comisspercdesc, comisspercded, "
                                "comisspercinter, comisspercmin, comisspercmax, comisscadhorario) values ('A', "
                                "'RCA', %1, %2, %3, %5, %4, 1, 0.5, 2, 0, 10, now())")
                     .arg(categoriaRca)
                     .arg(categoria)
                     .arg(empresa)
                     .arg(QLatin1String(perc), QLatin1String(plano)));
    }

    // The message of the error `passo` raises; empty when it raises none.
    static QString recusa(const std::function<void()> &passo)
    {
        try {
            passo();
        } catch (const Exception &e) {
            return e.Message();
        }
        return QString();
    }

    // Runs `acao` answering the dialogs it shows with the buttons given, in
    // order; the bodies of the dialogs shown (without the login line), line
    // ends as "\n".
    static QStringList respondendo(std::initializer_list<const char *> respostas, const std::function<void()> &acao)
    {
        ModalScript script;
        for (const char *r : respostas)
            script.press(QString::fromUtf8(r));
        acao();
        QStringList corpos;
        for (const auto &d : script.shown())
            corpos << d.text.section(QLatin1Char('\n'), 1).replace(QLatin1String("\r"), QString());
        return corpos;
    }
};

} // namespace kv::test
