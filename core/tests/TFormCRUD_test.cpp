/*
 * Tests the CRUD screen base through a small screen that supplies its own query and source by
 * overriding CriarDataSource and routes its new, alter and save buttons to Controle(). The fixture
 * creates a sequence starting at 10 and two rows, 1 and 2, then opens a fresh form per test. Each
 * test drives the screen by clicks, Esc keys, Close or direct dataset calls. It then checks the
 * toolbar, read as a 0/1 string by botoes, the status bar text, estadoAtual and the rows in the
 * database. The last test checks TControleCRUD alone against a bare query.
 */
#include "core/TFormCRUD.h"

#include "core/tests/ApoioTelas.h"
#include "core/ListaForms.h"
#include "core/Privilegios.h"
#include "core/Sessao.h"
#include "core/SqlHelpers.h"
#include "core/TControleTransacao.h"
#include "platform/db/Exceptions.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TDatabase.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/DBCtrls.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/ModalScript.h"
#include "platform/ui/StdCtrls.h"
#include "platform/ui/tests/UiTestSupport.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/TestDatabase.h"

#include <QCoreApplication>
#include <QPointer>

#include <gtest/gtest.h>

#include <memory>

namespace {

// A brands-like screen as the CRUD screens are written: new, alter and save
// bound to the controller, a data-aware description, a search text and a
// filter combo outside the record, and the code panel.
class TFormCrudTeste : public TFormCRUD
{
public:
    // Builds the screen's controls and hooks. The toolbar buttons tbNovo, tbAlterar and tbGravar
    // and the EstadoCRUD1 member are used here without being created, so they come from TFormCRUD.
    TFormCrudTeste()
    {
        SetName(QStringLiteral("FormCrudTeste"));
        SetCaption(QStringLiteral("Teste"));
        resize(640, 300);
        PanelCodigo = new TPanel(this);
        PanelCodigo->SetName(QStringLiteral("PanelCodigo"));
        PanelCodigo->SetAlign(alTop);
        EditDescricao = new TDBEdit(this);
        EditDescricao->SetName(QStringLiteral("EditDescricao"));
        EditDescricao->SetBounds(10, 90, 200, 22);
        EditBusca = new TEdit(this);
        EditBusca->SetName(QStringLiteral("EditBusca"));
        EditBusca->SetBounds(10, 120, 200, 22);
        ComboFiltro = new TComboBox(this);
        ComboFiltro->SetItems({QStringLiteral("TODOS"), QStringLiteral("ATIVOS")});
        ComboFiltro->SetBounds(10, 150, 200, 22);

        // New and alter go straight to the controller; the tests then read the resulting state
        // from estadoAtual and the toolbar.
        tbNovo->OnClick = [this](TObject *) { Controle()->Novo(); };
        tbAlterar->OnClick = [this](TObject *) { Controle()->Alterar(); };
        tbGravar->OnClick = [this](TObject *) {
            // An empty name throws before Gravar, so nothing is posted or applied. The close test
            // relies on this to see a refused save keep the screen open.
            if (Q->FieldByName(QStringLiteral("nome"))->AsString().isEmpty())
                throw Exception(QStringLiteral("Informe o nome"));
            Controle()->Gravar();
        };
        // estados keeps every state reported, so a test can check the last one. mudancasDeRegistro
        // counts record moves and is compared with what the query's AfterScroll stored.
        EstadoCRUD1.aoMudarDeEstado = [this](TEstadoTela e) { estados.push_back(e); };
        EstadoCRUD1.aoMudarDeRegistro = [this](TDataSet *) { ++mudancasDeRegistro; };
    }

