// The frequency-selective signal check's block work without a sensor: I/Q
// decoding of a 100000-point record in MB/s beside memcpy of the same bytes,
// and the spectrum's dBm conversion and 16-capture averaging at 8192 points
// in ns per point beside a plain log10 loop over the same values.

#include "CFqxBlocks.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>
#include <random>
#include <vector>

namespace {

const int s_iIqPoints = 100000;
const int s_iSpectrumPoints = 8192;
const int s_iCaptures = 16;

// Little-endian single-precision values of noise, as the sensor sends them.
std::vector<unsigned char> floatBytes(int iCount, float fScale)
{
    std::mt19937 cGen(11);
    std::uniform_real_distribution<float> cValue(0.0f, fScale);
    std::vector<unsigned char> cBytes(size_t(iCount) * 4);
    for (int i = 0; i < iCount; ++i) {
        const float fValue = cValue(cGen);
        std::memcpy(&cBytes[size_t(i) * 4], &fValue, 4);
    }
    return cBytes;
}

void BM_DecodeIq(benchmark::State& cState)
{
    const std::vector<unsigned char> cBytes = floatBytes(2 * s_iIqPoints, 1.0f);
    QVector<complex> cSamples;
    for (auto _ : cState) {
        FqxBlocks::decodeIq(cBytes.data(), s_iIqPoints, cSamples);
        benchmark::DoNotOptimize(cSamples.data());
    }
    cState.SetBytesProcessed(int64_t(cState.iterations()) * int64_t(cBytes.size()));
}

void BM_MemcpyIqBytes(benchmark::State& cState)
{
    const std::vector<unsigned char> cBytes = floatBytes(2 * s_iIqPoints, 1.0f);
    std::vector<unsigned char> cCopy(cBytes.size());
    for (auto _ : cState) {
        std::memcpy(cCopy.data(), cBytes.data(), cBytes.size());
        benchmark::DoNotOptimize(cCopy.data());
        benchmark::ClobberMemory();
    }
    cState.SetBytesProcessed(int64_t(cState.iterations()) * int64_t(cBytes.size()));
}

// Per capture: conversion to dBm, the history and its mean, as the signal check does.
void BM_SpectrumAveraged(benchmark::State& cState)
{
    std::vector<std::vector<unsigned char>> cCaptures;
    for (int i = 0; i < s_iCaptures; ++i)
        cCaptures.push_back(floatBytes(s_iSpectrumPoints, 1e-3f * float(i + 1)));
    CScanBuffer<CSample> cHistory;
    cHistory.maxScans = s_iCaptures;
    QVector<double> cDbm;
    size_t iNext = 0;
    for (auto _ : cState) {
        FqxBlocks::decodeSpectrum(cCaptures[iNext].data(), s_iSpectrumPoints, cDbm);
        FqxBlocks::averageSpectrum(cHistory, cDbm);
        benchmark::DoNotOptimize(cDbm.data());
        iNext = (iNext + 1) % cCaptures.size();
    }
    cState.counters["ns/point"] = benchmark::Counter(double(cState.iterations()) * s_iSpectrumPoints,
                                                     benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_PlainLog10(benchmark::State& cState)
{
    const std::vector<unsigned char> cBytes = floatBytes(s_iSpectrumPoints, 1e-3f);
    std::vector<float> cWatts(s_iSpectrumPoints);
    std::memcpy(cWatts.data(), cBytes.data(), cBytes.size());
    std::vector<double> cDbm(s_iSpectrumPoints);
    for (auto _ : cState) {
        for (int i = 0; i < s_iSpectrumPoints; ++i)
            cDbm[i] = 10.0 * std::log10(double(cWatts[i])) + 30.0;
        benchmark::DoNotOptimize(cDbm.data());
    }
    cState.counters["ns/point"] = benchmark::Counter(double(cState.iterations()) * s_iSpectrumPoints,
                                                     benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

} // namespace

BENCHMARK(BM_DecodeIq);
BENCHMARK(BM_MemcpyIqBytes);
BENCHMARK(BM_SpectrumAveraged);
BENCHMARK(BM_PlainLog10);

BENCHMARK_MAIN();
