// The processed document nfeProc: from given texts, from the NF-e file with
// a receipt answer, a situation answer or the protocol's own fields.

#include "dfe/nfe/TProcNFe.h"

#include "ApoioNFeTeste.h"
#include "tests/support/QtPrinters.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace nfeteste;

namespace {

// The key is reused as the Id of the NFe fixture (after the NFe prefix) and inside the protocols.
// Its digits are never decoded here.
const QString chave = QStringLiteral("35240311222333000181550010000012341123456781");
const QString nfe = QStringLiteral("<NFe xmlns=\"http://www.portalfiscal.inf.br/nfe\"><infNFe Id=\"NFe") + chave +
                    QStringLiteral("\" versao=\"4.00\"><ide></ide></infNFe></NFe>");
const QString protocolo =
    QStringLiteral("<protNFe versao=\"4.00\"><infProt><nProt>135240000000001</nProt></infProt></protNFe>");
// The expected start of every generated nfeProc: declaration, namespace and version 4.00, in that
// attribute order.
const QString inicio = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?><nfeProc "
                                      "xmlns=\"http://www.portalfiscal.inf.br/nfe\" versao=\"4.00\">");

// An alert line of the text generator, whose open groups are none here.
QString alertaProc(const char *id, const char *tag, const char *descricao, const char *mensagem)
{
    // alerta yields a line containing %TAGNIVEL%, which becomes empty because no groups are open
    // when these alerts are raised.
    return alerta(id, tag, descricao, mensagem).replace(QStringLiteral("%TAGNIVEL%"), QString());
}

class TProcNFeTeste : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Only p gets versao here. Tests that build their own TProcNFe set versao themselves.
        ASSERT_TRUE(pasta.isValid());
        fixarFusoHorario();
        p.versao = QStringLiteral("4.00");
    }

    // Writes UTF-8 into the temporary folder and returns the full path. The file is closed when
    // QFile goes out of scope.
    QString gravar(const QString &nome, const QString &texto)
    {
        const QString caminho = pasta.filePath(nome);
        QFile arquivo(caminho);
        EXPECT_TRUE(arquivo.open(QIODevice::WriteOnly));
        arquivo.write(texto.toUtf8());
        return caminho;
    }

    QString saida() const { return p.Gerador.ArquivoFormatoXML; }

    QTemporaryDir pasta;
    TProcNFe p;
};

TEST_F(TProcNFeTeste, GivenTextsAreJoinedWhateverWrapsTheInvoice)
{
    const QString esperado = inicio + nfe + protocolo + QStringLiteral("</nfeProc>");
    const QString formas[] = {
        nfe,
        QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n") + nfe,
        QStringLiteral("<enviNFe versao=\"4.00\"><idLote>1</idLote>") + nfe + QStringLiteral("</enviNFe>"),
    };
    // Bare, with a declaration and CRLF, or wrapped in enviNFe, each form yields the same output,
    // which keeps only the NFe element. The given XML_NFe is used instead of the missing PathNFe,
    // so no alert is raised.
    for (const QString &forma : formas) {
        SCOPED_TRACE(forma.left(40).toStdString());
        TProcNFe q;
        q.versao = QStringLiteral("4.00");
        q.PathNFe = QStringLiteral("/nao/existe.xml");
        q.XML_NFe = forma;
        q.XML_Prot = protocolo;
        EXPECT_TRUE(q.GerarXML());
        EXPECT_EQ(q.Gerador.ListaDeAlertas, QStringList());
        EXPECT_EQ(q.Gerador.ArquivoFormatoXML, esperado);
    }
}

