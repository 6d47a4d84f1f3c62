/*
 * Checks the save, copy, delete, listing and query routines against a real test database. The
 * fixture's query uses cached updates with a TUpdateSQL, and its BeforePost calls ValidaEGeraSQL,
 * which writes the insert or update statement into that object from the fields set or changed. The
 * fixture also points the global vuzov and TControleTransacao at its database and clears both,
 * with the FormAtivoHook, MostraListagem and LembraCodigoCopia hooks, in TearDown. ModalScript
 * answers and records the dialogs the routines show, so each test can check their flags and text.
 */
#include "core/RotinasGravacao.h"
#include "core/RecusaGravacao.h"

#include "core/FormAtivo.h"
#include "core/Sessao.h"
#include "core/SqlHelpers.h"
#include "core/TControleTransacao.h"

#include "platform/db/TDataSource.h"
#include "platform/db/TDatabase.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "platform/db/TUpdateSQL.h"
#include "platform/ui/ModalScript.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/TestDatabase.h"

#include <QLineEdit>
#include <QWidget>

#include <gtest/gtest.h>

// Stand-ins for the screens whose record copy has its own identity rule.
class TFormPro : public QWidget {
    Q_OBJECT
};

namespace {

// The table has the compound key (a, b). Only DeleteSQL is written by hand; the insert and update
// statements come from ValidaEGeraSQL on each post.
class GravacaoTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        db.exec(R"(create table t_valida (a integer, b integer, nome varchar(40), apelido varchar(40),
                   ususenha varchar(40), obs text, primary key (a, b)))");
        database.SetConnectionString(db.conninfo());
        database.Open();
        vuzov = &database;
        TControleTransacao::DefineDatabase(&database);

        q.SetDatabase(&database);
        q.SQL.SetText("select a, b, nome, apelido, ususenha, obs from t_valida order by a, b");
        q.SetCachedUpdates(true);
        q.SetUpdateObject(&update);
        update.DeleteSQL.SetText("delete from t_valida where a = :OLD_a and b = :OLD_b");
        q.BeforePost = [this](TDataSet *) {
            ValidaEGeraSQL(&fonte, "t_valida", QStringList{"a", "b"});
        };
        fonte.SetDataSet(&q);
    }
    void TearDown() override
    {
        // The hooks hold lambdas that capture a test's locals, so they are emptied before those
        // locals go out of scope.
        kv::FormAtivoHook = {};
        kv::MostraListagem = {};
        kv::LembraCodigoCopia = {};
        vuzov = nullptr;
        TControleTransacao::DefineDatabase(nullptr);
    }

    kv::test::TestDatabase db;
    TDatabase database;
    TQuery q;
    TUpdateSQL update;
    TDataSource fonte;
};

// Only the fields given a value are listed, yet obs, a text column, is left out although it was
// set and is stored as NULL. nome is trimmed and its inner runs of spaces collapsed ("  JOSE   DA
// SILVA " becomes "JOSE DA SILVA"), while ususenha is kept exactly as typed.
TEST_F(GravacaoTest, InsertListsTheSetFieldsNormalised)
{
    q.Open();
    q.Insert();
    q.FieldByName("a")->SetAsInteger(1);
    q.FieldByName("b")->SetAsInteger(2);
    q.FieldByName("nome")->SetAsString("  JOSE   DA  SILVA ");
    q.FieldByName("ususenha")->SetAsString(" se  nha ");
    q.FieldByName("obs")->SetAsString("memo saved by the screen");
    q.Post();

    EXPECT_EQ(update.InsertSQL.Text(), "insert into t_valida\n"
                                       "(a\n"
                                       " , b\n"
                                       " , nome\n"
                                       " , ususenha\n"
                                       ")\n"
                                       "values\n"
                                       "(:a\n"
                                       " , :b\n"
                                       " , :nome\n"
                                       " , :ususenha\n"
                                       ")");
    EXPECT_EQ(q.FieldByName("nome")->AsString(), "JOSE DA SILVA");
    EXPECT_EQ(q.FieldByName("ususenha")->AsString(), " se  nha ");

    q.ApplyUpdates();
    EXPECT_EQ(db.scalar("select nome || '|' || ususenha || '|' || coalesce(obs, 'NULL') from t_valida"),
              "JOSE DA SILVA| se  nha |NULL");
}

