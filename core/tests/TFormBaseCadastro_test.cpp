/*
 * Drives a register screen built on TFormBaseCadastro against a scratch database. Each test gets
 * cad_teste with rows 1 and 2, a sequence starting at 50 and a cad_uso row that points at row 2.
 * The screen is worked only as a user would work it: toolbar clicks, keys and scripted answers to
 * modal questions. Results are read back from the database, the query's state, the status bar and
 * the on/off pattern of six toolbar buttons. ModeloCadTeste gives the base its table, key and
 * statements, plus the hooks it calls on a new record, before a delete and after a save. The model
 * is built in the form's OnCreate, so each test calls abre before touching modelo().
 */
#include "core/TFormBaseCadastro.h"

#include "core/tests/ApoioTelas.h"
#include "core/EstadoBotoes.h"
#include "core/ListaForms.h"
#include "core/Privilegios.h"
#include "core/RotinasGravacao.h"
#include "core/Sessao.h"
#include "core/SqlHelpers.h"
#include "core/TControleTransacao.h"
#include "core/TFormL2.h"
#include "platform/db/Exceptions.h"
#include "platform/db/TDatabase.h"
#include "platform/db/TField.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/DBCtrls.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/ModalScript.h"
#include "platform/ui/tests/UiTestSupport.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/TestDatabase.h"

#include <QCoreApplication>
#include <QPointer>

#include <gtest/gtest.h>

// A register table that another table refers to.
class ModeloCadTeste : public ModeloBase
{
public:
    using ModeloBase::ModeloBase;
    // Sets what the base reads: the table, the sequence new keys come from, the key and
    // description fields, and the entity phrase that the delete question quotes. It also sets the
    // listing and search statements; the search's :0 takes the typed text for like. Clearing
    // either statement makes its toolbar button refuse with a message.
    void Configurar() override
    {
        Tabela = QStringLiteral("cad_teste");
        Sequencia = QStringLiteral("seq_cad_teste");
        CampoChave = QStringLiteral("ctcod");
        CamposChave = QStringList{CampoChave};
        CampoDescricao = QStringLiteral("ctdes");
        Entidade = QStringLiteral("o Registro de Teste");
        SqlListagem = QStringLiteral("select ctcod,ctdes from cad_teste order by ctdes");
        SqlBusca = QStringLiteral("select ctcod,ctdes from cad_teste where ctdes like :0 order by ctdes");
    }
    // Leaves the key alone while chaveDoNovo is zero, so the save draws it from seq_cad_teste (50
    // on the first save). A non-zero value such as 7 is kept, and the sequence is not touched.
    void NovoRegistro(TDataSet *d) override
    {
        if (chaveDoNovo)
            d->FieldByName(QStringLiteral("ctcod"))->SetAsInteger(chaveDoNovo);
    }
    // Refuses the delete while any cad_uso row names the key. Row 2 is named by cad_uso (1, 2), so
    // its delete throws and the row stays, while row 1 may go.
    void AntesDeExcluir(TDataSet *d) override
    {
        if (ExisteRegistro(QStringLiteral("select cuctcod from cad_uso where cuctcod = :0 limit 1"),
                           d->FieldByName(QStringLiteral("ctcod"))->AsInteger()))
            throw Exception(QStringLiteral("Exclusão Rejeitada. Registro de Teste está sendo utilizado em Usos!"));
    }
    // Counts saves the base completed; one insert leaves it at 1.
    void DepoisDeGravar(TDataSet *) override { ++gravacoes; }
    // Zero means the model gives no key of its own.
    int chaveDoNovo = 0;
    int gravacoes = 0;
};