// Missing parts are alerts and an empty output, never an empty success.
TEST_F(TProcNFeTeste, NothingToJoinIsAFailure)
{
    const QString semNFe = alertaProc("XR01", "NFE", "XML da NFe", "Nenhum valor informado");
    const QString semProtocolo = alertaProc("XR01", "PROTOCOLO", "Protocolo de autorização", "Nenhum valor informado");
    // An NFe without the namespace counts as no NFe. When both answer files are given, the only
    // alert is still the missing protocol.
    struct Caso
    {
        const char *nome;
        QString xmlNFe, xmlProt;
        bool doisCaminhos;
        QStringList alertas;
    } casos[] = {
        {"só o protocolo", QString(), protocolo, false, {semNFe}},
        {"só a NF-e", nfe, QString(), false, {semProtocolo}},
        {"NF-e sem namespace", QStringLiteral("<NFe><infNFe/></NFe>"), protocolo, false, {semNFe}},
        {"as duas respostas", QString(), QString(), true, {semProtocolo}},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nome);
        TProcNFe q;
        q.versao = QStringLiteral("4.00");
        q.XML_NFe = c.xmlNFe;
        q.XML_Prot = c.xmlProt;
        if (c.doisCaminhos) {
            q.PathNFe = gravar(QStringLiteral("nfe.xml"), nfe);
            q.PathRetConsReciNFe = gravar(QStringLiteral("recibo.xml"), protocolo);
            q.PathRetConsSitNFe = gravar(QStringLiteral("situacao.xml"), protocolo);
        }
        // Failure means false, exactly the listed alerts, and empty output.
        EXPECT_FALSE(q.GerarXML());
        EXPECT_EQ(q.Gerador.ListaDeAlertas, c.alertas);
        EXPECT_EQ(q.Gerador.ArquivoFormatoXML, QString());
    }
}

TEST_F(TProcNFeTeste, MissingFilesAndKeysAreAlerts)
{
    // The missing NFe file raises XR04. Since no NFe was read there is no key either (XR01), and
    // the missing receipt file raises XR06. The list is compared in this order.
    p.PathNFe = pasta.filePath(QStringLiteral("falta.xml"));
    p.PathRetConsReciNFe = pasta.filePath(QStringLiteral("falta-recibo.xml"));
    EXPECT_FALSE(p.GerarXML());
    EXPECT_EQ(p.Gerador.ListaDeAlertas,
              (QStringList{alertaProc("XR04", "NFE", "NFE", "Arquivo não encontrado"),
                           alertaProc("XR01", "ID/NFE", "Numero da chave da NFe", "Nenhum valor informado"),
                           alertaProc("XR06", "PROTOCOLO", "", "Arquivo não encontrado")}));
    EXPECT_EQ(saida(), QString());

    TProcNFe semFonte;
    // An NFe without Id raises the key alert. With no receipt or situation path at all, the XR06
    // alert names RECIBO/SITUAÇÃO.
    semFonte.PathNFe = gravar(QStringLiteral("sem-chave.xml"), QStringLiteral("<NFe xmlns=\"x\"></NFe>"));
    EXPECT_FALSE(semFonte.GerarXML());
    EXPECT_EQ(semFonte.Gerador.ListaDeAlertas,
              (QStringList{alertaProc("XR01", "ID/NFE", "Numero da chave da NFe", "Nenhum valor informado"),
                           alertaProc("XR06", "RECIBO/SITUAÇÃO", "RECIBO/SITUAÇÃO", "Arquivo não encontrado")}));
}

