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

#include "ApoioBench.h"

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

#include <clocale>
#include <cstdio>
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
kv::bench::Medianas resultado;

// One row of the thousand is listed; the 50 of the limit out of the
// million's thousand.
void BM_LookupMilhaoContraMil(benchmark::State &state)
{
    fixture();
    resultado = kv::bench::medeMilContraMilhao(state, &busca, QStringLiteral("lk_mil"), QStringLiteral("lk_milhao"));
}

BENCHMARK(BM_LookupMilhaoContraMil)->MinTime(5.0)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    return kv::bench::executaBenchmarks(argc, argv, [] { kv::bench::imprimeRazao("Lookup", resultado); });
}
