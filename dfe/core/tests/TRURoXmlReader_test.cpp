/*
 * Checks the free reading functions declared with TRURoXmlReader. LerConteudoNo converts a node's
 * text by a TRURoFormatoCampo kind, and LerConteudoAtributo, LerCNPJCPF, LerAssinatura and
 * StrToBoolTexto read values from nodes built by TRURoXmlDocument. The helper ler puts a text into
 * a one-element document so that each kind can be tried on a plain string.
 */
#include "dfe/core/TRURoXmlReader.h"

#include "dfe/core/TSignature.h"
#include "platform/util/BaseException.h"
#include "tests/support/QtPrinters.h"

#include <QDateTime>
#include <QTime>

#include <gtest/gtest.h>

namespace {

// A one-element document holding the text.
QVariant ler(const QString &texto, TRURoFormatoCampo tipo)
{
    TRURoXmlDocument doc(QStringLiteral("v"));
    doc.Root()->SetContent(texto);
    return LerConteudoNo(doc.Root(), tipo);
}

TEST(TRURoXmlReader, LerConteudoNoConvertsByKind)
{
    struct Caso
    {
        const char *texto;
        TRURoFormatoCampo tipo;
        QVariant esperado;
    };
    // Integers keep only their digits, so "-12" reads 12 and "1.2a3" reads 123. A value beyond 32
    // bits reads 0 as fcInteiro but whole as fcInteiro64. Decimals take the dot as thousands mark
    // and the comma as decimal mark. Date-times keep the clock time as written and drop the
    // offset. Empty or all-zero dates give a null QDateTime, and unreadable seconds read as 0.
    const Caso casos[] = {
        {"  abc  ", fcTexto, QStringLiteral("abc")},
        {"-12", fcInteiro, 12},
        {"1.2a3", fcInteiro, 123},
        {"", fcInteiro, 0},
        {"99999999999", fcInteiro, 0},
        {"99999999999", fcInteiro64, QVariant::fromValue<qint64>(99999999999)},
        {"1.234,56", fcDecimal2, 1234.56},
        {"1,5", fcDecimal4, 1.5},
        {"12.3456789012", fcDecimal10, 12.3456789012},
        {"abc", fcDecimal2, 0.0},
        {"", fcDecimal2, 0.0},
        {"2024-03-15", fcData, QDateTime(QDate(2024, 3, 15), QTime(0, 0))},
        {"2024-03-15T10:20:30-03:00", fcDataHora, QDateTime(QDate(2024, 3, 15), QTime(10, 20, 30))},
        {"2024-03-15T23:50:00+05:30", fcDataHora, QDateTime(QDate(2024, 3, 15), QTime(23, 50))},
        {"20240315", fcDataNumerica, QDateTime(QDate(2024, 3, 15), QTime(0, 0))},
        {"", fcData, QDateTime()},
        {"0000-00-00", fcData, QDateTime()},
        {"15/03/2024", fcDataBR, QDateTime(QDate(2024, 3, 15), QTime(0, 0))},
        {"03/15/2024", fcDataUS, QDateTime(QDate(2024, 3, 15), QTime(0, 0))},
        {"15032024", fcDataBRNumerica, QDateTime(QDate(2024, 3, 15), QTime(0, 0))},
        {"10:20:xx", fcHora, QTime(10, 20, 0)},
        {"102030", fcHoraNumerica, QTime(10, 20, 30)},
        {"TRUE", fcLogico, true},
        {"sim", fcLogico, false},
        {"", fcLogicoTexto, false},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.texto);
        EXPECT_EQ(ler(QString::fromUtf8(c.texto), c.tipo), c.esperado);
    }
}

TEST(TRURoXmlReader, UnreadableDatesAndTimesRaise)
{
    // Text that is not a date or time, and a date that does not exist such as 30 February, raise
    // EConvertError rather than giving a null value. A kind value the reader does not handle
    // raises BaseException.
    EXPECT_THROW(ler(QStringLiteral("15 de marco"), fcData), kv::EConvertError);
    EXPECT_THROW(ler(QStringLiteral("2024-02-30"), fcData), kv::EConvertError);
    EXPECT_THROW(ler(QStringLiteral("ab:cd:ef"), fcHora), kv::EConvertError);
    EXPECT_THROW(ler(QStringLiteral("xx032024"), fcDataBRNumerica), kv::EConvertError);
    EXPECT_THROW(ler(QStringLiteral("1"), static_cast<TRURoFormatoCampo>(26)), kv::BaseException);
}

TEST(TRURoXmlReader, MissingNodeReadsAsEmptyText)
{
    // A null node is not an error: it reads as empty text, as zero for decimals and as an empty
    // string for an attribute.
    EXPECT_EQ(LerConteudoNo(nullptr, fcTexto), QVariant(QString()));
    EXPECT_EQ(LerConteudoNo(nullptr, fcDecimal2), QVariant(0.0));
    EXPECT_EQ(LerConteudoAtributo(nullptr), QString());
}

TEST(TRURoXmlReader, CnpjOrCpfChild)
{
    TRURoXmlDocument doc;
    doc.LoadFromXml(QStringLiteral("<r><a><CNPJ> 11222333000181 </CNPJ></a><b><CNPJ> </CNPJ><CPF>52998224725</CPF></b>"
                                   "<c/></r>"));
    const TRURoXMLNodeList &f = doc.Root()->Children();
    // Values are trimmed, a blank CNPJ falls back to the CPF child, and with neither child the
    // result is empty.
    EXPECT_EQ(LerCNPJCPF(f.Find(QStringLiteral("a"))), QStringLiteral("11222333000181"));
    EXPECT_EQ(LerCNPJCPF(f.Find(QStringLiteral("b"))), QStringLiteral("52998224725"));
    EXPECT_EQ(LerCNPJCPF(f.Find(QStringLiteral("c"))), QString());
}

TEST(TRURoXmlReader, SignatureWithPrefixAndMissingParts)
{
    TRURoXmlDocument doc;
    doc.LoadFromXml(QStringLiteral(
        "<NFe><ds:Signature xmlns:ds=\"http://www.w3.org/2000/09/xmldsig#\"><ds:SignedInfo>"
        "<ds:Reference URI=\"#NFe1\"><ds:DigestValue> dv </ds:DigestValue></ds:Reference></ds:SignedInfo>"
        "<ds:SignatureValue>sv</ds:SignatureValue></ds:Signature></NFe>"));
    TSignature s;
    s.X509Certificate = QStringLiteral("antigo");
    // LerAssinatura writes every field it reads, so the missing X509Certificate clears the old
    // value. With a null node the structure is left untouched.
    LerAssinatura(doc.Root()->Children().FindByLocalName(QStringLiteral("Signature")), s);
    EXPECT_EQ(s.URI, QStringLiteral("#NFe1"));
    EXPECT_EQ(s.DigestValue, QStringLiteral("dv"));
    EXPECT_EQ(s.SignatureValue, QStringLiteral("sv"));
    EXPECT_EQ(s.X509Certificate, QString());

    TSignature intacta;
    intacta.URI = QStringLiteral("x");
    LerAssinatura(nullptr, intacta);
    EXPECT_EQ(intacta.URI, QStringLiteral("x"));
}

TEST(TRURoXmlReader, StrToBoolTexto)
{
    // Only text equal to true, case aside, gives "True"; "1" gives "False".
    EXPECT_EQ(StrToBoolTexto(QStringLiteral("TrUe")), QStringLiteral("True"));
    EXPECT_EQ(StrToBoolTexto(QStringLiteral("1")), QStringLiteral("False"));
}

} // namespace
