/*
 * Checks the screen helpers: balloon hints built from control hints, the list of open screens,
 * Enter navigation and focus colouring in a data grid, switching a grid's editing on and off, and
 * unmasking a partner's document field. The list tests share one global record list through
 * PrimeiroTipoForm, so each one closes its screens and calls LiberaListaForms to leave the list
 * empty for the next. Closed screens are freed by deferred delete, so the tests flush those events
 * before checking what survived.
 */
#include "core/RotinasForm.h"

#include "core/ListaForms.h"
#include "core/TDBGridAutoEdit.h"
#include "core/Sessao.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TDatabase.h"
#include "platform/db/TQuery.h"
#include "platform/ui/BalloonHint.h"
#include "platform/ui/DBCtrls.h"
#include "platform/ui/DBGrids.h"
#include "platform/ui/Forms.h"
#include "platform/ui/StdCtrls.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/TestDatabase.h"

#include <QCoreApplication>
#include <QPointer>

#include <gtest/gtest.h>

TEST(DicasBalao, TheHintGivesTheBalloonItsTitleAndBody)
{
    // The form owns every control, and DicasBalao walks them. A hint split by "|" gives the
    // balloon its title from the first part and its body from the others joined by CRLF.
    TForm form;
    auto *comTitulo = new TEdit(&form);
    comTitulo->SetName("EditCodigo");
    comTitulo->SetHint("Código do cliente|Informe o código|ou tecle espaço");
    auto *semTitulo = new TEdit(&form);
    semTitulo->SetName("EditNome");
    semTitulo->SetHint("Nome completo");
    auto *semNome = new TEdit(&form);
    semNome->SetHint("Sem nome");
    auto *rotulo = new TLabel(&form, "Rótulo");
    rotulo->SetName("Label1");
    rotulo->SetHint("Rótulo|não é janela");

    DicasBalao(&form);
    // A second pass must not add a second balloon, which the count of BalloonHint children checks
    // below.
    DicasBalao(&form);

    const kv::BalloonHint *b = kv::BalloonHint::of(comTitulo);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->title(), "Código do cliente");
    EXPECT_EQ(b->body(), "Informe o código\r\nou tecle espaço");
    // Once the balloon takes over, the control's own hint display is expected to be off.
    EXPECT_FALSE(comTitulo->ShowHint());
    EXPECT_EQ(comTitulo->findChildren<kv::BalloonHint *>().size(), 1);
    ASSERT_NE(kv::BalloonHint::of(semTitulo), nullptr);
    // A hint with no "|" keeps its whole text as the body and gets the default title "Informação".
    EXPECT_EQ(kv::BalloonHint::of(semTitulo)->title(), "Informação");
    EXPECT_EQ(kv::BalloonHint::of(semTitulo)->body(), "Nome completo");
    // An unnamed control gets no balloon, and neither does the label, even though its hint has a
    // title.
    EXPECT_EQ(kv::BalloonHint::of(semNome), nullptr);
    EXPECT_EQ(kv::BalloonHint::of(rotulo), nullptr);
}

