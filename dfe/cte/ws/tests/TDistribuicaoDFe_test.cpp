// CT-e document distribution against the local TLS server: the request to
// the national service, a reply of several compressed documents saved by
// kind (summaries not saved), documents refused alone (oversized, carrying
// a document type declaration) while the rest is read, 137 as a success
// and an unreadable reply as a failure.

#include "ServicoCTeTeste.h"
#include "dfe/core/ChaveAcesso.h"
#include "dfe/core/TDistDFeInt.h"
#include "dfe/cte/ws/TDistribuicaoDFe.h"
#include "platform/util/Codificacao.h"

#include <QDirIterator>

using namespace cteservico;

namespace {

// Checks CT-e document distribution from the national service against scripted answers. Helpers
// build access keys, processed documents, and gzip-then-base64 docZip entries that
// respostaDistribuicao wraps into a retDistDFeInt lot. SetUp points the AN table at /dist, fills
// the query fields and sets a download folder under the test folder. The tests then compare the
// saved files found by arquivosSob, ListaArqs, the per-document errors and the call's message.
const QString acaoDist = wsdl + QStringLiteral("CTeDistribuicaoDFe/cteDistDFeInteresse");
const QString ns = QStringLiteral("http://www.portalfiscal.inf.br/cte");

// Only the document number varies, so keys 1, 2 and 3 differ and can be searched for in file
// names.
QString chaveDe(int numero)
{
    return GerarChaveAcesso(35, QDateTime(QDate(2024, 3, 15), QTime(10, 0)), QStringLiteral("11222333000181"), 1,
                            numero, 1, 12345678, 57, -1);
}

// The NSU is zero-padded to 15 digits, so 3 becomes 000000000000003, the form quoted in the
// refusal messages.
QString docZip(int nsu, const QString &schema, const QByteArray &documento)
{
    return QStringLiteral("<docZip NSU=\"%1\" schema=\"%2\">").arg(nsu, 15, 10, QLatin1Char('0')).arg(schema) +
           kv::base64Codificar(kv::compactarGzip(documento)) + QStringLiteral("</docZip>");
}

// The inner document's infCte Id is "CTe" plus the key, which is where the saved file takes its
// name from.
QByteArray processado(const QString &raiz, const QString &documento, const QString &chave)
{
    return (QLatin1Char('<') + raiz + QStringLiteral(" xmlns=\"") + ns + QStringLiteral("\" versao=\"4.00\"><") +
            documento + QStringLiteral(" versao=\"4.00\"><infCte Id=\"CTe") + chave +
            QStringLiteral("\" versao=\"4.00\"><ide><dhEmi>2024-03-15T10:00:00-03:00</dhEmi></ide><emit>"
                           "<CNPJ>11222333000181</CNPJ><IE>111222333444</IE><xNome>Transportes Teste</xNome></emit>"
                           "</infCte></") +
            documento + QStringLiteral("></") + raiz + QLatin1Char('>'))
        .toUtf8();
}

// An empty lote leaves out loteDistDFeInt entirely, as used for the 137 and 656 answers.
QByteArray respostaDistribuicao(int cStat, const QString &lote)
{
    return envelopeResposta(wsdl + QStringLiteral("CTeDistribuicaoDFe"),
                            QStringLiteral("<retDistDFeInt versao=\"1.00\" xmlns=\"") + ns +
                                QStringLiteral("\"><tpAmb>2</tpAmb><verAplic>AN-1</verAplic><cStat>") +
                                QString::number(cStat) + QStringLiteral("</cStat><xMotivo>Distribuicao ") +
                                QString::number(cStat) +
                                QStringLiteral("</xMotivo><dhResp>2024-03-16T09:00:00-03:00</dhResp>"
                                               "<ultNSU>000000000000006</ultNSU><maxNSU>000000000000006</maxNSU>") +
                                (lote.isEmpty() ? QString()
                                                : QStringLiteral("<loteDistDFeInt>") + lote +
                                                      QStringLiteral("</loteDistDFeInt>")) +
                                QStringLiteral("</retDistDFeInt>"),
                            QStringLiteral("cteDistDFeInteresseResult"));
}

// Returns sorted paths relative to pasta, including subfolders, so comparisons do not depend on
// listing order.
QStringList arquivosSob(const QString &pasta)
{
    QStringList r;
    QDirIterator it(pasta, {QStringLiteral("*.xml")}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext())
        r.append(QDir(pasta).relativeFilePath(it.next()));
    r.sort();
    return r;
}

class DistribuicaoCTe : public ServicoCTeTeste
{
protected:
    void SetUp() override
    {
        prepararComponente(QStringLiteral("[CTe_AN_H]\nCTeDistribuicaoDFe_1.00=") + url(QStringLiteral("/dist")) +
                           QLatin1Char('\n'));
        dist().cUFAutor = 35;
        dist().CNPJCPF = QStringLiteral("11222333000181");
        dist().ultNSU = QStringLiteral("0");
        // Downloaded documents go under "down" inside the test folder, so arquivosSob on the test
        // folder sees them.
        c->conf()->GetArquivos()->DownloadDFe.PathDownload = c->pasta.path() + QStringLiteral("/down");
    }

