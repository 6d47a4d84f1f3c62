// The pricing screen on 20,000 products in 10 books (200,000 price rows):
// the selection opened, and one Ctrl+F11 (plus 10 % on the discount of every
// product and book of the selection, followed by the new selection it
// runs), each against a plain select of the same rows walked to the end,
// in the same run. The ratios of the medians are printed at the end.
//
// Every product has its brand, its main packaging, its stock row with a last
// entry and a tax rule by NCM for the books' state; half of the rows have a
// stored price. The books are base books of one company.
//
// Needs a running cluster and the schema's template: KV_PGHOST, KV_PGPORT and
// KV_TEMPLATE_DB as the test command sets them; a database is created for the
// run and dropped after it.
#include "core/benchmarks/ApoioBench.h"

#include "core/RotinasForm.h"
#include "core/Sessao.h"
#include "platform/db/TQuery.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/DBGrids.h"
#include "platform/ui/ModalScript.h"
#include "platform/ui/StdCtrls.h"
#include "sales/pricing/TFormPreco.h"
#include "shell/TFormMensSenha.h"

#include <QInputDialog>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <memory>

namespace {

constexpr int Produtos = 20000, Livros = 10;

struct Fixture {
    kv::bench::BancoBench banco{QStringLiteral("kv_preco_bench"), qEnvironmentVariable("KV_TEMPLATE_DB")};

    Fixture()
    {
        CodigoEmpresa = 1;
        CodigoUsuario = 77;
        LoginUsuario = QStringLiteral("bench");
        banco.db.Execute(
            QStringLiteral(
                "alter table pro disable trigger user; alter table est disable trigger user;"
                "alter table uve disable trigger user; alter table preco disable trigger user;"
                "insert into usu (usuid, usulogin, ususenha, usufunparcod) values (1, 'bench', md5('senha'), 77);"
                "insert into mun (muncod, mundes, munufsigla) values (1, 'SAO PAULO', 'SP');"
                "insert into par (parcod, pardes, parsit, parmuncod) values (1, 'MATRIZ', 'A', 1);"
                "insert into emp (empparcod, empregtribcod, emppercdespfixa, emppercirpj, empperccsll) "
                "values (1, 1, 5, 1.2, 1.08);"
                "insert into cstpiscofins (cstpiscofins_cod, cstpiscofins_regtribcod, cstpiscofins_aliq_pis, "
                "cstpiscofins_aliq_cofins) values ('01', 1, 1.65, 7.6);"
                "insert into marcas (marcascod, marcasdes) values (1, 'MARCA');"
                "insert into gt (gtcod, gtaliqefet) values (1, 18);"
                "insert into trib (tribregtribcod, tribuforig, tribufdest, tribncm, tribgtcod) "
                "values (1, 'SP', 'SP', '1111', 1);"
                "insert into pro (procod, prodes, proncm, promarcascod) "
                "select g, 'PRODUTO ' || lpad(g::text, 6, '0'), '1111', 1 from generate_series(1, %1) g;"
                "insert into uve (uvecod, uveprocod, uvetipo, uvedes, uveun) "
                "select g, g, 'P', 'FARDO', 'FD' from generate_series(1, %1) g;"
                "insert into est (estprocod, estempparcod, estforalinha, estcstpiscofinscod, estvlnfultentr, "
                "estcustocompra, estcustoreal, estaprovcredicms, estqtde) "
                "select g, 1, 'N', '01', 5, 5, 4, 'S', 10 from generate_series(1, %1) g;"
                "insert into lp (lpcod, lpdes, lpuf, lpempparcod, lplpcod, lppercfrete) "
                "select l, 'LIVRO ' || lpad(l::text, 2, '0'), 'SP', 1, 0, 1 from generate_series(1, %2) l;"
                "insert into preco (precolpcod, precoprocod, precodisp, precovlvendaatual, precovlvendafuturo, "
                "precodesc) select l, g, 'S', 10, 11, 1 from generate_series(1, %1) g, "
                "generate_series(1, %2) l where (g + l) % 2 = 0;"
                "alter table pro enable trigger user; alter table est enable trigger user;"
                "alter table uve enable trigger user; alter table preco enable trigger user;")
                .arg(Produtos)
                .arg(Livros));
        for (const char *tabela : {"pro", "uve", "est", "lp", "preco", "marcas"})
            banco.db.Execute(QStringLiteral("vacuum analyze ") + QString::fromLatin1(tabela));
        form = std::make_unique<TFormPreco>();
    }

