/*
 * Drives the trace chart's context menu and menu bar through their actions and checks the chart
 * members that change as a result. Menus are looked up by title or by position, so the order of
 * entries matters as much as their texts. Triggering an action stands for a user's click: it flips
 * a checkable entry and emits the signal the chart reacts to. Each test builds its own chart and
 * so starts from the defaults. The last test renders the menus into an image for saveScreenshot().
 */
#include "TraceProbe.h"
#include "CScreenshot.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QMenu>
#include <QMenuBar>
#include <QtTest>

namespace {

// Separators become "-", so a compared list also fixes where the groups are divided.
QStringList texts(const QMenu *pMenu)
{
    QStringList cTexts;
    for (const QAction *pAction : pMenu->actions())
        cTexts << (pAction->isSeparator() ? QStringLiteral("-") : pAction->text());
    return cTexts;
}

// Searches direct entries only and needs the exact title. It returns null when nothing matches,
// and texts() must not be given null.
QMenu *subMenu(const QMenu *pMenu, const QString &sTitle)
{
    for (const QAction *pAction : pMenu->actions()) {
        if (pAction->menu() && pAction->text() == sTitle)
            return pAction->menu();
    }
    return nullptr;
}

} // namespace

class TestTraceMenu : public QObject
{
    Q_OBJECT

private slots:
    void contextMenuLayout()
    {
        CTraceAccess cChart;
        const QMenu *pMenu = cChart.pContextMenu;
        QCOMPARE(texts(pMenu), (QStringList{"Log (dBm)", "Lin (Watt)", "-", "Readings", "Trace", "View Mode",
                                            "Lines", "Marker...", "-", "Copy To Ref", "Clear Ref"}));
        QCOMPARE(texts(subMenu(pMenu, "Trace")), (QStringList{"Av", "Pk", "Rnd"}));
        QCOMPARE(texts(subMenu(pMenu, "View Mode")),
                 (QStringList{"Normal", "Envelope", "Persistent Dots", "Moving Average", "Exp. Moving Average", "-",
                              "Clear Persistence"}));
        QCOMPARE(texts(subMenu(pMenu, "Lines")),
                 (QStringList{"Time Gate", "Level", "-", "Time Lines to Window", "Level Lines to Window", "-",
                              "Measure Mod. Depth"}));
        QVERIFY(cChart.pActLog->isChecked());
        QVERIFY(cChart.pActShowStatus->isChecked());
        QVERIFY(cChart.pActView[0]->isChecked());
        for (QAction *pAction : cChart.pActView)
            QVERIFY(!pAction->icon().isNull());

        // New names must reach the entries of the menu that already exists.
        const QString asNames[3] = {"A1", "A2", "A3"};
        cChart.SetTraceName(asNames);
        QCOMPARE(texts(subMenu(pMenu, "Trace")), (QStringList{"A1", "A2", "A3"}));
    }

    void lastTraceStaysOn_data()
    {
        QTest::addColumn<int>("iOnly");
        QTest::newRow("trace 1") << 0;
        QTest::newRow("trace 2") << 1;
        QTest::newRow("trace 3") << 2;
    }
    void lastTraceStaysOn()
    {
        QFETCH(int, iOnly);
        CTraceAccess cChart;
        cChart.pActTrace[0]->setChecked(iOnly == 0);
        cChart.pActTrace[iOnly]->setChecked(true);
        // setChecked() does not emit triggered(), so the slot is called directly to bring the
        // chart in line with the checks.
        cChart.cm_trace();
        // Cleared so that the final check proves the trigger itself asked for a recompute.
        cChart.bRecompute = false;
        cChart.pActTrace[iOnly]->trigger(); // unchecks the only one
        // When the last check goes, the first trace comes on, whichever one was showing: with
        // iOnly = 2, trace 3 goes off and trace 1 on.
        QCOMPARE(cChart.bTraceEnable[0], true);
        QCOMPARE(cChart.bTraceEnable[1], false);
        QCOMPARE(cChart.bTraceEnable[2], false);
        QVERIFY(cChart.pActTrace[0]->isChecked());
        QVERIFY(cChart.bRecompute);
    }

