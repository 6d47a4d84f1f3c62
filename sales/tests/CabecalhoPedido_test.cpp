// The rules of an order header read from the database: the automatic block
// for financial pendencies, the collection type and price book a customer
// brings, the book's state against the delivery state, what an NF-e needs of
// the customer, the operations for private persons, the representative's
// product restriction, and the re-pricing of an item for another plan.

#include "platform/db/Exceptions.h"
#include "sales/orders/pv/CabecalhoPedido.h"
#include "sales/tests/ApoioPedidoVenda.h"
#include "tests/support/QtPrinters.h"

#include <functional>

#include <gtest/gtest.h>

namespace {

struct CabecalhoPedido : ::testing::Test, kv::test::BancoPedidoVenda {
    // A receivable of customer 51, due `dias` days ago, in collection type
    // `cobranca`.
    void titulo(int codigo, int dias, int cobranca = 2, const char *status = "LA", const char *tipo = "CRC",
                int avalista = 0)
    {
        // Company 10 issues the title against debtor 51 for 100, due current_date minus dias, so a
        // negative dias puts the due date ahead, as the returned-cheque cases do with -10.
        // Guarantor 0 is the plain case, and guarantor 7 is expected not to block.
        tdb.exec(QStringLiteral("insert into doc (doccod, docempparcod, docdevparcod, doctccod, docsta, doctipo, "
                                "docv, docdvenc, docavalistaparcod) values (%1, 10, 51, %2, '%3', '%4', 100, "
                                "current_date - %5, %6)")
                     .arg(codigo)
                     .arg(cobranca)
                     .arg(QString::fromLatin1(status), QString::fromLatin1(tipo))
                     .arg(dias)
                     .arg(avalista));
    }
};

// PendenciaFinanceiraCliente returns one of these two texts when it blocks and an empty QString
// when it does not.
const QString kAtraso = QStringLiteral("Recepção de Pedido bloqueada automaticamente devido parcela em atraso. "
                                       "Verifique a movimentação do cliente.");
const QString kCheque = QStringLiteral("Recepção de Pedido bloqueada automaticamente devido devolução de cheque. "
                                       "Verifique a movimentação do cliente.");

TEST_F(CabecalhoPedido, WhichTitlesBlockACustomerAutomatically)
{
    // Adds collection types 3 to 6. Type 6 has a null kind and still blocks as type 2 does, while
    // late titles in types 1, 3, 4 and 5 do not block.
    tdb.exec("insert into tc (tccod, tcdes, tctdoc, tctipo) values (3, 'CARTAO', 'CC', 'CARTAO_CREDITO'), "
             "(4, 'DEBITO', 'CD', 'CARTAO_DEBITO'), (5, 'OUTRO', 'OU', 'OUTRO'), (6, 'SEM TIPO', 'BO', null)");
    // A title 5 days late blocks and one 4 days late does not, which places the tolerance
    // DiasAtrasoEmpresa gives company 10 at that edge.
    const struct {
        const char *caso;
        std::function<void(CabecalhoPedido &)> titulos;
        QString texto;
    } casos[] = {
        {"overdue at the tolerance", [](CabecalhoPedido &t) { t.titulo(1, 5); }, kAtraso},
        {"overdue within the tolerance", [](CabecalhoPedido &t) { t.titulo(1, 4); }, {}},
        {"collection type without a kind", [](CabecalhoPedido &t) { t.titulo(1, 9, 6); }, kAtraso},
        {"with a guarantor", [](CabecalhoPedido &t) { t.titulo(1, 9, 2, "LA", "CRC", 7); }, {}},
        {"card, debit card, cash and other kinds",
         [](CabecalhoPedido &t) {
             t.titulo(1, 9, 3);
             t.titulo(2, 9, 4);
             t.titulo(3, 9, 1);
             t.titulo(4, 9, 5);
         },
         {}},
        {"written off, excluded, renegotiated",
         [](CabecalhoPedido &t) {
             // Only status LA blocks; BA, EX and RN do not, even 9 days late.
             t.titulo(1, 9, 2, "BA");
             t.titulo(2, 9, 2, "EX");
             t.titulo(3, 9, 2, "RN");
         },
         {}},
        {"another kind of title", [](CabecalhoPedido &t) { t.titulo(1, 9, 2, "LA", "CPG"); }, {}},
        {"returned cheque", [](CabecalhoPedido &t) { t.titulo(1, -10, 2, "DD"); }, kCheque},
        {"returned cheque wins over a delay",
         [](CabecalhoPedido &t) {
             // With a late title and a returned cheque both present, the cheque text comes back,
             // so the cheque check decides first.
             t.titulo(1, 9);
             // Status DD due 10 days ahead still blocks, so its due date does not matter.
             t.titulo(2, -10, 2, "DD");
         },
         kCheque},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.caso);
        // Clears the titles of the previous case so they cannot block this one.
        tdb.exec("delete from doc");
        c.titulos(*this);
        EXPECT_EQ(kv::PendenciaFinanceiraCliente(51, kv::DiasAtrasoEmpresa(10)), c.texto);
    }
}

