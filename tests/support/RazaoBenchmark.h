#pragma once
// The figure of the growth benchmarks: the real time of the large case over
// the small one's, measured in the same run and printed after the table.

#include <QCoreApplication>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <utility>
#include <vector>

namespace kv::test {

class RazaoBenchmark : public benchmark::ConsoleReporter
{
public:
    // The two runs by their argument text; `formato` takes the large time,
    // the ratio and the small time, in that order (milliseconds).
    RazaoBenchmark(std::string pequeno, std::string grande, std::string formato)
        : m_argPequeno(std::move(pequeno)), m_argGrande(std::move(grande)), m_formato(std::move(formato))
    {
    }
    void ReportRuns(const std::vector<Run> &runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run &r : runs) {
            if (r.run_name.args == m_argPequeno)
                m_pequeno = r.GetAdjustedRealTime();
            else if (r.run_name.args == m_argGrande)
                m_grande = r.GetAdjustedRealTime();
        }
    }
    void Finalize() override
    {
        ConsoleReporter::Finalize();
        if (m_pequeno > 0)
            std::printf(m_formato.c_str(), m_grande, m_grande / m_pequeno, m_pequeno);
    }

private:
    std::string m_argPequeno, m_argGrande, m_formato;
    double m_pequeno = 0;
    double m_grande = 0;
};

// The benchmarks' main: the registered benchmarks reported with the figure.
inline int RodaComRazao(int argc, char **argv, RazaoBenchmark &razao)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks(&razao);
    benchmark::Shutdown();
    return 0;
}

} // namespace kv::test
