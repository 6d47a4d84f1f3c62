// The NF-e reader: roots and frame errors, the layout choices, the rules
// where it is more than the inverse of the writer, and its plain texts.

#include "dfe/nfe/TNFeXmlReader.h"

#include "ApoioNFeTeste.h"
#include "dfe/core/ERURoXmlException.h"
#include "dfe/nfe/TNFe.h"
#include "dfe/nfe/TNFeXmlWriter.h"
#include "tests/support/QtPrinters.h"

#include <gtest/gtest.h>

#include <memory>

using namespace nfeteste;

namespace {

// The invoice key shared by the helpers and the tests: documento writes "NFe" plus this key as the
// Id, and the protocol test expects chNFe and the signature URI to be built from the same value.
const QString chave = QStringLiteral("35240311222333000181550010000012341123456781");

// An NF-e whose infNFe holds `conteudo`; the reader needs nothing more.
QString documento(const QString &conteudo, const char *versao = "4.00")
{
    // The Id attribute comes before versao, and versao (by default "4.00") decides which fields
    // the reader takes, as the layout tests below show; for example, documento(x, "3.10") gives
    // versao="3.10" around the same content.
    return QStringLiteral("<NFe xmlns=\"http://www.portalfiscal.inf.br/nfe\"><infNFe Id=\"NFe") + chave +
           QStringLiteral("\" versao=\"") + QLatin1StringView(versao) + QStringLiteral("\">") + conteudo +
           QStringLiteral("</infNFe></NFe>");
}

QString det(const QString &conteudo, int nItem = 1)
{
    // For example, det("<prod/>", 5) gives <det nItem="5"><prod/></det>. The reader numbers items
    // by their order, so the attribute only needs to be present.
    return QStringLiteral("<det nItem=\"%1\">").arg(nItem) + conteudo + QStringLiteral("</det>");
}

std::unique_ptr<TNFe> ler(const QString &xml)
{
    // A fresh model on each call, so nothing is left over from an earlier read.
    auto n = std::make_unique<TNFe>();
    TNFeXmlReader leitor(n.get());
    leitor.Arquivo = xml;
    // EXPECT rather than ASSERT, because a gtest fatal assertion cannot return from a function
    // with a value; a read that returns false still hands back whatever it had filled in. An
    // exception thrown by LerXml leaves the calling test.
    EXPECT_TRUE(leitor.LerXml());
    return n;
}

// The message of the read's failure, or "sem erro".
QString erroAoLer(const QString &xml, TNFe *n = nullptr)
{
    TNFe local;
    // The caller's model is used when one is given, so a test can inspect what was filled before
    // the failure; otherwise a throwaway local is read into.
    TNFeXmlReader leitor(n ? n : &local);
    leitor.Arquivo = xml;
    try {
        // The boolean result is ignored: a read that returns false, and one that succeeds, both
        // give "sem erro". Only a kv::BaseException yields a message, and any other exception
        // leaves the test.
        leitor.LerXml();
    } catch (const kv::BaseException &e) {
        return e.message();
    }
    return QStringLiteral("sem erro");
}

QString lerFixture(const char *nome)
{
    QFile arquivo(caminhoGolden(QString::fromLatin1(nome)));
    // On a failed open, the fixture's name is recorded with the failure and readAll then returns
    // an empty text, so the test carries on with no input.
    EXPECT_TRUE(arquivo.open(QIODevice::ReadOnly)) << nome;
    return QString::fromUtf8(arquivo.readAll());
}

class NFeXmlReader : public ::testing::Test
{
protected:
    // fixarFusoHorario runs before every test in this fixture, and the date comparisons below rely
    // on it.
    void SetUp() override { fixarFusoHorario(); }
};

// ---------------------------------------------------------------- frame

TEST_F(NFeXmlReader, ProcessedRootsCarryTheProtocolAndTheInvoice)
{
    // The same fixture invoice goes inside each processed root, followed by its protocol.
    const QString nfe = lerFixture("venda-simples.xml");
    const QString protocolo =
        QStringLiteral("<protNFe versao=\"4.00\"><infProt Id=\"ID135240000000001\"><tpAmb>2</tpAmb>"
                       "<verAplic>SP_NFE_PL009_V4</verAplic><chNFe>") +
        chave +
        QStringLiteral("</chNFe><dhRecbto>2024-03-15T10:21:05-03:00</dhRecbto><nProt>135240000000001</nProt>"
                       "<digVal>abc=</digVal><cStat>100</cStat><xMotivo>Autorizado o uso da NF-e</xMotivo>"
                       "<cMsg>7</cMsg><xMsg>Aviso</xMsg></infProt></protNFe>");
    // Both root names share one set of expectations, so the reader handles them alike.
    for (const char *raiz : {"nfeProc", "procNFe"}) {
        SCOPED_TRACE(raiz);
        const QString r = QLatin1StringView(raiz);
        // The root holds the NFe first and then protNFe. The versao and namespace attributes on
        // the root are part of each case.
        const auto n = ler(QLatin1Char('<') + r + QStringLiteral(" versao=\"4.00\" xmlns=\"http://www.portalfiscal.inf.br/nfe\">") +
                           nfe + protocolo + QStringLiteral("</") + r + QLatin1Char('>'));
        const TProcNFe &p = n->procNFe;
        EXPECT_EQ(p.tpAmb, taHomologacao);
        EXPECT_EQ(p.verAplic, QStringLiteral("SP_NFE_PL009_V4"));
        EXPECT_EQ(p.chNFe, chave);
        // The -03:00 offset is dropped: the clock time is kept as written.
        EXPECT_EQ(p.dhRecbto, QDateTime(QDate(2024, 3, 15), QTime(10, 21, 5)));
        EXPECT_EQ(p.nProt, QStringLiteral("135240000000001"));
        EXPECT_EQ(p.digVal, QStringLiteral("abc="));
        EXPECT_EQ(p.cStat, 100);
        EXPECT_EQ(p.xMotivo, QStringLiteral("Autorizado o uso da NF-e"));
        EXPECT_EQ(p.cMsg, 7);
        EXPECT_EQ(p.xMsg, QStringLiteral("Aviso"));
        EXPECT_EQ(n->ide.nNF, 1234);
        EXPECT_EQ(n->det.Count(), 1);
        // The URI comes from the fixture's own signature and should hold "#NFe" followed by the
        // key.
        EXPECT_EQ(n->Signature.URI, QStringLiteral("#NFe") + chave);
    }
    // Without a protocol, the procNFe fields keep their empty values: an empty nProt and a cStat
    // of 0.
    const auto semProtocolo = ler(nfe);
    EXPECT_EQ(semProtocolo->procNFe.nProt, QString());
    EXPECT_EQ(semProtocolo->procNFe.cStat, 0);
}

TEST_F(NFeXmlReader, BadInputIsAnErrorWithItsMessage)
{
    // Shared message texts. An invalid code reads as this prefix, then the type name, a colon and
    // the bad value.
    const QString incorreto = QStringLiteral("Arquivo xml incorreto.");
    const QString invalido = QStringLiteral("Valor string inválido para ");
    // Each case pairs an input with its exact message. An empty text fails before parsing, and a
    // root that is neither NFe nor a processed root with an NFe is rejected as incorrect. A
    // missing Id or versao is named, and an out-of-range code names its type. A decimal beyond the
    // range of the fixed type names its node.
    struct Caso
    {
        const char *nome;
        QString xml;
        QString mensagem;
    } casos[] = {
        {"sem texto", QString(), QStringLiteral("Arquivo xml da Nfe não carregado.")},
        // A processed document without its invoice is no invoice.
        {"nfeProc sem NFe",
         QStringLiteral("<nfeProc><protNFe><infProt><nProt>1</nProt></infProt></protNFe></nfeProc>"), incorreto},
        {"lote enviNFe", QStringLiteral("<enviNFe>") + documento(QString()) + QStringLiteral("</enviNFe>"), incorreto},
        {"sem Id", QStringLiteral("<NFe><infNFe versao=\"4.00\"/></NFe>"), QStringLiteral("Não encontrei o atributo: Id")},
        {"sem versao", QStringLiteral("<NFe><infNFe Id=\"NFe1\"/></NFe>"),
         QStringLiteral("Não encontrei o atributo: versao")},
        {"indPag da ide", documento(QStringLiteral("<ide><indPag>5</indPag></ide>"), "3.10"),
         invalido + QStringLiteral("TdfIndicadorPagamento: 5")},
        {"indPag do detPag",
         documento(QStringLiteral("<pag><detPag><indPag>3</indPag><tPag>01</tPag></detPag></pag>")),
         invalido + QStringLiteral("TdfIndicadorPagamento: 3")},
        {"tpCredPresIBSZFM", documento(det(QStringLiteral("<prod><tpCredPresIBSZFM>7</tpCredPresIBSZFM></prod>"))),
         invalido + QStringLiteral("TTpCredPresIBSZFM: 7")},
        {"CST do IBS/CBS", documento(det(QStringLiteral("<imposto><IBSCBS><CST>99</CST></IBSCBS></imposto>"))),
         invalido + QStringLiteral("TCSTIBSCBS: 99")},
        {"gALCZFMCBS sem tipo",
         documento(det(QStringLiteral("<imposto><IBSCBS><CST>000</CST><gIBSCBS><gCBS><gALCZFMCBS>"
                                      "</gALCZFMCBS></gCBS></gIBSCBS></IBSCBS></imposto>"))),
         invalido + QStringLiteral("TtpALCZFMCBS: ")},
        {"tpGuia", documento(QStringLiteral("<agropecuario><guiaTransito><tpGuia>9</tpGuia></guiaTransito></agropecuario>")),
         invalido + QStringLiteral("TtpGuia: 9")},
        {"dia do forDia", documento(QStringLiteral("<cana><forDia dia=\"x\"><qtde>1</qtde></forDia></cana>")),
         QStringLiteral("'x' is not a valid integer value")},
        {"valor além do decimal", documento(QStringLiteral("<total><ICMSTot><vNF>1e300</vNF></ICMSTot></total>")),
         QStringLiteral("Node <vNF> com conteúdo inválido. 1e300")},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nome);
        // Each case reads into a fresh local model. A case that reads without an exception shows
        // up as "sem erro" against the expected message.
        EXPECT_EQ(erroAoLer(c.xml), c.mensagem);
    }

