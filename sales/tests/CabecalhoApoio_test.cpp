// The telesales order without its window: the header (the representative's
// product restriction and the default representative from the customer's
// purchases, the payment plan's refusals, the repricing of the items for a
// new plan and the bank-slip minimum notice) and the items (the entry
// line's checks and limits, one row per product and packaging, the one
// price of a loaded product).

#include "core/SqlHelpers.h"
#include "platform/db/TField.h"
#include "sales/telesales/PedidoApoio.h"
#include "platform/ui/ModalScript.h"
#include "sales/tests/ApoioVendaVarejo.h"
#include "tests/support/QtPrinters.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

using kv::test::dv;

// Adds no data of its own. Each test uses the data of BancoVendaVarejo and changes it as it needs.
struct CabecalhoApoio : ::testing::Test, kv::test::BancoVendaVarejo {
};

TEST_F(CabecalhoApoio, TheProductRestrictionIsSetByARepresentativeWithProductsAndNeverLifted)
{
    // Only representative 60 gets a product, so only 60 has a restriction.
    tdb.exec("insert into rcapro (rcaprorcaparcod, rcaproprocod, rcaprouvessegcod) values (60, 1, 101)");
    const QString de60 = kv::JuncaoProdutosRCAApoio(60, QString());
    EXPECT_TRUE(de60.endsWith(QStringLiteral("rcaprorcaparcod = 60"))) << de60.toStdString();
    // Representative 62 has no products, so with no earlier restriction no join is returned.
    EXPECT_EQ(kv::JuncaoProdutosRCAApoio(62, QString()), QString());
    // An earlier restriction comes back unchanged, so a representative without products never
    // lifts it.
    EXPECT_EQ(kv::JuncaoProdutosRCAApoio(62, de60), de60);
}

TEST_F(CabecalhoApoio, TheDefaultRepresentativeDependsOnAPurchaseBeforeThisMonth)
{
    const QDate hoje = QDate::currentDate();
    // Only an invoice issued before this first day of the current month counts.
    const QDate inicio(hoje.year(), hoje.month(), 1);
    const struct {
        const char *caso;
        int empresa;
        const char *status;
        QDate emissao;
        int rca;
        const char *nome;
    } casos[] = {
        {"no invoice at all", 0, "", {}, 101, "ANA VENDEDORA"},
        {"bought on the first of this month", 10, "NO", inicio, 101, "ANA VENDEDORA"},
        {"bought the day before", 10, "NO", inicio.addDays(-1), 60, "RCA SESSENTA"},
        {"that invoice deleted", 10, "EX", inicio.addDays(-1), 101, "ANA VENDEDORA"},
        {"that invoice of another company", 11, "NO", inicio.addDays(-1), 101, "ANA VENDEDORA"},
    };
    // The invoices are deleted before each case, and empresa 0 inserts none. Only the company 10
    // invoice with status NO dated the day before yields 60. An invoice on the first, one with
    // status EX or one of company 11 all leave 101.
    for (const auto &c : casos) {
        tdb.exec("delete from nf");
        if (c.empresa)
            tdb.exec(QStringLiteral("insert into nf (nfcod, nfempparcod, nfparcod, nfnum, nfserie, nfsta, nfopnfcod, "
                                    "nfdemi) values (1, %1, 50, 9, '1', '%2', 211, '%3')")
                         .arg(c.empresa)
                         .arg(QLatin1String(c.status), c.emissao.toString(Qt::ISODate)));
        // The arguments are customer 50, user 101, company 10 and today. 101 answers when no
        // earlier purchase names another representative.
        const kv::RCAPedidoApoio r = kv::RCAPadraoPedidoApoio(50, 101, 10, hoje);
        EXPECT_EQ(r.codigo, c.rca) << c.caso;
        EXPECT_EQ(r.nome, c.nome) << c.caso;
    }
    // A user who is no representative leaves the order without one.
    tdb.exec("delete from nf");
    // User 70 is no representative, so with no invoice the code is 0.
    EXPECT_EQ(kv::RCAPadraoPedidoApoio(50, 70, 10, hoje).codigo, 0);
}

