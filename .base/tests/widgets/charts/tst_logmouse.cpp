#include "CMessageBoxes.h"
#include "LogProbe.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QMenuBar>
#include <QTimer>
#include <QtTest>

#include <memory>

namespace {

// The pixel positions in the context menu table hold for this size; change them together.
const int c_iWidth = 800;
const int c_iHeight = 500;

// One mouse event, relative to a reference point.
struct CEvent
{
    CWidgetLog::MouseClickState eState;
    int dx, dy;
    int iDelta;
};

// These build an event for a table or for send(); the methods of the same names in CLogRecorder
// deliver one at once.
CEvent press(int dx, int dy) { return {CWidgetLog::MOUSE_PRESS, dx, dy, 0}; }
CEvent release(int dx, int dy) { return {CWidgetLog::MOUSE_RELEASE, dx, dy, 0}; }
CEvent move(int dx, int dy) { return {CWidgetLog::MOUSE_MOVE, dx, dy, 0}; }
CEvent wheel(int dx, int dy, int iDelta) { return {CWidgetLog::MOUSE_WHEEL, dx, dy, iDelta}; }

// Three strips, both kinds of lines shown, painted once so that hit tests
// have their geometry: time line 1 at 100 s, time line 2 at 250 s, level
// line 1 of the second strip at -30, level line 2 at -75.
std::unique_ptr<CLogRecorder> preparedChart()
{
    auto pLog = std::make_unique<CLogRecorder>();
    pLog->SetTraceEnable(true, 1);
    pLog->SetTraceEnable(true, 2);
    pLog->m_bHorLines = pLog->m_bTimeLines = true;
    pLog->m_dTLine1 = 100.0;
    pLog->m_dTLine2 = 250.0;
    pLog->m_dHLine1[1] = -30.0;
    pLog->m_dHLine2[1] = -75.0;
    // Has to come after the settings above, because the strip layout depends on the number of
    // enabled traces.
    pLog->paint(c_iWidth, c_iHeight);
    return pLog;
}

// Where time line 1 crosses level line 1 in the second strip.
QPoint crossing(const CLogRecorder &cLog)
{
    // scaleY counts from the top of its strip, so the strip's own top is added. Level -30 is
    // halfway between 20 and -80, which puts the crossing near y = 190.
    return QPoint(cLog.xOf(100.0), cLog.stripTop(1) + cLog.scaleY(-30.0, cLog.m_iStripHeight, 1));
}

bool send(CLogRecorder &cLog, const QPoint &cAt, const CEvent &e)
{
    return cLog._HandleMouseEvent(cAt.x() + e.dx, cAt.y() + e.dy, e.eState, e.iDelta);
}

} // namespace

// Lets QtTest keep the event list in a data column; it must precede the addColumn and QFETCH that
// use the type.
Q_DECLARE_METATYPE(QList<CEvent>)

class TestLogMouse : public QObject
{
    Q_OBJECT

private slots:
    void gestures_data();
    void gestures();
    void dragMovesLinesWithinTheView();
    void contextMenu_data();
    void contextMenu();
    void menuBarSharesActions();
    void yWheelZoomAroundAnchor();
    void timeZoomToMarkedSpanAndBack();
    void narrowSpanZoomsNothing();
    void overviewBarCursor_data();
    void overviewBarCursor();
    void inertWithoutStore();
};

