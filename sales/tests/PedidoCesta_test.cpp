// The basket order's figures worked out by hand (row discount, the row's
// value spread over its items, order discount spread over the row with its
// correction, the entry's limits),
// the price of a basket from the customer's book with every term bound, and
// the header's look-ups: the customer's blocks, the boleto minimum, the
// statements by representative and customer.

#include "core/SqlHelpers.h"
#include "platform/db/Exceptions.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "sales/baskets/PedidoCesta.h"
#include "sales/tests/ApoioPedidoCesta.h"
#include "tests/support/QtPrinters.h"

#include <gtest/gtest.h>

namespace {

using kv::Decimal;

// Cases give their decimals as text, so each figure keeps exactly the digits written in the table.
Decimal DPC(const char *texto)
{
    return Decimal::fromString(QString::fromLatin1(texto));
}

// Product 9001 and packaging 4 are the ones EntryChecksInTheirOrder enters, so a line built here
// counts there as the same basket; a multiplier of 1 keeps quantity and units equal.
kv::LinhaCestaPedido linhaPC(const char *qtde, const char *vltab, const char *vlven)
{
    kv::LinhaCestaPedido l;
    l.produto = 9001;
    l.embalagem = 4;
    l.mult = Decimal(1);
    l.qtde = DPC(qtde);
    l.vltab = DPC(vltab);
    l.vlven = DPC(vlven);
    return l;
}

TEST(PedidoCestaCalculo, RowDiscountAgainstTheSalePrice)
{
    // With a table price of 100 the applied discount reads alike as value or percentage: 90 gives
    // 10.00, 105 gives -5.00 and 0 gives 100.00. The percentage is taken over the sale price, (100
    // - 90) / 90 = 11.11, and a sale price of 0 gives std::nullopt.
    const struct {
        const char *vltab, *vlven;
        std::optional<Decimal> perc;
        const char *aplicado;
    } casos[] = {
        {"100", "90", DPC("11.11"), "10.00"},
        {"100", "100", DPC("0"), "0.00"},
        {"100", "105", DPC("-4.76"), "-5.00"},
        {"100", "0", std::nullopt, "100.00"},
    };
    for (const auto &c : casos) {
        const kv::LinhaCestaPedido l = linhaPC("1", c.vltab, c.vlven);
        EXPECT_EQ(kv::PercDescCesta(l), c.perc) << c.vlven;
        EXPECT_EQ(kv::DescontoAplicadoCesta(DPC(c.vltab), DPC(c.vlven)), DPC(c.aplicado)) << c.vlven;
    }
    // The discount passed here acts as a percentage of the first price: 100 less 10 % is 90.00,
    // and a negative one raises the price, 33.33 × 1.03 = 34.3299, shown as 34.33.
    EXPECT_EQ(kv::VendaDoDescontoCesta(DPC("100"), DPC("10")), DPC("90.00"));
    EXPECT_EQ(kv::VendaDoDescontoCesta(DPC("33.33"), DPC("-3")), DPC("34.33"));
}

TEST(PedidoCestaCalculo, RowValueSpreadOverItsItemsToTheCent)
{
    // Items as "quantity x table price"; out, "price=value" per item.
    const struct Caso {
        const char *nome;
        const char *valor;
        QList<QPair<const char *, const char *>> itens;
        const char *rateio;
    } casos[] = {
        // 129 over 147: 8.78, 4.39, 7.02 make 129.03; the first gives 0.03 back.
        {"below the table value", "129", {{"6", "10"}, {"3", "5"}, {"9", "8"}}, "8.775=52.65 4.39=13.17 7.02=63.18"},
        {"at the table value", "147", {{"6", "10"}, {"3", "5"}, {"9", "8"}}, "10=60 5=15 8=72"},
        {"above the table value", "166.65", {{"6", "10"}, {"3", "5"}, {"9", "8"}},
         "11.335=68.01 5.67=17.01 9.07=81.63"},
        // 1000.01 over 300 units: 3.3334 would give 1000.02 back.
        {"a price that needs five decimals", "1000.01", {{"300", "1"}}, "3.33337=1000.01"},
        // The first item's 0.01 cannot give back 0.03: the second takes it.
        {"a first item too small for the difference", "7.05", {{"1", "0.01"}, {"7", "1"}},
         "0.01=0.01 1.0057=7.04"},
        {"no table prices", "10", {{"2", "0"}, {"1", "0"}}, "5=10 0=0"},
    };
    // Traced for "above the table value": 166.65 / 147 is about 1.1337, so 5 and 8 become 5.67 and
    // 9.07, totals 17.01 and 81.63; the first item takes the rest, 166.65 - 98.64 = 68.01, at the
    // price 68.01 / 6 = 11.335 that yields it exactly.
    for (const Caso &c : casos) {
        QList<kv::ItemRateioCesta> itens;
        // Each item is built from its quantity and table price; the two empty members are filled
        // by RateiaLinhaCesta and read back as vlven and vltotal.
        for (const auto &i : c.itens)
            itens << kv::ItemRateioCesta{DPC(i.first), DPC(i.second), {}, {}};
        // With every table price zero there is no proportion to follow: the expected result puts
        // the whole 10 on the first item, 10 / 2 = 5, and 0 on the other.
        kv::RateiaLinhaCesta(DPC(c.valor), itens);
        QStringList rateio;
        Decimal soma;
        for (const kv::ItemRateioCesta &i : itens) {
            rateio << i.vlven.toString() + QLatin1Char('=') + i.vltotal.toString();
            soma += i.vltotal;
            // Each total must be its own quantity times price at two decimals, so the price
            // carries as many decimals as that takes, as 3.33337 does in the 1000.01 case.
            EXPECT_EQ((i.qtde * i.vlven).round(2), i.vltotal) << c.nome;
        }
        EXPECT_EQ(rateio.join(QLatin1Char(' ')), QString::fromLatin1(c.rateio)) << c.nome;
        // Together with the check above, no cent of the row value is gained or lost to rounding.
        EXPECT_EQ(soma, DPC(c.valor)) << c.nome;
    }
    // Nothing with a quantity to take a difference: refused, not lost.
    QList<kv::ItemRateioCesta> vazios{{Decimal(0), Decimal(5), {}, {}}};
    // An item with zero quantity cannot absorb a difference, so the call throws instead of
    // returning totals that miss the 10.
    EXPECT_THROW(kv::RateiaLinhaCesta(DPC("10"), vazios), Exception);
}

TEST(PedidoCestaCalculo, OrderDiscountSpreadOverTheRow)
{
    const struct Caso {
        const char *nome;
        bool porValor;
        const char *qtde, *vltab, *vlven, *desconto;
        const char *recusa;
        const char *percentual, *vldesc, *vltotal, *vlvenLinha;
    } casos[] = {
        // 110 x 0.9 = 99, 2 x 99 = 198 against 180: the row takes (180 - 198) / 2.
        {"ten percent of two baskets", false, "2", "110", "100", "10", "", "10", "20.00", "180.00", "90"},
        {"the same by value", true, "2", "110", "100", "20", "", "10.00", "20.00", "180.00", "90"},
        {"no correction needed", false, "2", "100", "100", "10", "", "10", "20.00", "180.00", "90"},
        {"three baskets, a cent that does not divide", true, "3", "10", "10", "1", "", "3.33", "1.00", "29.00",
         "9.6667"},
        // The first row's price keeps the decimals that give the total back:
        // to 4 decimals these rows would add up to 10.219,99, 7.960,78,
        // 44.616,65 and 12.654,72.
        {"240 at 43,00 less 100,00", true, "240", "43", "43", "100", "", "0.97", "100.00", "10220.00", "42.58333"},
        {"120 at 67,35 less 1,5 %", false, "120", "67.35", "67.35", "1.5", "", "1.5", "121.23", "7960.77",
         "66.33975"},
        {"500 at 89,90 less 333,33", true, "500", "89.9", "89.9", "333.33", "", "0.74", "333.33", "44616.67",
         "89.23334"},
        {"997 at 13,13 less 3,33 %", false, "997", "13.13", "13.13", "3.33", "", "3.33", "435.92", "12654.69",
         "12.69277"},
        {"percentage of 100", false, "2", "110", "100", "100", "Só é possível conceder um desconto menor que 100%",
         "0", "0", "0", "100"},
        {"value equal to the sub-total", true, "2", "110", "100", "200",
         "Só é possível conceder um desconto menor que o valor do pedido", "0", "0", "0", "100"},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nome);
        QList<kv::LinhaCestaPedido> linhas{linhaPC(c.qtde, c.vltab, c.vlven)};
        // The sub-total is quantity times sale price, not table price: 2 × 100 = 200 in the first
        // case, so 10 % is 20.00 and a value of 20 shows as 10.00 %.
        const Decimal subtotal = kv::TotalizaCestas(linhas).subtotal;
        // Traced for "240 at 43,00 less 100,00": 10320 - 100 = 10220, 100 / 10320 shows as 0.97 %,
        // and 10220 / 240 = 42.583333 kept to five decimals, 42.58333 × 240 = 10219.9992, which
        // rounds back to 10220.00.
        const kv::DescontoPedidoCesta d = c.porValor ? kv::AplicaDescontoValorCesta(linhas, subtotal, DPC(c.desconto))
                                                     : kv::AplicaDescontoPercentualCesta(linhas, subtotal, DPC(c.desconto));
        EXPECT_EQ(d.recusa, QString::fromUtf8(c.recusa));
        EXPECT_EQ(d.percentual, DPC(c.percentual));
        EXPECT_EQ(d.vldesc, DPC(c.vldesc));
        EXPECT_EQ(d.vltotal, DPC(c.vltotal));
        EXPECT_EQ(linhas[0].vlven, DPC(c.vlvenLinha));
        // Refused cases leave the line at its sale price of 100 and every figure zero, so only
        // accepted ones are checked against the row; "three baskets" gives 9.6667 × 3 = 29.0001,
        // rounding to 29.00.
        if (d.recusa.isEmpty())
            EXPECT_EQ((linhas[0].vlven * linhas[0].qtde).round(2), d.vltotal);
    }
    QList<kv::LinhaCestaPedido> vazia;
    // An order with no lines and a zero sub-total gets a refusal message as its answer.
    EXPECT_EQ(kv::AplicaDescontoValorCesta(vazia, Decimal(), DPC("5")).recusa, "Não há nenhum valor a ser descontado");
}

