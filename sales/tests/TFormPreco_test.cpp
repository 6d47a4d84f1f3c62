// The pricing screen: the two lists and the product filter of the price
// list, the price formats, browse and edit modes with their row rules and
// questions, the drawing rules, the item pricing dialogs by the company's
// setting, the bulk commands in the list and, with Ctrl, over the whole
// selection after the questions and the password.

#include "ApoioPreco.h"
#include "ApoioTelaPreco.h"
#include "core/RotinasForm.h"
#include "core/Sessao.h"
#include "core/tests/ApoioTelas.h"
#include "platform/db/TField.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/DBGrids.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/ModalScript.h"
#include "platform/ui/StdCtrls.h"
#include "platform/ui/tests/UiTestSupport.h"
#include "platform/util/BaseException.h"
#include "sales/pricing/TFormPreco.h"
#include "sales/pricing/TFormPrecoItem.h"
#include "sales/pricing/DialogoPreco.h"
#include "sales/pricing/TFrameFormPrecoFiltros.h"
#include "shell/TFormMensSenha.h"
#include "tests/support/QtPrinters.h"

#include <QAction>
#include <QApplication>
#include <QInputDialog>

#include <gtest/gtest.h>

#include <functional>

namespace {

// Function keys are offsets from VK_F1, so F2 is VK_F1 + 1 and F11 is VK_F1 + 10; the grid test
// adds F5 (+4) and F6 (+5) locally.
constexpr quint16 F2 = VK_F1 + 1, F3 = VK_F1 + 2, F4 = VK_F1 + 3, F7 = VK_F1 + 6, F8 = VK_F1 + 7, F9 = VK_F1 + 8,
                  F11 = VK_F1 + 10;

// Each test gets its own database and form. The constructor creates the pricing schema and adds a
// user tied to staff code 77, the same code as CodigoUsuario, with the password the Ctrl tests
// type. It sets the company to two price decimals and item dialog kind 1, gives book 10 a 10 %
// ideal margin and a 2 % commission, and then opens the form.
struct TelaPreco : ::testing::Test, kv::test::BancoDeTela {
    TelaPreco()
    {
        // The company and user globals must be set before the schema and the form are built,
        // because both read them; the destructor sets them back to 0.
        CodigoEmpresa = 1;
        CodigoUsuario = 77;
        criaTelaPreco(tdb);
        tdb.exec("insert into usu (usuid, usulogin, ususenha, usufunparcod) values (1, 'ana', md5('Segredo1'), 77)");
        // The upsert keeps the insert from failing when a configuration row for company 1 already
        // exists, and it still forces both settings.
        tdb.exec("insert into conf (confempparcod, confnumcasadecpreco, confformpreco) values (1, 2, 1) "
                 "on conflict (confempparcod) do update set confnumcasadecpreco = 2, confformpreco = 1");
        // These two values take part in the calculated fields checked in the first test: the 2 %
        // commission is one of the 35.25 % of deductions, and the 10 % is the ideal margin.
        tdb.exec("update preco set precomargideal = 10, precoperccom = 2 where precolpcod = 10");
        abre();
    }
    // Besides freeing the form, this clears kv::ControlePressionado, so a Ctrl left held by one
    // test cannot turn the next test's keys into selection-wide commands.
    ~TelaPreco() override
    {
        delete form;
        CodigoEmpresa = 0;
        CodigoUsuario = 0;
        kv::ControlePressionado = false;
    }
    // Deleting the old form first lets a test change the company settings and open the screen
    // again, so the settings are read afresh.
    void abre()
    {
        delete form;
        form = new TFormPreco;
        kv::test::showActive(form);
    }

    // Calls the form's key handler directly and passes no event through Qt, so `shift` is only
    // what the caller gives.
    void tecla(quint16 k, TShiftState shift = TShiftState())
    {
        form->FormKeyDown(form, k, shift);
    }
    // Ctrl held, then the key.
    void comCtrl(quint16 k)
    {
        tecla(VK_CONTROL);
        tecla(k);
    }
    // ASSERT inside a void helper only leaves the helper, so a product that is not found fails the
    // test while the test body goes on.
    void produto(const char *descricao)
    {
        ASSERT_TRUE(form->QueryPro.Locate("prodes", descricao)) << descricao;
    }
    // The current product's rows as "book:value" of a field.
    QStringList linhas(const char *campo)
    {
        QStringList r;
        TQuery &q = form->QueryPreco;
        for (q.First(); !q.Eof(); q.Next())
            r << q.FieldByName("lpcod")->AsString() + ':' + q.FieldByName(campo)->AsString();
        q.First();
        return r;
    }
    QString noBanco(const char *sql) { return tdb.scalar(sql); }
    void livro(int lpcod) { ASSERT_TRUE(form->QueryPreco.Locate("lpcod", lpcod)) << lpcod; }
    // Only DBGrid2, the value grid, is searched. A missing field fails through FAIL(), which, as
    // in produto, returns only from the helper.
    void coluna(const char *campo)
    {
        for (int i = 0; i < form->DBGrid2->ColumnCount(); ++i)
            if (form->DBGrid2->Columns(i)->FieldName() == campo) {
                form->DBGrid2->SetSelectedIndex(i);
                return;
            }
        FAIL() << campo;
    }
    // Types the password; `texto` gets what the dialog asks.
    static kv::ModalAnswer senha(const char *s, QString *texto = nullptr)
    {
        return kv::ModalAnswer::with<TFormMensSenha>([s, texto](TFormMensSenha &f) {
            if (texto)
                *texto = f.Memo1->Text();
            f.EditSenha->SetText(s);
        });
    }
    // Answers the next QInputDialog with `texto` and accepts it, the same as typing the value and
    // pressing OK.
    static kv::ModalAnswer digita(const char *texto)
    {
        return kv::ModalAnswer::with<QInputDialog>([texto](QInputDialog &d) {
            d.setTextValue(texto);
            d.accept();
        });
    }

