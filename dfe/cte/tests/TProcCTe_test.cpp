// The processed CT-e: the root chosen by the key's model, the protocol taken
// from a receipt answer, a situation answer or the object's fields, the
// alerts of every missing part, hostile answer files, and a processed
// document the official schema accepts.

#include "dfe/cte/TProcCTe.h"

#include "dfe/core/tests/SchemaTeste.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/TestDatabase.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTimeZone>

#include <gtest/gtest.h>

#include <functional>
#include <optional>

using cte::TProcCTe;

namespace {

const QString ns = QStringLiteral("http://www.portalfiscal.inf.br/cte");
const QString chave57 = QStringLiteral("35240311222333000181570010000001231123456785");
const QString chave64 = QStringLiteral("35240311222333000181640010000001231123456787");
const QString chave67 = QStringLiteral("35240311222333000181670010000001231123456788");
const QString declaracao = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>");

QString documento(const QString &elemento, const QString &chave)
{
    return QStringLiteral("<%1 xmlns=\"%2\"><infCte versao=\"4.00\" Id=\"CTe%3\"><ide><mod>%4</mod></ide></infCte></%1>")
        .arg(elemento, ns, chave, chave.mid(20, 2));
}

QString protocolo(const QString &chave, const QString &numero)
{
    return QStringLiteral("<protCTe versao=\"4.00\"><infProt Id=\"CTe%2\"><tpAmb>2</tpAmb><verAplic>SP-CTe-1</verAplic>"
                          "<chCTe>%1</chCTe><dhRecbto>2024-03-15T10:21:00-03:00</dhRecbto><nProt>%2</nProt>"
                          "<digVal>AAAAAAAAAAAAAAAAAAAAAAAAAAA=</digVal><cStat>100</cStat>"
                          "<xMotivo>Autorizado o uso do CT-e</xMotivo></infProt></protCTe>")
        .arg(chave, numero);
}

QString recibo(const QString &grupos)
{
    return QStringLiteral("<retConsReciCTe xmlns=\"%1\" versao=\"4.00\"><tpAmb>2</tpAmb><verAplic>SP-CTe-1</verAplic>"
                          "<nRec>351000000000001</nRec><cStat>104</cStat><xMotivo>Lote processado</xMotivo>"
                          "<cUF>35</cUF>%2</retConsReciCTe>")
        .arg(ns, grupos);
}

QString processado(const QString &raiz, const QString &doc, const QString &prot)
{
    return declaracao + QStringLiteral("<%1 versao=\"4.00\" xmlns=\"%2\">").arg(raiz, ns) + doc + prot +
           QStringLiteral("</%1>").arg(raiz);
}

QString alerta(const char *id, const QString &tag, const QString &descricao, const QString &mensagem)
{
    return QStringLiteral("TAG: ID:%1/%2(%3) - %4.").arg(QLatin1StringView(id), tag, descricao, mensagem);
}

const QString naoEncontrado = QStringLiteral("Arquivo não encontrado");
const QString semValor = QStringLiteral("Nenhum valor informado");
const QString semProtocolo =
    alerta("XR01", QStringLiteral("PROTOCOLO/CTe"), QStringLiteral("Numero do protocolo"), semValor);
const QString recusaTipo = QStringLiteral("Documento XML com declaração de tipo (DOCTYPE) não é aceito: "
                                          "documentos fiscais e respostas de serviço não a usam");
const QString protocoloDosCampos =
    QStringLiteral("<protCTe versao=\"4.00\"><infProt><tpAmb>2</tpAmb><verAplic>SP-CTe-1</verAplic><chCTe>") +
    chave64 +
    QStringLiteral("</chCTe><dhRecbto>2024-03-15T10:21:00-03:00</dhRecbto><nProt>364240000000007</nProt>"
                   "<digVal>ZHY=</digVal><cStat>100</cStat><xMotivo>Autorizado o uso do CT-e</xMotivo></infProt>"
                   "</protCTe>");

// A path that is set while its file is not written.
const QString semArquivo = QStringLiteral("\x01");

struct CasoProc
{
    const char *nome;
    // Written to files (nullopt: the path is not set; semArquivo: set to a
    // file that does not exist).
    std::optional<QString> documento, recibo, situacao;
    std::function<void(TProcCTe &)> preparar;
    bool resultado;
    QStringList alertas;
    // The output after the call; the protocol used, when the case names one.
    QString saida;
    std::optional<QString> protocolo{};
};

void preencherCampos(TProcCTe &p)
{
    p.tpAmb = taHomologacao;
    p.verAplic = QStringLiteral("SP-CTe-1");
    p.dhRecbto = QDateTime(QDate(2024, 3, 15), QTime(10, 21, 0), QTimeZone(-3 * 3600));
    p.nProt = QStringLiteral("364240000000007");
    p.digVal = QStringLiteral("ZHY=");
    p.cStat = 100;
    p.xMotivo = QStringLiteral("Autorizado o uso do CT-e");
}

class TProcCTeTeste : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(pasta.isValid()); }

    // The path of a file holding the text; the path alone for semArquivo.
    QString arquivo(const QString &nome, const QString &texto) { return arquivoEm(pasta, nome, texto); }

    static QString arquivoEm(const QTemporaryDir &onde, const QString &nome, const QString &texto)
    {
        const QString caminho = onde.filePath(nome);
        if (texto == semArquivo)
            return caminho;
        QFile f(caminho);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(texto.toUtf8());
        return caminho;
    }

    void executar(const CasoProc &c)
    {
        SCOPED_TRACE(c.nome);
        // A folder of its own, so no file of an earlier case is found.
        const QTemporaryDir onde;
        ASSERT_TRUE(onde.isValid());
        TProcCTe p;
        p.versao = QStringLiteral("4.00");
        if (c.documento)
            p.ArquivoCTe = arquivoEm(onde, QStringLiteral("cte.xml"), *c.documento);
        if (c.recibo)
            p.ArquivoRetConsReci = arquivoEm(onde, QStringLiteral("recibo.xml"), *c.recibo);
        if (c.situacao)
            p.ArquivoRetConsSit = arquivoEm(onde, QStringLiteral("situacao.xml"), *c.situacao);
        if (c.preparar)
            c.preparar(p);
        EXPECT_EQ(p.GerarXML(), c.resultado);
        EXPECT_EQ(p.Gerador.ListaDeAlertas, c.alertas);
        EXPECT_EQ(p.Gerador.ArquivoFormatoXML, c.saida);
        if (c.protocolo) {
            EXPECT_EQ(p.XMLProt, *c.protocolo);
        }
    }

    QTemporaryDir pasta;
};