namespace {

// Shows a named form and registers it as open. Its OnClose marks the record closed and answers
// caFree, so Close frees the form later through a deferred delete rather than at once.
TForm *telaRegistrada(const QString &nome)
{
    auto *f = new TForm;
    f->SetName(nome);
    f->OnClose = [f](TObject *, TCloseAction &action) {
        RegistraFormFechado(f);
        action = caFree;
    };
    f->Show();
    RegistraFormAberto(f);
    return f;
}

// Counts the records by following next from PrimeiroTipoForm until null.
int registros()
{
    int n = 0;
    for (TipoForm *r = PrimeiroTipoForm(); r; r = r->next)
        ++n;
    return n;
}

void liberaFormsFechados()
{
    // caFree only posts the deletion; dispatching the pending DeferredDelete events is what
    // destroys the closed forms before the test looks at them.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

} // namespace

TEST(ListaForms, AScreenOpenedAgainReusesItsRecord)
{
    TForm *primeira = telaRegistrada("FormCli");
    primeira->Close();
    liberaFormsFechados();
    // Opening "FormCli" again must update its existing record with the new form and mark it open,
    // not add a second record.
    TForm *segunda = telaRegistrada("FormCli");

    EXPECT_EQ(registros(), 1);
    EXPECT_EQ(PrimeiroTipoForm()->form, segunda);
    EXPECT_TRUE(PrimeiroTipoForm()->open);

    segunda->Close();
    liberaFormsFechados();
    // Emptying the list leaves PrimeiroTipoForm null, so the next test starts with no records.
    LiberaListaForms();
    EXPECT_EQ(PrimeiroTipoForm(), nullptr);
}

TEST(ListaForms, TheOpenScreensCloseNewestFirstBeforeTheMainFormMay)
{
    QPointer<TForm> clientes = telaRegistrada("FormCli");
    QPointer<TForm> produtos = telaRegistrada("FormPro");
    // A screen freed without marking itself closed must not be closed again.
    QPointer<TForm> perdida = telaRegistrada("FormPerdida");
    // Deleted directly, this form never calls RegistraFormFechado, so its record still reads open
    // while the form is gone.
    delete perdida.data();

    // Each call closes the newest screen still alive and answers false while it closed one.
    // "FormPro" goes first because "FormPerdida" is already gone, and it answers true only once no
    // screen remains.
    EXPECT_FALSE(FechaPrimeiroFormAberto());
    liberaFormsFechados();
    EXPECT_TRUE(produtos.isNull());
    EXPECT_FALSE(clientes.isNull());

    EXPECT_FALSE(FechaPrimeiroFormAberto());
    liberaFormsFechados();
    EXPECT_TRUE(clientes.isNull());

    EXPECT_TRUE(FechaPrimeiroFormAberto());
    // A null form, as clientes is by now, gives a null record.
    EXPECT_EQ(RegistraFormFechado(clientes), nullptr);
    LiberaListaForms();
}

// Two rows in a table whose id and valor fields are read-only. The grid shows id, nome, valor and
// obs as columns 0 to 3, so only 1 and 3 are writable.
struct EnterNaGrade : ::testing::Test {
    kv::test::TestDatabase tdb;
    TDatabase db;
    TQuery q;
    TDataSource ds{&q};
    TForm form;
    TDBGrid *grade = new TDBGrid(&form);

    EnterNaGrade()
    {
        db.SetConnectionString(tdb.conninfo());
        db.Open();
        tdb.exec("create table itens (id integer primary key, nome varchar(20), valor integer, obs varchar(20))");
        tdb.exec("insert into itens values (1, 'A', 10, ''), (2, 'B', 20, '')");
        q.SetDatabase(&db);
        q.SQL.SetText("select id, nome, valor, obs from itens order by id");
        q.SetCachedUpdates(true);
        q.SetTableName("itens");
        q.SetKeyFieldNames("id");
        q.Open();
        q.FieldByName("id")->SetReadOnly(true);
        q.FieldByName("valor")->SetReadOnly(true);
        for (const char *c : {"id", "nome", "valor", "obs"})
            grade->AddColumn(c);
        grade->SetDataSource(&ds);
        form.Show();
    }

