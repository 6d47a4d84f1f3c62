// The order save without the screen: what each line is served against
// stock, the sales restrictions and the order's sums; two workstations
// saving orders of one customer beyond his credit, or two orders using one
// discount grant, one after the other under the customer's lock; a change
// saved while another workstation maps the order; the information on cut
// lines given once; the questions and that information with nothing locked.

#include "core/Sessao.h"
#include "core/SqlHelpers.h"
#include "platform/db/Exceptions.h"
#include "sales/orders/ExclusaoPedido.h"
#include "sales/orders/MudancaStatusPedido.h"
#include "sales/orders/TPVControle.h"
#include "sales/orders/TServicoAutorizacaoDesconto.h"
#include "sales/orders/pv/ComandosPedido.h"
#include "sales/orders/pv/GravacaoPedido.h"
#include "sales/orders/pv/InformacoesPedido.h"
#include "sales/tests/ApoioEstacoes.h"
#include "sales/tests/ApoioPedidoVenda.h"
#include "tests/support/CargaStatusPedido.h"
#include "tests/support/LockWait.h"
#include "tests/support/QtPrinters.h"

#include <QVariantList>

#include <gtest/gtest.h>

#include <functional>
#include <tuple>

namespace {

using kv::Decimal;

Decimal dec(const char *texto)
{
    return Decimal::fromString(QString::fromLatin1(texto));
}

QString txt(const Decimal &d)
{
    return d.toString();
}

// Two products: rice by the unit (packaging 101) and beans by the box of 6
// (201), with their stock rows in company 10.
struct GravacaoPedidoTeste : ::testing::Test, kv::test::BancoPedidoVenda {
    GravacaoPedidoTeste()
    {
        tdb.exec(R"(
insert into marcas (marcascod, marcasdes) values (1, 'CASA');
insert into pro (procod, prodes, promarcascod) values (1, 'ARROZ', 1), (2, 'FEIJAO', 1);
insert into uve (uvecod, uveprocod, uvetipo, uvemult, uvedispven) values (101, 1, 'P', 1, 'S'), (201, 2, 'P', 6, 'S');
insert into est (estempparcod, estprocod, estqtde, estqtderes, estqtdecont) values (10, 1, 0, 0, 0), (10, 2, 600, 0, 0);
select teste_estoque_inseridos(); commit; select teste_estoque_inseridos_sem_movimentos();
)");
    }
    // The credit and flexible-balance check of an order of customer 50 and
    // representative 7 on plan 4 and collection 2, approved, whose line of
    // product 1 counts for the balance.
    static kv::CreditoFlexPedido credito(int pedido, const Decimal &subTotal, const Decimal &desconto)
    {
        kv::CreditoFlexPedido p;
        p.pedido = pedido;
        p.empresa = 10;
        p.cliente = 50;
        p.rca = 7;
        p.plano = 4;
        p.cobranca = 2;
        p.alvo = QStringLiteral("AA");
        p.tipoOperacao = QStringLiteral("G");
        p.subTotal = subTotal;
        p.desconto = desconto;
        p.semDescontoQtdeNemPromocao = true;
        p.clienteCalculaFlex = true;
        p.rcaUsaFlex = true;
        p.produtoAtual = 1;
        return p;
    }
    void linha(int pedido, int seq, int produto, int uve, const char *qtde, const char *ate, const char *valor = "2") const
    {
        // Its reservation follows, as the order's save recounts it.
        tdb.exec(QStringLiteral("insert into pvi (pvipvempparcod, pvipvcod, pviseq, pviprocod, pviuvecod, pviqtde, "
                                "pviqtdeate, pviqtdeatecar, pviuvemult, pvivlven) values (10, %1, %2, %3, %4, %5, %6, "
                                "%6, 1, %7); select f_tratar_reserva(10, array[%3])")
                     .arg(pedido)
                     .arg(seq)
                     .arg(produto)
                     .arg(uve)
                     .arg(QString::fromLatin1(qtde), QString::fromLatin1(ate), QString::fromLatin1(valor)));
    }
    QString linhaGravada(int pedido, int seq) const
    {
        return tdb.scalar(QStringLiteral("select pviqtde || '|' || pviqtdeate from pvi where pvipvcod = %1 and "
                                         "pviseq = %2")
                              .arg(pedido)
                              .arg(seq));
    }
    static kv::ItemAtendimento item(int seq, int produto, int uve, const char *qtde, const char *ate,
                                    const char *valor = "2")
    {
        kv::ItemAtendimento i;
        i.sequencia = seq;
        i.produto = produto;
        i.embalagem = uve;
        i.quantidade = dec(qtde);
        i.atendida = dec(ate);
        i.carregada = dec(ate);
        i.valorVenda = dec(valor);
        return i;
    }
    static kv::ContextoAtendimento contexto(int pedido, const char *carregado = "AA", const char *alvo = "AA")
    {
        kv::ContextoAtendimento c;
        c.pedido = pedido;
        c.empresa = 10;
        c.cliente = 50;
        c.tipoOperacao = QStringLiteral("G");
        c.statusCarregado = QString::fromLatin1(carregado);
        c.alvo = QString::fromLatin1(alvo);
        return c;
    }
};

TEST_F(GravacaoPedidoTeste, EachLineIsServedFromWhatItHadAndWhatTheStockFrees)
{
    // Rice's stored line had 6 served; the stock row gives the free (or, for
    // kind "C", the accounting) packages.
    const struct {
        const char *caso;
        const char *qtde;
        int livre, contabil;
        const char *tipo;
        bool trava;
        const char *carregado, *alvo;
        const char *atendida;
        // The stored line afterwards (quantity|served): a line served short
        // has its served quantity written at once, another its quantity.
        const char *gravada;
    } casos[] = {
        {"increased, lock on, no stock: keeps what it had", "10", 0, 0, "G", true, "AA", "AA", "6", "6|6"},
        {"increased, lock off, no stock: served in full", "10", 0, 0, "G", false, "AA", "AA", "10", "6|10"},
        {"reduced below what was served: served as ordered", "4", 0, 0, "G", true, "AA", "AA", "4", "4|6"},
        {"stock enough for the increase", "10", 5, 0, "G", true, "AA", "AA", "10", "10|6"},
        {"stock short: what it had and what is free", "10", 2, 0, "G", false, "AA", "AA", "8", "6|8"},
        // What the order held comes back to it: its 6 and the 5 free.
        {"another status serves as if nothing had been", "10", 5, 0, "G", true, "AA", "AB", "10", "10|6"},
        {"a pending order had nothing served", "10", 3, 0, "G", true, "AP", "AP", "3", "6|3"},
        {"accounting stock never serves beyond the order", "10", 0, 20, "C", true, "AA", "AA", "10", "6|10"},
        {"accounting stock short, its own lock on", "10", 50, 0, "C", true, "AA", "AA", "6", "6|6"},
        {"unchanged quantity keeps its figures", "6", 0, 0, "G", true, "AA", "AA", "6", "6|6"},
    };
    int pedido = 700;
    for (const auto &c : casos) {
        SCOPED_TRACE(c.caso);
        ++pedido;
        // The earlier cases' orders gone: the free stock is this case's, over
        // what the stored line reserves while the stored order reserves.
        tdb.exec("delete from pvi; delete from pv; select f_tratar_reserva(10)");
        gravaPedido(pedido, c.carregado, "DIGITANDO", 101);
        linha(pedido, 1, 1, 101, "6", "6");
        tdb.exec(QStringLiteral("select teste_estoque(estempparcod, estprocod, 'estqtde', %1 + estqtderes), teste_estoque(estempparcod, estprocod, 'estqtdecont', %2) from est where estprocod = 1")
                     .arg(c.livre)
                     .arg(c.contabil));
        kv::ContextoAtendimento ctx = contexto(pedido, c.carregado, c.alvo);
        ctx.tipoOperacao = QString::fromLatin1(c.tipo);
        // Each kind has its own switch: only the one of the kind counts.
        ctx.travaEstoque = QLatin1String(c.tipo) == QLatin1String("G") && c.trava;
        ctx.travaEstoqueContabil = QLatin1String(c.tipo) == QLatin1String("C") && c.trava;
        std::vector<kv::ItemAtendimento> itens{item(1, 1, 101, c.qtde, "6")};
        kv::CalculaQuantidadesAtendidas(ctx, itens);
        EXPECT_EQ(txt(itens[0].atendida), c.atendida);
        EXPECT_EQ(itens[0].carregada, itens[0].atendida);
        EXPECT_EQ(linhaGravada(pedido, 1), c.gravada) << "stored quantity|served";
    }
}

TEST_F(GravacaoPedidoTeste, AProductTwiceKeepsEachLinesOwnQuantities)
{
    tdb.exec("update conf set confpvpermiteuverepetida = 'S' where confempparcod = 10");
    gravaPedido(730, "AA", "DIGITANDO", 101);
    linha(730, 1, 1, 101, "3", "3");
    linha(730, 2, 1, 101, "4", "4");
    kv::ContextoAtendimento ctx = contexto(730);
    ctx.travaEstoque = true;
    // The first line goes from 3 to 5 with nothing free; the second stays.
    std::vector<kv::ItemAtendimento> itens{item(1, 1, 101, "5", "3"), item(2, 1, 101, "4", "4")};
    kv::CalculaQuantidadesAtendidas(ctx, itens);
    EXPECT_EQ(txt(itens[0].atendida), "3");
    EXPECT_EQ(txt(itens[1].atendida), "4");
    EXPECT_EQ(linhaGravada(730, 1), "3|3");
    EXPECT_EQ(linhaGravada(730, 2), "4|4");
}

TEST_F(GravacaoPedidoTeste, APartOfABoxIsServedOnlyWhereItIsSoldInFractionsAndInWholeUnits)
{
    // Two boxes of 6 beans asked with 9 or 10 units free: a box sold only
    // whole serves 1; one sold in fractions serves 1,5 (9 units), never
    // 1,6666 (9,9996 units, a fraction of a unit left in stock).
    const struct {
        const char *livre;
        const char *fracionada;
        const char *atendida;
    } casos[] = {{"9", "N", "1"}, {"10", "N", "1"}, {"9", "S", "1.5"}, {"10", "S", "1.5"}, {"12", "S", "2"}};
    int pedido = 770;
    for (const auto &c : casos) {
        SCOPED_TRACE(std::string(c.livre) + c.fracionada);
        ++pedido;
        tdb.exec(QStringLiteral("delete from pvi; delete from pv; select f_tratar_reserva(10); select teste_estoque(estempparcod, estprocod, 'estqtde', %1) from est where estprocod = 2; update uve set "
                                "uvepermitirvendafracionada = '%2' where uvecod = 201 or uvessegcod = 201")
                     .arg(QLatin1String(c.livre), QLatin1String(c.fracionada)));
        gravaPedido(pedido, "AA", "DIGITANDO", 101);
        linha(pedido, 1, 2, 201, "2", "0");
        kv::ContextoAtendimento ctx = contexto(pedido, "AP", "AA");
        ctx.travaEstoque = true;
        std::vector<kv::ItemAtendimento> itens{item(1, 2, 201, "2", "0")};
        kv::CalculaQuantidadesAtendidas(ctx, itens);
        EXPECT_EQ(txt(itens[0].atendida), c.atendida);
    }
}

TEST_F(GravacaoPedidoTeste, ARestrictionAlreadyReachedCutsTheLine)
{
    tdb.exec("select teste_estoque(estempparcod, estprocod, 'estqtde', 1000) from est where estprocod = 1");
    // Ten units of rice a customer may buy in 30 days.
    tdb.exec("insert into restrvenda (restrvendaempparcod, restrvendaprocod, restrvendauvecod, restrvendaqtde, "
             "restrvendadias) values (10, 1, 101, 10, 30)");
    // What does not count: an excluded, a pending, an old order, another
    // customer's.
    gravaPedido(741, "EX", "APROVADO", 101);
    gravaPedido(742, "AP", "BLOQUEADO", 101);
    gravaPedido(743, "AA", "APROVADO", 101);
    tdb.exec("update pv set pvcadhorario = now() - interval '40 days' where pvcod = 743");
    gravaPedido(744, "AA", "APROVADO", 101, 52);
    for (int p : {741, 742, 743, 744})
        linha(p, 1, 1, 101, "100", "100");
    const struct {
        const char *jaPedido; // in another live order of the customer this week
        const char *atendida;
        bool cortada;
    } casos[] = {{"2", "5", false}, {"5", "5", false}, {"8", "2", true}, {"10", "0", true}, {"30", "0", true}};
    const int pedido = 750;
    for (const auto &c : casos) {
        SCOPED_TRACE(c.jaPedido);
        tdb.exec("delete from pvi where pvipvcod in (740, 750); delete from pv where pvcod in (740, 750)");
        gravaPedido(740, "AA", "APROVADO", 101);
        linha(740, 1, 1, 101, c.jaPedido, c.jaPedido);
        gravaPedido(pedido, "AA", "DIGITANDO", 101);
        linha(pedido, 1, 1, 101, "5", "5");
        linha(pedido, 2, 2, 201, "1", "1");
        std::vector<kv::ItemAtendimento> itens{item(1, 1, 101, "5", "5"), item(2, 2, 201, "1", "1")};
        const kv::TotaisAtendimento t = kv::CalculaQuantidadesAtendidas(contexto(pedido), itens);
        EXPECT_EQ(txt(itens[0].atendida), c.atendida);
        EXPECT_EQ(itens[0].carregada, itens[0].atendida);
        EXPECT_EQ(itens[0].cortado, c.cortada);
        EXPECT_EQ(t.cortou, c.cortada);
        EXPECT_FALSE(itens[1].cortado);
        EXPECT_EQ(txt(itens[1].atendida), "1");
    }
}

TEST_F(GravacaoPedidoTeste, TheSumsCountOrderedServedAndLoadedWithFreightAndInsurance)
{
    gravaPedido(760, "AA", "DIGITANDO", 101);
    linha(760, 1, 1, 101, "4", "4", "2.5");
    linha(760, 2, 2, 201, "3", "3", "1.25");
    kv::ContextoAtendimento ctx = contexto(760);
    ctx.travaEstoque = true;
    ctx.frete = dec("10");
    ctx.seguro = dec("5");
    // Rice up to 10 with nothing free: 4 served; beans stay.
    std::vector<kv::ItemAtendimento> itens{item(1, 1, 101, "10", "4", "2.5"), item(2, 2, 201, "3", "3", "1.25")};
    itens[0].valorFinalUnitario = dec("2.4");
    const kv::TotaisAtendimento t = kv::CalculaQuantidadesAtendidas(ctx, itens);
    EXPECT_EQ(txt(itens[0].valorTotal), "10");
    EXPECT_EQ(txt(itens[0].valorFinal), "9.6");
    EXPECT_EQ(txt(itens[1].valorTotal), "3.75");
    EXPECT_EQ(txt(t.pedido), "38.75");   // 25 + 3.75 + 10
    EXPECT_EQ(txt(t.atendido), "23.75"); // 10 + 3.75 + 10
    EXPECT_EQ(txt(t.carregado), "28.75"); // and the insurance
}

TEST_F(GravacaoPedidoTeste, TheFlexibleBalanceMustCoverTheDiscountBeyondWhatTheOrderHadSaved)
{
    tdb.exec("update rca set rcausadebcred = 'S' where rcaparcod = 7");
    tdb.exec("update est set estcalcdebcred = 'S'");
    gravaPedido(770, "AA", "DIGITANDO", 101);
    tdb.exec("update pv set pvplpgcod = 4, pvtccod = 2, pvvldesc = 3 where pvcod = 770");
    // The stored line holds those 3 (table 13, sold at 10): the balance
    // counts them already.
    linha(770, 1, 1, 101, "1", "1", "10");
    tdb.exec("update pvi set pvivltab = 13 where pvipvcod = 770");
    const Decimal saldo = kv::FlexDoRepresentante(7).saldo;
    // Within the balance: what it has, the 3 this order already took, and
    // not a cent more.
    const Decimal limite = saldo + dec("3");
    const struct {
        const char *caso;
        Decimal desconto;
        bool semPromocao, clienteFlex, rcaFlex;
        int produto;
        bool recusa;
    } casos[] = {
        {"a cent beyond the balance", limite + dec("0.01"), true, true, true, 1, true},
        {"exactly the balance", limite, true, true, true, 1, false},
        {"a promotion or quantity discount on the line", limite + dec("1"), false, true, true, 1, false},
        {"a customer outside the rule", limite + dec("1"), true, false, true, 1, false},
        {"a representative without a flexible balance", limite + dec("1"), true, true, false, 1, false},
        {"a product that does not count", limite + dec("1"), true, true, true, 9, false},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.caso);
        kv::CreditoFlexPedido p = credito(770, dec("10"), c.desconto);
        p.semDescontoQtdeNemPromocao = c.semPromocao;
        p.clienteCalculaFlex = c.clienteFlex;
        p.rcaUsaFlex = c.rcaFlex;
        p.produtoAtual = c.produto;
        const kv::RecusaCreditoFlex r = kv::VerificaCreditoEFlex(p);
        EXPECT_EQ(r.mensagem, c.recusa ? QStringLiteral("Saldo flexível RCA insuficiente!") : QString());
        EXPECT_EQ(r.flex, c.recusa);
    }
}

