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

// The lock file lies beside the exchange folder and the folder itself is
// locked too: emptying the folder or making it again, or removing the lock
// file, never frees it. The holder locks again, at its next request, the
// one that was replaced; only with both taken away may another desk get in.
TEST(PastasTEF, ALockFileOrAFolderTakenAwayNeverLetsAnotherDeskIn)
{
    struct Caso
    {
        const char *nome;
        bool apagaPasta;        // the folder and its files removed, then made again
        bool apagaTrava;        // the lock file removed
        bool outroPrimeiro;     // the second desk tries before the holder's next request
        bool primeiroFica;      // the first desk still holds the folder at the end
        bool ocupanteSabido;    // the first refusal names who holds the folder
    };
    const Caso casos[] = {
        {"folder emptied and made again, another desk first", true, false, true, true, true},
        {"lock file removed, the holder first", false, true, false, true, true},
        {"lock file removed, another desk first", false, true, true, true, false},
        {"folder made again and lock file removed, the holder first", true, true, false, true, true},
        {"folder made again and lock file removed, another desk first", true, true, true, false, true},
    };
    const QString eu = QStringLiteral("estação %1, processo %2")
                           .arg(QSysInfo::machineHostName())
                           .arg(QCoreApplication::applicationPid());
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
        // The first refusal names the holder when its lock file says so.
        EXPECT_EQ((c.primeiroFica ? ocupante2 : ocupante1).isEmpty(), !c.ocupanteSabido);
        // Once the holder has its lock file again, a refusal names it.
        kv::TravaPastaTEF &fica = c.primeiroFica ? primeiro : segundo;
        kv::TravaPastaTEF &sai = c.primeiroFica ? segundo : primeiro;
        QString ocupante;
        EXPECT_TRUE(fica.Travar(ocupante));
        EXPECT_FALSE(sai.Travar(ocupante));
        EXPECT_EQ(ocupante, eu);
        // Given up, the folder goes to the other desk with the last
        // identification drawn on it, even when its lock file was replaced.
        fica.Liberar();
        ASSERT_TRUE(sai.Travar(ocupante));
        if (c.primeiroFica) {
            EXPECT_EQ(sai.UltimaIdentificacao(), 500);
        }
    }
}

} // namespace