    // A reader with no destination model must throw; ADD_FAILURE is reached only if LerXml
    // returns.
    TNFeXmlReader semDestino(nullptr);
    semDestino.Arquivo = documento(QString());
    try {
        semDestino.LerXml();
        ADD_FAILURE() << "leu sem destino";
    } catch (const kv::BaseException &e) {
        EXPECT_EQ(e.message(), QStringLiteral("Destino não informado, informe a classe [TNFe] de destino."));
    }
}

TEST_F(NFeXmlReader, MalformedTextAndDatesThatAreNoDatesRaise)
{
    const QString completo = lerFixture("venda-simples.xml");
    TNFe n;
    TNFeXmlReader leitor(&n);
    // Half of the fixture is not well formed, and neither is plain text. Both raise the XML
    // exception, and the same reader is reused for each text assigned to Arquivo.
    leitor.Arquivo = completo.left(completo.size() / 2);
    EXPECT_THROW(leitor.LerXml(), ERURoXmlException);
    leitor.Arquivo = QStringLiteral("não é XML");
    EXPECT_THROW(leitor.LerXml(), ERURoXmlException);

    // Well-formed texts whose values fail conversion raise kv::EConvertError instead: a month of
    // 13 in dhEmi, and an adjustment group that has vIBS but no competApur.
    for (const char *xml : {"<ide><dhEmi>2024-13-45T10:00:00</dhEmi></ide>",
                            "<det><imposto><IBSCBS><gAjusteCompet><vIBS>1</vIBS></gAjusteCompet></IBSCBS></imposto></det>"}) {
        SCOPED_TRACE(xml);
        leitor.Arquivo = documento(QString::fromUtf8(xml));
        EXPECT_THROW(leitor.LerXml(), kv::EConvertError);
    }
}

