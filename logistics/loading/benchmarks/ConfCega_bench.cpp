// The blind check's two heavy paths: 1,000 scans, each checked against what
// the orders request and written at once, against 1,000 plain single-row
// inserts on the same connection (the figure is the scans' time over the
// inserts'); and the release of a loading of 300 orders of 20 items each,
// against one plain update of those 6,000 items.
//
// Needs the test command's cluster and template database (KV_PGHOST,
// KV_PGPORT, KV_TEMPLATE_DB), as the tests do.
#include "logistics/loading/ConfCega.h"
#include "logistics/loading/tests/DadosCarregamento.h"

#include "core/Sessao.h"
#include "core/SqlHelpers.h"
#include "core/TControleTransacao.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TDatabase.h"
#include "platform/db/TQuery.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <cstdio>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    kv::test::TestDatabase tdb;
    kv::test::CriaBaseCarregamento(tdb);
    // Loading 1 with 300 orders of 20 products each (products 1001 to
    // 1020, packaging = product), 100 of each asked per order.
    tdb.exec("update conf set conf_usa_conf_cega = 'S', conf_tipo_conf_cega = 1, conf_modo_produto = 1;"
             "insert into car (carcod, carempparcod, carsta, car_conf_cega_liberado) values (1, 1, 'MP', 'N');"
             "insert into pro (procod, prodes) select p, 'P' || p from generate_series(1001, 1020) p;"
             "insert into uve (uvecod, uveprocod, uvetipo, uvedes) select p, p, 'P', 'UN' from generate_series(1001, "
             "1020) p;"
             "insert into pv (pvcod, pvempparcod, pvcliparcod, pvopnfcod, pvsta, pvcarcod, pv_conf_cega_liberado) select "
             "o, 1, 100, 5, 'MP', 1, 'N' from generate_series(1, 300) o;"
             "insert into pvi (pvipvcod, pvipvempparcod, pviprocod, pviuvecod, pviqtde, pviqtdeate, pviqtdeatecar, "
             "pvivlven, pvivltotal) select o, 1, p, p, 100, 100, 100, 1.5, 150 from generate_series(1, 300) o, "
             "generate_series(1001, 1020) p;"
             "create table bench_linhas (a integer, b integer, c numeric);"
             "insert into confcega (cccod, ccempparcod, cccarcod, ccsta, cc_tipo_conf_cega) values (1, 1, 1, 'AA', 1);"
             "analyze");
    TDatabase db;
    db.SetConnectionString(tdb.conninfo());
    db.Open();
    vuzov = &db;
    TControleTransacao::DefineDatabase(&db);
    CodigoEmpresa = 1;
    CodigoUsuario = 3;

    QElapsedTimer relogio;
    relogio.start();
    for (int i = 0; i < 1000; ++i)
        ExecutaSQL(QStringLiteral("insert into bench_linhas (a, b, c) values (:0, :1, 1)"), QVariantList{i, i % 20});
    const double insercoes = relogio.nsecsElapsed() / 1e9;

    kv::ContagemConferencia c;
    c.cccod = 1;
    c.empresa = 1;
    c.tipo = 1;
    c.codigo = 1;
    c.qtde = kv::Decimal(1);
    c.acumula = true;
    c.usuario = 3;
    relogio.restart();
    for (int i = 0; i < 1000; ++i) {
        c.produto = c.embalagem = 1001 + i % 20;
        kv::LancaItemConferencia(c);
    }
    const double leituras = relogio.nsecsElapsed() / 1e9;
    std::printf("1,000 scans written at once %.4f s, 1,000 single-row inserts %.4f s, ratio %.2f\n", leituras,
                insercoes, leituras / insercoes);

    relogio.restart();
    ExecutaSQL(QStringLiteral("update pvi set pviqtdeatecar = 99, pvialthorario = now() where pvipvempparcod = 1"));
    const double atualizacao = relogio.nsecsElapsed() / 1e9;
    ExecutaSQL(QStringLiteral("update pvi set pviqtdeatecar = 100"));
    QList<kv::TPedidoVolume> volumes;
    for (int o = 1; o <= 300; ++o)
        volumes << kv::TPedidoVolume{o, 2};
    QList<kv::ItemLiberado> itens;
    for (int o = 1; o <= 300; ++o)
        for (int p = 1001; p <= 1020; ++p)
            itens << kv::ItemLiberado{o, p - 1000, kv::Decimal(99)};
    {
        auto consulta = AbreConsulta(QStringLiteral("select * from confcega where cccod = 1"));
        TDataSource fonte(consulta.get());
        auto modelo = kv::CriaModelo<kv::ModeloConfCega>(&fonte);
        relogio.restart();
        modelo->Liberar(itens, volumes, 0, QStringLiteral("BENCH"));
    }
    const double liberacao = relogio.nsecsElapsed() / 1e9;
    std::printf("release of 300 orders of 20 items %.4f s, one update of the 6,000 items %.4f s, ratio %.2f\n",
                liberacao, atualizacao, liberacao / atualizacao);
    vuzov = nullptr;
    TControleTransacao::DefineDatabase(nullptr);
    CodigoEmpresa = 0;
    CodigoUsuario = 0;
    return 0;
}
