// "Renegocição de Títulos a Pagar" driven as the user drives it: the
// search, marking, the proposed instalments, the save, the register that
// only the special right may change, and "&Baixar" on a written-off one.

#include "finance/payables/TFormRenDocCPag.h"

#include "finance/tests/ApoioPagar.h"
#include "platform/db/TField.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/DBGrids.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/StdCtrls.h"
#include "platform/ui/tests/DigitacaoGrade.h"
#include "registers/RotinasCadastros.h"

#include <gtest/gtest.h>

namespace {

using kv::Decimal;

// Fixture on the payables support. User 1 is tied to employee 101, whose register is 1. Documents
// 901 (600, posted) and 902 (400, written off) belong to title 701 through cde. The document
// sequence is set to 950 so that new instalments get codes above 950.
struct TelaRenegociacaoPagar : ::testing::Test, kv::test::BancoPagar {
    TelaRenegociacaoPagar()
    {
        Titulo(10, 701, "E", 2);
        tdb.exec(R"(update usu set usufunparcod = 101 where usuid = 1;
                    insert into fun (funparcod, funempparcod, funcxcod) values (101, 10, 1) on conflict do nothing;
                    insert into doc (docempparcod, doccod, doctipo, docdevparcod, docv, docdesc, docjuros, doctccod,
                                     docnum, docsta, docdvenc, docdlan, docdemi, doc_conta_id, doc_cc_id,
                                     doc_cart_codigo, doc_d_competencia, docparc) values
                      (10, 901, 'CPF', 30, 600, 0, 0, 1, 'N1', 'LA', '2026-04-10', '2026-03-01', '2026-03-01', 2, 3, 1,
                       '2026-03-01', '1/2'),
                      (10, 902, 'CPF', 30, 400, 0, 0, 1, 'N2', 'BA', '2026-05-10', '2026-03-01', '2026-03-01', 2, 3, 1,
                       '2026-03-01', '2/2');
                    insert into cde values (10, 701, 1, 901), (10, 701, 2, 902);
                    select setval('seq_doc', 950);)");
    }

