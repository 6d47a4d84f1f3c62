// The order totals of the order entry screen and the discount on the whole
// order: its refusals, the average allowed discount that asks for an
// authorisation, the spreading over the items with the residue on the
// first one, freight and insurance; and the counter order's own rule: the
// representative's flexible balance first, above the average an
// information apart and a request only where the company uses them.

#include "sales/orders/TServicoAutorizacaoDesconto.h"
#include "sales/tests/ApoioItensPV.h"

#include "tests/support/CargaStatusPedido.h"
#include <gtest/gtest.h>

#include <vector>

namespace {

using kv::CampoPedidoPV;
using kv::Decimal;

class TotaisPVTest : public kv::test::ItensPVTest
{
protected:
    // Types the percentage into the order discount and leaves it.
    void percentual(const QString &texto)
    {
        totais.EditTotalPercDescEnter();
        pedido.Totais.TotalPercDesc = texto;
        totais.EditTotalPercDescExit();
    }
    void valor(const char *texto)
    {
        totais.DBEdit17Enter();
        pedido.Define("pvvldesc", Decimal::fromString(QString::fromLatin1(texto)).toVariant());
        totais.DBEdit17Exit();
    }
    // The order-level request filed, the lines' sale values and the order's
    // hold as stored, then the request and the hold the screen holds.
    QString requisicaoRetida() const
    {
        return tdb.scalar("select concat_ws('|', (select string_agg(concat_ws('/', descpvcod, descpvtipo, "
                          "descpvdesctab::float8, descpvdescsolicitado::float8), ';') from descpv), "
                          "(select string_agg(pvivlven::float8::text, '/' order by pviseq) from pvi), "
                          "(select pvbloq from pv where pvcod = 900))")
               + QStringLiteral("|%1|%2").arg(pedido.Inteiro("descpvcod")).arg(pedido.Texto("pvbloq"));
    }
    QString somaItensNoBanco() const
    {
        return tdb.scalar("select sum(pvivltotal)::numeric(12,2)::text from pvi");
    }
};

TEST_F(TotaisPVTest, TotalsFollowItemsFreightAndInsurance)
{
    ASSERT_TRUE(aplica(1, 11, QStringLiteral("2"), QStringLiteral("10")));
    const kv::TotaisTelaPV &t = pedido.Totais;
    EXPECT_EQ(t.ValorTabela, "24,00");
    EXPECT_EQ(t.SubTotal, "21,60");
    EXPECT_EQ(t.TotalPercDesc, "10");
    EXPECT_EQ(pedido.Valor("pvvldesc"), Decimal::fromString(u"2.4"));
    EXPECT_EQ(t.FlexDisponivel, "997,60");
    // Freight typed so far counts at once; insurance, ST and IPI only in the grand total.
    pedido.Define("pvvlseguro", Decimal(3).toVariant());
    totais.AtualizaTotaisCabecalho(QStringLiteral("2,40"), QStringLiteral("10,5"));
    EXPECT_EQ(pedido.Valor("pvvltotal"), Decimal::fromString(u"32.1"));
    EXPECT_EQ(pedido.Valor("pvvltotalatecar"), Decimal::fromString(u"32.1"));
    // 32,10 + 3,00 + ST 1,56 + IPI 2,16
    EXPECT_EQ(t.VlTotal, "38,82");

    // Without a list value but with freight there is no percentage (and no division by zero).
    ASSERT_TRUE(QueryPVI.Locate(QStringLiteral("pviprocod"), 1));
    QueryPVI.Delete();
    pedido.Define("pvvlfrete", Decimal(5).toVariant());
    totais.TotalizaItens();
    EXPECT_EQ(t.ValorTabela, "0,00");
    EXPECT_EQ(t.TotalPercDesc, "0");
}

TEST_F(TotaisPVTest, OrderDiscountRefusals)
{
    {
        kv::ModalScript script;
        script.press(QStringLiteral("&OK"));
        percentual(QStringLiteral("5"));
        EXPECT_EQ(corpo(script.last()), "Não há nenhum valor a ser descontado");
        EXPECT_EQ(pedido.Totais.TotalPercDesc, "");
        EXPECT_EQ(pedido.Foco, CampoPedidoPV::TotalPercDesc);
    }
    ASSERT_TRUE(aplica(6, 61, QStringLiteral("10")));
    const struct {
        const char *caso;
        bool porValor;
        const char *texto, *mensagem;
    } casos[] = {
        {"100 %", false, "100", "Só é possível conceder um desconto menor que 100%"},
        {"the whole list value", true, "10", "Só é possível conceder um desconto menor que o valor do pedido"},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.caso);
        kv::ModalScript script;
        script.press(QStringLiteral("&OK"));
        if (c.porValor)
            valor(c.texto);
        else
            percentual(QString::fromLatin1(c.texto));
        EXPECT_EQ(corpo(script.last()), QString::fromUtf8(c.mensagem));
        // The edit is back as it was.
        EXPECT_EQ(pedido.Totais.TotalPercDesc, "0");
        EXPECT_EQ(pedido.Valor("pvvldesc"), Decimal());
        EXPECT_EQ(pedido.Foco, c.porValor ? CampoPedidoPV::VlDesc : CampoPedidoPV::TotalPercDesc);
    }
    // 99,99 passes that check and meets the average rule.
    kv::ModalScript script;
    script.press(QStringLiteral("&Não"));
    percentual(QStringLiteral("99,99"));
    EXPECT_TRUE(corpo(script.last()).startsWith("Desconto no cabeçalho maior que a média dos flexíveis nos itens.\n"));
    // The same text again does nothing.
    kv::ModalScript nada;
    percentual(QStringLiteral("0"));
    EXPECT_TRUE(nada.shown().empty());
}

