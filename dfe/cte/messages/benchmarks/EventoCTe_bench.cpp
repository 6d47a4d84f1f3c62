// Writes a delivery-proof event holding 2,000 delivered NF-e keys (the
// layout's maximum) 1,000 times, against the bare serialisation of the same
// libxml2 document as many times, measured in the same run. Reports both
// times and their ratio (writer time / serialisation time).

#include "dfe/core/ChaveAcesso.h"
#include "dfe/cte/messages/TEventoCTe.h"

#include <benchmark/benchmark.h>
#include <libxml/tree.h>
#include <libxml/xmlsave.h>

#include <ctime>

namespace {

// Number of delivered NF-e keys placed in the event.
constexpr int chaves = 2000;
// Number of writes, and of serialisations, per timed loop.
constexpr int vezes = 1000;

double segundosProcessador()
{
    // CLOCK_THREAD_CPUTIME_ID counts only this thread's CPU time, so waiting on other work does
    // not inflate either measurement.
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + 1e-9 * static_cast<double>(t.tv_nsec);
}

QString chaveNFe(int numero)
{
    // The number is zero-padded to 7 digits inside the base, and the check digit computed over the
    // base is appended. Each number therefore gives a distinct key.
    const QString base = QStringLiteral("352503112223330001815500100%1112345678").arg(numero, 7, 10, QLatin1Char('0'));
    return base + QString::number(kv::digitoModulo11(base));
}

void preencher(cte::TEventoCTe &w)
{
    w.Versao = QStringLiteral("4.00");
    cte::TInfEvento &e = w.Evento.New()->InfEvento;
    e.tpAmb = taHomologacao;
    e.CNPJ = QStringLiteral("11222333000181");
    e.chCTe = QStringLiteral("35250311222333000181570010000012341123456786");
    e.dhEvento = QDateTime(QDate(2025, 3, 10), QTime(14, 30));
    e.tpEvento = teComprEntrega;
    e.nSeqEvento = 1;
    cte::TDetEvento &d = e.detEvento;
    d.nProt = QStringLiteral("135250000012345");
    d.UF = QStringLiteral("SP");
    d.dhEntrega = e.dhEvento;
    d.nDoc = QStringLiteral("123456789");
    d.xNome = QStringLiteral("Maria Recebedora");
    d.hashEntrega = QStringLiteral("aGFzaGRvY29tcHJvdmFudGUxMjM=");
    d.dhHashEntrega = e.dhEvento;
    for (int i = 0; i < chaves; ++i)
        d.infEntrega.New()->chNFe = chaveNFe(i + 1);
}

// noinline keeps the serialisation a real call whose result is consumed, so the optimiser cannot
// fold the baseline away.
[[gnu::noinline]] std::size_t serializar(xmlDocPtr doc)
{
    xmlBufferPtr saida = xmlBufferCreate();
    // The output is UTF-8 without the XML declaration, with empty elements written as open and
    // close tags.
    xmlSaveCtxtPtr ctx = xmlSaveToBuffer(saida, "UTF-8", XML_SAVE_NO_DECL | XML_SAVE_NO_EMPTY);
    xmlSaveDoc(ctx, doc);
    xmlSaveClose(ctx);
    const std::size_t tamanho = static_cast<std::size_t>(xmlBufferLength(saida));
    xmlBufferFree(saida);
    return tamanho;
}

void BM_EventoCTeEntregas(benchmark::State &state)
{
    cte::TEventoCTe w;
    preencher(w);
    double segundosWriter = 0;
    double segundosBase = 0;
    // The benchmark is registered with Iterations(1), so the body runs once and the inner loops
    // carry the repetition.
    for (auto _ : state) {
        double t0 = segundosProcessador();
        for (int i = 0; i < vezes; ++i) {
            w.GerarXml();
            benchmark::DoNotOptimize(w.Xml.size());
        }
        segundosWriter += segundosProcessador() - t0;
        t0 = segundosProcessador();
        for (int i = 0; i < vezes; ++i)
            benchmark::DoNotOptimize(serializar(w.Document()->LibraryDocument()));
        segundosBase += segundosProcessador() - t0;
    }
    state.counters["escritas_por_s"] = vezes * static_cast<double>(state.iterations()) / segundosWriter;
    state.counters["serializacoes_por_s"] = vezes * static_cast<double>(state.iterations()) / segundosBase;
    // Values above 1 mean the writer takes longer than bare serialisation of its own document.
    state.counters["razao_writer_sobre_serializacao"] = segundosWriter / segundosBase;
}

BENCHMARK(BM_EventoCTeEntregas)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace

BENCHMARK_MAIN();
