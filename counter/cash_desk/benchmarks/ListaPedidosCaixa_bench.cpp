// The order list of the counter cash desk opened over 2,000 counter orders
// waiting in separation with 20,000 items, against its two statements (the
// orders and the items) run raw on the same connection in the same run; the
// ratio of the medians is printed.
//
// Needs a running cluster and the schema's template: KV_PGHOST, KV_PGPORT and
// KV_TEMPLATE_DB as the test command sets them; a database is created for the
// run and dropped after it.
#include "core/benchmarks/ApoioBench.h"

#include "core/Sessao.h"
#include "counter/cash_desk/CaixaBalcao.h"

#include <benchmark/benchmark.h>

#include <cstdio>

namespace {

// Seeds company 10 with 500 customers, 100 products and 20,000 orders, each with ten items; only
// the first 2,000 orders have status MP, and the rest FT.
struct Fixture {
    kv::bench::BancoBench banco{QStringLiteral("kv_caixa_balcao_bench"), qEnvironmentVariable("KV_TEMPLATE_DB")};

    Fixture()
    {
        // Matches the company of every seeded order; the same value is written into the raw
        // statements.
        CodigoEmpresa = 10;
        CodigoUsuario = 1;
        banco.db.Execute(QStringLiteral(
            "insert into mun (muncod, mundes, munufsigla) values (1, 'CAMPINAS', 'SP');"
            "insert into loc (loccod, locdes) values (1, 'CENTRO');"
            "insert into par (parcod, pardes, parfan, parmuncod) select 1000 + g, 'CLIENTE ' || g, 'FANTASIA ' || g, 1 "
            "from generate_series(1, 500) g;"
            "insert into par (parcod, pardes) values (10, 'EMPRESA'), (900, 'RCA'), (901, 'CAIXA');"
            "insert into emp (empparcod) values (10);"
            "insert into cli (cliparcod, cliloccod, climuncodent, clipz) select 1000 + g, 1, 1, 30 from generate_series(1, "
            "500) g;"
            "insert into tc (tccod, tcdes, tctdoc) values (1, 'DINHEIRO', 'DH');"
            "insert into plpg (plpgcod, plpgdes, plpgcondicao) values (1, 'A VISTA', '0');"
            "insert into opnf (opnfcod, opnfdes, opnfnat, opnftopnfcod, opnfesp, opnfsta, opnfsit, opnf_conta_id) values "
            "(211, 'VENDA', 'S', 'VE', 'NF', 'G', 'A', 1);"
            "insert into seg (segcod, segdes) values (1, 'GERAL');"
            "insert into pro (procod, prodes, prosegcod) select g, 'PRODUTO ' || g, 1 from generate_series(1, 100) g;"
            "insert into uve (uvecod, uveprocod, uvetipo, uvedes, uveun, uvemult) select g, g, 'P', 'CX', 'CX', 1 "
            "from generate_series(1, 100) g;"
            "insert into pv (pvempparcod, pvcod, pvcliparcod, pvrcaparcod, pvcadusuparcod, pvsta, pvcanal, pvtccod, "
            "pvplpgcod, pvopnfcod, pvbloq, pvvltotal, pvcadhorario) select 10, g, g % 500 + 1001, 900, 901, "
            "case when g <= 2000 then 'MP' else 'FT' end, 'BL', 1, 1, 211, 'N', 100, now() "
            "from generate_series(1, 20000) g;"
            "insert into pvi (pvipvempparcod, pvipvcod, pviseq, pviprocod, pviuvecod, pviqtde, pvivltab, pvivlven, "
            "pvivltotal) select 10, p, i, (p + i) % 100 + 1, (p + i) % 100 + 1, 1, 10, 10, 10 "
            "from generate_series(1, 20000) p, generate_series(1, 10) i;"));
        // Refreshes the planner statistics after the bulk inserts, so both timed paths are planned
        // with the same figures.
        for (const char *tabela : {"par", "cli", "pv", "pvi", "pro", "uve"})
            banco.db.Execute(QStringLiteral("vacuum analyze ") + QLatin1String(tabela));
    }
};

Fixture &fixture()
{
    // Built on the first call, so the seeding runs once and outside the timing.
    static Fixture f;
    return f;
}

// Kept global so that main's closing callback can print what the benchmark measured.
kv::bench::Turnos turnos;

void BM_ListaPedidosCaixaContraConsultas(benchmark::State &state)
{
    Fixture &f = fixture();
    kv::CaixaBalcao caixa;
    // This first listing is not timed; it also fills the SQL text of QueryPV and QPvi, which is
    // copied below.
    caixa.SelecionaPedidos();
    if (caixa.QueryPV.RecordCount() != 2000 || caixa.QPvi.Active() == false)
        std::fprintf(stderr, "listed %d orders, not 2000\n", caixa.QueryPV.RecordCount());
    // The same two statements with the company written in.
    const QString empresa = QString::number(CodigoEmpresa);
    QString pedidos = caixa.QueryPV.SQL.Text();
    // Both parameters become the company code as text, for example "10", so the raw statements run
    // without binding.
    pedidos.replace(QStringLiteral(":0"), empresa).replace(QStringLiteral(":1"), empresa);
    QString itens = caixa.QPvi.SQL.Text();
    itens.replace(QStringLiteral(":0"), empresa);
    // The first closure runs the two raw statements and the second the full listing; their results
    // come back as primeiro and segundo.
    turnos = kv::bench::medeEmTurnos(
        state,
        [&] {
            f.banco.db.Execute(pedidos);
            f.banco.db.Execute(itens);
        },
        [&] { caixa.SelecionaPedidos(); });
    state.counters["ms_raw"] = turnos.primeiro;
    state.counters["ms_list"] = turnos.segundo;
    // List over raw, for example 50 ms against 40 ms gives 1.25; zero when the raw figure is not
    // positive, which avoids dividing by zero.
    state.counters["ratio"] = turnos.primeiro > 0 ? turnos.segundo / turnos.primeiro : 0;
}

// A fixed five iterations, reported in milliseconds.
BENCHMARK(BM_ListaPedidosCaixaContraConsultas)->Iterations(5)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    return kv::bench::executaBenchmarks(argc, argv, [] {
        // Prints only when a raw figure was recorded.
        if (turnos.primeiro > 0)
            std::printf("Cash desk order list, 2,000 orders and 20,000 items, against its two statements run raw: "
                        "%.2f (median %.1f ms against %.1f ms)\n",
                        turnos.segundo / turnos.primeiro, turnos.segundo, turnos.primeiro);
    });
}
