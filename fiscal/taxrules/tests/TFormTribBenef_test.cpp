/*
 * Tests the screen that assigns tax groups per product, regime and benefit. Its grid on each
 * regime tab lists a row per state pair and benefit for the selected product, and presente tells
 * whether a stored tribbenef rule backs the row. The fixture builds the shared registers, adds two
 * benefits and one rule, sets company 10 and opens the screen. regras reads the stored rules in a
 * fixed order, and linhas reads the grid. grupo edits and posts one grid row, which the screen
 * writes to the table at once.
 */
#include "fiscal/taxrules/TFormTribBenef.h"

#include "core/Sessao.h"
#include "core/tests/ApoioTelas.h"
#include "fiscal/taxrules/RegistroFiscal.h"
#include "fiscal/taxrules/tests/ApoioTributacao.h"
#include "platform/db/Exceptions.h"
#include "platform/db/TField.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/DBGrids.h"
#include "platform/ui/ModalScript.h"
#include "platform/ui/tests/UiTestSupport.h"
#include "shell/RegistroTelas.h"
#include "tests/support/QtPrinters.h"

#include <gtest/gtest.h>

namespace {

// The companies of the shared registers use regimes 1 and 3; two benefits.
struct TributacaoBeneficio : ::testing::Test, kv::test::BancoDeTela {
    TributacaoBeneficio()
    {
        kv::test::CriaCadastrosTributacao(tdb);
        // The positional insert stores the rule that regras reads as "1 1 SP-RJ 2:8": product 1,
        // regime 1, SP to RJ, benefit 2, group 8.
        tdb.exec("insert into benef (benefcod, benefdes) values (1, 'DESONERACAO'), (2, 'CREDITO PRESUMIDO');"
                 "insert into tribbenef values (1, 'SP', 'RJ', 2, 1, 8)");
        // The session company is set before the screen opens and reset in the destructor, so no
        // other test sees it.
        CodigoEmpresa = 10;
        kv::RegistraTelasFiscais();
        kv::MostraTela(QStringLiteral("TFormTribBenef"));
        kv::test::showActive(FormTribBenef);
    }
    ~TributacaoBeneficio() override
    {
        delete FormTribBenef;
        CodigoEmpresa = 0;
        kv::LimpaRegistroTelas();
    }
    QString regras() const
    {
        // coalesce turns the null of an empty table into '', and the ordering keeps the text
        // stable.
        return noBanco("select coalesce(string_agg(tribbenefprocod || ' ' || tribbenefregtribcod || ' ' || "
                       "tribbenefuforig || '-' || tribbenefufdest || ' ' || tribbenefbenefcod || ':' || tribbenefgtcod, "
                       "', ' order by tribbenefprocod, tribbenefregtribcod, tribbenefuforig, tribbenefufdest, tribbenefbenefcod), '') "
                       "from tribbenef");
    }
    // The rows of the regime tab shown, "origin-destination benefit:group".
    static QString linhas()
    {
        TQuery &q = FormTribBenef->QTribBenef;
        QStringList l;
        // ValueAt counts records from 1, hence the loop from 1 to RecordCount.
        for (int i = 1; i <= q.RecordCount(); ++i) {
            auto v = [&](const char *campo) { return q.ValueAt(i, q.FieldByName(campo)).toString(); };
            l << v("uforig") + '-' + v("ufdest") + ' ' + v("benefcod") + ':' + v("gtcod");
        }
        return l.join(", ");
    }
    static void produto(int codigo) { ASSERT_TRUE(FormTribBenef->QPro.Locate("procod", codigo)); }
    static void grupo(const char *origem, const char *destino, int beneficio, const char *grupo)
    {
        TQuery &q = FormTribBenef->QTribBenef;
        // The three field names separated by ';' are matched against the list's values in the same
        // order.
        ASSERT_TRUE(q.Locate("uforig;ufdest;benefcod", QVariantList{origem, destino, beneficio}));
        q.Edit();
        q.FieldByName("gtcod")->SetText(grupo);
        q.Post();
    }
};

TEST_F(TributacaoBeneficio, OnlyTheTabsOfTheCompaniesRegimesAreShownTheFirstActive)
{
    EXPECT_TRUE(FormTribBenef->TabLR->TabVisible());
    EXPECT_FALSE(FormTribBenef->TabLP->TabVisible());
    EXPECT_TRUE(FormTribBenef->TabSN->TabVisible());
    EXPECT_EQ(FormTribBenef->PageControlRegime->ActivePage(), FormTribBenef->TabLR);
    // The first visible tab is active and gives regime 1.
    EXPECT_EQ(FormTribBenef->RegimeAtivo(), 1);

    FormTribBenef->tbBuscar->Click();
    produto(1);
    // Every benefit for every state pair of every company of the regime.
    EXPECT_EQ(linhas(), "SP-RJ 2:8, SP-RJ 1:, SP-SP 2:, SP-SP 1:");
    FormTribBenef->PageControlRegime->SetActivePage(FormTribBenef->TabSN);
    // The change handler is called directly after the page switch and reloads the grid for the SN
    // tab's companies, whose pairs are MG ones.
    FormTribBenef->PageControlRegimeChange(FormTribBenef->PageControlRegime);
    EXPECT_EQ(linhas(), "MG-MG 2:, MG-MG 1:, MG-SP 2:, MG-SP 1:");
}

TEST_F(TributacaoBeneficio, AGroupIsWrittenAtOnceAndClearingItDeletesTheRule)
{
    FormTribBenef->tbBuscar->Click();
    produto(3);
    grupo("SP", "SP", 1, "9");
    // Posting group 9 stored the rule for product 3 at once, without a save button.
    EXPECT_EQ(regras(), "1 1 SP-RJ 2:8, 3 1 SP-SP 1:9");
    EXPECT_EQ(FormTribBenef->QTribBenef.FieldByName("presente")->AsString(), "S");
    // Group 0 counts as clearing: the rule is deleted and presente returns to 'N'.
    grupo("SP", "SP", 1, "0");
    EXPECT_EQ(regras(), "1 1 SP-RJ 2:8");
    EXPECT_EQ(FormTribBenef->QTribBenef.FieldByName("presente")->AsString(), "N");

    // A failing insert leaves the row's earlier rule in place.
    produto(1);
    // The check constraint makes the database refuse group 7, so the write fails inside Post and
    // the exception reaches the test.
    tdb.exec("alter table tribbenef add constraint tribbenef_teste check (tribbenefgtcod <> 7)");
    EXPECT_THROW(grupo("SP", "RJ", 2, "7"), EDBEngineError);
    EXPECT_EQ(regras(), "1 1 SP-RJ 2:8");
}

TEST_F(TributacaoBeneficio, RepeatsOnTheGroupColumnOnlyOverTheProductsRowsOfTheRegime)
{
    FormTribBenef->tbBuscar->Click();
    produto(1);
    grupo("SP", "SP", 1, "9");
    TDBGrid *grade = FormTribBenef->DBGridTribBenef_LR;
    // VK_F1 + 7 is the F8 key code.
    quint16 f8 = VK_F1 + 7;
    // Column 0 is not the group column.
    grade->SetSelectedIndex(0);
    FormTribBenef->DBGridTribUFKeyDown(grade, f8, 0);
    EXPECT_EQ(regras(), "1 1 SP-RJ 2:8, 1 1 SP-SP 1:9") << "no repeat outside the group column";

    // Column 5 is gtcod, as the assertion confirms.
    grade->SetSelectedIndex(5);
    ASSERT_EQ(grade->SelectedField()->FieldName(), "gtcod");
    kv::ModalScript script;
    script.press("&Sim");
    FormTribBenef->DBGridTribUFKeyDown(grade, f8, 0);
    EXPECT_EQ(script.last().text.section('\n', 1),
              "Tem certeza que deseja repetir os valores desse estado para os demais estados?");
    // Group 9 of row SP-SP 1 fills the empty rows SP-RJ 1 and SP-SP 2, SP-RJ 2 keeps its group 8,
    // and only product 1 in regime 1 is touched.
    EXPECT_EQ(regras(), "1 1 SP-RJ 1:9, 1 1 SP-RJ 2:8, 1 1 SP-SP 1:9, 1 1 SP-SP 2:9");
}

TEST_F(TributacaoBeneficio, ANewBenefitIsARowOfEveryProductAfterTheNextSearch)
{
    // Benefit 3 is added after the screen opened; the search alone brings it into every product's
    // grid, with no group yet.
    tdb.exec("insert into benef (benefcod, benefdes) values (3, 'ISENCAO')");
    FormTribBenef->tbBuscar->Click();
    for (int p : {1, 2, 3}) {
        produto(p);
        EXPECT_TRUE(linhas().contains("SP-SP 3:")) << p << ": " << linhas().toStdString();
    }
}

} // namespace
