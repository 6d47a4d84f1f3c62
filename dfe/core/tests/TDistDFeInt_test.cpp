/*
 * Tests the query that asks for distributed tax documents and the reader of its reply. The first
 * two tests build a TDistDFeInt through novaConsulta and compare GerarXML output: they check which
 * of NSU, key or last NSU picks the query element, and how the document number becomes a CPF or a
 * CNPJ. The reply tests use resposta to build a retDistDFeInt whose docZip entries are compressed
 * with compactar and Base64-encoded, then pass it to TRetDistDFeInt::LerXml. The RetDistTest
 * fixture shares a temporary directory and a DFeNFe whose file settings shape each NomeArq, and
 * SetUpTestSuite registers the event-code table before any of its tests reads events.
 */
#include "dfe/core/TDistDFeInt.h"

#include "ApoioDFeTeste.h"
#include "dfe/core/TConfiguracoes.h"
#include "dfe/core/TProcDFe.h"
#include "dfe/core/TRURoDFe.h"
#include "platform/util/Codificacao.h"
#include "tests/support/QtPrinters.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Namespace attribute text given as the constructor's second argument; the expected XML shows it
// copied into the root tag exactly as written.
const QString nsNFe = QStringLiteral("xmlns=\"http://www.portalfiscal.inf.br/nfe\"");

TDistDFeInt novaConsulta()
{
    // Arguments as these tests use them: the version, the namespace attribute, an empty wrapper so
    // the XML starts at distDFeInt, the element and field names for a key query, and true, which
    // the second test shows is what lets cUFAutor be written.
    TDistDFeInt d(QStringLiteral("1.01"), nsNFe, QString(), QStringLiteral("consChNFe"), QStringLiteral("chNFe"), true);
    // Production makes tpAmb come out as 1 in the expected XML.
    d.tpAmb = taProducao;
    return d;
}

TEST(TDistDFeInt, QueryPartsAndNumbersOfFifteenDigits)
{
    const QString inicio = QStringLiteral("<distDFeInt xmlns=\"http://www.portalfiscal.inf.br/nfe\" versao=\"1.01\">"
                                          "<tpAmb>1</tpAmb><cUFAutor>35</cUFAutor><CNPJ>11222333000181</CNPJ>");
    TDistDFeInt d = novaConsulta();
    d.cUFAutor = 35;
    // Only the digits 11222333000181 reach the expected CNPJ element, so the punctuation is
    // dropped.
    d.CNPJCPF = QStringLiteral("11.222.333/0001-81");
    // With neither NSU nor key set, the query falls back to distNSU, and an empty ultNSU is
    // written as fifteen zeros.
    EXPECT_EQ(d.GerarXML(), inicio + QStringLiteral("<distNSU><ultNSU>000000000000000</ultNSU></distNSU></distDFeInt>"));
    d.ultNSU = QStringLiteral("1234");
    // "1234" is padded on the left to 15 digits: eleven zeros followed by 1234.
    EXPECT_EQ(d.GerarXML(), inicio + QStringLiteral("<distNSU><ultNSU>000000000001234</ultNSU></distNSU></distDFeInt>"));
    d.chDFe = QStringLiteral("35240311222333000181550010000000011234567890");
    // A key replaces distNSU, using the element and field names given to the constructor.
    EXPECT_EQ(d.GerarXML(), inicio + QStringLiteral("<consChNFe><chNFe>35240311222333000181550010000000011234567890</chNFe>"
                                                    "</consChNFe></distDFeInt>"));
    d.NSU = QStringLiteral("000000000000077");
    EXPECT_EQ(d.GerarXML(), inicio + QStringLiteral("<consNSU><NSU>000000000000077</NSU></consNSU></distDFeInt>"))
        << "a NSU wins over a key";
    d.NSU = QStringLiteral("7A");
    EXPECT_EQ(d.GerarXML(), inicio + QStringLiteral("<consNSU><NSU>000000000000000</NSU></consNSU></distDFeInt>"))
        << "a NSU that is not a whole number counts as zero";
}

