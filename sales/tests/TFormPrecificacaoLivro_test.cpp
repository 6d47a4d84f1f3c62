// The retail pricing screen: the selection and its refusal without a book,
// the figures of the retail policy on each row, the two modes, and the bulk
// keys that walk every row and come back to the row they started on.

#include "ApoioPrecificacao.h"
#include "ApoioPreco.h"
#include "core/GanchosImpressao.h"
#include "core/Sessao.h"
#include "core/TRegistroWindows.h"
#include "core/tests/ApoioTelas.h"
#include "platform/db/TField.h"
#include "platform/util/BaseException.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/DBGrids.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/ModalScript.h"
#include "platform/ui/StdCtrls.h"
#include "platform/ui/tests/UiTestSupport.h"
#include "sales/pricing/TFormPrecificacaoLivro.h"
#include "sales/pricing/TFormPrecoItemLivro.h"
#include "sales/pricing/TFormRelLivroPreco.h"
#include "sales/pricing/TFrameFormPrecoFiltros.h"
#include "tests/support/QtPrinters.h"

#include <QApplication>
#include <QInputDialog>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>

namespace {

// Tests for the retail pricing form, each running on a fixture that sets company 1, seeds books
// and products into the test database, and creates and shows the form; the destructor deletes the
// form and clears the company again. Tests drive the form as a user would: bbSel loads rows,
// tbAlterar enters editing mode, keys go through the form's own key handler, and ModalScript
// answers every message box or dialog the form opens. The helpers read the current row, send plain
// keys and read a whole column without moving the current row.
struct TelaPrecificacao : ::testing::Test, kv::test::BancoDeTela {
    TelaPrecificacao()
    {
        CodigoEmpresa = 1;
        criaLivrosEProdutos(tdb);
        form = new TFormPrecificacaoLivro;
        kv::test::showActive(form);
    }
    ~TelaPrecificacao() override
    {
        delete form;
        CodigoEmpresa = 0;
    }

    // Reads the field on whatever row is current, so it reflects the last Locate, key or click.
    QString campo(const char *nome) const { return form->QueryPreco.FieldByName(nome)->AsString(); }
    void tecla(quint16 k)
    {
        // An empty shift state makes each key arrive at the form-level handler as a plain
        // keystroke.
        TShiftState nada;
        form->FormKeyDown(form, k, nada);
    }
    // Every row's value of a field, in the grid's order.
    QStringList coluna(const char *nome)
    {
        QStringList r;
        TQuery &q = form->QueryPreco;
        // The bookmark brings the query back to the caller's row, because several tests assert
        // RecNo after reading a column.
        const TBookmark volta = q.GetBookmark();
        for (q.First(); !q.Eof(); q.Next())
            r << q.FieldByName(nome)->AsString();
        q.GotoBookmark(volta);
        return r;
    }

