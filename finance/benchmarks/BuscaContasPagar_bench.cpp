// The payables search while the user types into the name column: each key
// reopens the list. A company with 300,000 payable instalments against one
// with 3,000, in the same database and run, each searched through the
// company filter. The ratio of the medians per keystroke is printed at the
// end; the goal is under 300 ms a keystroke.
//
// Needs a running cluster and the schema's template: KV_PGHOST, KV_PGPORT and
// KV_TEMPLATE_DB as the test command sets them; a database is created for the
// run and dropped after it.
#include "core/benchmarks/ApoioBench.h"

#include "core/Sessao.h"
#include "finance/payables/TFormCPagBusca.h"
#include "platform/db/TQuery.h"
#include "platform/ui/DBGrids.h"
#include "platform/ui/StdCtrls.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <vector>

namespace {

struct Fixture {
    kv::bench::BancoBench banco{QStringLiteral("kv_busca_pagar_bench"), qEnvironmentVariable("KV_TEMPLATE_DB")};

    Fixture()
    {
        CodigoUsuario = 1;
        // 1,000 suppliers, one in ten named "ALFA ..."; company 1 with 100,000
        // titles of three instalments, company 2 with 1,000.
        banco.db.Execute(QStringLiteral(
            "insert into par (parcod, pardes, parfan) select g, case when g % 10 = 0 then 'ALFA COMERCIO ' else "
            "'FORNECEDOR ' end || g, 'F' || g from generate_series(1, 1000) g;"
            "insert into cpr (cprempparcod, cprcod, cprtipo, cprparcod, cprdocnum, cprdocserie, cprdemi, cprdlan, "
            "cprvt, cprsta, cpr_notafiscal) select case when g <= 100000 then 1 else 2 end, g, 'CPO', 1 + g % 1000, g, "
            "'1', now() - (g % 400) * interval '1 day', now() - (g % 400) * interval '1 day', 300, case when g % 7 = "
            "0 then 'P' else 'A' end, g::text from generate_series(1, 101000) g;"
            "insert into cprpg (cprpgcprempparcod, cprpgcprcod, cprpgcod, cprpgdvenc, cprpgv, cprpgtccod, cprpgsta, "
            "cprpgparc) select cprempparcod, cprcod, n, current_date + n * 30, 100, 1, 'E', n || ' / 3' from cpr, "
            "generate_series(1, 3) n;"));
        for (const char *t : {"par", "cpr", "cprpg"})
            banco.db.Execute(QStringLiteral("vacuum analyze ") + QLatin1String(t));
    }
};

Fixture &fixture()
{
    static Fixture f;
    return f;
}

// The median time of each key of "ALFA 7" typed into the name column.
double digita(int empresa)
{
    fixture();
    TFormCPagBusca form;
    form.CheckQData->SetChecked(true);
    form.EditEmp->SetText(QString::number(empresa));
    form.bbSelecionarClick(nullptr);
    for (int i = 0; i < form.DBGridB->ColumnCount(); ++i)
        if (form.DBGridB->Columns(i)->FieldName() == QLatin1String("razao"))
            form.DBGridB->SetSelectedIndex(i);
    std::vector<double> teclas;
    for (const QChar k : QStringLiteral("ALFA 7")) {
        const auto t0 = std::chrono::steady_clock::now();
        form.TeclaBusca(k);
        teclas.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
    }
    if (form.QueryLoc.IsEmpty())
        std::fprintf(stderr, "company %d found nothing\n", empresa);
    return kv::bench::mediana(teclas);
}

double mediaGrande = 0, mediaPequena = 0;

void BM_BuscaContasPagarPorTecla(benchmark::State &state)
{
    std::vector<double> grande, pequena;
    for (auto _ : state) {
        pequena.push_back(digita(2));
        grande.push_back(digita(1));
    }
    mediaGrande = kv::bench::mediana(grande);
    mediaPequena = kv::bench::mediana(pequena);
    state.counters["ms_300000"] = mediaGrande;
    state.counters["ms_3000"] = mediaPequena;
    state.counters["ratio"] = mediaPequena > 0 ? mediaGrande / mediaPequena : 0;
}

BENCHMARK(BM_BuscaContasPagarPorTecla)->Iterations(3)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    return kv::bench::executaBenchmarks(argc, argv, [] {
        if (mediaPequena > 0)
            std::printf("Payables search, a keystroke over 300,000 instalments against 3,000: %.2f (median %.0f ms "
                        "against %.0f ms; goal under 300 ms)\n",
                        mediaGrande / mediaPequena, mediaGrande, mediaPequena);
    });
}