TEST_F(NFeXmlReader, TheIdIsKeptBeforeAMissingVersionFails)
{
    TNFe n;
    // The model is passed in, so the Id read before the versao check can be seen after the
    // failure.
    EXPECT_EQ(erroAoLer(QStringLiteral("<NFe><infNFe Id=\"NFe") + chave + QStringLiteral("\"/></NFe>"), &n),
              QStringLiteral("Não encontrei o atributo: versao"));
    EXPECT_EQ(n.infNFe.Id, QStringLiteral("NFe") + chave);
}

TEST_F(NFeXmlReader, ReadingAgainIntoTheSameModelDoesNotMixTheLists)
{
    const QString xml = lerFixture("venda-simples.xml");
    TNFe n;
    TNFeXmlReader leitor(&n);
    leitor.Arquivo = xml;
    ASSERT_TRUE(leitor.LerXml());
    // The same reader reads the same text twice. Each count stays at the fixture's one entry, so
    // the lists are cleared before they are filled again, not appended to.
    ASSERT_TRUE(leitor.LerXml());
    EXPECT_EQ(n.det.Count(), 1);
    EXPECT_EQ(n.cobr.dup.Count(), 1);
    EXPECT_EQ(n.pag.Count(), 1);
}

// ---------------------------------------------------------------- identification

TEST_F(NFeXmlReader, ACodeOfZerosIsKeptAsZerosWhenWrittenAgain)
{
    // Two inputs: an explicit code of eight zeros, and no cNF element at all. Both must come out
    // the same.
    for (const char *cNF : {"<cNF>00000000</cNF>", ""}) {
        SCOPED_TRACE(cNF);
        QString xml = lerFixture("venda-simples.xml");
        xml.replace(QStringLiteral("<cNF>12345678</cNF>"), QString::fromLatin1(cNF));
        const auto n = ler(xml);
        // Both inputs read as -2, which the writer turns back into eight zeros.
        EXPECT_EQ(n->ide.cNF, -2);

        TNFeXmlWriter w(n.get());
        w.GerarXml();
        const QString escrito = w.Document()->GetXml();
        EXPECT_TRUE(escrito.contains(QStringLiteral("<cNF>00000000</cNF>")));
        // The eight characters from position 35 of the access key carry the zeros as well.
        EXPECT_EQ(w.ChaveAcesso.mid(35, 8), QStringLiteral("00000000"));

        // Building again (to validate, then to sign) keeps the same key.
        const QString chave = w.ChaveAcesso;
        // Calling GerarXml a second time on the same writer must give the same key and the same
        // text, so nothing in the key is drawn anew on each build.
        w.GerarXml();
        EXPECT_EQ(w.ChaveAcesso, chave);
        EXPECT_EQ(w.Document()->GetXml(), escrito);
    }
}

