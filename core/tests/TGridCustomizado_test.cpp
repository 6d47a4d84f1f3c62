// The selection grid (marks, mark-all, totals of the marked rows, the column
// search, the same-value action) and the painter of the current key's row.
#include "core/TGridCustomizado.h"

#include "core/Sessao.h"
#include "core/TGridPintor.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TDatabase.h"
#include "platform/db/TQuery.h"
#include "platform/ui/DBGrids.h"
#include "platform/ui/Forms.h"
#include "platform/ui/ModalScript.h"
#include "platform/ui/StdCtrls.h"
#include "platform/ui/tests/UiTestSupport.h"
#include "tests/support/QtPrinters.h"

#include "ApoioGrade.h"
#include "tests/support/TestDatabase.h"

#include <QImage>
#include <QInputDialog>

#include <gtest/gtest.h>

using kv::Decimal;

namespace selecao_teste {

// Fixture with three rows ordered by cod (1, 2, 3) whose valor is 10, 20 and 30.5, so marking
// every row totals 60.5; the mark column starts blank in each row.
class Selecao : public ::testing::Test, public kv::test::GradeDeTeste
{
protected:
    Selecao()
    {
        // Each column is cast to a fixed type and size; the mark column is varchar(1), so a mark
        // is one character such as "X" or " ".
        abre("select cast(marca as varchar(1)) as marca, cod, cast(valor as numeric(15,2)) as valor, "
             "cast(nome as varchar(20)) as nome from (values ('', 1, 10, 'ALFA'), ('', 2, 20, 'BETA'), "
             "('', 3, 30.5, 'GAMA')) t(marca, cod, valor, nome) order by cod",
             {"marca", "cod", "valor", "nome"});
        // The search and same-value prompts quote this label, not the field name, as in "Informe
        // (o/a) Nome.".
        q.FieldByName("nome")->SetDisplayLabel("Nome");
        // A fixed size lets the grid lay out and draw its cells, which the painter test grabs as
        // pixels.
        grade->SetBounds(0, 0, 400, 200);
        // A second focusable control; moving focus to it takes focus off the grid in the painter
        // test.
        outro = new TEdit(&form);
        outro->SetBounds(0, 210, 100, 20);
    }
    // A selection list over the rows, totalling the value and counting rows.
    std::unique_ptr<TGridCustomizado> selecao()
    {
        auto g = std::make_unique<TGridCustomizado>(grade);
        // Column 0 becomes the mark column: a title click on it marks all, and a title click on
        // any other column searches that column.
        g->DefinirColunaMarcacao(grade->Columns(0));
        soma = g->AdicionarTotal(q.FieldByName("valor"), 0);
        // Kind 1 counts marked rows rather than summing cod: with rows 1 and 3 marked the total is
        // 2, where a sum would give 4.
        conta = g->AdicionarTotal(q.FieldByName("cod"), 1);
        // The callback keeps the valor total it receives, so tests can check that the notice
        // matches soma->Total.
        g->OnTotais = [this](const TCatalogoCampo &c) { avisado = c.Total(q.FieldByName("valor")); };
        return g;
    }
    QStringList marcas()
    {
        QStringList m;
        // Reads each record by number, so the list has one entry per row in cod order.
        for (int r = 1; r <= q.RecordCount(); ++r)
            m << q.ValueAt(r, q.FieldByName("marca")).toString();
        return m;
    }
    static kv::ModalAnswer responde(const QString &texto)
    {
        // Queues the reply to the next input dialog: the text is filled in and the dialog
        // accepted, as if the user typed it and pressed OK.
        return kv::ModalAnswer::with<QInputDialog>([texto](QInputDialog &d) {
            d.setTextValue(texto);
            d.accept();
        });
    }

