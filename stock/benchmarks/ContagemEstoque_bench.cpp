// A full stock count of 50,000 products with 100,000 batches: its opening
// (the count, a row per product and a row per batch, in one transaction)
// against the same rows written by bare insert statements, and its closing
// with 50,000 differences applied (one stock movement each, with the
// snapshot of each product) against 50,000 bare calls of the movement
// function, on one connection in the same run. The ratios are printed at
// the end.
//
// Needs a running cluster and the schema's template: KV_PGHOST, KV_PGPORT and
// KV_TEMPLATE_DB as the test command sets them; a database is created for the
// run and dropped after it.
#include "core/benchmarks/ApoioBench.h"

#include "core/Sessao.h"
#include "core/SqlHelpers.h"
#include "platform/ui/ModalScript.h"
#include "stock/ControleContagem.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>

namespace {

// Products seeded; each owns two batches, so the batch rows, the bare batch inserts and the
// printed batch count are twice this.
constexpr int Produtos = 50000;

// Built once, on the first call of fixture(), and shared by every iteration. It seeds company 1,
// supplier 2, one brand and Produtos products, each with one package, one stock row for company 1,
// one supplier link and two batches.
struct Fixture {
    kv::bench::BancoBench banco{QStringLiteral("kv_contagem_bench"), qEnvironmentVariable("KV_TEMPLATE_DB")};

    Fixture()
    {
        // Session company and user; company 1 is the one the seeded stock rows and AbreContagem
        // use.
        CodigoEmpresa = 1;
        CodigoUsuario = 1;
        // User triggers on pro, uve and est are off while the bulk rows go in and back on at the
        // end of the same script. Batch g goes to product (g + 1) / 2 in integer division, so
        // product 1 owns batches 1 and 2 and product 2 owns 3 and 4. Stock and counted stock start
        // at 100, each batch at 50. The bare tables copy the count tables "including all", so
        // their inserts carry the same indexes and defaults.
        banco.db.Execute(
            QStringLiteral(
                "alter table pro disable trigger user; alter table uve disable trigger user;"
                "alter table est disable trigger user;"
                "insert into par (parcod, pardes) values (1, 'MATRIZ'), (2, 'FORNECEDOR');"
                "insert into forn (forparcod) values (2);"
                "insert into marcas (marcascod, marcasdes) values (1, 'MARCA');"
                "insert into pro (procod, prodes, promarcascod) select g, 'PRODUTO ' || lpad(g::text, 6, '0'), 1 "
                "from generate_series(1, %1) g;"
                "insert into uve (uvecod, uveprocod, uvetipo, uvedes, uveun, uvemult) "
                "select g, g, 'P', 'FARDO', 'FD', 1 from generate_series(1, %1) g;"
                "insert into est (estprocod, estempparcod, estqtde, estqtdecont, estforalinha) "
                "select g, 1, 100, 100, 'N' from generate_series(1, %1) g;"
                "insert into fpe (fpeempparcod, fpeprocod, fpeforparcod, fpetipo) "
                "select 1, g, 2, 'P' from generate_series(1, %1) g;"
                "insert into lote (lotecod, loteprocod, lotedes) select g, (g + 1) / 2, 'LOTE ' || g "
                "from generate_series(1, %1 * 2) g;"
                "insert into estlote (estloteempparcod, estloteprocod, estlotelotecod, estloteqtde) "
                "select 1, (g + 1) / 2, g, 50 from generate_series(1, %1 * 2) g;"
                "create table bare_itens (like itens_inventario including all); "
                "create table bare_lotes (like ilotes_inventario including all);"
                "alter table pro enable trigger user; alter table uve enable trigger user;"
                "alter table est enable trigger user;")
                .arg(Produtos));
        // One statement per table, since PostgreSQL refuses VACUUM inside the implicit transaction
        // of a multi-statement string; the fresh statistics cover the bulk rows.
        for (const char *tabela : {"pro", "uve", "est", "fpe", "lote", "estlote"})
            banco.db.Execute(QStringLiteral("vacuum analyze ") + QString::fromLatin1(tabela));
    }

