// What every CT-e service does with an authority's protocol: find the CT-e
// it names (only by a 44-digit key), check its digest, copy its fields,
// build the processed document and save it where the settings say.

#include "dfe/core/TConsReciDFe.h"
#include "dfe/core/TRURoDFe.h"
#include "dfe/cte/ERURoCTeException.h"
#include "dfe/cte/TProcCTe.h"
#include "dfe/cte/tests/ApoioComponenteCTe.h"
#include "dfe/cte/ws/TCTeWebService.h"

#include <QFileInfo>

#include <gtest/gtest.h>

using namespace ctecomponente;

namespace {

// The protocol steps are the services' own; this opens them to the test.
class ServicoComProtocolo : public TCTeWebService
{
public:
    using TCTeWebService::TCTeWebService;
    using TCTeWebService::ConferirDigest;
    using TCTeWebService::ConhecimentoDaChave;
    using TCTeWebService::CopiarProtocolo;
    using TCTeWebService::GerarProcessado;
    using TCTeWebService::SalvarProcessado;
};

// Reads a whole file as UTF-8. A file that cannot be opened yields an empty string, so a content
// check against a missing file fails as a mismatch instead of stopping the test.
QString lerArquivo(const QString &caminho)
{
    QFile f(caminho);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

// Each test starts with one signed CT-e in the component and a protocol whose key and digest are
// that CT-e's own, so every protocol step accepts it until a test changes a field or a setting.
class ProtocoloCTe : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The certificate is set before the new CT-e is signed. The key and digest are read only
        // after signing, so the protocol carries exactly what the signed document holds.
        t.usarCertificado();
        Conhecimento &item = t.novo();
        item.Assinar();
        chave = item.NumID();
        protocolo.tpAmb = taHomologacao;
        protocolo.verAplic = QStringLiteral("SP-CTe-1");
        protocolo.chDFe = chave;
        protocolo.dhRecbto = QDateTime::fromString(QStringLiteral("2024-03-15T10:20:30-03:00"), Qt::ISODate);
        protocolo.nProt = QStringLiteral("135240000000001");
        // Copying the CT-e's own digest is what lets ConferirDigest pass the protocol when nothing
        // else is changed.
        protocolo.digVal = item.CTe().Signature.DigestValue;
        protocolo.cStat = 100;
        protocolo.xMotivo = QStringLiteral("Autorizado o uso do CT-e");
        // "4.00" matches the versao attribute that the built cteProc is expected to carry.
        servico.VersaoDados = QStringLiteral("4.00");
    }

    // Builds the protCTe XML by hand with the same values as `protocolo`, so GerarProcessado gets
    // text that agrees with the copied fields. The key and digest are spliced in because they
    // exist only after SetUp signs.
    QString textoProtocolo() const
    {
        return QStringLiteral("<protCTe versao=\"4.00\"><infProt><tpAmb>2</tpAmb><verAplic>SP-CTe-1</verAplic><chCTe>") +
               chave +
               QStringLiteral("</chCTe><dhRecbto>2024-03-15T10:20:30-03:00</dhRecbto><nProt>135240000000001</nProt>"
                              "<digVal>") +
               protocolo.digVal +
               QStringLiteral("</digVal><cStat>100</cStat><xMotivo>Autorizado o uso do CT-e</xMotivo></infProt>"
                              "</protCTe>");
    }

    // The table has only the SP homologation section with its QR-code address; these tests never
    // send a request.
    ComponenteDeTeste t{QStringLiteral("[CTe_SP_H]\nURL-QRCode=https://sp.local/qrcode\n")};
    // Declared after `t`, so `t` is built first and `&t.cte` points at a live object when
    // `servico` is constructed.
    ServicoComProtocolo servico{&t.cte};
    QString chave;
    TProtDFeCollectionItem protocolo;
};

TEST_F(ProtocoloCTe, OnlyAKeyOf44DigitsNamesADocument)
{
    EXPECT_EQ(servico.ConhecimentoDaChave(chave), &t.cte.Conhecimentos()[0]);
    // Each near-miss must find nothing: the "CTe"-prefixed form, 43 digits, a path-like string of
    // the right length ("../" plus the last 41 digits is 44 characters), and the key with its last
    // digit changed to another digit.
    for (const QString &outra : {QStringLiteral("CTe") + chave, chave.left(43), QStringLiteral("../") + chave.mid(3),
                                 QString(chave).replace(43, 1, QLatin1Char(chave.at(43) == u'1' ? '2' : '1'))})
        EXPECT_EQ(servico.ConhecimentoDaChave(outra), nullptr) << outra.toStdString();
}

