/*
 * Drives a trace chart widget through a probe that exposes its state and counts its paints, and
 * checks what the setters change, announce and repaint. Tests that use a chart build their own, so
 * they begin from the defaults that the first test pins down. To see whether a step requests a
 * repaint, a test takes the paint count with the event queue flushed, performs the step, then
 * flushes and compares again. To see whether a step invalidates computed data, it clears
 * bRecompute beforehand. Signal spies and receiver counts cover the connections to the dialogs and
 * the timer.
 */
#include "TraceProbe.h"

#include <QCheckBox>
#include <QSignalSpy>
#include <QtTest>

#include <cmath>
#include <limits>
#include <vector>

namespace {

// SIGNAL turns the signature into text that the compiler does not check: a misspelt type still
// builds, so this has to follow the signal's declaration.
const char *const c_pszSettingsChanged = SIGNAL(settingsChanged(CMarkerTypes::CMarkerSettings));

// A flushed event queue, so that every repaint requested so far has been painted.
int paintsAfter(CTraceProbe &cChart)
{
    // Qt merges the update() calls made before the events run into one paint, so a step that
    // requests several repaints still adds 1. The first call in a test also absorbs the paints
    // left over from the set-up.
    QCoreApplication::processEvents();
    return cChart.iPaints;
}

// Sample i has the value i * dScale, so the mean of a run of samples is the middle of its first
// and last, and the maximum is the last.
std::vector<double> ramp(int n, double dScale = 1.0)
{
    std::vector<double> cValues(n);
    for (int i = 0; i < n; ++i)
        cValues[i] = i * dScale;
    return cValues;
}

// Within the precision of the chart's single-precision samples.
bool nearSample(double dValue, double dExpected)
{
    // Rounding a double to float costs at most about 6e-8 of its value, which 1e-6 leaves room
    // for. With an expected value of 0 only an exact 0 passes.
    return std::fabs(dValue - dExpected) <= 1e-6 * std::fabs(dExpected);
}

} // namespace

// Qt Test runs the private slots in the order declared here, and a slot ending in _data supplies
// the rows for the slot it is named after.
class TestWidgetTrace : public QObject
{
    Q_OBJECT

private slots:
    void newChartDefaults();
    void timePerDivision();
    void oneDialogFeedsTheChart();
    void hidingHidesTheDialogs();
    void scanHistory();
    void emptyScans();
    void gate_data();
    void gate();
    void gateAfterClearAll();
    void linearModeRoundTrip();
    void linearModeLineAtZeroWatt();
    void sameModeIsSilent();
    void levelOffset();
    void triggerWait();
    void reference();
    void mappings_data();
    void mappings();
    void mappingsOfValuesOffThePlot();
};

