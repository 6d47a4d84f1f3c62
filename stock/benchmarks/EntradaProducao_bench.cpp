// The production entry of an order of 50 items with 20 raw materials each
// (1,050 products moved: 50 in, 1,000 out and out of their reservation),
// saved in one transaction, in two companies with the same products: the
// first has no stock movements yet, the second a million of them on these
// very products. Both are entered in turns on one connection; the ratio of
// the medians is printed at the end (the goal is under 2).
//
// Needs a running cluster and the schema's template: KV_PGHOST, KV_PGPORT and
// KV_TEMPLATE_DB as the test command sets them; a database is created for the
// run and dropped after it.
#include "core/benchmarks/ApoioBench.h"

#include "core/Sessao.h"
#include "core/SqlHelpers.h"
#include "core/TControleTransacao.h"
#include "platform/db/TField.h"
#include "platform/ui/ModalScript.h"
#include "stock/EntradaProducao.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <vector>

namespace {

constexpr int Itens = 50;
constexpr int MateriasPorItem = 20;
constexpr int Movimentos = 1000000;

struct Fixture {
    kv::bench::BancoBench banco{QStringLiteral("kv_entrada_producao_bench"), qEnvironmentVariable("KV_TEMPLATE_DB")};

    Fixture()
    {
        TControleTransacao::DefineDatabase(&banco.db);
        CodigoUsuario = 9;
        const int produtos = Itens + Itens * MateriasPorItem;
        banco.db.Execute(
            QStringLiteral(
                "alter table pro disable trigger user; alter table uve disable trigger user;"
                "alter table est disable trigger user; alter table estmv disable trigger user;"
                "insert into par (parcod, pardes) values (1, 'FABRICA UM'), (2, 'FABRICA DOIS'), (9, 'PRODUCAO');"
                "insert into marcas (marcascod, marcasdes) values (1, 'MARCA');"
                "insert into pro (procod, prodes, promarcascod) select g, 'PRODUTO ' || lpad(g::text, 6, '0'), 1 "
                "from generate_series(1, %1) g;"
                "insert into uve (uvecod, uveprocod, uvetipo, uvedes, uveun, uvemult) "
                "select g, g, 'P', 'UNIDADE', 'UN', 1 from generate_series(1, %1) g;"
                "insert into est (estprocod, estempparcod, estqtde, estcustocompra, estcustoreal, estforalinha) "
                "select g, e, 100000, 1, 1, 'N' from generate_series(1, %1) g, generate_series(1, 2) e;"
                // The million movements of company 2, spread over the order's
                // products and the past year.
                "insert into estmv (estmvempparcod, estmvprocod, estmvnatcod, estmvesp, estmvqtde, estmvcadhorario, "
                "estmvbloqest) select 2, g % %1 + 1, 'E', 'G', 1, localtimestamp - interval '400 days' + g * "
                "interval '30 seconds', 'S' from generate_series(1, %2) g;"
                "alter table pro enable trigger user; alter table uve enable trigger user;"
                "alter table est enable trigger user; alter table estmv enable trigger user;")
                .arg(produtos)
                .arg(Movimentos));
        for (int empresa : {1, 2}) {
            banco.db.Execute(
                QStringLiteral(
                    "insert into op (opcod, opempparcod, opsta, opcadusuparcod, opcadhorario) values (%1, %1, 'AA', 9, "
                    "localtimestamp);"
                    "insert into opi (opiopcod, opiprocod, opiqtde, opiqtdeate, opiqtdeperda, opiproacabqtde, "
                    "opicustocompra, opicustoreal) select %1, g, 10, 0, 0, 1, 20, 20 from generate_series(1, %2) g;"
                    "insert into opimp (opimpopiopcod, opimpopiprocod, opimpprocod, opimpqtde, opimpreprocesso) "
                    "select %1, i, %2 + (i - 1) * %3 + m, 1, 'N' from generate_series(1, %2) i, generate_series(1, %3) "
                    "m;")
                    .arg(empresa)
                    .arg(Itens)
                    .arg(MateriasPorItem));
        }
        for (const char *tabela : {"pro", "uve", "est", "estmv", "op", "opi", "opimp"})
            banco.db.Execute(QStringLiteral("vacuum analyze ") + QString::fromLatin1(tabela));
    }
    ~Fixture() { TControleTransacao::DefineDatabase(nullptr); }

    // The order of the company back to open, its entry's movements gone.
    void limpa(int empresa)
    {
        banco.db.Execute(QStringLiteral("delete from estmv where estmvempparcod = %1 and estmvorigem = 'ENTRADA "
                                        "PRODUCAO'; delete from opmv where opmvopcod = %1;"
                                        "update opi set opiqtdeate = 0 where opiopcod = %1;"
                                        "update op set opsta = 'AA' where opcod = %1;"
                                        "select teste_estoque(estempparcod, estprocod, 'estqtde', 100000) from est where estempparcod = %1;"
                                        "select f_tratar_reserva(%1)")
                             .arg(empresa));
    }

    // Every item entered complete, confirmed.
    void entra(int empresa, benchmark::State &state)
    {
        CodigoEmpresa = empresa;
        kv::EntradaProducao e;
        e.Escolhe(empresa);
        for (e.QueryOPI.First(); !e.QueryOPI.Eof(); e.QueryOPI.Next()) {
            e.QueryOPI.Edit();
            e.QueryOPI.FieldByName(QStringLiteral("qtde"))->SetAsString(QStringLiteral("10"));
            e.QueryOPI.Post();
        }
        kv::ModalScript script;
        script.press(QStringLiteral("&Sim"));
        if (!e.Grava(QString()))
            state.SkipWithError("the entry was not saved");
    }
};

Fixture &fixture()
{
    static Fixture f;
    return f;
}

double vazio = 0, milhao = 0;

void BM_EntradaProducao(benchmark::State &state)
{
    Fixture &f = fixture();
    // In turns, the clean-up outside the time taken.
    std::vector<double> tVazio, tMilhao;
    for (auto _ : state) {
        for (int empresa : {1, 2}) {
            f.limpa(empresa);
            const auto t0 = std::chrono::steady_clock::now();
            f.entra(empresa, state);
            const auto t1 = std::chrono::steady_clock::now();
            (empresa == 1 ? tVazio : tMilhao).push_back(std::chrono::duration<double, std::milli>(t1 - t0).count());
        }
    }
    vazio = kv::bench::mediana(tVazio);
    milhao = kv::bench::mediana(tMilhao);
    state.counters["ms_empty"] = vazio;
    state.counters["ms_1M"] = milhao;
    state.counters["ratio"] = vazio > 0 ? milhao / vazio : 0;
}

BENCHMARK(BM_EntradaProducao)->Iterations(5)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    return kv::bench::executaBenchmarks(argc, argv, [] {
        if (vazio > 0)
            std::printf("Production entry of %d items x %d raw materials on a million stock movements against none: "
                        "%.2f (%.0f ms against %.0f ms)\n",
                        Itens, MateriasPorItem, milhao / vazio, milhao, vazio);
    });
}
