// The in-memory INI: key order kept, sections and keys removed, the whole
// text read and written, and the whole file replaced in one step.
#include "platform/util/ArquivoIni.h"

#include "tests/support/QtPrinters.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

TEST(ArquivoIniTest, KeysKeepTheirOrderAndTheWholeTextGoesBackAsWritten)
{
    kv::ArquivoIni ini;
    ini.SetTexto(QStringLiteral("[ECF]\r\nNumCOO = 000187\r\nNumCRZ = 000042\r\n\r\n[Aliquotas]\r\n03T1800 = 10,00\r\n01T0700 = 1,00\r\n"));
    EXPECT_EQ(ini.ReadSections(), QStringList({"ECF", "Aliquotas"}));
    EXPECT_EQ(ini.ReadSection(QStringLiteral("aliquotas")), QStringList({"03T1800", "01T0700"}));
    EXPECT_EQ(ini.ReadString(QStringLiteral("ECF"), QStringLiteral("NumCRZ"), QString()), QStringLiteral("000042"));
    ini.WriteString(QStringLiteral("Aliquotas"), QStringLiteral("02S0500"), QStringLiteral("2,00"));
    ini.DeleteKey(QStringLiteral("ECF"), QStringLiteral("numcoo"));
    EXPECT_EQ(ini.Texto(QStringLiteral("\r\n")),
              QStringLiteral("[ECF]\r\nNumCRZ=000042\r\n\r\n[Aliquotas]\r\n03T1800=10,00\r\n01T0700=1,00\r\n02S0500=2,00\r\n"));
    ini.EraseSection(QStringLiteral("ecf"));
    EXPECT_EQ(ini.ReadSections(), QStringList{"Aliquotas"});

    QTemporaryDir pasta;
    ini.SetNomeArquivo(pasta.filePath(QStringLiteral("estado.ini")));
    ini.QuebraLinha = QStringLiteral("\r\n");
    ini.Gravar();
    QFile f(ini.NomeArquivo());
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("[Aliquotas]\r\n03T1800=10,00\r\n01T0700=1,00\r\n02S0500=2,00\r\n"));
    kv::ArquivoIni lido(ini.NomeArquivo());
    lido.Carregar();
    EXPECT_EQ(lido.ReadSection(QStringLiteral("Aliquotas")), ini.ReadSection(QStringLiteral("Aliquotas")));
}

} // namespace
