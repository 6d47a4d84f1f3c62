// Item entry of the retail and approval order screens without their window:
// the checks in their order, the stock shown when a product is loaded,
// prices and discounts, writing items into the cached order and the
// order's totals, an item already in the order, the product lookup within
// the order's price book.

#include "core/CamposCodigo.h"
#include "core/tests/ApoioBusca.h"
#include "platform/db/TField.h"
#include "platform/ui/ModalScript.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/StdCtrls.h"
#include "sales/orders/ItemPedidoVarejo.h"
#include "sales/tests/ApoioVendaVarejo.h"
#include "tests/support/QtPrinters.h"

#include <gtest/gtest.h>

namespace {

using kv::test::dv;

// Fixture for the item-entry tests; it runs on the database of the BancoVendaVarejo base and keeps
// the two lists that every context built by contexto points at, so contexts within one test share
// them.
struct ItemPedidoVarejo : ::testing::Test, kv::test::BancoVendaVarejo {
    TListaReserva reservas;
    TListaDisponivel disponiveis;

    // Builds the order context each case starts from: customer 50, plan 2, book 5, representative
    // 60, employee 101, a 7 % category discount, operation G/VE, status AA, with channel TL for
    // the approval screen and BL for retail; tests change single fields of the copy afterwards.
    kv::ContextoItemPV contexto(bool aprovacao = false)
    {
        kv::ContextoItemPV c;
        c.aprovacao = aprovacao;
        c.canal = aprovacao ? QStringLiteral("TL") : QStringLiteral("BL");
        c.cliente = 50;
        c.plano = 2;
        c.livro = 5;
        c.representante = 60;
        c.funcionario = 101;
        c.descontoCategoriaRCAPedido = dv("7");
        c.tipoOperacao = QStringLiteral("G");
        c.tipoOperacaoCodigo = QStringLiteral("VE");
        c.statusPedido = QStringLiteral("AA");
        // The context holds the fixture's lists by address, so it must not outlive the fixture.
        c.reservas = &reservas;
        c.disponiveis = &disponiveis;
        return c;
    }
    // An entry of two boxes of rice at the list price, ready to be written.
    static kv::TextosItemPV entrada(bool aprovacao = false)
    {
        kv::TextosItemPV e;
        e.EditCodPro = QStringLiteral("1");
        e.EditEmb = QStringLiteral("101");
        e.EditProDes = QStringLiteral("ARROZ TIO CX 12");
        // Approval writes the list price with two decimals and retail with four, which is how
        // CarregaProdutoPV fills EditValor in LoadingPricesANewItemFromTheBook.
        e.EditValor = aprovacao ? QStringLiteral("33,00") : QStringLiteral("33,0000");
        // Sold price equal to the list price, so the 0,00 discount agrees with the prices.
        e.EditVunvend = e.EditValor;
        e.EditDesconto = QStringLiteral("0,00");
        e.EditQtde = QStringLiteral("2");
        // 20 boxes shown; the stock-lock cases compare the typed quantity with this text, so 21 is
        // one box over and 20 is exactly all of it.
        e.EditEstoque = QStringLiteral("20");
        return e;
    }
    // What a loading leaves: the product, its packaging and the stock free.
    kv::TextosItemPV carrega(kv::EstadoItemPV &s, const kv::ContextoItemPV &c, int produto = 1, int embalagem = 101)
    {
        // Only the code and the packaging are set, and CarregaProdutoPV fills the rest of the
        // entry and the state s; the tests then pass that same s to GravaItemPV.
        kv::TextosItemPV e;
        e.EditCodPro = QString::number(produto);
        e.EditEmb = QString::number(embalagem);
        kv::CarregaProdutoPV(e, s, c);
        return e;
    }
};

// Gives the text of the last box shown from its second line on, or an empty string when no box was
// shown, so accepted cases compare against an empty message.
QString textoMensagem(const kv::ModalScript &script)
{
    return script.shown().empty() ? QString() : script.last().text.section(u'\n', 1);
}

// Each case starts from the accepted entry, changes one or two fields of the entry or the context,
// then checks acceptance, the message, the box flags and the field given focus.
TEST_F(ItemPedidoVarejo, ChecksRefuseInTheirOrderWithTheirMessages)
{
    const QString fracionada = QStringLiteral(
        "O sistema está configurado para utilizar somente quantidades inteiras.\r\nNão é permitido inserir valores "
        "fracionados!\r\nSe você deseja trabalhar com quantidades fracionadas vá em: \r\nParâmetros -> Parâmetros, na "
        "aba Pedidos de venda e marque a opção \"usar quantidade fracionada.\" ");
    using F = kv::FocoItemPV;
    // tipo is compared with the flags of the box shown, and only when a message is expected; foco
    // is the field the check points the user to, Nenhum when it accepts.
    const struct Caso {
        const char *nome;
        bool aprovacao;
        std::function<void(kv::TextosItemPV &, kv::ContextoItemPV &)> prepara;
        QString mensagem;  // empty: accepted
        int tipo;
        F foco;
    } casos[] = {
        {"no product", false, [](auto &e, auto &) { e.EditCodPro.clear(); }, "Informe o produto.", 4, F::Produto},
        {"no packaging", false, [](auto &e, auto &) { e.EditEmb.clear(); }, "Informe a embalagem de venda.", 4,
         F::Nenhum},
        {"list price 0", false, [](auto &e, auto &) { e.EditValor = "0,0000"; },
         "Este produto está sem valor para venda. Escolha outro produto.", 4, F::Produto},
        {"list price 0 (approval)", true, [](auto &e, auto &) { e.EditValor = "0,00"; },
         "Este produto está sem valor para venda. Escolha outro produto.", 4, F::Produto},
        {"neither price nor discount", false,
         [](auto &e, auto &) {
             e.EditVunvend.clear();
             e.EditDesconto.clear();
         },
         "Informe o valor ou o desconto do produto.", 4, F::Vendido},
        // The limit is the largest of the book's 3 % and the category's 7 %.
        {"discount above the limit", false, [](auto &e, auto &) { e.EditDesconto = "7,01"; },
         "Desconto não permitido.", 4, F::Desconto},
        {"discount at the limit", false, [](auto &e, auto &) { e.EditDesconto = "7,00"; }, "", 0, F::Nenhum},
        {"discount above the limit (approval)", true, [](auto &e, auto &) { e.EditDesconto = "7,01"; },
         "Desconto não permitido.", 4, F::Desconto},
        // A price above the list is never held against the limit.
        {"negative discount", false, [](auto &e, auto &) { e.EditDesconto = "-25,00"; }, "", 0, F::Nenhum},
        {"negative discount (approval)", true, [](auto &e, auto &) { e.EditDesconto = "-25,00"; }, "", 0,
         F::Nenhum},
        {"a promotion is never refused (approval)", true,
         [](auto &e, auto &) {
             e.EditPromocao = "4";
             e.EditDesconto = "50,00";
         },
         "", 0, F::Nenhum},
        {"a promotion does not exempt the retail screen", false,
         [](auto &e, auto &) {
             e.EditPromocao = "4";
             e.EditDesconto = "50,00";
         },
         "Desconto não permitido.", 4, F::Desconto},
        {"the customer's own discount raises the limit", false,
         [](auto &e, auto &c) {
             // 9 % passes only because the customer's own 9 % now sets the limit; with the
             // category's 7 % alone, 7,01 is already refused.
             e.EditDesconto = "9,00";
             c.clienteUsaDescontoPedido = true;
             c.descontoPedidoCliente = dv("9");
         },
         "", 0, F::Nenhum},
        {"quantity 0", false, [](auto &e, auto &) { e.EditQtde = "0"; },
         "Informe a quantidade deve ser maior que zero!", 8, F::Quantidade},
        {"quantity empty (approval)", true, [](auto &e, auto &) { e.EditQtde.clear(); },
         "A quantidade deve ser maior que zero!", 8, F::Quantidade},
        {"quantity not a number", false, [](auto &e, auto &) { e.EditQtde = "1,2,3"; },
         "Valor inválido para o campo \"Quantidade\".", 4, F::Quantidade},
        {"fraction with whole quantities", false, [](auto &e, auto &) { e.EditQtde = "2,5"; }, fracionada, 4,
         F::Quantidade},
        {"fraction allowed", false,
         [](auto &e, auto &c) {
             e.EditQtde = "2,5";
             c.quantidadeFracionada = true;
         },
         "", 0, F::Nenhum},
        {"fraction in the approval screen", true, [](auto &e, auto &) { e.EditQtde = "2,5"; }, "", 0, F::Nenhum},
        {"more than the stock shown, stock locked", false,
         [](auto &e, auto &c) {
             // One box above the 20 in EditEstoque; the case after it shows that 20 passes under
             // the same lock, so only a quantity above the stock shown is refused.
             e.EditQtde = "21";
             c.travaSemEstoque = true;
         },
         "Estoque insuficiente!", 8, F::Quantidade},
        {"all the stock shown, stock locked", false,
         [](auto &e, auto &c) {
             e.EditQtde = "20";
             c.travaSemEstoque = true;
         },
         "", 0, F::Nenhum},
        {"more than the stock shown, not locked", false, [](auto &e, auto &) { e.EditQtde = "21"; }, "", 0,
         F::Nenhum},
        {"no commission rate for the product's category", false,
         [](auto &e, auto &) {
             // Product 4 in packaging 401, whose category has no commission rate for this
             // representative, as the expected message says.
             e.EditCodPro = "4";
             e.EditEmb = "401";
         },
         "Este produto não pode ser vendido enquanto não se configurar a comissão para a categoria deste R.C.A. e "
         "deste produto!",
         8, F::Produto},
        {"no commission rate for the representative's category (approval)", true,
         [](auto &, auto &c) { c.representante = 62; },
         "Este produto não pode ser vendido enquanto não se configurar a comissão para a categoria deste R.C.A. e "
         "deste produto!",
         8, F::Produto},
        {"no tax codes", false,
         [](auto &e, auto &) {
             // Product 5 in packaging 501, which has no tax codes, so the check refuses it with
             // its focus on the product.
             e.EditCodPro = "5";
             e.EditEmb = "501";
         },
         "Este produto não pode ser vendido enquanto não se configurar sua TRIBUTAÇÃO!", 8, F::Produto},
        {"a basket number", false, [](auto &e, auto &) { e.EditCesta = "3"; }, "Esta cesta não está lançada!", 8,
         F::Cesta},
        {"basket 0", false, [](auto &e, auto &) { e.EditCesta = "0"; }, "", 0, F::Nenhum},
    };
    for (const Caso &caso : casos) {
        // Fresh entry and context for every case, so a change made by one case never reaches the
        // next.
        kv::TextosItemPV e = entrada(caso.aprovacao);
        kv::ContextoItemPV c = contexto(caso.aprovacao);
        caso.prepara(e, c);
        // The script answers the box a check may raise with &OK and records what was shown, which
        // textoMensagem and the flags check then read.
        kv::ModalScript script;
        script.press(QStringLiteral("&OK"));
        // Focus starts at Nenhum, so an accepting check that sets no field still matches the
        // expected Nenhum.
        kv::FocoItemPV foco = F::Nenhum;
        const bool aceito = kv::ValidaItemPV(e, c, &foco);
        // A check accepts exactly when the case expects no message.
        EXPECT_EQ(aceito, caso.mensagem.isEmpty()) << caso.nome;
        // The message box shows the lines apart.
        EXPECT_EQ(textoMensagem(script), QString(caso.mensagem).replace(QStringLiteral("\r\n"), QStringLiteral("\n")))
            << caso.nome;
        // script.last() needs a box to have been shown, so the flags are only compared when a
        // message is expected.
        if (!caso.mensagem.isEmpty())
            EXPECT_EQ(script.last().flags, caso.tipo) << caso.nome;
        EXPECT_EQ(int(foco), int(caso.foco)) << caso.nome;
    }
}

TEST_F(ItemPedidoVarejo, EmptyDiscountAndQuantityAreWrittenBackAsZero)
{
    // Blank discount and quantity: the check refuses the zero quantity, but before that it writes
    // a "0" into each blank field.
    kv::TextosItemPV e = entrada();
    e.EditDesconto.clear();
    e.EditQtde.clear();
    kv::ContextoItemPV c = contexto();
    kv::ModalScript script;
    script.press(QStringLiteral("&OK"));
    // A null focus pointer: the check refuses without reporting which field to focus.
    EXPECT_FALSE(kv::ValidaItemPV(e, c, nullptr));
    EXPECT_EQ(e.EditDesconto, "0");
    EXPECT_EQ(e.EditQtde, "0");
}

TEST_F(ItemPedidoVarejo, StockShownWhenAProductIsLoaded)
{
    // estoque lists "column = value" pairs for the product's stock row, trava is the stock lock,
    // primeiraSituacao feeds situacaoAprovada, tipo is the operation kind, mostrado is the
    // expected EditEstoque and carregado the expected return of the loading.
    const struct Caso {
        const char *nome;
        const char *estoque;  // est update
        bool aprovacao, trava, primeiraSituacao;
        const char *tipo;
        QString mostrado, mensagem;
        int tipoMensagem;
        bool carregado;
    } casos[] = {
        // 5 units make no box of a box sold whole: nothing a save would
        // serve of it is shown, and said.
        {"less than half a box", "estqtde = 5", false, false, true, "G", "0", "Não existe estoque deste produto.", 4,
         true},
        {"stock enough", "estqtde = 240", false, false, true, "G", "20", "", 0, true},
        {"no stock", "estqtde = 0", false, false, true, "G", "0", "Não existe estoque deste produto.", 4, true},
        {"no stock, stock locked", "estqtde = 0", false, true, true, "G", "", "Não existe estoque deste produto.", 4,
         false},
        {"reserved away", "estqtde = 24, estqtderes = 24", false, true, true, "G", "",
         "Não existe estoque deste produto.", 4, false},
        {"kind C", "estqtde = 0", false, true, true, "C", "0", "", 0, true},
        {"pending situation", "estqtde = 0", false, true, false, "G", "0", "", 0, true},
        {"approval, the lock read from the company", "estqtde = 0", true, true, true, "G", "",
         "Não existe estoque deste produto.", 4, false},
        {"approval, not locked", "estqtde = 0", true, false, true, "G", "0", "Não existe estoque deste produto.", 4,
         true},
    };
    for (const Caso &caso : casos) {
        // The reserved quantity goes back to 0 first, so a reservation set by an earlier case does
        // not carry over.
        tdb.exec("select teste_estoque(estempparcod, estprocod, 'estqtderes', 0) from est where estprocod = 1");
        // Each figure of the case brought about by what explains it.
        for (const QString &figura : QString::fromLatin1(caso.estoque).split(QStringLiteral(", ")))
            tdb.exec(QStringLiteral("select teste_estoque(estempparcod, estprocod, '%1', %2) from est where estprocod = 1")
                         .arg(figura.section(QStringLiteral(" = "), 0, 0), figura.section(QStringLiteral(" = "), 1)));
        // For approval the lock is read from the company configuration; for retail it comes from
        // the context below, so each case sets the lock through the source its screen uses.
        configura(caso.trava && caso.aprovacao ? "conftravaprodutosemestoque = 'S'"
                                               : "conftravaprodutosemestoque = 'N'");
        kv::ContextoItemPV c = contexto(caso.aprovacao);
        c.travaSemEstoque = caso.trava && !caso.aprovacao;
        // With situacaoAprovada false (the pending case) the product loads silently at 0 even
        // under the lock.
        c.situacaoAprovada = caso.primeiraSituacao;
        c.tipoOperacao = QString::fromLatin1(caso.tipo);
        kv::EstadoItemPV s;
        // A new item, so the loading prices it from the book and shows its stock.
        s.novoItem = true;
        kv::TextosItemPV e;
        e.EditCodPro = QStringLiteral("1");
        e.EditEmb = QStringLiteral("101");
        e.EditProDes = QStringLiteral("ARROZ TIO CX 12");
        kv::ModalScript script;
        script.press(QStringLiteral("&OK"));
        // false means the product was refused and the entry cleared, as checked below.
        EXPECT_EQ(kv::CarregaProdutoPV(e, s, c), caso.carregado) << caso.nome;
        EXPECT_EQ(e.EditEstoque, caso.mostrado) << caso.nome;
        EXPECT_EQ(textoMensagem(script), caso.mensagem) << caso.nome;
        if (!caso.mensagem.isEmpty())
            EXPECT_EQ(script.last().flags, caso.tipoMensagem) << caso.nome;
        if (!caso.carregado) {
            // The entry is cleared but for the description.
            EXPECT_EQ(e.EditCodPro + e.EditEmb + e.EditValor + e.EditVunvend + e.EditQtde, "") << caso.nome;
            EXPECT_EQ(e.EditProDes, "ARROZ TIO CX 12") << caso.nome;
        } else {
            // A product that loads always gets a list price in the entry.
            EXPECT_FALSE(e.EditValor.isEmpty()) << caso.nome;
        }
    }
}

TEST_F(ItemPedidoVarejo, APartBoxShowsWhatTheSaveWouldServe)
{
    // 5 units free, the box of 12 sold in fractions and the units whole:
    // the save would serve a quarter box (3 units), and that is the stock
    // the entry shows, not 0,4166 box (4,9992 units, a fraction of a unit
    // left behind).
    configura("conf_usa_qtde_frac = 'S'");
    // 5 units free and none reserved for product 1, and the rows of packaging 101, matched by
    // uvecod or uvessegcod, open to fractional sale.
    tdb.exec("select teste_estoque(estempparcod, estprocod, 'estqtde', 5), teste_estoque(estempparcod, estprocod, "
             "'estqtderes', 0) from est where estprocod = 1;"
             "update uve set uvepermitirvendafracionada = 'S' where uvecod = 101 or uvessegcod = 101");
    // Both screens must give the same figure.
    for (const bool aprovacao : {false, true}) {
        SCOPED_TRACE(aprovacao ? "approval" : "retail");
        kv::ContextoItemPV c = contexto(aprovacao);
        kv::EstadoItemPV s;
        s.novoItem = true;
        kv::TextosItemPV e;
        e.EditCodPro = QStringLiteral("1");
        e.EditEmb = QStringLiteral("101");
        kv::ModalScript script;
        script.press(QStringLiteral("&OK"));
        EXPECT_TRUE(kv::CarregaProdutoPV(e, s, c));
        // The entry writes the quarter box with a decimal comma, and the state's disponivel keeps
        // it as a plain number with a dot; both are 0,25 of a box of 12, that is 3 units.
        EXPECT_EQ(e.EditEstoque, "0,25");
        EXPECT_EQ(s.disponivel.toString(), "0.25");
    }
}

TEST_F(ItemPedidoVarejo, LoadingPricesANewItemFromTheBook)
{
    {
        // Retail: the plan's column 2 with four decimals, the sub-unit
        // value of a box of 12, the book's limits.
        kv::EstadoItemPV s;
        s.novoItem = true;
        // Loaded through carrega with the plain retail context: product 1, packaging 101, book 5.
        const kv::TextosItemPV e = carrega(s, contexto());
        EXPECT_EQ(e.EditValor, "33,0000");
        EXPECT_EQ(e.EditVunvend, "33,0000");
        EXPECT_EQ(e.EditDesconto, "0,00");
        EXPECT_EQ(e.EditQtde, "1");
        // EditDesc shows the book's 3 %, the same figure the discount-limit cases set against the
        // category's 7 %.
        EXPECT_EQ(e.EditDesc + "|" + e.Editaum, "3,0000|2,0000");
        // The sub-unit value is 33 / 12 = 2,75, the same in both fields.
        EXPECT_EQ(e.EditVUn + "|" + e.Edit_Vl_Unidade_div, "2,7500|2,7500");
        EXPECT_EQ(e.EditEstoque, "20");
        EXPECT_TRUE(e.precoEditavel);
        // The multiplier and unit stay in the state, and GravaItemPV later writes them as
        // pviuvemult 12 and pviuveun CX.
        EXPECT_EQ(s.uvemult, dv("12"));
        EXPECT_EQ(s.uveun, "CX");
    }
    {
        // The customer's own 5 % suggested on a new item.
        kv::ContextoItemPV c = contexto();
        // The three fields together make the loading offer the customer's 5 %: 33 × 0,95 = 31,35.
        c.sugereDesconto = true;
        c.clienteUsaDescontoPedido = true;
        c.descontoPedidoCliente = dv("5");
        kv::EstadoItemPV s;
        s.novoItem = true;
        const kv::TextosItemPV e = carrega(s, c);
        EXPECT_EQ(e.EditVunvend, "31,3500");
        EXPECT_EQ(e.EditDesconto, "5,00");
    }
    {
        // An item being changed keeps the prices it has (retail).
        kv::EstadoItemPV s;
        kv::TextosItemPV e;
        e.EditCodPro = QStringLiteral("1");
        e.EditEmb = QStringLiteral("101");
        e.EditValor = QStringLiteral("30,0000");
        e.EditVunvend = QStringLiteral("29,5");
        e.EditQtde = QStringLiteral("4");
        kv::CarregaProdutoPV(e, s, contexto());
        EXPECT_EQ(e.EditValor + "|" + e.EditVunvend + "|" + e.EditQtde, "30,0000|29,5|4");
    }
    {
        // Approval: two decimals, the book's price as list price when a
        // promotion prices the product; a promotional price cannot be
        // changed.
        tdb.exec("insert into promocao (promcod, promdes, promsta, promdtini, promdtfim, promtipo, promtipovalor, "
                 "promrcaparcod) values (4, 'FEIJAO EM OFERTA', 'A', current_date, current_date, 'P', 'F', 60)");
        // Product 2 in packaging 201 is offered at 11,50 against its book price of 12,00.
        tdb.exec("insert into promocaoi (promipromcod, promiprocod, promiuvecod, promivalor) values "
                 "(4, 2, 201, 11.5)");
        kv::EstadoItemPV s;
        const kv::TextosItemPV e = carrega(s, contexto(true), 2, 201);
        EXPECT_EQ(e.EditValor, "12,00");
        EXPECT_EQ(e.EditVunvend, "11,50");
        // (12,00 − 11,50) / 12,00 = 4,1666 %, written to two decimals as 4,17.
        EXPECT_EQ(e.EditDesconto, "4,17");
        EXPECT_EQ(e.EditPromocao, "4");
        EXPECT_FALSE(e.precoEditavel);
    }
    {
        // A product without price loads with no discount instead of a
        // division by zero; the checks refuse it afterwards.
        kv::EstadoItemPV s;
        s.novoItem = true;
        // Product 3 in packaging 301 has a list price of 0, so the discount is left at 0,00
        // instead of being divided out.
        const kv::TextosItemPV e = carrega(s, contexto(), 3, 301);
        EXPECT_EQ(e.EditValor + "|" + e.EditDesconto, "0,0000|0,00");
    }
}

TEST_F(ItemPedidoVarejo, PriceAndDiscountFollowEachOther)
{
    kv::EstadoItemPV s;
    // A divisor of 12 gives the sub-unit value: 1234,5 / 12 = 102,875.
    s.uvediv = dv("12");
    kv::TextosItemPV e;
    e.EditCodPro = QStringLiteral("1");
    e.EditValor = QStringLiteral("1234,5");
    e.EditDesconto = QStringLiteral("0");
    // Retail, while typing: a price with thousands separator and four
    // decimals reads back as the same number.
    kv::RecalculaPrecoDescontoPV(e, s, true);
    // The typed "1234,5" comes back with a thousands dot and four decimals.
    EXPECT_EQ(e.EditVunvend, "1.234,5000");
    // With false the discount is worked out: a sold price equal to the list price gives 0,0000.
    kv::RecalculaPrecoDescontoPV(e, s, false);
    EXPECT_EQ(e.EditDesconto, "0,0000");
    EXPECT_EQ(e.EditVUn, "102,8750");
    // Leaving the fields.
    e.EditDesconto = QStringLiteral("10");
    // 10 % off 1234,5 gives 1111,05.
    kv::SaiDescontoItemPV(e, s, false);
    EXPECT_EQ(e.EditVunvend, "1111,0500");
    // 1296,225 is 1234,5 × 1,05, so the discount comes out as −5.
    e.EditVunvend = QStringLiteral("1.296,225");
    kv::SaiValorVendaPV(e, s, false);
    EXPECT_EQ(e.EditDesconto, "-5,0000");  // an increase
    e.EditVunvend.clear();
    // An empty sold price reads as 0, and the discount becomes the whole 100 %; this call writes
    // the discount and the sub-unit value with two decimals, where the false calls above wrote
    // four.
    kv::SaiValorVendaPV(e, s, true);
    EXPECT_EQ(e.EditVunvend + "|" + e.EditDesconto + "|" + e.EditVUn, "0|100,00|0,00");
    // Without a list price nothing is recomputed.
    e.EditValor = QStringLiteral("0");
    e.EditDesconto = QStringLiteral("3");
    kv::SaiDescontoItemPV(e, s, false);
    EXPECT_EQ(e.EditVunvend, "0");
}

TEST_F(ItemPedidoVarejo, WritingItemsKeepsCountWeightAndTotals)
{
    // A new cached order for customer 50, whose QueryPV and QueryPVI receive the items.
    kv::test::PedidoEmCache pv(db);
    pv.novo(50);
    kv::ContextoItemPV c = contexto();
    kv::EstadoItemPV s;
    s.novoItem = true;
    kv::TextosItemPV e = carrega(s, c);
    // 31,35 against a list price of 33 is 1,65 off per box, that is 5 %.
    e.EditVunvend = QStringLiteral("31,35");
    kv::RecalculaPrecoDescontoPV(e, s, false);
    EXPECT_EQ(e.EditDesconto, "5,0000");
    e.EditQtde = QStringLiteral("2");
    e.EditProDes = QStringLiteral("ARROZ TIO CX 12");
    kv::GravaItemPV(&pv.QueryPV, &pv.QueryPVI, e, s, c);
    // Writing the item clears the entry for the next one.
    EXPECT_EQ(e.EditCodPro + e.EditValor + e.EditEstoque, "");  // cleared

    // The state is reset so the second item does not inherit the rice's packaging figures.
    s = kv::EstadoItemPV();
    s.novoItem = true;
    // Three of product 2 in packaging 201, at its list price of 13 per the totals below.
    e = carrega(s, c, 2, 201);
    e.EditQtde = QStringLiteral("3");
    kv::GravaItemPV(&pv.QueryPV, &pv.QueryPVI, e, s, c);

    EXPECT_EQ(pv.valor("pvqtdetitens"), dv("2"));
    EXPECT_EQ(pv.valor("pvpesob"), dv("43.6"));  // 2 x 6.5 + 3 x 10.2
    ASSERT_TRUE(pv.QueryPVI.Locate(QStringLiteral("pviprocod"), 1));
    const QString linha = QStringList{[&] {
                                          QStringList l;
                                          for (const char *col :
                                               {"pviuvessegcod", "pviqtde", "pviqtdeate", "pvivv", "pvivvate",
                                                "pvi_val_vendido", "pvivt", "pvivtate", "pvivdesc", "pvipercdesc",
                                                "pvipesob", "pvivunit", "pviuveun", "pviuvemult", "pviproref",
                                                "pviprodes", "pvifunparcod", "pvi_ca", "pvi_cesta_id", "pvipopcod",
                                                "pvivcre", "pvivcfi", "pvivcme", "pvivcmf", "pvivccb"})
                                              l << pv.QueryPVI.FieldByName(QString::fromLatin1(col))->AsString();
                                          return l.join(u'|');
                                      }()}
                              .join(QString());
    // Two boxes: 2 × 33 = 66 at list and 2 × 31,35 = 62,7 sold, 1,65 off per box (5 %), weight 2 ×
    // 6,5 = 13, sub-unit 31,35 / 12 = 2,6125.
    EXPECT_EQ(linha, "101|2|2|33|31,35|31,35|66|62,7|1,65|5|13|2,6125|CX|12|R1|ARROZ TIO CX 12|101|BL|0|0|"
                     "1,23|1,24|1,24|2|2,5");

    const kv::TotaisItensPV t = kv::TotalizaPedidoPV(&pv.QueryPV, &pv.QueryPVI);
    EXPECT_EQ(t.Edit11, "105,00");  // 66 + 39
    EXPECT_EQ(t.Edit10, "3,14");    // 3.30 of 105
    // The sold total is 62,7 + 39 = 101,7 and the discount total 2 × 1,65 = 3,3.
    EXPECT_EQ(pv.valor("pvvt"), dv("101.7"));
    EXPECT_EQ(pv.valor("pvdesc"), dv("3.3"));

    // The same product and packaging again replaces its row.
    s = kv::EstadoItemPV();
    e = entrada();
    e.EditQtde = QStringLiteral("1");
    // The state is filled by hand instead of by a loading: only weight and multiplier, enough for
    // the count and weight to be kept.
    s.uvepesob = dv("6.5");
    s.uvemult = dv("12");
    kv::GravaItemPV(&pv.QueryPV, &pv.QueryPVI, e, s, c);
    // Still two rows and two items; the weight is 6,5 for one box of rice plus 3 × 10,2 = 30,6 for
    // the beans, 37,1.
    EXPECT_EQ(pv.QueryPVI.RecordCount(), 2);
    EXPECT_EQ(pv.valor("pvqtdetitens"), dv("2"));
    EXPECT_EQ(pv.valor("pvpesob"), dv("37.1"));
}

TEST_F(ItemPedidoVarejo, ApprovalWritesFewerColumnsAndKeepsTheTotalPerItem)
{
    kv::test::PedidoEmCache pv(db);
    pv.novo(50);
    kv::ContextoItemPV c = contexto(true);
    kv::EstadoItemPV s;
    // No novoItem here, yet approval prices come from the book anyway: 33 per box.
    kv::TextosItemPV e = carrega(s, c);
    e.EditQtde = QStringLiteral("2,5");
    kv::GravaItemPV(&pv.QueryPV, &pv.QueryPVI, e, s, c);
    // 2,5 × 33 = 82,5, and the weight 2,5 × 6,5 = 16,25 is kept in the state, not in the order
    // row.
    EXPECT_EQ(pv.valor("pvvt"), dv("82.5"));
    EXPECT_EQ(s.pesoPedido, dv("16.25"));
    EXPECT_EQ(pv.valor("pvqtdetitens"), dv("1"));
    EXPECT_EQ(pv.QueryPVI.FieldByName(QStringLiteral("pviqtde"))->AsString(), "2,5");
    // The approval screen leaves these four columns of the row null.
    for (const char *col : {"pviprodes", "pvipesob", "pvi_ca", "pvivt"})
        EXPECT_TRUE(pv.QueryPVI.FieldByName(QString::fromLatin1(col))->IsNull()) << col;

    // Changing the quantity moves the total and the weight by the difference.
    e = carrega(s, c);
    e.EditQtde = QStringLiteral("1");
    kv::GravaItemPV(&pv.QueryPV, &pv.QueryPVI, e, s, c);
    // The row is replaced rather than added: 1 × 33 = 33, the weight falls to 6,5, and the order
    // still counts one item.
    EXPECT_EQ(pv.valor("pvvt"), dv("33"));
    EXPECT_EQ(s.pesoPedido, dv("6.5"));
    EXPECT_EQ(pv.valor("pvqtdetitens"), dv("1"));
}

TEST_F(ItemPedidoVarejo, AnItemAlreadyInTheOrder)
{
    kv::test::PedidoEmCache pv(db);
    pv.novo(50);
    kv::ContextoItemPV c = contexto();
    // Rice twice at 31,35, and beans three times at their list price.
    for (const auto &[produto, emb, qtde] : {std::tuple{1, 101, "2"}, std::tuple{2, 201, "3"}}) {
        kv::EstadoItemPV s;
        s.novoItem = true;
        kv::TextosItemPV e = carrega(s, c, produto, emb);
        e.EditQtde = QString::fromLatin1(qtde);
        if (produto == 1)
            e.EditVunvend = QStringLiteral("31,35");
        kv::GravaItemPV(&pv.QueryPV, &pv.QueryPVI, e, s, c);
    }
    // The totals are worked out now, so the deletion below starts from a totalled order.
    kv::TotalizaPedidoPV(&pv.QueryPV, &pv.QueryPVI);

    // Change (retail): the stored prices fill the entry, and the loading
    // keeps them.
    {
        kv::EstadoItemPV s;
        kv::TextosItemPV e;
        e.EditCodPro = QStringLiteral("1");
        e.EditEmb = QStringLiteral("101");
        kv::ModalScript script;
        // Answers the "already exists" box with &Alterar.
        script.press(QStringLiteral("&Alterar"));
        EXPECT_EQ(kv::VerificaItemExistentePV(&pv.QueryPV, &pv.QueryPVI, e, s, c), kv::ItemExistentePV::Alterar);
        EXPECT_EQ(textoMensagem(script), "Registro já existente. O que deseja fazer?");
        // The stored row fills the entry, 2,6125 being the sub-unit value of 31,35.
        EXPECT_EQ(e.EditValor + "|" + e.EditVunvend + "|" + e.EditDesconto + "|" + e.EditQtde + "|"
                      + e.Edit_Vl_Unidade_div,
                  "33,0000|31,35|5,0000|2|2,6125");
        // alterando is set and novoItem is not, which is why the loading after it keeps 31,35.
        EXPECT_TRUE(s.alterando);
        kv::CarregaProdutoPV(e, s, c);
        EXPECT_EQ(e.EditVunvend + "|" + e.EditQtde, "31,35|2");
    }
    // Change (approval): fresh book prices, the stored quantity.
    {
        // The approval context ignores the stored prices and loads book prices, keeping only the
        // stored quantity of 2.
        kv::ContextoItemPV ca = contexto(true);
        kv::EstadoItemPV s;
        kv::TextosItemPV e;
        e.EditCodPro = QStringLiteral("1");
        e.EditEmb = QStringLiteral("101");
        kv::ModalScript script;
        script.press(QStringLiteral("&Alterar"));
        kv::VerificaItemExistentePV(&pv.QueryPV, &pv.QueryPVI, e, s, ca);
        kv::CarregaProdutoPV(e, s, ca);
        EXPECT_EQ(e.EditVunvend + "|" + e.EditQtde + "|" + e.EditDesconto, "33,00|2|0,00");
    }
    // Cancel leaves the item.
    {
        kv::EstadoItemPV s;
        // entrada holds product 1 in packaging 101, the rice already in the order.
        kv::TextosItemPV e = entrada();
        kv::ModalScript script;
        script.press(QStringLiteral("&Cancelar"));
        EXPECT_EQ(kv::VerificaItemExistentePV(&pv.QueryPV, &pv.QueryPVI, e, s, c), kv::ItemExistentePV::Cancelado);
        EXPECT_EQ(pv.QueryPVI.RecordCount(), 2);
        // Cancel clears the entry and leaves both rows in place.
        EXPECT_EQ(e.EditCodPro, "");
    }
    // Delete: count, weight and totals lowered.
    {
        kv::EstadoItemPV s;
        kv::TextosItemPV e = entrada();
        kv::TotaisItensPV t;
        kv::ModalScript script;
        // &Excluir answers the first box and &Sim the confirmation after it.
        script.press(QStringLiteral("&Excluir")).press(QStringLiteral("&Sim"));
        EXPECT_EQ(kv::VerificaItemExistentePV(&pv.QueryPV, &pv.QueryPVI, e, s, c, &t), kv::ItemExistentePV::Excluido);
        EXPECT_EQ(pv.QueryPVI.RecordCount(), 1);
        EXPECT_EQ(pv.valor("pvqtdetitens"), dv("1"));
        // Only the beans remain: 3 × 10,2 = 30,6 of weight and 3 × 13 = 39 of value, with no
        // discount left.
        EXPECT_EQ(pv.valor("pvpesob"), dv("30.6"));
        EXPECT_EQ(pv.valor("pvvt"), dv("39"));
        EXPECT_EQ(t.Edit11 + "|" + t.Edit10, "39,00|0,00");
        EXPECT_EQ(pv.valor("pvdesc"), dv("0"));
    }
    // A product not in the order is a new item.
    {
        kv::EstadoItemPV s;
        kv::TextosItemPV e = entrada();
        // The rice row was deleted above, so the same entry is now a new item.
        EXPECT_EQ(kv::VerificaItemExistentePV(&pv.QueryPV, &pv.QueryPVI, e, s, c), kv::ItemExistentePV::Novo);
        EXPECT_TRUE(s.novoItem);
    }
}

TEST_F(ItemPedidoVarejo, ApprovalGridFieldsOfAnItem)
{
    kv::test::PedidoEmCache pv(db);
    // The calculated fields are added while the dataset is closed, and the handler is set before
    // it opens again.
    pv.QueryPVI.Close();
    kv::CamposCalculadosItensPV(&pv.QueryPVI);
    pv.QueryPVI.OnCalcFields = [](TDataSet *itens) { kv::CalculaCamposItemPV(itens); };
    pv.QueryPVI.Open();
    pv.novo(50);
    pv.item(1, 101, "2", "33", "31.35");
    // Beans with a list price of 0 and a sold price of 1,005.
    pv.item(2, 201, "3", "0", "1.005", 0);
    QStringList linhas;
    for (const char *produto : {"1", "2"}) {
        ASSERT_TRUE(pv.QueryPVI.Locate(QStringLiteral("pviprocod"), QString::fromLatin1(produto)));
        QStringList l;
        for (const char *c : {"ProDes", "proref", "ValorTotal", "VlTotalAte", "ValorUnit", "Desconto", "DescontoPerc"})
            l << pv.QueryPVI.FieldByName(QString::fromLatin1(c))->AsString();
        linhas << l.join(u'|');
    }
    // Sub-unit values and discounts to the cent, halves up; no list price
    // or multiplier gives 0.
    EXPECT_EQ(linhas.join(u'/'), "ARROZ TIO CX 12|R1|62,7|62,7|2,61|1,65|5/FEIJAO VOVO FD 10|R2|3,015|3,015|0|-1,01|0");
}

TEST_F(ItemPedidoVarejo, ProductIdentifiedByCodeReferenceOrBarCodeInTheBook)
{
    TEdit codigo, embalagem, descricao;
    // The button caption picks how the code is read: "Pro." by product code, "Ref." by reference,
    // "C.B." by bar code.
    TBitBtn modo(nullptr, QStringLiteral("Pro."));
    // The screen's full product list.
    const QString listaCompleta = QStringLiteral("select procod, uvessegcod, prodes from pro join uve on uveestprocod = "
                                                 "procod and uveestempparcod = 10 where prodes like :0 order by 1, 2");
    // Packaging and description are cleared before each call, so what an earlier call filled
    // cannot make a later one seem to succeed; book 5 is the context's book.
    auto identifica = [&](const char *texto, const char *legenda, int livro = 5) {
        codigo.SetText(QString::fromLatin1(texto));
        embalagem.Clear();
        descricao.Clear();
        modo.SetCaption(QString::fromLatin1(legenda));
        return ValidaProdutoEmbalagem(&codigo, &embalagem, &modo, listaCompleta, {&descricao}, livro);
    };
    // One sellable packaging: filled at once; the reference becomes the code.
    EXPECT_TRUE(identifica("R2", "Ref."));
    EXPECT_EQ(codigo.Text() + "|" + embalagem.Text() + "|" + descricao.Text(), "2|201|FEIJAO VOVO FD 10");
    // A bar code names its packaging.
    EXPECT_TRUE(identifica("789102", "C.B."));
    EXPECT_EQ(codigo.Text() + "|" + embalagem.Text(), "1|102");
    // Several packagings: the list of the product's packagings in the book.
    {
        kv::ModalScript script;
        QStringList linhas;
        // The search form's answer collects the second column of every packaging listed, moves to
        // packaging 102 and presses Enter on the grid.
        script.answer(kv::ModalAnswer::with<kv::FormBusca>([&](kv::FormBusca &f) {
            TDataSet *ds = f.DBGridB->DataSource()->DataSet();
            for (ds->First(); !ds->Eof(); ds->Next())
                linhas << ds->Fields()[1]->AsString();
            ASSERT_TRUE(ds->Locate(QStringLiteral("Embalagem"), 102));
            apoiobusca::teclaNaGrade(f, Qt::Key_Return, QStringLiteral("\r"));
        }));
        // The leading zeros still find product 1.
        EXPECT_TRUE(identifica("0001", "Pro."));
        EXPECT_EQ(linhas.join(u','), "101,102");
        EXPECT_EQ(codigo.Text() + "|" + embalagem.Text(), "1|102");
    }
    // Outside the order's book (retail): not found, the full list opens;
    // without a book (approval) it is found.
    {
        kv::ModalScript script;
        script.answer(apoiobusca::cancela());
        // Product 2 is not in book 7, so the full list opens once and is cancelled, leaving no
        // packaging.
        EXPECT_FALSE(identifica("2", "Pro.", 7));
        EXPECT_EQ(script.shown().size(), 1u);
        EXPECT_EQ(embalagem.Text(), "");
        // Book 0 means no book, and the same code is found in packaging 201.
        EXPECT_TRUE(identifica("2", "Pro.", 0));
        EXPECT_EQ(embalagem.Text(), "201");
    }
    // A code that is no number, or quotes typed as a bar code, find nothing.
    for (const char *texto : {"1,5", "1' or '1'='1"}) {
        kv::ModalScript script;
        script.answer(apoiobusca::cancela());
        // "1,5" is tried as a product code and the quoted text as a bar code; each opens the full
        // list once, which is cancelled.
        EXPECT_FALSE(identifica(texto, texto[1] == ',' ? "Pro." : "C.B.")) << texto;
        EXPECT_EQ(script.shown().size(), 1u) << texto;
    }
}

} // namespace