// Later tests calculate with these defaults: ten divisions of 0.0001 from -0.0005 make a time axis
// of 0.001 centred on 0, and the lines at -0.0002 and 0.0002 lie inside it.
void TestWidgetTrace::newChartDefaults()
{
    CTraceProbe cChart;
    QCOMPARE(cChart.dYMax, 20.0);
    QCOMPARE(cChart.dYMin, -60.0);
    QCOMPARE(cChart.dYLogMax, 20.0);
    QCOMPARE(cChart.dYLogMin, -60.0);
    // Both pairs of limits are stored all the time; dYMax and dYMin hold the pair in force, here
    // the logarithmic one.
    QCOMPARE(cChart.dYLinMax, 0.1);
    QCOMPARE(cChart.dYLinMin, 0.0);
    QVERIFY(!cChart.IsLinearMode());
    QCOMPARE(cChart.dTDiv, 0.0001);
    QCOMPARE(cChart.dTStart, -0.0005);
    QVERIFY(cChart.bTraceEnable[0] && !cChart.bTraceEnable[1] && !cChart.bTraceEnable[2]);
    QCOMPARE(cChart.sTraceName[0], QString("Av"));
    QCOMPARE(cChart.sTraceName[1], QString("Pk"));
    QCOMPARE(cChart.sTraceName[2], QString("Rnd"));
    QCOMPARE(cChart.dCsrH[0], 20.0);
    QCOMPARE(cChart.dCsrH[1], -60.0);
    QCOMPARE(cChart.dCsrV[0], -0.0002);
    QCOMPARE(cChart.dCsrV[1], 0.0002);
    QCOMPARE(cChart.dOffsetFactor, 1.0);
    QCOMPARE(cChart.dMinLogLevel, -100.0);
    QCOMPARE(cChart.eViewMode, CWidgetTrace::TRC_NORMAL);
    QVERIFY(cChart.bRecompute);
    QVERIFY(!cChart.bGateValid);
    QVERIFY(!cChart.bTrigWaiting);
    QVERIFY(!cChart.tTrigWaitTimer.isActive());
    QVERIFY(!cChart.bRefTraceEnable[0]);
    QCOMPARE(cChart.cScanBuffer.maxScans, 256);
    QCOMPARE(cChart.cScanBuffer.scans.size(), 0);
    QVERIFY(!cChart.tMarker.bRefEnabled && !cChart.tMarker.bDeltaEnabled[3]);
    QCOMPARE(cChart.tMarker.eDeltaMode[2], CDlgMarkers::MRK_FIXED_TIME);
    QVERIFY(!cChart.bThickTraces && !cChart.bReadingsHidden);
    QCOMPARE(cChart.focusPolicy(), Qt::StrongFocus);
    QVERIFY(cChart.hasMouseTracking());
    QVERIFY(!cChart.pDlgMarkers->isVisible());
    QVERIFY(!cChart.pDlgOTAMarkers->isVisible());
    QCOMPARE(cChart.pDlgMarkers->parent(), &cChart);
    // Only one of the two dialogs is connected at a time, and a new chart begins with pDlgMarkers.
    QCOMPARE(CReceivers::count(cChart.pDlgMarkers, c_pszSettingsChanged), 1);
    QCOMPARE(CReceivers::count(cChart.pDlgOTAMarkers, c_pszSettingsChanged), 0);
}

void TestWidgetTrace::timePerDivision()
{
    CTraceProbe cChart;
    QSignalSpy cSpy(&cChart, &CWidgetTrace::xrange_changed);
    // A new chart has the flag set, so it must be cleared before a setter can be seen to set it.
    cChart.bRecompute = false;
    // Zero, a negative value and the value already in force are ignored alike: no signal and no
    // new computation.
    for (double dIgnored : {0.0, -1.0, 0.0001}) {
        cChart.SetTDiv(dIgnored);
        QCOMPARE(cChart.dTDiv, 0.0001);
    }
    QCOMPARE(cSpy.count(), 0);
    QVERIFY(!cChart.bRecompute);
    cChart.SetTDiv(0.001);
    QCOMPARE(cSpy.count(), 1);
    // The signal carries the time per division, 0.001, and not the whole axis of ten divisions,
    // 0.01.
    QCOMPARE(cSpy.at(0).at(0).toDouble(), 0.001);
    QVERIFY(cChart.bRecompute);
}