TEST_F(TotaisPVTest, AboveTheItemsAverageAllowedDiscountAsksForARequest)
{
    // Allowed 10, 5 and 5: the average is 6,67.
    ASSERT_TRUE(aplica(1, 11, QStringLiteral("1")));
    ASSERT_TRUE(aplica(6, 61, QStringLiteral("1")));
    ASSERT_TRUE(aplica(7, 71, QStringLiteral("1")));
    EXPECT_EQ(totais.MediaDescontoFlexivel(), Decimal::fromString(u"6.67"));
    {
        kv::ModalScript script;
        percentual(QStringLiteral("6,67"));
        EXPECT_TRUE(script.shown().empty());
        EXPECT_EQ(tdb.scalar("select count(*) from descpv"), "0");
    }
    {
        kv::ModalScript script;
        script.press(QStringLiteral("&Não"));
        percentual(QStringLiteral("6,68"));
        EXPECT_EQ(corpo(script.last()),
                  "Desconto no cabeçalho maior que a média dos flexíveis nos itens.\nPercentual Desconto Informado: "
                  "6,68\nMédia Itens: 6,67\nDeseja requisitar autorização de desconto para esse pedido?");
        EXPECT_EQ(pedido.Totais.TotalPercDesc, "6,67");
        EXPECT_EQ(tdb.scalar("select count(*) from descpv"), "0");
    }
    tdb.exec("select setval('descpv_descpvcod_seq', 80)");
    {
        kv::ModalScript script;
        script.press(QStringLiteral("&Sim"));
        percentual(QStringLiteral("8"));
    }
    // Every item at 8 % below its list price, on an order held until the
    // request is answered.
    EXPECT_EQ(requisicaoRetida(), "81/P/6.67/8|11.04/0.92/0.92|S|81|S");
    // Back within the average, the order's request goes.
    percentual(QStringLiteral("5"));
    EXPECT_EQ(tdb.scalar("select count(*) from descpv"), "0");
    EXPECT_EQ(pedido.Inteiro("descpvcod"), 0);
}