namespace {

// A concrete register screen: a select of one row by its key, a delete by the key as read, and
// three fields of which ctdes is required and labelled "Descrição". It also has an edit bound to
// ctdes, which the Esc test focuses.
class TFormCadTeste : public TFormBaseCadastro
{
public:
    TFormCadTeste()
    {
        SetName(QStringLiteral("FormCadTeste"));
        SetCaption(QStringLiteral("Cadastro de Teste"));
        PanelTitulo->SetCaption(QStringLiteral("REGISTROS DE TESTE"));
        resize(600, 300);
        QueryCadastro.SQL.SetText(QStringLiteral("select *\nfrom cad_teste\nwhere ctcod = :0"));
        // :OLD_ctcod takes the key the row had when read, not any edited value.
        USCadastro.DeleteSQL.SetText(QStringLiteral("delete from cad_teste where ctcod = :OLD_ctcod"));
        QueryCadastro.AddField(QStringLiteral("ctcod"), ftInteger);
        TField *des = QueryCadastro.AddField(QStringLiteral("ctdes"), ftString, fkData, 40);
        // With the field required, saving a new record with no description stops at a warning that
        // names this display label.
        des->SetRequired(true);
        des->SetDisplayLabel(QStringLiteral("Descrição"));
        QueryCadastro.AddField(QStringLiteral("ctqtd"), ftInteger);
        DBEditDes = new TDBEdit(GroupBoxCadastro);
        DBEditDes->SetName(QStringLiteral("DBEditDes"));
        DBEditDes->SetBounds(120, 20, 200, 22);
        DBEditDes->SetDataSource(&DsCadastro);
        DBEditDes->SetDataField(QStringLiteral("ctdes"));
        // The base's FormCreate runs first, and the model is built on DsCadastro only afterwards.
        OnCreate = [this](TObject *s) {
            FormCreate(s);
            Modelo = kv::CriaModelo<ModeloCadTeste>(&DsCadastro);
        };
    }
    // The cast holds because OnCreate builds exactly a ModeloCadTeste.
    ModeloCadTeste *modelo() const { return static_cast<ModeloCadTeste *>(Modelo.get()); }
    // Closes before setting the parameter so that Open rereads. A key with no row, such as 99,
    // leaves the query open and empty.
    void busca(int cod)
    {
        QueryCadastro.Close();
        QueryCadastro.Params[0].SetAsInteger(cod);
        QueryCadastro.Open();
    }
    TField *campo(const char *nome) const { return QueryCadastro.FieldByName(QLatin1String(nome)); }

    TDBEdit *DBEditDes;
};

// form is a QPointer, so it reads null once the screen has freed itself after closing; tdb and
// noBanco come from BancoDeTela.
struct Cadastro : ::testing::Test, kv::test::BancoDeTela {
    QPointer<TFormCadTeste> form;

