// Collecting a finished PayGo Web transaction's data: every named
// information identifier is asked of the library once. Measured against the
// library stand-in holding a value for every one of them, over the same call
// against the stand-in holding none (the cost of the asking alone).

#include "core/benchmarks/ApoioBench.h"
#include "counter/tef/RURoTEFPayGoWebComum.h"
#include "counter/tef/TRURoTEFPGWebAPI.h"
#include "counter/tef/tests/PGWebFalsa.h"

#include <QFileInfo>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

// Each sample is the mean of this many calls.
constexpr int Voltas = 200;

// Kept global so the hook in main can print the last run's medians.
double mediaNenhum = 0, mediaTodos = 0;

double coleta(TRURoTEFPGWebAPI &api)
{
    const auto t0 = std::chrono::steady_clock::now();
    for (int i = 0; i < Voltas; ++i)
        api.ObterDadosDaTransacao();
    // The elapsed time in microseconds divided by Voltas gives microseconds per call.
    return std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - t0).count() / Voltas;
}

void BM_ObterDadosContraNenhum(benchmark::State &state)
{
    QTemporaryDir pasta;
    kv::test::PGWebFalsa falsa(QStringLiteral(KV_PGWEB_FALSA));
    TRURoTEFPGWebAPI api;
    // The API loads its library from the folder that holds KV_PGWEB_FALSA.
    api.PastaBiblioteca = QFileInfo(QStringLiteral(KV_PGWEB_FALSA)).path();
    api.DiretorioTrabalho = pasta.path();
    // These handlers return at once, so no interactive step stops the loop.
    api.OnExibeMenu = [](const QString &, const QStringList &, int &, bool &) {};
    api.OnObtemCampo = [](const TRURoTEFPGWebAPIDefinicaoCampo &, QString &, bool &, bool &c) { c = true; };
    api.OnExibeMensagem = [](const QString &, TRURoTEFPGWebAPITerminalMensagem, int) {};
    api.OnAguardaPinPad = [](TRURoTEFPGWebAPIOperacaoPinPad, bool &) {};
    api.Inicializar();

    std::vector<double> nenhum, todos;
    for (auto _ : state) {
        // Cleared on each pass, so the first sample always runs with no values set.
        falsa.Limpa();
        nenhum.push_back(coleta(api));
        for (const uint16_t id : kv::tef::IdentificadoresPayGoWeb())
            if (id != PWINFO_IDLEPROCTIME)
                falsa.Info(id, "VALOR DE TESTE\r\nCOM DUAS LINHAS");
        todos.push_back(coleta(api));
    }
    mediaNenhum = kv::bench::mediana(nenhum);
    mediaTodos = kv::bench::mediana(todos);
    state.counters["us_nenhum"] = mediaNenhum;
    state.counters["us_todos"] = mediaTodos;
    // The ratio is 0 when the no-value median is 0, so nothing is divided by zero.
    state.counters["ratio"] = mediaNenhum > 0 ? mediaTodos / mediaNenhum : 0;
}

// Five iterations give five samples for each median.
BENCHMARK(BM_ObterDadosContraNenhum)->Iterations(5)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    return kv::bench::executaBenchmarks(argc, argv, [] {
        // Prints only when a no-value median was recorded.
        if (mediaNenhum > 0)
            std::printf("Collecting a transaction's data with a value for every identifier against none: %.2f "
                        "(%.0f us against %.0f us)\n",
                        mediaTodos / mediaNenhum, mediaTodos, mediaNenhum);
    });
}
