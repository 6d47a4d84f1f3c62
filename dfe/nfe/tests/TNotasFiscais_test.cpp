// The invoice collection: defaults of a new note, generation with the
// component's time zone, signing (certificate check, QR code, file),
// validation messages, file names, loading and printing checks.

#include "ApoioComponenteNFe.h"
#include "dfe/core/ERURoNFeException.h"
#include "dfe/core/TRURoDFeDANFeReport.h"
#include "dfe/core/tests/CertificadosTeste.h"
#include "dfe/nfe/TNotasFiscais.h"
#include "platform/db/Exceptions.h"
#include "tests/support/QtPrinters.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

using namespace nfeteste;

namespace {

// A note of the fixture company with two items, paid in cash.
void preencherNota(TNFe &n, int modelo = 55)
{
    // The item totals 100 (2 × 50.0) and 35.50 (1 × 35.5) add up to 135.50, the amount of the cash
    // payment.
    preencherBase(n, modelo);
    novoItem(n, QStringLiteral("1001"), "2", 50.0, "100");
    novoItem(n, QStringLiteral("1002"), "1", 35.5, "35.50");
    somarTotais(n);
    novoPagamento(n, fpDinheiro, "135.50");
}

// Builds an authorisation answer with cStat 100 and a fixed protocol number for the given key,
// used to wrap a loaded note into nfeProc.
QString protocolo(const QString &chave)
{
    return QStringLiteral("<protNFe versao=\"4.00\"><infProt><tpAmb>1</tpAmb><verAplic>SP_NFE_PL009</verAplic>"
                          "<chNFe>") +
           chave +
           QStringLiteral("</chNFe><dhRecbto>2024-03-15T10:25:00-03:00</dhRecbto><nProt>135240000000001</nProt>"
                          "<digVal>abc=</digVal><cStat>100</cStat><xMotivo>Autorizado o uso da NF-e</xMotivo>"
                          "</infProt></protNFe>");
}

class NotasFiscais : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A fixed process time zone plus a manual -03:00 setting keep dhEmi in the generated XML
        // predictable, and the environment is set to production for every note.
        fixarFusoHorario();
        c.conf()->WebServices()->TimeZoneConf.ModoDeteccao = tzManual;
        c.conf()->WebServices()->TimeZoneConf.TimeZoneStr = QStringLiteral("-03:00");
        c.conf()->WebServices()->Ambiente = taProducao;
    }

    void usarCertificado()
    {
        c.conf()->Geral()->SetSSLLib(libOpenSSL);
        c.conf()->Certificados()->SetArquivoPFX(certteste::empresa().pfx);
        c.conf()->Certificados()->SetSenha(certteste::senha());
    }

    // The XML of a fixture note made by a collection of its own.
    QString xmlDeNota(int numero)
    {
        // The note is made in the second component, so fixture XML never enters the collection
        // under test. It stays in outra, where the loading test later reads its key.
        NotaFiscal &nota = outra.nfe.NotasFiscais().Add();
        preencherNota(nota.NFe());
        nota.NFe().ide.nNF = numero;
        return nota.GerarXML();
    }

    // Collects only file names, from the root folder and its nfe subfolder, so a test can check
    // where signing or saving wrote, or that nothing was written.
    QStringList arquivosGravados() const
    {
        QStringList r;
        QDir raiz(c.pasta.path());
        for (const QString &nome : raiz.entryList({QStringLiteral("*.xml")}, QDir::Files))
            r << nome;
        QDir pastaNFe(c.pasta.path() + QStringLiteral("/nfe"));
        for (const QString &nome : pastaNFe.entryList({QStringLiteral("*.xml")}, QDir::Files))
            r << nome;
        return r;
    }

    // c is the component under test. outra only supplies XML of fixture notes.
    ComponenteDeTeste c;
    ComponenteDeTeste outra;
};