    TFormPrecificacaoLivro *form = nullptr;
};

TEST_F(TelaPrecificacao, WithoutABookTheSelectionIsRefusedAndTheGridKept)
{
    // The lowest book comes chosen.
    EXPECT_EQ(form->FrameFormPrecoFiltros1->EditLPCod->Text(), "10");
    form->FrameFormPrecoFiltros1->EditLPCod->SetText("11");
    form->bbSel->Click();
    // Book 11 alone yields three rows, switches to the pricing tab and enables tbAlterar.
    ASSERT_EQ(form->QueryPreco.RecordCount(), 3);
    EXPECT_EQ(form->PageControl1->ActivePage(), form->tsPrecificacao);
    EXPECT_TRUE(form->tbAlterar->isEnabled());

    // With the code emptied, the selection shows one message, returns to the filters tab and keeps
    // the three rows already loaded.
    form->FrameFormPrecoFiltros1->EditLPCod->SetText("");
    kv::ModalScript script;
    script.press("OK");
    form->bbSel->Click();
    ASSERT_EQ(script.shown().size(), 1u);
    EXPECT_TRUE(script.last().text.endsWith("Selecione o livro de preço base"));
    EXPECT_EQ(form->PageControl1->ActivePage(), form->tsFiltros);
    EXPECT_EQ(form->QueryPreco.RecordCount(), 3);
}

TEST_F(TelaPrecificacao, RowsCarryTheRetailPolicysPricesAndMargins)
{
    form->bbSel->Click();
    ASSERT_TRUE(form->QueryPreco.Locate("prodes;lpcod", QVariantList{"ARROZ", 10}));
    // Purchase cost 5 with no credits; deductions: freight 1, ICMS 18,
    // PIS 1.65, COFINS 7.6, IRPJ 1.2, CSLL 1.08, fixed 5 = 35.53 %.
    const kv::Decimal k = d("5"), deducoes = d("35.53"), cem = d("100");
    const kv::Decimal atual = d("10"), futuro = d("11");
    comoEscrito(form->QueryPreco.FieldByName("custoContabil")->AsDecimal(), "5");
    // The federal share is PIS plus COFINS: 1.65 + 7.6 = 9.25.
    comoEscrito(form->QueryPreco.FieldByName("percfederal")->AsDecimal(), "9.25");
    // The break-even price spreads the cost over what the deductions leave: 5 / (1 - 0.3553) =
    // 7.75554..., rounded to 7.7555.
    comoEscrito(form->QueryPreco.FieldByName("pmz")->AsDecimal(),
                (k / (d("1") - deducoes / cem)).round(4).toString().toLatin1().constData());
    // The ideal price follows the ideal markup of 30 % over the purchase cost.
    comoEscrito(form->QueryPreco.FieldByName("vlvendaideal")->AsDecimal(), "6.5");
    // The current margin takes the deductions and the cost's share of the price from 100: 100 -
    // (35.53 + 5 / 10 * 100) = 14.47.
    comoEscrito(form->QueryPreco.FieldByName("margatual")->AsDecimal(),
                (cem - (deducoes + k / atual * cem)).round(4).toString().toLatin1().constData());
    // At the future price of 11 the cost's share is 45.4545..., so the margin is 100 - 80.9845 =
    // 19.0155 after rounding.
    comoEscrito(form->QueryPreco.FieldByName("margfuturo")->AsDecimal(),
                (cem - (deducoes + k / futuro * cem)).round(4).toString().toLatin1().constData());
    // A current price of 10 over a cost of 5 is a markup of (10 - 5) / 5 = 100 %.
    comoEscrito(form->QueryPreco.FieldByName("markupatual")->AsDecimal(), "100");
}

TEST_F(TelaPrecificacao, ModesDecideWhatCanBeEditedAndEscLeavesEditing)
{
    // VÁRIOS in the code field with a comma list in the description selects both books 10 and 11
    // at once.
    form->FrameFormPrecoFiltros1->EditLPCod->SetText("VÁRIOS");
    form->FrameFormPrecoFiltros1->EditLPDes->SetText("10,11");
    form->bbSel->Click();
    // In selection mode the grid is read-only and nothing can be saved.
    EXPECT_TRUE(form->DBGrid2->ReadOnly());
    EXPECT_FALSE(form->tbGravar->isEnabled());

    // Editing locks the selection button and the filter frame, so no new selection can replace the
    // rows being edited.
    form->tbAlterar->Click();
    EXPECT_TRUE(form->Editando());
    EXPECT_FALSE(form->bbSel->isEnabled());
    EXPECT_FALSE(form->FrameFormPrecoFiltros1->isEnabled());

    const struct {
        const char *produto;
        int livro;
        bool grade, margemEFuturo;
    } casos[] = {
        {"ARROZ", 10, false, false},
        {"ARROZ", 11, false, true},   // derived book
        {"MILHO", 10, true, false},   // no tax group
    };
    // Read-only state is decided per row: a product without a tax group locks the whole grid, and
    // a derived book locks only columns 27 and 30, which the last two checks pin to the ideal
    // margin and the future price.
    for (const auto &c : casos) {
        SCOPED_TRACE(std::string(c.produto) + "/" + std::to_string(c.livro));
        ASSERT_TRUE(form->QueryPreco.Locate("prodes;lpcod", QVariantList{c.produto, c.livro}));
        EXPECT_EQ(form->DBGrid2->ReadOnly(), c.grade);
        EXPECT_EQ(form->DBGrid2->Columns(27)->ReadOnly(), c.margemEFuturo);
        EXPECT_EQ(form->DBGrid2->Columns(30)->ReadOnly(), c.margemEFuturo);
        EXPECT_EQ(form->DBGrid2->Columns(27)->FieldName(), "precomargideal");
        EXPECT_EQ(form->DBGrid2->Columns(30)->FieldName(), "precovlvendafuturo");
    }

    // Esc asks for confirmation: answered Não it stays in editing, answered Sim it leaves editing,
    // re-enables selection and makes the grid read-only again.
    kv::ModalScript script;
    script.press("&Não");
    tecla(VK_ESCAPE);
    EXPECT_TRUE(form->Editando());
    script.press("&Sim");
    tecla(VK_ESCAPE);
    EXPECT_FALSE(form->Editando());
    EXPECT_TRUE(form->bbSel->isEnabled());
    EXPECT_TRUE(form->DBGrid2->ReadOnly());
}

TEST_F(TelaPrecificacao, BulkKeysChangeEveryRowMarkItAndComeBackToTheCurrentRow)
{
    // Every row gets a future price of its own, so each key changes every row.
    tdb.exec("insert into preco (precolpcod, precoprocod, precovlvendafuturo) values (11, 100, 7), (10, 101, 8), "
             "(11, 101, 9)");
    // Virtual key codes for the function keys are consecutive, so F3 is VK_F1 + 2 and F11 is VK_F1
    // + 10.
    const quint16 F3 = VK_F1 + 2, F4 = VK_F1 + 3, F7 = VK_F1 + 6, F8 = VK_F1 + 7, F9 = VK_F1 + 8, F11 = VK_F1 + 10;
    // Each confirmation gets its own script, scoped to one key press.
    const auto sim = [](TelaPrecificacao &t, quint16 k) {
        kv::ModalScript script;
        script.press("&Sim");
        t.tecla(k);
    };
    // Types the value into the input dialog; the remaining count of zero proves the key really
    // opened it.
    const auto digita = [](TelaPrecificacao &t, quint16 k, const QString &valor) {
        kv::ModalScript script;
        script.answer(kv::ModalAnswer::with<QInputDialog>([valor](QInputDialog &d) {
            d.setTextValue(valor);
            d.accept();
        }));
        t.tecla(k);
        EXPECT_EQ(script.remaining(), 0);
    };
    // In the atualizado column N marks a row changed in this edit and S an untouched one, across
    // the four rows selected.
    const QStringList marcadas(4, "N"), intactas(4, "S");
    // Rows: rice in books 10 and 11 (derived), beans in books 10 and 11.
    const struct {
        const char *caso;
        int linha;
        std::function<void(TelaPrecificacao &)> teclas;
        const char *campo;
        QStringList esperado, atualizado;
    } casos[] = {
        {"F3 then F4", 3,
         [&](TelaPrecificacao &t) {
             // F3 marks every row with X and F4 clears every mark to a blank, and both count as
             // changes.
             t.tecla(F3);
             EXPECT_EQ(t.coluna("chk"), QStringList(4, "X"));
             t.tecla(F4);
         },
         "chk", QStringList(4, " "), marcadas},
        // Rice was already marked in book 10: that row did not change.
        {"title click marks all", 3,
         [](TelaPrecificacao &t) { t.form->DBGrid1->OnTitleClick(t.form->DBGrid1->Columns(0)); }, "chk",
         QStringList(4, "X"), {"S", "N", "N", "N"}},
        {"F7 ideal price to future price", 3, [&](TelaPrecificacao &t) { sim(t, F7); }, "precovlvendafuturo",
         {"6,5", "5", "5", "5"}, marcadas},
        {"F8 future price to current price", 3, [&](TelaPrecificacao &t) { sim(t, F8); }, "precovlvendaatual",
         {"11", "7", "8", "9"}, marcadas},
        {"F11 plus 10 %", 3,
         [&](TelaPrecificacao &t) {
             // The selected column decides which field F11 applies to; index 30 is the future
             // price.
             t.form->DBGrid2->SetSelectedIndex(30);
             digita(t, F11, "10");
         },
         "precovlvendafuturo", {"12,1", "7,7", "8,8", "9,9"}, marcadas},
        {"F11 minus 10 %", 3,
         [&](TelaPrecificacao &t) {
             t.form->DBGrid2->SetSelectedIndex(30);
             digita(t, F11, "-10");
         },
         "precovlvendafuturo", {"9,9", "6,3", "7,2", "8,1"}, marcadas},
        {"F11 on a column read-only at the current row", 2,
         [&](TelaPrecificacao &t) {
             // On row 2, rice in the derived book, the future price column is read-only, so F11
             // opens no dialog and leaves every row as stored.
             t.form->DBGrid2->SetSelectedIndex(30);
             kv::ModalScript script;
             t.tecla(F11);
             EXPECT_TRUE(script.shown().empty());
         },
         "precovlvendafuturo", {"11", "7", "8", "9"}, intactas},
        {"F9 on an editable column", 3,
         [&](TelaPrecificacao &t) {
             t.form->DBGrid2->SetSelectedIndex(35);
             digita(t, F9, "2,5");
         },
         "precodesc", QStringList(4, "2,5"), marcadas},
        {"F9 on a column read-only at the current row", 2,
         [&](TelaPrecificacao &t) {
             // F9 looks past the current row's lock: it still asks and writes 4,25 into every row,
             // the derived ones included.
             t.form->DBGrid2->SetSelectedIndex(30);
             digita(t, F9, "4,25");
         },
         "precovlvendafuturo", QStringList(4, "4,25"), marcadas},
        {"F9 on a column it does not fill", 3,
         [&](TelaPrecificacao &t) {
             // Column 2 is the book's description, which F9 does not fill, so no dialog appears.
             t.form->DBGrid2->SetSelectedIndex(2);
             kv::ModalScript script;
             t.tecla(F9);
             EXPECT_TRUE(script.shown().empty());
         },
         "lpdes", {"BASE", "DERIVADO", "BASE", "DERIVADO"}, intactas},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.caso);
        // Each case selects both books and both products again, so it starts from the stored
        // values of the same four rows.
        form->FrameFormPrecoFiltros1->EditLPCod->SetText("VÁRIOS");
        form->FrameFormPrecoFiltros1->EditLPDes->SetText("10,11");
        form->FrameFormPrecoFiltros1->EditProCod->SetText("VÁRIOS");
        form->FrameFormPrecoFiltros1->EditProDes->SetText("100,101");
        form->bbSel->Click();
        ASSERT_EQ(form->QueryPreco.RecordCount(), 4);
        // Outside editing mode the keys do nothing.
        tecla(F3);
        EXPECT_EQ(coluna("atualizado"), intactas);

        form->tbAlterar->Click();
        // The chosen row's read-only state decides how F9 and F11 behave, and the RecNo check
        // afterwards proves the bulk walk returns to it.
        form->QueryPreco.SetRecNo(c.linha);
        c.teclas(*this);
        EXPECT_EQ(form->QueryPreco.RecNo(), c.linha);
        EXPECT_EQ(coluna(c.campo), c.esperado);
        EXPECT_EQ(coluna("atualizado"), c.atualizado);
        // Leaving editing and resetting the first title's caption to a blank puts every case back
        // in the same state for the title-click case.
        form->ModoSelecao();
        form->DBGrid1->Columns(0)->Title()->SetCaption(" ");
    }
}

