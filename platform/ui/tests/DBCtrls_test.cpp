/*
 * Checks the data-aware controls against a test database in both directions: from the dataset to
 * the widgets, and from typing, clicks and grid cells back to the fields. The fixture creates two
 * tables and opens a cached-updates query on one and a lookup query on the other. It binds an
 * edit, a memo, a check box and a lookup combo to the first query through a data source, then
 * shows the form. Each test drives the widgets with synthetic keys and clicks, or drives the
 * dataset directly. It then checks the dataset state, field values and widget texts. Messages of
 * exceptions passed to the application's handler are gathered in erros, so a test can check a
 * refusal by its text.
 */
#include "platform/db/Exceptions.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TDatabase.h"
#include "platform/db/TQuery.h"
#include "platform/ui/DBCtrls.h"
#include "platform/ui/DBGrids.h"
#include "platform/ui/Forms.h"
#include "platform/ui/TDBRadioGroup.h"
#include "platform/ui/tests/UiTestSupport.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/TestDatabase.h"

#include <QMouseEvent>

#include <gtest/gtest.h>

#include <functional>

using kv::test::key;
using kv::test::showActive;
using kv::test::type;

namespace {

// A press and release of the left button at a point of the widget, as the
// mouse gives them: a press from the mouse gives the focus first (one sent
// by a test does not, so it is given here as the application would).
void click(QWidget *w, QPoint point)
{
    // The focus is given with the mouse reason before the press, so a control that acts on focus
    // by mouse sees the same order it gets from a real click.
    w->setFocus(Qt::MouseFocusReason);
    const QPointF local(point), global(w->mapToGlobal(point));
    // The press names the left button both as the one that changed and as the one held; the
    // release holds none, since no button stays down after it.
    QMouseEvent press(QEvent::MouseButtonPress, local, global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(w, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, local, global, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(w, &release);
    // Events posted while handling the click run here, before the caller goes on to type.
    QCoreApplication::processEvents();
}

} // namespace

// The members are built in the order declared, so the data sources are built after the queries
// they point at. The widgets are created with the form as their parent and are never deleted here.
struct Vinculados : ::testing::Test {
    kv::test::TestDatabase tdb;
    TDatabase db;
    TQuery q, grupos;
    TDataSource ds{&q}, dsGrupos{&grupos};
    TForm form;
    TDBEdit *nome = new TDBEdit(&form);
    TDBMemo *obs = new TDBMemo(&form);
    TDBCheckBox *ativo = new TDBCheckBox(&form, "Ativo");
    TDBLookupComboBox *grupo = new TDBLookupComboBox(&form);
    TEdit *outro = new TEdit(&form);
    QStringList erros;

    Vinculados()
    {
        db.SetConnectionString(tdb.conninfo());
        db.Open();
        tdb.exec("create table cad (id integer primary key, nome varchar(20), ativo char(1), grupo integer, obs text)");
        tdb.exec("insert into cad values (1, 'ANA', 'S', 10, 'linha'), (2, 'BIA', 'N', 20, null)");
        tdb.exec("create table grp (id integer primary key, descr varchar(20))");
        tdb.exec("insert into grp values (10, 'ATACADO'), (20, 'VAREJO')");
        q.SetDatabase(&db);
        // Ordering by id makes ANA the first record and BIA the second, which every RecNo, Next
        // and row check below relies on.
        q.SQL.SetText("select id, nome, ativo, grupo, obs from cad order by id");
        // With cached updates and a table and key named, the query can be edited and posted; the
        // tests read values back only from the query, never from the table.
        q.SetCachedUpdates(true);
        q.SetTableName("cad");
        q.SetKeyFieldNames("id");
        grupos.SetDatabase(&db);
        grupos.SQL.SetText("select id, descr from grp order by id");
        q.Open();
        grupos.Open();

        // Each control sits 30 pixels below the last: y = 10, 40, 70, 100, 130, so the widgets
        // added by later tests at 160 and beyond do not overlap them.
        int y = 10;
        for (QWidget *w : std::initializer_list<QWidget *>{nome, obs, ativo, grupo, outro}) {
            w->setGeometry(10, y, 200, 24);
            y += 30;
        }
        nome->SetDataSource(&ds);
        nome->SetDataField("nome");
        obs->SetDataSource(&ds);
        obs->SetDataField("obs");
        ativo->SetDataSource(&ds);
        ativo->SetDataField("ativo");
        // Field text "S" checks the box and "N" clears it: record 1 ('S') shows checked, record 2
        // ('N') unchecked.
        ativo->SetValueChecked("S");
        ativo->SetValueUnchecked("N");
        // The combo looks up cad.grupo among the ids of grp and shows the matching descr, so grupo
        // 10 shows ATACADO.
        grupo->SetListSource(&dsGrupos);
        grupo->SetKeyField("id");
        grupo->SetListField("descr");
        grupo->SetDataSource(&ds);
        grupo->SetDataField("grupo");
        // Messages of exceptions passed to the application's handler are collected here instead of
        // being shown to a user.
        Application().OnException = [this](TObject *, const std::exception &e) { erros << e.what(); };
        showActive(&form);
    }
    // The handler captures this, so it is cleared before the fixture that it writes into is gone.
    ~Vinculados() override { Application().OnException = nullptr; }
};

TEST_F(Vinculados, ControlsShowTheCurrentRecordAndFollowTheDataSet)
{
    EXPECT_EQ(nome->Text(), "ANA");
    EXPECT_EQ(obs->Text(), "linha");
    EXPECT_TRUE(ativo->Checked());
    EXPECT_EQ(grupo->Text(), "ATACADO");
    // The edit's length limit comes from the field's size, varchar(20).
    EXPECT_EQ(nome->maxLength(), 20);

    q.Next();
    EXPECT_EQ(nome->Text(), "BIA");
    // A null memo field shows an empty text.
    EXPECT_EQ(obs->Text(), "");
    EXPECT_FALSE(ativo->Checked());
    EXPECT_EQ(grupo->KeyValue(), QVariant(20));

    q.Edit();
    q.FieldByName("nome")->SetAsString("BEATRIZ");
    EXPECT_EQ(nome->Text(), "BEATRIZ");
    // A closed dataset leaves the bound edit empty.
    q.Close();
    EXPECT_EQ(nome->Text(), "");
}

TEST_F(Vinculados, TypingEditsTheRecordAndTheFieldTakesTheTextWhenLeftOrPosted)
{
    nome->SetFocus();
    nome->selectAll();
    type("Carla");
    EXPECT_EQ(q.State(), dsEdit);
    // Typing puts the dataset into edit state, but the field keeps its old value until the edit is
    // left.
    EXPECT_EQ(q.FieldByName("nome")->AsString(), "ANA");

    outro->SetFocus();
    EXPECT_EQ(q.FieldByName("nome")->AsString(), "Carla");

    obs->SetFocus();
    obs->moveCursor(QTextCursor::End);
    // Return in the memo adds a line break to the text, which the field then stores as "\n".
    key(Qt::Key_Return, Qt::NoModifier, "\r");
    type("dois");
    q.Post();
    EXPECT_EQ(q.FieldByName("obs")->AsString(), "linha\ndois");

    // The record is back in browse after Post; the click edits it again and turns 'S' into 'N'.
    ativo->click();
    EXPECT_EQ(q.State(), dsEdit);
    EXPECT_EQ(q.FieldByName("ativo")->AsString(), "N");
    EXPECT_FALSE(ativo->Checked());

    // setCurrentIndex alone does not emit activated, so the signal is emitted to act as the user's
    // choice; index 1 in grp order is id 20.
    grupo->setCurrentIndex(1);
    emit grupo->activated(1);
    EXPECT_EQ(q.FieldByName("grupo")->AsInteger(), 20);
}

namespace {
// The message handler must be a plain function pointer, so its lambda cannot capture; it reaches
// the test's list through this pointer instead.
QStringList *avisosCapturados = nullptr;
}

TEST_F(Vinculados, TypingInAnEditableComboFiresItsChangeAndReachesTheField)
{
    // Creating the combos and setting their style again warns of nothing.
    QStringList avisos;
    avisosCapturados = &avisos;
    const QtMessageHandler anterior =
        qInstallMessageHandler([](QtMsgType tipo, const QMessageLogContext &, const QString &m) {
            // Debug output is ignored; warnings and worse are gathered.
            if (tipo != QtDebugMsg)
                avisosCapturados->append(m);
        });
    auto *uf = new TDBComboBox(&form);
    uf->SetItems({"RS", "SP"});
    uf->SetStyle(csDropDown);
    uf->SetDataSource(&ds);
    uf->SetDataField("nome");
    auto *livre = new TComboBox(&form);
    // Switching a plain combo from a list-only style to an editable one is what is checked for
    // warnings here.
    livre->SetStyle(csDropDownList);
    livre->SetStyle(csDropDown);
    // The previous handler is restored and the pointer cleared before avisos goes out of scope.
    qInstallMessageHandler(anterior);
    avisosCapturados = nullptr;
    EXPECT_TRUE(avisos.isEmpty()) << avisos.join('\n').toStdString();

    int mudancasUF = 0, mudancasLivre = 0;
    uf->OnChange = [&](TObject *) { ++mudancasUF; };
    livre->OnChange = [&](TObject *) { ++mudancasLivre; };
    uf->setGeometry(10, 160, 200, 24);
    livre->setGeometry(10, 190, 200, 24);
    uf->show();
    livre->show();

    uf->setFocus();
    uf->lineEdit()->selectAll();
    type("MG");
    // Two typed characters give two changes, one per key.
    EXPECT_EQ(mudancasUF, 2);
    outro->SetFocus();
    q.Post();
    // The field takes "MG" although it is not among the items: the editable combo passes free text
    // through.
    EXPECT_EQ(q.FieldByName("nome")->AsString(), "MG");

    livre->setFocus();
    type("AB");
    EXPECT_EQ(mudancasLivre, 2);
    EXPECT_EQ(livre->Text(), "AB");
}

TEST_F(Vinculados, WithoutAutoEditTheControlsTakeNoTypingInBrowse)
{
    // With AutoEdit off, neither the key nor the click may start an edit, so the text and the box
    // are put back to the record's values.
    ds.AutoEdit = false;
    nome->SetFocus();
    type("X");
    ativo->click();
    EXPECT_EQ(q.State(), dsBrowse);
    EXPECT_EQ(nome->Text(), "ANA");
    EXPECT_TRUE(ativo->Checked());

    // An explicit Edit lets the same typing through.
    q.Edit();
    nome->SetFocus();
    nome->selectAll();
    type("X");
    q.Post();
    EXPECT_EQ(q.FieldByName("nome")->AsString(), "X");
}

TEST_F(Vinculados, AValueTheFieldRefusesKeepsTheFocusInItsControl)
{
    // The validator refuses any name starting with "Z"; the exception reaches the application's
    // handler and so lands in erros.
    q.FieldByName("nome")->OnValidate = [](TField *f) {
        if (f->AsString().startsWith("Z"))
            throw Exception("Nome inválido");
    };
    nome->SetFocus();
    nome->selectAll();
    type("Zeca");
    // Leaving the edit writes its text to the field; the refusal keeps the focus in nome and the
    // field at ANA.
    outro->SetFocus();

    EXPECT_EQ(erros, QStringList({"Nome inválido"}));
    EXPECT_TRUE(nome->hasFocus());
    EXPECT_EQ(q.FieldByName("nome")->AsString(), "ANA");

    // The field asks for its control, as a refused save does.
    nome->selectAll();
    // Only the text present when the edit is left is validated, so "Zeca" overwritten by "Eva" is
    // accepted.
    type("Zeca");
    nome->selectAll();
    type("Eva");
    outro->SetFocus();
    EXPECT_EQ(q.FieldByName("nome")->AsString(), "Eva");
    // FocusControl moves the focus to the control bound to that field.
    q.FieldByName("obs")->FocusControl();
    EXPECT_TRUE(obs->hasFocus());
}

TEST_F(Vinculados, TheGridRowIsTheCurrentRecordBothWays)
{
    auto *grade = new TDBGrid(&form);
    grade->setGeometry(10, 200, 400, 150);
    grade->SetDataSource(&ds);
    grade->show();
    q.FieldByName("nome")->SetDisplayLabel("Nome do cliente");
    q.FieldByName("id")->SetReadOnly(true);

    // With no columns added, the grid shows one column for each of the query's five fields.
    ASSERT_EQ(grade->ColumnCount(), 5);
    EXPECT_EQ(grade->model()->rowCount(), 2);
    EXPECT_EQ(grade->model()->headerData(1, Qt::Horizontal).toString(), "Nome do cliente");
    EXPECT_EQ(grade->model()->index(1, 1).data().toString(), "BIA");

    // Choosing row 1 moves the dataset to its second record (RecNo counts from 1), and moving the
    // dataset moves the grid back.
    grade->setCurrentIndex(grade->model()->index(1, 1));
    EXPECT_EQ(q.RecNo(), 2);
    q.First();
    EXPECT_EQ(grade->currentIndex().row(), 0);

    // A read-only field makes its cells not editable.
    EXPECT_FALSE(grade->model()->flags(grade->model()->index(0, 0)) & Qt::ItemIsEditable);
    // Writing a cell puts the record of its row into edit and sets the field; the displayed value
    // changes after Post.
    ASSERT_TRUE(grade->model()->setData(grade->model()->index(1, 1), "BRUNA"));
    EXPECT_EQ(q.State(), dsEdit);
    EXPECT_EQ(q.RecNo(), 2);
    EXPECT_EQ(q.FieldByName("nome")->AsString(), "BRUNA");
    q.Post();
    EXPECT_EQ(grade->model()->index(1, 1).data().toString(), "BRUNA");

    grade->SetReadOnly(true);
    EXPECT_FALSE(grade->model()->flags(grade->model()->index(0, 1)) & Qt::ItemIsEditable);

    // Columns of the screen's own replace the ones taken from the fields.
    grade->AddColumn("nome")->Title()->SetCaption("Cliente");
    // Once columns are added, only those are shown: nome and id, in that order.
    grade->AddColumn("id");
    EXPECT_EQ(grade->ColumnCount(), 2);
    EXPECT_EQ(grade->model()->headerData(0, Qt::Horizontal).toString(), "Cliente");
    // The id column is index 1, so asking the field for its control selects that column and
    // focuses the grid.
    q.FieldByName("id")->FocusControl();
    EXPECT_EQ(grade->SelectedIndex(), 1);
    EXPECT_EQ(grade->SelectedField(), q.FieldByName("id"));
    EXPECT_TRUE(grade->hasFocus());
}

TEST_F(Vinculados, ANumberColumnShowsItsFieldsFormatOrItsTypes)
{
    tdb.exec("create table val (id integer, vl numeric(15,2), preco numeric(15,4), qt numeric(15,3), "
             "livre numeric, taxa numeric(9,6), real double precision, inteiro integer, codigo numeric(14,0))");
    tdb.exec("insert into val values (1, 149.5, 29.9, 1000, 107.4, 18, 42.8, 1000, 12345678000195), "
             "(2, 1234567, 2.3456, 2.5, 3.14159, 0.123456, 0.1, 10, 7), (3, null, null, null, null, null, null, null, null)");
    TQuery v;
    v.SetDatabase(&db);
    v.SQL.SetText("select id, vl, preco, qt, livre, taxa, real, inteiro, codigo from val order by id");
    v.Open();
    TDataSource dv{&v};
    auto *grade = new TDBGrid(&form);
    grade->setGeometry(10, 200, 400, 150);
    grade->SetDataSource(&dv);
    grade->show();
    // Rows 0, 1 and 2 are ids 1, 2 and 3; row 2 holds only nulls.
    const auto celula = [grade](int linha, int coluna) { return grade->model()->index(linha, coluna).data().toString(); };
    // A decimal shows two places at least (money), and the further ones it
    // has up to its scale; whole numbers and numbers of no places (codes)
    // as they are; an empty value stays empty.
    const struct {
        int coluna;
        const char *linha1, *linha2;
    } casos[] = {
        {1, "149,50", "1.234.567,00"}, {2, "29,90", "2,3456"},  {3, "1.000,00", "2,50"},
        {4, "107,40", "3,14159"},      {5, "18,00", "0,123456"}, {6, "42,80", "0,10"},
        {7, "1000", "10"},             {8, "12345678000195", "7"},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(v.Fields()[c.coluna]->FieldName().toStdString());
        EXPECT_EQ(celula(0, c.coluna), c.linha1);
        EXPECT_EQ(celula(1, c.coluna), c.linha2);
        EXPECT_EQ(celula(2, c.coluna), "");
    }
    // A format of the screen's own wins.
    v.FieldByName("vl")->SetDisplayFormat("#,##0.0");
    v.FieldByName("livre")->SetDisplayFormat("#,##0.000");
    EXPECT_EQ(celula(0, 1), "149,5");
    EXPECT_EQ(celula(0, 4), "107,400");
}

TEST_F(Vinculados, AnEmptyMaskedEditClickedAnywhereTakesTheDigitsFromItsFirstBlank)
{
    tdb.exec("create table dat (id integer primary key, dt date)");
    tdb.exec("insert into dat values (1, null)");
    TQuery v;
    v.SetDatabase(&db);
    v.SQL.SetText("select id, dt from dat order by id");
    v.SetCachedUpdates(true);
    v.SetTableName("dat");
    v.SetKeyFieldNames("id");
    v.Open();
    // The TDBEdit takes its mask from the field, while the loose TMaskEdit is given the same mask
    // directly.
    v.FieldByName("dt")->SetEditMask("!99/99/9999;1;_");
    TDataSource dv{&v};
    auto *campo = new TDBEdit(&form);
    campo->setGeometry(220, 10, 120, 24);
    campo->SetDataSource(&dv);
    campo->SetDataField("dt");
    auto *solto = new TMaskEdit(&form);
    solto->setGeometry(220, 40, 120, 24);
    solto->SetEditMask("!99/99/9999;1;_");
    campo->show();
    solto->show();
    showActive(&form);

    // Near the left edge, in the middle, past the last blank.
    const int xs[] = {3, 60, 115};
    for (kv::EditBase *e : std::initializer_list<kv::EditBase *>{campo, solto})
        for (int x : xs) {
            SCOPED_TRACE(QStringLiteral("%1 clicked at x=%2").arg(e == campo ? "TDBEdit" : "TMaskEdit").arg(x).toStdString());
            // Focus is moved away first, so each click enters an edit that was emptied while
            // unfocused.
            outro->SetFocus();
            if (e == solto)
                solto->Clear();
            else if (!v.FieldByName("dt")->IsNull()) {
                v.Edit();
                v.FieldByName("dt")->Clear();
            }
            click(e, QPoint(x, 12));
            ASSERT_EQ(QApplication::focusWidget(), e);
            type("25112026");
            EXPECT_EQ(e->displayText(), "25/11/2026");
            outro->SetFocus();
            if (e == campo)
                EXPECT_EQ(v.FieldByName("dt")->AsDate(), QDate(2026, 11, 25));
        }

    // Once it holds a date, the click places the cursor where it falls, to
    // correct one digit.
    click(solto, QPoint(115, 12));
    // 10 is the length of "25/11/2026", where a click past the end puts the cursor.
    EXPECT_EQ(solto->cursorPosition(), 10);
}

TEST_F(Vinculados, AMaskedColumnIsTypedInTheGridThroughItsFieldsMask)
{
    tdb.exec("create table ent (id integer primary key, dt date, cep varchar(8))");
    tdb.exec("insert into ent values (1, null, null)");
    TQuery v;
    v.SetDatabase(&db);
    v.SQL.SetText("select id, dt, cep from ent order by id");
    v.SetCachedUpdates(true);
    v.SetTableName("ent");
    v.SetKeyFieldNames("id");
    v.Open();
    v.FieldByName("dt")->SetEditMask("!99/99/9999;1;_");
    v.FieldByName("cep")->SetEditMask("00000-000;0;_");
    TDataSource dv{&v};
    auto *grade = new TDBGrid(&form);
    grade->setGeometry(10, 200, 400, 150);
    grade->SetDataSource(&dv);
    grade->show();
    showActive(&form);

    const struct {
        int coluna;
        const char *digitado, *mostrado, *campo;
    } casos[] = {
        {1, "25112026", "25/11/2026", "25/11/2026"},
        // Kept without its punctuation, as the mask says.
        {2, "01310100", "01310-100", "01310100"},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.digitado);
        // Selecting the column and typing opens the cell's editor, which receives the digits.
        grade->SetFocus();
        grade->SetSelectedIndex(c.coluna);
        type(QString::fromLatin1(c.digitado));
        auto *editor = qobject_cast<TMaskEdit *>(QApplication::focusWidget());
        ASSERT_NE(editor, nullptr) << "the cell is not edited in a masked edit";
        EXPECT_EQ(editor->EditText(), c.mostrado);
        key(Qt::Key_Return, Qt::NoModifier, "\r");
        QCoreApplication::processEvents();  // the view commits the cell after the key
        // The date field's text keeps the separators, while cep stores only the digits.
        EXPECT_EQ(v.Fields()[c.coluna]->AsString(), c.campo);
        EXPECT_EQ(grade->model()->index(0, c.coluna).data().toString(), c.campo);
    }
    EXPECT_EQ(v.FieldByName("dt")->AsDate(), QDate(2026, 11, 25));

    // A cell left as it came writes no value, not the mask's literals.
    grade->SetSelectedIndex(1);
    v.FieldByName("dt")->Clear();
    // F2 opens the editor on the empty cell without typing; Return then commits the untouched
    // mask.
    key(Qt::Key_F2);
    ASSERT_NE(qobject_cast<TMaskEdit *>(QApplication::focusWidget()), nullptr);
    key(Qt::Key_Return, Qt::NoModifier, "\r");
    QCoreApplication::processEvents();
    EXPECT_TRUE(v.FieldByName("dt")->IsNull());
    EXPECT_TRUE(erros.isEmpty()) << erros.join(u'\n').toStdString();
}

TEST_F(Vinculados, ADateUnderATwoDigitYearMaskIsTypedWithItsOwnYear)
{
    // A date of 2026 in an edit of "!99/99/00" showed "25/11/20": changing
    // only its day wrote a date of 2020.
    tdb.exec("create table entrega (id integer primary key, dt date)");
    tdb.exec("insert into entrega values (1, '2026-11-25')");
    TQuery v;
    v.SetDatabase(&db);
    v.SQL.SetText("select id, dt from entrega order by id");
    v.SetCachedUpdates(true);
    v.SetTableName("entrega");
    v.SetKeyFieldNames("id");
    v.Open();
    v.FieldByName("dt")->SetEditMask("!99/99/00;1;_");
    TDataSource dv{&v};
    auto *data = new TDBEdit(&form);
    data->setGeometry(220, 10, 120, 24);
    data->SetDataSource(&dv);
    data->SetDataField("dt");
    data->show();
    auto *grade = new TDBGrid(&form);
    grade->setGeometry(10, 200, 400, 150);
    grade->SetDataSource(&dv);
    grade->show();
    showActive(&form);

    data->SetFocus();
    // The two-digit year mask shows only "26" of 2026.
    EXPECT_EQ(data->displayText(), "25/11/26");
    // Typing at position 0 overwrites the day only; the stored year must stay 2026.
    data->setCursorPosition(0);
    type("26");
    outro->SetFocus();
    EXPECT_EQ(v.FieldByName("dt")->AsDate(), QDate(2026, 11, 26));
    EXPECT_EQ(data->text(), "26/11/26") << "once left";

    grade->SetFocus();
    grade->SetSelectedIndex(1);
    key(Qt::Key_F2);
    auto *editor = qobject_cast<TMaskEdit *>(QApplication::focusWidget());
    ASSERT_NE(editor, nullptr) << "the cell is not edited in a masked edit";
    // The grid's editor shows the same two-digit year and must also keep 2026 when the day is
    // changed.
    EXPECT_EQ(editor->EditText(), "26/11/26");
    editor->setCursorPosition(0);
    type("27");
    key(Qt::Key_Return, Qt::NoModifier, "\r");
    QCoreApplication::processEvents();
    EXPECT_EQ(v.FieldByName("dt")->AsDate(), QDate(2026, 11, 27));
    EXPECT_TRUE(erros.isEmpty()) << erros.join(u'\n').toStdString();
}

TEST_F(Vinculados, OnlyTheEditBeingTypedInShowsTheEditTextInEveryState)
{
    tdb.exec("create table val (id integer primary key, vl numeric(15,2))");
    tdb.exec("insert into val values (1, 1234.5)");
    TQuery v;
    v.SetDatabase(&db);
    v.SQL.SetText("select id, vl from val order by id");
    v.SetCachedUpdates(true);
    v.SetTableName("val");
    v.SetKeyFieldNames("id");
    v.Open();
    v.FieldByName("vl")->SetDisplayFormat("#,##0.00");
    TDataSource dv{&v};
    auto *valor = new TDBEdit(&form);
    auto *outroValor = new TDBEdit(&form);
    valor->setGeometry(220, 10, 120, 24);
    outroValor->setGeometry(220, 40, 120, 24);
    for (TDBEdit *e : {valor, outroValor}) {
        e->SetDataSource(&dv);
        e->SetDataField("vl");
        e->show();
    }

    const struct {
        const char *estado;
        std::function<void()> prepara;
        const char *exibido, *editado;
    } casos[] = {
        {"browse", [&] {}, "1.234,50", "1234,5"},
        {"edit", [&] { v.Edit(); }, "1.234,50", "1234,5"},
        {"insert", [&] {
             v.Insert();
             v.FieldByName("vl")->SetAsDecimal(kv::Decimal::fromString(u"107.4"));
         }, "107,40", "107,4"},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.estado);
        outro->SetFocus();
        c.prepara();
        // Moving the focus between the two edits of one field swaps which of them shows the edit
        // text.
        EXPECT_EQ(valor->text(), c.exibido);
        EXPECT_EQ(outroValor->text(), c.exibido);
        valor->SetFocus();
        EXPECT_EQ(valor->text(), c.editado);
        EXPECT_EQ(outroValor->text(), c.exibido);
        outroValor->SetFocus();
        EXPECT_EQ(valor->text(), c.exibido);
        EXPECT_EQ(outroValor->text(), c.editado);
    }

