// The customer register's customer list opened with its default filters
// (unblocked customers of both situations, by name) over 50,000 customers
// with three references each, against a plain select of the same customers
// in the same run. The list works out each row's references, main collection
// type and available credit on the server; the ratio of the medians is
// printed at the end.
//
// Needs a running cluster and the schema's template: KV_PGHOST, KV_PGPORT and
// KV_TEMPLATE_DB as the test command sets them; a database is created for the
// run and dropped after it.
#include "core/benchmarks/ApoioBench.h"

#include "core/Sessao.h"
#include "core/SqlHelpers.h"
#include "platform/db/TQuery.h"
#include "registers/ConsultaCliente.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace {

// Customers generated: each gets one partner, one customer, one collection type row and three
// references (r = 1..3), so the references table gets 150,000 rows; codes run from 100001 to
// 150000.
constexpr int kClientes = 50000;

struct Fixture {
    // The database is made from the template named by KV_TEMPLATE_DB, so the schema and the list's
    // server-side functions already exist before the rows below are added.
    kv::bench::BancoBench banco{QStringLiteral("kv_lista_clientes_bench"), qEnvironmentVariable("KV_TEMPLATE_DB")};

    Fixture()
    {
        // The list's filter takes its company from this session value, so it must be set before
        // lista() builds the statement.
        CodigoEmpresa = 10;
        // User triggers are turned off only for the bulk load and on again at the end. Every tenth
        // partner is inactive and every seventh customer blocked, so 7,142 of the 50,000 are
        // blocked. The lookup rows use "on conflict do nothing" in case the template already holds
        // them.
        banco.db.Execute(QStringLiteral(
            "alter table par disable trigger user; alter table cli disable trigger user;"
            " alter table clir disable trigger user; alter table clitc disable trigger user;"
            " insert into mun (muncod, mundes, munufsigla) values (3550308, 'SAO PAULO', 'SP') on conflict do nothing;"
            " insert into loc (loccod, locdes) values (1, 'CENTRO') on conflict do nothing;"
            " insert into ra (racod, rades) values (1, 'MERCEARIA') on conflict do nothing;"
            " insert into tc (tccod, tcdes, tctdoc, tccom) values (1, 'BOLETO', 'BOL', 'S') on conflict do nothing;"
            " insert into par (parcod, pardes, parfan, parfone, parcnpjcpf, parsit, parmuncod)"
            "   select 100000 + g, 'CLIENTE ' || lpad(g::text, 6, '0'), 'FANTASIA ' || g, '1133334444',"
            "          lpad(g::text, 11, '0'), case when g % 10 = 0 then 'I' else 'A' end, 3550308"
            "     from generate_series(1, %1) g;"
            " insert into cli (cliparcod, clista, cliparcodm, cliruaent, clibaient, climuncodent, cliloccod, cliracod,"
            "                  clibloq, clilim, clipz)"
            "   select 100000 + g, 'M', 100000 + g, 'RUA ' || g, 'CENTRO', 3550308, 1, 1,"
            "          case when g % 7 = 0 then 'S' else 'N' end, 1000, 30 from generate_series(1, %1) g;"
            " insert into clir (clircliparcod, clircod, clirtipo, clirfone, clircontato)"
            "   select 100000 + g, r, 'C', '11' || r, 'CONTATO ' || r from generate_series(1, %1) g,"
            "          generate_series(1, 3) r;"
            " insert into clitc (clitccliparcod, clitctccod, clitcseq) select 100000 + g, 1, 1"
            "   from generate_series(1, %1) g;"
            " alter table par enable trigger user; alter table cli enable trigger user;"
            " alter table clir enable trigger user; alter table clitc enable trigger user;")
                             .arg(kClientes));
        // Refreshes the planner's statistics after the bulk load, so both statements are timed
        // with plans made for 50,000 rows.
        for (const char *tabela : {"par", "cli", "clir", "clitc"})
            banco.db.Execute(QStringLiteral("vacuum analyze ") + QString::fromLatin1(tabela));
    }
};

Fixture &fixture()
{
    // Built once, on the first call, and kept for the rest of the run.
    static Fixture f;
    return f;
}

// Binds the values to the parameters by position, opens the statement on the session's database
// and walks every row, so the whole result is fetched before the clock stops.
int abre(const QString &sql, const QVariantList &valores)
{
    TQuery q;
    q.SetDatabase(vuzov);
    q.SQL.SetText(sql);
    for (int i = 0; i < valores.size(); ++i)
        q.Params[i].SetValue(valores[i]);
    q.Open();
    int linhas = 0;
    for (q.First(); !q.Eof(); q.Next())
        ++linhas;
    return linhas;
}

int lista()
{
    kv::FiltroRelacaoClientes filtro;
    filtro.empresa = CodigoEmpresa;
    QVariantList valores;
    // SqlRelacaoClientes fills `valores` as it writes the statement, so the values exist only
    // after this call.
    const QString sql = kv::SqlRelacaoClientes(filtro, valores);
    return abre(sql, valores);
}

int simples()
{
    // Unblocked customers only: 50,000 minus 7,142 gives 42,858 rows.
    return abre(QStringLiteral("select cliparcod, pardes, parfan from cli join par on cliparcod = parcod"
                               " where clibloq = 'N' order by pardes"),
                {});
}

kv::bench::Medianas medianas;

void BM_ListaClientesContraSelectSimples(benchmark::State &state)
{
    fixture();
    std::vector<double> tSimples, tLista;
    int linhasSimples = 0, linhasLista = 0;
    // Each iteration times the plain select and then the list, back to back, so both run under the
    // same conditions.
    for (auto _ : state) {
        auto t0 = std::chrono::steady_clock::now();
        linhasSimples = simples();
        auto t1 = std::chrono::steady_clock::now();
        linhasLista = lista();
        auto t2 = std::chrono::steady_clock::now();
        tSimples.push_back(std::chrono::duration<double, std::milli>(t1 - t0).count());
        tLista.push_back(std::chrono::duration<double, std::milli>(t2 - t1).count());
    }
    // The shared median pair is reused: `mil` holds the plain select and `milhao` the list, so the
    // ratio is the list over the plain one.
    medianas = {kv::bench::mediana(tSimples), kv::bench::mediana(tLista)};
    state.counters["ms_plain"] = medianas.mil;
    state.counters["ms_list"] = medianas.milhao;
    state.counters["ratio"] = medianas.mil > 0 ? medianas.milhao / medianas.mil : 0;
    // Row counts from the last iteration.
    state.counters["rows_plain"] = linhasSimples;
    state.counters["rows_list"] = linhasLista;
}

BENCHMARK(BM_ListaClientesContraSelectSimples)->MinTime(3.0)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    return kv::bench::executaBenchmarks(argc, argv, [] {
        // Prints nothing while the plain median is not positive, which also keeps the ratio from
        // dividing by zero.
        if (medianas.mil > 0)
            std::printf("Customer list with its default filters over %d customers against a plain select of them: "
                        "%.2f (median %.2f ms against %.2f ms)\n",
                        kClientes, medianas.milhao / medianas.mil, medianas.milhao, medianas.mil);
    });
}