    TDistribuicaoDFe &dist() { return ws->DistribuicaoDFe(); }
};

TEST_F(DistribuicaoCTe, DocumentsAreSavedByKindAndRefusedOnesAlone)
{
    const QString k1 = chaveDe(1);
    const QString k2 = chaveDe(2);
    // Event type, then the key, then sequence 001; the saved event file is named after this ID.
    const QString idEvento = QStringLiteral("110111") + k1 + QStringLiteral("001");
    const QByteArray evento =
        (QStringLiteral("<procEventoCTe versao=\"4.00\" xmlns=\"") + ns +
         QStringLiteral("\"><eventoCTe versao=\"4.00\"><infEvento Id=\"ID") + idEvento +
         QStringLiteral("\"><cOrgao>35</cOrgao><tpAmb>2</tpAmb><CNPJ>11222333000181</CNPJ><chCTe>") + k1 +
         QStringLiteral("</chCTe><dhEvento>2024-03-16T09:00:00-03:00</dhEvento><tpEvento>110111</tpEvento>"
                        "<nSeqEvento>1</nSeqEvento></infEvento></eventoCTe></procEventoCTe>"))
            .toUtf8();
    const QByteArray resumo = (QStringLiteral("<resCTe xmlns=\"") + ns + QStringLiteral("\"><chCTe>") + k2 +
                               QStringLiteral("</chCTe></resCTe>"))
                                  .toUtf8();
    // A processed CT-e preceded by a document type declaration, which must be refused on its own.
    const QByteArray comDoctype = QByteArray("<!DOCTYPE cteProc [<!ENTITY x SYSTEM \"file:///etc/passwd\">]>") +
                                  processado(QStringLiteral("cteProc"), QStringLiteral("CTe"), chaveDe(3));
    // About 21 MB of content, which the check below reports as over the limit ("passa do limite").
    const QByteArray enorme = QByteArray("<cteProc>") + QByteArray(21 * 1024 * 1024, ' ') + QByteArray("</cteProc>");
    // Six documents with NSUs 1 to 6: processed, summary, with declaration, oversized, event and
    // simplified.
    const QString lote = docZip(1, QStringLiteral("procCTe_v4.00.xsd"), processado(QStringLiteral("cteProc"), QStringLiteral("CTe"), k1)) +
                         docZip(2, QStringLiteral("resCTe_v1.00.xsd"), resumo) +
                         docZip(3, QStringLiteral("procCTe_v4.00.xsd"), comDoctype) +
                         docZip(4, QStringLiteral("procCTe_v4.00.xsd"), enorme) +
                         docZip(5, QStringLiteral("procEventoCTe_v4.00.xsd"), evento) +
                         docZip(6, QStringLiteral("procCTeSimp_v4.00.xsd"),
                                processado(QStringLiteral("cteSimpProc"), QStringLiteral("CTeSimp"), k2));
    // Code 138 means documents were found; the call succeeds despite the two refused entries.
    servidor->enfileirar(acaoDist, respostaDistribuicao(138, lote));
    ASSERT_TRUE(dist().Executar()) << dist().Msg().toStdString();

    ASSERT_EQ(pedidos().size(), 1);
    EXPECT_EQ(acao(0), acaoDist);
    EXPECT_FALSE(corpo(0).contains(QStringLiteral("Header")));
    EXPECT_TRUE(corpo(0).contains(QStringLiteral("<cteDistDFeInteresse xmlns=\"") + wsdl +
                                  QStringLiteral("CTeDistribuicaoDFe\"><cteDadosMsg><distDFeInt xmlns=\"") + ns +
                                  QStringLiteral("\" versao=\"1.00\"><tpAmb>2</tpAmb><cUFAutor>35</cUFAutor>")))
        << corpo(0).toStdString();

    // Listed in NSU order 1, 5, 6. The summary is not saved, and NSUs 3 and 4 are refused.
    const QStringList esperados = {k1 + QStringLiteral("-cte.xml"), idEvento + QStringLiteral("-procEventoCTe.xml"),
                                   k2 + QStringLiteral("-cte.xml")};
    EXPECT_EQ(dist().ListaArqs, esperados);
    const QStringList salvos = arquivosSob(c->pasta.path());
    for (const QString &nome : esperados)
        EXPECT_EQ(salvos.filter(nome).size(), 1) << nome.toStdString() << " in " << salvos.join(u' ').toStdString();
    // The simplified CT-e has no download folder: the general save folder.
    EXPECT_TRUE(salvos.contains(k2 + QStringLiteral("-cte.xml")));
    EXPECT_TRUE(salvos.filter(chaveDe(3)).isEmpty());
    EXPECT_TRUE(salvos.filter(QStringLiteral("resCTe")).isEmpty());
    // The saved file is the decompressed document with an XML declaration added in front.
    EXPECT_EQ(lerArquivo(c->pasta.path() + QLatin1Char('/') + salvos.filter(k1 + QStringLiteral("-cte.xml")).first())
                  .toStdString(),
              (QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>") +
               QString::fromUtf8(processado(QStringLiteral("cteProc"), QStringLiteral("CTe"), k1)))
                  .toStdString());

    // Each refused document has its own message, in the call's too.
    const TRetDistDFeInt &r = dist().retDistDFeInt();
    // All six entries stay in the parsed lot; index 2 is NSU 3 and index 3 is NSU 4.
    ASSERT_EQ(r.docZip.Count(), 6);
    EXPECT_TRUE(r.docZip.GetItem(2)->MsgErro.startsWith(QStringLiteral("Documento NSU 000000000000003 recusado: ")));
    EXPECT_TRUE(r.docZip.GetItem(3)->MsgErro.contains(QStringLiteral("passa do limite")));
    // The call's message starts with xMotivo and then adds one line per refused document.
    EXPECT_TRUE(dist().Msg().startsWith(QStringLiteral("Distribuicao 138\r\nDocumento NSU 000000000000003 recusado")))
        << dist().Msg().toStdString();
    EXPECT_TRUE(dist().Msg().contains(QStringLiteral("Documento NSU 000000000000004 recusado")));
}

TEST_F(DistribuicaoCTe, NothingFoundIsASuccessAndAnUnreadableReplyAFailure)
{
    const QStringList antes = arquivosSob(c->pasta.path());
    // 137 means nothing was found: a success with no files listed.
    servidor->enfileirar(acaoDist, respostaDistribuicao(137, QString()));
    EXPECT_TRUE(dist().Executar()) << dist().Msg().toStdString();
    EXPECT_TRUE(dist().ListaArqs.isEmpty());
    EXPECT_EQ(dist().Msg(), QStringLiteral("Distribuicao 137"));

    servidor->enfileirar(acaoDist, respostaDistribuicao(656, QString()));
    // Any other code without documents, such as 656, is a failure.
    EXPECT_FALSE(dist().Executar());

    servidor->enfileirar(acaoDist,
                         envelopeResposta(wsdl, QStringLiteral("<!DOCTYPE r [<!ENTITY e \"138\">]><retDistDFeInt>"
                                                               "<cStat>&e;</cStat></retDistDFeInt>"),
                                          QStringLiteral("cteDistDFeInteresseResult")));
    // An answer declaring an entity is refused as invalid instead of being read as 138.
    EXPECT_FALSE(dist().Executar());
    EXPECT_TRUE(dist().Msg().startsWith(QStringLiteral("Resposta do serviço de distribuição inválida: ")))
        << dist().Msg().toStdString();
    QStringList depois = arquivosSob(c->pasta.path());
    // Only the calls' own request and reply files were added.
    depois.removeIf([](const QString &n) { return n.contains(QStringLiteral("dist-dfe")); });
    EXPECT_EQ(depois, antes);
}

} // namespace