TEST_F(NotasFiscais, DefaultsOfANewNoteAndTheDanfeView)
{
    // The DANFE is set to landscape before it is linked, and a note added afterwards takes tpImp
    // from it.
    TRURoDFeDANFeReport danfe;
    danfe.SetTipoDANFE(tiPaisagem);
    c.nfe.SetDANFE(&danfe);
    // Model and emission form are set before Add, because the new note reads them when it is
    // created: model 65 and teOffLine.
    c.conf()->GetGeral()->SetModeloDF(moNFCe);
    c.conf()->Geral()->FormaEmissao = teOffLine;

    NotaFiscal &nota = c.nfe.NotasFiscais().Add();
    const TNFe &n = nota.NFe();
    EXPECT_EQ(n.ide.tpNF, tnfSaida);
    EXPECT_EQ(n.ide.verProc, QStringLiteral("Kelvora"));
    EXPECT_EQ(n.emit_.enderEmit.nro, QStringLiteral("SEM NUMERO"));
    EXPECT_EQ(n.emit_.enderEmit.cPais, 1058);
    EXPECT_EQ(n.dest.enderDest.xPais, QStringLiteral("BRASIL"));
    EXPECT_EQ(n.ide.mod, 65);
    EXPECT_DOUBLE_EQ(n.infNFe.versao, 4.0);
    EXPECT_EQ(n.ide.tpAmb, taProducao);
    EXPECT_EQ(n.ide.tpEmis, teOffLine);
    EXPECT_EQ(n.ide.tpImp, tiPaisagem);

    // The DANFE reaches the note through the component's base.
    nota.NFe().infAdic.infCpl = QStringLiteral("Entregar pela manhã");
    nota.NFe().emit_.CNPJCPF = QStringLiteral("11222333000181");
    // The DANFE reaches the same component through its base interface, and indexes past
    // NotasFiscais_Count throw EListError.
    kv::ComponenteNFe *base = danfe.RURoNFe();
    ASSERT_EQ(base, &c.nfe);
    EXPECT_EQ(base->NotasFiscais_Count(), 1);
    EXPECT_EQ(base->NotasFiscais_NFe(0).emit_CNPJCPF(), QStringLiteral("11222333000181"));
    EXPECT_EQ(danfe.TextoInfCpl(base->NotasFiscais_NFe(0)), QStringLiteral("Entregar pela manhã"));
    EXPECT_THROW(base->NotasFiscais_NFe(1), EListError);
    c.conf()->GetArquivos()->EmissaoPathNFe = true;
    EXPECT_TRUE(base->EmissaoPathNFe());
    // Unlinks the DANFE before the local report object is destroyed at the end of the test.
    c.nfe.SetDANFE(nullptr);
}

