// One keystroke that re-lists the counter's product search (the third
// letter typed into the description column), on 100,000 products of three
// packagings each priced in a 100,000-row book, against the statements that
// keystroke sent, sent again raw in the same run. The ratio of the medians
// is printed at the end: what the dialog adds around its query.
//
// Needs a running cluster and the schema's template: KV_PGHOST, KV_PGPORT and
// KV_TEMPLATE_DB as the test command sets them; the database is created for
// the run and dropped after it.
#include "sales/benchmarks/ApoioGravacao.h"

#include "core/Sessao.h"
#include "platform/db/TQuery.h"
#include "platform/ui/DBGrids.h"
#include "sales/counter_order/TDMPVBalcaoBuscaPro.h"
#include "sales/counter_order/TFormPVBalcaoBuscaPro.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

constexpr int Produtos = 100000;

struct Base {
    kv::bench::BancoBench banco;
    std::unique_ptr<TDMPVBalcaoBuscaPro> modulo;
    std::unique_ptr<TFormPVBalcaoBuscaPro> form;

    Base() : banco(QStringLiteral("kv_buscabalcao"), qEnvironmentVariable("KV_TEMPLATE_DB"))
    {
        CodigoEmpresa = 1;
        banco.db.Execute(
            QStringLiteral(
                "insert into par (parcod, pardes, parsit) values (1, 'MATRIZ', 'A'), (50, 'CLIENTE', 'A');"
                "insert into emp (empparcod) values (1);"
                "insert into lp (lpcod, lpdes, lpuf, lpempparcod) values (1, 'TABELA', 'SP', 1);"
                "insert into conf (confempparcod, conflpcod) values (1, 1) "
                "  on conflict (confempparcod) do update set conflpcod = 1;"
                "alter table pro disable trigger user; alter table uve disable trigger user; "
                "alter table est disable trigger user;"
                "insert into pro (procod, prodes, proembmaster) select g, "
                "(array['ARROZ','FEIJAO','OLEO','ACUCAR','CAFE','MACARRAO','FARINHA','SAL'])[1 + g % 8] "
                "|| ' MARCA ' || g, 1 from generate_series(1, %1) g;"
                "insert into uve (uvecod, uveprocod, uvetipo, uvedes, uvemult, uvedivunit, uvedispven) "
                "select 3 * g + k, g, 'P', 'EMB ' || k, (array[1, 6, 12])[k + 1], 1, 'S' "
                "from generate_series(1, %1) g, generate_series(0, 2) k;"
                "insert into est (estprocod, estempparcod, estqtde, estforalinha) select g, 1, g % 50, 'N' "
                "from generate_series(1, %1) g;"
                "insert into preco (precolpcod, precoprocod, precovlvendaatual) select 1, g, 1 + g % 97 "
                "from generate_series(1, %1) g;"
                "alter table pro enable trigger user; alter table uve enable trigger user; "
                "alter table est enable trigger user;")
                .arg(Produtos));
        for (const char *tabela : {"pro", "uve", "est", "preco"})
            banco.db.Execute(QStringLiteral("vacuum analyze ") + QString::fromLatin1(tabela));
        vuzov = &banco.db;
        modulo = std::make_unique<TDMPVBalcaoBuscaPro>();
        form = std::make_unique<TFormPVBalcaoBuscaPro>();
        form->EmpresaBusca = 1;
        form->Pedido = {0, 50, 0, 0, QString()};
        form->FormShow(nullptr);
    }
    // The dialog listing everything and two letters typed, not timed.
    void abre()
    {
        form->RecarregaBusca(QStringLiteral("%"));
        form->SetTextoBusca(QString());
        form->DBGridB->SetSelectedIndex(3);
        form->DBGridBColEnter(form->DBGridB);
        tecla(u'c');
        tecla(u'a');
    }
    void tecla(char16_t c)
    {
        QChar k(c);
        form->DBGridBKeyPress(form->DBGridB, k);
    }
    // The third letter: the list asked again.
    int digita()
    {
        tecla(u'f');
        return modulo->QueryPro.RecordCount();
    }
};

double medianaBusca = 0, medianaCru = 0;
int linhas = 0;

void BM_BuscaProdutoBalcaoCemMilContraCru(benchmark::State &state)
{
    std::vector<double> tBusca, tCru;
    {
        Base base;
        kv::bench::ComandosGravados gravados;
        base.abre();
        gravados.grava(base.banco.db, [&base] { linhas = base.digita(); });
        for (auto _ : state) {
            state.PauseTiming();
            base.abre();
            state.ResumeTiming();
            const auto t0 = std::chrono::steady_clock::now();
            linhas = base.digita();
            const auto t1 = std::chrono::steady_clock::now();
            gravados.reenvia(base.banco.db);
            const auto t2 = std::chrono::steady_clock::now();
            tBusca.push_back(std::chrono::duration<double, std::milli>(t1 - t0).count());
            tCru.push_back(std::chrono::duration<double, std::milli>(t2 - t1).count());
        }
        base.form.reset();
    }
    medianaBusca = kv::bench::mediana(tBusca);
    medianaCru = kv::bench::mediana(tCru);
    state.counters["ms_keystroke"] = medianaBusca;
    state.counters["ms_raw"] = medianaCru;
    state.counters["ratio"] = medianaCru > 0 ? medianaBusca / medianaCru : 0;
}

BENCHMARK(BM_BuscaProdutoBalcaoCemMilContraCru)->Iterations(7)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    return kv::bench::executaBenchmarks(argc, argv, [] {
        if (medianaCru > 0)
            std::printf("Counter product search, the keystroke that re-lists 100,000 products of three packagings "
                        "(%d rows), against its statements sent again raw: %.2f (median %.1f ms against %.1f ms)\n",
                        linhas, medianaBusca / medianaCru, medianaBusca, medianaCru);
    });
}
