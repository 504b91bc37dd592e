// The over-the-air single-sensor window end to end through the main window
// with its real row: the simulated sensor of the first scan and a three-antenna
// sensor of the simulated VISA library, each started with F10, feeding a sink,
// zeroed and stopped with F11; the sensor vanishing mid-run ends the run; a
// frequency restored at start is limited by the sensor used.
#include "CMainWindowFixture.h"
#include "CVisaSensorTest.h"
#include "QtNumericEdit.h"

#include <QtTest>

using namespace MainWindowFixture;

namespace {

const char* const s_pszOta = "USB0::0x1D7E::0x0195::300001::INSTR";
const char* const s_pszWindow = "OTA Single";

} // namespace

class TestMainWindowOta : public CVisaSensorTest
{
    Q_OBJECT

private:
    static bool measure(MainDlg& m) { return measureWith(m, s_pszWindow, "OTA Single:Antenna 1:W"); }

private slots:
    void init()
    {
        CVisaSensorTest::init();
        control(QStringLiteral("define\n[%1]\nmodel = sensor\nidn = VALDMARK,ZRMM3,1426.0001K02/300001,16.01.00\n"
                               "info = Type:ZRMM3\\nSW Build:16.01.00\\nAntenna 1 Type:Patch\\n"
                               "Antenna 2 Type:Patch\\nAntenna 3 Type:Patch\n"
                               "ota.levels = 1e-5,2e-5,3e-5\ncav.meastime = 0\n"
                               "frequency.min = 23.5e9\nfrequency.max = 44e9\n")
                    .arg(QLatin1String(s_pszOta)));
    }

    void simulatedSensorOfTheFirstScan()
    {
        std::unique_ptr<MainDlg> pMain = newMainWindowWith({"OTASingleDlg"});
        QVERIFY(pMain);
        MainDlg& m = *pMain;
        QCOMPARE(selection(m), QString("ZRM-Z00, 000000"));
        QVERIFY(measure(m));
        QVERIFY(m.isRunFlagSet());
        QVERIFY(lastFeed("OTA Single:Antenna 1:W") > 0.0);
        QVERIFY(!CRecordingWindow::callsOf("Data Log: data OTA Single:Average:1=").isEmpty());
        QVERIFY(zeroShowsBlueThenGreen(windowNamed(m, s_pszWindow)));
        QVERIFY(stopWith(m, s_pszWindow));
        QVERIFY(!m.isRunFlagSet());
    }

    void threeAntennaSensor()
    {
        std::unique_ptr<MainDlg> pMain = newMainWindowWith({"OTASingleDlg"});
        QVERIFY(pMain);
        MainDlg& m = *pMain;
        QVERIFY(pickSensor(m, "ZRMM3", "300001"));
        QVERIFY(measure(m));
        // The simulated sensor's antennas near their levels.
        const double adLevels[] = {1e-5, 2e-5, 3e-5};
        for (int i = 0; i < 3; ++i) {
            const double dValue = lastFeed(QString("OTA Single:Antenna %1:W").arg(i + 1));
            QVERIFY2(std::fabs(dValue - adLevels[i]) < 0.2 * adLevels[i], qPrintable(QString::number(dValue)));
        }
        QVERIFY(zeroShowsBlueThenGreen(windowNamed(m, s_pszWindow)));
        QVERIFY(stopWith(m, s_pszWindow));
        QVERIFY(commands(s_pszOta).filter("SENS:FREQ").size() > 0);
    }

    // 24 GHz set in the lower panel with the three-antenna sensor, which allows
    // it: after a restart, which reads it while only the simulated sensor of
    // 18 GHz is known, the window sends 24 GHz once that sensor is selected.
    void restoredFrequencyIsLimitedByTheSensorUsed()
    {
        {
            std::unique_ptr<MainDlg> pMain = newMainWindowWith({"OTASingleDlg"});
            QVERIFY(pMain);
            QVERIFY(pickSensor(*pMain, "ZRMM3", "300001"));
            pMain->generalDlg()->findChild<QtNumericEdit*>(QStringLiteral("le_freq"))->setVal(24e9);
            QCOMPARE(pMain->generalDlg()->getRf(), 24e9);
            pMain->close();
        }
        std::unique_ptr<MainDlg> pMain(newActiveMainWindow());
        QVERIFY(pMain);
        MainDlg& m = *pMain;
        QVERIFY(pickSensor(m, "ZRMM3", "300001"));
        QCOMPARE(m.generalDlg()->getRf(), 24e9);
        commands(s_pszOta);
        QVERIFY(measure(m));
        QVERIFY(stopWith(m, s_pszWindow));
        const QStringList lstSent = commands(s_pszOta).filter(QRegularExpression("^SENS:FREQ "));
        QVERIFY(!lstSent.isEmpty());
        for (const QString& sSent : lstSent)
            QVERIFY2(sSent.section(' ', 1).toDouble() == 24e9, qPrintable(sSent));
        QVERIFY(!logLines(m).join('\n').contains("out of range"));
    }

    void sensorVanishingMidRun()
    {
        std::unique_ptr<MainDlg> pMain = newMainWindowWith({"OTASingleDlg"});
        QVERIFY(pMain);
        MainDlg& m = *pMain;
        QVERIFY(pickSensor(m, "ZRMM3", "300001"));
        QVERIFY(measure(m));
        control(QStringLiteral("remove ") + s_pszOta);
        QVERIFY(waitForRunFlag(m));
        QCOMPARE(m.subWindows().at(m.windows().indexOf(windowNamed(m, s_pszWindow)))->windowTitle(),
                 QString(s_pszWindow));
        QVERIFY(!windowNamed(m, s_pszWindow)->isRunning());
        // The error reached the message log, which shows itself.
        QVERIFY(QTest::qWaitFor([&] { return m.logDlg()->isVisible(); }, 5000));
    }
};

QTEST_MAIN(TestMainWindowOta)
#include "tst_mainwindow_ota.moc"