TEST(TDistDFeInt, DocumentBecomesCPFOrCNPJByItsLength)
{
    const struct
    {
        const char *entrada;
        const char *elemento;
    } casos[] = {
        {"123.456.789-09", "<CPF>12345678909</CPF>"},
        {"11.222.333/0001-81", "<CNPJ>11222333000181</CNPJ>"},
        {"1234567890123", "<CNPJ>01234567890123</CNPJ>"},
        {"1234567890", "<CPF>01234567890</CPF>"},
        {"123456789012345678", "<CNPJ>12345678901234</CNPJ>"},
        {"12.ABC.345/01DE-35", "<CNPJ>12ABC34501DE35</CNPJ>"},
        {"", "<CPF></CPF>"},
    };
    // The table shows the rule: with punctuation dropped, 10 or 11 characters give a CPF padded to
    // 11, while 13, 14 or 18 give a CNPJ padded or cut to 14 (18 keeps the first 14). Letters are
    // kept, and empty input gives an empty CPF element.
    for (const auto &c : casos) {
        TDistDFeInt d = novaConsulta();
        d.CNPJCPF = QString::fromLatin1(c.entrada);
        EXPECT_TRUE(d.GerarXML().contains(QString::fromLatin1(c.elemento))) << c.entrada;
    }
    // The wrapper name nfeDadosMsg encloses the whole query, and the last argument false keeps
    // cUFAutor out even though it is set below.
    TDistDFeInt envolvida(QStringLiteral("1.01"), nsNFe, QStringLiteral("nfeDadosMsg"), QStringLiteral("consChNFe"),
                          QStringLiteral("chNFe"), false);
    envolvida.cUFAutor = 35;
    const QString xml = envolvida.GerarXML();
    EXPECT_TRUE(xml.startsWith(QStringLiteral("<nfeDadosMsg><distDFeInt ")));
    EXPECT_TRUE(xml.endsWith(QStringLiteral("</distDFeInt></nfeDadosMsg>")));
    EXPECT_FALSE(xml.contains(QStringLiteral("cUFAutor"))) << "without its switch";
}

// ---------------------------------------------------------------- reply

using kv::test::compactar;

// Maps the three event codes found in these replies to TdfTpEvento values, pairing the two lists
// by position; it is registered for "NFE" so the reader can resolve tpEvento.
TdfTpEvento eventoNFeDeTeste(bool &ok, const QString &s)
{
    return StrToEnumerado<TdfTpEvento>(ok, s, {"110110", "110111", "210210"},
                                       {teCCe, teCancelamento, teManifDestCiencia});
}

QString chave(int i)
{
    // A 44-character key: a fixed 29-character prefix plus i padded to 15 digits, so chave(7) ends
    // in 000000000000007.
    return QStringLiteral("35240311222333000181550010000%1").arg(i, 15, 10, QLatin1Char('0'));
}

// One entry of a reply: the schema file name sent in the docZip schema attribute, and the XML
// before compression.
struct Documento
{
    QString schema;
    QString xml;
};

