#include "core/RotinasEstacao.h"

#include "tests/support/QtPrinters.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

namespace {

TEST(IPLocal, IsADottedIPv4AddressOrEmpty)
{
    const QString endereco = IPLocal();
    static const QRegularExpression ipv4(QStringLiteral(R"(^(\d{1,3})\.(\d{1,3})\.(\d{1,3})\.(\d{1,3})$)"));
    const QRegularExpressionMatch m = ipv4.match(endereco);
    EXPECT_TRUE(endereco.isEmpty() || m.hasMatch()) << endereco.toStdString();
    for (int i = 1; m.hasMatch() && i <= 4; ++i)
        EXPECT_LE(m.captured(i).toInt(), 255);
}

TEST(CapsLockAtivo, ReadsOffWhereTheKeyboardCannotBeAsked)
{
    // The tests run without an X server: no state to read, and no failure.
    EXPECT_FALSE(CapsLockAtivo());
}

} // namespace
