// Code lookups of the grids on a product register of 1,000,000 rows against
// the same on 1,000 rows: a lookup column of an item grid and the key lookup
// of an entry panel. One pass of each types an existing code and leaves it
// (the code is checked and the description filled), then opens the search
// with Space, types three letters in the description column, lets the
// typing pause end once (fired by hand, not waited for) and leaves with Esc.
// The ratio of the medians is printed at the end; the goal is under 2.
//
// In both tables one row in a thousand holds the searched letters, spread
// evenly; the searches run on the server with the limit in the statement and
// the trigram index on the searched expression.
//
// Needs a running cluster: KV_PGHOST and KV_PGPORT as the test command sets
// them; a database is created for the run and dropped after it.
#include "core/TCriadorLookup.h"
#include "core/TCriadorLookupGrid.h"
#include "core/TPainelGRID.h"

#include "core/RotinasForm.h"
#include "core/Sessao.h"
#include "core/TFormL.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TDatabase.h"
#include "platform/db/TQuery.h"
#include "platform/ui/DBGrids.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/Forms.h"
#include "platform/ui/ModalScript.h"
#include "platform/ui/StdCtrls.h"

#include <QApplication>
#include <QKeyEvent>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <clocale>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

struct Fixture {
    TDatabase admin;
    TDatabase db;
    QString name = QStringLiteral("kv_painel_bench_%1").arg(QCoreApplication::applicationPid());

    Fixture()
    {
        const QString host = qEnvironmentVariable("KV_PGHOST");
        const int port = qEnvironmentVariableIntValue("KV_PGPORT");
        admin.SetConnection(host, port, QStringLiteral("postgres"), QStringLiteral("postgres"), QString());
        admin.Execute(QStringLiteral("drop database if exists ") + name);
        admin.Execute(QStringLiteral("create database ") + name);
        db.SetConnection(host, port, name, QStringLiteral("postgres"), QString());
        db.Execute(QStringLiteral("create extension pg_trgm"));
        cria(QStringLiteral("pro_mil"), 1000);
        cria(QStringLiteral("pro_milhao"), 1000000);
        vuzov = &db;
    }
    ~Fixture()
    {
        vuzov = nullptr;
        db.Close();
        admin.Execute(QStringLiteral("drop database if exists ") + name);
    }