TEST_F(ProtocoloCTe, DigestMismatchRefusesTheProtocolUnlessSwitchedOff)
{
    Conhecimento &cte = t.cte.Conhecimentos()[0];
    const QString doCTe = cte.CTe().Signature.DigestValue;
    ASSERT_FALSE(doCTe.isEmpty());
    // The exact digest and an empty one from the authority both pass the default check.
    EXPECT_NO_THROW(servico.ConferirDigest(cte, doCTe));
    EXPECT_NO_THROW(servico.ConferirDigest(cte, QString()));
    try {
        // By default the comparison is case-sensitive, so the lower-cased digest is refused, and
        // the message names the key.
        servico.ConferirDigest(cte, doCTe.toLower());
        ADD_FAILURE() << "a digest of other case was accepted";
    } catch (const ERURoCTeException &e) {
        EXPECT_EQ(e.message(), QStringLiteral("DigestValue do documento ") + chave + QStringLiteral(" não confere."));
    }
    // The situation query compares without regard to case, and not at all
    // when the CT-e has no digest.
    EXPECT_NO_THROW(servico.ConferirDigest(cte, doCTe.toLower(), true));
    EXPECT_THROW(servico.ConferirDigest(cte, QStringLiteral("outro"), true), ERURoCTeException);
    t.conf()->Geral()->ValidarDigest = false;
    EXPECT_NO_THROW(servico.ConferirDigest(cte, QStringLiteral("outro")));
    // Validation is switched back on so that the last check shows the skip comes from the CT-e's
    // empty digest, not from the switch.
    t.conf()->Geral()->ValidarDigest = true;
    cte.CTe().Signature.DigestValue.clear();
    EXPECT_NO_THROW(servico.ConferirDigest(cte, QStringLiteral("outro"), true));
}

TEST_F(ProtocoloCTe, AuthorisedCTeBecomesAValidCteProcInItsOwnFile)
{
    Conhecimento &cte = t.cte.Conhecimentos()[0];
    // Signing wrote the CT-e under its default name.
    const QString arquivo = cte.CalcularNomeArquivoCompleto();
    ASSERT_TRUE(QFileInfo::exists(arquivo)) << arquivo.toStdString();

    // Copying fills protCTe from the struct, and the CT-e then reports itself as processed.
    servico.CopiarProtocolo(cte, protocolo, chave);
    EXPECT_EQ(cte.CTe().protCTe.nProt, protocolo.nProt);
    EXPECT_EQ(cte.CTe().protCTe.chCTe, chave);
    EXPECT_TRUE(cte.Processado());

    // The declaration is stripped because the test expects the signed CT-e to follow the cteProc
    // opening tag directly, without its own declaration.
    const QString assinado = kv::removerDeclaracaoXml(cte.XMLAssinadoAtual());
    servico.GerarProcessado(cte, cte.XMLAssinadoAtual(), textoProtocolo(), false);
    // The signed CT-e and the protocol go in unchanged, so the signature
    // still holds. (Checked against procCTe_v4.00.xsd once the writer
    // writes every group the schema requires.)
    const QString proc = cte.XMLDocumento();
    EXPECT_TRUE(proc.contains(QStringLiteral("<cteProc versao=\"4.00\" xmlns=\"http://www.portalfiscal.inf.br/cte\">") +
                              assinado))
        << proc.left(400).toStdString();
    // The protocol text must be the last child, right before the closing tag.
    EXPECT_TRUE(proc.endsWith(textoProtocolo() + QStringLiteral("</cteProc>"))) << proc.right(600).toStdString();

    servico.SalvarProcessado(cte);
    // A CT-e without a file of its own is saved under the default name computed before.
    EXPECT_EQ(cte.NomeArq, arquivo);
    EXPECT_EQ(lerArquivo(arquivo), proc);

    // A CT-e loaded from a file of its own gets that file rewritten, and
    // the default name too.
    const QString proprio = t.pasta.path() + QStringLiteral("/meu-cte.xml");
    gravarTexto(proprio, QStringLiteral("<antigo/>"));
    // The default file is removed, so the last check proves it was written again rather than left
    // over from the first save.
    QFile::remove(arquivo);
    cte.NomeArq = proprio;
    servico.SalvarProcessado(cte);
    EXPECT_EQ(lerArquivo(proprio), proc);
    EXPECT_EQ(lerArquivo(arquivo), proc);
}