TEST_F(NFeXmlReader, EmissionMomentsAndCodesByLayout)
{
    // Both the older date fields (dEmi, dSaiEnt, hSaiEnt) and the newer ones (dhEmi, dhSaiEnt) are
    // present. The layout decides which ones are read, along with the codes that only newer
    // layouts carry.
    const QString ide = QStringLiteral(
        "<ide><dEmi>2010-05-01</dEmi><dSaiEnt>2010-05-02</dSaiEnt><hSaiEnt>08:30:00</hSaiEnt>"
        "<dhEmi>2024-03-15T10:20:30-03:00</dhEmi><dhSaiEnt>2024-03-15T11:00:00Z</dhSaiEnt><idDest>2</idDest>"
        "<finNFe>6</finNFe><tpNFDebito>07</tpNFDebito><indIntermed>1</indIntermed></ide>");

    const auto v400 = ler(documento(ide, "4.00"));
    // Under 4.00, dhEmi is read and its -03:00 offset is dropped, which gives 10:20:30.
    EXPECT_EQ(v400->ide.dhEmi, QDateTime(QDate(2024, 3, 15), QTime(10, 20, 30)));
    // A trailing Z is dropped like an offset: the clock time as written.
    EXPECT_EQ(v400->ide.dhSaiEnt, QDateTime(QDate(2024, 3, 15), QTime(11, 0, 0)));
    EXPECT_EQ(v400->ide.idDest, doInterestadual);
    EXPECT_EQ(v400->ide.tpNFDebito, tnd07);
    EXPECT_EQ(v400->ide.indIntermed, iitIntermediadorTerceiros);
    // indPag is absent from ide, so it stays at ipNenhum.
    EXPECT_EQ(v400->ide.indPag, ipNenhum);

    const auto v310 = ler(documento(ide, "3.10"));
    EXPECT_EQ(v310->ide.dhEmi, QDateTime(QDate(2024, 3, 15), QTime(10, 20, 30)));
    // Under 3.10, dhEmi is still read, but tpNFDebito and indIntermed are ignored even though they
    // are present.
    EXPECT_EQ(v310->ide.tpNFDebito, tndNenhum);
    EXPECT_EQ(v310->ide.indIntermed, iitNenhum);

    const auto v200 = ler(documento(ide, "2.00"));
    EXPECT_EQ(v200->infNFe.versao, 2.0);
    // Under 2.00, dEmi and dSaiEnt become dates at midnight and dhEmi is not used. hSaiEnt carries
    // the exit time, and idDest is not read, so it keeps doInterna.
    EXPECT_EQ(v200->ide.dhEmi, QDateTime(QDate(2010, 5, 1), QTime(0, 0)));
    EXPECT_EQ(v200->ide.dhSaiEnt, QDateTime(QDate(2010, 5, 2), QTime(0, 0)));
    EXPECT_EQ(v200->ide.hSaiEnt.time(), QTime(8, 30));
    EXPECT_EQ(v200->ide.idDest, doInterna);
}

TEST_F(NFeXmlReader, UnknownCodesOfFlaggedTablesReadAsTheFirstValue)
{
    struct Caso
    {
        const char *emitente;
        TdfCRT crt;
    } casos[] = {{"<emit><CRT>1</CRT></emit>", crtSimplesNacional},
                 {"<emit></emit>", crtRegimeNormal},
                 {"<emit><CRT>5</CRT></emit>", crtRegimeNormal}};
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.emitente);
        // An unknown tpEmis "X" reads as teNormal. CRT reads as crtRegimeNormal both when it is
        // absent and for the unknown code 5; only the valid code 1 gives crtSimplesNacional.
        const auto n = ler(documento(QStringLiteral("<ide><tpEmis>X</tpEmis></ide>") + QString::fromLatin1(c.emitente)));
        EXPECT_EQ(n->emit_.CRT, c.crt);
        EXPECT_EQ(n->ide.tpEmis, teNormal);
    }
}

// ---------------------------------------------------------------- parties and texts

TEST_F(NFeXmlReader, TextsAreHeldPlainAndWrittenBackEscapedOnce)
{
    QString xml = lerFixture("transporte-volumes.xml");
    // The escaped entities replace the fixture's plain names, so the read has to decode them.
    xml.replace(QStringLiteral("<xNome>KELVORA DISTRIBUIDORA LTDA</xNome>"),
                QStringLiteral("<xNome>A &amp; B &lt;C&gt; &quot;D&quot;</xNome>"));
    xml.replace(QStringLiteral("<xEnder>Rua do Porto, 100</xEnder>"), QStringLiteral("<xEnder>R. A &amp; B</xEnder>"));
    const auto n = ler(xml);
    // The entities are decoded once on reading, so the model holds the plain characters.
    EXPECT_EQ(n->emit_.xNome, QStringLiteral("A & B <C> \"D\""));
    // These two values come from the fixture's own escaped text and are held decoded as well.
    EXPECT_EQ(n->transp.transporta.xNome, QStringLiteral("Transportes Rapidos & Cia Ltda"));
    EXPECT_EQ(n->transp.transporta.xEnder, QStringLiteral("R. A & B"));
    EXPECT_EQ(n->infAdic.obsCont.GetItem(0)->xTexto, QStringLiteral("PED-55 <urgente>"));

    TNFeXmlWriter w(n.get());
    w.GerarXml();
    const QString escrito = w.Document()->GetXml();
    // On writing, & < and > are escaped again, but a double quote in element text is written as it
    // is.
    EXPECT_TRUE(escrito.contains(QStringLiteral("<xNome>A &amp; B &lt;C&gt; \"D\"</xNome>")));
    EXPECT_TRUE(escrito.contains(QStringLiteral("<xEnder>R. A &amp; B</xEnder>")));
    // No value is escaped twice.
    EXPECT_FALSE(escrito.contains(QStringLiteral("&amp;amp;")));
}

