/*
 * Sends mouse, wheel and key events to a chart widget and checks what they do to its cursor lines,
 * markers, trigger, Y zoom and time axis. CShownTrace fixes the plot's pixel geometry and wraps
 * the event sending, and each test builds its own, so no state passes between tests. Gestures run
 * as press, move and release, and the tests then read the chart's fields and signals. The order of
 * steps matters, since the chart's current iMouseState decides what the next event means. One test
 * bypasses events and calls the chart's handler directly to see its return value.
 */
#include "TraceProbe.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QWheelEvent>
#include <QtTest>

// QTest::addColumn and QFETCH need the enum to be known to Qt's meta-type system;
// outsideAndDisabled_data uses it as a column type.
Q_DECLARE_METATYPE(CWidgetTrace::MouseClickState)

// A chart shown and painted once, then given fixed margins: the plot spans
// 1000 x 400 pixels, 10 ms and 100 dB (20 to -80 dBm).
class CShownTrace : public CTraceAccess
{
public:
    // With these values 1 ms is 100 pixels from x = 50, and 1 dB is 4 pixels down from y = 30. So
    // 4 ms lies at x = 50 + 400 = 450, and -20 dBm, 40 dB below the top, at y = 30 + 160 = 190.
    // The pixel numbers in the tests rest on this, so a change here breaks them.
    CShownTrace()
    {
        resize(1070, 470);
        show();
        grab();
        // The order is left, top, right, bottom: 1070 - 50 - 20 leaves 1000 pixels of width and
        // 470 - 30 - 40 leaves 400 of height.
        setMargins(50, 30, 20, 40);
        SetTDiv(0.001);
        SetTStart(0.0);
        SetYMax(20.0);
        SetYMin(-80.0);
        dTrigT = -1.0; // no trigger time handle on the axis
        // Far below the -80 dBm bottom of the axis, so that a press in the plot does not meet the
        // trigger level by accident.
        dTrigLevdBm = -1000.0;
    }