    // Creates the query and source the screen works on and binds the description edit to the nome
    // field. Q and Ds own both objects for the life of the form; the returned pointer is borrowed.
    TDataSource *CriarDataSource() override
    {
        Q = std::make_unique<TQuery>();
        Q->SetName(QStringLiteral("QTeste"));
        Q->SetDatabase(vuzov);
        // At most one row is shown, chosen by parameter :0; with ids 1 and 2 in the table,
        // Busca(0) opens an empty result.
        Q->SQL.SetText(QStringLiteral("select id, nome from crud_teste where id = :0"));
        // With cached updates, Post only writes into the cache and applying is a separate step.
        // That is why a failed apply leaves UpdatesPending true in
        // AFailingSaveLeavesTheScreenEditing.
        Q->SetCachedUpdates(true);
        Q->SetTableName(QStringLiteral("crud_teste"));
        Q->SetKeyFieldNames(QStringLiteral("id"));
        // New records start with id 0, which is what BeforePost looks for.
        Q->OnNewRecord = [](TDataSet *d) { d->FieldByName(QStringLiteral("id"))->SetAsInteger(0); };
        Q->BeforePost = [](TDataSet *d) {
            TField *id = d->FieldByName(QStringLiteral("id"));
            // Only an insert whose id is still 0 draws a sequence value: the first new row gets
            // 10. An id typed by hand, such as 1 in AFailingSaveLeavesTheScreenEditing, is kept as
            // typed.
            if (d->State() == dsInsert && id->AsInteger() == 0)
                id->SetValue(RetornaValor(QStringLiteral("select nextval('crud_teste_id')")));
        };
        // A handler of the data module that the form must keep calling.
        Q->AfterScroll = [this](TDataSet *) { rolagensDoModulo.push_back(mudancasDeRegistro); };
        Ds = std::make_unique<TDataSource>(Q.get());
        // With AutoEdit off, typing in the data-aware edit does not start an edit by itself;
        // editing begins through Alterar or Edit.
        Ds->AutoEdit = false;
        // Counts the source's state changes, so a test can see that this handler still runs once
        // the form has taken over the source.
        Ds->OnStateChange = [this](TDataSource *) { ++mudancasDeEstadoDoModulo; };
        EditDescricao->SetDataSource(Ds.get());
        EditDescricao->SetDataField(QStringLiteral("nome"));
        return Ds.get();
    }

    // Shows a record as the search dialog would.
    void Busca(int id)
    {
        // Closing first lets the new parameter take effect on reopening.
        Q->Close();
        Q->Params[0].SetAsInteger(id);
        Q->Open();
    }

    std::unique_ptr<TQuery> Q;
    std::unique_ptr<TDataSource> Ds;
    TPanel *PanelCodigo;
    TDBEdit *EditDescricao;
    TEdit *EditBusca;
    TComboBox *ComboFiltro;
    // Filled by the hooks above and read only by the tests.
    std::vector<TEstadoTela> estados;
    int mudancasDeRegistro = 0;
    int mudancasDeEstadoDoModulo = 0;
    std::vector<int> rolagensDoModulo;
};

// Each test starts with sequence crud_teste_id at 10, rows 1 PRIMEIRA and 2 SEGUNDA, and login
// ANA. form is a QPointer, so it turns null once the form deletes itself on closing.
struct TelaCRUD : ::testing::Test, kv::test::BancoDeTela {
    QPointer<TFormCrudTeste> form;

    TelaCRUD()
    {
        tdb.exec("create sequence crud_teste_id start 10");
        tdb.exec("create table crud_teste (id integer primary key, nome varchar(40))");
        tdb.exec("insert into crud_teste values (1, 'PRIMEIRA'), (2, 'SEGUNDA')");
        LoginUsuario = QStringLiteral("ANA");
    }
    // If the form already deleted itself, data() is null and the delete does nothing.
    ~TelaCRUD() override { delete form.data(); }