void TestWidgetTrace::oneDialogFeedsTheChart()
{
    CTraceProbe cChart;
    cChart.SetOTAMode(true);
    // Repeating the call must not connect the dialog twice. With two connections, the count below
    // would be 2 and each change would arrive twice.
    cChart.SetOTAMode(true);
    QCOMPARE(CReceivers::count(cChart.pDlgMarkers, c_pszSettingsChanged), 0);
    QCOMPARE(CReceivers::count(cChart.pDlgOTAMarkers, c_pszSettingsChanged), 1);
    cChart.SetOTAMode(false);
    QVERIFY(!cChart.bOTAMode);
    QCOMPARE(CReceivers::count(cChart.pDlgMarkers, c_pszSettingsChanged), 1);
    QCOMPARE(CReceivers::count(cChart.pDlgOTAMarkers, c_pszSettingsChanged), 0);

    // A change in the connected dialog reaches the chart, one in the other does not.
    cChart.pDlgOTAMarkers->findChild<QCheckBox *>("cb_dmkren_2")->setChecked(true);
    QVERIFY(!cChart.tMarker.bDeltaEnabled[1]);
    // Taken after the mode switches, so that their repaints are not counted for the check box.
    const int iPaints = paintsAfter(cChart);
    cChart.pDlgMarkers->findChild<QCheckBox *>("cb_rmkren")->setChecked(true);
    QVERIFY(cChart.tMarker.bRefEnabled);
    QVERIFY(!cChart.tMarker.bDeltaEnabled[1]);
    QCOMPARE(paintsAfter(cChart), iPaints + 1);
}

void TestWidgetTrace::hidingHidesTheDialogs()
{
    CTraceProbe cChart;
    cChart.ShowMkrDlg();
    QVERIFY(cChart.pDlgMarkers->isVisible());
    // ShowMkrDlg opens the dialog of the mode in force, so the mode has to change between the
    // calls to get at both dialogs.
    cChart.SetOTAMode(true);
    cChart.ShowMkrDlg();
    QVERIFY(cChart.pDlgOTAMarkers->isVisible());
    cChart.hide();
    QVERIFY(!cChart.pDlgMarkers->isVisible());
    QVERIFY(!cChart.pDlgOTAMarkers->isVisible());
}

void TestWidgetTrace::scanHistory()
{
    CTraceProbe cChart;
    const int iPaints = paintsAfter(cChart);
    std::vector<double> cValues(500, 1e-3);
    // One scan more than the buffer's 256. The scan marked 0 drops out, which leaves 256 at index
    // 0 as the newest and 1 at index 255 as the oldest.
    for (int i = 0; i < 257; ++i) {
        cValues[0] = i; // marks the scan
        cChart.SetTraceData(500, cValues.data(), nullptr, nullptr);
    }
    QCOMPARE(cChart.cScanBuffer.scans.size(), 256);
    QCOMPARE(cChart.cScanBuffer.at(0).at(0).average, 256.0f);
    QCOMPARE(cChart.cScanBuffer.at(255).at(0).average, 1.0f);
    // The counter goes down by one per scan and is not bounded by the buffer: 257 scans give -257,
    // although 256 are kept.
    QCOMPARE(cChart.iScanCounter, -257);
    // The missing peak and random arrays repeat the average.
    QCOMPARE(cChart.cScanBuffer.at(0).at(7).peak, 1e-3f);
    QCOMPARE(cChart.cScanBuffer.at(0).at(7).random, 1e-3f);
    QCOMPARE(paintsAfter(cChart), iPaints); // the caller requests the repaint

    std::vector<double> cShort(400, 2e-3);
    // Scans in the buffer share one point count, so a scan of 400 points discards the 256 scans of
    // 500.
    cChart.SetTraceData(400, cShort.data(), nullptr, nullptr);
    QCOMPARE(cChart.cScanBuffer.scans.size(), 1);
    QCOMPARE(cChart.cScanBuffer.pointCount(), 400);
}

void TestWidgetTrace::emptyScans()
{
    CTraceProbe cChart;
    std::vector<double> cValues(10001, 1e-3);
    // No points, too many points, and no average array. The vector really holds 10001 values, so
    // the count in the second case is true and is rejected for its size alone.
    const struct
    {
        int n;
        const double *pAv;
    } acCases[] = {{0, cValues.data()}, {10001, cValues.data()}, {500, nullptr}};
    for (const auto &c : acCases) {
        // Puts real data in the buffer first. The empty scan then replaces it, as its point count
        // of 0 differs from 500, and ComputeNewData has nothing to work on.
        cChart.SetTraceData(500, cValues.data(), nullptr, nullptr);
        // Valid peak and random arrays do not make up for a missing average: the scan is empty all
        // the same.
        cChart.SetTraceData(c.n, c.pAv, cValues.data(), cValues.data());
        QCOMPARE(cChart.cScanBuffer.scans.size(), 1);
        QCOMPARE(cChart.cScanBuffer.pointCount(), 0);
        QVERIFY(!cChart.ComputeNewData());
    }
}