// apelido carries tag 1, and its value is stored with its spaces untouched, while nome is
// normalised.
TEST_F(GravacaoTest, ModifyListsTheChangedFieldsAndTheCompoundKey)
{
    db.exec("insert into t_valida (a, b, nome, apelido) values (1, 2, 'ANTIGO', 'X')");
    q.Open();
    q.FieldByName("apelido")->SetTag(1);

    update.ModifySQL.SetText("previous statement");
    q.Edit();
    q.Post();
    // A post that changed nothing leaves the earlier ModifySQL as it was.
    EXPECT_EQ(update.ModifySQL.Text(), "previous statement") << "nothing changed";

    q.Edit();
    q.FieldByName("nome")->SetAsString(" NOVO   NOME ");
    q.FieldByName("apelido")->SetAsString("  COM   TAG ");
    q.Post();
    // Changed fields go in the set clause; each key field is matched on its OLD_ parameter in the
    // where clause.
    EXPECT_EQ(update.ModifySQL.Text(), "update t_valida\n"
                                       " set \n"
                                       "nome = :nome\n"
                                       " , apelido = :apelido\n"
                                       " where \n"
                                       "a = :OLD_a\n"
                                       " and b = :OLD_b");
    q.ApplyUpdates();
    EXPECT_EQ(db.scalar("select nome || '|' || apelido from t_valida"), "NOVO NOME|  COM   TAG ");
}

TEST_F(GravacaoTest, SingleKeyAndRequiredFields)
{
    db.exec("insert into t_valida (a, b, nome) values (1, 2, 'A')");
    // The key given as one name makes the where clause match only a.
    q.BeforePost = [this](TDataSet *) { ValidaEGeraSQL(&fonte, "t_valida", "a"); };
    q.Open();
    q.FieldByName("nome")->SetRequired(true);
    q.FieldByName("nome")->SetDisplayLabel("Nome");
    q.FieldByName("b")->SetRequired(true);

    q.Edit();
    q.FieldByName("nome")->SetAsString("");
    {
        kv::ModalScript script;
        script.result(1);
        EXPECT_THROW(q.Post(), EAbort);
        ASSERT_EQ(script.shown().size(), 1u) << "only the first missing field is reported";
        // A missing required field shows a single dialog with flags 4 and then raises EAbort. The
        // record stays in edit state, so the user can fix the field and post again.
        EXPECT_EQ(script.shown()[0].flags, 4);
        EXPECT_TRUE(script.shown()[0].text.endsWith("\nÉ obrigatório o preenchimento do campo \"Nome\""))
            << qPrintable(script.shown()[0].text);
    }
    EXPECT_EQ(q.State(), dsEdit);

    q.FieldByName("nome")->SetAsString("B");
    q.Post();
    EXPECT_EQ(update.ModifySQL.Text(), "update t_valida\n set \nnome = :nome\n where \na = :OLD_a");
}

// The key fact is the order: RecusaGravacao (type 4) is raised without a dialog, the owner rolls
// back, and only then does MostraRecusa show the warning and raise EAbort.
TEST_F(GravacaoTest, ARequiredFieldInsideATransactionIsRaisedForItsOwnerToShowAfterTheRollback)
{
    // A save that locked the row and posts it inside its transaction: the
    // message is not shown there, with the row still locked, but carried
    // out to the owner, who rolls back and then shows it as a warning.
    db.exec("insert into t_valida (a, b, nome) values (1, 2, 'A')");
    q.Open();
    q.FieldByName("nome")->SetRequired(true);
    q.FieldByName("nome")->SetDisplayLabel("Nome");
    q.Edit();
    q.FieldByName("nome")->SetAsString("");
    kv::ModalScript script;
    database.StartTransaction();
    RetornaValor(QStringLiteral("select a from t_valida where a = 1 for update"));
    try {
        q.Post();
        ADD_FAILURE() << "the post went through";
    } catch (const kv::RecusaGravacao &r) {
        EXPECT_TRUE(script.shown().empty()) << "shown inside the transaction";
        EXPECT_EQ(r.Tipo(), 4);
        database.Rollback();
        // db.scalar queries on its own connection, and nowait would fail while the row was still
        // locked, so a count of 1 proves the rollback released it.
        EXPECT_EQ(db.scalar("select count(*) from (select a from t_valida for update nowait) l"), "1");
        script.result(1);
        EXPECT_THROW(kv::MostraRecusa(r), EAbort);
    }
    ASSERT_EQ(script.shown().size(), 1u);
    EXPECT_EQ(script.shown()[0].flags, 4);
    EXPECT_TRUE(script.shown()[0].text.endsWith("\nÉ obrigatório o preenchimento do campo \"Nome\""));
    EXPECT_EQ(q.State(), dsEdit);
}

