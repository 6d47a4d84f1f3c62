// Builds and serialises a document of 100,000 value elements through
// GerarCampo, against a bare libxml2 tree of the same document built in the
// same run. Reports elements per second for both and the time ratio
// (writer time / bare time).

#include "dfe/core/DecimalFixo.h"
#include "dfe/core/TRURoXmlWriter.h"

#include <QDate>

#include <benchmark/benchmark.h>
#include <libxml/tree.h>
#include <libxml/xmlsave.h>

#include <cinttypes>
#include <cstdio>
#include <ctime>

namespace {

constexpr int grupos = 10000;
constexpr int camposPorGrupo = 10;
constexpr int elementos = grupos * camposPorGrupo;

class WriterBench : public TRURoXmlWriter
{
public:
    bool GerarXml() override
    {
        Document()->Clear();
        ListaDeAlertas.clear();
        TRURoXmlNode *raiz = Document()->SetRoot(CreateElement(QStringLiteral("NFe")));
        const QDate data(2024, 3, 15);
        for (int i = 0; i < grupos; ++i) {
            TRURoXmlNode *det = raiz->AppendChild(CreateElement(QStringLiteral("det")));
            det->SetAttribute(QStringLiteral("nItem"), QString::number(i + 1));
            det->AppendChild(GerarCampo(fcInteiro, QStringLiteral("I01"), QStringLiteral("nItem"), 1, 3, 1, i + 1));
            det->AppendChild(GerarCampo(fcTexto, QStringLiteral("I02"), QStringLiteral("cProd"), 1, 60, 1,
                                        QStringLiteral("PROD%1").arg(i)));
            det->AppendChild(GerarCampo(fcTexto, QStringLiteral("I04"), QStringLiteral("xProd"), 1, 120, 1,
                                        QStringLiteral("Produto de teste número %1").arg(i)));
            det->AppendChild(GerarCampo(fcDigitos, QStringLiteral("I05"), QStringLiteral("NCM"), 8, 8, 1,
                                        QStringLiteral("22030000")));
            det->AppendChild(GerarCampo(fcInteiro, QStringLiteral("I08"), QStringLiteral("CFOP"), 4, 4, 1, 5102));
            det->AppendChild(GerarCampo(fcTexto, QStringLiteral("I09"), QStringLiteral("uCom"), 1, 6, 1,
                                        QStringLiteral("UN")));
            det->AppendChild(GerarCampo(fcDecimal4, QStringLiteral("I10"), QStringLiteral("qCom"), 1, 15, 1,
                                        QVariant::fromValue(kv::DecimalFixo::deBruto(10000 + i))));
            det->AppendChild(GerarCampo(fcDecimal10, QStringLiteral("I10a"), QStringLiteral("vUnCom"), 1, 21, 1,
                                        1.25 + i));
            det->AppendChild(GerarCampo(fcDecimal2, QStringLiteral("I11"), QStringLiteral("vProd"), 1, 15, 1,
                                        QVariant::fromValue(kv::DecimalFixo::deBruto(125000 + 10000LL * i))));
            det->AppendChild(GerarCampo(fcData, QStringLiteral("I12"), QStringLiteral("dVal"), 10, 10, 1, data));
        }
        return true;
    }

protected:
    std::unique_ptr<TRURoXmlWriterOptions> CreateOptions() override
    {
        return std::make_unique<TRURoXmlWriterOptions>();
    }
};

// Out of line, so that a profile tells the two sides apart.
[[gnu::noinline]] std::size_t escreverComWriter(WriterBench &w)
{
    w.GerarXml();
    return static_cast<std::size_t>(w.Document()->GetXml().size());
}

void filho(xmlNodePtr pai, const char *nome, const char *texto)
{
    xmlNewTextChild(pai, nullptr, reinterpret_cast<const xmlChar *>(nome), reinterpret_cast<const xmlChar *>(texto));
}

// The same document with libxml2 alone: texts formatted with snprintf.
[[gnu::noinline]] std::size_t escreverComLibxml2()
{
    xmlDocPtr doc = xmlNewDoc(reinterpret_cast<const xmlChar *>("1.0"));
    xmlNodePtr raiz = xmlNewDocNode(doc, nullptr, reinterpret_cast<const xmlChar *>("NFe"), nullptr);
    xmlDocSetRootElement(doc, raiz);
    char buf[128];
    for (int i = 0; i < grupos; ++i) {
        xmlNodePtr det = xmlNewChild(raiz, nullptr, reinterpret_cast<const xmlChar *>("det"), nullptr);
        std::snprintf(buf, sizeof buf, "%d", i + 1);
        xmlSetProp(det, reinterpret_cast<const xmlChar *>("nItem"), reinterpret_cast<const xmlChar *>(buf));
        filho(det, "nItem", buf);
        std::snprintf(buf, sizeof buf, "PROD%d", i);
        filho(det, "cProd", buf);
        std::snprintf(buf, sizeof buf, "Produto de teste numero %d", i);
        filho(det, "xProd", buf);
        filho(det, "NCM", "22030000");
        filho(det, "CFOP", "5102");
        filho(det, "uCom", "UN");
        std::snprintf(buf, sizeof buf, "%.4f", (10000 + i) / 10000.0);
        filho(det, "qCom", buf);
        std::snprintf(buf, sizeof buf, "%.10f", 1.25 + i);
        filho(det, "vUnCom", buf);
        std::snprintf(buf, sizeof buf, "%.2f", (125000 + 10000.0 * i) / 10000.0);
        filho(det, "vProd", buf);
        filho(det, "dVal", "2024-03-15");
    }
    xmlBufferPtr saida = xmlBufferCreate();
    xmlSaveCtxtPtr ctx = xmlSaveToBuffer(saida, "UTF-8", XML_SAVE_NO_DECL | XML_SAVE_NO_EMPTY);
    xmlSaveDoc(ctx, doc);
    xmlSaveClose(ctx);
    const std::size_t tamanho = static_cast<std::size_t>(xmlBufferLength(saida));
    xmlBufferFree(saida);
    xmlFreeDoc(doc);
    return tamanho;
}

double segundosProcessador()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + 1e-9 * static_cast<double>(t.tv_nsec);
}

// Each side runs a few times in a row and is timed from its second run on,
// on the thread's own processor clock: freeing a tree leaves the heap work
// of merging its pieces to the next large allocation, which must fall on
// the side that made the tree, and other work on a busy machine must weigh
// on neither side.
void BM_XmlWriter(benchmark::State &state)
{
    constexpr int seguidas = 4;
    WriterBench w;
    double segundosWriter = 0;
    double segundosBase = 0;
    int medidas = 0;
    for (auto _ : state) {
        for (int i = 0; i <= seguidas; ++i) {
            const double t0 = segundosProcessador();
            benchmark::DoNotOptimize(escreverComWriter(w));
            if (i > 0)
                segundosWriter += segundosProcessador() - t0;
        }
        for (int i = 0; i <= seguidas; ++i) {
            const double t0 = segundosProcessador();
            benchmark::DoNotOptimize(escreverComLibxml2());
            if (i > 0)
                segundosBase += segundosProcessador() - t0;
        }
        medidas += seguidas;
    }
    const double n = static_cast<double>(medidas) * elementos;
    state.counters["elementos_por_s"] = n / segundosWriter;
    state.counters["base_elementos_por_s"] = n / segundosBase;
    state.counters["razao_writer_sobre_base"] = segundosWriter / segundosBase;
}

BENCHMARK(BM_XmlWriter)->Unit(benchmark::kMillisecond)->MinTime(2.0);

} // namespace

BENCHMARK_MAIN();
