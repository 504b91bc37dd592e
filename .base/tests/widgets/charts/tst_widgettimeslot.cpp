/*
 * Checks the timeslot chart by its geometry and scaling at a known size, by the state that
 * simulated mouse gestures leave, and by the settings it stores. Records arrive in watts and are
 * kept in dBm as an average and a peak list. Marker slots are stored one-based with 0 for off,
 * while GetMarkerSlot() answers zero-based with -1 for off, and the tests use both forms. Most
 * pixel positions belong to a 530 x 300 chart; the margins behind them come from painting, so a
 * paint precedes the geometry and mouse checks.
 */
#include "TimeslotProbe.h"

#include <QMenuBar>
#include <QMouseEvent>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <cmath>
#include <limits>

namespace {

// Returns n equal values, or an empty list for 0. The tests also use it for expected lists in dBm,
// so the numbers are not always watts.
QList<double> watts(int n, double dWatt)
{
    return QList<double>(QVector<double>(n, dWatt).toList());
}

// Counts the paints that the chart's repaint requests cause.
class CPaintCounter : public CTimeslotRecorder
{
public:
    using CTimeslotRecorder::CTimeslotRecorder;
    int iPaints = 0;

protected:
    // Counts first and then lets the chart paint as usual, so the counter does not change what is
    // tested.
    void paintEvent(QPaintEvent *pEvent) override
    {
        ++iPaints;
        CTimeslotRecorder::paintEvent(pEvent);
    }
};

// Sends a move with a chosen button state, which QTest::mouseMove() has no parameter for. The
// event is handled before the call returns, so the state can be checked right after it.
void move(QWidget &cWidget, const QPoint &cPos, Qt::MouseButtons eButtons)
{
    // In a move event the button that caused it is always NoButton; the buttons held down go into
    // the next argument.
    QMouseEvent cEvent(QEvent::MouseMove, cPos, Qt::NoButton, eButtons, Qt::NoModifier);
    QCoreApplication::sendEvent(&cWidget, &cEvent);
}

// A 530 x 300 chart on screen with four slots, painted once for its margins:
// bars at 99, 203, 307, 411, 69 wide; 0 dBm (the trigger line) at y 84,
// -60 dBm at 280.
void showChart(CTimeslotRecorder &cChart, int iSlots = 4)
{
    cChart.resize(530, 300);
    cChart.feed(watts(iSlots, 1e-3));
    cChart.show();
    QVERIFY(QTest::qWaitForWindowExposed(&cChart));
    // Paints at once, where update() would only queue the paint and leave the margins open.
    cChart.repaint();
}

// A gesture of steps "p x y" (left press), "m x y" (move with the left button
// down), "h x y" (move without button) and "r x y" (left release).
void play(CTimeslotRecorder &cChart, const QString &sGesture)
{
    // Spaces after a semicolon do no harm, as each step is simplified before it is split.
    for (const QString &sStep : sGesture.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        const QStringList c = sStep.simplified().split(QLatin1Char(' '));
        const QPoint cPos(c.at(1).toInt(), c.at(2).toInt());
        if (c.at(0) == QLatin1String("p"))
            QTest::mousePress(&cChart, Qt::LeftButton, Qt::NoModifier, cPos);
        else if (c.at(0) == QLatin1String("r"))
            QTest::mouseRelease(&cChart, Qt::LeftButton, Qt::NoModifier, cPos);
        else
            move(cChart, cPos, c.at(0) == QLatin1String("m") ? Qt::LeftButton : Qt::NoButton);
    }
}

} // namespace

class TestWidgetTimeslot : public QObject
{
    Q_OBJECT

private slots:
    void newChart();
    void slotGeometry();
    void levelMapping_data();
    void levelMapping();
    void degenerateScale();
    void divisionMustBePositive_data();
    void divisionMustBePositive();
    void intakeLevels();
    void intakeSize_data();
    void intakeSize();
    void clearDoesNotRepaint();
    void markerSlot_data();
    void markerSlot();

