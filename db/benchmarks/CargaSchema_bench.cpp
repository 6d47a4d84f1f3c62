// How long the whole schema takes to load into an empty database (what the
// test command and the run command do once, scripts/db-load), next to the
// copy of the loaded template that every database test takes, both measured
// in the same run. The figure is the load's time over the copy's.
//
// Needs the test command's cluster and template database (KV_PGHOST,
// KV_PGPORT, KV_TEMPLATE_DB), as the tests do.
#include "tests/support/RazaoBenchmark.h"
#include "tests/support/TestDatabase.h"

#include <QProcess>
#include <QProcessEnvironment>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

using kv::test::TestDatabase;

bool carrega(const TestDatabase &db)
{
    QProcess load;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("PGHOST"), db.host());
    env.insert(QStringLiteral("PGPORT"), QString::number(db.port()));
    load.setProcessEnvironment(env);
    load.start(kv::test::sourceDir() + QStringLiteral("/scripts/db-load"), QStringList{db.name()});
    return load.waitForFinished(300000) && load.exitStatus() == QProcess::NormalExit && load.exitCode() == 0;
}

// Argument 0: a copy of the template; 1: the schema loaded into an empty
// database. Making and dropping the empty database is not counted.
void BM_BancoComSchema(benchmark::State &state)
{
    for (auto _ : state) {
        std::unique_ptr<TestDatabase> db;
        if (state.range(0) == 0) {
            db = std::make_unique<TestDatabase>();
        } else {
            state.PauseTiming();
            db = std::make_unique<TestDatabase>(TestDatabase::Empty);
            state.ResumeTiming();
            if (!carrega(*db)) {
                state.SkipWithError("scripts/db-load failed");
                break;
            }
        }
        state.PauseTiming();
        db.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_BancoComSchema)->Arg(0)->Arg(1)->Iterations(3)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    kv::test::RazaoBenchmark razao("0", "1",
                                   "\nschema load: %.0f ms, %.1f times the template copy's %.0f ms\n");
    return kv::test::RodaComRazao(argc, argv, razao);
}
