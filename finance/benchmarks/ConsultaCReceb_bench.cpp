// The receivables consultation's refresh: "Em aberto" for one month, from
// the request to the rows and summary shown, over a company with 500,000
// documents of 20,000 partners against one with 5,000, in the same database
// and run. The medians and their ratio are printed; the goal is the rows
// shown within 2 s.
//
// Needs a running cluster and the schema's template: KV_PGHOST, KV_PGPORT and
// KV_TEMPLATE_DB as the test command sets them; a database is created for the
// run and dropped after it.
#include "core/benchmarks/ApoioBench.h"

#include "core/Sessao.h"
#include "finance/receivables/TFormCReceb.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/StdCtrls.h"

#include <QCoreApplication>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <vector>

namespace {

struct Fixture {
    kv::bench::BancoBench banco{QStringLiteral("kv_consulta_creceb_bench"), qEnvironmentVariable("KV_TEMPLATE_DB")};

    Fixture()
    {
        // Documents due over the 300 days before and after today, a tenth of
        // them open.
        banco.db.Execute(QStringLiteral(
            "insert into mun (muncod, mundes, munufsigla) values (1, 'CIDADE', 'SP');"
            "insert into par (parcod, pardes, parmuncod) select g, 'CLIENTE ' || g, 1 from generate_series(1, 20000) "
            "g;"
            "insert into cli (cliparcod) select g from generate_series(1, 20000) g;"
            "insert into tc (tccod, tcdes, tctdoc, tclancx) values (1, 'BOLETO', 'BO', 'N');"
            "insert into doc (docempparcod, doccod, doctipo, docsta, docdvenc, docdlan, docv, doctccod, docnum, "
            "docdevparcod) select case when g <= 500000 then 1 else 2 end, g, 'CRC', case when g % 10 = 0 then 'LA' "
            "else 'BA' end, current_date + (g % 600 - 300), current_date - g % 300, 100, 1, 'D' || g, g % 20000 + 1 "
            "from generate_series(1, 505000) g;"));
        for (const char *tabela : {"par", "cli", "doc"})
            banco.db.Execute(QStringLiteral("vacuum analyze ") + QLatin1String(tabela));
    }
};

Fixture &fixture()
{
    static Fixture f;
    return f;
}

// Milliseconds from the request to the rows shown.
double atualiza(int empresa)
{
    fixture();
    CodigoEmpresa = empresa;
    TFormCReceb f;
    f.Show();
    f.cbStatus->SetItemIndex(0);
    const auto t0 = std::chrono::steady_clock::now();
    f.Atualizar();
    while (f.Atualizando() || !f.QueryCR.Active())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
}

double mediaGrande = 0, mediaPequena = 0;

void BM_ConsultaCRecebQuinhentosMilContraCincoMil(benchmark::State &state)
{
    std::vector<double> grande, pequena;
    for (auto _ : state) {
        pequena.push_back(atualiza(2));
        grande.push_back(atualiza(1));
    }
    mediaGrande = kv::bench::mediana(grande);
    mediaPequena = kv::bench::mediana(pequena);
    state.counters["ms_500000"] = mediaGrande;
    state.counters["ms_5000"] = mediaPequena;
    state.counters["ratio"] = mediaPequena > 0 ? mediaGrande / mediaPequena : 0;
}

BENCHMARK(BM_ConsultaCRecebQuinhentosMilContraCincoMil)->Iterations(3)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    return kv::bench::executaBenchmarks(argc, argv, [] {
        if (mediaPequena > 0)
            std::printf("Receivables consultation, a month's open documents over 500,000 documents against 5,000: "
                        "%.2f (median %.0f ms against %.0f ms; goal 2000 ms)\n",
                        mediaGrande / mediaPequena, mediaGrande, mediaPequena);
    });
}
