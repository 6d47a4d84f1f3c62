#pragma once
// The apply of a bulk administration screen (customers, products,
// representatives) with one code typed into its apply tab: either refused
// before the question, or applied.

#include "platform/ui/ComCtrls.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/ModalScript.h"
#include "platform/ui/StdCtrls.h"
#include "tests/support/QtPrinters.h"

#include <QApplication>

#include <gtest/gtest.h>

namespace kv::test {

// Presses Aplicar. With `recusa` given, that warning must be the only
// message (no question asked), shown on the apply tab with the field
// focused and its text kept; otherwise the question is answered Yes and
// `alterados` must be the last message.
template <class Form>
void ConfereAplicacao(Form *form, TEdit *campo, const char *recusa, const QString &alterados)
{
    const QString digitado = campo->Text();
    ModalScript script;
    if (!*recusa)
        script.press("&Sim");
    script.result(1);
    form->bbAplicar->Click();
    const auto &mostradas = script.shown();
    ASSERT_FALSE(mostradas.empty());
    if (!*recusa) {
        EXPECT_EQ(mostradas.back().text.section(QLatin1Char('\n'), 1), alterados);
        return;
    }
    ASSERT_EQ(mostradas.size(), 1u) << "no question after the refusal";
    EXPECT_EQ(mostradas[0].text.section(QLatin1Char('\n'), 1), QString::fromUtf8(recusa));
    EXPECT_EQ(mostradas[0].flags, 4);
    EXPECT_EQ(form->PageControl1->ActivePage(), form->TabAplicar);
    EXPECT_EQ(QApplication::focusWidget(), campo);
    EXPECT_EQ(campo->Text(), digitado);
}

} // namespace kv::test