TEST_F(GravacaoPedidoTeste, ADiscountWithinTheBalanceIsAcceptedAtTheFieldAndAtTheSaveACentMoreAtNeither)
{
    // A balance of 4 with the order at table price; the field weighs 10 %
    // against it, then the spread stores the discounted lines before the
    // save weighs the order's discount again.
    tdb.exec("update rca set rcausadebcred = 'S', rcadclimite = 4 where rcaparcod = 7");
    tdb.exec("update est set estcalcdebcred = 'S'");
    const struct {
        const char *caso, *tabela, *desconto;
        bool aceita;
    } casos[] = {
        {"10 % of 24,00 is 2,40", "24", "2.40", true},
        {"10 % of 40,10 is 4,01", "40.10", "4.01", false},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.caso);
        tdb.exec("delete from pvi; delete from pv");
        gravaPedido(790, "AA", "DIGITANDO", 101);
        tdb.exec("update pv set pvplpgcod = 4, pvtccod = 2 where pvcod = 790");
        linha(790, 1, 1, 101, "1", "1", c.tabela);
        tdb.exec(QStringLiteral("update pvi set pvivltab = pvivlven where pvipvcod = 790"));
        ASSERT_EQ(txt(kv::FlexDoRepresentante(7).saldo), "4");

        TPVControle campo(nullptr);
        campo.CarregarItens(790, 10);
        EXPECT_EQ(campo.PermiteDesconto(dec("4"), dec("0.10")), c.aceita);

        tdb.exec("update pvi set pvivlven = pvivltab * 0.9, pvivltotal = pvivltab * 0.9 where pvipvcod = 790");
        EXPECT_EQ(kv::VerificaCreditoEFlex(credito(790, dec(c.tabela) - dec(c.desconto), dec(c.desconto))).mensagem,
                  c.aceita ? QString() : QStringLiteral("Saldo flexível RCA insuficiente!"));
    }
}