// The four kinds of document a taxpayer receives, by turns.
Documento documento(int i)
{
    const QString ch = chave(i);
    // i % 4 chooses the kind: 0 a note summary, 1 a cancellation event summary, 2 a full processed
    // note, 3 a full processed event.
    switch (i % 4) {
    case 0:
        return {QStringLiteral("resNFe_v1.01.xsd"),
                QStringLiteral("<resNFe xmlns=\"http://www.portalfiscal.inf.br/nfe\" versao=\"1.01\"><chNFe>%1</chNFe>"
                               "<CNPJ>11222333000181</CNPJ><xNome>FORNECEDOR %2</xNome><IE>110042490114</IE>"
                               "<dhEmi>2024-03-10T08:00:00-03:00</dhEmi><tpNF>1</tpNF><vNF>1234.56</vNF>"
                               "<digVal>dv=</digVal><dhRecbto>2024-03-10T08:01:00-03:00</dhRecbto>"
                               "<nProt>135240000000001</nProt><cSitNFe>3</cSitNFe></resNFe>")
                    .arg(ch)
                    .arg(i)};
    case 1:
        return {QStringLiteral("resEvento_v1.01.xsd"),
                QStringLiteral("<resEvento xmlns=\"http://www.portalfiscal.inf.br/nfe\" versao=\"1.01\">"
                               "<cOrgao>35</cOrgao><CNPJ>11222333000181</CNPJ><chNFe>%1</chNFe>"
                               "<dhEvento>2024-04-02T09:00:00-03:00</dhEvento><tpEvento>110111</tpEvento>"
                               "<nSeqEvento>1</nSeqEvento><xEvento>Cancelamento</xEvento>"
                               "<dhRecbto>2024-04-02T09:00:05-03:00</dhRecbto><nProt>135240000000002</nProt></resEvento>")
                    .arg(ch)};
    // cStat is 101 when i % 8 == 2 (i = 2, 10, 18 and so on) and 135 for the other processed notes
    // (i = 6, 14 and so on); the first reply test checks cSitDFe against this split.
    case 2:
        return {QStringLiteral("procNFe_v4.00.xsd"),
                QStringLiteral("<nfeProc xmlns=\"http://www.portalfiscal.inf.br/nfe\" versao=\"4.00\"><NFe>"
                               "<infNFe Id=\"NFe%1\" versao=\"4.00\"><ide><tpNF>0</tpNF>"
                               "<dhEmi>2024-02-20T14:00:00-03:00</dhEmi></ide><emit><CNPJ>99888777000166</CNPJ>"
                               "<xNome>EMITENTE</xNome><IE>ISENTO</IE></emit><total><ICMSTot><vNF>10.00</vNF></ICMSTot>"
                               "</total></infNFe></NFe><protNFe versao=\"4.00\"><infProt><digVal>x=</digVal>"
                               "<dhRecbto>2024-02-20T14:00:09-03:00</dhRecbto><nProt>135240000000003</nProt>"
                               "<cStat>%2</cStat></infProt></protNFe></nfeProc>")
                    .arg(ch)
                    .arg(i % 8 == 2 ? 101 : 135)};
    // The final two-string arg fills %2 with the protocol number and %3 with "01", which follows
    // the key inside the event Id.
    default:
        return {QStringLiteral("procEventoNFe_v1.00.xsd"),
                QStringLiteral("<procEventoNFe xmlns=\"http://www.portalfiscal.inf.br/nfe\" versao=\"1.00\">"
                               "<evento versao=\"1.00\"><infEvento Id=\"ID210210%1%3\"><cOrgao>91</cOrgao>"
                               "<tpAmb>1</tpAmb><CNPJ>11222333000181</CNPJ><chNFe>%1</chNFe>"
                               "<dhEvento>2024-05-06T07:00:00-03:00</dhEvento><tpEvento>210210</tpEvento>"
                               "<nSeqEvento>1</nSeqEvento><verEvento>1.00</verEvento><detEvento versao=\"1.00\">"
                               "<descEvento>Ciencia da Operacao</descEvento></detEvento></infEvento></evento>"
                               "<retEvento versao=\"1.00\"><infEvento><tpAmb>1</tpAmb><cOrgao>91</cOrgao>"
                               "<cStat>135</cStat><xMotivo>Evento registrado</xMotivo><chNFe>%1</chNFe>"
                               "<tpEvento>210210</tpEvento><nSeqEvento>1</nSeqEvento>"
                               "<dhRegEvento>2024-05-06T07:00:03-03:00</dhRegEvento><nProt>%2</nProt></infEvento>"
                               "</retEvento></procEventoNFe>")
                    .arg(ch)
                    .arg(QStringLiteral("891240000000004"), QStringLiteral("01"))};
    }
}

// The header is fixed: cStat 138, ultNSU 50 and maxNSU 90. Each document gets the next NSU
// counting from primeiroNSU, written as 15 digits; the flag given to compactar changes with the
// parity of that NSU, so both settings pass through the reader.
QString resposta(const QList<Documento> &docs, int primeiroNSU)
{
    QString xml = QStringLiteral("<retDistDFeInt xmlns=\"http://www.portalfiscal.inf.br/nfe\" versao=\"1.01\">"
                                 "<tpAmb>1</tpAmb><verAplic>1.5.11</verAplic><cStat>138</cStat>"
                                 "<xMotivo>Documento(s) localizado(s)</xMotivo><dhResp>2024-06-01T12:00:00-03:00</dhResp>"
                                 "<ultNSU>000000000000050</ultNSU><maxNSU>000000000000090</maxNSU><loteDistDFeInt>");
    int nsu = primeiroNSU;
    for (const Documento &d : docs) {
        const QByteArray zip = compactar(d.xml.toUtf8(), nsu % 2 == 0);
        xml += QStringLiteral("<docZip NSU=\"%1\" schema=\"%2\">%3</docZip>")
                   .arg(nsu++, 15, 10, QLatin1Char('0'))
                   .arg(d.schema, kv::base64Codificar(zip));
    }
    return xml + QStringLiteral("</loteDistDFeInt></retDistDFeInt>");
}

