/*
 * Checks the range-formula helpers in the order a caller uses them. LimpaListaFaixas normalises
 * the text, ValidaFormulaFaixas splits it into items or shows a warning, and MontaFiltroFaixas and
 * FiltroFaixas turn the items into SQL conditions. A ModalScript per case records or answers the
 * warning dialog, which also shows that a valid formula raises no dialog at all.
 */
#include "core/FiltroValores.h"

#include "platform/ui/ModalScript.h"
#include "tests/support/QtPrinters.h"

#include <gtest/gtest.h>

namespace {

TEST(FiltroValores, CleaningRemovesBlanksAndCollapsesRuns)
{
    EXPECT_EQ(LimpaListaFaixas("1 ;; 2--5 ; ?\?-9"), "1;2-5;?-9");
    EXPECT_EQ(LimpaListaFaixas(" 10 - 20 "), "10-20");
    EXPECT_EQ(LimpaListaFaixas("   "), "");
}

TEST(FiltroValores, FormulasBecomeTheConditionsOfTheColumn)
{
    const struct {
        const char *formula;
        QStringList itens;
        const char *filtro;        // MontaFiltroFaixas on procod
        const char *parametro;     // FiltroFaixas with an empty column
    } casos[] = {
        {"15", {"15"}, "(procod in (15)) ", " 15 "},
        {"1;5", {"1", "5"}, "(procod in (1,5)) ", " 1,5 "},
        {"7;9;", {"7", "9"}, "(procod in (7,9)) ", " 7,9 "},
        {"10-20", {"10-20"}, "(procod between 10 and 20) ", " between 10 and 20"},
        {"?-3", {"?-3"}, "(procod<3) ", "<3"},
        {"100-?", {"100-?"}, "(procod>100) ", ">100"},
        {"10-20;?-3", {"10-20", "?-3"}, "((procod between 10 and 20) or (procod<3)) ",
         "( between 10 and 20) or (<3)"},
        {"1;5;10-20;?-3;100-?",
         {"1", "5", "10-20", "?-3", "100-?"},
         "((procod in (1,5)) or (procod between 10 and 20) or (procod<3) or (procod>100)) ",
         "( 1,5 or ( between 10 and 20) or (<3) or (>100)) "},
        {"10-20;1", {"10-20", "1"}, "((procod in (1)) or (procod between 10 and 20)) ",
         "( 1 or ( between 10 and 20)) "},
        {" 1 ;; 2--5 ", {"1", "2-5"}, "((procod in (1)) or (procod between 2 and 5)) ", "( 1 or ( between 2 and 5)) "},
    };
    // Each formula must validate without a dialog and split on ";" into items, with empty items
    // dropped.
    for (const auto &c : casos) {
        SCOPED_TRACE(c.formula);
        kv::ModalScript script;
        QStringList itens;
        ASSERT_TRUE(ValidaFormulaFaixas(c.formula, itens));
        EXPECT_TRUE(script.shown().empty());
        EXPECT_EQ(itens, c.itens);
        // Single values are gathered into one in-list placed before the ranges, whatever their
        // order in the formula. A "?" at either end turns a range into < or >. Several terms are
        // joined by or inside an outer pair of parentheses.
        EXPECT_EQ(MontaFiltroFaixas("procod", itens), c.filtro);
        // With an empty column name the output keeps only the operators and values, with its own
        // spacing and parentheses.
        EXPECT_EQ(FiltroFaixas("", itens), c.parametro);
    }
}

TEST(FiltroValores, WrongFormulasAreRefusedWithTheirWarning)
{
    const struct {
        const char *formula;
        const char *aviso;
    } casos[] = {
        {"", "Informe a fórmula corretamente."},
        {"  ", "Informe a fórmula corretamente."},
        {"1;a", "Sintaxe da fórmula incorreta."},
        {"1-2-3", "Sintaxe da fórmula incorreta."},
        {"?-?", "Sintaxe da fórmula incorreta."},
        {"-5", "Sintaxe da fórmula incorreta."},
        {"5-", "Sintaxe da fórmula incorreta."},
        {"1.5", "Sintaxe da fórmula incorreta."},
        {";5", "Sintaxe da fórmula incorreta."},
        {"3?", "Sintaxe da fórmula incorreta."},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.formula);
        kv::ModalScript script;
        // The warning is answered with its OK button. Exactly one message is then required, with
        // flags 4, and its lines after the first must hold the warning.
        script.press("&OK");
        QStringList itens;
        EXPECT_FALSE(ValidaFormulaFaixas(c.formula, itens));
        ASSERT_EQ(script.shown().size(), 1u);
        EXPECT_EQ(script.shown()[0].flags, 4);
        EXPECT_EQ(script.shown()[0].text.section('\n', 1), QString::fromUtf8(c.aviso));
    }
}

TEST(FiltroValores, RefusedFormulaKeepsEveryItem)
{
    kv::ModalScript script;
    script.press("&OK");
    QStringList itens;
    // A refused formula still leaves the split items in the output list, the invalid one included.
    EXPECT_FALSE(ValidaFormulaFaixas("1;a;3", itens));
    EXPECT_EQ(itens, QStringList({"1", "a", "3"}));
}

} // namespace
