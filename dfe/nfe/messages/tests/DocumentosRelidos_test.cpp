// Documents as the authorities publish them, read back and written again:
// a processed correction letter (the issuer's event and the authority's
// answer, each an infEvento, each signed), an export endorsement registered
// by the federal revenue, a processed number voiding, and a CT-e event
// handed to the NF-e event reader. Every value reaches the model; what is
// written again is the same event, valid against the official schema, or
// carries an alert naming the field; signatures are accepted by our
// verification exactly when xmlsec1 accepts them.

#include "ApoioMensagens.h"
#include "dfe/core/ERURoNFeException.h"
#include "dfe/core/TDFeSSL.h"
#include "dfe/core/tests/CertificadosTeste.h"
#include "dfe/nfe/messages/TRetEventoNFe.h"
#include "dfe/nfe/messages/TinutNFe.h"
#include "dfe/nfe/tests/ApoioNFeTeste.h"
#include "tests/support/QtPrinters.h"

#include <gtest/gtest.h>

using namespace msgteste;

namespace {

// The access key carried by the correction-letter fixture. Event Ids are built as ID, the
// six-digit type, this key and a two-digit sequence, so the letter's own Id is ID110110, then the
// key, then 01.
const QString kChave = QStringLiteral("35250311222333000181550010000012341123456783");

// Reads a file from the fixtures folder as UTF-8. If the file fails to open, that is a non-fatal
// failure naming it, and the test goes on with an empty text, since readAll of a closed file
// yields nothing.
QString fixtura(const char *nome)
{
    QFile f(kv::test::sourceDir() + QStringLiteral("/dfe/nfe/messages/tests/fixtures/") + QLatin1StringView(nome));
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << nome;
    return QString::fromUtf8(f.readAll());
}

// The text from the first `inicio` to the `fim` after it, both included.
QString trecho(const QString &texto, const QString &inicio, const QString &fim, qsizetype de = 0)
{
    // The end tag is searched from the start of the first match, so a `fim` that comes before
    // `inicio` is ignored. For "a<x>b</x>c" with "<x>" and "</x>", i is 1 and f is 5, and the
    // length 5 + 4 - 1 = 8 gives "<x>b</x>". If either tag is missing, the result is an empty
    // string.
    const qsizetype i = texto.indexOf(inicio, de);
    const qsizetype f = i < 0 ? -1 : texto.indexOf(fim, i);
    return f < 0 ? QString() : texto.mid(i, f + fim.size() - i);
}

// A day and time in March 2025, built without a zone, so Qt takes it as local time.
QDateTime momento(int dia, int hora, int minuto, int segundo = 0)
{
    return QDateTime(QDate(2025, 3, dia), QTime(hora, minuto, segundo));
}

// An alert names its element as "/tag(", as in "ID:HP15/nSeqEvento() - ...". The slash and the
// parenthesis keep a tag from matching inside a longer name, so CondUso does not match an alert
// about xCondUso.
bool alertaSobre(const QStringList &alertas, const QString &tag)
{
    for (const QString &a : alertas)
        if (a.contains(QLatin1Char('/') + tag + QLatin1Char('(')))
            return true;
    return false;
}

// Two signers share each test. The issuer signs with the company certificate and the authority
// with a leaf certificate generated for it; both use OpenSSL and libxml2 and the same password.
class DocumentosRelidos : public ::testing::Test
{
protected:
    void SetUp() override
    {
        for (TDFeSSL *ssl : {&m_emitente, &m_autoridade}) {
            ssl->SetSSLCryptLib(cryOpenSSL);
            ssl->SetSSLXmlSignLib(xsLibXml2);
            ssl->SetSenha(certteste::senha());
        }
        m_emitente.SetArquivoPFX(certteste::empresa().pfx);
        // The authority's certificate is generated under the name "autoridade", with a subject of
        // its own that differs from the issuer's.
        m_autoridade.SetArquivoPFX(
            certteste::gerarFolha(QStringLiteral("autoridade"),
                                  QStringLiteral("/C=BR/O=ICP-Brasil/CN=SECRETARIA DA FAZENDA:46377222000129"),
                                  QStringLiteral("0E5F6071"))
                .pfx);
    }