// Supplies the model name "NFe"; this is the only member it overrides.
class DFeNFe : public TRURoDFe
{
public:
    using TRURoDFe::TRURoDFe;
    QString GetNomeModeloDFe() override { return QStringLiteral("NFe"); }
};

class RetDistTest : public ::testing::Test
{
protected:
    // Root for every path the reader builds; it is removed when the fixture is destroyed.
    QTemporaryDir dir;
    DFeNFe dfe;
    // Declared after dfe, so dfe is already constructed when its address is passed here.
    TRetDistDFeInt ret{&dfe, QStringLiteral("NFe")};

    static void SetUpTestSuite() { RegisterStrToTpEventoDFe(eventoNFeDeTeste, QStringLiteral("NFE")); }
    // The expected names in the first test follow from these settings: a folder per CNPJ, a yyyyMM
    // folder, then a kind folder such as Down or Evento/<event>.
    void SetUp() override
    {
        TArquivosConf *a = dfe.Configuracoes()->Arquivos();
        a->SetPathSalvar(dir.filePath(QStringLiteral("Docs")));
        a->SepararPorCNPJ = true;
        a->SetSepararPorMes(true);
        a->AdicionarLiteral = true;
    }
    // The trailing slash lets the tests append the relative part of a name directly.
    QString docs() const { return dir.filePath(QStringLiteral("Docs/")); }
};