TEST_F(CabecalhoPedido, TheCustomerBringsHisPlanCollectionTypeAndBook)
{
    // Customer 50 has plan 3; an unknown code such as 999 gives existe false instead of throwing.
    const kv::ClientePedido c = kv::LeClientePedido(50);
    EXPECT_TRUE(c.existe);
    EXPECT_EQ(c.plano, 3);
    EXPECT_EQ(c.planoDescricao, "A VISTA");
    // The first collection type is a cash one, which suits the cash plan.
    EXPECT_EQ(c.cobranca, 1);
    EXPECT_EQ(c.bairroEntrega, "CENTRO");
    EXPECT_FALSE(kv::LeClientePedido(999).existe);
    tdb.exec("update cli set cli_plano_pagamento = 4 where cliparcod = 50");
    EXPECT_EQ(kv::LeClientePedido(50).cobranca, 0);

    // The collection type whose term range holds the plan's average term.
    EXPECT_EQ(kv::CobrancaClientePlano(50, 3), 1);
    // Customer 52 gets 0 for plan 4 because none of its types holds that plan's average term.
    EXPECT_EQ(kv::CobrancaClientePlano(50, 4), 2);
    EXPECT_EQ(kv::CobrancaClientePlano(52, 4), 0);
    EXPECT_TRUE(kv::CobrancaServePrazo(50, 2, kv::Decimal(30)));
    EXPECT_FALSE(kv::CobrancaServePrazo(50, 1, kv::Decimal(30)));
    // Setting tccom to N makes type 2 fail the same term, so the flag is read besides the term
    // range.
    tdb.exec("update tc set tccom = 'N' where tccod = 2");
    EXPECT_FALSE(kv::CobrancaServePrazo(50, 2, kv::Decimal(30)));

    // The description joins code, dash and name. Company 20 has no book for customer 50, so the
    // call below throws with the checked message.
    EXPECT_EQ(kv::LivroPrecoCliente(50, 10), 1);
    EXPECT_EQ(kv::DescricaoLivroPreco(1), "1-TABELA SP");
    try {
        kv::LivroPrecoCliente(50, 20);
        ADD_FAILURE() << "a book for a company without one";
    } catch (const Exception &e) {
        EXPECT_EQ(e.message(), "Nenhum livro de preço definido para esse cliente e para essa empresa.");
    }
}

TEST_F(CabecalhoPedido, ABookOfAnotherStateThanTheDeliveryIsRefused)
{
    kv::VerificaUFLivroPreco(1, 50);
    try {
        // Customer 52 delivers in RJ against book 1 of SP; the message parts are separated by CR
        // LF.
        kv::VerificaUFLivroPreco(1, 52);
        ADD_FAILURE() << "a book of São Paulo for a delivery in Rio";
    } catch (const Exception &e) {
        EXPECT_EQ(e.message(), "UF Venda difere da UF Livro de Preço.\r\nUF Venda: RJ\r\nUF Livro: SP\r\n"
                               "Informar Livro de Preço correto no cadastro de cliente em dados gerenciais.");
    }
    // A customer without a delivery municipality has no sale state: the
    // refusal names what is missing, not the price book.
    tdb.exec("update cli set climuncodent = null where cliparcod = 52");
    try {
        kv::VerificaUFLivroPreco(1, 52);
        ADD_FAILURE() << "a customer without a delivery municipality";
    } catch (const Exception &e) {
        EXPECT_EQ(e.message(), "Cliente sem município de entrega.\r\nInformar o município de entrega no cadastro do "
                               "cliente.");
    }
}

