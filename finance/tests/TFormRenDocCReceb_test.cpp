// The renegotiation screen: new rows that start from the marked model with
// the open differences, the customer's maximum term, the save through the
// renegotiation and the shortcut to the write-off screen.

#include "finance/receivables/TFormRenDocCReceb.h"

#include "finance/RegistroFinanceiro.h"
#include "finance/receivables/TFormBaiRC.h"
#include "finance/tests/ApoioReceber.h"
#include "platform/db/TField.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/ModalScript.h"
#include "platform/ui/StdCtrls.h"
#include "shell/RegistroTelas.h"

#include <gtest/gtest.h>

namespace {

struct TelaRenegociacao : ::testing::Test, kv::test::BancoReceber {
    TelaRenegociacao()
    {
        Documento(991, "LA", 1, "1000");
        Documento(992, "LA", 1, "200");
        tdb.exec("update doc set docdemi = '2026-03-01', doc_cc_id = 3; insert into cli (cliparcod, clipz) values "
                 "(50, 45); insert into cde values (10, 7, 1, 991); select setval('seq_doc', 1000)");
    }
    std::unique_ptr<TFormRenDocCReceb> Tela()
    {
        auto f = std::make_unique<TFormRenDocCReceb>();
        f->Show();
        f->CheckQData->SetChecked(true);
        f->EditCx->SetText(QStringLiteral("2"));
        f->Selecionar();
        return f;
    }
};

TEST_F(TelaRenegociacao, NewRowsStartFromTheModelWithTheOpenDifferenceAndTheSaveRenegotiates)
{
    auto f = Tela();
    ASSERT_EQ(f->QuerySel.RecordCount(), 2);
    ASSERT_TRUE(f->QuerySel.Locate("doccod", 992));
    {
        kv::ModalScript script;
        script.press("&OK");
        EXPECT_FALSE(f->NovoDocumento());
        ASSERT_EQ(script.shown().size(), 1u);
        EXPECT_TRUE(script.shown()[0].text.contains("Indique o Parceiro padrão"));
    }
    ASSERT_TRUE(f->QuerySel.Locate("doccod", 991));
    f->MarcarLinha();
    ASSERT_TRUE(f->NovoDocumento());
    EXPECT_EQ(f->QueryNovos.FieldByName("docv")->AsDecimal().toString(2), "1000.00");
    EXPECT_EQ(f->QueryNovos.FieldByName("docparc")->AsString(), "1");
    f->QueryNovos.FieldByName("docv")->SetAsString("600");
    f->QueryNovos.Post();
    ASSERT_TRUE(f->NovoDocumento());
    // The second row takes what is still open.
    EXPECT_EQ(f->QueryNovos.FieldByName("docv")->AsDecimal().toString(2), "400.00");
    EXPECT_EQ(f->QueryNovos.FieldByName("docparc")->AsString(), "2");
    f->QueryNovos.Post();
    EXPECT_TRUE(f->StatusDif->Panels(1)->Text().endsWith("00,00")) << f->StatusDif->Panels(1)->Text().toStdString();

    kv::ModalScript script;
    script.press("&Sim");
    f->Gravar();
    EXPECT_EQ(script.shown().size(), 1u);
    EXPECT_EQ(Situacao(), "991RN 992LA 1001LA 1002LA");
    EXPECT_EQ(noBanco("select string_agg(docv || '/' || docparc, ' ' order by doccod) from doc where doccod > 1000"),
              "600/1 400/2");
    // The list is read again: the new documents are open, the old is not.
    EXPECT_EQ(f->QuerySel.RecordCount(), 3);
    EXPECT_FALSE(f->QuerySel.Locate("doccod", 991));
}

TEST_F(TelaRenegociacao, ADueDateBeyondTheCustomersTermIsRefused)
{
    auto f = Tela();
    ASSERT_TRUE(f->QuerySel.Locate("doccod", 991));
    f->MarcarLinha();
    ASSERT_TRUE(f->NovoDocumento());
    f->QueryNovos.FieldByName("docdvenc")->SetAsDateTime(QDateTime(QDate(2026, 4, 16), QTime(0, 0)));
    try {
        f->QueryNovos.Post();
        ADD_FAILURE() << "posted";
    } catch (const Exception &e) {
        EXPECT_EQ(e.Message(), "A Data de Vencimento informada excede o prazo máximo para esse Cliente.\nDt. "
                               "Emissão...:01/03/2026\nPrazo.........:45\nDt. Venc. Máx.:15/04/2026\n");
    }
    f->QueryNovos.FieldByName("docdvenc")->SetAsDateTime(QDateTime(QDate(2026, 4, 15), QTime(0, 0)));
    f->QueryNovos.Post();
    EXPECT_EQ(f->QueryNovos.RecordCount(), 1);
}

TEST_F(TelaRenegociacao, BaixarOpensTheWriteOffWithTheDocumentsFilters)
{
    kv::RegistraTelasFinanceiro();
    auto f = Tela();
    ASSERT_TRUE(f->QuerySel.Locate("doccod", 992)); // no instalment: nothing happens
    kv::ModalScript nada;
    f->Baixar();
    EXPECT_TRUE(nada.shown().empty());
    ASSERT_TRUE(f->QuerySel.Locate("doccod", 991));
    kv::ModalScript script;
    script.press("&Sim");
    f->Baixar();
    ASSERT_EQ(script.shown().size(), 1u);
    ASSERT_NE(FormBaiRC, nullptr);
    EXPECT_EQ(FormBaiRC->Lado, "RECEBER");
    EXPECT_EQ(FormBaiRC->ComboData->ItemIndex(), 0);
    EXPECT_EQ(FormBaiRC->DTPVenc1->Date(), QDate(2026, 3, 1));
    EXPECT_EQ(FormBaiRC->EditDev->Text(), "50");
    EXPECT_EQ(FormBaiRC->EditNF->Text(), "NF991");
    EXPECT_TRUE(FormBaiRC->QueryDoc.Active());
    delete FormBaiRC;
    kv::LimpaRegistroTelas();
}

} // namespace