    // Follows Qt's convention for the two button arguments: a move has no causing button but
    // reports the left one as held, and a release names the left button while none is held any
    // more. Moves therefore report a held button even in tests that hover without a press.
    // sendEvent delivers synchronously, so a check can follow at once.
    void mouse(QEvent::Type eType, int x, int y)
    {
        QMouseEvent cEvent(eType, QPointF(x, y), eType == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton,
                           eType == QEvent::MouseButtonPress || eType == QEvent::MouseMove ? Qt::LeftButton
                                                                                            : Qt::NoButton,
                           Qt::NoModifier);
        QCoreApplication::sendEvent(this, &cEvent);
    }
    void press(int x, int y) { mouse(QEvent::MouseButtonPress, x, y); }
    void release(int x, int y) { mouse(QEvent::MouseButtonRelease, x, y); }
    void move(int x, int y) { mouse(QEvent::MouseMove, x, y); }
    // Returns whether the chart accepted the wheel step; timeSpanZoomAndHistory uses a refusal to
    // see that the history is used up. A delta of 120 is one notch.
    bool wheel(int x, int y, int iDelta)
    {
        QWheelEvent cEvent(QPointF(x, y), mapToGlobal(QPoint(x, y)), QPoint(), QPoint(0, iDelta), Qt::NoButton,
                           Qt::NoModifier, Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(this, &cEvent);
        return cEvent.isAccepted();
    }
    void key(int iKey)
    {
        QKeyEvent cEvent(QEvent::KeyPress, iKey, Qt::NoModifier);
        QCoreApplication::sendEvent(this, &cEvent);
    }
};

// The tests meet these values of iMouseState: 0 idle, 1 pressed on a free spot, 2 Y zoom after a
// click without a move, 3 dragging a time span, 4 span set and waiting for a click or wheel step,
// 5 dragging a line or marker.
class TestTraceMouse : public QObject
{
    Q_OBJECT

private slots:
    void grabAndDragLines_data()
    {
        QTest::addColumn<bool>("bLevel");
        QTest::addColumn<bool>("bTime");
        QTest::addColumn<QPoint>("cPress"); // offsets from time line 1 and level line 1
        QTest::addColumn<bool>("bRightZone");
        QTest::addColumn<bool>("bBottomZone");
        QTest::addColumn<int>("iLine");

        // Level lines 1 and 2 six pixels apart: a press half way takes line 1.
        QTest::newRow("level tie") << true << false << QPoint(300, 3) << false << false << 1;
        QTest::newRow("level line 2") << true << false << QPoint(300, 5) << false << false << 2;
        QTest::newRow("level 2 in right zone") << true << false << QPoint(0, 6) << true << false << 8;
        QTest::newRow("level 1 in right zone") << true << false << QPoint(0, 0) << true << false << 7;
        QTest::newRow("time line 1") << false << true << QPoint(1, 100) << false << false << 3;
        QTest::newRow("time 1 in bottom zone") << false << true << QPoint(0, 0) << false << true << 5;
        // At the same distance from a level line and a time line neither is taken, and the press
        // falls through to the marker.
        QTest::newRow("crossing 2 and 2") << true << true << QPoint(2, 2) << false << false << 0;
        // 3 pixels from the time line and 1 pixel from the level line; the next row turns this
        // round.
        QTest::newRow("level nearer than time") << true << true << QPoint(3, 1) << false << false << 1;
        QTest::newRow("time nearer than level") << true << true << QPoint(1, -3) << false << false << 3;
    }
    void grabAndDragLines()
    {
        QFETCH(bool, bLevel);
        QFETCH(bool, bTime);
        QFETCH(QPoint, cPress);
        QFETCH(bool, bRightZone);
        QFETCH(bool, bBottomZone);
        QFETCH(int, iLine);
        CShownTrace cChart;
        cChart.SetCsrEn(bLevel, bTime);
        cChart.dCsrH[0] = -20.0; // y 190
        cChart.dCsrH[1] = -21.5; // y 196
        cChart.dCsrV[0] = 0.004; // x 450
        cChart.dCsrV[1] = 0.006; // x 650
        QCOMPARE(cChart.scaleY(-20.0), 190);
        QCOMPARE(cChart.scaleY(-21.5), 196);
        int x = cChart.scaleX(cChart.dCsrV[0]) + cPress.x();
        int y = cChart.scaleY(cChart.dCsrH[0]) + cPress.y();
        // The zones lie along the inner plot edges. x = 1045 is 5 pixels inside the right edge at
        // 1050, and y = 425 is 5 pixels above the bottom edge at 430.
        if (bRightZone)
            x = 1070 - 20 - 5;
        if (bBottomZone)
            y = 470 - 40 - 5;
        // A marker at the crossing is what a press there takes.
        cChart.SetMarkerDisplayState(true);
        cChart.tMarker.bRefEnabled = true;
        // The marker sits under the press in every row, so the rows with a line also show that a
        // line goes before a marker.
        cChart.tMarker.dRefPosTime = cChart.InvscaleX(x);
        cChart.press(x, y);
        QCOMPARE(cChart.iDragLine, iLine);
        QCOMPARE(cChart.iDragMarker, iLine == 0 ? 0 : -1);
        QCOMPARE(cChart.iMouseState, 5);

        // Copies from before the move, needed to tell whether the other line stood still or kept
        // its distance.
        const double adLevels[2] = {cChart.dCsrH[0], cChart.dCsrH[1]};
        const double adTimes[2] = {cChart.dCsrV[0], cChart.dCsrV[1]};
        // The move changes both coordinates, yet a level line may follow y only and a time line x
        // only. In the first row y goes from 193 to 173, which is 20 - 143 / 4 = -15.75 dBm.
        cChart.move(x - 10, y - 20);
        switch (iLine) {
        case 1: QCOMPARE(cChart.dCsrH[0], cChart.InvscaleY(y - 20)); QCOMPARE(cChart.dCsrH[1], adLevels[1]); break;
        case 2: QCOMPARE(cChart.dCsrH[1], cChart.InvscaleY(y - 20)); QCOMPARE(cChart.dCsrH[0], adLevels[0]); break;
        case 3: QCOMPARE(cChart.dCsrV[0], cChart.InvscaleX(x - 10)); QCOMPARE(cChart.dCsrV[1], adTimes[1]); break;
        case 5:
        case 7:
        case 8: {
            // The taken line must land on the pointer and its partner must keep the old gap, here
            // -1.5 dB for the levels or 2 ms for the times. The gap is compared with a small
            // tolerance because it comes from rounded sums.
            double *pd = iLine == 5 ? cChart.dCsrV : cChart.dCsrH;
            const double *pdBefore = iLine == 5 ? adTimes : adLevels;
            const double dAt = iLine == 5 ? cChart.InvscaleX(x - 10) : cChart.InvscaleY(y - 20);
            QCOMPARE(pd[iLine == 8 ? 1 : 0], dAt);
            QVERIFY(qAbs((pd[1] - pd[0]) - (pdBefore[1] - pdBefore[0])) < 1e-9);
            break;
        }
        default: QCOMPARE(cChart.tMarker.dRefTime, cChart.InvscaleX(x - 10)); break;
        }
        cChart.release(x, y);
        QCOMPARE(cChart.iMouseState, 0);
        QCOMPARE(cChart.iDragLine, 0);
        QCOMPARE(cChart.iDragMarker, -1);
    }

