/*
 * Runs the benefit register screen against a database holding four benefits, two customers that
 * name benefits 1 and 3, and two product rule rows. It checks which deletions are refused and with
 * which message, and how a new benefit is numbered and saved. The fixture opens and activates the
 * screen before each test. Each test drives the toolbar buttons, answers the dialogs through a
 * ModalScript and reads the result back with noBanco.
 */
#include "fiscal/taxrules/TFormBenef.h"

#include "core/tests/ApoioTelas.h"
#include "fiscal/taxrules/RegistroFiscal.h"
#include "platform/db/TField.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/ModalScript.h"
#include "platform/ui/tests/UiTestSupport.h"
#include "shell/RegistroTelas.h"
#include "tests/support/QtPrinters.h"

#include <gtest/gtest.h>

namespace {

struct BeneficiosTributarios : ::testing::Test, kv::test::BancoDeTela {
    BeneficiosTributarios()
    {
        // The sequence is set to 20 so that the first benefit saved by the screen gets code 21, as
        // checked at the end of the second test.
        tdb.exec("select setval('benef_benefcod_seq', 20); insert into benef (benefcod, benefdes) values "
                 "(1, 'DESONERACAO'), (2, 'CREDITO PRESUMIDO'), (3, 'REDUCAO'), (4, 'SEM USO');"
                 "insert into par (parcod, pardes) values (50, 'CLIENTE UM'), (51, 'CLIENTE DOIS');"
                 "insert into cli (cliparcod, clibenefcod) values (50, 1), (51, 3);"
                 "insert into tribbenef values (1, 'SP', 'SP', 2, 7, 9), (1, 'SP', 'SP', 3, 7, 9)");
        kv::RegistraTelasFiscais();
        kv::MostraTela(QStringLiteral("TFormBenef"));
        kv::test::showActive(FormBenef);
    }
    ~BeneficiosTributarios() override
    {
        // The global form is deleted before the screen registry is cleared, so that the next
        // test's MostraTela builds a new one.
        delete FormBenef;
        kv::LimpaRegistroTelas();
    }
    static void abre(int codigo)
    {
        // Does what choosing a row in the search does: the query is closed, its first parameter
        // gets the code, and it is reopened on that one benefit.
        TQuery &q = FormBenef->QueryBenef;
        q.Close();
        q.Params[0].SetValue(codigo);
        q.Open();
    }
};

// A company's own benefit holds it back too, refused by the database after
// the question.
TEST_F(BeneficiosTributarios, ABenefitACustomerOrAProductRuleNamesIsKeptTheCustomerAskedFirst)
{
    // No customer or product row names benefit 5, so the screen asks its question, and only the
    // database refuses the delete because company 60 uses the benefit. That takes two answers.
    tdb.exec("insert into benef (benefcod, benefdes) values (5, 'DA EMPRESA');"
             "insert into par (parcod, pardes) values (60, 'FILIAL'); insert into emp (empparcod, empbenefcod) "
             "values (60, 5)");
    // respostas lists the buttons pressed, in order, one per dialog. excluido says whether the row
    // must be gone afterwards.
    const struct {
        int beneficio;
        const char *mensagem;
        QStringList respostas;
        bool excluido;
    } casos[] = {
        {1, "Exclusão Rejeitada. Benefício Tributário está sendo utilizado em Cliente.", {"&OK"}, false},
        {3, "Exclusão Rejeitada. Benefício Tributário está sendo utilizado em Cliente.", {"&OK"}, false},
        {2, "Exclusão Rejeitada. Benefício Tributário está sendo utilizado em Produto.", {"&OK"}, false},
        {5, "Exclusão Rejeitada. Registro em uso em Cadastro de Empresa (Benefício Tributário 5).", {"&Sim", "OK"},
         false},
        {4, "tem certeza que deseja excluir o Benefício Tributário\n\"SEM USO\"?", {"&Sim"}, true},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.beneficio);
        abre(c.beneficio);
        // A new script for each case, so that answers left unused by one case cannot reach the
        // next.
        kv::ModalScript script;
        for (const QString &r : c.respostas)
            script.press(r);
        FormBenef->tbExcluir->Click();
        // section('\n', 1) drops the dialog's first line and compares only the rest.
        EXPECT_EQ(script.last().text.section('\n', 1), c.mensagem);
        EXPECT_EQ(noBanco(QStringLiteral("select count(*) from benef where benefcod = %1").arg(c.beneficio)),
                  c.excluido ? "0" : "1");
    }
}

TEST_F(BeneficiosTributarios, ANewBenefitNeedsADescriptionAndTakesItsCodeFromTheSequence)
{
    FormBenef->tbNovo->Click();
    FormBenef->QueryBenef.FieldByName("benefredaliqsaida")->SetText("12,5");
    {
        kv::ModalScript script;
        script.press("&OK");
        // The save is refused while the description is empty, and the row stays being inserted for
        // the next step.
        FormBenef->tbGravar->Click();
        EXPECT_EQ(script.last().text.section('\n', 1), "É obrigatório o preenchimento do campo \"Descrição\"");
    }
    FormBenef->QueryBenef.FieldByName("benefdes")->SetText("ISENCAO PARCIAL");
    FormBenef->tbGravar->Click();
    // benefcod > 4 leaves out the four fixture rows, so only the new row is read: code 21 (the
    // sequence after 20), its description and 12.5.
    EXPECT_EQ(noBanco("select benefcod || ' ' || benefdes || ' ' || benefredaliqsaida from benef where benefcod > 4"),
              "21 ISENCAO PARCIAL 12.5");
    EXPECT_EQ(FormBenef->PanelCodigo->Caption(), " Código => 21");
}

} // namespace