void TestWidgetTrace::gate_data()
{
    QTest::addColumn<double>("dLine0"); // in samples before dTStart-relative positions
    QTest::addColumn<bool>("bValid");
    QTest::addColumn<int>("iFirst");
    // 1000 points from -0.5 ms at 0.1 ms per division: S / n = 1 us.
    QTest::newRow("300 to 700") << -0.0002 << true << 300;
    // Half a sample before the start still counts as sample 0, while one and a half samples, in
    // the next row, put the line outside. In the rows that are not valid iFirst is not used.
    QTest::newRow("less than S/n before the start") << -0.0005 - 0.5e-6 << true << 0;
    QTest::newRow("one outside") << -0.0005 - 1.5e-6 << false << 0;
    // Converting NaN or infinity to int is undefined in C++, so such a line cannot be turned into
    // a sample index; the gate is not valid instead.
    QTest::newRow("NaN") << std::numeric_limits<double>::quiet_NaN() << false << 0;
    QTest::newRow("infinite") << std::numeric_limits<double>::infinity() << false << 0;
}

void TestWidgetTrace::gate()
{
    QFETCH(double, dLine0);
    QFETCH(bool, bValid);
    QFETCH(int, iFirst);
    CTraceProbe cChart;
    cChart.SetCsrEn(false, true);
    cChart.dCsrV[0] = 0.0002; // the lines in reverse order
    cChart.dCsrV[1] = dLine0;
    const std::vector<double> cAv = ramp(1000, 1e-6);
    const std::vector<double> cPk = ramp(1000, 2e-6);
    cChart.SetTraceData(1000, cAv.data(), cPk.data(), nullptr);
    QCOMPARE(cChart.bGateValid, bValid);
    // The ramps have no negative values, so -1 shows whether GetGateMeas wrote to its argument.
    // When it returns false, the average stays as the caller left it.
    double dAvg = -1.0;
    double dPeak = -1.0;
    QCOMPARE(cChart.GetGateMeas(dAvg, dPeak), bValid);
    if (!bValid) {
        QCOMPARE(dAvg, -1.0);
        return;
    }
    // Samples iFirst ... 700 of a ramp: the mean is their middle.
    QVERIFY(nearSample(dAvg, (iFirst + 700) / 2.0 * 1e-6));
    // The gate includes the sample at its upper line: (0.0002 + 0.0005) / 1e-6 = 700, so the peak
    // is 700 * 2e-6 = 1.4e-3.
    QVERIFY(nearSample(dPeak, 700 * 2e-6));
    // Each trace has its own gate peak; index 0 belongs to the average, whose ramp is half as
    // steep.
    QVERIFY(nearSample(cChart.dGatePeak[0], 700e-6));
    double a1, a2, a3;
    QVERIFY(cChart.GetOTAGateMeas(a1, a2, a3));
    QCOMPARE(a1, dAvg);
    QVERIFY(nearSample(a2, 2 * dAvg));
    QCOMPARE(a3, dAvg); // the random values repeat the average
}

