/*
 * Runs the product benefit screen (the beneficios table) against four benefits numbered by the
 * sequence. It checks the title and the code the database gives a new row, and the order in which
 * deletions are refused: customer, then product rule, then tax group. It also checks that the
 * listing is sent to the preview hook sorted by description. Unlike the other screen's fixture,
 * this one only registers the screens; each test opens the form through abre, and busca reopens
 * the query on one id.
 */
#include "fiscal/taxrules/TFormBenf.h"

#include "core/RotinasGravacao.h"
#include "core/tests/ApoioTelas.h"
#include "fiscal/taxrules/RegistroFiscal.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/ModalScript.h"
#include "platform/ui/tests/UiTestSupport.h"
#include "shell/RegistroTelas.h"
#include "tests/support/QtPrinters.h"

#include <gtest/gtest.h>

namespace {

struct BeneficiosFiscais : ::testing::Test, kv::test::BancoDeTela {
    BeneficiosFiscais()
    {
        tdb.exec("select setval('beneficios_ben_id_seq', 30)");
        tdb.exec("insert into beneficios (ben_id, ben_des, ben_cbenef) values "
                 "(1, 'CESTA BASICA', 'SP000001'), (2, 'INSUMO AGRO', 'SP000002'), "
                 "(3, 'INFORMATICA', 'SP000003'), (4, 'MEDICAMENTOS', 'SP000004')");
        kv::RegistraTelasFiscais();
    }
    ~BeneficiosFiscais() override
    {
        delete FormBenf;
        kv::LimpaRegistroTelas();
    }
    static void abre()
    {
        // The screen is shown only here, so a test can set up its data before the form opens.
        kv::MostraTela(QStringLiteral("TFormBenf"));
        ASSERT_NE(FormBenf, nullptr);
        kv::test::showActive(FormBenf);
    }
    static void busca(int id)
    {
        // The query is reopened with the id as its first parameter, leaving exactly that benefit
        // current for Excluir.
        FormBenf->QueryCadastro.Close();
        FormBenf->QueryCadastro.Params[0].SetAsInteger(id);
        FormBenf->QueryCadastro.Open();
    }
};

TEST_F(BeneficiosFiscais, ANewBenefitIsNumberedByTheDatabase)
{
    abre();
    EXPECT_EQ(FormBenf->PanelTitulo->Caption(), "BENEFÍCIOS TRIBUTÁRIOS DO PRODUTO [v21.01.27.01]");
    FormBenf->tbNovo->Click();
    FormBenf->QueryCadastro.FieldByName("ben_des")->SetAsString("ENERGIA");
    FormBenf->QueryCadastro.FieldByName("ben_cbenef")->SetAsString("SP000009");
    FormBenf->tbGravar->Click();
    // trim leaves out any padding the stored code carries, so the comparison is with the typed
    // code alone.
    EXPECT_EQ(noBanco("select ben_des || '|' || trim(ben_cbenef) from beneficios where ben_id = 31"), "ENERGIA|SP000009");
}

// A customer goes before a product rule; a tax group that names the benefit
// (for contributors or not) holds it back too, refused by the database after
// the question: its invoices would carry a benefit code that is gone. A
// benefit named by nothing is deleted.
TEST_F(BeneficiosFiscais, ACustomerGoesBeforeAProductRuleAndATaxGroupHoldsItBackToo)
{
    tdb.exec("insert into beneficios (ben_id, ben_des, ben_cbenef) values (5, 'ALIMENTOS', 'SP000005'), "
             "(6, 'SEM USO', 'SP000006')");
    // Customers name benefits 1 and 2, and product rules name 2 and 3. Group 5 names benefit 4 in
    // gt_ben_id, and group 6 names benefit 5 in gt_ben_id_nao_contr. This covers each place that
    // can hold a benefit back.
    tdb.exec("insert into cli (cliparcod, clibeneficio) values (500, 1), (501, 2);"
             "insert into ben_trib (ben_trib_id, ben_trib_ben_id, ben_trib_pro_id) values (1, 2, 10), (2, 3, 10);"
             "insert into gt (gtcod, gtdes, gt_ben_id, gt_ben_id_nao_contr) values (5, 'GRUPO', 4, 0), "
             "(6, 'GRUPO NC', 0, 5)");
    const struct {
        int id;
        QStringList respostas;
        const char *mensagem;
        const char *restam;
    } casos[] = {
        {1, {"OK"}, "Exclusão Rejeitada. Benefício Fiscal está sendo utilizado em Cliente.", "1"},
        {2, {"OK"}, "Exclusão Rejeitada. Benefício Fiscal está sendo utilizado em Cliente.", "1"},  // also a product rule
        {3, {"OK"}, "Exclusão Rejeitada. Benefício Fiscal está sendo utilizado em Produto.", "1"},
        {4, {"&Sim", "OK"}, "Exclusão Rejeitada. Registro em uso em Grupos de Tributações (Benefício Fiscal 4).", "1"},
        {5, {"&Sim", "OK"}, "Exclusão Rejeitada. Registro em uso em Grupos de Tributações (Benefício Fiscal 5).", "1"},
        {6, {"&Sim"}, "tem certeza que deseja excluir o Benefício Fiscal\n\"SEM USO\"?", "0"},
    };
    abre();
    for (const auto &c : casos) {
        SCOPED_TRACE(c.id);
        busca(c.id);
        kv::ModalScript script;
        for (const QString &r : c.respostas)
            script.press(r);
        FormBenf->tbExcluir->Click();
        // One dialog per answer: no extra confirmation or error box appears beyond the answers
        // given.
        EXPECT_EQ(script.shown().size(), std::size_t(c.respostas.size()));
        // section('\n', 1, -1) keeps every line after the first, because the confirmation text
        // spans two lines.
        EXPECT_EQ(script.last().text.section('\n', 1, -1), c.mensagem);
        EXPECT_EQ(noBanco(QStringLiteral("select count(*) from beneficios where ben_id = %1").arg(c.id)), c.restam);
    }
}

TEST_F(BeneficiosFiscais, TheListingShowsEveryBenefitByDescriptionThroughThePreview)
{
    QStringList linhas;
    QString titulo;
    // MostraListagem is replaced by a lambda that walks the listing's query instead of opening a
    // preview. It collects the first two fields of each row, joined as code:description.
    kv::MostraListagem = [&](kv::DadosListagem &d) {
        titulo = d.tituloImpressao;
        for (d.consulta->First(); !d.consulta->Eof(); d.consulta->Next())
            linhas << d.consulta->Fields()[0]->AsString() + ':' + d.consulta->Fields()[1]->AsString();
    };
    abre();
    FormBenf->tbListagem->Click();
    // The hook is emptied again at once, so no later test runs this lambda against a closed
    // capture.
    kv::MostraListagem = {};
    EXPECT_TRUE(titulo.contains(QStringLiteral("BENEFÍCIOS TRIBUTÁRIOS DO PRODUTO"))) << titulo.toStdString();
    // Sorted by description: CESTA BASICA, INFORMATICA, INSUMO AGRO, MEDICAMENTOS, which puts id 3
    // before id 2.
    EXPECT_EQ(linhas.join(','), "1:CESTA BASICA,3:INFORMATICA,2:INSUMO AGRO,4:MEDICAMENTOS");
}

} // namespace
