// The main window with every real window on a 1920 x 1080 screen of its own
// X server: the first start at the default size shows the Continuous and the
// Trace window and their settings pages whole, and Tile and Cascade lay the
// windows out inside the MDI area, with the settings panel shown or not,
// while the main window keeps its frame, each window whole at main window
// sizes of common screens, also after a restart; a window chosen from a menu
// comes into view, a chart at its window's use size keeps its simulation mark
// clear of its texts; and stored places beyond the screen.
#include "CLayoutCheck.h"
#include "CMainWindowFixture.h"
#include "CFontRepository.h"
#include "CScreenshot.h"
#include "CVisaSensorTest.h"
#include "CWidgetBase.h"
#include "CXvfbScreen.h"

#include <QApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QSettings>
#include <QtTest>

#include <memory>

using namespace MainWindowFixture;

namespace {

const QSize s_cScreen(1920, 1080);

// What of the sub-windows the area neither shows nor scrolls to, and which
// of them are smaller than their content needs.
QString outOfReach(const QMdiArea& cArea)
{
    const QScrollBar* pH = cArea.horizontalScrollBar();
    const QScrollBar* pV = cArea.verticalScrollBar();
    const QRect cReach(QPoint(pH->minimum() - pH->value(), pV->minimum() - pV->value()),
                       cArea.viewport()->size() + QSize(pH->maximum() - pH->minimum(), pV->maximum() - pV->minimum()));
    QStringList lst;
    for (const QMdiSubWindow* pSub : cArea.subWindowList()) {
        if (!pSub->isVisible())
            continue;
        const QRect r = pSub->geometry();
        const QString sName = pSub->windowTitle();
        if (!cReach.contains(r))
            lst << QStringLiteral("%1 at (%2, %3) %4 x %5 is out of the area's reach (%6, %7) %8 x %9")
                       .arg(sName)
                       .arg(r.x())
                       .arg(r.y())
                       .arg(r.width())
                       .arg(r.height())
                       .arg(cReach.x())
                       .arg(cReach.y())
                       .arg(cReach.width())
                       .arg(cReach.height());
        const QSize cNeeded = pSub->minimumSizeHint();
        if (r.width() < cNeeded.width() || r.height() < cNeeded.height())
            lst << QStringLiteral("%1 is %2 x %3, its content needs %4 x %5")
                       .arg(sName)
                       .arg(r.width())
                       .arg(r.height())
                       .arg(cNeeded.width())
                       .arg(cNeeded.height());
    }
    return lst.join(QLatin1Char('\n'));
}

// The shown sub-windows smaller than their window's size hint, or with a
// text cut off.
QString notWhole(const QMdiArea& cArea)
{
    QStringList lst;
    for (const QMdiSubWindow* pSub : cArea.subWindowList()) {
        if (!pSub->isVisible())
            continue;
        const QString sName = pSub->windowTitle();
        const QSize cUse = pSub->sizeHint();
        if (pSub->width() < cUse.width() || pSub->height() < cUse.height())
            lst << QStringLiteral("%1 is %2 x %3, its content is for %4 x %5")
                       .arg(sName)
                       .arg(pSub->width())
                       .arg(pSub->height())
                       .arg(cUse.width())
                       .arg(cUse.height());
        QStringList lstCut = LayoutCheck::headerTexts(*pSub);
        const QString sCut = LayoutCheck::cutOff(*pSub);
        if (!sCut.isEmpty())
            lstCut.prepend(sCut);
        if (!lstCut.isEmpty())
            lst << sName + QStringLiteral(": ") + lstCut.join(QStringLiteral("; "));
    }
    return lst.join(QLatin1Char('\n'));
}

// Shows every window that has a menu entry; their number.
int openEveryWindow(MainDlg& m)
{
    int iOpen = 0;
    for (int i = 1; i < m.windows().size(); ++i) {
        if (!m.menuActions().at(i))
            continue;
        m.gui_meas_select(i);
        ++iOpen;
    }
    QCoreApplication::processEvents();
    return iOpen;
}

// The main window at a common screen's size, at the screen's top left.
void placeMainWindow(MainDlg& m, const QSize& cSize)
{
    m.move(0, 0);
    m.resize(cSize - (m.frameGeometry().size() - m.size()));
    QCoreApplication::processEvents();
}

// A first start without settings, the main window at a common screen's
// size; null where it does not come up.
std::unique_ptr<MainDlg> firstStartAt(const QSize& cMain)
{
    removeSettingsFiles();
    std::unique_ptr<MainDlg> pMain(newActiveMainWindow());
    if (!pMain || !waitForRunFlag(*pMain))
        return nullptr;
    placeMainWindow(*pMain, cMain);
    return pMain;
}

QString frameText(const QRect& r)
{
    return QStringLiteral("(%1, %2) %3 x %4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
}

} // namespace

class TestMainWindowScreen : public CVisaSensorTest
{
    Q_OBJECT

private slots:
    void theScreenIsTheOneAskedFor()
    {
        QCOMPARE(QGuiApplication::primaryScreen()->availableGeometry().size(), s_cScreen);
    }

