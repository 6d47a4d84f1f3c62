// The channel price quotation: the channel table chosen, the book's columns
// as grid columns, the rows a book does not offer left out, the row limit
// and the typing search.

#include "core/tests/ApoioTelas.h"
#include "platform/db/TField.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/DBGrids.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/ModalScript.h"
#include "platform/ui/StdCtrls.h"
#include "platform/ui/tests/UiTestSupport.h"
#include "sales/pricing/TFormLLP.h"
#include "tests/support/QtPrinters.h"

#include <gtest/gtest.h>

namespace {

// Fixture for the channel quotation. Book 7 gets two price columns and book 8 gets none. Of the
// four products, 102 is marked not offered in book 7 and 103 has no tp_tl row. The form opens
// last, over data that is already in place.
struct CotacaoPreco : ::testing::Test, kv::test::BancoDeTela {
    CotacaoPreco()
    {
        // The form reads this company code. The stock rows below use company 1 to match it, and
        // the destructor sets the code back to 0.
        CodigoEmpresa = 1;
        tdb.exec("insert into marcas values (1, 'ACME')");
        tdb.exec("insert into seg (segcod, segdes) values (10, 'REFRIG'), (11, 'SUCO')");
        tdb.exec("insert into pro (procod, prodes, prosegcod, promarcascod, proref) values "
                 "(100, 'COLA', 10, 1, 'R100'), (101, 'UVA', 11, 1, 'R101'), (102, 'FORA', 10, 1, 'R102'), "
                 "(103, 'SEM CANAL', 10, 1, 'R103')");
        // Each product's packaging has a description and a multiple. The description appears in
        // the grid's description column, and the multiple divides the available stock.
        tdb.exec("insert into uve (uvecod, uveprocod, uvetipo, uvedes, uveun, uvemult, uvecom, uvediv) values "
                 "(500, 100, 'P', 'LATA', 'UN', 1, 'S', 1), (501, 101, 'P', 'CX', 'CX', 4, 'S', 1), "
                 "(502, 102, 'P', 'LATA', 'UN', 1, 'S', 1), (503, 103, 'P', 'LATA', 'UN', 1, 'S', 1)");
        // Every product gets 50 in stock, 5 reserved and 1 blocked, so the available column reads
        // 50 - 5 - 1 = 44. For 101, sold by a box of 4, it reads 44 / 4 = 11.
        tdb.exec("insert into est (estprocod, estempparcod, estdisplp, estqtde, estqtderes, estqtdebloq) "
                 "select procod, 1, 'S', 50, 5, 1 from pro; select teste_estoque_inseridos(); commit; "
                 "select teste_estoque_inseridos_sem_movimentos()");
        tdb.exec("insert into clp (clpcod, clpdes, clpqtdedias) values (1, 'A VISTA', 0), (2, 'TRINTA', 30)");
        tdb.exec("insert into lp (lpcod, lpdes, lpuf) values (7, 'SETE', 'SP'), (8, 'SEM COLUNAS', 'SP')");
        // Book 7 is linked to conditions 2 and 1. The tests expect the titles "A VISTA" then
        // "TRINTA", one column per link. Book 8 has no link, so its grid keeps only the fixed
        // columns.
        tdb.exec("insert into lpclp (lpclplpcod, lpclpclpcod) values (7, 2), (7, 1)");
        // Product 102 is listed with 'N' and so is left out. Product 103 is offered but has no row
        // in the channel table, so it is left out too.
        tdb.exec("insert into tabelas_preco (tp_lp_codigo, tp_pro_codigo, tp_disp) values "
                 "(7, 100, 'S'), (7, 101, 'S'), (7, 102, 'N'), (7, 103, 'S'), (8, 100, 'S')");
        // tp_cl_1 and tp_cl_2 fill the two condition columns, shown with two decimals: 10 reads
        // "10.00" and 10.5 reads "10.50".
        tdb.exec("insert into tp_tl (tp_cl_lpcod, tp_cl_procod, tp_cl_ssegcod, tp_cl_1, tp_cl_2) values "
                 "(7, 100, 500, 10, 10.5), (7, 101, 501, 60, 63), (7, 102, 502, 1, 1), (8, 100, 500, 9, 9)");
        // The non-contributor table holds only product 100, so the non-contributor list has a
        // single row.
        tdb.exec("insert into tp_tl_ncontr (tp_cl_lpcod, tp_cl_procod, tp_cl_ssegcod, tp_cl_1, tp_cl_2) values "
                 "(7, 100, 500, 11, 11.55)");
        form = new TFormLLP;
        kv::test::showActive(form);
    }
    // Deletes the form and restores the company code, so state does not carry into the next test.
    ~CotacaoPreco() override
    {
        delete form;
        CodigoEmpresa = 0;
    }

