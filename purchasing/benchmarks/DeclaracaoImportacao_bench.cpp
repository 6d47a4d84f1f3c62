// The import declaration reader over a statement of about 20 MiB against
// one of about 1 MiB (the same additions and broker blocks, twenty times as
// many), in the same run. The ratio of the medians is printed at the end;
// near 20 means the reading grows in step with the statement (no work that
// goes back over what was already read).
#include "core/benchmarks/ApoioBench.h"

#include "platform/util/BaseException.h"
#include "purchasing/import/DeclaracaoImportacao.h"
#include "purchasing/tests/ApoioDeclaracaoImportacao.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <vector>

namespace {

constexpr int AdicoesPequena = 700;    // about 1 MiB
constexpr int AdicoesGrande = 14000;   // about 20 MiB, within what the XML layer accepts

// One reading; its time in milliseconds (negative when it was refused).
double le(const QByteArray &xml, int adicoes)
{
    kv::di::TNotaFiscal nota;
    const auto t0 = std::chrono::steady_clock::now();
    try {
        nota.CarregarTexto(xml);
    } catch (const kv::BaseException &e) {
        std::fprintf(stderr, "the statement was refused: %s\n", e.message().toUtf8().constData());
        return -1;
    }
    const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
    if (nota.Adicoes.Count() != adicoes)
        std::fprintf(stderr, "%d additions read of %d\n", nota.Adicoes.Count(), adicoes);
    return ms;
}

double mediaPequena = 0, mediaGrande = 0;
qsizetype bytesPequena = 0, bytesGrande = 0;

void BM_DeclaracaoImportacao20MiBContra1MiB(benchmark::State &state)
{
    for (auto _ : state) {
        const QByteArray pequena = kv::test::DeclaracaoDeAdicoes(AdicoesPequena);
        const QByteArray grande = kv::test::DeclaracaoDeAdicoes(AdicoesGrande);
        bytesPequena = pequena.size();
        bytesGrande = grande.size();
        le(pequena, AdicoesPequena);
        std::vector<double> pequenas, grandes;
        for (int i = 0; i < 3; ++i) {
            pequenas.push_back(le(pequena, AdicoesPequena));
            grandes.push_back(le(grande, AdicoesGrande));
        }
        mediaPequena = kv::bench::mediana(pequenas);
        mediaGrande = kv::bench::mediana(grandes);
    }
    state.counters["ms_1MiB"] = mediaPequena;
    state.counters["ms_20MiB"] = mediaGrande;
    state.counters["ratio"] = mediaPequena > 0 ? mediaGrande / mediaPequena : 0;
}

BENCHMARK(BM_DeclaracaoImportacao20MiBContra1MiB)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    return kv::bench::executaBenchmarks(argc, argv, [] {
        if (mediaPequena > 0)
            std::printf("The import declaration read from a statement of %.1f MiB against one of %.1f MiB: %.2f "
                        "(median %.0f ms against %.0f ms; expected near %.0f)\n",
                        bytesGrande / 1048576.0, bytesPequena / 1048576.0, mediaGrande / mediaPequena, mediaGrande,
                        mediaPequena, double(bytesGrande) / double(bytesPequena));
    });
}
