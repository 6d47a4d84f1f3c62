// The book copy dialog: the base book never offered as a target, the marks
// and the target list it hands back, and the refusals before it closes.

#include "core/tests/ApoioTelas.h"
#include "platform/db/TField.h"
#include "platform/ui/DBGrids.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/ModalScript.h"
#include "platform/ui/StdCtrls.h"
#include "platform/ui/tests/UiTestSupport.h"
#include "sales/pricing/TFormPrecoCopiaLivro.h"
#include "tests/support/QtPrinters.h"

#include <gtest/gtest.h>

namespace {

// Tests for the book copy dialog, run on a fixture that inserts five books, sets book 1 as the
// base and opens the list of target books for it. The helpers read each listed book as its mark
// followed by its code, and toggle a book's mark by walking to it and calling MarcaLivro. The
// tests cover the base book left out of the targets, marking one at a time or all through the
// first title, the confirmation that fills LivroBase and LivrosAlvo, the refusals before closing,
// and the two-step Esc.
struct CopiaLivroDialogo : ::testing::Test, kv::test::BancoDeTela {
    CopiaLivroDialogo()
    {
        tdb.exec("insert into lp (lpcod, lpdes, lpuf) values (1, 'BASE', 'SP'), (3, 'TRES', 'SP'), "
                 "(5, 'CINCO', 'SP'), (9, 'NOVE', 'SP'), (12, 'DOZE', 'SP')");
        form = new TFormPrecoCopiaLivro;
        kv::test::showActive(form);
        form->EditLPCod->SetText("1");
        form->EditLPDes->SetText("BASE");
        form->AbreLivrosAlvo(1);
    }
    ~CopiaLivroDialogo() override { delete form; }

    QStringList livros()
    {
        QStringList r;
        for (form->QueryLP.First(); !form->QueryLP.Eof(); form->QueryLP.Next())
            r << form->QueryLP.FieldByName("check")->AsString() + form->QueryLP.FieldByName("lpcod")->AsString();
        return r;
    }
    void marca(int livro)
    {
        for (form->QueryLP.First(); !form->QueryLP.Eof(); form->QueryLP.Next())
            if (form->QueryLP.FieldByName("lpcod")->AsInteger() == livro) {
                form->MarcaLivro();
                return;
            }
    }

    TFormPrecoCopiaLivro *form = nullptr;
};

TEST_F(CopiaLivroDialogo, MarkedBooksBecomeTheTargetListAfterConfirmation)
{
    EXPECT_EQ(livros(), QStringList({" 3", " 5", " 9", " 12"}));  // never the base book
    {
        kv::ModalScript script;
        script.press("OK");
        form->bbCopiar->Click();
        // section('\n', 1) compares only the text after the message's first line.
        EXPECT_EQ(script.last().text.section('\n', 1), "Selecione o(s) livro(s) onde deseja aplicar a cópia");
    }
    marca(5);
    marca(9);
    marca(12);
    marca(3);
    // 3 is marked twice, so it ends unmarked, leaving 5, 9 and 12.
    marca(3);  // a second mark takes it back
    {
        kv::ModalScript script;
        script.press("&Não");
        form->bbCopiar->Click();
        EXPECT_EQ(script.last().text.section('\n', 1),
                  "Tem certeza que deseja copiar o livro 1 - BASE para os livros selecionados?");
    }
    EXPECT_EQ(form->Aceito, 0);
    EXPECT_EQ(livros(), QStringList({" 3", "X5", "X9", "X12"}));
    {
        kv::ModalScript script;
        script.press("&Sim");
        form->bbCopiar->Click();
    }
    EXPECT_EQ(form->Aceito, 1);
    EXPECT_EQ(form->LivroBase, "1");
    // The list holds the marked codes in the grid's order, not the order they were marked in.
    EXPECT_EQ(form->LivrosAlvo, "(0,5,9,12)");
    // Confirming only fills the fields; the lp table still has five books.
    EXPECT_EQ(noBanco("select count(*) from lp"), "5");
}

TEST_F(CopiaLivroDialogo, FirstTitleMarksEveryBookAndTheBaseIsRequired)
{
    form->DBGridLPTitleClick(form->DBGridLP->Columns(0));
    EXPECT_EQ(livros(), QStringList({"X3", "X5", "X9", "X12"}));
    form->DBGridLPTitleClick(form->DBGridLP->Columns(0));
    EXPECT_EQ(livros(), QStringList({" 3", " 5", " 9", " 12"}));

    form->EditLPCod->SetText("");
    kv::ModalScript script;
    script.press("OK");
    form->bbCopiar->Click();
    EXPECT_EQ(script.last().text.section('\n', 1), "Selecione o Livro Base.");
    EXPECT_EQ(form->Aceito, 0);
}

TEST_F(CopiaLivroDialogo, EscDropsTheListFirstAndClosesOnlyWithoutOne)
{
    marca(5);
    quint16 esc = VK_ESCAPE;
    {
        kv::ModalScript script;
        script.press("&Sim");
        // The first Esc, confirmed, closes the book list but keeps the dialog open; with no list
        // open, the second Esc closes the dialog without asking.
        form->FormKeyDown(nullptr, esc, {});
        EXPECT_EQ(script.last().text.section('\n', 1), "Deseja realmente desistir da operação?");
    }
    EXPECT_FALSE(form->QueryLP.Active());
    EXPECT_TRUE(form->isVisible());
    form->FormKeyDown(nullptr, esc, {});
    EXPECT_FALSE(form->isVisible());
}

} // namespace