    void mouse_data();
    void mouse();
    void triggerDragOutOfThePlot();
    void otherButtonsDoNothing();

    void markerActions();
    void menuBar();

    void settingsOnDisk();
};

// Pins the state before any record: eight slots at -55 dBm, no peaks, all four markers off and the
// first one active.
void TestWidgetTimeslot::newChart()
{
    CTimeslotRecorder cChart;
    QCOMPARE(cChart.cAvgLevels, QList<double>(QVector<double>(8, -55.0).toList()));
    QVERIFY(cChart.cPeakLevels.isEmpty());
    QVERIFY(!cChart.bPeakEn);
    QCOMPARE(cChart.iDataPresent, 1);
    for (int i = 0; i < 4; ++i) {
        // Marker 1 is active but sits on no slot; being active only selects which marker the mouse
        // will move.
        QCOMPARE(cChart.GetMarkerSlot(i), -1);
        QCOMPARE(cChart.pActMarker[i]->text(), QStringLiteral("Marker %1").arg(i + 1));
        QVERIFY(cChart.pActMarker[i]->isCheckable());
        QCOMPARE(cChart.pActMarker[i]->isChecked(), i == 0);
    }
    QCOMPARE(cChart.iActiveMarker, 0);
    QCOMPARE(cChart.pContextMenu->actions().size(), 4);
    QCOMPARE(cChart.dYDiv, 10.0);
    QCOMPARE(cChart.dYSubDiv, 2.0);
}

void TestWidgetTimeslot::slotGeometry()
{
    CTimeslotRecorder cChart;
    cChart.resize(530, 300);
    cChart.feed(watts(4, 1e-3));
    cChart.paint(530, 300);
    // The starts fit a pitch of 450 / (4 + 1/3) = 103.85 px, with a third of it as the gap before
    // each bar: 15 + 50 + trunc(34.6) = 99, then 65 + trunc(138.5) = 203.
    const int aiStarts[4] = {99, 203, 307, 411};
    for (int i = 0; i < 4; ++i) {
        QCOMPARE(cChart.SlotStart(i), aiStarts[i]);
        QCOMPARE(cChart.SlotEnd(i), aiStarts[i] + 69);
    }
    // Two thirds of the pitch, cut to whole pixels: 69.2 becomes 69.
    QCOMPARE(cChart.SlotWidth(), 69);

    // Explicit width and left margin instead of the chart's own.
    cChart.resize(200, 100);
    // The chart is now 200 px wide, so 307 can only come from the width and margin passed in.
    QCOMPARE(cChart.SlotStart(2, 530, 15), 307);
    QCOMPARE(cChart.SlotWidth(530, 15), 69);
    QCOMPARE(cChart.SlotStart(0, 530, 25), 108); // 25 + 50 + trunc(101.54 / 3)

    // Only 32 slots are laid out, however many there are.
    cChart.feed(watts(40, 1e-3));
    const int iWidth32 = cChart.SlotWidth(530, 15);
    cChart.feed(watts(32, 1e-3));
    QCOMPARE(iWidth32, cChart.SlotWidth(530, 15));
}

void TestWidgetTimeslot::levelMapping_data()
{
    QTest::addColumn<double>("dLevel");
    QTest::addColumn<int>("iY");
    QTest::newRow("Y max") << 20.0 << 18;
    // 80 dB cover the 262 px from y 18 to 280, or 3.275 px per dB: 18 + 20 * 3.275 = 83.5, rounded
    // to 84.
    QTest::newRow("0 dBm") << 0.0 << 84;
    QTest::newRow("-55 dBm") << -55.0 << 264;
    QTest::newRow("Y min") << -60.0 << 280;
    // Levels outside the scale are not clamped: 18 + 90 * 3.275 = 312.75 gives 313, below the
    // plot.
    QTest::newRow("below the scale") << -70.0 << 313;
}

