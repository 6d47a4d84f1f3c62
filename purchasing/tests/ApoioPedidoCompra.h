#pragma once
// The purchase orders of company 10 on the goods entry's registers
// (ApoioEntrada.h): Alimentos (20) delivers in 10 days with a safety margin
// of 5, FOB, collection type 2 and the plan of "30;60", and has José (7) as
// representative; Bebidas (21) asks at least 1.000,00 per order. The
// collection types 1 and 2 serve purchases, 3 does not; plans 1 (at sight)
// and 2 (30/60 days); the rice's supplier packaging weighs 30 kg, the
// beans' 10 kg. The server's clock stands at 15/06/2026 10:30.

#include "platform/db/Decimal.h"
#include "purchasing/orders/ItemPedidoCompra.h"
#include "purchasing/tests/ApoioEntrada.h"
#include "tests/support/RelogioServidor.h"

namespace kv::test {

struct BancoPedidoCompra : BancoEntrada {
    BancoPedidoCompra()
    {
        tdb.exec(R"(
update forn set fortforcod = 'CO', fortf = 'F', forpze = 10, formargsegest = 5, fortccod = 2, forcpg = '30;60',
                fornvlminpedcompra = 0 where forparcod = 20;
update forn set fortforcod = 'CO', fornvlminpedcompra = 1000 where forparcod = 21;
update tc set tcdispcompra = 'S' where tccod = 1;
insert into tc (tccod, tcdes, tcdispcompra, tctdoc) values (2, 'DEPOSITO', 'S', 'DP'), (3, 'CHEQUE', 'N', 'CH');
insert into plpg (plpgcod, plpgdes, plpgcondicao, plpgdisp) values
  (1, 'A VISTA', '0', 'S'), (2, '30/60 DIAS', '30;60', 'S');
update uve set uvepesobruto = 30 where uvecod = 11;
update uve set uvepesobruto = 10 where uvecod = 21;
insert into rep (repparcod) values (7);
insert into fornrep (fornrep_forparcod, fornrep_repparcod) values (20, 7);
update conf set conf_parcdiasemana = 'N', conf_parcferiado = 'N' where confempparcod = 10;
)");
        FixaRelogio(tdb, QStringLiteral("2026-06-15 10:30:00-03"));
    }

    // A line of `quantidade` supplier packagings of rice (packaging 11, 6
    // per supplier packaging) at `valor` each, with 5 % of freight and
    // 10 % of IPI.
    static ItemPedido arroz(const char *quantidade = "2", const char *valor = "60")
    {
        ItemPedido i;
        i.produto = 1;
        i.descricao = QStringLiteral("ARROZ");
        i.embalagem = 11;
        i.embalagemDes = QStringLiteral("6 X FARDO 6X5KG");
        i.unidade = QStringLiteral("FD");
        i.mult = Decimal(6);
        i.quantidade = Decimal::fromString(QString::fromLatin1(quantidade));
        i.valorFornecedor = Decimal::fromString(QString::fromLatin1(valor));
        i.valorEmbalagem = i.valorFornecedor.divide(Decimal(6), 4, Rounding::HalfEven);
        i.custos[Frete] = {Decimal(5), i.valorEmbalagem.multiply(Decimal::fromString(u"0.05"), 4),
                           i.valorFornecedor.multiply(Decimal::fromString(u"0.05"), 4)};
        i.custos[IPI] = {Decimal(10), i.valorEmbalagem.multiply(Decimal::fromString(u"0.1"), 4),
                         i.valorFornecedor.multiply(Decimal::fromString(u"0.1"), 4)};
        const CustosItem c = CalculaCustosItem(i, false);
        i.custoCompra = c.compra;
        i.custoContabil = c.contabil;
        return i;
    }
    // `quantidade` supplier packagings of beans (packaging 21, 10 each) at
    // `valor`, without costs.
    static ItemPedido feijao(const char *quantidade = "3", const char *valor = "40")
    {
        ItemPedido i;
        i.produto = 2;
        i.descricao = QStringLiteral("FEIJAO");
        i.embalagem = 21;
        i.embalagemDes = QStringLiteral("10 X FARDO 10X1KG");
        i.unidade = QStringLiteral("FD");
        i.mult = Decimal(10);
        i.quantidade = Decimal::fromString(QString::fromLatin1(quantidade));
        i.valorFornecedor = Decimal::fromString(QString::fromLatin1(valor));
        i.valorEmbalagem = i.valorFornecedor.divide(Decimal(10), 4, Rounding::HalfEven);
        i.custoCompra = i.valorEmbalagem;
        i.custoContabil = i.valorEmbalagem;
        return i;
    }
};

} // namespace kv::test
