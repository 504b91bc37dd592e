// CPU time per simulated statistics result of 100000 samples and per
// simulated timeslot result at averaging 1 and 1024, beside loops that draw
// as many noise values: what lies above them is the binning and the curve.
// A 4096-point result of a simulated VISA sensor whose measurements take no
// time beside a plain read of the same answer: what lies above the read is
// the polling, the parsing and the level axis. Both report per result the CPU
// time of the program apart from the in-process library's share, and that
// share.

#include "BenchCpu.h"
#include "CBenchVisaSensor.h"
#include "CDeviceZrmZ.h"
#include "CSimStatistics.h"
#include "CStatisticsRules.h"
#include "DeviceBenchmarks.h"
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

#ifdef LUMETRA_SIMVISA_LIBRARY
// Reaches the device's VISA session for the plain read.
class CBenchDevice : public CDeviceVisa
{
public:
    using CDeviceVisa::m_cVisa;
};

constexpr int s_iVisaPoints = 4096;

// A sensor that answers a curve of 4096 points at once; false when it cannot be set up.
bool connectToCurve(CBenchVisaSensor& cSensor, CBenchDevice& cDevice)
{
    QStringList cValues;
    for (int i = 0; i < s_iVisaPoints; ++i)
        cValues << QString::number(1.0 - double(i) / s_iVisaPoints, 'g', 6);
    const QString sSet = QStringLiteral("set %1 ").arg(QLatin1String(CBenchVisaSensor::s_pszResource));
    CDeviceZrmZ::StatConfig cConfig;
    cConfig.dFreq = 1e9;
    cConfig.dRefLevel = -30.0;
    cConfig.dRange = 50.0;
    cConfig.lSamples = 100000;
    return cSensor.connect(cDevice) && cDevice.SetupStatistics(cConfig)
        && cSensor.control(sSet + QStringLiteral("answer SENS:STAT:SCALE:X:POIN? = %1").arg(s_iVisaPoints))
        && cSensor.control(sSet + QStringLiteral("answer STAT:OPER:COND? = 0"))
        && cSensor.control(sSet + QStringLiteral("answer FETCH? = ") + cValues.join(QLatin1Char(';')));
}

void visaStatistics(benchmark::State& cState)
{
    CBenchVisaSensor cSensor;
    CBenchDevice cDevice;
    if (!connectToCurve(cSensor, cDevice)) {
        cState.SkipWithError("the simulated VISA sensor cannot be set up");
        return;
    }
    CDeviceZrmZ::StatData cData;
    CPrecisionTimer cTimer;
    const CSimVisaCpuShares cCpu;
    for (auto _ : cState) {
        if (!cDevice.MeasureStatistics(&cData, cTimer) || cData.cValues.size() != s_iVisaPoints) {
            cState.SkipWithError("a statistics result failed");
            return;
        }
        benchmark::DoNotOptimize(cData.cValues.constFirst());
    }
    cCpu.report(cState, double(cState.iterations()), "result");
    cDevice.device_disconnect();
}
BENCHMARK(visaStatistics)->Unit(benchmark::kMicrosecond);

void visaFetchRead(benchmark::State& cState)
{
    CBenchVisaSensor cSensor;
    CBenchDevice cDevice;
    if (!connectToCurve(cSensor, cDevice)) {
        cState.SkipWithError("the simulated VISA sensor cannot be set up");
        return;
    }
    QString sAnswer;
    const CSimVisaCpuShares cCpu;
    for (auto _ : cState) {
        if (!cDevice.m_cVisa.Read(QStringLiteral("FETCH?"), sAnswer, true)) {
            cState.SkipWithError("the read failed");
            return;
        }
        benchmark::DoNotOptimize(sAnswer.constData());
    }
    cCpu.report(cState, double(cState.iterations()), "result");
    cDevice.device_disconnect();
}
BENCHMARK(visaFetchRead)->Unit(benchmark::kMicrosecond);
#endif

} // namespace

int main(int argc, char** argv)
{
    return runDeviceBenchmarks(argc, argv);
}
