/*
 * Exercises the shared grid and form helpers against a live test database and real widgets. The
 * Parcelas fixture opens a cached-update query over a throwaway table, and each test drives one
 * helper through that query's data source. Because the query orders rows by amount rather than due
 * date, a reload that sorts by due date has something to reorder. Other tests cover the
 * remembered-text store keyed by the global CodigoLembrado, the panel list, focus re-entry,
 * balloon hints and closing the wait form. The cell painter is checked by scanning a grabbed image
 * of the grid for dark pixels.
 */
#include "core/RotinasCompartilhadas.h"

#include "core/RotinasForm.h"
#include "core/Sessao.h"
#include "core/TFormAguarde.h"
#include "core/TFormBase.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TDatabase.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "platform/ui/BalloonHint.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/DBCtrls.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/StdCtrls.h"
#include "platform/ui/tests/UiTestSupport.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/TestDatabase.h"

#include <QCoreApplication>
#include <QImage>
#include <QPointer>

#include <gtest/gtest.h>

namespace {

// An instalment grid's dataset: number and due date, cached.
struct Parcelas : ::testing::Test {
    kv::test::TestDatabase tdb;
    TDatabase db;
    TQuery q;
    // The helpers take a data source rather than the query itself, so every test passes ds and
    // reads results back through q.
    TDataSource ds{&q};