TEST_F(TelaPrecificacao, AnUnreadableNumberRaisesAndLeavesTheRowsAsTheyWere)
{
    form->bbSel->Click();
    form->tbAlterar->Click();
    // Three rows come from the default selection; row 2 with column 32 selected is where F11
    // prompts.
    form->QueryPreco.SetRecNo(2);
    form->DBGrid2->SetSelectedIndex(32);
    kv::ModalScript script;
    script.answer(kv::ModalAnswer::with<QInputDialog>([](QInputDialog &d) {
        d.setTextValue("dez");
        d.accept();
    }));
    // A value that is not a number raises EConvertError out of the key handler, with the row kept
    // and no row flagged.
    EXPECT_THROW(tecla(VK_F1 + 10), kv::EConvertError);
    EXPECT_EQ(form->QueryPreco.RecNo(), 2);
    EXPECT_EQ(coluna("atualizado"), QStringList(3, "S"));
}

TEST_F(TelaPrecificacao, AConfirmationAnsweredNoChangesNothing)
{
    form->bbSel->Click();
    form->tbAlterar->Click();
    const QStringList antes = coluna("precovlvendaatual");
    kv::ModalScript script;
    // Answering Não to the F8 confirmation leaves both current prices and flags as they were.
    script.press("&Não");
    tecla(VK_F1 + 7);
    EXPECT_EQ(coluna("precovlvendaatual"), antes);
    EXPECT_EQ(coluna("atualizado"), QStringList(antes.size(), "S"));
}

} // namespace