TEST_F(NFeXmlReader, RecipientAndPlacesWithTheirDefaults)
{
    const auto semDest = ler(documento(QStringLiteral("<ide/><emit><enderEmit><xLgr>R</xLgr></enderEmit></emit>"
                                                      "<retirada><xLgr>R</xLgr></retirada>")));
    // Without a dest group, indIEDest reads as ie9. The emitter's address, which has no country,
    // gets 1058 and BRASIL, but the pickup place (retirada) gets no country defaults.
    EXPECT_EQ(semDest->dest.indIEDest, ie9);
    EXPECT_EQ(semDest->emit_.enderEmit.cPais, 1058);
    EXPECT_EQ(semDest->emit_.enderEmit.xPais, QStringLiteral("BRASIL"));
    EXPECT_EQ(semDest->retirada.cPais, 0);
    EXPECT_EQ(semDest->retirada.xPais, QString());

    const auto comDest = ler(documento(QStringLiteral(
        "<dest><CNPJ></CNPJ><CPF>12345678909</CPF><idEstrangeiro>X1</idEstrangeiro><indIEDest>2</indIEDest>"
        "<enderDest><cPais>1600</cPais><xPais>CHINA</xPais></enderDest></dest>")));
    // The empty CNPJ element does not displace the CPF that follows it: CNPJCPF holds the CPF.
    EXPECT_EQ(comDest->dest.CNPJCPF, QStringLiteral("12345678909"));
    EXPECT_EQ(comDest->dest.idEstrangeiro, QStringLiteral("X1"));
    EXPECT_EQ(comDest->dest.indIEDest, ie2);
    EXPECT_EQ(comDest->dest.enderDest.cPais, 1600);

    // A foreign country written without its name is not named Brazil.
    const auto estrangeiro = ler(documento(QStringLiteral(
        "<dest><idEstrangeiro>X1</idEstrangeiro><enderDest><UF>EX</UF><cPais>1600</cPais></enderDest></dest>")));
    EXPECT_EQ(estrangeiro->dest.enderDest.cPais, 1600);
    // cPais 1600 without an xPais leaves the name empty, so the BRASIL default is not filled in.
    EXPECT_EQ(estrangeiro->dest.enderDest.xPais, QString());
}

TEST_F(NFeXmlReader, QrCodeInCdataIsHeldWithoutMarkers)
{
    // A minimal invoice with an empty infNFe. infNFeSupl sits beside it inside NFe, and the qrCode
    // is wrapped in CDATA.
    const auto n = ler(QStringLiteral("<NFe><infNFe Id=\"NFe1\" versao=\"4.00\"/><infNFeSupl><qrCode><![CDATA["
                                      "https://x.gov.br/qr?chNFe=1&nVersao=100]]></qrCode><urlChave>https://x.gov.br"
                                      "</urlChave></infNFeSupl></NFe>"));
    // The CDATA markers are removed and the & inside is kept as a single character.
    EXPECT_EQ(n->infNFeSupl.qrCode, QStringLiteral("https://x.gov.br/qr?chNFe=1&nVersao=100"));
    EXPECT_EQ(n->infNFeSupl.urlChave, QStringLiteral("https://x.gov.br"));
}

// ---------------------------------------------------------------- items

TEST_F(NFeXmlReader, ItemsAreNumberedInOrderWhateverTheirAttribute)
{
    // The nItem attributes are 5, 9 and 12, and they read as 1, 2 and 3.
    const auto n = ler(documento(det(QStringLiteral("<prod><cProd>A</cProd></prod>"), 5) +
                                 det(QStringLiteral("<prod><cProd>B</cProd></prod>"), 9) +
                                 det(QStringLiteral("<prod><cProd>C</cProd></prod>"), 12)));
    ASSERT_EQ(n->det.Count(), 3);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(n->det.GetItem(i)->prod.nItem, i + 1);
        // 'A' + i checks that the order of the text is kept: A, B, C.
        EXPECT_EQ(n->det.GetItem(i)->prod.cProd, QString(QLatin1Char('A' + i)));
    }
    // An item without taxes keeps the defaults of a new item.
    EXPECT_EQ(n->det.GetItem(0)->imposto.IPI.CST, ipi00);
    // With no imposto group, the item's IPI CST is ipi00 and its ICMS CST is cstVazio.
    EXPECT_EQ(n->det.GetItem(0)->imposto.ICMS.CST, cstVazio);
}

TEST_F(NFeXmlReader, AnIpiWithoutSituationIsTheNotTaxedOneOfTheDirection)
{
    struct Caso
    {
        const char *tpNF;
        const char *ipi;
        TdfCSTIpi cst;
    } casos[] = {
        {"1", "<cEnq>999</cEnq>", ipi53},
        {"0", "<cEnq>999</cEnq>", ipi03},
        {"1", "<cEnq>999</cEnq><IPINT><CST>52</CST></IPINT>", ipi52},
        {"0", "<cEnq>999</cEnq><IPITrib><CST>50</CST><vBC>100.00</vBC><pIPI>10.0000</pIPI><vIPI>10.00</vIPI></IPITrib>",
         ipi50},
    };
    // When no IPINT or IPITrib group is present, the CST follows tpNF: 1 gives ipi53 and 0 gives
    // ipi03. A group's own CST wins over this, so 52 and 50 read as they are written.
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.ipi);
        const auto n = ler(documento(QStringLiteral("<ide><tpNF>") + QLatin1StringView(c.tpNF) +
                                     QStringLiteral("</tpNF></ide>") +
                                     det(QStringLiteral("<imposto><IPI>") + QLatin1StringView(c.ipi) +
                                         QStringLiteral("</IPI></imposto>"))));
        const TIPI &ipi = n->det.GetItem(0)->imposto.IPI;
        EXPECT_EQ(ipi.CST, c.cst);
        // cEnq is read in every case, whichever group follows it.
        EXPECT_EQ(ipi.cEnq, QStringLiteral("999"));
    }
}