    TFormPreco *form = nullptr;
};

TEST_F(TelaPreco, SelectionListsEachProductOnceAndThePriceListFollowsTheCurrentProduct)
{
    // Before any selection the counter reads zero and copying a book is not possible.
    EXPECT_EQ(form->lbQtdeProd->Caption(), "0 produtos selecionados.");
    EXPECT_FALSE(form->bbCopiarLivro->isEnabled());
    form->bbSel->Click();
    // The caption is compared character for character with the string the form builds after a
    // selection.
    EXPECT_EQ(form->lbQtdeProd->Caption(), "4 produto(s) seleionado(s)");
    EXPECT_EQ(form->PageControl1->ActivePage(), form->tsPrecificacao);
    EXPECT_TRUE(form->bbCopiarLivro->isEnabled());
    EXPECT_TRUE(form->tbAlterar->isEnabled());
    EXPECT_FALSE(form->Editando());
    EXPECT_EQ(form->QueryPro.FieldByName("prodes")->AsString(), "ARROZ");
    // Books come in the order the form lists them, 10, 30, 11, not sorted by code; SOJA has no
    // book 30 row.
    EXPECT_EQ(linhas("lpdes"), (QStringList{"10:BASE", "30:OUTRA", "11:DERIVADO"}));
    produto("SOJA");
    EXPECT_EQ(linhas("lpdes"), (QStringList{"10:BASE", "11:DERIVADO"}));

    // The calculated fields on a row: cost 4, deductions 2 + 1 + 18 + 9.25 + 5
    // = 35.25 % and margin 10 % over rice in book 10.
    produto("ARROZ");
    livro(10);
    // With no last-entry value in est the cost is 0; changing est takes effect only after a new
    // selection, which is why bbSel is clicked again.
    comoEscrito(form->QueryPreco.FieldByName("custoContabil")->AsDecimal(), "0");
    tdb.exec("update est set estvlnfultentr = 4 where estprocod = 100 and estempparcod = 1");
    form->bbSel->Click();
    livro(10);
    comoEscrito(form->QueryPreco.FieldByName("custoContabil")->AsDecimal(), "4");
    // Ideal price = cost / (1 − (deductions + margin) / 100) = 4 / (1 − 0.4525) = 4 / 0.5475 =
    // 7.3059.
    comoEscrito(form->QueryPreco.FieldByName("vlvendaideal")->AsDecimal(), "7.3059");
    // Current margin = (price − cost) / price × 100 − deductions = (10 − 4) / 10 × 100 − 35.25 =
    // 60 − 35.25 = 24.75.
    comoEscrito(form->QueryPreco.FieldByName("margatual")->AsDecimal(), "24.75");
    EXPECT_EQ(form->QueryPreco.FieldByName("CredICMS")->AsString(), "");

    // The product last saved is found again by the next selection; one
    // that is gone leaves the list on its first product.
    produto("MILHO");
    // "&Sim" answers the confirmation that Gravar asks before saving.
    kv::ModalScript script;
    script.press("&Sim");
    form->tbAlterar->Click();
    form->tbGravar->Click();
    form->bbSel->Click();
    EXPECT_EQ(form->QueryPro.FieldByName("prodes")->AsString(), "MILHO");
    // Product 101 is FEIJAO. With the filter on it, MILHO, the product saved last, is no longer in
    // the result, so the list stays on its first product.
    form->FrameFormPrecoFiltros1->EditProCod->SetText("101");
    form->bbSel->Click();
    EXPECT_EQ(form->QueryPro.FieldByName("prodes")->AsString(), "FEIJAO");
}

TEST_F(TelaPreco, PricesShowTheCompanysDecimalsWithAtLeastOne)
{
    const struct {
        const char *casas, *formato;
    } casos[] = {{"0", "#,##0.0"}, {"1", "#,##0.0"}, {"4", "#,##0.0000"}, {"null", "#,##0.0"}};
    for (const auto &c : casos) {
        tdb.exec(QStringLiteral("update conf set confnumcasadecpreco = %1").arg(c.casas));
        // The format is fixed when the form opens, so the form is opened again after each setting.
        abre();
        EXPECT_EQ(form->FormatoPreco(), c.formato) << c.casas;
    }
    // After the loop the setting is null, so the price field shows one decimal, while pmz keeps
    // two decimals whatever the setting.
    form->bbSel->Click();
    EXPECT_EQ(form->QueryPreco.FieldByName("precovlvendaatual")->DisplayFormat(), "#,##0.0");
    EXPECT_EQ(form->QueryPreco.FieldByName("pmz")->DisplayFormat(), "#,##0.00");
}

TEST_F(TelaPreco, EditModeFollowsTheRowRulesAndEscAsksBeforeLeaving)
{
    form->bbSel->Click();
    // In browse mode the value grid cannot be typed into.
    EXPECT_TRUE(form->DBGrid2->ReadOnly());
    form->tbAlterar->Click();
    EXPECT_TRUE(form->Editando());
    // While editing, the commands that would reload, copy, clear or leave the screen are all
    // disabled, and so is the product filter.
    for (TToolButton *b : {form->tbAlterar, form->bbSel, form->bbCopiarLivro, form->bbLimpar, form->tbSair})
        EXPECT_FALSE(b->isEnabled()) << b->objectName().toStdString();
    EXPECT_FALSE(form->FrameFormPrecoFiltros1->EditProCod->isEnabled());

    const struct {
        const char *produto;
        int livro;
        bool grade, margemEFuturo;
    } casos[] = {
        {"ARROZ", 10, false, false},
        {"ARROZ", 11, false, true}, // linked book
        {"ARROZ", 30, true, false}, // no tax group in RJ
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(std::string(c.produto) + "/" + std::to_string(c.livro));
        produto(c.produto);
        livro(c.livro);
        // Book 30 has no tax group, so its whole row is read only. Book 11 is linked, so its
        // margin and future price columns are read only.
        EXPECT_EQ(form->DBGrid2->ReadOnly(), c.grade);
        EXPECT_EQ(form->DBGrid2->Columns(27)->ReadOnly(), c.margemEFuturo);
        EXPECT_EQ(form->DBGrid2->Columns(29)->ReadOnly(), c.margemEFuturo);
    }
    EXPECT_EQ(form->DBGrid2->Columns(27)->FieldName(), "precomargideal");
    EXPECT_EQ(form->DBGrid2->Columns(29)->FieldName(), "precovlvendafuturo");
    // Column 31 is the current price, which is never typed into in the grid; F9 writes it in bulk.
    EXPECT_TRUE(form->DBGrid2->Columns(31)->ReadOnly());

    // A change kept by Esc stays marked; a later Gravar saves it.
    livro(10);
    // Posting straight to the query marks the row as changed ("atualizado" becomes N) as though it
    // had been typed.
    form->QueryPreco.Edit();
    form->QueryPreco.FieldByName("precovlvendafuturo")->SetAsString("12,5");
    form->QueryPreco.Post();
    kv::ModalScript script;
    // The first Esc is answered No and editing goes on; the second is answered Yes and browse mode
    // comes back with the change still marked.
    script.press("&Não");
    tecla(VK_ESCAPE);
    EXPECT_TRUE(form->Editando());
    script.press("&Sim");
    tecla(VK_ESCAPE);
    EXPECT_FALSE(form->Editando());
    EXPECT_TRUE(form->bbSel->isEnabled());
    EXPECT_EQ(form->QueryPreco.FieldByName("atualizado")->AsString(), "N");
    // Messages are checked from their second line on, the part after the first line break.
    EXPECT_EQ(script.shown()[0].text.section('\n', 1), "Deseja realmente desistir da operação?");
    form->tbAlterar->Click();
    // Gravar asks first. The saved value shows that "12,5" typed with a comma is stored as 12.5.
    script.press("&Sim");
    form->tbGravar->Click();
    EXPECT_EQ(noBanco("select precovlvendafuturo from preco where precolpcod = 10 and precoprocod = 100"), "12.5");

    // Closing in edit mode: Cancel stays, No closes without saving.
    form->tbAlterar->Click();
    // Cancel keeps the form open; No closes it without saving. remaining() == 0 proves that every
    // scripted answer was used.
    script.press("&Cancelar");
    form->Close();
    EXPECT_TRUE(form->isVisible());
    script.press("&Não");
    form->Close();
    EXPECT_FALSE(form->isVisible());
    EXPECT_EQ(script.remaining(), 0);
}

// A price typed into the grid on the numeric keypad: the column takes its
// point as the decimal comma, where the grid's digit filter dropped it and
// stored 125 for 12.5.
TEST_F(TelaPreco, APriceTypedInTheGridWithTheKeypadsPointIsSavedAsTyped)
{
    form->bbSel->Click();
    form->tbAlterar->Click();
    produto("ARROZ");
    livro(10);
    coluna("precovlvendafuturo");
    form->DBGrid2->setFocus();
    // Lets focus settle on the grid before the keys are typed.
    QCoreApplication::processEvents();
    kv::test::type("12");
    // The keypad point, marked by KeypadModifier, is the key this test is about.
    kv::test::key(Qt::Key_Period, Qt::KeypadModifier, ".");
    kv::test::type("5");
    kv::test::key(Qt::Key_Return, Qt::NoModifier, "\r");
    QCoreApplication::processEvents();  // the view commits the cell after the key
    EXPECT_EQ(form->QueryPreco.FieldByName("precovlvendafuturo")->AsDecimal(), kv::Decimal::fromString(u"12.5"));
    kv::ModalScript script;
    script.press("&Sim");
    form->tbGravar->Click();
    EXPECT_EQ(noBanco("select precovlvendafuturo from preco where precolpcod = 10 and precoprocod = 100"), "12.5");
}

TEST_F(TelaPreco, CellsAreRedWithoutTaxGroupAndPricesCarryTheirIcons)
{
    tdb.exec("update est set estvlnfultentr = 4 where estprocod = 100 and estempparcod = 1");
    // Gives book 11 (linked) current and future prices of 5, both below its ideal price of 5.9925.
    tdb.exec("insert into preco (precolpcod, precoprocod, precovlvendaatual, precovlvendafuturo) values "
             "(11, 100, 5, 5)");
    form->bbSel->Click();
    // Ideal price 7.3059 in book 10 (current 10, future 11), 5.9925 in book
    // 11 (linked, current and future 5), 0 in book 30 (no cost, no prices).
    const struct {
        int livro;
        // A pointer to member chooses, for each case, which grid of the form the cell belongs to.
        TDBGrid *TFormPreco::*grade;
        const char *campo;
        TColor cor;
        int icone;
    } casos[] = {
        {10, &TFormPreco::DBGrid2, "precovlvendafuturo", clBlack, 1},
        {10, &TFormPreco::DBGrid2, "precovlvendaatual", clBlack, 1},
        {10, &TFormPreco::DBGrid2, "precodesc", clBlack, -1},
        {11, &TFormPreco::DBGrid2, "precovlvendafuturo", 0xDBCDBF, 0},
        {11, &TFormPreco::DBGrid2, "precovlvendaatual", 0xDBCDBF, 0},
        {11, &TFormPreco::DBGrid1, "lpcod", clBlack, 2},
        {11, &TFormPreco::DBGrid1, "lpdes", clBlack, -1},
        {30, &TFormPreco::DBGrid1, "lpcod", clRed, -1},
        {30, &TFormPreco::DBGrid2, "precovlvendaatual", clRed, -1},
        {30, &TFormPreco::DBGrid2, "precovlvendafuturo", clRed, 0},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(std::to_string(c.livro) + " " + c.campo);
        livro(c.livro);
        TDBGrid *grade = form->*c.grade;
        TColumn *coluna = nullptr;
        for (int i = 0; i < grade->ColumnCount(); ++i)
            if (grade->Columns(i)->FieldName() == c.campo)
                coluna = grade->Columns(i);
        ASSERT_TRUE(coluna);
        // The current record number is the row the drawing functions are asked about.
        const int registro = form->QueryPreco.RecNo();
        EXPECT_EQ(form->CorCelula(grade, coluna, registro), c.cor);
        EXPECT_EQ(form->IconeCelula(grade, coluna, registro), c.icone);
    }
    // The current price equal to the ideal one has no icon; the future one
    // always has one ("lower" when equal).
    livro(10);
    form->tbAlterar->Click();
    form->QueryPreco.Edit();
    form->QueryPreco.FieldByName("precovlvendaatual")->SetAsString("7,3059");
    form->QueryPreco.FieldByName("precovlvendafuturo")->SetAsString("7,3059");
    form->QueryPreco.Post();
    const int r = form->QueryPreco.RecNo();
    // Current price equal to the ideal gives no icon (−1); the same value in the future column
    // (29) gives the "lower" icon 0.
    EXPECT_EQ(form->IconeCelula(form->DBGrid2, form->DBGrid2->Columns(31), r), -1);
    EXPECT_EQ(form->IconeCelula(form->DBGrid2, form->DBGrid2->Columns(29), r), 0);
}

TEST_F(TelaPreco, GridKeysMoveBetweenTheGridsAndF6SearchesTheReference)
{
    // Each product gets the reference "R" followed by its code, so MILHO (102) is R102. The
    // lower-case "r102" still finding it shows that the search ignores case.
    tdb.exec("update pro set proref = 'R' || procod");
    form->bbSel->Click();
    // The grid's handler takes the key by reference, so the lambda returns it as the handler left
    // it: 0 means the grid used the key.
    const auto tecla = [](TDBGrid *grade, quint16 k) {
        grade->OnKeyDown(grade, k, TShiftState());
        return k;
    };
    constexpr quint16 F5 = VK_F1 + 4;

    // F6: the reference column's search, then the fixed expense.
    kv::ModalScript script;
    script.answer(digita("r102"));
    // `this->` is needed because the local lambda `tecla` hides the fixture's method; VK_F1 + 5 is
    // F6.
    this->tecla(VK_F1 + 5);
    EXPECT_EQ(form->QueryPro.FieldByName("prodes")->AsString(), "MILHO");
    EXPECT_EQ(QApplication::focusWidget(), form->DBGrid2);
    EXPECT_EQ(form->DBGrid2->SelectedIndex(), 25);

    form->DBGrid1->SetFocus();
    // Right from the book grid's last column moves to the value grid at column 26 and uses up the
    // key.
    form->DBGrid1->SetSelectedIndex(form->DBGrid1->ColumnCount() - 1);
    EXPECT_EQ(tecla(form->DBGrid1, VK_RIGHT), 0);
    EXPECT_EQ(QApplication::focusWidget(), form->DBGrid2);
    EXPECT_EQ(form->DBGrid2->SelectedIndex(), 26);
    // Left leaves the value grid only from its first data column shown.
    EXPECT_EQ(tecla(form->DBGrid2, VK_LEFT), VK_LEFT);
    form->DBGrid2->SetSelectedIndex(15);
    EXPECT_EQ(tecla(form->DBGrid2, VK_LEFT), 0);
    EXPECT_EQ(QApplication::focusWidget(), form->DBGrid1);
    // With the last-entry columns (4 to 14) shown, column 4 becomes the first data column, and
    // Left leaves from there.
    form->ExibirDadosdaUltimaEntrada1->trigger();
    form->DBGrid2->SetSelectedIndex(4);
    EXPECT_EQ(tecla(form->DBGrid2, VK_LEFT), 0);

    // F5 moves from the book grid to DBGrid6, from DBGrid6 to the value grid, and from the value
    // grid back to DBGrid6.
    tecla(form->DBGrid1, F5);
    EXPECT_EQ(QApplication::focusWidget(), form->DBGrid6);
    tecla(form->DBGrid6, F5);
    EXPECT_EQ(QApplication::focusWidget(), form->DBGrid2);
    tecla(form->DBGrid2, F5);
    EXPECT_EQ(QApplication::focusWidget(), form->DBGrid6);

    // Typing: a point is a comma in the book grid, only figures in the
    // value grid; Space marks the book in edit mode and goes no further.
    QChar c = QLatin1Char('.');
    // The KeyPress handlers take the character by reference; a null character means it was
    // dropped.
    form->DBGrid1KeyPress(form->DBGrid1, c);
    EXPECT_EQ(c, QLatin1Char(','));
    c = QLatin1Char('a');
    form->DBGrid2KeyPress(form->DBGrid2, c);
    EXPECT_TRUE(c.isNull());
    form->tbAlterar->Click();
    livro(10);
    // In edit mode Space puts "X" in the current book's chk field and uses up the character.
    c = QLatin1Char(' ');
    form->DBGrid1KeyPress(form->DBGrid1, c);
    EXPECT_TRUE(c.isNull());
    EXPECT_EQ(form->QueryPreco.FieldByName("chk")->AsString(), "X");
}

TEST_F(TelaPreco, ContextMenuShowsTheDetailedTaxesAndTheLastEntry)
{
    TDBGrid *g = form->DBGrid2;
    // Column 19 starts hidden and 22 starts shown. The "detailed" toggle shows 19 to 21 and hides
    // 22, and its caption says what the next trigger will do.
    EXPECT_FALSE(g->Columns(19)->Visible());
    EXPECT_TRUE(g->Columns(22)->Visible());
    form->Detalhado1->trigger();
    for (int i : {19, 20, 21})
        EXPECT_TRUE(g->Columns(i)->Visible()) << i;
    EXPECT_FALSE(g->Columns(22)->Visible());
    EXPECT_EQ(form->Detalhado1->text(), "Ocultar Imposto Detalhado");
    form->Detalhado1->trigger();
    EXPECT_TRUE(g->Columns(22)->Visible());
    EXPECT_EQ(form->Detalhado1->text(), "Exibir Imposto Detalhado");

    form->ExibirDadosdaUltimaEntrada1->trigger();
    // The last-entry toggle shows columns 4 to 14 and hides them again.
    for (int i = 4; i <= 14; ++i)
        EXPECT_TRUE(g->Columns(i)->Visible()) << i;
    EXPECT_EQ(form->ExibirDadosdaUltimaEntrada1->text(), "Ocultar dados da última Entrada");
    form->ExibirDadosdaUltimaEntrada1->trigger();
    EXPECT_FALSE(g->Columns(4)->Visible());
    EXPECT_EQ(form->ExibirDadosdaUltimaEntrada1->text(), "Exibir dados da última Entrada");
}

TEST_F(TelaPreco, LinkedBooksAreReadAgainOnEachProductShownInBrowseMode)
{
    form->bbSel->Click();
    // Both changes are made in the database after the selection: one to linked book 11 and one to
    // ordinary book 10.
    tdb.exec("insert into preco (precolpcod, precoprocod, precovlvendaatual, precovlvendafuturo, precodesc) values "
             "(11, 100, 9, 9.5, 1.5)");
    tdb.exec("update preco set precovlvendaatual = 99 where precolpcod = 10");
    produto("FEIJAO");
    produto("ARROZ");
    // Moving to another product and back reads book 11 again (9, discount 1,5), while book 10
    // keeps the 10 loaded earlier, not the 99.
    EXPECT_EQ(linhas("precovlvendaatual"), (QStringList{"10:10", "30:", "11:9"}));
    EXPECT_EQ(linhas("precodesc"), (QStringList{"10:", "30:", "11:1,5"}));
    // What the database holds is no change to save.
    EXPECT_EQ(linhas("atualizado"), (QStringList{"10:S", "30:S", "11:S"}));
    // A linked book without a price row reads 0.
    produto("FEIJAO");
    // FEIJAO's book 10 has no price, but its linked book 11 reads 0 and still counts as unchanged.
    EXPECT_EQ(linhas("precovlvendaatual"), (QStringList{"10:", "11:0"}));
    EXPECT_EQ(linhas("atualizado"), (QStringList{"10:S", "11:S"}));
    produto("ARROZ");

    // Not in edit mode.
    form->tbAlterar->Click();
    tdb.exec("update preco set precovlvendaatual = 8 where precolpcod = 11");
    produto("FEIJAO");
    produto("ARROZ");
    EXPECT_EQ(linhas("precovlvendaatual"), (QStringList{"10:10", "30:", "11:9"}));
}

TEST_F(TelaPreco, ItemDialogIsTheOneTheCompanyChose)
{
    form->bbSel->Click();
    const struct {
        const char *conf;
        const char *dialogo; // null: none
    } casos[] = {{"0", "TFormPrecoItemold"}, {"1", "TFormPrecoItem"}, {"2", "TFormPrecoItemDRE"},
                 {"3", nullptr},           {"7", nullptr},          {"null", "TFormPrecoItemold"}};
    // Records the class of the dialog that opens and closes it with BitBtn1; the same button
    // closes the browse-mode dialog in the next test without giving anything back.
    const auto cancela = [](QString &classe) {
        return kv::ModalAnswer::call([&classe](QDialog &d) {
            classe = QString::fromLatin1(d.metaObject()->className());
            static_cast<kv::DialogoPreco &>(d).BitBtn1->Click();
        });
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.conf);
        tdb.exec(QStringLiteral("update conf set confformpreco = %1").arg(c.conf));
        QString classe;
        kv::ModalScript script;
        // No answer is scripted when no dialog is expected, and remaining() == 0 checks that any
        // scripted answer was used.
        if (c.dialogo)
            script.answer(cancela(classe));
        tecla(F2);
        EXPECT_EQ(classe, c.dialogo ? c.dialogo : "");
        EXPECT_EQ(script.remaining(), 0);
    }
    // Ctrl+P opens the current dialog whatever the setting.
    QString classe;
    kv::ModalScript script;
    script.answer(cancela(classe));
    // The setting is null after the loop, which F2 maps to the old dialog, yet Ctrl+P opens
    // TFormPrecoItem.
    tecla('P', ssCtrl);
    EXPECT_EQ(classe, "TFormPrecoItem");
}

