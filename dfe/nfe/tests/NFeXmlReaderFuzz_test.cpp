// The reader over mutated fixture invoices: it never crashes, fails only
// with its own exceptions, and a read it reports as done is whole (every
// item of the text is in the model, and the model writes a document that
// reads back with the same items). The mutations include document type and
// entity declarations, CDATA sections, comments and processing
// instructions; a text that opens with a document type declaration is never
// read.
//
// The run is deterministic and bounded: a fixed seed, at most a few seconds
// (KV_FUZZ_SEGUNDOS sets another limit, KV_FUZZ_SEMENTE another seed). For a
// sanitizer run, build this test in a build folder of its own (one line):
//   cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=Debug
//     -DCMAKE_CXX_FLAGS="-fsanitize=address,undefined -fno-omit-frame-pointer"
//     -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=address,undefined"
//   cmake --build build-asan --target dfe_nfe_tests
//   KV_SOURCE_DIR=$PWD KV_FUZZ_SEGUNDOS=120 build-asan/dfe/nfe/dfe_nfe_tests
//     --gtest_filter='NFeXmlReaderFuzz.*'

#include "dfe/nfe/TNFeXmlReader.h"

#include "ApoioNFeTeste.h"
#include "dfe/nfe/TNFe.h"
#include "dfe/nfe/TNFeXmlWriter.h"

#include <QDir>
#include <QElapsedTimer>

#include <gtest/gtest.h>
#include <libxml/parser.h>
#include <libxml/tree.h>

#include <random>

using namespace nfeteste;

namespace {

// What a mutation puts into the text: values that test the converters,
// markup that moves groups around, and entity tricks.
const char *const fzValores[] = {
    "",   "X",  "-1",  "0",  "00000000", "99999999999999999999", "1e400", "1e300", "NaN", "inf", "1,234.5,6",
    "0000-00-00", "2024-02-30T25:61:61-99:99", "2024-13", "9", "999", "&amp;", "&lt;x&gt;", "<![CDATA[]]>",
    "  ", "\t", "é", "\xF0\x9F\x98\x80",
};
const char *const fzFragmentos[] = {
    "<det nItem=\"1\"><prod/></det>",
    "<det nItem=\"0\"></det>",
    "<indPag>7</indPag>",
    "<NFe>",
    "</infNFe>",
    "<infNFe/>",
    "<protNFe><infProt><cStat>X</cStat></infProt></protNFe>",
    "<IBSCBS><CST>000</CST><gIBSCBS/></IBSCBS>",
    "<gAjusteCompet><competApur>2026-02</competApur></gAjusteCompet>",
    "<ICMS><ICMSPart><CST>90</CST></ICMSPart><ICMSST/></ICMS>",
    "<forDia dia=\"2147483648\"/>",
    "<!-- x -->",
    "<!-- <det nItem=\"1\"></det> -->",
    "<?pi x?>",
    "<?xml-stylesheet href=\"file:///etc/passwd\"?>",
    "<![CDATA[<det nItem=\"1\"></det>]]>",
    "<![CDATA[&e;]]>",
    "<!DOCTYPE NFe>",
    "<!ENTITY e \"x\">",
    "&a;",
    "&#0;",
    "&#x1F600;",
};
// Put in front of the whole text.
const char *const fzProlog[] = {
    "<!DOCTYPE NFe [<!ENTITY e \"A\">]>",
    "<!DOCTYPE NFe [<!ENTITY e \"&#38;e;&#38;e;\">]>",
    "<!DOCTYPE NFe [<!ENTITY e SYSTEM \"file:///etc/passwd\">]>",
    "<!DOCTYPE NFe SYSTEM \"http://127.0.0.1:1/nfe.dtd\">",
    "<!DOCTYPE NFe PUBLIC \"-//X//Y\" \"nfe.dtd\">",
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>",
    "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>",
    "<!-- antes -->",
    "<?pi antes?>",
};
const char *const fzNomes[] = {"NFe", "infNFe", "det", "prod", "imposto", "ICMS", "ide", "pag", "detPag",
                               "nfeProc", "procNFe", "total", "transp", "vol", "IBSCBS", "Signature"};

class Mutador
{
public:
    explicit Mutador(unsigned semente) : m_rng(semente) {}