// The save's transaction as a workstation runs it; its own writes stand
// for the screen's datasets.
struct Gravacao {
    kv::GravacaoPedido g;
    kv::PassosGravacao passos;
    int informacoes = 0;

    Gravacao(int pedido, int cliente, const char *alvo, const char *subTotal)
    {
        g.pedido = pedido;
        g.empresa = 10;
        g.cliente = cliente;
        g.rca = 7;
        g.alvo = QString::fromLatin1(alvo);
        g.tipoNotaOperacao = QStringLiteral("VE");
        g.credito.pedido = pedido;
        g.credito.empresa = 10;
        g.credito.cliente = cliente;
        g.credito.rca = 7;
        g.credito.plano = 4;
        g.credito.cobranca = 2;
        g.credito.alvo = g.alvo;
        g.credito.tipoOperacao = QStringLiteral("G");
        g.credito.subTotal = dec(subTotal);
        g.atendimento = GravacaoPedidoTeste::contexto(pedido, "AA", alvo);
        g.atendimento.cliente = cliente;
        // The status the order is in now, as a screen opening it loads it.
        g.atendimento.statusCarregado =
            RetornaValor(QStringLiteral("select coalesce(trim(pvsta),'') from pv where pvcod = :0 and pvempparcod = 10"),
                         pedido)
                .toString();
        g.itens.push_back(GravacaoPedidoTeste::item(1, 2, 201, "1", "1", subTotal));
        passos.informa = [this](const QString &) { ++informacoes; };
        passos.aplica = [](const kv::GravacaoPedido &gravacao) {
            ExecutaSQL(QStringLiteral("update pv set pvsta = :0, pvsit = :1, pvvltotalate = cast(:2 as numeric) where "
                                      "pvcod = :3"),
                       QVariantList{gravacao.status, gravacao.situacao, gravacao.totais.atendido.toVariant(),
                                    gravacao.pedido});
        };
    }
    // The refusal, or empty when saved.
    QString grava()
    {
        try {
            static const int dono = 0;
            kv::GravaPedido(g, passos, &dono);
            return QString();
        } catch (const kv::BaseException &e) {
            return e.message();
        }
    }
};

