// The filter screens of the trip commission report and of the allowance
// contract list: what each choice of filters sends to the runner.
#include "reports/TFormRelComissaoViag.h"
#include "reports/TFormRelContratoVerba.h"

#include "core/GanchosImpressao.h"
#include "core/tests/ApoioTelas.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/StdCtrls.h"
#include "platform/ui/tests/UiTestSupport.h"
#include "reports/RegistroRelatorios.h"
#include "reports/tests/ApoioRelatorios.h"
#include "shell/RegistroTelas.h"
#include "tests/support/RelogioServidor.h"

#include <QApplication>
#include <gtest/gtest.h>

namespace {

// These tests pin the server clock and set user 9. They replace the Jasper run hook with one that
// records the report name, the parameter string and the format, so a test can press print and read
// exactly what would run. The trip commission test feeds combinations of company, driver, order
// and format. The contract list test does the same for supplier, status and order, and also shows
// that a supplier that is not a number brings up a message, runs nothing and sends focus back to
// the field. Both forms live in globals, so the destructor deletes them and clears every global
// the constructor set.
struct RelatoriosComissao : ::testing::Test, kv::test::BancoDeTela {
    QString relatorio, parametros, formato;
    RelatoriosComissao()
    {
        // The user code becomes the P_USU=9 that opens every expected parameter string.
        CodigoUsuario = 9;
        // With the clock fixed, both date bounds are the same day in every case. The two screens
        // write that day differently: 2026-05-04 on the commission screen, 04/05/2026 on the
        // contract list.
        kv::test::FixaRelogio(tdb, QStringLiteral("2026-05-04 10:00:00-03"));
        // The hook only records and ignores its fourth argument. Each call overwrites the three
        // strings, so after a click only the last run can be seen.
        kv::ExecutaRelatorioJasperHook = [this](const QString &r, const QString &p, const QString &f,
                                                const QString &) {
            relatorio = r;
            parametros = p;
            formato = f;
        };
        // MostraTela finds the screens by class name, so they must be registered first.
        kv::RegistraTelasRelatorios();
    }
    ~RelatoriosComissao() override
    {
        // MostraTela leaves the forms in these globals. Deleting them here stops the next test
        // from getting a form that still holds the previous filters.
        delete FormRelComissaoViag;
        delete FormRelContratoVerba;
        kv::LimpaRegistroTelas();
        kv::ExecutaRelatorioJasperHook = nullptr;
        CodigoUsuario = 0;
    }
};

TEST_F(RelatoriosComissao, TripCommissionsSendTheCodesAsTypedAndTheOrder)
{
    // The reference is taken from the global that MostraTela filled; nothing checks it for null.
    kv::MostraTela(QStringLiteral("TFormRelComissaoViag"));
    TFormRelComissaoViag &tela = *FormRelComissaoViag;
    // Each empty code goes as 0. The order combo's index is sent plus one: 0 gives P_CLASSIF=1, 3
    // gives 4 and 5 gives 6. The format radio maps 0 to VIS, 1 to PDF and 2 to XLS.
    const struct {
        const char *empresa, *motorista;
        int ordem, formato;
        const char *parametros, *saida;
    } casos[] = {
        {"", "", 0, 0, " P_USU=9 P_DTDE=2026-05-04 P_DTATE=2026-05-04 P_EMP=0 P_MOT=0 P_CLASSIF=1", "VIS"},
        {"1", "12", 3, 2, " P_USU=9 P_DTDE=2026-05-04 P_DTATE=2026-05-04 P_EMP=1 P_MOT=12 P_CLASSIF=4", "XLS"},
        {"", "12", 5, 1, " P_USU=9 P_DTDE=2026-05-04 P_DTATE=2026-05-04 P_EMP=0 P_MOT=12 P_CLASSIF=6", "PDF"},
    };
    for (const auto &c : casos) {
        // Failures are tagged with the case's expected parameter string.
        SCOPED_TRACE(c.parametros);
        tela.Controle<TEdit>("EditEmp")->SetText(QString::fromLatin1(c.empresa));
        tela.Controle<TEdit>("EditMot")->SetText(QString::fromLatin1(c.motorista));
        tela.Controle<TComboBox>("cbOrdem")->SetItemIndex(c.ordem);
        tela.rgFormato->SetItemIndex(c.formato);
        // This test does not clear the recorded strings between cases, so each case depends on the
        // click overwriting all three.
        tela.bbImprimir->Click();
        EXPECT_EQ(relatorio, "th_comissao_motorista");
        EXPECT_EQ(parametros, QString::fromLatin1(c.parametros));
        EXPECT_EQ(formato, QString::fromLatin1(c.saida));
    }
}

TEST_F(RelatoriosComissao, ContractListSendsNoSupplierAsZeroAndRefusesOneThatIsNoNumber)
{
    kv::MostraTela(QStringLiteral("TFormRelContratoVerba"));
    TFormRelContratoVerba &tela = *FormRelContratoVerba;
    // The screen is shown active so that the focus checks below have a window that can hold focus.
    kv::test::showActive(&tela);
    auto *fornecedor = tela.Controle<TEdit>("EditForn");
    // The status index is sent as it is (P_STA), and the order index plus one (P_ORDEM): 2 becomes
    // 3. A supplier of "2x" is refused.
    const struct {
        const char *fornecedor;
        int status, ordem;
        const char *parametros; // nullptr: refused, nothing printed
    } casos[] = {
        {"", 0, 0, " P_USU=9 P_DTDE=04/05/2026 P_DTATE=04/05/2026 P_FORN=0 P_STA=0 P_ORDEM=1"},
        {"20", 1, 2, " P_USU=9 P_DTDE=04/05/2026 P_DTATE=04/05/2026 P_FORN=20 P_STA=1 P_ORDEM=3"},
        {"2x", 2, 1, nullptr},
    };
    // The run is clicked from the button, as the user leaves the filters.
    tela.bbImprimir->SetFocus();
    // Focus starts on the button, so the final check proves that the refusal moved focus to the
    // supplier field.
    ASSERT_EQ(QApplication::focusWidget(), tela.bbImprimir);
    for (const auto &c : casos) {
        SCOPED_TRACE(c.fornecedor);
        fornecedor->SetText(QString::fromLatin1(c.fornecedor));
        tela.Controle<TRadioGroup>("rgStatus")->SetItemIndex(c.status);
        tela.Controle<TRadioGroup>("rgOrdem")->SetItemIndex(c.ordem);
        // Without clearing, the refused case would still see the previous case's run in the
        // recorded strings.
        relatorio.clear();
        parametros.clear();
        // The script presses &OK on any dialog that appears. For an accepted case it must show
        // none.
        kv::ModalScript script;
        script.press(QStringLiteral("&OK"));
        tela.bbImprimir->Click();
        if (c.parametros) {
            EXPECT_TRUE(script.shown().empty());
            EXPECT_EQ(relatorio, "th_contrato_verba");
            EXPECT_EQ(parametros, QString::fromLatin1(c.parametros));
            continue;
        }
        // A supplier that is no whole number is never sent as 0 ("all").
        EXPECT_EQ(kv::test::textos(script),
                  QStringList{QString::fromUtf8("Valor inválido para o campo \"Fornecedor\".")});
        EXPECT_TRUE(relatorio.isEmpty()) << parametros.toStdString();
        // The refused text stays in the field, unchanged.
        EXPECT_EQ(fornecedor->Text(), QString::fromLatin1(c.fornecedor));
        EXPECT_EQ(QApplication::focusWidget(), fornecedor);
    }
}

} // namespace
