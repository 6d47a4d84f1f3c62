// The rules of the electronic service invoice without database: the
// PIS/COFINS group of each CST, the additional information of the
// observation and the carrier that counts.

#include "invoicing/services/NFeServico.h"

#include "tests/support/QtPrinters.h"

#include <gtest/gtest.h>

namespace {

TEST(NFeServicoRegras, GrupoPISCOFINSPerCST)
{
    const std::pair<const char *, const char *> casos[] = {
        {"01", "Aliq"}, {"02", "Aliq"}, {"50", "Aliq"}, {"73", "Aliq"}, {"98", "Aliq"}, {"99", "Aliq"},
        {"03", "Qtde"}, {"04", "NT"},   {"05", "NT"},   {"06", "NT"},   {"07", "NT"},   {"08", "NT"},
        {"09", "NT"},   {"49", ""},     {"10", ""},     {"1", ""},      {"", ""},
    };
    for (const auto &[cst, grupo] : casos)
        EXPECT_EQ(GrupoPISCOFINSServico(QString::fromLatin1(cst)), QString::fromLatin1(grupo)) << cst;
}

TEST(NFeServicoRegras, ObservationBecomesAdditionalInformation)
{
    EXPECT_EQ(InformacaoComplementarServico(QString()), QString());
    EXPECT_EQ(InformacaoComplementarServico(QStringLiteral(".")), QString());
    EXPECT_EQ(InformacaoComplementarServico(QStringLiteral("0")), QString());
    EXPECT_EQ(InformacaoComplementarServico(QStringLiteral("SERVICO PRESTADO\r\nNO LOCAL")),
              QStringLiteral("SERVICO PRESTADO NO LOCAL"));
    // Ten lines of 55 characters: the tenth is left out.
    QString longa;
    for (int i = 0; i < 10; ++i)
        longa += QString(54, QChar(u'A' + i)) + u' ';
    const QString info = InformacaoComplementarServico(longa);
    EXPECT_EQ(info.size(), 9 * 54);
    EXPECT_TRUE(info.endsWith(QString(54, u'I')));
}

TEST(NFeServicoRegras, ACarrierCountsOnlyWithATaxNumber)
{
    EXPECT_FALSE(TransportadoraInformada(QStringLiteral("0")));
    EXPECT_FALSE(TransportadoraInformada(QStringLiteral("  1234567890 ")));
    EXPECT_TRUE(TransportadoraInformada(QStringLiteral("12345678901")));
    EXPECT_TRUE(TransportadoraInformada(QStringLiteral("11222333000181")));
}

} // namespace