    std::unique_ptr<TFormPreco> form;
};

Fixture &fixture()
{
    static Fixture f;
    return f;
}

int selecao()
{
    TFormPreco &f = *fixture().form;
    f.bbSel->Click();
    return f.QueryPro.RecordCount();
}

// Edit mode, the discount column, Ctrl+F11 with 10 % and the password.
int ctrlF11()
{
    TFormPreco &f = *fixture().form;
    f.tbAlterar->Click();
    f.DBGrid2->SetSelectedIndex(33);
    kv::ModalScript script;
    script.press(QStringLiteral("&Sim"));
    script.answer(kv::ModalAnswer::with<QInputDialog>([](QInputDialog &d) {
        d.setTextValue(QStringLiteral("10"));
        d.accept();
    }));
    script.answer(kv::ModalAnswer::with<TFormMensSenha>([](TFormMensSenha &d) {
        d.EditSenha->SetText(QStringLiteral("senha"));
    }));
    script.press(QStringLiteral("&OK"));
    quint16 ctrl = VK_CONTROL, f11 = VK_F1 + 10;
    f.FormKeyDown(&f, ctrl, TShiftState{});
    f.FormKeyDown(&f, f11, TShiftState{});
    return f.QueryPro.RecordCount();
}

// The same price rows by a plain select, walked to the end.
int consultaSimples()
{
    TQuery q;
    q.SetDatabase(vuzov);
    q.SQL.SetText(QStringLiteral("select procod, prodes, lpcod, lpdes, precovlvendafuturo, precodesc from pro "
                                 "join uve on uveprocod = procod and uvetipo = 'P' "
                                 "join est on estprocod = procod and estforalinha <> 'S' "
                                 "join lp on lpempparcod = estempparcod "
                                 "left join preco on precoprocod = procod and precolpcod = lpcod "
                                 "order by procod, lpdes"));
    q.Open();
    int linhas = 0;
    for (q.First(); !q.Eof(); q.Next())
        ++linhas;
    return linhas;
}

double medianaSelecao = 0, medianaF11 = 0, medianaSimples = 0;
int linhasSimples = 0, produtos = 0;

void BM_PrecoContraConsultaSimples(benchmark::State &state)
{
    fixture();
    std::vector<double> tSelecao, tF11, tSimples;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        linhasSimples = consultaSimples();
        const auto t1 = std::chrono::steady_clock::now();
        produtos = selecao();
        const auto t2 = std::chrono::steady_clock::now();
        ctrlF11();
        const auto t3 = std::chrono::steady_clock::now();
        tSimples.push_back(std::chrono::duration<double, std::milli>(t1 - t0).count());
        tSelecao.push_back(std::chrono::duration<double, std::milli>(t2 - t1).count());
        tF11.push_back(std::chrono::duration<double, std::milli>(t3 - t2).count());
    }
    // The screen goes before the application object does.
    fixture().form.reset();
    medianaSimples = kv::bench::mediana(tSimples);
    medianaSelecao = kv::bench::mediana(tSelecao);
    medianaF11 = kv::bench::mediana(tF11);
    state.counters["ms_select"] = medianaSimples;
    state.counters["ms_selection"] = medianaSelecao;
    state.counters["ms_ctrl_f11"] = medianaF11;
    state.counters["rows"] = linhasSimples;
}

BENCHMARK(BM_PrecoContraConsultaSimples)->Iterations(3)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    return kv::bench::executaBenchmarks(argc, argv, [] {
        if (medianaSimples > 0)
            std::printf("Pricing screen on %d products (%d price rows by a plain select): selection %.2f, "
                        "Ctrl+F11 with the new selection %.2f (medians %.0f ms and %.0f ms against %.0f ms)\n",
                        produtos, linhasSimples, medianaSelecao / medianaSimples, medianaF11 / medianaSimples,
                        medianaSelecao, medianaF11, medianaSimples);
    });
}
