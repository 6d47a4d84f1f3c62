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

#include <chrono>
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

std::size_t construirComLibxml2(const std::vector<Passo> &passos)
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

void BM_NFeWriter990Itens(benchmark::State &state)
{
    using relogio = std::chrono::steady_clock;
    nfeteste::fixarFusoHorario();

    std::vector<Passo> passos;
    {
        TNFe referencia;
        preencherNota(referencia);
        TNFeXmlWriter w(&referencia);
        w.GerarXml();
        achatar(xmlDocGetRootElement(w.Document()->LibraryDocument()), passos);
    }

    double segundosWriter = 0;
    double segundosBase = 0;
    for (auto _ : state) {
        const auto t0 = relogio::now();
        {
            auto n = std::make_unique<TNFe>();
            preencherNota(*n);
            TNFeXmlWriter w(n.get());
            w.GerarXml();
            benchmark::DoNotOptimize(w.Document()->GetXml().size());
        }
        const auto t1 = relogio::now();
        benchmark::DoNotOptimize(construirComLibxml2(passos));
        const auto t2 = relogio::now();
        segundosWriter += std::chrono::duration<double>(t1 - t0).count();
        segundosBase += std::chrono::duration<double>(t2 - t1).count();
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["ms_writer"] = 1000.0 * segundosWriter / n;
    state.counters["ms_base_libxml2"] = 1000.0 * segundosBase / n;
    state.counters["razao_writer_sobre_base"] = segundosWriter / segundosBase;
    state.counters["pico_memoria_kb"] = static_cast<double>(picoMemoriaKB());
}

BENCHMARK(BM_NFeWriter990Itens)->Unit(benchmark::kMillisecond)->MinTime(2.0);

} // namespace

BENCHMARK_MAIN();
