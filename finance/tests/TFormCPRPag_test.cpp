// The payables screen driven as the user drives it: the new button against
// the rights, a title typed in, split through the split dialog and saved,
// and the status choice of an authorising user.

#include "finance/payables/TFormCPRPag.h"

#include "finance/receivables/TFormDivParc.h"
#include "finance/tests/ApoioPagar.h"
#include "platform/db/TField.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/DBCtrls.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/ModalScript.h"
#include "platform/ui/StdCtrls.h"
#include "shell/AjustesSessao.h"

#include <gtest/gtest.h>

namespace {

// Drives the payables screen as a user would: the new button under different right settings, a
// title typed in and split through the split dialog and saved, fields locked on a title from a
// supplier invoice, and the status choice of an authorising user. The fixture adds supplier 30 and
// reads the cost-centre level into the shared `NivelMaximoCentroCusto`, which the destructor
// resets to 0. Headless, focus never moves, so each test calls a field's `OnExit` itself. The
// split dialog is answered through `ModalScript::with`, and its handler runs when the dialog is
// shown.
struct TelaContaPagar : ::testing::Test, kv::test::BancoPagar {
    TelaContaPagar()
    {
        tdb.exec("insert into forn (forparcod) values (30)");
        kv::LeNivelMaximoCentroCusto();
    }
    ~TelaContaPagar() override { NivelMaximoCentroCusto = 0; }