    void deltaLevelMarkerDragKeepsMode()
    {
        CShownTrace cChart;
        cChart.SetMarkerDisplayState(true);
        cChart.tMarker.bDeltaEnabled[1] = true;
        cChart.tMarker.eDeltaMode[1] = CMarkerTypes::MRK_DELTA_LEVEL_FWD;
        cChart.tMarker.dDeltaLevel[1] = -3.0;
        cChart.tMarker.iDeltaRef[1] = 0;
        cChart.tMarker.dRefPosTime = 0.002;
        cChart.tMarker.dDeltaPosTime[1] = 0.005;
        const int x = cChart.scaleX(0.005);
        cChart.press(x + 3, 200);
        // 0 stands for the reference marker, so delta marker 1 is number 2. The press 3 pixels
        // beside it is still near enough.
        QCOMPARE(cChart.iDragMarker, 2);
        cChart.move(cChart.scaleX(0.007), 200);
        // The drag stores an offset from the reference marker: 7 ms - 2 ms = 5 ms. Mode, level and
        // dDeltaPosTime must stay as they were.
        QCOMPARE(cChart.tMarker.dDeltaTime[1], cChart.InvscaleX(cChart.scaleX(0.007)) - 0.002);
        QCOMPARE(cChart.tMarker.eDeltaMode[1], CMarkerTypes::MRK_DELTA_LEVEL_FWD);
        QCOMPARE(cChart.tMarker.dDeltaLevel[1], -3.0);
        QCOMPARE(cChart.tMarker.dDeltaPosTime[1], 0.005);
        // Both dialogs hold the new offset: the record they send carries it.
        for (CMarkerDialog *pDialog : {static_cast<CMarkerDialog *>(cChart.pDlgMarkers),
                                       static_cast<CMarkerDialog *>(cChart.pDlgOTAMarkers)}) {
            // A new spy for each dialog, so the count of one belongs to that dialog alone.
            QSignalSpy cSent(pDialog, &CMarkerDialog::settingsChanged);
            pDialog->applySettings(0);
            QCOMPARE(cSent.count(), 1);
            const auto tSent = cSent.at(0).at(0).value<CMarkerTypes::CMarkerSettings>();
            QCOMPARE(tSent.dDeltaTime[1], cChart.tMarker.dDeltaTime[1]);
        }
    }