TEST_F(TProcCTeTeste, BuildsTheProcessedDocumentFromEachSourceOrSaysWhatIsMissing)
{
    const QString ctOS = documento(QStringLiteral("CTeOS"), chave67);
    const QString gtve = documento(QStringLiteral("GTVe"), chave64);
    const QString simplificado = documento(QStringLiteral("CTeSimp"), chave57);
    const QString cte = documento(QStringLiteral("CTe"), chave57);
    const QString outro = protocolo(QStringLiteral("35240311222333000181570010000009991123456780"),
                                    QStringLiteral("135240000000001"));
    const QString doDocumento = protocolo(chave57, QStringLiteral("135240000000002"));
    const QString situacaoAutorizada =
        QStringLiteral("<retConsSitCTe xmlns=\"%1\" versao=\"4.00\"><tpAmb>2</tpAmb><verAplic>SP-CTe-1</verAplic>"
                       "<cStat>100</cStat><xMotivo>Autorizado o uso do CT-e</xMotivo><cUF>35</cUF>")
            .arg(ns) +
        protocolo(chave57, QStringLiteral("135240000000003")) + QStringLiteral("</retConsSitCTe>");
    const QString situacaoCancelada =
        QStringLiteral("<retConsSitCTe xmlns=\"%1\" versao=\"4.00\"><tpAmb>2</tpAmb><verAplic>SP-CTe-1</verAplic>"
                       "<cStat>101</cStat><xMotivo>Cancelamento homologado</xMotivo><cUF>35</cUF>")
            .arg(ns) +
        doDocumento +
        QStringLiteral("<retCancCTe versao=\"4.00\"><infCanc Id=\"ID135240000000222\"><tpAmb>2</tpAmb>"
                       "<verAplic>SP-CANC</verAplic><cStat>101</cStat><xMotivo>Cancelamento homologado</xMotivo>"
                       "<chCTe>") +
        chave57 +
        QStringLiteral("</chCTe><dhRecbto>2024-03-16T09:00:00-03:00</dhRecbto><nProt>135240000000222</nProt>"
                       "</infCanc></retCancCTe></retConsSitCTe>");
    const QString situacaoComMensagem =
        QStringLiteral("<retConsSitCTe xmlns=\"%1\" versao=\"4.00\"><tpAmb>2</tpAmb><verAplic>SP</verAplic>"
                       "<cStat>100</cStat><xMotivo>Autorizado</xMotivo><cUF>35</cUF>")
            .arg(ns) +
        protocolo(chave57, QStringLiteral("135240000000004"))
            .replace(QStringLiteral("</infProt>"), QStringLiteral("</infProt><infFisco><cMsg>200</cMsg>"
                                                                  "<xMsg>Prazo &amp; aviso</xMsg></infFisco>")) +
        QStringLiteral("</retConsSitCTe>");

    // The protocol rebuilt from a situation answer: the eight elements of
    // the source group as the answer has them.
    const QString daSituacao = QStringLiteral(
        "<protCTe versao=\"4.00\"><infProt Id=\"CTe135240000000003\"><tpAmb>2</tpAmb><verAplic>SP-CTe-1</verAplic>"
        "<chCTe>%1</chCTe><dhRecbto>2024-03-15T10:21:00-03:00</dhRecbto><nProt>135240000000003</nProt>"
        "<digVal>AAAAAAAAAAAAAAAAAAAAAAAAAAA=</digVal><cStat>100</cStat><xMotivo>Autorizado o uso do CT-e</xMotivo>"
        "</infProt></protCTe>").arg(chave57);
    const QString daCancelada = QStringLiteral(
        "<protCTe versao=\"4.00\"><infProt Id=\"ID135240000000222\"><tpAmb>2</tpAmb><verAplic>SP-CANC</verAplic>"
        "<chCTe>%1</chCTe><dhRecbto>2024-03-16T09:00:00-03:00</dhRecbto><nProt>135240000000222</nProt>"
        "<digVal></digVal><cStat>101</cStat><xMotivo>Cancelamento homologado</xMotivo></infProt></protCTe>")
                                    .arg(chave57);
    const QString comMensagem = QStringLiteral(
        "<protCTe versao=\"4.00\"><infProt Id=\"CTe135240000000004\"><tpAmb>2</tpAmb><verAplic>SP-CTe-1</verAplic>"
        "<chCTe>%1</chCTe><dhRecbto>2024-03-15T10:21:00-03:00</dhRecbto><nProt>135240000000004</nProt>"
        "<digVal>AAAAAAAAAAAAAAAAAAAAAAAAAAA=</digVal><cStat>100</cStat><xMotivo>Autorizado o uso do CT-e</xMotivo>"
        "</infProt><infFisco><cMsg>200</cMsg><xMsg>Prazo &amp; aviso</xMsg></infFisco></protCTe>")
                                    .arg(chave57);

    const CasoProc casos[] = {
        {"modelo 67 em cteOSProc, protocolo do recibo", ctOS,
         recibo(protocolo(chave67, QStringLiteral("135240000000005"))), std::nullopt, {}, true, {},
         processado(QStringLiteral("cteOSProc"), ctOS, protocolo(chave67, QStringLiteral("135240000000005")))},
        {"modelo 64 em GTVeProc, protocolo dos campos, sem cMsg nem infFisco", gtve, std::nullopt, std::nullopt,
         preencherCampos, true, {}, processado(QStringLiteral("GTVeProc"), gtve, protocoloDosCampos),
         protocoloDosCampos},
        {"modelo 57 de CTeSimp em cteSimpProc, protocolo da situação sem cMsg", simplificado, std::nullopt,
         situacaoAutorizada, {}, true, {}, processado(QStringLiteral("cteSimpProc"), simplificado, daSituacao),
         daSituacao},
        {"recibo de três protCTe, o segundo da chave", cte, recibo(outro + doDocumento + outro), std::nullopt, {},
         true, {}, processado(QStringLiteral("cteProc"), cte, doDocumento), doDocumento},
        {"situação 101 toma o protocolo do infCanc", cte, std::nullopt, situacaoCancelada, {}, true, {},
         processado(QStringLiteral("cteProc"), cte, daCancelada), daCancelada},
        {"situação com infFisco ao lado do infProt", cte, std::nullopt, situacaoComMensagem, {}, true, {},
         processado(QStringLiteral("cteProc"), cte, comMensagem), comMensagem},
        {"XMLCTe sem XMLProt: nada lido nem envolvido", semArquivo, std::nullopt, std::nullopt,
         [&](TProcCTe &p) {
             p.XMLCTe = cte;
             p.Gerador.ArquivoFormatoXML = QStringLiteral("anterior");
         },
         true, {}, QStringLiteral("anterior"), QString()},
        {"as duas respostas: nenhuma lida, nada envolvido", cte, recibo(doDocumento), situacaoAutorizada, {}, true,
         {}, QString(), QString()},
        {"documento ausente", semArquivo, std::nullopt, std::nullopt, {}, false,
         {alerta("XR04", QStringLiteral("CTe"), QStringLiteral("CTe"), naoEncontrado),
          alerta("XR01", QStringLiteral("ID/CTe"), QStringLiteral("Numero da chave do CTe"), semValor),
          alerta("XR06", QStringLiteral("RECIBO/SITUAÇÃO"), QStringLiteral("RECIBO/SITUAÇÃO"), naoEncontrado)},
         QString()},
        // A group without a key would match the missing one; the document's
        // alerts still stand.
        {"documento ausente e protocolo sem chave no recibo", semArquivo,
         recibo(QStringLiteral("<protCTe versao=\"4.00\"><infProt><nProt>1</nProt></infProt></protCTe>")),
         std::nullopt, {}, false,
         {alerta("XR04", QStringLiteral("CTe"), QStringLiteral("CTe"), naoEncontrado),
          alerta("XR01", QStringLiteral("ID/CTe"), QStringLiteral("Numero da chave do CTe"), semValor)},
         QString()},
        {"recibo ausente", cte, semArquivo, std::nullopt, {}, false,
         {alerta("XR06", QStringLiteral("PROTOCOLO"), QStringLiteral("PROTOCOLO"), naoEncontrado)}, QString()},
        {"situação ausente", cte, std::nullopt, semArquivo, {}, false,
         {alerta("XR06", QStringLiteral("SITUAÇÃO"), QStringLiteral("SITUAÇÃO"), naoEncontrado)}, QString()},
        // Neither the answer of a document the authority does not know nor
        // the protocol of another key authorises this document.
        {"situação 217 sem protocolo: nada envolvido", cte, std::nullopt,
         QStringLiteral("<retConsSitCTe xmlns=\"%1\" versao=\"4.00\"><tpAmb>2</tpAmb><verAplic>SP</verAplic>"
                        "<cStat>217</cStat><xMotivo>Rejeicao: CT-e nao consta na base de dados da SEFAZ</xMotivo>"
                        "<cUF>35</cUF></retConsSitCTe>")
             .arg(ns),
         {}, false, {semProtocolo}, QString(), QString()},
        {"sem resposta e sem número de protocolo nos campos: nada envolvido", cte, std::nullopt, std::nullopt, {},
         false, {semProtocolo}, QString(), QString()},
        {"situação de outra chave: nada envolvido", cte, std::nullopt,
         QString(situacaoAutorizada).replace(chave57, QStringLiteral("35240311222333000181570010000009991123456780")),
         {}, false, {semProtocolo}, QString(), QString()},
        {"recibo sem a chave: um alerta por grupo", cte, recibo(outro + outro + outro), std::nullopt, {}, false,
         {semProtocolo, semProtocolo, semProtocolo}, QString()},
        {"recibo sem nenhum protCTe", cte, recibo(QString()), std::nullopt, {}, false, {semProtocolo}, QString()},
        {"recibo com declaração de tipo", cte,
         QStringLiteral("<!DOCTYPE retConsReciCTe [<!ENTITY x \"y\">]>") + recibo(doDocumento), std::nullopt, {},
         false, {alerta("XR06", QStringLiteral("PROTOCOLO"), QStringLiteral("PROTOCOLO"), recusaTipo)}, QString()},
        {"documento sem o elemento com namespace", std::nullopt, std::nullopt, std::nullopt,
         [&](TProcCTe &p) {
             p.XMLCTe = QStringLiteral("<CTe><infCte Id=\"CTe%1\"/></CTe>").arg(chave57);
             p.XMLProt = doDocumento;
         },
         false, {alerta("XR01", QStringLiteral("CTe"), QStringLiteral("XML do CTe"), semValor)}, QString()},
    };
    for (const CasoProc &c : casos)
        executar(c);
}