TEST_F(TProcNFeTeste, ReceiptAnswerGivesTheProtocolOfTheKeyWithAnIdentifier)
{
    const QString outro = QStringLiteral("<protNFe versao=\"4.00\"><infProt><chNFe>35240311222333000181550010000099991000000010"
                                         "</chNFe><nProt>135240000000999</nProt></infProt></protNFe>");
    const QString doDocumento = QStringLiteral("<protNFe versao=\"4.00\"><infProt><tpAmb>1</tpAmb><chNFe>") + chave +
                                QStringLiteral("</chNFe><nProt>135240000000002</nProt><cStat>100</cStat></infProt>"
                                               "</protNFe>");
    // The file has a declaration followed by LF. XML_NFe is later read back with CRLF and a
    // trailing CRLF, while the output keeps only the NFe element.
    p.PathNFe = gravar(QStringLiteral("nfe.xml"), QStringLiteral("<?xml version=\"1.0\"?>\n") + nfe);
    // The answer holds two protNFe elements, and only the one whose chNFe matches the document's
    // key is taken.
    p.PathRetConsReciNFe = gravar(QStringLiteral("recibo.xml"),
                                  QStringLiteral("<retConsReciNFe><cStat>104</cStat>") + outro + doDocumento +
                                      QStringLiteral("</retConsReciNFe>"));
    // A number already held does not make another key's protocol ours.
    p.nProt = QStringLiteral("135240000000777");

    ASSERT_TRUE(p.GerarXML()) << p.Gerador.ListaDeAlertas.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(p.chNFe, chave);
    EXPECT_EQ(p.nProt, QStringLiteral("135240000000002"));
    QString esperado = doDocumento;
    // The taken protocol gets an Id on infProt made of "ID" and its nProt, e.g. ID135240000000002.
    esperado.replace(QStringLiteral("<infProt>"), QStringLiteral("<infProt Id=\"ID135240000000002\">"));
    EXPECT_EQ(p.XML_Prot, esperado);
    EXPECT_EQ(p.XML_NFe, QStringLiteral("<?xml version=\"1.0\"?>\r\n") + nfe + QStringLiteral("\r\n"));
    EXPECT_EQ(saida(), inicio + nfe + esperado + QStringLiteral("</nfeProc>"));

    TProcNFe semProtocolo;
    semProtocolo.PathNFe = p.PathNFe;
    // An answer holding only another key's protocol leaves no protocol number, which raises XR01
    // on PROTOCOLO/NFe.
    semProtocolo.PathRetConsReciNFe = gravar(QStringLiteral("recibo2.xml"), outro);
    EXPECT_FALSE(semProtocolo.GerarXML());
    EXPECT_EQ(semProtocolo.Gerador.ListaDeAlertas,
              QStringList{alertaProc("XR01", "PROTOCOLO/NFe", "Numero do protocolo", "Nenhum valor informado")});
}

TEST_F(TProcNFeTeste, SituationAnswerTakesTheCancellationOfACancelledDocument)
{
    struct Caso
    {
        const char *cStat;
        const char *recebimento;
        const char *numero;
    } casos[] = {{"100", "2024-03-15T10:21:05-03:00", "135240000000001"},
                 {"101", "2024-03-16T09:00:00-03:00", "135240000000555"}};
    // For cStat 100, dhRecbto and nProt come from protNFe. For 101 they come from retCancNFe's
    // infCanc. tpAmb, verAplic, cStat and xMotivo come from the answer itself, and empty cMsg and
    // xMsg are added.
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.cStat);
        const QString resposta =
            QStringLiteral("<retConsSitNFe versao=\"4.00\"><tpAmb>1</tpAmb><verAplic>SP_NFE_PL009_V4</verAplic>"
                           "<cStat>") +
            QLatin1StringView(c.cStat) +
            QStringLiteral("</cStat><xMotivo>Situacao</xMotivo><cUF>35</cUF><chNFe>") + chave +
            QStringLiteral("</chNFe><protNFe versao=\"4.00\"><infProt><dhRecbto>2024-03-15T10:21:05-03:00</dhRecbto>"
                           "<nProt>135240000000001</nProt><digVal>abc=</digVal></infProt></protNFe>"
                           "<retCancNFe versao=\"4.00\"><infCanc Id=\"ID135240000000555\"><dhRecbto>"
                           "2024-03-16T09:00:00-03:00</dhRecbto><nProt>135240000000555</nProt></infCanc></retCancNFe>"
                           "</retConsSitNFe>");
        TProcNFe q;
        q.versao = QStringLiteral("4.00");
        q.PathNFe = gravar(QStringLiteral("nfe.xml"), nfe);
        q.PathRetConsSitNFe = gravar(QStringLiteral("situacao.xml"), resposta);
        ASSERT_TRUE(q.GerarXML());
        EXPECT_EQ(q.XML_Prot, QStringLiteral("<protNFe versao=\"4.00\"><infProt Id=\"ID") + QLatin1StringView(c.numero) +
                                  QStringLiteral("\"><tpAmb>1</tpAmb><verAplic>SP_NFE_PL009_V4</verAplic><chNFe>") +
                                  chave + QStringLiteral("</chNFe><dhRecbto>") + QLatin1StringView(c.recebimento) +
                                  QStringLiteral("</dhRecbto><nProt>") + QLatin1StringView(c.numero) +
                                  QStringLiteral("</nProt><digVal>abc=</digVal><cStat>") + QLatin1StringView(c.cStat) +
                                  QStringLiteral("</cStat><xMotivo>Situacao</xMotivo><cMsg></cMsg><xMsg></xMsg>"
                                                 "</infProt></protNFe>"));
    }
}