namespace {

// Finds a column by its field name, or returns null, so the color checks do not depend on column
// positions.
TColumn *colunaDe(TDBGrid *grade, const char *campo)
{
    for (int i = 0; i < grade->ColumnCount(); ++i)
        if (grade->Columns(i)->FieldName() == QLatin1String(campo))
            return grade->Columns(i);
    return nullptr;
}

} // namespace

TEST_F(TelaPrecificacao, CellsAreRedWithoutTaxGroupGreyInDerivedBooksAndPricesCarryTheirIcon)
{
    // Beans' current price equals its ideal price (30 % over the cost of 5).
    tdb.exec("insert into preco (precolpcod, precoprocod, precovlvendaatual, precovlvendafuturo, precomarkupideal) "
             "values (10, 101, 6.5, 6, 30)");
    form->FrameFormPrecoFiltros1->EditLPCod->SetText("VÁRIOS");
    form->FrameFormPrecoFiltros1->EditLPDes->SetText("10,11");
    form->bbSel->Click();
    // The grey expected on cells of the derived book.
    const TColor cinza = 0xDBCDBF;
    const struct {
        const char *produto;
        int livro;
        TColor produtoCor, futuroCor, atualCor;
        int futuroIcone, atualIcone;
    } casos[] = {
        // Ideal 6.5 below the future 11 and the current 10.
        {"ARROZ", 10, clBlack, clBlack, clBlack, 1, 1},
        // No stored price in the derived book: both below the ideal price.
        {"ARROZ", 11, clBlack, cinza, cinza, 0, 0},
        // The current price equal to the ideal one has no icon.
        {"FEIJAO", 10, clBlack, clBlack, clBlack, 0, -1},
        {"MILHO", 10, clRed, clRed, clRed, 0, 0},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(std::string(c.produto) + "/" + std::to_string(c.livro));
        ASSERT_TRUE(form->QueryPreco.Locate("prodes;lpcod", QVariantList{c.produto, c.livro}));
        // CorCelula and IconePreco take the row number, so it is read after Locate.
        const int r = form->QueryPreco.RecNo();
        TColumn *futuro = colunaDe(form->DBGrid2, "precovlvendafuturo");
        TColumn *atual = colunaDe(form->DBGrid2, "precovlvendaatual");
        // The product cell has the same color in both grids: red for the product with no tax
        // group, black otherwise.
        EXPECT_EQ(form->CorCelula(form->DBGrid1, colunaDe(form->DBGrid1, "prodes"), r), c.produtoCor);
        EXPECT_EQ(form->CorCelula(form->DBGrid2, colunaDe(form->DBGrid2, "lpdes"), r), c.produtoCor);
        EXPECT_EQ(form->CorCelula(form->DBGrid2, futuro, r), c.futuroCor);
        EXPECT_EQ(form->CorCelula(form->DBGrid2, atual, r), c.atualCor);
        // As the cases show, a price above the ideal gets icon 1, a price below it gets 0 and an
        // equal one gets -1; the ideal column itself never gets an icon.
        EXPECT_EQ(form->IconePreco(futuro, r), c.futuroIcone);
        EXPECT_EQ(form->IconePreco(atual, r), c.atualIcone);
        EXPECT_EQ(form->IconePreco(colunaDe(form->DBGrid2, "vlvendaideal"), r), -1);
    }
    // Drawing the grids paints through these rules without failing.
    form->DBGrid1->grab();
    form->DBGrid2->grab();
}

