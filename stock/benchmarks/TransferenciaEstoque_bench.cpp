// The save of a transfer of 300 batch-controlled lines against one of 30:
// both invoices, the stock and batch movements at both companies, in one
// transaction. Each line's quantity is covered by two batches. The lines are
// computed before the clock starts; the ratio of the medians is printed at
// the end (the goal is near 10: the save grows linearly).
//
// Needs a running cluster and the schema's template: KV_PGHOST, KV_PGPORT and
// KV_TEMPLATE_DB as the test command sets them; a database is created for the
// run and dropped after it.
#include "core/benchmarks/ApoioBench.h"

#include "core/Sessao.h"
#include "core/TControleTransacao.h"
#include "stock/TransferenciaEstoque.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <vector>

namespace {

// Lines of the larger document; the smaller has Produtos / 10 = 30.
constexpr int Produtos = 300;

// Built once and shared. It seeds origin company 1, destination company 2 and user 9, with the tax
// rows their invoices need. Products 1001 to 1300 are batch-controlled and hold 1,000,000 at both
// companies. Only company 1 holds batches: two of 500,000 per product, coded g x 10 + 1 and g x 10
// + 2, so product 1003 owns 31 and 32. Operation 50 is the exit and names 60, the entry, as its
// correspondent.
struct Fixture {
    kv::bench::BancoBench banco{QStringLiteral("kv_transferencia_bench"), qEnvironmentVariable("KV_TEMPLATE_DB")};

    Fixture()
    {
        // Points transaction control at the bench database for Grava; the destructor clears it.
        TControleTransacao::DefineDatabase(&banco.db);
        CodigoUsuario = 9;
        CodigoEmpresa = 1;
        banco.db.Execute(QStringLiteral(
            "insert into mun (muncod, mundes, munufsigla) values (1, 'SAO PAULO', 'SP');"
            "insert into par (parcod, pardes, parfan, parmuncod) values (1, 'ORIGEM', 'ORIGEM', 1), "
            "(2, 'DESTINO', 'DESTINO', 1), (9, 'ESTOQUISTA', 'ESTOQUISTA', 1);"
            "insert into emp (empparcod, empregtribcod) values (1, 1), (2, 1);"
            "insert into lp (lpcod, lpdes, lpempparcod, lpuf) values (1, 'SP', 1, 'SP');"
            "insert into marcas (marcascod, marcasdes) values (1, 'MARCA');"
            "insert into gt (gtcod, gtdes, gtaliqicms, gtcstcod, gtcfopcod, gtisento) values (1, 'SP', 18, '000', "
            "5152, 'N');"
            "insert into trib (tribncm, tribuforig, tribufdest, tribregtribcod, tribgtcod) values ('10063021', 'SP', "
            "'SP', 1, 1);"
            "insert into pro (procod, prodes, promarcascod, proncm) select 1000 + g, 'PRODUTO ' || lpad(g::text, 4, '0'), 1, "
            "'10063021' from generate_series(1, %1) g;"
            "insert into uve (uvecod, uveprocod, uvetipo, uvedes, uveun, uvemult) select 1000 + g, 1000 + g, 'P', 'UNIDADE', "
            "'UN', 1 "
            "from generate_series(1, %1) g;"
            "insert into est (estprocod, estempparcod, estqtde, estqtderes, estqtdebloq, estqtdepend, estqtdediverg, "
            "estcustoreal, estforalinha, estusacontrolelote) select 1000 + g, e, 1000000, 0, 0, 0, 0, 2, 'N', 'S' "
            "from generate_series(1, %1) g, generate_series(1, 2) e;"
            "insert into lote (lotecod, loteprocod, lotedes, lotedtvenc) select g * 10 + l, 1000 + g, 'LOTE', "
            "date '2027-01-01' + l from generate_series(1, %1) g, generate_series(1, 2) l;"
            "insert into estlote (estloteempparcod, estloteprocod, estlotelotecod, estloteqtde) select 1, 1000 + g, g * 10 + "
            "l, 500000 from generate_series(1, %1) g, generate_series(1, 2) l;"
            "insert into grupo_conta (gc_id, gc_descricao, gc_codigo) values (3, 'ESTOQUE', '3');"
            "insert into conta (conta_id, conta_codigo, conta_descricao, conta_gc_id, conta_status) values (2, "
            "'3.01', 'TRANSFERENCIAS', 3, 'A');"
            "insert into opnf (opnfcod, opnfdes, opnfnat, opnftopnfcod, opnfsta, opnfesp, opnf_conta_id, opnfsit, "
            "opnfcorresp, opnfestpend, opnfcfopcode, opnfcfopcodi, opnfpis_cst) values "
            "(50, 'TRANSFERENCIA', 'S', 'TF', 'G', 'NF', 2, 'A', 60, 'N', null, null, null), "
            "(60, 'ENTRADA', 'E', 'TF', 'G', 'NF', 2, 'A', null, 'N', 1152, 2152, '50');"
            "insert into el (elempparcod, ellaycod, elseq, elserie) values (1, 1, 0, '1');"
            "insert into eol (eolempparcod, eolopnfcod, eollaycod) values (1, 50, 1);"
            "; select teste_estoque_inseridos(); commit; "
            "select teste_estoque_inseridos_sem_movimentos()")
                             .arg(Produtos));
        // Separate statements, as VACUUM cannot run inside the implicit transaction of a
        // multi-statement string.
        for (const char *tabela : {"pro", "uve", "est", "lote", "estlote"})
            banco.db.Execute(QStringLiteral("vacuum analyze ") + QString::fromLatin1(tabela));
    }
    // Clears the pointer when the shared fixture is destroyed.
    ~Fixture() { TControleTransacao::DefineDatabase(nullptr); }

