// The printouts of the trace, timeslot and statistics windows through the
// main window with their real rows: from the selection of a sensor on, before
// any measurement, they name its type, serial number and firmware.
#include "CMainWindowFixture.h"
#include "CPrintDialogs.h"
#include "CToolRun.h"
#include "CVisaSensorTest.h"

#include <QTemporaryDir>
#include <QtTest>

using namespace MainWindowFixture;

class TestMainWindowPrintouts : public CVisaSensorTest
{
    Q_OBJECT

private slots:
    void firmwareOnTheFirstPrintout()
    {
        std::unique_ptr<MainDlg> pMain = newMainWindowWith({"TraceDlg", "TimeslotDlg", "StatisticsDlg"});
        QVERIFY(pMain);
        MainDlg& m = *pMain;
        QVERIFY(pickSensor(m, "ZRM18S", "100937"));
        QTemporaryDir cDir;
        for (const char* pszWindow : {"Trace", "Timeslot", "Statistics"}) {
            BaseDlg* pWindow = windowNamed(m, QLatin1String(pszWindow));
            QVERIFY2(pWindow, pszWindow);
            QVERIFY(!pWindow->isRunning());
            const QString sPdf = cDir.filePath(QLatin1String(pszWindow) + QStringLiteral(".pdf"));
            CScriptedPrintDialogs cDialogs;
            cDialogs.push(sPdf);
            pWindow->hardcopy(false, 800, 600);
            const QString sText =
                runTool(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), sPdf, QStringLiteral("-")});
            QVERIFY2(sText.contains(QLatin1String("ZRM18S 100937")) && sText.contains(QLatin1String("FW 16.01.00")),
                     qPrintable(pszWindow + QStringLiteral(": ") + sText));
        }
    }
};

QTEST_MAIN(TestMainWindowPrintouts)
#include "tst_mainwindow_printouts.moc"
