// Saving an order of 200 lines against saving an order of one line, in the
// same run, in a company that holds 20,000 open orders: the save's
// transaction (customer locked, credit checked again, every line served
// against stock and the sales restrictions, header and lines written, the
// freight spread by the server, the reservations of the order's products
// recounted). The ratio of the medians is printed at the end; what matters is
// that a line costs the same however many orders the company holds.
//
// Needs a running cluster and the schema's template: KV_PGHOST, KV_PGPORT and
// KV_TEMPLATE_DB as the test command sets them; the database is created for
// the run and dropped after it.
#include "sales/benchmarks/ApoioGravacao.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <vector>

namespace {

constexpr int Abertos = 20000;
constexpr int Produtos = 200;
constexpr int PedidoGrande = 900001;
constexpr int PedidoPequeno = 900002;

void grava(int pedido, int linhas)
{
    kv::GravacaoPedido g = kv::bench::BaseGravacao::entrada(pedido, linhas);
    static const int dono = 0;
    kv::GravaPedido(g, kv::bench::BaseGravacao::passosTela(), &dono);
}

double medianaGrande = 0, medianaPequena = 0;

void BM_GravaPedido200ItensContraUm(benchmark::State &state)
{
    std::vector<double> tGrande, tPequeno;
    {
        kv::bench::BaseGravacao base(QStringLiteral("kv_gravapv"), Abertos, 1, Produtos, "TL");
        base.pedidoEmDigitacao(PedidoGrande, Produtos, "TL");
        base.pedidoEmDigitacao(PedidoPequeno, 1, "TL");
        base.analisa();
        for (auto _ : state) {
            const auto t0 = std::chrono::steady_clock::now();
            grava(PedidoPequeno, 1);
            const auto t1 = std::chrono::steady_clock::now();
            grava(PedidoGrande, Produtos);
            const auto t2 = std::chrono::steady_clock::now();
            tPequeno.push_back(std::chrono::duration<double, std::milli>(t1 - t0).count());
            tGrande.push_back(std::chrono::duration<double, std::milli>(t2 - t1).count());
        }
    }
    medianaPequena = kv::bench::mediana(tPequeno);
    medianaGrande = kv::bench::mediana(tGrande);
    state.counters["ms_1"] = medianaPequena;
    state.counters["ms_200"] = medianaGrande;
    state.counters["ratio"] = medianaPequena > 0 ? medianaGrande / medianaPequena : 0;
}

BENCHMARK(BM_GravaPedido200ItensContraUm)->Iterations(9)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    return kv::bench::executaBenchmarks(argc, argv, [] {
        if (medianaPequena > 0)
            std::printf("Order save with 20,000 open orders in the company, 200 lines against 1 line: %.2f (median "
                        "%.1f ms against %.1f ms)\n",
                        medianaGrande / medianaPequena, medianaGrande, medianaPequena);
    });
}