TEST_F(TelaPrecificacao, SpaceTogglesTheMarkOnlyWhileEditingAndAPointTypesAComma)
{
    form->bbSel->Click();
    ASSERT_TRUE(form->QueryPreco.Locate("prodes", "FEIJAO"));
    const auto espaco = [&] {
        QChar k(' ');
        form->DBGrid1->OnKeyPress(form->DBGrid1, k);
        return k;
    };
    // Outside editing the space passes through unchanged and the mark stays empty.
    EXPECT_EQ(espaco(), QChar(' '));
    EXPECT_EQ(campo("chk"), "");

    form->tbAlterar->Click();
    // While editing the space is consumed, marks the row with X and flags it changed; a double
    // click toggles the mark back to a blank.
    EXPECT_EQ(espaco(), QChar());
    EXPECT_EQ(campo("chk"), "X");
    EXPECT_EQ(campo("atualizado"), "N");
    form->DBGrid1->OnDblClick(form->DBGrid1);
    EXPECT_EQ(campo("chk"), " ");

    // Both grids turn a typed point into the decimal comma.
    for (TDBGrid *grade : {form->DBGrid1, form->DBGrid2}) {
        QChar ponto('.');
        grade->OnKeyPress(grade, ponto);
        EXPECT_EQ(ponto, QChar(',')) << grade->Name().toStdString();
    }
}

