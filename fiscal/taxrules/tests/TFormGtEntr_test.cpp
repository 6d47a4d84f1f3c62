/*
 * Tests the screen for entry tax groups. The fixture seeds an incoming CFOP, a CST and group 5,
 * sets the sequence to 40 and opens the screen. grupo renders one stored group as text joined by
 * '|' for comparison. valor types text into a field as a user would. grava clicks save under a
 * script that presses &OK on any dialog.
 */
#include "fiscal/taxrules/TFormGtEntr.h"

#include "core/tests/ApoioTelas.h"
#include "fiscal/taxrules/RegistroFiscal.h"
#include "platform/db/Exceptions.h"
#include "platform/db/TField.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/DBCtrls.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/ModalScript.h"
#include "platform/ui/StdCtrls.h"
#include "platform/ui/tests/UiTestSupport.h"
#include "shell/RegistroTelas.h"
#include "tests/support/QtPrinters.h"

#include <gtest/gtest.h>

namespace {

struct GruposEntrada : ::testing::Test, kv::test::BancoDeTela {
    GruposEntrada()
    {
        tdb.exec("insert into cfop (cfopcod, cfopdes, cfopnat, cfoporig) values (1102, 'COMPRA PARA COMERCIALIZACAO', "
                 "'E', 'E'); insert into cst (cstcod, cstorigem, csttributacao) values ('00', '', 'TRIBUTADA'); "
                 "select setval('seq_gtentr', 40); insert into gtentr (gtentrcod, gtentr_des, gtentr_cst, "
                 "gtentr_cfopcod, gtentr_mens) values (5, 'COMPRA SP', '00', 1102, 'ANTIGA')");
        kv::RegistraTelasFiscais();
        kv::MostraTela(QStringLiteral("TFormGtEntr"));
        kv::test::showActive(FormGtEntr);
    }
    ~GruposEntrada() override
    {
        delete FormGtEntr;
        kv::LimpaRegistroTelas();
    }
    QString grupo(int codigo) const
    {
        // concat_ws leaves out null columns, so group 5, stored with no exempt flag and no rate,
        // reads as six parts: "COMPRA SP|00|1102|0|0|NOVA".
        return noBanco(QStringLiteral("select concat_ws('|', gtentr_des, gtentr_cst, gtentr_cfopcod, gtentr_isento, "
                                      "gtentr_aliqicms, gtentr_modbcicms, gtentr_modbcicmsret, gtentr_mens) from gtentr "
                                      "where gtentrcod = %1")
                           .arg(codigo));
    }
    // SetText parses typed text, which is how the rate "12,5" with a comma is stored as 12.5.
    static void valor(const char *coluna, const char *texto) { FormGtEntr->QueryGtEntr.FieldByName(coluna)->SetText(texto); }
    // Gravar; the message shown, without the login line (empty when none).
    static QString grava()
    {
        kv::ModalScript script;
        script.press("&OK");
        FormGtEntr->tbGravar->Click();
        // When several dialogs appear, only the last one's text is returned.
        return script.shown().empty() ? QString() : script.last().text.section('\n', 1);
    }
};

TEST_F(GruposEntrada, ANewGroupTakesItsCodeFromTheSequenceAndIsStoredWithItsMessage)
{
    FormGtEntr->tbNovo->Click();
    valor("gtentr_des", "COMPRA MG");
    valor("gtentr_aliqicms", "12,5");
    valor("gtentr_cfopcod", "1102");
    // Item 4 of the ST combo is stored as gtentr_modbcicmsret 4 in the expected row.
    FormGtEntr->ComboModBCST->SetItemIndex(4);
    FormGtEntr->MemoMens->SetText("ICMS DIFERIDO");
    // The CST is required.
    EXPECT_EQ(grava(), "É obrigatório o preenchimento do campo \"Sit.Tributária(CST)\"");
    // The refused save keeps the insert pending and writes no row; only the seeded group 5 exists.
    EXPECT_EQ(FormGtEntr->QueryGtEntr.State(), dsInsert);
    EXPECT_EQ(noBanco("select count(*) from gtentr"), "1");

    valor("gtentr_cst", "00");
    EXPECT_EQ(grava(), "");
    // Code 41 comes from the sequence; the exempt flag is stored as 'N' and the untouched modality
    // combo as 0.
    EXPECT_EQ(grupo(41), "COMPRA MG|00|1102|N|12.5|0|4|ICMS DIFERIDO");
    EXPECT_EQ(FormGtEntr->PanelCodigo->Caption(), " Código => 41");
}

TEST_F(GruposEntrada, AChangeOfTheMessageAloneIsStoredAndTheScreenShowsTheStoredGroup)
{
    FormGtEntr->QueryGtEntr.Close();
    FormGtEntr->QueryGtEntr.Params[0].SetValue(5);
    FormGtEntr->QueryGtEntr.Open();
    EXPECT_EQ(FormGtEntr->MemoMens->toPlainText(), "ANTIGA");
    // The CFOP description is looked up when the group is opened.
    EXPECT_EQ(FormGtEntr->EditCFOPDes->text(), "COMPRA PARA COMERCIALIZACAO");
    FormGtEntr->tbAlterar->Click();
    FormGtEntr->MemoMens->SetText("NOVA");
    EXPECT_EQ(grava(), "");
    EXPECT_EQ(grupo(5), "COMPRA SP|00|1102|0|0|NOVA") << "the combos store their index with the post";

    // A typed rate that is no number is refused naming its field.
    FormGtEntr->tbAlterar->Click();
    QString recusa;
    try {
        // "1,2,3" is not a number, so SetText throws at once, before any save, naming the field by
        // its label "Pauta".
        valor("gtentr_pauta", "1,2,3");
    } catch (const Exception &e) {
        recusa = e.message();
    }
    EXPECT_EQ(recusa, "Valor inválido para o campo \"Pauta\".");
}

} // namespace