TEST_F(TelaPreco, EachDialogIsFilledAsItsKindAndConfirmedUntouchedGivesTheRowBack)
{
    // Sets the entry benefit to 50 % and the municipal IBS and CBS rates that the dialogs show.
    tdb.exec("update gt set gtbenefredaliqentrada = 50, gtibsaliqmun = 1, gtcbsaliq = 9 where gtcod = 1");
    tdb.exec("update est set estvlnfultentr = 20, estvlfreteultentr = 2, estvloutrosultentr = 1.5, "
             "estvloutrosdespfornultentr = 0.5, estvlcredicmsultentr = 2.4, estperccredicmsultentr = 12, "
             "estaprovcredicms = 'S', estforparcodultentr = 50, estvliiultentr = 3 "
             "where estprocod = 100 and estempparcod = 1");
    // Freight type 'P' for supplier 50 makes the freight a percentage, which is shown as the "%"
    // caption.
    tdb.exec("insert into fpe (fpeforparcod, fpeprocod, fpeempparcod, fpefretetipovalor) values (50, 100, 1, 'P')");
    form->bbSel->Click();
    form->tbAlterar->Click();
    livro(10);
    // These row fields are read before the dialog and again after OK; equal lists mean OK with
    // nothing typed gives the row back as it was.
    const QStringList devolvidos{"estperccredicmsultentr", "estvlcredicmsultentr", "estvloutrosultentr",
                                 "estvloutrosdespfornultentr", "precovlvendaatual", "precovlvendafuturo",
                                 "chkGravaPercFrete", "chkGravaPercIPI", "precomargideal", "precoperccom"};
    const struct {
        int conf;
        std::vector<std::pair<const char *, const char *>> edits;
    } casos[] = {
        {0,
         {{"EditVlCredICMS", "2,4000"},
          {"EditPercCredICMS", "12,00"},
          {"EditFinalPercCredICMS", "12,00"},
          {"EditVlPrecoFuturo", "11,0000"}}},
        {1,
         {{"EditVlCredICMS", "2,40"},
          {"EditPercCredICMS", "12,00"},
          {"EditFinalPercCredICMS", "6,00"},
          {"EditFinalPercCredICMSEfet", "12,00"},
          {"EditPercICMSOrig", "18,00"},
          {"EditPercIBSMun", "1,00"},
          {"EditVlPrecoFuturo", "11,0000"}}},
        {2,
         {{"EditVlCredICMS", "2,40"},
          {"EditPercCredICMS", "12,00"},
          {"EditFinalVlCredICMS", "1,2000"},
          {"EditAliqICMS", "12,0000"},
          {"EditVlII", "3,0000"},
          {"EditPercCBS", "9,00"}}},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.conf);
        tdb.exec(QStringLiteral("update conf set confformpreco = %1").arg(c.conf));
        QStringList antes;
        for (const QString &campo : devolvidos)
            antes << form->QueryPreco.FieldByName(campo)->AsString();
        kv::ModalScript script;
        // call() accepts any dialog, and the cast to DialogoPreco reaches bbOK, which all three
        // kinds share.
        script.call([&](QDialog &janela) {
            auto &d = static_cast<kv::DialogoPreco &>(janela);
            for (const auto &[nome, texto] : c.edits) {
                // Fields are looked up by object name, so a renamed edit fails the assertion with
                // its name.
                auto *e = d.findChild<TEdit *>(nome);
                ASSERT_TRUE(e) << nome;
                EXPECT_EQ(e->Text(), texto) << nome;
            }
            d.bbOK->Click();
        });
        tecla(F2);
        QStringList depois;
        for (const QString &campo : devolvidos)
            depois << form->QueryPreco.FieldByName(campo)->AsString();
        EXPECT_EQ(depois, antes);
    }
}