    QString mutar(const QString &original)
    {
        QString t = original;
        const int vezes = 1 + sortear(4);
        for (int i = 0; i < vezes && !t.isEmpty(); ++i)
            mutarUmaVez(t);
        return t;
    }

private:
    int sortear(int n) { return static_cast<int>(m_rng() % static_cast<unsigned>(n)); }
    qsizetype posicao(const QString &t) { return t.isEmpty() ? 0 : static_cast<qsizetype>(m_rng() % t.size()); }
    template <std::size_t N>
    QString um(const char *const (&lista)[N])
    {
        return QString::fromUtf8(lista[m_rng() % N]);
    }

    void mutarUmaVez(QString &t)
    {
        switch (sortear(8)) {
        case 0: // truncated
            t.truncate(posicao(t));
            break;
        case 1: // a span dropped
            t.remove(posicao(t), 1 + sortear(64));
            break;
        case 2: { // a span repeated
            const qsizetype de = posicao(t);
            t.insert(posicao(t), t.mid(de, 1 + sortear(200)));
            break;
        }
        case 3: { // one character replaced
            static const QString paleta = QStringLiteral("<>&\"'/=;:xX0129.,- \n][!?");
            t[posicao(t)] = paleta.at(sortear(static_cast<int>(paleta.size())));
            break;
        }
        case 4: { // an element's text replaced
            const qsizetype fim = t.indexOf(QLatin1Char('>'), posicao(t));
            const qsizetype proximo = fim < 0 ? -1 : t.indexOf(QLatin1Char('<'), fim);
            if (proximo > fim)
                t.replace(fim + 1, proximo - fim - 1, um(fzValores));
            break;
        }
        case 5: { // a tag renamed
            const QString de = QLatin1Char('<') + um(fzNomes);
            const qsizetype p = t.indexOf(de, posicao(t));
            if (p >= 0)
                t.replace(p, de.size(), QLatin1Char('<') + um(fzNomes));
            break;
        }
        case 6: // a prolog in front
            t.prepend(um(fzProlog));
            break;
        default: { // markup inserted before a tag
            const qsizetype p = t.indexOf(QLatin1Char('<'), posicao(t));
            t.insert(p < 0 ? t.size() : p, um(fzFragmentos));
            break;
        }
        }
    }

