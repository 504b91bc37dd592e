// The simulated VISA sensor without measurement time in fast mode: results
// per second through worker, queue and window, with the GUI thread's CPU time
// per result, beside the bare device loop in the same run.
#include "CMeasContAv.h"
#include "ContAvDlg.h"
#include "LumetraSimVisa.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLibrary>

#include <benchmark/benchmark.h>

#include <ctime>

namespace {

void defineSensor()
{
    QLibrary cSim(QStringLiteral(LUMETRA_SIMVISA_LIBRARY));
    const auto pfControl = reinterpret_cast<LumetraSimVisaControlFn>(cSim.resolve(s_pszSimVisaControl));
    char acReply[256] = {};
    if (pfControl)
        pfControl("define\n[USB0::0x1D7E::0x0138::100937::INSTR]\nmodel = sensor\n"
                          "idn = VALDMARK,ZRM18S,1424.0005K02/100937,16.01.00\ncav.meastime = 0\n",
                          acReply, sizeof acReply);
}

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
    std::atomic<bool> bStop{false};
    std::atomic<bool> bReconfigure{false};
    CPrecisionTimer cTimer;
    CDeviceZrmZ::ContData cData;
    for (auto _ : cState)
        benchmark::DoNotOptimize(cDevice.MeasureContav(cData, &bStop, &bReconfigure, cTimer, nullptr));
    cDevice.device_disconnect();
    cState.counters["results/s"] = benchmark::Counter(double(cState.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_DeviceLoop)->Unit(benchmark::kMicrosecond);

// One iteration: one second of a run through the window.
void BM_WindowRun(benchmark::State& cState)
{
    defineSensor();
    ContAvDlg cDlg;
    cDlg.setFreqGHz(1e9);
    cDlg.setSensor(QStringLiteral("ZRM18S"), QStringLiteral("100937"), QString());
    int iResults = 0;
    QObject::connect(&cDlg, &ContAvDlg::datasink_send_data, [&](const QString& sName, double, double) {
        if (sName == QLatin1String(ContAvDlg::_FEED_CONTAVPAVW_))
            ++iResults;
    });
    double dCpu = 0.0;
    double dSeconds = 0.0;
    for (auto _ : cState) {
        const double dCpuStart = threadCpuSeconds();
        QElapsedTimer cWall;
        cWall.start();
        cDlg.start();
        while (cWall.elapsed() < 1000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        cDlg.stop();
        cDlg.wait_for_stop_and_terminate(10000);
        QCoreApplication::processEvents();
        dSeconds += cWall.elapsed() / 1000.0;
        dCpu += threadCpuSeconds() - dCpuStart;
    }
    cState.counters["results/s"] = iResults / qMax(dSeconds, 1e-9);
    cState.counters["GUI CPU us/result"] = iResults ? dCpu * 1e6 / iResults : 0.0;
}
BENCHMARK(BM_WindowRun)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    if (qEnvironmentVariableIsEmpty("LUMETRA_VISA_LIBRARY"))
        qputenv("LUMETRA_VISA_LIBRARY", LUMETRA_SIMVISA_LIBRARY);
    QApplication cApp(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