TEST_F(GravacaoPedidoTeste, TwoWorkstationsCannotTogetherTakeTheCustomerBeyondHisCredit)
{
    // Two orders of Mercado Azul (limit 1000) being typed, 600 each.
    for (int p : {800, 801}) {
        gravaPedido(p, "AA", "DIGITANDO", 101);
        tdb.exec(QStringLiteral("update pv set pvplpgcod = 4, pvtccod = 2, pvvltotalate = 600 where pvcod = %1").arg(p));
        linha(p, 1, 2, 201, "1", "1", "600");
    }
    // Typed orders hold no credit yet: each alone fits.
    EXPECT_EQ(txt(kv::LimiteDisponivelGravacao(50)), "1000");

    QString recusaB, recusaA;
    kv::test::DuasEstacoes(
        tdb, db, [&] { recusaB = Gravacao(800, 50, "AA", "600").grava(); },
        [&] { recusaA = Gravacao(801, 50, "AA", "600").grava(); });
    EXPECT_EQ(recusaB, "");
    EXPECT_EQ(recusaA.toStdString(),
              "Valor ultrapassa o limite de crédito disponível do cliente ou o cliente não possui nenhum limite "
              "disponível.\r\nValor:  600,00\r\nLimite: 400,00\r\n");
    EXPECT_EQ(pedido(800, "pvsit, pvsta"), "APROVADO|AA");
    // Nothing of the second was written.
    EXPECT_EQ(pedido(801, "pvsit, pvsta, pvvltotalate"), "DIGITANDO|AA|600");
    EXPECT_EQ(noBanco("select count(*) from pvi where pvipvcod = 801 and pvivlfrete is not null"), "0");

    // A pending order holds no credit and is not checked.
    EXPECT_EQ(Gravacao(801, 50, "AP", "600").grava(), "");
    EXPECT_EQ(pedido(801, "pvsit, pvsta"), "BLOQUEADO|AP");
}