void TestWidgetTimeslot::levelMapping()
{
    QFETCH(double, dLevel);
    QFETCH(int, iY);
    CTimeslotRecorder cChart;
    cChart.resize(530, 300);
    // The bottom margin is known only after a paint, and scaleY() without explicit margins depends
    // on it.
    cChart.paint(530, 300);
    QCOMPARE(cChart.bottomMargin(), 20);
    QCOMPARE(cChart.scaleY(dLevel), iY);
    QCOMPARE(cChart.scaleY(dLevel, 300, 18), iY);
    // Half a pixel is 80 dB / 262 px / 2.
    QVERIFY(std::fabs(cChart.InvscaleY(iY) - dLevel) <= 0.5 * 80.0 / 262.0);
}

// If the maximum is not above the minimum of -60, the scale has no height to divide by. Each level
// then maps to the top margin, and each y back to the maximum.
void TestWidgetTimeslot::degenerateScale()
{
    CTimeslotRecorder cChart;
    cChart.resize(530, 300);
    cChart.paint(530, 300);
    for (double dMax : {-60.0, -70.0}) {
        cChart.SetYMax(dMax);
        QCOMPARE(cChart.scaleY(0.0), 18);
        QCOMPARE(cChart.scaleY(-60.0, 300, 30), 30);
        QCOMPARE(cChart.InvscaleY(200), dMax);
    }
    // A NaN maximum compares false with everything, so it has to be caught as well.
    cChart.SetYMax(std::numeric_limits<double>::quiet_NaN());
    QCOMPARE(cChart.scaleY(0.0), 18);
}

void TestWidgetTimeslot::divisionMustBePositive_data()
{
    QTest::addColumn<double>("dDiv");
    QTest::addColumn<double>("dTaken");
    QTest::newRow("5 dB") << 5.0 << 5.0;
    // There is no lower limit besides zero; even a tiny division is taken as it is.
    QTest::newRow("tiny") << 1e-9 << 1e-9;
    QTest::newRow("zero") << 0.0 << 10.0;
    QTest::newRow("negative") << -10.0 << 10.0;
    // Infinity is positive but still replaced by 10, so a test for "greater than zero" alone is
    // not enough.
    QTest::newRow("infinite") << std::numeric_limits<double>::infinity() << 10.0;
    QTest::newRow("NaN") << std::numeric_limits<double>::quiet_NaN() << 10.0;
}

void TestWidgetTimeslot::divisionMustBePositive()
{
    QFETCH(double, dDiv);
    QFETCH(double, dTaken);
    CTimeslotRecorder cChart;
    cChart.SetYDiv(dDiv);
    QCOMPARE(cChart.dYDiv, dTaken);
    // The subdivision must follow the value taken, not the value passed in.
    QCOMPARE(cChart.dYSubDiv, dTaken / 5.0);
}

// Converts watts to dBm, where 1 mW is 0 dBm and 1 W is 30 dBm. The two lists may differ in
// length.
void TestWidgetTimeslot::intakeLevels()
{
    CTimeslotRecorder cChart;
    // Clears the flag that a new chart starts with, so that the 1 checked below comes from the
    // record.
    cChart.Clear();
    cChart.feed({0.0, 1e-3, -1e-3, 1.0}, {2e-3});
    QCOMPARE(cChart.iDataPresent, 1);
    QCOMPARE(cChart.cAvgLevels.size(), 4);
    // Zero has no logarithm and is given the floor of -290 dBm.
    QCOMPARE(cChart.cAvgLevels.at(0), -290.0);
    QCOMPARE(cChart.cAvgLevels.at(1), 0.0);
    // A negative power counts by its size: -1 mW gives 0 dBm like +1 mW.
    QCOMPARE(cChart.cAvgLevels.at(2), 0.0);
    QCOMPARE(cChart.cAvgLevels.at(3), 30.0);
    QCOMPARE(cChart.cPeakLevels.size(), 1);
    // 2 mW is 10 * log10(2) = 3.0103 dBm.
    QVERIFY(std::fabs(cChart.cPeakLevels.at(0) - 3.0103) < 1e-4);

    // A record replaces both lists, an empty peak list included.
    cChart.feed({1e-3});
    QCOMPARE(cChart.cAvgLevels, QList<double>{0.0});
    QVERIFY(cChart.cPeakLevels.isEmpty());
}