    // The fixture signed as the authorities publish it: the event by its
    // author, then the answer by the authority (signed on its own, where its
    // infEvento is the first one, and put back).
    QString assinarProcessado(const QString &xml, TDFeSSL &autor)
    {
        // The author signs first, on the evento's infEvento. The answer is then cut from this
        // signed text, so the replacement below finds it exactly as it stands there.
        const QString comEvento = autor.Assinar(xml, QStringLiteral("evento"), QStringLiteral("infEvento"));
        const QString resposta = trecho(comEvento, QStringLiteral("<retEvento "), QStringLiteral("</retEvento>"));
        // Cut out alone, the answer gets the NF-e namespace declared on its root before the
        // authority signs it. That declaration stays in the document that is returned.
        const QString avulsa = QString(resposta).replace(
            QStringLiteral("<retEvento "), QStringLiteral("<retEvento xmlns=\"http://www.portalfiscal.inf.br/nfe\" "));
        // Every copy of the unsigned answer is swapped for the signed one. The result holds two
        // signatures: the author's inside the event and the authority's inside the answer.
        return QString(comEvento).replace(
            resposta, m_autoridade.Assinar(avulsa, QStringLiteral("retEvento"), QStringLiteral("infEvento")));
    }

    // Verification runs through the issuer's signer even for documents the authority signed, and
    // the endorsement test expects acceptance there too, so the verdict does not depend on which
    // certificate this signer holds.
    bool verificar(const QString &xml, const QString &elemento, QString &mensagem)
    {
        return m_emitente.SSLXmlSignClass()->ValidarAssinatura(xml, mensagem, elemento);
    }

    // Our verdict and xmlsec1's agree, and are `aceita`.
    void conferirAssinatura(const QString &xml, const QString &elemento, bool aceita)
    {
        // Both verdicts are always taken, even when the first one differs. Each carries its own
        // tool's message into the failure output.
        QString mensagem, saida;
        EXPECT_EQ(verificar(xml, elemento, mensagem), aceita) << mensagem.toStdString();
        EXPECT_EQ(certteste::xmlsecAceita(xml, elemento, &saida), aceita) << saida.toStdString();
    }

    // The read event written again in a batch of its own, with the
    // signature it was read with.
    static QString reescrever(const TRetEventoNFe &lido, TEventoNFe &lote)
    {
        // The batch gets an Id of 1 and the version read from the document. Its one event is the
        // event that was read, together with the signature it was read with, so the written text
        // can be compared with the fixture.
        lote.idLote = 1;
        lote.Versao = lido.versao;
        TInfEventoCollectionItem &e = lote.Evento.New();
        e.InfEvento = lido.InfEvento;
        e.signature = lido.signature;
        EXPECT_TRUE(lote.GerarXml());
        return lote.XmlGerado;
    }

