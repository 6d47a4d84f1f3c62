/*
 * Exercises the behaviour TFormBase and its free routines give a screen, using TFormTeste, which
 * is wired as real screens are. Typing turns letters into unaccented capitals, Enter moves on
 * except in a few exact classes, and Ctrl with the arrows cycles tabs. Esc and closing ask before
 * losing changes, the focused field is highlighted, F1 reaches help and IniciaForm prepares the
 * screen. The fixture opens row 1 of teste_form on a cached-updates query, shows the form and
 * focuses EditNome. Modal answers are queued with ModalScript, and freed screens are detected
 * through a QPointer once deferred deletes run.
 */
#include "core/TFormBase.h"

#include "core/ListaForms.h"
#include "core/RotinasForm.h"
#include "core/Sessao.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TDatabase.h"
#include "platform/db/TQuery.h"
#include "platform/ui/BalloonHint.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/DBCtrls.h"
#include "platform/ui/DBGrids.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/ModalScript.h"
#include "platform/ui/StdCtrls.h"
#include "platform/ui/tests/UiTestSupport.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/TestDatabase.h"

#include <QPointer>

#include <gtest/gtest.h>

using kv::test::key;
using kv::test::showActive;
using kv::test::type;

// A screen as the later screens are written: key preview on, the form-level
// keys and the close question wired, a record of a small table behind it.
class TFormTeste : public TFormBase
{
public:
    explicit TFormTeste(TDatabase *db)
    {
        SetName(QStringLiteral("FormTeste"));
        SetCaption(QStringLiteral("Teste"));
        SetKeyPreview(true);
        resize(500, 400);

        QTeste.SetDatabase(db);
        QTeste.SQL.SetText(QStringLiteral("select id, nome from teste_form where id = :0 order by id"));
        // Cached updates keep edits in the query until the save applies and commits them.
        QTeste.SetCachedUpdates(true);
        QTeste.SetTableName(QStringLiteral("teste_form"));
        QTeste.SetKeyFieldNames(QStringLiteral("id"));
        DsTeste.SetDataSet(&QTeste);

        auto *barra = new TToolBar(this);
        barra->SetAlign(alTop);
        auto *topo = new TPanel(this);
        topo->SetHeight(30);
        topo->SetAlign(alTop);
        EditCodigo = new TEdit(topo);
        EditCodigo->SetName(QStringLiteral("EditCodigo"));
        EditCodigo->SetBounds(4, 4, 100, 22);
        tbGravar = new TToolButton(barra, QStringLiteral("tbGravar"), QStringLiteral("&Gravar"));
        // The save posts, applies and commits, in that order. With falhaAoGravar set it throws
        // before posting, so the record stays in edit.
        tbGravar->OnClick = [this](TObject *) {
            if (falhaAoGravar)
                throw Exception(QStringLiteral("Informe o nome"));
            QTeste.Post();
            QTeste.ApplyUpdates();
            QTeste.CommitUpdates();
        };
        PageControl1 = new TPageControl(this);
        PageControl1->SetAlign(alClient);
        auto *aba1 = new TTabSheet(PageControl1, QStringLiteral("Dados"));
        new TTabSheet(PageControl1, QStringLiteral("Outros"));
        new TTabSheet(PageControl1, QStringLiteral("Mais"));
        EditNome = new TDBEdit(aba1);
        EditNome->SetName(QStringLiteral("EditNome"));
        EditNome->SetDataSource(&DsTeste);
        EditNome->SetDataField(QStringLiteral("nome"));
        EditNome->SetBounds(10, 10, 200, 22);
        EditBusca = new TEdit(aba1);
        EditBusca->SetName(QStringLiteral("EditBusca"));
        EditBusca->SetBounds(10, 40, 200, 22);
        Memo1 = new TMemo(aba1);
        Memo1->SetName(QStringLiteral("Memo1"));
        Memo1->SetBounds(10, 70, 200, 60);
        EditFim = new TEdit(aba1);
        EditFim->SetName(QStringLiteral("EditFim"));
        EditFim->SetBounds(10, 140, 200, 22);
        // Each of the four fields gets the shared enter and leave routines, which set and undo the
        // highlight.
        for (TWinControl *c : std::initializer_list<TWinControl *>{EditNome, EditBusca, Memo1, EditFim}) {
            c->OnEnter = [](TObject *s) { EntraCampo(s); };
            c->OnExit = [](TObject *s) { SaiCampo(s); };
        }

        // Key preview lets keys reach this handler first. TeclaForm gets the dataset, the page
        // control and the form it may close.
        OnKeyDown = [this](TObject *, quint16 &k, TShiftState) { TeclaForm(&DsTeste, k, PageControl1, this); };
        // On release, SoltaControle is told the key; once Ctrl is let go, the arrows no longer
        // change tabs.
        OnKeyUp = [](TObject *, quint16 &k, TShiftState) { SoltaControle(k); };
        // FechaForm asks about pending changes and throws to refuse the close; otherwise caFree
        // frees the form afterwards.
        OnClose = [this](TObject *, TCloseAction &action) {
            FechaForm(this, &QTeste);
            action = caFree;
        };
    }

