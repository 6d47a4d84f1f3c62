// Saving a counter order of 200 lines in a company that holds 50,000 open
// order lines: the save's transaction (customer locked, credit checked
// again, the stock rows of the order's products locked, every line served
// against stock and the sales restrictions, header and lines written, the
// freight spread by the server, the reservations recounted) and the counter
// loading's transaction. The baseline of the same run is the very statements
// that save sent, recorded once and sent again straight through the data
// layer, with none of the save's own work between them. The ratio of the
// medians is printed at the end.
//
// Needs a running cluster and the schema's template: KV_PGHOST, KV_PGPORT and
// KV_TEMPLATE_DB as the test command sets them; the database is created for
// the run and dropped after it.
#include "sales/benchmarks/ApoioGravacao.h"
#include "tests/support/CargaStatusPedido.h"

#include "sales/counter_order/GravacaoBalcao.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <vector>

namespace {

constexpr int LinhasAbertas = 50000;
constexpr int LinhasPorPedido = 5;
constexpr int Produtos = 200;
constexpr int Pedido = 900001;

// The order and its loading back as they were before a save, the loading's
// code drawn again from the same value: the statements sent again link the
// order to the code the recorded save drew.
void desfaz(TDatabase &db)
{
    db.Execute(QStringLiteral(KV_CARGA_STATUS "update pv set pvsit = 'DIGITANDO', pvsta = 'AA', pvcarcod = null where pvcod = %1; "
                              "delete from car; select setval('car_carcod_seq', 1000, false);")
                   .arg(Pedido));
}

// The counter's save as its screen runs it, then the loading.
void grava()
{
    kv::GravacaoPedido g = kv::bench::BaseGravacao::entrada(Pedido, Produtos);
    g.verificaValorMinimo = false;
    g.marcaBloqueioAutomatico = false;
    g.atendimento.atendidoSoZeraOrcamento = true;
    static const int dono = 0;
    kv::GravaPedido(g, kv::bench::BaseGravacao::passosTela(), &dono);
    kv::CriaCarregamentoBalcao(Pedido, kv::bench::BaseGravacao::Empresa, QStringLiteral("BL"), QStringLiteral("AA"));
}

double medianaSave = 0, medianaCru = 0;
size_t comandos = 0;

void BM_GravaPedidoBalcao200ItensContraCru(benchmark::State &state)
{
    std::vector<double> tSave, tCru;
    {
        kv::bench::BaseGravacao base(QStringLiteral("kv_gravabalcao"), LinhasAbertas / LinhasPorPedido,
                                     LinhasPorPedido, Produtos, "BL");
        base.pedidoEmDigitacao(Pedido, Produtos, "BL");
        base.analisa();
        TDatabase &db = base.banco.db;
        kv::bench::ComandosGravados gravados;
        desfaz(db);
        gravados.grava(db, grava);
        comandos = gravados.quantos();
        for (auto _ : state) {
            desfaz(db);
            const auto t0 = std::chrono::steady_clock::now();
            gravados.reenvia(db);
            const auto t1 = std::chrono::steady_clock::now();
            desfaz(db);
            const auto t2 = std::chrono::steady_clock::now();
            grava();
            const auto t3 = std::chrono::steady_clock::now();
            tCru.push_back(std::chrono::duration<double, std::milli>(t1 - t0).count());
            tSave.push_back(std::chrono::duration<double, std::milli>(t3 - t2).count());
        }
    }
    medianaCru = kv::bench::mediana(tCru);
    medianaSave = kv::bench::mediana(tSave);
    state.counters["ms_save"] = medianaSave;
    state.counters["ms_raw"] = medianaCru;
    state.counters["statements"] = double(comandos);
    state.counters["ratio"] = medianaCru > 0 ? medianaSave / medianaCru : 0;
}

BENCHMARK(BM_GravaPedidoBalcao200ItensContraCru)->Iterations(7)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    return kv::bench::executaBenchmarks(argc, argv, [] {
        if (medianaCru > 0)
            std::printf("Counter order save of 200 lines with 50,000 open order lines in the company, against the %zu "
                        "statements it sent, sent again raw: %.2f (median %.1f ms against %.1f ms)\n",
                        comandos, medianaSave / medianaCru, medianaSave, medianaCru);
    });
}
