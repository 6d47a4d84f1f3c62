// The Sintegra file of a month of 20,000 invoices of 5 items over 5,000
// products, next to a month of 2,000 invoices measured in the same run. The
// reported figure is the large month's time over the small one's; the goal
// is near 10 (linear: the product list of record 75 is a hash lookup and the
// items of an invoice are read by the key's index).
//
// Needs the test command's cluster and template database (KV_PGHOST,
// KV_PGPORT, KV_TEMPLATE_DB), as the tests do.
#include "fiscal/files/sintegra/GeradorSintegra.h"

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
        tdb.exec("insert into mun (muncod, mundes, munufsigla) values (1, 'SAO PAULO', 'SP');"
                 "insert into par (parcod, pardes, parcnpjcpf, parierg, parmuncod) values "
                 "(1, 'EMPRESA', '12345678000195', '110042490114', 1), (9, 'CLIENTE', '55666777000100', '1', 1);"
                 "insert into emp (empparcod, empregtribcod) values (1, 1);"
                 "update conf set conf_sint_data_nf_sai = 'nfdtsai';"
                 "insert into opnf (opnfcod, opnf_conta_id, opnfdes, opnftopnfcod, opnfnat, opnfesp) "
                 "values (2, 1, 'VENDA', 'VE', 'S', 'NF');"
                 "insert into marcas (marcascod, marcasdes) values (1, 'M');"
                 "insert into gt (gtcod, gtcstcod, gtaliqicms, gtpercredbc) values (1, '000', 18, 0);"
                 "insert into trib (tribregtribcod, tribuforig, tribufdest, tribncm, tribgtcod) "
                 "values (1, 'SP', 'SP', '12345678', 1);"
                 "insert into pro (procod, prodes, proncm, promarcascod) "
                 "select g, 'PRODUTO ' || g, '12345678', 1 from generate_series(1, 5000) g;"
                 "insert into est (estprocod, estempparcod) select g, 1 from generate_series(1, 5000) g;"
                 "insert into uve (uvecod, uveprocod, uveun, uvetipo) "
                 "select 100000 + g, g, 'UN', 'P' from generate_series(1, 5000) g");
        tdb.exec(QStringLiteral("insert into nf (nfcod, nfempparcod, nfparcod, nfnum, nfserie, nfopnfcod, nfsta, "
                                "nfcadhorario, nfdtsai, nfvlicmsst) select g, 1, 9, g, '1', 2, 'NO', "
                                "timestamp '2024-01-01' + (g % 28) * interval '1 day', "
                                "timestamp '2024-01-01' + (g % 28) * interval '1 day', 0 "
                                "from generate_series(1, %1) g;"
                                "insert into nfi (nfinfcod, nfiprocod, nfiuvecod, nficfopcod, nfiqtde, nfivl, "
                                "nfibcicms, nfivlicms, nfialiqicms) select n, p, 100000 + p, 5102, 1, 10, 10, 1.8, 18 "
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

void BM_SintegraMes(benchmark::State &state)
{
    const int notas = int(state.range(0));
    auto &mes = meses()[notas];
    if (!mes)
        mes = std::make_unique<Mes>(notas);
    vuzov = &mes->db;
    CodigoEmpresa = 1;
    kv::fiscal::OpcoesSintegra o;
    o.empresa = 1;
    o.mes = 0;
    o.ano = 2024;
    o.especie = QStringLiteral("NF");
    o.natureza = 2;
    o.pasta = mes->pasta.path();
    for (auto _ : state) {
        const auto r = kv::fiscal::GeradorSintegra(o, {}).Executa(QDateTime(QDate(2024, 3, 1), QTime(0, 0)));
        if (!r.ok)
            state.SkipWithError(qPrintable(r.mensagem));
    }
    vuzov = nullptr;
}

BENCHMARK(BM_SintegraMes)->Arg(2000)->Arg(20000)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char **argv)
{
    kv::test::RazaoBenchmark razao("2000", "20000",
                                   "Sintegra file, 20,000 invoices: %.0f ms, %.1fx the 2,000-invoice month (%.0f ms); "
                                   "goal near 10x\n");
    return kv::test::RodaComRazao(argc, argv, razao);
}
