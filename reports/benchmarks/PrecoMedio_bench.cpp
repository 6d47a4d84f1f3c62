// The average price screen over a month of 1,000,000 invoice items of 50,000
// products: its selection and totals ("&Selecionar", the grid filled and the
// totals line written) against the same aggregate statement run alone
// through the data-access layer on the same connection. The ratio of the two
// medians is printed; it says what the screen's own work (the totals
// statement, the grid, the line) adds to the database's.
//
// Needs the cluster and the template database of the test command
// (KV_PGHOST, KV_PGPORT, KV_TEMPLATE_DB).
#include "reports/TFrmRelEst.h"
#include "reports/TFrmRelNFI.h"

#include "core/Sessao.h"
#include "core/benchmarks/ApoioBench.h"
#include "platform/db/TQuery.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/StdCtrls.h"

#include <QApplication>
#include <QDate>

#include <chrono>
#include <clocale>
#include <cstdio>

namespace {

// Triggers are off for the load: every twin column is written here.
const char *const kCarga = R"(
alter table pro disable trigger user; alter table uve disable trigger user;
alter table nf disable trigger user; alter table nfi disable trigger user;
insert into par (parcod, pardes) values (1, 'DISTRIBUIDORA');
insert into emp (empparcod) values (1);
insert into par (parcod, pardes) select 1000 + g, 'CLIENTE ' || g from generate_series(1, 2000) g;
insert into opnf (opnfcod, opnfdes, opnfnat, opnftopnfcod, opnfesp, opnf_conta_id, opnfsta) values
  (1, 'VENDA', 'S', 'VE', 'NFE', 1, 'GC'), (2, 'VENDA G', 'S', 'VE', 'NFE', 1, 'G');
insert into depp (deppcod, deppdes) values (1, 'MERCEARIA');
insert into secp (secpcod, secpdes, secpdeppcod) values (1, 'GRAOS', 1);
insert into cat (catcod, catdes, catsecpcod) values (1, 'CEREAIS', 1);
insert into scat (scatcod, scatdes, scatcatcod) values (1, 'ARROZES', 1);
insert into seg (segcod, segdes, segscatcod) select g, 'SEGMENTO ' || g, 1 from generate_series(1, 500) g;
insert into marcas (marcascod, marcasdes) select g, 'MARCA ' || g from generate_series(1, 50) g;
insert into sseg (ssegcod, ssegdes) select g, 'EMB ' || g from generate_series(1, 50000) g;
insert into pro (procod, prodes, prosegcod, promarcascod, prossegcod)
  select g, 'PRODUTO ' || g, 1 + g % 500, 1 + g % 50, g from generate_series(1, 50000) g;
insert into uve (uvecod, uveestprocod, uveestempparcod, uvessegcod, uvemult, uvepesob, uvecom)
  select g, g, 1, g, 1, 1.5, 'S' from generate_series(1, 50000) g;
insert into nf (nfcod, nfempparcod, nfparcod, nfnum, nfserie, nfsta, nfopnfcod, nfdlan, nfdemi)
  select g, 1, 1001 + g % 2000, g, '1', 'NO', 1 + g % 2, timestamp '2026-03-01' + (g % 31) * interval '1 day',
         date '2026-03-01' + g % 31
    from generate_series(1, 100000) g;
insert into nfi (nfinfcod, nfinfempparcod, nfinfparcod, nfinfnum, nfinfserie, nfiprocod, nfipprocod, nfiuvecod,
                 nfipuvessegcod, nfipuvemult, nfiqtde, nfivt, nfivl)
  select n, 1, 1001 + n % 2000, n, '1', p, p, p, p, 1, 1 + i % 5, 10 + i % 7, 10 + i % 7
    from generate_series(0, 999999) i, lateral (select 1 + i / 10 as n, (1 + (i::bigint * 7919) % 50000)::int as p) x;
alter table pro enable trigger user; alter table uve enable trigger user;
alter table nf enable trigger user; alter table nfi enable trigger user;
)";

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    std::setlocale(LC_NUMERIC, "C");
    kv::bench::BancoBench banco(QStringLiteral("bench_precomedio"), qEnvironmentVariable("KV_TEMPLATE_DB"));
    CodigoEmpresa = 1;
    LoginUsuario = QStringLiteral("bench");
    banco.db.Execute(QString::fromLatin1(kCarga));
    for (const char *t : {"nf", "nfi", "pro", "uve", "sseg", "seg", "opnf"})
        banco.db.Execute(QStringLiteral("vacuum analyze ") + QString::fromLatin1(t));

    TFrmRelNFI form;
    form.rdNatureza->SetItemIndex(1);
    form.Dti->SetDate(QDate(2026, 3, 1));
    form.Dtf->SetDate(QDate(2026, 3, 31));
    form.ComboOrdem->SetItemIndex(4);
    const kv::ConsultaMontada selecao = form.MontaSelecao();
    long long linhas = 0;
    auto somenteConsulta = [&] {
        TQuery q;
        q.SetDatabase(vuzov);
        selecao.AplicaEm(q);
        q.Open();
        linhas = 0;
        for (; !q.Eof(); q.Next())
            ++linhas;
    };
    auto tela = [&] { form.ToolButton1->Click(); };
    somenteConsulta();  // warm both paths once
    tela();
    const int vezes = 5;
    std::vector<double> consulta, selecaoTela;
    for (int i = 0; i < vezes; ++i) {
        auto inicio = std::chrono::steady_clock::now();
        somenteConsulta();
        consulta.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - inicio).count());
        inicio = std::chrono::steady_clock::now();
        tela();
        selecaoTela.push_back(
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - inicio).count());
    }
    const double a = kv::bench::mediana(consulta), b = kv::bench::mediana(selecaoTela);
    std::printf("Average prices of a month (1,000,000 items, 50,000 products, %lld rows): the screen's selection "
                "and totals against the statement alone: %.2f (median %.1f ms against %.1f ms)\n",
                linhas, b / a, b, a);
    std::printf("%s\n", qPrintable(form.Panel1->Caption()));
    return 0;
}