    TQuery QTeste;
    TDataSource DsTeste;
    TToolButton *tbGravar;
    TEdit *EditCodigo;
    TPageControl *PageControl1;
    TDBEdit *EditNome;
    TEdit *EditBusca;
    TMemo *Memo1;
    TEdit *EditFim;
    bool falhaAoGravar = false;
};

struct TelaTeste : ::testing::Test {
    kv::test::TestDatabase tdb;
    TDatabase db;
    TFormTeste *form = nullptr;
    // viva turns null once the form frees itself, while form keeps the raw pointer.
    QPointer<TFormTeste> viva;

    TelaTeste()
    {
        db.SetConnectionString(tdb.conninfo());
        db.Open();
        vuzov = &db;
        tdb.exec("create table teste_form (id integer primary key, nome varchar(40))");
        tdb.exec("insert into teste_form values (1, 'PRIMEIRO'), (2, 'SEGUNDO')");
        form = new TFormTeste(&db);
        viva = form;
        form->QTeste.Params[0].SetAsInteger(1);
        form->QTeste.Open();
        showActive(form);
        form->EditNome->SetFocus();
        // Lets the show and focus settle before any key is sent.
        QCoreApplication::processEvents();
    }
    ~TelaTeste() override
    {
        // Resets the global Ctrl flag, frees the form only if it still exists and empties the
        // open-screens list.
        kv::ControlePressionado = false;
        delete viva.data();
        LiberaListaForms();
        vuzov = nullptr;
    }

    // Runs deferred deletes so that a form freed by caFree is really gone.
    void fimDoEvento() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }
};

TEST_F(TelaTeste, TypedLettersArriveAsCapitalsWithoutAccents)
{
    form->EditBusca->SetFocus();
    // Accents are stripped, letters are turned to capitals and the apostrophe and caret are
    // dropped: "ação'^" becomes "ACAO".
    type(QStringLiteral("ação'^"));
    EXPECT_EQ(form->EditBusca->Text(), "ACAO");

    // The same in the field bound to the record, which goes into edit.
    form->EditNome->SetFocus();
    form->EditNome->selectAll();
    type(QStringLiteral("é ç"));
    EXPECT_EQ(form->EditNome->Text(), "E C");
    // Typing into the bound field put its query into edit.
    EXPECT_EQ(form->QTeste.State(), dsEdit);
}

TEST_F(TelaTeste, EnterMovesOnFromAnEditButStaysInAMemo)
{
    form->EditBusca->SetFocus();
    // Return in a plain edit moves on to the next control, Memo1.
    key(Qt::Key_Return);
    EXPECT_TRUE(form->Memo1->hasFocus());

    type(QStringLiteral("um"));
    key(Qt::Key_Return);
    type(QStringLiteral("dois"));
    EXPECT_TRUE(form->Memo1->hasFocus());
    // Inside the memo, Return keeps the focus and starts a new line.
    EXPECT_EQ(form->Memo1->Text(), "UM\nDOIS");
}