    // Each row as "code|description|available|column values...".
    QStringList linhas() const
    {
        QStringList r;
        // Walks Query1 itself, which moves its cursor; every call leaves it at Eof.
        TQuery &q = form->Query1;
        for (q.First(); !q.Eof(); q.Next()) {
            QStringList campos{q.FieldByName("procod")->AsString(), q.FieldByName("des")->AsString(),
                               q.FieldByName("qtdedisp")->AsString()};
            // The first eight fields of Query1 are the fixed ones. From index 8 on there is one
            // field per condition column. The text is trimmed so any padding in the formatted
            // value does not affect the comparison.
            for (int i = 8; i < q.FieldCount(); ++i)
                campos << q.Fields()[i]->AsString().trimmed();
            r << campos.join('|');
        }
        return r;
    }
    QStringList titulos() const
    {
        QStringList r;
        // Titles come from the grid's columns, not from the query's fields, so the test checks
        // what the user sees.
        for (int i = 0; i < form->DBGrid1->ColumnCount(); ++i)
            r << form->DBGrid1->Columns(i)->Title()->Caption();
        return r;
    }

    TFormLLP *form = nullptr;
};

// With no book code typed, selecting shows a message and never opens the query.
TEST_F(CotacaoPreco, WithoutABookNothingRuns)
{
    // The script must be armed before the click, because the message box is modal and the click
    // does not return until it is answered.
    kv::ModalScript script;
    script.press("OK");
    form->bbSel->Click();
    // section('\n', 1) drops the dialog's first line, so only the message body is compared.
    EXPECT_EQ(script.last().text.section('\n', 1), "Selecione o livro de preço");
    EXPECT_FALSE(form->Query1.Active());
}

TEST_F(CotacaoPreco, ListsTheBooksOfferedProductsInEveryColumnOfTheChannel)
{
    form->Livro.codigo->SetText("7");
    form->bbSel->Click();
    EXPECT_EQ(titulos(), QStringList({"Produto", "Referencia", "Descrição", "UN", "Estoque", "Est.Res.", "Est.Bloq.",
                                      "Est. Disp.", "A VISTA", "TRINTA"}));
    // 102 is not offered (tp_disp 'N') and 103 has no channel row.
    EXPECT_EQ(linhas(), QStringList({"100|REFRIG ACME LATA|44|10.00|10.50", "101|SUCO ACME CX|11|60.00|63.00"}));

    // A non-contributor reads the "_ncontr" twin of the channel.
    form->CheckContribuinte->SetChecked(false);
    // The table name is built from RGCanal's index (0 tp_tl, 1 tp_bl, 2 tp_av). "_ncontr" is added
    // when the contributor box is unticked.
    EXPECT_EQ(form->TabelaCanal(), "tp_tl_ncontr");
    // The list is read again only on a new selection; changing the check alone does not reload it.
    form->bbSel->Click();
    EXPECT_EQ(linhas(), QStringList({"100|REFRIG ACME LATA|44|11.00|11.55"}));

    struct Caso {
        int canal;
        bool contribuinte;
        const char *tabela;
    } casos[] = {{0, true, "tp_tl"}, {1, true, "tp_bl"}, {2, true, "tp_av"}, {1, false, "tp_bl_ncontr"},
                 {2, false, "tp_av_ncontr"}};
    // Only the name is checked here; no query is run for these cases.
    for (const Caso &c : casos) {
        form->RGCanal->SetItemIndex(c.canal);
        form->CheckContribuinte->SetChecked(c.contribuinte);
        EXPECT_EQ(form->TabelaCanal(), c.tabela);
    }
}

TEST_F(CotacaoPreco, ABookOrSupplierThatIsNoOneCodeIsRefusedNamingItsField)
{
    // "7,8" is no one book, never book 7; the list shown stays as it was.
    form->Livro.codigo->SetText("8");
    // Book 8 is loaded first, so each refused case can be seen to leave that one-row list in
    // place.
    form->bbSel->Click();
    ASSERT_EQ(linhas(), QStringList({"100|REFRIG ACME LATA|44"}));
    const struct {
        const char *livro, *fornecedor, *mensagem;
    } casos[] = {
        {"7,8", "", "Valor inválido para o campo \"Livro\"."},
        {"7x", "", "Valor inválido para o campo \"Livro\"."},
        {"7", "1,2", "Valor inválido para o campo \"Fornecedor\"."},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.livro + std::string(" ") + c.fornecedor);
        form->Livro.codigo->SetText(QString::fromLatin1(c.livro));
        form->Fornecedor.codigo->SetText(QString::fromLatin1(c.fornecedor));
        kv::ModalScript script;
        script.press("OK");
        // Called directly: a refused code must end in a message and not in an exception.
        EXPECT_NO_THROW(form->bbSelClick(nullptr));
        // Exactly one dialog per case; the refusal does not go on to a second message.
        ASSERT_EQ(script.shown().size(), 1u);
        EXPECT_EQ(script.last().text.section('\n', 1), QString::fromUtf8(c.mensagem));
        EXPECT_EQ(linhas(), QStringList({"100|REFRIG ACME LATA|44"}));
        // The wrong text is left in the field for the user to correct.
        EXPECT_EQ(form->Livro.codigo->Text(), QString::fromLatin1(c.livro));
        // Both codes are cleared so that each case starts from empty fields; the supplier case
        // relies on this.
        form->Livro.codigo->SetText(QString());
        form->Fornecedor.codigo->SetText(QString());
    }
}