// The save as the screen runs it, the lines' served quantities written by
// the screen's part (aplica), with the company's stock lock on.
QString salvaComEstoque(int pedido, int cliente, std::vector<kv::ItemAtendimento> itens)
{
    Gravacao s(pedido, cliente, "AA", "2");
    s.g.atendimento.travaEstoque = true;
    s.g.itens = std::move(itens);
    s.passos.aplica = [](const kv::GravacaoPedido &g) {
        for (const kv::ItemAtendimento &i : g.itens)
            ExecutaSQL(QStringLiteral("update pvi set pviqtdeate = cast(:0 as numeric) where pvipvempparcod = 10 and "
                                      "pvipvcod = :1 and pviseq = :2"),
                       QVariantList{i.atendida.toVariant(), g.pedido, i.sequencia});
        ExecutaSQL(QStringLiteral("update pv set pvsta = :0, pvsit = :1 where pvcod = :2"),
                   QVariantList{g.status, g.situacao, g.pedido});
    };
    return s.grava();
}

TEST_F(GravacaoPedidoTeste, TwoSavesTakingTheLastUnitsTheSecondServesOnlyWhatIsLeft)
{
    // 600 beans free, 100 boxes of 6. B's order takes all of them and has
    // not committed; A's order (another customer, so the customers' locks
    // do not meet) waits for the stock rows, then finds nothing free.
    for (const auto &[pedido, cliente, caixas] : {std::tuple{800, 50, "100"}, std::tuple{801, 51, "10"}}) {
        gravaPedido(pedido, "AA", "DIGITANDO", 101, cliente);
        tdb.exec(QStringLiteral("update pv set pvplpgcod = 4, pvtccod = 2 where pvcod = %1;"
                                "insert into pvi (pvipvempparcod, pvipvcod, pviseq, pviprocod, pviuvecod, pviqtde, "
                                "pviqtdeate, pviuvemult, pvivlven) values (10, %1, 1, 2, 201, %2, 0, 6, 0.02)")
                     .arg(pedido)
                     .arg(QLatin1String(caixas)));
    }
    QString recusaB, recusaA;
    kv::test::DuasEstacoes(
        tdb, db, [&] { recusaB = salvaComEstoque(800, 50, {item(1, 2, 201, "100", "0", "0.02")}); },
        [&] { recusaA = salvaComEstoque(801, 51, {item(1, 2, 201, "10", "0", "0.02")}); });
    EXPECT_EQ(recusaB, "");
    EXPECT_EQ(recusaA, "");
    EXPECT_EQ(noBanco("select string_agg(pvipvcod || ':' || trim_scale(pviqtdeate), ' ' order by pvipvcod) from pvi"),
              "800:100 801:0");
    EXPECT_EQ(noBanco("select trim_scale(estqtderes) from est where estprocod = 2"), "600");
}

TEST_F(GravacaoPedidoTeste, TheSaveMovesTheReservationsInItsOwnTransaction)
{
    // An order served 6 of rice and 2 boxes of beans, changed to 10 and 5:
    // once the save has committed, nothing is left for a later recount.
    tdb.exec("select teste_estoque(estempparcod, estprocod, 'estqtde', 1000), teste_estoque(estempparcod, estprocod, 'estqtderes', 0) from est");
    gravaPedido(820, "AA", "DIGITANDO", 101);
    tdb.exec("update pv set pvplpgcod = 4, pvtccod = 2 where pvcod = 820");
    tdb.exec("insert into pvi (pvipvempparcod, pvipvcod, pviseq, pviprocod, pviuvecod, pviqtde, pviqtdeate, "
             "pviuvemult, pvivlven) values (10, 820, 1, 1, 101, 6, 6, 1, 0.01), (10, 820, 2, 2, 201, 2, 2, 6, 0.01)");
    tdb.exec("select f_tratar_reserva(10)");
    const QString reservas =
        QStringLiteral("select string_agg(estprocod || ':' || trim_scale(estqtderes), ' ' order by estprocod) from est");
    EXPECT_EQ(noBanco(reservas), "1:6 2:12");
    EXPECT_EQ(salvaComEstoque(820, 50, {item(1, 1, 101, "10", "6", "0.01"), item(2, 2, 201, "5", "2", "0.01")}), "");
    EXPECT_EQ(noBanco(reservas), "1:10 2:30");
}

