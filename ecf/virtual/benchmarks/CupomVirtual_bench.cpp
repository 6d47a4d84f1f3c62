// A coupon sold on the software printer with its state file: the time per
// item of a 999-item coupon over that of a 10-item coupon in the same run.
// Every item rewrites the whole state, so the per-item time grows with the
// coupon; the figure shows how much.

#include "core/PastaPrograma.h"
#include "ecf/virtual/TRURoECFVirtual.h"
#include "tests/support/RazaoBenchmark.h"

#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

void CupomVirtual(benchmark::State &state)
{
    const int itens = int(state.range(0));
    QTemporaryDir pasta;
    kv::DefinePastaPrograma(pasta.path() + QLatin1Char('/'));
    for (auto _ : state) {
        state.PauseTiming();
        QFile::remove(pasta.path() + QStringLiteral("/ruroecf001.ini"));
        TRURoECFVirtual componente;
        TRURoECFVirtualClass &d = *componente.ECFVirtualClass();
        d.Ativar();
        d.AbreCupom();
        state.ResumeTiming();
        for (int i = 1; i <= itens; ++i)
            d.VendeItem(QString::number(i), QStringLiteral("PRODUTO"), QStringLiteral("F1"), kv::Decimal(1),
                        kv::Decimal(1), kv::Decimal(), QStringLiteral("UN"), QString(), QString(), 0);
    }
    kv::DefinePastaPrograma(QString());
}
BENCHMARK(CupomVirtual)->Arg(10)->Arg(999)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

} // namespace

int main(int argc, char **argv)
{
    kv::test::RazaoBenchmark razao("10", "999",
                                   "coupon of 999 items: %.1f ms, %.1f times the 10-item coupon (%.2f ms); "
                                   "a cost per item that does not grow gives 99.9\n");
    return kv::test::RodaComRazao(argc, argv, razao);
}