    // At the first start the Continuous window and then the Trace window
    // show whole beside their settings pages, all inside the screen.
    void firstStartShowsContinuousAndTraceWhole()
    {
        removeSettingsFiles();
        std::unique_ptr<MainDlg> pMain(newActiveMainWindow());
        QVERIFY(pMain);
        MainDlg& m = *pMain;
        QVERIFY(waitForRunFlag(m));
        QCOMPARE(LayoutCheck::outsideWorkArea(m), QString());
        for (const char* pszName : {"Continuous", "Trace"}) {
            const int i = m.windows().indexOf(windowNamed(m, pszName));
            QVERIFY(i > 0);
            QMdiSubWindow* pSub = m.subWindows().at(i);
            m.gui_meas_select(i);
            QCoreApplication::processEvents();
            QVERIFY(pSub->isVisible());
            const QString sName = QString::fromLatin1(pszName).toLower();
            QCOMPARE(saveScreenshot(m.grab().toImage(), QStringLiteral("mainwindow_first_") + sName), QString());
            QCOMPARE(LayoutCheck::outsideWorkArea(*pSub), QString());
            QCOMPARE(LayoutCheck::cutOff(*pSub), QString());
            QScrollArea* pPage = m.settingsAreas().at(i);
            QVERIFY(pPage && pPage->isVisible());
            QCOMPARE(LayoutCheck::cutOff(*pPage), QString());
            pSub->hide();
        }
    }