TEST_F(TotaisPVTest, SpreadingLeavesTheResidueOnTheFirstItem)
{
    ASSERT_TRUE(aplica(6, 61, QStringLiteral("3")));
    ASSERT_TRUE(aplica(1, 11, QStringLiteral("50")));
    // 10,00 of 603,00 is 1,6584 %, shown 1,66: the items come to 592,99.
    valor("10");
    EXPECT_EQ(pedido.Totais.TotalPercDesc, "1,66");
    EXPECT_EQ(somaItensNoBanco(), "593.00");
    EXPECT_EQ(tdb.scalar("select string_agg(round(pvivltotal, 4)::text, '/' order by pviseq) from pvi"),
              "2.9600/590.0400");
    EXPECT_EQ(itensNoBanco(), itensNaTela());
    EXPECT_EQ(pedido.Valor("pvvltotal"), Decimal(593));
    // Taxes were recomputed for the new prices (the residue aside) and the
    // IPI index is the last item's.
    EXPECT_EQ(pedido.Totais.VlIPI, "59,00");
    EXPECT_EQ(pedido.IndiceIPI, Decimal::fromString(u"0.1"));
    EXPECT_EQ(tdb.scalar("select round(pvivlst, 4)::text from pvi where pviprocod = 1"), "42.4829");
}

TEST_F(TotaisPVTest, APendingOrDeniedItemRequestBlocksTheOrderDiscount)
{
    pedido.Config.UsaAutorizacaoDesconto = true;
    ASSERT_TRUE(aplica(6, 61, QStringLiteral("1")));
    {
        kv::ModalScript script;
        script.press(QStringLiteral("&Sim")).press(QStringLiteral("&OK"));
        ASSERT_TRUE(aplica(1, 11, QStringLiteral("1"), QStringLiteral("12")));
    }
    for (const char *parecer : {"", "N"}) {
        SCOPED_TRACE(parecer);
        tdb.exec(QStringLiteral("update descpv set descpvparecerusuparcod = %1, descpvparecer = nullif('%2', '')")
                     .arg(*parecer ? 7 : 0)
                     .arg(QLatin1String(parecer)));
        kv::ModalScript script;
        script.press(QStringLiteral("&OK"));
        percentual(QStringLiteral("1"));
        EXPECT_EQ(corpo(script.last()), "O desconto no cabeçalho não pode ser informado pois os seguintes produtos "
                                        "possuem autorização de desconto pendente.\n1 - ARROZ TIO 5KG");
        EXPECT_EQ(pedido.Totais.TotalPercDesc, "11,08");
    }
    // Approved, it no longer blocks.
    tdb.exec("update descpv set descpvparecer = 'A'");
    percentual(QStringLiteral("2"));
    EXPECT_EQ(tdb.scalar("select string_agg(pvivlven::float8::text, '/' order by pviseq) from pvi"), "0.98/11.76");
}

TEST_F(TotaisPVTest, ADeletionNotWrittenYetStaysDeletedAfterTheOrderDiscount)
{
    ASSERT_TRUE(aplica(1, 11, QStringLiteral("1")));
    ASSERT_TRUE(aplica(6, 61, QStringLiteral("1")));
    {
        kv::ModalScript script;
        script.press(QStringLiteral("&Excluir")).press(QStringLiteral("&Sim"));
        digitaProduto(QStringLiteral("1"), QStringLiteral("11"));
    }
    percentual(QStringLiteral("5"));
    EXPECT_EQ(QueryPVI.RecordCount(), 1);
    EXPECT_EQ(itensNoBanco(), "6/61/2/1/1/0.95/0.95/0.0684/0");
    EXPECT_EQ(itensNoBanco(), itensNaTela());
}

class DescontoBalcaoTest : public TotaisPVTest
{
protected:
    DescontoBalcaoTest()
    {
        pedido.Config.Canal = QStringLiteral("BL");
        totais.DescontoBalcao = true;
    }
    // The lines back at their table value, no order discount.
    void semDesconto()
    {
        tdb.exec("update pvi set pvivlven = pvivltab, pvivltotal = pviqtde * pvivltab");
        pedido.Define("pvvldesc", Decimal().toVariant());
        pedido.ReabreItens();
        totais.TotalizaItens();
        pedido.Foco = CampoPedidoPV::Nenhum;
    }
};