    // Sends Enter (character 13) through EnterGrade, expects the key to come back unchanged, and
    // returns the column then selected.
    int enter()
    {
        QChar k(13);
        EnterGrade(grade, k);
        EXPECT_EQ(k, QChar(13));
        return grade->SelectedIndex();
    }
};

TEST_F(EnterNaGrade, GoesToTheNextWritableColumnAndPastTheLastToTheNextRecord)
{
    grade->SetSelectedIndex(1);
    // From nome (1), Enter skips the read-only valor (2) and lands on obs (3).
    EXPECT_EQ(enter(), 3);

    q.Edit();
    q.FieldByName("obs")->SetAsString("NOTA");
    // While editing, Enter on the last writable column posts the row and moves to record 2 at its
    // first writable column, nome. Cached updates keep the change pending instead of applying it.
    EXPECT_EQ(enter(), 1);
    EXPECT_EQ(q.State(), dsBrowse);
    EXPECT_EQ(q.RecNo(), 2);
    EXPECT_TRUE(q.UpdatesPending());

    // Not editing, the last column gives way to the first.
    grade->SetSelectedIndex(3);
    EXPECT_EQ(enter(), 0);
    EXPECT_EQ(q.RecNo(), 2);

    // A column without a field keeps the focus where it is.
    grade->Columns(2)->SetFieldName("inexistente");
    grade->SetSelectedIndex(1);
    EXPECT_EQ(enter(), 1);
}

// EntraCampo paints the column with CorCampoFocado and a bold white font. The grid's model then
// reports a background of (0, 128, 192) for that column's cells.
TEST_F(EnterNaGrade, AFocusedColumnIsPaintedAndLeavingItChangesNothing)
{
    TColumn *nome = grade->Columns(1);
    EntraCampo(nome);
    EXPECT_EQ(nome->Color(), kv::CorCampoFocado);
    EXPECT_EQ(nome->Font()->Color(), clWhite);
    EXPECT_EQ(nome->Font()->Style(), fsBold);
    EXPECT_EQ(grade->model()->index(0, 1).data(Qt::BackgroundRole).value<QBrush>().color(), QColor(0, 128, 192));

    // SaiCampo is expected to leave the focused colour in place.
    SaiCampo(nome);
    EXPECT_EQ(nome->Color(), kv::CorCampoFocado);
}

TEST_F(EnterNaGrade, SwitchingEditingOffMakesEveryColumnReadOnlyAndBackAsItWas)
{
    grade->Columns(1)->SetColor(clYellow);
    grade->Columns(3)->SetReadOnly(true);
    // Column 1 is given yellow and column 3 is made read-only first, so the test can check that
    // turning editing back on restores each column as it was.
    TDBGridAutoEdit auto_(grade);

    auto_.SetAutoEdit(false);
    EXPECT_FALSE(ds.AutoEdit);
    for (int i = 0; i < grade->ColumnCount(); ++i) {
        EXPECT_TRUE(grade->Columns(i)->ReadOnly()) << i;
        EXPECT_EQ(grade->Columns(i)->Color(), clInfoBk) << i;
    }

    auto_.SetAutoEdit(true);
    EXPECT_TRUE(ds.AutoEdit);
    EXPECT_FALSE(grade->Columns(1)->ReadOnly());
    EXPECT_EQ(grade->Columns(1)->Color(), clYellow);
    EXPECT_EQ(grade->Columns(0)->Color(), clWindow);
    EXPECT_TRUE(grade->Columns(3)->ReadOnly());
}

TEST_F(EnterNaGrade, TheDocumentFieldOfThePartnerBeingEditedLosesItsMaskOnEntry)
{
    TQuery parceiro;
    parceiro.SetDatabase(&db);
    parceiro.SQL.SetText("select 1 as parcod, '12345678901'::varchar(14) as parcnpjcpf");
    parceiro.SetCachedUpdates(true);
    parceiro.Open();
    TField *documento = parceiro.FieldByName("parcnpjcpf");
    documento->SetEditMask("999.999.999-99;0;_");
    // The global hook supplies the central partner dataset; it is reset at the end so no other
    // test sees a dataset that no longer exists.
    kv::DataSetParceiroCentral = [&] { return &parceiro; };
    TEdit edit;

    // Entering the field paints the edit either way, but the mask is cleared only while the
    // partner dataset is in edit state.
    EntraCampoDocumento(&edit);
    EXPECT_EQ(documento->EditMask(), "999.999.999-99;0;_");
    EXPECT_EQ(edit.Color(), kv::CorCampoFocado);

    parceiro.Edit();
    EntraCampoDocumento(&edit);
    EXPECT_EQ(documento->EditMask(), "");

    // A register with its own partner module: the field's own row loses the
    // mask, the central one keeps it.
    documento->SetEditMask("999.999.999-99;0;_");
    TQuery proprio;
    proprio.SetDatabase(&db);
    proprio.SQL.SetText("select 2 as parcod, '12345678909'::varchar(14) as parcnpjcpf, 'X'::varchar(20) as parrg");
    proprio.SetCachedUpdates(true);
    proprio.Open();
    TField *documentoProprio = proprio.FieldByName("parcnpjcpf");
    documentoProprio->SetEditMask("999.999.999-99;0;_");
    TDataSource fonte;
    fonte.SetDataSet(&proprio);
    TDBEdit rg;
    rg.SetDataSource(&fonte);
    rg.SetDataField("parrg");
    // A TDBEdit bound to a dataset that has its own parcnpjcpf field works on that dataset's field
    // instead of the central one. Even then the mask goes only once that dataset is being edited.
    EntraCampoDocumento(&rg);
    EXPECT_EQ(documentoProprio->EditMask(), "999.999.999-99;0;_");  // not being edited
    proprio.Edit();
    EntraCampoDocumento(&rg);
    EXPECT_EQ(documentoProprio->EditMask(), "");
    EXPECT_EQ(documento->EditMask(), "999.999.999-99;0;_");
    kv::DataSetParceiroCentral = nullptr;
}
