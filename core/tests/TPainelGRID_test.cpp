// The entry panel over a cached detail dataset: rows stored from plain
// controls, existing keys found and replaced or deleted, and the running
// totals kept equal to the sums over the rows through every path.
#include "core/TPainelGRID.h"

#include "core/Sessao.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TDatabase.h"
#include "platform/db/TQuery.h"
#include "platform/ui/DBGrids.h"
#include "platform/ui/Forms.h"
#include "platform/ui/ModalScript.h"
#include "platform/ui/StdCtrls.h"
#include "tests/support/QtPrinters.h"

#include "ApoioGrade.h"
#include "tests/support/TestDatabase.h"

#include <gtest/gtest.h>

using kv::Decimal;

namespace painel_teste {

// Fixture over an empty five-column dataset with plain edits and a combo on the form, a panel on
// the grid, a valor sum (kind 0) and a row count (kind 1).
class Painel : public ::testing::Test, public kv::test::GradeDeTeste
{
protected:
    Painel()
    {
        // "where false" yields no rows, so each test starts with RecordCount 0 and totals of 0.
        abre("select cast(null as integer) as cod, cast(null as integer) as sub, "
             "cast(null as varchar(3)) as tipo, cast(null as numeric(15,2)) as valor, "
             "cast(null as date) as data where false",
             {"cod", "sub", "tipo", "valor", "data"});
        // The missing-key message names this label: "Informe o valor do campo : Código".
        q.FieldByName("cod")->SetDisplayLabel("Código");
        for (auto **e : {&EditCod, &EditSub, &EditValor, &EditData})
            *e = new TEdit(&form);
        ComboTipo = new TComboBox(&form);
        // Both items are longer than the three-character tipo field; a store keeps "ABD" for item
        // 1, and loading the row matches it back on those three characters.
        ComboTipo->SetItems({"ABC - PRIMEIRO", "ABD - SEGUNDO"});
        painel = std::make_unique<TPainelGRID>(grade);
        totalValor = painel->AdicionarTotal(q.FieldByName("valor"), 0);
        linhas = painel->AdicionarTotal(q.FieldByName("cod"), 1);
        // Each notice is counted and its valor total kept, so tests can check one notice per store
        // and that the notice matches totalValor.
        painel->OnTotais = [this](const TCatalogoCampo &c) {
            ++avisos;
            ultimoTotal = c.Total(q.FieldByName("valor"));
        };
    }

    // cod, and also sub when duasChaves is set, are registered alike; the tests treat them as the
    // row's key when finding an existing row.
    void campos(bool duasChaves)
    {
        painel->AdicionarCampo(q.FieldByName("cod"), EditCod, 0, 0);
        if (duasChaves)
            painel->AdicionarCampo(q.FieldByName("sub"), EditSub, 0, 0);
        painel->AdicionarCampo(q.FieldByName("tipo"), ComboTipo, 1, 0);
        painel->AdicionarCampo(q.FieldByName("data"), EditData, 1, 1);
        painel->AdicionarCampo(q.FieldByName("valor"), EditValor, 2, 0);
    }
    // Fills the four edits only; the combo keeps whatever item it has.
    void digita(const QString &cod, const QString &valor, const QString &data = "01/02/2024", const QString &sub = {})
    {
        EditCod->SetText(cod);
        EditSub->SetText(sub);
        EditValor->SetText(valor);
        EditData->SetText(data);
    }
    // Enter in the store control, as the keyboard gives it.
    void enter()
    {
        // Character 13 is the Enter key.
        QChar k(13);
        // The press goes through the control's own key handling, so a handler already set on
        // EditValor sees it first.
        EditValor->DoKeyPress(k);
    }
    Decimal somaDasLinhas()
    {
        // Recomputed from the stored rows, independently of the panel's running totals, to prove
        // the two agree.
        Decimal soma;
        for (int r = 1; r <= q.RecordCount(); ++r)
            soma += Decimal::fromString(q.ValueAt(r, q.FieldByName("valor")).toString());
        return soma;
    }

    TEdit *EditCod, *EditSub, *EditValor, *EditData;
    TComboBox *ComboTipo;
    std::unique_ptr<TPainelGRID> painel;
    TCampoTotal *totalValor, *linhas;
    int avisos = 0;
    Decimal ultimoTotal;
};

} // namespace painel_teste

