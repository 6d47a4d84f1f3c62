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

// A repeated key reads as its first line, the platform's own rule; both
// lines stay, in order, for who reads every line and for the way back.
TEST(ArquivoIniTest, ARepeatedKeyReadsItsFirstValueAndKeepsBothLines)
{
    kv::ArquivoIni ini;
    ini.SetTexto(QStringLiteral("[Formato]\n001=51,10\n237=50,01\n001=60,20\n"));
    EXPECT_EQ(ini.ReadString(QStringLiteral("Formato"), QStringLiteral("001"), QString()), QStringLiteral("51,10"));
    EXPECT_EQ(ini.ReadSectionValues(QStringLiteral("formato")), QStringList({"001=51,10", "237=50,01", "001=60,20"}));
    ini.WriteString(QStringLiteral("Formato"), QStringLiteral("001"), QStringLiteral("52,11"));
    EXPECT_EQ(ini.Texto(), QStringLiteral("[Formato]\n001=52,11\n237=50,01\n001=60,20\n"));
}

// A settings file typed on Windows is Windows-1252: it reads as typed (it
// read "S\uFFFDO JOS\uFFFD") and is written back in its own encoding, so the
// letters typed are never replaced; a UTF-8 file stays UTF-8.
TEST(ArquivoIniTest, AFileIsReadAsUtf8WhenItIsElseAsWindows1252AndWrittenBackAsRead)
{
    QTemporaryDir pasta;
    const struct {
        const char *nome;
        QByteArray bytes, gravado;
        bool windows1252;
    } casos[] = {
        {"Windows-1252", QByteArray("[CONTRIBUINTE]\r\nNome=PADARIA S\xC3O JOS\xC9 LTDA \x96 ME\r\n"),
         QByteArray("[CONTRIBUINTE]\r\nNome=PADARIA S\xC3O JOS\xC9 LTDA \x96 ME\r\nNumUsuario=1\r\n"), true},
        {"UTF-8", QByteArray("[CONTRIBUINTE]\r\nNome=PADARIA S\xC3\x83O JOS\xC3\x89 LTDA \xE2\x80\x93 ME\r\n"),
         QByteArray("[CONTRIBUINTE]\r\nNome=PADARIA S\xC3\x83O JOS\xC3\x89 LTDA \xE2\x80\x93 ME\r\nNumUsuario=1\r\n"),
         false},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.nome);
        const QString caminho = pasta.filePath(QString::fromLatin1(c.nome) + QStringLiteral(".ini"));
        for (bool carregado : {true, false}) {
            SCOPED_TRACE(carregado ? "read, then written" : "written without reading it");
            {
                QFile f(caminho);
                ASSERT_TRUE(f.open(QIODevice::WriteOnly));
                f.write(c.bytes);
            }
            kv::ArquivoIni ini(caminho);
            ini.QuebraLinha = QStringLiteral("\r\n");
            if (carregado) {
                ini.Carregar();
                EXPECT_EQ(ini.Windows1252(), c.windows1252);
                EXPECT_EQ(ini.ReadString(QStringLiteral("CONTRIBUINTE"), QStringLiteral("Nome"), QString()),
                          QStringLiteral("PADARIA SÃO JOSÉ LTDA – ME"));
            } else {
                ini.WriteString(QStringLiteral("CONTRIBUINTE"), QStringLiteral("Nome"),
                                QStringLiteral("PADARIA SÃO JOSÉ LTDA – ME"));
            }
            ini.WriteInteger(QStringLiteral("CONTRIBUINTE"), QStringLiteral("NumUsuario"), 1);
            ini.Gravar();
            QFile f(caminho);
            ASSERT_TRUE(f.open(QIODevice::ReadOnly));
            EXPECT_EQ(f.readAll(), c.gravado);
        }
    }
    // A new file is UTF-8.
    kv::ArquivoIni novo(pasta.filePath(QStringLiteral("novo.ini")));
    novo.WriteString(QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("É"));
    novo.Gravar();
    QFile f(novo.NomeArquivo());
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("[A]\nB=\xC3\x89\n"));
}

} // namespace
