#pragma once
// The small factory of the production tests: company 10 with three raw
// materials (rice 100, beans 200, oil 300), a basket 800 (2 rice and 1 beans
// a run, cost item "EMBALAGEM" 3,00), a kit 900 (1 rice and 0,5 oil a run,
// 6 finished units, cost item "MAO DE OBRA" 1,25) and a kit 700 (1 beans a
// run, "EMBALAGEM" 0,75); users ana (55, logged), beto (66) and caio (77),
// of whom ana and beto may enter production; price books 1 and 2.

#include "core/RotinasDesktop.h"
#include "core/tests/ApoioTelas.h"
#include "platform/db/Decimal.h"
#include "platform/util/BaseException.h"
#include "platform/db/TDatabase.h"
#include "platform/db/TQuery.h"

#include <QString>
#include <QStringList>

#include <memory>

namespace kv::test {

inline Decimal dec(const char *texto)
{
    return Decimal::fromString(QString::fromLatin1(texto));
}

// What a call raises, as the user reads it; empty when it raises nothing.
template <class F>
QString recusa(F &&f)
{
    try {
        f();
    } catch (const BaseException &e) {
        return e.message();
    }
    return QString();
}

struct BancoProducao : BancoDeTela {
    BancoProducao()
    {
        tdb.exec(R"(
            insert into par (parcod, pardes) values (10, 'FABRICA DEZ'), (55, 'ANA PLANEJADORA'),
              (66, 'BETO PRODUCAO'), (77, 'CAIO VENDAS');
            insert into usu (usuid, usulogin, usufunparcod) values (1, 'ana', 55), (2, 'beto', 66), (3, 'caio', 77);
            insert into priv (privusulogin, priva, privi, prive, privmenuform) values
              ('ana', 'S', 'S', 'S', 'formnfep'), ('beto', 'N', 'N', 'N', 'formnfep'), ('caio', 'S', 'S', 'S', 'formop');
            insert into marcas (marcascod, marcasdes) values (1, 'MARCA');
            insert into app (appcod, appdes) values (1, 'REVENDA'), (2, 'MATERIA PRIMA');
            insert into pro (procod, prodes, proref, protipo, promarcascod) values
              (100, 'ARROZ', 'A1', 'NO', 1), (200, 'FEIJAO', 'F1', 'NO', 1), (300, 'OLEO', 'O1', 'NO', 1),
              (700, 'KIT FEIJAO', 'K7', 'KT', 1), (800, 'CESTA', 'C8', 'CB', 1), (900, 'KIT', 'K9', 'KT', 1);
            insert into uve (uvecod, uveprocod, uvetipo, uvedes, uveun, uvemult, uvecodbar, uvepesobruto, uvedispentr,
                             uvedispven) values
              (1001, 100, 'P', 'PACOTE', 'PC', 1, '7800000001001', 5, 'S', 'S'),
              (2001, 200, 'P', 'PACOTE', 'PC', 1, '7800000002001', 1, 'S', 'S'),
              (3001, 300, 'P', 'LATA', 'LT', 1, '7800000003001', 0.9, 'S', 'S'),
              (7001, 700, 'P', 'KIT', 'UN', 1, '7800000007001', 1, 'S', 'S'),
              (8001, 800, 'P', 'CESTA', 'UN', 1, '7800000008001', 12, 'S', 'S'),
              (9001, 900, 'P', 'KIT', 'UN', 1, '7800000009001', 6, 'S', 'S');
            insert into est (estprocod, estempparcod, estqtde, estcustocompra, estcustoreal, estappcod) values
              (100, 10, 100, 2, 2.5, 2), (200, 10, 50, 1.5, 1.75, 2), (300, 10, 30, 4, 4.4, 2),
              (700, 10, 0, 0, 0, 1), (800, 10, 0, 0, 0, 1), (900, 10, 0, 0, 0, 1);
            insert into icp (icpcod, icpdes) values (1, 'EMBALAGEM'), (2, 'MAO DE OBRA'), (3, 'ETIQUETA');
            insert into proacabado (proacabprocod, proacabqtde) values (800, 1), (900, 6);
            insert into promp (prompprocod, prompmpcod, prompmpqtde) values
              (700, 200, 1), (800, 100, 2), (800, 200, 1), (900, 100, 1), (900, 300, 0.5);
            insert into proicp (proicpprocod, proicpicpcod, proicpv) values (700, 1, 0.75), (800, 1, 3), (900, 2, 1.25);
            insert into lp (lpcod, lpdes, lpempparcod) values (1, 'TABELA UM', 10), (2, 'TABELA DOIS', 10);
select teste_estoque_inseridos(); commit; select teste_estoque_inseridos_sem_movimentos();
)");
        CodigoEmpresa = 10;
        CodigoUsuario = 55;
        MostraGerenciadorImpressao = [this](const QString &relatorio, const QString &parametros) {
            impressoes << relatorio + QLatin1Char('|') + parametros;
        };
    }
    ~BancoProducao()
    {
        MostraGerenciadorImpressao = nullptr;
        CodigoEmpresa = 0;
        CodigoUsuario = 0;
    }

    // Another workstation's own connection to the database.
    std::unique_ptr<TDatabase> outraEstacao() const
    {
        auto b = std::make_unique<TDatabase>();
        b->SetConnectionString(tdb.conninfo());
        b->Open();
        return b;
    }
    static void executaEm(TDatabase *base, const QString &sql)
    {
        TQuery q;
        q.SetDatabase(base);
        q.SQL.SetText(sql);
        q.ExecSQL();
    }
    // A figure of the product in company 10, two decimals.
    QString estoque(int produto, const char *coluna = "estqtderes") const
    {
        return noBanco(QStringLiteral("select %1::numeric(14,2) from est where estprocod = %2 and estempparcod = 10")
                           .arg(QLatin1String(coluna))
                           .arg(produto));
    }
    QString status(int ordem) const
    {
        return noBanco(QStringLiteral("select opsta from op where opcod = %1").arg(ordem));
    }

    // What the print manager was handed: "report|parameters".
    QStringList impressoes;
};

} // namespace kv::test
