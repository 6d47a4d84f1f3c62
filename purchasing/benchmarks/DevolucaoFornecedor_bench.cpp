// The spread of a loading map over a year of a supplier's entries: a map of
// 2,000 products against one of 200, over the same database (2,000 products,
// 250 entry invoices of 40 lines each, every product in five of them, a
// tenth of the lines already partly returned). The ratio of the medians is
// printed at the end; it is expected near 10, the spread costing the same
// per product whatever the map's size.
//
// Needs a running cluster and the schema's template: KV_PGHOST, KV_PGPORT and
// KV_TEMPLATE_DB as the test command sets them.
#include "core/benchmarks/ApoioBench.h"

#include "core/Sessao.h"
#include "purchasing/returns/DevolucaoFornecedor.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

// Both the size of the large map and the number of products the script inserts, through its `%1`
// placeholders. In the entry lines, product 1 + ((n - 1) * 40 + k) % Produtos gives 250 × 40 =
// 10,000 lines over 2,000 products. For example, n = 1, k = 0 gives product 1, and n = 51, k = 0
// gives (2000 % 2000) + 1 = 1 again, so each product falls in five invoices.
constexpr int Produtos = 2000;

// Created by preparaBanco when the benchmark starts and released by banco.reset() once the timings
// are taken, so it lives only across the measured spreads.
std::unique_ptr<kv::bench::BancoBench> banco;
// Written by the benchmark and read by main's report; they stay 0 when the benchmark did not run,
// which is what the report's `msPequeno > 0` test relies on.
double msPequeno = 0, msGrande = 0;

void preparaBanco()
{
    // The company, supplier and operation codes inserted below (1, 20 and the return operation 50)
    // are the ones espalha passes to DistribuiDevolucao.
    banco = std::make_unique<kv::bench::BancoBench>(QStringLiteral("kv_devforn"), qEnvironmentVariable("KV_TEMPLATE_DB"));
    CodigoEmpresa = 1;
    // Entry g is dated 365 - g days back, so invoices 1 to 250 fall from 364 to 115 days ago. The
    // returns are notes 1001, 1011, … 1241, each pointing at invoice g and taking 3 of the 10 on
    // each of that invoice's 40 lines: 25 × 40 = 1,000 of the 10,000 lines, the tenth the header
    // speaks of.
    banco->db.Execute(QStringLiteral(R"(
insert into mun (muncod, mundes, munufsigla) values (1, 'SAO PAULO', 'SP');
insert into par (parcod, pardes, parsit, parmuncod) values (1, 'EMPRESA', 'A', 1), (20, 'FORNECEDOR', 'A', 1);
insert into emp (empparcod, empregtribcod) values (1, 1);
insert into forn (forparcod) values (20);
insert into regtrib (regtribcod, regtribdes) values (1, 'LUCRO REAL') on conflict do nothing;
insert into cstpiscofins (cstpiscofins_cod, cstpiscofins_regtribcod, cstpiscofins_descricao, cstpiscofins_nat,
                          cstpiscofins_cstdevol) values ('50', 1, 'CREDITO', 'E', '98');
insert into opnf (opnfcod, opnfdes, opnfesp, opnfnat, opnftopnfcod, opnfsta, opnf_conta_id, opnfcfopcode, opnfcfopcodi)
  values (1, 'COMPRA', 'NF', 'E', 'CO', 'G', 1, null, null), (50, 'DEVOLUCAO', 'NF', 'S', 'DF', 'G', 1, 5202, 6202);
insert into pro (procod, prodes, proref) select g, 'PRODUTO ' || g, 'R' || g from generate_series(1, %1) g;
insert into uve (uvecod, uveprocod, uvetipo, uvedes, uveun, uvemult)
  select 1000000 + g, g, 'P', 'CAIXA', 'CX', 6 from generate_series(1, %1) g;
insert into est (estprocod, estempparcod, estqtde) select g, 1, 1000 from generate_series(1, %1) g;
insert into fpe (fpeempparcod, fpeprocod, fpeforparcod, fpemult, fpecodproforn)
  select 1, g, 20, 6, g::text from generate_series(1, %1) g;
insert into nf (nfcod, nfempparcod, nfparcod, nfnum, nfserie, nfsta, nfopnfcod, nfdtemi)
  select g, 1, 20, g, '1', 'SA', 1, now() - (365 - g) * interval '1 day' from generate_series(1, 250) g;
insert into nfi (nfinfcod, nfinfempparcod, nfinfparcod, nfiprocod, nfiuvecod, nfiuvedes, nfiuveun, nfiuvemult, nfiqtde,
                 nfivl, nfibcicms, nfivlicms, nficfopcod, nficstpiscofinscod, nficstcod)
  select n, 1, 20, p, 1000000 + p, 'CAIXA', 'CX', 6, 10, 100, 100, 18, 1102, '50', '000'
    from (select n, 1 + ((n - 1) * 40 + k) % %1 as p from generate_series(1, 250) n, generate_series(0, 39) k) s;
insert into nf (nfcod, nfempparcod, nfparcod, nfnum, nfserie, nfsta, nfopnfcod, nfdevolnfcod, nfdtemi)
  select 1000 + g, 1, 20, 1000 + g, '9', 'FT', 50, g, now() from generate_series(1, 250, 10) g;
insert into nfi (nfinfcod, nfiprocod, nfiuvecod, nfiqtde)
  select 1000 + nfinfcod, nfiprocod, nfiuvecod, 3 from nfi where nfinfcod % 10 = 1 and nfinfcod <= 250;
analyze;
select teste_estoque_inseridos(); commit; select teste_estoque_inseridos_sem_movimentos();
)")
                          .arg(Produtos));
}

