// The two cash-flow statements (the days of the current month, the months of
// the current year), as the screen opens them, over a year of a million
// cash-flow lines against the same shape with 10,000, in the same run. The
// ratio printed is the large base's time over the small one's, per
// statement; the goal is each statement within 2 s on the large base.
//
// Needs a running cluster and the schema's template: KV_PGHOST, KV_PGPORT and
// KV_TEMPLATE_DB as the test command sets them; the databases are created for
// the run and dropped after it.
#include "core/benchmarks/ApoioBench.h"

#include "finance/payables/FluxoCaixa.h"
#include "platform/db/TQuery.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>

namespace {

constexpr int Caixas = 5;
constexpr int Contas = 20;

// `linhas` cash-flow lines spread evenly over the server's current year:
// three in five settled movements of five registers (credits and debits),
// the rest open receivables and payables (the receivables due before today
// are overdue), on twenty accounts shown in the cash flow; and the same
// number of movements of the year before, which make the opening balances.
struct BaseFluxo {
    kv::bench::BancoBench banco;

    BaseFluxo(const QString &nome, int linhas)
        : banco(nome, qEnvironmentVariable("KV_TEMPLATE_DB"))
    {
        const int movimentos = linhas * 3 / 5;
        banco.db.Execute(QStringLiteral(R"(
insert into par (parcod, pardes) values (10, 'MATRIZ'), (102, 'CLIENTE');
insert into grupo_conta (gc_id, gc_descricao, gc_codigo) values (1, 'OPERACIONAL', '1');
insert into conta (conta_id, conta_descricao, conta_codigo, conta_gc_id, conta_tipo, contaapresentafluxocaixa)
  select g, 'CONTA ' || lpad(g::text, 2, '0'), g::text, 1, case when g % 2 = 0 then 'D' else 'R' end, 'S'
    from generate_series(1, %1) g;
insert into cx (cxempparcod, cxcod, cxdes, cxtipo, cxsta)
  select 10, g, 'CAIXA ' || g, 'CAIXA', 'A' from generate_series(1, %2) g;
-- History loaded in bulk: the closed-day rule of each posting is held off.
alter table cxmv disable trigger cxmv_dia_fechado;
insert into cxmv (cxmvempparcod, cxmvcod, cxmvtcxmvcod, cxmvnumdoc, cxmvsta, cxmvtipo, cxmvcxcod, cxmvdlanc, cxmvv,
                  cxmv_conta_id, cxmv_d_conc)
  select 10, g, 1, 'DOC ' || g, 'B', case when g % 2 = 0 then 'D' else 'C' end, 1 + g % %2, d, 10 + g % 50,
         case when g % 2 = 0 then 2 else 1 end + 2 * (g % (%1 / 2)), d
    from (select g, date_trunc('year', now())::date - 365 + ((g - 1)::bigint * 365 / %3)::int as d
            from generate_series(1, 2 * %3) g) s;
alter table cxmv enable trigger cxmv_dia_fechado;
insert into doc (docempparcod, doccod, doctipo, docsta, docdvenc, docv, docdevparcod, doc_conta_id)
  select 10, g, case when g % 2 = 0 then 'CP' else 'CR' end, 'AB',
         date_trunc('year', now())::date + ((g - 1)::bigint * 365 / %4)::int, 20 + g % 30, 102,
         case when g % 2 = 0 then 2 else 1 end + 2 * (g % (%1 / 2))
    from generate_series(1, %4) g;
)")
                             .arg(Contas)
                             .arg(Caixas)
                             .arg(movimentos)
                             .arg(linhas - movimentos));
        for (const char *tabela : {"cxmv", "doc", "conta", "cx"})
            banco.db.Execute(QStringLiteral("vacuum analyze ") + QString::fromLatin1(tabela));
    }
};

struct Bases {
    BaseFluxo pequena{QStringLiteral("kv_fluxo_p"), 10000};
    BaseFluxo grande{QStringLiteral("kv_fluxo_g"), 1000000};
};
std::unique_ptr<Bases> bases;

Bases &basesDoRun()
{
    if (!bases)
        bases = std::make_unique<Bases>();
    return *bases;
}

// The statement opened as the screen opens it; its rows.
int abre(TDatabase &db, kv::PeriodoFluxo periodo)
{
    TQuery q;
    q.SetDatabase(&db);
    q.SQL.SetText(kv::SqlFluxoCaixa(periodo));
    q.Open();
    return q.RecordCount();
}

struct Medida {
    double pequena = 0, grande = 0;
    int linhasPequena = 0, linhasGrande = 0;
};
Medida medidas[2];

void mede(benchmark::State &state, kv::PeriodoFluxo periodo)
{
    Bases &b = basesDoRun();
    Medida &m = medidas[periodo == kv::PeriodoFluxo::Diario ? 0 : 1];
    const kv::bench::Turnos t = kv::bench::medeEmTurnos(
        state, [&] { m.linhasPequena = abre(b.pequena.banco.db, periodo); },
        [&] { m.linhasGrande = abre(b.grande.banco.db, periodo); });
    m.pequena = t.primeiro;
    m.grande = t.segundo;
    state.counters["ms_10k"] = m.pequena;
    state.counters["ms_1M"] = m.grande;
    state.counters["ratio"] = m.pequena > 0 ? m.grande / m.pequena : 0;
    state.counters["rows_10k"] = m.linhasPequena;
    state.counters["rows_1M"] = m.linhasGrande;
}

void BM_FluxoDiarioUmMilhaoContraDezMil(benchmark::State &state)
{
    mede(state, kv::PeriodoFluxo::Diario);
}

void BM_FluxoMensalUmMilhaoContraDezMil(benchmark::State &state)
{
    mede(state, kv::PeriodoFluxo::Mensal);
}

BENCHMARK(BM_FluxoDiarioUmMilhaoContraDezMil)->Iterations(5)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FluxoMensalUmMilhaoContraDezMil)->Iterations(5)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    return kv::bench::executaBenchmarks(argc, argv, [] {
        bases.reset();
        const char *nomes[] = {"Cash flow by day of the month", "Cash flow by month of the year"};
        for (int i = 0; i < 2; ++i)
            if (medidas[i].pequena > 0)
                std::printf("%s on 1,000,000 cash-flow lines against 10,000: %.2f (median %.0f ms against %.0f ms, "
                            "%d and %d rows; goal: within 2000 ms)\n",
                            nomes[i], medidas[i].grande / medidas[i].pequena, medidas[i].grande, medidas[i].pequena,
                            medidas[i].linhasGrande, medidas[i].linhasPequena);
    });
}