    // Drags the level first and the time second. In both cases the value follows each move, while
    // the signal comes once, on release.
    void triggerDrags()
    {
        CShownTrace cChart;
        cChart.SetLinearMode(true); // 0.1 W to 0 W
        // Lower limit for the drag. It is needed in linear mode because the bottom of the plot is
        // 0 W, which has no finite value in dBm.
        cChart.SetMinTrgLev(-35.0);
        cChart.dTrigLevdBm = 10.0; // 0.01 W, y 390
        QSignalSpy cLevel(&cChart, &CWidgetTrace::trigger_level_changed);
        QSignalSpy cTime(&cChart, &CWidgetTrace::trigger_time_changed);
        // 0.01 W is a tenth of the 0.1 W axis, so it lies 360 pixels below the top, at y = 390.
        const int y = cChart.scaleY(0.01);
        cChart.press(500, y + 2);
        QVERIFY(cChart.bDragTrigLevel);
        cChart.move(500, 470 - 40); // 0 W
        QCOMPARE(cChart.dTrigLevdBm, -35.0);
        cChart.move(500, 30); // 0.1 W is 20 dBm, above the maximum
        QCOMPARE(cChart.dTrigLevdBm, 20.0);
        cChart.move(500, y);
        // The value went from pixels to W and on to dBm, so it need not come back exactly.
        QVERIFY(qAbs(cChart.dTrigLevdBm - 10.0) < 1e-9);
        QCOMPARE(cLevel.count(), 0);
        cChart.release(500, y);
        QCOMPARE(cLevel.count(), 1);
        QCOMPARE(cLevel.at(0).at(0).toDouble(), cChart.dTrigLevdBm);
        QCOMPARE(cTime.count(), 0);

        cChart.dTrigT = 0.005;
        // The time handle is taken near the top of the plot, here 10 pixels beside its line and 10
        // below the upper edge.
        cChart.press(cChart.scaleX(0.005) + 10, 30 + 10);
        QVERIFY(cChart.bDragTrigTime);
        cChart.move(1070 - 20, 40);
        // At the right edge the time may stay slightly under the 10 ms end of the axis but must
        // not pass it.
        QVERIFY(cChart.dTrigT <= 0.01);
        QVERIFY(cChart.dTrigT > 0.0099);
        cChart.move(50, 40);
        QCOMPARE(cChart.dTrigT, 0.0);
        QCOMPARE(cTime.count(), 0);
        cChart.release(50, 40);
        QCOMPARE(cTime.count(), 1);
        QCOMPARE(cTime.at(0).at(0).toDouble(), 0.0);
    }

    void yZoomByClickWheelAndKeys()
    {
        CShownTrace cChart;
        // No line or marker lies here, so press and release on one spot enter the Y zoom. y = 230
        // is 200 pixels below the top, thus the grabbed level is 20 - 50 = -30 dBm.
        cChart.press(300, 230);
        QCOMPARE(cChart.iMouseState, 1);
        cChart.release(300, 230);
        QCOMPARE(cChart.iMouseState, 2);
        QCOMPARE(cChart.dGrabLevel, cChart.InvscaleY(230));
        QVERIFY(cChart.wheel(300, 230, 120));
        QCOMPARE(cChart.iZoomDepth, 1);
        QCOMPARE(cChart.dYMax - cChart.dYMin, 50.0);
        cChart.key(Qt::Key_Plus);
        QCOMPARE(cChart.iZoomDepth, 2);
        cChart.key(Qt::Key_Minus);
        QCOMPARE(cChart.iZoomDepth, 1);
        QVERIFY(cChart.wheel(300, 230, 120));
        QVERIFY(cChart.wheel(300, 230, -120));
        QCOMPARE(cChart.iZoomDepth, 1);
        // The distance is the sum of both directions: 25 + 25 = 50 is still allowed, 26 + 25 = 51
        // ends the mode.
        cChart.move(300 + 25, 230 + 25); // 50 px: still zooming
        QCOMPARE(cChart.iMouseState, 2);
        cChart.move(300 + 26, 230 + 25);
        QCOMPARE(cChart.iMouseState, 0);
        QCOMPARE(cChart.iZoomDepth, 1); // the zoom stays
        cChart.key(Qt::Key_Plus); // not in the Y-zoom mode
        QCOMPARE(cChart.iZoomDepth, 1);

        // The last zoom out ends the mode.
        cChart.press(300, 230);
        cChart.release(300, 230);
        cChart.key(Qt::Key_Minus);
        QCOMPARE(cChart.iZoomDepth, 0);
        QCOMPARE(cChart.iMouseState, 0);
    }