TEST_F(CabecalhoApoio, APlanIsRefusedForItsTermOrForWantOfCredit)
{
    // The setting is 30, and plan 3 has an average term of 60.
    configura("confchlimcredpzmaior = '30'");
    tdb.exec("insert into plpg (plpgcod, plpgdes, plpgcol, plpgpzmedio, plpgcondicao, plpgnumparc) values "
             "(3, '60 DIAS', 2, 60, '60', 1)");
    EXPECT_EQ(kv::RecusaPlanoApoio(3, 50), "Prazo maior que o permitido.");
    // Customer 51 is refused on plan 2 for want of credit.
    EXPECT_EQ(kv::RecusaPlanoApoio(2, 51), "Sem crédito disponível para compra.");
    EXPECT_EQ(kv::RecusaPlanoApoio(1, 51), "") << "cash needs no credit";
    // Customer 50 passes both checks on plan 2.
    EXPECT_EQ(kv::RecusaPlanoApoio(2, 50), "");
}

TEST_F(CabecalhoApoio, RepricingKeepsEachDiscountAndSurvivesZeroPrices)
{
    kv::test::PedidoEmCache p(db);
    p.novo(50, 1);
    // 10 % off 30 in column 1; an item without a previous price.
    p.item(1, 101, "2", "30", "27");
    // This item has no previous price, so it has no discount to keep.
    p.item(2, 201, "1", "0", "0", 10);
    kv::RepriceApoio r = kv::RecalculaPrecosItensApoio(&p.QueryPVI, QStringLiteral("TL"), 50, 5, 60, 2);
    // Column 2: 33 and 13; 10 % off 33 is 29.70; the second takes 13 whole.
    EXPECT_EQ(p.itens("pvivv"), "2:33 1:13");
    EXPECT_EQ(p.itens(), "2:29.7 1:13");
    // Table sum 2 × 33 + 13 = 79 and sold sum 2 × 29.70 + 13 = 72.40. The discount is 6.60, and
    // 6.60 / 79 = 8.354… % is shown as "8,35".
    EXPECT_EQ(r.tabela, dv("79"));
    EXPECT_EQ(r.total, dv("72.4"));
    EXPECT_EQ(r.desconto, dv("6.6"));
    EXPECT_EQ(r.percentual.format(u"#,##0.00"), "8,35");

    // An order whose items have no table value shows no discount.
    kv::test::PedidoEmCache zero(db);
    zero.novo(50, 1);
    zero.item(3, 301, "4", "0", "0", 30);
    r = kv::RecalculaPrecosItensApoio(&zero.QueryPVI, QStringLiteral("TL"), 50, 5, 60, 2);
    // With no table value the sum stays an empty Decimal, and the percentage is left empty instead
    // of being divided by it.
    EXPECT_EQ(r.tabela, kv::Decimal());
    EXPECT_EQ(r.percentual, kv::Decimal());
}

TEST_F(CabecalhoApoio, TheBankSlipNoticeShowsOnlyAPositiveMinimum)
{
    EXPECT_EQ(kv::AvisoMinimoBoletoApoio(2, 1, 50), "") << "no per-slip expense";
    // Customer 50 now pays 2.5 per bank slip, and plan 2 is split into three terms.
    tdb.exec("update cli set clidespbol = 2.5 where cliparcod = 50");
    tdb.exec("update plpg set plpgcondicao = '30;60;90' where plpgcod = 2");
    // Three terms at 2,50 each give 7,50, shown as "07,50".
    EXPECT_EQ(kv::AvisoMinimoBoletoApoio(2, 2, 50), "Valor mínimo para boleto: 07,50");
    EXPECT_EQ(kv::AvisoMinimoBoletoApoio(1, 2, 50), "") << "cash is no bank slip";
}

QString corpoMensagem(const kv::ModalScript &script)
{
    // Returns the last message after its first line, or the empty string when nothing was shown,
    // so an accepted line compares equal to "".
    return script.shown().empty() ? QString() : script.last().text.section(u'\n', 1);
}

// The context points at these lists, so they must live as long as the fixture.
struct ItemApoio : ::testing::Test, kv::test::BancoVendaVarejo {
    TListaReserva reservas;
    TListaDisponivel disponiveis;

