// What the order entry screen reads without the screen: every lookup runs
// on the schema, the representatives of a chosen customer are his own and
// the customers of a chosen representative his portfolio's, the stored
// items are totalled line by line to cents, the negotiated instalments are
// replaced as the page shows them, and a boleto's minimum is the fee per
// instalment.

#include "sales/orders/pv/ConsultasPV.h"

#include "core/SqlHelpers.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "sales/orders/pv/GravacaoPedido.h"
#include "sales/tests/ApoioPedidoVenda.h"
#include "tests/support/QtPrinters.h"

#include <gtest/gtest.h>

namespace {

using kv::CampoBuscaPV;
using kv::Decimal;

// The result of tryParse is ignored, so unparsable text yields a default-constructed Decimal; the
// texts used here are all valid.
Decimal dv(const char *texto)
{
    Decimal d;
    Decimal::tryParse(QString::fromLatin1(texto), &d);
    return d;
}

struct ConsultasPV : ::testing::Test, kv::test::BancoPedidoVenda {
    // Runs the query with its single parameter and collects the first column of each row as text,
    // in the order the query returns them.
    static QStringList codigos(const QString &sql, const QVariant &parametro)
    {
        QStringList l;
        auto q = AbreConsulta(sql, parametro);
        for (; !q->Eof(); q->Next())
            l << q->Fields()[0]->AsString();
        return l;
    }
    // Searches are always for company 10, with a 30-day average term. The operation statuses are
    // passed as an SQL list literal, ('G').
    static kv::ContextoBuscaCabecalhoPV contexto(int cliente, int rca)
    {
        kv::ContextoBuscaCabecalhoPV c;
        c.cliente = cliente;
        c.representante = rca;
        c.empresa = 10;
        c.prazoMedio = Decimal(30);
        c.statusOperacoes = QStringLiteral("('G')");
        return c;
    }
};

TEST_F(ConsultasPV, EveryLookupRunsOnTheSchemaByCodeAndBySearch)
{
    // Every field from Empresa to ProdutoHistorico is tried with no customer or representative and
    // with customer 50 and representative 7. Type 1 gets the code 1 and type 2 the pattern "%".
    // Only the absence of an exception is checked, and the SQL is printed on failure.
    for (const auto &[cliente, rca] : {std::pair{0, 0}, std::pair{50, 7}})
        for (int campo = int(CampoBuscaPV::Empresa); campo <= int(CampoBuscaPV::ProdutoHistorico); ++campo)
            for (quint8 tipo : {quint8(1), quint8(2)}) {
                const QString sql = kv::SQLBuscaCabecalhoPV(CampoBuscaPV(campo), tipo, contexto(cliente, rca));
                EXPECT_NO_THROW(AbreConsulta(sql, tipo == 1 ? QVariant(1) : QVariant(QStringLiteral("%"))))
                    << campo << " " << int(tipo) << " " << sql.toStdString();
            }
    EXPECT_NO_THROW(AbreConsulta(kv::SQLParcelasNegociadasPV(), 1));
    EXPECT_NO_THROW(AbreConsulta(kv::SQLDescricoesPV(), QVariantList{1, 10}));
}

TEST_F(ConsultasPV, TheChosenCustomerOrRepresentativeNarrowsTheOther)
{
    // This adds active representative 8 and inactive 9, links customer 52 to 7 and 9 as
    // alternatives, and makes 8 its main representative.
    tdb.exec("insert into par (parcod, pardes, parsit) values (8, 'OITO VENDEDOR', 'A'), (9, 'NOVE INATIVO', 'I');"
             " insert into rca (rcaparcod) values (8), (9);"
             " insert into clirca (clircacliparcod, clircarcaparcod) values (52, 7), (52, 9);"
             " update cli set clircaparcod = 8 where cliparcod = 52");
    const struct {
        CampoBuscaPV campo;
        int cliente, rca;
        QStringList esperados;
    } casos[] = {
        {CampoBuscaPV::Representante, 0, 0, {"8", "7"}},
        {CampoBuscaPV::Representante, 50, 0, {"7"}},
        // Main and alternative; the inactive one never.
        {CampoBuscaPV::Representante, 52, 0, {"8", "7"}},
        {CampoBuscaPV::Cliente, 0, 8, {"52"}},
        // His own customers and those he serves as an alternative.
        {CampoBuscaPV::Cliente, 0, 7, {"51", "50", "52"}},
        // The plan list follows the customer's longest term.
        {CampoBuscaPV::Plano, 50, 0, {"3", "4"}},
        // Collection types of the customer holding the 30-day term.
        {CampoBuscaPV::Cobranca, 50, 0, {"2"}},
        {CampoBuscaPV::Cobranca, 52, 0, {}},
    };
    for (const auto &c : casos) {
        QStringList achados = codigos(kv::SQLBuscaCabecalhoPV(c.campo, 2, contexto(c.cliente, c.rca)),
                                      QStringLiteral("%"));
        QStringList esperados = c.esperados;
        // Both lists are sorted, so only the set of codes matters, not the query's order.
        achados.sort();
        esperados.sort();
        EXPECT_EQ(achados, esperados) << int(c.campo) << " " << c.cliente << " " << c.rca;
    }
}

TEST_F(ConsultasPV, StoredItemsAreTotalledLineByLineToCents)
{
    gravaPedido(1, "AA", "DG", 101);
    gravaPedido(2, "AA", "DG", 101);
    // 3 x 0.335 = 1.005 -> 1.00 and 1 x 2.675 -> 2.68 (halves to even); ST
    // and IPI each line to cents; another order does not count.
    tdb.exec("insert into pvi (pvipvempparcod, pvipvcod, pviprocod, pviqtde, pvivltab, pvivlst, pvivlipi) values "
             "(10, 1, 1, 3, 0.335, 0.125, 1.005), (10, 1, 2, 1, 2.675, 0.135, 0), (10, 2, 1, 100, 10, 1, 1)");
    // The arguments are company 10 and order 1. Order 2's large line must not count, and order 3
    // has no items, so it counts 0.
    const kv::TotaisGravadosPV t = kv::TotaisItensGravadosPV(10, 1);
    EXPECT_EQ(t.itens, 2);
    EXPECT_EQ(t.tabela, dv("3.68"));
    // ST is not multiplied by quantity: 0.125 rounds to 0.12 and 0.135 to 0.14, giving 0.26. IPI
    // likewise: 1.005 rounds to 1.00 and 0 adds nothing.
    EXPECT_EQ(t.st, dv("0.26"));
    EXPECT_EQ(t.ipi, dv("1.00"));
    EXPECT_EQ(kv::TotaisItensGravadosPV(10, 3).itens, 0);
}

TEST_F(ConsultasPV, NegotiatedInstalmentsAreReplacedAsThePageShowsThem)
{
    tdb.exec("insert into pvplpg (pvplpgpvcod, pvplpgparc, pvplpgtccod, pvplpgv, pvplpgdtvenc) values "
             "(900, 1, 2, 50, current_date + 30), (900, 2, 2, 50, current_date + 60), "
             "(900, 3, 2, 50, current_date + 90), (901, 1, 1, 7, current_date)");
    const QDate vence = QDate::currentDate().addDays(45);
    // Order 900's three instalments of 50 give way to two. Order 901's instalment must survive.
    kv::GravaParcelasNegociadasPV(900, {{1, 1, dv("100.10"), vence}, {2, 2, dv("49.90"), vence.addDays(30)}});
    EXPECT_EQ(tdb.scalar("select string_agg(pvplpgparc||':'||pvplpgtccod||':'||round(pvplpgv, 2), ',' order by pvplpgparc) "
                         "from pvplpg where pvplpgpvcod = 900"),
              QStringLiteral("1:1:100.10,2:2:49.90"));
    // 100.10 + 49.90 = 150.00, so only the new rows count.
    EXPECT_EQ(kv::TotalParcelasNegociadasPV(900), dv("150.00"));
    EXPECT_EQ(kv::TotalParcelasNegociadasPV(901), dv("7"));
    // An empty list deletes all of order 900's instalments, so the total is a default Decimal.
    kv::GravaParcelasNegociadasPV(900, {});
    EXPECT_EQ(kv::TotalParcelasNegociadasPV(900), Decimal());
}

TEST_F(ConsultasPV, ABoletosMinimumIsTheFeeTimesTheInstalments)
{
    tdb.exec("update cli set clidespbol = 2.50 where cliparcod = 50;"
             " insert into plpg (plpgcod, plpgdes, plpgpzmedio, plpgdisp, plpgtipo, plpgnumparc) values "
             "(5, '30/60/90', 60, 'S', 'N', 3)");
    // Customer 50 pays 2.50 per boleto and plan 5 has 3 instalments: 2.50 × 3 = 7.50. Plan 4 from
    // the seed data gives the fee once. Customer 51 has no fee, so the minimum is a default
    // Decimal.
    EXPECT_EQ(kv::MinimoBoletoPedido(50, 5), dv("7.50"));
    EXPECT_EQ(kv::MinimoBoletoPedido(50, 4), dv("2.50"));
    EXPECT_EQ(kv::MinimoBoletoPedido(51, 5), Decimal());
}

TEST_F(ConsultasPV, TheNewOrdersDefaultsComeFromTheCompany)
{
    tdb.exec("update conf set conf_usa_pv_orc = 'S', conf_cli_pvvarejo = 50, conf_rca_pvvarejo = 7, "
             "conf_opnf_pvvarejo = 1, conf_tc_pvvarejo = 1, conf_pp_pvvarejo = 3 where confempparcod = 10");
    const kv::PadroesNovoPV p = kv::LePadroesNovoPV(10);
    EXPECT_TRUE(p.orcamento);
    EXPECT_EQ((QList<int>{p.cliente, p.representante, p.operacao, p.cobranca, p.plano}), (QList<int>{50, 7, 1, 1, 3}));
    // Company 99 has no configuration, so there is no retail customer: 0.
    EXPECT_EQ(kv::ClienteVarejoEmpresa(10), 50);
    EXPECT_EQ(kv::ClienteVarejoEmpresa(99), 0);
}

} // namespace
