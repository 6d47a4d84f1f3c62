/*
 * Checks the model base against a real query. kv::CriaModelo configures each model once and gives
 * it the data source's data set. ValidarObrigatorios collects one message per empty required
 * field, and RetirarErros hands those messages over. Gravar validates the row, draws a key from
 * the sequence for a new row whose key is 0, and posts. The fixture owns the query and the data
 * source, so every model in a test works on the same rows.
 */
#include "core/ModeloBase.h"

#include "core/tests/ApoioTelas.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "tests/support/QtPrinters.h"

#include <gtest/gtest.h>

// Models of the kind the registers declare; the class name gives the table
// when Configurar leaves it empty.
class ModeloCat : public ModeloBase
{
public:
    using ModeloBase::ModeloBase;
    void Configurar() override
    {
        // Counts calls, so the first test can show that creation configures exactly once.
        ++configuracoes;
        Sequencia = QStringLiteral("seq_modelo_teste");
        CampoChave = QStringLiteral("mtcod");
        CamposChave = QStringList{CampoChave};
    }
    int configuracoes = 0;
};

// Keeps ModeloCat's sequence and key but names the table the fixture creates, so saving writes to
// modelo_teste.
class ModeloComTabela : public ModeloCat
{
public:
    using ModeloCat::ModeloCat;
    void Configurar() override
    {
        ModeloCat::Configurar();
        Tabela = QStringLiteral("modelo_teste");
    }
};

namespace {

struct Modelo : ::testing::Test, kv::test::BancoDeTela {
    TQuery q;
    TDataSource ds{&q};

    Modelo()
    {
        // The sequence starts at 30, so the first key drawn on save is 30.
        tdb.exec("create sequence seq_modelo_teste start 30");
        tdb.exec("create table modelo_teste (mtcod integer, mtdes varchar(40), mtqtd integer, mtobs varchar(40))");
        q.SetDatabase(&db);
        q.SQL.SetText("select mtcod, mtdes, mtqtd, mtobs from modelo_teste where mtcod = :0");
        q.SetCachedUpdates(true);
        // Parameter 0 matches no row, so the query opens empty and each test inserts its own rows.
        q.Params[0].SetAsInteger(0);
        q.Open();
        // The display labels set here are the names quoted in the required-field messages.
        q.FieldByName("mtdes")->SetRequired(true);
        q.FieldByName("mtdes")->SetDisplayLabel("Descrição");
        q.FieldByName("mtqtd")->SetRequired(true);
        q.FieldByName("mtqtd")->SetDisplayLabel("Quantidade");
    }
};

TEST_F(Modelo, ConfiguredOnCreationTableFromTheClassNameWhenLeftEmpty)
{
    auto cat = kv::CriaModelo<ModeloCat>(&ds);
    EXPECT_EQ(cat->configuracoes, 1);
    // ModeloCat's Configurar leaves Tabela empty, and the table expected for it is Cat.
    EXPECT_EQ(cat->Tabela, "Cat");
    EXPECT_EQ(cat->DataSet(), &q);
    EXPECT_EQ(kv::CriaModelo<ModeloComTabela>(&ds)->Tabela, "modelo_teste");
}

TEST_F(Modelo, RequiredFieldsEmptyTextOrNullButNotZero)
{
    auto modelo = kv::CriaModelo<ModeloComTabela>(&ds);
    q.Insert();
    EXPECT_FALSE(modelo->ValidarObrigatorios());
    EXPECT_EQ(modelo->RetirarErros(),
              (QStringList{"É obrigatório o preenchimento do campo \"Descrição\"",
                           "É obrigatório o preenchimento do campo \"Quantidade\""}));
    // A second call returns nothing, because RetirarErros empties the list it hands back.
    EXPECT_TRUE(modelo->RetirarErros().isEmpty());

    q.FieldByName("mtdes")->SetAsString("");
    // Zero counts as a value, so only the empty description is reported.
    q.FieldByName("mtqtd")->SetAsInteger(0);
    EXPECT_FALSE(modelo->ValidarObrigatorios());
    EXPECT_EQ(modelo->RetirarErros(), QStringList{"É obrigatório o preenchimento do campo \"Descrição\""});

    q.FieldByName("mtdes")->SetAsString("PARAFUSO");
    EXPECT_TRUE(modelo->ValidarObrigatorios());
}

TEST_F(Modelo, GravarDrawsAKeyOnlyForANewRowWithoutOne)
{
    auto modelo = kv::CriaModelo<ModeloComTabela>(&ds);
    q.Insert();
    q.FieldByName("mtcod")->SetAsInteger(0);
    // Both required fields are still null, so Gravar refuses: the row stays in insert and the key
    // stays 0.
    EXPECT_FALSE(modelo->Gravar());
    EXPECT_EQ(q.State(), dsInsert);
    EXPECT_EQ(q.FieldByName("mtcod")->AsInteger(), 0);

    q.FieldByName("mtdes")->SetAsString("PORCA");
    q.FieldByName("mtqtd")->SetAsInteger(0);
    // With a description and a zero quantity the row is valid, so key 0 is replaced by the
    // sequence's first value, 30, and the row is posted.
    EXPECT_TRUE(modelo->Gravar());
    EXPECT_EQ(q.State(), dsBrowse);
    EXPECT_EQ(q.FieldByName("mtcod")->AsInteger(), 30);

    q.Insert();
    // A key that is already given is kept, so this row saves as 5.
    q.FieldByName("mtcod")->SetAsInteger(5);
    q.FieldByName("mtdes")->SetAsString("ARRUELA");
    q.FieldByName("mtqtd")->SetAsInteger(1);
    EXPECT_TRUE(modelo->Gravar());
    EXPECT_EQ(q.FieldByName("mtcod")->AsInteger(), 5);

    // Editing never draws a key.
    q.Edit();
    q.FieldByName("mtcod")->SetAsInteger(0);
    modelo->GerarChave();
    EXPECT_EQ(q.FieldByName("mtcod")->AsInteger(), 0);
    q.Cancel();
}

TEST_F(Modelo, WithoutADataSourceGravarFails)
{
    // A model built without a data source has no data set to save.
    auto modelo = kv::CriaModelo<ModeloComTabela>(nullptr);
    EXPECT_FALSE(modelo->Gravar());
}

} // namespace