    TEdit *outro;
    // Both stay null until selecao() registers the totals.
    TCampoTotal *soma = nullptr, *conta = nullptr;
    Decimal avisado;
};

// Pixels of the painter's background of unselected cells (teal) as drawn now.
int pixelsPintados(TDBGrid *grade)
{
    const QImage img = grade->viewport()->grab().toImage();
    int n = 0;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x) {
            const QColor c = img.pixelColor(x, y);
            // Only the exact teal counts; zero means no cell was painted with the painter's
            // background.
            if (c == QColor(0, 128, 128))
                ++n;
        }
    return n;
}

} // namespace selecao_teste

using namespace selecao_teste;

TEST_F(Selecao, MarkingAllThenUnmarkingOneTotalsTheStillMarkedRows)
{
    auto g = selecao();
    EXPECT_EQ(grade->Columns(0)->Title()->Caption(), "");
    // Starting on record 2 lets the test check that mark-all returns the cursor to where it was.
    q.SetRecNo(2);
    g->MarcarTodos(grade->Columns(0));
    EXPECT_EQ(grade->Columns(0)->Title()->Caption(), "X");
    EXPECT_EQ(marcas(), QStringList({"X", "X", "X"}));
    EXPECT_EQ(soma->Total, Decimal::fromString(u"60.5"));
    EXPECT_EQ(q.RecNo(), 2);  // the position comes back

    // Toggles the current row, record 2: its 20 leaves the sum (60.5 − 20 = 40.5) and the count
    // drops to 2.
    g->AlternarMarca();
    EXPECT_EQ(marcas(), QStringList({"X", "", "X"}));
    EXPECT_EQ(soma->Total, Decimal::fromString(u"40.5"));
    EXPECT_EQ(conta->Total, Decimal(2));
    EXPECT_EQ(avisado, soma->Total);

    // Mark-all on the title showing "X" writes " " and leaves the totals at 0.
    g->MarcarTodos(grade->Columns(0));
    EXPECT_EQ(grade->Columns(0)->Title()->Caption(), " ");
    EXPECT_EQ(marcas(), QStringList({" ", " ", " "}));
    EXPECT_EQ(soma->Total, Decimal(0));
    EXPECT_EQ(conta->Total, Decimal(0));

    // A blank counts as unmarked: the next toggle marks the row.
    g->GridDblClick(grade);
    EXPECT_EQ(soma->Total, Decimal(20));
    g->ZerarTotais();
    EXPECT_EQ(avisado, Decimal(0));
}

TEST_F(Selecao, SpaceTogglesOnlyInTheFirstColumnAndOnlyInSelectionMode)
{
    // No mark column was defined, so neither the space key nor a double-click marks anything.
    TGridCustomizado semSelecao(grade);
    QChar espaco(' ');
    semSelecao.GridKeyPress(grade, espaco);
    semSelecao.GridDblClick(grade);
    EXPECT_EQ(marcas(), QStringList({"", "", ""}));
    // The grid's handlers are cleared before the next wrapper is built over the same grid.
    grade->OnKeyPress = {};
    grade->OnDblClick = {};
    grade->OnTitleClick = {};

    auto g = selecao();
    // Column 1 is cod, not the mark column: the space neither marks nor is consumed.
    grade->SetSelectedIndex(1);
    espaco = QChar(' ');
    g->GridKeyPress(grade, espaco);
    EXPECT_EQ(marcas(), QStringList({"", "", ""}));
    EXPECT_EQ(espaco, QChar(' '));

    grade->SetSelectedIndex(0);
    // On column 0 the space marks the current row, record 1, adding its 10.
    g->GridKeyPress(grade, espaco);
    EXPECT_EQ(marcas(), QStringList({"X", "", ""}));
    EXPECT_EQ(soma->Total, Decimal(10));

    // A read-only mark field toggles nothing.
    q.FieldByName("marca")->SetReadOnly(true);
    espaco = QChar(' ');
    g->GridKeyPress(grade, espaco);
    g->MarcarTodos(grade->Columns(0));
    EXPECT_EQ(marcas(), QStringList({"X", "", ""}));
}

