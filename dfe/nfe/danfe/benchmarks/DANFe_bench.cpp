// The portrait DANFE of a 300-item note with long descriptions written as
// PDF, next to a 30-item note. Reported: processor time per page of each and
// the ratio of the two notes' times; the goal is growth close to the item
// count, under 12x for ten times the items.
#include "dfe/core/ChaveAcesso.h"
#include "dfe/nfe/TNFe.h"
#include "dfe/nfe/danfe/TRURoNFeDANFeRL.h"

#include <QBuffer>
#include <QGuiApplication>

#include <benchmark/benchmark.h>

#include <cstdio>

namespace {

// Builds a note with `itens` identical items of value 100 each, summing vProd into the ICMS total
// so vNF is 100 × itens (30 items give 3000). Every other field is fixed, so the two runs differ
// only in item count.
std::unique_ptr<TNFe> nota(int itens)
{
    auto n = std::make_unique<TNFe>();
    n->infNFe.versao = 4.0;
    n->ide.cUF = 35;
    n->ide.mod = 55;
    n->ide.serie = 1;
    n->ide.nNF = 1234;
    n->ide.cNF = 12345678;
    n->ide.dhEmi = QDateTime(QDate(2024, 3, 15), QTime(10, 0));
    n->ide.natOp = QStringLiteral("VENDA");
    n->emit_.CNPJCPF = QStringLiteral("11222333000181");
    n->emit_.xNome = QStringLiteral("KELVORA DISTRIBUIDORA LTDA");
    n->dest.CNPJCPF = QStringLiteral("11444777000161");
    n->dest.xNome = QStringLiteral("CLIENTE DE TESTE LTDA");
    for (int i = 0; i < itens; ++i) {
        TProd &p = n->det.Add()->prod;
        p.cProd = QString::number(i + 1);
        // The %1 item number gives each row a distinct description.
        p.xProd = QStringLiteral("PRODUTO DE TESTE %1 COM UMA DESCRICAO LONGA QUE OCUPA DUAS OU TRES LINHAS NA "
                                 "COLUNA DA DESCRICAO DO DANFE RETRATO")
                      .arg(i + 1);
        p.NCM = QStringLiteral("84713012");
        p.uCom = p.uTrib = QStringLiteral("UN");
        p.qCom = p.qTrib = 2;
        p.vUnCom = p.vUnTrib = 50;
        p.vProd = 100;
        n->total.ICMSTot.vProd += p.vProd;
    }
    n->total.ICMSTot.vNF = n->total.ICMSTot.vProd;
    // The key is generated from the same UF, emission date, CNPJ, series, number, cNF and model
    // set on ide above, so the Id agrees with the note's own fields.
    n->infNFe.Id = QStringLiteral("NFe") + GerarChaveAcesso(35, n->ide.dhEmi, n->emit_.CNPJCPF, 1, 1234, 0,
                                                            12345678, 55, -1);
    return n;
}

// Page counts per run: slot 0 for the 30-item run, slot 1 for the 300-item run. BM_DANFe writes
// them and Razao::Finalize reads them after all runs.
double g_paginas[2] = {0, 0};

// The note is built once, outside the timed loop, so only PDF writing is measured. A fresh QBuffer
// each iteration keeps output from piling up across iterations.
void BM_DANFe(benchmark::State &state)
{
    const std::unique_ptr<TNFe> n = nota(int(state.range(0)));
    TRURoNFeDANFeRL danfe;
    danfe.MostraPreview = false;
    for (auto _ : state) {
        QBuffer buffer;
        buffer.open(QIODevice::ReadWrite);
        danfe.ImprimirDANFEPDF(&buffer, n.get());
        // Using the size as an observed value keeps the render from being discarded as dead work.
        benchmark::DoNotOptimize(buffer.data().size());
    }
    // Pages: count the page objects once.
    QBuffer buffer;
    // This extra render comes after the timed loop, so counting pages adds nothing to the measured
    // time.
    buffer.open(QIODevice::ReadWrite);
    danfe.ImprimirDANFEPDF(&buffer, n.get());
    // The pattern needs a line break right after "/Page", so the "/Type /Pages" tree node is not
    // counted. Both LF and CR endings are accepted.
    const double paginas = double(buffer.data().count("/Type /Page\n") + buffer.data().count("/Type /Page\r"));
    state.counters["paginas"] = paginas;
    // The argument picks the slot: 300 goes to 1 and 30 to 0.
    g_paginas[state.range(0) > 100 ? 1 : 0] = paginas;
}

BENCHMARK(BM_DANFe)->Arg(30)->Arg(300)->Unit(benchmark::kMillisecond);

// Wraps the console reporter to keep each run's CPU time and print the per-page figures and the
// ratio at the end.
class Razao : public benchmark::ConsoleReporter
{
public:
    void ReportRuns(const std::vector<Run> &runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run &r : runs)
            (r.benchmark_name().find("/300") != std::string::npos ? grande : pequena) = r.GetAdjustedCPUTime();
    }
    void Finalize() override
    {
        ConsoleReporter::Finalize();
        // Prints only when the small run was timed and both page counts are set, so a filtered-out
        // run causes no division by zero. The ratio compares whole-note times, not per-page times.
        if (pequena > 0 && g_paginas[0] > 0 && g_paginas[1] > 0)
            std::printf("DANFE 30 items: %.1f ms/page; 300 items: %.1f ms/page; 300 over 30 items: %.2fx (goal < 12x)\n",
                        pequena / g_paginas[0], grande / g_paginas[1], grande / pequena);
    }

private:
    double pequena = 0;
    double grande = 0;
};

} // namespace

int main(int argc, char **argv)
{
    // A platform the caller already chose is kept; otherwise offscreen lets the benchmark run
    // without a display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    // Initialize takes the benchmark's own flags out of argc/argv after QGuiApplication has seen
    // them.
    benchmark::Initialize(&argc, argv);
    Razao reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