    void abre()
    {
        form = new TFormCrudTeste;
        kv::test::showActive(form);
    }
    // Panel 1 holds the state word, such as Consultando, Incluindo or Alterando.
    QString painel(int i) const { return form->StatusBar1->Panels(i)->Text(); }
    QString nomeNoBanco(int id) const
    {
        return noBanco(QStringLiteral("select nome from crud_teste where id = %1").arg(id));
    }
};

// Which of the state-driven buttons are enabled, in the order new, alter,
// save, delete, search, print, leave.
std::string botoes(TFormCRUD *f)
{
    std::string s;
    // The order is fixed: new, alter, save, delete, search, print, leave. For example, "1101111"
    // means every button but save is enabled.
    for (TToolButton *b : {f->tbNovo, f->tbAlterar, f->tbGravar, f->tbExcluir, f->tbBuscar, f->tbImprimir, f->tbSair})
        s += b->Enabled() ? '1' : '0';
    return s;
}

// Each case gives the expected toolbar with no record, on a record, inserting and altering. Taking
// "no delete" as the example: on a record it is 1100111, so only the delete digit drops, while
// inserting and altering enable save alone (0010000) whatever the rights.
TEST_F(TelaCRUD, ToolbarFollowsStateRecordAndRights)
{
    struct Caso {
        const char *nome;
        kv::DireitosRotina linha;
        std::string vazio, consultando, incluindo, alterando;
    };
    // Rights rows are (alter, insert, delete).
    const Caso casos[] = {
        {"all rights", {"S", "S", "S"}, "1000101", "1101111", "0010000", "0010000"},
        {"no insert", {"S", "N", "S"}, "0000101", "0101111", "0010000", "0010000"},
        {"no delete", {"S", "S", "N"}, "1000101", "1100111", "0010000", "0010000"},
        {"no alter", {"N", "S", "S"}, "1000101", "1001111", "0010000", "0010000"},
        {"no rights", {"N", "N", "N"}, "0000101", "0000111", "0010000", "0010000"},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nome);
        // Rights are set before the form is opened, and each case gets a new form so it starts
        // with no record.
        Direitos(c.linha);
        abre();
        EXPECT_EQ(botoes(form), c.vazio);
        EXPECT_EQ(painel(1), "Consultando");
        form->Busca(1);
        EXPECT_EQ(botoes(form), c.consultando);
        // Insert, Edit and Cancel are called on the query directly, so the toolbar and status bar
        // follow the dataset's state whoever changes it.
        form->Q->Insert();
        EXPECT_EQ(botoes(form), c.incluindo);
        EXPECT_EQ(painel(1), "Incluindo");
        form->Q->Cancel();
        form->Q->Edit();
        EXPECT_EQ(botoes(form), c.alterando);
        EXPECT_EQ(painel(1), "Alterando");
        form->Q->Cancel();
        EXPECT_EQ(botoes(form), c.consultando);
        // Listing, copy and help are the screen's business.
        EXPECT_TRUE(form->tbListagem->Enabled());
        EXPECT_TRUE(form->tbCopiar->Enabled());
        EXPECT_TRUE(form->tbAjuda->Enabled());
        // Deleting here nulls the QPointer, so the fixture's destructor has nothing left to free.
        delete form.data();
    }
}

TEST_F(TelaCRUD, SupportLoginHasEveryRightWithoutARow)
{
    // With no rights row at all, this login still gets the full consulting toolbar, the same as
    // the "all rights" case.
    Direitos({});
    LoginUsuario = QStringLiteral("kelvora");
    abre();
    form->Busca(1);
    EXPECT_EQ(botoes(form), "1101111");
}

TEST_F(TelaCRUD, NewFillSaveWritesOneRowAndReturnsToConsulting)
{
    abre();
    // A search text and a filter choice are set before new, so the test can see inserting clear
    // them.
    form->EditBusca->SetText(QStringLiteral("PRI"));
    form->ComboFiltro->SetItemIndex(1);
    form->tbNovo->Click();
    EXPECT_EQ(form->estadoAtual, tetInsercao);
    // Inserting clears the plain edits and combo boxes, search texts included.
    EXPECT_EQ(form->EditBusca->Text(), "");
    EXPECT_EQ(form->ComboFiltro->ItemIndex(), 0);

    form->Q->FieldByName("nome")->SetAsString(QStringLiteral("TERCEIRA"));
    form->tbGravar->Click();

    // The row was applied with key 10, the first value of the sequence, and the code panel shows
    // it.
    EXPECT_EQ(tdb.scalar("select count(*) from crud_teste"), "3");
    EXPECT_EQ(nomeNoBanco(10), "TERCEIRA");
    EXPECT_FALSE(form->Q->UpdatesPending());
    EXPECT_EQ(form->estadoAtual, tetConsulta);
    EXPECT_EQ(painel(1), "Consultando");
    EXPECT_EQ(botoes(form), "1101111");
    EXPECT_EQ(form->PanelCodigo->Caption(), " Código => 10");
    EXPECT_EQ(form->estados.back(), tetConsulta);
}

// A unique index on nome makes the first save fail on the duplicate PRIMEIRA. That attempt draws
// key 10 from the sequence and loses it, so the corrected record is written as 11.
TEST_F(TelaCRUD, ARefusedNewRecordIsSavedWithItsCorrectedValues)
{
    tdb.exec("alter table crud_teste add qtd integer");
    tdb.exec("create unique index crud_teste_nome on crud_teste (nome)");
    abre();
    // The query is closed before its SQL is replaced so that Busca reopens it with the qtd column.
    // Busca(0) opens it empty.
    form->Q->Close();
    form->Q->SQL.SetText(QStringLiteral("select id, nome, qtd from crud_teste where id = :0"));
    form->Busca(0);
    form->tbNovo->Click();
    form->Q->FieldByName("nome")->SetAsString(QStringLiteral("PRIMEIRA"));
    EXPECT_THROW(form->tbGravar->Click(), EDatabaseError);
    EXPECT_EQ(tdb.scalar("select count(*) from crud_teste"), "2");
    // Still a new record being typed, without the key its post drew.
    EXPECT_EQ(form->Q->State(), dsInsert);
    // Either a null or a zero id is accepted, because both are read as a key not yet drawn.
    EXPECT_TRUE(form->Q->FieldByName("id")->IsNull() || form->Q->FieldByName("id")->AsInteger() == 0);

    form->Q->FieldByName("nome")->SetAsString(QStringLiteral("TERCEIRA"));
    form->Q->FieldByName("qtd")->SetAsInteger(9);
    form->tbGravar->Click();
    // The key the failed attempt drew is gone: a gap, never a reuse.
    EXPECT_EQ(tdb.scalar("select id || ' ' || nome || ' ' || qtd from crud_teste where id > 2"), "11 TERCEIRA 9");
    EXPECT_EQ(tdb.scalar("select count(*) from crud_teste"), "3");
    EXPECT_FALSE(form->Q->UpdatesPending());
}