TEST_F(CotacaoPreco, BookWithoutColumnsShowsTheEightFixedColumns)
{
    form->Livro.codigo->SetText("8");
    form->bbSel->Click();
    // Eight columns: the fixed ones listed in the previous test, from "Produto" to "Est. Disp.".
    EXPECT_EQ(form->DBGrid1->ColumnCount(), 8);
    EXPECT_EQ(linhas(), QStringList({"100|REFRIG ACME LATA|44"}));
}

TEST_F(CotacaoPreco, AtMostAHundredRows)
{
    // Adds 120 products that pass every filter of book 8. With product 100, book 8 has 121 rows,
    // so only the row limit can stop the list.
    tdb.exec("insert into pro (procod, prodes, prosegcod, promarcascod) select 1000 + g, 'P', 10, 1 "
             "from generate_series(1, 120) g");
    tdb.exec("insert into uve (uvecod, uveprocod, uvetipo, uvedes, uveun, uvemult, uvecom, uvediv) "
             "select 2000 + g, 1000 + g, 'P', 'UN', 'UN', 1, 'S', 1 from generate_series(1, 120) g");
    tdb.exec("insert into est (estprocod, estempparcod, estdisplp) select 1000 + g, 1, 'S' "
             "from generate_series(1, 120) g");
    tdb.exec("insert into tabelas_preco (tp_lp_codigo, tp_pro_codigo, tp_disp) select 8, 1000 + g, 'S' "
             "from generate_series(1, 120) g");
    tdb.exec("insert into tp_tl (tp_cl_lpcod, tp_cl_procod, tp_cl_ssegcod) select 8, 1000 + g, 2000 + g "
             "from generate_series(1, 120) g");
    form->Livro.codigo->SetText("8");
    form->bbSel->Click();
    // Of the 121 candidate rows, 100 are kept.
    EXPECT_EQ(form->Query1.RecordCount(), 100);
}

TEST_F(CotacaoPreco, TypingInTheGridSearchesTheSelectedColumn)
{
    form->Livro.codigo->SetText("7");
    form->bbSel->Click();
    // Clicking a title makes its column the search column.
    form->DBGrid1->OnTitleClick(form->DBGrid1->Columns(2));
    // The keys are typed in lower case and the status shows them in upper case. The description is
    // built from segment, brand and packaging, so "SUC" matches product 101's segment "SUCO".
    for (QChar k : QStringLiteral("suc")) {
        QChar tecla = k;
        form->DBGrid1KeyPress(nullptr, tecla);
    }
    EXPECT_EQ(form->StatusBar1->Panels(1)->Text(), "SUC");
    EXPECT_EQ(linhas(), QStringList({"101|SUCO ACME CX|11|60.00|63.00"}));
    // A quote is not a search key: dropped, the search stays.
    QChar aspa = '\'';
    // The key is passed by reference. The handler clears it to a null char so the grid never
    // receives it.
    form->DBGrid1KeyPress(nullptr, aspa);
    EXPECT_TRUE(aspa.isNull());
    EXPECT_EQ(form->StatusBar1->Panels(1)->Text(), "SUC");
    // Backspace widens it again.
    for (int i = 0; i < 3; ++i) {
        // QChar(8) is backspace. Three presses remove "C", "U" and "S", leaving an empty search,
        // and both rows come back.
        QChar volta = QChar(8);
        form->DBGrid1KeyPress(nullptr, volta);
    }
    EXPECT_EQ(linhas().size(), 2);
}

} // namespace