TEST_F(NotasFiscais, GenerationFollowsTheComponentsTimeZone)
{
    NotaFiscal &nota = c.nfe.NotasFiscais().Add();
    preencherNota(nota.NFe());
    // The time zone is read on each GerarXML call, not when the note is filled. Changing it
    // between calls changes only the offset, while the local time 10:20:30 stays the same.
    c.conf()->WebServices()->TimeZoneConf.TimeZoneStr = QStringLiteral("-02:00");
    EXPECT_TRUE(nota.GerarXML().contains(QStringLiteral("<dhEmi>2024-03-15T10:20:30-02:00</dhEmi>")));
    c.conf()->WebServices()->TimeZoneConf.TimeZoneStr = QStringLiteral("-05:00");
    EXPECT_TRUE(nota.GerarXML().contains(QStringLiteral("<dhEmi>2024-03-15T10:20:30-05:00</dhEmi>")));
    // GerarXML stores the text, with declaration, in XMLOriginal. XMLAssinado stays empty until
    // signing, and the key has 44 characters.
    EXPECT_TRUE(nota.XMLOriginal.startsWith(QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?><NFe ")));
    EXPECT_TRUE(nota.XMLAssinado.isEmpty());
    EXPECT_EQ(nota.ChaveNumerica().size(), 44);
}

TEST_F(NotasFiscais, LoadingSplitsDocumentsAndKeepsTheProtocol)
{
    // Declarations are stripped so that two notes can be joined with whitespace between them.
    // LoadFromString must split them into two notes, in order.
    const QString primeira = kv::removerDeclaracaoXml(xmlDeNota(11));
    const QString segunda = kv::removerDeclaracaoXml(xmlDeNota(12));
    EXPECT_TRUE(c.nfe.NotasFiscais().LoadFromString(primeira + QStringLiteral("\n  ") + segunda));
    ASSERT_EQ(c.nfe.NotasFiscais().Count(), 2);
    EXPECT_EQ(c.nfe.NotasFiscais()[0].NFe().ide.nNF, 11);
    EXPECT_EQ(c.nfe.NotasFiscais()[1].NFe().ide.nNF, 12);

    c.nfe.NotasFiscais().Clear();
    // This is the key of outra's first note, number 11, which is the note primeira came from.
    const QString chave = outra.nfe.NotasFiscais()[0].ChaveNumerica();
    const QString processada = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
                                              "<nfeProc versao=\"4.00\" xmlns=\"http://www.portalfiscal.inf.br/nfe\">") +
                               primeira + protocolo(chave) + QStringLiteral("</nfeProc>");
    // An nfeProc wrapper loads as a single note that keeps its protocol: cStat 100, the protocol
    // number, and the authorised and processed flags.
    EXPECT_TRUE(c.nfe.NotasFiscais().LoadFromString(processada));
    ASSERT_EQ(c.nfe.NotasFiscais().Count(), 1);
    const NotaFiscal &nota = c.nfe.NotasFiscais()[0];
    EXPECT_EQ(nota.CStatProtocolo(), 100);
    EXPECT_EQ(nota.NFe().procNFe.nProt, QStringLiteral("135240000000001"));
    EXPECT_TRUE(nota.Autorizada());
    EXPECT_TRUE(nota.Processada());
    EXPECT_EQ(nota.ChaveNumerica(), chave);

    // Nothing that looks like a note: nothing added, and no endless cutting.
    c.nfe.NotasFiscais().Clear();
    // A closing tag ahead of an opening one, and an empty string, both return false and add
    // nothing.
    EXPECT_FALSE(c.nfe.NotasFiscais().LoadFromString(QStringLiteral("</NFe><NFe>")));
    EXPECT_FALSE(c.nfe.NotasFiscais().LoadFromString(QString()));
}

TEST_F(NotasFiscais, FileWithoutDeclarationLoadsLikeOneWithIt)
{
    const QString xml = xmlDeNota(77);
    // The same note is written with and without a declaration. Both loads give the same fields,
    // NomeArq is the path read, and XMLOriginal starts with a declaration even when the file had
    // none.
    for (const QString &texto : {xml, kv::removerDeclaracaoXml(xml)}) {
        const QString arquivo = c.pasta.path() + QStringLiteral("/entrada.xml");
        QFile f(arquivo);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(texto.toUtf8());
        f.close();

        c.nfe.NotasFiscais().Clear();
        EXPECT_TRUE(c.nfe.NotasFiscais().LoadFromFile(arquivo));
        ASSERT_EQ(c.nfe.NotasFiscais().Count(), 1);
        const NotaFiscal &nota = c.nfe.NotasFiscais()[0];
        EXPECT_EQ(nota.NFe().ide.nNF, 77);
        EXPECT_EQ(nota.NFe().emit_.xNome, QStringLiteral("KELVORA DISTRIBUIDORA LTDA"));
        EXPECT_EQ(nota.NomeArq, arquivo);
        EXPECT_TRUE(nota.XMLOriginal.startsWith(QStringLiteral("<?xml")));
    }
    // A missing file throws instead of returning false.
    EXPECT_THROW(c.nfe.NotasFiscais().LoadFromFile(c.pasta.path() + QStringLiteral("/falta.xml")),
                 ERURoNFeException);

    // A received file with a document type declaration ahead of the note is
    // refused whole, its entities never read.
    const QString arquivo = c.pasta.path() + QStringLiteral("/doctype.xml");
    QFile f(arquivo);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(QStringLiteral("<?xml version=\"1.0\"?>\n<!doctype NFe [<!ENTITY x SYSTEM \"file:///etc/passwd\">]>\n")
                .toUtf8() +
            kv::removerDeclaracaoXml(xml).toUtf8());
    f.close();
    c.nfe.NotasFiscais().Clear();
    // The load must throw, with a message naming DOCTYPE, and leave the collection empty.
    try {
        c.nfe.NotasFiscais().LoadFromFile(arquivo);
        ADD_FAILURE() << "a file with a DOCTYPE was loaded";
    } catch (const ERURoNFeException &e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("DOCTYPE"))) << e.message().toStdString();
    }
    EXPECT_EQ(c.nfe.NotasFiscais().Count(), 0);
}