void TestWidgetTrace::gateAfterClearAll()
{
    CTraceProbe cChart;
    cChart.SetCsrEn(false, true);
    const std::vector<double> cAv(1000, 1e-3);
    cChart.SetTraceData(1000, cAv.data(), nullptr, nullptr);
    QVERIFY(cChart.bGateValid);
    const int iPaints = paintsAfter(cChart);
    cChart.ClearAll();
    QCOMPARE(paintsAfter(cChart), iPaints + 1);
    // Left without values on purpose: both calls below return false, and the test does not read
    // them.
    double dAvg, dPeak;
    QVERIFY(!cChart.GetGateMeas(dAvg, dPeak));
    // A gate outside the data keeps the flag as it is.
    cChart.dCsrV[1] = 1.0;
    // The line at 1.0 lies far behind the last sample at about 0.0005. ClearAll left the flag
    // false, and this scan does not set it again.
    cChart.SetTraceData(1000, cAv.data(), nullptr, nullptr);
    QVERIFY(!cChart.GetGateMeas(dAvg, dPeak));
}

void TestWidgetTrace::linearModeRoundTrip()
{
    CTraceProbe cChart;
    cChart.dCsrH[0] = 0.0;
    cChart.dCsrH[1] = -30.0;
    QSignalSpy cSpy(&cChart, &CWidgetTrace::scaling_mode_changed);
    const int iPaints = paintsAfter(cChart);
    cChart.SetLinearMode(true);
    QVERIFY(cChart.IsLinearMode());
    // The lines keep their level when the unit changes: 0 dBm is 0.001 W and -30 dBm is 1e-6 W.
    QCOMPARE(cChart.dCsrH[0], 0.001);
    QVERIFY(std::fabs(cChart.dCsrH[1] - 1e-6) < 1e-18);
    QCOMPARE(cChart.dYMax, 0.1);
    QCOMPARE(cChart.dYMin, 0.0);
    QCOMPARE(cSpy.count(), 1);
    QCOMPARE(cSpy.at(0).at(0).toBool(), true);
    QCOMPARE(cSpy.at(0).at(1).toDouble(), 0.1);
    // The third argument is the span from dYMin to dYMax. Here it equals the upper limit because
    // dYMin is 0; the switch back, with 20 - (-60) = 80, tells the two apart.
    QCOMPARE(cSpy.at(0).at(2).toDouble(), 0.1);
    QCOMPARE(paintsAfter(cChart), iPaints + 1);

    cChart.SetYMax(0.5); // remembered for linear mode
    cChart.SetLinearMode(false);
    QCOMPARE(cChart.dYMax, 20.0);
    QCOMPARE(cChart.dYMin, -60.0);
    QCOMPARE(cChart.dYLinMax, 0.5);
    // QCOMPARE compares doubles relative to their size, which near 0 allows no rounding error at
    // all, hence the absolute tolerance.
    QVERIFY(std::fabs(cChart.dCsrH[0]) < 1e-12);
    QVERIFY(std::fabs(cChart.dCsrH[1] + 30.0) < 1e-12);
    QCOMPARE(cSpy.count(), 2);
    QCOMPARE(cSpy.at(1).at(2).toDouble(), 80.0);
}

void TestWidgetTrace::linearModeLineAtZeroWatt()
{
    CTraceProbe cChart;
    cChart.SetLinearMode(true);
    // Zero and negative watts have no logarithm. Such lines go to the lower logarithmic limit,
    // -60, instead of becoming infinite or NaN.
    cChart.dCsrH[0] = 0.0;
    cChart.dCsrH[1] = -1e-3;
    cChart.SetLinearMode(false);
    QCOMPARE(cChart.dCsrH[0], -60.0);
    QCOMPARE(cChart.dCsrH[1], -60.0);
}

void TestWidgetTrace::sameModeIsSilent()
{
    CTraceProbe cChart;
    QSignalSpy cSpy(&cChart, &CWidgetTrace::scaling_mode_changed);
    const int iPaints = paintsAfter(cChart);
    cChart.bRecompute = false;
    cChart.SetLinearMode(false);
    QCOMPARE(cSpy.count(), 0);
    QCOMPARE(paintsAfter(cChart), iPaints);
    QVERIFY(!cChart.bRecompute);
}

