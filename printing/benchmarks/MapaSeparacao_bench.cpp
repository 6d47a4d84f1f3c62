// The picking map of one loading of 200 orders of 30 lines (800 products at
// 150 stock addresses) written to its text file in the default layout and in
// layout 1, against opening the map's items statement once alone on the same
// connection. The ratios of the medians are printed: both passes lay out rows
// read once, so the map should cost a small multiple of its one statement.
//
// Needs the cluster and the template database of the test command
// (KV_PGHOST, KV_PGPORT, KV_TEMPLATE_DB).
#include "printing/MapaSeparacaoTexto.h"

#include "core/RotinasDesktop.h"
#include "core/SaidaImpressao.h"
#include "core/Sessao.h"
#include "core/SqlHelpers.h"
#include "core/benchmarks/ApoioBench.h"
#include "platform/db/TDatabase.h"
#include "platform/db/TQuery.h"
#include "tests/support/TestDatabase.h"

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>
#include <QUrl>

#include <chrono>
#include <clocale>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

// Runs `passo` `vezes` times, timing each run alone on the steady clock, and returns the median of
// those times in milliseconds. A single slow run, such as the first fetch after a cache is
// dropped, moves the median much less than it would move a mean.
double medianaMs(int vezes, const std::function<void()> &passo)
{
    std::vector<double> tempos;
    for (int i = 0; i < vezes; ++i) {
        const auto inicio = std::chrono::steady_clock::now();
        passo();
        // steady_clock cannot jump when the wall clock is adjusted, so no run can measure negative
        // or skewed. duration<double, milli> keeps the fractions of a millisecond.
        tempos.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - inicio).count());
    }
    return kv::bench::mediana(std::move(tempos));
}

const char *const kCarga = R"(
insert into par (parcod, pardes, parfan) values (1, 'DISTRIBUIDORA', 'DIST'), (9, 'OPERADORA', 'OP');
insert into emp (empparcod) values (1);
insert into conf (confempparcod) values (1) on conflict do nothing;
update conf set confquebraend = 'S', confimpsummapsep = 'S', confimpobsmapsep = 'S', conf_ordem_map = 0, conflpcod = 1;
insert into opnf (opnfcod, opnfdes, opnfnat, opnftopnfcod, opnfesp, opnf_conta_id, opnfsta) values
  (520, 'VENDA', 'S', 'VE', 'NFE', 1, 'G');
insert into mun (muncod, mundes, munufsigla) values (1, 'CURITIBA', 'PR');
insert into rota (rotacod, rotades) select g, 'ROTA ' || g from generate_series(1, 5) g;
insert into loc (loccod, locdes, locrotacod, locmuncod) select g, 'BAIRRO ' || g, 1 + g % 5, 1 from generate_series(1, 20) g;
insert into par (parcod, pardes, parfan) select 1000 + g, 'CLIENTE ' || g, 'C' || g from generate_series(1, 100) g;
insert into cli (cliparcod, cliloccod) select 1000 + g, 1 + g % 20 from generate_series(1, 100) g;
insert into marcas (marcascod, marcasdes) values (1, 'MARCA');
insert into seg (segcod, segdes) values (1, 'SECAO');
insert into sseg (ssegcod, ssegdes) select g, 'EMB ' || g from generate_series(1, 800) g;
insert into pro (procod, proref, proqem, promarcascod, prosegcod) select g, 'REF' || g, 12, 1, 1 from generate_series(1, 800) g;
insert into est (estprocod, estempparcod, estend) select g, 1, 'END-' || lpad((g % 150)::text, 3, '0') from generate_series(1, 800) g;
insert into uve (uvecod, uveestprocod, uveestempparcod, uvessegcod, uvepesob, uvevol, uvemult, uvedispven)
  select g, g, 1, g, 1.5, 0.02, 1, 'S' from generate_series(1, 800) g;
insert into preco (precolpcod, precoprocod, precovlvendaatual) select 1, g, 10 + g % 7 from generate_series(1, 800) g;
insert into vei (veicod, veides, veiplaca) values (1, 'CAMINHAO', 'AAA1A11');
insert into car (carcod, carempparcod, carveicod, carsta) values (1, 1, 1, 'MT');
insert into cars (carscarcod, carscarempparcod, carscarsta, carsdhi) values (1, 1, 'MT', '2026-03-10 07:00');
insert into pv (pvcod, pvempparcod, pvcliparcod, pvopnfcod, pvcarcod, pvsta, pvca, pvvtatecar, pvobs)
  select g, 1, 1001 + g % 100, 520, 1, 'MT', 'VE', 1, 'NOTA DO PEDIDO ' || g from generate_series(1, 200) g;
insert into pvi (pvipvcod, pvipvempparcod, pviseq, pviprocod, pviuvessegcod, pviuveun, pviuvemult, pvivvate,
                 pviqtdeatecar, pviqtdeate)
  select n, 1, p, 1 + (n * 30 + p) % 800, 1 + (n * 30 + p) % 800, 'CX', 12, 5, 1 + p % 4, 1 + p % 4
    from generate_series(1, 200) n cross join generate_series(1, 30) p;
