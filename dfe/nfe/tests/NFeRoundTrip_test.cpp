// Every fixture invoice read back into a model and written again gives the
// same text: what the writer writes, the reader reads whole.

#include "dfe/nfe/TNFeXmlReader.h"

#include "ApoioNFeTeste.h"
#include "dfe/nfe/TNFe.h"
#include "dfe/nfe/TNFeXmlWriter.h"
#include "tests/support/QtPrinters.h"

#include <QDir>

#include <gtest/gtest.h>
#include <libxml/parser.h>
#include <libxml/xpath.h>
#include <libxml/xpathInternals.h>

#include <cmath>

using namespace nfeteste;

namespace {

struct CasoIdaEVolta
{
    const char *arquivo;
    // Some fixtures pin output the current schema package refuses.
    bool validaNoSchema;
    // The technical responsible's code, which lives in the writer's
    // configuration rather than in the document ("" for none).
    const char *csrt = "";
    // What the writer alerts of the output the schema package refuses.
    QStringList (*alertas)() = nullptr;
};

const CasoIdaEVolta casosIdaEVolta[] = {
    {"venda-simples.xml", true},
    {"simples-nacional.xml", true},
    {"icms-st.xml", true},
    {"ipi-tributado.xml", true},
    {"servico-issqn.xml", true},
    {"interestadual-consumidor-final.xml", true},
    {"nfce-cartao-troco.xml", true},
    {"fora-do-schema.xml", false, "", alertasForaDoSchema},
    {"transporte-volumes.xml", true, "G8063VRTNDMO886SFNK5LDUDEI24XJ22YIPO"},
    {"reforma-ibs-cbs.xml", true},
    {"compra-governamental.xml", true},
    {"reforma-fora-do-schema.xml", false, "", alertasReformaForaDoSchema},
    {"nfe-processada.xml", true},
};

QString lerFixture(const QString &nome)
{
    QFile arquivo(caminhoGolden(nome));
    if (!arquivo.open(QIODevice::ReadOnly))
        return QString();
    return QString::fromUtf8(arquivo.readAll());
}

TEST(NFeRoundTrip, EveryFixtureInvoiceReadAndWrittenAgainGivesTheSameText)
{
    fixarFusoHorario();
    for (const CasoIdaEVolta &caso : casosIdaEVolta) {
        SCOPED_TRACE(caso.arquivo);
        const QString original = lerFixture(QString::fromLatin1(caso.arquivo));
        ASSERT_FALSE(original.isEmpty()) << "falta a fixture";

        TNFe n;
        TNFeXmlReader leitor(&n);
        leitor.Arquivo = original;
        ASSERT_TRUE(leitor.LerXml());

        TNFeXmlWriter w(&n);
        paraSchema(w);
        if (*caso.csrt) {
            w.IdCSRT = n.infRespTec.idCSRT;
            w.CSRT = QString::fromLatin1(caso.csrt);
        }
        ASSERT_TRUE(w.GerarXml());
        const QString reescrito = w.Document()->GetXml();
        EXPECT_EQ(reescrito, original);
        EXPECT_EQ(w.ListaDeAlertas, caso.alertas ? caso.alertas() : QStringList());
        if (caso.validaNoSchema) {
            const bool processada = reescrito.startsWith(QStringLiteral("<nfeProc"));
            EXPECT_EQ(errosDeSchema(reescrito, processada ? QStringLiteral("procNFe_v4.00.xsd")
                                                          : QStringLiteral("nfe_v4.00.xsd")),
                      QStringList());
        }
    }
}

// Sums of a document by XPath in cents, with "n" as the NF-e namespace.
class SomasXml
{
public:
    explicit SomasXml(const QString &xml)
    {
        const QByteArray texto = xml.toUtf8();
        m_doc = xmlReadMemory(texto.constData(), int(texto.size()), "nfe.xml", "UTF-8", XML_PARSE_NONET);
        if (m_doc) {
            m_ctx = xmlXPathNewContext(m_doc);
            xmlXPathRegisterNs(m_ctx, BAD_CAST "n", BAD_CAST NFeNamespace);
        }
    }
    ~SomasXml()
    {
        if (m_ctx)
            xmlXPathFreeContext(m_ctx);
        if (m_doc)
            xmlFreeDoc(m_doc);
    }
    bool valido() const { return m_ctx != nullptr; }