    // Stored places beyond the screen: a main window larger than the work
    // area, maximised or not (nothing maximises it on this screen), and
    // windows off the area or without a size. The main window lies inside
    // the work area at the stored size bounded to it, and every window is
    // within the area's reach, also after Tile.
    void storedPlacesBeyondTheScreen_data()
    {
        QTest::addColumn<bool>("bMaximized");
        QTest::newRow("normal") << false;
        QTest::newRow("maximised") << true;
    }
    void storedPlacesBeyondTheScreen()
    {
        QFETCH(bool, bMaximized);
        removeSettingsFiles();
        {
            QSettings s(settingsFile("settings"), QSettings::IniFormat);
            s.setValue("MainWindow/size", QSize(5000, 4000));
            s.setValue("MainWindow/maximized", bMaximized);
            s.setValue("MDI-Continuous/pos", QPoint(-3000, -3000));
            s.setValue("MDI-Continuous/size", QSize(9000, 9000));
            s.setValue("MDI-Trace/pos", QPoint(20000, 20000));
            s.setValue("MDI-Trace/size", QSize(0, -5));
            s.setValue("MDI-Trace/show", true);
        }
        std::unique_ptr<MainDlg> pMain(newActiveMainWindow());
        QVERIFY(pMain);
        MainDlg& m = *pMain;
        QVERIFY(waitForRunFlag(m));
        QCoreApplication::processEvents();
        QCOMPARE(m.size(), s_cScreen - (m.frameGeometry().size() - m.size()));
        QCOMPARE(LayoutCheck::outsideWorkArea(m), QString());
        for (QAction* pAction : {static_cast<QAction*>(nullptr), m.actionTile}) {
            if (pAction)
                pAction->trigger();
            QCoreApplication::processEvents();
            QCOMPARE(LayoutCheck::outsideWorkArea(m), QString());
            QTRY_COMPARE_WITH_TIMEOUT(outOfReach(*m.mdiArea()), QString(), 5000);
        }
    }
    // Eleven windows open, then Tile and Cascade, with the settings panel
    // shown and hidden: the main window keeps its frame, and every window is
    // at least as large as its content needs, in view or within the reach of
    // the area's scroll bars. A panel that returns over tiled windows leaves
    // them as reachable.
    void tileAndCascadeKeepTheMainWindow()
    {
        removeSettingsFiles();
        std::unique_ptr<MainDlg> pMain(newActiveMainWindow());
        QVERIFY(pMain);
        MainDlg& m = *pMain;
        QVERIFY(waitForRunFlag(m));
        int iOpen = 0;
        for (int i = 1; i < m.windows().size() && iOpen < 11; ++i) {
            if (!m.menuActions().at(i))
                continue;
            m.gui_meas_select(i);
            ++iOpen;
        }
        QCOMPARE(iOpen, 11);
        QCoreApplication::processEvents();
        const QRect cFrame = m.frameGeometry();
        QCOMPARE(LayoutCheck::outsideWorkArea(m), QString());

        const struct
        {
            const char* pszStep;
            QAction* pAction;
        } aSteps[] = {{"tile", m.actionTile},
                      {"cascade", m.actionCascade},
                      {"panel hidden", m.actionSettings},
                      {"tile without panel", m.actionTile},
                      {"panel back", m.actionSettings},
                      {"cascade again", m.actionCascade}};
        for (const auto& cStep : aSteps) {
            cStep.pAction->trigger();
            QCoreApplication::processEvents();
            const QString sStep = QLatin1String(cStep.pszStep);
            QCOMPARE(m.w_stacked->isVisible(), sStep != QLatin1String("panel hidden")
                                                    && sStep != QLatin1String("tile without panel"));
            if (sStep == QLatin1String("tile without panel") || sStep == QLatin1String("panel back"))
                QCOMPARE(saveScreenshot(m.grab().toImage(), QStringLiteral("mainwindow_tile_") + sStep.split(' ').last()),
                         QString());
            QVERIFY2(m.frameGeometry() == cFrame, qPrintable(sStep + ": " + frameText(m.frameGeometry())));
            QCOMPARE(LayoutCheck::outsideWorkArea(m), QString());
            // The area settles its scroll bars over a few layout passes.
            QTRY_VERIFY2_WITH_TIMEOUT(outOfReach(*m.mdiArea()).isEmpty(),
                                      qPrintable(sStep + ":\n" + outOfReach(*m.mdiArea())), 5000);
        }
    }

    // Every window open, Tile or Cascade in a main window as large as a small
    // and a large screen: each window at least its content's size, its
    // texts whole, beyond the area where the area scrolls. Stored and read
    // again, with one window stored collapsed to its title bar, every window
    // is as whole.
    void arrangedWindowsStayWhole_data()
    {
        QTest::addColumn<QSize>("cMain");
        QTest::addColumn<bool>("bTile");
        for (const QSize& cSize : {QSize(800, 600), QSize(1024, 768), QSize(1920, 1080)}) {
            const QByteArray cName = QByteArray::number(cSize.width()) + 'x' + QByteArray::number(cSize.height());
            QTest::newRow(cName + " tile") << cSize << true;
            QTest::newRow(cName + " cascade") << cSize << false;
        }
    }
    void arrangedWindowsStayWhole()
    {
        QFETCH(QSize, cMain);
        QFETCH(bool, bTile);
        const QString sTag = QString::fromLatin1(QTest::currentDataTag()).replace(QLatin1Char(' '), QLatin1Char('_'));
        {
            std::unique_ptr<MainDlg> pMain = firstStartAt(cMain);
            QVERIFY(pMain);
            MainDlg& m = *pMain;
            QVERIFY(openEveryWindow(m) > 11);
            const QRect cFrame = m.frameGeometry();
            (bTile ? m.actionTile : m.actionCascade)->trigger();
            QCoreApplication::processEvents();
            QCOMPARE(saveScreenshot(m.grab().toImage(), QStringLiteral("mainwindow_arranged_") + sTag), QString());
            QCOMPARE(m.frameGeometry(), cFrame);
            QTRY_COMPARE_WITH_TIMEOUT(notWhole(*m.mdiArea()), QString(), 5000);
            QTRY_COMPARE_WITH_TIMEOUT(outOfReach(*m.mdiArea()), QString(), 5000);
            QSettings cSettings(settingsFile("settings"), QSettings::IniFormat);
            QVERIFY(m.writeSettings(&cSettings));
            cSettings.setValue("MDI-Gauge/size", QSize(118, 25));
            cSettings.sync();
        }
        std::unique_ptr<MainDlg> pMain(newActiveMainWindow());
        QVERIFY(pMain);
        MainDlg& m = *pMain;
        QVERIFY(waitForRunFlag(m));
        QVERIFY(windowNamed(m, QStringLiteral("Gauge")));
        QCoreApplication::processEvents();
        QCOMPARE(m.size(), cMain - (m.frameGeometry().size() - m.size()));
        QCOMPARE(saveScreenshot(m.grab().toImage(), QStringLiteral("mainwindow_restored_") + sTag), QString());
        QTRY_COMPARE_WITH_TIMEOUT(notWhole(*m.mdiArea()), QString(), 5000);
        QTRY_COMPARE_WITH_TIMEOUT(outOfReach(*m.mdiArea()), QString(), 5000);
    }

