// The save of a goods entry of 200 lines against one of 20, in the same run:
// each line of its own product, posted to stock, costed and released. The
// ratio of the medians is printed at the end; near 10 means no per-line work
// grows with the entry.
//
// Needs a running cluster and the schema's template: KV_PGHOST, KV_PGPORT and
// KV_TEMPLATE_DB as the test command sets them.
#include "core/benchmarks/ApoioBench.h"

#include "core/Sessao.h"
#include "core/SqlHelpers.h"
#include "core/TControleTransacao.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "purchasing/entry/GravacaoEntrada.h"
#include "purchasing/tests/ApoioGravacaoEntrada.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <vector>

namespace {

// Both the products inserted and the lines of the large entry. Line i uses product i and packing
// unit 1000 + i, so an entry of more than Produtos lines would name products that do not exist.
constexpr int Produtos = 200;

// Owns one database per benchmark run. The members are built before the constructor body and
// destroyed after the destructor body, so banco.db outlives its registration with
// TControleTransacao.
struct Base {
    kv::bench::BancoBench banco{QStringLiteral("kv_gravacao_entrada"), qEnvironmentVariable("KV_TEMPLATE_DB")};
    // Raised on every save, so each entry gets its own note number (1, 2, 3, …) for the same
    // supplier and series.
    int numero = 0;

    Base()
    {
        // These match the company row 10 and the operator row 101 inserted below, and the
        // nfcadusuparcod each entry records.
        CodigoEmpresa = 10;
        CodigoUsuario = 101;
        TControleTransacao::DefineDatabase(&banco.db);
        // Each product starts with stock 10 at cost 9; every line adds one unit at 10.
        banco.db.Execute(QStringLiteral(R"(
create sequence if not exists seq_cpr10;
insert into mun (muncod, mundes, munufsigla) values (1, 'SAO PAULO', 'SP');
insert into par (parcod, pardes, parsit, parmuncod) values (10, 'MATRIZ', 'A', 1), (20, 'FORNECEDOR', 'A', 1),
  (101, 'OPERADOR', 'A', 1);
insert into emp (empparcod, empregtribcod) values (10, 1);
insert into forn (forparcod) values (20);
insert into tc (tccod, tcdes) values (1, 'BOLETO');
insert into grupo_conta (gc_id, gc_descricao, gc_codigo) values (3, 'DESPESAS', '2');
insert into conta (conta_id, conta_codigo, conta_descricao, conta_gc_id, conta_status) values (2, '2.01', 'COMPRAS', 3, 'A');
insert into centro_custo (cc_id, cc_codigo, cc_descricao, cc_nivel, cc_ativo) values (5, '1', 'COMPRAS', 1, 'S');
insert into opnf (opnfcod, opnfdes, opnfnat, opnftopnfcod, opnfsta, opnfesp, opnf_conta_id, opnf_cc_id, opnfcpr,
                  opnfcv, opnfcped, opnftipoemissaonf, opnfsit, opnf_nao_mov_est, opnfbloqest)
  values (1, 'COMPRA', 'E', 'CO', 'G', 'NF', 2, 5, 'S', 'S', 'N', 'T', 'A', 'N', 'N');
insert into pro (procod, prodes) select g, 'PRODUTO ' || g from generate_series(1, %1) g;
insert into uve (uvecod, uveprocod, uvetipo, uvedes, uveun, uvemult)
  select 1000 + g, g, 'P', 'CAIXA', 'CX', 1 from generate_series(1, %1) g;
insert into est (estprocod, estempparcod, estqtde, estcustocompra, estcustoreal)
  select g, 10, 10, 9, 9 from generate_series(1, %1) g;
analyze;
select teste_estoque_inseridos(); commit; select teste_estoque_inseridos_sem_movimentos();
)")
                             .arg(Produtos));
    }
    // Unregisters the database before banco is destroyed, so no pointer to it stays behind.
    ~Base() { TControleTransacao::DefineDatabase(nullptr); }

    // Saves one entry of `linhas` lines; its time in milliseconds.
    double grava(int linhas)
    {
        kv::test::EntradaCompleta e(&banco.db);
        const QDateTime agora = QDateTime::currentDateTime();
        // The key comes from the sequence, so repeated saves do not collide. The totals equal the
        // sum of the lines at quantity 1 and value 10 each: 20 lines give 200.
        e.linha(e.nota, {{"nfcod", RetornaValor(QStringLiteral("select nextval('nf_nfcod_seq')")).toInt()},
                         {"nfempparcod", 10}, {"nfparcod", 20}, {"nfnum", ++numero}, {"nfserie", "1"},
                         {"nfopnfcod", 1}, {"nfsta", "NA"}, {"nftipoemissao", "T"}, {"nfcadhorario", agora},
                         {"nfcadusuparcod", 101}, {"nfdtemi", agora}, {"nfvlpro", linhas * 10}, {"nfvl", linhas * 10}});
        for (int i = 1; i <= linhas; ++i)
            e.linha(e.itens, {{"nfiprocod", i}, {"nfiuvecod", 1000 + i}, {"nfiuvedes", "CAIXA"}, {"nfiuveun", "CX"},
                              {"nfiqtde", 1}, {"nfiuvemult", 1}, {"nfivl", 10}});
        // A single installment carrying the whole note value, due 30 days after the entry.
        e.linha(e.parcelas, {{"cprpgcod", 1}, {"cprpgtccod", 1}, {"cprpgv", linhas * 10},
                             {"cprpgdvenc", agora.date().addDays(30)}});
        kv::GravacaoEntrada &g = e.g;
        // Operation 1 is the purchase row inserted in the constructor; the account 2 and cost
        // centre 5 set next are the rows inserted with it.
        CarregaOperacao(1, g.Operacao);
        g.Momento = agora;
        g.Conta = 2;
        g.CentroCusto = 5;
        // Only GravaEntrada is timed; building the entry in memory is left out.
        const auto t0 = std::chrono::steady_clock::now();
        kv::GravaEntrada(g);
        return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
    }
};

double mediaPequena = 0, mediaGrande = 0;

void BM_GravacaoEntrada200Contra20(benchmark::State &state)
{
    for (auto _ : state) {
        // Built inside the loop, so the database exists only for this run.
        Base base;
        base.grava(20); // warms the connection and the server's plans
        std::vector<double> pequenas, grandes;
        // Small and large saves alternate, so the growth of the tables over the ten saves weighs
        // on both medians alike.
        for (int i = 0; i < 5; ++i) {
            pequenas.push_back(base.grava(20));
            grandes.push_back(base.grava(Produtos));
        }
        mediaPequena = kv::bench::mediana(pequenas);
        mediaGrande = kv::bench::mediana(grandes);
    }
    state.counters["ms_20"] = mediaPequena;
    state.counters["ms_200"] = mediaGrande;
    // A zero small median gives a ratio of 0 instead of dividing by zero.
    state.counters["ratio"] = mediaPequena > 0 ? mediaGrande / mediaPequena : 0;
}

// The body runs once; the counters carry the result.
BENCHMARK(BM_GravacaoEntrada200Contra20)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    // Prints only after the benchmark has set mediaPequena.
    return kv::bench::executaBenchmarks(argc, argv, [] {
        if (mediaPequena > 0)
            std::printf("The save of a 200-line entry against a 20-line one: %.2f (median %.0f ms against %.0f ms; "
                        "expected near 10)\n",
                        mediaGrande / mediaPequena, mediaGrande, mediaPequena);
    });
}
