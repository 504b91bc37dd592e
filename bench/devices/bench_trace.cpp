// CPU time per trace of the simulated sensor at 1000 and 8192 points with
// averaging 1 and 4096, its measurement time scaled away, beside a loop that
// draws the same number of pink noise values: what lies above that loop is the
// pulse, the averaging and the analysis.

#include "CClock.h"
#include "CDeviceZrmZ.h"
#include "QtNoiseGen.h"

#include <QCoreApplication>

#include <benchmark/benchmark.h>

#include <atomic>
#include <memory>

namespace {

void simulatedTrace(benchmark::State& cState)
{
    CDeviceZrmZ::TrcConfig cConfig;
    cConfig.dFreq = 1e9;
    cConfig.dTraceTime = 1e-4;
    cConfig.dTraceOffset = -2e-6;
    cConfig.iPoints = int(cState.range(0));
    cConfig.iAvgCount = int(cState.range(1));
    cConfig.bPulseAnalysis = true;
    cConfig.dRefDuration = 50;
    cConfig.dRefLow = 10;
    cConfig.dRefHigh = 90;
    CDeviceZrmZ cDevice;
    if (!cDevice.SetupTrace(cConfig)) {
        cState.SkipWithError("the simulated trace set-up failed");
        return;
    }
    auto pData = std::make_unique<CDeviceZrmZ::TrcData>();
    std::atomic<bool> bStop{false};
    std::atomic<bool> bReconfigure{false};
    CPrecisionTimer cTimer;
    for (auto _ : cState) {
        if (cDevice.MeasureTrace(*pData, &bStop, &bReconfigure, cTimer) != 0) {
            cState.SkipWithError("the simulated trace failed");
            return;
        }
        benchmark::DoNotOptimize(pData->adAvg[0]);
    }
    cState.counters["noise values"] = double(cState.range(0) * cState.range(1));
}

void noiseValues(benchmark::State& cState)
{
    QtNoiseGen cNoise;
    const int64_t iCount = cState.range(0) * cState.range(1);
    for (auto _ : cState) {
        double dSum = 0.0;
        for (int64_t i = 0; i < iCount; ++i)
            dSum += cNoise.pinkGaussNoise();
        benchmark::DoNotOptimize(dSum);
    }
    cState.counters["noise values"] = double(iCount);
}

void traceSizes(benchmark::internal::Benchmark* pBenchmark)
{
    pBenchmark->ArgNames({"points", "averaging"});
    for (int iPoints : {1000, 8192})
        for (int iCount : {1, 4096})
            pBenchmark->Args({iPoints, iCount});
    pBenchmark->Unit(benchmark::kMillisecond);
}

} // namespace

BENCHMARK(simulatedTrace)->Apply(traceSizes);
BENCHMARK(noiseValues)->Apply(traceSizes);

int main(int argc, char** argv)
{
    // The device object finds the sensor database next to the program.
    QCoreApplication cApp(argc, argv);
    CClock::setScale(1e-6);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
