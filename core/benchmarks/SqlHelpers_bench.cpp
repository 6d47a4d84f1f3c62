// RetornaValor, ExisteRegistro and ExecutaSQL against the same statements
// sent with bare libpq calls on the same connection. Each routine's time is
// reported as a ratio to its bare counterpart measured in the same run; the
// goal for RetornaValor on a one-row primary-key select is at most 1.3.
// Beside them, RetornaValor and ExisteRegistro over a statement that matches
// 1,000,000 rows, against the bare statement with "limit 1": both read only
// the first row, so the goal is at most 1.5.
//
// Needs a running cluster: KV_PGHOST and KV_PGPORT as the test command sets
// them; an empty database is created for the run and dropped after it.
#include "core/SqlHelpers.h"

#include "ApoioBench.h"

#include "core/Sessao.h"
#include "platform/db/TDatabase.h"

#include <QCoreApplication>

#include <benchmark/benchmark.h>
#include <libpq-fe.h>

#include <cstdio>
#include <map>
#include <string>
#include <utility>

namespace {

struct Fixture {
    kv::bench::BancoBench banco{QStringLiteral("kv_bench")};
    TDatabase &db = banco.db;
    Fixture()
    {
        db.Execute(QStringLiteral(
            "create table kv_bench (id int primary key, descr varchar(40), price numeric(14,2));"
            "insert into kv_bench select g, 'ITEM ' || g, g * 1.25 from generate_series(1, 1000) g;"
            "analyze kv_bench;"));
    }
    // The million rows only for the cases that read them.
    void milhao()
    {
        if (std::exchange(m_milhao, true))
            return;
        db.Execute(QStringLiteral(
            "create table kv_bench_grande (id int primary key, descr varchar(40), price numeric(14,2));"
            "insert into kv_bench_grande select g, 'ITEM ' || g, g * 1.25 from generate_series(1, 1000000) g;"
            "analyze kv_bench_grande;"));
    }

private:
    bool m_milhao = false;
};

Fixture &fixture()
{
    static Fixture f;
    return f;
}

// The bare call: text parameter, text result, the value read and the result freed.
void rawExec(PGconn *conn, const char *sql, int id, bool readValue)
{
    char buf[16];
    std::snprintf(buf, sizeof buf, "%d", id);
    const char *values[1] = {buf};
    PGresult *r = PQexecParams(conn, sql, 1, nullptr, values, nullptr, nullptr, 0);
    if (readValue && PQntuples(r) > 0)
        benchmark::DoNotOptimize(PQgetvalue(r, 0, 0));
    benchmark::DoNotOptimize(PQntuples(r));
    PQclear(r);
}

// The bare statement, with a new key at each pass.
void rawLoop(benchmark::State &state, const char *sql, bool readValue)
{
    PGconn *conn = fixture().db.Handle();
    int id = 0;
    for (auto _ : state)
        rawExec(conn, sql, id++ % 1000 + 1, readValue);
}

// A routine of ours over the same statement with ":0" for "$1".
template <typename Routine>
void routineLoop(benchmark::State &state, const char *sql, Routine routine)
{
    fixture();
    const QString text = QString::fromLatin1(sql);
    int id = 0;
    for (auto _ : state)
        routine(text, id++ % 1000 + 1);
}

void BM_RawSelect(benchmark::State &state)
{
    rawLoop(state, "select descr from kv_bench where id = $1", true);
}

void BM_RetornaValor(benchmark::State &state)
{
    routineLoop(state, "select descr from kv_bench where id = :0",
                [](const QString &sql, int id) { benchmark::DoNotOptimize(RetornaValor(sql, id)); });
}

void BM_RawExists(benchmark::State &state)
{
    rawLoop(state, "select 1 from kv_bench where id = $1", false);
}

void BM_ExisteRegistro(benchmark::State &state)
{
    routineLoop(state, "select 1 from kv_bench where id = :0",
                [](const QString &sql, int id) { benchmark::DoNotOptimize(ExisteRegistro(sql, id)); });
}

void BM_RawUpdate(benchmark::State &state)
{
    rawLoop(state, "update kv_bench set price = price + 1 where id = $1", false);
}

void BM_ExecutaSQL(benchmark::State &state)
{
    routineLoop(state, "update kv_bench set price = price + 1 where id = :0",
                [](const QString &sql, int id) { ExecutaSQL(sql, id); });
}

// A statement whose every row of the million matches; the routines read its
// first row, the bare call asks the server for one row only.
#define KV_MILHAO "select descr, price from kv_bench_grande where price > 0 order by id"
constexpr const char *kMilhao = KV_MILHAO;
constexpr const char *kMilhaoLimite1 = KV_MILHAO " limit 1";

void BM_RawLimit1(benchmark::State &state)
{
    fixture().milhao();
    PGconn *conn = fixture().db.Handle();
    for (auto _ : state) {
        PGresult *r = PQexec(conn, kMilhaoLimite1);
        benchmark::DoNotOptimize(PQgetvalue(r, 0, 0));
        PQclear(r);
    }
}

void BM_RetornaValorMilhao(benchmark::State &state)
{
    fixture().milhao();
    const QString sql = QString::fromLatin1(kMilhao);
    for (auto _ : state)
        benchmark::DoNotOptimize(RetornaValor(sql));
}

void BM_ExisteRegistroMilhao(benchmark::State &state)
{
    fixture().milhao();
    const QString sql = QString::fromLatin1(kMilhao);
    for (auto _ : state)
        benchmark::DoNotOptimize(ExisteRegistro(sql));
}

BENCHMARK(BM_RawSelect)->MinTime(2.0);
BENCHMARK(BM_RetornaValor)->MinTime(2.0);
BENCHMARK(BM_RawExists)->MinTime(2.0);
BENCHMARK(BM_ExisteRegistro)->MinTime(2.0);
BENCHMARK(BM_RawUpdate)->MinTime(2.0);
BENCHMARK(BM_ExecutaSQL)->MinTime(2.0);
BENCHMARK(BM_RawLimit1)->MinTime(2.0);
BENCHMARK(BM_RetornaValorMilhao)->MinTime(2.0);
BENCHMARK(BM_ExisteRegistroMilhao)->MinTime(2.0);

// Keeps each run's time so the ratios can be printed at the end.
class RatioReporter : public benchmark::ConsoleReporter
{
public:
    void ReportRuns(const std::vector<Run> &runs) override
    {
        for (const Run &r : runs)
            m_times[r.benchmark_name()] = r.GetAdjustedRealTime();
        ConsoleReporter::ReportRuns(runs);
    }

    void Finalize() override
    {
        ConsoleReporter::Finalize();
        const std::pair<const char *, const char *> pairs[] = {
            {"BM_RetornaValor", "BM_RawSelect"},
            {"BM_ExisteRegistro", "BM_RawExists"},
            {"BM_ExecutaSQL", "BM_RawUpdate"},
            {"BM_RetornaValorMilhao", "BM_RawLimit1"},
            {"BM_ExisteRegistroMilhao", "BM_RawLimit1"},
        };
        std::printf("\nRatio to bare libpq on the same connection (1.00 = as fast):\n");
        for (const auto &[ours, raw] : pairs) {
            const auto a = m_times.find(std::string(ours) + "/min_time:2.000");
            const auto b = m_times.find(std::string(raw) + "/min_time:2.000");
            if (a != m_times.end() && b != m_times.end() && b->second > 0)
                std::printf("  %-24s %.2f\n", ours, a->second / b->second);
        }
    }

private:
    std::map<std::string, double> m_times;
};

} // namespace

int main(int argc, char **argv)
{
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
