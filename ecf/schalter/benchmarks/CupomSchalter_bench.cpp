// A 50-item coupon on the Schalter driver over a pseudo-terminal whose
// printer answers at once: the time per command is printed as a multiple
// of a raw write and read round trip on the same line. Then the process's
// CPU time while a command waits two seconds for the end of printing, over
// the wall time: a sleeping wait stays near 0, a busy spin near 1.

#include "ecf/base/RegistroDriversECF.h"
#include "ecf/component/TRURoECF.h"
#include "ecf/schalter/TRURoECFSchalter.h"
#include "platform/device/TRURoDevice.h"
#include "tests/support/TerminalTeste.h"

#include "tests/support/TempoCpu.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <benchmark/benchmark.h>


#include <chrono>
#include <cstdio>
#include <thread>
#include <memory>

namespace {

// Results shared by the benchmarks and main: the raw round trip in ms, the mean ms per coupon
// frame, and the CPU-to-wall ratio of the printing wait.
double g_idaEVoltaMs = 0;
double g_comandoMs = 0;
double g_cpuPorParede = 0;

// Frames through the driver's own PreparaComando, so each scripted answer is keyed on exactly the
// bytes the driver writes.
QByteArray frame(const QByteArray &cmd)
{
    return TRURoECFSchalter::PreparaComando(QString::fromLatin1(cmd)).toLatin1();
}

// A 5-byte DFh body framed to 8 bytes, with the state letter at body index 3, i.e. answer position
// 6.
QByteArray status(char letra)
{
    QByteArray corpo("\xDF\x00\x20\x00\x00", 5);
    corpo[3] = letra;
    return frame(corpo);
}

// The D0 frame that VendeItem writes for item n at quantity 1 and price 1: code in 13 columns,
// description in 62, "0000001xUN", 9 spaces, decimals "2", 100 cents and rate "01".
QByteArray item(int n)
{
    return "\xD0    " + QByteArray::number(n).leftJustified(13, ' ') + ' ' + QByteArray("PRODUTO").leftJustified(62, ' ')
           + "0000001xUN" + QByteArray(9, ' ') + "2" + "000000100" + "01";
}

// A driver on a pseudo-terminal, created through the component with retries and the pause after
// each command turned off, so only line time is measured.
struct Impressora {
    kv::test::TerminalTeste terminal;
    std::unique_ptr<TRURoECF> ecf;