TEST_F(TelaPreco, ItemDialogIsFilledFromTheRowAndGivesBackOnlyInEditMode)
{
    tdb.exec("update gt set gtbenefredaliqentrada = 50 where gtcod = 1");
    tdb.exec("update est set estvlnfultentr = 20, estvlfreteultentr = 2, estvloutrosultentr = 1.5, "
             "estvloutrosdespfornultentr = 0.5, estvlcredicmsultentr = 2.4, estperccredicmsultentr = 12, "
             "estaprovcredicms = 'S', estforparcodultentr = 50 where estprocod = 100 and estempparcod = 1");
    tdb.exec("insert into fpe (fpeforparcod, fpeprocod, fpeempparcod, fpefretetipovalor) values (50, 100, 1, 'P')");
    form->bbSel->Click();
    livro(10);

    // Browse mode: simulation only, OK disabled.
    {
        kv::ModalScript script;
        script.with<TFormPrecoItem>([](TFormPrecoItem &d) {
            // In browse mode the dialog only simulates: OK is disabled and the simulation label is
            // shown.
            EXPECT_FALSE(d.bbOK->isEnabled());
            EXPECT_TRUE(d.lbSimulacao->isVisibleTo(&d));
            EXPECT_EQ(d.EditProDes->Text(), "ARROZ");
            EXPECT_EQ(d.EditUveDes->Text(), "FARDO");
            EXPECT_EQ(d.EditLPDes->Text(), "BASE");
            EXPECT_EQ(d.EditVlCompra->Text(), "20,0000");
            EXPECT_EQ(d.EditVlCredICMS->Text(), "2,40");
            // The entry's own %, not the one the entry benefit reduces.
            EXPECT_EQ(d.EditPercCredICMS->Text(), "12,00");
            // Without an ICMS benefit the final credit is the reduced one.
            EXPECT_EQ(d.EditFinalPercCredICMS->Text(), "6,00");
            EXPECT_EQ(d.EditFinalVlCredICMS->Text(), "1,2000");
            EXPECT_EQ(d.EditFinalPercCredICMSEfet->Text(), "12,00");
            // "%" comes from the supplier's freight type 'P'. No IPI type is set, and IPI shows
            // "$".
            EXPECT_EQ(d.bbValorFPEFrete->Caption(), "%");
            EXPECT_EQ(d.bbValorFPEIPI->Caption(), "$");
            // The 10 % margin and current price 10 are book 10's values from the fixture and the
            // schema.
            EXPECT_EQ(d.EditPercMargemIdeal->Text(), "10,00");
            EXPECT_EQ(d.EditVlPrecoAtual->Text(), "10,0000");
            d.BitBtn1->Click();
        });
        tecla(F2);
        EXPECT_EQ(script.remaining(), 0);
    }

    // Edit mode, OK untouched: the row is given back as it was filled.
    form->tbAlterar->Click();
    const QStringList campos{"estperccredicmsultentr", "estvloutrosultentr", "estvloutrosdespfornultentr",
                             "precovlvendaatual",      "chkGravaPercFrete",  "chkGravaPercIPI",
                             "precomargideal"};
    QStringList antes;
    for (const QString &c : campos)
        antes << form->QueryPreco.FieldByName(c)->AsString();
    {
        kv::ModalScript script;
        script.with<TFormPrecoItem>([](TFormPrecoItem &d) { d.bbOK->Click(); });
        tecla(F2);
    }
    QStringList depois;
    for (const QString &c : campos)
        depois << form->QueryPreco.FieldByName(c)->AsString();
    EXPECT_EQ(depois, antes);

    // A typed price comes back and marks the row.
    {
        kv::ModalScript script;
        script.with<TFormPrecoItem>([](TFormPrecoItem &d) {
            // The typed 12,3400 comes back as 12,34 and marks the row as changed.
            d.EditVlPrecoAtual->SetText("12,3400");
            d.bbOK->Click();
        });
        tecla(F2);
    }
    EXPECT_EQ(form->QueryPreco.FieldByName("precovlvendaatual")->AsString(), "12,34");
    EXPECT_EQ(form->QueryPreco.FieldByName("atualizado")->AsString(), "N");

    // A book without tax group keeps its row.
    livro(30);
    kv::ModalScript script;
    script.with<TFormPrecoItem>([](TFormPrecoItem &d) {
        d.EditVlPrecoAtual->SetText("50,0000");
        d.bbOK->Click();
    });
    script.press("&OK");
    tecla(F2);
    EXPECT_EQ(script.last().text.section('\n', 1),
              "Não é possível aplicar alterações à esse livro pois esse produto não possui tributação");
    EXPECT_TRUE(form->QueryPreco.FieldByName("precovlvendaatual")->IsNull());
    EXPECT_EQ(form->QueryPreco.FieldByName("atualizado")->AsString(), "S");
}