TEST_F(TelaPrecificacao, CompositionDialogSimulatesInSelectionAndAppliesOnlyToTaxedRows)
{
    form->bbSel->Click();
    const quint16 F2 = VK_F1 + 1;
    ASSERT_TRUE(form->QueryPreco.Locate("prodes;lpcod", QVariantList{"ARROZ", 10}));
    {
        // Outside editing F2 opens the composition dialog as a simulation: OK disabled, the
        // simulation label shown, the current price with four decimals.
        kv::ModalScript script;
        bool okHabilitado = true, simulacao = false;
        QString atual;
        script.with<TFormPrecoItemLivro>([&](TFormPrecoItemLivro &d) {
            okHabilitado = d.bbOK->isEnabled();
            simulacao = d.lbSimulacao->isVisibleTo(&d);
            atual = d.EditVlPrecoAtual->Text();
            d.BitBtn1->Click();
        });
        tecla(F2);
        EXPECT_FALSE(okHabilitado);
        EXPECT_TRUE(simulacao);
        EXPECT_EQ(atual, "10,0000");
    }

    form->tbAlterar->Click();
    const struct {
        const char *produto;
        bool recusa;
        const char *atual, *atualizado;
    } casos[] = {
        {"ARROZ", false, "12.5", "N"},
        // No tax group in the book's state: the message, the row untouched.
        {"MILHO", true, "0", "S"},
    };
    // While editing, 12,5 confirmed in the dialog becomes rice's current price and flags the row;
    // for corn a second message refuses it, its price stays 0 and the flag stays S.
    for (const auto &c : casos) {
        SCOPED_TRACE(c.produto);
        ASSERT_TRUE(form->QueryPreco.Locate("prodes;lpcod", QVariantList{c.produto, 10}));
        kv::ModalScript script;
        script.with<TFormPrecoItemLivro>([](TFormPrecoItemLivro &d) {
            d.EditVlPrecoAtual->SetText("12,5");
            d.bbOK->Click();
        });
        if (c.recusa)
            script.press("&OK");
        tecla(F2);
        // shown() counts the dialog itself, so a refusal makes two.
        ASSERT_EQ(script.shown().size(), c.recusa ? 2u : 1u);
        if (c.recusa)
            EXPECT_TRUE(script.last().text.endsWith(
                "Não é possível aplicar alterações à esse livro pois esse produto não possui tributação"));
        EXPECT_EQ(form->QueryPreco.FieldByName("precovlvendaatual")->AsDecimal().toString(), c.atual);
        EXPECT_EQ(campo("atualizado"), c.atualizado);
    }
}

