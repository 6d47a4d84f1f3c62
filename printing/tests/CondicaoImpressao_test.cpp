// The print manager's parameter string as a text layout's condition and as a
// report's parameter text.
#include "printing/CondicaoImpressao.h"

#include "platform/db/Exceptions.h"
#include "tests/support/QtPrinters.h"

#include <gtest/gtest.h>

// Each case maps a parameter string to its condition text. Every kept pair becomes " and NAME =
// value " with a blank on both sides, so two pairs meet with a double blank. A single value of 0
// adds nothing. A comma list becomes "in (...)" and keeps a 0 inside it. A trailing "&" or a piece
// without "=" is dropped, and blanks around the name and the value are trimmed.
TEST(CondicaoGerImpr, ParameterStringsGiveTheConditionTexts)
{
    const struct {
        const char *parametros;
        const char *condicao;
    } casos[] = {
        {"P_CARCOD=1520&P_EMP=0", " and P_CARCOD = 1520 "},
        {"P_CARCOD=1520&P_EMP=1", " and P_CARCOD = 1520  and P_EMP = 1 "},
        {"P_NFCOD=55&P_CARCOD=0&P_PVCOD=0&P_STA=0", " and P_NFCOD = 55 "},
        {"P_PVCOD=7,9", " and P_PVCOD in (7,9)"},
        {"P_DOCCOD=10,11,0", " and P_DOCCOD in (10,11,0)"},
        {"P_CARCOD=1520&", " and P_CARCOD = 1520 "},
        {" P_CARCOD = 1520 &semigual&P_EMP=0", " and P_CARCOD = 1520 "},
        {"", ""},
    };
    for (const auto &c : casos)
        EXPECT_EQ(kv::CondicaoGerImpr(QString::fromLatin1(c.parametros)), QString::fromLatin1(c.condicao))
            << c.parametros;
}

// Values are spliced into the statement of a text print: anything but whole
// numbers is refused before anything runs.
TEST(CondicaoGerImpr, ValuesOtherThanWholeNumbersAreRefused)
{
    // The cases are a trailing boolean, letters, a bad list item, a statement separator, a bracket
    // in the name, a quoted string and an empty list item. Each one must throw an Exception whose
    // message mentions "parâmetro", in any case.
    for (const char *parametros : {"P_CARCOD=1520 or 1=1", "P_CARCOD=abc", "P_PVCOD=7,x", "P_CARCOD=1;drop table nf",
                                   "P_X)=1", "P_STA='A'", "P_PVCOD=7,,9"}) {
        try {
            kv::CondicaoGerImpr(QString::fromLatin1(parametros));
            // Reached only when the call threw nothing.
            ADD_FAILURE() << "aceitou " << parametros;
        } catch (const Exception &e) {
            EXPECT_TRUE(e.Message().contains(QStringLiteral("parâmetro"), Qt::CaseInsensitive))
                << e.Message().toStdString();
        }
    }
}

TEST(CondicaoGerImpr, ReportTextGetsOneUserPairAndEndsWithOneBlank)
{
    // The "&" separators become blanks, and one P_USU pair with the given user code is added
    // before the final blank. A trailing "&" leaves a double blank. An empty user code adds no
    // P_USU pair.
    EXPECT_EQ(kv::ParametrosRelatorio("P_CARCOD=1520&P_EMP=1", "37"), "P_CARCOD=1520 P_EMP=1 P_USU=37 ");
    EXPECT_EQ(kv::ParametrosRelatorio("P_DOCCOD=10,11,0&", "37"), "P_DOCCOD=10,11,0  P_USU=37 ");
    EXPECT_EQ(kv::ParametrosRelatorio("P_CARCOD=1520", ""), "P_CARCOD=1520 ");
}

TEST(CondicaoGerImpr, OnlyTheFirstOccurrenceOfANameIsReplaced)
{
    // Only the first match is renamed, and matching is case-sensitive, so "p_carcod" is left as it
    // is.
    EXPECT_EQ(kv::TrocaParametro(" and P_CARCOD = 1  and P_CARCOD = 2 ", "P_CARCOD", "nfcarcod"),
              " and nfcarcod = 1  and P_CARCOD = 2 ");
    EXPECT_EQ(kv::TrocaParametro(" and p_carcod = 1 ", "P_CARCOD", "nfcarcod"), " and p_carcod = 1 ");
}
