// The instalment dialog does not close without a collection type nor with
// an interval outside 1 to 31 days.

#include "finance/receivables/TFormDivParc.h"

#include "finance/tests/ApoioReceber.h"
#include "platform/ui/ModalScript.h"
#include "platform/ui/StdCtrls.h"

#include <gtest/gtest.h>

namespace {

// Checks the instalment dialog's close guard by building a fresh dialog for each case, typing a
// collection type and a day interval, and calling FormCloseQuery directly with the flag set to
// true. A refused close shows exactly one message, which must end with the expected text.
struct DialogoParcelas : ::testing::Test, kv::test::BancoReceber {};

TEST_F(DialogoParcelas, ClosingIsRefusedWithoutATypeOrWithAnIntervalOutsideOneToThirtyOneDays)
{
    const QString intervalo = QStringLiteral("O intervalo deve estar entre 01 a 31. Proceda a correção.");
    const struct {
        const char *tipo;
        const char *dias;
        QString recusa;
    } casos[] = {
        {"", "30", QStringLiteral("Informe o Tipo de Cobrança.")},
        {"1", "0", intervalo},
        {"1", "32", intervalo},
        // No whole number of days: refused naming the field, not taken as 0.
        {"1", "", QStringLiteral("Valor inválido para o campo \"Intervalo de dias\".")},
        {"1", "3a", QStringLiteral("Valor inválido para o campo \"Intervalo de dias\".")},
        {"1", "1", QString()},
        {"1", "31", QString()},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(std::string(c.tipo) + "/" + c.dias);
        TFormDivParc form;
        // Each new dialog starts with an interval of 30 days.
        EXPECT_EQ(form.EditDias->Text(), "30");
        form.EditTCCod->SetText(QString::fromLatin1(c.tipo));
        form.EditDias->SetText(QString::fromLatin1(c.dias));
        kv::ModalScript script;
        if (!c.recusa.isEmpty())
            script.press("&OK");
        // Only a refusal turns the flag false; 1 and 31 are the inclusive bounds, while 0 and 32
        // lie just outside them.
        bool pode = true;
        form.FormCloseQuery(nullptr, pode);
        EXPECT_EQ(pode, c.recusa.isEmpty());
        if (!c.recusa.isEmpty()) {
            ASSERT_EQ(script.shown().size(), 1u);
            EXPECT_TRUE(script.shown()[0].text.endsWith(c.recusa)) << script.shown()[0].text.toStdString();
        }
    }
}

} // namespace
