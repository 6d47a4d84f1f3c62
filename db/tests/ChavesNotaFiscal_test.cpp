// Invoice items and their batches are written by some screens through the
// invoice's code and by others through its number, series, partner and
// company; a reader of either family finds what the other wrote.

#include "tests/support/QtPrinters.h"
#include "tests/support/TestDatabase.h"

#include <gtest/gtest.h>

namespace {

using kv::test::TestDatabase;

TEST(ChavesNotaFiscal, ItemsAndBatchesWrittenByOneKeyFamilyAreFoundByTheOther)
{
    TestDatabase db;
    // Invoice 900 (company 10, partner 500, number 77, series 1) beside a
    // cancelled invoice with the same number, which no new row may join.
    db.exec("insert into nf (nfcod, nfempparcod, nfparcod, nfnum, nfserie, nfsta) values "
            "(800, 10, 500, 77, '1', 'EX'), (900, 10, 500, 77, '1', 'FT');"
            "insert into lote (lotecod, loteprocod) values (7001, 31), (7002, 32)");
    const struct {
        const char *escrita;
        const char *insert;
        const char *leitura;
        const char *esperado;
    } casos[] = {
        {"item by code",
         "insert into nfi (nfinfcod, nfiprocod, nfiuvecod, nfiqtde) values (900, 31, 3101, 2)",
         "select nfiqtde || '/' || nfinfcod from nfi where nfinfempparcod = 10 and nfinfparcod = 500 and nfinfnum = 77 "
         "and nfinfserie = '1' and nfipprocod = 31 and nfipuvessegcod = 3101",
         "2/900"},
        {"item by number",
         "insert into nfi (nfinfempparcod, nfinfparcod, nfinfnum, nfinfserie, nfipprocod, nfipuvessegcod, nfiqtde) "
         "values (10, 500, 77, '1', 32, 3201, 5)",
         "select nfiqtde from nfi where nfinfcod = 900 and nfiprocod = 32 and nfiuvecod = 3201", "5"},
        {"batch by code",
         "insert into nfilote (nfilotenfcod, nfiloteprocod, nfiloteuvecod, nfilotelotecod, nfiloteqtde) "
         "values (900, 31, 3101, 7001, 2)",
         "select nfiltqtde from nfilote where nfiltnfempparcod = 10 and nfiltnfparcod = 500 and nfiltnfnum = 77 and "
         "nfiltnfserie = '1' and nfiltprocod = 31 and nfiltuvessegcod = 3101 and nfiltid = 7001",
         "2"},
        {"batch by number",
         "insert into nfilote (nfiltnfnum, nfiltnfserie, nfiltnfparcod, nfiltnfempparcod, nfiltprocod, nfiltuvessegcod, "
         "nfiltid, nfiltqtde) values (77, '1', 500, 10, 32, 3201, 7002, 5)",
         "select nfiloteqtde from nfilote where nfilotenfcod = 900 and nfiloteprocod = 32 and nfiloteuvecod = 3201 and "
         "nfilotelotecod = 7002",
         "5"},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.escrita);
        db.exec(c.insert);
        EXPECT_EQ(db.scalar(c.leitura), c.esperado);
    }
    EXPECT_EQ(db.scalar("select count(*) from nfi where nfinfcod = 800"), "0");
    EXPECT_EQ(db.scalar("select count(*) from nfilote where nfilotenfcod = 800"), "0");
}

} // namespace