TEST_F(NotasFiscais, FileNamesAndSaving)
{
    NotaFiscal &vazia = c.nfe.NotasFiscais().Add();
    // XML without an Id gives no key to name the file, so GravarXML throws and no file is written.
    vazia.SetXML(QStringLiteral("<NFe/>"));
    try {
        vazia.GravarXML();
        ADD_FAILURE();
    } catch (const ERURoNFeException &e) {
        EXPECT_EQ(e.message(), QStringLiteral("ID Inválido. Impossível Salvar XML"));
    }
    EXPECT_EQ(arquivosGravados(), QStringList());

    NotaFiscal &nota = c.nfe.NotasFiscais().Add();
    preencherNota(nota.NFe());
    nota.GerarXML();
    // An absolute name is kept and the given folder ignored. A bare name is joined to the given
    // folder, e.g. "nota.xml" with "/dada" gives "/dada/nota.xml".
    EXPECT_EQ(nota.CalcularNomeArquivoCompleto(QStringLiteral("/outra/pasta/nota.xml"), QStringLiteral("/ignorada")),
              QStringLiteral("/outra/pasta/nota.xml"));
    EXPECT_EQ(nota.CalcularNomeArquivoCompleto(QStringLiteral("nota.xml"), QStringLiteral("/dada")),
              QStringLiteral("/dada/nota.xml"));

    // Given no name, GravarXML saves under <pasta>/nfe/<key>-nfe.xml, and the file content equals
    // XMLOriginal.
    ASSERT_TRUE(nota.GravarXML());
    EXPECT_EQ(nota.NomeArq, c.pasta.path() + QStringLiteral("/nfe/") + nota.ChaveNumerica() +
                                QStringLiteral("-nfe.xml"));
    QFile gravado(nota.NomeArq);
    ASSERT_TRUE(gravado.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromUtf8(gravado.readAll()), nota.XMLOriginal);
}

TEST_F(NotasFiscais, SigningNFCeFillsTheQrCodeAndStaysValid)
{
    usarCertificado();
    c.conf()->GetGeral()->SetModeloDF(moNFCe);
    c.conf()->GetGeral()->SetIdCSC(QStringLiteral("1"));
    c.conf()->GetGeral()->SetCSC(QStringLiteral("CODIGO"));
    NotaFiscal &nota = c.nfe.NotasFiscais().Add();
    preencherNota(nota.NFe(), 65);
    // Assinar fills the infNFeSupl group and the signature fields, and afterwards XMLOriginal
    // equals XMLAssinado, so the signed text replaces the generated one.
    nota.Assinar();

    const TNFe &n = nota.NFe();
    // The QR code starts with the authoriser's address and the key, followed by the fixed
    // parameter text |2|1|1|.
    EXPECT_TRUE(n.infNFeSupl.qrCode.startsWith(QStringLiteral("https://www.nfce.fazenda.sp.gov.br/qrcode?p=") +
                                               nota.ChaveNumerica() + QStringLiteral("|2|1|1|")));
    EXPECT_EQ(n.infNFeSupl.urlChave, QStringLiteral("https://www.nfce.fazenda.sp.gov.br/consulta"));
    EXPECT_FALSE(n.Signature.DigestValue.isEmpty());
    EXPECT_TRUE(n.Signature.URI.endsWith(nota.ChaveNumerica()));
    EXPECT_EQ(nota.XMLAssinado, nota.XMLOriginal);
    EXPECT_TRUE(nota.XMLAssinado.contains(QStringLiteral("<infNFeSupl><qrCode>")));

    // Written again with the QR code, the signature still holds and the
    // note passes the schema.
    QString saida;
    // xmlsecAceita checks the signature over the infNFe reference, and saida receives the tool's
    // output for the failure message.
    EXPECT_TRUE(certteste::xmlsecAceita(nota.XMLAssinado, QStringLiteral("infNFe"), &saida)) << saida.toStdString();
    EXPECT_NO_THROW(nota.Validar());
    EXPECT_EQ(errosDeSchema(nota.XMLAssinado), QStringList());
    // Signing saved the note under its key.
    EXPECT_EQ(arquivosGravados(), QStringList{nota.ChaveNumerica() + QStringLiteral("-nfe.xml")});
}

TEST_F(NotasFiscais, QrCodeOfModel55OnlyForPrintType6)
{
    usarCertificado();
    // With this flag set, signing must write no files at all.
    c.conf()->GetArquivos()->SalvarApenasNFeProcessadas = true;
    struct Caso
    {
        TRURoTipoImpressao tpImp;
        bool comQrCode;
    };
    // For model 55, only tiSimplificadoTipo2 gets qrCode and urlChave. Portrait gets neither, yet
    // both notes are signed.
    for (const Caso caso : {Caso{tiRetrato, false}, Caso{tiSimplificadoTipo2, true}}) {
        NotaFiscal &nota = c.nfe.NotasFiscais().Add();
        preencherNota(nota.NFe());
        nota.NFe().ide.tpImp = caso.tpImp;
        nota.Assinar();
        EXPECT_EQ(!nota.NFe().infNFeSupl.qrCode.isEmpty(), caso.comQrCode) << caso.tpImp;
        EXPECT_EQ(!nota.NFe().infNFeSupl.urlChave.isEmpty(), caso.comQrCode) << caso.tpImp;
        EXPECT_FALSE(nota.XMLAssinado.isEmpty());
    }
    // Only processed notes are saved: signing wrote nothing.
    EXPECT_EQ(arquivosGravados(), QStringList());
}