void TestWidgetTimeslot::intakeSize_data()
{
    QTest::addColumn<int>("iAvg");
    QTest::addColumn<int>("iPeak");
    QTest::addColumn<bool>("bTaken");
    // Each list may hold up to 1024 values by itself. If one of them is longer, the whole record
    // is refused, the other list included.
    QTest::newRow("1024 and 1024") << 1024 << 1024 << true;
    QTest::newRow("1025 averages") << 1025 << 0 << false;
    QTest::newRow("1025 peaks") << 4 << 1025 << false;
    // An empty record is valid and empties both lists.
    QTest::newRow("no slots") << 0 << 0 << true;
}

void TestWidgetTimeslot::intakeSize()
{
    QFETCH(int, iAvg);
    QFETCH(int, iPeak);
    QFETCH(bool, bTaken);
    CTimeslotRecorder cChart;
    // Leaves known levels behind, 0 dBm twice and a peak of 10 dBm, to show what a refused record
    // keeps.
    cChart.feed({1e-3, 1e-3}, {1e-2});
    cChart.Clear();
    cChart.feed(watts(iAvg, 1.0), watts(iPeak, 1.0));
    QCOMPARE(cChart.iDataPresent, bTaken ? 1 : 0);
    // Clear() resets only the flag, not the lists; after a refused record the old levels are
    // therefore still there.
    QCOMPARE(cChart.cAvgLevels, bTaken ? watts(iAvg, 30.0) : (QList<double>{0.0, 0.0}));
    QCOMPARE(cChart.cPeakLevels, bTaken ? watts(iPeak, 30.0) : QList<double>{10.0});
}

void TestWidgetTimeslot::clearDoesNotRepaint()
{
    CPaintCounter cChart;
    cChart.resize(300, 200);
    QVERIFY(QTest::qWaitForWindowExposed(&cChart));
    QCoreApplication::processEvents();
    const int iPaints = cChart.iPaints;
    cChart.Clear();
    cChart.SetYMax(10.0);
    cChart.SetTrigLev(-5.0);
    cChart.feed(watts(3, 1e-3));
    // Repaint requests are queued, so they must be delivered before the counts can be compared.
    QCoreApplication::processEvents();
    QCOMPARE(cChart.iPaints, iPaints);
    cChart.SetCenterText(QStringLiteral("Waiting"));
    QTRY_VERIFY(cChart.iPaints > iPaints);
}

void TestWidgetTimeslot::markerSlot_data()
{
    QTest::addColumn<int>("iMarker");
    QTest::addColumn<int>("iSlot");
    QTest::newRow("marker 2 on slot 3") << 1 << 2;
    QTest::newRow("marker 1 off") << 0 << -1;
    // The slot is reported even beyond the eight slots of a new chart; GetMarkerSlot() checks the
    // marker index, not the slot.
    QTest::newRow("marker 4 on slot 40, unchecked") << 3 << 39;
    // Indexes outside 0 to 3 must not reach the array; they answer like a marker that is off.
    QTest::newRow("index 4") << 4 << -1;
    QTest::newRow("index -1") << -1 << -1;
}

// iMarkerSlot counts from one, so the stored 3 is answered as 2 and the stored 40 as 39.
void TestWidgetTimeslot::markerSlot()
{
    QFETCH(int, iMarker);
    QFETCH(int, iSlot);
    CTimeslotRecorder cChart;
    cChart.iMarkerSlot[1] = 3;
    cChart.iMarkerSlot[3] = 40;
    QCOMPARE(cChart.GetMarkerSlot(iMarker), iSlot);
}