TEST_F(TelaPreco, BulkKeysChangeTheCurrentProductsRows)
{
    form->bbSel->Click();
    // Edit mode only.
    tecla(F3);
    EXPECT_EQ(linhas("chk"), (QStringList{"10:X", "30:", "11:"}));
    form->tbAlterar->Click();

    // In edit mode F3 marks every book of the current product and F4 clears them. A cleared mark
    // is a space; a row never touched is empty.
    tecla(F3);
    EXPECT_EQ(linhas("chk"), (QStringList{"10:X", "30:X", "11:X"}));
    tecla(F4);
    EXPECT_EQ(linhas("chk"), (QStringList{"10: ", "30: ", "11: "}));
    // The other products are untouched.
    produto("FEIJAO");
    EXPECT_EQ(linhas("chk"), (QStringList{"10:", "11:"}));
    produto("ARROZ");

    kv::ModalScript script;
    script.press("&Sim");
    // After "&Sim", F8 copies each future price into the current price; books 30 and 11 have none
    // and get 0.
    tecla(F8);
    EXPECT_EQ(linhas("precovlvendaatual"), (QStringList{"10:11", "30:0", "11:0"}));

    // F9 writes the current price although the column is read only; F11
    // does nothing there.
    coluna("precovlvendaatual");
    // Only one input is scripted. remaining() == 0 after F11 shows that F11 on the current price
    // column asks for nothing.
    script.answer(digita("7,5"));
    tecla(F9);
    EXPECT_EQ(linhas("precovlvendaatual"), (QStringList{"10:7,5", "30:7,5", "11:7,5"}));
    tecla(F11);
    EXPECT_EQ(script.remaining(), 0);
    EXPECT_EQ(linhas("precovlvendaatual"), (QStringList{"10:7,5", "30:7,5", "11:7,5"}));

    coluna("precodesc");
    // F9 sets the discount to 10; F11 then applies −50 % to it: 10 + 10 × (−50 / 100) = 5.
    script.answer(digita("10"));
    tecla(F9);
    script.answer(digita("-50"));
    tecla(F11);
    EXPECT_EQ(linhas("precodesc"), (QStringList{"10:5", "30:5", "11:5"}));
    // Not a number: an error and nothing changed.
    script.answer(digita("dez"));
    // A value that is not a number throws EConvertError out of the key handler and leaves every
    // row as it was.
    EXPECT_THROW(tecla(F11), kv::EConvertError);
    EXPECT_EQ(linhas("precodesc"), (QStringList{"10:5", "30:5", "11:5"}));
    // A column that is not a stored book column does nothing.
    coluna("pmz");
    tecla(F9);
    EXPECT_EQ(script.remaining(), 0);
    // Every row changed above is marked N, waiting to be saved.
    EXPECT_EQ(linhas("atualizado"), (QStringList{"10:N", "30:N", "11:N"}));

    // The title of the mark column marks and unmarks every book.
    form->DBGrid2TitleClick(form->DBGrid2->Columns(0));
    EXPECT_EQ(linhas("chk"), (QStringList{"10:X", "30:X", "11:X"}));
    form->DBGrid2TitleClick(form->DBGrid2->Columns(0));
    EXPECT_EQ(linhas("chk"), (QStringList{"10: ", "30: ", "11: "}));
}

