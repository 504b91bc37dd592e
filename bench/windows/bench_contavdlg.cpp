// Sensors of the simulated VISA library without measurement time in fast
// mode: results per second through worker, queue and window, with the GUI
// thread's CPU time per result, for the continuous-average window beside the
// bare device loop and beside the over-the-air single-sensor window on a
// three-antenna sensor, in the same run.
#include "CMeasContAv.h"
#include "ContAvDlg.h"
#include "LumetraSimVisa.h"
#include "OTASingleDlg.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLibrary>

#include <benchmark/benchmark.h>

#include <ctime>

namespace {

// Both sensors go to the library in one request, with one section per resource string. The type
// and serial number in each section are those the benchmarks below select by, such as ZRM18S with
// 100937, so both places must change together.
void defineSensor()
{
    // QLibrary's destructor does not unload, so the library stays loaded in the process after this
    // function returns.
    QLibrary cSim(QStringLiteral(LUMETRA_SIMVISA_LIBRARY));
    const auto pfControl = reinterpret_cast<LumetraSimVisaControlFn>(cSim.resolve(s_pszSimVisaControl));
    char acReply[256] = {};
    if (pfControl)
        pfControl("define\n[USB0::0x1D7E::0x0138::100937::INSTR]\nmodel = sensor\n"
                          "idn = VALDMARK,ZRM18S,1424.0005K02/100937,16.01.00\ncav.meastime = 0\n"
                          "[USB0::0x1D7E::0x0195::300001::INSTR]\nmodel = sensor\n"
                          "idn = VALDMARK,ZRMM3,1426.0001K02/300001,16.01.00\ncav.meastime = 0\n"
                          "frequency.min = 23.5e9\nfrequency.max = 44e9\n",
                          acReply, sizeof acReply);
}

// Covers the calling thread alone, without its sleep or the work of other threads. Only the
// difference of two readings from one thread is meaningful; 2 s and 500000000 ns read as 2.5.
double threadCpuSeconds()
{
    timespec cTime{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &cTime);
    return double(cTime.tv_sec) + double(cTime.tv_nsec) * 1e-9;
}

void BM_DeviceLoop(benchmark::State& cState)
{
    defineSensor();
    CDeviceVisa cDevice;
    cDevice.SetSensorType(QStringLiteral("ZRM18S"));
    cDevice.SetSensorSerial(QStringLiteral("100937"));
    bool bInUse = false;
    if (!cDevice.device_connect(bInUse) || !cDevice.SetupContav(CDeviceZrmZ::ContConfig(), nullptr)) {
        cState.SkipWithError("cannot set up the simulated sensor");
        return;
    }
    // Nothing sets either flag here, so the benchmark's iteration count alone ends the loop.
    std::atomic<bool> bStop{false};
    std::atomic<bool> bReconfigure{false};
    CPrecisionTimer cTimer;
    CDeviceZrmZ::ContData cData;
    for (auto _ : cState)
        benchmark::DoNotOptimize(cDevice.MeasureContav(cData, &bStop, &bReconfigure, cTimer, nullptr));
    cDevice.device_disconnect();
    // kIsRate lets the benchmark library divide by the run's time, hence the plain iteration
    // count.
    cState.counters["results/s"] = benchmark::Counter(double(cState.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_DeviceLoop)->Unit(benchmark::kMicrosecond);

// One iteration: one second of a run through the window; a result counts
// once, by its averaging-count feed.
template <typename TWindow>
void runWindow(benchmark::State& cState, TWindow& cDlg, const char* pszCountFeed)
{
    int iResults = 0;
    QObject::connect(&cDlg, &TWindow::datasink_send_data, [&](const QString& sName, double, double) {
        if (sName == QLatin1String(pszCountFeed))
            ++iResults;
    });
    double dCpu = 0.0;
    double dSeconds = 0.0;
    for (auto _ : cState) {
        // Both clocks start before start() and are read after the stop has been waited for, so
        // starting and stopping the run weigh on the figures too.
        const double dCpuStart = threadCpuSeconds();
        QElapsedTimer cWall;
        cWall.start();
        cDlg.start();
        while (cWall.elapsed() < 1000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        cDlg.stop();
        cDlg.wait_for_stop_and_terminate(10000);
        // Handles events still posted when the wait returns, so that results among them are
        // counted and their cost falls inside both readings.
        QCoreApplication::processEvents();
        dSeconds += cWall.elapsed() / 1000.0;
        dCpu += threadCpuSeconds() - dCpuStart;
    }
    // With 6300 results in 3.15 s and 0.63 s of GUI CPU time, the counters show 2000 results/s and
    // 100 us per result. No result at all gives 0 instead of a division by zero.
    cState.counters["results/s"] = iResults / qMax(dSeconds, 1e-9);
    cState.counters["GUI CPU us/result"] = iResults ? dCpu * 1e6 / iResults : 0.0;
}

void BM_WindowRun(benchmark::State& cState)
{
    defineSensor();
    ContAvDlg cDlg;
    cDlg.setFreqGHz(1e9);
    cDlg.setSensor(QStringLiteral("ZRM18S"), QStringLiteral("100937"), QString());
    runWindow(cState, cDlg, ContAvDlg::_FEED_CONTAVAVERCNT_);
}
// The count is fixed because each iteration lasts at least a second of wall-clock time.
BENCHMARK(BM_WindowRun)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_OTASingleWindowRun(benchmark::State& cState)
{
    defineSensor();
    OTASingleDlg cDlg;
    cDlg.setSensor(QStringLiteral("ZRMM3"), QStringLiteral("300001"), QString());
    // Lies between the frequency.min of 23.5e9 and frequency.max of 44e9 that defineSensor() gives
    // this sensor.
    cDlg.setFreqGHz(28e9);
    runWindow(cState, cDlg, OTASingleDlg::_FEED_CONTAVAVERCNT_);
}
BENCHMARK(BM_OTASingleWindowRun)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

int main(int argc, char** argv)
{
    // Qt picks its platform plugin when the QApplication is made, so this must come first;
    // offscreen needs no display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    if (qEnvironmentVariableIsEmpty("LUMETRA_VISA_LIBRARY"))
        qputenv("LUMETRA_VISA_LIBRARY", LUMETRA_SIMVISA_LIBRARY);
    QApplication cApp(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