TEST_F(CabecalhoPedido, WhatAnNFeNeedsOfTheCustomer)
{
    // An empty string accepts the customer. Each update keeps the earlier defects, so the message
    // shown tells which check wins: street over neighbourhood over document. A neighbourhood of
    // one space counts as missing.
    EXPECT_EQ(kv::RecusaClienteNFe(50), "");
    tdb.exec("update par set parcnpjcpf = '*' where parcod = 50");
    EXPECT_EQ(kv::RecusaClienteNFe(50), "Cliente não possui um CNPJ/CPF válido para NF-e.");
    tdb.exec("update cli set clibaient = ' ' where cliparcod = 50");
    EXPECT_EQ(kv::RecusaClienteNFe(50), "Cliente não possui Bairro de Entrega.");
    tdb.exec("update cli set cliruaent = null where cliparcod = 50");
    EXPECT_EQ(kv::RecusaClienteNFe(50), "Cliente não possui Endereço de Entrega.");
}

TEST_F(CabecalhoPedido, PrivatePersonsAndTheRepresentativesRestriction)
{
    // The result is an SQL fragment with a space at each end. An empty document gets it just as a
    // CPF does, punctuation is accepted, and a CNPJ gets no filter.
    const QString cpf = QStringLiteral(" and eol_vende_cpf = 'S' ");
    EXPECT_EQ(kv::FiltroOperacaoCPF(QString()), cpf);
    EXPECT_EQ(kv::FiltroOperacaoCPF(QStringLiteral("529.982.247-25")), cpf);
    EXPECT_EQ(kv::FiltroOperacaoCPF(QStringLiteral("11.444.777/0001-61")), "");

    // Without rcapro rows representative 7 is not restricted; after one row the result joins
    // rcapro, and its run of spaces must match exactly.
    EXPECT_EQ(kv::FiltroProdutosRCA(7), "");
    tdb.exec("insert into rcapro (rcaprorcaparcod, rcaproprocod) values (7, 1)");
    EXPECT_EQ(kv::FiltroProdutosRCA(7), "join rcapro on rcaproprocod = procod                and rcaprorcaparcod = 7");

    const kv::RepresentanteCliente r = kv::RepresentantePrincipalCliente(50);
    EXPECT_EQ(r.codigo, 7);
    EXPECT_EQ(r.nome, "JOSE VENDEDOR");
    tdb.exec("update par set parsit = 'I' where parcod = 7");
    EXPECT_EQ(kv::RepresentantePrincipalCliente(50).codigo, 0);
}

// No database: ValorVendaNovoPlano scales the sale value by new over old table value, so 9/10 × 12
// = 10.8 and 1/3 × 10 = 3.3333 after rounding to four places. An old table value of 0 returns the
// new table value itself.
TEST(CabecalhoPedidoPreco, AnItemKeepsItsRatioOfSaleToTableValue)
{
    using kv::Decimal;
    const struct {
        const char *tabela, *venda, *novaTabela, *novaVenda;
    } casos[] = {
        {"10", "9", "12", "10.8"},
        {"10", "10", "7.5", "7.5"},
        {"3", "1", "10", "3.3333"},  // rounded to four decimals
        {"8", "10", "4", "5"},        // above the table value too
        {"0", "5", "12", "12"},       // no ratio without a table value
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.tabela);
        EXPECT_EQ(kv::ValorVendaNovoPlano(Decimal::fromString(QString::fromLatin1(c.tabela)),
                                          Decimal::fromString(QString::fromLatin1(c.venda)),
                                          Decimal::fromString(QString::fromLatin1(c.novaTabela))),
                  Decimal::fromString(QString::fromLatin1(c.novaVenda)));
    }
}

TEST_F(CabecalhoPedido, SpecialDiscountPromotionsFollowThePlan)
{
    tdb.exec("insert into promocao (promcod, promdes, promdtini, promdtfim, promplpgcod, promtccod) values "
             "(1, ' (DESCONTO ESPECIAL) ', '2026-03-02 08:00', '2026-03-02 18:00', 3, 1), "
             "(2, '(DESCONTO ESPECIAL)', '2026-03-02', '2026-03-03', 3, 1), "
             "(3, 'QUEIMA', '2026-03-02', '2026-03-02', 3, 1), "
             "(4, '(DESCONTO ESPECIAL)', '2026-03-02', '2026-03-02', 3, 1)");
    // Only promotion 1 moves to plan 4 and type 2. Promotion 2 spans two days, 3 lacks the
    // special-discount description and 4 is not listed, while 1 matches despite the spaces around
    // its description.
    kv::AtualizaPromocoesEspeciais({1, 2, 3}, 4, 2);
    EXPECT_EQ(noBanco("select string_agg(promcod || ':' || promplpgcod || '/' || promtccod, ' ' order by promcod) "
                      "from promocao"),
              "1:4/2 2:3/1 3:3/1 4:3/1");
}

} // namespace