    TDFeSSL m_emitente;
    TDFeSSL m_autoridade;
};

TEST_F(DocumentosRelidos, ProcessedCorrectionLetterIsVerifiedAsXmlsecVerifiesIt)
{
    const QString assinado = assinarProcessado(fixtura("procEventoNFe-cce.xml"), m_emitente);
    // One signature belongs to the issuer's event and one to the authority's answer.
    ASSERT_EQ(assinado.count(QStringLiteral("<Signature ")), 2);
    EXPECT_EQ(nfeteste::errosDeSchema(assinado, QStringLiteral("procCCeNFe_v1.00.xsd")), QStringList());

    const QString evento = trecho(assinado, QStringLiteral("<evento "), QStringLiteral("</evento>"));
    // An unsigned event of the correction-letter type with sequence 02. It is inserted before the
    // signed event, so a reader that takes the first infEvento would get this one.
    const QString forjado = QStringLiteral("<evento versao=\"1.00\"><infEvento Id=\"ID110110") + kChave +
                            QStringLiteral("02\"><xCorrecao>Valor unitario passa a ser 1,00</xCorrecao></infEvento>"
                                           "</evento>");
    // With Mesma, xmlsec1 must reach the same verdict as our verification. With NaoVe, xmlsec1 is
    // not consulted at all.
    enum Xmlsec { Mesma, NaoVe };
    // Each case holds the document, the refusal our verification must give word for word (empty
    // when it must accept) and whether xmlsec1 is asked. Changing the correction text breaks the
    // event's digest. Giving the answer the event's Id makes that Id appear twice, and both tools
    // refuse it.
    const struct
    {
        const char *nome;
        QString xml;
        QString mensagem; // empty: accepted
        Xmlsec xmlsec;
    } casos[] = {
        {"as published", assinado, QString(), Mesma},
        {"correction changed",
         QString(assinado).replace(QStringLiteral("Rua das Flores, 25"), QStringLiteral("Rua das Flores, 52")),
         QStringLiteral("DigestValue não confere. Conteúdo de \"infEvento\" foi alterado"), Mesma},
        // The issuer's signature covers its event, not the answer beside it.
        {"answer changed",
         QString(assinado).replace(QStringLiteral("vinculado a NF-e"), QStringLiteral("vinculado a NF-e!")), QString(),
         Mesma},
        {"event's Id given to the answer",
         QString(assinado).replace(QStringLiteral("ID135250000000123"), QStringLiteral("ID110110") + kChave +
                                                                             QStringLiteral("01")),
         QStringLiteral("Assinatura recusada: o Id \"ID110110") + kChave +
             QStringLiteral("01\" aparece em mais de um elemento."),
         Mesma},
        // A reader takes the first event; xmlsec1 follows the reference and
        // never asks which one a reader takes.
        {"forged event before the signed one", QString(assinado).replace(evento, forjado + evento),
         QStringLiteral("Assinatura recusada: o documento tem mais de um elemento <infEvento>."), NaoVe},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.nome);
        QString mensagem;
        // Acceptance must match an empty expected message, and the message itself must match
        // exactly, so a refusal for some other reason also fails the case.
        EXPECT_EQ(verificar(c.xml, QStringLiteral("infEvento"), mensagem), c.mensagem.isEmpty());
        EXPECT_EQ(mensagem, c.mensagem);
        if (c.xmlsec == Mesma) {
            QString saida;
            EXPECT_EQ(certteste::xmlsecAceita(c.xml, QStringLiteral("infEvento"), &saida), c.mensagem.isEmpty())
                << saida.toStdString();
        }
    }
}

TEST_F(DocumentosRelidos, ProcessedCorrectionLetterReadsWholeAndIsWrittenAgainUnchanged)
{
    const QString assinado = assinarProcessado(fixtura("procEventoNFe-cce.xml"), m_emitente);
    TRetEventoNFe lido;
    lido.TextoXml = assinado;
    // The processed document, both signatures included, must read without error; MsgErro is
    // printed if it does not.
    ASSERT_TRUE(lido.LerXml()) << lido.MsgErro.toStdString();

    const TInfEvento &ev = lido.InfEvento;
    EXPECT_EQ(lido.versao, "1.00");
    EXPECT_EQ(ev.Id, QStringLiteral("ID110110") + kChave + QStringLiteral("01"));
    EXPECT_EQ(ev.getcOrgao(), 35);
    EXPECT_EQ(ev.tpAmb, taHomologacao);
    EXPECT_EQ(ev.CNPJ, kCNPJ);
    EXPECT_EQ(ev.chNFe, kChave);
    EXPECT_EQ(ev.dhEvento, momento(10, 14, 30));
    EXPECT_EQ(ev.tpEvento, teCCe);
    EXPECT_EQ(ev.nSeqEvento, 1);
    EXPECT_EQ(ev.versaoEvento, "1.00");
    EXPECT_EQ(ev.detEvento.descEvento, "Carta de Correcao");
    EXPECT_EQ(ev.detEvento.xCorrecao, "Endereco de entrega: Rua das Flores, 25 - fundos");
    // The fixture's condition of use is the accented standard text.
    EXPECT_EQ(ev.detEvento.getxCondUso(), TDetEvento::CondicaoUsoPadraoAcentuada());

    // Exactly one answer is read from the processed document.
    ASSERT_EQ(lido.retEvento.Count(), 1);
    const TRetInfEvento &resposta = lido.retEvento.Items(0).RetInfEvento;
    EXPECT_EQ(resposta.Id, "ID135250000000123");
    EXPECT_EQ(resposta.verAplic, "SP_EVENTOS_PL_100");
    EXPECT_EQ(resposta.cStat, 135);
    EXPECT_EQ(resposta.xEvento, "Carta de Correcao registrada");
    EXPECT_EQ(resposta.CNPJDest, "11444777000161");
    EXPECT_EQ(resposta.emailDest, "compras@cliente.com.br");
    EXPECT_EQ(resposta.dhRegEvento, momento(10, 14, 30, 5));
    EXPECT_EQ(resposta.nProt, "135250000000123");

    // The issuer's signature, not the authority's.
    const QString doEvento = trecho(assinado, QStringLiteral("<evento "), QStringLiteral("</evento>"));
    // Both the digest and the signature value that were read appear inside the cut-out evento, so
    // they come from the event's own Signature element.
    EXPECT_TRUE(doEvento.contains(QStringLiteral("<DigestValue>") + lido.signature.DigestValue +
                                  QStringLiteral("</DigestValue>")));
    EXPECT_TRUE(doEvento.contains(lido.signature.SignatureValue));
    EXPECT_FALSE(lido.signature.X509Certificate.isEmpty());

    TEventoNFe lote;
    const QString escrito = reescrever(lido, lote);
    // Writing the read event raises no alert, so every value read stays within the writer's rules.
    EXPECT_EQ(lote.ListaDeAlertas, QStringList());
    // The same event and signature; the batch declares the namespace on it.
    EXPECT_EQ(trecho(escrito, QStringLiteral("<infEvento "), QStringLiteral("</evento>")),
              trecho(doEvento, QStringLiteral("<infEvento "), QStringLiteral("</evento>")));
    // The batch holding the read event is valid against the correction-letter batch schema.
    EXPECT_EQ(nfeteste::errosDeSchema(escrito, QStringLiteral("envCCe_v1.00.xsd")), QStringList());
    // The signature read with the event still verifies in the new batch with both tools, because
    // the event's content from infEvento on is written unchanged, as the comparison above shows.
    conferirAssinatura(escrito, QStringLiteral("infEvento"), true);
}

