// Document checks per second, next to the same CPF/CNPJ digit rule written
// as a bare loop over a char array. The reported ratio is checks of the
// library over checks of the bare loop in the same run.
#include "platform/docs/DocumentosFiscais.h"

#include <QString>
#include <QStringList>

#include <benchmark/benchmark.h>

#include <array>
#include <cstring>
#include <vector>

namespace {

// Valid numbers with generated bases, so the branch predictor cannot learn
// one fixed input.
struct Amostra {
    std::vector<QString> cpfs;
    std::vector<QString> cnpjs;
    // The same numbers as zero-filled char arrays for the bare loop; 15 bytes cover the 14 CNPJ
    // characters.
    std::vector<std::array<char, 15>> cpfsCrus;
    std::vector<std::array<char, 15>> cnpjsCrus;
};

const Amostra &amostra()
{
    // Built once on first use by either benchmark, so both see the same 1024 numbers.
    static const Amostra a = [] {
        Amostra r;
        // A fixed seed gives the same sample on every run; each digit comes from the higher bits
        // of a linear congruential step.
        quint32 semente = 12345;
        for (int i = 0; i < 1024; ++i) {
            QString base9;
            QString base12;
            for (int k = 0; k < 9; ++k) {
                semente = semente * 1103515245u + 12345u;
                base9 += QChar('0' + int((semente >> 16) % 10));
            }
            for (int k = 0; k < 12; ++k) {
                semente = semente * 1103515245u + 12345u;
                base12 += QChar('0' + int((semente >> 16) % 10));
            }
            // The bases are all digits, so the library always returns two digits here.
            r.cpfs.push_back(base9 + kv::docs::digitosCpf(base9));
            r.cnpjs.push_back(base12 + kv::docs::digitosCnpj(base12));
            std::array<char, 15> c{};
            // c is reused: push_back copies it, and the 14-byte copy below covers all 11 CPF bytes
            // written before.
            std::memcpy(c.data(), r.cpfs.back().toLatin1().constData(), 11);
            r.cpfsCrus.push_back(c);
            std::memcpy(c.data(), r.cnpjs.back().toLatin1().constData(), 14);
            r.cnpjsCrus.push_back(c);
        }
        return r;
    }();
    return a;
}

int mod11(int s)
{
    const int r = s % 11;
    return r < 2 ? 0 : 11 - r;
}

// Expects 11 digit characters; no length or character check is made.
bool cpfCru(const char *s)
{
    int s1 = 0;
    int s2 = 0;
    for (int i = 0; i < 9; ++i) {
        const int d = s[i] - '0';
        s1 += d * (10 - i);
        s2 += d * (11 - i);
    }
    const int d1 = mod11(s1);
    return s[9] - '0' == d1 && s[10] - '0' == mod11(s2 + 2 * d1);
}

bool cnpjCru(const char *s)
{
    static constexpr int p1[12] = {5, 4, 3, 2, 9, 8, 7, 6, 5, 4, 3, 2};
    static constexpr int p2[12] = {6, 5, 4, 3, 2, 9, 8, 7, 6, 5, 4, 3};
    int s1 = 0;
    int s2 = 0;
    for (int i = 0; i < 12; ++i) {
        // Code minus 48, as in the library, so CNPJ letters would weigh the same.
        const int v = s[i] - 48;
        s1 += v * p1[i];
        s2 += v * p2[i];
    }
    const int d1 = mod11(s1);
    return s[12] - '0' == d1 && s[13] - '0' == mod11(s2 + 2 * d1);
}

void BM_BareLoop(benchmark::State &state)
{
    const Amostra &a = amostra();
    size_t i = 0;
    for (auto _ : state) {
        // Masking with 1023 cycles through the 1024 samples without a division.
        const size_t k = i++ & 1023;
        benchmark::DoNotOptimize(cpfCru(a.cpfsCrus[k].data()));
        benchmark::DoNotOptimize(cnpjCru(a.cnpjsCrus[k].data()));
    }
    // Two checks per iteration; kIsRate divides by elapsed time to give checks per second.
    state.counters["checks/s"] = benchmark::Counter(
        2.0 * double(state.iterations()), benchmark::Counter::kIsRate);
}

void BM_Library(benchmark::State &state)
{
    const Amostra &a = amostra();
    size_t i = 0;
    for (auto _ : state) {
        const size_t k = i++ & 1023;
        benchmark::DoNotOptimize(kv::docs::cpfValido(a.cpfs[k]));
        benchmark::DoNotOptimize(kv::docs::cnpjValido(a.cnpjs[k]));
    }
    state.counters["checks/s"] = benchmark::Counter(
        2.0 * double(state.iterations()), benchmark::Counter::kIsRate);
}

BENCHMARK(BM_BareLoop);
BENCHMARK(BM_Library);

// Prints the library's speed as a fraction of the bare loop's, from one
// measurement of each taken here.
class Razao : public benchmark::ConsoleReporter {
public:
    // Keeps each benchmark's rate by name; a later run of the same name replaces the earlier one.
    void ReportRuns(const std::vector<Run> &runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run &r : runs) {
            const auto it = r.counters.find("checks/s");
            if (it == r.counters.end())
                continue;
            if (r.benchmark_name() == "BM_BareLoop")
                base = it->second.value;
            else if (r.benchmark_name() == "BM_Library")
                biblioteca = it->second.value;
        }
    }
    void Finalize() override
    {
        ConsoleReporter::Finalize();
        // Prints only once the bare loop has reported; a missing library run leaves its rate at 0.
        if (base > 0)
            std::printf("document checks: %.1f million/s, %.2f of the bare loop (%.1f million/s)\n",
                        biblioteca / 1e6, biblioteca / base, base / 1e6);
    }

private:
    double base = 0;
    double biblioteca = 0;
};

} // namespace

int main(int argc, char **argv)
{
    benchmark::Initialize(&argc, argv);
    Razao reporter;
    // Results go through Razao so the ratio is printed after the usual table.
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
