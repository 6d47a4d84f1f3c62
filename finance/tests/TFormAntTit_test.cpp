// The advance screen: the rows to advance with their fees from the server,
// marking and counters, the advance onto the typed register, the advanced
// list and the refusal without a register.

#include "finance/receivables/TFormAntTit.h"

#include "finance/tests/ApoioReceber.h"
#include "platform/db/TField.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/StdCtrls.h"

#include <gtest/gtest.h>

namespace {

struct TelaAntecipacao : ::testing::Test, kv::test::BancoReceber {
    TelaAntecipacao()
    {
        tdb.exec("insert into tc (tccod, tcdes, tctdoc, tcbaidoc, tclancx, tccancdoc, tccom) values "
                 "(4, 'CHEQUE', 'CH', 'N', 'N', 'N', 'S');"
                 "update confconta set confcontaanteciptittaxa = 2, confcontataxacartao = 4;");
        Documento(901, "LA", 4, "1000");
        Documento(902, "LA", 4, "500");
        Documento(903, "LA", 2, "700");
    }
};

TEST_F(TelaAntecipacao, MarkedChequesAreAdvancedWithTheirFeesAndLeaveForTheAdvancedList)
{
    TFormAntTit form;
    form.RelogioEstacao = [] { return QDateTime(QDate(2026, 2, 13), QTime(9, 0)); };
    form.Show();
    form.FAntecipar.CheckQualquerData->SetChecked(true);
    form.EditTaxa->SetText("3");
    form.DTPAntecipacao->SetDate(QDate(2026, 2, 13));
    form.RGTipoCalculo->SetItemIndex(1);
    form.SelecionarAAntecipar();
    // The cheques only, each with its simple fee over 45 days.
    ASSERT_EQ(form.QueryAntecipar.RecordCount(), 2);
    EXPECT_EQ(form.StatusAntecipar->Panels(2)->Text(), "Nº de Títulos: 2");
    form.QueryAntecipar.First();
    EXPECT_EQ(form.QueryAntecipar.FieldByName("numdias")->AsInteger(), 45);
    EXPECT_EQ(form.QueryAntecipar.FieldByName("vltaxa")->AsDecimal(), kv::Decimal(45));
    form.MarcarLinha();
    EXPECT_EQ(form.StatusAntecipar->Panels(0)->Text(), "Nº títulos selecionados: 1");
    EXPECT_EQ(form.StatusAntecipar->Panels(1)->Text(), "Total títulos selecionados: 1.000,00");

    EXPECT_EQ(respondendo({"OK"}, [&] { form.Antecipar(); }), QStringList{"Informe o Caixa."});
    form.EditCaixa->SetText("2");
    EXPECT_EQ(respondendo({"&Sim"}, [&] { form.Antecipar(); }),
              QStringList{"Deseja antecipar os títulos selecionados?"});
    EXPECT_EQ(Situacao(), "901AN 902LA 903LA");
    EXPECT_EQ(noBanco("select string_agg(concat_ws(' ', cxmvtipo, cxmvv), ' | ' order by cxmvcod) from cxmv"),
              "C 1000 | D 45");
    EXPECT_EQ(form.QueryAntecipar.RecordCount(), 1);

    form.FAntecipados.CheckQualquerData->SetChecked(true);
    form.SelecionarAntecipados();
    ASSERT_EQ(form.QueryAntecipados.RecordCount(), 1);
    EXPECT_EQ(form.QueryAntecipados.FieldByName("numdiasantecip")->AsInteger(), 45);
    EXPECT_EQ(form.StatusAntecipados->Panels(0)->Text(), "Nº de Títulos: 1");
}

} // namespace