double espalha(int produtos)
{
    // The map is built before t0, so only DistribuiDevolucao is timed.
    QList<kv::ItemCarregamento> mapa;
    for (int p = 1; p <= produtos; ++p) {
        kv::ItemCarregamento i;
        i.produto = p;
        i.qtde = kv::Decimal(15);  // one entry and a half
        mapa << i;
    }
    const auto t0 = std::chrono::steady_clock::now();
    const kv::DistribuicaoDevolucao d = kv::DistribuiDevolucao(mapa, 1, 20, 50);
    const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
    // A short or warned result is only reported on stderr; its time is still returned and counted
    // in the median.
    if (d.linhas.size() < produtos || !d.avisos.isEmpty())
        std::fprintf(stderr, "the spread gave %lld lines and %lld warnings for %d products\n",
                     static_cast<long long>(d.linhas.size()), static_cast<long long>(d.avisos.size()), produtos);
    return ms;
}

// Three spreads over the same database with their median, so one slow run does not move the
// result.
double mediana(int produtos)
{
    std::vector<double> t;
    for (int i = 0; i < 3; ++i)
        t.push_back(espalha(produtos));
    return kv::bench::mediana(t);
}

void BM_EspalhaMapaGrandeContraPequeno(benchmark::State &state)
{
    // Runs outside the timed loop, so building and analysing the database never enters the
    // counters.
    preparaBanco();
    for (auto _ : state) {
        // The small map goes first, so any first-use cost lands on the 200-product median.
        msPequeno = mediana(200);
        msGrande = mediana(Produtos);
    }
    state.counters["ms_200"] = msPequeno;
    state.counters["ms_2000"] = msGrande;
    // Guarded so a zero small median gives a ratio of 0 rather than a division by zero.
    state.counters["ratio"] = msPequeno > 0 ? msGrande / msPequeno : 0;
    banco.reset();
}

// The body runs once; the figures that matter are the counters, not the benchmark's own time.
BENCHMARK(BM_EspalhaMapaGrandeContraPequeno)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    // The callback prints only when the benchmark filled msPequeno, so a filtered-out run prints
    // nothing.
    return kv::bench::executaBenchmarks(argc, argv, [] {
        if (msPequeno > 0)
            std::printf("The spread of a 2,000-product loading map over a year of a supplier's entries against a "
                        "200-product map: %.2f (median %.0f ms against %.0f ms; expected near 10)\n",
                        msGrande / msPequeno, msGrande, msPequeno);
    });
}