TEST(PedidoCestaCalculo, EntryChecksInTheirOrder)
{
    // A fresh entry per case keeps one case's change from reaching the next; with these defaults
    // every check passes, so each case reaches only the check it breaks.
    auto entrada = [] {
        kv::EntradaCesta e;
        e.produto = 9001;
        e.embalagem = 4;
        e.valorProduto = DPC("100");
        e.valorVenda = DPC("100");
        e.quantidade = DPC("2");
        // Stock of 5 against a quantity of 2; the stock-lock cases raise the quantity to 6 to go
        // over it, and under kind C the entry is still refused, with the plain stock message.
        e.estoque = DPC("5");
        // The book's 5 % discount and 3 % increase bound the price of 100 between 95,00 and
        // 103,00, as the refusal prints; a descontoAplicado of -5 is a 5 % increase and is
        // refused, while -3 sits on the limit and passes.
        e.percDescLivro = DPC("5");
        e.percAumLivro = DPC("3");
        e.tipoOperacao = QStringLiteral("G");
        return e;
    };
    const struct Caso {
        const char *nome;
        std::function<void(kv::EntradaCesta &)> muda;
        // Lines already in the order: one basket of product 9001 packaging 4 lets only that same
        // basket in again, so packaging 7 is refused.
        QList<kv::LinhaCestaPedido> linhas;
        const char *recusa;
    } casos[] = {
        {"accepted", [](auto &) {}, {}, ""},
        {"no product", [](auto &e) { e.produto = 0; }, {}, "Informe o produto."},
        {"no packaging", [](auto &e) { e.embalagem = 0; }, {}, "Informe a embalagem de venda."},
        {"no price", [](auto &e) { e.valorProduto = Decimal(); }, {},
         "Este produto está sem valor para venda. Escolha outro produto."},
        {"neither value nor discount", [](auto &e) { e.vendaVazia = e.descontoVazio = true; }, {},
         "Informe o valor ou o desconto do produto."},
        {"increase above the book's", [](auto &e) { e.descontoAplicado = DPC("-5"); }, {},
         "Aumento não permitido.\r\nVl. Min. : 95,00\r\nVl. Max. : 103,00"},
        {"increase within the book's", [](auto &e) { e.descontoAplicado = DPC("-3"); }, {}, ""},
        {"stock lock", [](auto &e) { e.quantidade = DPC("6"); e.travaSemEstoque = true; }, {},
         "Essa quantidade é maior que a quantidade disponivel."},
        {"stock lock does not hold under kind C",
         [](auto &e) { e.quantidade = DPC("6"); e.travaSemEstoque = true; e.tipoOperacao = QStringLiteral("C"); }, {},
         "Estoque insuficiente!"},
        {"fraction", [](auto &e) { e.quantidadeTemVirgula = true; }, {},
         "O sistema está configurado para utilizar somente quantidades inteiras.\r\nNão é permitido inserir valores "
         "fracionados!\r\nSe você deseja trabalhar com quantidades fracionadas vá em: \r\nParâmetros -> Parâmetros, "
         "na aba Pedidos de venda e marque a opção \"usar quantidade fracionada.\" "},
        {"zero quantity", [](auto &e) { e.quantidade = Decimal(); }, {}, "A quantidade deve ser maior que zero!"},
        {"no stock", [](auto &e) { e.estoque = Decimal(); }, {}, "Este produto precisa ter estoque!"},
        {"cuts allow no stock", [](auto &e) { e.estoque = Decimal(); e.usaCortes = true; }, {}, ""},
        {"second basket", [](auto &e) { e.embalagem = 7; }, {linhaPC("1", "100", "100")},
         "O pedido cesta Básica pode possuir apenas uma cesta."},
        {"the same basket again", [](auto &) {}, {linhaPC("1", "100", "100")}, ""},
    };
    for (const Caso &c : casos) {
        kv::EntradaCesta e = entrada();
        c.muda(e);
        EXPECT_EQ(kv::RecusaEntradaCesta(e, c.linhas), QString::fromUtf8(c.recusa)) << c.nome;
    }
}

