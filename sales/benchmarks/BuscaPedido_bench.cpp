// One keystroke of the order search's type-ahead (a digit typed in the
// order number column, over the default last-week period) on a database of
// 1,000,000 orders against the same on a database of 1,000, in the same
// run. The ratio of the medians is printed at the end.
//
// Both databases hold the same week: 1,000 orders of the last 7 days. The
// large one adds 999,000 older orders, as years of a company's history do;
// what a search must not do is slow down with that history.
//
// Needs a running cluster and the schema's template: KV_PGHOST, KV_PGPORT and
// KV_TEMPLATE_DB as the test command sets them; the databases are created for
// the run and dropped after it.
#include "core/benchmarks/ApoioBench.h"

#include "core/Sessao.h"
#include "platform/db/TQuery.h"
#include "platform/ui/DBGrids.h"
#include "sales/orders/pv/TFormPVBusca.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

constexpr int Semana = 1000;
const QDateTime Hoje(QDate(2026, 3, 10), QTime(12, 0));

struct Base {
    kv::bench::BancoBench banco;
    std::unique_ptr<TFormPVBusca> form;

    Base(const QString &nome, int pedidos) : banco(nome, qEnvironmentVariable("KV_TEMPLATE_DB"))
    {
        CodigoEmpresa = 1;
        CodigoUsuario = 1;
        // The week's orders, then the older ones, a day back for every
        // thousand.
        banco.db.Execute(
            QStringLiteral(
                "alter table pv disable trigger user; alter table par disable trigger user;"
                "insert into par (parcod, pardes, parsit) select g, 'CLIENTE ' || g, 'A' from generate_series(1, 500) g;"
                "insert into cli (cliparcod) select g from generate_series(1, 500) g;"
                "insert into opnf (opnfcod, opnfdes, opnfsta, opnfesp, opnfnat, opnftopnfcod, opnf_conta_id) "
                "values (1, 'VENDA', 'G', 'NF', 'S', 'VE', 1);"
                "insert into pv (pvempparcod, pvcod, pvsta, pvcanal, pvcliparcod, pvopnfcod, pvvltotal, pvcadhorario) "
                "select 1, 100000000 + g, 'AA', 'TL', 1 + g % 500, 1, g % 997, "
                "timestamp '2026-03-10 11:00' - (g % %2) * interval '10 minutes' - (g / %2) * interval '1 day' "
                "from generate_series(%1, 1, -1) g;"
                "alter table pv enable trigger user; alter table par enable trigger user;")
                .arg(pedidos)
                .arg(Semana / 7));
        for (const char *tabela : {"pv", "par", "cli"})
            banco.db.Execute(QStringLiteral("vacuum analyze ") + QString::fromLatin1(tabela));
        form = std::make_unique<TFormPVBusca>();
        form->SelecionarPedidos();
    }
    // One digit typed in the order number column.
    int tecla()
    {
        form->SetTextoBusca(QString());
        form->DBGridB->SetSelectedIndex(0);
        QChar k(u'1');
        form->DBGridBKeyPress(form->DBGridB, k);
        return form->QueryBusca.RecordCount();
    }
};

double medianaGrande = 0, medianaPequena = 0;
int linhasGrande = 0, linhasPequena = 0;

void BM_BuscaPedidoUmMilhaoContraMil(benchmark::State &state)
{
    TFormPVBusca::Relogio = [] { return Hoje; };
    std::vector<double> tGrande, tPequena;
    {
        Base pequena(QStringLiteral("kv_buscapv_mil"), Semana);
        Base grande(QStringLiteral("kv_buscapv_milhao"), 1000000);
        for (auto _ : state) {
            vuzov = &pequena.banco.db;
            const auto t0 = std::chrono::steady_clock::now();
            linhasPequena = pequena.tecla();
            const auto t1 = std::chrono::steady_clock::now();
            vuzov = &grande.banco.db;
            linhasGrande = grande.tecla();
            const auto t2 = std::chrono::steady_clock::now();
            tPequena.push_back(std::chrono::duration<double, std::milli>(t1 - t0).count());
            tGrande.push_back(std::chrono::duration<double, std::milli>(t2 - t1).count());
        }
    }
    medianaPequena = kv::bench::mediana(tPequena);
    medianaGrande = kv::bench::mediana(tGrande);
    state.counters["ms_1000"] = medianaPequena;
    state.counters["ms_1000000"] = medianaGrande;
    state.counters["ratio"] = medianaPequena > 0 ? medianaGrande / medianaPequena : 0;
}

BENCHMARK(BM_BuscaPedidoUmMilhaoContraMil)->Iterations(15)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    return kv::bench::executaBenchmarks(argc, argv, [] {
        if (medianaPequena > 0)
            std::printf("Order search, one keystroke over 1,000,000 orders (%d rows) against 1,000 orders (%d rows): "
                        "%.2f (median %.1f ms against %.1f ms; goal under 2)\n",
                        linhasGrande, linhasPequena, medianaGrande / medianaPequena, medianaGrande, medianaPequena);
    });
}
