// A lookup dialog opened and searched on a register of 1,000,000 rows against
// the same on 1,000 rows. One pass opens the dialog (at most 50 rows listed),
// moves to the description column, types three letters there and lets the
// typing pause end once (the benchmark fires the form's typing timer itself
// instead of waiting for it), then leaves with Esc. The ratio of the two
// times is printed at the end; the goal is under 2.
//
// In both tables one row in a thousand holds the searched letters, spread
// evenly. The searches run on the server with the limit in the statement;
// the description search uses the trigram index on the searched expression.
//
// Needs a running cluster: KV_PGHOST and KV_PGPORT as the test command sets
// them; a database is created for the run and dropped after it.
#include "core/DialogosBusca.h"

#include "core/Sessao.h"
#include "core/TFormL.h"
#include "platform/db/TDatabase.h"
#include "platform/ui/DBGrids.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/ModalScript.h"
#include "platform/ui/StdCtrls.h"

#include <QApplication>
#include <QKeyEvent>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <clocale>
#include <cstdio>
#include <vector>
#include <memory>

namespace {

struct Fixture {
    TDatabase admin;
    TDatabase db;
    QString name = QStringLiteral("kv_lookup_bench_%1").arg(QCoreApplication::applicationPid());
    std::unique_ptr<TEdit> codigo = std::make_unique<TEdit>();
    std::unique_ptr<TEdit> descricao = std::make_unique<TEdit>();

    Fixture()
    {
        const QString host = qEnvironmentVariable("KV_PGHOST");
        const int port = qEnvironmentVariableIntValue("KV_PGPORT");
        admin.SetConnection(host, port, QStringLiteral("postgres"), QStringLiteral("postgres"), QString());
        admin.Execute(QStringLiteral("drop database if exists ") + name);
        admin.Execute(QStringLiteral("create database ") + name);
        db.SetConnection(host, port, name, QStringLiteral("postgres"), QString());
        db.Execute(QStringLiteral("create extension pg_trgm"));
        cria(QStringLiteral("lk_mil"), 1000);
        cria(QStringLiteral("lk_milhao"), 1000000);
        vuzov = &db;
    }
    ~Fixture()
    {
        vuzov = nullptr;
        db.Close();
        admin.Execute(QStringLiteral("drop database if exists ") + name);
    }

    // Rows 1..n; every thousandth description holds "XYZ".
    void cria(const QString &tabela, int linhas)
    {
        db.Execute(QStringLiteral("create table %1 (cod integer primary key, descr varchar(60));"
                                  "insert into %1 select g, case when g % 1000 = 500 then 'PRODUTO XYZ ' "
                                  "else 'PRODUTO ' end || lpad(g::text, 7, '0') from generate_series(1, %2) g;"
                                  "create index %1_descr_trgm on %1 using gin "
                                  "(upper(cast(descr as varchar(254))) gin_trgm_ops);"
                                  "analyze %1;")
                       .arg(tabela)
                       .arg(linhas));
    }
};

Fixture &fixture()
{
    static Fixture f;
    return f;
}

void tecla(QWidget *alvo, int qtKey, const QString &texto)
{
    QKeyEvent press(QEvent::KeyPress, qtKey, Qt::NoModifier, texto);
    QCoreApplication::sendEvent(alvo, &press);
    QKeyEvent release(QEvent::KeyRelease, qtKey, Qt::NoModifier, texto);
    QCoreApplication::sendEvent(alvo, &release);
}

// One lookup: open, search "XYZ" in the description column, leave. The
// dialog is drawn when it shows and again with the rows found, as the
// dialog's own event loop would. Returns the rows the search listed.
int busca(const QString &tabela)
{
    Fixture &f = fixture();
    const QString sql = QStringLiteral("select cod as Codigo, descr from %1 where cast(cod as varchar(20)) like :0 "
                                       "order by cod")
                            .arg(tabela);
    int achadas = 0;
    kv::ModalScript script;
    script.with<TFormL>([&](TFormL &form) {
        QCoreApplication::processEvents();
        form.DBGridB->SetSelectedIndex(1);
        for (const char *letra : {"x", "y", "z"})
            tecla(form.DBGridB, Qt::Key_X + (letra[0] - 'x'), QString::fromLatin1(letra));
        form.Timer1Timer(form.Timer1);
        QCoreApplication::processEvents();
        achadas = form.QueryLoc.RecordCount();
        tecla(form.DBGridB, Qt::Key_Escape, QString(QChar(27)));
    });
    Localiza(nullptr, {f.codigo.get()}, {f.descricao.get()}, sql, false, true, true);
    return achadas;
}

// The medians of the last run, for the line printed at the end.
struct Resultado {
    double mil = 0;
    double milhao = 0;
} resultado;

double mediana(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

// The two lookups alternate, so that the load of the machine weighs on both
// alike; the medians of their times give the ratio.
void BM_LookupMilhaoContraMil(benchmark::State &state)
{
    fixture();
    std::vector<double> mil, milhao;
    int achadasMil = 0, achadasMilhao = 0;
    for (auto _ : state) {
        auto t0 = std::chrono::steady_clock::now();
        achadasMil = busca(QStringLiteral("lk_mil"));
        auto t1 = std::chrono::steady_clock::now();
        achadasMilhao = busca(QStringLiteral("lk_milhao"));
        auto t2 = std::chrono::steady_clock::now();
        mil.push_back(std::chrono::duration<double, std::milli>(t1 - t0).count());
        milhao.push_back(std::chrono::duration<double, std::milli>(t2 - t1).count());
    }
    const double m1 = mediana(mil), m2 = mediana(milhao);
    state.counters["ms_1k"] = m1;
    state.counters["ms_1M"] = m2;
    state.counters["ratio"] = m1 > 0 ? m2 / m1 : 0;
    // One row of the thousand; the 50 of the limit out of the million's thousand.
    state.counters["rows_1k"] = achadasMil;
    state.counters["rows_1M"] = achadasMilhao;
    resultado = {m1, m2};
}

BENCHMARK(BM_LookupMilhaoContraMil)->MinTime(5.0)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    std::setlocale(LC_NUMERIC, "C");
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    if (resultado.mil > 0)
        std::printf("\nLookup on 1,000,000 rows against 1,000 rows: %.2f (median %.2f ms against %.2f ms; goal: "
                    "under 2)\n",
                    resultado.milhao / resultado.mil, resultado.milhao, resultado.mil);
    benchmark::Shutdown();
    return 0;
}
