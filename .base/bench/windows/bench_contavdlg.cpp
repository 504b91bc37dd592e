// Sensors of the simulated VISA library without measurement time in fast
// mode: results per second through worker, queue and window, with the CPU
// time per result of the GUI thread, of the program and of the simulated
// library, for the continuous-average window beside the bare device loop and
// beside the over-the-air single-sensor window on a three-antenna sensor, in
// the same run.
#include "BenchSimVisa.h"
#include "CMeasContAv.h"
#include "ContAvDlg.h"
#include "OTASingleDlg.h"

#include <QApplication>

namespace {

void defineSensor()
{
    simVisaControl("define\n[USB0::0x1D7E::0x0138::100937::INSTR]\nmodel = sensor\n"
                   "idn = VALDMARK,ZRM18S,1424.0005K02/100937,16.01.00\ncav.meastime = 0\n"
                   "[USB0::0x1D7E::0x0195::300001::INSTR]\nmodel = sensor\n"
                   "idn = VALDMARK,ZRMM3,1426.0001K02/300001,16.01.00\ncav.meastime = 0\n"
                   "frequency.min = 23.5e9\nfrequency.max = 44e9\n");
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

void BM_WindowRun(benchmark::State& cState)
{
    defineSensor();
    ContAvDlg cDlg;
    cDlg.setFreqGHz(1e9);
    cDlg.setSensor(QStringLiteral("ZRM18S"), QStringLiteral("100937"), QString());
    runWindow(cState, cDlg, ContAvDlg::_FEED_CONTAVAVERCNT_);
}
BENCHMARK(BM_WindowRun)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_OTASingleWindowRun(benchmark::State& cState)
{
    defineSensor();
    OTASingleDlg cDlg;
    cDlg.setSensor(QStringLiteral("ZRMM3"), QStringLiteral("300001"), QString());
    cDlg.setFreqGHz(28e9);
    runWindow(cState, cDlg, OTASingleDlg::_FEED_CONTAVAVERCNT_);
}
BENCHMARK(BM_OTASingleWindowRun)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

int main(int argc, char** argv)
{
    return runOnSimVisa<QApplication>(argc, argv);
}
