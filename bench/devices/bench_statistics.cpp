// CPU time per simulated statistics result of 100000 samples and per
// simulated timeslot result at averaging 1 and 1024, beside loops that draw
// as many noise values: what lies above them is the binning and the curve.

#include "CDeviceZrmZ.h"
#include "CSimStatistics.h"
#include "CStatisticsRules.h"
#include "QtNoiseGen.h"

#include <benchmark/benchmark.h>

namespace {

constexpr qint64 s_lSamples = 100000;

void simulatedStatistics(benchmark::State& cState)
{
    QtNoiseGen cI, cQ;
    const CSimStatistics::Axis cAxis{-50.0, 60.0, CStatisticsRules::s_iAxisPoints};
    CDeviceZrmZ::StatData cData;
    for (auto _ : cState) {
        CSimStatistics::drawStatistics(cI, cQ, cAxis, s_lSamples, 1.0, CStatisticsRules::s_iModeCcdf, cData);
        benchmark::DoNotOptimize(cData.cValues.constFirst());
    }
}
BENCHMARK(simulatedStatistics)->Unit(benchmark::kMillisecond);

void statisticsNoiseAlone(benchmark::State& cState)
{
    QtNoiseGen cI, cQ;
    for (auto _ : cState) {
        double dSum = 0.0;
        for (qint64 i = 0; i < s_lSamples; ++i)
            dSum += cI.pinkGaussNoise() + cQ.pinkGaussNoise();
        benchmark::DoNotOptimize(dSum);
    }
}
BENCHMARK(statisticsNoiseAlone)->Unit(benchmark::kMillisecond);

void simulatedTimeslot(benchmark::State& cState)
{
    QtNoiseGen cPink, cWhite1, cWhite2, cWhite3;
    QtNoiseGen* const apWhite[3] = {&cWhite1, &cWhite2, &cWhite3};
    CDeviceZrmZ::TslData cData;
    for (auto _ : cState) {
        CSimStatistics::drawTimeslot(cPink, apWhite, int(cState.range(0)), 1.0, cData);
        benchmark::DoNotOptimize(cData.cAvg.constFirst());
    }
}
BENCHMARK(simulatedTimeslot)->Arg(1)->Arg(1024)->Unit(benchmark::kMillisecond);

void timeslotNoiseAlone(benchmark::State& cState)
{
    QtNoiseGen cPink, cWhite;
    const qint64 lRounds = 64 * cState.range(0);
    for (auto _ : cState) {
        double dSum = 0.0;
        for (qint64 k = 0; k < lRounds; ++k) {
            for (int i = 0; i < 16; ++i)
                dSum += cPink.pinkGaussNoise();
            for (int i = 0; i < 3; ++i)
                dSum += cWhite.whiteGaussNoise();
        }
        benchmark::DoNotOptimize(dSum);
    }
}
BENCHMARK(timeslotNoiseAlone)->Arg(1)->Arg(1024)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