    // What is typed is written when the edit is left, and then shown in
    // the display format; a read-only edit shows it so even focused.
    valor->SetFocus();
    valor->selectAll();
    type("59,8");
    outro->SetFocus();
    // The field keeps the text as typed; only the display adds the second place.
    EXPECT_EQ(v.FieldByName("vl")->AsString(), "59,8");
    EXPECT_EQ(valor->text(), "59,80");
    // A read-only edit keeps the display format even while focused.
    outroValor->SetReadOnly(true);
    outroValor->SetFocus();
    EXPECT_EQ(outroValor->text(), "59,80");
}

TEST_F(Vinculados, AReloadKeepsTheGridsColumnWithoutLeavingOrEnteringIt)
{
    auto *grade = new TDBGrid(&form);
    grade->setGeometry(10, 200, 400, 150);
    grade->SetDataSource(&ds);
    grade->show();
    QStringList eventos;
    grade->OnColExit = [&](TObject *) { eventos << "sai " + grade->SelectedField()->FieldName(); };
    grade->OnColEnter = [&](TObject *) { eventos << "entra " + grade->SelectedField()->FieldName(); };
    // Selecting column 0 first records nothing; only the move from id to grupo gives one exit and
    // one enter.
    grade->SetSelectedIndex(0);
    grade->SetSelectedIndex(3);
    ASSERT_EQ(eventos, QStringList({"sai id", "entra grupo"}));
    // Editing, posting and cancelling reload the grid: the user stays put.
    q.Edit();
    q.FieldByName("grupo")->SetAsInteger(20);
    q.Post();
    q.Edit();
    q.Cancel();
    // Reloading after Post and Cancel leaves column 3 selected and fires no further exit or enter.
    EXPECT_EQ(eventos, QStringList({"sai id", "entra grupo"}));
    EXPECT_EQ(grade->SelectedIndex(), 3);
}