TEST_F(GravacaoTest, DuplicaRegistroMarksTheCopyByScreen)
{
    db.exec("insert into t_valida (a, b, nome, apelido) values (1, 20, 'CAFE', 'GRAO')");
    // An ordinary register: key, description, then the rest.
    TQuery reg;
    reg.SetDatabase(&database);
    reg.SQL.SetText("select a, nome, b, apelido, ususenha from t_valida");
    reg.SetCachedUpdates(true);
    reg.Open();
    TDataSource fonteReg(&reg);
    QLineEdit descricao;
    descricao.setText("texto da tela");
    QString lembrado;
    QLineEdit *dependente = nullptr;
    kv::LembraCodigoCopia = [&](const QString &codigo, QLineEdit *e) {
        lembrado = codigo;
        dependente = e;
    };

    // For an ordinary screen the loaded row goes into a new record. The first field keeps its
    // loaded value, and the second gets " - COPIA". Fields the SQL does not fill stay null, and
    // the on-screen controls keep their text.
    DuplicaRegistro(&fonteReg, {&descricao}, "select * from t_valida where a = 1");
    EXPECT_EQ(reg.State(), dsInsert);
    EXPECT_EQ(reg.FieldByName("a")->AsInteger(), 1) << "the key is left to the screen";
    EXPECT_EQ(reg.FieldByName("nome")->AsString(), "CAFE - COPIA");
    EXPECT_EQ(reg.FieldByName("b")->AsInteger(), 20);
    EXPECT_EQ(reg.FieldByName("apelido")->AsString(), "GRAO");
    EXPECT_TRUE(reg.FieldByName("ususenha")->IsNull());
    // The hook gets the third field's value and the last control of the list.
    EXPECT_EQ(lembrado, "20"); // the third field
    EXPECT_EQ(dependente, &descricao);
    EXPECT_EQ(descricao.text(), "texto da tela");
    reg.Cancel();

    TFormPro produto;
    // With a TFormPro as the active form, the copy instead zeroes the key and keeps the
    // description as loaded. It hands the hook the seventh field, taken from the SQL row ("123"),
    // not the record's "789".
    kv::FormAtivoHook = [&produto] { return &produto; };
    TQuery pro;
    pro.SetDatabase(&database);
    pro.SQL.SetText("select 1 as procod, 'CAFE' as prodes, 3 as c3, 4 as c4, 5 as c5, 6 as c6, '789' as proref");
    pro.SetCachedUpdates(true);
    pro.Open();
    TDataSource fontePro(&pro);
    QList<QLineEdit *> controles;
    QLineEdit e[5];
    for (QLineEdit &x : e)
        controles << &x;
    DuplicaRegistro(&fontePro, controles, "select 99 as procod, 'CHA' as prodes, '123' as proref");
    EXPECT_EQ(pro.FieldByName("procod")->AsInteger(), 0);
    EXPECT_EQ(pro.FieldByName("prodes")->AsString(), "CHA");
    EXPECT_EQ(lembrado, "123"); // the seventh field
    EXPECT_EQ(dependente, &e[4]);
}

TEST_F(GravacaoTest, DeleteConfirmations)
{
    db.exec("insert into t_valida (a, b, nome) values (1, 1, 'UM'), (2, 2, 'DOIS')");
    q.Open();
    {
        kv::ModalScript script;
        // Answering "&Não" keeps both rows; "&Sim" removes "UM" from the cached dataset. The
        // second prompt has flags 1 and quotes the description.
        script.press("&Não");
        ConfirmaExclusao(&fonte, "UM", "o registro");
        EXPECT_EQ(q.RecordCount(), 2);
        script.press("&Sim");
        ConfirmaExclusao(&fonte, "UM", "o registro");
        EXPECT_EQ(q.RecordCount(), 1);
        ASSERT_EQ(script.shown().size(), 2u);
        EXPECT_EQ(script.shown()[1].flags, 1);
        EXPECT_TRUE(script.shown()[1].text.endsWith("\ntem certeza que deseja excluir o registro\n\"UM\"?"))
            << qPrintable(script.shown()[1].text);
    }
    // Undoes the cached delete so the next block starts with both rows again.
    q.CancelUpdates();

    {
        kv::ModalScript script;
        script.press("&Sim");
        // A refused delete is rolled back and shows nothing else.
        ExcluiComSQL(&fonte, "delete from tabela_que_nao_existe");
        EXPECT_FALSE(database.InTransaction());
        EXPECT_EQ(q.RecordCount(), 2);
        EXPECT_EQ(script.shown().size(), 1u);

        script.press("&Sim");
        ExcluiComSQL(&fonte, "delete from t_valida where a = 1");
        EXPECT_EQ(q.RecordCount(), 1);
        EXPECT_EQ(db.scalar("select count(*) from t_valida"), "1");
        EXPECT_TRUE(script.shown()[1].text.endsWith("\nTem certeza que deseja excluir?"));
    }

    db.exec("delete from t_valida");
    q.Close();
    q.Open();
    kv::ModalScript nenhuma;
    ExcluiComSQL(&fonte, "delete from t_valida");
    EXPECT_TRUE(nenhuma.shown().empty()) << "an empty dataset asks nothing";
}

