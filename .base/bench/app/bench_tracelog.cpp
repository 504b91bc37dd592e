// A burst of log lines taken by the message-log window in one call, in ms per
// burst, beside formatting the same lines through the log and splitting them
// at line breaks without a window.
#include "CDlgTraceLog.h"

#include <QApplication>

#include <benchmark/benchmark.h>

namespace {

constexpr int s_iBurst = 100000;

void logBurst()
{
    for (int i = 0; i < s_iBurst; ++i)
        Tracer::Info(QStringLiteral("Measurement %1 finished: -12.345 dBm").arg(i));
}

void BM_FormatAndSplit(benchmark::State& cState)
{
    Tracer cTracer;
    cTracer.GetTraceData();
    for (auto _ : cState) {
        logBurst();
        int iParts = 0;
        for (const Tracer::TraceEntry& cEntry : cTracer.GetTraceData())
            iParts += cEntry.sText.split(QLatin1Char('\n')).size();
        benchmark::DoNotOptimize(iParts);
    }
}

void BM_WindowTakesBurst(benchmark::State& cState)
{
    CDlgTraceLog cDlg;
    Tracer cTracer;
    cTracer.GetTraceData();
    for (auto _ : cState) {
        cState.PauseTiming();
        logBurst();
        cState.ResumeTiming();
        cDlg.TraceDataAvailable();
    }
}

} // namespace

BENCHMARK(BM_FormatAndSplit)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WindowTakesBurst)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication cApp(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
