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
// Beside it, on the schema's own registers (`pro` and `par` of a copy of the
// schema, filled once with 1,000 and once with 1,000,000 rows, so that the
// indexes measured are the schema's): a code typed into the lookup's code
// column, two letters typed into its description column, two letters typed
// into the register search, and the opening of the binder's multi-selection
// (until its first rows are shown). Each prints its ratio; the goal is at most
// 1.5, or under 20 ms for the two-letter searches.
//
// Needs a running cluster: KV_PGHOST, KV_PGPORT and KV_TEMPLATE_DB as the test
// command sets them; the databases are created for the run and dropped after.
#include "core/DialogosBusca.h"

#include "ApoioBench.h"

#include "core/Sessao.h"
#include "core/TFormL.h"
#include "core/TFormL2.h"
#include "core/TFormLAvanc.h"
#include "platform/db/TDatabase.h"
#include "platform/ui/DBGrids.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/ModalScript.h"
#include "platform/ui/StdCtrls.h"

#include <QApplication>
#include <QKeyEvent>

#include <benchmark/benchmark.h>

#include <clocale>
#include <cstdio>
#include <map>
#include <memory>

namespace {

struct Fixture {
    kv::bench::BancoBench banco{QStringLiteral("kv_lookup_bench")};
    std::unique_ptr<TEdit> codigo = std::make_unique<TEdit>();
    std::unique_ptr<TEdit> descricao = std::make_unique<TEdit>();

    Fixture()
    {
        banco.criaCadastro(QStringLiteral("lk_mil"), QStringLiteral("cod"), QStringLiteral("descr"), 1000);
        banco.criaCadastro(QStringLiteral("lk_milhao"), QStringLiteral("cod"), QStringLiteral("descr"), 1000000);
    }
};

Fixture &fixture()
{
    static Fixture f;
    return f;
}

using kv::bench::tecla;

// Types each character of `texto` at the widget.
void digita(QWidget *alvo, const QString &texto)
{
    for (const QChar c : texto) {
        const int key = c.isDigit() ? Qt::Key_0 + (c.unicode() - u'0') : Qt::Key_A + (c.toUpper().unicode() - u'A');
        tecla(alvo, key, QString(c));
    }
}

// Runs `abre`, which shows a search form of class F: the form is drawn,
// `noForm` acts on it, it is drawn again with the rows found (as the dialog's
// own event loop would), and Esc leaves it. Returns the rows it then listed.
template <typename F, typename NoForm, typename Abre>
int naBusca(NoForm noForm, Abre abre)
{
    int listadas = 0;
    kv::ModalScript script;
    script.with<F>([&](F &form) {
        QCoreApplication::processEvents();
        noForm(form);
        QCoreApplication::processEvents();
        listadas = form.QueryLoc.RecordCount();
        tecla(form.DBGridB, Qt::Key_Escape, QString(QChar(27)));
    });
    abre();
    return listadas;
}

// The lookup dialog: type into a column, let the typing pause end once (the
// benchmark fires the form's typing timer itself instead of waiting for it).
int digitaNaLookup(const QString &sql, int coluna, const QString &texto, TEdit *codigo, TEdit *descricao)
{
    return naBusca<TFormL>(
        [&](TFormL &form) {
            form.DBGridB->SetSelectedIndex(coluna);
            digita(form.DBGridB, texto);
            form.Timer1Timer(form.Timer1);
        },
        [&] { Localiza(nullptr, {codigo}, {descricao}, sql, false, true, true); });
}

// One lookup: open, search "XYZ" in the description column, leave.
int busca(const QString &tabela)
{
    Fixture &f = fixture();
    vuzov = &f.banco.db;
    const QString sql = QStringLiteral("select cod as Codigo, descr from %1 where cast(cod as varchar(20)) like :0 "
                                       "order by cod")
                            .arg(tabela);
    return digitaNaLookup(sql, 1, QStringLiteral("xyz"), f.codigo.get(), f.descricao.get());
}

// The medians of the last run, for the line printed at the end.
kv::bench::Medianas resultado;

// One row of the thousand is listed; the 50 of the limit out of the
// million's thousand.
void BM_LookupMilhaoContraMil(benchmark::State &state)
{
    fixture();
    resultado = kv::bench::medeMilContraMilhao(state, &busca, QStringLiteral("lk_mil"), QStringLiteral("lk_milhao"));
}

BENCHMARK(BM_LookupMilhaoContraMil)->MinTime(5.0)->Unit(benchmark::kMillisecond);

// The schema's registers in two sizes; a pass names the size it runs on.
struct Registros {
    kv::bench::BancoBench mil{QStringLiteral("kv_reg_mil"), qEnvironmentVariable("KV_TEMPLATE_DB")};
    kv::bench::BancoBench milhao{QStringLiteral("kv_reg_milhao"), qEnvironmentVariable("KV_TEMPLATE_DB")};
    std::unique_ptr<TEdit> codigo = std::make_unique<TEdit>();
    std::unique_ptr<TEdit> descricao = std::make_unique<TEdit>();

