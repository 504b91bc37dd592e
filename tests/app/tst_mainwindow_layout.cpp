// The main window at its default size with every real window: each settings
// page shows its controls whole with the fonts of the machine, and each
// window opens inside the MDI area.
#include "CLayoutCheck.h"
#include "CMainWindowFixture.h"
#include "CScreenshot.h"
#include "CVisaSensorTest.h"

#include <QMdiArea>
#include <QMdiSubWindow>
#include <QScrollArea>
#include <QtTest>

#include <memory>

using namespace MainWindowFixture;

class TestMainWindowLayout : public CVisaSensorTest
{
    Q_OBJECT

private slots:
    // Each page scrolls downwards at most, never sideways, and cuts no text.
    void settingsPagesFitTheDefaultSize()
    {
        removeSettingsFiles();
        std::unique_ptr<MainDlg> pMain(newActiveMainWindow());
        QVERIFY(pMain);
        MainDlg& m = *pMain;
        QVERIFY(waitForRunFlag(m));
        int iPages = 0;
        for (int i = 0; i < m.windows().size(); ++i) {
            QScrollArea* pArea = m.settingsAreas().value(i);
            if (!pArea)
                continue;
            ++iPages;
            m.gui_meas_select(i);
            QVERIFY(pArea->isVisible());
            // The page's scroll bars follow its layout, which the event loop settles.
            QCoreApplication::processEvents();
            const QString sName = m.windows().at(i)->getMyName();
            if (sName == QLatin1String("Trace") || sName == QLatin1String("Timeslot"))
                QCOMPARE(saveScreenshot(m.grab().toImage(), QStringLiteral("mainwindow_") + sName.toLower()), QString());
            const QString sCut = LayoutCheck::cutOff(*pArea);
            QVERIFY2(sCut.isEmpty(), qPrintable(sName + QStringLiteral(": ") + sCut));
        }
        QVERIFY(iPages > 10);
    }

    // The sinks open where the list puts them, 5 px further for each window:
    // the data logger, far down the list, inside the area all the same, as
    // far as the area holds its content.
    void windowsOpenInsideTheArea()
    {
        removeSettingsFiles();
        std::unique_ptr<MainDlg> pMain(newActiveMainWindow());
        QVERIFY(pMain);
        MainDlg& m = *pMain;
        QVERIFY(waitForRunFlag(m));
        for (const char* pszName : {"Data Log", "Limit Monitor", "Trace"}) {
            const int i = m.windows().indexOf(windowNamed(m, pszName));
            QMdiSubWindow* pSub = m.subWindows().at(i);
            QVERIFY(pSub->isHidden());
            m.gui_meas_select(i);
            QCoreApplication::processEvents();
            QVERIFY(pSub->isVisible());
            // Inside the area as far as the area holds the window's content;
            // a window that needs more starts at the area's edge and the area scrolls.
            const QSize cView = m.mdiArea()->viewport()->size();
            const QSize cUse = pSub->sizeHint().expandedTo(pSub->minimumSizeHint());
            const QRect r = pSub->geometry();
            const auto fitsAlong = [](int iFirst, int iLength, int iView, int iUse) {
                return iFirst >= 0 && (iFirst + iLength <= iView || (iFirst == 0 && iLength <= iUse));
            };
            QVERIFY2(fitsAlong(r.x(), r.width(), cView.width(), cUse.width())
                         && fitsAlong(r.y(), r.height(), cView.height(), cUse.height()),
                     qPrintable(LayoutCheck::outsideWorkArea(*pSub)
                                + QStringLiteral(", its content is for %1 x %2").arg(cUse.width()).arg(cUse.height())));
            if (QLatin1String(pszName) == QLatin1String("Data Log"))
                QCOMPARE(saveScreenshot(m.grab().toImage(), QStringLiteral("mainwindow_datalog")), QString());
        }
    }
};

QTEST_MAIN(TestMainWindowLayout)
#include "tst_mainwindow_layout.moc"
