#include "fiscal/files/CamposFixos.h"

#include "platform/db/Exceptions.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>

using kv::Decimal;
using namespace kv::fiscal;

namespace {

Decimal D(const char *t)
{
    return Decimal::fromString(QString::fromLatin1(t));
}

TEST(CamposFixosFormatos, EachFormatPadsCutsAndRounds)
{
    const struct {
        const char *nome;
        QString obtido;
        const char *esperado;
    } casos[] = {
        {"text pads with blanks", CampoTexto(QStringLiteral("AB"), 5), "AB   "},
        {"text cuts to the first n", CampoTexto(QStringLiteral("ABCDEFG"), 3), "ABC"},
        {"uncut text keeps the whole value", CampoTextoInteiro(QStringLiteral("ABCDEFG"), 3), "ABCDEFG"},
        {"uncut text still pads", CampoTextoInteiro(QStringLiteral("A"), 3), "A  "},
        {"right pads in front", CampoDireita(QStringLiteral("12"), 4), "  12"},
        {"right cuts to the last n", CampoDireita(QStringLiteral("1234567"), 6), "234567"},
        {"zeros fill in front", CampoZeros(42, 6), "000042"},
        {"zeros round a half away from zero", CampoZeros(D("2.5"), 3), "003"},
        {"zeros round a negative half away from zero", CampoZeros(D("-2.5"), 4), "-0003"},
        {"zeros keep every digit of a longer number", CampoZeros(1234567, 4), "1234567"},
        {"value shifts the decimals", CampoValor(D("1234.5"), 13, 2), "0000000123450"},
        {"value rounds the third decimal half away", CampoValor(D("0.125"), 4, 2), "0013"},
        {"value with three decimals", CampoValor(D("1.0005"), 11, 3), "00000001001"},
        {"value of zero", CampoValor(D("0"), 4, 2), "0000"},
        {"a big value is not cut", CampoValor(D("123456789012.34"), 13, 2), "12345678901234"},
        {"digits of a CNPJ", CampoDigitos(QStringLiteral("12.345.678/0001-95"), 14), "12345678000195"},
        {"a CPF gets three leading zeros", CampoDigitos(QStringLiteral("123.456.789-09"), 14), "00012345678909"},
        {"no digits give zero", CampoDigitos(QStringLiteral("ISENTO"), 14), "00000000000000"},
        {"digits longer than a 64-bit number", CampoDigitos(QString(25, QLatin1Char('9')), 14),
         "9999999999999999999999999"},
        {"date", CampoData(QDate(2024, 1, 31)), "20240131"},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.nome);
        EXPECT_EQ(c.obtido, QString::fromLatin1(c.esperado));
    }
}

TEST(CamposFixosFormatos, TheLayoutFormatsRefuseASignOrAWiderValueNamingRecordDocumentAndField)
{
    const LocalCampo onde{QStringLiteral("54"), QStringLiteral("nota fiscal 30 série 1")};
    EXPECT_EQ(CampoValorNoLeiaute(onde, QStringLiteral("Valor"), D("9999999999.99"), 12, 2), "999999999999");
    EXPECT_EQ(CampoZerosNoLeiaute(onde, QStringLiteral("CFOP"), 5102, 4), "5102");
    EXPECT_EQ(CampoDigitosNoLeiaute(onde, QStringLiteral("CNPJ"), QStringLiteral("123.456.789-09"), 14), "00012345678909");
    EXPECT_EQ(CampoTextoNoLeiaute(onde, QStringLiteral("Situação"), QStringLiteral("-"), 1), "-");

    const QString inicio = QStringLiteral("Registro 54, nota fiscal 30 série 1, campo ");
    const struct {
        const char *nome;
        std::function<void()> formata;
        QString mensagem;
    } casos[] = {
        {"negative amount", [&] { CampoValorNoLeiaute(onde, QStringLiteral("Valor"), D("-1.5"), 12, 2); },
         inicio + QStringLiteral("\"Valor\": o valor -1,50 é negativo, e o leiaute não tem sinal.")},
        {"amount one digit too wide", [&] { CampoValorNoLeiaute(onde, QStringLiteral("Valor"), D("10000000000"), 12, 2); },
         inicio + QStringLiteral("\"Valor\": o valor 10000000000,00 não cabe em 12 posições.")},
        {"number too wide", [&] { CampoZerosNoLeiaute(onde, QStringLiteral("Item"), 1000, 3); },
         inicio + QStringLiteral("\"Item\": o valor 1000 não cabe em 3 posições.")},
        {"negative number", [&] { CampoZerosNoLeiaute(onde, QStringLiteral("Item"), -1, 3); },
         inicio + QStringLiteral("\"Item\": o valor -1 é negativo, e o leiaute não tem sinal.")},
        {"too many digits", [&] { CampoDigitosNoLeiaute(onde, QStringLiteral("Fax"), QStringLiteral("(11) 99999-00001"), 10); },
         inicio + QStringLiteral("\"Fax\": o valor \"(11) 99999-00001\" não cabe em 10 posições.")},
        {"text too wide", [&] { CampoTextoNoLeiaute(onde, QStringLiteral("NCM"), QStringLiteral("123456789"), 8); },
         inicio + QStringLiteral("\"NCM\": o valor \"123456789\" não cabe em 8 posições.")},
        {"line off its width", [&] { ConfereLarguraLinha(onde, QString(127, QLatin1Char('x')), 126); },
         QStringLiteral("Registro 54, nota fiscal 30 série 1: a linha tem 127 caracteres, e o leiaute pede 126.")},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.nome);
        try {
            c.formata();
            ADD_FAILURE() << "no exception";
        } catch (const Exception &e) {
            EXPECT_EQ(e.message(), c.mensagem);
        }
    }
    EXPECT_NO_THROW(ConfereLarguraLinha(onde, QString(126, QLatin1Char('x')), 126));
}

TEST(CamposFixosArquivo, WritesWindows1252WithCrLfAndReplacesTheFile)
{
    QTemporaryDir pasta;
    const QString caminho = pasta.filePath(QStringLiteral("a.txt"));
    {
        QFile velho(caminho);
        ASSERT_TRUE(velho.open(QIODevice::WriteOnly));
        velho.write("a longer old content that must go away");
    }
    ArquivoFixo a(caminho);
    a.Linha(QStringLiteral("AÇÃO"));
    a.Linha(QStringLiteral("2"));
    a.Fecha();
    QFile f(caminho);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("A\xC7\xC3O\r\n2\r\n"));
}

TEST(CamposFixosArquivo, AFolderThatCannotTakeTheFileRaisesWithItsName)
{
    try {
        ArquivoFixo a(QStringLiteral("/nonexistent-folder/x.txt"));
        FAIL() << "no exception";
    } catch (const Exception &e) {
        EXPECT_TRUE(e.Message().contains(QStringLiteral("/nonexistent-folder/x.txt")));
    }
}

} // namespace