TEST_F(Selecao, ColumnSearchFindsAPrefixIgnoringCaseButNotTheMiddle)
{
    auto g = selecao();
    kv::ModalScript script;
    script.answer(responde("be"));
    // The prefix "be" matches BETA regardless of case, moving the cursor to cod 2.
    g->MarcarTodos(grade->Columns(3));  // a title click off the mark column searches
    EXPECT_EQ(script.shown()[0].text, "Informe (o/a) Nome.");
    EXPECT_EQ(script.shown()[0].caption, "Busca");
    EXPECT_EQ(q.FieldByName("cod")->AsInteger(), 2);

    // "AM" occurs inside GAMA but starts no name, so the search fails; result(1) answers the
    // not-found message.
    script.answer(responde("AM")).result(1);
    LocalizaNaColuna(grade->Columns(3));
    // Three dialogs: the first prompt, the second prompt and the not-found message.
    ASSERT_EQ(script.shown().size(), 3u);
    EXPECT_EQ(script.last().flags, 8);
    EXPECT_EQ(script.last().text.section('\n', 1), "Registro não encontrado.");
    EXPECT_EQ(q.FieldByName("cod")->AsInteger(), 2);
    EXPECT_EQ(marcas(), QStringList({"", "", ""}));
}

TEST_F(Selecao, SameValueGoesIntoEveryRowOfTheSelectedColumn)
{
    auto g = selecao();
    q.SetRecNo(3);
    grade->SetSelectedIndex(3);
    kv::ModalScript script;
    script.answer(responde("IGUAL"));
    AtribuirMesmoValor(g.get());
    EXPECT_EQ(script.last().text, "Atribuir para Nome o Valor: ");
    for (int r = 1; r <= 3; ++r)
        EXPECT_EQ(q.ValueAt(r, q.FieldByName("nome")).toString(), "IGUAL");
    EXPECT_EQ(q.RecNo(), 3);

    // A read-only column is left alone, without asking.
    grade->Columns(3)->SetReadOnly(true);
    AtribuirMesmoValor(g.get());
    // Still only the earlier dialog: a read-only column gets no prompt.
    EXPECT_EQ(script.shown().size(), 1u);
}

TEST_F(Selecao, PainterPaintsTheCurrentKeysRowOnlyWithFocusAfterAScroll)
{
    int desenhosAnteriores = 0, rolagensAnteriores = 0;
    // Handlers already on the grid and the dataset are counted to show the painter keeps calling
    // them.
    grade->OnDrawColumnCell = [&](TObject *, const QRect &, int, TColumn *, TGridDrawState) { ++desenhosAnteriores; };
    q.AfterScroll = [&](TDataSet *) { ++rolagensAnteriores; };
    TGridPintor pintor(grade, &q);
    pintor.SetCampo(q.FieldByName("cod"));
    // The painter paints only while the grid has focus, so the form is shown active and the grid
    // focused first.
    kv::test::showActive(&form);
    grade->SetFocus();
    QCoreApplication::processEvents();
    ASSERT_TRUE(grade->Focused());

    // Before any scroll no key is remembered (-1) and nothing is teal, yet the earlier draw
    // handler still ran.
    EXPECT_EQ(pintor.ChaveLembrada(), -1);
    EXPECT_EQ(pixelsPintados(grade), 0);
    EXPECT_GT(desenhosAnteriores, 0);

    // Scrolling to record 2 remembers its cod, 2, runs the earlier AfterScroll, and paints that
    // row teal.
    q.SetRecNo(2);
    EXPECT_EQ(pintor.ChaveLembrada(), 2);
    EXPECT_GE(rolagensAnteriores, 1);
    EXPECT_GT(pixelsPintados(grade), 0);

    outro->SetFocus();
    QCoreApplication::processEvents();
    ASSERT_FALSE(grade->Focused());
    EXPECT_EQ(pixelsPintados(grade), 0);
}
