// Fills the model of a 990-item invoice and writes it with TNFeXmlWriter
// (field rules, alerts, text treatment, serialisation), against a bare
// libxml2 build and save of the very same tree, texts already formatted,
// measured in the same run. Reports both times, their ratio (writer time /
// bare time) and the process's peak resident memory.

#include "../tests/ApoioNFeTeste.h"
#include "dfe/nfe/TNFe.h"
#include "dfe/nfe/TNFeXmlWriter.h"

#include <benchmark/benchmark.h>
#include <libxml/tree.h>
#include <libxml/xmlsave.h>
#include <sys/resource.h>

#include <ctime>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int itens = 990;

void preencherNota(TNFe &n)
{
    nfeteste::preencherBase(n);
    for (int i = 1; i <= itens; ++i) {
        TDetCollectionItem &item = nfeteste::novoItem(n, QStringLiteral("P%1").arg(i), "3", 12.3456, "37.04");
        item.prod.xProd = QStringLiteral("Parafuso sextavado de aço inox número %1").arg(i);
        item.infAdProd = QStringLiteral("Lote %1").arg(i);
    }
    nfeteste::somarTotais(n);
    nfeteste::novoPagamento(n, fpDinheiro, "36669.60");
}

// Out of line, so that a profile tells the two sides apart.
[[gnu::noinline]] std::size_t escreverComWriter()
{
    auto n = std::make_unique<TNFe>();
    preencherNota(*n);
    TNFeXmlWriter w(n.get());
    w.GerarXml();
    return static_cast<std::size_t>(w.Document()->GetXml().size());
}

// The tree as a flat list of steps, so the bare build does nothing but call
// libxml2.
struct Passo
{
    enum Tipo { Abre, Atributo, Texto, Fecha } tipo;
    std::string nome;
    std::string valor;
};

void achatar(xmlNodePtr no, std::vector<Passo> &passos)
{
    for (; no; no = no->next) {
        if (no->type == XML_ELEMENT_NODE) {
            passos.push_back({Passo::Abre, reinterpret_cast<const char *>(no->name), {}});
            for (xmlNsPtr ns = no->nsDef; ns; ns = ns->next)
                passos.push_back({Passo::Atributo, "xmlns", reinterpret_cast<const char *>(ns->href)});
            for (xmlAttrPtr a = no->properties; a; a = a->next) {
                xmlChar *v = xmlNodeGetContent(reinterpret_cast<xmlNodePtr>(a));
                passos.push_back({Passo::Atributo, reinterpret_cast<const char *>(a->name), reinterpret_cast<char *>(v)});
                xmlFree(v);
            }
            achatar(no->children, passos);
            passos.push_back({Passo::Fecha, {}, {}});
        } else if (no->type == XML_TEXT_NODE || no->type == XML_CDATA_SECTION_NODE) {
            passos.push_back({Passo::Texto, {}, reinterpret_cast<const char *>(no->content)});
        }
    }
}

[[gnu::noinline]] std::size_t construirComLibxml2(const std::vector<Passo> &passos)
{
    auto x = [](const std::string &s) { return reinterpret_cast<const xmlChar *>(s.c_str()); };
    xmlDocPtr doc = xmlNewDoc(reinterpret_cast<const xmlChar *>("1.0"));
    xmlNodePtr atual = nullptr;
    for (const Passo &p : passos) {
        switch (p.tipo) {
        case Passo::Abre: {
            xmlNodePtr novo = xmlNewDocNode(doc, nullptr, x(p.nome), nullptr);
            if (atual)
                xmlAddChild(atual, novo);
            else
                xmlDocSetRootElement(doc, novo);
            atual = novo;
            break;
        }
        case Passo::Atributo: xmlSetProp(atual, x(p.nome), x(p.valor)); break;
        case Passo::Texto: xmlNodeAddContent(atual, x(p.valor)); break;
        case Passo::Fecha: atual = atual->parent && atual->parent->type == XML_ELEMENT_NODE ? atual->parent : nullptr; break;
        }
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

long picoMemoriaKB()
{
    rusage uso{};
    getrusage(RUSAGE_SELF, &uso);
    return uso.ru_maxrss;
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
void BM_NFeWriter990Itens(benchmark::State &state)
{
    nfeteste::fixarFusoHorario();

    std::vector<Passo> passos;
    {
        TNFe referencia;
        preencherNota(referencia);
        TNFeXmlWriter w(&referencia);
        w.GerarXml();
        achatar(xmlDocGetRootElement(w.Document()->LibraryDocument()), passos);
    }

    constexpr int seguidas = 4;
    double segundosWriter = 0;
    double segundosBase = 0;
    int medidas = 0;
    for (auto _ : state) {
        for (int i = 0; i <= seguidas; ++i) {
            const double t0 = segundosProcessador();
            benchmark::DoNotOptimize(escreverComWriter());
            if (i > 0)
                segundosWriter += segundosProcessador() - t0;
        }
        for (int i = 0; i <= seguidas; ++i) {
            const double t0 = segundosProcessador();
            benchmark::DoNotOptimize(construirComLibxml2(passos));
            if (i > 0)
                segundosBase += segundosProcessador() - t0;
        }
        medidas += seguidas;
    }
    const double n = static_cast<double>(medidas);
    state.counters["ms_writer"] = 1000.0 * segundosWriter / n;
    state.counters["ms_base_libxml2"] = 1000.0 * segundosBase / n;
    state.counters["razao_writer_sobre_base"] = segundosWriter / segundosBase;
    state.counters["pico_memoria_kb"] = static_cast<double>(picoMemoriaKB());
}

BENCHMARK(BM_NFeWriter990Itens)->Unit(benchmark::kMillisecond)->MinTime(2.0);

} // namespace

BENCHMARK_MAIN();
