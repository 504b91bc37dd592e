// The trace window end to end through the main window with its real row:
// the simulated sensor that the first scan offers, started with F10 and
// stopped with F11, a time gate feeding a sink; a time base that one sensor
// had to limit is kept across sessions for the sensor that allows it, and a
// time base entered at its limit gives a trace time the sensor's own range
// check takes.
#include "CLegacyBus.h"
#include "CMainWindowFixture.h"
#include "CNumericEntry.h"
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

    // The time base at each of its limits (a tenth of the sensor's shortest
    // and longest trace) by each entry of the field, with a legacy sensor on
    // the simulated bus and one of the simulated VISA library: the field
    // shows the limit, and the start passes the sensor's range check and
    // feeds a gate of one division on each side of the trigger. The simulated
    // legacy sensor takes about half a minute for a trace of 1 s, so there
    // the trace time that follows the check reaching the sensor stands for
    // the results.
    void timeBaseAtItsLimitPassesTheSensorsCheck_data()
    {
        QTest::addColumn<bool>("bVisa");
        QTest::addColumn<int>("iEntry");
        QTest::addColumn<QString>("sTyped");
        QTest::addColumn<QString>("sShown");
        QTest::addColumn<bool>("bFed");
        const struct {
            bool bVisa;
            const char* pszSensor;
            const char* pszMin;
        } acSensors[] = {{false, "ZRM-Z81", "100 ns"}, {true, "ZRM18S", "1 us"}};
        for (const auto& c : acSensors) {
            const QString sMin = QLatin1String(c.pszMin);
            const QString sMax = QStringLiteral("100 ms");
            const auto row = [&](const char* pszEntry) -> QTestData& {
                return QTest::addRow("%s %s", c.pszSensor, pszEntry) << c.bVisa;
            };
            row("Set to Min") << int(NumericEntry::SetToMin) << QString() << sMin << true;
            row("typed 0") << int(NumericEntry::Typed) << "0" << sMin << true;
            row(qPrintable("typed " + sMin)) << int(NumericEntry::Typed) << sMin << sMin << true;
            row("Set to Max") << int(NumericEntry::SetToMax) << QString() << sMax << c.bVisa;
            row("typed 100 ms") << int(NumericEntry::Typed) << sMax << sMax << c.bVisa;
        }
    }
    void timeBaseAtItsLimitPassesTheSensorsCheck()
    {
        QFETCH(bool, bVisa);
        QFETCH(int, iEntry);
        QFETCH(QString, sTyped);
        QFETCH(QString, sShown);
        QFETCH(bool, bFed);
        const std::string sSensor = bVisa ? std::string() : m_cBus.plug("ZRM-Z81", "100001");
        std::unique_ptr<MainDlg> pMain = bVisa ? newRealTimeMainWindowSelecting({"TraceDlg"}, "ZRM18S", "100937")
                                               : newRealTimeMainWindowSelecting({"TraceDlg"}, "ZRM-Z81", "100001");
        QVERIFY(pMain);
        MainDlg& m = *pMain;
        auto* pWindow = qobject_cast<TraceDlg*>(windowNamed(m, "Trace"));
        QVERIFY(pWindow);
        QtNumericEdit* pField = pWindow->getSettingsWidget()->findChild<QtNumericEdit*>(QStringLiteral("le_xdiv"));
        QVERIFY(NumericEntry::enter(pField, NumericEntry::EKind(iEntry), sTyped));
        QCOMPARE(pField->text().trimmed(), sShown);

        QTemporaryDir cDir;
        QSettings cGate(cDir.filePath(QStringLiteral("gate.ini")), QSettings::IniFormat);
        cGate.setValue(QStringLiteral("TraceView/trcv.val.csrven"), 1);
        cGate.setValue(QStringLiteral("TraceView/trcv.val.csrv1"), -pField->getDoubleValue());
        cGate.setValue(QStringLiteral("TraceView/trcv.val.csrv2"), pField->getDoubleValue());
        pWindow->chart()->readSettings(&cGate, QString());

        if (!bVisa)
            m_cBus.sensors().clear(sSensor);
        const bool bMeasured = bFed ? measureWith(m, "Trace", "Trace:Gate Pav:W")
                                    : startWith(m, "Trace") && QTest::qWaitFor([&] {
                                          return !m_cBus.sensors().commands(sSensor).filter("TRAC:TIME").isEmpty();
                                      }, 20000);
        QVERIFY(stopWith(m, "Trace"));
        const QStringList lstRefused = logLines(m).filter("out of range");
        QVERIFY2(lstRefused.isEmpty(), qPrintable(lstRefused.join('\n')));
        QVERIFY(bMeasured);
    }
};

QTEST_MAIN(TestMainWindowTrace)
#include "tst_mainwindow_trace.moc"