    Cadastro()
    {
        // Starting at 50 keeps a drawn key apart from the fixture's keys 1 and 2.
        tdb.exec("create sequence seq_cad_teste start 50");
        tdb.exec("create table cad_teste (ctcod integer primary key, ctdes varchar(40), ctqtd integer)");
        tdb.exec("create table cad_uso (cucod integer, cuctcod integer)");
        tdb.exec("insert into cad_teste values (1, 'PRIMEIRO', 3), (2, 'SEGUNDO', 4)");
        // Only row 2 is in use, which decides which delete AntesDeExcluir refuses.
        tdb.exec("insert into cad_uso values (1, 2)");
    }
    ~Cadastro() override
    {
        // When the screen already freed itself, the QPointer is null and this deletes nothing.
        delete form.data();
        // Clears the listing hook that one test installs, so no later test calls into its dead
        // captures.
        kv::MostraListagem = {};
    }
    void abre()
    {
        form = new TFormCadTeste;
        kv::test::showActive(form);
    }
    // Lets tests pass plain literals to the base's check of one value from the database.
    QString noBanco(const char *sql) const { return BancoDeTela::noBanco(QString::fromLatin1(sql)); }
};

// new, alter, save, delete, search, leave
std::string botoes(TFormBaseCadastro *f)
{
    // Builds one character per button, in the order of the comment above, with '1' when enabled:
    // "110111" is every button but save.
    std::string s;
    for (TToolButton *b : {f->tbNovo, f->tbAlterar, f->tbGravar, f->tbExcluir, f->tbBuscar, f->tbSair})
        s += b->Enabled() ? '1' : '0';
    return s;
}

TEST_F(Cadastro, NewFillSaveWritesOneRowWithTheNextKey)
{
    abre();
    // The screen start appends a suffix after " - " to the caption; only the start of the caption
    // is compared.
    EXPECT_EQ(form->Caption().left(20), "Cadastro de Teste - ");
    form->tbNovo->Click();
    // A new record has no key while it is typed; it gets one only on save.
    EXPECT_EQ(form->campo("ctcod")->AsInteger(), 0);
    EXPECT_EQ(form->StatusBar1->Panels(1)->Text(), "Incluindo");
    // The padding and the run of spaces are collapsed on save, so the row holds "TERCEIRO
    // REGISTRO".
    form->campo("ctdes")->SetAsString("  TERCEIRO   REGISTRO ");
    form->tbGravar->Click();

    EXPECT_EQ(noBanco("select count(*) from cad_teste"), "3");
    EXPECT_EQ(noBanco("select ctdes from cad_teste where ctcod = 50"), "TERCEIRO REGISTRO");
    // EstadoAntesDeGravar keeps the state the dataset had when the last save began, since
    // afterwards the dataset is back in browse.
    EXPECT_EQ(EstadoAntesDeGravar, dsInsert);
    EXPECT_EQ(form->QueryCadastro.State(), dsBrowse);
    EXPECT_FALSE(form->QueryCadastro.UpdatesPending());
    EXPECT_EQ(form->modelo()->gravacoes, 1);
    // After the save, the code panel shows the new key and the status bar shows the consulting
    // state.
    EXPECT_EQ(form->PanelCodigo->Caption(), " Código => 50");
    EXPECT_EQ(form->StatusBar1->Panels(1)->Text(), "Consultando");
    EXPECT_EQ(botoes(form), "110111");

    // An edit writes only what changed and is told apart from an insert.
    form->tbAlterar->Click();
    form->campo("ctqtd")->SetAsInteger(9);
    form->tbGravar->Click();
    // The same save path tells an edit from an insert by this state.
    EXPECT_EQ(EstadoAntesDeGravar, dsEdit);
    EXPECT_EQ(noBanco("select ctqtd from cad_teste where ctcod = 50"), "9");
    // ChaveAntesDeEditar is the key as it was when the edit started.
    EXPECT_EQ(form->ChaveAntesDeEditar, QVariant(50));
}

TEST_F(Cadastro, AKeyGivenByTheModelIsKept)
{
    abre();
    form->modelo()->chaveDoNovo = 7;
    form->tbNovo->Click();
    form->campo("ctdes")->SetAsString("SETIMO");
    form->tbGravar->Click();
    EXPECT_EQ(noBanco("select ctdes from cad_teste where ctcod = 7"), "SETIMO");
    // With last_value still 50 and is_called false, nextval was never called on the sequence.
    EXPECT_EQ(noBanco("select last_value from seq_cad_teste"), "50");
    EXPECT_EQ(noBanco("select is_called from seq_cad_teste"), "f");
}

TEST_F(Cadastro, AMissingRequiredFieldIsWarnedAndNothingIsPosted)
{
    abre();
    form->tbNovo->Click();
    kv::ModalScript script;
    script.press("OK");
    form->tbGravar->Click();
    EXPECT_EQ(script.last().flags, 4);
    EXPECT_EQ(script.last().text.section('\n', 1), "É obrigatório o preenchimento do campo \"Descrição\"");
    // The new record stays in insert with its typing kept, and nothing reached the table.
    EXPECT_EQ(form->QueryCadastro.State(), dsInsert);
    EXPECT_EQ(noBanco("select count(*) from cad_teste"), "2");
}

TEST_F(Cadastro, EscWhileEditingAsksToCloseAndCancelKeepsEditing)
{
    abre();
    form->busca(1);
    form->tbAlterar->Click();
    form->campo("ctdes")->SetAsString("MUDADO");
    // The focus is put in the edit so that Esc goes through the screen's key handling.
    form->DBEditDes->SetFocus();
    {
        kv::ModalScript script;
        script.press("Cancelar");
        kv::test::key(Qt::Key_Escape);
        // Exactly one question is asked; answering "Cancelar" keeps the screen open and the record
        // in edit.
        ASSERT_EQ(script.shown().size(), 1u);
        EXPECT_EQ(script.last().text.section('\n', 1), "Deseja salvar alterações antes de sair?");
    }
    EXPECT_TRUE(form->isVisible());
    EXPECT_EQ(form->QueryCadastro.State(), dsEdit);

    {
        kv::ModalScript script;
        script.press("&Não");
        // "&Não" closes without saving. The form frees itself through a deferred delete, which
        // sendPostedEvents then runs.
        kv::test::key(Qt::Key_Escape);
    }
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(form.isNull());
    // The typed "MUDADO" never reached the table.
    EXPECT_EQ(noBanco("select ctdes from cad_teste where ctcod = 1"), "PRIMEIRO");
}

TEST_F(Cadastro, ARefusedCloseLeavesTheScreenMarkedOpen)
{
    abre();
    // Registered in the open-screens list so the refused close can be seen leaving its entry
    // marked open.
    RegistraFormAberto(form);
    form->busca(1);
    form->tbAlterar->Click();
    kv::ModalScript script;
    script.press("Cancelar");
    // Answering "Cancelar" makes Close throw EAbort instead of returning.
    EXPECT_THROW(form->Close(), EAbort);
    ASSERT_NE(PrimeiroTipoForm(), nullptr);
    EXPECT_TRUE(PrimeiroTipoForm()->open);
}

TEST_F(Cadastro, DeleteAsksAndIsRefusedWhileAnotherTableRefersToTheRow)
{
    abre();
    form->busca(1);
    {
        kv::ModalScript script;
        script.press("&Não");
        form->tbExcluir->Click();
        // From its second line on, the question quotes the entity phrase from Configurar and the
        // description of the current row.
        EXPECT_EQ(script.last().flags, 1);
        EXPECT_EQ(script.last().text.section('\n', 1, -1), "tem certeza que deseja excluir o Registro de Teste\n\"PRIMEIRO\"?");
    }
    EXPECT_EQ(noBanco("select count(*) from cad_teste where ctcod = 1"), "1");
    {
        kv::ModalScript script;
        script.press("&Sim");
        form->tbExcluir->Click();
    }
    EXPECT_EQ(noBanco("select count(*) from cad_teste where ctcod = 1"), "0");
    // After the delete the query is empty, and the toolbar falls back to new, search and leave.
    EXPECT_TRUE(form->QueryCadastro.IsEmpty());
    EXPECT_EQ(botoes(form), "100011");

    // Row 2 is named in cad_uso, so the model's check throws out of the click after the user says
    // yes.
    form->busca(2);
    kv::ModalScript script;
    script.press("&Sim");
    try {
        form->tbExcluir->Click();
        ADD_FAILURE() << "the deletion went through";
    } catch (const Exception &e) {
        EXPECT_TRUE(e.message().startsWith("Exclusão Rejeitada.")) << e.message().toStdString();
    }
    EXPECT_EQ(noBanco("select count(*) from cad_teste where ctcod = 2"), "1");
    // The refused row stays both in the table and in the query, with no cached delete left
    // waiting.
    EXPECT_EQ(form->QueryCadastro.RecordCount(), 1);
    EXPECT_FALSE(form->QueryCadastro.UpdatesPending());
}

// Each case adds one constraint and types a new record that breaks it. The save must throw
// EDatabaseError with nothing written; the values are then corrected and saved. The constraint is
// dropped at the end of each case, so the next case starts clean. For example, the check case
// types 500 against ctqtd < 100, then saves 5.
TEST_F(Cadastro, ARefusedNewRecordIsSavedWithItsCorrectedValues)
{
    struct Caso {
        const char *nome;
        const char *restricao, *retira;
        const char *descricao;
        QVariant quantidade;
        const char *descricaoCorrigida;
        int quantidadeCorrigida;
        const char *esperado;
    };
    const Caso casos[] = {
        {"duplicate description", "create unique index cad_teste_des on cad_teste (ctdes)",
         "drop index cad_teste_des", "PRIMEIRO", QVariant(), "TERCEIRO", 9, "TERCEIRO 9"},
        {"required column", "alter table cad_teste alter ctqtd set not null",
         "alter table cad_teste alter ctqtd drop not null", "QUARTO", QVariant(), nullptr, 7, "QUARTO 7"},
        {"check", "alter table cad_teste add constraint cad_teste_qtd check (ctqtd < 100)",
         "alter table cad_teste drop constraint cad_teste_qtd", "QUINTO", QVariant(500), nullptr, 5, "QUINTO 5"},
    };
    abre();
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nome);
        tdb.exec(QString::fromLatin1(c.restricao));
        form->tbNovo->Click();
        form->campo("ctdes")->SetAsString(QString::fromLatin1(c.descricao));
        // An empty QVariant writes NULL, which the not-null case needs.
        form->campo("ctqtd")->SetValue(c.quantidade);
        const QString antes = noBanco("select count(*) from cad_teste");
        EXPECT_THROW(form->tbGravar->Click(), EDatabaseError);
        EXPECT_EQ(noBanco("select count(*) from cad_teste"), antes);
        // Still a new record being typed, without the key its post drew.
        EXPECT_EQ(form->QueryCadastro.State(), dsInsert);
        EXPECT_EQ(form->campo("ctcod")->AsInteger(), 0);

