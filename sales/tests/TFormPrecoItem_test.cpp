// The item pricing dialog: price policy, ICMS-ST on the sale and income
// taxes by tax regime.

#include "sales/pricing/TFormPrecoItem.h"

#include "core/tests/ApoioSessao.h"
#include "platform/ui/ExtCtrls.h"
#include "sales/tests/ApoioST.h"

#include <gtest/gtest.h>

namespace {

class FormPrecoItem : public kv::test::SessaoTest
{
protected:
    FormPrecoItem() { CriaGruposST(tdb); }

    // Accounting cost 100, ICMS 12 % and margin 38 %: ideal price 200.
    void preenche(TFormPrecoItem &f, const char *produto)
    {
        f.EditProcod->SetText(QString::fromLatin1(produto));
        f.EditLPCod->SetText(QStringLiteral("5"));
        f.EditVlCompra->SetText(QStringLiteral("100,0000"));
        f.EditPercICMS->SetText(QStringLiteral("12"));
        f.EditPercMargemIdeal->SetText(QStringLiteral("38"));
        f.EditVlPrecoAtual->SetText(QStringLiteral("100,0000"));
        f.EditPercIRPJ->SetText(QStringLiteral("15"));
        f.Recalcula();
    }
};

TEST_F(FormPrecoItem, ShowsTheStAmountAndRateOfTheServerInTheFinalPrices)
{
    const struct {
        const char *produto, *stIdeal, *aliquota, *stAtual, *finalIdeal, *finalAtual;
    } casos[] = {
        // 200 x 1.4 x 20 % - 200 x 12 % = 32; at 100: 16.
        {"1", "32,0000", "20,00", "16,0000", "232,0000", "116,0000"},
        {"3", "0,0000", "0,00", "0,0000", "200,0000", "100,0000"},
    };
    for (const auto &c : casos) {
        TFormPrecoItem f;
        preenche(f, c.produto);
        EXPECT_EQ(f.EditPIVl->Text(), QStringLiteral("200,0000"));
        EXPECT_EQ(f.EditPIVlSTVenda->Text(), QString::fromLatin1(c.stIdeal)) << c.produto;
        EXPECT_EQ(f.EditPIPercSTVenda->Text(), QString::fromLatin1(c.aliquota)) << c.produto;
        EXPECT_EQ(f.EditPAVlSTVenda->Text(), QString::fromLatin1(c.stAtual)) << c.produto;
        EXPECT_EQ(f.EditPIVlPrecoFinal->Text(), QString::fromLatin1(c.finalIdeal)) << c.produto;
        EXPECT_EQ(f.EditPAVlPrecoFinal->Text(), QString::fromLatin1(c.finalAtual)) << c.produto;
    }
}

TEST_F(FormPrecoItem, IncomeTaxFallsOnTheMarginUnderRegimeOneAndOnThePriceOtherwise)
{
    const struct {
        int regime;
        const char *irpj;
    } casos[] = {{1, "11,4000"}, {2, "30,0000"}};  // 15 % of 76 (38 % of 200), or of 200
    for (const auto &c : casos) {
        tdb.exec(QStringLiteral("update emp set empregtribcod = %1 where empparcod = 10").arg(c.regime));
        TFormPrecoItem f;
        preenche(f, "3");
        EXPECT_EQ(f.EditVlIRPJ->Text(), QString::fromLatin1(c.irpj)) << c.regime;
    }
}

TEST_F(FormPrecoItem, LastEntryOfTheProductInTheCurrentCompany)
{
    tdb.exec("insert into par (parcod, pardes) values (30, 'FORNECEDOR X')");
    tdb.exec("insert into est (estempparcod, estprocod, estdtultentr, estnfultentr, estserieultentr, "
             "estforparcodultentr) values (10, 1, '2026-11-05', 4711, '1', 30), (11, 1, '2026-12-01', 9, '2', 10)");
    TFormPrecoItem f;
    f.EditProcod->SetText(QStringLiteral("1"));
    f.CarregaUltimaEntrada();
    EXPECT_EQ(f.EditUltEntrData->Text(), QStringLiteral("05/11/2026"));
    EXPECT_EQ(f.EditUltEntrNFNum->Text(), QStringLiteral("4711"));
    EXPECT_EQ(f.EditUltEntrNFSerie->Text(), QStringLiteral("1"));
    EXPECT_EQ(f.EditUltEntrNFParCod->Text(), QStringLiteral("30"));
    EXPECT_EQ(f.EditUltEntrPardes->Text(), QStringLiteral("FORNECEDOR X"));
}

TEST_F(FormPrecoItem, WithoutIbsSwitchTheFinalPriceCarriesNoIbs)
{
    TFormPrecoItem f;
    f.EditPercIBSMun->SetText(QStringLiteral("10"));
    preenche(f, "3");
    EXPECT_EQ(f.EditPIVlPrecoFinal->Text(), QStringLiteral("220,0000"));
    f.cbCalcIBS->SetChecked(false);
    EXPECT_EQ(f.EditPIVlPrecoFinal->Text(), QStringLiteral("200,0000"));
    EXPECT_FALSE(f.EditPIPercIBSMun->isEnabled());

    f.DefineSimulacao(true);
    EXPECT_FALSE(f.bbOK->isEnabled());
    EXPECT_EQ(f.lbSimulacao->Caption(), QStringLiteral("**** MODO DE SIMULAÇÃO ****"));
}

} // namespace
