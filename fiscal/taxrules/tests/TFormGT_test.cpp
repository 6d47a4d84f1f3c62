/*
 * Drives the tax group screen against a test database. The fixture seeds three groups and two
 * CFOPs and sets the group sequence so that the next code drawn is 41. Each test opens the screen
 * through the screen registry and works it by clicking its toolbar buttons. Results are checked by
 * querying the tables directly. busca reloads the screen's query for one code, and campo reaches
 * its fields. A ModalScript declared before a click answers the dialogs that click raises and
 * records their text for the assertions.
 */
#include "fiscal/taxrules/TFormGT.h"

#include "core/SqlHelpers.h"
#include "core/tests/ApoioTelas.h"
#include "fiscal/taxrules/RegistroFiscal.h"
#include "platform/db/TField.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/DBCtrls.h"
#include "platform/ui/ModalScript.h"
#include "platform/ui/StdCtrls.h"
#include "platform/ui/tests/UiTestSupport.h"
#include "shell/RegistroTelas.h"
#include "tests/support/QtPrinters.h"

#include <gtest/gtest.h>

namespace {

struct GruposTributacao : ::testing::Test, kv::test::BancoDeTela {
    GruposTributacao()
    {
        // After setval to 40 the next value drawn is 41, which is the code every test expects a
        // new or copied group to get.
        tdb.exec("select setval('seq_gt', 40)");
        // Group 7 fills every column the copy test compares, and its modalities 2, 1 and 3 are
        // non-zero, so a copy that reset them would show; groups 8 and 9 set only the basics.
        tdb.exec("insert into gt (gtcod, gtdes, gtaliqicms, gtmodalidbcicms, gtncontribmodalidbcicms, gtstmodalidbcicms, "
                 "gtisento, gtmensagem, gtcfopcod, gtlegenda, gtpercdescisencaocond, gtibsaliquf) values "
                 "(7, 'SUBSTITUICAO', 18, 2, 1, 3, 'S', 'OBS ORIGINAL', 5102, 'LEG', 4.5, 0.1), "
                 "(8, 'ISENTO', 0, 0, 0, 0, 'S', null, null, null, null, null), "
                 "(9, 'REDUZIDO', 12, 0, 0, 0, 'N', null, null, null, null, null)");
        // One outgoing CFOP (nature 'S') and one incoming ('E'), so the CFOP lookups can be seen
        // to filter out 1102.
        tdb.exec("insert into cfop (cfopcod, cfopdes, cfopnat) values (5102, 'VENDA MERCADORIA', 'S'), "
                 "(1102, 'COMPRA PARA COMERCIALIZACAO', 'E')");
        kv::RegistraTelasFiscais();
    }
    ~GruposTributacao() override
    {
        delete FormGT;
        kv::LimpaRegistroTelas();
    }
    static void abre()
    {
        // MostraTela creates the screen by its registered name and assigns FormGT, which the
        // assertion checks before the screen is shown active.
        kv::MostraTela(QStringLiteral("TFormGT"));
        ASSERT_NE(FormGT, nullptr);
        kv::test::showActive(FormGT);
    }
    static void busca(int cod)
    {
        // The query is closed before its parameter changes so that Open runs again with the new
        // code.
        FormGT->QueryCadastro.Close();
        FormGT->QueryCadastro.Params[0].SetAsInteger(cod);
        FormGT->QueryCadastro.Open();
    }
    static TField *campo(const char *nome) { return FormGT->QueryCadastro.FieldByName(QLatin1String(nome)); }
    // The stored group without its key and description, for comparing copies.
    QString semChave(int cod) const
    {
        // to_jsonb turns the whole row into one JSON object, and removing the key and description
        // leaves every other column, so two groups compare equal as text exactly when all those
        // columns match.
        return noBanco(QStringLiteral("select (to_jsonb(gt) - 'gtcod' - 'gtdes')::text from gt where gtcod = %1").arg(cod));
    }
};

// A group saved with only a description gets its code from the sequence, zero in all three
// modality columns and 'N' as exempt.
TEST_F(GruposTributacao, ANewGroupStoresModalitiesZeroAndIsNotExempt)
{
    abre();
    EXPECT_EQ(FormGT->PanelTitulo->Caption(), QStringLiteral("GRUPO DE TRIBUTAÇÃO [v26.07.22.01]"));
    FormGT->tbNovo->Click();
    campo("gtdes")->SetAsString("NORMAL");
    FormGT->tbGravar->Click();
    EXPECT_EQ(noBanco("select concat_ws('|', gtdes, gtmodalidbcicms, gtncontribmodalidbcicms, gtstmodalidbcicms, gtisento) "
                      "from gt where gtcod = 41"),
              "NORMAL|0|0|0|N");
    // The code panel shows the drawn code only after the save.
    EXPECT_EQ(FormGT->PanelCodigo->Caption(), " Código => 41");
}

TEST_F(GruposTributacao, DuplicateCopiesEveryColumnAndDrawsANewCodeOnlyOnSave)
{
    abre();
    busca(7);
    // Group 7 stores modality 2 and the combo shows item 2, so the combo index is the stored
    // value.
    EXPECT_EQ(FormGT->ComboModBC->ItemIndex(), 2);
    EXPECT_EQ(FormGT->MemoMens->Text(), "OBS ORIGINAL");
    EXPECT_EQ(FormGT->DescricaoDe("gtcfopcod")->Text(), "VENDA MERCADORIA");
    FormGT->tbCopiar->Click();
    // The copy keeps the original description and adds the " - COPIA" suffix.
    EXPECT_EQ(campo("gtdes")->AsString(), "SUBSTITUICAO - COPIA");
    EXPECT_EQ(FormGT->ComboModBC->ItemIndex(), 2);
    EXPECT_EQ(FormGT->ComboModBCnContr->ItemIndex(), 1);
    EXPECT_EQ(FormGT->ComboModBCST->ItemIndex(), 3);
    EXPECT_EQ(FormGT->DescricaoDe("gtcfopcod")->Text(), "VENDA MERCADORIA");
    // The sequence still reads 40 after the copy, so tbCopiar drew no code; the save then takes
    // 41.
    EXPECT_EQ(noBanco("select last_value from seq_gt"), "40") << "no code is drawn before the save";

    FormGT->tbGravar->Click();
    EXPECT_EQ(noBanco("select gtdes from gt where gtcod = 41"), "SUBSTITUICAO - COPIA");
    // Equal apart from key and description, so the copy carries the message, CFOP, legend,
    // modalities and percentages of group 7.
    EXPECT_EQ(semChave(41), semChave(7));
    // The three seeded groups plus the one copy; group 7 itself is left in place.
    EXPECT_EQ(noBanco("select count(*) from gt"), "4");
}

TEST_F(GruposTributacao, TheObservationIsWrittenOnlyWhenItChangedAndWithinItsWidth)
{
    abre();
    busca(7);
    // Another workstation changes the observation meanwhile: an edit that
    // leaves the memo alone must not write its old text back.
    tdb.exec("update gt set gtmensagem = 'DE OUTRA ESTACAO' where gtcod = 7");
    // The edit touches only the rate, so after the save the message must still be the other
    // station's text.
    FormGT->tbAlterar->Click();
    campo("gtaliqicms")->SetAsString("17");
    FormGT->tbGravar->Click();
    EXPECT_EQ(noBanco("select gtaliqicms::float8 || '|' || gtmensagem from gt where gtcod = 7"), "17|DE OUTRA ESTACAO");

    FormGT->tbAlterar->Click();
    // 255 characters, one more than the maximum of 254 named in the refusal.
    FormGT->MemoMens->SetText(QString(255, QLatin1Char('X')));
    {
        // The braces end the script's scope before the next save, which is expected to raise no
        // dialog.
        kv::ModalScript script;
        script.press("OK");
        FormGT->tbGravar->Click();
        EXPECT_TRUE(script.last().text.contains("255 caracteres; o máximo é 254")) << script.last().text.toStdString();
    }
    // The refused save writes nothing and keeps the record in edit, so the memo can be shortened
    // and saved again.
    EXPECT_EQ(FormGT->DsCadastro.State(), dsEdit);
    EXPECT_EQ(noBanco("select gtmensagem from gt where gtcod = 7"), "DE OUTRA ESTACAO");

    FormGT->MemoMens->SetText("NOVA OBSERVACAO");
    FormGT->tbGravar->Click();
    // A changed memo is stored in both gtmensagem and gtmens.
    EXPECT_EQ(noBanco("select gtmensagem || '|' || gtmens from gt where gtcod = 7"), "NOVA OBSERVACAO|NOVA OBSERVACAO");
}

TEST_F(GruposTributacao, CfopFieldsFindAndListOnlyOutgoingCfops)
{
    abre();
    int cfops = 0;
    // Only the code fields bound to a column whose name contains "cfop" are checked.
    for (const TFormGT::CampoCodigo &c : FormGT->CamposCodigo) {
        if (!c.Edit->DataField().contains("cfop"))
            continue;
        ++cfops;
        SCOPED_TRACE(c.Edit->DataField().toStdString());
        // The lookup SQL resolves 5102, which is outgoing, to its description and yields nothing
        // for 1102, which is incoming.
        EXPECT_EQ(RetornaValor(c.SqlCodigo, 5102).toString(), "VENDA MERCADORIA");
        EXPECT_EQ(RetornaValor(c.SqlCodigo, 1102).toString(), "");
        // The search SQL's :0 parameter is replaced by the '%' pattern so that it lists every
        // match, and string_agg joins the codes found; only 5102 comes back.
        EXPECT_EQ(noBanco(QString(c.SqlBusca).replace(":0", "'%'").prepend("select string_agg(cfopcod::text, ',') from (")
                              + ") q"),
                  "5102");
    }
    // Three of the eleven code fields are CFOP fields; adding or removing a code field changes
    // these counts.
    EXPECT_EQ(cfops, 3);
    EXPECT_EQ(FormGT->CamposCodigo.size(), 11);
}

// The screen asks about a tax rule by NCM before its question; every other
// row that names a group holds it back too (a rule by product or benefit, a
// product's benefit row, a stock row's special group or its own groups, an
// invoice operation's groups), refused by the database after the question,
// so that nothing the invoicing reads is left naming a deleted group.
TEST_F(GruposTributacao, EveryRowNamingAGroupHoldsItBack)
{
    // Groups 11 to 19 give the referencing rows distinct groups, so each refusal can be traced to
    // one row.
    tdb.exec("insert into gt (gtcod, gtdes) select g, 'GRUPO ' || g from generate_series(11, 19) g");
    // Each row names one group: the NCM rule 7, the product rule 8, the stock row 9, the benefit
    // rule 11, the product benefit 12, stock rows 13, 14 and 15 in three different group columns,
    // and the operation 16.
    tdb.exec("insert into trib (tribregtribcod, tribuforig, tribufdest, tribncm, tribgtcod) values (1, 'SP', 'RJ', '22030000', 7);"
             "insert into tribpro (tribproregtribcod, tribprouforig, tribproufdest, tribproprocod, tribprogtcod) "
             "values (1, 'SP', 'RJ', 10, 8);"
             "insert into estgt (estgtestempparcod, estgtestprocod, estgtufsiglaorig, estgtufsigladest, estgtgtcod) "
             "values (1, 10, 'SP', 'SP', 9);"
             "insert into tribbenef (tribbenefregtribcod, tribbenefuforig, tribbenefufdest, tribbenefprocod, "
             "tribbenefbenefcod, tribbenefgtcod) values (1, 'SP', 'RJ', 10, 0, 11);"
             "insert into ben_trib (ben_trib_id, ben_trib_ben_id, ben_trib_pro_id, ben_trib_gtest, ben_trib_gtinter) "
             "values (1, 0, 10, 0, 12);"
             "insert into est (estprocod, estempparcod, estgtcodi, estgtcode, estgtcodecf, estgtcodmi, estgtcodme) "
             "values (20, 1, 13, 0, 0, 0, 0), (21, 1, 0, 0, 14, 0, 0), (22, 1, 0, 0, 0, 0, 15);"
             "insert into opnf (opnfcod, opnfdes, opnfnat, opnftopnfcod, opnfesp, opnfsta, opnf_conta_id, opnfgtcodi, "
             "opnfgtcode) values (900, 'VENDA', 'S', 'VE', 'NF', 'GC', 1, 0, 16)");
    const struct {
        int gt;
        QStringList respostas;  // the buttons pressed on the dialogs shown
        const char *mensagem;   // the last dialog's text
    } casos[] = {
        {7, {"OK"}, "Exclusão Rejeitada. Grupo de Tributação está sendo utilizado em Produto!"},
        {8, {"&Sim", "OK"}, "Exclusão Rejeitada. Registro em uso em Tributação por Produto (Grupo de Tributação 8)."},
        {9, {"&Sim", "OK"},
         "Exclusão Rejeitada. Registro em uso em Grupos de Tributação do Estoque (Grupo de Tributação 9)."},
        {11, {"&Sim", "OK"}, "Exclusão Rejeitada. Registro em uso em Tributação por Benefício (Grupo de Tributação 11)."},
        {12, {"&Sim", "OK"}, "Exclusão Rejeitada. Registro em uso em Benefícios do Produto (Grupo de Tributação 12)."},
        {13, {"&Sim", "OK"}, "Exclusão Rejeitada. Registro em uso em Produtos (Grupo de Tributação 13)."},
        {14, {"&Sim", "OK"}, "Exclusão Rejeitada. Registro em uso em Produtos (Grupo de Tributação 14)."},
        {15, {"&Sim", "OK"}, "Exclusão Rejeitada. Registro em uso em Produtos (Grupo de Tributação 15)."},
        {16, {"&Sim", "OK"}, "Exclusão Rejeitada. Registro em uso em Operações da Nota Fiscal (Grupo de Tributação 16)."},
    };
    abre();
    for (const auto &c : casos) {
        SCOPED_TRACE(c.gt);
        busca(c.gt);
        kv::ModalScript script;
        for (const QString &r : c.respostas)
            script.press(r);
        FormGT->tbExcluir->Click();
        // Equal counts show that group 7 got no confirmation and that the others got exactly one
        // before the refusal.
        EXPECT_EQ(script.shown().size(), std::size_t(c.respostas.size()));
        // The text is compared from its second line on, leaving out the dialog's first line.
        EXPECT_EQ(script.last().text.section('\n', 1, -1), c.mensagem);
        // The group still exists after each refusal.
        EXPECT_EQ(noBanco(QStringLiteral("select count(*) from gt where gtcod = %1").arg(c.gt)), "1");
    }
}

} // namespace