TEST_F(GravacaoTest, ListagemBuildsColumnsAndHeader)
{
    db.exec("insert into par (parcod, pardes) values (1, 'EMPRESA TESTE')");
    CodigoEmpresa = 1;
    q.Open();
    q.FieldByName("nome")->SetDisplayLabel("Nome do cliente");
    q.FieldByName("nome")->SetDisplayWidth(20);

    // Without a MostraListagem hook, Listagem raises Exception.
    EXPECT_THROW(Listagem(&fonte, "Clientes", "select 1"), Exception);

    kv::DadosListagem visto;
    kv::MostraListagem = [&visto](kv::DadosListagem &d) {
        EXPECT_TRUE(d.consulta->Active());
        visto = d;
        // The query's pointer is cleared in the copy, so the test holds nothing from it after the
        // call.
        visto.consulta = nullptr;
    };
    Listagem(&fonte, "Clientes",
             "select nome, 1 as codigo_cliente, current_date as data_cadastro, true as ativo from t_valida");

    ASSERT_EQ(visto.colunas.size(), 4u);
    // A column matching a dataset field takes its display label, and its width of 20 characters
    // becomes 140. Other columns turn underscores to spaces and capitalise the first letter.
    EXPECT_EQ(visto.colunas[0].titulo, "Nome do cliente");
    EXPECT_EQ(visto.colunas[0].largura, 140);
    EXPECT_EQ(visto.colunas[1].titulo, "Codigo cliente");
    EXPECT_EQ(visto.colunas[1].largura, 105);
    EXPECT_EQ(visto.colunas[2].titulo, "Data cadastro");
    EXPECT_EQ(visto.colunas[3].largura, 35);
    // The header holds the name of the company whose par row matches CodigoEmpresa, then the title
    // padded to 26 characters followed by the date as dd/MM/yyyy.
    ASSERT_EQ(visto.cabecalho.size(), 2);
    EXPECT_EQ(visto.cabecalho[0], "EMPRESA TESTE");
    EXPECT_TRUE(visto.cabecalho[1].startsWith("Listagem de Clientes      ")) << qPrintable(visto.cabecalho[1]);
    EXPECT_TRUE(QDate::fromString(visto.cabecalho[1].mid(26, 10), "dd/MM/yyyy").isValid());
    EXPECT_EQ(visto.tituloImpressao, "Listagem de Clientes");

    visto.AlargaUltimaColuna(500);
    // The last column takes what is left of the width after 22 and the other three columns: 500 -
    // 22 - 350 = 128. A smaller width, such as 100, leaves it as it was.
    EXPECT_EQ(visto.colunas[3].largura, 500 - 22 - (140 + 105 + 105));
    visto.AlargaUltimaColuna(100);
    EXPECT_EQ(visto.colunas[3].largura, 500 - 22 - (140 + 105 + 105));
    CodigoEmpresa = 0;
}

TEST_F(GravacaoTest, AbrirConsultaReportsAFailingOpen)
{
    // Answers the query already open on the test's database.
    const auto consulta = AbrirConsulta("select 42 as x");
    EXPECT_EQ(consulta->FieldByName("x")->AsInteger(), 42);
    try {
        AbrirConsulta("select * from tabela_que_nao_existe");
        FAIL() << "a failing open must raise";
    } catch (const Exception &e) {
        // AbrirConsulta turns a failing open into Exception with its own message, while
        // AbreDataSet lets EDBEngineError through.
        EXPECT_TRUE(e.Message().startsWith("Erro na abertura da tabela")) << qPrintable(e.Message());
    }
    TQuery falha;
    falha.SetDatabase(&database);
    falha.SQL.SetText("select * from tabela_que_nao_existe");
    EXPECT_THROW(AbreDataSet(&falha), EDBEngineError);
}

} // namespace

#include "RotinasGravacao_test.moc"