TEST_F(TelaPreco, CtrlBulkKeysInTheListAskForThePasswordAndReachEveryProduct)
{
    // Gives every product of company 1 a cost of 4, so Ctrl+F7 has a cost to work from.
    tdb.exec("update est set estvlnfultentr = 4 where estempparcod = 1");
    form->bbSel->Click();
    form->tbAlterar->Click();

    kv::ModalScript script;
    // A wrong password is answered with two "&OK"s, and then no product is marked.
    script.answer(senha("errada")).press("&OK").press("&OK");
    tecla(F3, ssCtrl);
    produto("SOJA");
    EXPECT_EQ(linhas("chk"), (QStringList{"10:", "11:"}));

    QString pergunta;
    script.answer(senha("Segredo1", &pergunta)).press("&OK");
    tecla(F3, ssCtrl);
    // The question's first line is the login in capitals; with the right password every book of
    // the four products is marked.
    EXPECT_EQ(pergunta, "ANA\nTem certeza que deseja marcar todos os produtos selecionados em todos os livros?");
    // After the command the product list is back on its first product.
    EXPECT_EQ(form->QueryPro.FieldByName("prodes")->AsString(), "ARROZ");
    for (const char *p : {"ARROZ", "FEIJAO", "MILHO", "SOJA"}) {
        produto(p);
        for (const QString &l : linhas("chk"))
            EXPECT_TRUE(l.endsWith(":X")) << p << " " << l.toStdString();
    }

    // F7 with Ctrl asks twice: the question, then the password. Other keys
    // pressed while Ctrl is held leave it held.
    script.press("&Sim").answer(senha("Segredo1")).press("&OK");
    // Ctrl is pressed, then Down; F7 still runs as Ctrl+F7, and the flag is cleared at the end.
    tecla(VK_CONTROL);
    tecla(VK_DOWN);
    tecla(F7);
    EXPECT_FALSE(kv::ControlePressionado);
    produto("SOJA");
    comoEscrito(form->QueryPreco.FieldByName("precovlvendafuturo")->AsDecimal(), "5.4983");
    produto("FEIJAO");
    EXPECT_EQ(linhas("precovlvendafuturo").size(), 2);
    EXPECT_EQ(script.remaining(), 0);
    // The database still holds a single price row, so Ctrl+F7 added no rows to the table.
    EXPECT_EQ(noBanco("select count(*) from preco"), "1");
}

