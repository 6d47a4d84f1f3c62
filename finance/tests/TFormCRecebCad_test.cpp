// The receivable entry screen, headless: registered by class name for the
// receivables consultation, a title launched in the panel and saved, an
// edit whose changed instalment gets a new document, the print and the
// controls by the title's state.

#include "finance/receivables/TFormCRecebCad.h"

#include "finance/RegistroFinanceiro.h"
#include "finance/receivables/LancamentoReceber.h"
#include "finance/receivables/TFrameTituloReceber.h"
#include "finance/tests/ApoioReceber.h"
#include "platform/db/TField.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/DBCtrls.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/ModalScript.h"
#include "platform/ui/StdCtrls.h"
#include "shell/RegistroTelas.h"
#include "tests/support/ImpressaoRave.h"

#include <gtest/gtest.h>

namespace {

struct TelaEntrada : ::testing::Test, kv::test::BancoReceber {
    TelaEntrada()
    {
        tdb.exec(R"(create sequence if not exists seq_cpr10; select setval('seq_cpr10', 700);
                    select setval('seq_doc', 1000);
                    insert into carteiras values (1, 'CARTEIRA');
                    insert into cli (cliparcod, clipz) values (50, 0);)");
    }
    // Types an instalment into the panel and presses Enter in
    // "Dt.Competência".
    static void Parcela(TFormCRecebCad &f, const char *numero, const char *valor, const char *vencimento)
    {
        f.Cadastro->EditParc->SetText(numero);
        f.Cadastro->EditValor->SetText(valor);
        f.Cadastro->EditVenc->SetText(vencimento);
        f.Cadastro->EditTC->SetText("1");
        f.Cadastro->EditComp->SetText("01/03/2026");
        f.Cadastro->LancarParcela();
    }
};

TEST_F(TelaEntrada, TheConsultationOpensItByClassNameWithItsCaption)
{
    kv::RegistraTelasFinanceiro();
    kv::MostraTela(QStringLiteral("TFormCRecebCad"));
    ASSERT_NE(FormCRecebCad, nullptr);
    EXPECT_EQ(FormCRecebCad->Caption(), "Manutenção de Contas A Receber");
    EXPECT_EQ(FormCRecebCad->PanelTitulo->Caption(), "CONTAS A RECEBER [v15.03.13.01]");
    EXPECT_FALSE(FormCRecebCad->tbListagem->Enabled());
    delete FormCRecebCad;
    kv::LimpaRegistroTelas();
}

TEST_F(TelaEntrada, ATitleLaunchedInThePanelIsSavedAndAChangedInstalmentGetsANewDocument)
{
    auto f = std::make_unique<TFormCRecebCad>();
    f->Show();
    f->Novo();
    // Browsing keeps the panel off; a new title turns it and the
    // representative on.
    EXPECT_TRUE(f->Cadastro->EditParc->isEnabled());
    EXPECT_TRUE(f->Cadastro->DBEditRCA->isEnabled());
    TDataSet *t = &f->Lancamento->Titulo->QCPR;
    t->FieldByName("cprparcod")->SetAsInteger(50);
    t->FieldByName("cprdocnum")->SetAsInteger(5566);
    t->FieldByName("cprdocserie")->SetAsString("1");
    t->FieldByName("cpr_conta_id")->SetAsInteger(1);
    t->FieldByName("cprvt")->SetAsDecimal(kv::Decimal(90));
    {
        // No term question here, even for a customer with a term of 0
        // days, and no question on a past due date.
        kv::ModalScript nada;
        Parcela(*f, "1", "60,00", "10/03/2026");
        Parcela(*f, "2", "30,00", "10/02/2026");
        EXPECT_TRUE(nada.shown().empty());
    }
    EXPECT_EQ(f->Cadastro->EditQtParc->Text(), "2");
    EXPECT_EQ(f->Cadastro->EditParc->Text(), "");
    f->Gravar();
    EXPECT_EQ(noBanco("select string_agg(concat_ws(' ', cprpgcod, cprpgv, cprpgdvenc), ',' order by cprpgcod) from "
                      "cprpg"),
              "1 30 2026-02-10,2 60 2026-03-10");
    EXPECT_EQ(noBanco("select string_agg(docsta || ' ' || docdvenco, ',' order by doccod) from doc"),
              "LA 2026-02-10,LA 2026-03-10");
    EXPECT_FALSE(f->Cadastro->EditParc->isEnabled());

    // Open documents refuse the edit.
    {
        kv::ModalScript script;
        script.press("&OK");
        f->Alterar();
        EXPECT_TRUE(script.last().text.contains("Esta conta possui parcelas que já foram efetivadas!"));
    }
    tdb.exec("update doc set docsta = 'AC'");
    f->Alterar();
    ASSERT_EQ(t->State(), dsEdit);
    Parcela(*f, "2", "60,00", "20/03/2026");
    f->Gravar();
    EXPECT_EQ(noBanco("select string_agg(concat_ws(' ', doccod, docsta, docdvenc), ',' order by doccod) from doc"),
              "1001 AC 2026-02-10,1002 RN 2026-03-10,1003 LA 2026-03-20");
    EXPECT_EQ(t->State(), dsBrowse);

    tdb.exec(kv::test::ImpressaoRave::SqlEmpresaComCidade(10));
    kv::test::ImpressaoRave impressao;
    f->Imprimir();
    ASSERT_EQ(impressao.impressoes.size(), 1);
    EXPECT_EQ(impressao.impressoes[0].arquivo, "Conta.RAV");
    EXPECT_TRUE(impressao.impressoes[0].nomes.isEmpty());
    EXPECT_EQ(impressao.Faltam({"Conta a Receber", "5566", "60,00", "20/03/2026"}), QStringList{});
}

} // namespace
