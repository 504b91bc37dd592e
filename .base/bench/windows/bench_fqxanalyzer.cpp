// The I/Q analyzer window on the simulated frequency-selective sensor with
// 8192-sample captures: the GUI thread's time to show one capture (spectrum,
// time-domain view and constellation, each painted once) beside the FFT work
// of the same capture alone.
#include "BenchSimVisa.h"
#include "CDlgFQXAnalyzer.h"
#include "CMeasWorker.h"
#include "CPrecisionTimer.h"
#include "CWidgetConstellation.h"
#include "CWidgetIQTrace.h"
#include "QtWidgetSpectrumEx.h"

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QImage>
#include <QPainter>
#include <QThread>

#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>

namespace {

constexpr int s_iSamples = 8192;

void defineSensor()
{
    simVisaControl("define\n[USB0::0x1D7E::0x0196::100200::INSTR]\nmodel = fqx\n"
                   "idn = VALDMARK,FQX6,1425.0001K02/100200,1.2.0\nopt = FQX6-K1\n"
                   "cav.meastime = 0\niq.seed = 3\n");
}

// One paint of a widget into an image of its size.
void paintOnce(QWidget* pWidget)
{
    QImage cImage(pWidget->size(), QImage::Format_ARGB32_Premultiplied);
    QPainter cPainter(&cImage);
    pWidget->render(&cPainter);
}

// One 8192-sample capture of the simulated sensor, as the window receives it.
QVector<complex> capture()
{
    CDeviceVisa cDevice;
    cDevice.SetSensorType(QStringLiteral("FQX6"));
    cDevice.SetSensorSerial(QStringLiteral("100200"));
    FqxSigCheckConfig cConfig;
    cConfig.recordLength = s_iSamples;
    cConfig.iqData = true;
    CFqxSettings cSettings;
    bool bInUse = false;
    std::atomic<bool> bStop{false};
    std::atomic<bool> bReconfigure{false};
    CPrecisionTimer cTimer;
    FqxSigCheckData cData;
    if (cDevice.device_connect(bInUse) && cDevice.SetupFQXSignalCheck(cConfig, &cSettings))
        cDevice.MeasureFQXSignalCheck(cData, &bStop, &bReconfigure, cTimer, nullptr);
    cDevice.device_disconnect();
    return cData.iqSamples;
}

// One iteration: the window takes a waiting capture and shows it, then the
// three views paint once. Only that time counts; the capture itself does not.
void BM_ShowCapture(benchmark::State& cState)
{
    defineSensor();
    CDlgFQXAnalyzer cDlg;
    cDlg.resize(814, 631);
    cDlg.setFreqGHz(1e9);
    cDlg.setSensor(QStringLiteral("FQX6"), QStringLiteral("100200"), QString());
    cDlg.getSettingsWidget()->findChild<QComboBox*>(QStringLiteral("cb_samples"))->setCurrentIndex(3);
    cDlg.getSettingsWidget()->findChild<QComboBox*>(QStringLiteral("cb_sview"))->setCurrentIndex(1);
    QWidget* apViews[] = {cDlg.findChild<QtWidgetSpectrumEx*>(QStringLiteral("w_spectrum")),
                          cDlg.findChild<CWidgetIQTrace*>(QStringLiteral("w_iqtrace")),
                          cDlg.findChild<CWidgetConstellation*>(QStringLiteral("w_iq"))};
    cDlg.start();
    CMeasWorker* pMeas = cDlg.worker();
    for (auto _ : cState) {
        QElapsedTimer cWait;
        cWait.start();
        while (!pMeas->hasResult()) {
            if (cWait.hasExpired(10000)) {
                cState.SkipWithError("no capture from the simulated sensor");
                break;
            }
            QThread::usleep(100);
        }
        const auto tStart = std::chrono::steady_clock::now();
        while (pMeas->hasResult())
            QCoreApplication::processEvents();
        for (QWidget* pView : apViews)
            paintOnce(pView);
        cState.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - tStart).count());
    }
    cDlg.stop();
    cDlg.wait_for_stop_and_terminate(10000);
}
BENCHMARK(BM_ShowCapture)->UseManualTime()->Unit(benchmark::kMillisecond);

// The spectrum of the same capture alone: the windowed 1024-point FFTs over
// the 8192 samples that the spectrum view averages.
void BM_CaptureFft(benchmark::State& cState)
{
    defineSensor();
    const QVector<complex> cSamples = capture();
    if (cSamples.size() != s_iSamples) {
        cState.SkipWithError("no capture from the simulated sensor");
        return;
    }
    QtWidgetSpectrumEx cView;
    cView.setFFTLength(1024);
    for (auto _ : cState)
        cView.addData(cSamples);
}
BENCHMARK(BM_CaptureFft)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    return runOnSimVisa<QApplication>(argc, argv);
}