TEST_F(TelaPreco, CtrlF8AsksThreeTimesThenSetsTheCurrentPriceOfExactlyTheSelection)
{
    tdb.exec("insert into preco (precolpcod, precoprocod, precovlvendaatual, precovlvendafuturo) values "
             "(11, 100, 1, 2), (30, 100, 3, 4), (10, 101, 5, 6), (11, 101, 7, 8)");
    // Lists every price row as book/product=current price, ordered, so one string comparison
    // covers the whole table.
    const char *const precos = "select string_agg(precolpcod || '/' || precoprocod || '=' || precovlvendaatual, ' ' "
                               "order by precoprocod, precolpcod) from preco";
    const QString antes = noBanco(precos);
    // Books 10 and 11 of rice and beans.
    form->FrameFormPrecoFiltros1->EditLPCod->SetText("VÁRIOS");
    form->FrameFormPrecoFiltros1->EditLPDes->SetText("10,11");
    form->FrameFormPrecoFiltros1->EditProCod->SetText("VÁRIOS");
    form->FrameFormPrecoFiltros1->EditProDes->SetText("100,101");
    form->bbSel->Click();
    form->tbAlterar->Click();

    const struct {
        const char *caso;
        std::function<void(kv::ModalScript &)> responde;
    } recusas[] = {
        {"not instant", [](kv::ModalScript &s) { s.press("&Não"); }},
        {"not sure", [](kv::ModalScript &s) { s.press("&Sim").press("&Não"); }},
        {"wrong password", [](kv::ModalScript &s) { s.press("&Sim").press("&Sim").answer(senha("x")).press("&OK").press("&OK"); }},
        {"password cancelled", [](kv::ModalScript &s) { s.press("&Sim").press("&Sim").press("&Cancelar").press("&OK"); }},
    };
    for (const auto &r : recusas) {
        SCOPED_TRACE(r.caso);
        kv::ModalScript script;
        r.responde(script);
        comCtrl(F8);
        EXPECT_EQ(script.remaining(), 0);
        EXPECT_FALSE(kv::ControlePressionado);
        EXPECT_EQ(noBanco(precos), antes);
        EXPECT_TRUE(form->Editando());
    }

    kv::ModalScript script;
    QString pergunta;
    // Yes to both questions, then the right password: three messages come before the password
    // dialog.
    script.press("&Sim").press("&Sim").answer(senha("Segredo1", &pergunta)).press("&OK");
    comCtrl(F8);
    EXPECT_EQ(pergunta.section('\n', 1),
              "Tem certeza que deseja atribuir o Preço futuro ao Preço Atual para todos os produtos e livros "
              "selecionados?");
    ASSERT_EQ(script.shown().size(), 3u);
    EXPECT_EQ(script.shown()[0].text.section('\n', 1),
              "Deseja fazer a atualização de forma instantânea?(Qualquer alteração não salva será perdida)\n"
              "Desse modo o processo é mais rápido.");
    EXPECT_EQ(script.shown()[1].text.section('\n', 1), "Tem certeza que deseja atribuir o Preço futuro ao Preço Atual?");
    // Book 30 and the products outside the selection keep their prices.
    EXPECT_EQ(noBanco(precos), "10/100=11 11/100=2 30/100=3 10/101=6 11/101=8");
    // A successful Ctrl command leaves edit mode, and the loaded list shows the new prices.
    EXPECT_FALSE(form->Editando());
    EXPECT_EQ(linhas("precovlvendaatual"), (QStringList{"10:11", "11:2"}));
}

