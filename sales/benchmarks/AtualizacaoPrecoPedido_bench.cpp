// The re-pricing of open orders: 2,000 orders of 30 items each priced again
// in one run, against 200 of the same orders in the same run. The ratio of
// the two times is printed at the end (10 means the time grows with the
// number of items alone).
//
// The orders are telemarketing orders of one customer with a book, a plan
// and a column price for each of the 30 products; every item was served.
//
// Needs a running cluster and the schema's template: KV_PGHOST, KV_PGPORT and
// KV_TEMPLATE_DB as the test command sets them; a database is created for the
// run and dropped after it.
#include "core/benchmarks/ApoioBench.h"

#include "core/Sessao.h"
#include "core/TControleTransacao.h"
#include "sales/orders/AtualizacaoPrecoPedido.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>

namespace {

constexpr int Pedidos = 2000;
constexpr int PedidosBase = 200;
constexpr int Itens = 30;

struct Fixture {
    kv::bench::BancoBench banco{QStringLiteral("kv_repreco_bench"), qEnvironmentVariable("KV_TEMPLATE_DB")};

    Fixture()
    {
        CodigoEmpresa = 1;
        TControleTransacao::DefineDatabase(&banco.db);
        banco.db.Execute(
            QStringLiteral(
                "insert into par (parcod, pardes) values (1, 'MATRIZ'), (50, 'CLIENTE'), (60, 'VENDEDOR');"
                "insert into cli (cliparcod, clicontricms, clilpcod) values (50, 'S', 5);"
                "insert into rca (rcaparcod) values (60);"
                "insert into clp (clpcod, clpdes) values (1, 'A VISTA');"
                "insert into lp (lpcod, lpdes, lpempparcod) values (5, 'LIVRO', 1);"
                "insert into plpg (plpgcod, plpgdes, plpgcol) values (7, 'A VISTA', 1);"
                "insert into tc (tccod, tcdes) values (1, 'BOLETO');"
                "insert into pro (procod, prodes) select g, 'PRODUTO ' || g from generate_series(1, %2) g;"
                "insert into uve (uvecod, uveestprocod, uveestempparcod, uvessegcod, uvemult) "
                "select g, g, 1, 100 + g, 1 from generate_series(1, %2) g;"
                "insert into tabelas_preco (tp_lp_codigo, tp_pro_codigo, tp_disp) "
                "select 5, g, 'S' from generate_series(1, %2) g;"
                "insert into tp_tl (tp_cl_lpcod, tp_cl_procod, tp_cl_ssegcod, tp_cl_1) "
                "select 5, g, 100 + g, g from generate_series(1, %2) g;"
                "insert into pv (pvempparcod, pvcod, pvsta, pvca, pvcliparcod, pvppcod, pvparcod, pvtccod, pvdlanc) "
                "select 1, p, 'AA', 'TA', 50, 7, 60, 1, now() from generate_series(1, %1) p;"
                "insert into pvi (pvipvempparcod, pvipvcod, pviseq, pviprocod, pviuvessegcod, pviqtdeate, pvivv) "
                "select 1, p, g, g, 100 + g, 2, 1 from generate_series(1, %1) p, generate_series(1, %2) g;")
                .arg(Pedidos)
                .arg(Itens));
        for (const char *tabela : {"pv", "pvi", "pro", "uve", "tp_tl", "tabelas_preco"})
            banco.db.Execute(QStringLiteral("vacuum analyze ") + QString::fromLatin1(tabela));
    }
    ~Fixture() { TControleTransacao::DefineDatabase(nullptr); }
};

Fixture &fixture()
{
    static Fixture f;
    return f;
}

double reprecifica(int pedidos)
{
    QList<int> codigos;
    for (int p = 1; p <= pedidos; ++p)
        codigos << p;
    const auto t0 = std::chrono::steady_clock::now();
    kv::AtualizaPrecosPedidos(codigos, [](const QString &) {});
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
}

double mediaBase = 0, mediaTudo = 0;

void BM_RepricingContraBase(benchmark::State &state)
{
    fixture();
    std::vector<double> tBase, tTudo;
    for (auto _ : state) {
        tBase.push_back(reprecifica(PedidosBase));
        tTudo.push_back(reprecifica(Pedidos));
    }
    mediaBase = kv::bench::mediana(tBase);
    mediaTudo = kv::bench::mediana(tTudo);
    state.counters["ms_200"] = mediaBase;
    state.counters["ms_2000"] = mediaTudo;
    state.counters["ratio"] = mediaBase > 0 ? mediaTudo / mediaBase : 0;
}

BENCHMARK(BM_RepricingContraBase)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    return kv::bench::executaBenchmarks(argc, argv, [] {
        if (mediaBase > 0)
            std::printf("Re-pricing %d open orders of %d items against %d of them: %.2f (%.0f ms against %.0f ms)\n",
                        Pedidos, Itens, PedidosBase, mediaTudo / mediaBase, mediaTudo, mediaBase);
    });
}
