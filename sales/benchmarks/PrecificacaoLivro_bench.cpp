// The retail pricing screen on 20,000 products in 5 books (100,000 rows):
// the selection opened and F11 (plus 10 % on the future price) applied to
// every row, against a plain select of the same rows walked to the end, in
// the same run. The ratio of the medians is printed at the end.
//
// Every product has its main packaging, its stock row with a last entry, a
// tax rule by NCM for the books' state, and a stored price in half of the
// books; every book is a base book, so every row takes the adjustment.
//
// Needs a running cluster and the schema's template: KV_PGHOST, KV_PGPORT and
// KV_TEMPLATE_DB as the test command sets them; a database is created for the
// run and dropped after it.
#include "core/benchmarks/ApoioBench.h"

#include "core/Sessao.h"
#include "platform/db/TQuery.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/DBGrids.h"
#include "platform/ui/ModalScript.h"
#include "platform/ui/StdCtrls.h"
#include "sales/pricing/TFormPrecificacaoLivro.h"
#include "sales/pricing/TFrameFormPrecoFiltros.h"

#include <QInputDialog>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <memory>

namespace {

constexpr int Produtos = 20000;
const char *const Livros = "1,2,3,4,5";

struct Fixture {
    kv::bench::BancoBench banco{QStringLiteral("kv_precificacao_bench"), qEnvironmentVariable("KV_TEMPLATE_DB")};

    Fixture()
    {
        CodigoEmpresa = 1;
        banco.db.Execute(
            QStringLiteral(
                "alter table pro disable trigger user; alter table est disable trigger user;"
                "alter table uve disable trigger user; alter table preco disable trigger user;"
                "insert into mun (muncod, mundes, munufsigla) values (1, 'SAO PAULO', 'SP');"
                "insert into par (parcod, pardes, parsit, parmuncod) values (1, 'MATRIZ', 'A', 1);"
                "insert into emp (empparcod, empregtribcod, emppercdespfixa, emppercirpj, empperccsll) "
                "values (1, 1, 5, 1.2, 1.08);"
                "insert into cstpiscofins (cstpiscofins_cod, cstpiscofins_regtribcod, cstpiscofins_aliq_pis, "
                "cstpiscofins_aliq_cofins) values ('01', 1, 1.65, 7.6);"
                "insert into gt (gtcod, gtaliqefet) values (1, 18);"
                "insert into trib (tribregtribcod, tribuforig, tribufdest, tribncm, tribgtcod) "
                "values (1, 'SP', 'SP', '1111', 1);"
                "insert into pro (procod, prodes, proncm) select g, 'PRODUTO ' || lpad(g::text, 6, '0'), '1111' "
                "from generate_series(1, %1) g;"
                "insert into uve (uvecod, uveprocod, uvetipo, uvedes, uveun) "
                "select g, g, 'P', 'FARDO', 'FD' from generate_series(1, %1) g;"
                "insert into est (estprocod, estempparcod, estforalinha, estcstpiscofinscod, estvlnfultentr, "
                "estcustocompra, estcustoreal, estaprovcredicms) "
                "select g, 1, 'N', '01', 5, 5, 4, 'S' from generate_series(1, %1) g;"
                "insert into lp (lpcod, lpdes, lpuf, lpempparcod, lplpcod, lppercfrete) "
                "select l, 'LIVRO ' || l, 'SP', 1, 0, 1 from generate_series(1, 5) l;"
                "insert into preco (precolpcod, precoprocod, precodisp, precovlvendaatual, precovlvendafuturo, "
                "precomarkupideal) select l, g, 'S', 10, 11, 30 from generate_series(1, %1) g, "
                "generate_series(1, 5) l where (g + l) % 2 = 0;"
                "alter table pro enable trigger user; alter table est enable trigger user;"
                "alter table uve enable trigger user; alter table preco enable trigger user;")
                .arg(Produtos));
        for (const char *tabela : {"pro", "uve", "est", "lp", "preco"})
            banco.db.Execute(QStringLiteral("vacuum analyze ") + QString::fromLatin1(tabela));
        form = std::make_unique<TFormPrecificacaoLivro>();
        form->FrameFormPrecoFiltros1->EditLPCod->SetText(QStringLiteral("VÁRIOS"));
        form->FrameFormPrecoFiltros1->EditLPDes->SetText(QString::fromLatin1(Livros));
    }

    std::unique_ptr<TFormPrecificacaoLivro> form;
};

Fixture &fixture()
{
    static Fixture f;
    return f;
}

// The screen: selection, editing mode, F11 with 10 on the future price.
int tela()
{
    TFormPrecificacaoLivro &f = *fixture().form;
    f.bbSel->Click();
    f.tbAlterar->Click();
    f.DBGrid2->SetSelectedIndex(30);
    kv::ModalScript script;
    script.answer(kv::ModalAnswer::with<QInputDialog>([](QInputDialog &d) {
        d.setTextValue(QStringLiteral("10"));
        d.accept();
    }));
    quint16 f11 = VK_F1 + 10;
    f.FormKeyDown(&f, f11, TShiftState{});
    f.ModoSelecao();
    return f.QueryPreco.RecordCount();
}

// The same rows by a plain select, walked to the end.
int consultaSimples()
{
    TQuery q;
    q.SetDatabase(vuzov);
    q.SQL.SetText(QStringLiteral("select procod, prodes, lpcod, lpdes, precovlvendafuturo from pro "
                                 "join uve on uveprocod = procod and uvetipo = 'P' "
                                 "join est on estprocod = procod and estforalinha <> 'S' "
                                 "join lp on lpempparcod = estempparcod and lpcod in (%1) "
                                 "left join preco on precoprocod = procod and precolpcod = lpcod "
                                 "order by prodes, lpdes")
                      .arg(QString::fromLatin1(Livros)));
    q.Open();
    int linhas = 0;
    for (q.First(); !q.Eof(); q.Next())
        ++linhas;
    return linhas;
}

double medianaTela = 0, medianaSimples = 0;
int linhasTela = 0, linhasSimples = 0;

void BM_PrecificacaoContraConsultaSimples(benchmark::State &state)
{
    fixture();
    std::vector<double> tTela, tSimples;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        linhasSimples = consultaSimples();
        const auto t1 = std::chrono::steady_clock::now();
        linhasTela = tela();
        const auto t2 = std::chrono::steady_clock::now();
        tSimples.push_back(std::chrono::duration<double, std::milli>(t1 - t0).count());
        tTela.push_back(std::chrono::duration<double, std::milli>(t2 - t1).count());
    }
    // The screen goes before the application object does.
    fixture().form.reset();
    medianaSimples = kv::bench::mediana(tSimples);
    medianaTela = kv::bench::mediana(tTela);
    state.counters["ms_select"] = medianaSimples;
    state.counters["ms_screen"] = medianaTela;
    state.counters["ratio"] = medianaSimples > 0 ? medianaTela / medianaSimples : 0;
    state.counters["rows"] = linhasTela;
}

BENCHMARK(BM_PrecificacaoContraConsultaSimples)->Iterations(3)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    return kv::bench::executaBenchmarks(argc, argv, [] {
        if (medianaSimples > 0)
            std::printf("Pricing selection and F11 on every row (%d rows) against a plain select of the same rows "
                        "(%d rows): %.2f (median %.0f ms against %.0f ms)\n",
                        linhasTela, linhasSimples, medianaTela / medianaSimples, medianaTela, medianaSimples);
    });
}