analyze pv, pvi, pro, est, uve, seg, sseg, marcas, opnf, cli, loc, rota, preco, car, cars;
)";

void somenteItens()
{
    // Sums the loaded quantity per product, address, reference, unit and multiple of company :0 =
    // 1 and loading :1 = 1, ordered by address. Here proqem and pviuvemult are both 12, so fr is
    // null on every row.
    auto itens = AbreConsulta(
        QStringLiteral("select pviprocod as procod,cast(segdes||' '||marcasdes||' '||ssegdes as varchar(254)) as prodes,"
                       "sum(pviqtdeatecar) as qtde,estend,proref,pviuveun as proun,"
                       "cast(case when proqem<>pviuvemult then '(FRACIONADO)' else null end as varchar(14)) as fr "
                       "from pv join pvi on pvsta<>'EX' and pvempparcod = pvipvempparcod and pvcod = pvipvcod and "
                       "pviqtdeatecar>0 join opnf on opnfcod = pvopnfcod and opnfnat = 'S' and opnfsta in ('GC','G') "
                       "join pro on pviprocod = procod join est on estempparcod = pvempparcod and estprocod = procod "
                       "join marcas on marcascod=promarcascod join seg on segcod=prosegcod "
                       "join sseg on ssegcod=pviuvessegcod where pvempparcod = :0 and pvcarcod = :1 "
                       "group by pviprocod,cast(segdes||' '||marcasdes||' '||ssegdes as varchar(254)),estend,proref,"
                       "pviuveun,proqem,pviuvemult order by estend, proref, prodes"),
        QVariantList{1, 1});
    // Walks every row with nothing done, so the baseline pays for moving through the whole result
    // and not only for opening it.
    for (; !itens->Eof(); itens->Next()) {
    }
}

} // namespace

int main(int argc, char **argv)
{
    // The offscreen platform lets QApplication start without a display; a value already set in the
    // environment is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // Constructing QApplication may set the C locale from the environment. Forcing LC_NUMERIC back
    // to "C" keeps a dot as the decimal separator in the printf below.
    std::setlocale(LC_NUMERIC, "C");
    kv::test::TestDatabase tdb;
    TDatabase db;
    db.SetConnectionString(tdb.conninfo());
    db.Open();
    // The opened connection is installed as vuzov for the whole run and cleared before returning.
    vuzov = &db;
    CodigoEmpresa = 1;
    LoginUsuario = QStringLiteral("bench");
    // The rows are loaded only after CodigoEmpresa is 1, the company every inserted order and the
    // statement's :0 use.
    tdb.exec(QString::fromLatin1(kCarga));
    QTemporaryDir pasta;
    // This is the file the prints are expected to write under the folder given to DesktopEm; its
    // size is read after the passes.
    const QString arquivo = pasta.filePath(QStringLiteral("Mapa.txt"));
    // A no-op hook, so the written file is not opened after each print; it is reset to empty at
    // the end.
    kv::AbreEnderecoHook = [](const QUrl &) {};
    kv::bench::DesktopEm(pasta.path());

    // An odd count makes the median one measured run: the fifth of nine once they are sorted.
    const int vezes = 9;
    // Each path runs once untimed, so its first timed run does not carry one-off costs.
    somenteItens();  // warm every path once
    kv::ImprimeMapaSeparacao(1, 1, QString(), kv::DestinoArquivo, false);
    kv::ImprimeMapaSeparacaoLayout1(1, 1, kv::DestinoArquivo, false);
    const double itens = medianaMs(vezes, &somenteItens);
    const double padrao =
        medianaMs(vezes, [] { kv::ImprimeMapaSeparacao(1, 1, QString(), kv::DestinoArquivo, false); });
    // Read before layout 1 runs, because both layouts write the same file and layout 1 would
    // overwrite it.
    const qint64 bytesPadrao = QFile(arquivo).size();
    const double layout1 = medianaMs(vezes, [] { kv::ImprimeMapaSeparacaoLayout1(1, 1, kv::DestinoArquivo, false); });
    // Each ratio is a layout's median over the statement's; for example, 60 ms against 20 ms
    // prints 3.00.
    std::printf("Picking map of 200 orders x 30 lines to a file against its items statement alone: default layout "
                "%.2f (median %.1f ms, %lld bytes), layout 1 %.2f (median %.1f ms, %lld bytes), items statement "
                "%.1f ms\n",
                padrao / itens, padrao, static_cast<long long>(bytesPadrao), layout1 / itens, layout1,
                static_cast<long long>(QFile(arquivo).size()), itens);
    // The global hook and connection are put back as they were before main.
    kv::AbreEnderecoHook = {};
    vuzov = nullptr;
    return 0;
}
