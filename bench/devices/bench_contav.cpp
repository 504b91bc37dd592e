// Continuous-average readings in a loop through CDeviceVisa::MeasureContav
// against each simulated peer: the simulated sensor of the device object, a
// sensor of the simulated VISA library whose measurements take no time, and a
// legacy sensor on VkZrmLib's simulated USB bus measuring one aperture of
// 20 us. For the first two the program clock runs a thousand times faster, so
// that the waits of the simulated sensor cost little time; what remains is the
// work of the program and its peers. The simulated bus answers in real time,
// so the legacy case runs on the real clock: on a faster one its time-outs
// would end before the bus's threads had answered on a busy machine, and its
// 1 ms completion polls are part of what it measures.
//
// "readings" is the rate of readings per second. The CPU column is the CPU
// time per reading of the measuring thread (the program's own work, and for
// the VISA sensor the in-process library that answers it). Per reading,
// "program CPU" is that of all the process's threads (the simulated bus's
// included) apart from the time spent inside the simulated VISA library's
// functions, which is "sim VISA CPU".
#include "BenchCpu.h"
#include "CClock.h"
#include "CDeviceVisa.h"
#include "LumetraSimVisa.h"
#include "SimVisaLibrary.h"
#include "SimSensors.h"

#include <QCoreApplication>
#include <QLibrary>

#include <benchmark/benchmark.h>

#include <atomic>

namespace {

const char* const s_pszVisaSensor = "USB0::0x1D7E::0x0138::100937::INSTR";
constexpr int s_iTranscriptClearEvery = 1000;
constexpr double s_dFastClock = 0.001;

bool visaControl(const QString& sRequest)
{
    QLibrary cSim(simVisaLibrary(LUMETRA_SIMVISA_LIBRARY));
    const auto pfControl = reinterpret_cast<LumetraSimVisaControlFn>(cSim.resolve(s_pszSimVisaControl));
    char szReply[256] = {};
    return pfControl && pfControl(sRequest.toLatin1().constData(), szReply, sizeof szReply) >= 0;
}

CDeviceZrmZ::ContConfig shortConfig()
{
    CDeviceZrmZ::ContConfig cConfig;
    cConfig.dAperture = 2e-5; // the shortest of the legacy sensor
    cConfig.bAvgAuto = false;
    cConfig.lAvgCount = 1;
    return cConfig;
}

// Measures in a loop; fBetween runs untimed every s_iTranscriptClearEvery readings.
void measureLoop(benchmark::State& cState, CDeviceVisa& cDevice, const std::function<void()>& fBetween = {})
{
    if (!cDevice.SetupContav(shortConfig(), nullptr)) {
        cState.SkipWithError("the set-up failed");
        return;
    }
    std::atomic<bool> bStop{false};
    std::atomic<bool> bReconfigure{false};
    CPrecisionTimer cTimer;
    CDeviceZrmZ::ContData cData;
    const CSimVisaCpuShares cCpu;
    int64_t iReadings = 0;
    for (auto _ : cState) {
        if (cDevice.MeasureContav(cData, &bStop, &bReconfigure, cTimer, nullptr) != 0) {
            cState.SkipWithError("a reading failed");
            return;
        }
        benchmark::DoNotOptimize(cData.dAvg);
        if (fBetween && ++iReadings % s_iTranscriptClearEvery == 0) {
            cState.PauseTiming();
            fBetween();
            cState.ResumeTiming();
        }
    }
    cState.counters["readings"] = benchmark::Counter(double(cState.iterations()), benchmark::Counter::kIsRate);
    cCpu.report(cState, double(cState.iterations()), "reading");
}

void BM_ContavSimulatedSensor(benchmark::State& cState)
{
    CDeviceVisa cDevice;
    measureLoop(cState, cDevice);
}
BENCHMARK(BM_ContavSimulatedSensor)->Unit(benchmark::kMicrosecond)->UseRealTime();

void BM_ContavVisaSensor(benchmark::State& cState)
{
    if (!visaControl(QStringLiteral("define\n[%1]\nmodel = sensor\nidn = VALDMARK,ZRM18S,1424.0005K02/100937,16.01.00\n"
                                    "cav.meastime = 0\n")
                         .arg(QLatin1String(s_pszVisaSensor)))) {
        cState.SkipWithError("the simulated VISA sensor cannot be defined");
        return;
    }
    CDeviceVisa cDevice;
    cDevice.SetSensorType(QStringLiteral("ZRM18S"));
    cDevice.SetSensorSerial(QStringLiteral("100937"));
    bool bInUse = false;
    if (!cDevice.device_connect(bInUse)) {
        cState.SkipWithError("the simulated VISA sensor cannot be connected");
        return;
    }
    measureLoop(cState, cDevice);
    cDevice.device_disconnect();
}
BENCHMARK(BM_ContavVisaSensor)->Unit(benchmark::kMicrosecond)->UseRealTime();

// The program clock at real speed while it lives.
struct CRealClock
{
    CRealClock() { CClock::setScale(1.0); }
    ~CRealClock() { CClock::setScale(s_dFastClock); }
};

void BM_ContavUsbSensor(benchmark::State& cState)
{
    const CRealClock cRealClock;
    CSimSensors cBus;
    bool bPlugged = false;
    CSimSensors::control("plug bench serial=210001 type=ZRM-Z21 product=0x0003 dialogue=driver", &bPlugged);
    CDeviceVisa cDevice;
    cDevice.SetSensorType(QStringLiteral("ZRM-Z21"));
    cDevice.SetSensorSerial(QStringLiteral("210001"));
    bool bInUse = false;
    if (!bPlugged || !cDevice.device_connect(bInUse)) {
        cState.SkipWithError("the simulated USB sensor cannot be connected");
        return;
    }
    measureLoop(cState, cDevice, [&cBus] { cBus.clear("bench"); });
    cDevice.device_disconnect();
    cBus.unplug("bench");
}
BENCHMARK(BM_ContavUsbSensor)->Unit(benchmark::kMicrosecond)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    // The binding loads the simulated library as it would load a real one.
    qputenv("LUMETRA_VISA_LIBRARY", simVisaLibrary(LUMETRA_SIMVISA_LIBRARY).toLocal8Bit());
    QCoreApplication cApp(argc, argv);
    CClock::setScale(s_dFastClock);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