TEST_F(DocumentosRelidos, ConditionOfUseIsWrittenWordForWordOrAlerted)
{
    // Both standard texts, with and without accents, must be written verbatim and pass the schema.
    // Any other text is still written, but it fails the schema and draws an alert on xCondUso.
    const struct
    {
        const char *nome;
        QString condicao;
        bool oficial;
    } casos[] = {
        {"with accents", TDetEvento::CondicaoUsoPadraoAcentuada(), true},
        {"without accents", TDetEvento::CondicaoUsoPadrao(), true},
        {"other text", QStringLiteral("A Carta de Correção vale nas condições combinadas com o cliente."), false},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.nome);
        TEventoNFe lote;
        TDetEvento &d = novoEvento(preparar(lote), teCCe, kChave).InfEvento.detEvento;
        d.xCorrecao = QStringLiteral("Endereco de entrega: Rua das Flores, 25 - fundos");
        d.setxCondUso(c.condicao);
        ASSERT_TRUE(lote.GerarXml());
        // Each batch is signed on infEvento before the schema check, as it would be when sent.
        const QString assinado = m_emitente.Assinar(lote.XmlGerado, QStringLiteral("evento"), QStringLiteral("infEvento"));
        const QStringList erros = nfeteste::errosDeSchema(assinado, QStringLiteral("envCCe_v1.00.xsd"));
        EXPECT_EQ(erros.isEmpty(), c.oficial) << erros.join(u'\n').toStdString();
        EXPECT_EQ(alertaSobre(lote.ListaDeAlertas, QStringLiteral("xCondUso")), !c.oficial)
            << lote.ListaDeAlertas.join(u'\n').toStdString();
        // Only the official texts are checked word for word; the text written for any other
        // condition is not checked here.
        if (c.oficial) {
            EXPECT_TRUE(lote.XmlGerado.contains(QStringLiteral("<xCondUso>") + c.condicao +
                                                QStringLiteral("</xCondUso>")));
        }
    }
}

