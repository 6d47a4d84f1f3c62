// The purchase suggestion list of one supplier's 500 products: over 20,000
// products and 2 million invoice items against over 2,000 products and
// 200,000 items, in the same run. The same supplier's products and the same
// five months of sales per product in both; only the rest of the company
// grows tenfold. The ratio of the medians and the larger list's time (the
// goal is under 2 seconds) are printed at the end.
//
// Needs a running cluster and the schema's template: KV_PGHOST, KV_PGPORT and
// KV_TEMPLATE_DB as the test command sets them; a database is created for
// each size and dropped after it.
#include "core/benchmarks/ApoioBench.h"

#include "core/Sessao.h"
#include "platform/db/TQuery.h"
#include "purchasing/orders/SugestaoCompra.h"
#include "registers/RotinasCadastros.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

constexpr int ProdutosFornecedor = 500;
constexpr int ItensPorNota = 10;

// Company 1, supplier 20 with the products 1 to 500, the others spread over
// nine suppliers; one sale invoice a day and a tenth of them in the last 150
// days, ten distinct products each.
struct Base {
    kv::bench::BancoBench banco;
    int produtos;

    Base(const char *nome, int produtos_, int itens)
        : banco(QString::fromLatin1(nome), qEnvironmentVariable("KV_TEMPLATE_DB")), produtos(produtos_)
    {
        CodigoEmpresa = 1;
        const int notas = itens / ItensPorNota;
        banco.db.Execute(QStringLiteral(R"(
insert into par (parcod, pardes, parsit) select g, 'PARCEIRO ' || g, 'A' from generate_series(1, 60) g;
insert into emp (empparcod) values (1);
insert into forn (forparcod, forpze, formargsegest) select g, 10, 5 from generate_series(20, 29) g;
insert into opnf (opnfcod, opnfdes, opnfesp, opnfnat, opnftopnfcod, opnfsta, opnf_conta_id)
  values (40, 'VENDA', 'NF', 'S', 'VE', 'GC', 1);
insert into pro (procod, prodes) select g, 'PRODUTO ' || lpad(g::text, 6, '0') from generate_series(1, %1) g;
insert into uve (uvecod, uveprocod, uvetipo, uvedes, uveun, uvemult)
  select 1000000 + g, g, 'P', 'CAIXA', 'CX', 1 from generate_series(1, %1) g;
insert into est (estprocod, estempparcod, estqtde) select g, 1, g % 50 from generate_series(1, %1) g;
insert into fpe (fpeempparcod, fpeprocod, fpeforparcod, fpemult, fpetipo)
  select 1, g, case when g <= %3 then 20 else 21 + g % 9 end, 6, 'P' from generate_series(1, %1) g;
insert into nf (nfcod, nfempparcod, nfparcod, nfnum, nfserie, nfsta, nfopnfcod, nfdtemi)
  select g, 1, 50, g, '1', 'SA', 40, now() - (g % 150) * interval '1 day' from generate_series(1, %2) g;
insert into nfi (nfinfcod, nfiprocod, nfiuvecod, nfiqtde, nfiuvemult)
  select n, p, 1000000 + p, 1 + (n + k) % 5, 1
    from (select n, k, 1 + ((n * 7919 + k * 104729) % %1) as p
            from generate_series(1, %2) n, generate_series(1, %4) k) s;
analyze;
select teste_estoque_inseridos(); commit; select teste_estoque_inseridos_sem_movimentos();
)")
                             .arg(produtos)
                             .arg(notas)
                             .arg(ProdutosFornecedor)
                             .arg(ItensPorNota));
    }
    double lista()
    {
        kv::FiltroSugestao f;
        f.empresa = 1;
        f.fornecedor = 20;
        const kv::ConsultaSugestao c = kv::SQLSugestaoCompra(f);
        TQuery q;
        q.SetDatabase(&banco.db);
        const auto t0 = std::chrono::steady_clock::now();
        kv::AbreComValores(q, c.sql, c.valores);
        const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
        if (q.RecordCount() != ProdutosFornecedor)
            std::fprintf(stderr, "the list has %d products, not %d\n", q.RecordCount(), ProdutosFornecedor);
        return ms;
    }
};

double mediaPequena = 0, mediaGrande = 0;

double mede(const char *nome, int produtos, int itens)
{
    Base base(nome, produtos, itens);
    std::vector<double> t;
    for (int i = 0; i < 5; ++i)
        t.push_back(base.lista());
    return kv::bench::mediana(t);
}

void BM_SugestaoGrandeContraPequena(benchmark::State &state)
{
    for (auto _ : state) {
        mediaPequena = mede("kv_sugestao_p", 2000, 200000);
        mediaGrande = mede("kv_sugestao_g", 20000, 2000000);
    }
    state.counters["ms_pequena"] = mediaPequena;
    state.counters["ms_grande"] = mediaGrande;
    state.counters["ratio"] = mediaPequena > 0 ? mediaGrande / mediaPequena : 0;
}

BENCHMARK(BM_SugestaoGrandeContraPequena)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    return kv::bench::executaBenchmarks(argc, argv, [] {
        if (mediaPequena > 0)
            std::printf("The suggestion list of one supplier over 20,000 products and 2,000,000 invoice items "
                        "against 2,000 products and 200,000 items: %.2f (median %.0f ms against %.0f ms; goal "
                        "under 2000 ms)\n",
                        mediaGrande / mediaPequena, mediaGrande, mediaPequena);
    });
}
