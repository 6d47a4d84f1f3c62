/*
 * Tests the settings store TRegistroWindows, kept in a temporary folder set through
 * kv::definirPastaRegistro. It checks three things: missing values read as their defaults, written
 * values keep their type and refuse a read as another type, and values written by one process are
 * read by a later one. The fixture gives each test a fresh QTemporaryDir and fixes the server
 * clock hook, so an empty default date has a known value. Its destructor clears the hook again.
 * The cross-process test starts this binary twice, once to write and once to read, through a
 * disabled test chosen by filter.
 */
#include "core/TRegistroWindows.h"

#include "tests/support/QtPrinters.h"

#include <QCoreApplication>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// A moment that includes seconds, so the equality checks after a round trip show that seconds
// survive storage.
const QDateTime momento(QDate(2024, 3, 15), QTime(10, 30, 15));

} // namespace

struct Registro : ::testing::Test {
    QTemporaryDir pasta;
    Registro()
    {
        kv::definirPastaRegistro(pasta.path());
        // Fixed server clock: LerData with an empty default returns exactly this value.
        kv::RelogioServidorRegistro = [] { return QDateTime(QDate(2025, 6, 1), QTime(8, 0)); };
    }
    ~Registro() override { kv::RelogioServidorRegistro = nullptr; }
};

TEST_F(Registro, MissingValuesReadAsTheirDefaults)
{
    TRegistroWindows reg;
    EXPECT_EQ(reg.LerTexto("usuario"), "");
    EXPECT_EQ(reg.LerInteiro("FinSintegra"), 0);
    // A missing date falls back to the dd/MM/yyyy default at midnight, and an empty default falls
    // back to the fixed clock. A default that is not a real date (31 February) throws
    // EConvertError instead of being defaulted.
    EXPECT_EQ(reg.LerData("DtiSintegra", "15/03/2024"), QDateTime(QDate(2024, 3, 15), QTime(0, 0)));
    EXPECT_EQ(reg.LerData("DtiSintegra", ""), QDateTime(QDate(2025, 6, 1), QTime(8, 0)));
    EXPECT_THROW(reg.LerData("DtiSintegra", "31/02/2024"), kv::EConvertError);
    reg.Fechar();
    // After Fechar, the free function LeRegistro still reads the missing value as empty text.
    EXPECT_EQ(LeRegistro("usuario"), "");
}

TEST_F(Registro, ValuesKeepTheirTypeAndAnotherTypeIsRefusedOrDefaulted)
{
    {
        TRegistroWindows reg;
        reg.GravarTexto("usuario", "MARIA");
        reg.GravarInteiro("FinSintegra", 3);
        reg.GravarData("DtiSintegra", momento);
        reg.Fechar();
    }
    // Written through the free function after the first object is closed, with a newline inside,
    // to show the text comes back unchanged.
    GravaRegistro("DirSintegra", "/home/maria/sintegra\nlinha");

    TRegistroWindows reg;
    EXPECT_EQ(reg.LerTexto("usuario"), "MARIA");
    EXPECT_EQ(reg.LerInteiro("FinSintegra"), 3);
    EXPECT_EQ(reg.LerData("DtiSintegra", ""), momento);
    EXPECT_EQ(LeRegistro("DirSintegra"), "/home/maria/sintegra\nlinha");
    // Value names are the same whatever their case, as in the registry.
    EXPECT_EQ(LeRegistro("USUARIO"), "MARIA");

    // Reading a value as another type throws ERegistryException, except for dates: a text value
    // read as a date gives the default.
    EXPECT_THROW(reg.LerTexto("FinSintegra"), ERegistryException);
    EXPECT_THROW(reg.LerInteiro("usuario"), ERegistryException);
    EXPECT_THROW(LeRegistro("DtiSintegra"), ERegistryException);
    EXPECT_EQ(reg.LerData("usuario", "01/01/2024"), QDateTime(QDate(2024, 1, 1), QTime(0, 0)));
}

// Run only as the second and third process of the test below.
TEST(RegistroOutroProcesso, DISABLED_Etapa)
{
    // The folder comes from the parent's environment, because this process runs without the
    // fixture.
    kv::definirPastaRegistro(qEnvironmentVariable("KV_PASTA_REGISTRO"));
    TRegistroWindows reg;
    // Any stage value other than "grava" reads and checks instead of writing.
    if (qEnvironmentVariable("KV_ETAPA_REGISTRO") == "grava") {
        reg.GravarTexto("usuario", "JOAO");
        reg.GravarTexto("empresa", "191");
        reg.GravarInteiro("FinSintegra", 2);
        reg.GravarData("DtfSintegra", momento);
    } else {
        EXPECT_EQ(reg.LerTexto("usuario"), "JOAO");
        EXPECT_EQ(LeRegistro("empresa"), "191");
        EXPECT_EQ(reg.LerInteiro("FinSintegra"), 2);
        EXPECT_EQ(reg.LerData("DtfSintegra", "01/01/2000"), momento);
    }
    reg.Fechar();
}

TEST_F(Registro, SettingsWrittenByOneRunAreReadByTheNext)
{
    auto roda = [this](const char *etapa) {
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("KV_PASTA_REGISTRO", pasta.path());
        env.insert("KV_ETAPA_REGISTRO", etapa);
        p.setProcessEnvironment(env);
        p.setProcessChannelMode(QProcess::MergedChannels);
        p.start(QCoreApplication::applicationFilePath(),
                {"--gtest_also_run_disabled_tests", "--gtest_filter=RegistroOutroProcesso.DISABLED_Etapa"});
        // Each child gets up to 60 seconds, and its merged output is attached to any failure. The
        // output must report exactly one passed test, so a filter that matched nothing cannot
        // pass.
        EXPECT_TRUE(p.waitForFinished(60000));
        const QString saida = QString::fromUtf8(p.readAll());
        EXPECT_EQ(p.exitCode(), 0) << saida.toStdString();
        EXPECT_TRUE(saida.contains("[  PASSED  ] 1 test.")) << saida.toStdString();
    };
    // Order matters: the reading stage finds the values only because the writing stage ran first
    // against the same folder.
    roda("grava");
    roda("le");
}
