// The simulated frequency-selective sensor without measurement time, in the
// ACLR window's fast mode: results per second through worker, queue, poll
// and feeds, with the CPU time per result of the GUI thread, of the program
// and of the simulated library, beside the bare device loop of
// MeasureFQXAclr.
#include "BenchSimVisa.h"
#include "CDlgFQXAclr.h"
#include "CFQXAclrMeas.h"

#include <QApplication>

#include <atomic>

namespace {

void defineSensor()
{
    simVisaControl("define\n[USB0::0x1D7E::0x0196::100200::INSTR]\nmodel = fqx\n"
                   "idn = VALDMARK,FQX6,1425.0001K02/100200,1.2.0\nopt = FQX6-K1\n"
                   "cav.meastime = 0\naclr.meastime = 0\n");
}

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
    if (!cDevice.device_connect(bInUse) || !cDevice.SetupFQXAclr(aclrConfig(), &cSettings)) {
        cState.SkipWithError("cannot set up the simulated sensor");
        return;
    }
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

// Counted by the channel feed.
void BM_WindowRun(benchmark::State& cState)
{
    defineSensor();
    CDlgFQXAclr cDlg;
    cDlg.setFreqGHz(1e9);
    cDlg.setSensor(QStringLiteral("FQX6"), QStringLiteral("100200"), QString());
    runWindow(cState, cDlg, CDlgFQXAclr::s_apszFeeds[0]);
    cDlg.meas()->clearBuffer();
}
BENCHMARK(BM_WindowRun)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

int main(int argc, char** argv)
{
    return runOnSimVisa<QApplication>(argc, argv);
}
