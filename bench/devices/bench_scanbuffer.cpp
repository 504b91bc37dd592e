// Cost of feeding a trace history: 10000-point scans into a 256-scan buffer
// with its moving and exponential averages, with and without the four
// envelopes that the trace chart asks for after every scan (of positive
// powers, of scans that all differ, and of signed values), beside a plain
// loop that sums the same arrays. Every figure is reported per point, and the
// closing table gives each beside the plain loop.

#include "CRatioReporter.h"
#include "CSample.h"
#include "CScanBuffer.h"

#include <benchmark/benchmark.h>

#include <random>
#include <vector>

namespace {

const int s_iPoints = 10000;
const int s_iHistory = 256;
const int s_iDistinctScans = 64;
// More distinct scans than the history holds: the scan that leaves differs
// from the one that enters, as with live noise.
const int s_iFreshScans = 320;

typedef CSingleScan<CSample> Scan;

// Distinct noisy traces, so that no history entry shares samples with another by accident.
struct Traces
{
    std::vector<std::vector<double>> cAverage, cPeak, cRandom;
    std::vector<Scan> cScans;

    // dOffset shifts every power; below zero, some values of each scan are negative.
    explicit Traces(int iScans, double dOffset = 0.0)
    {
        std::mt19937 cGen(7);
        std::uniform_real_distribution<double> cPower(1e-6 + dOffset, 1e-3 + dOffset);
        for (int s = 0; s < iScans; ++s) {
            std::vector<double> a(s_iPoints), p(s_iPoints), r(s_iPoints);
            for (int i = 0; i < s_iPoints; ++i) {
                a[i] = cPower(cGen);
                p[i] = a[i] * 2.0;
                r[i] = a[i] * 0.5;
            }
            cScans.emplace_back(s_iPoints, a.data(), p.data(), r.data());
            cAverage.push_back(std::move(a));
            cPeak.push_back(std::move(p));
            cRandom.push_back(std::move(r));
        }
    }
};

const Traces& traces()
{
    static const Traces s_cTraces(s_iDistinctScans);
    return s_cTraces;
}

const Traces& freshTraces()
{
    static const Traces s_cTraces(s_iFreshScans);
    return s_cTraces;
}

// Noise around zero at some points: about one value in a thousand is negative.
const Traces& signedTraces()
{
    static const Traces s_cTraces(s_iDistinctScans, -2e-6);
    return s_cTraces;
}

void perPoint(benchmark::State& cState)
{
    cState.counters["time/point"] =
        benchmark::Counter(double(s_iPoints), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    setItems(cState, s_iPoints);
}

// A full history, so that every added scan also replaces the oldest.
CScanBuffer<CSample> fullBuffer(const Traces& cTraces)
{
    CScanBuffer<CSample> cBuffer;
    for (int s = 0; s < s_iHistory; ++s)
        cBuffer.addScan(cTraces.cScans[size_t(s) % cTraces.cScans.size()]);
    return cBuffer;
}

// Adds scan after scan of cTraces to a full history; fScan(cTraces, i) gives
// the i-th scan to add, fRead(cBuffer) reads what a caller reads after each scan.
template <typename TScan, typename TRead>
void feed(benchmark::State& cState, TScan fScan, TRead fRead, const Traces& cTraces = traces())
{
    CScanBuffer<CSample> cBuffer = fullBuffer(cTraces);
    fRead(cBuffer); // what is built on the first request is not part of the cost per scan
    size_t s = 0;
    for (auto _ : cState) {
        cBuffer.addScan(fScan(cTraces, s++ % cTraces.cScans.size()));
        fRead(cBuffer);
    }
    perPoint(cState);
}

const Scan& storedScan(const Traces& cTraces, size_t i)
{
    return cTraces.cScans[i];
}

Scan scanFromArrays(const Traces& cTraces, size_t i)
{
    return Scan(s_iPoints, cTraces.cAverage[i].data(), cTraces.cPeak[i].data(), cTraces.cRandom[i].data());
}

void readAverages(CScanBuffer<CSample>& cBuffer)
{
    benchmark::DoNotOptimize(cBuffer.meanScan.samples.constData());
    benchmark::DoNotOptimize(cBuffer.expAverageScan.samples.constData());
}

void readEnvelopes(CScanBuffer<CSample>& cBuffer)
{
    readAverages(cBuffer);
    benchmark::DoNotOptimize(cBuffer.maxHold().samples.constData());
    benchmark::DoNotOptimize(cBuffer.minHold().samples.constData());
    benchmark::DoNotOptimize(cBuffer.maxHoldLog(-80.0, false).samples.constData());
    benchmark::DoNotOptimize(cBuffer.minHoldLog(-80.0, false).samples.constData());
}

void BM_AddScanWithAverages(benchmark::State& cState)
{
    feed(cState, storedScan, readAverages);
}
BENCHMARK(BM_AddScanWithAverages);

// As the device does it: each scan built from the measured arrays first.
void BM_AddScanFromArrays(benchmark::State& cState)
{
    feed(cState, scanFromArrays, readAverages);
}
BENCHMARK(BM_AddScanFromArrays);

// As the trace chart does it: all four envelopes after every scan.
void BM_AddScanWithEnvelopes(benchmark::State& cState)
{
    feed(cState, storedScan, readEnvelopes);
}
BENCHMARK(BM_AddScanWithEnvelopes)->Unit(benchmark::kMillisecond);

// The same with every scan different from the one that leaves the history.
void BM_AddFreshScanWithEnvelopes(benchmark::State& cState)
{
    feed(cState, storedScan, readEnvelopes, freshTraces());
}
BENCHMARK(BM_AddFreshScanWithEnvelopes)->Unit(benchmark::kMillisecond);

// The same with negative values in every scan, so that the magnitude
// envelopes of the dBm forms are followed beside the plain ones.
void BM_AddSignedScanWithEnvelopes(benchmark::State& cState)
{
    feed(cState, storedScan, readEnvelopes, signedTraces());
}
BENCHMARK(BM_AddSignedScanWithEnvelopes)->Unit(benchmark::kMillisecond);

// The floor: one pass over the three arrays of a scan.
void BM_PlainSumOfArrays(benchmark::State& cState)
{
    size_t s = 0;
    for (auto _ : cState) {
        const size_t i = s++ % s_iDistinctScans;
        const double* a = traces().cAverage[i].data();
        const double* p = traces().cPeak[i].data();
        const double* r = traces().cRandom[i].data();
        double dSum = 0.0;
        for (int j = 0; j < s_iPoints; ++j)
            dSum += a[j] + p[j] + r[j];
        benchmark::DoNotOptimize(dSum);
    }
    perPoint(cState);
}
BENCHMARK(BM_PlainSumOfArrays);

} // namespace

int main(int argc, char** argv)
{
    return runWithRatios(argc, argv,
                         {{"BM_AddScanWithAverages", "BM_PlainSumOfArrays"},
                          {"BM_AddScanFromArrays", "BM_PlainSumOfArrays"},
                          {"BM_AddScanWithEnvelopes", "BM_PlainSumOfArrays"},
                          {"BM_AddFreshScanWithEnvelopes", "BM_PlainSumOfArrays"},
                          {"BM_AddSignedScanWithEnvelopes", "BM_PlainSumOfArrays"}});
}