TEST_F(NFeXmlReader, IcmsGroupsGiveTheSituationAndItsVariants)
{
    struct Caso
    {
        const char *icms;
        TCSTIcms cst;
        TCSOSNIcms csosn;
    } casos[] = {
        {"<ICMS40><orig>0</orig><CST>41</CST></ICMS40>", cst41, csosnVazio},
        {"<ICMSST><orig>0</orig><CST>60</CST><vBCSTRet>1.00</vBCSTRet></ICMSST>", cstRep60, csosnVazio},
        {"<ICMSST><orig>0</orig><CST>41</CST></ICMSST>", cstRep41, csosnVazio},
        {"<ICMSPart><orig>0</orig><CST>90</CST></ICMSPart>", cstPart90, csosnVazio},
        {"<ICMSPart><orig>0</orig><CST>10</CST></ICMSPart>", cstPart10, csosnVazio},
        {"<ICMSSN102><orig>0</orig><CSOSN>102</CSOSN></ICMSSN102>", cstVazio, csosn102},
    };
    // The group's name and its CST pick the value together. ICMSST with 60 gives cstRep60 and with
    // 41 gives cstRep41. ICMSPart with 90 or 10 gives cstPart90 or cstPart10. A simple-regime
    // group fills CSOSN and leaves CST at cstVazio.
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.icms);
        const auto n = ler(documento(det(QStringLiteral("<imposto><ICMS>") + QLatin1StringView(c.icms) +
                                         QStringLiteral("</ICMS></imposto>"))));
        const TICMS &icms = n->det.GetItem(0)->imposto.ICMS;
        EXPECT_EQ(icms.CST, c.cst);
        EXPECT_EQ(icms.CSOSN, c.csosn);
        EXPECT_EQ(icms.orig, oe0);
    }
}

TEST_F(NFeXmlReader, ReductionReasonNeedsAReductionAndTheDeductionIndicatorHasThreeStates)
{
    struct Caso
    {
        const char *campos;
        TdfMotRedAdRem motivo;
        TIndicadorEx deduz;
    } casos[] = {
        {"<motRedAdRem>9</motRedAdRem><indDeduzDeson>1</indDeduzDeson>", mraTransporteColetivo, indExSim},
        {"<pRedAdRem>10.00</pRedAdRem><motRedAdRem>9</motRedAdRem><indDeduzDeson>0</indDeduzDeson>", mraOutros,
         indExNao},
        {"<indDeduzDeson>2</indDeduzDeson>", mraTransporteColetivo, indExNenhum},
        {"", mraTransporteColetivo, indExNenhum},
    };
    // motRedAdRem 9 reads as mraOutros only when a pRedAdRem is present; otherwise it stays at
    // mraTransporteColetivo. indDeduzDeson 1 and 0 give yes and no, while 2 or no element gives
    // indExNenhum.
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.campos);
        const auto n = ler(documento(det(QStringLiteral("<imposto><ICMS><ICMS10><CST>10</CST>") +
                                         QLatin1StringView(c.campos) + QStringLiteral("</ICMS10></ICMS></imposto>"))));
        const TICMS &icms = n->det.GetItem(0)->imposto.ICMS;
        EXPECT_EQ(icms.motRedAdRem, c.motivo);
        EXPECT_EQ(icms.indDeduzDeson, c.deduz);
    }
}

TEST_F(NFeXmlReader, ValuesKeepTheirDecimalsAndTakeEitherSeparator)
{
    // Either separator is taken: "1,5" gives 1.5, and in "1.234,56" the dot groups thousands,
    // which gives 1234.56. "10,125" gives 10.125.
    const auto n = ler(documento(
        det(QStringLiteral("<prod><qCom>1,5</qCom><vUnCom>0.1234567891</vUnCom><vProd>1.234,56</vProd></prod>"
                           "<imposto><PIS><PISNT><CST>07</CST></PISNT></PIS></imposto>")) +
        QStringLiteral("<transp><vol><pesoL>10,125</pesoL><pesoB>11.250</pesoB></vol></transp>")));
    const TDetCollectionItem &item = *n->det.GetItem(0);
    EXPECT_EQ(item.prod.qCom, d("1.5"));
    // vUnCom keeps all ten decimals.
    EXPECT_DOUBLE_EQ(item.prod.vUnCom, 0.1234567891);
    EXPECT_EQ(item.prod.vProd, d("1234.56"));
    EXPECT_EQ(item.imposto.PIS.CST, pis07);
    // PISNT carries no value, so vPIS stays at an empty DecimalFixo.
    EXPECT_EQ(item.imposto.PIS.vPIS, kv::DecimalFixo());
    EXPECT_EQ(n->transp.vol.GetItem(0)->pesoL, d("10.125"));
    EXPECT_EQ(n->transp.vol.GetItem(0)->pesoB, d("11.25"));
}