TEST_F(TelaTeste, EnterStaysOnlyInTheExactClassesMemoDbMemoAndDbGrid)
{
    // A grid of a class derived from TDBGrid is left like any other control.
    class TGradeDerivada : public TDBGrid
    {
    public:
        using TDBGrid::TDBGrid;
    };
    auto *aba = form->PageControl1->Pages(0);
    auto *memo = new TDBMemo(aba);
    auto *grade = new TDBGrid(aba);
    auto *derivada = new TGradeDerivada(aba);
    auto *depois = new TEdit(aba);
    int y = 180;
    for (QWidget *w : std::initializer_list<QWidget *>{memo, grade, derivada, depois}) {
        w->setGeometry(10, y, 200, 30);
        w->show();
        y += 35;
    }
    kv::setTabOrder({memo, grade, derivada, depois});

    for (QWidget *w : std::initializer_list<QWidget *>{memo, grade}) {
        w->setFocus();
        key(Qt::Key_Return);
        // The memo and the plain grid keep the focus on Return.
        EXPECT_EQ(QApplication::focusWidget(), w) << w->metaObject()->className();
    }
    derivada->setFocus();
    key(Qt::Key_Return);
    // The derived grid passes the focus on to the next control.
    EXPECT_EQ(QApplication::focusWidget(), depois);
}

TEST_F(TelaTeste, CtrlArrowsCycleTheTabsOnlyWhileCtrlIsHeld)
{
    TPageControl *pc = form->PageControl1;
    pc->SetActivePageIndex(2);
    form->EditCodigo->SetFocus();

    key(Qt::Key_Right);
    // Without Ctrl held, the arrow leaves the tab alone.
    EXPECT_EQ(pc->ActivePageIndex(), 2);

    QKeyEvent ctrlDown(QEvent::KeyPress, Qt::Key_Control, Qt::ControlModifier);
    QCoreApplication::sendEvent(QApplication::focusWidget(), &ctrlDown);
    QKeyEvent right(QEvent::KeyPress, Qt::Key_Right, Qt::ControlModifier);
    QCoreApplication::sendEvent(QApplication::focusWidget(), &right);
    // From the last tab, Ctrl+Right wraps to the first, and Ctrl+Left from the first wraps back to
    // the last.
    EXPECT_EQ(pc->ActivePageIndex(), 0);
    QKeyEvent left(QEvent::KeyPress, Qt::Key_Left, Qt::ControlModifier);
    QCoreApplication::sendEvent(QApplication::focusWidget(), &left);
    EXPECT_EQ(pc->ActivePageIndex(), 2);

    QKeyEvent ctrlUp(QEvent::KeyRelease, Qt::Key_Control, Qt::NoModifier);
    QCoreApplication::sendEvent(QApplication::focusWidget(), &ctrlUp);
    key(Qt::Key_Left);
    // After Ctrl is released, the plain arrow again changes nothing.
    EXPECT_EQ(pc->ActivePageIndex(), 2);
}

