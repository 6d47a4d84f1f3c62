/*
 * Table-driven checks of the date helpers, each case streaming its input into the failure message.
 * FormataData pads typed day/month/year text. ValidaData accepts blank or mask-empty text and pops
 * exactly one warning box for anything it rejects, answered through kv::ModalScript. DiasDoMes
 * gives month lengths, and the two kv comparisons look only at the calendar day and let empty
 * values pass.
 */
#include "core/RotinasData.h"

#include "platform/ui/ModalScript.h"
#include "tests/support/QtPrinters.h"

#include <gtest/gtest.h>

namespace {

TEST(RotinasData, FormataDataNormalisesTypedDates)
{
    struct Caso {
        const char *digitado;
        const char *esperado;
    };
    // Day and month are trimmed and padded to two digits. A two-digit year gains 2000, so 26
    // becomes 2026 and 99 becomes 2099. The three-digit years 026 and 150 come out as 2026 and
    // 0150, and "//" gives all zeros.
    const Caso casos[] = {
        {"1/2/26", "01/02/2026"},
        {" 1 / 2 / 5", "01/02/2005"},
        {"10/12/99", "10/12/2099"},
        {"10/12/026", "10/12/2026"},
        {"10/12/150", "10/12/0150"},
        {"10/12/2024", "10/12/2024"},
        {"//", "00/00/0000"},
    };
    for (const auto &c : casos)
        EXPECT_EQ(FormataData(c.digitado), QString(c.esperado)) << c.digitado;
}

TEST(RotinasData, ValidaDataWarnsOnImpossibleDates)
{
    struct Caso {
        const char *texto;
        bool valida;
    };
    const Caso casos[] = {
        {"", true},
        {"__/__/____", true},
        {"          ", true},
        {"  /  /    ", true},
        {"29/02/2024", true},
        {"1/2/26", true},
        {"31/12/2026", true},
        {"29/02/2023", false},
        {"31/04/2026", false},
        {"00/01/2026", false},
        {"10/13/2026", false},
        {"10/00/2026", false},
        {"1_/02/2026", false}, // a half-filled mask
        {"10/02/ 2026", false},
        {"aa/02/2026", false},
    };
    for (const auto &c : casos) {
        // A fresh script per case, so shown() holds only that case's boxes; result(1) answers the
        // expected warning.
        kv::ModalScript script;
        if (!c.valida)
            script.result(1);
        EXPECT_EQ(ValidaData(c.texto), c.valida) << c.texto;
        if (c.valida) {
            EXPECT_TRUE(script.shown().empty()) << c.texto;
        } else {
            ASSERT_EQ(script.shown().size(), 1u) << c.texto;
            // Checks the box's exact flags value and that its text ends with the fixed warning
            // sentence.
            EXPECT_EQ(script.shown()[0].flags, 4);
            EXPECT_TRUE(script.shown()[0].text.endsWith("\nA data está incorreta."))
                << qPrintable(script.shown()[0].text);
        }
    }
}

// Every year divisible by four counts as leap, so a century year divisible by four still gets 29
// days in February.
TEST(RotinasData, DiasDoMesTakesEveryFourthYearAsLeap)
{
    EXPECT_EQ(DiasDoMes(1, 2026), 31);
    EXPECT_EQ(DiasDoMes(4, 2026), 30);
    EXPECT_EQ(DiasDoMes(2, 2026), 28);
    EXPECT_EQ(DiasDoMes(2, 2024), 29);
    EXPECT_EQ(DiasDoMes(2, 2100), 29);
    EXPECT_EQ(DiasDoMes(12, 2026), 31);
}

// Only calendar days are compared. An exit earlier on the issue day is not "before", while an exit
// one minute into the previous day is. Each case is also run on plain dates and must agree.
TEST(RotinasData, SaidaAntesDaEmissaoComparesDaysAndLetsEmptyDatesPass)
{
    const QDateTime emissao(QDate(2026, 6, 14), QTime(10, 30));
    const struct {
        const char *caso;
        QDateTime emissao, saida;
        bool antes;
    } casos[] = {
        {"same day at midnight, issued later that day", emissao, QDateTime(QDate(2026, 6, 14), QTime(0, 0)), false},
        {"same day, later", emissao, QDateTime(QDate(2026, 6, 14), QTime(18, 0)), false},
        {"the day before at 23:59", emissao, QDateTime(QDate(2026, 6, 13), QTime(23, 59)), true},
        {"the next day", emissao, QDateTime(QDate(2026, 6, 15), QTime(0, 0)), false},
        {"issued at 23:59, exit the next morning", QDateTime(QDate(2026, 6, 14), QTime(23, 59)),
         QDateTime(QDate(2026, 6, 15), QTime(0, 1)), false},
        {"empty exit", emissao, QDateTime(), false},
        {"empty issue date", QDateTime(), QDateTime(QDate(2026, 6, 1), QTime(0, 0)), false},
    };
    for (const auto &c : casos) {
        EXPECT_EQ(kv::SaidaAntesDaEmissao(c.emissao, c.saida), c.antes) << c.caso;
        EXPECT_EQ(kv::SaidaAntesDaEmissao(c.emissao.date(), c.saida.date()), c.antes) << c.caso << " (days)";
    }
}

// True only when the date's day is after today's day, whatever the times of day. An empty value on
// either side gives false.
TEST(RotinasData, DataPosteriorAoDiaComparesDaysAndLetsEmptyDatesPass)
{
    const QDateTime agora(QDate(2026, 6, 14), QTime(10, 30));
    const struct {
        const char *caso;
        QDateTime data, hoje;
        bool posterior;
    } casos[] = {
        {"today, later in the day", QDateTime(QDate(2026, 6, 14), QTime(18, 0)), agora, false},
        {"today at midnight", QDateTime(QDate(2026, 6, 14), QTime(0, 0)), agora, false},
        {"tomorrow at midnight", QDateTime(QDate(2026, 6, 15), QTime(0, 0)), agora, true},
        {"registered at 23:59, dated the same day", QDateTime(QDate(2026, 6, 14), QTime(23, 59, 59)),
         QDateTime(QDate(2026, 6, 14), QTime(0, 1)), false},
        {"yesterday", QDateTime(QDate(2026, 6, 13), QTime(23, 59)), agora, false},
        {"empty date", QDateTime(), agora, false},
        {"empty today", QDateTime(QDate(2026, 6, 15), QTime(0, 0)), QDateTime(), false},
    };
    for (const auto &c : casos)
        EXPECT_EQ(kv::DataPosteriorAoDia(c.data, c.hoje), c.posterior) << c.caso;
}

} // namespace