void TestLogMouse::gestures_data()
{
    QTest::addColumn<QList<CEvent>>("events");
    QTest::addColumn<int>("mode");
    QTest::addColumn<int>("dragged");
    QTest::addColumn<bool>("anchor");
    QTest::addColumn<bool>("lastResult");
    // Events relative to the crossing of time line 1 and level line 1.
    QTest::newRow("3 px from both lines takes neither") << QList<CEvent>{press(3, 3)} << 1 << 0 << false << true;
    // At 3 px a line is in reach and the other one, 20 px off, is not, so the choice is clear.
    // With both in reach, as in the row before, the press starts no drag.
    QTest::newRow("near the time line") << QList<CEvent>{press(3, 20)} << 5 << 3 << false << true;
    QTest::newRow("near the level line") << QList<CEvent>{press(20, -2)} << 5 << 1 << false << true;
    QTest::newRow("5 px from a line") << QList<CEvent>{press(5, 20)} << 1 << 0 << false << true;
    QTest::newRow("drag ends on release") << QList<CEvent>{press(20, -2), move(20, 10), release(20, 10)} << 0 << 0
                                          << false << true;
    // The crossing is near y = 190, so 400 px further down is past the chart's lower edge at 500.
    // The release is not handled and the line stays grabbed.
    QTest::newRow("release outside every strip keeps the drag")
        << QList<CEvent>{press(3, 20), release(3, 400)} << 5 << 3 << false << false;
    QTest::newRow("press and release set an anchor")
        << QList<CEvent>{press(40, 30), release(40, 30)} << 2 << 0 << true << true;
    // The distance is the horizontal plus the vertical offset: (55 - 40) + (45 - 30) = 30 keeps
    // the anchor, and one more pixel in the next row removes it.
    QTest::newRow("anchor kept at 30 px")
        << QList<CEvent>{press(40, 30), release(40, 30), move(55, 45)} << 2 << 0 << true << false;
    QTest::newRow("anchor removed at 31 px")
        << QList<CEvent>{press(40, 30), release(40, 30), move(56, 45)} << 0 << 0 << false << true;
    QTest::newRow("press removes the anchor")
        << QList<CEvent>{press(40, 30), release(40, 30), press(40, 30)} << 0 << 0 << false << true;
    QTest::newRow("press and move mark a span") << QList<CEvent>{press(40, 30), move(60, 30)} << 3 << 0 << false
                                                << true;
    QTest::newRow("released span is marked")
        << QList<CEvent>{press(40, 30), move(60, 30), release(60, 30)} << 4 << 0 << false << true;
    // The span is dropped although the handler returns false, since there is no earlier view to go
    // back to.
    QTest::newRow("wheel back drops the marked span")
        << QList<CEvent>{press(40, 30), move(60, 30), release(60, 30), wheel(60, 30, -120)} << 0 << 0 << false
        << false;
    QTest::newRow("wheel back without history") << QList<CEvent>{wheel(40, 30, -120)} << 0 << 0 << false << false;
    QTest::newRow("wheel up without anchor") << QList<CEvent>{wheel(40, 30, 120)} << 0 << 0 << false << false;
    QTest::newRow("hover") << QList<CEvent>{move(40, 30)} << 0 << 0 << false << true;
}

void TestLogMouse::gestures()
{
    QFETCH(QList<CEvent>, events);
    QFETCH(int, mode);
    QFETCH(int, dragged);
    QFETCH(bool, anchor);
    QFETCH(bool, lastResult);
    auto pLog = preparedChart();
    const QPoint cAt = crossing(*pLog);
    // Keeps the result of the last event only; earlier ones are judged by the state they lead to.
    bool bResult = false;
    for (const CEvent &e : events)
        bResult = send(*pLog, cAt, e);
    QCOMPARE(bResult, lastResult);
    QCOMPARE(pLog->mouseMode(), mode);
    QCOMPARE(pLog->m_iDraggedLine, dragged);
    // Index 1 because the crossing and the offsets used for anchors lie in the second strip.
    QCOMPARE(pLog->m_bAnchor[1], anchor);
    // None of the gestures zooms in time, so no earlier view may have been stored.
    QCOMPARE(pLog->m_cTZoomStarts.size(), 0);
}

void TestLogMouse::dragMovesLinesWithinTheView()
{
    auto pLog = preparedChart();
    const QPoint cAt = crossing(*pLog);
    const int H = pLog->m_iStripHeight;
    // Time line 1 dragged far right stays at the view's end.
    QVERIFY(send(*pLog, cAt, press(3, 20)));
    QCOMPARE(pLog->cursor().shape(), Qt::SplitHCursor);
    QVERIFY(send(*pLog, cAt, move(2000, 20)));
    // The view starts at 0 and has ten divisions of 30 s, so its end is at 300 s.
    QCOMPARE(pLog->timeLine1(), 300.0);
    QVERIFY(send(*pLog, cAt, release(2000, 20)));
    // Level line 1 dragged into the third strip becomes that strip's line 1.
    QVERIFY(send(*pLog, cAt, press(20, -2)));
    QCOMPARE(pLog->cursor().shape(), Qt::SplitVCursor);
    const int y3 = pLog->stripTop(2) + H / 2;
    QVERIFY(pLog->move(cAt.x() + 20, y3));
    QCOMPARE(pLog->hLine1(2), pLog->InvscaleY(H / 2, H, 2));
    QCOMPARE(pLog->hLine1(1), -30.0);
}