TEST_F(NFeXmlReader, ProductFieldsOfLayout400AreNotReadFromOlderDocuments)
{
    // Fields that layout 4.00 reads: indEscala, CNPJFab, cBenef and gCred. CEST is included as a
    // field that 3.10 still reads.
    const QString prod = QStringLiteral(
        "<prod><CEST>1234567</CEST><indEscala>N</indEscala><CNPJFab>11222333000181</CNPJFab><cBenef>SP123456</cBenef>"
        "<gCred><cCredPresumido>SP000001</cCredPresumido><pCredPresumido>1.0000</pCredPresumido>"
        "<vCredPresumido>2.00</vCredPresumido></gCred></prod>");
    const auto v400 = ler(documento(det(prod), "4.00"));
    const TProd &p4 = v400->det.GetItem(0)->prod;
    // The indEscala value N reads as ieNaoRelevante.
    EXPECT_EQ(p4.indEscala, ieNaoRelevante);
    EXPECT_EQ(p4.CNPJFab, QStringLiteral("11222333000181"));
    EXPECT_EQ(p4.cBenef, QStringLiteral("SP123456"));
    ASSERT_EQ(p4.gCred.Count(), 1);
    EXPECT_DOUBLE_EQ(p4.gCred.GetItem(0)->vCredPresumido, 2.0);

    // The same product under 3.10 keeps CEST but leaves every 4.00-only field empty, and the gCred
    // list stays empty.
    const auto v310 = ler(documento(det(prod), "3.10"));
    const TProd &p3 = v310->det.GetItem(0)->prod;
    EXPECT_EQ(p3.CEST, QStringLiteral("1234567"));
    EXPECT_EQ(p3.indEscala, ieNenhum);
    EXPECT_EQ(p3.CNPJFab, QString());
    EXPECT_EQ(p3.cBenef, QString());
    EXPECT_EQ(p3.gCred.Count(), 0);
}

TEST_F(NFeXmlReader, FuelConsumptionStateFromEitherPlace)
{
    struct Caso
    {
        const char *comb;
        const char *uf;
    } casos[] = {
        {"<comb><cProdANP>320102001</cProdANP><UFcons>RJ</UFcons><ICMSCons><UFCons>SP</UFCons></ICMSCons></comb>", "SP"},
        {"<comb><cProdANP>320102001</cProdANP><UFcons>RJ</UFcons></comb>", "RJ"},
    };
    // When ICMSCons has a UFCons, it wins over UFcons; otherwise UFcons fills ICMSCons.UFCons. For
    // example, RJ becomes SP in the first case and stays RJ in the second.
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.comb);
        const auto n = ler(documento(det(QStringLiteral("<prod>") + QLatin1StringView(c.comb) + QStringLiteral("</prod>"))));
        EXPECT_EQ(n->det.GetItem(0)->prod.comb.ICMSCons.UFCons, QLatin1StringView(c.uf));
    }
}

TEST_F(NFeXmlReader, CompetenceMonthIsTheFirstDayOfTheMonth)
{
    // competApur has only a year and a month: "2026-01" must come out as the first day of that
    // month.
    const auto n = ler(documento(det(QStringLiteral(
        "<imposto><IBSCBS><CST>811</CST><cClassTrib>811001</cClassTrib><gAjusteCompet><competApur>2026-01"
        "</competApur><vIBS>5.00</vIBS><vCBS>6.00</vCBS></gAjusteCompet></IBSCBS></imposto>"))));
    const TIBSCBS &t = n->det.GetItem(0)->imposto.IBSCBS;
    EXPECT_EQ(t.CST, cstibs811);
    EXPECT_EQ(t.gAjusteCompet.competApur.date(), QDate(2026, 1, 1));
    EXPECT_DOUBLE_EQ(t.gAjusteCompet.vCBS, 6.0);
}

// ---------------------------------------------------------------- totals to closing groups

