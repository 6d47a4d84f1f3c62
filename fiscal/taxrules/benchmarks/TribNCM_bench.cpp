// The rule screen per NCM repeating one group over every rule of the list
// (Ctrl+F7) and saving it: 3 regimes x 27 states x 5,000 NCMs, 405,000
// rules written in one transaction. Next to it, in the same run, the bare
// insert of the same rows on one connection: one bound insert per row in one
// transaction, without the screen. The reported figure is the screen's time
// (repeat and save, the save's new search included) over the bare insert's;
// the split of the screen's time is printed too.
//
// Needs the test command's cluster and template database (KV_PGHOST,
// KV_PGPORT, KV_TEMPLATE_DB), as the tests do. KV_NCMS changes the number
// of NCMs.
#include "fiscal/taxrules/TFormTrib.h"

#include "core/Sessao.h"
#include "core/tests/ApoioTelas.h"
#include "fiscal/taxrules/RegistroFiscal.h"
#include "platform/db/TDatabase.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/ModalScript.h"
#include "shell/RegistroTelas.h"

#include <QApplication>
#include <QElapsedTimer>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>

namespace {

int ncms()
{
    const int n = qEnvironmentVariableIntValue("KV_NCMS");
    return n > 0 ? n : 5000;
}

// Three companies, one per regime, each with a price book in every state,
// all holding the same products, one per NCM.
struct Cadastros : kv::test::BancoDeTela {
    Cadastros()
    {
        tdb.exec(QStringLiteral(R"(
insert into mun (muncod, mundes, munufsigla) values (1, 'SAO PAULO', 'SP'), (2, 'CURITIBA', 'PR'), (3, 'RECIFE', 'PE');
insert into par (parcod, pardes, parfan, parmuncod, parsit) values (10, 'EMPRESA LR', 'LR', 1, 'A'),
  (11, 'EMPRESA LP', 'LP', 2, 'A'), (12, 'EMPRESA SN', 'SN', 3, 'A');
insert into emp (empparcod, empregtribcod) values (10, 1), (11, 2), (12, 3);
insert into lp (lpcod, lpdes, lpuf, lpempparcod)
select row_number() over (), 'LIVRO ' || ufsigla, ufsigla, e from uf, (values (10), (11), (12)) v(e);
insert into depp (deppcod, deppdes) values (1, 'GERAL');
insert into ncm (ncmcod, ncmnum, ncmdes) select g, lpad(g::text, 8, '0'), 'NCM ' || g from generate_series(1, %1) g;
insert into pro (procod, prodes, proncm, prodeppcod)
select g, 'PRODUTO ' || g, lpad(g::text, 8, '0'), 1 from generate_series(1, %1) g;
insert into est (estempparcod, estprocod) select e, g from generate_series(1, %1) g, (values (10), (11), (12)) v(e);
insert into gt (gtcod, gtdes) values (1, 'TRIBUTADO');
analyze mun, par, emp, lp, depp, ncm, pro, est, gt;
)")
                     .arg(ncms()));
        CodigoEmpresa = 10;
    }
    ~Cadastros() { CodigoEmpresa = 0; }
};

double g_tela = 0;
double g_direta = 0;

void BM_RepeteEGravaNaTela(benchmark::State &state)
{
    for (auto _ : state) {
        Cadastros c;
        kv::RegistraTelasFiscais();
        kv::MostraTela(QStringLiteral("TFormTrib"));
        QElapsedTimer busca;
        busca.start();
        FormTrib->tbBuscar->Click();
        const qint64 pesquisa = busca.elapsed();
        FormTrib->tbAlterar->Click();
        TQuery &regras = FormTrib->QTribUF;
        regras.Edit();
        regras.FieldByName("gtcod")->SetAsInteger(1);
        regras.FieldByName("gtdes")->SetAsString(QStringLiteral("TRIBUTADO"));
        regras.Post();

        QElapsedTimer relogio;
        relogio.start();
        {
            kv::ModalScript script;
            script.press("&Sim");
            FormTrib->Repete(true, true);
        }
        const qint64 repeticao = relogio.elapsed();
        {
            kv::ModalScript script;
            script.press("&Sim").press("&OK");
            FormTrib->tbGravar->Click();
        }
        const double segundos = relogio.elapsed() / 1000.0;
        state.SetIterationTime(segundos);
        g_tela = segundos;
        std::printf("Screen: %lld rules, repeat %.1f s, save with its new search %.1f s (a search alone: %.1f s)\n",
                    c.noBanco(QStringLiteral("select count(*) from trib")).toLongLong(), repeticao / 1000.0,
                    segundos - repeticao / 1000.0, pesquisa / 1000.0);
        delete FormTrib;
        kv::LimpaRegistroTelas();
    }
}

void BM_InsercaoDireta(benchmark::State &state)
{
    for (auto _ : state) {
        Cadastros c;
        // The rows the screen writes, read beforehand.
        std::unique_ptr<kv::PgResult> linhas = c.db.Execute(QStringLiteral(
            "select distinct regtribcod, munufsigla, lpuf, proncm from pro join est on estprocod = procod join emp on "
            "empparcod = estempparcod join regtrib on regtribcod = empregtribcod join par on parcod = empparcod join "
            "mun on muncod = parmuncod join lp on lpempparcod = empparcod"));
        TQuery insere;
        insere.SetDatabase(&c.db);
        insere.SQL.SetText(QStringLiteral(
            "insert into trib (tribregtribcod,tribuforig,tribufdest,tribgtcod,tribncm) values (:0,:1,:2,:3,:4)"));
        QElapsedTimer relogio;
        relogio.start();
        c.db.StartTransaction();
        for (int i = 0; i < linhas->rows(); ++i) {
            insere.Params[0].SetValue(QByteArray(linhas->value(i, 0)).toInt());
            insere.Params[1].SetValue(QString::fromUtf8(linhas->value(i, 1)));
            insere.Params[2].SetValue(QString::fromUtf8(linhas->value(i, 2)));
            insere.Params[3].SetValue(1);
            insere.Params[4].SetValue(QString::fromUtf8(linhas->value(i, 3)));
            insere.ExecSQL();
        }
        c.db.Commit();
        const double segundos = relogio.elapsed() / 1000.0;
        state.SetIterationTime(segundos);
        g_direta = segundos;
    }
}

BENCHMARK(BM_RepeteEGravaNaTela)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);
BENCHMARK(BM_InsercaoDireta)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    if (g_direta > 0)
        std::printf("Ctrl+F7 and Gravar over %d NCMs x 3 regimes x 27 states: %.1f s, %.2fx the bare insert of the "
                    "same rows (%.1f s)\n",
                    ncms(), g_tela, g_tela / g_direta, g_direta);
    benchmark::Shutdown();
    return 0;
}