// The fields are plain text: escaped on the way out, with the authority's
// message only when there is one.
TEST_F(TProcCTeTeste, TheProtocolFromTheFieldsEscapesItsTextsAndCarriesTheMessageWhenThereIsOne)
{
    for (const bool comMensagem : {false, true}) {
        SCOPED_TRACE(comMensagem);
        TProcCTe p;
        p.versao = QStringLiteral("4.00");
        p.ArquivoCTe = arquivo(QStringLiteral("cte.xml"), documento(QStringLiteral("CTe"), chave57));
        preencherCampos(p);
        p.Id = QStringLiteral("CTe135");
        p.xMotivo = QStringLiteral("Uso <autorizado> & conferido");
        if (comMensagem)
            p.xMsg = QStringLiteral("Aviso");
        ASSERT_TRUE(p.GerarXML()) << p.Gerador.ListaDeAlertas.join(QLatin1Char('\n')).toStdString();
        EXPECT_TRUE(p.XMLProt.contains(QStringLiteral("<infProt Id=\"CTe135\">")));
        EXPECT_TRUE(p.XMLProt.contains(
            QStringLiteral("<xMotivo>Uso &lt;autorizado&gt; &amp; conferido</xMotivo></infProt>")));
        EXPECT_EQ(p.XMLProt.endsWith(QStringLiteral("</infProt><infFisco><cMsg>0</cMsg><xMsg>Aviso</xMsg>"
                                                     "</infFisco></protCTe>")),
                  comMensagem);
    }
}