// Each row starts with the trigger line at y 84 and the plot from x 15 to 515 and y 18 to 280. A
// press less than 10 px from the line takes the trigger, and elsewhere in the plot it takes the
// active marker.
void TestWidgetTimeslot::mouse_data()
{
    QTest::addColumn<bool>("bTrigSym");
    QTest::addColumn<int>("iSlots");
    QTest::addColumn<int>("iActive"); // marker action triggered first
    QTest::addColumn<QString>("sGesture");
    QTest::addColumn<bool>("bTrigDrag");
    QTest::addColumn<bool>("bMarkerDrag");
    QTest::addColumn<int>("iSlot"); // of the active marker, one-based
    QTest::addColumn<int>("iCursor");

    const int iSplit = Qt::SplitVCursor;
    const int iArrow = Qt::ArrowCursor;
    QTest::newRow("press 9 px above the trigger line") << true << 4 << 0 << "p 150 75" << true << false << 0 << iSplit;
    QTest::newRow("press 9 px below the trigger line") << true << 4 << 0 << "p 150 93" << true << false << 0 << iSplit;
    // The press alone starts the marker drag but does not place the marker; that takes a move, so
    // the slot is still 0.
    QTest::newRow("press 10 px above the trigger line")
        << true << 4 << 0 << "p 150 74" << false << true << 0 << iArrow;
    QTest::newRow("press above the plot") << true << 4 << 0 << "p 150 17" << false << false << 0 << iArrow;
    QTest::newRow("press below the plot") << true << 4 << 0 << "p 150 281" << false << false << 0 << iArrow;
    // The press is exactly on the trigger line, but x 14 is outside the plot, and that comes
    // first.
    QTest::newRow("press left of the plot") << true << 4 << 0 << "p 14 84" << false << false << 0 << iArrow;
    QTest::newRow("press right of the plot") << true << 4 << 0 << "p 516 84" << false << false << 0 << iArrow;
    // Hovering has a narrower reach than pressing, below 5 px instead of below 10. It does not
    // look at x either: 5 is left of the plot.
    QTest::newRow("hover 4 px from the line") << true << 4 << 0 << "h 5 80" << false << false << 0 << iSplit;
    QTest::newRow("hover 5 px from the line") << true << 4 << 0 << "h 300 89" << false << false << 0 << iArrow;
    QTest::newRow("hover back off the line") << true << 4 << 0 << "h 300 84; h 300 70" << false << false << 0 << iArrow;
    // A hidden trigger line must not catch the press, so the same point now moves the marker to
    // slot 1.
    QTest::newRow("trigger hidden: the press drags a marker")
        << false << 4 << 0 << "p 150 84; m 150 84" << false << true << 1 << iArrow;
    QTest::newRow("trigger hidden: no hover cursor") << false << 4 << 0 << "h 150 84" << false << false << 0 << iArrow;
    QTest::newRow("drag onto slot 2") << true << 4 << 0 << "p 150 200; m 210 200" << false << true << 2 << iArrow;
    // Both edges belong to a bar: bar 2 runs from 203 to 203 + 69 = 272.
    QTest::newRow("right edge of bar 2") << true << 4 << 0 << "p 150 200; m 272 200" << false << true << 2 << iArrow;
    QTest::newRow("left edge of bar 3") << true << 4 << 0 << "p 150 200; m 307 200" << false << true << 3 << iArrow;
    // x 185 lies between bar 1, which ends at 168, and bar 2, which starts at 203, so the marker
    // stays where it was.
    QTest::newRow("a gap keeps the slot") << true << 4 << 0 << "p 150 200; m 210 200; m 185 200" << false << true << 2
                                          << iArrow;
    // The drag itself goes on, so moving back into the plot can place the marker again.
    QTest::newRow("leaving left switches the marker off")
        << true << 4 << 0 << "p 150 200; m 210 200; m 14 200" << false << true << 0 << iArrow;
    QTest::newRow("leaving right switches the marker off")
        << true << 4 << 0 << "p 150 200; m 210 200; m 516 200" << false << true << 0 << iArrow;
    QTest::newRow("release ends the drag") << true << 4 << 0 << "p 150 200; m 420 200; r 420 200" << false << false
                                           << 4 << iArrow;
    QTest::newRow("the third marker action moves marker 3")
        << true << 4 << 2 << "p 150 200; m 320 200; r 320 200" << false << false << 3 << iArrow;
    // With 32 bars laid out the last one runs from 501 to 510. x 505 hits it, and 514 is behind it
    // but still in the plot, so the slot is kept.
    QTest::newRow("with 40 slots the last one reached is 32")
        << true << 40 << 0 << "p 150 200; m 505 200; m 514 200" << false << true << 32 << iArrow;
    // Without bars there is nothing to hit, and the marker stays off.
    QTest::newRow("no slots") << true << 0 << 0 << "p 150 200; m 150 200" << false << true << 0 << iArrow;
}

