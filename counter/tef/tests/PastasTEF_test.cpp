#include "counter/tef/PastasTEF.h"

#include "tests/support/QtPrinters.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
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

// The lock lies beside the exchange folder: emptying the folder, or
// removing and making it again, never frees it. A lock file taken away is
// noticed by its holder when it takes the folder again (at each request):
// it takes it back, or is refused when another desk came first, so two
// desks never hold the folder together.
TEST(PastasTEF, ALockFileTakenAwayNeverLetsTwoDesksHoldTheFolder)
{
    struct Caso
    {
        const char *nome;
        bool apagaPasta;       // the folder and its files removed, then made again
        bool apagaTrava;       // the lock file removed
        bool outroPrimeiro;    // the second desk tries before the holder's next request
        bool primeiroFica;     // the first desk still holds the folder at the end
    };
    const Caso casos[] = {
        {"folder emptied and made again", true, false, true, true},
        {"lock file removed, the holder first", false, true, false, true},
        {"lock file removed, another desk first", false, true, true, false},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nome);
        QTemporaryDir dir;
        const QString pasta = dir.filePath(QStringLiteral("resp"));
        kv::TravaPastaTEF primeiro(pasta), segundo(pasta);
        QString ocupante1, ocupante2;
        ASSERT_TRUE(primeiro.Travar(ocupante1));
        primeiro.GravaIdentificacao(500);
        EXPECT_FALSE(kv::TravaPastaTEF::ArquivoDaPasta(pasta).startsWith(pasta + u'/'));
        if (c.apagaPasta) {
            ASSERT_TRUE(QDir(pasta).removeRecursively());
            ASSERT_TRUE(QDir().mkpath(pasta));
        }
        if (c.apagaTrava)
            ASSERT_TRUE(QFile::remove(kv::TravaPastaTEF::ArquivoDaPasta(pasta)));
        if (c.outroPrimeiro) {
            EXPECT_EQ(segundo.Travar(ocupante2), !c.primeiroFica);
            EXPECT_EQ(primeiro.Travar(ocupante1), c.primeiroFica);
        } else {
            EXPECT_TRUE(primeiro.Travar(ocupante1));
            EXPECT_FALSE(segundo.Travar(ocupante2));
        }
        EXPECT_EQ(primeiro.Travada(), c.primeiroFica);
        EXPECT_EQ(segundo.Travada(), !c.primeiroFica);
        // The one refused learns who holds the folder.
        EXPECT_FALSE((c.primeiroFica ? ocupante2 : ocupante1).isEmpty());
        // Taken back, the folder keeps the last identification drawn on it.
        if (c.primeiroFica) {
            EXPECT_EQ(primeiro.UltimaIdentificacao(), 500);
        }
    }
}

} // namespace
