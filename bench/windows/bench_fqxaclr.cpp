// The simulated frequency-selective sensor without measurement time, in the
// ACLR window's fast mode: results per second through worker, queue, poll
// and feeds, with the GUI thread's CPU time per result, beside the bare
// device loop of MeasureFQXAclr.
#include "CDlgFQXAclr.h"
#include "CFQXAclrMeas.h"
#include "LumetraSimVisa.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLibrary>

#include <benchmark/benchmark.h>

#include <atomic>
#include <ctime>

namespace {

// Defines one sensor whose resource string and identification both carry the serial number 100200.
// The benchmarks select it by that number and the type FQX6, so a change here must be made there
// as well.
void defineSensor()
{
    QLibrary cSim(QStringLiteral(LUMETRA_SIMVISA_LIBRARY));
    const auto pfControl = reinterpret_cast<LumetraSimVisaControlFn>(cSim.resolve(s_pszSimVisaControl));
    char acReply[256] = {};
    // Null when the library does not load or lacks the function; then no sensor is defined.
    if (pfControl)
        pfControl("define\n[USB0::0x1D7E::0x0196::100200::INSTR]\nmodel = fqx\n"
                  "idn = VALDMARK,FQX6,1425.0001K02/100200,1.2.0\nopt = FQX6-K1\n"
                  "cav.meastime = 0\naclr.meastime = 0\n",
                  acReply, sizeof acReply);
}

// CPU time used so far by the thread that calls it, which for the window run is the GUI thread. A
// worker thread's share does not show up in it.
double threadCpuSeconds()
{
    timespec cTime{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &cTime);
    return double(cTime.tv_sec) + double(cTime.tv_nsec) * 1e-9;
}

// Uses the same 1e9 that the window run passes to setFreqGHz(); fields not set here stay as
// FqxAclrConfig's construction leaves them.
FqxAclrConfig aclrConfig()
{
    FqxAclrConfig cConfig;
    cConfig.frequency = 1e9;
    cConfig.bandwidth = 5e6;
    return cConfig;
}

void BM_DeviceLoop(benchmark::State& cState)
{
    defineSensor();
    CDeviceVisa cDevice;
    cDevice.SetSensorType(QStringLiteral("FQX6"));
    cDevice.SetSensorSerial(QStringLiteral("100200"));
    bool bInUse = false;
    CFqxSettings cSettings;
    // The order matters: the short-circuit keeps the setup from being tried on a device that did
    // not connect.
    if (!cDevice.device_connect(bInUse) || !cDevice.SetupFQXAclr(aclrConfig(), &cSettings)) {
        cState.SkipWithError("cannot set up the simulated sensor");
        return;
    }
    // Both flags stay false for the whole run; MeasureFQXAclr takes them by pointer, so they must
    // outlive the loop.
    std::atomic<bool> bStop{false};
    std::atomic<bool> bReconfigure{false};
    CPrecisionTimer cTimer;
    FqxAclrData cData;
    CFqxMeasData cMeasData;
    for (auto _ : cState)
        benchmark::DoNotOptimize(cDevice.MeasureFQXAclr(cData, &bStop, &bReconfigure, cTimer, &cMeasData));
    cDevice.device_disconnect();
    cState.counters["results/s"] = benchmark::Counter(double(cState.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_DeviceLoop)->Unit(benchmark::kMicrosecond);

// One iteration: one second of a run through the window; a result counts once,
// by its channel feed.
void BM_WindowRun(benchmark::State& cState)
{
    defineSensor();
    CDlgFQXAclr cDlg;
    cDlg.setFreqGHz(1e9);
    cDlg.setSensor(QStringLiteral("FQX6"), QStringLiteral("100200"), QString());
    int iResults = 0;
    QObject::connect(&cDlg, &CDlgFQXAclr::datasink_send_data, [&](const QString& sName, double, double) {
        if (sName == QLatin1String(CDlgFQXAclr::s_apszFeeds[0]))
            ++iResults;
    });
    double dCpu = 0.0;
    double dSeconds = 0.0;
    // The results, seconds and CPU time add up over all iterations, so the counters are averages
    // over the whole benchmark and not those of the last run.
    for (auto _ : cState) {
        const double dCpuStart = threadCpuSeconds();
        QElapsedTimer cWall;
        cWall.start();
        cDlg.start();
        while (cWall.elapsed() < 1000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        cDlg.stop();
        cDlg.wait_for_stop_and_terminate(10000);
        // One last pass through the event queue, so that results posted before the worker ended
        // still reach the counter above.
        QCoreApplication::processEvents();
        dSeconds += cWall.elapsed() / 1000.0;
        dCpu += threadCpuSeconds() - dCpuStart;
    }
    // Comes after the last reading of both clocks, so clearing the buffer does not weigh on the
    // counters.
    cDlg.meas()->clearBuffer();
    cState.counters["results/s"] = iResults / qMax(dSeconds, 1e-9);
    cState.counters["GUI CPU us/result"] = iResults ? dCpu * 1e6 / iResults : 0.0;
}
// Three runs of about a second each; a fixed count keeps the library from choosing its own number
// of repeats.
BENCHMARK(BM_WindowRun)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // A library already named in the environment is kept; the simulated one is only the default.
    if (qEnvironmentVariableIsEmpty("LUMETRA_VISA_LIBRARY"))
        qputenv("LUMETRA_VISA_LIBRARY", LUMETRA_SIMVISA_LIBRARY);
    QApplication cApp(argc, argv);
    // Takes the benchmark library's own options out of argc and argv, after QApplication has
    // removed those of Qt.
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
