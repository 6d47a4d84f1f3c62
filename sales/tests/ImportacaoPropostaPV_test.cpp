// The proposal import's own rules: the quantities it enters, the items it
// reads, and a proposal taken by two workstations at once.

#include "sales/orders/pv/ImportacaoPropostaPV.h"
#include "sales/tests/ApoioEstacoes.h"
#include "sales/tests/ApoioItensPV.h"

#include "tests/support/CargaStatusPedido.h"
#include <gtest/gtest.h>

namespace {

using kv::Decimal;

class ImportacaoPropostaPVTest : public kv::test::ItensPVTest
{
protected:
    ImportacaoPropostaPVTest()
    {
        tdb.exec(R"(
insert into app (appcod, appdes, appsigla) values (1, 'REVENDA', 'RV');
update est set estappcod = 1 where estprocod = 1;
insert into pi (picod, pinum, piparcod, pista, piempparcod, picliparcod, piobs) values
  (1, 'P-1', 50, 'AA', 10, 50, 'TRAZIDA'), (2, 'P-2', 50, 'AA', 20, 50, '');
insert into pii (piipicod, piiseq, piiprocod, piiuvecod, piipiempparcod, piiqtde) values
  (1, 1, 7, 71, 10, 4.5), (1, 2, 1, 11, 10, 1.5), (1, 3, 6, 61, 10, 0.5), (2, 1, 1, 11, 20, 1);
insert into pv (pvempparcod, pvcod, pvsta, pvcanal) values (10, 901, 'AB', 'TL');
)");
    }
};

TEST_F(ImportacaoPropostaPVTest, QuantitiesRoundHalfToEven)
{
    const struct {
        const char *proposta, *pedido;
    } casos[] = {{"2.5", "2"}, {"3.5", "4"}, {"2.6", "3"}, {"0.5", "0"}, {"1.4999", "1"}, {"1234.5", "1.234"}};
    for (const auto &c : casos)
        EXPECT_EQ(kv::QuantidadeProposta(Decimal::fromString(QString::fromLatin1(c.proposta))).format(u"#,##0"),
                  QString::fromLatin1(c.pedido))
            << c.proposta;
}

TEST_F(ImportacaoPropostaPVTest, ItemsOfTheApprovedProposalOfTheCompany)
{
    const kv::PropostaPV p = kv::LeProposta(1, 10);
    EXPECT_EQ(p.observacao, "TRAZIDA");
    EXPECT_EQ(p.cliente, 50);
    // One item per packaging of type 'P', in the proposal's order; stock
    // rows with and without an application alike.
    QStringList itens;
    for (const kv::ItemPropostaPV &i : p.itens)
        itens << QStringLiteral("%1/%2/%3").arg(i.produto).arg(i.embalagem).arg(i.quantidade.toString());
    EXPECT_EQ(itens, (QStringList{"7/71/4.5", "7/72/4.5", "1/11/1.5", "6/61/0.5"}));
    // Another company's proposal, or one not approved, gives nothing.
    EXPECT_TRUE(kv::LeProposta(2, 10).itens.isEmpty());
    tdb.exec("update pi set pista = 'AB' where picod = 1");
    EXPECT_TRUE(kv::LeProposta(1, 10).itens.isEmpty());
}

TEST_F(ImportacaoPropostaPVTest, ImportedItemsGoThroughTheNormalChecks)
{
    kv::ModalScript script;
    // 0,5 enters as 0 and is refused; the other items pass.
    script.press(QStringLiteral("&OK"));
    kv::ImportacaoPropostaPV importacao(entrada);
    EXPECT_EQ(importacao.ImportaItens(kv::LeProposta(1, 10).itens), 3);
    EXPECT_EQ(corpo(script.last()), "A quantidade deve ser maior que zero!");
    EXPECT_EQ(itensNoBanco(), "7/71/1/4/1/1/4/0.288/0;7/72/2/4/20/20/80/5.76/0;1/11/3/2/12/12/24/1.728/2.4");
}

TEST_F(ImportacaoPropostaPVTest, TwoWorkstationsTakingOneProposalEndAsOneAfterTheOther)
{
    bool primeira = false, segunda = true;
    kv::test::DuasEstacoes(
        tdb, database, [&] { primeira = kv::ReservaPropostaPedido(1, 901, 10); },
        [&] { segunda = kv::ReservaPropostaPedido(1, 900, 10); });
    EXPECT_TRUE(primeira);
    // The second waited for the first and then saw its order holding the proposal.
    EXPECT_FALSE(segunda);
    EXPECT_EQ(tdb.scalar("select string_agg(pvcod || ':' || coalesce(pvpropcod, 0), ',' order by pvcod) from pv"),
              "900:0,901:1");
    // Once that order is excluded the proposal is free again; its own order
    // may take it again.
    EXPECT_TRUE(kv::ReservaPropostaPedido(1, 901, 10));
    tdb.exec(KV_CARGA_STATUS "update pv set pvsta = 'EX' where pvcod = 901");
    EXPECT_TRUE(kv::ReservaPropostaPedido(1, 900, 10));
}

} // namespace