    // A document of `linhas` products, each moving 600 of its 500 + 500
    // batch units (so two batches each).
    kv::TTransferenciaEstoque documento(int linhas)
    {
        // Before each document, company 1's batches and stock go back to their seeded figures, so
        // every save starts from the same stock.
        banco.db.Execute(QStringLiteral("update estlote set estloteqtde = 500000 where estloteempparcod = 1;"
                                        "select teste_estoque(estempparcod, estprocod, 'estqtde', 1000000) from est where estempparcod = 1;"
                                        // The earlier runs' entries released, so that each save's
                                        // treatment of blocked stock counts its own lines only.
                                        "update nf set nfsta = 'SA' where nfempparcod = 2 and nfsta = 'NA'"));
        // A fresh document from Novo, from company 1 to company 2 under operation 50.
        kv::TTransferenciaEstoque t;
        t.Novo();
        t.cabecalho.origem = 1;
        t.cabecalho.destino = 2;
        t.CarregaOperacaoTransferencia(50);
        // Lines for products 1001 to 1000 + linhas, each on its own package.
        for (int p = 1; p <= linhas; ++p) {
            kv::EntradaItemTransferencia e;
            e.produto = 1000 + p;
            e.embalagem = 1000 + p;
            e.embalagemDes = QStringLiteral("UNIDADE");
            e.unidade = QStringLiteral("UN");
            // 600,000 is more than one batch's 500,000 and within the two together, so every line
            // needs both batches.
            e.qtde = kv::Decimal(600000);
            e.mult = kv::Decimal(1);
            e.valor = kv::Decimal(2);
            // Each line is computed here, by user 9, before the clock starts.
            t.IncluiItem(e, 9);
        }
        return t;
    }
};

Fixture &fixture()
{
    static Fixture f;
    return f;
}

// Medians read by the printout in main; they stay 0 if the benchmark never ran.
double tempo30 = 0, tempo300 = 0;

void BM_GravaTransferencia(benchmark::State &state)
{
    Fixture &f = fixture();
    std::vector<double> t30, t300;
    for (auto _ : state) {
        // Each iteration saves a 30-line document, then a 300-line one, in turns on one
        // connection.
        for (int linhas : {Produtos / 10, Produtos}) {
            kv::TTransferenciaEstoque t = f.documento(linhas);
            const auto t0 = std::chrono::steady_clock::now();
            // Only Grava is timed; its result is not checked.
            t.Grava(9);
            const auto t1 = std::chrono::steady_clock::now();
            (linhas == Produtos ? t300 : t30).push_back(std::chrono::duration<double, std::milli>(t1 - t0).count());
        }
    }
    tempo30 = kv::bench::mediana(t30);
    tempo300 = kv::bench::mediana(t300);
    state.counters["ms_30"] = tempo30;
    state.counters["ms_300"] = tempo300;
    // 40 ms for 30 lines against 400 ms for 300 gives 10, the linear case; 0 when there is no
    // 30-line time.
    state.counters["ratio"] = tempo30 > 0 ? tempo300 / tempo30 : 0;
}

// Five iterations give five samples per size, so each median is the middle sorted sample.
BENCHMARK(BM_GravaTransferencia)->Iterations(5)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    return kv::bench::executaBenchmarks(argc, argv, [] {
        // Printed only when the 30-line median is positive, so the ratio never divides by zero.
        if (tempo30 > 0)
            std::printf("Transfer save of %d batch-controlled lines against %d: %.2f (%.0f ms against %.0f ms)\n",
                        Produtos, Produtos / 10, tempo300 / tempo30, tempo300, tempo30);
    });
}