TEST_F(RetDistTest, FiftyDocumentsAreUnpackedIntoTheirFiles)
{
    QList<Documento> lote;
    for (int i = 0; i < 50; ++i)
        lote.append(documento(i));
    // The first NSU is 1, so item i carries NSU i + 1.
    ret.XmlResposta = resposta(lote, 1);
    ASSERT_TRUE(ret.LerXml());
    EXPECT_EQ(ret.cStat, 138);
    EXPECT_EQ(ret.tpAmb, taProducao);
    EXPECT_EQ(ret.ultNSU, QStringLiteral("000000000000050"));
    EXPECT_EQ(ret.maxNSU, QStringLiteral("000000000000090"));
    EXPECT_EQ(ret.dhResp, QDateTime(QDate(2024, 6, 1), QTime(12, 0)));
    ASSERT_EQ(ret.docZip.Count(), 50);

    const QString declaracao = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>");
    for (int i = 0; i < 50; ++i) {
        const TdocZipCollectionItem *item = ret.docZip.GetItem(i);
        const QString ch = chave(i);
        EXPECT_EQ(item->NSU, QStringLiteral("%1").arg(i + 1, 15, 10, QLatin1Char('0')));
        EXPECT_TRUE(item->XML.startsWith(declaracao)) << i;
        QString esperado;
        switch (i % 4) {
        case 0:
            EXPECT_EQ(item->schema, schresNFe);
            EXPECT_EQ(item->resDFe.chDFe, ch);
            EXPECT_EQ(item->resDFe.xNome, QStringLiteral("FORNECEDOR %1").arg(i));
            // The 1234.56 in the XML equals the raw value 12345600, so the raw form carries four
            // decimal places.
            EXPECT_EQ(item->resDFe.vNF, kv::DecimalFixo::deBruto(12345600));
            // tpNF 1 in the summary becomes tnfSaida.
            EXPECT_EQ(item->resDFe.tpNF, tnfSaida);
            EXPECT_EQ(item->resDFe.cSitDFe, sit3);
            // Summary path: the issuer CNPJ taken from the summary, the month of dhEmi (202403),
            // Down, then the key and -resNFe.xml.
            esperado = docs() + QStringLiteral("11222333000181/202403/Down/") + ch + QStringLiteral("-resNFe.xml");
            break;
        case 1:
            EXPECT_EQ(item->schema, schresEvento);
            EXPECT_EQ(item->resEvento.tpEvento, teCancelamento);
            EXPECT_EQ(item->resEvento.nSeqEvento, 1);
            // Event path: the CNPJ, the month of dhEvento (202404), the event folder, then the
            // event code, key and sequence 01 joined into one name.
            esperado = docs() + QStringLiteral("11222333000181/202404/Evento/Cancelamento/110111") + ch +
                       QStringLiteral("01-resEventoNFe.xml");
            break;
        case 2:
            EXPECT_EQ(item->schema, schprocNFe);
            EXPECT_EQ(item->resDFe.chDFe, ch);
            EXPECT_EQ(item->resDFe.CNPJCPF, QStringLiteral("99888777000166"));
            EXPECT_EQ(item->resDFe.vNF, kv::DecimalFixo(10));
            EXPECT_EQ(item->resDFe.nProt, QStringLiteral("135240000000003"));
            // A cancelled document is marked; a protocol of another status leaves the situation.
            EXPECT_EQ(item->resDFe.cSitDFe, i % 8 == 2 ? sit3 : sit1) << i;
            // A full note is filed under the emitter CNPJ 99888777000166 and its dhEmi month
            // 202402, not under the CNPJ of the summaries.
            esperado = docs() + QStringLiteral("99888777000166/202402/Down/") + ch + QStringLiteral("-nfe.xml");
            break;
        default:
            EXPECT_EQ(item->schema, schprocEventoNFe);
            EXPECT_EQ(item->procEvento.tpEvento, teManifDestCiencia);
            EXPECT_EQ(item->procEvento.detEvento.descEvento, QStringLiteral("Ciencia da Operacao"));
            EXPECT_EQ(item->procEvento.RetinfEvento.cStat, 135);
            EXPECT_EQ(item->procEvento.RetinfEvento.nProt, QStringLiteral("891240000000004"));
            esperado = docs() + QStringLiteral("11222333000181/202405/Evento/ManifDestCiencia/210210") + ch +
                       QStringLiteral("01-procEventoNFe.xml");
            break;
        }
        EXPECT_EQ(item->NomeArq, esperado) << i;

        // What the caller does: store the document under its name.
        QFile f(item->NomeArq);
        // No folder is made here, so this open succeeds only if the folders in NomeArq already
        // exist at this point.
        ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << item->NomeArq.toStdString();
        f.write(item->XML.toUtf8());
    }
    int arquivos = 0;
    QDirIterator it(docs(), QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        ++arquivos;
    }
    // Fifty files from fifty items means no two names collided.
    EXPECT_EQ(arquivos, 50) << "every document has a name of its own";
    QFile primeiro(ret.docZip.GetItem(0)->NomeArq);
    ASSERT_TRUE(primeiro.open(QIODevice::ReadOnly));
    // The stored text is the declaration followed by the document exactly as it was before
    // compression.
    EXPECT_EQ(QString::fromUtf8(primeiro.readAll()), QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>") +
                                                         documento(0).xml);
}

TEST_F(RetDistTest, SummaryOfAnotherKindHasNoFolderNorName)
{
    // A CTe summary read through the NFe-configured reader: its schema is recognised but it gets
    // no name and no XML.
    ret.XmlResposta = resposta({{QStringLiteral("resCTe_v1.00.xsd"), QStringLiteral("<resCTe><chCTe>1</chCTe></resCTe>")}}, 1);
    ASSERT_TRUE(ret.LerXml());
    ASSERT_EQ(ret.docZip.Count(), 1);
    EXPECT_EQ(ret.docZip.GetItem(0)->schema, schresCTe);
    EXPECT_EQ(ret.docZip.GetItem(0)->NomeArq, QStringLiteral("/"));
    EXPECT_TRUE(ret.docZip.GetItem(0)->XML.isEmpty());
}

