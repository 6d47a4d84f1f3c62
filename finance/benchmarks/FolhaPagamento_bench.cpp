// The generation of a simple payroll of 1,000 marked employees against one of
// a single employee, in the same run: each writes per employee its title,
// instalment, document with history row and link, and ties the month's
// advances. The figure printed is the time per employee of the large payroll
// over the small one's; the goal is the large generation within 30 s.
//
// Needs a running cluster and the schema's template: KV_PGHOST, KV_PGPORT and
// KV_TEMPLATE_DB as the test command sets them; the databases are created for
// the run and dropped after it.
#include "core/benchmarks/ApoioBench.h"

#include "core/TControleTransacao.h"
#include "finance/payables/TServicoGerarFolhaPagamento.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>

namespace {

constexpr int Rodadas = 3;

// `funcionarios` employees of company 10 with salary and cost centre, each
// with one advance of the month; one saved open payroll per round (months 1
// to Rodadas of 2026) listing every employee marked.
struct BaseFolha {
    kv::bench::BancoBench banco;
    int funcionarios;
    int rodada = 0;

    BaseFolha(const QString &nome, int n) : banco(nome, qEnvironmentVariable("KV_TEMPLATE_DB")), funcionarios(n)
    {
        banco.db.Execute(QStringLiteral(R"(
insert into par (parcod, pardes, parsit) select 1000 + g, 'FUNCIONARIO ' || g, 'A' from generate_series(1, %1) g;
insert into par (parcod, pardes) values (10, 'MATRIZ'), (101, 'USUARIO');
insert into fun (funparcod, funempparcod, funcentrocustocod, funfolhasalario)
  select 1000 + g, 10, 3, 2000 from generate_series(1, %1) g;
insert into tc (tccod, tcdes, tctdoc) values (2, 'BOLETO', 'BO');
insert into carteiras (cart_codigo, cart_descricao) values (1, 'CARTEIRA');
create sequence if not exists seq_cpr10;
insert into cpr (cprempparcod, cprcod, cprtipo, cprparcod, cprvt)
  select 10, 100000 + g, 'CRV', 1000 + g, 100 from generate_series(1, %1) g;
insert into doc (docempparcod, doccod, doctipo, docsta, docdvenc, docv, docdevparcod, doctccod)
  select 10, 100000 + g, 'CRV', 'LA', date '2026-01-10', 100, 1000 + g, 2 from generate_series(1, %1) g;
insert into cde select 10, 100000 + g, 1, 100000 + g from generate_series(1, %1) g;
select setval('seq_doc', 200000);
insert into folha (folhacod, folhades, folhames, folhaano, folhasta, folhacontacod, folhatccod, folhadtvenc)
  select r, 'FOLHA ' || r, r, 2026, 'A', 2, 2, date '2026-02-06' from generate_series(1, %2) r;
insert into folhai (folhaifolhacod, folhaifunparcod, folhaicentrocustocod, folhaisalario, folhaiadicional,
                    folhaiajudacusto, folhaidesconto, folhaiadiantsalario, folhaisalarioliq, folhaivalida)
  select r, 1000 + g, 3, 2000, 0, 0, 0, 100, 1900, 'S' from generate_series(1, %2) r, generate_series(1, %1) g;
)")
                             .arg(n)
                             .arg(Rodadas));
        for (const char *tabela : {"par", "fun", "cpr", "doc", "cde", "folhai"})
            banco.db.Execute(QStringLiteral("vacuum analyze ") + QString::fromLatin1(tabela));
    }

    void gera()
    {
        vuzov = &banco.db;
        TControleTransacao::DefineDatabase(&banco.db);
        TServicoGerarFolhaPagamento servico(++rodada);
        servico.Gerar();
    }
};

struct Bases {
    BaseFolha um{QStringLiteral("kv_folha_1"), 1};
    BaseFolha mil{QStringLiteral("kv_folha_1000"), 1000};
};
std::unique_ptr<Bases> bases;
double msUm = 0, msMil = 0;

void BM_FolhaMilFuncionariosContraUm(benchmark::State &state)
{
    if (!bases) {
        CodigoEmpresa = 10;
        CodigoUsuario = 101;
        bases = std::make_unique<Bases>();
    }
    const kv::bench::Turnos t = kv::bench::medeEmTurnos(state, [] { bases->um.gera(); }, [] { bases->mil.gera(); });
    msUm = t.primeiro;
    msMil = t.segundo;
    state.counters["ms_1"] = msUm;
    state.counters["ms_1000"] = msMil;
    state.counters["ms_per_employee_1000"] = msMil / 1000;
}

BENCHMARK(BM_FolhaMilFuncionariosContraUm)->Iterations(Rodadas)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    return kv::bench::executaBenchmarks(argc, argv, [] {
        TControleTransacao::DefineDatabase(nullptr);
        bases.reset();
        if (msUm > 0)
            std::printf("Payroll generation of 1,000 employees against one: %.2f ms per employee against %.2f ms "
                        "(median %.0f ms against %.0f ms; goal: within 30000 ms)\n",
                        msMil / 1000, msUm, msMil, msUm);
    });
}