TEST_F(GravacaoPedidoTeste, AChangeOfStatusAloneNeverCutsWhatTheOrderHeld)
{
    // Two orders hold the last 24 beans, 2 boxes each, where the company
    // sells nothing without stock. Saved blocked for separation, or approved
    // again, each keeps its boxes: what its stored lines hold is its own
    // save's, which serves it again from nothing.
    tdb.exec("select teste_estoque(10, 2, 'estqtde', 24)");
    const std::pair<int, const char *> pedidos[] = {{840, "AA"}, {841, "AB"}};
    for (const auto &[p, status] : pedidos) {
        gravaPedido(p, status, "APROVADO", 101);
        tdb.exec(QStringLiteral("update pv set pvplpgcod = 4, pvtccod = 2 where pvcod = %1;"
                                "insert into pvi (pvipvempparcod, pvipvcod, pviseq, pviprocod, pviuvecod, pviqtde, "
                                "pviqtdeate, pviqtdeatecar, pviuvemult, pvivlven) values (10, %1, 1, 2, 201, 2, 2, 2, 6, "
                                "0.01)")
                     .arg(p));
    }
    tdb.exec("select f_tratar_reserva(10)");
    for (const auto &[p, para] : {std::pair{840, "AB"}, std::pair{841, "AA"}}) {
        SCOPED_TRACE(para);
        Gravacao s(p, 50, para, "0.02");
        s.g.atendimento.travaEstoque = true;
        s.g.itens = {item(1, 2, 201, "2", "2", "0.01")};
        s.passos.aplica = [](const kv::GravacaoPedido &g) {
            for (const kv::ItemAtendimento &i : g.itens)
                ExecutaSQL(QStringLiteral("update pvi set pviqtdeate = cast(:0 as numeric) where pvipvempparcod = 10 "
                                          "and pvipvcod = :1 and pviseq = :2"),
                           QVariantList{i.atendida.toVariant(), g.pedido, i.sequencia});
            ExecutaSQL(QStringLiteral("update pv set pvsta = :0, pvsit = :1 where pvcod = :2"),
                       QVariantList{g.status, g.situacao, g.pedido});
        };
        EXPECT_EQ(s.grava(), "");
        EXPECT_EQ(pedido(p, "pvsta"), para);
        EXPECT_EQ(noBanco(QStringLiteral("select trim_scale(pviqtdeate) from pvi where pvipvcod = %1").arg(p)), "2");
        EXPECT_EQ(noBanco("select trim_scale(estqtderes) || '/' || trim_scale(estqtde - estqtderes) from est where "
                          "estprocod = 2"),
                  "24/0");
    }
}

TEST_F(GravacaoPedidoTeste, ADiscountGrantServesOneOrderOnly)
{
    tdb.exec("insert into descontopv (descpvcod, descpvsta, descpvperc) values (5, 'D', 3)");
    for (const auto &[p, cliente] : {std::pair{810, 50}, std::pair{811, 52}}) {
        gravaPedido(p, "AP", "DIGITANDO", 101, cliente);
        tdb.exec(QStringLiteral("update pv set pvdescpvcod = 5 where pvcod = %1").arg(p));
        linha(p, 1, 2, 201, "1", "1", "50");
    }
    QString recusaB, recusaA;
    kv::test::DuasEstacoes(
        tdb, db,
        [&] {
            Gravacao b(810, 50, "AP", "50");
            b.g.desconto = 5;
            recusaB = b.grava();
        },
        [&] {
            Gravacao a(811, 52, "AP", "50");
            a.g.desconto = 5;
            recusaA = a.grava();
        });
    EXPECT_EQ(recusaB, "");
    EXPECT_EQ(recusaA, "O desconto concedido 5 já foi utilizado por outro pedido.");
    EXPECT_EQ(noBanco("select descpvsta from descontopv"), "U");
    EXPECT_EQ(pedido(811, "pvsit"), "DIGITANDO");

    // The order that used it saves again with it.
    Gravacao denovo(810, 50, "AP", "50");
    denovo.g.desconto = 5;
    denovo.g.descontoDoPedido = 5;
    EXPECT_EQ(denovo.grava(), "");
}

TEST_F(GravacaoPedidoTeste, AProductOnTwoLinesIsServedFromItsFreeStockOnce)
{
    // 10 beans free and the lock on products without stock: what the first
    // line takes is gone for the second, whatever its packaging.
    tdb.exec("insert into uve (uvecod, uveprocod, uvetipo, uvemult, uvedispven) values (202, 2, 'A', 1, 'S')");
    const struct {
        const char *caso;
        int uve1;
        const char *q1;
        int uve2;
        const char *q2;
        const char *atendidas;
    } casos[] = {
        {"a box of 6, then 10 units", 201, "1", 202, "10", "1 4"},
        {"10 units on two lines", 202, "10", 202, "10", "10 0"},
        {"4 units, then a box of 6: just enough", 202, "4", 201, "1", "4 1"},
    };
    int p = 860;
    for (const auto &c : casos) {
        SCOPED_TRACE(c.caso);
        ++p;
        tdb.exec("select teste_estoque(estempparcod, estprocod, 'estqtde', 10), teste_estoque(estempparcod, estprocod, 'estqtderes', 0) from est where estprocod = 2");
        gravaPedido(p, "AA", "DIGITANDO", 101);
        tdb.exec(QStringLiteral("update pv set pvplpgcod = 4, pvtccod = 2 where pvcod = %1;"
                                "insert into pvi (pvipvempparcod, pvipvcod, pviseq, pviprocod, pviuvecod, pviqtde, "
                                "pviqtdeate, pviuvemult, pvivlven) values (10, %1, 1, 2, %2, %3, 0, %4, 0.01), "
                                "(10, %1, 2, 2, %5, %6, 0, %7, 0.01)")
                     .arg(p)
                     .arg(c.uve1)
                     .arg(QLatin1String(c.q1))
                     .arg(c.uve1 == 201 ? 6 : 1)
                     .arg(c.uve2)
                     .arg(QLatin1String(c.q2))
                     .arg(c.uve2 == 201 ? 6 : 1));
        EXPECT_EQ(salvaComEstoque(p, 50, {item(1, 2, c.uve1, c.q1, "0", "0.01"), item(2, 2, c.uve2, c.q2, "0", "0.01")}),
                  "");
        EXPECT_EQ(noBanco(QStringLiteral("select string_agg(trim_scale(pviqtdeate)::text, ' ' order by pviseq) from pvi "
                                         "where pvipvcod = %1")
                              .arg(p)),
                  c.atendidas);
        EXPECT_EQ(noBanco("select trim_scale(estqtde - estqtderes) from est where estprocod = 2"), "0")
            << "free stock after the save";
        tdb.exec(QStringLiteral(KV_CARGA_STATUS "update pv set pvsta = 'EX' where pvcod = %1").arg(p));
    }
}

