// The three-antenna trace window end to end through the main window with its
// real row: a three-antenna sensor of the simulated VISA library picked in the
// lower panel, started with F10 until its traces reach the chart, stopped
// with F11, and the window's sub-window kept in the settings file.
#include "CDlgOTATrace.h"
#include "CMainWindowFixture.h"
#include "CMeasWorker.h"
#include "CQueuedSignalSpy.h"
#include "CVisaSensorTest.h"

#include <QtTest>

using namespace MainWindowFixture;

namespace {

const char* const s_pszOta = "USB0::0x1D7E::0x0195::300002::INSTR";
const char* const s_pszWindow = "OTA Trace";

} // namespace

class TestMainWindowOtaTrace : public CVisaSensorTest
{
    Q_OBJECT

private slots:
    void init()
    {
        CVisaSensorTest::init();
        control(QStringLiteral("define\n[%1]\nmodel = sensor\nidn = VALDMARK,ZRMM3,1426.0001K02/300002,16.01.00\n"
                               "info = Type:ZRMM3\\nSW Build:16.01.00\\nAntenna 1 Type:Patch\\nAntenna 2 Type:Patch\\n"
                               "Antenna 3 Type:Patch\ntrace.antennas = 3\ntrace.meastime = 0\n"
                               "frequency.min = 23.5e9\nfrequency.max = 44e9\n")
                    .arg(QLatin1String(s_pszOta)));
    }

    void threeAntennaSensorRunsAndStops()
    {
        std::unique_ptr<MainDlg> pMain = newMainWindowWith({"CDlgOTATrace"});
        QVERIFY(pMain);
        MainDlg& m = *pMain;
        QVERIFY(pickSensor(m, "ZRMM3", "300002"));

        auto* pWindow = qobject_cast<CDlgOTATrace*>(windowNamed(m, s_pszWindow));
        QVERIFY(pWindow);
        QVERIFY(pWindow->isEnabled());
        CQueuedSignalSpy cData(pWindow->worker(), &CMeasWorker::data_available);
        QVERIFY(startWith(m, s_pszWindow));
        QVERIFY2(QTest::qWaitFor([&] { return cData.size() >= 2; }, 20000), qPrintable(logLines(m).join('\n')));
        QVERIFY(m.isRunFlagSet());
        const QStringList lstSent = commands(s_pszOta);
        QVERIFY2(lstSent.contains(QStringLiteral("SENS:CHAN3:ENAB ON")), qPrintable(lstSent.join('|')));

        QVERIFY(stopWith(m, s_pszWindow));
        QVERIFY(!pWindow->isRunning());

        m.close();
        QSettings cWritten(settingsFile("settings"), QSettings::IniFormat);
        QVERIFY2(cWritten.childGroups().contains(QStringLiteral("MDI-OTA Trace")),
                 qPrintable(cWritten.childGroups().join('|')));
        QVERIFY(cWritten.childGroups().contains(QStringLiteral("OTATrace")));
    }
};

QTEST_MAIN(TestMainWindowOtaTrace)
#include "tst_mainwindow_otatrace.moc"
