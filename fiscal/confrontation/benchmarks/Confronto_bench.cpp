// The exit confrontation of a month with 5,000 invoices of 10 items against
// a book of 5,000 records, next to a month ten times smaller (500 invoices,
// 500 records) measured in the same run. The reported figure is the large
// month's time over the small one's; the goal is near 10 (linear).
//
// Needs the test command's cluster and template database (KV_PGHOST,
// KV_PGPORT, KV_TEMPLATE_DB), as the tests do.
#include "fiscal/confrontation/ConfrontoFiscal.h"

#include "core/RotinasDesktop.h"
#include "core/Sessao.h"
#include "platform/db/TDatabase.h"
#include "tests/support/TestDatabase.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QUrl>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <memory>

namespace {

// The database and book of a month of `notas` exit invoices.
struct Mes {
    kv::test::TestDatabase tdb;
    TDatabase db;
    QTemporaryDir pasta;
    QString livro;

    explicit Mes(int notas)
    {
        tdb.exec("insert into par (parcod, pardes, parcnpjcpf) values (9, 'CLIENTE', '55666777000100');"
                 "insert into opnf (opnfcod, opnf_conta_id, opnfdes, opnftopnfcod, opnfnat, opnfesp) "
                 "values (2, 1, 'VENDA', 'VE', 'S', 'NF')");
        tdb.exec(QStringLiteral("insert into nf (nfcod, nfempparcod, nfparcod, nfnum, nfserie, nfopnfcod, nfdlan) "
                                "select g, 1, 9, g, '1', 2, timestamp '2026-11-01' + (g % 28) * interval '1 day' "
                                "from generate_series(1, %1) g;"
                                "insert into nfi (nfinfcod, nfiprocod, nfiuvecod, nfigtcfopcod, nfivt, nfivbcicms, "
                                "nfialiqicms) select n, i, 1, 5102, 10, 10, 18 "
                                "from generate_series(1, %1) n, generate_series(1, 10) i; analyze nf; analyze nfi")
                     .arg(notas));
        db.SetConnectionString(tdb.conninfo());
        db.Open();
        // One book line per invoice, the whole invoice at 18 percent.
        livro = pasta.filePath("saidas.prn");
        QFile f(livro);
        f.open(QIODevice::WriteOnly);
        QByteArray folha(64, ' ');
        folha.replace(0, 5, "FOLHA");
        folha.replace(59, 5, "11/26");
        f.write(folha + "\r\n");
        for (int n = 1; n <= notas; ++n) {
            QByteArray l(161, ' ');
            auto put = [&l](int col, const QByteArray &t) { l.replace(col - 1, t.size(), t); };
            put(1, "NF   1");
            put(10, QByteArray::number(n).rightJustified(6, ' '));
            put(57, QByteArray("100,00").rightJustified(16, ' '));
            put(83, "5102");
            put(93, QByteArray("100,00").rightJustified(16, ' '));
            put(109, QByteArray("18,00").rightJustified(7, ' '));
            put(116, QByteArray("18,00").rightJustified(15, ' '));
            f.write(l + "\r\n");
        }
        f.write(QByteArray(24, ' ') + "TOTAL DO PERIODO\r\n");
    }
};

std::map<int, std::unique_ptr<Mes>> &meses()
{
    static std::map<int, std::unique_ptr<Mes>> m;
    return m;
}

void BM_ConfrontoSaidas(benchmark::State &state)
{
    const int notas = int(state.range(0));
    auto &mes = meses()[notas];
    if (!mes)
        mes = std::make_unique<Mes>(notas);
    vuzov = &mes->db;
    CodigoEmpresa = 1;
    for (auto _ : state) {
        kv::fiscal::ConfrontoFiscal run(1);
        benchmark::DoNotOptimize(run.ConfrontoSaidas(mes->livro));
    }
    vuzov = nullptr;
}

BENCHMARK(BM_ConfrontoSaidas)->Arg(500)->Arg(5000)->Unit(benchmark::kMillisecond)->UseRealTime();

class Razao : public benchmark::ConsoleReporter
{
public:
    void ReportRuns(const std::vector<Run> &runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run &r : runs) {
            if (r.benchmark_name() == "BM_ConfrontoSaidas/500/real_time")
                pequeno = r.GetAdjustedRealTime();
            else if (r.benchmark_name() == "BM_ConfrontoSaidas/5000/real_time")
                grande = r.GetAdjustedRealTime();
        }
    }
    void Finalize() override
    {
        ConsoleReporter::Finalize();
        if (pequeno > 0)
            std::printf("Exit confrontation, 5,000 invoices: %.0f ms, %.1fx the 500-invoice month (%.0f ms); "
                        "goal near 10x\n",
                        grande, grande / pequeno, pequeno);
    }

private:
    double pequeno = 0;
    double grande = 0;
};

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // The critique files go to a desktop of the run's own and are not opened.
    QTemporaryDir config;
    QTemporaryDir desktop;
    QFile dirs(config.filePath("user-dirs.dirs"));
    dirs.open(QIODevice::WriteOnly);
    dirs.write("XDG_DESKTOP_DIR=\"" + desktop.path().toUtf8() + "\"\n");
    dirs.close();
    qputenv("XDG_CONFIG_HOME", config.path().toUtf8());
    kv::AbreEnderecoHook = [](const QUrl &) {};
    benchmark::Initialize(&argc, argv);
    Razao reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    meses().clear();
    benchmark::Shutdown();
    return 0;
}