    Parcelas()
    {
        // The table is created afresh for each fixture instance, holding a number, a due date and
        // an amount per instalment.
        tdb.exec("create table parc_teste (cprpgcod integer, cprpgdvenc date, valor numeric(12,2))");
        db.SetConnectionString(tdb.conninfo());
        db.Open();
        q.SetDatabase(&db);
        // Ordering by amount means rows arrive out of due-date order, which is what the reload
        // test needs.
        q.SQL.SetText("select cprpgcod, cprpgdvenc, valor from parc_teste order by valor");
        // Cached updates keep posted changes inside the query, which is how a test can ask
        // UpdatesPending whether a helper wrote anything.
        q.SetCachedUpdates(true);
        q.SetTableName("parc_teste");
        q.SetKeyFieldNames("cprpgcod");
    }
    // (number, due date, amount) of every row, in dataset order.
    std::vector<std::tuple<int, QDate, QString>> linhas()
    {
        std::vector<std::tuple<int, QDate, QString>> r;
        // Walks from First to Eof, so the cursor is left past the last row afterwards.
        for (q.First(); !q.Eof(); q.Next())
            r.emplace_back(q.FieldByName("cprpgcod")->AsInteger(), q.FieldByName("cprpgdvenc")->AsDate(),
                           q.FieldByName("valor")->AsString());
        return r;
    }
};

// Loaded by amount, the codes are 1, 2, 3, 7. Sorting by due date puts amount 2 first, then
// amounts 1 and 3, which share a date and keep their relative order, then amount 4. Renumbering
// gives 1 to 4, so code 7 becomes 4. The return value is the row count.
TEST_F(Parcelas, RecarregaListaSortsByDueDateAndRenumbers)
{
    tdb.exec("insert into parc_teste values (1, '2025-05-10', 1), (2, '2025-04-10', 2), "
             "(3, '2025-05-10', 3), (7, '2025-06-10', 4)");
    q.Open();
    bool recarregandoNoPost = false;
    // Captures the global flag at each post, showing that RecarregaLista posts while
    // kv::RecarregandoLista is raised and lowers it once finished.
    q.AfterPost = [&](TDataSet *) { recarregandoNoPost = kv::RecarregandoLista; };

    EXPECT_EQ(RecarregaLista(&ds, "cprpgcod", "cprpgdvenc"), 4);
    // Equal dates keep their order.
    const std::vector<std::tuple<int, QDate, QString>> esperado{
        {1, QDate(2025, 4, 10), "2"}, {2, QDate(2025, 5, 10), "1"}, {3, QDate(2025, 5, 10), "3"}, {4, QDate(2025, 6, 10), "4"}};
    EXPECT_EQ(linhas(), esperado);
    EXPECT_TRUE(recarregandoNoPost);
    EXPECT_FALSE(kv::RecarregandoLista);
    // Controls disabled for the reload are enabled again before it returns.
    EXPECT_FALSE(q.ControlsDisabled());
}

TEST_F(Parcelas, RecarregaListaLeavesAnOrderedListAlone)
{
    tdb.exec("insert into parc_teste values (1, '2025-04-10', 1), (2, '2025-05-10', 2)");
    q.Open();
    // Rows already in due-date order with codes 1 and 2 are counted but not rewritten, so no
    // update is left pending.
    EXPECT_EQ(RecarregaLista(&ds, "cprpgcod", "cprpgdvenc"), 2);
    EXPECT_FALSE(q.UpdatesPending());

    q.Close();
    // A closed dataset yields 0 instead of a count.
    EXPECT_EQ(RecarregaLista(&ds, "cprpgcod", "cprpgdvenc"), 0);
}

TEST_F(Parcelas, ApagaRegistrosDeletesEveryRowAndEnablesTheControlsAgain)
{
    tdb.exec("insert into parc_teste values (1, '2025-04-10', 1), (2, '2025-05-10', 2)");
    q.Open();
    // Starting from the last row, the whole dataset is still emptied.
    q.Last();
    ApagaRegistros(&ds);
    EXPECT_TRUE(q.IsEmpty());
    EXPECT_FALSE(q.ControlsDisabled());

    // Controls disabled by the caller stay disabled.
    q.Append();
    q.FieldByName("cprpgcod")->SetAsInteger(9);
    q.Post();
    // A disable made by the caller must survive, so ApagaRegistros does not force the controls
    // back on.
    q.DisableControls();
    ApagaRegistros(&ds);
    EXPECT_TRUE(q.IsEmpty());
    EXPECT_TRUE(q.ControlsDisabled());
    // Balances the caller's disable before the fixture is torn down.
    q.EnableControls();
}

TEST_F(Parcelas, FieldLabelsAndWidths)
{
    q.Open();
    q.FieldByName("valor")->SetDisplayLabel("Valor da parcela");
    q.FieldByName("valor")->SetDisplayWidth(12);
    // An existing field gives its display label. A missing field, or a null source, falls back to
    // the name with underscores turned into spaces and the first letter capitalised, as
    // "valor_total" becomes "Valor total".
    EXPECT_EQ(RotuloCampo(&ds, "valor"), "Valor da parcela");
    EXPECT_EQ(RotuloCampo(&ds, "valor_total"), "Valor total");
    EXPECT_EQ(RotuloCampo(nullptr, "data_base_calculo"), "Data base calculo");
    // The display width is returned only for an existing field; a missing field or a null source
    // gives 0.
    EXPECT_EQ(LarguraCampo(&ds, "valor"), 12);
    EXPECT_EQ(LarguraCampo(&ds, "valor_total"), 0);
    EXPECT_EQ(LarguraCampo(nullptr, "valor"), 0);
}

TEST_F(Parcelas, StatusBarAndCodePanelFollowTheDataset)
{
    tdb.exec("insert into parc_teste values (42, '2025-04-10', 1)");
    TFormBase form;
    auto *painel = new TPanel(&form);
    // MostraCodigo finds the panel by this name among the form's children.
    painel->SetName("PanelCodigo");
    form.StatusBar1->Panels(0)->SetText("Mensagem");

    q.Open();
    // Browsing writes the state word into panel 1 and leaves panel 0's message. Editing and
    // inserting also clear panel 0.
    MostraEstado(&ds, &form);
    EXPECT_EQ(form.StatusBar1->Panels(1)->Text(), "Consultando");
    EXPECT_EQ(form.StatusBar1->Panels(0)->Text(), "Mensagem");
    q.Edit();
    MostraEstado(&ds, &form);
    EXPECT_EQ(form.StatusBar1->Panels(1)->Text(), "Alterando");
    EXPECT_EQ(form.StatusBar1->Panels(0)->Text(), "");
    q.Cancel();
    q.Insert();
    MostraEstado(&ds, &form);
    EXPECT_EQ(form.StatusBar1->Panels(1)->Text(), "Incluindo");
    q.Cancel();
    q.Close();
    // With the dataset closed, panel 1 keeps the last state word shown.
    MostraEstado(&ds, &form);
    EXPECT_EQ(form.StatusBar1->Panels(1)->Text(), "Incluindo");

    q.Open();
    MostraCodigo(&form, &q);
    EXPECT_EQ(painel->Caption(), " Código => 42");
    // The code shown follows the field's display format, so 42 becomes 000042 under "000000".
    q.FieldByName("cprpgcod")->SetDisplayFormat("000000");
    MostraCodigo(&form, &q);
    EXPECT_EQ(painel->Caption(), " Código => 000042");
}

TEST(GuardaTextos, SavesRestoresAndForgetsOnlyWithARememberedCode)
{
    QWidget pai;
    auto *a = new TEdit(&pai);
    auto *b = new TEdit(&pai);
    const QList<QLineEdit *> controles{a, b};
    a->SetText("CLIENTE");
    b->SetText("CIDADE");

    // Modes as exercised here: "r" records the texts, "p" puts them back and forgets them, "l"
    // forgets them. Restoring happens only while CodigoLembrado is non-empty.
    CodigoLembrado = QStringLiteral("15");
    GuardaTextos(controles, "r");
    a->Clear();
    b->Clear();
    GuardaTextos(controles, "p");
    EXPECT_EQ(a->Text(), "CLIENTE");
    EXPECT_EQ(b->Text(), "CIDADE");
    // Put back once: the texts are forgotten.
    a->Clear();
    GuardaTextos(controles, "p");
    EXPECT_EQ(a->Text(), "");

    GuardaTextos(controles, "r");
    // Forgetting with "l" leaves nothing for "p" to restore, so b stays empty.
    GuardaTextos(controles, "l");
    GuardaTextos(controles, "p");
    EXPECT_EQ(b->Text(), "");

    // Without a remembered code "p" forgets and leaves the controls alone.
    b->SetText("CIDADE");
    GuardaTextos(controles, "r");
    CodigoLembrado.clear();
    b->SetText("OUTRA");
    // Without a code, "p" leaves "OUTRA" in place but still drops what "r" recorded, as the next
    // restore with the code back proves.
    GuardaTextos(controles, "p");
    EXPECT_EQ(b->Text(), "OUTRA");
    CodigoLembrado = QStringLiteral("15");
    b->Clear();
    GuardaTextos(controles, "p");
    EXPECT_EQ(b->Text(), "");
    // Clears the global so later tests start without a remembered code.
    CodigoLembrado.clear();
}

// New panels go to the head of the list, and a panel whose name matches a node replaces that
// node's panel in place. Trace: vendas gives [V]; compras gives [C, V]; vendasDeNovo shares V's
// name, so the list stays two long as [C, vendasDeNovo]. ProcuraPainel also matches by name, so
// the old vendas finds the second node and an unknown name gives nullptr.
TEST(PaineisResumo, ASameNamedPanelReplacesItsNodeNewOnesGoToTheHead)
{
    QWidget pai;
    auto painel = [&](const char *nome) {
        auto *p = new TPanel(&pai);
        p->SetName(nome);
        return p;
    };
    TPanel *vendas = painel("PanelVendas");
    TPanel *compras = painel("PanelCompras");
    TPanel *vendasDeNovo = painel("PanelVendas");
    std::unique_ptr<TipoPainel> cabeca;

    RegistraPainel(cabeca, vendas);
    RegistraPainel(cabeca, compras);
    RegistraPainel(cabeca, vendasDeNovo);
    ASSERT_TRUE(cabeca);
    EXPECT_EQ(cabeca->painel, compras);
    ASSERT_TRUE(cabeca->proximo);
    EXPECT_EQ(cabeca->proximo->painel, vendasDeNovo);
    EXPECT_FALSE(cabeca->proximo->proximo);
    EXPECT_EQ(ProcuraPainel(cabeca, vendas), cabeca->proximo.get());
    EXPECT_EQ(ProcuraPainel(cabeca, painel("PanelEstoque")), nullptr);
}

TEST(ReforcaFoco, TheActiveControlIsLeftAndEnteredAgain)
{
    TFormBase form;
    auto *edit = new TEdit(&form);
    auto *outro = new TEdit(&form);
    outro->move(0, 30);
    QStringList eventos;
    edit->OnEnter = [&](TObject *) { eventos << "enter"; };
    edit->OnExit = [&](TObject *) { eventos << "exit"; };
    // The form must be shown and active for SetFocus to take effect.
    kv::test::showActive(&form);
    edit->SetFocus();
    // Drops the events caused by the initial focusing, so only ReforcaFoco's exit and enter
    // remain.
    eventos.clear();

    ReforcaFoco(&form);
    EXPECT_EQ(eventos, (QStringList{"exit", "enter"}));
    EXPECT_TRUE(edit->hasFocus());
}

TEST(CriaDicaBalao, GivesTheControlOneBalloonWithTitleAndText)
{
    TEdit edit;
    CriaDicaBalao(&edit, 1, "Código", "Primeiro");
    // A second call with the same id replaces the hint's title and text instead of adding another
    // balloon.
    CriaDicaBalao(&edit, 1, "Código", "Informe o código do cliente");
    ASSERT_NE(kv::BalloonHint::of(&edit), nullptr);
    EXPECT_EQ(edit.findChildren<kv::BalloonHint *>().size(), 1);
    EXPECT_EQ(kv::BalloonHint::of(&edit)->title(), "Código");
    EXPECT_EQ(kv::BalloonHint::of(&edit)->body(), "Informe o código do cliente");
}

TEST(FechaAguarde, ClosesAndReleasesTheWaitForm)
{
    // With no wait form open, the call does nothing.
    FechaAguarde();  // none open: nothing happens
    QPointer<TFormAguarde> aguarde = new TFormAguarde;
    aguarde->Show();
    FechaAguarde();
    EXPECT_FALSE(aguarde->isVisible());
    // Besides hiding the form, FechaAguarde sets its Tag to 1 and schedules it for deletion. The
    // QPointer goes null only once the deferred-delete events are delivered.
    EXPECT_EQ(aguarde->Tag(), 1);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(aguarde.isNull());
}

// Where the first and last dark pixels of a row of cells are.
std::pair<int, int> tinta(const QImage &img, const QRect &r)
{
    // Both bounds stay -1 when the rectangle holds no pixel darker than gray 100. Each column is
    // scanned top to bottom and abandoned at its first dark pixel, so primeiro ends as the
    // leftmost inked column and ultimo as the rightmost.
    int primeiro = -1, ultimo = -1;
    for (int x = r.left(); x <= r.right(); ++x)
        for (int y = r.top(); y <= r.bottom(); ++y)
            if (qGray(img.pixel(x, y)) < 100) {
                if (primeiro < 0)
                    primeiro = x;
                ultimo = x;
                break;
            }
    return {primeiro, ultimo};
}

TEST_F(Parcelas, DesenhaCelulaAlignsNumbersRightAndTextLeft)
{
    // The extra text column lets the same grid hold a numeric column and a text one.
    tdb.exec("alter table parc_teste add obs varchar(20)");
    tdb.exec("insert into parc_teste values (1, '2025-04-10', 1234.5, 'ABC')");
    q.SQL.SetText("select cprpgcod, obs from parc_teste");
    q.Open();
    TFormBase form;
    auto *grade = new TDBGrid(&form);
    grade->SetDataSource(&ds);
    grade->setGeometry(0, 0, 400, 120);
    grade->AddColumn("cprpgcod")->SetWidth(150);
    // The same numeric field shown twice, the second copy bold, so the two right margins can be
    // compared.
    TColumn *negrito = grade->AddColumn("cprpgcod");
    negrito->SetWidth(150);
    negrito->Font()->SetStyle(fsBold);
    grade->AddColumn("obs")->SetWidth(90);
    std::vector<QRect> celulas(3);
    // Records each column's rectangle by index and paints on a white brush, so the grabbed image
    // has dark ink to find.
    grade->OnDrawColumnCell = [&](TObject *, const QRect &rect, int, TColumn *coluna, TGridDrawState estado) {
        celulas[size_t(coluna->Index())] = rect;
        grade->Canvas()->Brush()->SetColor(clWhite);
        DesenhaCelula(grade, clBlack, rect, &form, estado, coluna);
    };
    auto *foco = new TEdit(&form);
    foco->setGeometry(0, 130, 100, 20);
    kv::test::showActive(&form);
    // Moves focus off the grid before the viewport is grabbed.
    foco->SetFocus();
    const QImage img = grade->viewport()->grab().toImage();

    const auto [i0, f0] = tinta(img, celulas[0]);
    const auto [i1, f1] = tinta(img, celulas[1]);
    const auto [i2, f2] = tinta(img, celulas[2]);
    // Right edge as x plus width, one past the cell's last pixel column.
    const int fim0 = celulas[0].x() + celulas[0].width();
    const int fim1 = celulas[1].x() + celulas[1].width();
    // Right alignment: the ink of the code starts more than 100 px into the 150 px cell and ends 2
    // to 6 px short of the edge.
    EXPECT_GT(i0, celulas[0].x() + 100);
    EXPECT_GE(fim0 - f0, 2);
    EXPECT_LE(fim0 - f0, 6);
    // A bold column keeps a wider margin.
    EXPECT_GE(fim1 - f1, 8 - 4);
    EXPECT_GT(fim1 - f1, fim0 - f0);
    // Left alignment: the text starts 2 to 5 px from the cell's left edge.
    EXPECT_GE(i2 - celulas[2].x(), 2);
    EXPECT_LE(i2 - celulas[2].x(), 5);
    EXPECT_GT(i1, celulas[1].x());
    EXPECT_LT(f2, celulas[2].x() + celulas[2].width());
}

} // namespace
