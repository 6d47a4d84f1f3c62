/*
 * Tests the register of product applications opened through the screen registry. Creating takes
 * the next value of seq_app, after which the record can be edited. Deleting is refused with a
 * message when a stock row uses the application, and leaves the screen usable when the database
 * refuses it. The toolbar follows the user's rights and the edit state, and the screen has a
 * single instance that is cleared once closed.
 */
#include "registers/TFormApp.h"

#include "core/tests/ApoioTelas.h"
#include "platform/db/TField.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/DBCtrls.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/ModalScript.h"
#include "platform/ui/tests/UiTestSupport.h"
#include "registers/RegistroCadastros.h"
#include "shell/RegistroTelas.h"
#include "tests/support/QtPrinters.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

namespace {

// The sequence is set to 80, so the first new application gets 81. Application 2 is used by a
// stock row and application 1 by none.
struct RegistroAplicacoes : ::testing::Test, kv::test::BancoDeTela {
    RegistroAplicacoes()
    {
        tdb.exec("select setval('seq_app', 80)");
        tdb.exec("insert into app (appcod, appdes) values (1, 'LIMPEZA'), (2, 'ALIMENTOS')");
        tdb.exec("insert into est (estprocod, estempparcod, estappcod) values (10, 1, 2)");
        kv::RegistraTelasCadastros();
    }
    ~RegistroAplicacoes() override
    {
        delete FormApp;
        kv::LimpaRegistroTelas();
    }
    static void abre()
    {
        kv::MostraTela(QStringLiteral("TFormApp"));
        ASSERT_NE(FormApp, nullptr);
        kv::test::showActive(FormApp);
    }
    // Reopens the register query with the code as its first parameter, which loads that
    // application.
    static void busca(int cod)
    {
        FormApp->QueryCadastro.Close();
        FormApp->QueryCadastro.Params[0].SetAsInteger(cod);
        FormApp->QueryCadastro.Open();
    }
};

// new, alter, save, delete, search, leave
std::string botoes()
{
    std::string s;
    for (TToolButton *b : {FormApp->tbNovo, FormApp->tbAlterar, FormApp->tbGravar, FormApp->tbExcluir,
                           FormApp->tbBuscar, FormApp->tbSair})
        s += b->Enabled() ? '1' : '0';
    return s;
}

TEST_F(RegistroAplicacoes, NewApplicationGetsTheNextKeyOfItsSequence)
{
    abre();
    EXPECT_EQ(FormApp->PanelTitulo->Caption(), "APLICAÇÃO DO PRODUTO");
    EXPECT_TRUE(FormApp->Caption().startsWith("Manutenção de Aplicações de Produtos - [ANA]"));
    FormApp->tbNovo->Click();
    FormApp->QueryCadastro.FieldByName("appdes")->SetAsString("HIGIENE");
    FormApp->tbGravar->Click();
    EXPECT_EQ(noBanco("select appdes from app where appcod = 81"), "HIGIENE");
    EXPECT_EQ(noBanco("select count(*) from app"), "3");
    EXPECT_EQ(FormApp->PanelCodigo->Caption(), " Código => 81");

    FormApp->tbAlterar->Click();
    FormApp->QueryCadastro.FieldByName("appdes")->SetAsString("HIGIENE PESSOAL");
    FormApp->tbGravar->Click();
    EXPECT_EQ(noBanco("select appdes from app where appcod = 81"), "HIGIENE PESSOAL");
}

TEST_F(RegistroAplicacoes, AnApplicationUsedByAProductIsNotDeleted)
{
    abre();
    busca(2);
    {
        kv::ModalScript script;
        script.press("OK");
        FormApp->tbExcluir->Click();
        // The refusal dialog is checked by its flags and by its text after the first line.
        EXPECT_EQ(script.last().flags, 8);
        EXPECT_EQ(script.last().text.section('\n', 1), "Exclusão Rejeitada. Aplicação está sendo utilizada em Produto!");
    }
    EXPECT_EQ(noBanco("select count(*) from app where appcod = 2"), "1");

    busca(1);
    {
        kv::ModalScript script;
        script.press("&Sim");
        FormApp->tbExcluir->Click();
        // The section keeps every line after the first, since the question spans two lines.
        EXPECT_EQ(script.last().text.section('\n', 1, -1), "tem certeza que deseja excluir a Aplicação\n\"LIMPEZA\"?");
    }
    EXPECT_EQ(noBanco("select count(*) from app where appcod = 1"), "0");
}

TEST_F(RegistroAplicacoes, ADeleteTheDatabaseRefusesLeavesTheApplicationAndTheScreenUsable)
{
    // The schema's references to a register cascade; this one refuses.
    tdb.exec("create table app_uso (auappcod integer references app (appcod))");
    tdb.exec("insert into app_uso values (1)");
    abre();
    busca(1);
    {
        kv::ModalScript script;
        script.press("&Sim");
        EXPECT_ANY_THROW(FormApp->tbExcluir->Click());
    }
    EXPECT_EQ(noBanco("select count(*) from app where appcod = 1"), "1");
    EXPECT_EQ(FormApp->QueryCadastro.FieldByName("appdes")->AsString(), "LIMPEZA");
    // Nothing is left pending after the failed delete, and a new application is still saved with
    // key 81.
    EXPECT_FALSE(FormApp->QueryCadastro.UpdatesPending());

    FormApp->tbNovo->Click();
    FormApp->QueryCadastro.FieldByName("appdes")->SetAsString("HIGIENE");
    FormApp->tbGravar->Click();
    EXPECT_EQ(noBanco("select appdes from app where appcod = 81"), "HIGIENE");
}

TEST_F(RegistroAplicacoes, ToolbarForAUserWithoutInsertOrDeleteRights)
{
    Direitos({"S", "N", "N"});
    abre();
    // With nothing loaded, only search and leave are enabled; once a record is loaded, alter is
    // enabled too.
    EXPECT_EQ(botoes(), "000011");
    busca(1);
    EXPECT_EQ(botoes(), "010011");
    FormApp->tbAlterar->Click();
    // While altering, save is the only enabled button, and the status bar shows "Alterando".
    EXPECT_EQ(botoes(), "001000");
    EXPECT_EQ(FormApp->StatusBar1->Panels(1)->Text(), "Alterando");
}

TEST_F(RegistroAplicacoes, OneScreenAtATime)
{
    abre();
    TFormApp *primeira = FormApp;
    // Opening the same screen again keeps the existing instance.
    kv::MostraTela(QStringLiteral("TFormApp"));
    EXPECT_EQ(FormApp, primeira);
    FormApp->Close();
    // Close alone is not enough: the global is null only after the deferred delete has been
    // processed.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(FormApp, nullptr);
}

} // namespace
