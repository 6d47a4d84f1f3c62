// A card payment (CRT) against the manager stand-in run as a process that
// answers at once, on the real clock: its end-to-end time is printed as
// periods of EsperaSleep, each wait for a file costing about one. Then the
// process's CPU time during a 10-second wait for a manager that never
// answers, over the wall time: a sleeping wait stays near 0, a busy spin
// near 1.

#include "counter/tef/TRURoTEFD.h"
#include "counter/tef/tests/ApoioTEF.h"
#include "tests/support/TempoCpu.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <benchmark/benchmark.h>


#include <cstdio>
#include <memory>

namespace {

// Owns the temporary folder, the manager process, the TEF object and the ECF. The test manager is
// registered on the folder before the TEF object is built.
struct CaixaReal
{
    explicit CaixaReal(bool comGerente)
    {
        kv::test::RegistraGerenciadorTeste(pasta.path());
        tef = std::make_unique<TRURoTEFD>();
        ecf.Liga(*tef);
        tef->SetPathBackup(pasta.filePath(QStringLiteral("backup")));
        tef->SetAutoFinalizarCupom(false);
        tef->SetAutoAtivarGP(false);
        // Only calls with a negative second argument are counted as file waits.
        tef->OnAguardaResp = [this](const QString &, int s, bool &) {
            if (s < 0)
                ++esperas;
        };
        // The process is given the folder. Inicializar runs only after "gerente.pronto" appears
        // there, polled every 10 ms, or after 20 s have passed.
        if (comGerente) {
            const QString pronto = pasta.filePath(QStringLiteral("gerente.pronto"));
            gerente.start(QStringLiteral(KV_GERENTE_FALSO), {pasta.path()});
            gerente.waitForStarted(10000);
            QElapsedTimer t;
            t.start();
            while (!QFileInfo::exists(pronto) && t.elapsed() < 20000)
                QThread::msleep(10);
            tef->Inicializar(gpTefDial);
        }
    }
    ~CaixaReal()
    {
        // The body runs before the members are destroyed. The members then go in reverse order of
        // declaration, so the temporary folder is removed last, after the process and the TEF
        // object.
        tef.reset();
        kv::test::RemoveGerenciadorTeste();
        gerente.kill();
        gerente.waitForFinished(5000);
    }

    QTemporaryDir pasta;
    QProcess gerente;
    std::unique_ptr<TRURoTEFD> tef;
    kv::test::EcfFalso ecf;
    int esperas = 0;
};

double g_periodosCrt = 0;
double g_periodosPorEspera = 0;
double g_cpuPorParede = -1;

void BM_CRTFimAFim(benchmark::State &state)
{
    CaixaReal caixa(true);
    TRURoTEFDClass *gp = caixa.tef->Gerenciador(gpTefDial);
    double totalMs = 0;
    int esperas = 0;
    int n = 0;
    for (auto _ : state) {
        state.PauseTiming();
        // The ECF is reset outside the timing: state 'V' and a subtotal of 100 for every CRT.
        caixa.ecf.estado = QLatin1Char('V');
        caixa.ecf.subTotal = kv::Decimal(100);
        caixa.esperas = 0;
        state.ResumeTiming();
        QElapsedTimer t;
        t.start();
        if (!gp->CRT(kv::Decimal(100), QStringLiteral("01")))
            state.SkipWithError("card not approved");
        // Nanoseconds turned into milliseconds.
        totalMs += static_cast<double>(t.nsecsElapsed()) / 1e6;
        esperas += caixa.esperas;
        ++n;
        state.PauseTiming();
        // Pending responses are deleted outside the timing, between runs.
        caixa.tef->ApagarRespostasPendentes();
        state.ResumeTiming();
    }
    const double periodo = caixa.tef->EsperaSleep();
    // The mean CRT time in periods of EsperaSleep. For example, 250 ms over 5 runs with a 10 ms
    // period gives 5 periods.
    g_periodosCrt = totalMs / n / periodo;
    g_periodosPorEspera = totalMs / esperas / periodo;
    state.counters["periodos"] = g_periodosCrt;
    state.counters["periodos_por_espera"] = g_periodosPorEspera;
}
// Real time is measured, because the waits sleep and use little CPU.
BENCHMARK(BM_CRTFimAFim)->Iterations(5)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_Espera10s(benchmark::State &state)
{
    // No manager process is started here, so Inicializar waits out EsperaSTS and then gives up.
    CaixaReal caixa(false);
    TRURoTEFDClass *gp = caixa.tef->Gerenciador(gpTefDial);
    gp->EsperaSTS = 10;
    for (auto _ : state) {
        const double cpu0 = kv::test::CpuSegundosProcesso();
        QElapsedTimer t;
        t.start();
        try {
            caixa.tef->Inicializar(gpTefDial);
        } catch (const ERURoTEFDGPNaoResponde &) {
            // What a silent manager ends in.
        }
        const double parede = static_cast<double>(t.nsecsElapsed()) / 1e9;
        // CPU seconds over wall seconds. For example, 0.05 s of CPU during a 10 s wait gives
        // 0.005.
        g_cpuPorParede = (kv::test::CpuSegundosProcesso() - cpu0) / parede;
    }
    state.counters["cpu_por_parede"] = g_cpuPorParede;
}
BENCHMARK(BM_Espera10s)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // Printed after all the benchmarks have run. g_cpuPorParede stays -1 if the wait benchmark did
    // not run.
    std::printf("CRT fim a fim: %.2f periodos de EsperaSleep (%.2f por espera de arquivo)\n", g_periodosCrt,
                g_periodosPorEspera);
    std::printf("Espera de 10 s: CPU/parede = %.4f\n", g_cpuPorParede);
    return 0;
}
