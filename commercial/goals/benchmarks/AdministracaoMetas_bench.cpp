// The goals administration of sellers by category opened on a stored goal
// and saved after F7 repeated a target over one seller's categories: its
// item list is every seller with every category, read in one statement and
// filtered in memory. The large case has 500 sellers and 2,000 categories
// (1,000,000 pairs); next to it, in the same run, 50 sellers and 200
// categories. The reported figures are the large case's opening and saving
// times over the small case's.
//
// Needs the test command's cluster and template database (KV_PGHOST,
// KV_PGPORT, KV_TEMPLATE_DB), as the tests do. KV_VENDEDORES and
// KV_CATEGORIAS change the large case.
#include "commercial/goals/RegistroMetas.h"
#include "commercial/goals/RotinasMeta.h"
#include "commercial/goals/TFormMeta.h"
#include "core/Sessao.h"
#include "core/tests/ApoioTelas.h"
#include "platform/db/TField.h"
#include "platform/ui/DBGrids.h"
#include "platform/ui/ModalScript.h"
#include "shell/RegistroTelas.h"
#include "shell/TabelasDespacho.h"

#include <QApplication>
#include <QElapsedTimer>

#include <benchmark/benchmark.h>

#include <cstdio>

namespace {

int tamanho(const char *variavel, int padrao)
{
    const int n = qEnvironmentVariableIntValue(variavel);
    return n > 0 ? n : padrao;
}

struct Tempos {
    int vendedores = 0;
    int categorias = 0;
    double abertura = 0;
    double gravacao = 0;
};

Tempos g_grande;
Tempos g_pequeno;

// Sellers and categories, and a goal of the screen's kinds with one target
// for each seller.
struct Cadastros : kv::test::BancoDeTela {
    Cadastros(int vendedores, int categorias)
    {
        tdb.exec(QStringLiteral(R"(
insert into par (parcod, pardes, parsit) select g, 'VENDEDOR ' || g, 'A' from generate_series(1, %1) g;
insert into rca (rcaparcod) select g from generate_series(1, %1) g;
insert into cat (catcod, catdes) select g, 'CATEGORIA ' || g from generate_series(1, %2) g;
insert into meta (metacod, metades, metasta, metadtini, metadtfim, metagrupo, metaitem)
values (1, 'METAS POR CATEGORIA', 'A', '2026-05-01', '2026-05-31', 'VENDEDOR', 'CATEGORIA');
insert into metai (metaimetacod, metaigrupocod, metaiitemcod, metaiobjvl)
select 1, g, 1, 100 from generate_series(1, %1) g;
analyze par, rca, cat, meta, metai;
)")
                     .arg(vendedores)
                     .arg(categorias));
        CodigoEmpresa = 1;
    }
    ~Cadastros() { CodigoEmpresa = 0; }
};

Tempos abreEGrava(int vendedores, int categorias)
{
    Tempos t{vendedores, categorias};
    Cadastros c(vendedores, categorias);
    kv::RegistraTelasMetas();
    AbreFormMeta(1, 6, true, QString());
    TFormMeta *f = FormMeta;

    QElapsedTimer relogio;
    relogio.start();
    f->QueryMeta.Close();
    f->QueryMeta.Params[0].SetAsInteger(1);
    f->QueryMeta.Open();
    t.abertura = relogio.elapsed() / 1000.0;

    f->tbAlterarClick(nullptr);
    f->QueryItem.Edit();
    f->QueryItem.FieldByName(QStringLiteral("metaiobjvl"))->SetAsInteger(250);
    f->QueryItem.Post();
    f->DBGridItem->SetSelectedIndex(2);
    relogio.restart();
    {
        kv::ModalScript script;
        script.press(QStringLiteral("&Sim"));
        quint16 f7 = kv::VK_F7;
        f->DBGridItemKeyDown(nullptr, f7, 0);
    }
    const double repeticao = relogio.elapsed() / 1000.0;
    f->tbGravarClick(nullptr);
    t.gravacao = relogio.elapsed() / 1000.0;
    const QString gravadas = c.noBanco(QStringLiteral("select count(*) from metai where metaiobjvl = 250"));
    std::printf("%d sellers x %d categories: opened in %.2f s, F7 (%.2f s) and saved (%s targets) in %.2f s\n",
                vendedores, categorias, t.abertura, repeticao, qPrintable(gravadas), t.gravacao);
    delete FormMeta;
    kv::LimpaRegistroTelas();
    return t;
}

void BM_Grande(benchmark::State &state)
{
    for (auto _ : state) {
        g_grande = abreEGrava(tamanho("KV_VENDEDORES", 500), tamanho("KV_CATEGORIAS", 2000));
        state.SetIterationTime(g_grande.abertura + g_grande.gravacao);
    }
}

void BM_Pequeno(benchmark::State &state)
{
    for (auto _ : state) {
        g_pequeno = abreEGrava(50, 200);
        state.SetIterationTime(g_pequeno.abertura + g_pequeno.gravacao);
    }
}

BENCHMARK(BM_Grande)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);
BENCHMARK(BM_Pequeno)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    if (g_pequeno.abertura > 0 && g_pequeno.gravacao > 0) {
        const double pares = double(g_grande.vendedores) * g_grande.categorias
                             / (double(g_pequeno.vendedores) * g_pequeno.categorias);
        std::printf("Goals administration, %d x %d pairs against %d x %d (%.0fx the pairs): opening %.2fx, saving "
                    "%.2fx the small case's time\n",
                    g_grande.vendedores, g_grande.categorias, g_pequeno.vendedores, g_pequeno.categorias, pares,
                    g_grande.abertura / g_pequeno.abertura, g_grande.gravacao / g_pequeno.gravacao);
    }
    benchmark::Shutdown();
    return 0;
}
