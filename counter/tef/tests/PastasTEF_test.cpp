#include "counter/tef/PastasTEF.h"

#include "tests/support/QtPrinters.h"

#include <QStandardPaths>

#include <gtest/gtest.h>

namespace {

TEST(PastasTEF, DrivePathsGoUnderTheBaseWithBackslashesJoined)
{
    EXPECT_TRUE(kv::PastaBaseTEF().startsWith(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation)));
    kv::DefinePastaBaseTEF(QStringLiteral("/base"));
    struct Caso
    {
        const char *windows;
        const char *local;
    };
    const Caso casos[] = {
        {"C:\\TEF_DIAL\\req\\intpos.001", "/base/TEF_DIAL/req/intpos.001"},
        {"c:\\Cliente\\Resp\\", "/base/Cliente/Resp"},
        {"  D:\\TEF\\  ", "/base/TEF"},
        {"TEF\\log.txt", "TEF/log.txt"},
        {"/var/tef/intpos.001", "/var/tef/intpos.001"},
    };
    for (const Caso &c : casos)
        EXPECT_EQ(kv::CaminhoTEF(QString::fromLatin1(c.windows)), QString::fromLatin1(c.local)) << c.windows;
    kv::DefinePastaBaseTEF(QString());
}

} // namespace
