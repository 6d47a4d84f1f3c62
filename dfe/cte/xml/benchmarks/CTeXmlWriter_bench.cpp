// Writes a CT-e carrying 1,000 NF-e keys and 990 cargo quantities and one
// carrying a single key and quantity, and reports for each the CPU time of a
// write and the heap the built document holds at its end (glibc's in-use
// count before and after, with the writer alive), with the ratios large /
// small. The NF-e keys go into the document once the documents-carried
// group is written; until then the large document differs by its
// quantities alone (the counter "bytes_grande" shows which).

#include "dfe/cte/TCTe.h"
#include "dfe/cte/xml/TCTeXmlWriter.h"
#include "dfe/cte/xml/tests/ApoioEscritaCTe.h"

#include <benchmark/benchmark.h>
#include <malloc.h>

#include <ctime>

namespace {

double segundosProcessador()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + 1e-9 * static_cast<double>(t.tv_nsec);
}

void preencher(cte::TCTe &c, int notas, int quantidades)
{
    cteescrita::preencherCTe(c);
    cte::TInfCarga &carga = c.infCTeNorm.infCarga;
    carga.infQ.Clear();
    for (int i = 0; i < quantidades; ++i) {
        cte::TInfQCollectionItem *q = carga.infQ.Add();
        q->cUnid = umKG;
        q->tpMed = QStringLiteral("PESO %1").arg(i);
        q->qCarga = i + 1;
    }
    for (int i = 0; i < notas; ++i)
        c.infCTeNorm.infDoc.infNFe.New()->chave =
            QStringLiteral("3524031144477700016155001%1100000456").arg(i, 9, 10, QLatin1Char('0'));
}

struct Medida
{
    double segundos = 0;
    double bytesRetidos = 0;
    double bytesTexto = 0;
};

Medida medir(int notas, int quantidades, int vezes)
{
    cte::TCTe c;
    preencher(c, notas, quantidades);
    Medida m;
    for (int i = 0; i < vezes; ++i) {
        const std::size_t antes = mallinfo2().uordblks;
        const double t0 = segundosProcessador();
        cte::TCTeXmlWriter w(&c);
        w.GerarXml();
        const QString xml = w.Document()->GetXml();
        m.segundos += segundosProcessador() - t0;
        m.bytesRetidos = static_cast<double>(mallinfo2().uordblks - antes);
        m.bytesTexto = static_cast<double>(xml.toUtf8().size());
        benchmark::DoNotOptimize(xml);
    }
    m.segundos /= vezes;
    return m;
}

void BM_CTeXmlWriterGrande(benchmark::State &state)
{
    Medida grande;
    Medida pequeno;
    for (auto _ : state) {
        grande = medir(1000, 990, 20);
        pequeno = medir(1, 1, 2000);
    }
    state.counters["ms_grande"] = grande.segundos * 1e3;
    state.counters["ms_pequeno"] = pequeno.segundos * 1e3;
    state.counters["razao_tempo"] = grande.segundos / pequeno.segundos;
    state.counters["kb_retidos_grande"] = grande.bytesRetidos / 1024.0;
    state.counters["kb_retidos_pequeno"] = pequeno.bytesRetidos / 1024.0;
    state.counters["razao_memoria"] = grande.bytesRetidos / pequeno.bytesRetidos;
    state.counters["bytes_grande"] = grande.bytesTexto;
    state.counters["bytes_pequeno"] = pequeno.bytesTexto;
}

BENCHMARK(BM_CTeXmlWriterGrande)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace

BENCHMARK_MAIN();
