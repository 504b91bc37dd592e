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

    // A connection after the sensor's selection that reads new firmware
    // (another window's run, a flash) renames it on the next printout.
    void firmwareOfTheNewestConnection()
    {
        std::unique_ptr<MainDlg> pMain = newMainWindowWith({"TraceDlg"});
        QVERIFY(pMain);
        MainDlg& m = *pMain;
        QTemporaryDir cDir;
        BaseDlg* pWindow = windowNamed(m, QStringLiteral("Trace"));
        QVERIFY(pWindow);
        int iPrint = 0;
        const auto printed = [&]() {
            const QString sPdf = cDir.filePath(QStringLiteral("p%1.pdf").arg(++iPrint));
            CScriptedPrintDialogs cDialogs;
            cDialogs.push(sPdf);
            pWindow->hardcopy(false, 800, 600);
            return runTool(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), sPdf, QStringLiteral("-")});
        };
        QVERIFY(pickSensor(m, "ZRM18S", "100937"));
        QString sText = printed();
        QVERIFY2(sText.contains(QLatin1String("FW 16.01.00")), qPrintable(sText));
        set(s_pszUsb, QStringLiteral("info = Type:ZRM18S\\nSW Build:16.02.00\\nMinPower:-67.0"));
        {
            CVisaTestDevice cDevice;
            QVERIFY(connectTo(cDevice, "ZRM18S", "100937"));
            cDevice.device_disconnect();
        }
        sText = printed();
        QVERIFY2(sText.contains(QLatin1String("FW 16.02.00")) && !sText.contains(QLatin1String("16.01.00")),
                 qPrintable(sText));
    }
};

QTEST_MAIN(TestMainWindowPrintouts)
#include "tst_mainwindow_printouts.moc"
