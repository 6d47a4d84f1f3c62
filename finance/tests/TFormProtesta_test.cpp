// The two protest screens: the protest typed into the grid of the open
// documents, its refusal shown, the undo from the protested list, the
// letter's button, and the return of the protest states.

#include "finance/receivables/TFormEstProtesto.h"
#include "finance/receivables/TFormProtesta.h"

#include "core/TCriadorLookupGrid.h"
#include "finance/tests/ApoioReceber.h"
#include "finance/tests/VisualizadorFalso.h"
#include "platform/db/TField.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/DBGrids.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/StdCtrls.h"

#include <gtest/gtest.h>

namespace {

// Fixture on the receivables support: posted documents 901 (100) and 902 (50), plus portfolio 4,
// which the tests type into the grid.
struct TelasProtesto : ::testing::Test, kv::test::BancoReceber {
    TelasProtesto()
    {
        Documento(901, "LA", 2, "100");
        Documento(902, "LA", 2, "50");
        tdb.exec("insert into carteiras (cart_codigo, cart_descricao) values (4, 'CARTEIRA SIMPLES')");
    }
    // Finds the row with the given document code, edits it through the callback and posts it,
    // stopping at the first match. If no row matches, the test fails with the code.
    static void Linha(TQuery &q, int documento, const std::function<void(TQuery &)> &muda)
    {
        for (q.First(); !q.Eof(); q.Next())
            if (q.FieldByName("doccod")->AsInteger() == documento) {
                q.Edit();
                muda(q);
                q.Post();
                return;
            }
        FAIL() << documento;
    }
};

TEST_F(TelasProtesto, AProtestTypedInTheGridIsSavedAndUndoneFromTheProtestedList)
{
    TFormProtesta form;
    form.Show();
    form.Filtro.CheckQualquerData->SetChecked(true);
    form.tbSelecionarClick(nullptr);
    ASSERT_EQ(form.QueryDoc.RecordCount(), 2);
    // Document 901 is marked with a value, an office and a date, but no portfolio code.
    Linha(form.QueryDoc, 901, [](TQuery &q) {
        q.FieldByName("check")->SetAsString("X");
        q.FieldByName("doc_valor_protesto")->SetAsString("110");
        q.FieldByName("doc_orgao_protesto")->SetAsString("CARTORIO 1");
        q.FieldByName("docprotestodt")->SetAsDateTime(QDateTime(QDate(2026, 4, 2), QTime(0, 0)));
    });
    // The refusal names the row and the missing field, and nothing is written to the database.
    EXPECT_EQ(respondendo({"OK"}, [&] { form.tbProtestarClick(nullptr); }),
              QStringList{"\n* Na linha \"CLIENTE CINQUENTA\":\n      -informe o campo: Cód.Carteira"});
    EXPECT_EQ(noBanco("select count(*) from doc where docprotestodt is not null"), "0");

    Linha(form.QueryDoc, 901, [](TQuery &q) { q.FieldByName("doc_cart_codigo")->SetAsInteger(4); });
    // With portfolio 4 set, one title is confirmed and saved together with the protesting user,
    // 101.
    EXPECT_EQ(respondendo({"&Sim"}, [&] { form.tbProtestarClick(nullptr); }),
              QStringList{"Número de títulos a protestar: 1. Prosseguir protesto?"});
    EXPECT_EQ(noBanco("select concat_ws(' ', doccod, doc_valor_protesto, doc_orgao_protesto, docprotestodt::date, "
                      "docprotestousuparcod, doc_cart_codigo) from doc where docprotestodt is not null"),
              "901 110 CARTORIO 1 2026-04-02 101 4");
    // Selected again: only 902 is still not protested.
    EXPECT_EQ(form.QueryDoc.RecordCount(), 1);

    // Situation option 1 turns the screen to the protested list; the letter button appears, and
    // the action button becomes "Estornar".
    form.RGSituacao->SetItemIndex(1);
    form.RGSituacaoClick();
    EXPECT_TRUE(form.tbCarta->Visible());
    form.CheckQualquerProtesto->SetChecked(true);
    form.tbSelecionarClick(nullptr);
    ASSERT_EQ(form.QueryDoc.RecordCount(), 1);
    EXPECT_EQ(form.tbProtestar->Caption(), "Estornar");
    // The letter needs at least one marked row.
    EXPECT_EQ(respondendo({"OK"}, [&] { form.tbCartaClick(nullptr); }), QStringList{"Selecione ao menos um título."});
    form.MarcarLinha();
    {
        // The viewer capture records the arguments passed when the letter is opened; the last one
        // is expected to carry 901.
        kv::test::VisualizadorFalso visualizador;
        form.tbCartaClick(nullptr);
        EXPECT_EQ(visualizador.Argumentos().last(), "P_DOCCOD=0,901");
    }
    respondendo({"&Sim"}, [&] { form.tbProtestarClick(nullptr); });
    // After the undo, the protest value and date are null and are skipped by concat_ws. Only
    // portfolio 4 and status LA remain.
    EXPECT_EQ(noBanco("select concat_ws(' ', doc_valor_protesto, docprotestodt, doc_cart_codigo, docsta) from doc "
                      "where doccod = 901"),
              "4 LA");
}

TEST_F(TelasProtesto, TheReversalScreenReturnsTheMarkedDocumentsToPosted)
{
    // Both documents are protested (PT), each with a matching history row, so the reversal screen
    // lists them.
    tdb.exec("update doc set docsta = 'PT' where doccod in (901, 902);"
             "insert into docs values (10, 901, 'PT', '2026-03-12', 101), (10, 902, 'PT', '2026-03-12', 101)");
    TFormEstProtesto form;
    form.Show();
    form.Filtro.CheckQualquerData->SetChecked(true);
    form.tbSelecionarClick(nullptr);
    ASSERT_EQ(form.QueryDoc.RecordCount(), 2);
    EXPECT_EQ(respondendo({"OK"}, [&] { form.tbGravarClick(nullptr); }),
              QStringList{"Selecione ao menos um documento."});
    Linha(form.QueryDoc, 902, [](TQuery &q) { q.FieldByName("check")->SetAsString("X"); });
    EXPECT_EQ(respondendo({"&Sim"}, [&] { form.tbGravarClick(nullptr); }),
              QStringList{"Número de documentos a Estornar: 1. Prosseguir com Estorno?"});
    // Only the marked 902 returns to LA; 901 stays PT, and the re-run selection lists just the one
    // still protested.
    EXPECT_EQ(Situacao(), "901PT 902LA");
    EXPECT_EQ(form.QueryDoc.RecordCount(), 1);
}

// Both screens: the mark column's title marks every row with the total of
// all and unmarks them again; a new selection clears the title.
TEST_F(TelasProtesto, TheMarkTitleMarksAndUnmarksEveryRowOnBothScreens)
{
    // Marks are trimmed, so an unmarked " " reads as empty and an unmarked list of two reads ",".
    const auto marcas = [](TQuery &q) {
        QStringList l;
        for (q.First(); !q.Eof(); q.Next())
            l << q.FieldByName("check")->AsString().trimmed();
        return l.join(u',');
    };
    TFormProtesta protesto;
    protesto.Show();
    protesto.Filtro.CheckQualquerData->SetChecked(true);
    protesto.tbSelecionarClick(nullptr);
    ASSERT_EQ(protesto.QueryDoc.RecordCount(), 2);
    TDBGrid *grade = protesto.DBGrid1;
    // The first title click marks both rows with a total of 100 + 50 = 150,00; the second unmarks
    // them, and the total reads "00,00".
    grade->OnTitleClick(grade->Columns(0));
    EXPECT_EQ(marcas(protesto.QueryDoc), "X,X");
    EXPECT_EQ(protesto.StatusBar1->Panels(1)->Text(), "150,00");
    grade->OnTitleClick(grade->Columns(0));
    EXPECT_EQ(marcas(protesto.QueryDoc), ",");
    EXPECT_EQ(protesto.StatusBar1->Panels(1)->Text(), "00,00");
    // Marked a third time, a new selection still resets the title caption to " ".
    grade->OnTitleClick(grade->Columns(0));
    protesto.tbSelecionarClick(nullptr);
    EXPECT_EQ(grade->Columns(0)->Title()->Caption(), " ");

    // Status EP is set so that both documents appear on the reversal screen.
    tdb.exec("update doc set docsta = 'EP'");
    TFormEstProtesto estorno;
    estorno.Show();
    estorno.Filtro.CheckQualquerData->SetChecked(true);
    estorno.tbSelecionarClick(nullptr);
    ASSERT_EQ(estorno.QueryDoc.RecordCount(), 2);
    estorno.DBGrid1->OnTitleClick(estorno.DBGrid1->Columns(0));
    EXPECT_EQ(marcas(estorno.QueryDoc), "X,X");
    // The reversal screen keeps the caption "Total Documentos a Protestar" in status panel 0, with
    // the total in panel 1.
    EXPECT_EQ(estorno.StatusBar1->Panels(0)->Text(), "Total Documentos a Protestar");
    EXPECT_EQ(estorno.StatusBar1->Panels(1)->Text(), "150,00");
}

// A protest date typed marks its row and clearing it unmarks it, the total
// following; a portfolio code typed in the grid fills its description.
TEST_F(TelasProtesto, TheProtestDateMarksTheRowAndThePortfolioCodeIsLookedUp)
{
    TFormProtesta form;
    form.Show();
    form.Filtro.CheckQualquerData->SetChecked(true);
    form.tbSelecionarClick(nullptr);
    ASSERT_EQ(form.QueryDoc.RecordCount(), 2);
    // Setting a protest date on 901 marks the row by itself, and the total follows with 100,00.
    Linha(form.QueryDoc, 901, [](TQuery &q) { q.FieldByName("docprotestodt")->SetAsDateTime(QDateTime(QDate(2026, 3, 12), QTime())); });
    EXPECT_EQ(form.QueryDoc.FieldByName("check")->AsString(), "X");
    EXPECT_EQ(form.StatusBar1->Panels(1)->Text(), "100,00");
    Linha(form.QueryDoc, 901, [](TQuery &q) { q.FieldByName("docprotestodt")->Clear(); });
    EXPECT_EQ(form.QueryDoc.FieldByName("check")->AsString().trimmed(), "");
    EXPECT_EQ(form.StatusBar1->Panels(1)->Text(), "00,00");

    // Column 11 is selected, and entering and leaving the cell are simulated through the grid's
    // lookup handler. Portfolio code 4 typed in between fills its description.
    ASSERT_TRUE(form.LookupsGrade);
    ASSERT_TRUE(form.QueryDoc.Locate("doccod", 902));
    form.DBGrid1->SetSelectedIndex(11);
    form.LookupsGrade->GridColEnter(form.DBGrid1);
    form.QueryDoc.Edit();
    form.QueryDoc.FieldByName("doc_cart_codigo")->SetAsInteger(4);
    form.LookupsGrade->GridColExit(form.DBGrid1);
    EXPECT_EQ(form.QueryDoc.FieldByName("cart_descricao")->AsString(), "CARTEIRA SIMPLES");
}

} // namespace
