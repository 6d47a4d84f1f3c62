// Payment plans: the typed terms, what follows from them, the defaults of
// a new plan and the deletion refusals.

#include "core/tests/ApoioTelas.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/DBCtrls.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/Forms.h"
#include "platform/ui/ModalScript.h"
#include "platform/ui/tests/UiTestSupport.h"
#include "registers/ModuloCadastroSimples.h"
#include "registers/RegistroCadastros.h"
#include "registers/TFormPlpg.h"
#include "shell/RegistroTelas.h"
#include "tests/support/QtPrinters.h"

#include <gtest/gtest.h>

namespace {

// Fixture opens the payment-plan form over plans 1 to 3, customer 500 whose plan is 1, orders
// under plans 1 and 2, and the plan sequence at 90. It then loads plan 0, which matches no row.
// abre reloads the module query Q on one plan code and campo reaches its fields; tests set fields,
// type into edits or click toolbar buttons and read dialogs through ModalScript. The destructor
// deletes the form and clears the screen registry so each test registers and opens afresh.
struct PlanosPagamento : ::testing::Test, kv::test::BancoDeTela {
    PlanosPagamento()
    {
        tdb.exec("insert into plpg (plpgcod, plpgdes) values (1, 'DO CLIENTE E PEDIDO'), (2, 'SO PEDIDO'), "
                 "(3, 'LIVRE')");
        tdb.exec("insert into cli (cliparcod, cli_plano_pagamento) values (500, 1)");
        tdb.exec("insert into pv (pvcod, pvempparcod, pvplpgcod) values (1, 1, 1), (2, 1, 2)");
        tdb.exec("select setval('plpg_plpgcod_seq', 90)");
        kv::RegistraTelasCadastros();
        kv::MostraTela(QStringLiteral("TFormPlpg"));
        kv::test::showActive(FormPlpg);
        abre(0);
    }
    ~PlanosPagamento() override
    {
        delete FormPlpg;
        kv::LimpaRegistroTelas();
    }
    // Reopens Q with the plan code as its first parameter; a code with no row leaves it empty.
    void abre(int plano)
    {
        q().Close();
        q().Params[0].SetValue(plano);
        q().Open();
    }
    static TQuery &q() { return FormPlpg->Modulo->Q; }
    static TField *campo(const char *nome) { return q().FieldByName(QString::fromLatin1(nome)); }
};

TEST_F(PlanosPagamento, TermsAreStoredSortedWithCountAndAverage)
{
    // Terms are sorted ascending and empty pieces between semicolons are dropped. The count is the
    // number of terms and the average is truncated: 28 and 35 give 63/2, stored as 31.
    struct Caso {
        const char *digitado, *gravado;
        int parcelas, media;
    } casos[] = {
        {"90;30;60", "30;60;90", 3, 60},
        {"0", "0", 1, 0},
        {"35;28", "28;35", 2, 31},
        {";45;;15;", "15;45", 2, 30},
    };
    // The sequence was set to 90, so the first saved plan is 91; codigo is incremented after each
    // save to match.
    int codigo = 90;
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.digitado);
        FormPlpg->tbNovo->Click();
        campo("plpgdes")->SetAsString("PLANO");
        campo("plpgcol")->SetAsInteger(2);
        // As the edit writes it.
        campo("plpgcondicao")->SetText(QString::fromLatin1(c.digitado));
        EXPECT_EQ(campo("plpgcondicao")->AsString(), c.gravado);
        FormPlpg->tbGravar->Click();
        ++codigo;
        EXPECT_EQ(noBanco(QStringLiteral("select plpgcondicao || '|' || plpgnumparc || '|' || plpgpzmedio from plpg "
                                         "where plpgcod = %1")
                              .arg(codigo)),
                  QStringLiteral("%1|%2|%3").arg(QLatin1String(c.gravado)).arg(c.parcelas).arg(c.media));
    }

    // Emptied terms leave the count and the average as they were, and the
    // save names the field.
    FormPlpg->tbAlterar->Click();
    // With the terms emptied, count and average keep the last plan's 2 and 30. The save is then
    // refused and the form stays in edit.
    campo("plpgcondicao")->SetText("");
    EXPECT_EQ(campo("plpgnumparc")->AsInteger(), 2);
    EXPECT_EQ(campo("plpgpzmedio")->AsInteger(), 30);
    // ModalScript answers the next dialog with OK and records its text; the message checked is the
    // text's second line.
    kv::ModalScript script;
    script.press("OK");
    FormPlpg->tbGravar->Click();
    EXPECT_EQ(script.last().text.section('\n', 1), "É obrigatório o preenchimento do campo \"Condição\"");
    EXPECT_EQ(q().State(), dsEdit);
}