    long long centavos(const QString &expressao) const
    {
        const QByteArray e = (QStringLiteral("sum(") + expressao + QLatin1Char(')')).toUtf8();
        xmlXPathObjectPtr r = xmlXPathEvalExpression(BAD_CAST e.constData(), m_ctx);
        const double v = r ? r->floatval : NAN;
        xmlXPathFreeObject(r);
        return std::llround(v * 100);
    }

private:
    xmlDocPtr m_doc = nullptr;
    xmlXPathContextPtr m_ctx = nullptr;
};

// The authority refuses an invoice whose totals are not the sums of the
// values written in its items; every fixture must be one it would accept.
TEST(NFeRoundTrip, EveryFixtureTotalIsTheSumOfItsWrittenItems)
{
    const QString mercadoria = QStringLiteral("//n:det[not(n:imposto/n:ISSQN)]");
    const QString servico = QStringLiteral("//n:det[n:imposto/n:ISSQN]");
    const QString icms = mercadoria + QStringLiteral("/n:imposto/n:ICMS/*/n:");
    struct Regra
    {
        const char *total;
        QString itens;
    } regras[] = {
        {"ICMSTot/n:vBC", icms + QStringLiteral("vBC")},
        {"ICMSTot/n:vICMS", icms + QStringLiteral("vICMS")},
        {"ICMSTot/n:vICMSDeson", icms + QStringLiteral("vICMSDeson")},
        {"ICMSTot/n:vFCP", icms + QStringLiteral("vFCP")},
        {"ICMSTot/n:vBCST", icms + QStringLiteral("vBCST")},
        {"ICMSTot/n:vST", icms + QStringLiteral("vICMSST")},
        {"ICMSTot/n:vFCPST", icms + QStringLiteral("vFCPST")},
        {"ICMSTot/n:vFCPSTRet", icms + QStringLiteral("vFCPSTRet")},
        {"ICMSTot/n:vProd", mercadoria + QStringLiteral("/n:prod[n:indTot='1']/n:vProd")},
        {"ICMSTot/n:vFrete", QStringLiteral("//n:det/n:prod/n:vFrete")},
        {"ICMSTot/n:vSeg", QStringLiteral("//n:det/n:prod/n:vSeg")},
        {"ICMSTot/n:vDesc", QStringLiteral("//n:det/n:prod/n:vDesc")},
        {"ICMSTot/n:vOutro", QStringLiteral("//n:det/n:prod/n:vOutro")},
        {"ICMSTot/n:vII", QStringLiteral("//n:det/n:imposto/n:II/n:vII")},
        {"ICMSTot/n:vIPI", QStringLiteral("//n:det/n:imposto/n:IPI/n:IPITrib/n:vIPI")},
        {"ICMSTot/n:vIPIDevol", QStringLiteral("//n:det/n:impostoDevol/n:IPI/n:vIPIDevol")},
        {"ICMSTot/n:vPIS", mercadoria + QStringLiteral("/n:imposto/n:PIS/*/n:vPIS")},
        {"ICMSTot/n:vCOFINS", mercadoria + QStringLiteral("/n:imposto/n:COFINS/*/n:vCOFINS")},
        {"ICMSTot/n:vFCPUFDest", QStringLiteral("//n:det/n:imposto/n:ICMSUFDest/n:vFCPUFDest")},
        {"ICMSTot/n:vICMSUFDest", QStringLiteral("//n:det/n:imposto/n:ICMSUFDest/n:vICMSUFDest")},
        {"ICMSTot/n:vICMSUFRemet", QStringLiteral("//n:det/n:imposto/n:ICMSUFDest/n:vICMSUFRemet")},
        {"ISSQNtot/n:vServ", servico + QStringLiteral("/n:prod/n:vProd")},
        {"ISSQNtot/n:vBC", servico + QStringLiteral("/n:imposto/n:ISSQN/n:vBC")},
        {"ISSQNtot/n:vISS", servico + QStringLiteral("/n:imposto/n:ISSQN/n:vISSQN")},
        {"ISSQNtot/n:vPIS", servico + QStringLiteral("/n:imposto/n:PIS/*/n:vPIS")},
        {"ISSQNtot/n:vCOFINS", servico + QStringLiteral("/n:imposto/n:COFINS/*/n:vCOFINS")},
    };
    for (const CasoIdaEVolta &caso : casosIdaEVolta) {
        SCOPED_TRACE(caso.arquivo);
        const SomasXml somas(lerFixture(QString::fromLatin1(caso.arquivo)));
        ASSERT_TRUE(somas.valido());
        const QString total = QStringLiteral("//n:total/n:");
        for (const Regra &r : regras) {
            SCOPED_TRACE(r.total);
            EXPECT_EQ(somas.centavos(total + QLatin1String(r.total)), somas.centavos(r.itens));
        }
        const QString t = total + QStringLiteral("ICMSTot/n:");
        auto v = [&](const char *tag) { return somas.centavos(t + QLatin1String(tag)); };
        const long long deducao = somas.centavos(icms + QStringLiteral("vICMSDeson[../n:indDeduzDeson='1']"));
        EXPECT_EQ(v("vNF"), v("vProd") - v("vDesc") - deducao + v("vST") + v("vFCPST") + v("vFrete") + v("vSeg") +
                                v("vOutro") + v("vII") + v("vIPI") + v("vIPIDevol") +
                                somas.centavos(total + QStringLiteral("ISSQNtot/n:vServ")));
    }
}

// The schema's per-unit rate of the selective tax survives a read and a
// write; the layout's own field for it is not what the schema knows.
TEST(NFeRoundTrip, TheSelectiveTaxPerUnitRateIsReadAndWrittenBack)
{
    fixarFusoHorario();
    QString original = lerFixture(QStringLiteral("reforma-ibs-cbs.xml"));
    const QString pIS = QStringLiteral("<pIS>1.00</pIS>");
    ASSERT_EQ(original.count(pIS), 1);
    original.replace(pIS, pIS + QStringLiteral("<pISEspec>2.50</pISEspec>"));
    ASSERT_EQ(errosDeSchema(original), QStringList());

    TNFe n;
    TNFeXmlReader leitor(&n);
    leitor.Arquivo = original;
    ASSERT_TRUE(leitor.LerXml());
    EXPECT_EQ(n.det.GetItem(0)->imposto.IS.pISEspec, 2.5);

    TNFeXmlWriter w(&n);
    paraSchema(w);
    ASSERT_TRUE(w.GerarXml());
    const QString reescrito = w.Document()->GetXml();
    EXPECT_TRUE(reescrito.contains(QStringLiteral("<pIS>1.00</pIS><pISEspec>2.5000</pISEspec><uTrib>")));
    EXPECT_EQ(w.ListaDeAlertas, QStringList());
    EXPECT_EQ(errosDeSchema(reescrito), QStringList());
}

// A fixture added to the folder without a place above would escape the
// round trip.
TEST(NFeRoundTrip, EveryInvoiceInTheFixtureFolderIsInTheRoundTrip)
{
    QStringList listadas;
    for (const CasoIdaEVolta &caso : casosIdaEVolta)
        listadas.append(QString::fromLatin1(caso.arquivo));
    const QDir pasta(caminhoGolden(QString()));
    for (const QString &arquivo : pasta.entryList({QStringLiteral("*.xml")}, QDir::Files))
        EXPECT_TRUE(listadas.contains(arquivo)) << arquivo.toStdString();
}

} // namespace
