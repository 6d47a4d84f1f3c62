// The latest purchase of a sold product, read once per item by the report
// of sales to individuals with ICMS debit and credit: 500 reads over 10,000
// purchase item rows and over 1,000,000, each product bought ten times in
// both. The reported figure is the large history's time per read over the
// small one's; near 1 when the read goes by the product's index.
//
// Needs the test command's cluster and template database (KV_PGHOST,
// KV_PGPORT, KV_TEMPLATE_DB), as the tests do.
#include "reports/RelVendaCPF.h"

#include "core/Sessao.h"
#include "core/TControleTransacao.h"
#include "platform/db/TDatabase.h"
#include "tests/support/TestDatabase.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <cstdio>

namespace {

constexpr int kLeituras = 500;

// Seconds per read over `linhas` purchase item rows.
double SegundosPorLeitura(int linhas)
{
    kv::test::TestDatabase tdb;
    const int notas = linhas / 10;
    const int produtos = linhas / 10;
    tdb.exec(QStringLiteral(
                 "insert into par (parcod, pardes) values (1, 'EMPRESA'), (50, 'FORNECEDOR');"
                 "insert into opnf (opnfcod, opnf_conta_id, opnfdes, opnftopnfcod, opnfnat, opnfesp, opnfsta) "
                 "values (6, 1, 'COMPRA', 'CO', 'E', 'NF', 'GC');"
                 "insert into nf (nfcod, nfempparcod, nfparcod, nfnum, nfserie, nfsta, nfopnfcod, nfdemi) "
                 "select n, 1, 50, n, '1', 'FT', 6, date '2020-01-01' + (n % 2000) from generate_series(1, %1) n;"
                 // Invoice n buys ten products; product p is bought by ten invoices.
                 "insert into nfi (nfinfcod, nfiprocod, nfiuvecod, nfinfnum, nfinfserie, nfinfparcod, "
                 "nfinfempparcod, nfipprocod, nfiqtde, nfivt, nfialiqicms, nfivbcicms) "
                 "select n, 1 + ((n + k * %2 / 10) % %2), 1, n, '1', 50, 1, 1 + ((n + k * %2 / 10) % %2), 2.5, 100, "
                 "12, 90 from generate_series(1, %1) n, generate_series(0, 9) k;"
                 "analyze nf; analyze nfi")
                 .arg(notas)
                 .arg(produtos));
    TDatabase db;
    db.SetConnectionString(tdb.conninfo());
    db.Open();
    vuzov = &db;
    kv::UltimaCompra(1, 1);  // the connection and the plan warmed up
    QElapsedTimer relogio;
    relogio.start();
    int compras = 0;
    for (int i = 0; i < kLeituras; ++i)
        compras += kv::UltimaCompra(1 + (i * 7919) % produtos, 1).numero > 0;
    const double segundos = relogio.nsecsElapsed() / 1e9 / kLeituras;
    vuzov = nullptr;
    if (compras != kLeituras)
        std::printf("only %d of %d reads found a purchase\n", compras, kLeituras);
    return segundos;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const double pequeno = SegundosPorLeitura(10000);
    const double grande = SegundosPorLeitura(1000000);
    std::printf("latest purchase per sold item: 10,000 purchase lines %.3f ms, 1,000,000 %.3f ms, ratio %.2f "
                "(flat: 1)\n",
                pequeno * 1e3, grande * 1e3, grande / pequeno);
    return 0;
}
