// The trace window end to end through the main window with its real row:
// the simulated sensor that the first scan offers, started with F10 and
// stopped with F11, a time gate feeding a sink.
#include "CMainWindowFixture.h"
#include "CVisaSensorTest.h"
#include "CWidgetTrace.h"
#include "TraceDlg.h"

#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

using namespace MainWindowFixture;

class TestMainWindowTrace : public CVisaSensorTest
{
    Q_OBJECT

private slots:
    void simulatedSensorFeedsTheGate()
    {
        std::unique_ptr<MainDlg> pMain = newRealTimeMainWindowWith({"TraceDlg"});
        QVERIFY(pMain);
        MainDlg& m = *pMain;
        QVERIFY(waitForRunFlag(m));
        QCOMPARE(selection(m), QStringLiteral("ZRM-Z00, 000000"));

        auto* pWindow = qobject_cast<TraceDlg*>(windowNamed(m, "Trace"));
        QVERIFY(pWindow);
        // A time gate around the trigger of the 100 us trace.
        QTemporaryDir cDir;
        QSettings cGate(cDir.filePath(QStringLiteral("gate.ini")), QSettings::IniFormat);
        cGate.setValue(QStringLiteral("TraceView/trcv.val.csrven"), 1);
        cGate.setValue(QStringLiteral("TraceView/trcv.val.csrv1"), -2e-5);
        cGate.setValue(QStringLiteral("TraceView/trcv.val.csrv2"), 2e-5);
        pWindow->chart()->readSettings(&cGate, QString());

        QVERIFY(measureWith(m, "Trace", "Trace:Gate Ppk:W"));
        QVERIFY(!CRecordingWindow::callsOf("Data Log: data Trace:Gate Pav:W=").isEmpty());
        QVERIFY(CRecordingWindow::callsOf("Data Log: data Trace:Mkr Ref P:W=").isEmpty());
        QVERIFY(CRecordingWindow::calls().contains("Data Log: headline Trace"));
        QVERIFY(m.isRunFlagSet());

        QVERIFY(stopWith(m, "Trace"));
        QVERIFY(!pWindow->isRunning());
    }
};

QTEST_MAIN(TestMainWindowTrace)
#include "tst_mainwindow_trace.moc"