    void timeSpanZoomAndHistory()
    {
        CShownTrace cChart;
        QList<QPair<double, double>> cAxes;
        // Plays the chart's owner: the chart only asks for a new axis, and the slot sets it.
        // Without it the later steps would run on the old 10 ms axis.
        connect(&cChart, &CWidgetTrace::time_changed, [&](double dStart, double dStop) {
            cAxes << qMakePair(dStart, dStop);
            cChart.SetTStart(dStart);
            cChart.SetTDiv((dStop - dStart) / 10.0);
        });
        // 2 ms to 1 ms on a 10 ms axis; a click inside zooms into it.
        cChart.press(250, 200);
        // A move to the same pixel is enough to turn the press into a span drag.
        cChart.move(250, 200);
        QCOMPARE(cChart.iMouseState, 3);
        cChart.move(150, 200);
        cChart.release(150, 200);
        QCOMPARE(cChart.iMouseState, 4);
        // The ends are kept in the order they were drawn, so the first may be the later one.
        QCOMPARE(cChart.dZoomTime1, 0.002);
        QCOMPARE(cChart.dZoomTime2, 0.001);
        // The zoom happens on the press, not the release. The 1 ms span around 1.5 ms gives a 2 ms
        // axis, 0.5 to 2.5 ms, and the old axis goes to the history.
        cChart.press(200, 200);
        QCOMPARE(cAxes.size(), 1);
        QCOMPARE(cAxes.at(0).first, 0.0005);
        QCOMPARE(cAxes.at(0).second, 0.0025);
        QCOMPARE(cChart.lTimeHistStart, QList<double>{0.0});
        QCOMPARE(cChart.lTimeHistStop, QList<double>{0.01});
        QCOMPARE(cChart.iMouseState, 0);
        cChart.release(200, 200); // nothing to end in the idle state
        QCOMPARE(cChart.iMouseState, 0);

        // Second zoom, outwards with the wheel: one 1-2-5 step above 2 ms.
        cChart.press(400, 200);
        cChart.move(400, 200);
        cChart.move(600, 200);
        cChart.release(600, 200);
        QVERIFY(cChart.wheel(500, 200, -120));
        QCOMPARE(cAxes.size(), 2);
        QVERIFY(qAbs((cAxes.at(1).second - cAxes.at(1).first) - 0.005) < 1e-12);

        // With no span set, a step back on the wheel takes the last axis from the history: first
        // 0.5 to 2.5 ms, then 0 to 10 ms. The third step finds it empty, is not accepted and sends
        // no signal.
        QVERIFY(cChart.wheel(500, 200, -120));
        QCOMPARE(cAxes.at(2).first, 0.0005);
        QCOMPARE(cAxes.at(2).second, 0.0025);
        QVERIFY(cChart.wheel(500, 200, -120));
        QCOMPARE(cAxes.at(3).first, 0.0);
        QCOMPARE(cAxes.at(3).second, 0.01);
        QVERIFY(!cChart.wheel(500, 200, -120));
        QCOMPARE(cAxes.size(), 4);
    }

    void readingsScrollStrip()
    {
        CShownTrace cChart;
        cChart.bReadingsRight = true;
        // x = 1060 lies right of the plot edge at 1050, in the strip. The step is accepted though
        // the scroll value is already at its lower limit of 0; the upper limit is 20.
        QVERIFY(cChart.wheel(1060, 200, -120));
        QCOMPARE(cChart.iReadingsScroll, 0);
        for (int i = 0; i < 25; ++i)
            cChart.wheel(1060, 200, 120);
        QCOMPARE(cChart.iReadingsScroll, 20);
        cChart.wheel(1060, 200, -120);
        QCOMPARE(cChart.iReadingsScroll, 19);
        cChart.press(1060, 200); // the strip takes the press
        QCOMPARE(cChart.iMouseState, 0);
    }