TEST_F(ProtocoloCTe, SavingFollowsTheSettings)
{
    Conhecimento &cte = t.cte.Conhecimentos()[0];
    const QString arquivo = cte.CalcularNomeArquivoCompleto();
    // The signed file is read before any save so that the skipped saves can be shown to leave it
    // byte for byte.
    const QString assinado = lerArquivo(arquivo);
    // The status differs from the 100 set in SetUp; this is the denied case named below.
    protocolo.cStat = 301;
    servico.CopiarProtocolo(cte, protocolo, chave);
    servico.GerarProcessado(cte, cte.XMLAssinadoAtual(), textoProtocolo(), false);

    // A denied CT-e is not saved when only processed ones are.
    t.conf()->GetArquivos()->SalvarApenasCTeProcessados = true;
    servico.SalvarProcessado(cte);
    EXPECT_EQ(lerArquivo(arquivo), assinado);
    t.conf()->GetArquivos()->SalvarApenasCTeProcessados = false;
    t.conf()->Arquivos()->Salvar = false;
    servico.SalvarProcessado(cte);
    EXPECT_EQ(lerArquivo(arquivo), assinado);

    // With both switches allowing it, the denied document is written over the signed one.
    t.conf()->Arquivos()->Salvar = true;
    servico.SalvarProcessado(cte);
    EXPECT_EQ(lerArquivo(arquivo), cte.XMLDocumento());
}

TEST_F(ProtocoloCTe, AFailedBuildOrAnotherKeysProtocolLeavesTheDocumentAndItsFile)
{
    Conhecimento &cte = t.cte.Conhecimentos()[0];
    const QString arquivo = cte.CalcularNomeArquivoCompleto();
    const QString assinado = lerArquivo(arquivo);
    const QString documento = cte.XMLDocumento();
    ASSERT_FALSE(assinado.isEmpty());
    QString outraChave = chave;
    // The other key differs from `chave` only at index 30.
    outraChave.replace(30, 1, QLatin1Char(chave.at(30) == u'1' ? '2' : '1'));

    struct Caso
    {
        const char *nome;
        QString base;
        QString protocolo;
        QString mensagem;
    };
    // The second case is checked only by prefix, because the message goes on with a detail after
    // "não gerado: ".
    const Caso casos[] = {
        {"no protocol text", cte.XMLAssinadoAtual(), QString(),
         QStringLiteral("XML processado do CT-e ") + chave +
             QStringLiteral(" não gerado: resposta sem protocolo de autorização.")},
        {"no CT-e element", QStringLiteral("<outro/>"), textoProtocolo(),
         QStringLiteral("XML processado do CT-e ") + chave + QStringLiteral(" não gerado: ")},
        {"another key's protocol", cte.XMLAssinadoAtual(), QString(textoProtocolo()).replace(chave, outraChave),
         QStringLiteral("O protocolo da resposta é da chave ") + outraChave +
             QStringLiteral(", não da chave do CT-e ") + chave + QLatin1Char('.')},
    };
    for (const Caso &caso : casos) {
        try {
            servico.GerarProcessado(cte, caso.base, caso.protocolo, false);
            ADD_FAILURE() << caso.nome << ": built";
        } catch (const ERURoCTeException &e) {
            EXPECT_TRUE(e.message().startsWith(caso.mensagem)) << caso.nome << ": " << e.message().toStdString();
        }
        // After every failure the stored document and its file are unchanged, so each case starts
        // from the same state as the first.
        EXPECT_EQ(cte.XMLDocumento(), documento) << caso.nome;
        EXPECT_EQ(lerArquivo(arquivo), assinado) << caso.nome;
    }
}

} // namespace
