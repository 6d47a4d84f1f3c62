// RetornaValor, ExisteRegistro and ExecutaSQL against the same statements
// sent with bare libpq calls on the same connection. Each routine and its
// bare counterpart run in turns, one call of each per iteration, so that the
// load of the machine weighs on both alike (timed in separate runs of a few
// seconds each, the other builds of a shared machine moved the ratio of two
// calls of a tenth of a millisecond by more than what was measured); the
// routine's median is reported as a ratio to the bare call's. The goal for
// RetornaValor on a one-row primary-key select is at most 1.3.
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

// Each routine's median and its bare counterpart's, in ms, by routine.
std::map<std::string, std::pair<double, double>> &medianas()
{
    static std::map<std::string, std::pair<double, double>> m;
    return m;
}

void registra(benchmark::State &state, const char *nome, const kv::bench::Turnos &t)
{
    medianas()[nome] = {t.primeiro, t.segundo};
    state.counters["us_ours"] = t.primeiro * 1000;
    state.counters["us_bare"] = t.segundo * 1000;
    state.counters["ratio"] = t.segundo > 0 ? t.primeiro / t.segundo : 0;
}

// A routine of ours over a statement with ":0", in turns with the bare
// statement with "$1"; a new key at each iteration, the same for both.
template <typename Routine>
void keyTurns(benchmark::State &state, const char *nome, const char *sql, const char *raw, bool readValue,
              Routine routine)
{
    PGconn *conn = fixture().db.Handle();
    const QString text = QString::fromLatin1(sql);
    int id = 0;
    const kv::bench::Turnos t = kv::bench::medeEmTurnos(
        state, [&] { routine(text, ++id % 1000 + 1); }, [&] { rawExec(conn, raw, id % 1000 + 1, readValue); });
    registra(state, nome, t);
}

void BM_RetornaValor(benchmark::State &state)
{
    keyTurns(state, "RetornaValor", "select descr from kv_bench where id = :0",
             "select descr from kv_bench where id = $1", true,
             [](const QString &sql, int id) { benchmark::DoNotOptimize(RetornaValor(sql, id)); });
}

void BM_ExisteRegistro(benchmark::State &state)
{
    keyTurns(state, "ExisteRegistro", "select 1 from kv_bench where id = :0", "select 1 from kv_bench where id = $1",
             false, [](const QString &sql, int id) { benchmark::DoNotOptimize(ExisteRegistro(sql, id)); });
}

void BM_ExecutaSQL(benchmark::State &state)
{
    keyTurns(state, "ExecutaSQL", "update kv_bench set price = price + 1 where id = :0",
             "update kv_bench set price = price + 1 where id = $1", false,
             [](const QString &sql, int id) { ExecutaSQL(sql, id); });
}

// A statement whose every row of the million matches; the routines read its
// first row, the bare call asks the server for one row only.
#define KV_MILHAO "select descr, price from kv_bench_grande where price > 0 order by id"
constexpr const char *kMilhao = KV_MILHAO;
constexpr const char *kMilhaoLimite1 = KV_MILHAO " limit 1";

template <typename Routine>
void milhaoTurns(benchmark::State &state, const char *nome, Routine routine)
{
    fixture().milhao();
    PGconn *conn = fixture().db.Handle();
    const QString sql = QString::fromLatin1(kMilhao);
    const kv::bench::Turnos t = kv::bench::medeEmTurnos(
        state, [&] { routine(sql); },
        [&] {
            PGresult *r = PQexec(conn, kMilhaoLimite1);
            benchmark::DoNotOptimize(PQgetvalue(r, 0, 0));
            PQclear(r);
        });
    registra(state, nome, t);
}

void BM_RetornaValorMilhao(benchmark::State &state)
{
    milhaoTurns(state, "RetornaValor, 1,000,000-row match",
                [](const QString &sql) { benchmark::DoNotOptimize(RetornaValor(sql)); });
}

void BM_ExisteRegistroMilhao(benchmark::State &state)
{
    milhaoTurns(state, "ExisteRegistro, 1,000,000-row match",
                [](const QString &sql) { benchmark::DoNotOptimize(ExisteRegistro(sql)); });
}

BENCHMARK(BM_RetornaValor)->MinTime(4.0);
BENCHMARK(BM_ExisteRegistro)->MinTime(4.0);
BENCHMARK(BM_ExecutaSQL)->MinTime(4.0);
BENCHMARK(BM_RetornaValorMilhao)->MinTime(4.0);
BENCHMARK(BM_ExisteRegistroMilhao)->MinTime(4.0);

} // namespace

int main(int argc, char **argv)
{
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    std::printf("\nRatio of each routine's median to the bare libpq call's on the same connection (1.00 = as fast;"
                " goal: one-row select at most 1.3, 1,000,000-row match at most 1.5):\n");
    for (const auto &[nome, m] : medianas())
        if (m.second > 0)
            std::printf("  %-36s %.2f (%.1f us against %.1f us)\n", nome.c_str(), m.first / m.second,
                        m.first * 1000, m.second * 1000);
    benchmark::Shutdown();
    return 0;
}
