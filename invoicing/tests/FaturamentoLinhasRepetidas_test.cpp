// An order with one product in one packaging on more than one line,
// invoiced by the server (f_realizar_faturamento) and by the program's own
// run (the counter's): the invoice holds one item of that product and
// packaging with the lines' quantities and values added up, a value sold
// that times the quantity gives the item's value, each line's share of the
// order's freight and insurance, and the stock the lines served. The
// automatic packaging conversion changes a line only where its units make
// an exact number of the other packaging.

#include "invoicing/tests/ApoioFaturamento.h"

#include "platform/ui/ModalScript.h"

#include <gtest/gtest.h>

namespace {

struct FaturamentoLinhasRepetidas : ::testing::Test, kv::test::BancoFaturamento {
    int estoque(int produto) const
    {
        return valor(QStringLiteral("select trim_scale(estqtde) from est where estempparcod = 10 and estprocod = %1")
                         .arg(produto))
            .toInt();
    }
};

TEST_F(FaturamentoLinhasRepetidas, RepeatedLinesAreOneItemAlikeOnBothPaths)
{
    const struct Caso {
        const char *nome;
        const char *linhas;   // product/packaging/quantity/unit value, one line each
        const char *frete;    // the order's freight and insurance
        const char *itens;    // product/packaging/quantity/unit value/value/value sold/freight/insurance
        const char *nota;     // products, freight, insurance, total
        int unidades;         // rice units out of stock
    } casos[] = {
        // Lines of two prices: the unit value is their values over the
        // quantity to ten decimals, so that it times the quantity is the
        // item's value (30,3333 made 90,9999).
        {"two prices", "1/101/2/30 1/101/1/31 2/201/1/12", "10",
         "1/101/3/30.3333333333/91/30.3333333333/8.84/8.84 2/201/1/12/12/12/1.16/1.16", "103/10/10/123", 36},
        // 200 at 10,00 and 100 at 10,02: 10,0067 made 3002,01 of 3002,00,
        // which the authority refuses.
        {"a unit value of more than four decimals", "1/102/200/10 1/102/100/10.02", "0",
         "1/102/300/10.0066666667/3002/10.0066666667/0/0", "3002/0/0/3002", 300},
        {"one price", "1/101/2/30 1/101/1/30 2/201/1/12", "10",
         "1/101/3/30/90/30/8.82/8.82 2/201/1/12/12/12/1.18/1.18", "102/10/10/122", 36},
        // The order's own spread gives 0,01 + 0,01 to the rice and 0,03 to
        // the beans; the item takes its lines' 0,02, not a spread of its own.
        {"a cent of freight", "1/101/1/10 1/101/1/10 2/201/1/20", "0.05",
         "1/101/2/10/20/10/0.02/0.02 2/201/1/20/20/20/0.03/0.03", "40/0.05/0.05/40.1", 24},
        {"part boxes", "1/101/0.5/30 1/101/0.25/31", "0",
         "1/101/0.75/30.3333333333/22.75/30.3333333333/0/0", "22.75/0/0/22.75", 9},
    };
    int pedido = 740;
    for (const bool servidor : {true, false}) {
        for (const Caso &c : casos) {
            SCOPED_TRACE(std::string(servidor ? "server: " : "program: ") + c.nome);
            ++pedido;
            kv::test::Pedido(tdb, pedido, 50, 211, "FN", 1, 1);
            for (const QString &l : QString::fromLatin1(c.linhas).split(u' ')) {
                const QStringList p = l.split(u'/');
                kv::test::Item(tdb, pedido, p[0].toInt(), p[1].toInt(), p[2].toLatin1().constData(),
                               p[3].toLatin1().constData());
            }
            tdb.exec(QStringLiteral("update pvi set pvi_val_vendido = pvivvate where pvipvcod = %1;"
                                    "update pv set pvfrete = %2, pvvlfrete = %2, pv_seguro = %2, pvvlseguro = %2, "
                                    "pvsit = 'APROVADO', pvbloq = 'N' where pvcod = %1")
                         .arg(pedido)
                         .arg(QLatin1String(c.frete)));
            const int antes = estoque(1);
            ASSERT_EQ(faturaPedido(pedido, servidor), QString());
            EXPECT_EQ(valor(QStringLiteral("select string_agg(concat_ws('/', nfipprocod, nfipuvessegcod, "
                                           "trim_scale(nfiqtde), trim_scale(nfivv), trim_scale(nfivt), "
                                           "trim_scale(nfi_val_vendido), trim_scale(coalesce(nfi_frete, 0)), "
                                           "trim_scale(coalesce(nfi_seguro, 0))), ' ' order by nfipprocod) from nfi "
                                           "where nfippcod = %1")
                                .arg(pedido)),
                      QString::fromLatin1(c.itens));
            // The layouts print value sold times quantity, and the NF-e
            // sends quantity and unit value: both give the item's value.
            EXPECT_EQ(valor(QStringLiteral("select bool_and(round(nfi_val_vendido * nfiqtde, 2) = nfivt and "
                                           "round(nfivlunit * nfiqtde, 2) = nfivl) from nfi where nfippcod = %1")
                                .arg(pedido)),
                      "t");
            EXPECT_EQ(valor(QStringLiteral("select concat_ws('/', trim_scale(nfvp), trim_scale(nfvf), "
                                           "trim_scale(nfvs), trim_scale(nfvc)) from nf where nfcod = (select "
                                           "nfinfcod from nfi where nfippcod = %1 limit 1)")
                                .arg(pedido)),
                      QString::fromLatin1(c.nota));
            EXPECT_EQ(valor(QStringLiteral("select pvsta from pv where pvcod = %1").arg(pedido)), "FT");
            EXPECT_EQ(estoque(1), antes - c.unidades);
        }
    }
}

TEST_F(FaturamentoLinhasRepetidas, APackagingConvertsOnlyWhereItsUnitsMakeExactBoxes)
{
    // Units of rice convert to its box of 12. 24 units make 2 boxes; the
    // last 5 units would make 0,4167 box (5,0004 units out) or 0,4166
    // (0,0008 left behind), so that line is invoiced in units.
    tdb.exec("update conf set conf_conversao_de_emb_auto = 'S' where confempparcod = 10;"
             "update uve set uve_conv_ssegcod = 101 where uveestempparcod = 10 and uveestprocod = 1 and uvessegcod = 102");
    int pedido = 760;
    for (const bool servidor : {true, false}) {
        SCOPED_TRACE(servidor ? "server" : "program");
        for (const auto &[unidades, item] : {std::pair{"24", "1/101/2/31.2"}, std::pair{"5", "1/102/5/2.6"}}) {
            SCOPED_TRACE(unidades);
            ++pedido;
            kv::test::Pedido(tdb, pedido, 50, 211, "FN", 1, 1);
            kv::test::Item(tdb, pedido, 1, 102, unidades, "2.6");
            const int antes = estoque(1);
            ASSERT_EQ(faturaPedido(pedido, servidor), QString());
            EXPECT_EQ(valor(QStringLiteral("select concat_ws('/', nfipprocod, nfipuvessegcod, trim_scale(nfiqtde), "
                                           "trim_scale(nfivv)) from nfi where nfippcod = %1")
                                .arg(pedido)),
                      QString::fromLatin1(item));
            // Exactly the units served leave the stock.
            EXPECT_EQ(valor(QStringLiteral("select trim_scale(estqtde) from est where estempparcod = 10 and estprocod "
                                           "= 1")),
                      QString::number(antes - QString::fromLatin1(unidades).toInt()));
        }
    }
}

} // namespace
