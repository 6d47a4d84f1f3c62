// The accounting book of a month of 20,000 invoices of 3 items, each with 2
// titles of 3 instalments, next to a month of 2,000 measured in the same
// run. The reported figure is the large month's time over the small one's;
// the goal is near 10 (linear: the items, titles and instalments of all
// invoices are read in one statement each, never one per invoice or title).
//
// Needs the test command's cluster and template database (KV_PGHOST,
// KV_PGPORT, KV_TEMPLATE_DB), as the tests do.
#include "fiscal/files/zezuri/GeradorZezuri.h"

#include "core/Sessao.h"
#include "platform/db/TDatabase.h"
#include "tests/support/RazaoBenchmark.h"
#include "tests/support/TestDatabase.h"

#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <map>
#include <memory>

namespace {

// Holds one seeded database per invoice count, together with its connection and an output folder.
// It is built outside the timed loop, so the measurement covers only the book run.
struct Mes {
    kv::test::TestDatabase tdb;
    TDatabase db;
    QTemporaryDir pasta;

    explicit Mes(int notas)
    {
        // Seeds the shared data: one company in municipality 1, 500 customers numbered 101 to 600,
        // one sale operation and tax rule, and 5,000 products, each with stock and packaging
        // 100000+g.
        tdb.exec("insert into mun (muncod, mundes, munufsigla, muncodibge) values (1, 'BRASILIA', 'DF', 5300108);"
                 "insert into par (parcod, pardes, parcnpjcpf, parierg, parmuncod, parpaiscod) values "
                 "(1, 'EMPRESA', '12345678000195', '0744455500199', 1, 1058);"
                 "insert into par (parcod, pardes, parcnpjcpf, parmuncod, parpaiscod) "
                 "select 100 + g, 'CLIENTE ' || g, '12345678909', 1, 1058 from generate_series(1, 500) g;"
                 "insert into emp (empparcod, empregtribcod) values (1, 1);"
                 "insert into opnf (opnfcod, opnf_conta_id, opnfdes, opnftopnfcod, opnfnat, opnfesp, opnfsta) "
                 "values (2, 1, 'VENDA', 'VE', 'S', 'NF', 'GC');"
                 "insert into marcas (marcascod, marcasdes) values (1, 'M');"
                 "insert into app (appcod, appdes) values (1, 'A');"
                 "insert into tc (tccod, tcdes, tctdoc) values (1, 'DUPLICATA', 'DP');"
                 "insert into gt (gtcod, gtcstcod, gtaliqicms) values (1, '000', 12);"
                 "insert into trib (tribregtribcod, tribuforig, tribufdest, tribncm, tribgtcod) "
                 "values (1, 'DF', 'DF', '12345678', 1);"
                 "insert into pro (procod, prodes, proncm, promarcascod) "
                 "select g, 'PRODUTO ' || g, '12345678', 1 from generate_series(1, 5000) g;"
                 "insert into est (estprocod, estempparcod, estgenero, estappcod, estcstpiscofinscod) "
                 "select g, 1, '10', 1, '01' from generate_series(1, 5000) g;"
                 "insert into uve (uvecod, uveprocod, uveun, uvetipo, uvemult) "
                 "select 100000 + g, g, 'UN', 'P', 1 from generate_series(1, 5000) g");
        // For N invoices, dates cycle over 28 days and the customer is 101 + g mod 500. Item i of
        // invoice n uses product 1 + ((3n+i) mod 5000), so invoice 2 gets products 8, 9 and 10.
        // Invoice n owns titles 2n and 2n+1, and each title code from 2 to 2N+1 gets three
        // instalments. With N = 2,000 that makes 4,000 titles and 12,000 instalments. The closing
        // analyze gives the planner the real row counts.
        tdb.exec(QStringLiteral("insert into nf (nfcod, nfempparcod, nfparcod, nfnum, nfserie, nfmodelo, nfopnfcod, "
                                "nfsta, nfespecie, nfcadhorario, nfdtemi, nfdtsai, nftipofrete, nfvldesc) "
                                "select g, 1, 101 + g % 500, g, '1', '55', 2, 'NO', 'NF', "
                                "timestamp '2024-01-01' + (g % 28) * interval '1 day', "
                                "timestamp '2024-01-01' + (g % 28) * interval '1 day', "
                                "timestamp '2024-01-01' + (g % 28) * interval '1 day', 'C', 0 "
                                "from generate_series(1, %1) g;"
                                "insert into nfe (nfenfcod, nfechave) select g, lpad(g::text, 44, '5') "
                                "from generate_series(1, %1) g;"
                                "insert into nfi (nfinfcod, nfinfempparcod, nfiprocod, nfiuvecod, nfiuvemult, "
                                "nficfopcod, nficstcod, nfiqtde, nfivlunit, nfivl, nfibcicms, nfialiqicms, nfivlicms, "
                                "nficstpiscofinscod) "
                                "select n, 1, p, 100000 + p, 1, 5102, '000', 1, 10, 10, 10, 12, 1.2, '01' "
                                "from generate_series(1, %1) n, "
                                "lateral (select 1 + ((n * 3 + i) % 5000) as p from generate_series(1, 3) i) x;"
                                "insert into cpr (cprcod, cprempparcod, cprnfcod, cprtipo, cprvt, cprdemi) "
                                "select n * 2 + t, 1, n, 'CRV', 15, timestamp '2024-01-01' + (n % 28) * interval '1 day' "
                                "from generate_series(1, %1) n, generate_series(0, 1) t;"
                                "insert into cprpg (cprpgcod, cprpgcprcod, cprpgcprempparcod, cprpgdvenc, cprpgv, "
                                "cprpgtccod) select p, c, 1, date '2024-02-01' + p * 30, 5, 1 "
                                "from generate_series(2, %1 * 2 + 1) c, generate_series(1, 3) p;"
                                "analyze")
                     .arg(notas));
        // The connection opens only after the seeding statements have run.
        db.SetConnectionString(tdb.conninfo());
        db.Open();
    }
};

// A function-local static keeps each month alive across the benchmark's runs and creates the map
// on first use.
std::map<int, std::unique_ptr<Mes>> &meses()
{
    static std::map<int, std::unique_ptr<Mes>> m;
    return m;
}

void BM_LivroZezuriMes(benchmark::State &state)
{
    const int notas = int(state.range(0));
    // operator[] inserts a null entry for a new count, which the next line fills with a built
    // month.
    auto &mes = meses()[notas];
    if (!mes)
        mes = std::make_unique<Mes>(notas);
    // Points the process-wide session at this month's database and company 1 for the run; vuzov is
    // reset afterwards.
    vuzov = &mes->db;
    CodigoEmpresa = 1;
    kv::fiscal::OpcoesZezuri o;
    o.empresa = 1;
    o.dtInicio = QDate(2024, 1, 1);
    o.dtFim = QDate(2024, 1, 31);
    o.pasta = mes->pasta.path();
    // With Iterations(1) the body runs once per argument, and each pass builds a fresh generator.
    for (auto _ : state) {
        kv::fiscal::GeradorZezuri g(o);
        if (!g.Executa())
            state.SkipWithError("the run was declined");
    }
    vuzov = nullptr;
}

// Runs 2,000 invoices, then 20,000, timed in real milliseconds.
BENCHMARK(BM_LivroZezuriMes)->Arg(2000)->Arg(20000)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char **argv)
{
    // Receives the two argument labels and the format of the result line: the large month's time,
    // the ratio, then the small month's time.
    kv::test::RazaoBenchmark razao("2000", "20000",
                                   "Zezuri accounting book, 20,000 invoices: %.0f ms, %.1fx the 2,000-invoice "
                                   "month (%.0f ms); goal near 10x\n");
    return kv::test::RodaComRazao(argc, argv, razao);
}