// Each test gets the database support of kv::test::BancoPedidoCesta, and prepares its data through
// tdb.
struct PedidoCestaBanco : ::testing::Test, kv::test::BancoPedidoCesta {
};

TEST_F(PedidoCestaBanco, PriceOfTheBasketFromTheCustomersBook)
{
    // This product and packaging have a price in the customer's book; changing only the last
    // argument from 4 to 5 finds none and gives std::nullopt.
    const auto p = kv::PrecoProdutoCesta(5, 77, 50, 2, 3, 9001, 4);
    ASSERT_TRUE(p.has_value());
    EXPECT_EQ(p->vltabArredondado, DPC("100"));
    EXPECT_EQ(p->vlvenArredondado, DPC("100"));
    EXPECT_EQ(p->percDesc, DPC("5"));
    EXPECT_EQ(p->percAum, DPC("3"));
    EXPECT_EQ(p->estoqueDisponivel, DPC("50"));
    EXPECT_EQ(p->appsigla, "CB");
    EXPECT_EQ(p->custoReal, DPC("70"));
    EXPECT_FALSE(kv::PrecoProdutoCesta(5, 77, 50, 2, 3, 9001, 5).has_value());
}

TEST_F(PedidoCestaBanco, CustomerTakenIntoTheHeader)
{
    // One open document of customer 51, due 10 days ago; the tolerance cases turn on those 10
    // days, 11 allowed days leaving the customer free and 5 leaving him pending.
    tdb.exec("insert into doc (doccod, docempparcod, docdevparcod, doctipo, docsta, docdvenc, docv, doctccod) values "
             "(1, 10, 51, 'CRC', 'AB', current_date - 10, 50, 3)");
    const struct Caso {
        const char *nome;
        int cliente;
        const char *preparo;
        kv::ClienteCesta::Situacao situacao;
        bool negociacao;
    } casos[] = {
        {"free", 50, "", kv::ClienteCesta::Livre, false},
        {"blocked", 50, "update cli set clibloq = 'S' where cliparcod = 50", kv::ClienteCesta::Bloqueado, false},
        {"overdue without automatic blocking", 51, "", kv::ClienteCesta::Livre, false},
        {"overdue with automatic blocking", 51, "update cli set clibloqauto = 'S' where cliparcod = 51",
         kv::ClienteCesta::Pendente, false},
        {"overdue within the tolerance", 51, "update conf set confdiasatraso = 11", kv::ClienteCesta::Livre, false},
        {"overdue, negotiation allowed", 51,
         "update conf set confdiasatraso = 5; update cli set clinegociacao = 'S' where cliparcod = 51",
         kv::ClienteCesta::Pendente, true},
    };
    // The updates are not undone between cases: the automatic blocking set for 51 stays on, so the
    // allowed days decide the last two cases, and customer 50 is still blocked after the loop.
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nome);
        if (*c.preparo)
            tdb.exec(c.preparo);
        const kv::ClienteCesta cli = kv::LeClienteCesta(c.cliente);
        EXPECT_EQ(cli.situacao, c.situacao);
        EXPECT_EQ(cli.negociacao, c.negociacao);
        // Only a pending customer carries the automatic blocking reason.
        if (c.situacao == kv::ClienteCesta::Pendente)
            EXPECT_EQ(cli.motivo, "Recepção de Pedido bloqueada automaticamente devido parcela em atraso. Verifique a "
                                  "movimentação do cliente.");
    }
    // The header's other fields are read even for customer 50, blocked by an earlier case.
    const kv::ClienteCesta cli = kv::LeClienteCesta(50);
    EXPECT_EQ(cli.cobranca, 3);
    EXPECT_EQ(cli.plano, 2);
    EXPECT_EQ(cli.limite, DPC("1000"));
    EXPECT_EQ(cli.disponivel, DPC("1000"));
}