TEST_F(TProcNFeTeste, OwnFieldsMakeTheProtocolWithTheAuthorisersOffsetFromLayout310)
{
    // In UF mode the offset of dhRecbto follows the authoriser named in verAplic, and layout 2.00
    // writes no offset. For the SVRS case the expected -04:00 follows the key's first two digits,
    // 13.
    kv::definirFusoHorarioDFe(kv::ModoFusoHorario::UF);
    struct Caso
    {
        const char *versao;
        const char *verAplic;
        const char *chave;
        const char *recebimento;
    } casos[] = {
        {"2.00", "SP_NFE_PL_006", "35", "2024-07-15T10:00:00"},
        {"4.00", "SP_NFE_PL009_V4", "35", "2024-07-15T10:00:00-03:00"},
        {"4.00", "AM-4.00", "35", "2024-07-15T10:00:00-04:00"},
        // Contingency authorisers: the state of the key.
        {"4.00", "SVRS202401", "13", "2024-07-15T10:00:00-04:00"},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.verAplic);
        // Only the first two characters of the key change between cases.
        const QString chaveCaso = QLatin1StringView(c.chave) + chave.mid(2);
        TProcNFe q;
        q.versao = QLatin1StringView(c.versao);
        q.PathNFe = gravar(QStringLiteral("nfe.xml"), QString(nfe).replace(chave, chaveCaso));
        q.verAplic = QLatin1StringView(c.verAplic);
        // dhRecbto is a plain local time, and only the offset appended to it varies from case to
        // case.
        q.dhRecbto = QDateTime(QDate(2024, 7, 15), QTime(10, 0, 0));
        q.nProt = QStringLiteral("135240000000001");
        q.digVal = QStringLiteral("abc=");
        q.cStat = 100;
        // The & must come out escaped as &amp;. cMsg is written as 0 here, but empty in the
        // situation-answer case.
        q.xMotivo = QStringLiteral("Autorizado & conferido");
        ASSERT_TRUE(q.GerarXML());
        EXPECT_EQ(q.XML_Prot, QStringLiteral("<protNFe versao=\"") + QLatin1StringView(c.versao) +
                                  QStringLiteral("\"><infProt Id=\"ID135240000000001\"><tpAmb>1</tpAmb><verAplic>") +
                                  QLatin1StringView(c.verAplic) + QStringLiteral("</verAplic><chNFe>") + chaveCaso +
                                  QStringLiteral("</chNFe><dhRecbto>") + QLatin1StringView(c.recebimento) +
                                  QStringLiteral("</dhRecbto><nProt>135240000000001</nProt><digVal>abc=</digVal>"
                                                 "<cStat>100</cStat><xMotivo>Autorizado &amp; conferido</xMotivo>"
                                                 "<cMsg>0</cMsg><xMsg></xMsg></infProt></protNFe>"));
    }
    // Restores the fixed time zone, undoing the UF mode set at the start of this test.
    fixarFusoHorario();
}

} // namespace