    // User 1 is employee 101 with a discount limit of 0. The limit cases change usu_desconto per
    // case.
    ItemApoio() { tdb.exec("insert into usu (usuid, usulogin, usufunparcod, usu_desconto) values (1, 'ana', 101, 0)"); }

    // Approval screen, not yet approved: channel TL, customer 50, plan 2, representative 60 and
    // employee 101. Both representative category discounts are 7, which is the ceiling for a user
    // without a limit.
    kv::ContextoItemPV contexto()
    {
        kv::ContextoItemPV c;
        c.aprovacao = true;
        c.situacaoAprovada = false;
        c.canal = QStringLiteral("TL");
        c.cliente = 50;
        c.plano = 2;
        c.livro = 5;
        c.representante = 60;
        c.funcionario = 101;
        c.descontoCategoriaRCAPedido = dv("7");
        c.descontoCategoriaRCAUsuario = dv("7");
        c.tipoOperacao = QStringLiteral("G");
        c.tipoOperacaoCodigo = QStringLiteral("VE");
        c.statusPedido = QStringLiteral("NC");
        c.reservas = &reservas;
        c.disponiveis = &disponiveis;
        return c;
    }
    // Two boxes of rice as the loading leaves them, at the list price.
    static kv::TextosItemPV entrada()
    {
        kv::TextosItemPV e;
        e.EditCodPro = QStringLiteral("1");
        e.EditEmb = QStringLiteral("101");
        e.EditValor = QStringLiteral("33,00");
        e.EditVunvend = QStringLiteral("33,00");
        e.EditVUn = QStringLiteral("2,75");
        e.EditDesconto = QStringLiteral("0,00");
        e.EditDesc = QStringLiteral("3,00");
        e.EditQtde = QStringLiteral("2");
        e.EditEstoque = QStringLiteral("20");
        return e;
    }
};

