// The order tree of a new loading over 2,000 candidate orders in 40 routes
// and 300 localities, one route holding 1,000 of them, next to the same with
// 200 orders (a route of 100) measured in the same run: the screen builds
// the tree (query and nodes), then the route is marked and unmarked. The
// reported figures are the large run's times over the small one's (linear
// is 10) and the absolute time of marking and unmarking the large route
// (goal: under 200 ms).
//
// Needs the test command's cluster and template database (KV_PGHOST,
// KV_PGPORT, KV_TEMPLATE_DB), as the tests do.
#include "logistics/loading/TFormCar.h"
#include "logistics/loading/tests/DadosCarregamento.h"

#include "core/Sessao.h"
#include "core/TControleTransacao.h"
#include "platform/db/TDatabase.h"
#include "platform/ui/ModalScript.h"

#include <QApplication>
#include <QElapsedTimer>

#include <cstdio>

namespace {

struct Tempos {
    double montagem = 0;
    double marcacao = 0;
};

Tempos Mede(int pedidos)
{
    kv::test::TestDatabase tdb;
    kv::test::CriaBaseCarregamento(tdb);
    // Localities 1 to 150 belong to route 101, 151 to 300 to routes 102 to
    // 140; one customer per locality; the first half of the orders goes to
    // route 101.
    tdb.exec(QStringLiteral(
                 "insert into rota (rotacod, rotades) select 100 + r, 'ROTA ' || r from generate_series(1, 40) r;"
                 "insert into loc (loccod, locdes, locrotacod) select 1000 + l, 'LOCALIDADE ' || l, "
                 "case when l <= 150 then 101 else 102 + (l - 151) % 39 end from generate_series(1, 300) l;"
                 "insert into par (parcod, pardes, parfan, parsit) select 5000 + l, 'CLIENTE ' || l, 'FANT ' || l, 'A' "
                 "from generate_series(1, 300) l;"
                 "insert into cli (cliparcod, cliloccod) select 5000 + l, 1000 + l from generate_series(1, 300) l;"
                 "insert into pv (pvcod, pvempparcod, pvcliparcod, pvopnfcod, pvsta, pvbloq, pvdtprog, pvcanal, pvsit, "
                 "pvvltotalate, pvrcaparcod, pv_conf_cega_liberado, pvcadhorario) select i, 1, 5000 + case when i <= "
                 "%1 / 2 then 1 + (i - 1) % 150 else 151 + (i - 1) % 150 end, 5, 'AA', 'N', current_date, 'TL', "
                 "'APROVADO', 50, 60, 'N', now() from generate_series(1, %1) i;"
                 "insert into pvi (pvipvcod, pvipvempparcod, pviprocod, pviuvecod, pviqtde, pviqtdeate, "
                 "pviqtdeatecar, pvivlven) select i, 1, 1, 1, 10, 10, 10, 5 from generate_series(1, %1) i;"
                 "analyze pv; analyze pvi; analyze cli; analyze loc")
                 .arg(pedidos));
    TDatabase db;
    db.SetConnectionString(tdb.conninfo());
    db.Open();
    vuzov = &db;
    TControleTransacao::DefineDatabase(&db);
    CodigoEmpresa = 1;
    CodigoUsuario = 3;
    LoginUsuario = QStringLiteral("kelvora");

    Tempos t;
    {
        TFormCar form;
        form.show();
        QElapsedTimer relogio;
        relogio.start();
        form.NovoCarregamento({});
        t.montagem = relogio.nsecsElapsed() / 1e9;
        QTreeWidgetItem *rota = nullptr;
        for (size_t i = 0; i < form.Arvore().Nos().size() && !rota; ++i)
            if (form.Arvore().Nos()[i].texto.startsWith(QStringLiteral("ROTA: 00000101")))
                rota = form.ItemDoNo(int(i));
        relogio.restart();
        form.AlternaNo(rota);
        form.AlternaNo(rota);
        t.marcacao = relogio.nsecsElapsed() / 1e9;
        form.QueryCar.Cancel();
    }
    vuzov = nullptr;
    TControleTransacao::DefineDatabase(nullptr);
    return t;
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    kv::setUnattended(kv::Unattended::Print);
    const Tempos pequeno = Mede(200);
    const Tempos grande = Mede(2000);
    std::printf("tree of a new loading: 200 orders %.3f s, 2000 orders %.3f s, ratio %.2f (linear: 10)\n",
                pequeno.montagem, grande.montagem, grande.montagem / pequeno.montagem);
    std::printf("mark and unmark a route: 100 orders %.4f s, 1000 orders %.4f s, ratio %.2f (linear: 10); "
                "goal for 1000: under 0.200 s\n",
                pequeno.marcacao, grande.marcacao, grande.marcacao / pequeno.marcacao);
    return 0;
}