TEST_F(DescontoBalcaoTest, TheFlexibleBalanceMustCoverTheOrderDiscount)
{
    // Two boxes at 12,00: 24,00 at table value, 10 % allowed on the line.
    ASSERT_TRUE(aplica(1, 11, QStringLiteral("2")));
    const QString intactos = itensNoBanco();
    const QString negativo = QStringLiteral("\nO desconto informado resulta no Saldo flexível Final negativo");
    const struct {
        const char *caso;
        bool usaFlex;
        const char *saldo;
        bool porValor;
        const char *digitado;
        const char *recusa;  // null: applied
        const char *itens;   // the lines' total once applied
    } casos[] = {
        {"10 % gives 2,40 over a balance of 1,00", true, "1", false, "10",
         "Não é possível aplicar o percentual de desconto:10", nullptr},
        {"2,40 over 2,39", true, "2.39", false, "10", "Não é possível aplicar o percentual de desconto:10", nullptr},
        {"a value of 1,20 over 1,00", true, "1", true, "1.2", "Não é possível aplicar o valor de desconto:1,2",
         nullptr},
        {"2,40 within 2,40", true, "2.4", false, "10", nullptr, "21.60"},
        {"compared in cents: 2,40 within 2,395", true, "2.395", false, "10", nullptr, "21.60"},
        {"1,20 within 1,20", true, "1.2", true, "1.2", nullptr, "22.80"},
        {"a representative without the flexible balance", false, "1", false, "10", nullptr, "21.60"},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.caso);
        semDesconto();
        pedido.Config.RCAUsaFlex = c.usaFlex;
        pedido.Config.SaldoFlex = Decimal::fromString(QString::fromLatin1(c.saldo));
        kv::ModalScript script;
        if (c.recusa)
            script.press(QStringLiteral("&OK"));
        if (c.porValor)
            valor(c.digitado);
        else
            percentual(QString::fromLatin1(c.digitado));
        if (c.recusa) {
            ASSERT_EQ(script.shown().size(), 1u);
            EXPECT_EQ(script.last().flags, 4);
            EXPECT_EQ(corpo(script.last()), QString::fromUtf8(c.recusa) + negativo);
            // Nothing applied: the lines as stored, the fields as on entry.
            EXPECT_EQ(itensNoBanco(), intactos);
            EXPECT_EQ(pedido.Valor("pvvldesc"), Decimal());
            EXPECT_EQ(pedido.Totais.TotalPercDesc, "0");
            EXPECT_EQ(pedido.Foco, c.porValor ? CampoPedidoPV::VlDesc : CampoPedidoPV::TotalPercDesc);
        } else {
            EXPECT_TRUE(script.shown().empty());
            EXPECT_EQ(somaItensNoBanco(), QLatin1String(c.itens));
        }
    }
}