    // Products 1..n; every thousandth description holds "XYZ".
    void cria(const QString &tabela, int linhas)
    {
        db.Execute(QStringLiteral("create table %1 (procod integer primary key, prodes varchar(60));"
                                  "insert into %1 select g, case when g % 1000 = 500 then 'PRODUTO XYZ ' "
                                  "else 'PRODUTO ' end || lpad(g::text, 7, '0') from generate_series(1, %2) g;"
                                  "create index %1_prodes_trgm on %1 using gin "
                                  "(upper(cast(prodes as varchar(254))) gin_trgm_ops);"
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

// Types "xyz" in the description column of the open search, lets the pause
// end and leaves; the rows it listed.
kv::ModalAnswer buscaXYZ(int &achadas)
{
    return kv::ModalAnswer::with<TFormL>([&achadas](TFormL &form) {
        QCoreApplication::processEvents();
        form.DBGridB->SetSelectedIndex(1);
        for (const char *letra : {"x", "y", "z"})
            tecla(form.DBGridB, Qt::Key_X + (letra[0] - 'x'), QString::fromLatin1(letra));
        form.Timer1Timer(form.Timer1);
        QCoreApplication::processEvents();
        achadas = form.QueryLoc.RecordCount();
        tecla(form.DBGridB, Qt::Key_Escape, QString(QChar(27)));
    });
}

int codigoDe(const QString &tabela)
{
    return tabela == QLatin1String("pro_mil") ? 500 : 500500;
}

// An item grid with a product column: a typed code checked on leaving the
// column, then Space's search.
int colunaDaGrade(const QString &tabela)
{
    TQuery itens;
    itens.SetDatabase(&fixture().db);
    itens.SetCachedUpdates(true);
    itens.SQL.SetText(QStringLiteral("select cast(null as integer) as procod, cast(null as varchar(60)) as prodes, "
                                     "cast(null as integer) as qtde where false"));
    itens.Open();
    TDataSource fonte(&itens);
    TForm form;
    auto *grade = new TDBGrid(&form);
    grade->SetDataSource(&fonte);
    TCriadorLookupGrid lookups(grade);
    lookups.AdicionarColuna(
        grade->Columns(0),
        [tabela](QObject *, int, quint8 tipo, QString &sql) {
            if (tipo == 1)
                sql = QStringLiteral("select prodes from %1 where procod = :0").arg(tabela);
            else if (tipo == 2)
                sql = QStringLiteral("select procod, prodes from %1 where cast(procod as varchar(20)) like :0 "
                                     "order by procod")
                          .arg(tabela);
        },
        {itens.FieldByName("prodes")});
    itens.Append();
    itens.FieldByName("procod")->SetAsInteger(codigoDe(tabela));
    grade->SetSelectedIndex(0);
    grade->SetSelectedIndex(2);  // leaving the column checks the code
    if (itens.FieldByName("prodes")->AsString().isEmpty())
        std::fprintf(stderr, "code not found in %s\n", qPrintable(tabela));
    int achadas = 0;
    kv::ModalScript script;
    script.answer(buscaXYZ(achadas));
    grade->SetSelectedIndex(0);
    QChar espaco(' ');
    lookups.GridKeyPress(grade, espaco);
    return achadas;
}

// An entry panel whose key is a product code with its lookup: a typed code
// checked on leaving the edit, then Space's search.
int chaveDoPainel(const QString &tabela)
{
    TQuery itens;
    itens.SetDatabase(&fixture().db);
    itens.SetCachedUpdates(true);
    itens.SQL.SetText(QStringLiteral("select cast(null as integer) as procod, cast(null as integer) as qtde "
                                     "where false"));
    itens.Open();
    TDataSource fonte(&itens);
    TForm form;
    auto *grade = new TDBGrid(&form);
    grade->SetDataSource(&fonte);
    auto *codigo = new TEdit(&form);
    auto *descricao = new TEdit(&form);
    auto *qtde = new TEdit(&form);
    auto *botao = new TButton(&form);
    auto *lookup = new TCriadorLookup(codigo, {descricao}, botao,
                                      TCriadorSQL(tabela, QStringLiteral("procod"), QStringLiteral("prodes")).Provedor());
    TPainelGRID painel(grade);
    painel.DefinirLookup(lookup);
    painel.AdicionarCampo(itens.FieldByName("procod"), codigo, 0, 0);
    painel.AdicionarCampo(itens.FieldByName("qtde"), qtde, 2, 0);
    codigo->SetText(QString::number(codigoDe(tabela)));
    codigo->OnExit(codigo);
    if (descricao->Text().isEmpty())
        std::fprintf(stderr, "code not found in %s\n", qPrintable(tabela));
    int achadas = 0;
    kv::ModalScript script;
    script.answer(buscaXYZ(achadas));
    lookup->ExecutarLookup(botao);
    return achadas;
}

struct Resultado {
    double mil = 0;
    double milhao = 0;
};
Resultado resultadoColuna, resultadoPainel;

double mediana(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

// The two sizes alternate, so that the load of the machine weighs on both
// alike; the medians of their times give the ratio.
void mede(benchmark::State &state, int (*passo)(const QString &), Resultado &resultado)
{
    fixture();
    std::vector<double> mil, milhao;
    int achadasMil = 0, achadasMilhao = 0;
    for (auto _ : state) {
        auto t0 = std::chrono::steady_clock::now();
        achadasMil = passo(QStringLiteral("pro_mil"));
        auto t1 = std::chrono::steady_clock::now();
        achadasMilhao = passo(QStringLiteral("pro_milhao"));
        auto t2 = std::chrono::steady_clock::now();
        mil.push_back(std::chrono::duration<double, std::milli>(t1 - t0).count());
        milhao.push_back(std::chrono::duration<double, std::milli>(t2 - t1).count());
    }
    const double m1 = mediana(mil), m2 = mediana(milhao);
    state.counters["ms_1k"] = m1;
    state.counters["ms_1M"] = m2;
    state.counters["ratio"] = m1 > 0 ? m2 / m1 : 0;
    state.counters["rows_1k"] = achadasMil;
    state.counters["rows_1M"] = achadasMilhao;
    resultado = {m1, m2};
}

void BM_ColunaLookupMilhaoContraMil(benchmark::State &state)
{
    mede(state, &colunaDaGrade, resultadoColuna);
}

void BM_ChavePainelMilhaoContraMil(benchmark::State &state)
{
    mede(state, &chaveDoPainel, resultadoPainel);
}

BENCHMARK(BM_ColunaLookupMilhaoContraMil)->MinTime(5.0)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ChavePainelMilhaoContraMil)->MinTime(5.0)->Unit(benchmark::kMillisecond);

void imprime(const char *nome, const Resultado &r)
{
    if (r.mil > 0)
        std::printf("%s on 1,000,000 rows against 1,000 rows: %.2f (median %.2f ms against %.2f ms; goal: under 2)\n",
                    nome, r.milhao / r.mil, r.milhao, r.mil);
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    std::setlocale(LC_NUMERIC, "C");
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    std::printf("\n");
    imprime("Grid lookup column", resultadoColuna);
    imprime("Entry panel key lookup", resultadoPainel);
    benchmark::Shutdown();
    return 0;
}