    // The windows of the first start tiled in a large main window, which then
    // shrinks to a small screen's size: the area scrolls, the windows stay whole.
    void tiledWindowsStayWholeWhenTheAreaShrinks()
    {
        std::unique_ptr<MainDlg> pMain = firstStartAt(QSize(1920, 1080));
        QVERIFY(pMain);
        MainDlg& m = *pMain;
        m.actionTile->trigger();
        QCoreApplication::processEvents();
        QTRY_COMPARE_WITH_TIMEOUT(notWhole(*m.mdiArea()), QString(), 5000);
        placeMainWindow(m, QSize(800, 600));
        QTRY_COMPARE_WITH_TIMEOUT(notWhole(*m.mdiArea()), QString(), 5000);
        QTRY_COMPARE_WITH_TIMEOUT(outOfReach(*m.mdiArea()), QString(), 5000);
    }

    // A window dragged smaller than its content is stored at the size it is
    // restored at, never at the dragged one.
    void draggedSizeIsStoredWhole()
    {
        std::unique_ptr<MainDlg> pMain = firstStartAt(QSize(1024, 768));
        QVERIFY(pMain);
        MainDlg& m = *pMain;
        for (const QString& sName : {QStringLiteral("Gauge"), QStringLiteral("Data Log")}) {
            const int i = m.windows().indexOf(windowNamed(m, sName));
            QVERIFY2(i > 0, qPrintable(sName));
            m.gui_meas_select(i);
            QMdiSubWindow* pSub = m.subWindows().at(i);
            pSub->resize(118, 25);
            QSettings cSettings(settingsFile("settings"), QSettings::IniFormat);
            QVERIFY(m.writeSettings(&cSettings));
            const QSize cStored = cSettings.value(QStringLiteral("MDI-") + sName + QStringLiteral("/size")).toSize();
            const QSize cUse = pSub->sizeHint();
            QVERIFY2(cStored.width() >= cUse.width() && cStored.height() >= cUse.height(),
                     qPrintable(QStringLiteral("%1 stored %2 x %3, its content is for %4 x %5")
                                    .arg(sName).arg(cStored.width()).arg(cStored.height())
                                    .arg(cUse.width()).arg(cUse.height())));
        }
    }