    void modDepthFollowsLevelLines()
    {
        CTraceAccess cChart;
        QVERIFY(cChart.pActModDepth->isEnabled()); // until the first change of the lines
        cChart.pActModDepth->trigger();
        QVERIFY(!cChart.bModDepth); // level lines off
        cChart.pActLevelLines->trigger();
        QVERIFY(cChart.bCsrHEn);
        QVERIFY(cChart.pActModDepth->isEnabled());
        QVERIFY(!cChart.bModDepth);
        // The entry is still checked from its first trigger, and switching the lines on did not
        // apply it. One trigger clears the check and a second sets it with the lines on.
        cChart.pActModDepth->trigger(); // unchecks
        cChart.pActModDepth->trigger(); // checks with level lines on
        QVERIFY(cChart.bModDepth);
        cChart.pActLevelLines->trigger();
        QVERIFY(!cChart.pActModDepth->isEnabled());
        // Switching the lines off disables the entry but keeps the setting.
        QVERIFY(cChart.bModDepth);
        cChart.pActTimeGate->trigger();
        QVERIFY(cChart.bCsrVEn);
        QVERIFY(!cChart.bCsrHEn);
    }

    void linesToWindow_data()
    {
        QTest::addColumn<bool>("bLinear");
        QTest::addColumn<double>("dTop");
        QTest::addColumn<double>("dBottom");
        QTest::addColumn<double>("dLine1");
        QTest::addColumn<double>("dLine2");
        // The lines go a tenth of the span inside the edges: of 80 dB that is 8, giving -60 + 8 =
        // -52 and 20 - 8 = 12.
        QTest::newRow("log") << false << 20.0 << -60.0 << -52.0 << 12.0;
        QTest::newRow("linear") << true << 0.1 << 0.0 << 0.01 << 0.09;
    }
    void linesToWindow()
    {
        QFETCH(bool, bLinear);
        CTraceAccess cChart;
        cChart.SetLinearMode(bLinear);
        QFETCH(double, dTop);
        QFETCH(double, dBottom);
        // Written after the mode is set, so the limits of the row are the ones in force when the
        // entry is triggered.
        cChart.dYMax = dTop;
        cChart.dYMin = dBottom;
        cChart.pActLLinesToWin->trigger();
        QTEST(cChart.dCsrH[0], "dLine1");
        QTEST(cChart.dCsrH[1], "dLine2");

        cChart.SetTDiv(0.001);
        cChart.SetTStart(-0.002);
        cChart.pActTLinesToWin->trigger();
        // Ten divisions of 0.001 s give a window from -0.002 to 0.008, and a tenth in from either
        // end is -0.001 and 0.007.
        QCOMPARE(cChart.dCsrV[0], -0.001);
        QCOMPARE(cChart.dCsrV[1], 0.007);
    }

    void viewAndScaleEntries()
    {
        CTraceAccess cChart;
        const CWidgetTrace::TraceType aeModes[5] = {CWidgetTrace::TRC_NORMAL, CWidgetTrace::TRC_ENVELOPE,
                                                    CWidgetTrace::TRC_DOTS, CWidgetTrace::TRC_AVERAGE,
                                                    CWidgetTrace::TRC_EXP_AVERAGE};
        // Runs downwards because entry 0 is checked at the start, so triggering it first would
        // show no change. The entry (k + 1) % 5 is the one checked before this pass, and it must
        // have lost its check.
        for (int k = 4; k >= 0; --k) {
            cChart.pActView[k]->trigger();
            QCOMPARE(cChart.eViewMode, aeModes[k]);
            QCOMPARE(cChart.pActView[(k + 1) % 5]->isChecked(), false);
        }
        cChart.pActLin->trigger();
        QVERIFY(cChart.m_bLinear);
        QVERIFY(!cChart.pActLog->isChecked());
        cChart.pActLog->trigger();
        QVERIFY(!cChart.m_bLinear);

        const double av[2] = {1e-3, 2e-3};
        cChart.SetTraceData(2, av, nullptr, nullptr);
        cChart.SetTraceData(2, av, nullptr, nullptr);
        cChart.pActClearPersistence->trigger();
        // Of the two scans just fed, clearing leaves one rather than an empty buffer.
        QCOMPARE(cChart.cScanBuffer.scans.size(), 1);

        cChart.pActRightSide->trigger();
        QVERIFY(cChart.bReadingsRight);
        // This entry starts checked, so the trigger unchecks it and hides the readings.
        cChart.pActShowStatus->trigger();
        QVERIFY(cChart.bReadingsHidden);
    }

