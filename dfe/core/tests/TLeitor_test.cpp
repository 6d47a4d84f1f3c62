/*
 * Tests TLeitor, which reads XML text in two steps: ExtrairGrupo cuts a group out of Arquivo into
 * Grupo, and LerCampo and LerAtributo then read from Grupo. Grupo can also be set by hand, and
 * CarregarArquivo fills Arquivo from a file.
 */
#include "dfe/core/TLeitor.h"

#include "platform/util/BaseException.h"
#include "tests/support/QtPrinters.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Three protNFe groups: the first has an Id and an escaped ampersand, the second a vNF, so
// occurrence and decoding can each be checked.
const QString retorno = QStringLiteral(
    "<retConsReciNFe versao='4.00'><tpAmb>2</tpAmb><cStat>104</cStat>"
    "<protNFe versao=\"4.00\"><infProt Id=\"ID1\"><chNFe>1</chNFe><xMotivo>A &amp; B</xMotivo>"
    "<dhRecbto>2024-03-15T10:20:30-03:00</dhRecbto></infProt></protNFe>"
    "<protNFe versao=\"4.00\"><infProt><chNFe>2</chNFe><vNF>12345</vNF></infProt></protNFe>"
    "<protNFe versao=\"4.00\"><infProt><chNFe>3</chNFe></infProt></protNFe></retConsReciNFe>");

TEST(TLeitor, ExtractsTheNthGroup)
{
    TLeitor l;
    l.Arquivo = retorno;
    ASSERT_FALSE(l.ExtrairGrupo(1, QStringLiteral("retConsReciNFe")).isEmpty());
    // The fourth argument picks the occurrence, so 2 returns the second protNFe, and LerCampo then
    // reads from it.
    EXPECT_EQ(l.ExtrairGrupo(2, QStringLiteral("protNFe"), QString(), 2),
              QStringLiteral("<protNFe versao=\"4.00\"><infProt><chNFe>2</chNFe><vNF>12345</vNF></infProt></protNFe>"));
    EXPECT_EQ(l.LerCampo(fcTexto, QStringLiteral("chNFe")), QVariant(QStringLiteral("2")));
    // There are only three protNFe groups, so occurrence 4 gives an empty result.
    EXPECT_EQ(l.ExtrairGrupo(2, QStringLiteral("protNFe"), QString(), 4), QString());
    EXPECT_EQ(l.ExtrairGrupo(2, QStringLiteral("nada")), QString());
    // A failed extraction also empties Grupo.
    EXPECT_EQ(l.Grupo, QString());
}

TEST(TLeitor, ReadsFieldsByKind)
{
    TLeitor l;
    l.Arquivo = retorno;
    l.ExtrairGrupo(1, QStringLiteral("retConsReciNFe"));
    // Without an occurrence, the first protNFe (Id ID1) is taken.
    l.ExtrairGrupo(2, QStringLiteral("protNFe"));
    // The tag is matched regardless of case (XMOTIVO against xMotivo), and &amp; is decoded to &.
    EXPECT_EQ(l.LerCampo(fcTexto, QStringLiteral("XMOTIVO")), QVariant(QStringLiteral("A & B")));
    // The -03:00 offset is dropped and the clock time is kept as written.
    EXPECT_EQ(l.LerCampo(fcDataHora, QStringLiteral("dhRecbto")),
              QVariant(QDateTime(QDate(2024, 3, 15), QTime(10, 20, 30))));
    // An integer field that is missing reads as 0.
    EXPECT_EQ(l.LerCampo(fcInteiro, QStringLiteral("falta")), QVariant(0));
    EXPECT_EQ(l.LerAtributo(QStringLiteral("Id"), QStringLiteral("infProt")), QStringLiteral("ID1"));

    l.Grupo = QStringLiteral("<a versao='3.10'><vNF>12345</vNF><d>15/03/2024 08:09:10</d><t x=\"1\">v</t></a>");
    EXPECT_EQ(l.LerAtributo(QStringLiteral("versao"), QStringLiteral("a")), QStringLiteral("3.10"));
    EXPECT_EQ(l.LerCampo(fcDecimal2, QStringLiteral("vNF")), QVariant(12345.0));
    l.FloatIsIntString = true;
    // With FloatIsIntString the digits are taken as an integer holding two decimals, so 12345
    // becomes 123.45.
    EXPECT_EQ(l.LerCampo(fcDecimal2, QStringLiteral("vNF")), QVariant(123.45));
    // The day/month/year form with a time is also accepted.
    EXPECT_EQ(l.LerCampo(fcDataHora, QStringLiteral("d")), QVariant(QDateTime(QDate(2024, 3, 15), QTime(8, 9, 10))));
    EXPECT_EQ(l.LerCampo(fcTexto, QStringLiteral("t")), QVariant(QStringLiteral("v")));
    // The text "v" fails as a logical value with BaseException and as a date with EConvertError.
    EXPECT_THROW(l.LerCampo(fcLogico, QStringLiteral("t")), kv::BaseException);
    EXPECT_THROW(l.LerCampo(fcData, QStringLiteral("t")), kv::EConvertError);
}

TEST(TLeitor, LoadsFileLines)
{
    QTemporaryDir dir;
    const QString caminho = dir.filePath(QStringLiteral("r.xml"));
    QFile f(caminho);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("<a>\n<b>\xc3\xa9</b>\n</a>\n");
    f.close();
    TLeitor l;
    EXPECT_TRUE(l.CarregarArquivo(caminho));
    // Lines come back joined by CRLF, the last newline is gone and the bytes are read as UTF-8.
    EXPECT_EQ(l.Arquivo, QString::fromUtf8("<a>\r\n<b>é</b>\r\n</a>"));
    // A missing file throws instead of returning false.
    EXPECT_THROW(l.CarregarArquivo(dir.filePath(QStringLiteral("nao-existe.xml"))), kv::BaseException);
}

} // namespace
