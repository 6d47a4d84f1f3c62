// The counter order's line checks in their fixed order, the stock rules of
// the operation's kind with and without cuts, the discount limit with its
// grants and the special authorisation, a second entry of a product and
// packaging rewriting its line, and a line written only onto the order as it
// was loaded, never over its status, holds or loading.

#include "core/SqlHelpers.h"
#include "platform/ui/ModalScript.h"
#include "sales/counter_order/EntradaItemBalcao.h"
#include "sales/tests/ApoioEstacoes.h"
#include "sales/tests/ApoioItensPV.h"
#include "tests/support/CargaStatusPedido.h"
#include "tests/support/QtPrinters.h"

#include <gtest/gtest.h>

namespace {

class ItemBalcaoTest : public kv::test::ItensPVTest
{
protected:
    ItemBalcaoTest()
    {
        pedido.Config.Canal = QStringLiteral("BL");
        pedido.Config.SaldoFlex = kv::Decimal(1000);
    }

    // A line of 10 boxes of rice (product 1, packaging 11) at its value of
    // 12,00, 10 % discount and 3 % increase allowed, with 100 boxes in
    // store 1 and 30 in store 2: every check passes.
    void linhaBoa()
    {
        balcao.LimpaEntrada();
        kv::EntradaItemTexto &e = balcao.Entrada;
        e.ProCod = QStringLiteral("1");
        e.UVECod = QStringLiteral("11");
        e.EmbDes = QStringLiteral("CAIXA 12");
        e.Un = QStringLiteral("CX");
        e.VlProduto = QStringLiteral("12,00");
        e.VlVenda = QStringLiteral("12,00");
        e.PercDesc = QStringLiteral("10");
        e.PercAum = QStringLiteral("3");
        e.PercDescAplicado = QStringLiteral("0");
        e.Qtde = QStringLiteral("10");
        e.EstoqueGerencial = QStringLiteral("100");
        e.EstoqueContabil = QStringLiteral("30");
        e.EstoqueReservado = QStringLiteral("0");
    }

    // The refusal of ValidaItem, or "OK".
    QString valida()
    {
        try {
            balcao.ValidaItem();
            return QStringLiteral("OK");
        } catch (const kv::BaseException &e) {
            return e.message();
        }
    }

