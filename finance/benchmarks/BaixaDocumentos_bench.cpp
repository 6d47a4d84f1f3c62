// The batch write-off of the document data module: 500 marked receivable
// documents whose collection type posts to cash written off in one batch
// (each document saved with its history row, its cash movement and the
// movement's status interval), against inserting the same 500 document rows
// with plain statements in one transaction, in the same run. The ratio of
// the medians is printed at the end.
//
// Needs a running cluster and the schema's template: KV_PGHOST, KV_PGPORT and
// KV_TEMPLATE_DB as the test command sets them; a database is created for the
// run and dropped after it.
#include "core/benchmarks/ApoioBench.h"

#include "core/Sessao.h"
#include "core/SqlHelpers.h"
#include "core/TControleTransacao.h"
#include "finance/receivables/DocumentoFinanceiro.h"
#include "finance/receivables/TDMDoc.h"
#include "platform/db/TQuery.h"

#include <QVariantList>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <vector>

namespace {

// Sets the batch size for the seeded documents, the insertion loop and the printed summary alike.
constexpr int Documentos = 500;

// Seeds the run's database once: company 1, customer 50, open cash register 1, collection type 1
// and documents 1..500 with status 'LA', values 101..600 and one status row each.
struct Fixture {
    kv::bench::BancoBench banco{QStringLiteral("kv_baixa_bench"), qEnvironmentVariable("KV_TEMPLATE_DB")};

    Fixture()
    {
        // Session globals and the transaction database are set before seeding so the module's
        // saves in baixa() use this database.
        CodigoEmpresa = 1;
        CodigoUsuario = 1;
        TControleTransacao::DefineDatabase(&banco.db);
        banco.db.Execute(
            QStringLiteral("insert into par (parcod, pardes) values (1, 'MATRIZ'), (50, 'CLIENTE');"
                           "insert into cx (cxempparcod, cxcod, cxdes, cxsta) values (1, 1, 'CAIXA', 'A');"
                           "insert into tc (tccod, tcdes, tctdoc, tclancx) values (1, 'DINHEIRO', 'DH', 'S');"
                           "insert into doc (docempparcod, doccod, doctipo, docsta, docdsta, docv, doctccod, docnum, "
                           "docdevparcod, doc_conta_id, doc_notafiscal) select 1, g, 'CRC', 'LA', now(), 100 + g, 1, "
                           "'NF' || g, 50, 1, g::text from generate_series(1, %1) g;"
                           "insert into docs select 1, g, 'LA', now(), 1 from generate_series(1, %1) g;")
                .arg(Documentos));
        // Fresh statistics on doc, so the first timed run does not plan against an unanalysed
        // table.
        banco.db.Execute(QStringLiteral("vacuum analyze doc"));
    }
    // The destructor body runs before the banco member is destroyed, so the transaction database
    // is cleared while it still exists.
    ~Fixture() { TControleTransacao::DefineDatabase(nullptr); }
};

Fixture &fixture()
{
    // Function-local static: the seeding happens on the first call, and both measures and every
    // iteration share it.
    static Fixture f;
    return f;
}

double baixa()
{
    Fixture &f = fixture();
    // Untimed reset: documents back to 'LA', and the 'BA' status rows and cash movements from the
    // previous run deleted, so each run writes off the same 500 documents from the same state.
    f.banco.db.Execute(QStringLiteral("update doc set docsta = 'LA', docdbai = null; delete from docs where "
                                      "docsdocsta = 'BA'; delete from cxmv; delete from cxmvs"));
    TQuery lote;
    lote.SetDatabase(&f.banco.db);
    // Each row carries fixed payment fields: zero discount and interest, one payment date, and
    // valor_pag equal to docv, so every document is paid in full.
    lote.SQL.SetText(QStringLiteral("select doccod, docempparcod, docnum, docv, docsta, doctccod, '' as pardes, docag, "
                                    "doccc, docbancod, doc_conta_id, doc_cc_id, 'PAGO' as docobs, 0::numeric as "
                                    "docdescb, 0::numeric as docjurosb, '2026-03-25'::timestamp as docdpag, docv as "
                                    "valor_pag from doc order by doccod"));
    lote.Open();
    // The module is owned by a stack object, so it is destroyed with dono when baixa() returns.
    QObject dono;
    auto *modulo = kv::CriaDataModule<TDMDoc>(&dono);
    // Only BaixarDocumentos is timed, not the query or the module's creation.
    const auto t0 = std::chrono::steady_clock::now();
    modulo->BaixarDocumentos(&lote, 1, kv::LadoReceber, false, false, false);
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
}

double insercao()
{
    Fixture &f = fixture();
    const auto t0 = std::chrono::steady_clock::now();
    f.banco.db.StartTransaction();
    // Codes 100001..100500 stay clear of the seeded 1..500.
    for (int g = 1; g <= Documentos; ++g)
        ExecutaSQL(QStringLiteral("insert into doc (docempparcod, doccod, doctipo, docsta, docdsta, docv, doctccod, "
                                  "docnum, docdevparcod, doc_conta_id, doc_notafiscal) values (:0,:1,:2,:3,:4,:5,:6,"
                                  ":7,:8,:9,:10)"),
                   QVariantList{1, 100000 + g, QStringLiteral("CRC"), QStringLiteral("LA"), QDateTime::currentDateTime(),
                                100 + g, 1, QStringLiteral("NF%1").arg(g), 50, 1, QString::number(g)});
    // The commit falls inside the timed span.
    f.banco.db.Commit();
    const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
    // Untimed cleanup, so baixa() still reads exactly the 500 seeded rows.
    f.banco.db.Execute(QStringLiteral("delete from doc where doccod > 100000"));
    return ms;
}

// Kept at namespace scope so main's closing callback can print them after the benchmark finishes.
double mediaBaixa = 0, mediaInsercao = 0;

void BM_BaixaContraInsercao(benchmark::State &state)
{
    // Seeding is done before the iteration loop, outside the library's measured iterations.
    fixture();
    std::vector<double> tBaixa, tInsercao;
    for (auto _ : state) {
        tInsercao.push_back(insercao());
        tBaixa.push_back(baixa());
    }
    mediaBaixa = kv::bench::mediana(tBaixa);
    mediaInsercao = kv::bench::mediana(tInsercao);
    state.counters["ms_baixa"] = mediaBaixa;
    state.counters["ms_insercao"] = mediaInsercao;
    // Falls back to 0 when the insertion median is 0, avoiding a division by zero.
    state.counters["ratio"] = mediaInsercao > 0 ? mediaBaixa / mediaInsercao : 0;
}

// Five samples of each measure, so each median is the third-smallest value.
BENCHMARK(BM_BaixaContraInsercao)->Iterations(5)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    return kv::bench::executaBenchmarks(argc, argv, [] {
        // Prints only when the benchmark ran and filled the medians; for example, 1200 ms against
        // 300 ms prints 4.00.
        if (mediaInsercao > 0)
            std::printf("Writing off %d marked documents in one batch against inserting them with plain statements: "
                        "%.2f (median %.0f ms against %.0f ms)\n",
                        Documentos, mediaBaixa / mediaInsercao, mediaBaixa, mediaInsercao);
    });
}
