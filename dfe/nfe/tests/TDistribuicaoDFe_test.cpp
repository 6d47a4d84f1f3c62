// Document distribution against the local TLS server: the national
// environment in the section of the key's model, the request by last NSU or
// by key, and the documents of an answer written under their names, the
// event files only when the settings ask for them.

#include "ServicoNFeTeste.h"
#include "dfe/core/ChaveAcesso.h"
#include "dfe/core/TDistDFeInt.h"
#include "dfe/nfe/TDistribuicaoDFe.h"
#include "dfe/nfe/TWebServices.h"
#include "tests/support/QtPrinters.h"

#include <QFileInfo>
#include <QRegularExpression>

#include <gtest/gtest.h>

using namespace nfeteste;

namespace {

// Both national-environment sections point to this service. The action is the namespace plus
// nfeDistDFeInteresse.
const QString servicoDistribuicao = QStringLiteral("http://www.portalfiscal.inf.br/nfe/wsdl/NFeDistribuicaoDFe");
const QString acaoDistribuicao = servicoDistribuicao + QStringLiteral("/nfeDistDFeInteresse");
// This is a 44-digit key, used by default for every document of an answer.
const QString chaveRecebida = QStringLiteral("35240399888777000166550010000000011234567890");

QString docZip(int nsu, const QString &schema, const QString &xml)
{
    // Each entry is built the way the service sends it. The NSU is padded to 15 digits, so 51
    // becomes "000000000000051", and the XML is gzip-compressed and then Base64-encoded.
    return QStringLiteral("<docZip NSU=\"%1\" schema=\"%2\">%3</docZip>")
        .arg(nsu, 15, 10, QLatin1Char('0'))
        .arg(schema, QString::fromLatin1(kv::compactarGzip(xml.toUtf8()).toBase64()));
}

QByteArray respostaDistribuicao(int cStat, const QString &documentos)
{
    // Every answer reports ultNSU 50 and maxNSU 90, whatever documents it carries. loteDistDFeInt
    // is left out when there are no documents, as in an answer that found nothing.
    return envelopeResposta(
        servicoDistribuicao,
        QStringLiteral("<retDistDFeInt xmlns=\"http://www.portalfiscal.inf.br/nfe\" versao=\"1.01\"><tpAmb>2</tpAmb>"
                       "<verAplic>1.5.11</verAplic><cStat>") +
            QString::number(cStat) +
            QStringLiteral("</cStat><xMotivo>Resultado</xMotivo><dhResp>2024-06-01T12:00:00-03:00</dhResp>"
                           "<ultNSU>000000000000050</ultNSU><maxNSU>000000000000090</maxNSU>") +
            (documentos.isEmpty() ? QString()
                                  : QStringLiteral("<loteDistDFeInt>") + documentos + QStringLiteral("</loteDistDFeInt>")) +
            QStringLiteral("</retDistDFeInt>"),
        QStringLiteral("nfeDistDFeInteresseResult"));
}

// A summary and a full document of each kind, numbered from `nsu`, all of
// one key and, but for the event, one issuer: the answer's to choose.
QString quatroDocumentos(int nsu = 51, const QString &chave = chaveRecebida,
                         const QString &emitente = QStringLiteral("99888777000166"))
{
    const QString ns = QStringLiteral("xmlns=\"http://www.portalfiscal.inf.br/nfe\"");
    // The entries take NSUs nsu to nsu+3, in the order resNFe, resEvento, nfeProc, procEventoNFe.
    // In the last one the third placeholder is "01", so the event Id ends with the sequence number
    // and the event's CNPJ stays fixed.
    return docZip(nsu, QStringLiteral("resNFe_v1.01.xsd"),
                  QStringLiteral("<resNFe %1 versao=\"1.01\"><chNFe>%2</chNFe><CNPJ>%3</CNPJ>"
                                 "<xNome>FORNECEDOR</xNome><IE>110042490114</IE><dhEmi>2024-03-10T08:00:00-03:00</dhEmi>"
                                 "<tpNF>1</tpNF><vNF>1234.56</vNF><digVal>dv=</digVal>"
                                 "<dhRecbto>2024-03-10T08:01:00-03:00</dhRecbto><nProt>135240000000001</nProt>"
                                 "<cSitNFe>1</cSitNFe></resNFe>")
                      .arg(ns, chave, emitente)) +
           docZip(nsu + 1, QStringLiteral("resEvento_v1.01.xsd"),
                  QStringLiteral("<resEvento %1 versao=\"1.01\"><cOrgao>35</cOrgao><CNPJ>%3</CNPJ>"
                                 "<chNFe>%2</chNFe><dhEvento>2024-04-02T09:00:00-03:00</dhEvento>"
                                 "<tpEvento>110111</tpEvento><nSeqEvento>1</nSeqEvento><xEvento>Cancelamento</xEvento>"
                                 "<dhRecbto>2024-04-02T09:00:05-03:00</dhRecbto><nProt>135240000000002</nProt>"
                                 "</resEvento>")
                      .arg(ns, chave, emitente)) +
           docZip(nsu + 2, QStringLiteral("procNFe_v4.00.xsd"),
                  QStringLiteral("<nfeProc %1 versao=\"4.00\"><NFe><infNFe Id=\"NFe%2\" versao=\"4.00\"><ide>"
                                 "<tpNF>1</tpNF><dhEmi>2024-02-20T14:00:00-03:00</dhEmi></ide><emit>"
                                 "<CNPJ>%3</CNPJ><xNome>EMITENTE</xNome><IE>ISENTO</IE></emit><total>"
                                 "<ICMSTot><vNF>10.00</vNF></ICMSTot></total></infNFe></NFe><protNFe versao=\"4.00\">"
                                 "<infProt><digVal>x=</digVal><dhRecbto>2024-02-20T14:00:09-03:00</dhRecbto>"
                                 "<nProt>135240000000003</nProt><cStat>100</cStat></infProt></protNFe></nfeProc>")
                      .arg(ns, chave, emitente)) +
           docZip(nsu + 3, QStringLiteral("procEventoNFe_v1.00.xsd"),
                  QStringLiteral("<procEventoNFe %1 versao=\"1.00\"><evento versao=\"1.00\"><infEvento "
                                 "Id=\"ID210210%2%3\"><cOrgao>91</cOrgao><tpAmb>2</tpAmb><CNPJ>11222333000181</CNPJ>"
                                 "<chNFe>%2</chNFe><dhEvento>2024-05-06T07:00:00-03:00</dhEvento>"
                                 "<tpEvento>210210</tpEvento><nSeqEvento>1</nSeqEvento><verEvento>1.00</verEvento>"
                                 "<detEvento versao=\"1.00\"><descEvento>Ciencia da Operacao</descEvento></detEvento>"
                                 "</infEvento></evento><retEvento versao=\"1.00\"><infEvento><tpAmb>2</tpAmb>"
                                 "<cOrgao>91</cOrgao><cStat>135</cStat><xMotivo>Evento registrado</xMotivo>"
                                 "<chNFe>%2</chNFe><tpEvento>210210</tpEvento><nSeqEvento>1</nSeqEvento>"
                                 "<dhRegEvento>2024-05-06T07:00:03-03:00</dhRegEvento><nProt>891240000000004</nProt>"
                                 "</infEvento></retEvento></procEventoNFe>")
                      .arg(ns, chave, QStringLiteral("01")));
}

class DistribuicaoDFe : public ServicoNFeTeste
{
protected:
    void SetUp() override
    {
        // The two sections point to different paths, so the request path shows which section the
        // model chose. cUFAutor and CNPJCPF are sent in every request.
        prepararComponente(QStringLiteral("[NFe_AN_H]\nNFeDistribuicaoDFe_1.01=%1\n"
                                          "[NFCe_AN_H]\nNFeDistribuicaoDFe_1.01=%2\n")
                               .arg(url(QStringLiteral("/an/nfe")), url(QStringLiteral("/an/nfce"))));
        distribuicao().cUFAutor = 35;
        distribuicao().CNPJCPF = QStringLiteral("11222333000181");
    }