        // A null corrected description keeps the one already typed.
        if (c.descricaoCorrigida)
            form->campo("ctdes")->SetAsString(QString::fromLatin1(c.descricaoCorrigida));
        form->campo("ctqtd")->SetAsInteger(c.quantidadeCorrigida);
        form->tbGravar->Click();
        // The key is read back instead of assumed, since the refused post drew its own.
        const int chave = form->campo("ctcod")->AsInteger();
        EXPECT_GT(chave, 0);
        EXPECT_EQ(noBanco(qPrintable(
                      QStringLiteral("select ctdes || ' ' || ctqtd from cad_teste where ctcod = %1").arg(chave))),
                  c.esperado);
        EXPECT_FALSE(form->QueryCadastro.UpdatesPending());
        EXPECT_EQ(EstadoAntesDeGravar, dsInsert);
        tdb.exec(QString::fromLatin1(c.retira));
    }
    // Two fixture rows plus one row saved per case.
    EXPECT_EQ(noBanco("select count(*) from cad_teste"), "5");
}

TEST_F(Cadastro, ADeleteRefusedByTheDatabaseBringsTheRowBackAndLeavesNothingPending)
{
    // A foreign key from cad_ref makes the database itself refuse deleting row 1, unlike cad_uso,
    // which only the model checks.
    tdb.exec("create table cad_ref (crctcod integer references cad_teste (ctcod))");
    tdb.exec("insert into cad_ref values (1)");
    abre();
    form->busca(1);
    {
        // The refusal is the database's answer, shown as information and
        // naming the table that still points at the row.
        kv::ModalScript script;
        // Two answers are queued: "&Sim" to the delete question, then "OK" to the refusal that
        // follows.
        script.press("&Sim").press("OK");
        form->tbExcluir->Click();
        ASSERT_EQ(script.shown().size(), 2u);
        EXPECT_EQ(script.shown()[1].flags, 8);
        EXPECT_TRUE(script.shown()[1].text.contains("cad_ref")) << script.shown()[1].text.toStdString();
    }
    EXPECT_EQ(noBanco("select count(*) from cad_teste where ctcod = 1"), "1");
    // The refused delete is undone on the screen: the row is back unchanged, nothing is pending
    // and the toolbar is as it is while consulting.
    EXPECT_EQ(form->QueryCadastro.RecordCount(), 1);
    EXPECT_EQ(form->campo("ctdes")->AsString(), "PRIMEIRO");
    EXPECT_FALSE(form->QueryCadastro.UpdatesPending());
    EXPECT_EQ(botoes(form), "110111");

    form->tbNovo->Click();
    form->campo("ctdes")->SetAsString("DEPOIS DA RECUSA");
    form->tbGravar->Click();
    // A later new record still gets 50, the sequence's first value, and saves normally.
    EXPECT_EQ(noBanco("select ctdes from cad_teste where ctcod = 50"), "DEPOIS DA RECUSA");
    EXPECT_EQ(noBanco("select count(*) from cad_teste"), "3");
}