// Answers are read only once the shared parser accepts them; whatever they
// hold, the call ends with an alert naming the reason, never a crash, and
// no local file is read for an entity.
TEST_F(TProcCTeTeste, HostileAnswerFilesAreRefusedWithTheirReason)
{
    const QString segredo = pasta.filePath(QStringLiteral("segredo.txt"));
    arquivo(QStringLiteral("segredo.txt"), QStringLiteral("SEGREDO"));
    QString profundo = recibo(protocolo(chave57, QStringLiteral("135240000000002")));
    for (int i = 0; i < 300; ++i)
        profundo.replace(QStringLiteral("<cUF>35</cUF>"), QStringLiteral("<a><cUF>35</cUF></a>"));
    QString grande = recibo(protocolo(chave57, QStringLiteral("135240000000002")));
    grande.replace(QStringLiteral("<cUF>35</cUF>"),
                   QStringLiteral("<cUF>35</cUF><!--") + QString(21 * 1024 * 1024, QLatin1Char('x')) +
                       QStringLiteral("-->"));
    const struct
    {
        const char *nome;
        QString texto;
        QString motivo; // empty: the parser's own words
    } casos[] = {
        {"entidade externa", QStringLiteral("<!DOCTYPE r [<!ENTITY s SYSTEM \"file://%1\">]><r>&s;</r>").arg(segredo),
         recusaTipo},
        {"entidades em cascata",
         QStringLiteral("<!DOCTYPE r [<!ENTITY a \"aaaaaaaa\"><!ENTITY b \"&a;&a;&a;&a;&a;&a;&a;&a;\">]><r>&b;</r>"),
         recusaTipo},
        {"aninhamento excessivo", profundo,
         QStringLiteral("Documento XML com mais de 256 níveis de elementos não é aceito")},
        {"grande demais", grande,
         QStringLiteral("Documento XML maior que o limite de 20971520 bytes não é aceito")},
        {"mal formado", QStringLiteral("<retConsReciCTe><protCTe></retConsReciCTe>"), QString()},
    };
    for (const auto &c : casos) {
        for (const bool situacao : {false, true}) {
            SCOPED_TRACE(std::string(c.nome) + (situacao ? " (situação)" : " (recibo)"));
            TProcCTe p;
            p.versao = QStringLiteral("4.00");
            p.ArquivoCTe = arquivo(QStringLiteral("cte.xml"), documento(QStringLiteral("CTe"), chave57));
            (situacao ? p.ArquivoRetConsSit : p.ArquivoRetConsReci) = arquivo(QStringLiteral("resposta.xml"), c.texto);
            EXPECT_FALSE(p.GerarXML());
            ASSERT_EQ(p.Gerador.ListaDeAlertas.size(), 1);
            const QString tag = situacao ? QStringLiteral("SITUAÇÃO") : QStringLiteral("PROTOCOLO");
            const QString inicio = QStringLiteral("TAG: ID:XR06/%1(%1) - ").arg(tag);
            const QString linha = p.Gerador.ListaDeAlertas.first();
            EXPECT_TRUE(linha.startsWith(inicio)) << linha.toStdString();
            if (!c.motivo.isEmpty()) {
                EXPECT_EQ(linha, alerta("XR06", tag, tag, c.motivo));
            } else {
                EXPECT_GT(linha.size(), inicio.size() + 1) << "sem o motivo";
            }
            EXPECT_FALSE(linha.contains(QStringLiteral("SEGREDO")));
            EXPECT_TRUE(p.XMLProt.isEmpty());
            EXPECT_EQ(p.Gerador.ArquivoFormatoXML, QString());
        }
    }
}