using namespace painel_teste;

TEST_F(Painel, StoringAnExistingKeyReplacesItsRowAndKeepsTheTotalsEqualToTheRows)
{
    campos(false);
    kv::ModalScript script;
    // The comma is the decimal separator: "10,50" stores 10.50, and "1.000,25" stores 1000.25.
    digita("1", "10,50");
    enter();
    digita("2", "4");
    enter();
    // Cleared for the next row, except the control that keeps its text.
    EXPECT_EQ(EditCod->Text(), "");
    EXPECT_EQ(EditValor->Text(), "");
    // The date edit keeps its text after a store while cod and valor are cleared.
    EXPECT_EQ(EditData->Text(), "01/02/2024");
    digita("1", "1.000,25");
    enter();
    // Storing an existing key through Enter replaces the row without asking.
    EXPECT_TRUE(script.shown().empty());
    EXPECT_EQ(q.RecordCount(), 2);
    ASSERT_TRUE(q.Locate("cod", 1));
    EXPECT_EQ(q.FieldByName("valor")->AsDecimal(), Decimal::fromString(u"1000.25"));
    EXPECT_EQ(q.FieldByName("data")->AsDate(), QDate(2024, 2, 1));
    EXPECT_EQ(totalValor->Total, somaDasLinhas());
    // After the replacement the rows hold 1000.25 and 4, so 1004.25 over 2 rows; three stores gave
    // three notices.
    EXPECT_EQ(totalValor->Total, Decimal::fromString(u"1004.25"));
    EXPECT_EQ(linhas->Total, Decimal(2));
    EXPECT_EQ(avisos, 3);
    EXPECT_EQ(ultimoTotal, totalValor->Total);
}

TEST_F(Painel, DeletingAnExistingRowLowersTheSumByItsValueAndTheCountByOne)
{
    campos(false);
    kv::ModalScript script;
    digita("1", "10");
    enter();
    digita("2", "3,5");
    enter();
    EditCod->SetText("2");
    // Excluir answers the existing-row question and Sim confirms the deletion.
    script.press("&Excluir").press("&Sim");
    painel->VerificarExistente();
    EXPECT_EQ(script.remaining(), 0);
    EXPECT_EQ(script.shown()[0].text.section('\n', 1), "Registro já existente. O que deseja fazer?");
    // Deleting row 2 takes its 3.5 off 13.5, leaving 10, and the count drops from 2 to 1.
    EXPECT_EQ(q.RecordCount(), 1);
    EXPECT_EQ(totalValor->Total, Decimal(10));
    EXPECT_EQ(linhas->Total, Decimal(1));
    EXPECT_EQ(ultimoTotal, Decimal(10));
    EXPECT_EQ(EditCod->Text(), "");

    // "Cancelar" changes nothing but the controls; an unknown key asks nothing.
    EditCod->SetText("1");
    script.press("&Cancelar");
    painel->VerificarExistente();
    EXPECT_EQ(q.RecordCount(), 1);
    EXPECT_EQ(EditCod->Text(), "");
    EditCod->SetText("7");
    painel->VerificarExistente();
    // Three dialogs in all: the question and confirmation for key 2 and the question for key 1;
    // key 7 asked nothing.
    EXPECT_EQ(script.shown().size(), 3u);
}

TEST_F(Painel, LoadingAnExistingRowMatchesALongComboItemOnTheFieldsSize)
{
    campos(false);
    kv::ModalScript script;
    digita("1", "10");
    // Item 1 is stored as "ABD", the first three characters.
    ComboTipo->SetItemIndex(1);
    enter();
    ASSERT_TRUE(q.Locate("cod", 1));
    EXPECT_EQ(q.FieldByName("tipo")->AsString(), "ABD");

    ComboTipo->SetItemIndex(0);
    EditCod->SetText("1");
    // Alterar loads the existing row into the controls, selecting the combo item whose first three
    // characters match.
    script.press("&Alterar");
    painel->VerificarExistente();
    EXPECT_EQ(ComboTipo->ItemIndex(), 1);
    EXPECT_EQ(EditValor->Text(), "10");
    EXPECT_EQ(EditData->Text(), "01/02/2024");
}