void TestWidgetTimeslot::mouse()
{
    QFETCH(bool, bTrigSym);
    QFETCH(int, iSlots);
    QFETCH(int, iActive);
    QFETCH(QString, sGesture);
    QFETCH(bool, bTrigDrag);
    QFETCH(bool, bMarkerDrag);
    QFETCH(int, iSlot);
    QFETCH(int, iCursor);
    CTimeslotRecorder cChart;
    cChart.SetTrigSymEn(bTrigSym);
    showChart(cChart, iSlots);
    // Selects the marker before the gesture, as the mouse moves only the active one.
    cChart.pActMarker[iActive]->trigger();
    QCOMPARE(cChart.iActiveMarker, iActive);
    QSignalSpy cSpy(&cChart, &CWidgetTimeslot::trigger_level_changed);
    play(cChart, sGesture);
    QCOMPARE(cChart.bDragTrig, bTrigDrag);
    QCOMPARE(cChart.bDragMarker, bMarkerDrag);
    QCOMPARE(cChart.iMarkerSlot[iActive], iSlot);
    for (int k = 0; k < 4; ++k) {
        // The other markers must stay untouched by the drag.
        if (k != iActive)
            QCOMPARE(cChart.iMarkerSlot[k], 0);
    }
    QCOMPARE(int(cChart.cursor().shape()), iCursor);
    // No row moves a trigger drag, so the level stays at 0 dBm and no signal is sent.
    QCOMPARE(cChart.dTrigLev, 0.0);
    QCOMPARE(cSpy.count(), 0);
}

// The level follows the mouse during the drag, but trigger_level_changed() is sent once, on
// release. Leaving the plot does not end the drag or limit the level.
void TestWidgetTimeslot::triggerDragOutOfThePlot()
{
    CTimeslotRecorder cChart;
    showChart(cChart);
    QSignalSpy cSpy(&cChart, &CWidgetTimeslot::trigger_level_changed);
    play(cChart, "p 300 84; m 300 50; m 300 2");
    QVERIFY(cChart.bDragTrig);
    QCOMPARE(cChart.iMarkerDragX, 0);
    QCOMPARE(cSpy.count(), 0);
    // y 2 is 16 px above the plot: 20 + 16 * 80 / 262 gives about 24.9 dBm.
    const double dLevel = cChart.InvscaleY(2);
    QVERIFY(dLevel > 20.0);
    QCOMPARE(cChart.dTrigLev, dLevel);

    play(cChart, "r 300 2");
    QCOMPARE(cSpy.count(), 1);
    QCOMPARE(cSpy.at(0).at(0).toDouble(), dLevel);
    QVERIFY(!cChart.bDragTrig);

    // Below the plot, too; moves after the release change nothing.
    cChart.SetTrigLev(0.0);
    // The level was set back to 0 dBm so that the press at y 84 meets the line again.
    play(cChart, "p 300 84; m 300 299; r 300 299; h 300 150");
    QCOMPARE(cSpy.count(), 2);
    // y 299 is 19 px below the plot, which gives about -65.8 dBm.
    QVERIFY(cSpy.at(1).at(0).toDouble() < -60.0);
    QCOMPARE(cChart.dTrigLev, cSpy.at(1).at(0).toDouble());
}