TEST_F(TelaTeste, EscWhileEditingAsksAndHonoursTheAnswer)
{
    int redraws = 0;
    // Counts AfterScroll calls to see whether the screen was redrawn.
    form->QTeste.AfterScroll = [&](TDataSet *) { ++redraws; };
    form->QTeste.Edit();
    form->QTeste.FieldByName("nome")->SetAsString("ALTERADO");

    {
        kv::ModalScript script;
        script.press("&Não");
        key(Qt::Key_Escape);
        EXPECT_EQ(script.last().text.section('\n', 1), "Deseja realmente desistir da operação?");
        EXPECT_EQ(script.last().flags, 16);
    }
    // "&Não" leaves the edit and the typed value in place.
    EXPECT_EQ(form->QTeste.State(), dsEdit);
    EXPECT_EQ(form->QTeste.FieldByName("nome")->AsString(), "ALTERADO");

    {
        kv::ModalScript script;
        script.press("&Sim");
        key(Qt::Key_Escape);
    }
    EXPECT_EQ(form->QTeste.State(), dsBrowse);
    EXPECT_EQ(form->QTeste.FieldByName("nome")->AsString(), "PRIMEIRO");
    EXPECT_EQ(form->EditNome->Text(), "PRIMEIRO");
    // "&Sim" cancels: the value goes back to PRIMEIRO in both the field and the edit, the screen
    // is redrawn once and it stays open.
    EXPECT_EQ(redraws, 1);
    EXPECT_TRUE(form->isVisible());

    // A discarded new record needs no redraw of the screen.
    form->QTeste.Insert();
    redraws = 0;
    {
        kv::ModalScript script;
        script.press("&Sim");
        key(Qt::Key_Escape);
    }
    EXPECT_EQ(form->QTeste.State(), dsBrowse);
    EXPECT_EQ(form->QTeste.RecordCount(), 1);
    // Discarding an insert returns to the single row without an AfterScroll.
    EXPECT_EQ(redraws, 0);
}

TEST_F(TelaTeste, EscWithNothingPendingClosesTheScreenAndFreesIt)
{
    RegistraFormAberto(form);

    // With nothing pending, Esc closes at once and asks no question.
    key(Qt::Key_Escape);
    fimDoEvento();

    EXPECT_TRUE(viva.isNull());
    ASSERT_NE(PrimeiroTipoForm(), nullptr);
    // The screen's entry in the open-screens list is cleared on close.
    EXPECT_FALSE(PrimeiroTipoForm()->open);
}

TEST_F(TelaTeste, ClosingWithPendingChangesAsksWhetherToSave)
{
    RegistraFormAberto(form);
    form->QTeste.Edit();
    form->QTeste.FieldByName("nome")->SetAsString("NOVO NOME");

    // Cancel: the close is refused and the record stays as it was.
    {
        kv::ModalScript script;
        script.press("&Cancelar");
        // "&Cancelar" makes Close throw EAbort; the screen and its edit stay, and it remains
        // marked open.
        EXPECT_THROW(form->Close(), EAbort);
        EXPECT_EQ(script.last().text.section('\n', 1), "Deseja salvar alterações antes de sair?");
        EXPECT_EQ(script.last().flags, 2);
    }
    EXPECT_TRUE(form->isVisible());
    EXPECT_EQ(form->QTeste.State(), dsEdit);
    EXPECT_TRUE(PrimeiroTipoForm()->open);

    // Yes runs the screen's save; its refusal stops the close too.
    form->falhaAoGravar = true;
    {
        kv::ModalScript script;
        script.press("&Sim");
        // The save's exception passes out of Close, and the close stops.
        EXPECT_THROW(form->Close(), Exception);
    }
    EXPECT_TRUE(form->isVisible());
    EXPECT_EQ(form->QTeste.State(), dsEdit);

    form->falhaAoGravar = false;
    {
        kv::ModalScript script;
        script.press("&Sim");
        form->Close();
    }
    fimDoEvento();
    EXPECT_TRUE(viva.isNull());
    EXPECT_FALSE(PrimeiroTipoForm()->open);
    // Once the save succeeds, the new name is in the table and the screen is freed and marked
    // closed.
    EXPECT_EQ(tdb.scalar("select nome from teste_form where id = 1"), "NOVO NOME");
}

TEST_F(TelaTeste, ClosingAndAnsweringNoDiscardsTheChanges)
{
    form->QTeste.Edit();
    form->QTeste.FieldByName("nome")->SetAsString("DESCARTADO");
    {
        kv::ModalScript script;
        script.press("&Não");
        // "&Não" closes, and the cached change is thrown away.
        form->Close();
    }
    fimDoEvento();
    EXPECT_TRUE(viva.isNull());
    EXPECT_EQ(tdb.scalar("select nome from teste_form where id = 1"), "PRIMEIRO");
}