TEST_F(Cadastro, ToolbarFollowsStateAndRights)
{
    // Each case sets the rights, opens a fresh screen and reads the toolbar four times: empty,
    // consulting one row, editing, and consulting again after the cancel. While editing, only save
    // is on, whatever the rights.
    struct Caso {
        const char *nome;
        kv::DireitosRotina linha;  // alter, insert, delete
        std::string vazio, consultando, editando;
    };
    const Caso casos[] = {
        {"all rights", {"S", "S", "S"}, "100011", "110111", "001000"},
        {"insert without alter", {"N", "S", "S"}, "100011", "100111", "001000"},
        {"no insert", {"S", "N", "S"}, "000011", "010111", "001000"},
        {"no delete", {"S", "S", "N"}, "100011", "110011", "001000"},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nome);
        // Set before each screen is opened.
        Direitos(c.linha);
        abre();
        EXPECT_EQ(botoes(form), c.vazio);
        form->busca(1);
        EXPECT_EQ(botoes(form), c.consultando);
        form->QueryCadastro.Edit();
        EXPECT_EQ(botoes(form), c.editando);
        form->QueryCadastro.Cancel();
        EXPECT_EQ(botoes(form), c.consultando);
        // The screen is deleted inside the loop so each case starts from a new one; the QPointer
        // then reads null for the fixture's destructor.
        delete form.data();
    }
}

