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

#include <gtest/gtest.h>

#include <functional>

using kv::test::key;
using kv::test::showActive;
using kv::test::type;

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
        q.SQL.SetText("select id, nome, ativo, grupo, obs from cad order by id");
        q.SetCachedUpdates(true);
        q.SetTableName("cad");
        q.SetKeyFieldNames("id");
        grupos.SetDatabase(&db);
        grupos.SQL.SetText("select id, descr from grp order by id");
        q.Open();
        grupos.Open();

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
        ativo->SetValueChecked("S");
        ativo->SetValueUnchecked("N");
        grupo->SetListSource(&dsGrupos);
        grupo->SetKeyField("id");
        grupo->SetListField("descr");
        grupo->SetDataSource(&ds);
        grupo->SetDataField("grupo");
        Application().OnException = [this](TObject *, const std::exception &e) { erros << e.what(); };
        showActive(&form);
    }
    ~Vinculados() override { Application().OnException = nullptr; }
};

TEST_F(Vinculados, ControlsShowTheCurrentRecordAndFollowTheDataSet)
{
    EXPECT_EQ(nome->Text(), "ANA");
    EXPECT_EQ(obs->Text(), "linha");
    EXPECT_TRUE(ativo->Checked());
    EXPECT_EQ(grupo->Text(), "ATACADO");
    EXPECT_EQ(nome->maxLength(), 20);

    q.Next();
    EXPECT_EQ(nome->Text(), "BIA");
    EXPECT_EQ(obs->Text(), "");
    EXPECT_FALSE(ativo->Checked());
    EXPECT_EQ(grupo->KeyValue(), QVariant(20));

    q.Edit();
    q.FieldByName("nome")->SetAsString("BEATRIZ");
    EXPECT_EQ(nome->Text(), "BEATRIZ");
    q.Close();
    EXPECT_EQ(nome->Text(), "");
}

TEST_F(Vinculados, TypingEditsTheRecordAndTheFieldTakesTheTextWhenLeftOrPosted)
{
    nome->SetFocus();
    nome->selectAll();
    type("Carla");
    EXPECT_EQ(q.State(), dsEdit);
    EXPECT_EQ(q.FieldByName("nome")->AsString(), "ANA");

    outro->SetFocus();
    EXPECT_EQ(q.FieldByName("nome")->AsString(), "Carla");

    obs->SetFocus();
    obs->moveCursor(QTextCursor::End);
    key(Qt::Key_Return, Qt::NoModifier, "\r");
    type("dois");
    q.Post();
    EXPECT_EQ(q.FieldByName("obs")->AsString(), "linha\ndois");

    ativo->click();
    EXPECT_EQ(q.State(), dsEdit);
    EXPECT_EQ(q.FieldByName("ativo")->AsString(), "N");
    EXPECT_FALSE(ativo->Checked());

    grupo->setCurrentIndex(1);
    emit grupo->activated(1);
    EXPECT_EQ(q.FieldByName("grupo")->AsInteger(), 20);
}

namespace {
QStringList *avisosCapturados = nullptr;
}

TEST_F(Vinculados, TypingInAnEditableComboFiresItsChangeAndReachesTheField)
{
    // Creating the combos and setting their style again warns of nothing.
    QStringList avisos;
    avisosCapturados = &avisos;
    const QtMessageHandler anterior =
        qInstallMessageHandler([](QtMsgType tipo, const QMessageLogContext &, const QString &m) {
            if (tipo != QtDebugMsg)
                avisosCapturados->append(m);
        });
    auto *uf = new TDBComboBox(&form);
    uf->SetItems({"RS", "SP"});
    uf->SetStyle(csDropDown);
    uf->SetDataSource(&ds);
    uf->SetDataField("nome");
    auto *livre = new TComboBox(&form);
    livre->SetStyle(csDropDownList);
    livre->SetStyle(csDropDown);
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
    EXPECT_EQ(mudancasUF, 2);
    outro->SetFocus();
    q.Post();
    EXPECT_EQ(q.FieldByName("nome")->AsString(), "MG");

    livre->setFocus();
    type("AB");
    EXPECT_EQ(mudancasLivre, 2);
    EXPECT_EQ(livre->Text(), "AB");
}

TEST_F(Vinculados, WithoutAutoEditTheControlsTakeNoTypingInBrowse)
{
    ds.AutoEdit = false;
    nome->SetFocus();
    type("X");
    ativo->click();
    EXPECT_EQ(q.State(), dsBrowse);
    EXPECT_EQ(nome->Text(), "ANA");
    EXPECT_TRUE(ativo->Checked());

    q.Edit();
    nome->SetFocus();
    nome->selectAll();
    type("X");
    q.Post();
    EXPECT_EQ(q.FieldByName("nome")->AsString(), "X");
}

