// The cheque layouts: the built-in table, the bank lookup with its generic
// fallback, the settings file with its tolerated and refused lines, and the
// fallback when the file is missing or unusable.
#include "ecf/cheque/TRURoCHQModelos.h"

#include "ecf/base/TextoECF.h"
#include "platform/util/BaseException.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

namespace {

// A layout is rendered as its bank, "=", and its positions padded to two digits. For example, bank
// "001" with positions 51, 10, 1, … gives "001=51,10,01,…", and a null pointer gives "<nenhum>".
QString posicoes(const TRURoCHQModelo *m)
{
    if (!m)
        return QStringLiteral("<nenhum>");
    QStringList r;
    for (int p : m->Posicoes)
        r << QString::number(p).rightJustified(2, u'0');
    return m->Banco + u'=' + r.join(u',');
}

// Runs f and returns the message of any std::exception it throws, taken through MensagemDeECF, or
// "<nenhum erro>" when it throws nothing.
QString erroDe(const std::function<void()> &f)
{
    try {
        f();
    } catch (const std::exception &e) {
        return MensagemDeECF(e);
    }
    return QStringLiteral("<nenhum erro>");
}

// If the open fails, ASSERT_TRUE returns only from this helper. The calling test then goes on
// without the file.
void grava(const QString &caminho, const QByteArray &texto)
{
    QFile f(caminho);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(texto);
}

// The list is compared in order, so the built-in table has to keep exactly these entries in this
// ascending bank order.
TEST(ChequeModelosTest, TheBuiltInTableIsTheMakersNinetyLayouts)
{
    // As the maker's settings file lists them.
    const QStringList esperado{
        "000=51,04,01,05,06,60,65,81,01,06,08,11,14", "001=51,10,01,06,18,50,54,71,02,05,08,10,12", "003=49,08,01,05,18,52,55,72,01,05,07,09,12",
        "004=52,09,01,05,18,50,53,72,02,06,09,11,13", "006=56,10,01,05,15,43,48,72,01,06,08,10,13", "008=56,17,01,07,18,50,55,71,03,06,09,11,13",
        "021=52,12,01,04,18,49,53,71,02,07,09,11,13", "022=52,07,01,04,15,44,49,71,02,06,08,10,13", "024=51,07,01,05,18,48,52,72,01,05,07,09,12",
        "027=52,12,01,06,18,45,55,71,01,05,08,10,12", "028=55,06,01,05,18,50,53,71,01,05,08,10,12", "029=55,12,01,04,18,50,55,72,01,06,08,10,13",
        "031=55,13,01,04,18,45,49,69,01,05,08,10,12", "032=56,14,01,04,18,45,49,71,02,05,07,09,12", "033=48,17,01,06,18,46,50,71,02,06,08,11,13",
        "034=49,14,01,04,15,45,57,71,01,05,07,09,11", "035=59,07,01,06,18,52,56,72,02,06,08,10,13", "036=58,11,01,05,18,50,53,72,02,06,08,10,12",
        "037=58,08,01,05,18,51,54,72,02,06,08,10,12", "038=56,10,01,04,18,51,56,72,02,07,10,12,14", "039=49,24,01,04,18,45,56,70,01,05,07,09,11",
        "041=56,09,01,04,18,54,61,72,03,07,09,12,14", "047=52,08,01,05,18,47,50,72,01,05,07,10,12", "048=54,12,01,04,18,45,49,68,02,05,08,10,13",
        "059=50,15,01,05,18,55,59,72,01,05,07,09,11", "070=54,05,01,05,18,48,52,72,02,06,08,10,12", "104=56,13,01,04,18,48,53,72,01,04,07,10,12",
        "106=52,12,01,05,18,52,55,71,02,07,09,11,13", "151=54,06,01,04,18,47,52,71,01,05,07,10,12", "153=51,09,01,05,18,51,55,72,01,05,08,10,13",
        "168=53,05,01,05,18,54,57,71,02,06,08,11,13", "200=52,06,01,05,18,47,52,71,01,05,07,10,12", "201=52,11,01,04,18,47,51,71,01,05,07,09,11",
        "206=56,14,01,06,18,53,56,72,01,06,08,10,13", "207=50,04,01,05,18,48,52,71,02,06,08,11,13", "211=48,11,01,05,18,52,56,71,03,07,09,12,14",
        "215=55,06,01,05,18,51,54,71,02,05,08,10,13", "220=56,09,01,05,18,49,53,71,02,05,08,10,12", "230=50,12,01,05,18,54,58,71,02,05,08,10,13",
        "231=52,12,01,05,18,53,58,72,02,06,08,10,12", "237=50,01,01,04,18,50,54,71,02,06,09,11,14", "244=48,14,01,04,18,49,53,71,03,06,09,11,13",
        "254=51,09,01,05,18,53,56,71,01,05,08,11,14", "275=51,07,01,04,18,46,52,68,03,08,10,12,14", "282=56,12,01,05,18,50,54,71,02,06,08,10,13",
        "291=52,12,01,05,18,47,49,71,02,06,08,10,12", "294=50,05,01,05,18,54,56,71,02,05,07,10,12", "302=51,07,01,05,18,47,51,71,02,06,08,10,13",
        "308=57,11,01,06,18,47,50,72,02,06,08,10,12", "320=54,06,01,04,18,48,51,72,02,05,08,10,13", "334=54,06,01,04,18,54,57,71,02,06,08,10,12",
        "341=54,08,01,05,18,50,54,72,02,06,09,12,15", "346=54,12,01,05,18,54,57,71,02,05,08,10,12", "347=53,15,01,04,18,47,51,72,02,06,09,11,14",
        "351=52,14,01,05,18,55,58,72,01,05,07,10,12", "353=52,07,01,05,18,53,58,71,02,05,07,10,12", "356=52,11,01,04,18,45,49,71,01,05,07,10,12",
        "369=47,07,01,05,18,51,55,71,02,06,08,10,12", "370=52,06,01,05,18,47,50,71,01,05,07,10,12", "372=51,07,01,04,18,46,49,71,02,06,08,11,13",
        "376=54,07,01,04,18,54,58,72,02,06,08,10,12", "388=46,09,01,06,18,48,52,72,02,06,09,11,14", "389=52,06,01,05,18,53,58,72,02,07,09,12,14",
        "392=49,12,01,05,18,54,58,72,02,05,07,11,13", "394=51,05,01,05,18,51,55,71,01,05,07,09,13", "399=54,12,01,04,18,52,57,72,01,05,07,10,12",
        "409=55,12,01,04,23,52,58,71,04,07,09,11,13", "415=54,12,01,06,18,50,54,72,03,07,10,12,14", "420=54,08,01,04,18,50,54,72,02,06,08,10,13",
        "422=58,17,03,07,18,52,58,72,03,06,08,11,13", "424=58,12,01,04,18,50,55,71,02,06,09,11,13", "434=56,08,01,05,18,50,54,72,02,06,09,11,13",
        "453=54,12,01,05,18,51,56,72,03,07,10,12,14", "456=48,11,01,05,18,47,50,71,02,06,08,10,12", "464=51,16,01,05,18,56,58,72,02,06,09,11,13",
        "472=53,12,01,05,18,50,53,71,02,06,09,10,14", "477=55,08,01,05,18,52,57,72,03,07,09,11,14", "479=53,07,01,05,18,50,53,71,02,06,08,10,12",
        "483=52,08,01,05,18,47,50,71,02,05,07,09,11", "487=58,17,01,05,18,48,52,72,02,06,08,11,13", "494=51,09,01,05,18,50,53,71,02,06,08,10,13",
        "602=56,10,01,03,18,47,52,66,02,05,07,10,13", "603=52,05,01,02,18,51,56,72,03,08,10,13,17", "607=51,09,01,05,18,53,56,72,02,05,08,10,12",
        "610=55,15,01,05,18,53,58,71,01,06,08,10,12", "630=49,05,01,05,18,47,52,71,01,06,08,10,13", "718=51,07,01,05,18,48,53,71,01,06,08,10,13",
        "756=51,10,01,06,18,50,54,71,02,05,08,10,12", "995=44,10,01,03,32,30,30,25,20,04,06,09,10", "996=61,10,01,03,57,30,30,25,16,04,06,09,02",
    };
    // The temporary folder is empty and no file name is set, so loading can only fall back to the
    // built-in table.
    QTemporaryDir vazia;
    TRURoCHQModelos modelos;
    modelos.PastaPadrao = vazia.path();
    modelos.CarregarModelos();
    QStringList lidos;
    for (int i = 0; i < modelos.Count(); ++i)
        lidos << posicoes(modelos.Items(i));
    EXPECT_EQ(lidos, esperado);
    // Loading from memory does not create a settings file in the folder.
    EXPECT_FALSE(QFile::exists(vazia.filePath(QStringLiteral("BemaFI32.INI"))));  // used from memory only
}

// A bank is read as a number: leading zeros and surrounding spaces do not matter, and the result
// is matched against three-digit codes. Banks with no layout of their own, 999 and 0, get the
// generic layout "000".
TEST(ChequeModelosTest, BanksAreNumbersAndFallBackToTheGenericLayout)
{
    QTemporaryDir vazia;
    TRURoCHQModelos modelos;
    modelos.PastaPadrao = vazia.path();
    const struct {
        const char *banco;
        const char *modelo;
    } casos[] = {
        {"1", "001"}, {"01", "001"}, {"001", "001"}, {" 237 ", "237"}, {"999", "000"}, {"0", "000"},
    };
    for (const auto &c : casos) {
        const TRURoCHQModelo *m = modelos.AchaModeloBanco(QString::fromLatin1(c.banco));
        ASSERT_NE(m, nullptr) << c.banco;
        EXPECT_EQ(m->Banco, QString::fromLatin1(c.modelo)) << c.banco;
    }
    // A bank that is not a number raises kv::EConvertError instead of falling back to the generic
    // layout.
    EXPECT_THROW(modelos.AchaModeloBanco(QStringLiteral("ITAU")), kv::EConvertError);
}

// The file is named in lower case and is still found as the folder's default. Only lines under
// [Formato] count. A "|" separator, spaces around "=" and text after the thirteenth number are
// accepted, as the expectations for 001 and 237 show.
TEST(ChequeModelosTest, ASettingsFileInTheFolderReplacesTheTableWhateverItsCase)
{
    QTemporaryDir pasta;
    grava(pasta.filePath(QStringLiteral("bemafi32.ini")),
          "[Sistema]\r\nPorta=COM1\r\n"
          "[Formato]\r\n"
          "001=51|10|01|06|18|50|54|71|02|05|08|10|12\r\n"
          "237 = 50,01,01,04,18,50,54,71,02,06,09,11,14 conta salario\r\n"
          "341=54,08,01,05,18,50,54,72,02,06,09,12\r\n"        // 12 numbers
          "104=56,13,01,04,18,48,53,72,01,04,07,10,12=x\r\n"   // a second "="
          "033=48,17,01,06,18,46,50,71,02,06,08,11,XX\r\n"     // not a number
          "001=99,10,01,06,18,50,54,71,02,05,08,10,12\r\n"     // the bank again: the first line holds
          "[Outra]\r\n"
          "399=54,12,01,04,18,52,57,72,01,05,07,10,12\r\n");
    // Only the folder is set, so the file is looked up there by the default name. AchaModeloBanco
    // loads it on first use without any explicit CarregarModelos call.
    TRURoCHQModelos modelos;
    modelos.PastaPadrao = pasta.path();
    // The first 001 line wins: its first number is 51, not the 99 of the repeated line.
    EXPECT_EQ(posicoes(modelos.AchaModeloBanco(QStringLiteral("1"))), "001=51,10,01,06,18,50,54,71,02,05,08,10,12");
    EXPECT_EQ(posicoes(modelos.AchaModeloBanco(QStringLiteral("237"))), "237=50,01,01,04,18,50,54,71,02,06,09,11,14");
    // Each valid line is a layout, the repeated bank's too; it used to
    // replace the first line's numbers.
    EXPECT_EQ(modelos.Count(), 3);
    // No line 000 in the file: a bank without its own layout gets none.
    for (const char *banco : {"341", "104", "033", "399", "000"})
        EXPECT_EQ(modelos.AchaModeloBanco(QString::fromLatin1(banco)), nullptr) << banco;
    // ArquivoPadrao returns the path with the file's real lower-case name as it exists on disk.
    EXPECT_EQ(TRURoCHQModelos::ArquivoPadrao(pasta.path()), pasta.filePath(QStringLiteral("bemafi32.ini")));
}

// A missing file raises a message that names it, but the 90 built-in layouts are loaded before the
// error and NomeArquivo is cleared. The second lookup therefore succeeds without an error.
TEST(ChequeModelosTest, AMissingOrUnusableFileLoadsTheFallbackAndSaysSo)
{
    QTemporaryDir pasta;
    const QString falta = pasta.filePath(QStringLiteral("nao-existe.ini"));
    TRURoCHQModelos modelos;
    modelos.PastaPadrao = pasta.path();
    modelos.NomeArquivo = falta;
    EXPECT_EQ(erroDe([&] { modelos.AchaModeloBanco(QStringLiteral("1")); }),
              QStringLiteral("Erro lendo arquivo: ") + falta
                  + "\r\nArquivo não encontrado.\r\n(Valores padrões serão utilizados.)");
    EXPECT_EQ(modelos.Count(), 90);
    EXPECT_EQ(modelos.NomeArquivo, QString());
    // The retry finds the layout without loading again.
    EXPECT_EQ(modelos.AchaModeloBanco(QStringLiteral("1"))->Banco, "001");

    // A named file without one valid line: the default file of the folder,
    // itself unusable, and then the built-in table.
    const QString ruim = pasta.filePath(QStringLiteral("ruim.ini"));
    // The named file's only line has 3 numbers, and the folder's default file has an empty
    // section. Neither gives a valid layout, and the error names the default file, not the one
    // that was set.
    grava(ruim, "[Formato]\r\n001=1,2,3\r\n");
    grava(pasta.filePath(QStringLiteral("BemaFI32.INI")), "[Formato]\r\n");
    TRURoCHQModelos outros;
    outros.PastaPadrao = pasta.path();
    outros.NomeArquivo = ruim;
    EXPECT_EQ(erroDe([&] { outros.CarregarModelos(); }),
              QStringLiteral("Erro lendo arquivo: ") + pasta.filePath(QStringLiteral("BemaFI32.INI"))
                  + "\r\nFormatação do arquivo não está correta \r\nUse o mesmo formato do arquivo BemaFI32.INI da "
                    "Bematech \r\n(Valores padrões serão utilizados.)");
    EXPECT_EQ(outros.Count(), 90);
}

} // namespace
