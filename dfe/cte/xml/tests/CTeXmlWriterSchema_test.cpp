// A complete road CT-e of layout 4.00, with every party, the service value,
// the taxes, the documents carried, billing and the technical responsible, checked against the national schema (the tax-reform
// package for the IBS/CBS group).

#include "dfe/core/tests/SchemaTeste.h"
#include "dfe/cte/TCTe.h"
#include "dfe/cte/xml/TCTeXmlWriter.h"
#include "dfe/cte/xml/tests/ApoioEscritaCTe.h"
#include "dfe/cte/xml/tests/SchemaModalCTe.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

using namespace cte;

namespace {

QStringList erros(TCTe &c, const char *pacote)
{
    TCTeXmlWriter w(&c);
    w.Opcoes()->GeracaoAssinatura = gaSempre;
    w.IdCSRT = 1;
    w.CSRT = QStringLiteral("CODIGO-DE-SEGURANCA");
    w.GerarXml();
    return kv::test::errosDeSchema(w.Document()->GetXml(), kv::test::pastaSchemas(QLatin1StringView(pacote)) +
                                                               QStringLiteral("/cte_v4.00.xsd"));
}

TEST(CTeXmlWriterSchema, CompleteRoadCTeValidates)
{
    TCTe c;
    cteescrita::cteRodoviarioCompleto(c);
    EXPECT_EQ(erros(c, "cte/PL_CTe_400"), QStringList{});

    TCTeXmlWriter w(&c);
    w.GerarXml();
    const QString xml = w.Document()->GetXml();
    const QRegularExpression rodo(QStringLiteral("<rodo>.*</rodo>"));
    const QString grupo = rodo.match(xml).captured();
    ASSERT_FALSE(grupo.isEmpty());
    EXPECT_EQ(cteescrita::errosDoModal(grupo, "cteModalRodoviario_v4.00.xsd"), QStringList{});
}

TEST(CTeXmlWriterSchema, IbsCbsGroupValidatesInTheReformPackage)
{
    TCTe c;
    cteescrita::cteRodoviarioCompleto(c);
    TIBSCBS &r = c.imp.IBSCBS;
    r.CST = cstibs000;
    r.cClassTrib = QStringLiteral("000001");
    r.indDoacao = indExSim;
    r.gIBSCBS.vBC = 150;
    r.gIBSCBS.gIBSUF.pIBSUF = 0.1;
    r.gIBSCBS.gIBSUF.gDif.pDif = 50;
    r.gIBSCBS.gIBSUF.gDif.vDif = 0.08;
    r.gIBSCBS.gIBSUF.gDevTrib.vDevTrib = 0.01;
    r.gIBSCBS.gIBSUF.gRed.pRedAliq = 10;
    r.gIBSCBS.gCBS.pCBS = 0.9;
    // gALCZFMCBS stays out: the writer gives it tpALCZFMCBS and
    // nProcSuframa, which this schema package does not know.
    r.gIBSCBS.gTribRegular.CSTReg = cstibs000;
    r.gIBSCBS.gTribRegular.cClassTribReg = QStringLiteral("000001");
    r.gEstornoCred.vIBSEstCred = 0.5;
    c.imp.vTotDFe = 150;
    EXPECT_EQ(erros(c, "cte/PL_CTe_400_RTC"), QStringList{});
}

} // namespace