TEST_F(TelaPrecificacao, CompositionDialogOpensWithTheRowsMarkupAndCostsAsTheGridHasThem)
{
    // Rice's last entry: a purchase value of 5 and nothing else, so the
    // dialog's purchase cost is the grid's.
    tdb.exec("update est set estvlnfultentr = 5, estaprovcredicms = 'N' where estprocod = 100 and estempparcod = 1");
    const struct {
        const char *caso, *atualiza, *contabil, *margem, *creditoFinal;
    } casos[] = {
        // The box unticked used to recompute from the stored ideal margin
        // (0) and replace the markup of 30 by 55,11.
        {"ICMS credit not used", "select 1", "5,0000", "-12,4531", "0,00|0,0000"},
        // The benefit of 10 % on the purchase value replaces the invoice's
        // credit of 0,90.
        {"ICMS benefit",
         "update gt set gtperccredicmsbenef = 10 where gtcod = 1; "
         "update est set estaprovcredicms = 'S', estvlcredicmsultentr = 0.9, estperccredicmsultentr = 18 "
         "where estprocod = 100 and estempparcod = 1",
         "4,5000", "-4,7608", "10,00|0,5000"},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.caso);
        // Updates persist across iterations; select 1 changes nothing, so the benefit case runs on
        // top of the first.
        tdb.exec(c.atualiza);
        form->bbSel->Click();
        ASSERT_TRUE(form->QueryPreco.Locate("prodes;lpcod", QVariantList{"ARROZ", 10}));
        QStringList mostrado;
        kv::ModalScript script;
        script.with<TFormPrecoItemLivro>([&](TFormPrecoItemLivro &d) {
            mostrado = QStringList{d.EditPercMarkupIdeal->Text(), d.EditPercMargemIdeal->Text(),
                                   d.EditVlPrecoIdealMG->Text(), d.EditCustoContabil->Text(),
                                   d.EditFinalPercCredICMS->Text() + '|' + d.EditFinalVlCredICMS->Text()};
            d.BitBtn1->Click();
        });
        tecla(VK_F1 + 1);
        // The grid's cost is 5 without the benefit and 5 - 10 % of 5 = 4.5 with it, while the
        // ideal price stays 6.5.
        EXPECT_EQ(form->QueryPreco.FieldByName("custoContabil")->AsDecimal().format(u"#,##0.0000"), c.contabil);
        EXPECT_EQ(form->QueryPreco.FieldByName("vlvendaideal")->AsDecimal().format(u"#,##0.0000"), "6,5000");
        // The ideal margin is 100 - (35.53 + cost / 6.5 * 100): a cost of 5 gives -12.4531 and 4.5
        // gives -4.7608, with the markup of 30 as in the grid.
        EXPECT_EQ(mostrado, (QStringList{"30,00", c.margem, "6,5000", c.contabil, c.creditoFinal}));
    }
}

TEST_F(TelaPrecificacao, ArrowsCrossBetweenTheGridsAndF6GoesToTheFixedExpense)
{
    form->bbSel->Click();
    const TShiftState nada{};
    const auto seta = [&](TDBGrid *grade, quint16 k) {
        grade->OnKeyDown(grade, k, nada);
        return k;
    };
    // Right on a column before the last stays in the grid.
    form->DBGrid1->SetFocus();
    form->DBGrid1->SetSelectedIndex(2);
    // A key the grid keeps comes back unchanged; a crossing key comes back as 0.
    EXPECT_EQ(seta(form->DBGrid1, VK_RIGHT), VK_RIGHT);

    form->DBGrid1->SetSelectedIndex(form->DBGrid1->ColumnCount() - 1);
    // Right on the last column of the first grid moves focus to the second grid at index 1.
    EXPECT_EQ(seta(form->DBGrid1, VK_RIGHT), 0);
    EXPECT_EQ(QApplication::focusWidget(), form->DBGrid2);
    EXPECT_EQ(form->DBGrid2->SelectedIndex(), 1);

    // The first data column is hidden: the first cost column stands for it.
    form->DBGrid2->SetSelectedIndex(12);
    EXPECT_EQ(seta(form->DBGrid2, VK_LEFT), VK_LEFT);
    form->DBGrid2->SetSelectedIndex(15);
    // With column 4 hidden, Left at index 15 crosses to the first grid's last column while index
    // 12 stays.
    EXPECT_EQ(seta(form->DBGrid2, VK_LEFT), 0);
    EXPECT_EQ(QApplication::focusWidget(), form->DBGrid1);
    EXPECT_EQ(form->DBGrid1->SelectedIndex(), form->DBGrid1->ColumnCount() - 1);
    // Once column 4 is visible it becomes the crossing point, and 15 stops crossing.
    form->DBGrid2->Columns(4)->SetVisible(true);
    form->DBGrid2->SetSelectedIndex(15);
    EXPECT_EQ(seta(form->DBGrid2, VK_LEFT), VK_LEFT);
    form->DBGrid2->SetSelectedIndex(4);
    EXPECT_EQ(seta(form->DBGrid2, VK_LEFT), 0);

    form->DBGrid2->Columns(25)->SetVisible(true);
    // With the fixed expense column visible, F6 focuses the second grid on it.
    tecla(VK_F1 + 5);
    EXPECT_EQ(QApplication::focusWidget(), form->DBGrid2);
    EXPECT_EQ(form->DBGrid2->SelectedField()->FieldName(), "emppercdespfixa");
}

