// The electronic fiscal book of a month of 20,000 invoices of 5 items next
// to a month of 2,000 measured in the same run. The reported figure is the
// large month's time over the small one's; the goal is near 10 (linear: the
// items and partial values of all invoices are read in one statement each,
// never one per invoice).
//
// Needs the test command's cluster and template database (KV_PGHOST,
// KV_PGPORT, KV_TEMPLATE_DB), as the tests do.
#include "fiscal/files/lfe/GeradorLFE.h"

#include "core/Sessao.h"
#include "platform/db/TDatabase.h"
#include "tests/support/RazaoBenchmark.h"
#include "tests/support/TestDatabase.h"

#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <map>
#include <memory>

namespace {

struct Mes {
    kv::test::TestDatabase tdb;
    TDatabase db;
    QTemporaryDir pasta;

    explicit Mes(int notas)
    {
        tdb.exec("insert into mun (muncod, mundes, munufsigla, muncodibge) values (1, 'BRASILIA', 'DF', 5300108);"
                 "insert into par (parcod, pardes, parcnpjcpf, parierg, parmuncod) values "
                 "(1, 'EMPRESA', '12345678000195', '0744455500199', 1);"
                 "insert into par (parcod, pardes, parcnpjcpf, parmuncod) "
                 "select 100 + g, 'CLIENTE ' || g, '12345678909', 1 from generate_series(1, 500) g;"
                 "insert into emp (empparcod, empregtribcod) values (1, 1);"
                 "insert into opnf (opnfcod, opnf_conta_id, opnfdes, opnftopnfcod, opnfnat, opnfesp, opnfsta) "
                 "values (2, 1, 'VENDA', 'VE', 'S', 'NF', 'GC');"
                 "insert into plpg (plpgcod, plpgdes, plpgpzmedio) values (1, '30 DIAS', 30);"
                 "insert into marcas (marcascod, marcasdes) values (1, 'M');"
                 "insert into gt (gtcod, gtcstcod, gtaliqicms) values (1, '000', 12);"
                 "insert into trib (tribregtribcod, tribuforig, tribufdest, tribncm, tribgtcod) "
                 "values (1, 'DF', 'DF', '12345678', 1);"
                 "insert into pro (procod, prodes, proncm, promarcascod) "
                 "select g, 'PRODUTO ' || g, '12345678', 1 from generate_series(1, 5000) g;"
                 "insert into est (estprocod, estempparcod, estgenero, estgtcode) "
                 "select g, 1, '10', 1 from generate_series(1, 5000) g;"
                 "insert into uve (uvecod, uveprocod, uveun, uvetipo, uvemult) "
                 "select 100000 + g, g, 'UN', 'P', 1 from generate_series(1, 5000) g");
        tdb.exec(QStringLiteral("insert into pv (pvcod, pvempparcod, pvplpgcod) select g, 1, 1 "
                                "from generate_series(1, %1) g;"
                                "insert into nf (nfcod, nfempparcod, nfparcod, nfnum, nfserie, nfopnfcod, nfsta, "
                                "nfespecie, nfcadhorario, nfdtemi, nfpvcod, nftipofrete, nfvlpro, nfvloutrasdesp, "
                                "nfvldesc) select g, 1, 101 + g % 500, g, '1', 2, 'NO', 'NF', "
                                "timestamp '2024-01-01' + (g % 28) * interval '1 day', "
                                "timestamp '2024-01-01' + (g % 28) * interval '1 day', g, 'C', 50, 1, 0 "
                                "from generate_series(1, %1) g;"
                                "insert into nfi (nfinfcod, nfinfempparcod, nfiprocod, nfiuvecod, nfiuvemult, "
                                "nficfopcod, nficstcod, nfiqtde, nfivlunit, nfivl, nfibcicms, nfialiqicms, nfivlicms) "
                                "select n, 1, p, 100000 + p, 1, 5102, '000', 1, 10, 10, 10, 12, 1.2 "
                                "from generate_series(1, %1) n, "
                                "lateral (select 1 + ((n * 5 + i) % 5000) as p from generate_series(1, 5) i) x;"
                                "analyze")
                     .arg(notas));
        db.SetConnectionString(tdb.conninfo());
        db.Open();
    }
};

std::map<int, std::unique_ptr<Mes>> &meses()
{
    static std::map<int, std::unique_ptr<Mes>> m;
    return m;
}

void BM_LivroEletronicoMes(benchmark::State &state)
{
    const int notas = int(state.range(0));
    auto &mes = meses()[notas];
    if (!mes)
        mes = std::make_unique<Mes>(notas);
    vuzov = &mes->db;
    CodigoEmpresa = 1;
    kv::fiscal::OpcoesLFE o;
    o.empresa = 1;
    o.dtInicio = QDate(2024, 1, 1);
    o.dtFim = QDate(2024, 1, 31);
    o.pasta = mes->pasta.path();
    for (auto _ : state) {
        kv::fiscal::GeradorLFE g(o);
        if (!g.Executa())
            state.SkipWithError("the run was declined");
    }
    vuzov = nullptr;
}

BENCHMARK(BM_LivroEletronicoMes)->Arg(2000)->Arg(20000)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char **argv)
{
    kv::test::RazaoBenchmark razao("2000", "20000",
                                   "Electronic fiscal book, 20,000 invoices: %.0f ms, %.1fx the 2,000-invoice "
                                   "month (%.0f ms); goal near 10x\n");
    return kv::test::RodaComRazao(argc, argv, razao);
}
