// The orders-for-loading query over a company's order table of 100,000
// orders next to one of 10,000, measured in the same run. In both, 2,000
// orders are approved and waiting (the query's default status) in 50 routes
// of 4 localities with 2 customers each; the rest were invoiced long ago.
// The screen selects, then moves through the 50 routes (each move reloads
// the route's localities and the orders of the first one). The figure is
// the large table's time over the small one's: the table grows tenfold, the
// work the user asks for does not (goal: under 3).
//
// Needs the test command's cluster and template database (KV_PGHOST,
// KV_PGPORT, KV_TEMPLATE_DB), as the tests do.
#include "logistics/loading/TFormConsultaPVCar.h"
#include "logistics/loading/tests/DadosCarregamento.h"

#include "core/Sessao.h"
#include "core/TControleTransacao.h"
#include "platform/db/TDatabase.h"
#include "platform/ui/ModalScript.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/StdCtrls.h"

#include <QApplication>
#include <QElapsedTimer>

#include <cstdio>

namespace {

struct Tempos {
    double selecao = 0;
    double rotas = 0;
    int pedidos = 0;
};

Tempos Mede(int pedidos)
{
    kv::test::TestDatabase tdb;
    kv::test::CriaBaseCarregamento(tdb);
    kv::test::CriaBaseProdutos(tdb);
    // Routes 101-150, localities 1001-1200 (4 a route), customers 5001-5400
    // (2 a locality). Orders 1 to 2000 wait; the others are invoiced.
    tdb.exec(QStringLiteral(
                 "insert into rota (rotacod, rotades) select 100 + r, 'ROTA ' || r from generate_series(1, 50) r;"
                 "insert into loc (loccod, locdes, locrotacod) select 1000 + l, 'LOCALIDADE ' || l, 101 + (l - 1) / 4 "
                 "from generate_series(1, 200) l;"
                 "insert into par (parcod, pardes, parfan, parsit) select 5000 + c, 'CLIENTE ' || c, 'FANT ' || c, 'A' "
                 "from generate_series(1, 400) c;"
                 "insert into cli (cliparcod, cliloccod) select 5000 + c, 1001 + (c - 1) / 2 from generate_series(1, "
                 "400) c;"
                 "insert into pv (pvcod, pvempparcod, pvcliparcod, pvopnfcod, pvsta, pvbloq, pvdtprog, pvcanal, pvsit, "
                 "pvvltotal, pvvltotalate, pvrcaparcod, pvcadhorario, pvtccod, pvplpgcod) select i, 1, 5001 + (i - 1) "
                 "% 400, 5, case when i <= 2000 then 'AA' else 'FT' end, 'N', current_date, 'TL', 'APROVADO', 70, 70, "
                 "60, timestamp '2026-03-04 10:00' - (i % 900) * interval '1 day', 1, 1 from generate_series(1, %1) i;"
                 "insert into pvi (pvipvcod, pvipvempparcod, pviprocod, pviuvecod, pviqtde, pviqtdeate, pviqtdeatecar, "
                 "pvivlven) select i, 1, p, p, 10, 10, 10, 3.5 from generate_series(1, %1) i, generate_series(1, 2) p;"
                 "analyze pv; analyze pvi; analyze cli; analyze loc; analyze rota; analyze uve")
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
        TFormConsultaPVCar form;
        form.show();
        form.CheckQualquerData->SetChecked(true);
        QElapsedTimer relogio;
        relogio.start();
        form.tbSelecionar->Click();
        t.selecao = relogio.nsecsElapsed() / 1e9;
        relogio.restart();
        for (form.QueryRota.First(); !form.QueryRota.Eof(); form.QueryRota.Next())
            t.pedidos += form.QueryPV.RecordCount();
        t.rotas = relogio.nsecsElapsed() / 1e9;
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
    const Tempos pequeno = Mede(10000);
    const Tempos grande = Mede(100000);
    const double total = (grande.selecao + grande.rotas) / (pequeno.selecao + pequeno.rotas);
    std::printf("orders-for-loading query, 2000 orders waiting: select %.3f s / %.3f s, 50 routes %.3f s / %.3f s "
                "(10,000 / 100,000 orders in the table; %d / %d orders shown)\n",
                pequeno.selecao, grande.selecao, pequeno.rotas, grande.rotas, pequeno.pedidos, grande.pedidos);
    std::printf("ratio 100,000 over 10,000 orders: %.2f (linear: 10; goal: under 3)\n", total);
    return 0;
}
