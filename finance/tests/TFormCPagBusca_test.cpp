// The payables search: the status filter, the instalment text of the
// document column, typing into the name and value columns, a filter that is
// no number, and handing the chosen title over.

#include "finance/payables/TFormCPagBusca.h"

#include "finance/tests/ApoioPagar.h"
#include "platform/db/TField.h"
#include "platform/ui/DBGrids.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/ModalScript.h"
#include "platform/ui/StdCtrls.h"

#include <gtest/gtest.h>

namespace {

struct BuscaPagar : ::testing::Test, kv::test::BancoPagar {
    BuscaPagar()
    {
        // Two partners whose names hold the same two words in opposite order, so the name search
        // can tell word order apart: "ALFA BETA" matches only 31, while "COMERCIO" matches both.
        tdb.exec("insert into par (parcod, pardes, parfan) values (31, 'ALFA COMERCIO BETA', 'AB'), "
                 "(32, 'BETA COMERCIO ALFA', 'BA')");
        Titulo(10, 701, "A", 3);
        Titulo(10, 702, "P", 1);
        Titulo(20, 703, "A", 1);
        // Title 702 moves to partner 31 and 703 to partner 32. Instalment 702 gets 150.25 for the
        // value search. A fourth instalment with status 'X' is added to 701, and the first test
        // shows that it stays out of the list.
        tdb.exec("update cpr set cprparcod = 31 where cprcod = 702; update cpr set cprparcod = 32 where cprcod = 703;"
                 "update cprpg set cprpgv = 150.25 where cprpgcprcod = 702;"
                 "insert into cprpg (cprpgcprempparcod, cprpgcprcod, cprpgcod, cprpgv, cprpgtccod, cprpgsta) values "
                 "(10, 701, 4, 50, 2, 'X')");
    }

    // Checking CheckQData keeps the due-date window from limiting rows; the last test unchecks it
    // to apply the window. One selection is run so that QueryLoc is open before any test reads it.
    std::unique_ptr<TFormCPagBusca> Tela()
    {
        auto f = std::make_unique<TFormCPagBusca>();
        f->CheckQData->SetChecked(true);
        f->bbSelecionarClick(nullptr);
        return f;
    }

    // "title/instalment-text" of each listed row.
    static QString Lista(TFormCPagBusca &f)
    {
        QStringList l;
        // Walks QueryLoc from First to Eof, so the string follows the query's row order and the
        // cursor is left past the last row.
        for (f.QueryLoc.First(); !f.QueryLoc.Eof(); f.QueryLoc.Next())
            l << f.QueryLoc.FieldByName("cprdocnum")->AsString();
        return l.join(u',');
    }