    TDistribuicaoDFe &distribuicao() { return c->nfe.WebServices().DistribuicaoDFe(); }
    // This is the path the server recorded for request i.
    QString caminho(int i) const { return pedidos().at(i).value(QStringLiteral("caminho")).toString(); }

    // The file name endings of the four kinds of document, in the order of
    // quatroDocumentos, and the files written under them.
    const QStringList sufixosDocumentos = {QStringLiteral("-resNFe.xml"), QStringLiteral("-resEventoNFe.xml"),
                                           QStringLiteral("-nfe.xml"), QStringLiteral("-procEventoNFe.xml")};
    // Only files ending in one of the four suffixes are counted, so other .xml files under the
    // folder do not change the totals.
    QStringList documentosGravados() const
    {
        QStringList r;
        for (const QString &n : sufixosDocumentos)
            r += arquivosGravados(QLatin1Char('*') + n);
        return r;
    }
};

TEST_F(DistribuicaoDFe, NothingFoundByLastNsu)
{
    // The surrounding spaces are dropped and the value is padded to 15 digits inside distNSU. No
    // key is set, so the request goes to the NFe section's path.
    distribuicao().ultNSU = QStringLiteral(" 123 ");
    servidor->enfileirar(acaoDistribuicao, respostaDistribuicao(137, QString()));
    EXPECT_TRUE(distribuicao().Executar());
    ASSERT_EQ(pedidos().size(), 1);
    EXPECT_EQ(acao(0), acaoDistribuicao);
    EXPECT_EQ(caminho(0), QStringLiteral("/an/nfe"));
    // The distribution request carries no SOAP header. The message goes straight inside
    // nfeDadosMsg.
    EXPECT_FALSE(corpo(0).contains(QStringLiteral("Header")));
    EXPECT_TRUE(corpo(0).contains(QStringLiteral("<nfeDistDFeInteresse xmlns=\"") + servicoDistribuicao +
                                  QStringLiteral("\"><nfeDadosMsg><distDFeInt xmlns=\"http://www.portalfiscal.inf.br/nfe\" "
                                                 "versao=\"1.01\"><tpAmb>2</tpAmb><cUFAutor>35</cUFAutor>"
                                                 "<CNPJ>11222333000181</CNPJ><distNSU><ultNSU>000000000000123</ultNSU>")))
        << corpo(0).toStdString();
    // An answer with no lote lists no files, and MensagemRetorno takes its xMotivo.
    EXPECT_TRUE(distribuicao().ListaArqs.isEmpty());
    EXPECT_EQ(distribuicao().MensagemRetorno, QStringLiteral("Resultado"));
}

TEST_F(DistribuicaoDFe, DocumentsWrittenByKindEventsOnlyWhenAsked)
{
    const QStringList &nomes = sufixosDocumentos;
    const auto gravados = [this] { return documentosGravados().size(); };

    servidor->enfileirar(acaoDistribuicao, respostaDistribuicao(138, quatroDocumentos()));
    // ListaArqs names all four entries, even those not written. Summaries and full documents are
    // named by the key, and events by tpEvento, key and sequence "01".
    EXPECT_TRUE(distribuicao().Executar());
    const QStringList lista = distribuicao().ListaArqs;
    ASSERT_EQ(lista.size(), 4);
    EXPECT_TRUE(lista.at(0).endsWith(QLatin1Char('/') + chaveRecebida + nomes.at(0)));
    EXPECT_TRUE(lista.at(1).endsWith(QStringLiteral("/110111") + chaveRecebida + QStringLiteral("01") + nomes.at(1)));
    EXPECT_TRUE(lista.at(2).endsWith(QLatin1Char('/') + chaveRecebida + nomes.at(2)));
    EXPECT_TRUE(lista.at(3).endsWith(QStringLiteral("/210210") + chaveRecebida + QStringLiteral("01") + nomes.at(3)));
    // SalvarEvento is off by default, so only two of the four listed files exist. The
    // procEventoNFe path is listed but reads back empty.
    EXPECT_EQ(gravados(), 2);
    EXPECT_TRUE(lerArquivo(lista.at(0)).contains(QStringLiteral("<resNFe")));
    EXPECT_TRUE(lerArquivo(lista.at(3)).isEmpty());

    // With SalvarEvento set, the same answer writes all four files, and the event file now holds
    // the procEventoNFe.
    c->conf()->GetArquivos()->SalvarEvento = true;
    servidor->enfileirar(acaoDistribuicao, respostaDistribuicao(138, quatroDocumentos()));
    EXPECT_TRUE(distribuicao().Executar());
    EXPECT_EQ(gravados(), 4);
    EXPECT_TRUE(lerArquivo(distribuicao().ListaArqs.at(3)).contains(QStringLiteral("<procEventoNFe")));
}

// A reply that cannot be read whole is no success: a caller going on from
// its last NSU would skip the documents after the bad one. A document refused
// alone (here one with a document type declaration) is named in the message
// and the rest of the reply is written.
TEST_F(DistribuicaoDFe, ReplyReadInPartFailsADocumentRefusedAloneDoesNot)
{
    const auto gravados = [this] { return documentosGravados(); };
    c->conf()->GetArquivos()->SalvarEvento = true;

    // This entry's content is not Base64. It sits at NSU 55, between good groups at NSUs 51–54 and
    // 56–59.
    const QString naoBase64 = QStringLiteral("<docZip NSU=\"000000000000055\" schema=\"resNFe_v1.01.xsd\">@@@@</docZip>");
    servidor->enfileirar(acaoDistribuicao, respostaDistribuicao(138, quatroDocumentos(51) + naoBase64 +
                                                                         quatroDocumentos(56, chaveRecebida.left(43) +
                                                                                                  QLatin1Char('9'))));
    // The whole call fails. ultNSU and maxNSU stay empty, and nothing is listed or written, not
    // even the entries that came before the bad one.
    EXPECT_FALSE(distribuicao().Executar());
    EXPECT_EQ(distribuicao().MensagemRetorno,
              QStringLiteral("Resposta do serviço de distribuição inválida: docZip NSU 000000000000055 não é Base64"));
    EXPECT_EQ(distribuicao().RetDistDFeInt().ultNSU, QString());
    EXPECT_EQ(distribuicao().RetDistDFeInt().maxNSU, QString());
    EXPECT_TRUE(distribuicao().ListaArqs.isEmpty());
    EXPECT_EQ(gravados(), QStringList());

    // The document type declaration makes the component refuse this one entry only.
    const QString comDoctype =
        docZip(55, QStringLiteral("resNFe_v1.01.xsd"),
               QStringLiteral("<!DOCTYPE resNFe [<!ENTITY x \"y\">]><resNFe><chNFe>&x;</chNFe></resNFe>"));
    servidor->enfileirar(acaoDistribuicao, respostaDistribuicao(138, quatroDocumentos(51) + comDoctype));
    EXPECT_TRUE(distribuicao().Executar());
    // The refusal is appended to xMotivo after CRLF and names NSU 55. The answer's ultNSU of 50 is
    // kept, and the four good entries are listed and written.
    EXPECT_TRUE(distribuicao().MensagemRetorno.startsWith(
        QStringLiteral("Resultado\r\nDocumento NSU 000000000000055 recusado: ")))
        << distribuicao().MensagemRetorno.toStdString();
    EXPECT_EQ(distribuicao().RetDistDFeInt().ultNSU, QStringLiteral("000000000000050"));
    EXPECT_EQ(distribuicao().ListaArqs.size(), 4);
    EXPECT_EQ(gravados().size(), 4);
}

// An answer whose keys, Ids and issuer data lead out of the download folder:
// every entry is written all the same, each under a name of its own inside
// the folder.
TEST_F(DistribuicaoDFe, HostileAnswerWritesNothingOutsideItsFolder)
{
    // The key is made of "../" segments and "evil", and the issuer is "../../fora". Every name the
    // component could take from the document would therefore point upward.
    const QString documentos =
        quatroDocumentos(61, QStringLiteral("../../../../../../fora/evil"), QStringLiteral("../../fora"));
    // The download folder lies deep in the test's folder, so that a name that
    // climbs out of it still lands where the test can see it.
    const QString downloads = c->pasta.filePath(QStringLiteral("a/b/c/d/e/f/g/downloads"));
    TArquivosConfNFe *arquivos = c->conf()->GetArquivos();
    // SetPathSalvar moves the download folder into the test's folder. SalvarEvento makes all four
    // entries get written.
    arquivos->SetPathSalvar(downloads);
    arquivos->SalvarEvento = true;
    servidor->enfileirar(acaoDistribuicao, respostaDistribuicao(138, documentos));
    EXPECT_TRUE(distribuicao().Executar());

    const QStringList lista = distribuicao().ListaArqs;
    const QStringList tipos = {QStringLiteral("resNFe"), QStringLiteral("resEventoNFe"), QStringLiteral("nfe"),
                               QStringLiteral("procEventoNFe")};
    ASSERT_EQ(lista.size(), tipos.size()) << lista.join(u'\n').toStdString();
    for (qsizetype i = 0; i < lista.size(); ++i) {
        SCOPED_TRACE(lista[i].toStdString());
        // Each listed file must resolve to a path under the download folder.
        EXPECT_TRUE(QFileInfo(lista[i]).absoluteFilePath().startsWith(downloads + QLatin1Char('/')));
        // The moment and the entry's NSU name it.
        const QRegularExpression nome(QStringLiteral("^\\d{14}-0000000000000%1-%2\\.xml$").arg(61 + i).arg(tipos[i]));
        EXPECT_TRUE(nome.match(QFileInfo(lista[i]).fileName()).hasMatch());
        // The entries are written all the same, not skipped.
        EXPECT_FALSE(lerArquivo(lista[i]).isEmpty());
    }
    // No document outside the download folder.
    QStringList fora;
    // arquivosGravados gives paths relative to the component's folder, so anything outside the
    // download folder fails the prefix check.
    for (const QString &arquivo : arquivosGravados())
        if (!arquivo.startsWith(QStringLiteral("a/b/c/d/e/f/g/downloads/")))
            fora << arquivo;
    EXPECT_EQ(fora, QStringList());
}

TEST_F(DistribuicaoDFe, QueryByKeyUsesTheSectionOfItsModel)
{
    for (int modelo : {55, 65}) {
        SCOPED_TRACE(modelo);
        // The key is built with the model of the pass, 55 or 65. That model picks NFe_AN_H or
        // NFCe_AN_H, and so the path /an/nfe or /an/nfce.
        const QString chave = GerarChaveAcesso(35, QDateTime(QDate(2024, 3, 15), QTime(10, 0)),
                                               QStringLiteral("99888777000166"), 1, 1, 1, 12345678, modelo, -1);
        distribuicao().chNFe = chave;
        servidor->enfileirar(acaoDistribuicao, respostaDistribuicao(137, QString()));
        EXPECT_TRUE(distribuicao().Executar());
        // Each pass adds one request, so the last index is the request just made.
        const int ultimo = static_cast<int>(pedidos().size()) - 1;
        EXPECT_EQ(caminho(ultimo), modelo == 65 ? QStringLiteral("/an/nfce") : QStringLiteral("/an/nfe"));
        // With a key set, the request carries consChNFe holding the whole key in place of distNSU.
        EXPECT_TRUE(corpo(ultimo).contains(QStringLiteral("<consChNFe><chNFe>") + chave +
                                           QStringLiteral("</chNFe></consChNFe>")));
    }
}

} // namespace