void TestWidgetTrace::levelOffset()
{
    CTraceProbe cChart;
    const int iPaints = paintsAfter(cChart);
    cChart.bRecompute = false;
    cChart.setOffsetdBm(0.0);
    QVERIFY(!cChart.bRecompute);
    cChart.setOffsetdBm(3.0);
    QVERIFY(cChart.bRecompute);
    QCOMPARE(cChart.dOffsetdB, 3.0);
    // A power ratio: 10^(3 / 10) = 1.99526.
    QVERIFY(std::fabs(cChart.dOffsetFactor - 1.9952623149688795) < 1e-12);
    // As with SetTraceData, the new offset only marks the data for computing and leaves the
    // repaint to the caller.
    QCOMPARE(paintsAfter(cChart), iPaints);
    cChart.bRecompute = false;
    cChart.setOffsetdBm(3.0 + 1e-15); // equal within the relative tolerance
    QVERIFY(!cChart.bRecompute);
}

void TestWidgetTrace::triggerWait()
{
    CTraceProbe cChart;
    const char *pszTimeout = SIGNAL(timeout());
    // 2.5 s ago, halfway between two whole seconds: the test has about half a second before the
    // displayed 2 would turn into 3.
    const QDateTime dtStart = QDateTime::currentDateTime().addMSecs(-2500);
    cChart.SetTrigWaiting(true, dtStart);
    // A second call while waiting must not connect the timer again; the receiver count below stays
    // at 1.
    cChart.SetTrigWaiting(true, dtStart);
    QVERIFY(cChart.bTrigWaiting);
    QVERIFY(cChart.tTrigWaitTimer.isActive());
    QCOMPARE(cChart.tTrigWaitTimer.interval(), 100);
    QCOMPARE(CReceivers::count(&cChart.tTrigWaitTimer, pszTimeout), 1);

    const int iPaints = paintsAfter(cChart);
    // Called directly, without waiting for the timer. Only whole seconds are kept, so 2.5 s gives
    // 2.0, and the second call within the same second requests no repaint.
    cChart.trigtimeupdate();
    QCOMPARE(cChart.dTrigWaitSecs, 2.0);
    QCOMPARE(paintsAfter(cChart), iPaints + 1);
    cChart.trigtimeupdate();
    QCOMPARE(paintsAfter(cChart), iPaints + 1);

    // A measuring time ends the wait: the timer stops and is disconnected, but the last waiting
    // time stays readable.
    cChart.SetInfoMeasTime(120, true);
    QVERIFY(!cChart.bTrigWaiting);
    QVERIFY(!cChart.tTrigWaitTimer.isActive());
    QCOMPARE(CReceivers::count(&cChart.tTrigWaitTimer, pszTimeout), 0);
    QCOMPARE(cChart.dTrigWaitSecs, 2.0);
}

void TestWidgetTrace::reference()
{
    CTraceProbe cChart;
    // Without a scan there is nothing to copy, and the reference stays empty.
    cChart.ToRef();
    QVERIFY(cChart.cRefScan.isEmpty());
    const std::vector<double> cAv(100, 1e-3);
    cChart.SetTraceData(100, cAv.data(), nullptr, nullptr);
    // A gap in the middle shows that the flags are copied trace by trace.
    const bool abEnable[3] = {true, false, true};
    cChart.SetTraceEnable(abEnable);
    cChart.ToRef();
    QCOMPARE(cChart.cRefScan.count(), 100);
    QVERIFY(cChart.bRefTraceEnable[0] && !cChart.bRefTraceEnable[1] && cChart.bRefTraceEnable[2]);
    // The reference keeps its own time axis, here ten divisions of 0.0001, apart from the chart's.
    QCOMPARE(cChart.dRefTStart, -0.0005);
    QCOMPARE(cChart.dRefTSpan, 0.001);
    // Only switches the reference traces off; the 100 samples remain.
    cChart.ClearRef();
    QVERIFY(!cChart.bRefTraceEnable[0] && !cChart.bRefTraceEnable[2]);
    QCOMPARE(cChart.cRefScan.count(), 100);
    // Cleared data leaves the reference.
    cChart.ClearAll();
    QCOMPARE(cChart.cRefScan.count(), 100);
}