TEST_F(Cadastro, CopyIsEnabledOnlyWhenShownConsultingARecord)
{
    abre();
    form->busca(1);
    // While hidden, copy stays off even when consulting.
    EXPECT_FALSE(form->tbCopiar->Enabled());
    form->tbCopiar->SetVisible(true);
    form->busca(2);
    // Once visible, copy follows the state: on when consulting a row, off while editing, and off
    // when the search found nothing.
    EXPECT_TRUE(form->tbCopiar->Enabled());
    form->tbAlterar->Click();
    EXPECT_FALSE(form->tbCopiar->Enabled());
    form->QueryCadastro.Cancel();
    EXPECT_TRUE(form->tbCopiar->Enabled());
    form->busca(99);
    EXPECT_FALSE(form->tbCopiar->Enabled());
}

TEST_F(Cadastro, SearchAndListingNeedTheirStatements)
{
    abre();
    kv::DadosListagem *vista = nullptr;
    QString titulo;
    // Replaces the listing display so the click only hands over its data. vista points into that
    // data, so afterwards it is only checked for null.
    kv::MostraListagem = [&](kv::DadosListagem &d) {
        vista = &d;
        titulo = d.tituloImpressao;
    };
    form->tbListagem->Click();
    EXPECT_NE(vista, nullptr);
    // The print title is "Listagem de " followed by the caption of the screen's title panel.
    EXPECT_EQ(titulo, "Listagem de REGISTROS DE TESTE");

    // The search reloads the register on the chosen row.
    {
        kv::ModalScript script;
        // Runs on the search dialog when it opens. Moving to row 2 and double-clicking the grid
        // picks that row, and the screen reloads it.
        script.with<TFormL2>([](TFormL2 &f) {
            ASSERT_TRUE(f.QueryLoc.Locate("ctcod", 2));
            f.DBGridBDblClick(&f);
        });
        form->tbBuscar->Click();
    }
    EXPECT_EQ(form->campo("ctdes")->AsString(), "SEGUNDO");

    form->modelo()->SqlBusca.clear();
    form->modelo()->SqlListagem.clear();
    for (TToolButton *botao : {form->tbBuscar, form->tbListagem}) {
        kv::ModalScript script;
        script.press("OK");
        // With no statement, each button shows a message and aborts.
        EXPECT_THROW(botao->Click(), EAbort);
        EXPECT_EQ(script.last().flags, 4);
    }
    // Each script has been removed on leaving its scope.
    EXPECT_EQ(kv::ModalScript::current(), nullptr);
}

TEST_F(Cadastro, RefreshRereadsAnOpenQueryOnly)
{
    abre();
    form->QueryCadastro.Close();
    // Refresh leaves a closed query closed instead of opening it.
    form->tbAtualizar->Click();
    EXPECT_FALSE(form->QueryCadastro.Active());
    form->busca(1);
    tdb.exec("update cad_teste set ctdes = 'DE FORA' where ctcod = 1");
    // On an open query, refresh rereads the row and picks up a change written outside the screen.
    form->tbAtualizar->Click();
    EXPECT_EQ(form->campo("ctdes")->AsString(), "DE FORA");
}

TEST_F(Cadastro, FreeToolbarRoutinesTellARecordApart)
{
    abre();
    // A row whose first field is NULL.
    form->QueryCadastro.Close();
    // nullif makes row 1 come back with a NULL ctcod.
    form->QueryCadastro.SQL.SetText("select nullif(ctcod, 1) as ctcod, ctdes, ctqtd from cad_teste where ctcod = :0");
    form->QueryCadastro.Params[0].SetAsInteger(1);
    form->QueryCadastro.Open();

    // HabilitaBotoes gives this row the empty pattern, as if no record were shown.
    HabilitaBotoes(&form->DsCadastro, form, true, true, true);
    EXPECT_EQ(botoes(form), "100011");
    DireitoIncluir = DireitoAlterar = DireitoExcluir = true;
    form->tbListagem->SetEnabled(false);
    // With all three rights on, HabilitaBotoesDireitos gives the consulting pattern for the same
    // row and turns listing back on; in edit it turns listing off.
    HabilitaBotoesDireitos(&form->DsCadastro, form);
    EXPECT_EQ(botoes(form), "110111");
    EXPECT_TRUE(form->tbListagem->Enabled());
    form->QueryCadastro.Edit();
    HabilitaBotoesDireitos(&form->DsCadastro, form);
    EXPECT_FALSE(form->tbListagem->Enabled());
    form->QueryCadastro.Cancel();
    // The rights are globals and are reset so later tests start without them.
    DireitoIncluir = DireitoAlterar = DireitoExcluir = false;

    HabilitaBotoes(&form->DsCadastro, nullptr, true, true, true);  // no form: nothing
}

} // namespace
