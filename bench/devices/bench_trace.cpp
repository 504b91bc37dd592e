// CPU time per trace of the simulated sensor at 1000 and 8192 points with
// averaging 1 and 4096, its measurement time scaled away, beside a loop that
// draws the same number of pink noise values: what lies above that loop is the
// pulse, the averaging and the analysis.

#include "BenchCpu.h"
#include "CBenchVisaSensor.h"
#include "CDeviceVisa.h"
#include "CDeviceZrmZ.h"
#include "DeviceBenchmarks.h"
#include "QtNoiseGen.h"
#include "TraceBlocks.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <cstring>
#include <vector>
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

// A trace data block of iBlocks sub-blocks of iValues values each.
QVector<unsigned char> traceBlock(int iBlocks, int iValues)
{
    static const char* const s_apszTags[] = { "AVG", "MAX", "RND" };
    QVector<unsigned char> cBlock;
    const QByteArray cCount = QByteArray::number(iValues);
    for (int b = 0; b < iBlocks; ++b) {
        const QByteArray cHeader = QByteArray(s_apszTags[b]) + 'f' + QByteArray::number(cCount.size()) + cCount;
        cBlock.append(QVector<unsigned char>(cHeader.begin(), cHeader.end()));
        for (int i = 0; i < iValues; ++i) {
            const float fValue = 1e-3f * float(i % 100);
            unsigned char ab[4];
            std::memcpy(ab, &fValue, sizeof ab);
            cBlock.append(QVector<unsigned char>(ab, ab + 4));
        }
    }
    return cBlock;
}

// The decoder on one sub-block of 100000 values and on three of 8192, in bytes
// per second; the copy of the block is part of every iteration, as is the
// memcpy beside it.
void decodeTraceBlock(benchmark::State& cState)
{
    const QVector<unsigned char> cSource = traceBlock(int(cState.range(0)), int(cState.range(1)));
    std::vector<double> cArrays(3 * TraceBlocks::s_iArrayPoints);
    for (auto _ : cState) {
        QVector<unsigned char> cBuffer = cSource;
        cBuffer.detach();
        int iCount = 0;
        if (TraceBlocks::decode(cBuffer, &cArrays[0], &cArrays[8192], &cArrays[16384], iCount) != 0) {
            cState.SkipWithError("the block did not decode");
            return;
        }
        benchmark::DoNotOptimize(cArrays[0]);
    }
    cState.SetBytesProcessed(int64_t(cState.iterations()) * cSource.size());
}

void copyTraceBlock(benchmark::State& cState)
{
    const QVector<unsigned char> cSource = traceBlock(int(cState.range(0)), int(cState.range(1)));
    std::vector<unsigned char> cCopy(size_t(cSource.size()));
    for (auto _ : cState) {
        std::memcpy(cCopy.data(), cSource.constData(), cCopy.size());
        benchmark::DoNotOptimize(cCopy.data());
        benchmark::ClobberMemory();
    }
    cState.SetBytesProcessed(int64_t(cState.iterations()) * cSource.size());
}

void blockSizes(benchmark::internal::Benchmark* pBenchmark)
{
    pBenchmark->ArgNames({"sub-blocks", "values"});
    pBenchmark->Args({1, 100000});
    pBenchmark->Args({3, 8192});
}

void traceSizes(benchmark::internal::Benchmark* pBenchmark)
{
    pBenchmark->ArgNames({"points", "averaging"});
    for (int iPoints : {1000, 8192})
        for (int iCount : {1, 4096})
            pBenchmark->Args({iPoints, iCount});
    pBenchmark->Unit(benchmark::kMillisecond);
}

#ifdef LUMETRA_SIMVISA_LIBRARY
// Traces of 1024 points from a sensor of the simulated VISA library whose
// traces take no time: "traces" per second; per trace the CPU time of the
// program's threads apart from the in-process library answering it, and that
// library's share.
void visaTrace(benchmark::State& cState)
{
    CBenchVisaSensor cSensor;
    CDeviceVisa cDevice;
    CDeviceZrmZ::TrcConfig cConfig;
    cConfig.dFreq = 1e9;
    cConfig.dTraceTime = 1e-3;
    cConfig.dTraceOffset = -1e-4;
    cConfig.iTrigMode = 2;
    cConfig.iAvgCount = 1;
    cConfig.iPoints = 1024;
    if (!cSensor.connect(cDevice) || !cDevice.SetupTrace(cConfig, nullptr)) {
        cState.SkipWithError("the simulated VISA sensor cannot be set up");
        return;
    }
    auto pData = std::make_unique<CDeviceZrmZ::TrcData>();
    std::atomic<bool> bStop{false};
    std::atomic<bool> bReconfigure{false};
    CPrecisionTimer cTimer;
    const CSimVisaCpuShares cCpu;
    for (auto _ : cState) {
        if (cDevice.MeasureTrace(*pData, &bStop, &bReconfigure, cTimer, nullptr) != 0) {
            cState.SkipWithError("a trace failed");
            return;
        }
        benchmark::DoNotOptimize(pData->adAvg[0]);
    }
    cState.counters["traces"] = benchmark::Counter(double(cState.iterations()), benchmark::Counter::kIsRate);
    cCpu.report(cState, double(cState.iterations()), "trace");
    cDevice.device_disconnect();
}
BENCHMARK(visaTrace)->Unit(benchmark::kMicrosecond)->UseRealTime();
#endif

} // namespace

BENCHMARK(simulatedTrace)->Apply(traceSizes);
BENCHMARK(noiseValues)->Apply(traceSizes);
BENCHMARK(decodeTraceBlock)->Apply(blockSizes);
BENCHMARK(copyTraceBlock)->Apply(blockSizes);

int main(int argc, char** argv)
{
    return runDeviceBenchmarks(argc, argv);
}