TEST_F(DescontoBalcaoTest, AboveTheAverageTheCounterInformsAndAsksOnlyWhereRequestsAreUsed)
{
    // Allowed 10, 5 and 5: the average is 6,67; the table value is 14,00.
    ASSERT_TRUE(aplica(1, 11, QStringLiteral("1")));
    ASSERT_TRUE(aplica(6, 61, QStringLiteral("1")));
    ASSERT_TRUE(aplica(7, 71, QStringLiteral("1")));
    const QString intactos = itensNoBanco();
    const QString informacao = QStringLiteral("Desconto no cabeçalho maior que a média dos flexíveis nos itens.\n"
                                              "Percentual Desconto Informado: 8,00\nMédia Itens: 6,67");
    const QString pergunta = QStringLiteral("Deseja requisitar autorização de desconto para esse pedido?");
    // 8 % typed as a percentage or as its value of 1,12: refused without
    // requests; with them, refused when the clerk does not ask.
    const struct {
        const char *caso;
        bool usaRequisicoes, porValor;
        std::vector<int> mensagens;  // the flags of each message, in order
    } casos[] = {
        {"requests off, percentage", false, false, {8}},
        {"requests off, value", false, true, {8}},
        {"requests on, not asked for", true, false, {8, 16}},
        {"requests on, value, not asked for", true, true, {8, 16}},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.caso);
        pedido.Config.UsaAutorizacaoDesconto = c.usaRequisicoes;
        pedido.Foco = CampoPedidoPV::Nenhum;
        kv::ModalScript script;
        script.press(QStringLiteral("&OK"));
        if (c.usaRequisicoes)
            script.press(QStringLiteral("&Não"));
        if (c.porValor)
            valor("1.12");
        else
            percentual(QStringLiteral("8"));
        ASSERT_EQ(script.shown().size(), c.mensagens.size());
        for (std::size_t i = 0; i < c.mensagens.size(); ++i)
            EXPECT_EQ(script.shown()[i].flags, c.mensagens[i]);
        EXPECT_EQ(corpo(script.shown()[0]), informacao);
        if (c.usaRequisicoes) {
            EXPECT_EQ(corpo(script.shown()[1]), pergunta);
        }
        EXPECT_EQ(tdb.scalar("select count(*) from descpv"), "0");
        EXPECT_EQ(itensNoBanco(), intactos);
        EXPECT_EQ(pedido.Totais.TotalPercDesc, "0");
        EXPECT_EQ(pedido.Valor("pvvldesc"), Decimal());
        EXPECT_EQ(pedido.Foco, c.porValor ? CampoPedidoPV::VlDesc : CampoPedidoPV::TotalPercDesc);
    }

    // Asked for: the request is filed and the lines take the discount, and
    // the order is held in the same stroke, so the cash desk cannot invoice
    // it at a discount nobody authorised.
    pedido.Config.UsaAutorizacaoDesconto = true;
    tdb.exec("select setval('descpv_descpvcod_seq', 80)");
    {
        kv::ModalScript script;
        script.press(QStringLiteral("&OK")).press(QStringLiteral("&Sim"));
        percentual(QStringLiteral("8"));
        EXPECT_EQ(script.shown().size(), 2u);
    }
    EXPECT_EQ(requisicaoRetida(), "81/P/6.67/8|11.04/0.92/0.92|S|81|S");
}

TEST_F(DescontoBalcaoTest, AnOrderMovedSinceItWasOpenedKeepsItsLinesAndGetsNoRequest)
{
    ASSERT_TRUE(aplica(1, 11, QStringLiteral("1")));
    ASSERT_TRUE(aplica(6, 61, QStringLiteral("1")));
    const QString intactos = itensNoBanco();
    pedido.Config.UsaAutorizacaoDesconto = true;
    // Within the average (5 %) and above it with a request (8 %), each on
    // an order a cash desk invoiced after the clerk opened it.
    const struct {
        const char *caso, *digitado;
        std::vector<const char *> respostas;
    } casos[] = {{"within the average", "5", {"&OK"}}, {"above it, asked for", "8", {"&OK", "&Sim", "&OK"}}};
    for (const auto &c : casos) {
        SCOPED_TRACE(c.caso);
        abre(900);
        tdb.exec(KV_CARGA_STATUS "update pv set pvsta = 'FT' where pvcod = 900");
        kv::ModalScript script;
        for (const char *r : c.respostas)
            script.press(QString::fromLatin1(r));
        percentual(QString::fromLatin1(c.digitado));
        EXPECT_EQ(script.remaining(), 0);
        EXPECT_EQ(script.last().flags, 4);
        EXPECT_EQ(corpo(script.last()), "Este pedido não está mais disponível para alteração.\nSituação atual: FT.");
        EXPECT_EQ(itensNoBanco(), intactos);
        EXPECT_EQ(tdb.scalar("select count(*) from descpv"), "0");
        EXPECT_EQ(tdb.scalar("select concat_ws('|', pvsta, coalesce(pvbloq, '')) from pv where pvcod = 900"), "FT|");
        tdb.exec(KV_CARGA_STATUS "update pv set pvsta = 'AB' where pvcod = 900");
    }
}

} // namespace