TEST_F(ItemApoio, TheLineIsCheckedInItsOrderWithTheUsersOwnLimitFirst)
{
    using F = kv::FocoItemPV;
    // prepara changes the texts, the context or the company before the check. tipo holds the
    // expected message flags, and foco the field that gets the focus.
    const struct Caso {
        const char *nome;
        int usuDesconto;
        std::function<void(kv::TextosItemPV &, kv::ContextoItemPV &, int &)> prepara;
        const char *mensagem;  // "": accepted
        int tipo;
        F foco;
    } casos[] = {
        {"accepted", 0, [](auto &, auto &, int &) {}, "", 0, F::Nenhum},
        {"no product", 0, [](auto &e, auto &, int &) { e.EditCodPro.clear(); }, "Informe o produto.", 4, F::Produto},
        {"no packaging", 0, [](auto &e, auto &, int &) { e.EditEmb.clear(); }, "Informe a embalagem de venda.", 4,
         F::Nenhum},
        // The unit value, not the list price, tells a product without price.
        {"no unit value", 0, [](auto &e, auto &, int &) { e.EditVUn.clear(); },
         "Este produto está sem valor para venda. Escolha outro produto.", 4, F::Produto},
        {"neither price nor discount", 0,
         [](auto &e, auto &, int &) {
             e.EditVunvend.clear();
             e.EditDesconto.clear();
         },
         "Informe o valor ou o desconto do produto.", 4, F::Vendido},
        {"an empty quantity is zero", 0, [](auto &e, auto &, int &) { e.EditQtde.clear(); },
         "A quantidade deve ser maior que zero!", 8, F::Quantidade},
        {"the quantity is checked before the discount", 0,
         [](auto &e, auto &, int &) {
             // Zero quantity with a 50 % discount: the quantity message comes first.
             e.EditQtde = "0";
             e.EditDesconto = "50";
         },
         "A quantidade deve ser maior que zero!", 8, F::Quantidade},
        // usu_desconto 8 decides alone, whatever product and representatives allow.
        {"10 % above the user's 8 %", 8,
         [](auto &e, auto &c, int &) {
             // The product (15), the order's representative (12) and the user's representative (7)
             // would all allow 10, yet the user limit of 8 refuses it.
             e.EditDesconto = "10";
             e.EditDesc = "15,00";
             c.descontoCategoriaRCAPedido = dv("12");
         },
         "Desconto não permitido.", 4, F::Desconto},
        {"10 % within the user's 12 %", 12, [](auto &e, auto &, int &) { e.EditDesconto = "10"; }, "", 0,
         F::Nenhum},
        {"no user limit: the product allows 10 %", 0,
         [](auto &e, auto &, int &) {
             // With usu_desconto 0, a discount is allowed when any one of the product, the order's
             // representative or the user's representative allows it.
             e.EditDesconto = "10";
             e.EditDesc = "10,00";
         },
         "", 0, F::Nenhum},
        {"no user limit: the order representative allows 10 %", 0,
         [](auto &e, auto &c, int &) {
             e.EditDesconto = "10";
             c.descontoCategoriaRCAPedido = dv("10");
         },
         "", 0, F::Nenhum},
        {"no user limit: the user's representative allows 10 %", 0,
         [](auto &e, auto &c, int &) {
             e.EditDesconto = "10";
             c.descontoCategoriaRCAUsuario = dv("10");
         },
         "", 0, F::Nenhum},
        {"no user limit: 7,01 % above all three", 0, [](auto &e, auto &, int &) { e.EditDesconto = "7,01"; },
         "Desconto não permitido.", 4, F::Desconto},
        {"no commission for the representative's category", 0,
         [](auto &e, auto &, int &) {
             // Product 4 in packaging 401 has no commission for representative 60's category.
             e.EditCodPro = "4";
             e.EditEmb = "401";
         },
         "Este produto não pode ser vendido enquanto não se configurar a comissão para a categoria deste R.C.A. e "
         "deste produto!",
         8, F::Produto},
        {"the commission of the order's own company", 0, [](auto &, auto &, int &empresa) { empresa = 11; },
         "Este produto não pode ser vendido enquanto não se configurar a comissão para a categoria deste R.C.A. e "
         "deste produto!",
         8, F::Produto},
        {"no taxation", 0,
         [](auto &e, auto &, int &) {
             e.EditCodPro = "5";
             e.EditEmb = "501";
         },
         "Este produto não pode ser vendido enquanto não se configurar sua TRIBUTAÇÃO!", 8, F::Produto},
    };
    for (const Caso &caso : casos) {
        // The user limit is written before each case.
        tdb.exec(QStringLiteral("update usu set usu_desconto = %1 where usufunparcod = 101").arg(caso.usuDesconto));
        kv::TextosItemPV e = entrada();
        kv::ContextoItemPV c = contexto();
        int empresa = 10;
        caso.prepara(e, c, empresa);
        kv::ModalScript script;
        // Every message is answered with 1 so that the check can return.
        script.result(1);
        F foco = F::Nenhum;
        // foco stays Nenhum when the line is accepted.
        const bool aceito = kv::ValidaItemDigitadoApoio(e, c, empresa, &foco);
        EXPECT_EQ(aceito, !*caso.mensagem) << caso.nome;
        EXPECT_EQ(corpoMensagem(script), QString::fromUtf8(caso.mensagem)) << caso.nome;
        if (*caso.mensagem) {
            EXPECT_EQ(script.last().flags, caso.tipo) << caso.nome;
        }
        EXPECT_EQ(foco, caso.foco) << caso.nome;
    }
    // The empty quantity is written back as "0".
    kv::TextosItemPV e = entrada();
    e.EditQtde.clear();
    kv::ModalScript script;
    script.result(1);
    // A null focus pointer is accepted, and the cleared quantity is written back.
    kv::ValidaItemDigitadoApoio(e, contexto(), 10, nullptr);
    EXPECT_EQ(e.EditQtde, "0");
}

