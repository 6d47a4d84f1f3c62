// The receivables search, typed key by key in the partner's column: five
// keystrokes ("CASA ") over the instalments of a company with a million of
// them against a company with ten thousand, in the same database and run.
// One partner in a thousand holds the searched text. Each keystroke reopens
// the list; the slowest one and the ratio of the medians are printed.
//
// Needs a running cluster and the schema's template: KV_PGHOST, KV_PGPORT and
// KV_TEMPLATE_DB as the test command sets them; a database is created for the
// run and dropped after it.
#include "core/benchmarks/ApoioBench.h"

#include "core/Sessao.h"
#include "finance/receivables/TFormCRecebBusca.h"
#include "platform/ui/StdCtrls.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

namespace {

struct Fixture {
    kv::bench::BancoBench banco{QStringLiteral("kv_busca_receber_bench"), qEnvironmentVariable("KV_TEMPLATE_DB")};

    Fixture()
    {
        CodigoUsuario = 1;
        // 2,000 partners, every thousandth one a "CASA NOVA"; company 1 with
        // 250,000 titles of four instalments, company 2 with 2,500.
        banco.db.Execute(QStringLiteral(
            "insert into par (parcod, pardes, parfan) select g, case when g % 1000 = 0 then 'CASA NOVA ' else "
            "'LOJA ' end || lpad(g::text, 5, '0'), 'FANTASIA' from generate_series(1, 2000) g;"
            "insert into par (parcod, pardes) values (100001, 'EMPRESA UM'), (100002, 'EMPRESA DOIS');"
            "insert into tc (tccod, tcdes, tctdoc, tclancx) values (1, 'BOLETO', 'BO', 'N');"
            "insert into cpr (cprempparcod, cprcod, cprtipo, cprparcod, cprdocnum, cprdocserie, cprvt, cprdlan, "
            "cpr_notafiscal, cprfunparcod) select case when g <= 250000 then 1 else 2 end, g, 'CRO', g % 2000 + 1, g, "
            "'1', 400, current_date - g % 300, g::text, 1 from generate_series(1, 252500) g;"
            "insert into cprpg (cprpgcprempparcod, cprpgcprcod, cprpgcod, cprpgv, cprpgtccod, cprpgsta, cprpgdvenc, "
            "cprpgparc) select c.cprempparcod, c.cprcod, i, 100, 1, 'E', current_date + 30 * i, i::text from cpr c, "
            "generate_series(1, 4) i;"));
        for (const char *tabela : {"par", "cpr", "cprpg"})
            banco.db.Execute(QStringLiteral("vacuum analyze ") + QLatin1String(tabela));
    }
};

Fixture &fixture()
{
    static Fixture f;
    return f;
}

// The milliseconds of each of the five keystrokes in the partner's column.
std::vector<double> digita(int empresa, int esperadas)
{
    fixture();
    TFormCRecebBusca::ColunaBusca = 9;
    TFormCRecebBusca busca;
    busca.Show();
    busca.CheckQData->SetChecked(true);
    busca.EditEmp->SetText(QString::number(empresa));
    busca.Selecionar();
    std::vector<double> ms;
    for (QChar tecla : QStringLiteral("CASA ")) {
        const auto t0 = std::chrono::steady_clock::now();
        busca.Digita(tecla);
        ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
    }
    if (busca.QueryLoc.RecordCount() != esperadas)
        std::fprintf(stderr, "company %d listed %d instalments, not %d\n", empresa, busca.QueryLoc.RecordCount(),
                     esperadas);
    return ms;
}

double mediaGrande = 0, mediaPequena = 0, piorGrande = 0;

void BM_BuscaReceberMilhaoContraDezMil(benchmark::State &state)
{
    std::vector<double> grande, pequena;
    for (auto _ : state) {
        for (double ms : digita(2, 8))
            pequena.push_back(ms);
        for (double ms : digita(1, 200))
            grande.push_back(ms);
    }
    mediaGrande = kv::bench::mediana(grande);
    mediaPequena = kv::bench::mediana(pequena);
    piorGrande = *std::max_element(grande.begin(), grande.end());
    state.counters["ms_1000000"] = mediaGrande;
    state.counters["ms_10000"] = mediaPequena;
    state.counters["slowest_ms"] = piorGrande;
    state.counters["ratio"] = mediaPequena > 0 ? mediaGrande / mediaPequena : 0;
}

BENCHMARK(BM_BuscaReceberMilhaoContraDezMil)->Iterations(3)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    return kv::bench::executaBenchmarks(argc, argv, [] {
        if (mediaPequena > 0)
            std::printf("Receivables search, a keystroke over 1,000,000 instalments against 10,000: %.2f (median "
                        "%.0f ms against %.0f ms; slowest %.0f ms)\n",
                        mediaGrande / mediaPequena, mediaGrande, mediaPequena, piorGrande);
    });
}