    Impressora()
    {
        kv::RegistraDriversECF();
        ecf = std::make_unique<TRURoECF>();
        ecf->SetModelo(ecfSchalter);
        ecf->SetPorta(terminal.Caminho());
        driver().ReTentar = false;
        driver().IntervaloAposComando = 0;
        QByteArray e4(50, ' ');
        e4[0] = char(0xE4);
        e4.replace(28, 4, "4.00");
        e4.replace(33, 10, "SC00000001");
        // Ativar reads E4, whose 50-byte body holds "4.00" at index 28 and the serial at index 33,
        // and then a status with letter 'a'.
        terminal.Responde(frame("\xE4  "), {frame(e4)});
        terminal.Responde(frame("\xDF  "), {status('a')});
        ecf->Ativar();
        // The version, as its first reading caches it.
        driver().CacheVersao = QStringLiteral("4,00");
    }
    TRURoECFSchalter &driver() { return static_cast<TRURoECFSchalter &>(ecf->Driver()); }
};

void BM_IdaEVoltaBruta(benchmark::State &state)
{
    kv::test::TerminalTeste terminal;
    TRURoDevice device;
    device.SetPorta(terminal.Caminho());
    device.Ativar();
    int n = 0;
    QElapsedTimer t;
    t.start();
    for (auto _ : state) {
        // One 00h answer is queued per iteration, so each pass measures exactly one 2-byte write
        // and one 1-byte read.
        terminal.Responde("\x1B" "f", {QByteArray(1, '\0')});
        device.EnviaString("\x1B" "f");
        benchmark::DoNotOptimize(device.LeString(1000, 1));
        ++n;
    }
    // Mean wall time per pass: nanoseconds / 1e6 / passes, e.g. 100 ms over 200 passes gives 0.5
    // ms.
    g_idaEVoltaMs = static_cast<double>(t.nsecsElapsed()) / 1e6 / n;
    state.counters["ms"] = g_idaEVoltaMs;
}
BENCHMARK(BM_IdaEVoltaBruta)->Iterations(200)->Unit(benchmark::kMicrosecond)->UseRealTime();

void BM_Cupom50Itens(benchmark::State &state)
{
    for (auto _ : state) {
        state.PauseTiming();
        Impressora impressora;
        const QByteArray ok(1, '\0');
        int comandos = 0;
        // Queues the 00h answer to cmd and, for a printing step, the status poll that ends it.
        // Both count toward comandos, so the mean covers every round trip.
        const auto passo = [&](const QByteArray &cmd, bool imprime) {
            impressora.terminal.Responde(frame(cmd), {ok});
            ++comandos;
            if (imprime) {
                impressora.terminal.Responde(frame("\xDF  "), {status('a')});
                ++comandos;
            }
        };
        // Only the opening and the first item are followed by a status poll among the item steps.
        passo("\x01\x92", true);
        // The opening leaves the first item waiting for the end of printing.
        for (int i = 1; i <= 50; ++i)
            passo(item(i), i == 1);
        passo("\xD1 ", true);
        // Payment of 50,00 in form "01" as 10 digits of cents, then the close with a blank
        // operator field and the EC "107" frame.
        passo(QByteArray("\xD5") + QByteArray(3, '\0') + QByteArray(10, ' ') + "01" + "0000005000", true);
        passo("\x06\x20\x20" "        ", true);
        passo("\xEC" "107", false);
        TRURoECFSchalter &d = impressora.driver();
        state.ResumeTiming();

        QElapsedTimer t;
        t.start();
        d.AbreCupom();
        for (int i = 1; i <= 50; ++i)
            d.VendeItem(QString::number(i), QStringLiteral("PRODUTO"), QStringLiteral("01"), kv::Decimal(1),
                        kv::Decimal(1), kv::Decimal(), QStringLiteral("UN"), QStringLiteral("%"), QStringLiteral("D"), -1);
        d.SubtotalizaCupom(kv::Decimal(), QString());
        d.EfetuaPagamento(QStringLiteral("01"), kv::Decimal(50), QString(), false, 0);
        d.FechaCupom(QString(), 0);
        // The driver answers 60 frames: 2 for the opening, 51 for the items, 2 each for the
        // subtotal, payment and close, and 1 for EC "107".
        g_comandoMs = static_cast<double>(t.nsecsElapsed()) / 1e6 / comandos;
    }
    state.counters["ms_por_comando"] = g_comandoMs;
}
BENCHMARK(BM_Cupom50Itens)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// The printer accepts the drawer command FAh and then drops the line for two seconds, so
// AbreGaveta spends that time polling a silent printer.
void BM_EsperaImpressao2s(benchmark::State &state)
{
    for (auto _ : state) {
        state.PauseTiming();
        Impressora impressora;
        // The printer takes the command and stays busy for two seconds: the
        // end-of-printing polls find it off-line (no answer) until then.
        impressora.terminal.Responde(frame("\xFA  "), {QByteArray(1, '\0')});
        impressora.terminal.Script({frame("\xDF  "), {status('a')}, 0, 0});
        // A 5 s time-out outlasts the 2 s outage, so the wait can end with the printer back rather
        // than by timing out.
        impressora.ecf->SetTimeOut(5);
        state.ResumeTiming();
        const double cpu0 = kv::test::CpuSegundosProcesso();
        QElapsedTimer t;
        t.start();
        const qsizetype antes = impressora.terminal.Recebido().size();
        // Waits until the drawer frame has fully arrived, so the outage starts only after the
        // command was taken.
        std::thread liga([&] {
            impressora.terminal.Recebido(antes + frame("\xFA  ").size());
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            impressora.terminal.Desliga();
            std::this_thread::sleep_for(std::chrono::seconds(2));
            impressora.terminal.Liga();
        });
        try {
            impressora.driver().AbreGaveta();
        } catch (const std::exception &) {
            // Only the time spent waiting matters here.
        }
        liga.join();
        const double parede = static_cast<double>(t.nsecsElapsed()) / 1e9;
        // Process CPU seconds over wall seconds, e.g. 0.02 s of CPU during a 2.05 s wait gives
        // about 0.01.
        g_cpuPorParede = (kv::test::CpuSegundosProcesso() - cpu0) / parede;
    }
    state.counters["cpu_por_parede"] = g_cpuPorParede;
}
BENCHMARK(BM_EsperaImpressao2s)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // The ratio is guarded so that a zero round trip prints 0 instead of dividing by it.
    std::printf("Cupom de 50 itens: %.3f ms por comando = %.1f idas e voltas brutas de %.3f ms\n", g_comandoMs,
                g_idaEVoltaMs > 0 ? g_comandoMs / g_idaEVoltaMs : 0.0, g_idaEVoltaMs);
    std::printf("Espera de impressao de 2 s: CPU/parede = %.4f\n", g_cpuPorParede);
    return 0;
}
