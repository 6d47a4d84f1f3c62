/*
 * Checks the per-product tax group screen: a product's own rule in tribpro overrides the rule of
 * its NCM in trib, and clearing it falls back to the NCM. The fixture only opens the screen for
 * company 10; each test runs Buscar and Alterar itself. QPro lists the products found and QTribUF
 * the regime and state rows of the current product, so a product is located before its row. Groups
 * are typed as text, saved through scripted dialogs, and read back either as the stored rules in
 * one string or as the group a reader would resolve.
 */
#include "fiscal/taxrules/TFormTribPro.h"

#include "core/Sessao.h"
#include "core/tests/ApoioTelas.h"
#include "fiscal/taxrules/RegistroFiscal.h"
#include "fiscal/taxrules/tests/ApoioTributacao.h"
#include "platform/db/TField.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/DBGrids.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/ModalScript.h"
#include "platform/ui/StdCtrls.h"
#include "platform/ui/tests/UiTestSupport.h"
#include "shell/RegistroTelas.h"
#include "tests/support/QtPrinters.h"

#include <gtest/gtest.h>

namespace {

struct TributacaoProduto : ::testing::Test, kv::test::BancoDeTela {
    TributacaoProduto()
    {
        kv::test::CriaCadastrosTributacao(tdb);
        CodigoEmpresa = 10;
        kv::RegistraTelasFiscais();
        kv::MostraTela(QStringLiteral("TFormTribPro"));
        kv::test::showActive(FormTribPro);
    }
    ~TributacaoProduto() override
    {
        delete FormTribPro;
        CodigoEmpresa = 0;
        kv::LimpaRegistroTelas();
    }