TEST_F(PedidoCestaBanco, BoletoMinimumForThePlansInstalments)
{
    tdb.exec("update cli set clidespbol = 2.5 where cliparcod = 50");
    // Changing the first argument from 2 to 3 gives no warning, and so does a zero clidespbol.
    EXPECT_EQ(kv::AvisoMinimoBoletoCesta(2, 50, 2), "Valor mínimo para boleto: 07,50");
    EXPECT_EQ(kv::AvisoMinimoBoletoCesta(3, 50, 2), "");
    tdb.exec("update cli set clidespbol = 0 where cliparcod = 50");
    EXPECT_EQ(kv::AvisoMinimoBoletoCesta(2, 50, 2), "");
}

TEST_F(PedidoCestaBanco, CodeFieldsFollowTheRepresentativeAndTheCustomer)
{
    tdb.exec("insert into clirca (clircacliparcod, clircarcaparcod) values (51, 77)");
    // Runs the search with its pattern and joins the first column of every row with commas, so the
    // order of the rows is part of the expected text.
    auto lista = [](const QString &sql, const QString &padrao) {
        auto q = AbreConsulta(sql, padrao);
        QStringList l;
        for (q->First(); !q->Eof(); q->Next())
            l << q->Fields()[0]->AsString();
        return l.join(',');
    };
    // Ana's customers: 50 as main, 51 as alternative representative.
    EXPECT_EQ(lista(kv::SqlClienteCesta(77).busca, QStringLiteral("%")), "51,50");
    EXPECT_EQ(lista(kv::SqlClienteCesta(78).busca, QStringLiteral("%")), "51");
    // Customer 50 is not among representative 78's, so the look-up by code through his filter
    // finds nothing; with 0 the same look-up finds the customer.
    EXPECT_EQ(RetornaValor(kv::SqlClienteCesta(78).porCodigo, 50).toString(), "");
    EXPECT_EQ(RetornaValor(kv::SqlClienteCesta(0).porCodigo, 50).toString(), "MERCADO AZUL");
    EXPECT_EQ(lista(kv::SqlRCACesta(51).busca, QStringLiteral("%")), "77,78");
    // The row inserted at the top links 77 to customer 51 as alternative representative, which the
    // third value of the look-up row reports.
    EXPECT_EQ(RetornaValor(kv::SqlRCACesta(51).porCodigo, 77).toList().value(2).toString(), "ALTERNATIVO");
    // A typed quote is a value, not a statement.
    EXPECT_EQ(lista(kv::SqlClienteCesta(0).busca, QStringLiteral("%'%")), "");
    // A private person's filter keeps the operations that may sell to him.
    const QString cpf = QStringLiteral(" and eol_vende_cpf = 'S' ");
    EXPECT_EQ(lista(kv::SqlOperacaoCesta(false, QStringLiteral("G"), cpf).busca, QStringLiteral("%")), "213");
    EXPECT_EQ(lista(kv::SqlOperacaoCesta(false, QStringLiteral("G"), QString()).busca, QStringLiteral("%")), "213,214");
    EXPECT_EQ(lista(kv::SqlPlanoCesta(50).busca, QStringLiteral("%")), "2,1");
    EXPECT_EQ(lista(kv::SqlCobrancaCesta(50).busca, QStringLiteral("%")), "3,1");
    tdb.exec("insert into tbe (tbetccod, tbeempparcod, tbebolcod) values (2, 10, 1)");
    // The row added to tbe brings collection type 2 into customer 50's list.
    EXPECT_EQ(lista(kv::SqlCobrancaCesta(50).busca, QStringLiteral("%")), "3,2,1");
    EXPECT_EQ(kv::ClausulaProdutosRCACesta(77), "");
    tdb.exec("insert into rcapro (rcaprorcaparcod, rcaproprocod) values (77, 9001)");
    // With a row in rcapro the product search is limited by a join on the representative's code;
    // with none the clause is empty.
    EXPECT_EQ(kv::ClausulaProdutosRCACesta(77), "join rcapro on rcaproprocod = procod                and rcaprorcaparcod = 77");
}

} // namespace