    Registros()
    {
        mil.preencheRegistros(1000);
        milhao.preencheRegistros(1000000);
    }
    void usa(const QString &qual) { vuzov = qual == QLatin1String("mil") ? &mil.db : &milhao.db; }
};

Registros &registros()
{
    static Registros r;
    return r;
}

// The statements the binder builds for the two registers.
const QString kBuscaProduto = QStringLiteral(
    "select procod as Codigo,prodes  from pro  where cast(procod as varchar(20)) like :0  order by procod");
const QString kBuscaParceiro = QStringLiteral(
    "select parcod as Codigo,pardes  from par  where cast(parcod as varchar(20)) like :0  order by parcod");

// The lookup dialog on `pro`.
int digitaNaLookupDeProdutos(const QString &qual, int coluna, const QString &texto)
{
    Registros &r = registros();
    r.usa(qual);
    return digitaNaLookup(kBuscaProduto, coluna, texto, r.codigo.get(), r.descricao.get());
}

// The register search on `pro`: each key searches at once.
int digitaNaPesquisa(const QString &qual)
{
    registros().usa(qual);
    return naBusca<TFormL2>(
        [](TFormL2 &form) {
            form.DBGridB->SetSelectedIndex(1);
            digita(form.DBGridB, QStringLiteral("XY"));
        },
        [] { Pesquisa(kBuscaProduto, nullptr, nullptr, true); });
}

// The binder's multi-selection on `par`: open, first rows drawn, leave.
int abreMultiSelecao(const QString &qual)
{
    Registros &r = registros();
    r.usa(qual);
    return naBusca<TFormLAvanc>([](TFormLAvanc &) {}, [&] {
        LocalizaMultipla(nullptr, {r.codigo.get()}, {r.descricao.get()}, kBuscaParceiro, true, true, false);
    });
}

std::map<std::string, kv::bench::Medianas> &resultados()
{
    static std::map<std::string, kv::bench::Medianas> r;
    return r;
}

void BM_CodigoNaLookup(benchmark::State &state)
{
    registros();
    resultados()["code typed into the lookup's code column"] = kv::bench::medeMilContraMilhao(
        state,
        [](const QString &q) {
            // A whole code, as a user types it: 500 in the thousand, 500500 in
            // the million, one product each.
            const QString codigo = q == QLatin1String("mil") ? QStringLiteral("500") : QStringLiteral("500500");
            return digitaNaLookupDeProdutos(q, 0, codigo);
        },
        QStringLiteral("mil"), QStringLiteral("milhao"));
}

void BM_DuasLetrasNaLookup(benchmark::State &state)
{
    registros();
    resultados()["two letters in the lookup's description column"] = kv::bench::medeMilContraMilhao(
        state, [](const QString &q) { return digitaNaLookupDeProdutos(q, 1, QStringLiteral("XY")); },
        QStringLiteral("mil"), QStringLiteral("milhao"));
}

void BM_DuasLetrasNaPesquisa(benchmark::State &state)
{
    registros();
    resultados()["two letters in the register search"] =
        kv::bench::medeMilContraMilhao(state, &digitaNaPesquisa, QStringLiteral("mil"), QStringLiteral("milhao"));
}

void BM_MultiSelecao(benchmark::State &state)
{
    registros();
    resultados()["binder multi-selection opened"] =
        kv::bench::medeMilContraMilhao(state, &abreMultiSelecao, QStringLiteral("mil"), QStringLiteral("milhao"));
}

BENCHMARK(BM_CodigoNaLookup)->MinTime(3.0)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DuasLetrasNaLookup)->MinTime(3.0)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DuasLetrasNaPesquisa)->MinTime(3.0)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MultiSelecao)->MinTime(3.0)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    return kv::bench::executaBenchmarks(argc, argv, [] {
        kv::bench::imprimeRazao("Lookup", resultado);
        for (const auto &[nome, m] : resultados())
            if (m.mil > 0)
                std::printf("%s, 1,000,000 rows against 1,000 rows: %.2f (median %.2f ms against %.2f ms)\n",
                            nome.c_str(), m.milhao / m.mil, m.milhao, m.mil);
    });
}