TEST_F(NFeXmlReader, PaymentsByLayout)
{
    const QString pag4 = QStringLiteral(
        "<pag><detPag><indPag>0</indPag><tPag>03</tPag><vPag>30.00</vPag><card><tpIntegra>2</tpIntegra>"
        "<tBand>01</tBand><cAut>A1</cAut></card></detPag><detPag><tPag>01</tPag><vPag>100.00</vPag></detPag>"
        "<vTroco>20.00</vTroco></pag>");
    // Under 4.00, each detPag becomes one payment and vTroco belongs to the list. A detPag without
    // indPag or card reads as ipNenhum and bcNenhum, with an empty cAut.
    const auto v400 = ler(documento(pag4));
    ASSERT_EQ(v400->pag.Count(), 2);
    EXPECT_EQ(v400->pag.vTroco, d("20"));
    EXPECT_EQ(v400->pag.GetItem(0)->indPag, ipVista);
    EXPECT_EQ(v400->pag.GetItem(0)->tBand, bc01);
    EXPECT_EQ(v400->pag.GetItem(0)->cAut, QStringLiteral("A1"));
    EXPECT_EQ(v400->pag.GetItem(1)->indPag, ipNenhum);
    EXPECT_EQ(v400->pag.GetItem(1)->tBand, bcNenhum);
    EXPECT_EQ(v400->pag.GetItem(1)->cAut, QString());

    const QString pag3 = QStringLiteral("<pag><tPag>01</tPag><vPag>1.00</vPag></pag><pag><tPag>04</tPag>"
                                        "<vPag>2.00</vPag></pag>");
    // Under 3.10, each repeated pag element is one payment, and there is no change value, so
    // vTroco stays empty.
    const auto v310 = ler(documento(pag3, "3.10"));
    ASSERT_EQ(v310->pag.Count(), 2);
    EXPECT_EQ(v310->pag.GetItem(1)->tPag, fpCartaoDebito);
    EXPECT_EQ(v310->pag.vTroco, kv::DecimalFixo());

    // Under 2.00, pag is not read at all: a payment already in the model is left as it was, with
    // vPag 9, and the two payments in the text are not added.
    TNFe antiga;
    antiga.pag.New()->vPag = d("9");
    TNFeXmlReader leitor(&antiga);
    leitor.Arquivo = documento(pag3, "2.00");
    ASSERT_TRUE(leitor.LerXml());
    ASSERT_EQ(antiga.pag.Count(), 1);
    EXPECT_EQ(antiga.pag.GetItem(0)->vPag, d("9"));
}

TEST_F(NFeXmlReader, BillingServiceTotalsAndExportNames)
{
    const QString total = QStringLiteral("<total><ISSQNtot><vServ>10.00</vServ><dCompet>2024-03-15</dCompet>"
                                         "</ISSQNtot></total>");
    const QString resto = QStringLiteral(
        "<cobr><fat><nFat>1</nFat></fat><dup><nDup>001</nDup></dup><dup><nDup>002</nDup></dup><dup><nDup>003</nDup>"
        "<dVenc>2024-05-15</dVenc><vDup>3.00</vDup></dup></cobr><exporta><UFEmbarq>SP</UFEmbarq>"
        "<xLocEmbarq>Santos</xLocEmbarq></exporta>");
    // The three dup entries are kept in order, so the third holds nDup 003 with its date and
    // value.
    const auto v400 = ler(documento(total + resto));
    ASSERT_EQ(v400->cobr.dup.Count(), 3);
    EXPECT_EQ(v400->cobr.dup.GetItem(2)->nDup, QStringLiteral("003"));
    EXPECT_EQ(v400->cobr.dup.GetItem(2)->vDup, d("3"));
    // cRegTrib is absent, so it reads as rtNenhum.
    EXPECT_EQ(v400->total.ISSQNtot.cRegTrib, rtNenhum);
    EXPECT_EQ(v400->total.ISSQNtot.dCompet.date(), QDate(2024, 3, 15));
    // UFEmbarq and xLocEmbarq are read from a 4.00 document; UFSaidaPais is absent and stays
    // empty.
    EXPECT_EQ(v400->exporta.UFEmbarq, QStringLiteral("SP"));
    EXPECT_EQ(v400->exporta.xLocEmbarq, QStringLiteral("Santos"));
    EXPECT_EQ(v400->exporta.UFSaidaPais, QString());

    // Under 2.00, vServ is read but dCompet is not, so the date stays null.
    const auto v200 = ler(documento(total, "2.00"));
    EXPECT_EQ(v200->total.ISSQNtot.vServ, d("10"));
    EXPECT_TRUE(v200->total.ISSQNtot.dCompet.isNull());
}

TEST_F(NFeXmlReader, AgriculturalAndCaneListsAndTheirNumbers)
{
    const auto n = ler(documento(QStringLiteral(
        "<cana><forDia dia=\"05\"><qtde>1.5</qtde></forDia><forDia><qtde>2</qtde></forDia></cana>"
        "<agropecuario><defensivo><nReceituario>R1</nReceituario></defensivo><defensivo><nReceituario>R2"
        "</nReceituario></defensivo><defensivo><nReceituario>R3</nReceituario><CPFRespTec>12345678909</CPFRespTec>"
        "</defensivo><guiaTransito><UFGuia>MT</UFGuia><tpGuia>2</tpGuia><nGuia>000123</nGuia></guiaTransito>"
        "</agropecuario>")));
    ASSERT_EQ(n->cana.forDia.Count(), 2);
    // The attribute "05" reads as 5, and qtde 1.5 is kept.
    EXPECT_EQ(n->cana.forDia.GetItem(0)->dia, 5);
    EXPECT_EQ(n->cana.forDia.GetItem(0)->qtde, d("1.5"));
    // A supply without its day is day 0.
    EXPECT_EQ(n->cana.forDia.GetItem(1)->dia, 0);
    // All three defensivo entries are kept in order, and only the third carries a CPF.
    ASSERT_EQ(n->agropecuario.defensivo.Count(), 3);
    EXPECT_EQ(n->agropecuario.defensivo.GetItem(2)->CPFRespTec, QStringLiteral("12345678909"));
    EXPECT_EQ(n->agropecuario.guiaTransito.tpGuia, tg2);
    // The leading zeros of nGuia are dropped: "000123" reads as "123".
    EXPECT_EQ(n->agropecuario.guiaTransito.nGuia, QStringLiteral("123"));
}

} // namespace