TEST_F(Vinculados, RadioGroupChoosesTheFieldsValueAndWritesOnlyWhileEditable)
{
    auto *situacao = new TDBRadioGroup(&form, "Situação");
    situacao->SetItems({"Ativo", "Inativo"});
    situacao->SetValues({"S", "N"});
    situacao->SetDataSource(&ds);
    situacao->SetDataField("ativo");
    // The group maps field values to items by the order of SetValues: 'S' is item 0 and 'N' item
    // 1.
    EXPECT_EQ(situacao->ItemIndex(), 0);
    q.Next();
    EXPECT_EQ(situacao->ItemIndex(), 1);

    // The user must press Alterar first: the choice is undone.
    ds.AutoEdit = false;
    // Without AutoEdit the choice cannot start an edit, so the group returns to the field's 'N'.
    situacao->SetItemIndex(0);
    EXPECT_EQ(q.State(), dsBrowse);
    EXPECT_EQ(q.FieldByName("ativo")->AsString(), "N");
    EXPECT_EQ(situacao->ItemIndex(), 1);

    ds.AutoEdit = true;
    situacao->SetItemIndex(0);
    EXPECT_EQ(q.State(), dsEdit);
    EXPECT_EQ(q.FieldByName("ativo")->AsString(), "S");

    // A value outside the list leaves no item chosen.
    q.FieldByName("ativo")->SetAsString("X");
    EXPECT_EQ(situacao->ItemIndex(), -1);
    EXPECT_EQ(situacao->Value(), "");
}
