// Purchase and accounting costs of a product line.

#include "core/TPoliticaCusto.h"

#include "core/tests/ApoioSessao.h"
#include "tests/support/QtPrinters.h"

#include <gtest/gtest.h>

namespace {

// Parses with '.' as the decimal point.
kv::Decimal d(const char *texto)
{
    return kv::Decimal::fromString(QString::fromLatin1(texto));
}

TEST(PoliticaCusto, PurchaseCostSumsTheInvoiceAmountsWithEverySwitchOn)
{
    TPoliticaCusto p(0, 0);
    p.VlCompra = 100;
    p.VlFrete = 10;
    p.Qtde = 3;
    p.Mult = 7;
    // Invoice amounts are line totals: 100 + 10 = 110 whatever Qtde and Mult are.
    EXPECT_EQ(p.CustoCompra(), d("110"));

    TPoliticaCusto todos(0, 0);
    todos.VlCompra = d("200");
    todos.VlFrete = d("3");
    todos.VlIPI = d("4");
    todos.VlST = d("5");
    todos.VlOutrasDesp = d("1");
    todos.VlDespNRat = d("2");
    todos.VlSeguro = d("0.5");
    todos.VlOutrasDespForn = d("1.5");
    todos.VlFreteConhecFrete = d("6");
    todos.VlDesc = d("7");
    todos.Qtde = 3;
    // 200 + 3 + 4 + 5 + 1 + 2 + 0.5 + 1.5 + 6 = 223, less the 7 discount, is 216.
    EXPECT_EQ(todos.CustoCompra(), d("216"));
}

TEST(PoliticaCusto, QuantityAndMultiplierNotPositiveCountAsOne)
{
    TPoliticaCusto p(0, 0);
    p.Qtde = 0;
    p.Mult = -2;
    // Both factors are replaced by 1 on the object itself, so the total quantity is 1 × 1 = 1.
    EXPECT_EQ(p.QuantidadeTotal(), d("1"));
    EXPECT_EQ(p.Qtde, d("1"));
    EXPECT_EQ(p.Mult, d("1"));
}

TEST(PoliticaCusto, SwitchedOffComponentsFollowTheSupplierRule)
{
    struct Caso {
        const char *tipo, *regra, *compra, *qtde, *mult, *frete;
    } casos[] = {
        {"P", "2", "500", "10", "5", "10"},     // 10 per unit x 2% = 0.2 per unit, 50 units
        {"V", "0.35", "100", "4", "6", "8.4"},  // a value per unit
        {"", "0.35", "100", "4", "6", "8.4"},
    };
    for (const Caso &c : casos) {
        TPoliticaCusto p(0, 0);
        // With the invoice freight switched off, freight comes from the supplier rule and the 999
        // on the invoice is ignored.
        p.FPECusto->UsaFrete = false;
        p.FPECusto->fpefrete = d(c.regra);
        p.FPECusto->fpefretetipovalor = QString::fromLatin1(c.tipo);
        p.VlCompra = d(c.compra);
        p.VlFrete = d("999");  // the invoice's freight no longer counts
        p.Qtde = d(c.qtde);
        p.Mult = d(c.mult);
        EXPECT_EQ(p.CustoCompra(), d(c.compra) + d(c.frete)) << c.tipo << " " << c.regra;
        // The rule's freight is also reported alone.
        EXPECT_EQ(p.VlFreteCusto(), d(c.frete));
    }
}

TEST(PoliticaCusto, LargeQuantitiesKeepEveryDecimalOfTheLineAmounts)
{
    // 3,000,000 units bought for 100.00: an invoice amount counts whole, a
    // percentage rule is a share of the line's purchase value, a rule per
    // unit is multiplied, never divided.
    struct Caso {
        const char *nome;
        bool usaNota;
        const char *tipo, *regra, *mult, *esperado;
    } casos[] = {
        {"invoice freight of 1.00", true, "", "0", "1", "101"},
        {"invoice freight over boxes of 7", true, "", "0", "7", "101"},
        {"2 % of the purchase value", false, "P", "2", "1", "102"},
        {"0.0001 per unit", false, "V", "0.0001", "1", "400"},
        {"0.0001 per unit, boxes of 7", false, "V", "0.0001", "7", "2200"},
    };
    for (const Caso &c : casos) {
        TPoliticaCusto p(0, 0);
        p.FPECusto->UsaFrete = c.usaNota;
        p.FPECusto->fpefrete = d(c.regra);
        p.FPECusto->fpefretetipovalor = QString::fromLatin1(c.tipo);
        p.VlCompra = d("100");
        p.VlFrete = d("1");
        p.Qtde = d("3000000");
        p.Mult = d(c.mult);
        EXPECT_EQ(p.CustoCompra(), d(c.esperado)) << c.nome;
    }

    // Every component at once, each an invoice amount of a few cents.
    TPoliticaCusto todos(0, 0);
    todos.VlCompra = d("100");
    todos.VlFrete = d("0.01");
    todos.VlIPI = d("0.07");
    todos.VlST = d("0.03");
    todos.VlOutrasDesp = d("0.05");
    todos.VlDespNRat = d("0.02");
    todos.VlSeguro = d("0.01");
    todos.VlOutrasDespForn = d("0.11");
    todos.Qtde = d("3000000");
    todos.Mult = 7;
    // 0.01 + 0.07 + 0.03 + 0.05 + 0.02 + 0.01 + 0.11 = 0.30, so 100.3, with no cent lost to the
    // quantity.
    EXPECT_EQ(todos.CustoCompra(), d("100.3"));
}

TEST(PoliticaCusto, AccountingCostDeductsTheCreditsSwitchedOn)
{
    struct Caso {
        bool icms, pisCofins, ipi;
        const char *efetivo, *esperado;
    } casos[] = {
        {false, true, false, "0", "96.7654"},      // a new policy deducts only PIS/COFINS
        {true, true, false, "12", "84.7654"},      // the effective ICMS stands for the credit
        {true, true, false, "0", "78.7654"},
        {true, false, true, "0", "80"},
        {false, false, false, "0", "100"},
    };
    for (const Caso &c : casos) {
        TPoliticaCusto p(0, 0);
        p.VlCompra = 100;
        p.SetVlCredICMS(18);
        p.SetVlICMSEfetivo(d(c.efetivo));
        p.SetVlCredPisCofins(d("3.23456"));  // deducted as 3.2346
        p.SetVlCredIPI(2);
        // PIS/COFINS is switched off only when the case says so, since it starts on.
        if (!c.pisCofins)
            p.SetAproveitaCredPisCofins(false);
        p.SetAproveitaCredICMS(c.icms);
        p.SetAproveitaCredIPI(c.ipi);
        EXPECT_EQ(p.CustoContabil(), d(c.esperado)) << c.icms << c.pisCofins << c.ipi << c.efetivo;
    }
}

TEST(PoliticaCusto, ImportChargesAddToThePurchaseCostAndTheBenefitReplacesTheIcmsCredit)
{
    TPoliticaCusto p(0, 0);
    p.VlCompra = d("1000");
    p.VlSiscomex = d("15.5");
    p.VlMarMerc = d("25");
    p.VlII = d("140");
    p.VlImpPis = d("21");
    p.VlImpCofins = d("96.5");
    p.VlImpICMS = d("180");
    p.VlExtra = d("2");
    p.VlDesc = d("30");
    // 1000 + 15.5 + 25 + 140 + 21 + 96.5 + 180 + 2 = 1480, less the 30 discount, is 1450.
    EXPECT_EQ(p.CustoCompra(), d("1450"));

    // The benefit, like the effective ICMS, stands for the credit when positive.
    p.SetAproveitaCredICMS(true);
    p.SetAproveitaCredPisCofins(false);
    p.SetVlCredICMS(d("180"));
    // 1450 − 180 credit = 1270.
    EXPECT_EQ(p.CustoContabil(), d("1270"));
    p.SetVlBenefICMS(d("54.12345"));
    // The benefit 54.12345 rounds to 54.1234 and replaces the 180 credit: 1450 − 54.1234 =
    // 1395.8766.
    EXPECT_EQ(p.CustoContabil(), d("1395.8766"));  // the credit tie goes to the even 54.1234
}

TEST(PoliticaCusto, PurchaseCostRoundsToFourDecimalsTiesToEven)
{
    TPoliticaCusto p(0, 0);
    p.VlCompra = d("10.00005");
    // 10.00005 rounds down to the even 10.0000, while 10.00015 rounds up to the even 10.0002.
    EXPECT_EQ(p.CustoCompra(), d("10"));
    p.VlCompra = d("10.00015");
    EXPECT_EQ(p.CustoCompra(), d("10.0002"));
}

kv::Decimal dv(const QVariant &v)
{
    kv::Decimal r;
    // Fails the test if the value is not a decimal, and then returns a default Decimal.
    EXPECT_TRUE(kv::Decimal::fromVariant(v, &r));
    return r;
}

// Company 10's settings switch invoice freight off and IPI, ST and other expenses on; product 7
// from supplier 30 has a 5% freight rule; item 900 is 10 units for 200.
class CustoItemEntrada : public kv::test::SessaoTest
{
protected:
    CustoItemEntrada()
    {
        tdb.exec("insert into conf (confempparcod, confusafretecustoentr, confusaipicustoentr, confusastcustoentr, "
                 "confusaoutrasdespcustoentr, confusaoutrasdespforncustoentr) values (10, 'N', 'S', 'S', 'S', 'S')");
        tdb.exec("insert into fpe (fpeempparcod, fpeprocod, fpeforparcod, fpefrete, fpefretetipovalor) values "
                 "(10, 7, 30, 5, 'P')");
        tdb.exec("insert into nf (nfcod, nfempparcod, nfparcod, nfnum, nfserie) values (900, 10, 30, 1, '1')");
        tdb.exec("insert into nfi (nfinfcod, nfiprocod, nfiuvecod, nfiuvemult, nfiqtde, nfivl, nfivlfrete, nfivlicms, "
                 "nfivlpis, nfivlcofins, nfiaprovcredicms, nfiaprovcredpiscofins, nfiaprovcredipi, nfivlipi) values "
                 "(900, 7, 1, 1, 10, 200, 40, 18, 1, 2, 'S', 'S', 'N', 6)");
    }
};

TEST_F(CustoItemEntrada, StoredItemGivesBothCostsByKind)
{
    // Freight from the supplier rule: 5% of 20 per unit, 10 units = 10;
    // IPI from the invoice: 6.
    const QVariant ambos = CalculaCustoItemEntrada(nullptr, nullptr, 900, 7, QLatin1Char('T'), 0);
    ASSERT_EQ(ambos.toList().size(), 2);
    EXPECT_EQ(dv(ambos.toList()[0]), d("216"));
    // 216 less the ICMS credit of 18 and PIS/COFINS of 1 + 2, the IPI credit being off: 195.
    EXPECT_EQ(dv(ambos.toList()[1]), d("195"));
    EXPECT_EQ(dv(CalculaCustoItemEntrada(nullptr, nullptr, 900, 7, QLatin1Char('C'), 1)), d("216"));
    EXPECT_FALSE(CalculaCustoItemEntrada(nullptr, nullptr, 900, 7, QLatin1Char('X'), 0).isValid());
}

TEST_F(CustoItemEntrada, ItemOnScreenAndStoredItemDifferOnlyByTheEffectiveIcms)
{
    // Cached copies of the invoice and its item, passed as sources so the cost is read from the
    // screen's datasets.
    kv::test::CacheTabela nota(database, QStringLiteral("nf"), QStringLiteral("nfcod"), 900);
    kv::test::CacheTabela item(database, QStringLiteral("nfi"), QStringLiteral("nfinfcod"), 900);
    const QVariant armazenado = CalculaCustoItemEntrada(nullptr, nullptr, 900, 7, QLatin1Char('T'), 0);
    auto daTela = [&] {
        return CalculaCustoItemEntrada(&nota.fonte, &item.fonte, 900, 7, QLatin1Char('T'), 0).toList();
    };
    EXPECT_EQ(dv(daTela()[0]), dv(armazenado.toList()[0]));
    EXPECT_EQ(dv(daTela()[1]), dv(armazenado.toList()[1]));

    // An effective ICMS of 12 replaces the credit of 18 on screen only.
    item.q.Edit();
    item.campo("nfivlicmsefet")->SetAsString(QStringLiteral("12"));
    const QVariantList tela = daTela();
    EXPECT_EQ(dv(tela[0]), dv(armazenado.toList()[0]));
    // The unposted effective ICMS of 12 lowers the credit by 18 − 12 = 6 on screen; the stored
    // path and the purchase cost do not change.
    EXPECT_EQ(dv(tela[1]), dv(armazenado.toList()[1]) + d("6"));
}

TEST_F(CustoItemEntrada, SupplierRulesAreReadOnlyForPositiveCodes)
{
    TFPECusto lido(7, 30);
    EXPECT_FALSE(lido.UsaFrete);
    EXPECT_TRUE(lido.UsaIPI);
    EXPECT_EQ(lido.fpefrete, d("5"));
    EXPECT_EQ(lido.fpefretetipovalor, "P");
    // With supplier 0 nothing is read: freight is on and the rule is 0.
    TFPECusto semFornecedor(7, 0);
    EXPECT_TRUE(semFornecedor.UsaFrete);
    EXPECT_EQ(semFornecedor.fpefrete, d("0"));
}

} // namespace