// The query's AfterScroll stores the count before aoMudarDeRegistro increments it. So if the
// module's handler runs first, its last stored value is one less than the final count.
TEST_F(TelaCRUD, HandlersOfTheDataModuleRunBeforeTheFormsOwn)
{
    abre();
    const int estadosAntes = form->mudancasDeEstadoDoModulo;
    form->Busca(2);
    // The module's AfterScroll ran before aoMudarDeRegistro counted the move.
    ASSERT_FALSE(form->rolagensDoModulo.empty());
    EXPECT_EQ(form->rolagensDoModulo.back(), form->mudancasDeRegistro - 1);
    EXPECT_GT(form->mudancasDeEstadoDoModulo, estadosAntes);
    EXPECT_EQ(form->PanelCodigo->Caption(), " Código => 2");
}

// Altering: Esc asks, and No keeps the edit. Then Esc with Yes restores the old values without
// writing anything. Finally Esc while consulting closes the form.
TEST_F(TelaCRUD, EscWhileAlteringAsksAndYesRestoresTheOldValues)
{
    abre();
    form->Busca(1);
    form->tbAlterar->Click();
    form->Q->FieldByName("nome")->SetAsString(QStringLiteral("MUDADA"));
    form->EditDescricao->SetFocus();

    {
        kv::ModalScript script;
        script.press(QStringLiteral("&Não"));
        kv::test::key(Qt::Key_Escape);
        EXPECT_EQ(script.last().flags, 16);
        // section('\n', 1) keeps only the text after the message's first line.
        EXPECT_EQ(script.last().text.section('\n', 1), "Deseja realmente desistir da operação?");
    }
    EXPECT_EQ(form->estadoAtual, tetAlteracao);
    EXPECT_EQ(form->Q->FieldByName("nome")->AsString(), "MUDADA");

    {
        kv::ModalScript script;
        script.press(QStringLiteral("&Sim"));
        kv::test::key(Qt::Key_Escape);
    }
    EXPECT_EQ(form->estadoAtual, tetConsulta);
    EXPECT_EQ(form->Q->FieldByName("nome")->AsString(), "PRIMEIRA");
    EXPECT_EQ(form->EditDescricao->Text(), "PRIMEIRA");
    // The database was never written, because cancelling only drops the cached change.
    EXPECT_EQ(nomeNoBanco(1), "PRIMEIRA");
    EXPECT_TRUE(form->isVisible());
    EXPECT_EQ(botoes(form), "1101111");

    // Consulting, Esc closes at once without asking.
    kv::ModalScript nenhuma;
    kv::test::key(Qt::Key_Escape);
    // Sending the pending deferred deletes finishes the close, so the QPointer can be checked as
    // null.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(form.isNull());
}

TEST_F(TelaCRUD, EscWhileInsertingNoKeepsTheHalfTypedRecord)
{
    abre();
    form->tbNovo->Click();
    form->Q->FieldByName("nome")->SetAsString(QStringLiteral("PELA METADE"));
    form->EditDescricao->SetFocus();
    kv::ModalScript script;
    // Answering No leaves the insert and its typed name in place.
    script.press(QStringLiteral("&Não"));
    kv::test::key(Qt::Key_Escape);
    EXPECT_EQ(form->estadoAtual, tetInsercao);
    EXPECT_EQ(form->Q->FieldByName("nome")->AsString(), "PELA METADE");
}

