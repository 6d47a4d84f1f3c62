// The reader over documents an authority would accept: one schema-valid
// document of layout 4.00 per kind and modal, each read whole (every value
// of the XML is found in the model), bare and wrapped by the processed
// document builder with its protocol, and read twice into one document.

#include "dfe/cte/TCTeXmlReader.h"

#include "ApoioLeituraCTe.h"
#include "dfe/core/tests/SchemaTeste.h"
#include "dfe/cte/TProcCTe.h"
#include "tests/support/QtPrinters.h"

#include <QRegularExpression>
#include <QTimeZone>

#include <gtest/gtest.h>

using namespace cteleitura;

namespace {

// Schema package handed to kv::test::pastaSchemas; both the document schemas and the modal schemas
// are looked up in the folder it yields.
const QString pacoteRTC = QStringLiteral("cte/PL_CTe_400_RTC");

// The document's schema by its root element.
QString schemaDoDocumento(const QString &xml)
{
    // Each root is matched with its trailing space, so "<CTe " cannot match inside "<CTeOS " or
    // "<CTeSimp ". A root written without attributes, such as "<CTe>", matches none of them.
    static const std::pair<const char *, const char *> raizes[] = {
        {"<CTeOS ", "cteOS_v4.00.xsd"}, {"<GTVe ", "GTVe_v4.00.xsd"}, {"<CTeSimp ", "cteSimp_v4.00.xsd"},
        {"<CTe ", "cte_v4.00.xsd"}};
    // contains searches the whole text, so the first listed root found anywhere decides, not the
    // root that comes first in the text.
    for (const auto &[raiz, xsd] : raizes) {
        if (xml.contains(QLatin1StringView(raiz)))
            return QLatin1StringView(xsd);
    }
    // When no known root is found, the caller gets an empty schema name, and its path then ends at
    // the schemas folder.
    return QString();
}

// The modal group inside infModal as a document of its own, for the modal
// schema the document schema leaves unchecked; empty when there is none.
std::pair<QString, QString> modalDoDocumento(const QString &xml)
{
    // The greedy (.*) with DotMatchesEverythingOption spans newlines up to the last "</infModal>".
    // For "<infModal versaoModal=\"4.00\"><rodo><RNTRC>1</RNTRC></rodo></infModal>" it captures
    // "rodo" and "<RNTRC>1</RNTRC></rodo>". The group's opening tag must carry no prefix and no
    // attributes, or nothing matches.
    static const QRegularExpression re(QStringLiteral("<infModal[^>]*>\\s*<(\\w+)>(.*)</infModal>"),
                                       QRegularExpression::DotMatchesEverythingOption);
    // Keyed by the group name that was captured. at() throws std::out_of_range for a group that is
    // not listed here.
    static const std::map<QString, QString> schemas = {
        {QStringLiteral("rodo"), QStringLiteral("cteModalRodoviario_v4.00.xsd")},
        {QStringLiteral("rodoOS"), QStringLiteral("cteModalRodoviarioOS_v4.00.xsd")},
        {QStringLiteral("aereo"), QStringLiteral("cteModalAereo_v4.00.xsd")},
        {QStringLiteral("aquav"), QStringLiteral("cteModalAquaviario_v4.00.xsd")},
        {QStringLiteral("ferrov"), QStringLiteral("cteModalFerroviario_v4.00.xsd")},
        {QStringLiteral("duto"), QStringLiteral("cteModalDutoviario_v4.00.xsd")},
        {QStringLiteral("multimodal"), QStringLiteral("cteMultiModal_v4.00.xsd")}};
    const QRegularExpressionMatch m = re.match(xml);
    // A document without infModal gives a pair of empty strings, which the caller takes as nothing
    // to check.
    if (!m.hasMatch())
        return {};
    // The match consumed the group's own opening tag, so it is rebuilt with the CT-e namespace as
    // default. The second capture already ends with the group's closing tag.
    const QString modal = QStringLiteral("<%1 xmlns=\"http://www.portalfiscal.inf.br/cte\">").arg(m.captured(1)) +
                          m.captured(2);
    return {modal, schemas.at(m.captured(1))};
}

class CTeXmlReaderFixtures : public testing::TestWithParam<QString>
{
};

TEST_P(CTeXmlReaderFixtures, TheDocumentPassesItsSchemaAndItsModalSchema)
{
    const QString xml = lerFixture(GetParam());
    ASSERT_FALSE(xml.isEmpty());
    // The trailing slash lets the bare schema file names be appended directly.
    const QString pasta = kv::test::pastaSchemas(pacoteRTC) + QLatin1Char('/');
    // Comparing against an empty QStringList prints every schema error when the test fails.
    EXPECT_EQ(kv::test::errosDeSchema(xml, pasta + schemaDoDocumento(xml)), QStringList());
    // The structured binding gives the modal text and its schema name.
    const auto [modal, xsd] = modalDoDocumento(xml);
    if (!modal.isEmpty()) {
        EXPECT_EQ(kv::test::errosDeSchema(modal, pasta + xsd), QStringList());
    }
}

TEST_P(CTeXmlReaderFixtures, EveryValueOfTheDocumentReachesTheModel)
{
    const QString xml = lerFixture(GetParam());
    const auto c = lerCTe(xml);
    EXPECT_EQ(valoresPerdidos(xml, *c), QStringList());
    // The oracle must see the document at all.
    EXPECT_GT(folhasDoXml(xml).size(), 60u);
}

TEST_P(CTeXmlReaderFixtures, TheProcessedDocumentReadsBackWithItsProtocolAndTheWholeDocument)
{
    const QString xml = lerFixture(GetParam());
    // ArquivoCTe gets the fixture's path, not its text. The builder wraps that document with the
    // protocol fields set below.
    TProcCTe proc;
    proc.ArquivoCTe = caminhoFixture(GetParam());
    proc.versao = QStringLiteral("4.00");
    proc.tpAmb = taHomologacao;
    proc.verAplic = QStringLiteral("SP-CTe-20240301");
    // A fixed offset of −3 h (−10800 s). The checks below compare date() and time() with this wall
    // clock, so the value read back must keep the same local reading.
    proc.dhRecbto = QDateTime(QDate(2024, 3, 15), QTime(10, 21, 5), Qt::OffsetFromUTC, -3 * 3600);
    proc.nProt = QStringLiteral("135240000012345");
    proc.digVal = QStringLiteral("q83vEjRWeJq83vEjRWeJq83vEjQ=");
    proc.cStat = 100;
    proc.xMotivo = QStringLiteral("Autorizado o uso do CT-e");
    proc.Id = QStringLiteral("CTe135240000012345");
    proc.cMsg = 307;
    // The "&" has to be escaped by the builder and unescaped by the reader for the comparison
    // below to hold.
    proc.xMsg = QStringLiteral("Mensagem da SEFAZ & aviso");
    // On failure, the builder's alerts are joined one per line into the failure message.
    ASSERT_TRUE(proc.GerarXML()) << proc.Gerador.ListaDeAlertas.join(QLatin1Char('\n')).toStdString();
    const QString processado = proc.Gerador.ArquivoFormatoXML;

    const auto c = lerCTe(processado);
    const TProcCTe &p = c->protCTe;
    EXPECT_EQ(p.tpAmb, taHomologacao);
    EXPECT_EQ(p.verAplic, proc.verAplic);
    // chCTe is never set on proc, so the value read back must come from the document's Id minus
    // its first three characters. For example, "CTe3524…" gives "3524…".
    EXPECT_EQ(p.chCTe, c->infCte.Id.mid(3));
    EXPECT_EQ(p.dhRecbto.date(), QDate(2024, 3, 15));
    EXPECT_EQ(p.dhRecbto.time(), QTime(10, 21, 5));
    EXPECT_EQ(p.nProt, proc.nProt);
    EXPECT_EQ(p.digVal, proc.digVal);
    EXPECT_EQ(p.cStat, 100);
    EXPECT_EQ(p.xMotivo, proc.xMotivo);
    EXPECT_EQ(p.cMsg, 307);
    EXPECT_EQ(p.xMsg, proc.xMsg);
    EXPECT_EQ(p.Id, proc.Id);
    EXPECT_EQ(p.versao, QStringLiteral("4.00"));

    // The element that wraps the document inside the processed text, derived from the same root
    // detection. An unknown root falls back to "CTe".
    const QString elemento = schemaDoDocumento(xml).startsWith(QLatin1StringView("cteOS")) ? QStringLiteral("CTeOS")
                             : schemaDoDocumento(xml).startsWith(QLatin1StringView("GTVe")) ? QStringLiteral("GTVe")
                             : schemaDoDocumento(xml).startsWith(QLatin1StringView("cteSimp"))
                                 ? QStringLiteral("CTeSimp")
                                 : QStringLiteral("CTe");
    // The temporary QByteArray lives until the end of the full expression, so the const char*
    // stays valid for the call.
    EXPECT_EQ(valoresPerdidos(processado, *c, elemento.toLatin1().constData()), QStringList());
    // The same document read bare leaves an earlier protocol alone.
    lerEm(*c, xml);
    EXPECT_EQ(c->protCTe.nProt, proc.nProt);
}

INSTANTIATE_TEST_SUITE_P(Documentos, CTeXmlReaderFixtures, testing::ValuesIn(fixturesValidas()),
                         [](const testing::TestParamInfo<QString> &info) {
                             // Builds the gtest name: chop(4) drops ".xml", and hyphens become
                             // underscores because parameter names allow only letters, digits and
                             // underscores. For example, "cte-normal-rodoviario.xml" becomes
                             // "cte_normal_rodoviario".
                             QString nome = info.param;
                             nome.chop(4);
                             return nome.replace(QLatin1Char('-'), QLatin1Char('_')).toStdString();
                         });

TEST(CTeXmlReaderReleitura, ReadingTheSameDocumentTwiceKeepsEachListOnceAndAppendsOnlyThePayments)
{
    const QString xml = lerFixture(QStringLiteral("cte-normal-rodoviario.xml"));
    // One document reads the same text twice. Each list count below is therefore the count after
    // the second reading.
    TCTe c;
    lerEm(c, xml);
    lerEm(c, xml);
    const TInfCTeNorm &n = c.infCTeNorm;
    // n.infDoc.infNFe[0] is dereferenced here, so the reading must have produced at least one
    // infNFe.
    const std::pair<const char *, int> listas[] = {
        {"compl.ObsCont", c.compl_.ObsCont.Count()},
        {"compl.ObsFisco", c.compl_.ObsFisco.Count()},
        {"fluxo.pass", c.compl_.fluxo.pass.Count()},
        {"autXML", c.autXML.Count()},
        {"gCompraGov.refDFeAnt", c.ide.gCompraGov.refDFeAnt.Count()},
        {"vPrest.Comp", c.vPrest.Comp.Count()},
        {"infCarga.infQ", n.infCarga.infQ.Count()},
        {"infDoc.infNFe", n.infDoc.infNFe.Count()},
        {"infNFe[0].infUnidTransp", n.infDoc.infNFe[0]->infUnidTransp.Count()},
        {"docAnt.emiDocAnt", n.docAnt.emiDocAnt.Count()},
        {"rodo.occ", n.rodo.occ.Count()},
        {"veicNovos", n.veicNovos.Count()},
        {"cobr.dup", n.cobr.dup.Count()},
        {"infServVinc", n.infServVinc.infCTeMultimodal.Count()},
        {"pgtoVinc.pgto", c.pgtoVinc.pgto.Count()},
    };
    // Each count equals what one reading yields, except pgto. Its 4 is two payments from each
    // reading.
    const std::map<std::string, int> esperado = {
        {"compl.ObsCont", 2}, {"compl.ObsFisco", 1}, {"fluxo.pass", 2},  {"autXML", 2},
        {"gCompraGov.refDFeAnt", 2}, {"vPrest.Comp", 2}, {"infCarga.infQ", 2}, {"infDoc.infNFe", 2},
        {"infNFe[0].infUnidTransp", 1}, {"docAnt.emiDocAnt", 2}, {"rodo.occ", 2}, {"veicNovos", 1},
        {"cobr.dup", 2}, {"infServVinc", 2}, {"pgtoVinc.pgto", 4}};
    // esperado.at throws for a name missing from the map, so both tables must list the same names.
    for (const auto &[nome, tamanho] : listas)
        EXPECT_EQ(tamanho, esperado.at(nome)) << nome;
    // The second reading's payments follow the first's.
    EXPECT_EQ(c.pgtoVinc.pgto[2]->nPag, 1);
    // Index 3 is the second reading's second payment.
    EXPECT_EQ(c.pgtoVinc.pgto[3]->idTransacao, QStringLiteral("TX-0002"));

    // The CT-e OS's lists and the GTV-e's, the same way.
    TCTe os;
    lerEm(os, lerFixture(QStringLiteral("cteos-rodoviario.xml")));
    lerEm(os, lerFixture(QStringLiteral("cteos-rodoviario.xml")));
    // These counts are the same after two readings of the CT-e OS as after one.
    EXPECT_EQ(os.infCTeNorm.seg.Count(), 1);
    EXPECT_EQ(os.infCTeNorm.infDocRef.Count(), 2);
    EXPECT_EQ(os.ide.infPercurso.Count(), 2);
    TCTe valores;
    lerEm(valores, lerFixture(QStringLiteral("cteos-valores.xml")));
    lerEm(valores, lerFixture(QStringLiteral("cteos-valores.xml")));
    // The nested Comp list inside the first infGTVe is checked as well.
    EXPECT_EQ(valores.infCTeNorm.infGTVe.Count(), 2);
    EXPECT_EQ(valores.infCTeNorm.infGTVe[0]->Comp.Count(), 2);
}

} // namespace