    void menuBarSharesActions()
    {
        CTraceAccess cChart;
        cChart.configureMenuBar(nullptr); // nothing to add to
        QMenuBar cBar;
        cChart.configureMenuBar(&cBar);
        QStringList cTitles;
        for (const QAction *pAction : cBar.actions())
            cTitles << pAction->text();
        QCOMPARE(cTitles, (QStringList{"Scale", "Traces", "View", "Lines"}));
        // Positions differ between the menus: Lin is first in this one but second in the context
        // menu, so at(0) here pairs with at(1) there.
        QMenu *pScale = cBar.actions().at(0)->menu();
        QMenu *pTraces = cBar.actions().at(1)->menu();
        QMenu *pView = cBar.actions().at(2)->menu();
        QMenu *pLines = cBar.actions().at(3)->menu();
        QCOMPARE(texts(pScale), (QStringList{"Lin (Watt)", "Log (dBm)"}));
        QCOMPARE(texts(pTraces), (QStringList{"Av", "Pk", "Rnd", "-", "Copy To Ref", "Clear Ref"}));
        QCOMPARE(texts(pView), texts(subMenu(cChart.pContextMenu, "View Mode")));
        QCOMPARE(texts(pLines), texts(subMenu(cChart.pContextMenu, "Lines")));

        // A check in the bar menu shows in the context menu.
        pScale->actions().at(0)->trigger();
        QVERIFY(cChart.m_bLinear);
        QVERIFY(cChart.pContextMenu->actions().at(1)->isChecked());
        QVERIFY(!cChart.pContextMenu->actions().at(0)->isChecked());
        pLines->actions().at(1)->trigger();
        QVERIFY(subMenu(cChart.pContextMenu, "Lines")->actions().at(1)->isChecked());
        QVERIFY(cChart.bCsrHEn);
    }

    void contextMenuOnlyWhenEnabled()
    {
        CTraceAccess cChart;
        cChart.SetContextEn(false);
        // A non-zero start value tells the two outcomes apart: an ignored event leaves it at 2,
        // and showing the menu resets it to 0.
        cChart.iMouseState = 2;
        bool bShown = false;
        connect(cChart.pContextMenu, &QMenu::aboutToShow, [&bShown]() { bShown = true; });
        QContextMenuEvent cEvent(QContextMenuEvent::Mouse, QPoint(10, 10), QPoint(10, 10));
        QCoreApplication::sendEvent(&cChart, &cEvent);
        QVERIFY(!bShown);
        QCOMPARE(cChart.iMouseState, 2);

        cChart.SetContextEn(true);
        // Queued before the event is sent: if the menu runs its own event loop, sendEvent()
        // returns only after the menu has closed.
        QTimer::singleShot(0, cChart.pContextMenu, &QMenu::close);
        QCoreApplication::sendEvent(&cChart, &cEvent);
        QVERIFY(bShown);
        QCOMPARE(cChart.iMouseState, 0);
    }

    void screenshotWithViewMode()
    {
        CTraceAccess cChart;
        cChart.resize(700, 420);
        QMenu *pMenu = cChart.pContextMenu;
        pMenu->popup(QPoint(20, 20));
        QMenu *pView = subMenu(pMenu, "View Mode");
        pView->popup(QPoint(20 + pMenu->sizeHint().width(), 80));
        QCoreApplication::processEvents();
        const QSize cMenuSize = pMenu->sizeHint();
        const QSize cViewSize = pView->sizeHint();
        // Holds both menus side by side with a gap of 8 pixels, the second one 60 pixels down.
        // These offsets must match the render calls below, or the second menu is cut off.
        QImage cImage(QSize(cMenuSize.width() + cViewSize.width() + 8, std::max(cMenuSize.height(), 60 + cViewSize.height())),
                      QImage::Format_ARGB32);
        const QColor cBackground(16, 24, 32);
        cImage.fill(cBackground);
        {
            // Confined to this block so that painting has ended before the image is saved.
            QPainter cPainter(&cImage);
            // Entry 5, separators counted, is View Mode, shown highlighted as the parent of the
            // open submenu.
            pMenu->setActiveAction(pMenu->actions().at(5));
            pMenu->render(&cPainter, QPoint(0, 0));
            pView->render(&cPainter, QPoint(cMenuSize.width() + 8, 60));
        }
        QCOMPARE(saveScreenshot(cImage, "trace-chart-menu", cBackground), QString());
        pView->close();
        pMenu->close();
    }
};

QTEST_MAIN(TestTraceMenu)
#include "tst_tracemenu.moc"