TEST_F(Painel, DatesNeedEightDigitsAndMissingKeysAreNamed)
{
    campos(false);
    kv::ModalScript script;
    // "1/2/24" lacks the eight digits of DD/MM/YYYY, so the store is refused.
    digita("1", "10", "1/2/24");
    script.result(1);
    enter();
    ASSERT_EQ(script.shown().size(), 1u);
    EXPECT_EQ(script.last().flags, 4);
    EXPECT_EQ(script.last().text.section('\n', 1), "Informe uma data válida no formato DD/MM/YYYY");
    // The refused store leaves no new row, no open insert and the totals at 0.
    EXPECT_EQ(q.State(), dsBrowse);
    EXPECT_EQ(q.RecordCount(), 0);
    EXPECT_EQ(totalValor->Total, Decimal(0));

    EditData->SetText("01/02/2024");
    enter();
    EXPECT_EQ(q.RecordCount(), 1);
    EXPECT_EQ(q.FieldByName("data")->AsDate(), QDate(2024, 2, 1));

    // An empty key is refused and named by its label.
    digita("", "5");
    script.result(1);
    enter();
    EXPECT_EQ(script.last().text.section('\n', 1), "Informe o valor do campo : Código");
    EXPECT_EQ(q.RecordCount(), 1);
}

TEST_F(Painel, TwoKeyFieldsLocateTheRowOnBothValues)
{
    campos(true);
    kv::ModalScript script;
    digita("1", "10", "01/02/2024", "1");
    enter();
    digita("1", "20", "01/02/2024", "2");
    enter();
    EXPECT_EQ(q.RecordCount(), 2);
    // Key (1, 2) exists, so 25 replaces its 20; the total becomes 10 + 25 = 35.
    digita("1", "25", "01/02/2024", "2");
    enter();
    EXPECT_EQ(q.RecordCount(), 2);
    ASSERT_TRUE(q.Locate("cod;sub", QVariantList{1, 2}));
    EXPECT_EQ(q.FieldByName("valor")->AsDecimal(), Decimal(25));
    ASSERT_TRUE(q.Locate("cod;sub", QVariantList{1, 1}));
    EXPECT_EQ(q.FieldByName("valor")->AsDecimal(), Decimal(10));
    EXPECT_EQ(totalValor->Total, Decimal(35));
    EXPECT_TRUE(script.shown().empty());
}

TEST_F(Painel, AFailedStoreOfAnExistingRowLeavesTheTotalsRight)
{
    campos(false);
    kv::ModalScript script;
    digita("1", "10");
    enter();
    digita("2", "5");
    enter();

    // A bad date on the existing row: refused, the row and totals as before.
    digita("1", "99", "1/2/24");
    script.result(1);
    enter();
    EXPECT_EQ(q.State(), dsBrowse);
    EXPECT_EQ(totalValor->Total, Decimal(15));
    EXPECT_EQ(linhas->Total, Decimal(2));

    // A refused post of the existing row: the row stays in edit for the
    // user to correct, and the totals still count its old values.
    q.BeforePost = [](TDataSet *) { throw Exception("Gravação recusada"); };
    digita("1", "99");
    script.result(1);
    enter();
    EXPECT_EQ(script.last().text.section('\n', 1), "Gravação recusada");
    // The row stays in edit, and the totals still count its old 10 rather than the 99 typed.
    EXPECT_EQ(q.State(), dsEdit);
    EXPECT_EQ(totalValor->Total, Decimal(15));
    EXPECT_EQ(linhas->Total, Decimal(2));
    // Cancelling the edit restores the old values, which the totals already held.
    q.Cancel();
    q.BeforePost = {};
    EXPECT_EQ(totalValor->Total, somaDasLinhas());
}

TEST_F(Painel, AStoreControlWithItsOwnKeyHandlerDoesNotStoreOnEnter)
{
    int proprias = 0;
    // Set before campos(), this handler takes the Enter, so the panel stores nothing.
    EditValor->OnKeyPress = [&](TObject *, QChar &) { ++proprias; };
    campos(false);
    digita("1", "10");
    enter();
    EXPECT_EQ(proprias, 1);
    EXPECT_EQ(q.RecordCount(), 0);
}