    // The group a reader of the rules takes for a product sold by company 10
    // (regime 1, SP) into SP: the product's own rule, else its NCM's.
    QString grupoLido(int produto) const
    {
        // The left joins keep the product row when either rule is missing, and coalesce takes the
        // product's group first, e.g. "9" once product 1 has its own rule and "7" from the NCM
        // once it is cleared.
        return noBanco(QStringLiteral(
                           "select coalesce(tribprogtcod, tribgtcod) from pro join emp on empparcod = 10 "
                           "left join tribpro on tribproregtribcod = empregtribcod and tribprouforig = 'SP' and "
                           "tribproufdest = 'SP' and tribproprocod = procod left join trib on tribregtribcod = "
                           "empregtribcod and tribuforig = 'SP' and tribufdest = 'SP' and tribncm = proncm "
                           "where procod = %1")
                           .arg(produto));
    }
    QString regras() const
    {
        // With no rows string_agg yields NULL, so coalesce turns an empty table into "" for
        // comparison.
        return noBanco("select coalesce(string_agg(tribproprocod || ' ' || tribproregtribcod || ' ' || tribprouforig || "
                       "'-' || tribproufdest || ':' || tribprogtcod, ', ' order by tribproprocod, tribproregtribcod, "
                       "tribprouforig, tribproufdest), '') from tribpro");
    }
    static QString produtos()
    {
        TQuery &q = FormTribPro->QPro;
        QStringList l;
        for (int i = 1; i <= q.RecordCount(); ++i)
            l << q.ValueAt(i, q.FieldByName("prodes")).toString();
        return l.join(", ");
    }
    static QString linhas()
    {
        TQuery &q = FormTribPro->QTribUF;
        QStringList l;
        for (int i = 1; i <= q.RecordCount(); ++i) {
            auto v = [&](const char *campo) { return q.ValueAt(i, q.FieldByName(campo)).toString(); };
            // A row without a rule shows an empty group, as in "1 SP-RJ:".
            l << v("regtribcod") + ' ' + v("uforig") + '-' + v("ufdest") + ':' + v("gtcod");
        }
        return l.join(", ");
    }
    static void grupo(int produto, const char *origem, const char *destino, const char *grupo)
    {
        // Locating the product changes the rows QTribUF shows, so it comes before locating the
        // state pair.
        ASSERT_TRUE(FormTribPro->QPro.Locate("procod", produto));
        TQuery &q = FormTribPro->QTribUF;
        ASSERT_TRUE(q.Locate("uforig;ufdest", QVariantList{origem, destino}));
        q.Edit();
        q.FieldByName("gtcod")->SetText(grupo);
        q.Post();
    }
    static void grava()
    {
        kv::ModalScript script;
        // Sim confirms the save and OK dismisses the result message; the checked text drops the
        // first line.
        script.press("&Sim").press("&OK");
        FormTribPro->tbGravar->Click();
        EXPECT_EQ(script.last().text.section('\n', 1), "Tributação por Produto atualizada com sucesso!");
    }
};

TEST_F(TributacaoProduto, AProductRuleWinsOverTheNcmRuleAndClearingItFallsBackToTheNcm)
{
    FormTribPro->tbBuscar->Click();
    FormTribPro->tbAlterar->Click();
    grupo(1, "SP", "SP", "9");
    grava();
    EXPECT_EQ(grupoLido(1), "9");
    EXPECT_EQ(grupoLido(3), "7") << "the NCM rule still serves the other product";

    FormTribPro->tbAlterar->Click();
    grupo(1, "SP", "SP", "");
    grava();
    // Clearing the group deletes the product rule rather than storing an empty one.
    EXPECT_EQ(regras(), "");
    EXPECT_EQ(grupoLido(1), "7");
}

TEST_F(TributacaoProduto, ListsProductsWithAnNcmAndRowsOnlyOfCompaniesWithPriceBooks)
{
    FormTribPro->tbBuscar->Click();
    // AGUA has no NCM, SAL no company.
    EXPECT_EQ(produtos(), "ARROZ A, ARROZ B, FEIJAO");
    ASSERT_TRUE(FormTribPro->QPro.Locate("procod", 2));
    // Product 2 only has regime 1 rows, while product 1 also has regime 3's MG rows.
    EXPECT_EQ(linhas(), "1 SP-RJ:, 1 SP-SP:");
    ASSERT_TRUE(FormTribPro->QPro.Locate("procod", 1));
    EXPECT_EQ(linhas(), "1 SP-RJ:, 1 SP-SP:, 3 MG-MG:, 3 MG-SP:");

    // Editing locks Sair too; Esc asks this screen's question.
    FormTribPro->tbAlterar->Click();
    // While editing, Sair is disabled.
    EXPECT_FALSE(FormTribPro->tbSair->Enabled());
    kv::ModalScript script;
    script.press("&Sim");
    kv::test::key(Qt::Key_Escape, Qt::NoModifier, {}, FormTribPro->DBGridTribUF);
    EXPECT_EQ(script.last().text.section('\n', 1), "Deseja realmente desistir da operação?");
    // Answering Sim leaves editing and enables Sair again.
    EXPECT_FALSE(FormTribPro->Editando());
    EXPECT_TRUE(FormTribPro->tbSair->Enabled());
}

TEST_F(TributacaoProduto, CtrlF7ChangesOnlyTheListedProducts)
{
    // The supplier filter narrows the products before the search runs.
    FormTribPro->Filtros->Do(kv::FiltroTrib::Fornecedor)->codigo->SetText("50");
    FormTribPro->tbBuscar->Click();
    EXPECT_EQ(produtos(), "ARROZ A, FEIJAO");
    FormTribPro->tbAlterar->Click();
    grupo(2, "SP", "RJ", "8");
    {
        kv::ModalScript script;
        script.press("&Sim");
        quint16 f7 = VK_F1 + 6;
        // Ctrl+F7 copies the current row's group: SP-RJ and SP-SP of every listed product get 8,
        // product 2's own SP-SP included.
        FormTribPro->DBGridTribUFKeyDown(FormTribPro->DBGridTribUF, f7, ssCtrl);
        EXPECT_EQ(script.last().text.section('\n', 1),
                  "Tem certeza que deseja repetir os valores desse Produto para os demais Produtos?");
    }
    grava();
    // The supplier supplies product 1 to company 10 only.
    EXPECT_EQ(regras(), "1 1 SP-RJ:8, 1 1 SP-SP:8, 2 1 SP-RJ:8, 2 1 SP-SP:8");
}

} // namespace