TEST_F(TelaPrecificacao, PrintsHandThePanelsFiltersToTheReportRunnerAndTheChangePrintIsRemembered)
{
    QTemporaryDir registro;
    // Points the registry at a temporary folder, so the remembered print time stays out of any
    // real store.
    kv::definirPastaRegistro(registro.path());
    CodigoUsuario = 7;
    // The destructor runs even when an ASSERT returns early, removing the hook, clearing the user
    // and deleting the report form tbImprimir creates.
    struct Limpa {
        ~Limpa()
        {
            kv::ExecutaRelatorioJasperHook = nullptr;
            CodigoUsuario = 0;
            delete FormRelLivroPreco;
        }
    } limpa;
    const QString ultima = QStringLiteral("DataHoraUltimaExportacaoPrecificacao");
    const QDateTime primeira(QDate(2024, 4, 2), QTime(9, 15, 30)), segunda(QDate(2024, 4, 3), QTime(8, 0));
    // A fixed clock makes the stored print time predictable.
    form->RelogioEstacao = [&] { return primeira; };

    {
        kv::ModalScript script;
        // With no rows selected the list print refuses with one message.
        script.press("&OK");
        form->bbImprLista->Click();
        ASSERT_EQ(script.shown().size(), 1u);
        EXPECT_TRUE(script.last().text.endsWith("Não há nada a ser exportado"));
    }
    // No report runner in this program yet: said plainly, nothing remembered.
    EXPECT_ANY_THROW(form->bbImprimirAlteracaoPreco->Click());
    EXPECT_FALSE(TRegistroWindows().ExisteValor(ultima));

    QStringList execucoes;
    // Each run is recorded as report, format, flag and parameters joined by '#'.
    kv::ExecutaRelatorioJasperHook = [&](const QString &r, const QString &p, const QString &f, const QString &fl) {
        execucoes << r + '#' + f + '#' + fl + '#' + p;
    };
    // The report gets the panel as it stands, not as it was selected.
    form->bbSel->Click();
    TFrameFormPrecoFiltros &f = *form->FrameFormPrecoFiltros1;
    f.EditForn->SetText("15");
    // A blank typed into a code cannot become a parameter of its own.
    f.EditUFSigla->SetText("S P_USU=1");
    f.DTI_Prod->SetDate(QDate(2024, 3, 1));
    f.DTF_Prod->SetDate(QDate(2024, 3, 31));
    f.DTI_Preco->SetDate(QDate(2024, 2, 1));
    f.DTF_Preco->SetDate(QDate(2024, 2, 29));
    f.checkUltAltPreco->SetChecked(false);
    // Format index 1 prints as PDF and index 2 as XLS, as the expected runs show.
    form->rgFormato->SetItemIndex(1);
    form->bbImprimirAlteracaoPreco->Click();
    EXPECT_EQ(TRegistroWindows().LerData(ultima, ""), primeira);

    form->RelogioEstacao = [&] { return segunda; };
    form->rgFormato->SetItemIndex(2);
    form->bbImprLista->Click();
    // The list print at the second clock time leaves the stored time from the change print
    // unchanged.
    EXPECT_EQ(TRegistroWindows().LerData(ultima, ""), primeira);

    // P_USU comes from the user code 7, P_LPCOD from the selected book, and code filters left
    // untouched go as 0.
    const QString filtros = " P_USU=7 P_DTQD=S P_DTDE=2024-03-01 P_DTATE=2024-03-31 P_FORN=15 P_LPCOD=10 "
                            "P_FAMCOD=0 P_DEPPCOD=0 P_SECPCOD=0 P_CATCOD=0 P_SCATCOD=0 P_MARCASCOD=0 "
                            "P_UF=SP_USU=1 P_EMPCOD=0 P_UDTDE=2024-02-01 P_UDTATE=2024-02-29 P_UDTQD=N";
    // The two runs differ only in format and in P_ALT, S for the change print and N for the list.
    EXPECT_EQ(execucoes, (QStringList{"th_atualizacao_preco_produto#PDF#N#" + filtros + " P_ALT=S",
                                      "th_atualizacao_preco_produto#XLS#N#" + filtros + " P_ALT=N"}));

    // tbImprimir creates the global report form, which the cleanup deletes.
    form->tbImprimir->Click();
    ASSERT_NE(FormRelLivroPreco, nullptr);
    EXPECT_TRUE(FormRelLivroPreco->Caption().startsWith("Impressão de Tabela de Preço"));
}
