// One feed value fanned out by the main window's wiring to five counting
// sinks, in values per second, beside direct calls of the same five slots.
#include "BaseDlg.h"
#include "MainDlg.h"

#include <QApplication>
#include <QElapsedTimer>

#include <benchmark/benchmark.h>

namespace {

// Plays the source or a sink, depending on bSink. Q_OBJECT gives it the signals that the main
// window connects and lets qobject_cast find it among the other windows.
class CBenchWindow : public BaseDlg
{
    Q_OBJECT

public:
    CBenchWindow(QWidget* pParent, const QString& sName, bool bSink) : BaseDlg(pParent), m_sName(sName), m_bSink(bSink)
    {
    }
    bool isRunning() override { return false; }
    bool isEnabled() override { return true; }
    QString getMyName() override { return m_sName; }
    bool isDataSink() override { return m_bSink; }
    bool isMeasurementWindow() override { return !m_bSink; }
    void send(double dValue) { emit datasink_send_data(QStringLiteral("Continuous:Pav:W"), dValue, 0.0); }

    long m_lValues = 0;

signals:
    void send_message(QString sTxt);
    void datasink_init();
    void datasink_configure(QString sName);
    void datasink_send_data(QString sName, double dData, double dMeasTime);

public slots:
    void wait_for_stop_and_terminate(int) override {}
    void slot_datasink_receive_data(QString, double dData, double) override
    {
        if (dData >= 0.0)
            ++m_lValues;
    }

private:
    QString m_sName;
    bool m_bSink;
};

// A main window with the sensor window, one source and five sinks; the other rows are left out.
MainDlg& mainWindow()
{
    // Built on the first call and kept for later ones; a QApplication has to exist by then.
    static MainDlg* s_pMain = [] {
        QList<MainDlg::CWindowRow>& lstRows = MainDlg::windowTable();
        const QStringList lstSinks = {"DataLogDlg", "AnalysisDlg", "GaugeDlg", "BarChartDlg", "MonitorDlg"};
        // Row 0 keeps its own factory. The table is changed through a reference, so this has to be
        // finished before the MainDlg below is constructed.
        for (int i = 1; i < lstRows.size(); ++i) {
            // The sink factories capture this name by value, because they run after the loop has
            // ended.
            const QString sClass = QLatin1String(lstRows.at(i).pszClass);
            if (sClass == QLatin1String("ContAvDlg"))
                lstRows[i].fFactory = [](MainDlg&, QWidget* pHost) -> BaseDlg* {
                    return new CBenchWindow(pHost, "Source", false);
                };
            else if (lstSinks.contains(sClass))
                lstRows[i].fFactory = [sClass](MainDlg&, QWidget* pHost) -> BaseDlg* {
                    return new CBenchWindow(pHost, sClass, true);
                };
            else
                lstRows[i].fFactory = nullptr;
        }
        auto* pMain = new MainDlg();
        QElapsedTimer cTimer;
        cTimer.start();
        // Serves events until the start-up flag clears, but gives up after 20 seconds so that the
        // benchmark cannot hang here.
        while (pMain->isRunFlagSet() && cTimer.elapsed() < 20000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        return pMain;
    }();
    return *s_pMain;
}

QList<CBenchWindow*> benchWindows(bool bSinks)
{
    QList<CBenchWindow*> lstWindows;
    for (BaseDlg* pWindow : mainWindow().windows()) {
        // Windows of other classes, such as the one from row 0, give null and are skipped.
        if (auto* pBench = qobject_cast<CBenchWindow*>(pWindow)) {
            if (pBench->isDataSink() == bSinks)
                lstWindows << pBench;
        }
    }
    return lstWindows;
}

void BM_FanOutThroughWiring(benchmark::State& cState)
{
    // first() needs a non-empty list, so the main window must have created the source.
    CBenchWindow* pSource = benchWindows(false).first();
    for (auto _ : cState)
        pSource->send(1.0);
    cState.SetItemsProcessed(cState.iterations());
    // Reports how many sinks exist, so that a result with fewer than five can be recognised.
    cState.counters["sinks"] = benchWindows(true).size();
}
BENCHMARK(BM_FanOutThroughWiring);

void BM_DirectCallsOfTheSinks(benchmark::State& cState)
{
    // The list and the name are prepared outside the timed loop, which leaves just the slot calls
    // to measure.
    const QList<CBenchWindow*> lstSinks = benchWindows(true);
    const QString sName = QStringLiteral("Continuous:Pav:W");
    for (auto _ : cState) {
        for (CBenchWindow* pSink : lstSinks)
            pSink->slot_datasink_receive_data(sName, 1.0, 0.0);
    }
    // One item is one value handed to all the sinks, as in the wiring benchmark, so the two rates
    // compare directly.
    cState.SetItemsProcessed(cState.iterations());
}
BENCHMARK(BM_DirectCallsOfTheSinks);

} // namespace

int main(int argc, char** argv)
{
    // Has to precede the QApplication, which picks its platform plugin on construction; the
    // benchmark then runs without a display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication cApp(argc, argv);
    benchmark::Initialize(&argc, argv);
    // Builds the window ahead of the runs, so that its start-up is not part of a measurement.
    mainWindow();
    benchmark::RunSpecifiedBenchmarks();
    // Widgets have to go while the QApplication still lives. The static pointer is not reset, so
    // mainWindow() must not be used after this.
    delete &mainWindow();
    return 0;
}

#include "bench_mainwiring.moc"