void TestLogMouse::contextMenu_data()
{
    QTest::addColumn<QPoint>("pos");
    // The trace whose menu should open, or -1 where no menu may appear.
    QTest::addColumn<int>("current");
    // Strips at 10, 132 and 254, each 117 px high; plot from 65 to 795.
    QTest::newRow("below the strips") << QPoint(400, 380) << -1;
    // The first strip ends at 10 + 117 = 127 and the second begins at 132, so 130 falls in the
    // gap.
    QTest::newRow("between two strips") << QPoint(400, 130) << -1;
    QTest::newRow("left of the plot") << QPoint(60, 300) << -1;
    QTest::newRow("right of the plot") << QPoint(796, 300) << -1;
    QTest::newRow("third strip") << QPoint(400, 300) << 2;
    QTest::newRow("third strip, top edge") << QPoint(65, 254) << 2;
}

void TestLogMouse::contextMenu()
{
    QFETCH(QPoint, pos);
    QFETCH(int, current);
    auto pLog = preparedChart();
    // Five equal values make the levelled range easy to predict: 5 is added on either side of -50,
    // giving -55 to -45.
    for (long t = 0; t < 100; t += 20)
        QVERIFY(pLog->AddDataPoint(-50.0, t, 2));
    // Differs from the flag of trace 0, so a check mark taken from the wrong strip would show.
    pLog->m_bStatistics[2] = false;
    pLog->SetYMin(-100.0, 2);
    pLog->SetYMax(0.0, 2);
    bool bShown = false;
    connect(pLog->m_pMenu, &QMenu::aboutToShow, [&bShown, &pLog]() {
        bShown = true;
        // aboutToShow comes before the menu is visible, so closing is put off to the event loop. A
        // menu that runs its own loop then cannot hold up the test.
        QTimer::singleShot(0, pLog->m_pMenu, &QMenu::close);
    });
    QContextMenuEvent cEvent(QContextMenuEvent::Mouse, pos, pos);
    QCoreApplication::sendEvent(pLog.get(), &cEvent);
    // sendEvent returns after the event has been handled, so the flag can be checked without
    // waiting.
    QCOMPARE(bShown, current >= 0);
    if (current < 0) {
        QCOMPARE(pLog->currentTrace(), 0);
        return;
    }
    QCOMPARE(pLog->currentTrace(), current);
    // The check mark shows the strip's own statistics flag.
    QVERIFY(!pLog->m_pActStatistics->isChecked());
    const QList<QAction *> cActions = pLog->m_pMenu->actions();
    QCOMPARE(cActions.at(0)->text(), QStringLiteral("Auto Level This"));
    cActions.at(0)->trigger();
    QCOMPARE(pLog->yMin(2), -55.0);
    QCOMPARE(pLog->yMax(2), -45.0);
    // The other strips keep their range.
    QCOMPARE(pLog->yMin(0), -80.0);
    pLog->m_pActStatistics->trigger();
    QVERIFY(pLog->m_bStatistics[2]);
    QVERIFY(pLog->m_bStatistics[0]);
}

void TestLogMouse::menuBarSharesActions()
{
    auto pLog = preparedChart();
    // Both off, so that triggering an action has to switch its lines on.
    pLog->m_bHorLines = pLog->m_bTimeLines = false;
    QMenuBar cBar;
    pLog->configureMenuBar(&cBar);
    // A null menu bar is accepted, and the two menus counted below show that it adds nothing.
    pLog->configureMenuBar(nullptr);
    const QList<QAction *> cMenus = cBar.actions();
    QCOMPARE(cMenus.size(), 2);
    QCOMPARE(cMenus[0]->text(), QStringLiteral("View"));
    QCOMPARE(cMenus[1]->text(), QStringLiteral("Lines"));
    const QList<QAction *> cView = cMenus[0]->menu()->actions();
    QCOMPARE(cView.size(), 4);
    QCOMPARE(cView[0]->text(), QStringLiteral("Entire Time"));
    QVERIFY(cView[2]->isSeparator());
    QCOMPARE(cView[3]->text(), QStringLiteral("Clear All Data"));
    const QList<QAction *> cLines = cMenus[1]->menu()->actions();
    QCOMPARE(cLines.size(), 4);
    // Compares pointers: the menu holds the chart's own action object, not another with the same
    // text.
    QCOMPARE(cLines[0], pLog->m_pActHorizontal);
    QCOMPARE(cLines[3]->text(), QStringLiteral("Time Lines to Window"));
    cLines[0]->trigger();
    QVERIFY(pLog->m_bHorLines);
    QVERIFY(!pLog->m_bTimeLines);
    cLines[1]->trigger();
    QVERIFY(pLog->m_bTimeLines);
}

