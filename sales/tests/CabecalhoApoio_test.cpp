// The telesales order header: the representative's product restriction and
// the default representative from the customer's purchases, the payment
// plan's refusals, the repricing of the items for a new plan and the
// bank-slip minimum notice.

#include "core/SqlHelpers.h"
#include "platform/db/TField.h"
#include "sales/telesales/PedidoApoio.h"
#include "sales/tests/ApoioVendaVarejo.h"

#include <gtest/gtest.h>

namespace {

using kv::test::dv;

struct CabecalhoApoio : ::testing::Test, kv::test::BancoVendaVarejo {
};

TEST_F(CabecalhoApoio, TheProductRestrictionIsSetByARepresentativeWithProductsAndNeverLifted)
{
    tdb.exec("insert into rcapro (rcaprorcaparcod, rcaproprocod, rcaprouvessegcod) values (60, 1, 101)");
    const QString de60 = kv::JuncaoProdutosRCAApoio(60, QString());
    EXPECT_TRUE(de60.endsWith(QStringLiteral("rcaprorcaparcod = 60"))) << de60.toStdString();
    EXPECT_EQ(kv::JuncaoProdutosRCAApoio(62, QString()), QString());
    EXPECT_EQ(kv::JuncaoProdutosRCAApoio(62, de60), de60);
}

TEST_F(CabecalhoApoio, TheDefaultRepresentativeDependsOnAPurchaseBeforeThisMonth)
{
    const QDate hoje = QDate::currentDate();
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
    for (const auto &c : casos) {
        tdb.exec("delete from nf");
        if (c.empresa)
            tdb.exec(QStringLiteral("insert into nf (nfcod, nfempparcod, nfparcod, nfnum, nfserie, nfsta, nfopnfcod, "
                                    "nfdemi) values (1, %1, 50, 9, '1', '%2', 211, '%3')")
                         .arg(c.empresa)
                         .arg(QLatin1String(c.status), c.emissao.toString(Qt::ISODate)));
        const kv::RCAPedidoApoio r = kv::RCAPadraoPedidoApoio(50, 101, 10, hoje);
        EXPECT_EQ(r.codigo, c.rca) << c.caso;
        EXPECT_EQ(r.nome, c.nome) << c.caso;
    }
    // A user who is no representative leaves the order without one.
    tdb.exec("delete from nf");
    EXPECT_EQ(kv::RCAPadraoPedidoApoio(50, 70, 10, hoje).codigo, 0);
}

TEST_F(CabecalhoApoio, APlanIsRefusedForItsTermOrForWantOfCredit)
{
    configura("confchlimcredpzmaior = '30'");
    tdb.exec("insert into plpg (plpgcod, plpgdes, plpgcol, plpgpzmedio, plpgcondicao, plpgnumparc) values "
             "(3, '60 DIAS', 2, 60, '60', 1)");
    EXPECT_EQ(kv::RecusaPlanoApoio(3, 50), "Prazo maior que o permitido.");
    EXPECT_EQ(kv::RecusaPlanoApoio(2, 51), "Sem crédito disponível para compra.");
    EXPECT_EQ(kv::RecusaPlanoApoio(1, 51), "") << "cash needs no credit";
    EXPECT_EQ(kv::RecusaPlanoApoio(2, 50), "");
}

TEST_F(CabecalhoApoio, RepricingKeepsEachDiscountAndSurvivesZeroPrices)
{
    kv::test::PedidoEmCache p(db);
    p.novo(50, 1);
    // 10 % off 30 in column 1; an item without a previous price.
    p.item(1, 101, "2", "30", "27");
    p.item(2, 201, "1", "0", "0", 10);
    kv::RepriceApoio r = kv::RecalculaPrecosItensApoio(&p.QueryPVI, QStringLiteral("TL"), 50, 5, 60, 2);
    // Column 2: 33 and 13; 10 % off 33 is 29.70; the second takes 13 whole.
    EXPECT_EQ(p.itens("pvivv"), "2:33 1:13");
    EXPECT_EQ(p.itens(), "2:29.7 1:13");
    EXPECT_EQ(r.tabela, dv("79"));
    EXPECT_EQ(r.total, dv("72.4"));
    EXPECT_EQ(r.desconto, dv("6.6"));
    EXPECT_EQ(r.percentual.format(u"#,##0.00"), "8,35");

    // An order whose items have no table value shows no discount.
    kv::test::PedidoEmCache zero(db);
    zero.novo(50, 1);
    zero.item(3, 301, "4", "0", "0", 30);
    r = kv::RecalculaPrecosItensApoio(&zero.QueryPVI, QStringLiteral("TL"), 50, 5, 60, 2);
    EXPECT_EQ(r.tabela, kv::Decimal());
    EXPECT_EQ(r.percentual, kv::Decimal());
}

TEST_F(CabecalhoApoio, TheBankSlipNoticeShowsOnlyAPositiveMinimum)
{
    EXPECT_EQ(kv::AvisoMinimoBoletoApoio(2, 1, 50), "") << "no per-slip expense";
    tdb.exec("update cli set clidespbol = 2.5 where cliparcod = 50");
    tdb.exec("update plpg set plpgcondicao = '30;60;90' where plpgcod = 2");
    EXPECT_EQ(kv::AvisoMinimoBoletoApoio(2, 2, 50), "Valor mínimo para boleto: 07,50");
    EXPECT_EQ(kv::AvisoMinimoBoletoApoio(1, 2, 50), "") << "cash is no bank slip";
}

} // namespace
