// The voucher write-off screen: selection, marking with today's payment
// date and the counters, the refusals shown, and the write-off of the marked
// vouchers with the typed register and account.

#include "finance/receivables/TFormBaiVale.h"

#include "finance/receivables/LancamentoVale.h"
#include "finance/tests/ApoioReceber.h"
#include "finance/tests/ApoioVales.h"
#include "platform/db/TField.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/StdCtrls.h"

#include <gtest/gtest.h>

namespace {

struct TelaBaixaVales : ::testing::Test, kv::test::BancoReceber {
    QObject dono;

    TelaBaixaVales()
    {
        tdb.exec("create sequence if not exists seq_cpr10; select setval('seq_cpr10', 700);"
                 "insert into par (parcod, pardes) values (60, 'JOAO FUNCIONARIO'), (61, 'MARIA');"
                 "insert into fun (funparcod, funempparcod, funcentrocustocod) values (60, 10, 8);"
                 "insert into tc (tccod, tcdes, tctdoc, tcbaidoc, tclancx, tccancdoc, tccom) values "
                 "(5, 'VALE', 'VL', 'N', 'S', 'N', 'S');"
                 "update confconta set confcontavalecontacod = 4;");
        for (const auto &[parceiro, valor] : {std::pair{60, 150}, std::pair{61, 80}})
            kv::GravaVale(&dono, kv::test::ValeDeTeste(parceiro, kv::Decimal(valor)), QDateTime(QDate(2026, 3, 21), QTime(9, 0)), 101);
    }
};

TEST_F(TelaBaixaVales, MarkedVouchersAreWrittenOffWithTheTypedRegisterAndAccount)
{
    TFormBaiVale form;
    form.Show();
    EXPECT_EQ(form.EditContaCod->Text(), "4");
    form.CheckQualquerData->SetChecked(true);
    form.SelecionarVales();
    ASSERT_EQ(form.QueryDoc->RecordCount(), 2);
    EXPECT_TRUE(form.tbGravar->Enabled());
    form.QueryDoc->First();
    form.MarcarLinha();
    EXPECT_EQ(form.QueryDoc->FieldByName("docdpag")->AsDateTime().date(), QDate::currentDate());
    EXPECT_EQ(form.StatusLanc->Panels(0)->Text(), "Qt Documentos selecionados: 1");
    EXPECT_EQ(form.StatusLanc->Panels(1)->Text(), "Valor Total Documentos selecionados: 150,00");

    // Without a register: refused, nothing written.
    const auto mensagens = respondendo({"OK"}, [&] { form.tbGravarClick(nullptr); });
    EXPECT_EQ(mensagens, QStringList{"Informe o caixa para possíveis baixas."});
    EXPECT_EQ(Situacao(), noBanco("select string_agg(doccod || 'LA', ' ' order by doccod) from doc"));

    form.EditCxCod->SetText("1");
    respondendo({"OK", "OK", "OK"}, [&] { form.tbGravarClick(nullptr); });
    EXPECT_EQ(noBanco("select string_agg(concat_ws(' ', docdevparcod, docsta, doc_conta_id, doc_cc_id), ' | ' order "
                      "by doccod) from doc"),
              "60 BA 4 8 | 61 LA 2 3");
    // The list was selected again: the written-off voucher left it.
    EXPECT_EQ(form.QueryDoc->RecordCount(), 1);
    EXPECT_EQ(form.StatusLanc->Panels(0)->Text(), "Qt Documentos selecionados: 0");
}

} // namespace
