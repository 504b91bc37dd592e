// Traces of 8192 points (the most a sensor delivers) from a sensor of the
// simulated VISA library without measurement time: traces and points per
// second through the trace worker to a receiver in the GUI thread that takes
// each with getData, with the CPU time per trace of the GUI thread, of the
// program's threads and of the simulated library, beside the decoding of the
// same data block alone; and
// one automatic adjustment on a 10 kHz pulse train beside as many plain
// probe acquisitions as it took.
#include "BenchSimVisa.h"
#include "CMeasTrace.h"

#include <memory>

namespace {

const char s_szSensor[] = "USB0::0x1D7E::0x0138::100937::INSTR";
constexpr int s_iPoints = CDeviceZrmZ::TrcData::s_iMaxPoints;

void defineSensor()
{
    simVisaControl(QByteArray("define\n[") + s_szSensor + "]\nmodel = sensor\n"
            "idn = VALDMARK,ZRM18S,1424.0005K02/100937,16.01.00\ntrace.meastime = 0\n"
            "trace.period = 1e-4\ntrace.base = 2e-6\n");
}

CDeviceZrmZ::TrcConfig config(int iPoints)
{
    CDeviceZrmZ::TrcConfig c;
    c.dFreq = 1e9;
    c.dTraceTime = 1e-3;
    c.dTrigLevel = -20.0;
    c.iTrigSlope = 1;
    c.iTrigMode = 4;
    c.iAvgCount = 1;
    c.iPoints = iPoints;
    return c;
}

bool connect(CDeviceVisa& cDevice)
{
    cDevice.SetSensorType(QStringLiteral("ZRM18S"));
    cDevice.SetSensorSerial(QStringLiteral("100937"));
    bool bInUse = false;
    return cDevice.device_connect(bInUse);
}

void BM_TraceThroughWorker(benchmark::State& cState)
{
    defineSensor();
    CDeviceVisa cDevice;
    cDevice.SetSensorType(QStringLiteral("ZRM18S"));
    cDevice.SetSensorSerial(QStringLiteral("100937"));
    CMeasTrace cMeas(nullptr, &cDevice);
    auto pTrace = std::make_unique<CDeviceZrmZ::TrcData>();
    CWidgetTrace::TPulseMeasData cPulse {};
    CFqxMeasData cFqx;
    int iTaken = 0;
    QObject::connect(&cMeas, &CMeasTrace::data_available, [&]() {
        double dTime = 0.0;
        if (cMeas.getData(*pTrace, cPulse, cFqx, &dTime))
            ++iTaken;
    });
    CDeviceZrmZ::TrcConfig cConfig = config(s_iPoints);
    cMeas.SetupTrace(cConfig, 0, nullptr);
    const double dGuiStart = threadCpuSeconds();
    const double dProcessStart = processCpuSeconds();
    const double dSimStart = simVisaCpuSeconds();
    cMeas.startRun();
    for (auto _ : cState) {
        const int iTarget = iTaken + 1;
        while (iTaken < iTarget && !cMeas.isFinished())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 10);
    }
    const bool bFailed = cMeas.isFinished();
    cMeas.stop();
    cMeas.wait();
    // Per trace: the GUI thread, every thread of the program apart from the
    // simulated library's share, and that share.
    const double dSim = simVisaCpuSeconds() - dSimStart;
    const double dPerTrace = 1e6 / double(qMax<int64_t>(cState.iterations(), 1));
    cState.counters["GUI CPU us/trace"] = (threadCpuSeconds() - dGuiStart) * dPerTrace;
    cState.counters["program CPU us/trace"] = (processCpuSeconds() - dProcessStart - dSim) * dPerTrace;
    cState.counters["sim VISA CPU us/trace"] = dSim * dPerTrace;
    if (bFailed)
        cState.SkipWithError("the worker ended");
    cState.counters["traces/s"] = benchmark::Counter(double(cState.iterations()), benchmark::Counter::kIsRate);
    cState.counters["points/s"] =
        benchmark::Counter(double(cState.iterations()) * s_iPoints, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_TraceThroughWorker)->Unit(benchmark::kMillisecond)->UseRealTime();

// The data block of one 8192-point trace with auxiliary values, decoded.
void BM_DecodeBlock(benchmark::State& cState)
{
    QVector<unsigned char> cBlock;
    for (const char* pszTag : { "AVG", "RND", "MAX" }) {
        const QByteArray cHeader = QByteArray(pszTag) + "f4" + QByteArray::number(s_iPoints);
        for (char c : cHeader)
            cBlock << static_cast<unsigned char>(c);
        for (int i = 0; i < s_iPoints; ++i) {
            const float fValue = 1e-3f * float(i % 97);
            const auto* pcBytes = reinterpret_cast<const unsigned char*>(&fValue);
            for (int b = 0; b < 4; ++b)
                cBlock << pcBytes[b];
        }
    }
    std::vector<double> adArrays(3 * size_t(s_iPoints));
    for (auto _ : cState) {
        QVector<unsigned char> cCopy = cBlock;
        int iCount = 0;
        benchmark::DoNotOptimize(CDeviceVisa::evaluateBlockBuffer(cCopy, adArrays.data(), adArrays.data() + s_iPoints,
                                                                  adArrays.data() + 2 * s_iPoints, iCount));
    }
    cState.counters["points/s"] =
        benchmark::Counter(double(cState.iterations()) * s_iPoints, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_DecodeBlock)->Unit(benchmark::kMicrosecond);

// One adjustment on the 10 kHz train.
void BM_AutoAdjust(benchmark::State& cState)
{
    defineSensor();
    CDeviceVisa cDevice;
    if (!connect(cDevice)) {
        cState.SkipWithError("cannot connect the simulated sensor");
        return;
    }
    CMeasTrace cMeas(nullptr, &cDevice);
    CDeviceZrmZ::TrcConfig cConfig = config(500);
    cMeas.SetupTrace(cConfig, 0, nullptr);
    for (auto _ : cState) {
        CMeasTrace::AutoSetConfig cResult;
        if (cMeas.AutoAdjust(cResult) != 1)
            cState.SkipWithError("the adjustment found no stable period");
    }
    cDevice.device_disconnect();
}
BENCHMARK(BM_AutoAdjust)->Unit(benchmark::kMillisecond);

// As many probes as the adjustment above takes (three level traces of 100
// points, two FFT traces and the final one of 512), set up and measured plainly.
void BM_PlainProbes(benchmark::State& cState)
{
    defineSensor();
    CDeviceVisa cDevice;
    if (!connect(cDevice)) {
        cState.SkipWithError("cannot connect the simulated sensor");
        return;
    }
    const struct
    {
        double dTime;
        int iPoints;
    } acProbes[] = { { 0.2, 100 }, { 0.02, 100 }, { 0.002, 100 }, { 0.004, 512 }, { 0.002, 512 }, { 0.000195, 512 } };
    auto pData = std::make_unique<CDeviceZrmZ::TrcData>();
    std::atomic<bool> bStop{false};
    std::atomic<bool> bReconfigure{false};
    CPrecisionTimer cTimer;
    cTimer.start();
    for (auto _ : cState) {
        for (const auto& cProbe : acProbes) {
            CDeviceZrmZ::TrcConfig cConfig = config(cProbe.iPoints);
            cConfig.dTraceTime = cProbe.dTime;
            cDevice.SetupTrace(cConfig, nullptr);
            pData->iPoints = cProbe.iPoints;
            benchmark::DoNotOptimize(cDevice.MeasureTrace(*pData, &bStop, &bReconfigure, cTimer, nullptr));
            cDevice.AbortTrace();
        }
    }
    cDevice.device_disconnect();
}
BENCHMARK(BM_PlainProbes)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    return runOnSimVisa<QCoreApplication>(argc, argv);
}
