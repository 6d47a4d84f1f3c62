// The open-documents list of the write-off screen with the interest
// suggestion (the server's interest routine run for every row): a company
// with 10,000 open receivables against one with 100, in the same database
// and run. The ratio of the medians is printed at the end; the list of the
// small company must not pay for the large one's rows.
//
// Needs a running cluster and the schema's template: KV_PGHOST, KV_PGPORT and
// KV_TEMPLATE_DB as the test command sets them; a database is created for the
// run and dropped after it.
#include "core/benchmarks/ApoioBench.h"

#include "core/Sessao.h"
#include "finance/receivables/TFormBaiRC.h"
#include "platform/ui/StdCtrls.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <vector>

namespace {

struct Fixture {
    kv::bench::BancoBench banco{QStringLiteral("kv_abertos_bench"), qEnvironmentVariable("KV_TEMPLATE_DB")};

    Fixture()
    {
        CodigoUsuario = 1;
        // Company 1 with 10,000 open documents, company 2 with 100, both late
        // so that every row gets interest and a fine.
        banco.db.Execute(QStringLiteral(
            "insert into par (parcod, pardes) values (1, 'GRANDE'), (2, 'PEQUENA'), (50, 'CLIENTE');"
            "insert into conf (confempparcod, conf_sug_valor_juros, conf_tx_juros, conf_mora) values "
            "(1, 'S', 3, 2), (2, 'S', 3, 2) on conflict (confempparcod) do update set conf_sug_valor_juros = 'S', "
            "conf_tx_juros = 3, conf_mora = 2;"
            "insert into tc (tccod, tcdes, tctdoc, tclancx) values (1, 'DINHEIRO', 'DH', 'S');"
            "insert into grupo_conta (gc_id, gc_descricao, gc_codigo) values (1, 'OPERACIONAL', '1');"
            "insert into conta (conta_id, conta_descricao, conta_codigo, conta_gc_id, conta_tipo) values "
            "(1, 'VENDAS', '1.1', 1, 'R');"
            "insert into doc (docempparcod, doccod, doctipo, docsta, docdsta, docdlan, docdvenc, docv, doctccod, "
            "docnum, docdevparcod, doc_conta_id, doc_notafiscal, docprovisionado) select case when g <= 10000 then 1 "
            "else 2 end, g, 'CRC', 'LA', now(), current_date - 60, current_date - 30 - g % 20, 100 + g % 97, 1, "
            "'NF' || g, 50, 1, g::text, 'N' from generate_series(1, 10100) g;"));
        banco.db.Execute(QStringLiteral("vacuum analyze doc"));
    }
};

Fixture &fixture()
{
    static Fixture f;
    return f;
}

double lista(int empresa, int esperadas)
{
    fixture();
    CodigoEmpresa = empresa;
    TFormBaiRC form;
    form.Show();
    form.CheckQData->SetChecked(true);
    const auto t0 = std::chrono::steady_clock::now();
    form.SelecionarAbertos();
    const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
    if (form.QueryDoc.RecordCount() != esperadas)
        std::fprintf(stderr, "company %d listed %d documents, not %d\n", empresa, form.QueryDoc.RecordCount(),
                     esperadas);
    return ms;
}

double mediaGrande = 0, mediaPequena = 0;

void BM_ListaAbertosGrandeContraPequena(benchmark::State &state)
{
    std::vector<double> grande, pequena;
    for (auto _ : state) {
        pequena.push_back(lista(2, 100));
        grande.push_back(lista(1, 10000));
    }
    mediaGrande = kv::bench::mediana(grande);
    mediaPequena = kv::bench::mediana(pequena);
    state.counters["ms_10000"] = mediaGrande;
    state.counters["ms_100"] = mediaPequena;
    state.counters["ratio"] = mediaPequena > 0 ? mediaGrande / mediaPequena : 0;
}

BENCHMARK(BM_ListaAbertosGrandeContraPequena)->Iterations(5)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    return kv::bench::executaBenchmarks(argc, argv, [] {
        if (mediaPequena > 0)
            std::printf("Open-documents list with interest, 10,000 documents against 100: %.2f (median %.0f ms "
                        "against %.0f ms)\n",
                        mediaGrande / mediaPequena, mediaGrande, mediaPequena);
    });
}