void TestWidgetTimeslot::otherButtonsDoNothing()
{
    CTimeslotRecorder cChart;
    showChart(cChart);
    // The two points would start a trigger drag and a marker drag with the left button.
    QTest::mousePress(&cChart, Qt::RightButton, Qt::NoModifier, QPoint(300, 84));
    QTest::mousePress(&cChart, Qt::MiddleButton, Qt::NoModifier, QPoint(150, 200));
    QVERIFY(!cChart.bDragTrig);
    QVERIFY(!cChart.bDragMarker);
    // A release of any button ends a drag.
    play(cChart, "p 150 200; m 150 200");
    QCOMPARE(cChart.iMarkerDragX, 150);
    QTest::mouseRelease(&cChart, Qt::RightButton, Qt::NoModifier, QPoint(150, 200));
    QVERIFY(!cChart.bDragMarker);
    // The drag position goes back to 0, while the marker keeps the slot it reached.
    QCOMPARE(cChart.iMarkerDragX, 0);
    QCOMPARE(cChart.iMarkerSlot[0], 1);
}

void TestWidgetTimeslot::markerActions()
{
    CTimeslotRecorder cChart;
    // Starts with marker 4, because marker 1 is active from the beginning and would show no
    // change.
    for (int i : {3, 1, 2, 0}) {
        cChart.pActMarker[i]->trigger();
        QCOMPARE(cChart.iActiveMarker, i);
        for (int k = 0; k < 4; ++k)
            QCOMPARE(cChart.pActMarker[k]->isChecked(), k == i);
    }
    // Triggering the checked action keeps it checked.
    cChart.pActMarker[0]->trigger();
    // A plain checkable action would switch off on the second trigger; one marker has to stay
    // selected.
    QVERIFY(cChart.pActMarker[0]->isChecked());
    QCOMPARE(cChart.iActiveMarker, 0);
    for (int i = 0; i < 4; ++i)
        QCOMPARE(cChart.pContextMenu->actions().at(i), cChart.pActMarker[i]);
}

// Each call adds another "Marker" menu to the bar, and all of them show the same four actions, so
// the checked marker agrees everywhere.
void TestWidgetTimeslot::menuBar()
{
    CTimeslotRecorder cChart;
    // A null menu bar is accepted and creates no menu.
    cChart.configureMenuBar(nullptr);
    QCOMPARE(cChart.findChildren<QMenu *>().size(), 1); // the context menu

    QMenuBar cBar;
    cChart.configureMenuBar(&cBar);
    cChart.configureMenuBar(&cBar);
    QCOMPARE(cBar.actions().size(), 2);
    for (QAction *pEntry : cBar.actions()) {
        QCOMPARE(pEntry->text(), QStringLiteral("Marker"));
        QMenu *pMenu = pEntry->menu();
        QVERIFY(pMenu);
        // The menus belong to the chart, not to the bar, so they are deleted with the chart.
        QCOMPARE(pMenu->parent(), &cChart);
        QCOMPARE(pMenu->actions().size(), 4);
        for (int i = 0; i < 4; ++i)
            QCOMPARE(pMenu->actions().at(i), cChart.pActMarker[i]);
    }
    // Goes through the second menu to show that its entries act on the chart like those of the
    // first.
    cBar.actions().at(1)->menu()->actions().at(3)->trigger();
    QCOMPARE(cChart.iActiveMarker, 3);
    QVERIFY(cChart.pActMarker[3]->isChecked());
}