TEST_F(TelaTeste, TheFocusedFieldIsHighlightedAndTheLeftOneGetsItsNormalColours)
{
    form->EditBusca->SetFocus();

    // The focused field gets the highlight colour in both its TColor and its palette, with white
    // bold text.
    EXPECT_EQ(form->EditBusca->Color(), TColor(0xC08000));
    EXPECT_EQ(form->EditBusca->palette().color(QPalette::Base), QColor(0, 128, 192));
    EXPECT_EQ(form->EditBusca->palette().color(QPalette::Text), QColor(255, 255, 255));
    EXPECT_TRUE(form->EditBusca->font().bold());

    // The field just left is back to white with black, non-bold text.
    EXPECT_EQ(form->EditNome->Color(), clWhite);
    EXPECT_EQ(form->EditNome->palette().color(QPalette::Base), QColor(255, 255, 255));
    EXPECT_EQ(form->EditNome->palette().color(QPalette::Text), QColor(0, 0, 0));
    EXPECT_FALSE(form->EditNome->font().bold());

    // A disabled plain edit keeps the colour its screen gave it.
    form->EditFim->SetFocus();
    form->EditFim->SetColor(clBtnFace);
    form->EditFim->SetEnabled(false);
    // A focused plain edit that is then disabled keeps the colour set on it just before.
    EXPECT_EQ(form->EditFim->Color(), clBtnFace);
}

TEST_F(TelaTeste, F1AsksForHelpOnlyWhenAHelpFileIsConfigured)
{
    struct Registro : kv::HelpService {
        QList<int> contextos;
        void showContext(const QString &, int contexto) override { contextos << contexto; }
    };
    auto ajuda = std::make_shared<Registro>();
    Application().SetHelpService(ajuda);

    key(Qt::Key_F1);
    // With no help file set, F1 reaches no help context.
    EXPECT_TRUE(ajuda->contextos.isEmpty());

    Application().SetHelpFile(QStringLiteral("/tmp/kelvora-ajuda.html"));
    key(Qt::Key_F1);
    // The base form's own rule answers when no control has the focus.
    quint16 f1 = VK_F1;
    // Called directly, the base's rule also answers F1; together with the key press, the recorded
    // contexts are 0 and 54.
    form->FormKeyDown(form, f1, 0);
    Application().SetHelpFile(QString());
    // Help settings are global and are reset here.
    Application().SetHelpService(nullptr);

    EXPECT_EQ(ajuda->contextos, QList<int>({0, 54}));
}

TEST_F(TelaTeste, TheScreenStartFillsTheCaptionOnceAndOpensTheQueryEmpty)
{
    tdb.exec("insert into par (parcod, parfan) values (9001, 'LOJA TESTE')");
    CodigoEmpresa = 9001;
    LoginUsuario = QStringLiteral("maria");
    form->StatusBar1->Panels(0)->SetText("antes");
    LembrarCodigo = false;

    // IniciaForm is called twice, yet the caption gets its suffix only once: the login in capitals
    // and the company's parfan.
    IniciaForm(form, &form->DsTeste);
    IniciaForm(form, &form->DsTeste);

    EXPECT_EQ(form->Caption(), "Teste - [MARIA] - [LOJA TESTE]");
    EXPECT_TRUE(form->QTeste.Active());
    EXPECT_TRUE(form->QTeste.IsEmpty());
    // The query is opened empty, LembrarCodigo is set and the first status panel is cleared.
    EXPECT_TRUE(LembrarCodigo);
    EXPECT_EQ(form->StatusBar1->Panels(0)->Text(), "");
    // Session globals are reset for later tests.
    CodigoEmpresa = 0;
    LoginUsuario.clear();
}

TEST(TFormBase, MostrarExcecaoShowsTheMessageAsAWarning)
{
    kv::ModalScript script;
    script.press("&OK");
    // A null owner is accepted; the second line of the message is the exception's text.
    TFormBase::MostrarExcecao(nullptr, Exception("Cliente bloqueado"));
    EXPECT_EQ(script.last().flags, 4);
    EXPECT_EQ(script.last().text.section('\n', 1), "Cliente bloqueado");
}
