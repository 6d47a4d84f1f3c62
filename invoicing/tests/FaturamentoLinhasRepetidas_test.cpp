// The server's invoicing of an order with one product in one packaging on
// more than one line: the invoice holds one item of that product and
// packaging, with the lines' quantities and values added up, and the
// order's freight spread over its items.

#include "invoicing/tests/ApoioFaturamento.h"

#include <gtest/gtest.h>

namespace {

struct FaturamentoLinhasRepetidas : ::testing::Test, kv::test::BancoFaturamento {
};

TEST_F(FaturamentoLinhasRepetidas, TheLinesOfOneProductAndPackagingAreOneItemWithItsShareOfTheFreight)
{
    // Boxes of rice on two lines and a bundle of beans, freight 10,00; the
    // rice's lines at two prices, then at one.
    const struct {
        const char *precos[2];
        const char *itens;  // product/packaging/quantity/unit value/total/freight
        const char *nota;   // products, freight, total
    } casos[] = {
        {{"30", "31"}, "1/101/3/30.3333/91/8.83 2/201/1/12/12/1.17", "103/10/113"},
        {{"30", "30"}, "1/101/3/30/90/8.82 2/201/1/12/12/1.18", "102/10/112"},
    };
    int pedido = 740;
    for (const auto &c : casos) {
        SCOPED_TRACE(c.precos[1]);
        ++pedido;
        kv::test::Pedido(tdb, pedido, 50, 211, "FN", 1, 1);
        kv::test::Item(tdb, pedido, 1, 101, "2", c.precos[0]);
        kv::test::Item(tdb, pedido, 1, 101, "1", c.precos[1]);
        kv::test::Item(tdb, pedido, 2, 201, "1", "12");
        tdb.exec(QStringLiteral("update pv set pvfrete = 10, pvvlfrete = 10, pvsit = 'APROVADO', pvbloq = 'N' where "
                                "pvcod = %1")
                     .arg(pedido));
        const QString antes = valor("select trim_scale(estqtde) from est where estempparcod = 10 and estprocod = 1");
        ASSERT_EQ(valor(QStringLiteral("select frfmens from f_realizar_faturamento(101, 10, %1, 0, localtimestamp, "
                                       "localtimestamp, 0, 0, 0)")
                            .arg(pedido)),
                  QStringLiteral("Pedido %1 faturado.").arg(pedido));
        EXPECT_EQ(valor(QStringLiteral("select string_agg(concat_ws('/', nfipprocod, nfipuvessegcod, trim_scale(nfiqtde), "
                                       "trim_scale(nfivv), trim_scale(nfivt), trim_scale(nfi_frete)), ' ' order by "
                                       "nfipprocod) from nfi where nfippcod = %1")
                            .arg(pedido)),
                  QString::fromLatin1(c.itens));
        EXPECT_EQ(valor(QStringLiteral("select concat_ws('/', trim_scale(nfvp), trim_scale(nfvf), trim_scale(nfvc)) "
                                       "from nf where nfcod = (select nfinfcod from nfi where nfippcod = %1 limit 1)")
                            .arg(pedido)),
                  QString::fromLatin1(c.nota));
        EXPECT_EQ(valor(QStringLiteral("select pvsta from pv where pvcod = %1").arg(pedido)), "FT");
        // Both lines' boxes leave the stock: 3 boxes of 12.
        EXPECT_EQ(valor("select trim_scale(estqtde) from est where estempparcod = 10 and estprocod = 1").toInt(),
                  antes.toInt() - 36);
    }
}

} // namespace
