// The reader over mutated fixture documents, bare and processed: it never
// crashes, fails only with exceptions of its own that carry a message, and
// a read it reports as done is the document of the text (its infCte's Id,
// all of its authorised readers). The mutations include document type and
// entity declarations, CDATA sections, comments and processing
// instructions; a text that opens with a document type declaration is
// never read.
//
// The run is deterministic and bounded: a fixed seed, at most a few seconds
// (KV_FUZZ_SEGUNDOS sets another limit, KV_FUZZ_SEMENTE another seed). For a
// sanitizer run, build this test in a build folder of its own (one line):
//   cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=Debug
//     -DCMAKE_CXX_FLAGS="-fsanitize=address,undefined -fno-omit-frame-pointer"
//     -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=address,undefined"
//   cmake --build build-asan --target dfe_cte_tests
//   KV_SOURCE_DIR=$PWD KV_FUZZ_SEGUNDOS=120 build-asan/dfe/cte/dfe_cte_tests
//     --gtest_filter='CTeXmlReaderFuzz.*'

#include "dfe/cte/TCTeXmlReader.h"

#include "ApoioLeituraCTe.h"
#include "dfe/core/tests/MutadorXml.h"

#include <QElapsedTimer>

#include <gtest/gtest.h>
#include <libxml/parser.h>
#include <libxml/tree.h>

#include <cstdio>

using namespace cteleitura;

