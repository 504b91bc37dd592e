// The trace window end to end through the main window with its real row:
// the simulated sensor that the first scan offers, started with F10 and
// stopped with F11, a time gate feeding a sink; a time base that one sensor
// had to limit is kept across sessions for the sensor that allows it.
#include "CLegacyBus.h"
#include "CMainWindowFixture.h"
#include "CVisaSensorTest.h"
#include "CWidgetTrace.h"
#include "QtNumericEdit.h"
#include "TraceDlg.h"

#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

using namespace MainWindowFixture;

class TestMainWindowTrace : public CVisaSensorTest
{
    Q_OBJECT

    CLegacyBus m_cBus;

private slots:
    void cleanup()
    {
        m_cBus.cleanup();
        CVisaSensorTest::cleanup();
    }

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

    // 10 us per division with a sensor whose traces last from 1 us; one
    // session with only a sensor whose traces last 1 ms at least, which shows
    // 100 us and says so; the first sensor of the third session shows and is
    // sent 10 us again. The trigger stays in the middle of the trace.
    void timeBaseLimitedForOneSensorIsKept()
    {
        const auto stored = [](const char* pszKey) {
            return QSettings(settingsFile("settings"), QSettings::IniFormat).value(QLatin1String(pszKey)).toDouble();
        };
        const auto field = [](MainDlg& m, const char* pszName) {
            return windowNamed(m, "Trace")->getSettingsWidget()->findChild<QtNumericEdit*>(QLatin1String(pszName));
        };
        std::string sSensor = m_cBus.plug("ZRM-Z85", "100085");
        {
            std::unique_ptr<MainDlg> pMain = newRealTimeMainWindowWith({"TraceDlg"});
            QVERIFY(pMain);
            QCOMPARE(selection(*pMain), QStringLiteral("ZRM-Z85, 100085"));
            field(*pMain, "le_xdiv")->setVal(1e-5);
            QCOMPARE(field(*pMain, "le_xdiv")->getDoubleValue(), 1e-5);
            pMain->actionExit->trigger();
        }
        QCOMPARE(stored("Trace/trc.val.xdiv"), 1e-5);
        QCOMPARE(stored("Trace/trc.val.xofspercent"), 50.0);
        m_cBus.unplug(sSensor);
        sSensor = m_cBus.plug("ZRM-Z11", "100011");
        {
            std::unique_ptr<MainDlg> pMain(newActiveMainWindow());
            QVERIFY(pMain);
            QCOMPARE(selection(*pMain), QStringLiteral("ZRM-Z11, 100011"));
            QtNumericEdit* pField = field(*pMain, "le_xdiv");
            QCOMPARE(pField->getDoubleValue(), 1e-4);
            QVERIFY2(pField->toolTip().contains("Limited to the range; asked: 10 us"), qPrintable(pField->toolTip()));
            QCOMPARE(field(*pMain, "le_trigpos")->getDoubleValue(), 5e-4);
            pMain->actionExit->trigger();
        }
        // The trigger keeps its place in the trace.
        QCOMPARE(stored("Trace/trc.val.xdiv"), 1e-5);
        QCOMPARE(stored("Trace/trc.val.xofspercent"), 50.0);
        m_cBus.unplug(sSensor);
        sSensor = m_cBus.plug("ZRM-Z85", "100085");
        std::unique_ptr<MainDlg> pMain(newActiveMainWindow());
        QVERIFY(pMain);
        MainDlg& m = *pMain;
        QCOMPARE(selection(m), QStringLiteral("ZRM-Z85, 100085"));
        QCOMPARE(field(m, "le_xdiv")->getDoubleValue(), 1e-5);
        QVERIFY2(!field(m, "le_xdiv")->toolTip().contains("Limited"), qPrintable(field(m, "le_xdiv")->toolTip()));
        QCOMPARE(field(m, "le_trigpos")->getDoubleValue(), 5e-5);
        m_cBus.sensors().clear(sSensor);
        QVERIFY(startWith(m, "Trace"));
        QStringList lstSent;
        QVERIFY(QTest::qWaitFor([&] {
            lstSent = m_cBus.sensors().commands(sSensor).filter("TRAC:TIME");
            return !lstSent.isEmpty();
        }, 20000));
        QVERIFY(stopWith(m, "Trace"));
        QVERIFY2(lstSent.count("SENS:TRAC:TIME 1.000000e-04") == lstSent.size(), qPrintable(lstSent.join('|')));
    }
};

QTEST_MAIN(TestMainWindowTrace)
#include "tst_mainwindow_trace.moc"