    std::mt19937 m_rng;
};

// What a whole read must show, taken from the text with the bare library:
// the Id and the number of items of the invoice, or nothing when the text
// holds no invoice.
struct Esperado
{
    bool temNota = false;
    QString id;
    int itens = 0;
};

xmlNodePtr fzFilho(xmlNodePtr pai, const char *nome)
{
    for (xmlNodePtr n = pai ? pai->children : nullptr; n; n = n->next) {
        if (n->type == XML_ELEMENT_NODE && xmlStrEqual(n->name, reinterpret_cast<const xmlChar *>(nome)))
            return n;
    }
    return nullptr;
}

Esperado fzEsperado(const QString &xml)
{
    Esperado e;
    const QByteArray texto = xml.toUtf8();
    xmlDocPtr doc = xmlReadMemory(texto.constData(), static_cast<int>(texto.size()), nullptr, "UTF-8", XML_PARSE_NONET);
    if (!doc)
        return e;
    xmlNodePtr raiz = xmlDocGetRootElement(doc);
    xmlNodePtr nota = raiz;
    if (raiz && (xmlStrEqual(raiz->name, BAD_CAST "nfeProc") || xmlStrEqual(raiz->name, BAD_CAST "procNFe")))
        nota = fzFilho(raiz, "NFe");
    if (xmlNodePtr inf = fzFilho(nota, "infNFe")) {
        e.temNota = true;
        if (xmlChar *id = xmlGetNoNsProp(inf, BAD_CAST "Id")) {
            e.id = QString::fromUtf8(reinterpret_cast<const char *>(id));
            xmlFree(id);
        }
        for (xmlNodePtr n = inf->children; n; n = n->next)
            e.itens += n->type == XML_ELEMENT_NODE && xmlStrEqual(n->name, BAD_CAST "det");
    }
    xmlFreeDoc(doc);
    return e;
}

QStringList fzFixtures()
{
    QStringList textos;
    const QDir pasta(caminhoGolden(QString()));
    for (const QString &nome : pasta.entryList({QStringLiteral("*.xml")}, QDir::Files)) {
        QFile arquivo(pasta.filePath(nome));
        if (arquivo.open(QIODevice::ReadOnly))
            textos.append(QString::fromUtf8(arquivo.readAll()));
    }
    return textos;
}

TEST(NFeXmlReaderFuzz, MutatedInvoicesNeverCrashAndNeverReadHalfAsSuccess)
{
    fixarFusoHorario();
    const QStringList fixtures = fzFixtures();
    ASSERT_GE(fixtures.size(), 10);

    bool ok = false;
    const int segundos = qEnvironmentVariableIntValue("KV_FUZZ_SEGUNDOS", &ok);
    const qint64 limite = (ok && segundos > 0 ? segundos : 3) * 1000;
    const unsigned semente = qEnvironmentVariableIsSet("KV_FUZZ_SEMENTE")
                                 ? static_cast<unsigned>(qEnvironmentVariableIntValue("KV_FUZZ_SEMENTE"))
                                 : 20240315u;
    Mutador mutador(semente);
    QElapsedTimer relogio;
    relogio.start();
    int lidas = 0, recusadas = 0, rodada = 0;
    for (; relogio.elapsed() < limite; ++rodada) {
        const QString entrada = mutador.mutar(fixtures.at(rodada % fixtures.size()));
        const auto contexto = [&] {
            return testing::Message() << "semente " << semente << ", rodada " << rodada << ":\n"
                                      << entrada.left(3000).toStdString();
        };
        TNFe n;
        TNFeXmlReader leitor(&n);
        leitor.Arquivo = entrada;
        bool lida = false;
        try {
            lida = leitor.LerXml();
        } catch (const kv::BaseException &) {
            ++recusadas;
            continue;
        } catch (const std::exception &e) {
            FAIL() << "exceção estranha ao leitor: " << e.what() << '\n' << contexto();
        }
        ASSERT_TRUE(lida) << contexto();
        ASSERT_FALSE(entrada.startsWith(QStringLiteral("<!DOCTYPE"))) << "leu um texto com DOCTYPE\n" << contexto();
        ++lidas;

        const Esperado esperado = fzEsperado(entrada);
        ASSERT_TRUE(esperado.temNota) << "leu um texto sem nota\n" << contexto();
        ASSERT_EQ(n.det.Count(), esperado.itens) << contexto();
        ASSERT_EQ(n.infNFe.Id, esperado.id) << contexto();

        // What was read writes a well-formed document that reads back whole.
        TNFeXmlWriter w(&n);
        try {
            w.GerarXml();
        } catch (const kv::BaseException &) {
            continue;
        }
        const QString escrito = w.Document()->GetXml();
        TNFe relida;
        TNFeXmlReader releitor(&relida);
        releitor.Arquivo = escrito;
        try {
            ASSERT_TRUE(releitor.LerXml()) << contexto();
        } catch (const kv::BaseException &e) {
            FAIL() << "o texto escrito não se lê: " << e.message().toStdString() << '\n'
                   << escrito.left(3000).toStdString() << '\n'
                   << contexto();
        }
        ASSERT_EQ(relida.det.Count(), n.det.Count()) << contexto();
    }
    // The mutations must reach both outcomes, or the run proves little.
    EXPECT_GT(lidas, 0);
    EXPECT_GT(recusadas, 0);
    std::printf("[ fuzz ] %d entradas: %d lidas, %d recusadas\n", rodada, lidas, recusadas);
}

} // namespace