namespace {

const char *const fcValores[] = {
    "",   "X",    "-1",  "0",   "00", "9", "99", "999999999999999999999", "1e400", "1e300", "NaN", "inf",
    "1,234.5,6", "0000-00-00", "2024-02-30T25:61:61-99:99", "12:61:00", "&amp;", "&lt;x&gt;", "<![CDATA[]]>",
    "<![CDATA[<![CDATA[x]]>", "  ", "\t", "é", "\xF0\x9F\x98\x80",
};
const char *const fcFragmentos[] = {
    "<infNFe><chave>1</chave><infUnidTransp><tpUnidTransp>9</tpUnidTransp></infUnidTransp></infNFe>",
    "<infQ><cUnid>7</cUnid></infQ>",
    "<autXML><CPF>1</CPF></autXML>",
    "<infCte Id=\"CTe1\" versao=\"4.00\"/>",
    "<CTe>",
    "</infCte>",
    "<protCTe><infProt><cStat>X</cStat><tpAmb>9</tpAmb></infProt></protCTe>",
    "<IBSCBS><CST>000</CST><gIBSCBS><gCBS><gALCZFMCBS/></gCBS></gIBSCBS></IBSCBS>",
    "<ICMS><ICMS20><CST>99</CST></ICMS20><ICMSSN/></ICMS>",
    "<pgtoVinc><pgto nPag=\"x\"/></pgtoVinc>",
    "<Entrega><noPeriodo><dIni>x</dIni></noPeriodo></Entrega>",
    "<veic><cInt>A</cInt><tpRod>1</tpRod></veic>",
    "<!-- x -->",
    "<!-- <autXML><CPF>1</CPF></autXML> -->",
    "<?pi x?>",
    "<?xml-stylesheet href=\"file:///etc/passwd\"?>",
    "<![CDATA[<autXML><CPF>1</CPF></autXML>]]>",
    "<![CDATA[&e;]]>",
    "<!DOCTYPE CTe>",
    "<!ENTITY e \"x\">",
    "&a;",
    "&#0;",
    "&#x1F600;",
    "<cte:autXML xmlns:cte=\"http://www.portalfiscal.inf.br/cte\"><CPF>2</CPF></cte:autXML>",
};
const char *const fcProlog[] = {
    "<!DOCTYPE CTe [<!ENTITY e \"A\">]>",
    "<!DOCTYPE CTe [<!ENTITY e \"&#38;e;&#38;e;\">]>",
    "<!DOCTYPE CTe [<!ENTITY e SYSTEM \"file:///etc/passwd\">]>",
    "<!DOCTYPE CTe SYSTEM \"http://127.0.0.1:1/cte.dtd\">",
    "<!DOCTYPE CTe PUBLIC \"-//X//Y\" \"cte.dtd\">",
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>",
    "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>",
    "<!-- antes -->",
    "<?pi antes?>",
};
const char *const fcNomes[] = {"CTe",   "CTeOS", "GTVe",   "CTeSimp", "cteProc", "cteOSProc", "GTVeProc",
                               "cteSimpProc", "infCte", "ide", "tpCTe", "mod", "compl", "infCTeNorm", "infDoc",
                               "infNFe", "imp", "ICMS", "det", "autXML", "Signature", "protCTe", "infProt"};

// What a whole read must show, taken from the text with the bare library
// and the layout's rules for roots: the Id of the document's infCte and
// how many authorised readers it names, or nothing when the text holds no
// document.
struct Esperado
{
    bool temDocumento = false;
    QString id;
    int autorizados = 0;
};

QString fcNomeCompleto(xmlNodePtr n)
{
    const QString nome = QString::fromUtf8(reinterpret_cast<const char *>(n->name));
    return n->ns && n->ns->prefix ? QString::fromUtf8(reinterpret_cast<const char *>(n->ns->prefix)) +
                                        QLatin1Char(':') + nome
                                  : nome;
}

QString fcLocal(xmlNodePtr n)
{
    const QString nome = QString::fromUtf8(reinterpret_cast<const char *>(n->name));
    const qsizetype dois = nome.indexOf(QLatin1Char(':'));
    return dois < 0 ? nome : nome.mid(dois + 1);
}

std::vector<xmlNodePtr> fcFilhos(xmlNodePtr pai, const QString &local)
{
    std::vector<xmlNodePtr> r;
    for (xmlNodePtr n = pai ? pai->children : nullptr; n; n = n->next) {
        if (n->type == XML_ELEMENT_NODE && fcLocal(n) == local)
            r.push_back(n);
    }
    return r;
}

Esperado fcEsperado(const QString &xml)
{
    Esperado e;
    const QByteArray texto = xml.toUtf8();
    xmlDocPtr doc = xmlReadMemory(texto.constData(), static_cast<int>(texto.size()), nullptr, "UTF-8",
                                  XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING);
    if (!doc)
        return e;
    xmlNodePtr raiz = xmlDocGetRootElement(doc);
    xmlNodePtr documento = raiz;
    const std::pair<const char *, const char *> processadas[] = {
        {"cteProc", "CTe"}, {"cteOSProc", "CTeOS"}, {"cteSimpProc", "CTeSimp"}, {"GTVeProc", "GTVe"}};
    for (const auto &[nome, elemento] : processadas) {
        if (raiz && fcNomeCompleto(raiz) == QLatin1StringView(nome)) {
            const std::vector<xmlNodePtr> docs = fcFilhos(raiz, QLatin1StringView(elemento));
            documento = docs.size() == 1 ? docs.front() : nullptr;
        }
    }
    const std::vector<xmlNodePtr> infs = fcFilhos(documento, QStringLiteral("infCte"));
    if (infs.size() == 1) {
        e.temDocumento = true;
        if (xmlChar *id = xmlGetNoNsProp(infs.front(), BAD_CAST "Id")) {
            e.id = QString::fromUtf8(reinterpret_cast<const char *>(id));
            xmlFree(id);
        }
        e.autorizados = static_cast<int>(fcFilhos(infs.front(), QStringLiteral("autXML")).size());
    }
    xmlFreeDoc(doc);
    return e;
}

// The fixtures, each also wrapped in its processed form.
QStringList fcTextos()
{
    const QString protocolo = QStringLiteral(
        "<protCTe versao=\"4.00\"><infProt><tpAmb>2</tpAmb><verAplic>SP</verAplic><chCTe>1</chCTe>"
        "<dhRecbto>2024-03-15T10:21:00-03:00</dhRecbto><nProt>135240000000001</nProt><digVal>ZHY=</digVal>"
        "<cStat>100</cStat><xMotivo>Autorizado</xMotivo></infProt><infFisco><cMsg>1</cMsg><xMsg>M</xMsg></infFisco>"
        "</protCTe>");
    const std::pair<const char *, const char *> raizes[] = {
        {"<CTeOS ", "cteOSProc"}, {"<GTVe ", "GTVeProc"}, {"<CTeSimp ", "cteSimpProc"}, {"<CTe ", "cteProc"}};
    QStringList textos;
    for (const QString &nome : fixturesValidas()) {
        QString xml = lerFixture(nome);
        textos.append(xml);
        xml.remove(QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>"));
        for (const auto &[abre, raiz] : raizes) {
            if (xml.contains(QLatin1StringView(abre))) {
                textos.append(QStringLiteral("<%1 versao=\"4.00\" xmlns=\"http://www.portalfiscal.inf.br/cte\">")
                                  .arg(QLatin1StringView(raiz)) +
                              xml + protocolo + QStringLiteral("</%1>").arg(QLatin1StringView(raiz)));
                break;
            }
        }
    }
    return textos;
}

TEST(CTeXmlReaderFuzz, MutatedDocumentsNeverCrashAndNeverReadHalfAsSuccess)
{
    const QStringList textos = fcTextos();
    ASSERT_EQ(textos.size(), 2 * fixturesValidas().size());

    bool ok = false;
    const int segundos = qEnvironmentVariableIntValue("KV_FUZZ_SEGUNDOS", &ok);
    const qint64 limite = (ok && segundos > 0 ? segundos : 3) * 1000;
    const unsigned semente = qEnvironmentVariableIsSet("KV_FUZZ_SEMENTE")
                                 ? static_cast<unsigned>(qEnvironmentVariableIntValue("KV_FUZZ_SEMENTE"))
                                 : 20240315u;
    kv::test::MutadorXml mutador(semente, {fcValores, fcFragmentos, fcProlog, fcNomes});
    QElapsedTimer relogio;
    relogio.start();
    int lidas = 0, recusadas = 0, rodada = 0;
    for (; relogio.elapsed() < limite; ++rodada) {
        const QString entrada = mutador.mutar(textos.at(rodada % textos.size()));
        const auto contexto = [&] {
            return testing::Message() << "semente " << semente << ", rodada " << rodada << ":\n"
                                      << entrada.left(3000).toStdString();
        };
        TCTe c;
        TCTeXmlReader leitor(&c);
        leitor.Arquivo = entrada;
        bool lida = false;
        try {
            lida = leitor.LerXml();
        } catch (const kv::BaseException &e) {
            ASSERT_FALSE(e.message().trimmed().isEmpty()) << "falha sem mensagem\n" << contexto();
            ++recusadas;
            continue;
        } catch (const std::exception &e) {
            FAIL() << "exceção estranha ao leitor: " << e.what() << '\n' << contexto();
        }
        ASSERT_TRUE(lida) << contexto();
        ASSERT_FALSE(entrada.trimmed().startsWith(QStringLiteral("<!DOCTYPE"))) << "leu um texto com DOCTYPE\n"
                                                                                 << contexto();
        ++lidas;

        const Esperado esperado = fcEsperado(entrada);
        ASSERT_TRUE(esperado.temDocumento) << "leu um texto sem documento\n" << contexto();
        ASSERT_EQ(c.infCte.Id, esperado.id) << contexto();
        ASSERT_EQ(c.autXML.Count(), esperado.autorizados) << contexto();
    }
    // The mutations must reach both outcomes, or the run proves little.
    EXPECT_GT(lidas, 0);
    EXPECT_GT(recusadas, 0);
    std::printf("[ fuzz ] %d entradas: %d lidas, %d recusadas\n", rodada, lidas, recusadas);
}

} // namespace
