// The point typed into a control that takes a decimal number is the
// decimal comma: edits and grid columns bound to a decimal field, and plain
// edits a screen marks; whole-number and text fields keep the point.

#include "platform/db/TDataSource.h"
#include "platform/db/TDatabase.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "platform/ui/DBCtrls.h"
#include "platform/ui/DBGrids.h"
#include "platform/ui/DigitacaoDecimal.h"
#include "platform/ui/Forms.h"
#include "platform/ui/tests/UiTestSupport.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/TestDatabase.h"

#include <QLineEdit>

#include <gtest/gtest.h>

namespace {

using kv::test::key;
using kv::test::type;

// "17", the keypad's point, "5".
void digitaComTeclado()
{
    type("17");
    key(Qt::Key_Period, Qt::KeypadModifier, ".");
    type("5");
}

struct PontoDecimal : ::testing::Test {
    kv::test::TestDatabase tdb;
    TDatabase db;
    TQuery q;
    TDataSource ds{&q};
    TForm form;
    TDBEdit *valor = new TDBEdit(&form);
    TDBEdit *quantidade = new TDBEdit(&form);
    TDBEdit *nome = new TDBEdit(&form);
    TEdit *marcado = new TEdit(&form);
    TEdit *livre = new TEdit(&form);
    QStringList erros;

    PontoDecimal()
    {
        db.SetConnectionString(tdb.conninfo());
        db.Open();
        tdb.exec("create table item (id integer primary key, vl numeric(15,2), qt integer, nome varchar(20))");
        tdb.exec("insert into item values (1, 3, 4, 'ARROZ')");
        q.SetDatabase(&db);
        q.SQL.SetText("select id, vl, qt, nome from item order by id");
        q.SetCachedUpdates(true);
        q.SetTableName("item");
        q.SetKeyFieldNames("id");
        q.Open();
        int y = 10;
        for (auto [edit, campo] : {std::pair{valor, "vl"}, {quantidade, "qt"}, {nome, "nome"}}) {
            edit->setGeometry(10, y, 200, 24);
            edit->SetDataSource(&ds);
            edit->SetDataField(campo);
            y += 30;
        }
        for (TEdit *e : {marcado, livre}) {
            e->setGeometry(10, y, 200, 24);
            y += 30;
        }
        kv::MarcaDigitacaoDecimal(marcado);
        Application().OnException = [this](TObject *, const std::exception &e) { erros << e.what(); };
        kv::test::showActive(&form);
    }
    ~PontoDecimal() override { Application().OnException = nullptr; }

    void digitaEm(QWidget *w)
    {
        w->setFocus();
        QCoreApplication::processEvents();
        if (auto *e = qobject_cast<QLineEdit *>(w))
            e->selectAll();
        digitaComTeclado();
    }
};

TEST_F(PontoDecimal, AnEditOfADecimalFieldTakesThePointAsTheCommaBeforeTheScreensFilter)
{
    // A screen filter that takes digits and the comma only, as many do.
    valor->OnKeyPress = [](TObject *, QChar &k) {
        if (!k.isDigit() && k != QLatin1Char(',') && k != QChar(8))
            k = QChar();
    };
    digitaEm(valor);
    EXPECT_EQ(valor->Text(), "17,5");
    digitaEm(marcado);
    EXPECT_EQ(marcado->Text(), "17,5");
    EXPECT_EQ(q.FieldByName("vl")->AsDecimal(), kv::Decimal::fromString(u"17.5"));
    // A whole number and a text keep the point: the field refuses the one,
    // in the one Portuguese refusal of a typed number, and stores the other
    // as typed.
    digitaEm(livre);
    EXPECT_EQ(livre->Text(), "17.5");
    digitaEm(nome);
    EXPECT_EQ(nome->Text(), "17.5");
    digitaEm(quantidade);
    EXPECT_EQ(quantidade->Text(), "17.5");
    livre->setFocus();
    EXPECT_EQ(erros, QStringList({"Valor inválido para o campo \"qt\"."}));
    EXPECT_EQ(q.FieldByName("nome")->AsString(), "17.5");
    EXPECT_EQ(q.FieldByName("qt")->AsInteger(), 4);
}

TEST_F(PontoDecimal, AGridColumnOfADecimalFieldTakesThePointAsTheComma)
{
    auto *grade = new TDBGrid(&form);
    grade->setGeometry(10, 200, 400, 150);
    grade->SetDataSource(&ds);
    grade->show();
    grade->setFocus();
    // Columns id, vl, qt, nome: the decimal one turns the point, the text one keeps it.
    for (const auto &[coluna, campo, texto] : {std::tuple{1, "vl", "17,5"}, {3, "nome", "17.5"}}) {
        grade->setFocus();
        grade->setCurrentIndex(grade->model()->index(0, coluna));
        QCoreApplication::processEvents();
        digitaComTeclado();
        auto *editor = qobject_cast<QLineEdit *>(QApplication::focusWidget());
        ASSERT_NE(editor, nullptr) << coluna;
        EXPECT_EQ(editor->text(), texto) << coluna;
        key(Qt::Key_Return, Qt::NoModifier, "\r");
        QCoreApplication::processEvents();  // the view commits the cell after the key
        EXPECT_EQ(q.FieldByName(campo)->AsString(), texto) << coluna;
    }
    EXPECT_EQ(q.FieldByName("vl")->AsDecimal(), kv::Decimal::fromString(u"17.5"));
    EXPECT_TRUE(erros.isEmpty()) << erros.join(u'\n').toStdString();
}

// A text that is no number typed into a number field, by an edit or a grid
// cell, is refused in the one Portuguese message naming the field (by its
// column's title in a grid), and the field keeps what it held.
TEST_F(PontoDecimal, ATextThatIsNoNumberTypedIntoANumberFieldIsRefusedNamingIt)
{
    auto *grade = new TDBGrid(&form);
    grade->setGeometry(10, 200, 400, 150);
    grade->SetDataSource(&ds);
    grade->AddColumn("vl");
    grade->AddColumn("qt")->Title()->SetCaption("Quantidade");
    grade->show();
    const char *const textos[] = {"abc", "1,5.3", "10+5", "1/2"};
    for (const char *texto : textos) {
        SCOPED_TRACE(texto);
        erros.clear();
        grade->setFocus();
        grade->setCurrentIndex(grade->model()->index(0, 1));
        QCoreApplication::processEvents();
        type(texto);
        key(Qt::Key_Return, Qt::NoModifier, "\r");
        QCoreApplication::processEvents();
        EXPECT_EQ(erros, QStringList({"Valor inválido para o campo \"Quantidade\"."}));
        EXPECT_EQ(q.FieldByName("qt")->AsInteger(), 4);
        // The user gives up the cell before typing the next text.
        key(Qt::Key_Escape);
        QCoreApplication::processEvents();
    }
    for (const char *texto : textos) {
        SCOPED_TRACE(texto);
        erros.clear();
        valor->setFocus();
        QCoreApplication::processEvents();
        valor->selectAll();
        type(texto);
        nome->setFocus();
        EXPECT_EQ(erros, QStringList({"Valor inválido para o campo \"vl\"."}));
        EXPECT_EQ(q.FieldByName("vl")->AsDecimal(), kv::Decimal(3));
    }
}

} // namespace