void TestWidgetTrace::mappings_data()
{
    QTest::addColumn<bool>("bLinear");
    QTest::newRow("log") << false;
    QTest::newRow("linear") << true;
}

void TestWidgetTrace::mappings()
{
    QFETCH(bool, bLinear);
    CTraceProbe cChart;
    cChart.resize(640, 400);
    cChart.SetLinearMode(bLinear);
    // Left, top, right, bottom. In 640 x 400 pixels this leaves columns 60 to 610 and rows 20 to
    // 350 for the plot, 550 by 330.
    cChart.setMargins(60, 20, 30, 50);
    const double dSpan = 10 * cChart.dTDiv;

    QCOMPARE(cChart.scaleX(cChart.dTStart), 60);
    QCOMPARE(cChart.scaleX(cChart.dTStart + dSpan), 640 - 30);
    QCOMPARE(cChart.scaleX(cChart.dTStart + dSpan / 2), 60 + 275);
    QVERIFY(std::fabs(cChart.InvscaleX(60) - cChart.dTStart) < 1e-15);
    QVERIFY(std::fabs(cChart.InvscaleX(610) - (cChart.dTStart + dSpan)) < 1e-15);
    // Another target: its own width and left margin, the chart's right margin.
    QCOMPARE(cChart.scaleX(cChart.dTStart + dSpan, 1000, 100), 1000 - 30);

    QCOMPARE(cChart.scaleY(cChart.dYMax), 20);
    QCOMPARE(cChart.scaleY(cChart.dYMin), 400 - 50);
    QVERIFY(std::fabs(cChart.InvscaleY(20) - cChart.dYMax) < 1e-12);
    QVERIFY(std::fabs(cChart.InvscaleY(350) - cChart.dYMin) < 1e-12);
    QCOMPARE(cChart.scaleY(cChart.dYMax, 800, 100), 100);
    QCOMPARE(cChart.scaleY(cChart.dYMin, 800, 100), 800 - 50);
    // Half a pixel rounds up: 330 plot rows over the range.
    const double dRow = (cChart.dYMax - cChart.dYMin) / 330;
    const int iMiddle = cChart.scaleY(cChart.dYMin + 165.5 * dRow);
    // The value lies 165.5 rows above the bottom and 164.5 below the top. Linear mode counts from
    // the bottom, 166 rounded, and gives row 184; logarithmic mode counts from the top, 165
    // rounded, and gives row 185.
    QCOMPARE(iMiddle, bLinear ? 350 - 166 : 20 + 165);
}

void TestWidgetTrace::mappingsOfValuesOffThePlot()
{
    CTraceProbe cChart;
    cChart.resize(640, 400);
    cChart.setMargins(60, 20, 30, 50);
    const double dNaN = std::numeric_limits<double>::quiet_NaN();
    // NaN maps to a pixel far outside any picture, so nothing drawn there shows up on the plot.
    QVERIFY(cChart.scaleX(dNaN) < -1000000);
    QVERIFY(cChart.scaleY(dNaN) < -1000000);
    // The distance from the margin is limited to 2^24 pixels before the margin is added, which
    // keeps the result well within int. Rows grow downwards, so minus infinity ends up at the
    // positive limit.
    QCOMPARE(cChart.scaleX(1e300), 60 + 16777216);
    QCOMPARE(cChart.scaleX(-1e300), 60 - 16777216);
    QCOMPARE(cChart.scaleY(-std::numeric_limits<double>::infinity()), 20 + 16777216);
}

// Widgets need a QApplication, which this macro creates. The include that follows brings in the
// meta-object code for the class declared in this source file.
QTEST_MAIN(TestWidgetTrace)
#include "tst_widgettrace.moc"