TEST_F(ItemApoio, ARepeatedProductAndPackagingReplacesItsRowWithItsBonus)
{
    kv::test::PedidoEmCache pv(db);
    pv.novo(50, 2);
    // s carries the order's state, such as its weight, across every save.
    kv::EstadoItemPV s;
    const kv::ContextoItemPV c = contexto();
    // Loads the product and packaging into an empty line, then sets the quantity and, when given,
    // the sold price. The line is saved with the bonus text.
    const auto grava = [&](const char *produto, const char *embalagem, const char *qtde, const char *venda,
                           const char *bonus) {
        kv::TextosItemPV e;
        e.EditCodPro = QString::fromLatin1(produto);
        e.EditEmb = QString::fromLatin1(embalagem);
        kv::CarregaProdutoApoio(e, s, c);
        e.EditQtde = QString::fromLatin1(qtde);
        if (*venda)
            e.EditVunvend = QString::fromLatin1(venda);
        kv::GravaItemDigitadoApoio(&pv.QueryPV, &pv.QueryPVI, e, s, c, QString::fromLatin1(bonus));
        EXPECT_EQ(e.EditCodPro, "") << "the line is emptied";
    };
    grava("1", "101", "2", "", "1");
    // Two boxes at 33, with one more as a bonus.
    EXPECT_EQ(pv.itens(), "2:33");
    EXPECT_EQ(pv.QueryPVI.FieldByName(QStringLiteral("pvi_qtde_bon"))->AsDecimal(), dv("1"));
    // The same product and packaging again: the last quantity and price, no
    // new row, the count and the weight follow.
    grava("1", "101", "3", "30,00", "");
    // The repeated pair replaces its row at 3 × 30. The bonus is 0 because the bonus text was
    // empty, the item count stays 1 and the order total is 90.
    EXPECT_EQ(pv.itens(), "3:30");
    EXPECT_EQ(pv.itens("pvi_val_vendido"), "3:30");
    EXPECT_EQ(pv.QueryPVI.FieldByName(QStringLiteral("pvi_qtde_bon"))->AsDecimal(), dv("0"));
    EXPECT_EQ(pv.valor("pvqtdetitens"), dv("1"));
    EXPECT_EQ(pv.valor("pvvt"), dv("90"));
    EXPECT_EQ(s.pesoPedido, dv("19.5"));
    // Another packaging of the same product is another row (inserted at
    // the current one).
    grava("1", "102", "1", "", "");
    // Packaging 102 adds a row at 2.9 ahead of the current one, and the item count becomes 2.
    EXPECT_EQ(pv.itens(), "1:2.9 3:30");
    EXPECT_EQ(pv.valor("pvqtdetitens"), dv("2"));
}

TEST_F(ItemApoio, AProductIsPricedAtOnePriceAndItsStockNeverShowsNegative)
{
    // Column 2 of plan 2: 13 a bundle of 10, the unit at 1,30.
    kv::EstadoItemPV s;
    kv::TextosItemPV e;
    e.EditCodPro = QStringLiteral("2");
    e.EditEmb = QStringLiteral("201");
    kv::CarregaProdutoApoio(e, s, contexto());
    // Loading fills the list and sold price, no discount, a quantity of 1 and a stock of 10.
    EXPECT_EQ(QStringList({e.EditValor, e.EditVunvend, e.EditDesconto, e.EditVUn, e.EditQtde, e.EditEstoque}),
              QStringList({"13,00", "13,00", "0,00", "1,30", "1", "10"}));
    EXPECT_EQ(e.EditDesc + "|" + e.Editaum, "3,00|2,00");
    // A promotion prices the line: "Valor" shows the promotional price too,
    // without a discount to hold against the limits.
    tdb.exec("insert into promocao (promcod, promdes, promsta, promtipo, promtipovalor, promvalor, promdtini, "
             "promdtfim, promprocod) values (3, 'QUEIMA', 'A', 'G', 'P', 10, current_date, current_date, 2)");
    // The line is emptied before each load, so nothing from the previous load remains.
    e = {};
    e.EditCodPro = QStringLiteral("2");
    e.EditEmb = QStringLiteral("201");
    kv::CarregaProdutoApoio(e, s, contexto());
    // Promotion 3, active today for product 2, is taken for the line.
    EXPECT_EQ(e.EditPromocao, "3");
    EXPECT_NE(e.EditValor, "13,00");
    EXPECT_EQ(e.EditValor, e.EditVunvend);
    EXPECT_EQ(e.EditDesconto, "0,00");
    // More reserved than in stock: 0, not a negative stock.
    tdb.exec("select teste_estoque(estempparcod, estprocod, 'estqtderes', 300) from est where estprocod = 2");
    e = {};
    e.EditCodPro = QStringLiteral("2");
    e.EditEmb = QStringLiteral("201");
    kv::CarregaProdutoApoio(e, s, contexto());
    EXPECT_EQ(e.EditEstoque, "0");
}

} // namespace
