#pragma once
// What the benchmarks of the core share: a database of their own on the
// running cluster (KV_PGHOST and KV_PGPORT, as the test command sets them),
// created for the run, put on `vuzov` and dropped after it; registers of a
// given size for the lookups; keys sent to a widget; the desktop folder of
// the text prints; the median of a run.

#include "core/Sessao.h"
#include "platform/db/TDatabase.h"

#include <QApplication>
#include <QCoreApplication>
#include <QFile>
#include <QKeyEvent>
#include <QWidget>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <clocale>
#include <cstdio>
#include <functional>
#include <vector>

namespace kv::bench {

class BancoBench
{
public:
    // An empty database, or a copy of `modelo` (the schema's template,
    // KV_TEMPLATE_DB as the test command sets it).
    explicit BancoBench(const QString &prefixo, const QString &modelo = QString())
        : name(QStringLiteral("%1_%2").arg(prefixo).arg(QCoreApplication::applicationPid()))
    {
        const QString host = qEnvironmentVariable("KV_PGHOST");
        const int port = qEnvironmentVariableIntValue("KV_PGPORT");
        admin.SetConnection(host, port, QStringLiteral("postgres"), QStringLiteral("postgres"), QString());
        admin.Execute(QStringLiteral("drop database if exists ") + name);
        admin.Execute(QStringLiteral("create database ") + name +
                      (modelo.isEmpty() ? QString() : QStringLiteral(" template ") + modelo));
        db.SetConnection(host, port, name, QStringLiteral("postgres"), QString());
        vuzov = &db;
    }
    ~BancoBench()
    {
        vuzov = nullptr;
        db.Close();
        admin.Execute(QStringLiteral("drop database if exists ") + name);
    }
    BancoBench(const BancoBench &) = delete;
    BancoBench &operator=(const BancoBench &) = delete;

    // A register of rows 1..n whose every thousandth description holds
    // "XYZ", with the trigram index of the searched expression.
    void criaCadastro(const QString &tabela, const QString &chave, const QString &descricao, int linhas)
    {
        db.Execute(QStringLiteral("create extension if not exists pg_trgm;"
                                  "create table %1 (%3 integer primary key, %4 varchar(60));"
                                  "insert into %1 select g, case when g % 1000 = 500 then 'PRODUTO XYZ ' "
                                  "else 'PRODUTO ' end || lpad(g::text, 7, '0') from generate_series(1, %2) g;"
                                  "create index %1_%4_trgm on %1 using gin "
                                  "(upper(cast(%4 as varchar(254))) gin_trgm_ops);"
                                  "analyze %1;")
                       .arg(tabela)
                       .arg(linhas)
                       .arg(chave, descricao));
    }

    // The schema's own product and partner registers with rows 1..n, every
    // thousandth description holding "XYZ", searched through the indexes the
    // schema gives them.
    void preencheRegistros(int linhas)
    {
        db.Execute(QStringLiteral("alter table pro disable trigger user; alter table par disable trigger user;"
                                  "insert into pro (procod, prodes) select g, case when g % 1000 = 500 then "
                                  "'PRODUTO XYZ ' else 'PRODUTO ' end || lpad(g::text, 7, '0') "
                                  "from generate_series(1, %1) g;"
                                  "insert into par (parcod, pardes) select g, case when g % 1000 = 500 then "
                                  "'CLIENTE XYZ ' else 'CLIENTE ' end || lpad(g::text, 7, '0') "
                                  "from generate_series(1, %1) g;"
                                  "alter table pro enable trigger user; alter table par enable trigger user;")
                       .arg(linhas));
        // One statement each: a vacuum runs outside any transaction.
        db.Execute(QStringLiteral("vacuum analyze pro"));
        db.Execute(QStringLiteral("vacuum analyze par"));
    }

    TDatabase admin;
    TDatabase db;
    QString name;
};

// Press and release of one key at the widget.
inline void tecla(QWidget *alvo, int qtKey, const QString &texto)
{
    QKeyEvent press(QEvent::KeyPress, qtKey, Qt::NoModifier, texto);
    QCoreApplication::sendEvent(alvo, &press);
    QKeyEvent release(QEvent::KeyRelease, qtKey, Qt::NoModifier, texto);
    QCoreApplication::sendEvent(alvo, &release);
}

// The user's desktop folder (where text prints write their files) becomes
// `pasta`, through the XDG settings read from it.
inline void DesktopEm(const QString &pasta)
{
    qputenv("XDG_CONFIG_HOME", pasta.toUtf8());
    QFile dirs(pasta + QStringLiteral("/user-dirs.dirs"));
    if (dirs.open(QIODevice::WriteOnly))
        dirs.write("XDG_DESKTOP_DIR=\"" + pasta.toUtf8() + "\"\n");
}

inline double mediana(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

// The medians of a run on the small and the large register, in ms.
struct Medianas {
    double mil = 0;
    double milhao = 0;
};

// The medians, in ms, of two passes made in turns, one of each per
// iteration, so that the load of the machine weighs on both alike.
struct Turnos {
    double primeiro = 0;
    double segundo = 0;
};

inline Turnos medeEmTurnos(benchmark::State &state, const std::function<void()> &primeiro,
                           const std::function<void()> &segundo)
{
    std::vector<double> tPrimeiro, tSegundo;
    for (auto _ : state) {
        auto t0 = std::chrono::steady_clock::now();
        primeiro();
        auto t1 = std::chrono::steady_clock::now();
        segundo();
        auto t2 = std::chrono::steady_clock::now();
        tPrimeiro.push_back(std::chrono::duration<double, std::milli>(t1 - t0).count());
        tSegundo.push_back(std::chrono::duration<double, std::milli>(t2 - t1).count());
    }
    return {mediana(tPrimeiro), mediana(tSegundo)};
}

// One pass on each register per iteration, in turns; `passo` returns the
// rows its search listed. The medians, their ratio and the rows go into the
// counters.
inline Medianas medeMilContraMilhao(benchmark::State &state, const std::function<int(const QString &)> &passo,
                                    const QString &mil, const QString &milhao)
{
    int achadasMil = 0, achadasMilhao = 0;
    const Turnos t = medeEmTurnos(
        state, [&] { achadasMil = passo(mil); }, [&] { achadasMilhao = passo(milhao); });
    const Medianas m{t.primeiro, t.segundo};
    state.counters["ms_1k"] = m.mil;
    state.counters["ms_1M"] = m.milhao;
    state.counters["ratio"] = m.mil > 0 ? m.milhao / m.mil : 0;
    state.counters["rows_1k"] = achadasMil;
    state.counters["rows_1M"] = achadasMilhao;
    return m;
}

// The line of a measured run: its ratio and both medians.
inline void imprimeRazao(const char *nome, const Medianas &r)
{
    if (r.mil > 0)
        std::printf("%s on 1,000,000 rows against 1,000 rows: %.2f (median %.2f ms against %.2f ms; goal: under 2)\n",
                    nome, r.milhao / r.mil, r.milhao, r.mil);
}

// The main of a benchmark program: offscreen Qt with C numbers, the runs,
// then the lines of `relatorio` after a blank line.
inline int executaBenchmarks(int argc, char **argv, const std::function<void()> &relatorio)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    std::setlocale(LC_NUMERIC, "C");
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    std::printf("\n");
    relatorio();
    benchmark::Shutdown();
    return 0;
}

} // namespace kv::bench