TEST_F(PlanosPagamento, ATermTooLongForADayCountIsRefusedNamingTheFieldAndTheTextStays)
{
    FormPlpg->tbNovo->Click();
    campo("plpgdes")->SetAsString("PLANO");
    campo("plpgcol")->SetAsInteger(2);
    campo("plpgcondicao")->SetText("30;60");
    const QString recusa = QStringLiteral("Valor inválido para o campo \"Condição\".");
    // The edit gets focus and the cursor moves to its end, so the typed digits append to 30;60.
    FormPlpg->DBEdit3->setFocus();
    FormPlpg->DBEdit3->end(false);  // typed after what is there, as after a click at its end
    // An eleven-digit term is typed, which the test expects to be refused as a day count.
    kv::test::type(";99999999999");

    // Leaving the edit: refused, the focus and the typed text stay, the
    // terms and what follows from them are as they were.
    QString mostrada;
    // The refusal raised as focus leaves the edit is caught by the application handler, which is
    // cleared right after so later exceptions do not land in mostrada.
    Application().OnException = [&](TObject *, const std::exception &e) { mostrada = QString::fromUtf8(e.what()); };
    FormPlpg->DBEditPercFin->setFocus();
    Application().OnException = nullptr;
    EXPECT_EQ(mostrada, recusa);
    EXPECT_EQ(QApplication::focusWidget(), FormPlpg->DBEdit3);
    EXPECT_EQ(FormPlpg->DBEdit3->text(), "30;60;99999999999");
    // The field keeps 30;60, and count 2 and average 45 still follow from it.
    EXPECT_EQ(campo("plpgcondicao")->AsString(), "30;60");
    EXPECT_EQ(campo("plpgnumparc")->AsInteger(), 2);
    EXPECT_EQ(campo("plpgpzmedio")->AsInteger(), 45);

    // Saving: the same refusal, nothing written, the plan still being typed.
    kv::ModalScript script;
    script.press("OK");
    FormPlpg->tbGravar->Click();
    EXPECT_EQ(script.last().text.section('\n', 1), recusa);
    EXPECT_EQ(q().State(), dsInsert);
    EXPECT_EQ(FormPlpg->DBEdit3->text(), "30;60;99999999999");
    // Only the three seeded plans remain.
    EXPECT_EQ(noBanco("select count(*) from plpg"), "3");
}

TEST_F(PlanosPagamento, TermsEditTakesDigitsAndSemicolonsOnly)
{
    FormPlpg->tbNovo->Click();
    FormPlpg->DBEdit3->setFocus();
    // Letters, commas, spaces and the minus sign are dropped: 3a0;x6,0 -9 becomes 30;609.
    kv::test::type("3a0;x6,0 -9");
    EXPECT_EQ(FormPlpg->DBEdit3->text(), "30;609");
}

TEST_F(PlanosPagamento, NewPlanStartsAvailablePrincipalAndUnfinanced)
{
    FormPlpg->tbNovo->Click();
    // No code is drawn on insert; it stays 0 until saved.
    EXPECT_EQ(campo("plpgcod")->AsInteger(), 0);
    // Defaults in order: plpgdisp S, plpgdispfv N, plpgnegociado N and plpgtipo P.
    EXPECT_EQ(campo("plpgdisp")->AsString() + campo("plpgdispfv")->AsString() + campo("plpgnegociado")->AsString() +
                  campo("plpgtipo")->AsString(),
              "SNNP");
    EXPECT_EQ(campo("plpgpercfin")->AsString(), "0");
    EXPECT_EQ(FormPlpg->RadioGroupTipo->ItemIndex(), 0);
    // The type group writes E for index 2.
    FormPlpg->RadioGroupTipo->SetItemIndex(2);
    EXPECT_EQ(campo("plpgtipo")->AsString(), "E");
}

TEST_F(PlanosPagamento, PlanInUseNamesTheFirstUseFound)
{
    // Plan 4 is used only by customer 500's plan list, and plan 5 only by invoice 1.
    tdb.exec("insert into plpg (plpgcod, plpgdes) values (4, 'ESPECIAL'), (5, 'DA NOTA');"
             " insert into cliplpg (cliplpgcliparcod, cliplpgplpgcod) values (500, 4);"
             " insert into nf (nfcod, nfempparcod, nfparcod, nfnum, nfserie, nfplpgcod) values (1, 1, 500, 1, '1', 5)");
    struct Caso {
        int plano;
        const char *recusa;
    } casos[] = {
        {1, "Exclusão Rejeitada. Plano de Pagamento está sendo utilizado em Cliente!"},
        {2, "Exclusão Rejeitada. Plano de Pagamento está sendo utilizado em Pedidos de Venda!"},
        // A customer's special plan, and an invoice sold under the plan.
        {4, "Exclusão Rejeitada. Plano de Pagamento está sendo utilizado em Cliente!"},
        {5, "Exclusão Rejeitada. Plano de Pagamento está sendo utilizado em Notas Fiscais!"},
    };
    // Plan 1 is used by both customer 500 and order 1, and its refusal names Cliente. Each case
    // answers the confirmation with Sim and the refusal with OK.
    for (const Caso &c : casos) {
        abre(c.plano);
        kv::ModalScript script;
        script.press("&Sim").press("OK");
        FormPlpg->tbExcluir->Click();
        EXPECT_EQ(script.last().text.section('\n', 1), QString::fromUtf8(c.recusa));
    }
    // Plan 3 has no uses and goes once confirmed, leaving 1, 2, 4 and 5.
    abre(3);
    {
        kv::ModalScript script;
        script.press("&Sim");
        FormPlpg->tbExcluir->Click();
    }
    EXPECT_EQ(noBanco("select string_agg(plpgcod::text, ',' order by plpgcod) from plpg"), "1,2,4,5");
}

} // namespace