// Closing while altering asks whether to save. Cancel throws EAbort and keeps the screen. Yes with
// an empty name throws the save handler's error and keeps the screen. Yes with a name saves and
// closes.
TEST_F(TelaCRUD, ClosingWhileEditingAsksWhetherToSave)
{
    abre();
    form->Busca(1);
    form->tbAlterar->Click();
    form->Q->FieldByName("nome")->SetAsString(QStringLiteral("MUDADA"));

    {
        // Cancel: a silent refusal, the screen stays as it was.
        kv::ModalScript script;
        script.press(QStringLiteral("Cancelar"));
        EXPECT_THROW(form->Close(), EAbort);
        EXPECT_EQ(script.last().flags, 2);
        EXPECT_EQ(script.last().text.section('\n', 1), "Deseja salvar alterações antes de sair?");
    }
    EXPECT_TRUE(form->isVisible());
    EXPECT_EQ(form->estadoAtual, tetAlteracao);

    {
        // Yes runs the screen's save; its refusal keeps the screen open.
        form->Q->FieldByName("nome")->SetAsString(QString());
        kv::ModalScript script;
        script.press(QStringLiteral("&Sim"));
        EXPECT_THROW(form->Close(), Exception);
    }
    EXPECT_TRUE(form->isVisible());
    EXPECT_EQ(form->estadoAtual, tetAlteracao);

    {
        form->Q->FieldByName("nome")->SetAsString(QStringLiteral("GRAVADA AO SAIR"));
        kv::ModalScript script;
        script.press(QStringLiteral("&Sim"));
        // The save is applied before the form goes, so the new name is in the database afterwards.
        form->Close();
    }
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(form.isNull());
    EXPECT_EQ(nomeNoBanco(1), "GRAVADA AO SAIR");
}

TEST_F(TelaCRUD, ClosingWhileInsertingAnsweredNoDiscardsAndCloses)
{
    abre();
    form->tbNovo->Click();
    form->Q->FieldByName("nome")->SetAsString(QStringLiteral("DESCARTADA"));
    TQuery *q = form->Q.get();
    bool fechou = false;
    // Replacing AfterClose records that the query was closed when the form shut after No.
    q->AfterClose = [&](TDataSet *) { fechou = true; };
    kv::ModalScript script;
    script.press(QStringLiteral("&Não"));
    form->Close();
    EXPECT_TRUE(fechou);
    // Still two rows: the discarded insert was never applied.
    EXPECT_EQ(tdb.scalar("select count(*) from crud_teste"), "2");
}

TEST_F(TelaCRUD, AFailingSaveLeavesTheScreenEditing)
{
    abre();
    form->tbNovo->Click();
    form->Q->FieldByName("nome")->SetAsString(QStringLiteral("DUPLICADA"));
    // BeforePost keeps a nonzero id, so the duplicate key only fails when the cache is applied to
    // the table.
    form->Q->FieldByName("id")->SetAsInteger(1);  // the key of an existing row
    EXPECT_ANY_THROW(form->tbGravar->Click());
    // The post went through to the cache; the apply failed and stays pending.
    EXPECT_TRUE(form->Q->UpdatesPending());
    // Row 1 keeps its old name because the failed apply changed nothing in the table.
    EXPECT_EQ(nomeNoBanco(1), "PRIMEIRA");
}

// TemRegistro is false on a closed query and on a row whose first field is empty or null.
// AbrirVazio opens the query with parameter 0, which matches none of the rows.
TEST(ControleCRUD, RecordMeansAFirstFieldThatIsNeitherNullNorEmpty)
{
    kv::test::BancoConectado banco;
    banco.tdb.exec("create table crud_codigo (n integer, cod varchar(5))");
    banco.tdb.exec("insert into crud_codigo values (1, ''), (2, null), (3, 'A1')");
    TQuery q;
    q.SetDatabase(&banco.db);
    // cod is listed first, since the rule looks at the first field.
    q.SQL.SetText("select cod, n from crud_codigo where n = :0");
    TDataSource ds(&q);
    TControleCRUD controle(&ds);
    EXPECT_FALSE(controle.TemRegistro());  // closed

    struct Caso {
        int n;
        bool registro;
    };
    // An empty code, a NULL code, a code.
    for (const Caso &c : {Caso{1, false}, Caso{2, false}, Caso{3, true}}) {
        q.Close();
        q.Params[0].SetAsInteger(c.n);
        q.Open();
        EXPECT_EQ(controle.TemRegistro(), c.registro) << c.n;
    }

    controle.AbrirVazio();
    EXPECT_TRUE(q.Active());
    EXPECT_TRUE(q.IsEmpty());
    // AbrirVazio sets the parameter to 0; no row has n = 0, so the query opens empty.
    EXPECT_EQ(q.Params[0].Value(), QVariant(0));
}

} // namespace