TEST_F(Vinculados, AValueTheFieldRefusesKeepsTheFocusInItsControl)
{
    q.FieldByName("nome")->OnValidate = [](TField *f) {
        if (f->AsString().startsWith("Z"))
            throw Exception("Nome inválido");
    };
    nome->SetFocus();
    nome->selectAll();
    type("Zeca");
    outro->SetFocus();

    EXPECT_EQ(erros, QStringList({"Nome inválido"}));
    EXPECT_TRUE(nome->hasFocus());
    EXPECT_EQ(q.FieldByName("nome")->AsString(), "ANA");

    // The field asks for its control, as a refused save does.
    nome->selectAll();
    type("Zeca");
    nome->selectAll();
    type("Eva");
    outro->SetFocus();
    EXPECT_EQ(q.FieldByName("nome")->AsString(), "Eva");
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

    ASSERT_EQ(grade->ColumnCount(), 5);
    EXPECT_EQ(grade->model()->rowCount(), 2);
    EXPECT_EQ(grade->model()->headerData(1, Qt::Horizontal).toString(), "Nome do cliente");
    EXPECT_EQ(grade->model()->index(1, 1).data().toString(), "BIA");

    grade->setCurrentIndex(grade->model()->index(1, 1));
    EXPECT_EQ(q.RecNo(), 2);
    q.First();
    EXPECT_EQ(grade->currentIndex().row(), 0);

    EXPECT_FALSE(grade->model()->flags(grade->model()->index(0, 0)) & Qt::ItemIsEditable);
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
    grade->AddColumn("id");
    EXPECT_EQ(grade->ColumnCount(), 2);
    EXPECT_EQ(grade->model()->headerData(0, Qt::Horizontal).toString(), "Cliente");
    q.FieldByName("id")->FocusControl();
    EXPECT_EQ(grade->SelectedIndex(), 1);
    EXPECT_EQ(grade->SelectedField(), q.FieldByName("id"));
    EXPECT_TRUE(grade->hasFocus());
}

TEST_F(Vinculados, AMoneyColumnShowsTwoDecimalsUnlessItsFieldSaysOtherwise)
{
    tdb.exec("create table val (id integer, vl numeric(15,2), qt numeric(15,3), livre numeric)");
    tdb.exec("insert into val values (1, 149.5, 2.5, 149.5), (2, 1234567, 1, 3), (3, null, null, null)");
    TQuery v;
    v.SetDatabase(&db);
    v.SQL.SetText("select id, vl, qt, livre from val order by id");
    v.Open();
    TDataSource dv{&v};
    auto *grade = new TDBGrid(&form);
    grade->setGeometry(10, 200, 400, 150);
    grade->SetDataSource(&dv);
    grade->show();
    const auto celula = [grade](int linha, int coluna) { return grade->model()->index(linha, coluna).data().toString(); };
    // Two decimal places are money: both shown; three (a quantity) and an
    // unscaled number as they are; an empty value stays empty.
    EXPECT_EQ(celula(0, 1), "149,50");
    EXPECT_EQ(celula(1, 1), "1.234.567,00");
    EXPECT_EQ(celula(2, 1), "");
    EXPECT_EQ(celula(0, 2), v.DisplayTextAt(1, v.FieldByName("qt")));
    EXPECT_EQ(celula(0, 3), v.DisplayTextAt(1, v.FieldByName("livre")));
    // A mask of the screen's own wins.
    v.FieldByName("vl")->SetDisplayFormat("#,##0.0");
    EXPECT_EQ(celula(0, 1), "149,5");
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
    EXPECT_EQ(v.FieldByName("vl")->AsString(), "59,8");
    EXPECT_EQ(valor->text(), "59,80");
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
    grade->SetSelectedIndex(0);
    grade->SetSelectedIndex(3);
    ASSERT_EQ(eventos, QStringList({"sai id", "entra grupo"}));
    // Editing, posting and cancelling reload the grid: the user stays put.
    q.Edit();
    q.FieldByName("grupo")->SetAsInteger(20);
    q.Post();
    q.Edit();
    q.Cancel();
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
    EXPECT_EQ(situacao->ItemIndex(), 0);
    q.Next();
    EXPECT_EQ(situacao->ItemIndex(), 1);

    // The user must press Alterar first: the choice is undone.
    ds.AutoEdit = false;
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