TEST_F(DocumentosRelidos, ExportEndorsementReadsEveryItemAndIsWrittenAgainUnchanged)
{
    // The federal revenue authors the endorsement, so the authority's signer signs both the event
    // and the answer.
    TDFeSSL &receita = m_autoridade;
    const QString assinado = assinarProcessado(fixtura("procEventoNFe-averbacao.xml"), receita);
    EXPECT_EQ(nfeteste::errosDeSchema(assinado, QStringLiteral("procAverbNFe_v1.00.xsd")), QStringList());
    // Verified through the issuer's signer, the authority's signature is accepted by both tools.
    conferirAssinatura(assinado, QStringLiteral("infEvento"), true);

    TRetEventoNFe lido;
    lido.TextoXml = assinado;
    ASSERT_TRUE(lido.LerXml()) << lido.MsgErro.toStdString();
    const TInfEvento &ev = lido.InfEvento;
    EXPECT_EQ(ev.tpEvento, teAverbacaoExportacao);
    EXPECT_EQ(ev.getcOrgao(), 91);
    EXPECT_EQ(ev.CNPJ, "00394460005887");
    EXPECT_EQ(ev.detEvento.tpAutor, taRFB);
    EXPECT_EQ(ev.detEvento.verAplic, "SISCOMEX_DUE_2.1");
    const auto &itens = ev.detEvento.itensAverbados;
    // Both items of the fixture are read, each with its dates, numbers, quantity and change
    // reason, and the second with its two cEnq codes in order.
    ASSERT_EQ(itens.Count(), 2);
    EXPECT_EQ(itens.Items(0).dhEmbarque, momento(11, 8, 0));
    EXPECT_EQ(itens.Items(0).dhAverbacao, momento(12, 9, 0));
    EXPECT_EQ(itens.Items(0).nDue, "25BR0000123456");
    EXPECT_EQ(itens.Items(0).nItem, 1);
    EXPECT_DOUBLE_EQ(itens.Items(0).qItem, 100.0);
    EXPECT_EQ(itens.Items(0).motAlteracao, 0);
    EXPECT_EQ(itens.Items(1).nItemDue, 3);
    EXPECT_DOUBLE_EQ(itens.Items(1).qItem, 50.5);
    EXPECT_EQ(itens.Items(1).motAlteracao, 2);
    EXPECT_EQ(itens.Items(1).cEnq, QStringList({QStringLiteral("12345"), QStringLiteral("67890")}));

    TEventoNFe lote;
    const QString escrito = reescrever(lido, lote);
    EXPECT_EQ(lote.ListaDeAlertas, QStringList());
    // From infEvento to the end of the event, the written text equals the signed fixture,
    // signature included.
    EXPECT_EQ(trecho(escrito, QStringLiteral("<infEvento "), QStringLiteral("</evento>")),
              trecho(assinado, QStringLiteral("<infEvento "), QStringLiteral("</evento>")));
    EXPECT_EQ(nfeteste::errosDeSchema(escrito, QStringLiteral("envAverb_v1.00.xsd")), QStringList());
    conferirAssinatura(escrito, QStringLiteral("infEvento"), true);

    // An endorsement of nothing is refused by the schema: it is named.
    lote.Evento.Items(0).InfEvento.detEvento.itensAverbados.Clear();
    // Writing an endorsement with no items still succeeds; the schema's refusal shows up only as
    // an alert naming itensAverbados.
    ASSERT_TRUE(lote.GerarXml());
    EXPECT_TRUE(alertaSobre(lote.ListaDeAlertas, QStringLiteral("itensAverbados")))
        << lote.ListaDeAlertas.join(u'\n').toStdString();
}