// A schema-valid road CT-e with its protocol, from a receipt answer or from
// the fields, makes a processed document the official schema accepts.
TEST_F(TProcCTeTeste, AProcessedCTeOfLayout400PassesTheOfficialSchema)
{
    const QString pacote = kv::test::pastaSchemas(QStringLiteral("cte/PL_CTe_400"));
    QFile fixture(kv::test::sourceDir() + QStringLiteral("/dfe/cte/tests/fixtures/cte-rodoviario.xml"));
    ASSERT_TRUE(fixture.open(QIODevice::ReadOnly));
    const QString cte = QString::fromUtf8(fixture.readAll());
    ASSERT_EQ(kv::test::errosDeSchema(cte, pacote + QStringLiteral("/cte_v4.00.xsd")), QStringList());

    for (const bool doRecibo : {true, false}) {
        SCOPED_TRACE(doRecibo ? "recibo" : "campos");
        TProcCTe p;
        p.versao = QStringLiteral("4.00");
        p.ArquivoCTe = arquivo(QStringLiteral("cte.xml"), cte);
        if (doRecibo) {
            p.ArquivoRetConsReci =
                arquivo(QStringLiteral("recibo.xml"), recibo(protocolo(chave57, QStringLiteral("135240000000002"))));
        } else {
            preencherCampos(p);
            p.Id = QStringLiteral("CTe135240000000002");
        }
        ASSERT_TRUE(p.GerarXML()) << p.Gerador.ListaDeAlertas.join(QLatin1Char('\n')).toStdString();
        const QString xml = p.Gerador.ArquivoFormatoXML;
        EXPECT_TRUE(xml.startsWith(declaracao + QStringLiteral("<cteProc versao=\"4.00\"")));
        EXPECT_EQ(kv::test::errosDeSchema(xml, pacote + QStringLiteral("/procCTe_v4.00.xsd")), QStringList());
    }
}

} // namespace