    static void Digita(TFormCPagBusca &f, const char *coluna, const char *texto)
    {
        // If no column has that field name, the selection is left as it was and the keys go to
        // whatever column was selected before.
        for (int i = 0; i < f.DBGridB->ColumnCount(); ++i)
            if (f.DBGridB->Columns(i)->FieldName() == QLatin1String(coluna))
                f.DBGridB->SetSelectedIndex(i);
        for (const QChar k : QString::fromLatin1(texto))
            f.TeclaBusca(k);
    }
};

TEST_F(BuscaPagar, TheStatusFilterListsOnlyItsTitlesEachInstalmentWithItsText)
{
    auto f = Tela();
    // Every company, newest title first; the cancelled instalment left out.
    EXPECT_EQ(Lista(*f), "88703-1 / 1,88702-1 / 1,88701-1 / 3,88701-2 / 3,88701-3 / 3");
    // Index 2 of rgTipo keeps only 702, and LinhaPendente applied to its cprsta confirms which row
    // that is.
    f->rgTipo->SetItemIndex(2);
    f->bbSelecionarClick(nullptr);
    EXPECT_EQ(Lista(*f), "88702-1 / 1");
    EXPECT_TRUE(TFormCPagBusca::LinhaPendente(f->QueryLoc.FieldByName("cprsta")->AsString()));
    f->rgTipo->SetItemIndex(1);
    f->bbSelecionarClick(nullptr);
    EXPECT_EQ(Lista(*f), "88703-1 / 1,88701-1 / 3,88701-2 / 3,88701-3 / 3");
    f->EditEmp->SetText("20");
    f->bbSelecionarClick(nullptr);
    EXPECT_EQ(Lista(*f), "88703-1 / 1");
}

TEST_F(BuscaPagar, TypingTwoWordsFindsThemInThatOrderAndACommaIsAPointFromTheValuesStart)
{
    auto f = Tela();
    Digita(*f, "razao", "alfa beta");
    // The typed text is kept in upper case, so the name match does not depend on the case typed.
    EXPECT_EQ(f->TextoBusca(), "ALFA BETA");
    EXPECT_EQ(Lista(*f), "88702-1 / 1");
    // Erasing "alfa beta" leaves "COMERCIO", which both partner names hold.
    Digita(*f, "razao", "\b\b\b\b\b\b\b\b\bcomercio");
    // Ordered by the column searched.
    EXPECT_EQ(Lista(*f), "88702-1 / 1,88703-1 / 1");

    auto v = Tela();
    // "15" matches 150.25 because the value starts with it.
    Digita(*v, "valor_parcela", "15");
    EXPECT_EQ(Lista(*v), "88702-1 / 1");
    // The same screen keeps the earlier "15", so the text becomes "150,2"; the comma is turned
    // into a point, and "150.2" still starts 150.25.
    Digita(*v, "valor_parcela", "0,2");
    EXPECT_EQ(v->TextoBusca(), "150.2");
    EXPECT_EQ(Lista(*v), "88702-1 / 1");
    // A value only ends with what was typed: no match.
    auto w = Tela();
    Digita(*w, "valor_parcela", "0.25");
    EXPECT_EQ(Lista(*w), "");
}

TEST_F(BuscaPagar, FilterTextsAreValuesAndATextThatIsNoNumberIsRefusedNamingIt)
{
    auto f = Tela();
    // The quoted text matches nothing because it is compared as a value.
    f->EditNota->SetText("88701' or '1'='1");
    f->bbSelecionarClick(nullptr);
    EXPECT_EQ(Lista(*f), "");
    f->EditNota->SetText("88701");
    f->bbSelecionarClick(nullptr);
    EXPECT_EQ(Lista(*f), "88701-1 / 3,88701-2 / 3,88701-3 / 3");
    const struct {
        TEdit *edit;
        const char *texto, *recusa;
    } casos[] = {
        {f->EditNumDoc, "12a", "Num.Doc."},
        {f->EditVl, "1,2,3", "Valor"},
        {f->EditDev, "3 0", "Parceiro"},
    };
    for (const auto &c : casos) {
        c.edit->SetText(QString::fromLatin1(c.texto));
        // The script is set up before the click, so it answers with OK the one refusal message the
        // selection shows.
        kv::ModalScript script;
        script.press("&OK");
        f->bbSelecionarClick(nullptr);
        ASSERT_EQ(script.shown().size(), 1u);
        EXPECT_TRUE(script.shown()[0].text.endsWith(QStringLiteral("Valor inválido para o campo \"%1\".")
                                                        .arg(QString::fromUtf8(c.recusa))))
            << script.shown()[0].text.toStdString();
        // Clearing each edit means the next case's refusal comes from its own field only.
        c.edit->Clear();
    }
    // A comma decimal such as "50,00" is accepted here, where "1,2,3" was refused.
    f->EditVl->SetText("50,00");
    f->bbSelecionarClick(nullptr);
    EXPECT_EQ(Lista(*f), "88701-1 / 3,88701-2 / 3,88701-3 / 3");
}

TEST_F(BuscaPagar, LeavingTheCompanyFilterWithANewCodeNamesItAndSearchesAgain)
{
    tdb.exec("insert into emp (empparcod) values (10), (20)");
    auto f = Tela();
    f->EditEmp->SetText("20");
    // OnExit is called directly as a focus change would call it. It fills the name fields and
    // searches again without a click on bbSelecionar.
    f->EditEmp->OnExit(f->EditEmp);
    EXPECT_EQ(f->EditEmpDes->Text() + u'/' + f->EditEmpFan->Text(), "EMPRESA VINTE/VINTE");
    EXPECT_EQ(Lista(*f), "88703-1 / 1");
}

TEST_F(BuscaPagar, TheChosenTitleGoesToTheScreenByNumberAndCompany)
{
    auto f = Tela();
    std::pair<int, int> escolhido;
    f->AoEscolher = [&](int codigo, int empresa) { escolhido = {codigo, empresa}; };
    // The first row is 703, since the first test lists the newest title first. Key 13 (Enter)
    // hands over its title and company through AoEscolher.
    f->QueryLoc.First();
    f->TeclaBusca(QChar(13));
    EXPECT_EQ(escolhido, std::make_pair(703, 20));
}

// A window of due dates lists the instalments due between its two days,
// both included (701 falls due on 10/04, 10/05 and 09/06/2026).
TEST_F(BuscaPagar, TheDueDateWindowListsTheInstalmentsDueBetweenItsTwoDays)
{
    auto f = Tela();
    f->CheckQData->SetChecked(false);
    f->cbTDT->SetItemIndex(1);
    f->EditEmp->SetText("10");
    f->DTPVenc1->SetDate(QDate(2026, 4, 11));
    f->DTPVenc2->SetDate(QDate(2026, 5, 10));
    f->bbSelecionarClick(nullptr);
    // The window 11/04 to 10/05 leaves out 701's first instalment (10/04) and its third (09/06),
    // so only the second remains.
    EXPECT_EQ(Lista(*f), "88701-2 / 3");
    f->DTPVenc1->SetDate(QDate(2026, 4, 10));
    f->bbSelecionarClick(nullptr);
    // Moving the start to 10/04 adds 701's first instalment, and 702, also of company 10, falls
    // within the window too.
    EXPECT_EQ(Lista(*f), "88702-1 / 1,88701-1 / 3,88701-2 / 3");
}

} // namespace