TEST_F(RetDistTest, FailuresEndTheReadKeepingWhatCameBefore)
{
    // A reply holding one good document with NSU 1; each case below adds a bad docZip with NSU 2
    // before the closing tags.
    const QString bom = resposta({documento(0)}, 1);
    const QString fim = QStringLiteral("</loteDistDFeInt></retDistDFeInt>");
    // A good document follows the bad one: the reply's last NSU lies past
    // both, so it must not be handed on as the place to go on from.
    const QString depois = QStringLiteral("<docZip NSU=\"3\" schema=\"resNFe_v1.01.xsd\">") +
                           kv::base64Codificar(compactar(documento(4).xml.toUtf8(), true)) +
                           QStringLiteral("</docZip>");
    // Each case pairs the bad docZip with the detail expected after the fixed prefix of MsgErro.
    const struct
    {
        const char *caso;
        QString docZip;
        QString falha;
    } casos[] = {
        {"schema unknown", QStringLiteral("<docZip NSU=\"2\" schema=\"resXYZ_v1.00.xsd\">AAAA</docZip>"),
         QStringLiteral("\"schresXYZ\" não é um valor TSchemaDFe válido.")},
        {"not Base64", QStringLiteral("<docZip NSU=\"2\" schema=\"resNFe_v1.01.xsd\">@@@@</docZip>"),
         QStringLiteral("docZip NSU 2 não é Base64")},
        {"not compressed",
         QStringLiteral("<docZip NSU=\"2\" schema=\"resNFe_v1.01.xsd\">") + kv::base64Codificar("<resNFe/>") +
             QStringLiteral("</docZip>"),
         QStringLiteral("Dados compactados inválidos")},
        {"cut short",
         QStringLiteral("<docZip NSU=\"2\" schema=\"resNFe_v1.01.xsd\">") +
             kv::base64Codificar(compactar(documento(0).xml.toUtf8(), true).left(30)) + QStringLiteral("</docZip>"),
         QStringLiteral("Dados compactados incompletos")},
    };
    for (const auto &c : casos) {
        TRetDistDFeInt r(&dfe, QStringLiteral("NFe"));
        // The bad entry and the good one after it go just before the closing tags, so the order is
        // good, bad, good.
        r.XmlResposta = QString(bom).replace(fim, c.docZip + depois + fim);
        EXPECT_FALSE(r.LerXml()) << c.caso;
        // The document read before the failure is kept in docZip.
        ASSERT_GE(r.docZip.Count(), 1) << c.caso;
        EXPECT_EQ(r.docZip.GetItem(0)->resDFe.chDFe, chave(0)) << c.caso;
        EXPECT_EQ(r.MsgErro, QStringLiteral("Resposta do serviço de distribuição inválida: ") + c.falha) << c.caso;
        // Both NSU fields are left empty on failure, so no place to continue from is given.
        EXPECT_EQ(r.ultNSU, QString()) << c.caso;
        EXPECT_EQ(r.maxNSU, QString()) << c.caso;
        // A reader used again starts clean.
        r.XmlResposta = bom;
        EXPECT_TRUE(r.LerXml()) << c.caso;
        EXPECT_EQ(r.MsgErro, QString()) << c.caso;
        EXPECT_EQ(r.ultNSU, QStringLiteral("000000000000050")) << c.caso;
    }
    // A reader that was never given a reply fails with the prefix alone and no detail.
    TRetDistDFeInt vazia(&dfe, QStringLiteral("NFe"));
    EXPECT_FALSE(vazia.LerXml());
    EXPECT_EQ(vazia.MsgErro, QStringLiteral("Resposta do serviço de distribuição inválida"));
}

// A fresh processed document returns the element names it was given and has an empty protocol and
// a status of zero.
TEST(TProcDFe, KeepsItsElementNamesAndStartsEmpty)
{
    TProcDFe p(QStringLiteral("4.00"), nsNFe, QStringLiteral("nfeProc"), QStringLiteral("NFe"));
    EXPECT_EQ(p.ElementoProcessado(), QStringLiteral("nfeProc"));
    EXPECT_EQ(p.ElementoDocumento(), QStringLiteral("NFe"));
    EXPECT_TRUE(p.nProt.isEmpty());
    EXPECT_EQ(p.cStat, 0);
}

} // namespace
