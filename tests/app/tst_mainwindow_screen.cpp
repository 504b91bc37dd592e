// The main window with every real window on a 1600 x 1000 screen of its own
// X server: the first start at the default size shows the Continuous and the
// Trace window and their settings pages whole, and Tile and Cascade lay the
// windows out inside the MDI area, with the settings panel shown or not,
// while the main window keeps its frame; and stored places beyond the
// screen.
#include "CLayoutCheck.h"
#include "CMainWindowFixture.h"
#include "CScreenshot.h"
#include "CVisaSensorTest.h"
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

const QSize s_cScreen(1600, 1000);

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