    // Builds a shown screen that searches with any date and creditor 30, as every test here
    // starts.
    std::unique_ptr<TFormRenDocCPag> Tela()
    {
        auto f = std::make_unique<TFormRenDocCPag>();
        f->Show();
        f->CheckQData->SetChecked(true);
        f->EditDev->SetText("30");
        return f;
    }
};

TEST_F(TelaRenegociacaoPagar, TheMarkedDocumentIsReplacedByTheProposedInstalments)
{
    // 902 is reopened so that both documents are listed.
    tdb.exec("update doc set docsta = 'LA' where doccod = 902");
    auto f = Tela();
    // Without the special right the register is the user's employee's.
    EXPECT_TRUE(f->EditCxCod->ReadOnly());
    EXPECT_FALSE(f->bbCx->Enabled());
    f->EditCxCod->SetText("1");
    f->tbSelecionarClick(nullptr);
    ASSERT_EQ(f->QueryDoc.RecordCount(), 2);
    EXPECT_TRUE(f->tbGravar->Enabled());
    // Both rows are marked, for a total of 600 + 400 = 1.000,00 in status panel 3.
    for (int linha = 1; linha <= 2; ++linha) {
        f->QueryDoc.SetRecNo(linha);
        f->MarcaDocumento();
    }
    EXPECT_EQ(f->StatusSelect->Panels(3)->Text(), "1.000,00");
    f->QueryDoc.SetRecNo(1);
    // The first instalment proposes the whole 1000. Lowered to 600, the next one proposes the
    // remaining 400, leaving 0,00 to spread.
    f->NovaParcela();
    ASSERT_EQ(f->QueryDocRen.RecordCount(), 1);
    EXPECT_EQ(f->QueryDocRen.FieldByName("docv")->AsDecimal(), Decimal(1000));
    f->QueryDocRen.Edit();
    f->QueryDocRen.FieldByName("docv")->SetAsDecimal(Decimal(600));
    f->QueryDocRen.Post();
    f->NovaParcela();
    ASSERT_EQ(f->QueryDocRen.RecordCount(), 2);
    EXPECT_EQ(f->QueryDocRen.FieldByName("docv")->AsDecimal(), Decimal(400));
    EXPECT_EQ(f->StatusBar4->Panels(3)->Text(), "0,00");
    // An instalment without value is refused when posted.
    f->QueryDocRen.Edit();
    f->QueryDocRen.FieldByName("docv")->SetAsDecimal(Decimal(0));
    {
        kv::ModalScript recusa;
        recusa.press("&OK");
        // Posting a zero value shows the message and aborts with EAbort; Cancel then drops the
        // edit.
        EXPECT_THROW(f->QueryDocRen.Post(), EAbort);
        EXPECT_TRUE(recusa.shown()[0].text.endsWith("O valor do documento deve ser maior que R$0,00."));
    }
    f->QueryDocRen.Cancel();
    // A due date before today asks; No cancels the edit.
    f->DBGrid2->SetSelectedIndex(0);
    f->DBGrid2->OnColEnter(f->DBGrid2);
    f->QueryDocRen.Edit();
    f->QueryDocRen.FieldByName("docdvenc")->SetValue(QDate(2020, 1, 2));
    {
        kv::ModalScript pergunta;
        pergunta.press("&Não");
        f->DBGrid2->OnColExit(f->DBGrid2);
        EXPECT_TRUE(pergunta.shown()[0].text.endsWith("). Continuar mesmo assim?"));
    }
    EXPECT_NE(f->QueryDocRen.FieldByName("docdvenc")->AsDate(), QDate(2020, 1, 2));

    // Confirmed with "&Sim", the save marks 901 and 902 as renegotiated (RN) and posts 951 and
    // 952.
    kv::ModalScript script;
    script.press("&Sim");
    f->tbGravarClick(nullptr);
    EXPECT_EQ(noBanco("select string_agg(doccod || docsta, ' ' order by doccod) from doc"),
              "901RN 902RN 951LA 952LA");
    EXPECT_EQ(noBanco("select count(*) from cde where cdedoccod > 950"), "4");
    // The search ran again: the new instalments are what is open now.
    EXPECT_EQ(f->QueryDoc.RecordCount(), 2);
}

TEST_F(TelaRenegociacaoPagar, BaixarOnAWrittenOffDocumentSaysSo)
{
    // With no document shown, "&Baixar" asks for one to be selected.
    auto f = Tela();
    {
        kv::ModalScript script;
        script.press("&OK");
        f->ToolButton4Click(nullptr);
        EXPECT_TRUE(script.shown()[0].text.endsWith("Selecione um documento para ser baixado."));
    }
    // The written-off document is not listed; shown directly, it refuses.
    kv::AbreComValores(f->QueryDoc, "select 902 as doccod, 10 as docempparcod", {});
    // Shown directly as 902, which is written off in the database, the document is refused.
    kv::ModalScript script;
    script.press("&OK");
    f->ToolButton4Click(nullptr);
    EXPECT_TRUE(script.shown()[0].text.endsWith("Documento já baixado!"));
}

TEST_F(TelaRenegociacaoPagar, TheInstalmentsDueDateIsTypedInTheGridThroughItsMask)
{
    auto f = Tela();
    f->EditCxCod->SetText("1");
    f->tbSelecionarClick(nullptr);
    ASSERT_TRUE(f->QueryDoc.Locate("doccod", 901));
    f->MarcaDocumento();
    f->NovaParcela();
    ASSERT_EQ(f->QueryDocRen.RecordCount(), 1);
    // Twenty days ahead, so no past-date question is expected.
    const QDate vencimento = QDate::currentDate().addDays(20);
    kv::ModalScript script;
    // The eight digits are typed through the cell's editor; the mask puts in the slashes, and the
    // field receives the date.
    const kv::test::CelulaDigitada celula =
        kv::test::DigitaNaCelula(f->DBGrid2, "docdvenc", vencimento.toString("ddMMyyyy"));
    EXPECT_EQ(celula.mascara, "!99/99/0000;1;_");
    EXPECT_EQ(celula.mostrado, vencimento.toString("dd/MM/yyyy"));
    EXPECT_EQ(f->QueryDocRen.FieldByName("docdvenc")->AsDate(), vencimento);
    EXPECT_TRUE(script.shown().empty());
}

} // namespace