    void outsideAndDisabled_data()
    {
        QTest::addColumn<bool>("bZoomEn");
        QTest::addColumn<QPoint>("cAt");
        QTest::addColumn<CWidgetTrace::MouseClickState>("eKind");
        QTest::newRow("zoom off, press on a line") << false << QPoint(450, 190) << CWidgetTrace::MOUSE_PRESS;
        QTest::newRow("zoom off, hover") << false << QPoint(450, 190) << CWidgetTrace::MOUSE_MOVE;
        QTest::newRow("zoom off, wheel") << false << QPoint(450, 190) << CWidgetTrace::MOUSE_WHEEL;
        QTest::newRow("above the plot") << true << QPoint(450, 29) << CWidgetTrace::MOUSE_PRESS;
        QTest::newRow("below the plot") << true << QPoint(450, 431) << CWidgetTrace::MOUSE_PRESS;
        QTest::newRow("left of the plot") << true << QPoint(49, 150) << CWidgetTrace::MOUSE_PRESS;
        QTest::newRow("right of the plot") << true << QPoint(1051, 150) << CWidgetTrace::MOUSE_PRESS;
    }
    void outsideAndDisabled()
    {
        QFETCH(bool, bZoomEn);
        QFETCH(QPoint, cAt);
        QFETCH(CWidgetTrace::MouseClickState, eKind);
        CShownTrace cChart;
        cChart.SetCsrEn(true, true);
        cChart.dCsrH[0] = -20.0;
        cChart.dCsrV[0] = 0.004;
        // The chart is put in the Y zoom mode with lines under the pointer and a filled history,
        // so an event that got past the check would leave a trace in the fields below.
        cChart.iMouseState = 2;
        cChart.lTimeHistStart << 0.0;
        cChart.lTimeHistStop << 0.01;
        cChart.SetZoomEn(bZoomEn);
        cChart.setCursor(Qt::WaitCursor);
        QVERIFY(!cChart._HandleMouseEvent(cAt.x(), cAt.y(), eKind, -120));
        QCOMPARE(cChart.iMouseState, 2);
        QCOMPARE(cChart.iDragLine, 0);
        QCOMPARE(cChart.iZoomDepth, 0);
        // With zoom off the handler leaves the cursor shape alone; outside the plot it sets the
        // arrow.
        QCOMPARE(cChart.cursor().shape(), bZoomEn ? Qt::ArrowCursor : Qt::WaitCursor);
    }

    void hoverShapes()
    {
        CShownTrace cChart;
        cChart.SetCsrEn(true, true);
        cChart.dCsrH[0] = -20.0; // y 190
        cChart.dCsrV[0] = 0.004; // x 450
        // The second lines are moved away, to y = 390 and x = 950, so they do not affect the
        // shapes.
        cChart.dCsrH[1] = -70.0;
        cChart.dCsrV[1] = 0.009;
        cChart.move(300, 193);
        QCOMPARE(cChart.cursor().shape(), Qt::SplitVCursor);
        cChart.move(446, 300);
        QCOMPARE(cChart.cursor().shape(), Qt::SplitHCursor);
        cChart.move(300, 300);
        QCOMPARE(cChart.cursor().shape(), Qt::ArrowCursor);
        // A delta marker in level mode shows no grab shape.
        cChart.SetMarkerDisplayState(true);
        const double av[2] = {1e-3, 1e-3};
        cChart.SetTraceData(2, av, nullptr, nullptr);
        cChart.tMarker.bDeltaEnabled[0] = true;
        cChart.tMarker.bDeltaValid[0] = true;
        cChart.tMarker.dDeltaPosTime[0] = 0.002;
        // The marker can still be dragged in this mode, as deltaLevelMarkerDragKeepsMode shows;
        // the hover just does not announce it.
        cChart.tMarker.eDeltaMode[0] = CMarkerTypes::MRK_DELTA_LEVEL_BACK;
        cChart.move(cChart.scaleX(0.002), 300);
        QCOMPARE(cChart.cursor().shape(), Qt::ArrowCursor);
        cChart.tMarker.eDeltaMode[0] = CMarkerTypes::MRK_FIXED_TIME;
        cChart.move(cChart.scaleX(0.002), 300);
        QCOMPARE(cChart.cursor().shape(), Qt::SplitHCursor);
        QCOMPARE(cChart.iMouseState, 0);
    }
};

// QTEST_MAIN supplies main() with the application object that widgets need, and runs the private
// slots in the order of their declaration.
QTEST_MAIN(TestTraceMouse)
#include "tst_tracemouse.moc"