TEST_F(GravacaoPedidoTeste, ADiscountAnsweredWhileTheSaveWaitedLeavesTheOrderUnblocked)
{
    // The order's request is answered by another workstation that holds
    // what the save needs: a grant at another order screen made while that
    // workstation saves an order of the same customer, or an approval at
    // the special authorisation screen, which locks the order. The save
    // waits for it, and then sees the answer.
    const struct {
        const char *caso;
        bool novo;
        bool telaEspecial;
    } casos[] = {
        {"granted while the customer's row was held, changed order", false, false},
        {"granted while the customer's row was held, new order", true, false},
        {"approved at the special screen, changed order", false, true},
        {"approved at the special screen, new order", true, true},
    };
    int p = 870;
    for (const auto &c : casos) {
        SCOPED_TRACE(c.caso);
        ++p;
        gravaPedido(p, "AA", "DIGITANDO", 101);
        tdb.exec(QStringLiteral("update pv set pvbloq = 'S' where pvcod = %1").arg(p));
        linha(p, 1, 2, 201, "1", "1", "50");
        const int chave =
            TServicoAutorizacaoDesconto::RequisitaAutorizacaoPedido(p, dec("3"), dec("5"), Decimal(), Decimal());
        Gravacao a(p, 50, "AA", "50");
        a.g.novo = c.novo;
        a.g.usaAutorizacaoDesconto = true;
        a.passos.aplica = [](const kv::GravacaoPedido &g) {
            ExecutaSQL(QStringLiteral("update pv set pvbloq = :0, pvsit = :1 where pvcod = :2"),
                       QVariantList{g.bloqueio, g.situacao, g.pedido});
        };
        QString recusa;
        kv::test::DuasEstacoes(
            tdb, db,
            [&] {
                if (c.telaEspecial) {
                    kv::RespondeRequisicoesDesconto({chave}, true, QString());
                } else {
                    kv::TravaClientePedido(50);
                    TServicoAutorizacaoDesconto::ConcedeAutorizacao(chave, 7);
                }
            },
            [&] { recusa = a.grava(); });
        EXPECT_EQ(recusa, "");
        EXPECT_FALSE(a.g.bloqueouAutorizacao) << "the screen would say the order is blocked";
        EXPECT_EQ(pedido(p, "pvbloq, pvsit"), "N|APROVADO");
    }
}

TEST_F(GravacaoPedidoTeste, AChangedOrderMovedMeanwhileIsNotWrittenOverAndTheRefusalSaysWhy)
{
    // A stored order being changed while another workstation maps it, puts
    // it on a loading (assembled, on loading 500, its value to load set),
    // excludes it or opens it: the save waits for that workstation and then
    // finds the order no longer as the screen loaded it, whatever the
    // user's right to alter mapped orders; an order the screen loaded
    // mapped is saved only with that right.
    const QString indisponivel = QStringLiteral("Este pedido não está mais disponível para alteração.");
    const struct {
        const char *caso, *carregado;
        bool alteraMapeado;
        std::function<void(int)> outra;
        QString recusa;
        const char *depois;  // pvsta|pvcarcod|pvvltotalatecar
    } casos[] = {
        {"mapped, the user may not alter mapped orders", "AA", false,
         [](int p) { kv::MarcaPedidoMapeado(p, 10, QStringLiteral("AA")); }, indisponivel + "\r\nSituação atual: MP.",
         "MP|0|0"},
        {"mapped, the user may alter them", "AA", true,
         [](int p) { kv::MarcaPedidoMapeado(p, 10, QStringLiteral("AA")); }, indisponivel + "\r\nSituação atual: MP.",
         "MP|0|0"},
        {"put on a loading", "AA", true,
         [](int p) {
             kv::MudancaStatusPedido m;
             m.empresa = 10;
             m.pedido = p;
             m.statusCarregado = QStringLiteral("AA");
             m.status = QStringLiteral("MT");
             m.rotina = kv::RotinaStatusPedido::Carregamento;
             m.usuario = 102;
             ASSERT_TRUE(kv::MudaStatusPedido(m).mudou);
             ExecutaSQL(QStringLiteral("update pv set pvcarcod = 500, pvvltotalatecar = 50 where pvcod = :0"), p);
         },
         indisponivel + "\r\nSituação atual: MT.", "MT|500|50"},
        {"excluded", "AA", true,
         [](int p) { EXPECT_EQ(ExcluiPedido(p, 10, 3, QStringLiteral("DESISTIU")), ""); },
         indisponivel + "\r\nSituação atual: EX.", "EX|0|0"},
        {"opened by another user", "AA", true,
         [](int p) { ExecutaSQL(QStringLiteral("update pv set pvusuparcodalterando = 102 where pvcod = :0"), p); },
         "Este pedido não pode ser alterado pois já está sendo pelo usuário :BETO OPERADOR!", "AA|0|0"},
        {"loaded mapped, the user may not alter mapped orders", "MP", false, nullptr, indisponivel, "MP|0|0"},
        {"loaded mapped, the user may alter them", "MP", true, nullptr, "", "MP|0|0"},
    };
    int p = 830;
    for (const auto &c : casos) {
        SCOPED_TRACE(c.caso);
        ++p;
        gravaPedido(p, c.carregado, "DIGITANDO", 101);
        linha(p, 1, 2, 201, "1", "1", "50");
        Gravacao a(p, 50, c.carregado, "50");
        a.g.atendimento.statusCarregado = QString::fromLatin1(c.carregado);
        a.g.alteraMapeado = c.alteraMapeado;
        a.passos.aplica = [](const kv::GravacaoPedido &g) {
            ExecutaSQL(QStringLiteral("update pv set pvsta = :0, pvsit = :1 where pvcod = :2"),
                       QVariantList{g.status, g.situacao, g.pedido});
        };
        QString recusa;
        if (c.outra)
            kv::test::DuasEstacoes(tdb, db, [&] { c.outra(p); }, [&] { recusa = a.grava(); });
        else
            recusa = a.grava();
        EXPECT_EQ(recusa, c.recusa);
        EXPECT_EQ(pedido(p, "pvsta, coalesce(pvcarcod, 0), trim_scale(coalesce(pvvltotalatecar, 0))"), c.depois);
        // A refused save wrote none of its decisions.
        EXPECT_EQ(pedido(p, "pvsit"), c.recusa.isEmpty() ? "APROVADO" : "DIGITANDO");
        EXPECT_FALSE(db.InTransaction());
    }
}