void TestLogMouse::yWheelZoomAroundAnchor()
{
    auto pLog = preparedChart();
    // Inside the second strip but out of reach of its lines, so the click sets an anchor instead
    // of grabbing a line.
    const QPoint cAt = crossing(*pLog) + QPoint(40, 30);
    QVERIFY(pLog->press(cAt.x(), cAt.y()));
    QVERIFY(pLog->release(cAt.x(), cAt.y()));
    const double dAnchor = pLog->m_dAnchorLevel[1];
    QVERIFY(dAnchor > -80.0 && dAnchor < 20.0);
    QVERIFY(pLog->autoLevel(1));
    for (int n = 1; n <= 15; ++n) {
        QVERIFY2(pLog->wheel(cAt.x(), cAt.y(), 120), qPrintable(QString::number(n)));
        // Each notch halves the span of 100 and centres it on the anchor: 50 after the first, 25
        // after the second, about 0.003 after the fifteenth.
        const double dSpan = 100.0 / (1 << n);
        QVERIFY(qFuzzyCompare(pLog->yMax(1) - pLog->yMin(1), dSpan));
        QVERIFY(qFuzzyCompare(pLog->yMin(1) + dSpan / 2.0, dAnchor));
    }
    // Fifteen steps are the limit; the next one is refused and leaves the depth at 15.
    QVERIFY(!pLog->wheel(cAt.x(), cAt.y(), 120));
    // Zooming the levels ends automatic levelling for this strip alone.
    QVERIFY(!pLog->autoLevel(1));
    QVERIFY(pLog->autoLevel(0));
    QCOMPARE(pLog->m_iYZoomDepth[1], 15);
    for (int n = 1; n <= 15; ++n)
        QVERIFY2(pLog->wheel(cAt.x(), cAt.y(), -120), qPrintable(QString::number(n)));
    QVERIFY(!pLog->wheel(cAt.x(), cAt.y(), -120));
    QVERIFY(qFuzzyCompare(pLog->yMin(1), -80.0));
    QVERIFY(qFuzzyCompare(pLog->yMax(1), 20.0));
    QCOMPARE(pLog->yDiv(1), 50.0); // the grid step of a span of 100
}

void TestLogMouse::timeZoomToMarkedSpanAndBack()
{
    auto pLog = preparedChart();
    const int y = pLog->stripTop(0) + 60;
    QVERIFY(pLog->press(pLog->xOf(12.3), y));
    // A move without any distance is enough to start marking, which the cross cursor shows.
    QVERIFY(pLog->move(pLog->xOf(12.3), y));
    QCOMPARE(pLog->cursor().shape(), Qt::CrossCursor);
    QVERIFY(pLog->move(pLog->xOf(47.9), y));
    QVERIFY(pLog->release(pLog->xOf(47.9), y));
    // A pixel covers about 300 / 730 = 0.41 s, so the tolerance is a little over half a pixel.
    QVERIFY(qAbs(pLog->m_dZoomStart - 12.3) < 0.25 && qAbs(pLog->m_dZoomEnd - 47.9) < 0.25);
    QVERIFY(pLog->wheel(pLog->xOf(30.0), y, 120));
    QCOMPARE(pLog->mouseMode(), 0);
    // The marked span is widened to round values: ten divisions of 5 s from 10 s on show 10 to 60
    // s, which contains 12.3 to 47.9 s.
    QCOMPARE(pLog->timeStart(), 10.0);
    QCOMPARE(pLog->timeDiv(), 5.0);
    QCOMPARE(pLog->timeLine1(), 100.0); // lines stay where they were
    // A time zoom ends automatic levelling in every strip, unlike a level zoom.
    for (int i = 0; i < CWidgetLog::c_iTraces; ++i)
        QVERIFY(!pLog->autoLevel(i));

    QVERIFY(pLog->wheel(pLog->xOf(30.0), y, -120));
    QCOMPARE(pLog->timeStart(), 0.0);
    QCOMPARE(pLog->timeDiv(), 30.0);
    // One zoom stored one earlier view, so a second step back finds none.
    QVERIFY(!pLog->wheel(pLog->xOf(30.0), y, -120));
}

