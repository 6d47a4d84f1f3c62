// The program started as its own process, as the run command starts it.

#include "tests/support/QtPrinters.h"
#include "tests/support/TestDatabase.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

struct Saida {
    int codigo = -1;
    QString out, err;
};

class ProgramaTest : public ::testing::Test {
protected:
    kv::test::TestDatabase db;
    QTemporaryDir dir;

    // Writes the data-source file with one [Kelvora] section on `port`.
    QString odbcIni(int port)
    {
        const QString path = dir.filePath(QStringLiteral("odbc.ini"));
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        f.write(QStringLiteral("[Kelvora]\nDatabase=%1\nServername=%2\nUID=kelvora\nPassword=\nPort=%3\n")
                    .arg(db.name(), db.host())
                    .arg(port)
                    .toUtf8());
        return path;
    }

    Saida roda(const QString &odbc, const QStringList &args = {})
    {
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("ODBCINI"), odbc);
        env.insert(QStringLiteral("HOME"), dir.path());  // no ~/.odbc.ini of the machine
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        p.setProcessEnvironment(env);
        p.start(QStringLiteral(KV_KELVORA_EXE), args);
        Saida s;
        if (!p.waitForFinished(60000)) {
            p.kill();
            p.waitForFinished();
            ADD_FAILURE() << "the program did not end";
            return s;
        }
        s.codigo = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
        s.out = QString::fromUtf8(p.readAllStandardOutput());
        s.err = QString::fromUtf8(p.readAllStandardError());
        return s;
    }
};

TEST_F(ProgramaTest, ReportsTheDatabaseAndServerItReached)
{
    const Saida s = roda(odbcIni(db.port()));
    EXPECT_EQ(s.codigo, 0) << s.err.toStdString();
    EXPECT_TRUE(s.out.contains(QStringLiteral("banco de dados ") + db.name())) << s.out.toStdString();
    EXPECT_TRUE(s.out.contains(QStringLiteral("servidor ") + db.host())) << s.out.toStdString();
    EXPECT_TRUE(s.out.contains(QStringLiteral("porta %1").arg(db.port()))) << s.out.toStdString();
}

TEST_F(ProgramaTest, AConnectionFailureShowsTheTranslatedMessageAndFails)
{
    const Saida s = roda(odbcIni(db.port() == 1 ? 2 : 1));
    EXPECT_NE(s.codigo, 0);
    EXPECT_TRUE(s.err.contains(QStringLiteral("Não conseguiu conectar ao servidor."))) << s.err.toStdString();
    EXPECT_TRUE(s.out.isEmpty()) << s.out.toStdString();

    // Any first argument asks for Kelvora_Ext, which the file lacks.
    const Saida ext = roda(odbcIni(db.port()), {QStringLiteral("ext")});
    EXPECT_NE(ext.codigo, 0);
    EXPECT_FALSE(ext.err.isEmpty());
}

} // namespace
