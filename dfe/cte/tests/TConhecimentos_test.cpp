// The CT-e collection: defaults of a new document, signing with the file it
// writes, schema validation of the document and of its modal, loading
// documents back to back or processed, file names and printing.

#include "ApoioComponenteCTe.h"
#include "ApoioLeituraCTe.h"
#include "dfe/cte/ERURoCTeException.h"
#include "dfe/cte/TCTe.h"
#include "dfe/cte/TRURoCTeDACTEClass.h"
#include "tests/support/QtPrinters.h"

#include <QDir>
#include <QFileInfo>

#include <gtest/gtest.h>

using namespace ctecomponente;

namespace {

// An INI-style table handed to ComponenteDeTeste. The signing test expects the QR code to be this
// URL followed by "?chCTe=", the key and "&tpAmb=2".
const QString tabelaQR = QStringLiteral("[CTe_SP_H]\nURL-QRCode=https://sp.local/qrcode\n");

QString semDeclaracao(const QString &xml)
{
    // The XML declaration and surrounding whitespace are removed, so fixture texts can be
    // concatenated into multi-document inputs.
    return kv::removerDeclaracaoXml(xml).trimmed();
}

QString lerArquivo(const QString &caminho)
{
    // An unreadable file gives an empty string, which then fails the comparison with the expected
    // signed text.
    QFile f(caminho);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

// The message of the CT-e exception the call raises; empty when none.
template <typename F>
QString erroCTe(F &&chamada)
{
    // Only ERURoCTeException is caught; any other exception escapes and fails the test. An empty
    // return means the call finished without raising.
    try {
        chamada();
    } catch (const ERURoCTeException &e) {
        return QString::fromUtf8(e.what());
    }
    return QString();
}

TEST(Conhecimentos, NewDocumentTakesTheSettingsAndTheDacteType)
{
    ComponenteDeTeste t;
    // Model GTVe and version 3.00 are set before Add, and the new document shows them as mod 64
    // and versao 3.0.
    t.conf()->GetGeral()->SetModeloDF(moGTVe);
    t.conf()->GetGeral()->SetVersaoDF(ve300);
    t.conf()->WebServices()->Ambiente = taProducao;
    t.conf()->Geral()->FormaEmissao = teSVCSP;
    // The DACTE is attached before Add, so the new document's tpImp takes its TipoDACTE.
    TRURoCTeDACTEClass dacte;
    dacte.TipoDACTE = tiPaisagem;
    t.cte.SetDACTE(&dacte);
    // Add fills defaults from the component's settings at creation time, so settings changed later
    // would not reach this document.
    const TCTe &c = t.cte.Conhecimentos().Add().CTe();
    EXPECT_EQ(c.ide.tpCTe, tcNormal);
    EXPECT_EQ(c.ide.verProc, QStringLiteral("RURoCTe"));
    EXPECT_EQ(c.ide.indGlobalizado, indNao);
    EXPECT_EQ(c.infCTeNorm.infCteSub.indAlteraToma, indNao);
    EXPECT_EQ(c.ide.mod, 64);
    EXPECT_EQ(c.infCte.versao, 3.0);
    EXPECT_EQ(c.ide.tpAmb, taProducao);
    EXPECT_EQ(c.ide.tpEmis, teSVCSP);
    EXPECT_EQ(c.ide.tpImp, tiPaisagem);
    EXPECT_EQ(t.cte.Conhecimentos().GetNamePath(), QStringLiteral("Conhecimento"));

    TRURoComponent outro;
    // The constructor raises when its owner is a plain TRURoComponent rather than the CT-e
    // component, so a collection cannot be built outside it.
    EXPECT_EQ(erroCTe([&] { TConhecimentos c2(&outro); }), QStringLiteral("AOwner deve ser do tipo TRURoCTe"));
}

TEST(Conhecimentos, SignedDocumentIsVerifiedAndSavedInTheEmissionFolder)
{
    ComponenteDeTeste t(tabelaQR);
    t.usarCertificado();
    TArquivosConfCTe *arq = t.conf()->GetArquivos();
    // With EmissaoPathCTe, PastaCTe builds the folder from the emission date, CNPJ and IE; with
    // SepararPorMes, the path gains a folder for the month.
    arq->EmissaoPathCTe = true;
    arq->SetSepararPorMes(true);
    Conhecimento &item = t.novo();
    // Assinar signs the document and, with these settings, also writes it to the emission folder.
    item.Assinar();

    const TCTe &c = item.CTe();
    const QString chave = item.NumID();
    // The key must have 44 characters, since the file name and the signature reference are both
    // built from it.
    ASSERT_EQ(chave.size(), 44);
    const QString esperado =
        kv::comSeparadorFinal(arq->PastaCTe(c.ide.dhEmi, c.emit_.CNPJ, c.emit_.IE, 0)) + chave + QStringLiteral("-cte.xml");
    EXPECT_TRUE(esperado.contains(QStringLiteral("/202403/"))) << esperado.toStdString();
    ASSERT_TRUE(QFileInfo::exists(esperado)) << esperado.toStdString();
    const QString gravado = lerArquivo(esperado);
    // The file on disk is byte-for-byte the signed text, and after signing XMLDocumento returns
    // that same text.
    EXPECT_EQ(gravado, item.XMLAssinadoAtual());
    EXPECT_EQ(item.XMLDocumento(), item.XMLAssinadoAtual());

    // The signature came back into the model, and the QR code with it.
    EXPECT_EQ(c.Signature.URI, QStringLiteral("#CTe") + chave);
    EXPECT_FALSE(c.Signature.SignatureValue.isEmpty());
    EXPECT_FALSE(c.Signature.X509Certificate.isEmpty());
    EXPECT_EQ(c.infCTeSupl.qrCodCTe, QStringLiteral("https://sp.local/qrcode?chCTe=") + chave + QStringLiteral("&tpAmb=2"));
    // infCTeSupl follows infCte directly and holds its QR code in a CDATA section.
    EXPECT_TRUE(gravado.contains(QStringLiteral("</infCte><infCTeSupl><qrCodCTe><![CDATA[")));

    QString saida;
    // The signature is checked over infCte; changing nCT from 123 to 124 inside the signed part
    // must make the same check fail.
    EXPECT_TRUE(certteste::xmlsecAceita(gravado, QStringLiteral("infCte"), &saida)) << saida.toStdString();
    QString alterado = gravado;
    alterado.replace(QStringLiteral("<nCT>123</nCT>"), QStringLiteral("<nCT>124</nCT>"));
    // This guards the negative check: if the replacement had found nothing, the unaltered text
    // would verify and the test would prove nothing.
    ASSERT_NE(alterado, gravado);
    EXPECT_FALSE(certteste::xmlsecAceita(alterado, QStringLiteral("infCte")));
}

TEST(Conhecimentos, NoFileWhenOnlyProcessedDocumentsAreSaved)
{
    ComponenteDeTeste t(tabelaQR);
    t.usarCertificado();
    // With SalvarApenasCTeProcessados set, signing still produces signed text, but the PathCTe
    // folder is never created.
    t.conf()->GetArquivos()->SalvarApenasCTeProcessados = true;
    Conhecimento &item = t.novo();
    item.Assinar();
    EXPECT_FALSE(item.XMLAssinadoAtual().isEmpty());
    EXPECT_FALSE(QDir(t.conf()->GetArquivos()->PathCTe).exists());
}

TEST(Conhecimentos, CertificateOfAnotherCompanyIsRefusedBeforeSigning)
{
    ComponenteDeTeste t(tabelaQR);
    // With this certificate, Assinar raises before anything is produced: no signed text, no
    // document text and no folder.
    t.usarCertificado(certteste::somenteOtherName());
    Conhecimento &item = t.novo();
    EXPECT_ANY_THROW(item.Assinar());
    EXPECT_TRUE(item.XMLAssinadoAtual().isEmpty());
    EXPECT_TRUE(item.XMLDocumento().isEmpty());
    EXPECT_FALSE(QDir(t.conf()->GetArquivos()->PathCTe).exists());
}

TEST(Conhecimentos, ValidationOfTheDocumentAndOfItsModal)
{
    ComponenteDeTeste t;
    // libxml2 is chosen as the XML library used for schema validation in this test.
    t.conf()->Geral()->SetSSLXmlSignLib(xsLibXml2);
    const QString arquivo = cteleitura::caminhoFixture(QStringLiteral("cte-normal-rodoviario.xml"));
    ASSERT_TRUE(t.cte.Conhecimentos().LoadFromFile(arquivo));
    Conhecimento &item = t.cte.Conhecimentos()[0];
    // The untouched fixture must validate; if it does not, the full error text is printed.
    EXPECT_NO_THROW(item.Validar()) << item.ErroValidacaoCompleto.toStdString();
    const QString original = item.XMLDocumento();

    struct Caso
    {
        const char *de;
        const char *para;
        const char *inicio;
    };
    // The first case renames natOp, breaking the main schema; the second puts letters in RNTRC,
    // breaking only the modal's schema. Both messages end with the fixture's nCT, 123.
    const Caso casos[] = {
        {"<natOp>", "<natOpX>", "Falha na validação dos dados do Conhecimento: 123"},
        {"<RNTRC>12345678</RNTRC>", "<RNTRC>ABC</RNTRC>", "Falha na validação do Modal do Conhecimento: 123"},
    };
    for (const Caso &k : casos) {
        QString quebrado = original;
        quebrado.replace(QLatin1StringView(k.de), QLatin1StringView(k.para));
        // The closing tag is always renamed and is restored below for every case except natOp, so
        // each broken text stays well-formed and only the intended rule fails.
        quebrado.replace(QStringLiteral("</natOp>"), QStringLiteral("</natOpX>"));
        if (QLatin1StringView(k.de) != QLatin1StringView("<natOp>"))
            quebrado.replace(QStringLiteral("</natOpX>"), QStringLiteral("</natOp>"));
        item.SetXMLDocumento(quebrado);
        // Alertas is set before validating, so the raised message shows where the generator's
        // alerts are placed.
        item.Alertas = QStringLiteral("alerta do gerador");
        const QString erro = erroCTe([&] { item.Validar(); });
        // The message is the first line, CRLF, the alerts, CRLF, then the schema details.
        EXPECT_TRUE(erro.startsWith(QString::fromUtf8(k.inicio) + QStringLiteral("\r\nalerta do gerador\r\n")))
            << erro.toStdString();
        EXPECT_TRUE(item.ErroValidacao.startsWith(QString::fromUtf8(k.inicio)));
        // ErroValidacaoCompleto starts with ErroValidacao and is longer than it by more than a
        // CRLF, which holds the alerts and the schema details.
        EXPECT_EQ(item.ErroValidacaoCompleto.left(item.ErroValidacao.size()), item.ErroValidacao);
        EXPECT_GT(item.ErroValidacaoCompleto.size(), item.ErroValidacao.size() + 2);
        EXPECT_EQ(erro, item.ErroValidacaoCompleto);

        // With ExibirErroSchema off, only the short ErroValidacao is raised. The flag is turned
        // back on so the next case sees the full message.
        t.conf()->Geral()->ExibirErroSchema = false;
        EXPECT_EQ(erroCTe([&] { item.Validar(); }), item.ErroValidacao);
        t.conf()->Geral()->ExibirErroSchema = true;
    }

    // A text that is no CT-e at all.
    item.SetXMLDocumento(QStringLiteral("<outro/>"));
    // With mod 67 and an air modal on a text that has no CT-e element, the error names CTeOS as
    // the element not found.
    item.CTe().ide.mod = 67;
    item.CTe().ide.modal = mdAereo;
    EXPECT_TRUE(erroCTe([&] { item.Validar(); }).contains(QStringLiteral("CTeOS não encontrada no XML")));
}

TEST(Conhecimentos, LoadingSplitsBareAndProcessedDocuments)
{
    const QString cte = semDeclaracao(cteleitura::lerFixture(QStringLiteral("cte-normal-rodoviario.xml")));
    ASSERT_FALSE(cte.isEmpty());
    // This keeps everything after the first '>', the opening tag of the bare document, so the
    // envelope below can open its own <CTe> inside a namespaced cteProc.
    const QString corpo = cte.mid(cte.indexOf(QLatin1Char('>')) + 1);
    const QString protocolo =
        QStringLiteral("<protCTe versao=\"4.00\"><infProt><tpAmb>2</tpAmb><verAplic>SP-CTe</verAplic>"
                       "<chCTe>35240311222333000181570010000001231123456785</chCTe>"
                       "<dhRecbto>2024-03-15T10:21:00-03:00</dhRecbto><nProt>135240000000001</nProt>"
                       "<digVal>ZGln</digVal><cStat>100</cStat><xMotivo>Autorizado o uso do CT-e</xMotivo>"
                       "</infProt></protCTe>");
    const QString processado = QStringLiteral("<cteProc versao=\"4.00\" xmlns=\"http://www.portalfiscal.inf.br/cte\">"
                                              "<CTe>") +
                               corpo + protocolo + QStringLiteral("</cteProc>");

    struct Caso
    {
        QString texto;
        int itens;
    };
    // The inputs are: two documents back to back, two separated by CRLF, one preceded by a BOM and
    // a declaration, and one processed document.
    const Caso casos[] = {
        {cte + cte, 2},
        {cte + QStringLiteral("\r\n") + cte, 2},
        {QChar(0xFEFF) + QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>") + cte, 1},
        {processado, 1},
    };
    // Each input gets a new component, so counts from earlier inputs cannot add up.
    for (const Caso &k : casos) {
        ComponenteDeTeste t;
        EXPECT_TRUE(t.cte.Conhecimentos().LoadFromString(k.texto));
        ASSERT_EQ(t.cte.Conhecimentos().Count(), k.itens);
        // Every item reads back the fixture's key, showing each split begins at a whole document.
        for (int i = 0; i < k.itens; ++i)
            EXPECT_EQ(t.cte.Conhecimentos()[i].NumID(), QStringLiteral("35240311222333000181570010000001231123456785"));
    }

    ComponenteDeTeste t;
    ASSERT_TRUE(t.cte.Conhecimentos().LoadFromString(processado));
    const Conhecimento &item = t.cte.Conhecimentos()[0];
    // A processed document keeps its protocol, and XMLDocumento ends with the closing envelope.
    EXPECT_TRUE(item.XMLDocumento().endsWith(QStringLiteral("<nProt>135240000000001</nProt><digVal>ZGln</digVal><cStat>100</cStat>"
                                                         "<xMotivo>Autorizado o uso do CT-e</xMotivo></infProt></protCTe></cteProc>")));
    // cStat, Confirmado and Msg are filled from the protocol's infProt.
    EXPECT_EQ(item.cStat(), 100);
    EXPECT_TRUE(item.Confirmado());
    EXPECT_EQ(item.Msg(), QStringLiteral("Autorizado o uso do CT-e"));
}

TEST(Conhecimentos, ProcessedDocumentsOfEachModelLoadWithTheirProtocol)
{
    struct Caso
    {
        const char *fixture;
        const char *documento;
        const char *envelope;
    };
    const Caso casos[] = {
        {"cteos-rodoviario.xml", "CTeOS", "cteOSProc"},
        {"gtve.xml", "GTVe", "GTVeProc"},
        {"ctesimp.xml", "CTeSimp", "cteSimpProc"},
    };
    for (const Caso &k : casos) {
        const QString documento = semDeclaracao(cteleitura::lerFixture(QLatin1StringView(k.fixture)));
        // Id="CTe" is 7 characters long, so the 44 characters that follow it are the key.
        const QString chave = documento.mid(documento.indexOf(QStringLiteral("Id=\"CTe")) + 7, 44);
        const QString envelope = QLatin1StringView(k.envelope);
        const QString protocolo = QStringLiteral("<protCTe versao=\"4.00\"><infProt><tpAmb>2</tpAmb><verAplic>SP</verAplic><chCTe>") +
                                  chave +
                                  QStringLiteral("</chCTe><dhRecbto>2024-03-15T10:21:00-03:00</dhRecbto><nProt>1352400000"
                                                 "00002</nProt><digVal>ZGln</digVal><cStat>150</cStat><xMotivo>Autorizado"
                                                 "</xMotivo></infProt></protCTe>");
        // The document's own namespace attribute is removed because the envelope declares it; the
        // protocol goes after the document, inside the envelope.
        const QString processado = QLatin1Char('<') + envelope +
                                   QStringLiteral(" versao=\"4.00\" xmlns=\"http://www.portalfiscal.inf.br/cte\">") +
                                   documento.mid(documento.indexOf(QLatin1Char('<'))).replace(
                                       QStringLiteral(" xmlns=\"http://www.portalfiscal.inf.br/cte\""), QString()) +
                                   protocolo + QStringLiteral("</") + envelope + QLatin1Char('>');
        ComponenteDeTeste t;
        // Two processed documents, apart.
        ASSERT_TRUE(t.cte.Conhecimentos().LoadFromString(processado + QStringLiteral("\n") + processado)) << k.fixture;
        ASSERT_EQ(t.cte.Conhecimentos().Count(), 2) << k.fixture;
        // The second item is the one checked, so it shows the split went past the end of the first
        // envelope.
        const Conhecimento &item = t.cte.Conhecimentos()[1];
        EXPECT_EQ(item.NumID(), chave);
        EXPECT_TRUE(item.Processado()) << k.fixture;
        EXPECT_TRUE(item.XMLDocumento().endsWith(protocolo + QStringLiteral("</") + envelope + QLatin1Char('>')));
        EXPECT_TRUE(item.XMLDocumento().contains(QStringLiteral("</") + QLatin1StringView(k.documento) +
                                                 QStringLiteral("><protCTe")));
    }
}

TEST(Conhecimentos, UnreadableInputRaisesAndKeepsWhatCameBefore)
{
    const QString cte = semDeclaracao(cteleitura::lerFixture(QStringLiteral("cte-normal-rodoviario.xml")));
    ComponenteDeTeste t;
    // One input has an unclosed element; the other declares a DTD with an entity.
    const QString hostis[] = {
        QStringLiteral("<CTe xmlns=\"http://www.portalfiscal.inf.br/cte\"><infCte><ide><cUF>3</ide></CTe>"),
        QStringLiteral("<!DOCTYPE CTe [<!ENTITY x \"y\">]><CTe><infCte>&x;</infCte></CTe>"),
    };
    for (const QString &hostil : hostis) {
        // Clear resets the count, so each round starts from zero.
        t.cte.Conhecimentos().Clear();
        // Each input raises, yet the valid document that precedes it has already been added, so
        // the count is 1.
        EXPECT_ANY_THROW(t.cte.Conhecimentos().LoadFromString(cte + hostil));
        EXPECT_EQ(t.cte.Conhecimentos().Count(), 1);
    }

    const QString grande = t.pasta.path() + QStringLiteral("/grande.xml");
    QFile f(grande);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // The file is made one byte larger than 64 MiB and is then refused by name before any parsing.
    ASSERT_TRUE(f.resize(64 * 1024 * 1024 + 1));
    f.close();
    EXPECT_EQ(erroCTe([&] { t.cte.Conhecimentos().LoadFromFile(grande); }),
              QStringLiteral("Arquivo grande demais para um XML de CT-e: ") + grande);
    // A file that does not exist also raises, with a message that is not empty.
    EXPECT_FALSE(erroCTe([&] { t.cte.Conhecimentos().LoadFromFile(t.pasta.path() + QStringLiteral("/nada.xml")); })
                     .isEmpty());
}

TEST(Conhecimentos, FileNamesComeOnlyFromAValidKey)
{
    ComponenteDeTeste t;
    Conhecimento &item = t.cte.Conhecimentos().Add();
    // Without an Id, both the name calculation and GravarXML raise the same message.
    EXPECT_EQ(erroCTe([&] { item.CalcularNomeArquivo(); }), QStringLiteral("ID Inválido. Impossível Salvar XML"));
    item.SetXMLDocumento(QStringLiteral("<CTe/>"));
    EXPECT_EQ(erroCTe([&] { item.GravarXML(); }), QStringLiteral("ID Inválido. Impossível Salvar XML"));
    // An Id that carries path separators is refused in the same way as an empty one.
    item.CTe().infCte.Id = QStringLiteral("CTe35/../../etc/passwd");
    EXPECT_EQ(erroCTe([&] { item.CalcularNomeArquivo(); }), QStringLiteral("ID Inválido. Impossível Salvar XML"));

    item.CTe().infCte.Id = QStringLiteral("CTe35240311222333000181570010000001231123456785");
    // With an empty first argument, the name is the folder plus key + "-cte.xml"; a non-empty
    // first argument is returned unchanged.
    EXPECT_EQ(item.CalcularNomeArquivoCompleto(QString(), QStringLiteral("/tmp/x")),
              QStringLiteral("/tmp/x/35240311222333000181570010000001231123456785-cte.xml"));
    EXPECT_EQ(item.CalcularNomeArquivoCompleto(QStringLiteral("/a/b.xml"), QStringLiteral("/tmp/x")),
              QStringLiteral("/a/b.xml"));

    // A loaded document regenerated under another key moves its file name
    // to the new key, in the folder it came from.
    const QString origem = t.pasta.path() + QStringLiteral("/entrada/");
    QDir().mkpath(origem);
    gravarTexto(origem + QStringLiteral("doc.xml"), cteleitura::lerFixture(QStringLiteral("cte-normal-rodoviario.xml")));
    ASSERT_TRUE(t.cte.Conhecimentos().LoadFromFile(origem + QStringLiteral("doc.xml")));
    // Index 1, because the Add at the start of the test made item 0.
    Conhecimento &lido = t.cte.Conhecimentos()[1];
    EXPECT_EQ(lido.NomeArq, origem + QStringLiteral("doc.xml"));
    // Changing nCT changes the key once GerarXML runs, and NomeArq follows it within the folder
    // the file was loaded from.
    lido.CTe().ide.nCT = 124;
    lido.GerarXML();
    EXPECT_EQ(lido.NomeArq, origem + lido.NumID() + QStringLiteral("-cte.xml"));
    EXPECT_NE(lido.NumID(), QStringLiteral("35240311222333000181570010000001231123456785"));
    // The new name comes from a valid key, so GravarXML succeeds and the file exists.
    EXPECT_TRUE(lido.GravarXML());
    EXPECT_TRUE(QFileInfo::exists(lido.NomeArq));
}

TEST(Conhecimentos, DeclarationIsMadeUtf8AndPrintingNeedsADacte)
{
    ComponenteDeTeste t;
    Conhecimento &item = t.novo();
    // An ISO-8859-1 declaration is rewritten as UTF-8; with no Signature element, there is no
    // signed text.
    item.SetXMLDocumento(QStringLiteral("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><CTe/>"));
    EXPECT_EQ(item.XMLDocumento(), QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?><CTe/>"));
    EXPECT_TRUE(item.XMLAssinadoAtual().isEmpty());
    // A lower-case utf-8 declaration is kept as written, and a text that holds a Signature element
    // also becomes the current signed text.
    const QString utf8 = QStringLiteral("<?xml version=\"1.0\" encoding=\"utf-8\"?><CTe><Signature/></CTe>");
    item.SetXMLDocumento(utf8);
    EXPECT_EQ(item.XMLDocumento(), utf8);
    EXPECT_EQ(item.XMLAssinadoAtual(), utf8);

    // Printing without an attached DACTE raises before anything else.
    EXPECT_EQ(erroCTe([&] { item.Imprimir(); }), QStringLiteral("Componente DACTE não associado."));
    TRURoCTeDACTEClass dacte;
    t.cte.SetDACTE(&dacte);
    // The base DACTE class raises a std::exception whose message is "ImprimirDACTE", so this catch
    // shows that Imprimir reached it.
    try {
        item.Imprimir();
        FAIL() << "the base DACTE printed";
    } catch (const std::exception &e) {
        EXPECT_EQ(QString::fromUtf8(e.what()), QStringLiteral("ImprimirDACTE"));
    }
}

} // namespace

TEST(Conhecimentos, TheBatchIsCheckedAgainstTheSchemaBeforeAnythingIsSigned)
{
    ComponenteDeTeste t(tabelaQR);
    t.usarCertificado();
    // Salvar is on, so a document signed before validation failed would leave a folder behind.
    t.conf()->GetArquivos()->Salvar = true;
    Conhecimento &valido = t.novo();
    cteescrita::cteRodoviarioCompleto(valido.CTe());
    Conhecimento &invalido = t.novo();
    cteescrita::cteRodoviarioCompleto(invalido.CTe());
    invalido.CTe().ide.nCT = 124;
    // The second document has nCT 124 and a negative component value, which the schema rejects.
    invalido.CTe().vPrest.Comp[0]->vComp = kv::DecimalFixo::deDouble(-1.5);

    // The batch Assinar validates every document first, so the error names document 124 and the
    // vComp field.
    const QString erro = erroCTe([&] { t.cte.Conhecimentos().Assinar(); });
    EXPECT_TRUE(erro.startsWith(QStringLiteral("Falha na validação dos dados do Conhecimento: 124\r\n")))
        << erro.toStdString();
    EXPECT_TRUE(erro.contains(QStringLiteral("/vComp(Valor do Componente) - Conteúdo inválido."))) << erro.toStdString();
    // Neither document was signed or saved; the failing one keeps its
    // unsigned text.
    EXPECT_TRUE(valido.XMLAssinadoAtual().isEmpty());
    EXPECT_TRUE(invalido.XMLAssinadoAtual().isEmpty());
    EXPECT_FALSE(invalido.XMLDocumento().contains(QStringLiteral("<Signature")));
    EXPECT_FALSE(QDir(t.conf()->GetArquivos()->PathCTe).exists());

    // Once the value is valid, the same batch signs both documents.
    invalido.CTe().vPrest.Comp[0]->vComp = 150;
    t.cte.Conhecimentos().Assinar();
    EXPECT_FALSE(valido.XMLAssinadoAtual().isEmpty());
    EXPECT_FALSE(invalido.XMLAssinadoAtual().isEmpty());
    QString saida;
    // The formerly invalid document now carries a signature that verifies over infCte.
    EXPECT_TRUE(certteste::xmlsecAceita(invalido.XMLAssinadoAtual(), QStringLiteral("infCte"), &saida))
        << saida.toStdString();
}