TEST_F(DocumentosRelidos, ProcessedVoidingKeepsTheRequestAndIsWrittenAgainUnchanged)
{
    const QString original = fixtura("procInutNFe.xml");
    // Only the request inside the processed voiding is signed, on infInut; the answer stays
    // unsigned.
    const QString assinado = m_emitente.Assinar(original, QStringLiteral("inutNFe"), QStringLiteral("infInut"));
    EXPECT_EQ(nfeteste::errosDeSchema(assinado, QStringLiteral("procInutNFe_v4.00.xsd")), QStringList());
    conferirAssinatura(assinado, QStringLiteral("infInut"), true);

    TRetInutNFe lido;
    lido.TextoXml = assinado;
    ASSERT_TRUE(lido.LerXml());
    // The answer's values, and the request's, which the answer lacks.
    EXPECT_EQ(lido.versao, "4.00");
    // Id, cStat, verAplic, dhRecbto and nProt come from the answer. IdPedido, the justification
    // and the signature come from the request, because the answer lacks them.
    EXPECT_EQ(lido.Id, "ID135250000000009");
    EXPECT_EQ(lido.cStat, 102);
    EXPECT_EQ(lido.verAplic, "SP_NFE_PL009_V4");
    EXPECT_EQ(lido.dhRecbto, momento(10, 14, 31));
    EXPECT_EQ(lido.nProt, "135250000000009");
    EXPECT_EQ(lido.IdPedido, "ID35251122233300018155001000000010000000020");
    EXPECT_EQ(lido.xJust, "Numeracao pulada por falha do sistema");
    EXPECT_TRUE(trecho(assinado, QStringLiteral("<inutNFe "), QStringLiteral("</inutNFe>"))
                    .contains(QStringLiteral("<DigestValue>") + lido.signature.DigestValue));

    TinutNFe pedido;
    pedido.tpAmb = lido.tpAmb;
    pedido.cUF = lido.cUF;
    // The year is the one read from the request. GerarXml writes only its last two digits in the
    // Id: 2025 gives "2025".mid(2, 2) = "25", and 25 gives "0025" and again "25". A year above
    // 2000 is then stored as its last two digits.
    pedido.ano = lido.ano;
    pedido.CNPJ = lido.CNPJ;
    pedido.modelo = lido.modelo;
    pedido.serie = lido.serie;
    pedido.nNFIni = lido.nNFIni;
    pedido.nNFFin = lido.nNFFin;
    pedido.xJust = lido.xJust;
    pedido.versao = lido.versao;
    QString escrito;
    pedido.GerarXml(escrito);
    // The Id composed again equals the request's. It is ID, then state 35, year 25, the CNPJ,
    // model 55 and series 001, then the first and last numbers 000000010 and 000000020, each
    // padded to nine digits.
    EXPECT_EQ(pedido.Id, lido.IdPedido);
    const QString infInut = QStringLiteral("<infInut ");
    // The written infInut is identical to the fixture's text before signing.
    EXPECT_EQ(trecho(escrito, infInut, QStringLiteral("</infInut>")),
              trecho(original, infInut, QStringLiteral("</infInut>")));
    const QString pedidoAssinado = m_emitente.Assinar(escrito, QStringLiteral("inutNFe"), QStringLiteral("infInut"));
    // Once signed, the rewritten request is valid against the voiding request schema.
    EXPECT_EQ(nfeteste::errosDeSchema(pedidoAssinado, QStringLiteral("inutNFe_v4.00.xsd")), QStringList());

    // A justification the authority refuses is not written at all.
    for (const QString &justificativa : {QString(), QStringLiteral("Pulada p/ erro"), QString(256, u'x')}) {
        SCOPED_TRACE(justificativa.size());
        pedido.xJust = justificativa;
        try {
            // GerarXml throws before it touches Id or the output, so escrito still holds the
            // previous request.
            pedido.GerarXml(escrito);
            ADD_FAILURE() << "written";
        } catch (const ERURoNFeException &e) {
            // The message must name the field xJust.
            EXPECT_TRUE(e.message().contains(QStringLiteral("xJust"))) << e.message().toStdString();
        }
    }
}

// A CT-e processed event is refused as a whole. LerXml fails with a message naming the root
// element, and no Id, no event type and no answer are read from it.
TEST_F(DocumentosRelidos, EventOfAnotherDocumentIsAFailureNamingItsRoot)
{
    TRetEventoNFe lido;
    lido.TextoXml = fixtura("procEventoCTe-cancelamento.xml");
    EXPECT_FALSE(lido.LerXml());
    EXPECT_TRUE(lido.MsgErro.contains(QStringLiteral("<procEventoCTe>"))) << lido.MsgErro.toStdString();
    EXPECT_TRUE(lido.InfEvento.Id.isEmpty());
    EXPECT_EQ(lido.InfEvento.tpEvento, teNaoMapeado);
    EXPECT_EQ(lido.retEvento.Count(), 0);
}

} // namespace
