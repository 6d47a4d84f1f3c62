/*
 * Tests TCompCtrl, whose chained Aceitar* calls filter the keys typed into a control and which
 * colours it on focus, together with HabilitarControles and HabilitarControlesSemCor. TelaComEdits
 * shows a form with two edits and focuses the first; digita clears that edit and types real key
 * events into it, returning what the filters let through.
 */
#include "core/TCompCtrl.h"

#include "core/RotinasForm.h"
#include "platform/ui/DBCtrls.h"
#include "platform/ui/DBGrids.h"
#include "platform/ui/Forms.h"
#include "platform/ui/StdCtrls.h"
#include "platform/ui/tests/UiTestSupport.h"
#include "tests/support/QtPrinters.h"

#include <gtest/gtest.h>

using kv::test::showActive;
using kv::test::type;

namespace {

struct TelaComEdits {
    TForm form;
    TEdit *edit = new TEdit(&form);
    TEdit *outro = new TEdit(&form);

    TelaComEdits()
    {
        edit->SetBounds(10, 10, 100, 22);
        outro->SetBounds(10, 40, 100, 22);
        showActive(&form);
        edit->SetFocus();
    }

    QString digita(const QString &texto)
    {
        edit->Clear();
        edit->SetFocus();
        type(texto);
        return edit->Text();
    }
};

} // namespace

TEST(TCompCtrl, TheFiltersAskedForRunInTheirOrderOnTypedKeys)
{
    TelaComEdits tela;
    (new TCompCtrl(tela.edit))->AceitarDigitos()->AceitarMaiusculasSemAcento();
    // The digit filter runs first: letters never reach the capitals.
    EXPECT_EQ(tela.digita("1,a2"), "1,2");

    TelaComEdits numeros;
    (new TCompCtrl(numeros.edit))->AceitarNumeros();
    // The first '.' becomes the comma and the second is dropped, as are '-' and 'x', so "12.5.3-x"
    // gives "12,53".
    EXPECT_EQ(numeros.digita("12.5.3-x"), "12,53");

    TelaComEdits maiusculas;
    auto *comp = (new TCompCtrl(maiusculas.edit))->AceitarMaiusculasSemAcento()->AceitarLetras();
    // Capitals turn "ã" into "A" and the letter filter drops the space and the digit, leaving
    // "NAO".
    EXPECT_EQ(maiusculas.digita("não 1"), "NAO");
    EXPECT_TRUE(comp->Maiusculas() && comp->Letras() && !comp->Numeros() && !comp->Digitos());
}

TEST(TCompCtrl, HandlersTheScreenBoundStayAndOtherClassesGetNothing)
{
    TelaComEdits tela;
    // An OnKeyPress of the screen's own keeps the digit filter out, so "a1" stays as typed.
    tela.edit->OnKeyPress = [](TObject *, QChar &) {};
    bool entrou = false;
    // outro has its own OnEnter, which still runs, and its colour stays clWindow.
    tela.outro->OnEnter = [&](TObject *) { entrou = true; };
    (new TCompCtrl(tela.edit))->AceitarDigitos();
    new TCompCtrl(tela.outro);
    EXPECT_EQ(tela.digita("a1"), "a1");

    tela.outro->SetFocus();
    EXPECT_TRUE(entrou);
    EXPECT_EQ(tela.outro->Color(), clWindow);
    // The edit that had no handlers of its own got the colours.
    EXPECT_EQ(tela.edit->Color(), clWhite);
    tela.edit->SetFocus();
    EXPECT_EQ(tela.edit->Color(), kv::CorCampoFocado);

    TCheckBox caixa;
    (new TCompCtrl(&caixa))->AceitarDigitos();
    // A check box gets neither an OnEnter nor an OnKeyPress handler.
    EXPECT_FALSE(caixa.OnEnter);
    EXPECT_FALSE(caixa.OnKeyPress);
}

TEST(HabilitarControles, PlainControlsAreDisabledAndDataAwareOnesMadeReadOnly)
{
    TForm form;
    auto *edit = new TEdit(&form);
    auto *dbEdit = new TDBEdit(&form);
    auto *grade = new TDBGrid(&form);
    auto *memo = new TDBMemo(&form);
    auto *check = new TDBCheckBox(&form);
    auto *botao = new TButton(&form, "OK");
    const QList<QWidget *> todos{edit, dbEdit, grade, memo, check, botao};

    // Disabling turns plain controls off and clBtnFace, while data-aware ones stay enabled but
    // read-only; the colour argument is what a plain control gets when enabled.
    HabilitarControles(todos, false, clWhite);
    EXPECT_EQ(edit->Color(), clBtnFace);
    EXPECT_FALSE(edit->Enabled());
    EXPECT_FALSE(botao->Enabled());
    for (TWinControl *c : std::initializer_list<TWinControl *>{dbEdit, grade, memo, check})
        EXPECT_TRUE(c->Enabled());
    EXPECT_TRUE(dbEdit->ReadOnly() && grade->ReadOnly() && memo->ReadOnly() && check->ReadOnly());
    EXPECT_EQ(dbEdit->Color(), clWindow);

    HabilitarControles(todos, true, clWhite);
    EXPECT_EQ(edit->Color(), clWhite);
    EXPECT_TRUE(edit->Enabled() && botao->Enabled());
    EXPECT_FALSE(dbEdit->ReadOnly() || grade->ReadOnly() || memo->ReadOnly() || check->ReadOnly());

    edit->SetColor(clYellow);
    // Without a colour argument, the yellow set by hand survives disabling.
    HabilitarControlesSemCor(todos, false);
    EXPECT_EQ(edit->Color(), clYellow);
    EXPECT_FALSE(edit->Enabled());
    EXPECT_TRUE(dbEdit->ReadOnly());
}