    // Tile in a small main window, the area scrolled to its far corner, then
    // Cascade: the windows lie where the area shows them, and each window
    // chosen from its menu comes into view.
    void chosenWindowComesIntoView()
    {
        std::unique_ptr<MainDlg> pMain = firstStartAt(QSize(1024, 768));
        QVERIFY(pMain);
        MainDlg& m = *pMain;
        QVERIFY(openEveryWindow(m) > 11);
        m.actionTile->trigger();
        QCoreApplication::processEvents();
        QMdiArea& cArea = *m.mdiArea();
        QScrollBar* pH = cArea.horizontalScrollBar();
        QScrollBar* pV = cArea.verticalScrollBar();
        QTRY_VERIFY_WITH_TIMEOUT(pH->maximum() > 0 && pV->maximum() > 0, 5000);
        pH->setValue(pH->maximum());
        pV->setValue(pV->maximum());
        QCoreApplication::processEvents();
        m.actionCascade->trigger();
        QCoreApplication::processEvents();
        for (int i = 1; i < m.windows().size(); ++i) {
            QAction* pAction = m.menuActions().at(i);
            if (!pAction)
                continue;
            pAction->trigger();
            QCoreApplication::processEvents();
            // The settings panel comes and goes with the chosen window, and the view with it.
            const QRect cView = cArea.viewport()->rect();
            const QMdiSubWindow* pSub = m.subWindows().at(i);
            const QRect cWindow = pSub->geometry();
            // In view as far as the view can hold it, its top left first.
            const QRect cShown = cWindow.intersected(cView);
            QVERIFY2(cView.contains(cWindow.topLeft()) && cShown.width() == std::min(cWindow.width(), cView.width())
                         && cShown.height() == std::min(cWindow.height(), cView.height()),
                     qPrintable(QStringLiteral("%1 at %2, the view %3, H %4..%5=%6 V %7..%8=%9")
                                    .arg(pSub->windowTitle(), frameText(cWindow), frameText(cView))
                                    .arg(pH->minimum()).arg(pH->maximum()).arg(pH->value())
                                    .arg(pV->minimum()).arg(pV->maximum()).arg(pV->value())));
        }
        QCOMPARE(saveScreenshot(m.grab().toImage(), QStringLiteral("mainwindow_chosen_in_view")), QString());
    }

    // A chart whose window is at its use size keeps the place of its
    // "SIMULATION" mark, at x 115 of the top band, clear of its other texts:
    // painted without the mark, the chart shows only its background there.
    void simulationMarkStaysClearAtTheUseSize_data()
    {
        QTest::addColumn<QString>("sWindow");
        QTest::newRow("statistics") << QStringLiteral("Statistics");
        QTest::newRow("timeslot") << QStringLiteral("Timeslot");
    }
    void simulationMarkStaysClearAtTheUseSize()
    {
        QFETCH(QString, sWindow);
        std::unique_ptr<MainDlg> pMain = firstStartAt(QSize(1920, 1080));
        QVERIFY(pMain);
        MainDlg& m = *pMain;
        const int i = m.windows().indexOf(windowNamed(m, sWindow));
        QVERIFY(i > 0);
        m.gui_meas_select(i);
        QMdiSubWindow* pSub = m.subWindows().at(i);
        pSub->resize(pSub->sizeHint());
        QCoreApplication::processEvents();
        CWidgetBase* pChart = pSub->findChild<CWidgetBase*>();
        QVERIFY(pChart && pChart->isVisible() && pChart->m_bSimulation);
        pChart->setSimulation(false);
        const QImage cImage = pChart->grab().toImage();
        pChart->setSimulation(true);
        const int iMark = QFontMetrics(CFontRepository::GetExactFont(14)).horizontalAdvance(QStringLiteral("SIMULATION"));
        const QRgb uBackground = cImage.pixel(1, 1);
        int iTaken = 0;
        for (int x = 115; x < 115 + iMark; ++x)
            for (int y = 0; y < 18; ++y)
                iTaken += cImage.pixel(x, y) != uBackground;
        QCOMPARE(saveScreenshot(pSub->grab().toImage(), QStringLiteral("mainwindow_use_size_") + sWindow.toLower()),
                 QString());
        QVERIFY2(iTaken == 0, qPrintable(QStringLiteral("%1 pixels of other texts under the mark in a %2 px wide chart")
                                             .arg(iTaken)
                                             .arg(pChart->width())));
    }
};

int main(int argc, char** argv)
{
    CXvfbScreen cScreen;
    const QString sFailure = cScreen.start(s_cScreen);
    if (!sFailure.isEmpty()) {
        fprintf(stderr, "%s\n", qPrintable(sFailure));
        return 1;
    }
    QApplication cApp(argc, argv);
    // As QTEST_MAIN sets it, so that texts measure as in the other window tests.
    cApp.setAttribute(Qt::AA_Use96Dpi, true);
    TestMainWindowScreen cTest;
    return QTest::qExec(&cTest, argc, argv);
}

#include "tst_mainwindow_screen.moc"
