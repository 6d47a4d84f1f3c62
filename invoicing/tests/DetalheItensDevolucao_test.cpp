// The server's completion of a return's item details from the sale items
// they return.

#include "invoicing/tests/ApoioFaturamento.h"

#include <gtest/gtest.h>

namespace {

// Checks that f_atualizar_nfidet fills a return's empty item fields from the returned sale's item
// with the same product and packaging, and keeps any field the return already has.
struct DetalheItensDevolucao : ::testing::Test, kv::test::BancoFaturamento {};

TEST_F(DetalheItensDevolucao, EmptyDetailsComeFromTheSaleItemOfTheSameProductAndPackaging)
{
    tdb.exec(R"(
insert into nf (nfcod, nfnum, nfserie, nfempparcod, nfparcod, nfdevolnfcod) values
  (1, 10, '1', 10, 50, null), (2, 900, '1', 10, 50, 1), (3, 901, '1', 10, 50, null);
insert into nfi (nfinfcod, nfiprocod, nfiuvecod, nfiqtde, nfivl, nfigtcod, nfialiqpis, nfipis_cst, nfiinfadprod) values
  (1, 1, 101, 10, 100, 1, 1.65, '01', 'LOTE A'), (1, 1, 102, 5, 5, 2, 1.65, '01', 'UN'),
  (2, 1, 101, 3, 30, null, 0.50, null, null),   -- its PIS rate was set by the save
  (2, 2, 201, 1, 10, null, null, null, null),   -- nothing of this on the sale
  (3, 1, 101, 1, 10, null, null, null, null);   -- returns no sale
)");
    // Return 3 returns no sale, and no invoice with code 999 is inserted here; none of the three
    // calls may raise.
    tdb.exec("select f_atualizar_nfidet(2); select f_atualizar_nfidet(3); select f_atualizar_nfidet(999)");
    // concat_ws drops nulls. Product 2 keeps only its value and quantity. Product 1 takes group,
    // CST and extra info from sale packaging 101, not 102, and keeps its own 0.5 rate.
    EXPECT_EQ(tdb.scalar("select string_agg(concat_ws('|', nfinfcod, nfiprocod, nfiuvecod, nfigtcod, "
                         "trim_scale(nfialiqpis), nfipis_cst, nfiinfadprod, trim_scale(nfivl), trim_scale(nfiqtde)), "
                         "' ; ' order by nfinfcod, nfiprocod, nfiuvecod) from nfi where nfinfcod in (2, 3)"),
              "2|1|101|1|0.5|01|LOTE A|30|3 ; 2|2|201|10|1 ; 3|1|101|10|1");
}

} // namespace