    kv::EntradaItemBalcao balcao{pedido, totais};
};

TEST_F(ItemBalcaoTest, BadLinesAreRefusedInTheFixedOrderOfTheChecks)
{
    // Each line breaks its own check and the ones after it that it can: the
    // earliest one speaks. The store-1 lock is on for its own line only.
    const struct {
        const char *caso;
        void (*quebra)(kv::EntradaItemTexto &);
        const char *inicio;
        bool trava = false;
    } casos[] = {
        {"product", [](kv::EntradaItemTexto &e) { e.ProCod.clear(); e.UVECod.clear(); e.VlVenda = "0"; e.Qtde = "0"; },
         "Informe o produto."},
        {"packaging", [](kv::EntradaItemTexto &e) { e.UVECod.clear(); e.VlProduto = "0"; e.Qtde = "0"; },
         "Informe a embalagem de venda."},
        {"product value", [](kv::EntradaItemTexto &e) { e.VlProduto = "0"; e.VlVenda = "0"; e.Qtde = "0"; },
         "Este produto está sem valor para venda. Escolha outro produto."},
        {"sale value", [](kv::EntradaItemTexto &e) { e.VlVenda = ""; e.Qtde = "0"; },
         "Informe o valor ou o desconto do produto."},
        {"discount", [](kv::EntradaItemTexto &e) { e.PercDescAplicado = "15"; e.VlVenda = "10,20"; e.Qtde = "2,5"; },
         "Desconto não permitido.\r\n\r\n%Desc.Permitido: 10,00\r\n%Desc.Aplicado : 15,00\r\nVl.Produto : 12,00\r\n"
         "Vl.Venda : 10,20\r\nVl.Mín : 10,80\r\nVl.Máx : 12,36"},
        {"increase", [](kv::EntradaItemTexto &e) { e.PercDescAplicado = "-5"; e.VlVenda = "12,60"; e.Qtde = "200"; },
         "Aumento não permitido."},
        {"store lock", [](kv::EntradaItemTexto &e) { e.Qtde = "200,5"; e.EstoqueReservado = "50"; },
         "Estoque Loja I insuficiente \r\n(REGRA VERIFICAR ESTOQUE ATIVADA).", true},
        {"fraction", [](kv::EntradaItemTexto &e) { e.Qtde = "2,5"; e.EstoqueGerencial = "0"; },
         "O sistema está configurado para utilizar somente quantidades inteiras nas vendas.\r\n"},
        {"zero", [](kv::EntradaItemTexto &e) { e.Qtde = ""; e.EstoqueGerencial = "0"; },
         "A quantidade deve ser maior que zero!"},
        {"no stock",
         [](kv::EntradaItemTexto &e) { e.EstoqueGerencial = "0"; e.PercDescAplicado = "5"; e.VlVenda = "11,40"; },
         "Este produto precisa ter estoque!"},
        {"short stock", [](kv::EntradaItemTexto &e) { e.EstoqueGerencial = "9"; }, "Estoque insuficiente!"},
        {"flexible balance", [](kv::EntradaItemTexto &e) { e.PercDescAplicado = "5"; e.VlVenda = "11,40"; },
         "Saldo flexível insuficiente para incluir o item."},
    };
    pedido.Config.SaldoFlex = kv::Decimal(5);
    for (const auto &c : casos) {
        SCOPED_TRACE(c.caso);
        tdb.exec(QStringLiteral("update conf set conftravaprodutosemestoque = '%1' where confempparcod = 10")
                     .arg(QLatin1String(c.trava ? "S" : "N")));
        pedido.Config.TravaProdutoSemEstoque = c.trava;
        linhaBoa();
        c.quebra(balcao.Entrada);
        EXPECT_TRUE(valida().startsWith(QString::fromUtf8(c.inicio))) << valida().toStdString();
    }
    linhaBoa();
    EXPECT_EQ(valida(), "OK");
    // An empty quantity was set to "0" by the check.
    linhaBoa();
    balcao.Entrada.Qtde.clear();
    valida();
    EXPECT_EQ(balcao.Entrada.Qtde, "0");
}

TEST_F(ItemBalcaoTest, StockRulesFollowTheOperationKindAndTheCuts)
{
    const struct {
        const char *tipo;
        bool cortes, travas;
        const char *status;   // the header's and the stored status
        const char *loja1, *loja2;
        const char *recusa;
    } casos[] = {
        // Without cuts the stock the operation moves must cover the line.
        {"G", false, false, "AA", "100", "0", "OK"},
        {"C", false, false, "AA", "100", "5", "Estoque insuficiente!"},
        {"GC", false, false, "AA", "100", "8", "Estoque insuficiente!"},
        {"X", false, false, "AA", "100", "100", "Este produto precisa ter estoque!"},
        // With cuts no stock is needed, but the store locks still hold…
        {"X", true, true, "AA", "0", "0", "OK"},
        {"G", true, true, "AA", "5", "0", "Estoque Loja I insuficiente \r\n(REGRA VERIFICAR ESTOQUE ATIVADA)."},
        {"GC", true, true, "AA", "5", "5", "Estoque Loja II insuficiente \r\n(REGRA VERIFICAR ESTOQUE ATIVADA)."},
        // … unless the order is a quote.
        {"GC", true, true, "AP", "0", "0", "OK"},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(std::string(c.tipo) + (c.cortes ? " cuts " : " ") + c.status + " " + c.loja1 + "/" + c.loja2);
        const QString sim = QLatin1String(c.travas ? "S" : "N");
        tdb.exec(QStringLiteral("update conf set conftravaprodutosemestoque = '%1', conftravaprodutosemestoquecont = "
                                "'%1' where confempparcod = 10")
                     .arg(sim));
        pedido.Config.TipoEstoque = QString::fromLatin1(c.tipo);
        pedido.Config.UsaCortes = c.cortes;
        pedido.Config.TravaProdutoSemEstoque = c.travas;
        pedido.Config.TravaProdutoSemEstoqueCont = c.travas;
        pedido.Define("pvsta", QString::fromLatin1(c.status));
        balcao.StatusGravado = QString::fromLatin1(c.status);
        linhaBoa();
        balcao.Entrada.EstoqueGerencial = QString::fromLatin1(c.loja1);
        balcao.Entrada.EstoqueContabil = QString::fromLatin1(c.loja2);
        EXPECT_EQ(valida(), c.recusa);
    }
}

TEST_F(ItemBalcaoTest, ADiscountAboveTheLimitPassesUnderAGrantOrTheSpecialAuthorisation)
{
    // 12 % on a 10 % line: refused, until a grant of 12 % for the order's
    // customer exists; a grant for another customer does not count.
    tdb.exec("insert into descontopv (descpvcod, descpvsta, descpvcliparcod, descpvrcaparcod, descpvplpgcod, "
             "descpvperc) values (5, 'D', 51, 0, 0, 20)");
    const auto aplica12 = [this] {
        linhaBoa();
        balcao.Entrada.PercDescAplicado = QStringLiteral("12");
        balcao.Entrada.VlVenda = QStringLiteral("10,56");
        return valida();
    };
    EXPECT_TRUE(aplica12().startsWith(QStringLiteral("Desconto não permitido.")));
    EXPECT_EQ(pedido.Inteiro("pvdescpvcod"), 0);

    // The permitted percentage itself passes without a grant.
    linhaBoa();
    balcao.Entrada.PercDescAplicado = QStringLiteral("10");
    balcao.Entrada.VlVenda = QStringLiteral("10,80");
    EXPECT_EQ(valida(), "OK");

    // Grant 6 of the customer was used by another order: it hides neither
    // itself nor grant 7, which is free.
    tdb.exec("insert into descontopv (descpvcod, descpvsta, descpvcliparcod, descpvrcaparcod, descpvplpgcod, "
             "descpvperc) values (6, 'U', 50, 0, 0, 12)");
    EXPECT_TRUE(aplica12().startsWith(QStringLiteral("Desconto não permitido.")));
    tdb.exec("insert into descontopv (descpvcod, descpvsta, descpvcliparcod, descpvrcaparcod, descpvplpgcod, "
             "descpvperc) values (7, 'D', 50, 0, 0, 12)");
    EXPECT_EQ(aplica12(), "OK");
    EXPECT_EQ(pedido.Inteiro("pvdescpvcod"), 7);

    // 15 % is beyond the grant; the special authorisation is never stopped
    // by the discount limit, but still by the increase limit.
    pedido.Define("pvdescpvcod", 0);
    linhaBoa();
    balcao.Entrada.PercDescAplicado = QStringLiteral("15");
    balcao.Entrada.VlVenda = QStringLiteral("10,20");
    EXPECT_TRUE(valida().startsWith(QStringLiteral("Desconto não permitido.")));
    balcao.AutorizaDescontoEspecial = true;
    EXPECT_EQ(valida(), "OK");
    balcao.Entrada.PercDescAplicado = QStringLiteral("-4");
    EXPECT_TRUE(valida().startsWith(QStringLiteral("Aumento não permitido.")));

    // The line under grant 7 is written, but the grant reaches the stored
    // order only with its save, which takes it under the grant's lock: the
    // save reads the stored grant as the one the order already used.
    balcao.AutorizaDescontoEspecial = false;
    pedido.Define("pvdescpvcod", 0);
    EXPECT_EQ(aplica12(), "OK");
    ASSERT_TRUE(balcao.AplicaItem());
    EXPECT_EQ(pedido.Inteiro("pvdescpvcod"), 7);
    EXPECT_EQ(tdb.scalar("select coalesce(pvdescpvcod, 0) from pv where pvcod = 900"), "0");
}

TEST_F(ItemBalcaoTest, WithRequestsInUseAYesFilesAnItemRequestAndTheLineCarriesIt)
{
    pedido.Config.UsaAutorizacaoDesconto = true;
    linhaBoa();
    balcao.Entrada.PercDescAplicado = QStringLiteral("15");
    balcao.Entrada.VlVenda = QStringLiteral("10,20");
    kv::ModalScript script;
    script.press(QStringLiteral("&Sim"));
    script.press(QStringLiteral("&OK"));
    ASSERT_TRUE(balcao.AplicaItem());
    EXPECT_EQ(tdb.scalar("select count(*) || '|' || min(descpvtipo) || '|' || min(descpvpviseq) from descpv where "
                         "descpvpvcod = 900"),
              "1|I|1");
    // The line is written with the requested discount.
    EXPECT_EQ(tdb.scalar("select trim_scale(pvivlven) from pvi where pvipvcod = 900"), "10.2");
}

TEST_F(ItemBalcaoTest, ASecondEntryOfAProductAndPackagingRewritesItsLine)
{
    linhaBoa();
    ASSERT_TRUE(balcao.AplicaItem());
    linhaBoa();
    balcao.Entrada.ProCod = QStringLiteral("7");
    balcao.Entrada.UVECod = QStringLiteral("71");
    balcao.Entrada.PercDesc = QStringLiteral("5");
    balcao.Entrada.Qtde = QStringLiteral("3");
    ASSERT_TRUE(balcao.AplicaItem());
    // Rice again: its line is rewritten with its sequence, no line is added.
    linhaBoa();
    balcao.Entrada.Qtde = QStringLiteral("4");
    ASSERT_TRUE(balcao.AplicaItem());
    EXPECT_EQ(tdb.scalar("select string_agg(pviprocod || '/' || pviseq || '/' || trim_scale(pviqtde), ';' order by "
                         "pviseq) from pvi where pvipvcod = 900"),
              "1/1/4;7/2/3");
}

TEST_F(ItemBalcaoTest, ALineIsCheckedAgainstTheStockAnotherOrderLeftBeforeEnter)
{
    // The row shows 100 boxes of rice, read when the rice was chosen;
    // another order takes some of them before Enter. The counter's rules are
    // asked again over the stock as it is when the line is written.
    const struct {
        const char *caso;
        bool trava;
        int levadas;
        const char *recusa;    // null: written
        const char *atendida;  // the line's served quantity (of 10)
        const char *livre;     // free rice units afterwards
    } casos[] = {
        {"the lock on store 1, the last boxes sold", true, 100,
         "Estoque Loja I insuficiente \n(REGRA VERIFICAR ESTOQUE ATIVADA).", nullptr, "0"},
        {"the lock on store 1, as many boxes as typed left", true, 90, nullptr, "10", "0"},
        {"cuts without the lock: the line takes what is left", false, 95, nullptr, "5", "0"},
    };
    pedido.Config.UsaCortes = true;
    for (const auto &c : casos) {
        SCOPED_TRACE(c.caso);
        semPedidosDeArroz();
        tdb.exec(QStringLiteral("update conf set conftravaprodutosemestoque = '%1' where confempparcod = 10")
                     .arg(QLatin1String(c.trava ? "S" : "N")));
        pedido.Config.TravaProdutoSemEstoque = c.trava;
        balcao.LimpaEntrada();
        balcao.Entrada.ProCod = QStringLiteral("1");
        balcao.Entrada.UVECod = QStringLiteral("11");
        balcao.EditProCodExit();
        ASSERT_EQ(balcao.Entrada.EstoqueGerencial, "100");
        balcao.Entrada.Qtde = QStringLiteral("10");
        balcao.EditQtdeKeyUp(false);
        tdb.exec(outroPedidoLevaArroz(c.levadas).join(QLatin1Char(';')));
        kv::ModalScript script;
        script.press(QStringLiteral("&OK"));
        if (c.recusa) {
            EXPECT_FALSE(balcao.AplicaItem());
            ASSERT_EQ(script.shown().size(), 1u);
            EXPECT_EQ(corpo(script.last()), QString::fromUtf8(c.recusa));
            EXPECT_EQ(balcao.Entrada.EstoqueGerencial, "0");
            EXPECT_EQ(balcao.Entrada.Qtde, "10");
            EXPECT_EQ(tdb.scalar("select count(*) from pvi where pvipvcod = 900"), "0");
        } else {
            EXPECT_TRUE(balcao.AplicaItem());
            EXPECT_EQ(tdb.scalar("select trim_scale(pviqtde) || '/' || trim_scale(pviqtdeate) from pvi where "
                                 "pvipvcod = 900"),
                      QStringLiteral("10/%1").arg(QLatin1String(c.atendida)));
        }
        EXPECT_EQ(tdb.scalar("select trim_scale(estqtde - estqtderes) from est where estprocod = 1"),
                  QString::fromLatin1(c.livre));
    }
}

TEST_F(ItemBalcaoTest, ALineOnAnOrderAnotherWorkstationMovedIsRefusedWritingNothing)
{
    // Ten boxes of rice on the order as loaded ('AB'), served by its save
    // and reserved.
    linhaBoa();
    ASSERT_TRUE(balcao.AplicaItem());
    tdb.exec("update pvi set pviqtdeate = pviqtde, pviqtdeatecar = pviqtde, pviuvemult = 12 where pvipvcod = 900; "
             "select f_tratar_reserva(10)");
    const QString itens = itensNoBanco();
    const QString cabecalho = cabecalhoNoBanco();
    const auto reservado = [this](int produto) {
        return tdb.scalar(QStringLiteral("select trim_scale(estqtderes) from est where estempparcod = 10 and "
                                         "estprocod = %1")
                              .arg(produto));
    };
    const QString reservaDoPedido = reservado(1);
    ASSERT_NE(reservaDoPedido, "0");
    for (const char *status : {"FT", "EX", "EP", "MP"}) {
        SCOPED_TRACE(status);
        tdb.exec(KV_CARGA_STATUS "update pv set pvsta = 'AB' where pvcod = 900; select f_tratar_reserva(10)");
        abre(900);
        // Workstation B moves the order, recounting what it reserves, while
        // the clerk types a line of pasta: the line waits for the order's
        // row and then finds it moved.
        kv::ModalScript script;
        script.press(QStringLiteral("&OK"));
        bool aplicou = true;
        kv::test::DuasEstacoes(
            tdb, database,
            [&] {
                ExecutaSQL(QStringLiteral(KV_CARGA_STATUS "select 1"));
                ExecutaSQL(QStringLiteral("update pv set pvsta = :0 where pvcod = 900"), QString::fromLatin1(status));
                ExecutaSQL(QStringLiteral("select f_tratar_reserva(10)"));
            },
            [&] {
                linhaBoa();
                balcao.Entrada.ProCod = QStringLiteral("7");
                balcao.Entrada.UVECod = QStringLiteral("71");
                balcao.Entrada.PercDesc = QStringLiteral("5");
                balcao.Entrada.Qtde = QStringLiteral("3");
                aplicou = balcao.AplicaItem();
            });
        EXPECT_FALSE(aplicou);
        EXPECT_EQ(corpo(script.last()), QStringLiteral("Este pedido não está mais disponível para alteração.\n"
                                                       "Situação atual: %1.")
                                            .arg(QLatin1String(status)));
        EXPECT_EQ(tdb.scalar("select pvsta from pv where pvcod = 900"), status);
        EXPECT_EQ(itensNoBanco(), itens);
        EXPECT_EQ(cabecalhoNoBanco(), cabecalho);
        // Nothing typed is left to reach the order later.
        EXPECT_FALSE(QueryPV.UpdatesPending());
        EXPECT_FALSE(QueryPVI.UpdatesPending());
        // The reservation is what B left, and a recount keeps it.
        const QString esperado = QLatin1String(status) == QLatin1String("MP") ? reservaDoPedido : QStringLiteral("0");
        EXPECT_EQ(reservado(1), esperado);
        tdb.exec("select f_tratar_reserva(10)");
        EXPECT_EQ(reservado(1), esperado);
        EXPECT_EQ(reservado(7), "0");
    }
}

TEST_F(ItemBalcaoTest, ALineWritesTheHeaderButNeverItsStatusHoldsOrLoading)
{
    // Since the screen read the order, its mark was taken, it was held for a
    // discount request and given a loading elsewhere; and the user chose
    // another status, not saved yet. The screen's copy has none of it.
    tdb.exec("insert into car (carcod, carempparcod, carnum, carsta) values (55, 10, 1, 'MT');"
             "update pv set pvusuparcodalterando = 101, pvbloq = 'S', pvcarcod = 55 where pvcod = 900");
    QueryPV.FieldByName(QStringLiteral("pvsta"))->SetAsString(QStringLiteral("AA"));
    linhaBoa();
    ASSERT_TRUE(balcao.AplicaItem());
    EXPECT_EQ(tdb.scalar("select concat_ws('|', pvsta, pvusuparcodalterando, pvbloq, pvcarcod) from pv where "
                         "pvcod = 900"),
              "AB|101|S|55");
    EXPECT_EQ(cabecalhoNoBanco(), cabecalhoNaTela());
    EXPECT_EQ(itensNoBanco(), itensNaTela());
}

} // namespace
