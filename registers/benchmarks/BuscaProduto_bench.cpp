// The retail register's two searches on 1,000,000 products against the same
// on 1,000: the search by description (three letters typed, the search form's
// limit of 200 rows) and the quick search by a package's barcode. The ratio
// of the medians is printed at the end for each; the goal is under 2.
//
// One product in a thousand holds the searched letters, spread evenly; each
// has its company row, its principal package and its principal supplier. The
// description search uses a trigram index on the description, the barcode
// search the index on the barcode.
//
// Needs a running cluster: KV_PGHOST and KV_PGPORT as the test command sets
// them; a database is created for the run and dropped after it.
#include "core/benchmarks/ApoioBench.h"

#include "core/Sessao.h"
#include "core/SqlHelpers.h"
#include "platform/db/TQuery.h"
#include "registers/TFormProduto.h"
#include "registers/TServicoProdutoBase.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace {

// Only the columns the two searches read, one schema per size.
void criaProdutos(TDatabase &db, const QString &esquema, int linhas)
{
    db.Execute(
        QStringLiteral("create extension if not exists pg_trgm;"
                       "create schema %1;"
                       "create table %1.pro (procod integer primary key, prodes varchar(120), proref varchar(20), "
                       "proncm varchar(254), promarcascod integer);"
                       "create table %1.est (estprocod integer, estempparcod integer, primary key (estprocod, "
                       "estempparcod));"
                       "create table %1.marcas (marcascod integer primary key, marcasdes varchar(60));"
                       "create table %1.uve (uvecod integer primary key, uveprocod integer, uvetipo char(1), "
                       "uvedes varchar(20), uvecodbar varchar(20));"
                       "create table %1.fpe (fpeempparcod integer, fpeprocod integer, fpeforparcod integer, "
                       "fpetipo char(1), fpecodproforn varchar(20), primary key (fpeempparcod, fpeprocod, "
                       "fpeforparcod));"
                       "insert into %1.marcas values (1, 'MARCA');"
                       "insert into %1.pro select g, case when g % 1000 = 500 then 'PRODUTO XYZ ' else 'PRODUTO ' end "
                       "|| lpad(g::text, 7, '0'), 'R' || g, '22021000', 1 from generate_series(1, %2) g;"
                       "insert into %1.est select g, 1 from generate_series(1, %2) g;"
                       "insert into %1.uve select g, g, 'P', 'UN', (7890000000000 + g)::text "
                       "from generate_series(1, %2) g;"
                       "insert into %1.fpe select 1, g, 5, 'P', 'F' || g from generate_series(1, %2) g;"
                       "create index on %1.pro using gin (prodes gin_trgm_ops);"
                       "create index on %1.uve (uveprocod, uvetipo);"
                       "create index on %1.uve (uvecodbar);"
                       "analyze %1.pro; analyze %1.est; analyze %1.uve; analyze %1.fpe;")
            .arg(esquema)
            .arg(linhas));
}

struct Fixture {
    kv::bench::BancoBench banco{QStringLiteral("kv_produto_bench")};

    Fixture()
    {
        CodigoEmpresa = 1;
        criaProdutos(banco.db, QStringLiteral("mil"), 1000);
        criaProdutos(banco.db, QStringLiteral("milhao"), 1000000);
    }
};

Fixture &fixture()
{
    static Fixture f;
    return f;
}

// The rows the statement lists in the schema given.
int lista(const QString &esquema, const QString &sql, const QVariant &valor)
{
    fixture().banco.db.Execute(QStringLiteral("set search_path to ") + esquema);
    std::unique_ptr<TQuery> q = AbreConsulta(sql, valor);
    int linhas = 0;
    for (q->First(); !q->Eof(); q->Next())
        ++linhas;
    return linhas;
}

int buscaDescricao(const QString &esquema)
{
    return lista(esquema, TServicoProdutoBase::SQLBuscaProduto() + QStringLiteral(" limit 200"),
                 QStringLiteral("%XYZ%"));
}

int buscaCodigoBarras(const QString &esquema)
{
    // A barcode of the last thousand, present in both sizes.
    return lista(esquema, TFormProduto::SqlBuscaRapida(), QStringLiteral("7890000000500"));
}

kv::bench::Medianas descricao, codigoBarras;

void BM_BuscaDescricaoMilhaoContraMil(benchmark::State &state)
{
    fixture();
    descricao = kv::bench::medeMilContraMilhao(state, &buscaDescricao, QStringLiteral("mil"), QStringLiteral("milhao"));
}

void BM_BuscaCodigoBarrasMilhaoContraMil(benchmark::State &state)
{
    fixture();
    codigoBarras =
        kv::bench::medeMilContraMilhao(state, &buscaCodigoBarras, QStringLiteral("mil"), QStringLiteral("milhao"));
}

BENCHMARK(BM_BuscaDescricaoMilhaoContraMil)->MinTime(3.0)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BuscaCodigoBarrasMilhaoContraMil)->MinTime(3.0)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    return kv::bench::executaBenchmarks(argc, argv, [] {
        kv::bench::imprimeRazao("Product search by description", descricao);
        kv::bench::imprimeRazao("Product quick search by barcode", codigoBarras);
    });
}
