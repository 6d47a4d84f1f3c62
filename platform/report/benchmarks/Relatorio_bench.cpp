// A 1,000-row listing of 20 pages laid out and written as PDF by the report
// layer, next to the same texts painted straight onto a QPdfWriter at the
// same places. The reported ratio is the report's time over the bare
// painting's, both measured in this run in processor time, so other work on
// the machine weighs less; the goal is at most 1.5.
#include "platform/report/Pintura.h"
#include "platform/report/Relatorio.h"

#include <QBuffer>
#include <QGuiApplication>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <malloc.h>

namespace {

constexpr int kLinhas = 1000;
constexpr double kAlturaLinha = 14;
constexpr int kLinhasPorPagina = 50;

QString codigo(int i) { return QStringLiteral("%1").arg(i + 1, 6, 10, QChar(u'0')); }
QString descricao(int i) { return QStringLiteral("PRODUTO DE TESTE NUMERO %1 CX 12 UN").arg(i + 1); }
QString valor(int i) { return QStringLiteral("%1,%2").arg(i * 7 % 10000).arg(i % 100, 2, 10, QChar(u'0')); }

void BM_PintaDireto(benchmark::State &state)
{
    for (auto _ : state) {
        QBuffer buffer;
        buffer.open(QIODevice::WriteOnly);
        QPdfWriter writer(&buffer);
        writer.setResolution(72);
        writer.setPageSize(QPageSize(QPageSize::A4));
        writer.setPageMargins(QMarginsF(0, 0, 0, 0));
        QPainter p(&writer);
        QFont fonte(QStringLiteral("DejaVu Sans"));
        fonte.setPointSizeF(8);
        p.setFont(fonte);
        const QFontMetricsF fm(fonte, &writer);
        for (int i = 0; i < kLinhas; ++i) {
            if (i > 0 && i % kLinhasPorPagina == 0)
                writer.newPage();
            const double y = 28 + (i % kLinhasPorPagina) * kAlturaLinha + fm.ascent();
            p.drawText(QPointF(28, y), codigo(i));
            p.drawText(QPointF(100, y), descricao(i));
            p.drawText(QPointF(560 - fm.horizontalAdvance(valor(i)), y), valor(i));
        }
        p.end();
        benchmark::DoNotOptimize(buffer.data().size());
        state.counters["bytes"] = double(buffer.data().size());
    }
}

// The listing of the benchmark, laid out.
std::vector<kv::PaginaRel> listagem()
{
        kv::Relatorio rel;
        rel.margens = QMarginsF(28, 28, 28, 28);
        // 50 rows of 14 points fill 700 of the page's 786 points.
        rel.pagina = QSizeF(kv::Mm(210), kv::Mm(297));
        rel.registros = kLinhas;
        int r = 0;
        rel.AoRegistro = [&](int i) { r = i; };
        kv::BandaRel &d = rel.Banda(kv::TipoBanda::Detalhe, kAlturaLinha);
        d.Texto(QRectF(0, 0, 70, 12), QString());
        d.Texto(QRectF(72, 0, 300, 12), QString());
        d.Texto(QRectF(380, 0, 152, 12), QString(), 8, false, Qt::AlignRight);
        d.AntesImprimir = [&](kv::BandaRel &b) {
            b.elementos[0].texto = codigo(r);
            b.elementos[1].texto = descricao(r);
            b.elementos[2].texto = valor(r);
        };
        rel.Banda(kv::TipoBanda::RodapePagina, 60);
        return kv::Prepara(rel);
}

void BM_Prepara(benchmark::State &state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(listagem().size());
}

void BM_Relatorio(benchmark::State &state)
{
    for (auto _ : state) {
        const std::vector<kv::PaginaRel> paginas = listagem();
        QBuffer buffer;
        buffer.open(QIODevice::WriteOnly);
        kv::SalvaPDF(paginas, &buffer, kv::InfoDocumento{});
        benchmark::DoNotOptimize(buffer.data().size());
        state.counters["paginas"] = double(paginas.size());
        state.counters["bytes"] = double(buffer.data().size());
    }
}

BENCHMARK(BM_PintaDireto)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Prepara)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Relatorio)->Unit(benchmark::kMillisecond);

class Razao : public benchmark::ConsoleReporter
{
public:
    void ReportRuns(const std::vector<Run> &runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run &r : runs) {
            if (r.benchmark_name() == "BM_PintaDireto")
                base = r.GetAdjustedCPUTime();
            else if (r.benchmark_name() == "BM_Relatorio")
                relatorio = r.GetAdjustedCPUTime();
        }
    }
    void Finalize() override
    {
        ConsoleReporter::Finalize();
        if (base > 0)
            std::printf("1,000-row listing to PDF: %.1f ms, %.2fx the bare painting (%.1f ms); goal <= 1.5x\n",
                        relatorio, relatorio / base, base);
    }

private:
    double base = 0;
    double relatorio = 0;
};

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // The PDF writer makes and drops a compressor of a quarter megabyte per
    // page; whether glibc hands that back to the system every time depends
    // on what else happens to sit on the heap, which swung the figures of
    // both runs by half. Keeping freed memory makes the two comparable.
    mallopt(M_TRIM_THRESHOLD, 256 * 1024 * 1024);
    mallopt(M_MMAP_THRESHOLD, 64 * 1024 * 1024);
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    Razao reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