TEST_F(NotasFiscais, NoteOfAnotherCompanyIsNotSignedUnlessAHandlerSigns)
{
    usarCertificado();
    NotaFiscal &nota = c.nfe.NotasFiscais().Add();
    preencherNota(nota.NFe());
    // A CNPJ different from the certificate's makes Assinar throw and leaves XMLAssinado empty.
    nota.NFe().emit_.CNPJCPF = QStringLiteral("11444777000161");
    try {
        nota.Assinar();
        ADD_FAILURE();
    } catch (const ERURoDFeException &e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("O CNPJ do Documento é diferente do CNPJ do Certificado Digital")))
            << e.message().toStdString();
    }
    EXPECT_TRUE(nota.XMLAssinado.isEmpty());

    int chamadas = 0;
    // With an OnAntesDeAssinar handler set, the CNPJ mismatch no longer stops signing: the handler
    // runs once and the note is signed.
    c.nfe.SetOnAntesDeAssinar([&](QString &, const QString &, const QString &, const QString &, const QString &,
                                  const QString &) { ++chamadas; });
    EXPECT_NO_THROW(nota.Assinar());
    EXPECT_EQ(chamadas, 1);
    EXPECT_FALSE(nota.XMLAssinado.isEmpty());
}

TEST_F(NotasFiscais, ValidationMessages)
{
    c.conf()->Geral()->SetSSLXmlSignLib(xsLibXml2);
    NotaFiscal &nota = c.nfe.NotasFiscais().Add();
    preencherNota(nota.NFe());
    nota.NFe().ide.nNF = 321;
    // XML without an NFe element makes Validar throw. The message is a header naming the note
    // number 321, a blank line, then the detail.
    nota.SetXML(QStringLiteral("<outro/>"));
    try {
        nota.Validar();
        ADD_FAILURE();
    } catch (const ERURoNFeException &e) {
        EXPECT_EQ(e.message(),
                  QStringLiteral("Falha na validação dos dados da nota: 321\r\n\r\nNFe não encontrada no XML"));
    }
    // ErroValidacao keeps only the header line and its CRLF.
    EXPECT_EQ(nota.ErroValidacao, QStringLiteral("Falha na validação dos dados da nota: 321\r\n"));

    // An unsigned note lacks the signature the schema requires.
    nota.GerarXML();
    // With ExibirErroSchema false, the collection throws only the short ErroValidacao, while
    // ErroValidacaoCompleto keeps the schema detail that names Signature.
    c.conf()->Geral()->ExibirErroSchema = false;
    try {
        c.nfe.NotasFiscais().Validar();
        ADD_FAILURE();
    } catch (const ERURoNFeException &e) {
        EXPECT_EQ(e.message(), nota.ErroValidacao);
        EXPECT_TRUE(nota.ErroValidacaoCompleto.contains(QStringLiteral("Signature"))) <<
            nota.ErroValidacaoCompleto.toStdString();
    }
}

TEST_F(NotasFiscais, PrintingNeedsALinkedDanfe)
{
    NotaFiscal &nota = c.nfe.NotasFiscais().Add();
    // Runs f and returns the ERURoNFeException message, or an empty string if nothing was thrown.
    const auto mensagem = [](const std::function<void()> &f) {
        try {
            f();
        } catch (const ERURoNFeException &e) {
            return e.message();
        }
        return QString();
    };
    // The note's message says DANFe for model 55 and DANFCe once the model is 65. The collection's
    // Imprimir spells it DANFE.
    EXPECT_EQ(mensagem([&] { nota.Imprimir(); }), QStringLiteral("Componente DANFe não associado."));
    c.conf()->GetGeral()->SetModeloDF(moNFCe);
    EXPECT_EQ(mensagem([&] { nota.ImprimirPDF(); }), QStringLiteral("Componente DANFCe não associado."));
    EXPECT_EQ(mensagem([&] { c.nfe.NotasFiscais().Imprimir(); }), QStringLiteral("Componente DANFE não associado."));
    // A collection built with a null owner throws from its constructor.
    EXPECT_EQ(mensagem([&] { TNotasFiscais outraColecao(nullptr); }),
              QStringLiteral("AOwner deve ser do tipo TRURoNFe"));
}

} // namespace