void TestWidgetTimeslot::settingsOnDisk()
{
    QTemporaryDir cDir;
    QVERIFY(cDir.isValid());
    const QString sFile = cDir.filePath(QStringLiteral("timeslot.ini"));
    {
        // The slots cover a usual value, off, one beyond the eight slots and a negative one; all
        // are written as they stand, one-based.
        CTimeslotRecorder cChart;
        cChart.iMarkerSlot[0] = 1;
        cChart.iMarkerSlot[1] = 0;
        cChart.iMarkerSlot[2] = 17;
        cChart.iMarkerSlot[3] = -3;
        cChart.pActMarker[2]->trigger();
        QSettings cSettings(sFile, QSettings::IniFormat);
        cChart.writeSettings(&cSettings);
        // The group must be closed again, or later keys of the caller would end up inside it.
        QCOMPARE(cSettings.group(), QString());
    }
    {
        QSettings cDisk(sFile, QSettings::IniFormat);
        QCOMPARE(cDisk.childGroups(), QStringList{QStringLiteral("TimeslotView")});
        cDisk.beginGroup(QStringLiteral("TimeslotView"));
        // The list is complete: the active marker, set to the third above, is not stored.
        QCOMPARE(cDisk.childKeys(), (QStringList{"tslv.val.m1", "tslv.val.m2", "tslv.val.m3", "tslv.val.m4"}));
        QCOMPARE(cDisk.value("tslv.val.m1").toInt(), 1);
        QCOMPARE(cDisk.value("tslv.val.m2").toInt(), 0);
        QCOMPARE(cDisk.value("tslv.val.m3").toInt(), 17);
        QCOMPARE(cDisk.value("tslv.val.m4").toInt(), -3);
    }
    {
        // Read back as stored, the active marker not among them.
        CTimeslotRecorder cChart;
        QSettings cSettings(sFile, QSettings::IniFormat);
        cChart.readSettings(&cSettings);
        QCOMPARE(cSettings.group(), QString());
        QCOMPARE(cChart.GetMarkerSlot(0), 0);
        QCOMPARE(cChart.GetMarkerSlot(1), -1);
        QCOMPARE(cChart.GetMarkerSlot(2), 16);
        // The stored -3 is not checked on reading and only loses the one for the zero-based
        // answer.
        QCOMPARE(cChart.GetMarkerSlot(3), -4);
        QCOMPARE(cChart.iActiveMarker, 0);
    }
    {
        // Missing or unreadable keys switch the marker off.
        QSettings cSettings(sFile, QSettings::IniFormat);
        cSettings.setValue(QStringLiteral("TimeslotView/tslv.val.m2"), 7);
        // Text that is no number converts to 0, which means off.
        cSettings.setValue(QStringLiteral("TimeslotView/tslv.val.m3"), QStringLiteral("seven"));
        cSettings.remove(QStringLiteral("TimeslotView/tslv.val.m1"));
        cSettings.sync();
        CTimeslotRecorder cChart;
        // Gives marker 1 a slot beforehand, to show that a missing key resets it instead of
        // leaving the old value.
        cChart.iMarkerSlot[0] = 2;
        cChart.feed(watts(4, 1e-3));
        cChart.readSettings(&cSettings);
        QCOMPARE(cChart.GetMarkerSlot(0), -1);
        QCOMPARE(cChart.GetMarkerSlot(1), 6);
        QCOMPARE(cChart.GetMarkerSlot(2), -1);
        // Slot 7 of four and slot -3 are not drawn.
        cChart.paint(800, 400);
        QVERIFY(cChart.cArrows.isEmpty());
        QVERIFY(cChart.cBoxes.isEmpty());
        // Markers that are not drawn must not take extra room below the plot either.
        QCOMPARE(cChart.bottomMargin(), 20);
    }
}

// Creates the QApplication that the widgets and simulated mouse events need.
QTEST_MAIN(TestWidgetTimeslot)
#include "tst_widgettimeslot.moc"