    // Runs before every iteration: it removes counts, their items and batches and all stock
    // movements, empties the bare tables, and sets each product's stock and counted stock back to
    // 100.
    void limpa()
    {
        banco.db.Execute(QStringLiteral("delete from ilotes_inventario; delete from itens_inventario; delete from "
                                        "inventario; delete from estmv; truncate bare_itens, bare_lotes;"
                                        "select teste_estoque(estempparcod, estprocod, 'estqtde', 100), teste_estoque(estempparcod, estprocod, 'estqtdecont', 100) from est"));
    }
};

// The function-local static defers the costly seeding to first use.
Fixture &fixture()
{
    static Fixture f;
    return f;
}

// Milliseconds from a to b; points 1.5 s apart give 1500.0.
double ms(std::chrono::steady_clock::time_point a, std::chrono::steady_clock::time_point b)
{
    return std::chrono::duration<double, std::milli>(b - a).count();
}

// Medians of the run, written by the benchmark and read by the printout in main; they stay 0 if it
// never ran.
double abertura = 0, insercoes = 0, fechamento = 0, movimentos = 0;

// Each iteration times four spans: the bare inserts (t0 to t1), the count opening (t1 to t2), the
// bare movement calls (t3 to t4) and the count closing (t4 to t5).
void BM_AberturaEFechamento(benchmark::State &state)
{
    Fixture &f = fixture();
    // One sample per span per iteration; with Iterations(1) the median is that single sample.
    std::vector<double> tAbertura, tInsercoes, tFechamento, tMovimentos;
    for (auto _ : state) {
        f.limpa();
        // The same rows by bare inserts, in one transaction.
        auto t0 = std::chrono::steady_clock::now();
        // Both bare inserts share one transaction, as the opening's rows do.
        vuzov->StartTransaction();
        // One row per company 1 stock row, so Produtos rows, all under fixed count id 1.
        ExecutaSQL(QStringLiteral("insert into bare_itens (i_inv_id, i_proid, i_estempparcod) select 1, estprocod, 1 "
                                  "from est where estempparcod = 1"));
        // One row per batch, so 2 x Produtos rows.
        ExecutaSQL(QStringLiteral("insert into bare_lotes (ilinvcod, ilprocod, illotecod, ilestempparcod) select 1, "
                                  "loteprocod, lotecod, 1 from lote"));
        vuzov->Commit();
        auto t1 = std::chrono::steady_clock::now();
        // Opens the real count; its returned code is used to set the counted quantities and to
        // show the count for closing.
        const int contagem = kv::AbreContagem(1, 1, false, {});
        auto t2 = std::chrono::steady_clock::now();
        tInsercoes.push_back(ms(t0, t1));
        tAbertura.push_back(ms(t1, t2));

        // Every product counted one above its stock.
        ExecutaSQL(QStringLiteral("update itens_inventario set i_qtde1 = 101, i_dif_estoque = 1 where i_inv_id = :0"),
                   contagem);
        // The counted-quantity update above falls outside every timed span.
        auto t3 = std::chrono::steady_clock::now();
        vuzov->StartTransaction();
        // One f_insert_estmv call per product p, on package p: an entry ('E', kind 'G') of 1,
        // matching the closing's one movement per difference.
        for (int p = 1; p <= Produtos; ++p)
            ExecutaSQL(QStringLiteral("select f_insert_estmv(:0,:1,:2,cast(:3 as text),cast(:4 as text),cast(:5 as "
                                      "numeric),cast(:6 as text),cast(:7 as text),cast(:8 as numeric),cast(:9 as "
                                      "text),cast(:10 as text),:11,:12,:13,:14,cast(:15 as text));"),
                       QVariantList{1, p, p, QStringLiteral("FARDO"), QStringLiteral("FD"), 1, QStringLiteral("E"),
                                    QStringLiteral("G"), 1, QStringLiteral("BENCH"), QStringLiteral("BENCH"), 0, 1, 1,
                                    0, QStringLiteral("BENCH")});
        // Rolled back so stock stays at 100 for the closing, which posts its own movements; the
        // rollback's cost is inside t3 to t4.
        vuzov->Rollback();
        auto t4 = std::chrono::steady_clock::now();
        {
            kv::ControleContagem c;
            c.Mostra(contagem);
            kv::ModalScript script;
            // Three queued presses of "&Sim" answer, in order, the questions Finaliza asks.
            script.press(QStringLiteral("&Sim")).press(QStringLiteral("&Sim")).press(QStringLiteral("&Sim"));
            // A count not applied marks the run failed, but its time is still recorded.
            if (c.Finaliza(false) != kv::FimContagem::Aplicada)
                state.SkipWithError("the count was not applied");
        }
        // The block closes before t5, so destroying the form and the script is in the closing's
        // time.
        auto t5 = std::chrono::steady_clock::now();
        tMovimentos.push_back(ms(t3, t4));
        tFechamento.push_back(ms(t4, t5));
    }
    abertura = kv::bench::mediana(tAbertura);
    insercoes = kv::bench::mediana(tInsercoes);
    fechamento = kv::bench::mediana(tFechamento);
    movimentos = kv::bench::mediana(tMovimentos);
    state.counters["ms_open"] = abertura;
    state.counters["ms_inserts"] = insercoes;
    state.counters["ms_close"] = fechamento;
    state.counters["ms_moves"] = movimentos;
}

// A single iteration, as each pass reseeds a count of 50,000 products.
BENCHMARK(BM_AberturaEFechamento)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace

// A ratio is printed only when its divisor is above 0; opening in 300 ms against inserts in 150 ms
// prints 2.00.
int main(int argc, char **argv)
{
    return kv::bench::executaBenchmarks(argc, argv, [] {
        if (insercoes > 0)
            std::printf("Opening a full count of %d products and %d batches against bare inserts of the same rows: "
                        "%.2f (%.0f ms against %.0f ms)\n",
                        Produtos, Produtos * 2, abertura / insercoes, abertura, insercoes);
        if (movimentos > 0)
            std::printf("Closing it with %d differences applied against %d bare stock movement calls: %.2f (%.0f ms "
                        "against %.0f ms)\n",
                        Produtos, Produtos, fechamento / movimentos, fechamento, movimentos);
    });
}