TEST_F(GravacaoPedidoTeste, CutLinesAreToldOnceAndTheSaveMarksTheCustomerAndSpreadsTheFreight)
{
    tdb.exec("select teste_estoque(estempparcod, estprocod, 'estqtde', 1000) from est where estprocod = 1");
    tdb.exec("insert into restrvenda (restrvendaempparcod, restrvendaprocod, restrvendauvecod, restrvendaqtde, "
             "restrvendadias) values (10, 1, 101, 1, 30), (10, 2, 201, 1, 30)");
    gravaPedido(820, "AA", "DIGITANDO", 101);
    tdb.exec("update pv set pvvlfrete = 9 where pvcod = 820");
    linha(820, 1, 1, 101, "5", "5");
    linha(820, 2, 2, 201, "5", "5");
    Gravacao s(820, 50, "AP", "20");
    s.g.itens = {GravacaoPedidoTeste::item(1, 1, 101, "5", "5"), GravacaoPedidoTeste::item(2, 2, 201, "5", "5")};
    s.g.atendimento.frete = dec("9");
    s.passos.aplica = [](const kv::GravacaoPedido &g) {
        for (const kv::ItemAtendimento &i : g.itens)
            ExecutaSQL(QStringLiteral("update pvi set pvivltotal = cast(:0 as numeric) where pvipvcod = :1 and pviseq = :2"),
                       QVariantList{i.valorTotal.toVariant(), g.pedido, i.sequencia});
    };
    EXPECT_EQ(s.grava(), "");
    EXPECT_EQ(s.informacoes, 1);
    EXPECT_EQ(txt(s.g.itens[0].atendida) + "|" + txt(s.g.itens[1].atendida), "1|1");
    EXPECT_EQ(noBanco("select clibloqauto from cli where cliparcod = 50"), "S");
    EXPECT_EQ(noBanco("select string_agg(pvivlfrete::text, ' ' order by pviseq) from pvi where pvipvcod = 820"),
              "4.50 4.50");
}

TEST_F(GravacaoPedidoTeste, TheQuestionsAndTheCutInformationWaitWithNothingLocked)
{
    // Rice cut to 1 by its restriction leaves the order at 2,00, below the
    // customer's minimum of 500,00; the authorisation and the separation
    // block are in use, so the save asks both questions and tells the cut.
    tdb.exec("select teste_estoque(estempparcod, estprocod, 'estqtde', 1000) from est where estprocod = 1");
    tdb.exec("insert into restrvenda (restrvendaempparcod, restrvendaprocod, restrvendauvecod, restrvendaqtde, "
             "restrvendadias) values (10, 1, 101, 1, 30)");
    tdb.exec("update conf set conf_usavalminped_desk = 'S' where confempparcod = 10;"
             "update cli set cli_valorminped = 500 where cliparcod = 50");
    gravaPedido(840, "AA", "DIGITANDO", 101);
    linha(840, 1, 1, 101, "5", "5");
    Gravacao s(840, 50, "AA", "10");
    s.g.usaBloqueioSeparacao = true;
    s.g.usaAutorizacaoDesconto = true;
    s.g.itens = {GravacaoPedidoTeste::item(1, 1, 101, "5", "5")};
    QStringList perguntas;
    bool livre = true;
    const QString travas = QStringLiteral("select 1 from cli where cliparcod = 50 for update nowait; select 1 from est "
                                          "where estempparcod = 10 and estprocod = 1 for update nowait");
    s.passos.confirma = [&](const QString &pergunta) {
        perguntas << pergunta;
        livre = livre && kv::test::locksFreeNow(tdb, travas);
        return true;
    };
    s.passos.informa = [&](const QString &) {
        ++s.informacoes;
        livre = livre && kv::test::locksFreeNow(tdb, travas);
    };
    EXPECT_EQ(s.grava(), "");
    EXPECT_TRUE(livre) << "a question or the information waited with the customer's or the stock's rows locked";
    EXPECT_EQ(perguntas, (QStringList{QStringLiteral("Deseja gravar pedido de venda bloqueado para separação?"),
                                      kv::PerguntaValorMinimo(dec("2"), dec("500"))}));
    EXPECT_EQ(s.informacoes, 1);
    // Saved once, as answered: blocked for separation, its request of the
    // minimum open and the order blocked by it, the rice served 1.
    EXPECT_EQ(pedido(840, "pvsta, pvsit"), "AB|APROVADO");
    EXPECT_EQ(noBanco("select count(*) from descpv where descpvpvcod = 840 and descpvtipo = 'P'"), "1");
    EXPECT_TRUE(s.g.bloqueouAutorizacao);
    EXPECT_EQ(txt(s.g.itens[0].atendida), "1");

    // Answered "no", the minimum refuses the save and nothing is written.
    gravaPedido(841, "AA", "DIGITANDO", 101);
    linha(841, 1, 1, 101, "5", "5");
    Gravacao n(841, 50, "AA", "10");
    n.g.usaAutorizacaoDesconto = true;
    n.g.itens = {GravacaoPedidoTeste::item(1, 1, 101, "5", "5")};
    n.passos.confirma = [](const QString &) { return false; };
    EXPECT_EQ(n.grava(), kv::MensagemValorMinimo(dec("500")));
    EXPECT_EQ(pedido(841, "pvsta, pvsit"), "AA|DIGITANDO");
    EXPECT_EQ(n.informacoes, 0);
}

} // namespace