void TestLogMouse::narrowSpanZoomsNothing()
{
    auto pLog = preparedChart();
    const int x = pLog->xOf(40.0);
    const int y = pLog->stripTop(0) + 60;
    QVERIFY(pLog->press(x, y));
    QVERIFY(pLog->move(x, y));
    QVERIFY(pLog->release(x, y));
    // The span has no width but still counts as marked; the wheel then discards it without storing
    // a view.
    QCOMPARE(pLog->mouseMode(), 4);
    QVERIFY(!pLog->wheel(x, y, 120));
    QCOMPARE(pLog->mouseMode(), 0);
    QCOMPARE(pLog->m_cTZoomStarts.size(), 0);
    QCOMPARE(pLog->timeStart(), 0.0);
    QCOMPARE(pLog->timeDiv(), 30.0);
}

void TestLogMouse::overviewBarCursor_data()
{
    QTest::addColumn<double>("start");
    QTest::addColumn<double>("division");
    QTest::addColumn<double>("pointerTime"); // on the overview bar's scale
    QTest::addColumn<int>("mode");
    QTest::addColumn<bool>("handled");
    // Ten divisions of 6 s from 60 s on show 60 to 120 s, so 90 s is inside and 150 s outside.
    QTest::newRow("part in view, inside") << 60.0 << 6.0 << 90.0 << 0 << true;
    QTest::newRow("part in view, outside") << 60.0 << 6.0 << 150.0 << 0 << false;
    QTest::newRow("whole recording in view") << 0.0 << 30.0 << 90.0 << 0 << false;
    QTest::newRow("while marking") << 60.0 << 6.0 << 90.0 << 3 << false;
}

void TestLogMouse::overviewBarCursor()
{
    QFETCH(double, start);
    QFETCH(double, division);
    QFETCH(double, pointerTime);
    QFETCH(int, mode);
    QFETCH(bool, handled);
    auto pLog = preparedChart();
    pLog->SetTStart(start, false);
    pLog->SetTDiv(division, false);
    // Painting again brings the layout in line with the new view before positions are computed
    // from it.
    pLog->paint(c_iWidth, c_iHeight);
    if (mode == 3) {
        QVERIFY(pLog->press(pLog->xOf(70.0), pLog->stripTop(0) + 60));
        QVERIFY(pLog->move(pLog->xOf(75.0), pLog->stripTop(0) + 60));
    }
    const int W = pLog->m_iPlotRight - pLog->m_iPlotLeft;
    // The bar spans the whole 300 s, not the view, so xOf() does not apply: 90 s give 90 * 730 /
    // 300 = 219 px from the plot's left edge.
    const int x = pLog->m_iPlotLeft + int(pointerTime * W / 300.0);
    QCOMPARE(pLog->move(x, c_iHeight - 88 + 4), handled);
    QCOMPARE(pLog->cursor().shape(), handled ? Qt::SplitHCursor : Qt::ArrowCursor);
    QCOMPARE(pLog->mouseMode(), mode);
}

void TestLogMouse::inertWithoutStore()
{
    CScriptedMessageBoxes cBoxes;
    const CWidgetLog::Allocator pfnSaved = CWidgetLog::storeAllocator();
    // Swapped only while the chart is constructed: the failing allocator leaves it without a
    // store, and restoring the saved one right away keeps later charts unaffected.
    CWidgetLog::storeAllocator() = [](std::size_t) -> void * { return nullptr; };
    CLogRecorder cLog;
    CWidgetLog::storeAllocator() = pfnSaved;
    QVERIFY(cLog.storeMissing());
    const QImage cImage = cLog.paint(400, 300);
    // The image was filled with magenta before painting, so an unchanged centre pixel means that
    // nothing was drawn there.
    QCOMPARE(cImage.pixel(200, 150), QColor(Qt::magenta).rgba());
    QVERIFY(!cLog.press(200, 100));
    QVERIFY(!cLog.wheel(200, 100, 120));
    QMenuBar cBar;
    cLog.configureMenuBar(&cBar);
    QVERIFY(cBar.actions().isEmpty());
    QContextMenuEvent cEvent(QContextMenuEvent::Mouse, QPoint(200, 100), QPoint(200, 100));
    QCoreApplication::sendEvent(&cLog, &cEvent); // no menu to open
}

// Supplies main() with an application object; the moc output is included below because the class
// with Q_OBJECT is defined in this source file.
QTEST_MAIN(TestLogMouse)
#include "tst_logmouse.moc"
