// Three letters typed into the product search of the basket proposal (the
// description column), each keystroke re-listing the grid, on a database of
// 100,000 products against the same on a database of 1,000, in the same run.
// The ratio of the medians of the keystroke-to-grid time is printed at the
// end.
//
// Both databases price every product in the proposal's book, so each
// keystroke asks the book's prices as the dialog does; the large one holds a
// hundred times the catalogue.
//
// Needs a running cluster and the schema's template: KV_PGHOST, KV_PGPORT and
// KV_TEMPLATE_DB as the test command sets them; the databases are created for
// the run and dropped after it.
#include "core/benchmarks/ApoioBench.h"

#include "core/Sessao.h"
#include "platform/db/TQuery.h"
#include "platform/ui/DBGrids.h"
#include "sales/baskets/TFormCestaPropBuscaPro.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

struct Base {
    kv::bench::BancoBench banco;
    std::unique_ptr<TFormCestaPropBuscaPro> form;

    Base(const QString &nome, int produtos) : banco(nome, qEnvironmentVariable("KV_TEMPLATE_DB"))
    {
        CodigoEmpresa = 1;
        banco.db.Execute(
            QStringLiteral(
                "alter table pro disable trigger user; alter table uve disable trigger user; "
                "alter table est disable trigger user;"
                "insert into lp (lpcod, lpdes, lpempparcod) values (1, 'TABELA', 1);"
                "insert into pro (procod, prodes, proembmaster) select g, "
                "(array['ARROZ','FEIJAO','OLEO','ACUCAR','CAFE','MACARRAO','FARINHA','SAL'])[1 + g % 8] "
                "|| ' MARCA ' || g, 1 from generate_series(1, %1) g;"
                "insert into uve (uvecod, uveprocod, uvetipo, uvedes, uvemult, uvedivunit, uvedispven) "
                "select g, g, 'P', 'FARDO', 6, 6, 'S' from generate_series(1, %1) g;"
                "insert into est (estprocod, estempparcod, estqtde, estforalinha) select g, 1, g % 50, 'N' "
                "from generate_series(1, %1) g;"
                "insert into preco (precolpcod, precoprocod, precovlvendaatual) select 1, g, 1 + g % 97 "
                "from generate_series(1, %1) g;"
                "alter table pro enable trigger user; alter table uve enable trigger user; "
                "alter table est enable trigger user;")
                .arg(produtos));
        for (const char *tabela : {"pro", "uve", "est", "preco"})
            banco.db.Execute(QStringLiteral("vacuum analyze ") + QString::fromLatin1(tabela));
        vuzov = &banco.db;
        form = std::make_unique<TFormCestaPropBuscaPro>();
        form->Termos = {1, 0, 0, 0};
        form->FormShow(nullptr);
    }
    // The dialog as it opens, not timed.
    void abre()
    {
        form->Pesquisar(QStringLiteral("%"));
        form->SetTextoBusca(QString());
        form->DBGridB->SetSelectedIndex(1);
        form->DBGridBColEnter(form->DBGridB);
    }
    // "CAF" typed in the description column, the grid listed after each key.
    int digita()
    {
        for (QChar c : QStringLiteral("caf")) {
            QChar k = c;
            form->DBGridBKeyPress(form->DBGridB, k);
        }
        return form->QueryPro.RecordCount();
    }
};

double medianaGrande = 0, medianaPequena = 0;
int linhasGrande = 0, linhasPequena = 0;

void BM_BuscaProdutoPropostaCemMilContraMil(benchmark::State &state)
{
    std::vector<double> tGrande, tPequena;
    {
        Base pequena(QStringLiteral("kv_buscaprop_mil"), 1000);
        Base grande(QStringLiteral("kv_buscaprop_cemmil"), 100000);
        for (auto _ : state) {
            state.PauseTiming();
            vuzov = &pequena.banco.db;
            pequena.abre();
            vuzov = &grande.banco.db;
            grande.abre();
            state.ResumeTiming();
            vuzov = &pequena.banco.db;
            const auto t0 = std::chrono::steady_clock::now();
            linhasPequena = pequena.digita();
            const auto t1 = std::chrono::steady_clock::now();
            vuzov = &grande.banco.db;
            linhasGrande = grande.digita();
            const auto t2 = std::chrono::steady_clock::now();
            // Three keystrokes each: the time of one.
            tPequena.push_back(std::chrono::duration<double, std::milli>(t1 - t0).count() / 3);
            tGrande.push_back(std::chrono::duration<double, std::milli>(t2 - t1).count() / 3);
        }
    }
    medianaPequena = kv::bench::mediana(tPequena);
    medianaGrande = kv::bench::mediana(tGrande);
    state.counters["ms_1000"] = medianaPequena;
    state.counters["ms_100000"] = medianaGrande;
    state.counters["ratio"] = medianaPequena > 0 ? medianaGrande / medianaPequena : 0;
}

BENCHMARK(BM_BuscaProdutoPropostaCemMilContraMil)->Iterations(5)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    return kv::bench::executaBenchmarks(argc, argv, [] {
        if (medianaPequena > 0)
            std::printf("Basket proposal product search, one keystroke of three over 100,000 products (%d rows) "
                        "against 1,000 products (%d rows): %.2f (median %.1f ms against %.1f ms)\n",
                        linhasGrande, linhasPequena, medianaGrande / medianaPequena, medianaGrande, medianaPequena);
    });
}