    // Returns a shown screen with no title open.
    std::unique_ptr<TFormCPRPag> Tela()
    {
        auto f = std::make_unique<TFormCPRPag>();
        f->Show();
        return f;
    }
};

TEST_F(TelaContaPagar, WithoutEitherRightTheNewButtonOnlyWarns)
{
    // With only the first flag set, the status radio is visible and `tbNovoClick` shows a single
    // warning and does not start editing.
    Autorizacao(true, false, false);
    auto f = Tela();
    EXPECT_TRUE(f->DBRGCprSta->isVisible());
    kv::ModalScript script;
    script.press("&OK");
    f->tbNovoClick(nullptr);
    ASSERT_EQ(script.shown().size(), 1u);
    EXPECT_TRUE(script.shown()[0].text.endsWith("Você não possui autorização para lançar contas a pagar"));
    EXPECT_FALSE(f->Conta.Editando());
}

TEST_F(TelaContaPagar, ATitleTypedInSplitThroughTheDialogSavesWithItsDocuments)
{
    auto f = Tela();
    // With the fixture's default rights the status radio is hidden.
    EXPECT_FALSE(f->DBRGCprSta->isVisible());
    f->tbNovoClick(nullptr);
    ASSERT_TRUE(f->Conta.Inserindo());
    EXPECT_TRUE(f->EditParCod->isEnabled());
    // The partner typed by its tax number in the "CNPJ/CPF" mode.
    tdb.exec("update par set parcnpjcpf = '12345678000195' where parcod = 30");
    // The click switches the partner field to its "CNPJ/CPF" mode, so the formatted number typed
    // next is looked up as a tax number and resolves to partner 30.
    f->bbSetaPar->click();
    EXPECT_EQ(f->bbSetaPar->text(), "CNPJ/CPF");
    f->EditParCod->SetText("12.345.678/0001-95");
    f->EditParCod->OnExit(f->EditParCod);
    EXPECT_EQ(f->EditParCod->Text() + u' ' + f->EditParDes->Text() + u'/' + f->EditParFan->Text(),
              "30 FORNECEDOR TRINTA/TRINTA");
    EXPECT_EQ(f->Conta.QueryCPR.FieldByName("cprparcod")->AsInteger(), 30);
    f->EditContaCod->SetText("2");
    f->EditContaCod->OnExit(f->EditContaCod);
    f->EditCCCod->SetText("3");
    f->EditCCCod->OnExit(f->EditCCCod);
    TDataSet &t = f->Conta.QueryCPR;
    t.FieldByName("cprdocnum")->SetAsInteger(4455);
    t.FieldByName("cprdocserie")->SetAsString("1");
    t.FieldByName("cprvt")->SetAsInteger(100);

    f->EditQtdePar->SetText("3");
    kv::ModalScript script;
    // `CheckMesmodia` keeps the 31st each month, clamped to the month's end: 2026-12-31,
    // 2027-01-31, 2027-02-28. 100 split three ways is 33.33 × 3 = 99.99, and the first instalment
    // takes the remaining cent, giving 33.34.
    script.with<TFormDivParc>([](TFormDivParc &d) {
        d.EditTCCod->SetText("2");
        d.DtVenc->SetDate(QDate(2026, 12, 31));
        d.CheckMesmodia->SetChecked(true);
        d.bbOK->click();
    });
    f->GeraParcelasDialogo();
    EXPECT_EQ(f->Conta.QueryCPRPg.RecordCount(), 3);
    f->tbGravarClick(nullptr);
    // A count of 0 remaining shows the dialog handler actually ran.
    EXPECT_EQ(script.remaining(), 0);
    EXPECT_FALSE(f->Conta.Editando());
    EXPECT_EQ(f->PanelCodigo->Caption(), "0701");
    EXPECT_EQ(f->EditQtdePar->Text(), "3");
    EXPECT_EQ(noBanco("select concat_ws(' ', cprparcod, cpr_conta_id, cpr_cc_id) from cpr"), "30 2 3");
    EXPECT_EQ(noBanco("select string_agg(cprpgdvenc || ' ' || cprpgv, ',' order by cprpgcod) from cprpg"),
              "2026-12-31 33.34,2027-01-31 33.33,2027-02-28 33.33");
    EXPECT_EQ(Documentos(10, 701), "1 LA 1 / 3 1,2 LA 2 / 3 1,3 LA 3 / 3 1");
    // Enter in "Qt.Parcelas" of a stored title does nothing (no dialog).
    kv::ModalScript nada;
    f->GeraParcelasDialogo();
    EXPECT_EQ(nada.shown().size(), 0u);
}

TEST_F(TelaContaPagar, ATitleFromASupplierInvoiceKeepsWhatCameFromItWhileEdited)
{
    Autorizacao(true, true, true);
    Titulo(10, 650, "P", 2);
    Titulo(10, 651, "P", 1);
    tdb.exec("update cpr set cprnfcod = 77 where cprcod = 650");
    auto f = Tela();
    // Title 650 carries supplier invoice 77 and keeps its fields disabled while edited, and title
    // 651 has no invoice and keeps them enabled.
    for (const auto &[titulo, aberto] : {std::pair{650, false}, std::pair{651, true}}) {
        f->Conta.AbreTitulo(titulo, 10);
        f->MostraTitulo();
        f->tbAlterarClick(nullptr);
        ASSERT_TRUE(f->Conta.Editando()) << titulo;
        for (QWidget *w : std::initializer_list<QWidget *>{f->DBEditEmpCod, f->DBEdit8, f->DBEdit4, f->EditParCod,
                                                            f->EditContaCod, f->EditCCCod, f->bbPar, f->bbSetaPar})
            EXPECT_EQ(w->isEnabled(), aberto) << titulo << ' ' << w->objectName().toStdString();
        // Account and cost centre stay open through their buttons.
        EXPECT_TRUE(f->bbConta->isEnabled());
        EXPECT_TRUE(f->bbCC->isEnabled());
        // Cancels so that the next `AbreTitulo` does not meet a query still in edit.
        f->Conta.QueryCPR.Cancel();
    }
}

TEST_F(TelaContaPagar, AnAuthorisingUserCannotSwitchANewTitleToPending)
{
    // With this combination a new title starts on item 1, status "A", and picking item 0 warns and
    // goes back to item 1.
    Autorizacao(true, false, true);
    auto f = Tela();
    f->tbNovoClick(nullptr);
    EXPECT_EQ(f->DBRGCprSta->ItemIndex(), 1);
    EXPECT_TRUE(f->DBRGCprSta->isEnabled());
    kv::ModalScript script;
    script.press("&OK");
    f->DBRGCprSta->SetItemIndex(0);
    ASSERT_EQ(script.shown().size(), 1u);
    EXPECT_TRUE(script.shown()[0].text.endsWith("Uma conta a pagar não pode ter seu status alterado depois de autorizada"));
    EXPECT_EQ(f->DBRGCprSta->ItemIndex(), 1);
    EXPECT_EQ(f->Conta.QueryCPR.FieldByName("cprsta")->AsString(), "A");
}

} // namespace