TEST_F(TelaPreco, CtrlF9AndCtrlF11UpdateTheSelectionWithTheTypedValue)
{
    tdb.exec("insert into preco (precolpcod, precoprocod, precodesc, precovlvendafuturo) values (11, 100, 2, 0), "
             "(10, 102, 4, 0)");
    // With product 100 as the filter, product 102's row is outside the selection.
    form->FrameFormPrecoFiltros1->EditProCod->SetText("100");
    form->bbSel->Click();
    form->tbAlterar->Click();
    coluna("precodesc");
    kv::ModalScript script;
    // Ctrl+F9 asks a question, the value, then the password; only books of product 100 take 3.5.
    script.press("&Sim").answer(digita("3,5")).answer(senha("Segredo1")).press("&OK");
    comCtrl(F9);
    const char *const descontos =
        "select string_agg(precolpcod || '/' || precoprocod || '=' || trim_scale(precodesc), ' ' order by precoprocod, "
        "precolpcod) from preco";
    EXPECT_EQ(noBanco(descontos), "10/100=3.5 11/100=3.5 10/102=4");

    // Edit mode is entered again because the previous Ctrl command left it.
    form->tbAlterar->Click();
    coluna("precodesc");
    QString pergunta;
    script.press("&Sim").answer(digita("10")).answer(senha("Segredo1", &pergunta)).press("&OK");
    comCtrl(F11);
    // The value is echoed with two decimals. Applying 10 % gives 3.5 × 1.1 = 3.85, and product 102
    // keeps 4.
    EXPECT_EQ(pergunta.section('\n', 1), "Tem certeza que deseja aplicar 10,00 à todos os produtos filtrados?");
    EXPECT_EQ(noBanco(descontos), "10/100=3.85 11/100=3.85 10/102=4");

    // F11 with Ctrl on the read-only current price: the question, then nothing.
    form->tbAlterar->Click();
    coluna("precovlvendaatual");
    script.press("&Sim");
    // On the read-only current price, Ctrl+F11 asks only its first question, changes nothing and
    // stays in edit mode.
    comCtrl(F11);
    EXPECT_EQ(script.remaining(), 0);
    EXPECT_TRUE(form->Editando());
}

} // namespace
