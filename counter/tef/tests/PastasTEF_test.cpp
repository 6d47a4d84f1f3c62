#include "counter/tef/PastasTEF.h"

#include "tests/support/QtPrinters.h"

#include <QCoreApplication>
#include <QStandardPaths>
#include <QSysInfo>
#include <QTemporaryDir>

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

TEST(PastasTEF, OneDeskHoldsAFolderAndTheNextGoesOnFromItsLastIdentification)
{
    QTemporaryDir dir;
    const QString pasta = dir.filePath(QStringLiteral("resp"));
    kv::TravaPastaTEF primeiro(pasta), segundo(pasta);
    QString ocupante;
    ASSERT_TRUE(primeiro.Travar(ocupante));
    EXPECT_EQ(primeiro.UltimaIdentificacao(), 0);
    primeiro.GravaIdentificacao(36005);

    // The lock is the open file's: a second holder in the same process is
    // refused as another desk would be, and told who holds it.
    EXPECT_FALSE(segundo.Travar(ocupante));
    EXPECT_EQ(ocupante, QStringLiteral("estação %1, processo %2")
                            .arg(QSysInfo::machineHostName())
                            .arg(QCoreApplication::applicationPid()));
    EXPECT_FALSE(segundo.Travada());

    primeiro.Liberar();
    ASSERT_TRUE(segundo.Travar(ocupante));
    EXPECT_TRUE(ocupante.isEmpty());
    EXPECT_EQ(segundo.UltimaIdentificacao(), 36005);
    EXPECT_FALSE(primeiro.Travar(ocupante));
}

} // namespace
