// The data logger fed by the two multi-sensor windows through a long session,
// as the main window connects them: stops and starts, a sensor that goes and
// comes back, zeroing, levels changed while measuring, the log started before
// and after its source, and a start that follows the end of the worker's
// thread before the window has handled that end. Every log file is read back
// and must hold one line per elapsed interval, each channel's minimum,
// maximum and average those of the values the window sent, "Old Data" where
// a channel sent none.
#include "LoggedSource.h"

namespace {

typedef MultiDlgTestAccess M;
typedef OTAMultiDlgTestAccess O;
using MultiDlgTestSteps::child;

const char* const s_pszOta1 = "USB0::0x1D7E::0x0195::300001::INSTR";
const char* const s_pszOta2 = "USB0::0x1D7E::0x0195::300002::INSTR";

} // namespace

class TestDataLogSources : public CLoggedSourceTest
{
    Q_OBJECT

private slots:
    void multiChannelSession();
    void overTheAirSession();

private:
    template <typename TDlg>
    static bool zeroed(TDlg& cDlg)
    {
        cDlg.meas_ack_start(1);
        return QTest::qWaitFor([&] { return cDlg.getSettingsWidget()->isEnabled(); }, 30000);
    }
    // The main (20 s) run: one line per elapsed second.
    static QString everySecond(const CLoggedSource& cLogged, int iRun)
    {
        const CLoggedSource::Run& cRun = cLogged.runs().at(iRun);
        const CLogTable cTable = readLog(cRun.sFile);
        const int iElapsed = int(cRun.dEnd - cRun.dStart);
        if (iElapsed < 20 || cTable.lstValues.size() < iElapsed - 1)
            return QStringLiteral("%1 lines for %2 s").arg(cTable.lstValues.size()).arg(cRun.dEnd - cRun.dStart);
        return QString();
    }

    // What the session does to the last sensor of the list and to the levels.
    struct Steps
    {
        std::function<void()> fGone, fBack, fLevel, fOtherLevel;
    };
    // The session: the log before the source, the source stopped; the source
    // before the log, the last sensor gone mid-run, which ends both; it comes
    // back, found by the next scan, and all are zeroed; the source started,
    // stopped and started again at once, the log after it for 22 s with levels
    // changed. Then every file is checked.
    template <typename TDlg, typename TAccess>
    void session(TDlg& cDlg, CLoggedSource& cLogged, const QList<QStringList>& lstSensors, const Steps& cSteps)
    {
        QVERIFY(cLogged.start());
        pass(1000);
        QVERIFY(started(cDlg, cLogged));
        pass(3000);
        QVERIFY(stopped(cDlg, cLogged));
        QVERIFY(started(cDlg, cLogged));
        pass(1500);
        QVERIFY(cLogged.start());
        pass(2500);
        cSteps.fGone();
        QVERIFY(QTest::qWaitFor([&] { return !cDlg.isRunning() && !cLogged.logger().logRunning(); }, 20000));
        MultiDlgTestSteps::scan(cDlg, lstSensors.mid(0, lstSensors.size() - 1));
        cSteps.fBack();
        MultiDlgTestSteps::scan(cDlg, lstSensors);
        QVERIFY(zeroed(cDlg));
        QVERIFY(started(cDlg, cLogged));
        pass(2000);
        QVERIFY((restartedAtOnce<TDlg, TAccess>(cDlg, cLogged)));
        pass(1500);
        QVERIFY(cLogged.start());
        pass(7000);
        cSteps.fLevel();
        pass(7000);
        cSteps.fOtherLevel();
        pass(7500);
        QVERIFY(stopped(cDlg, cLogged));

        QCOMPARE(cLogged.runs().size(), 3);
        for (int i = 0; i < cLogged.runs().size(); ++i) {
            const QString sProblem = cLogged.check(i);
            QVERIFY2(sProblem.isEmpty(), qPrintable(sProblem));
        }
        const QString sProblem = everySecond(cLogged, 2);
        QVERIFY2(sProblem.isEmpty(), qPrintable(sProblem));
    }

};

void TestDataLogSources::multiChannelSession()
{
    const std::vector<std::string> asNames = plugLegacy();
    const std::string sZ81 = asNames[0];
    const std::string sZ21 = asNames[2];
    std::string sZ85 = asNames[3];
    const QList<QStringList> lstSensors = s_lstLegacy;
    MultiDlg cMulti;
    setUpMulti(cMulti);
    CLoggedSource cLogged(cMulti, QStringLiteral("Multi"), s_lstMultiFeeds, s_lstMultiItems);
    session<MultiDlg, M>(cMulti, cLogged, lstSensors,
                         {[&] { m_cBus.unplug(sZ85); },
                          [&] {
                              sZ85 = m_cBus.plug("ZRM-Z85", "100004", "level=1e-6");
                              CClock::setScale(1.0);
                          },
                          [&] { CSimSensors::control("set " + sZ81 + " level=2e-3"); },
                          [&] { CSimSensors::control("set " + sZ21 + " level=4e-5"); }});
}

void TestDataLogSources::overTheAirSession()
{
    for (const char* pszResource : {s_pszOta1, s_pszOta2})
        set(pszResource, QStringLiteral("cav.noise = 0"));
    const QList<QStringList> lstSensors = {{"ZRMM3", "300001", "", ""}, {"ZRMM3", "300002", "", ""}};
    OTAMultiDlg cOta;
    MultiDlgTestSteps::scanAndAssign<OTAMultiDlg, O>(cOta, lstSensors);
    // Math 1: sensor 1 antenna 1 + sensor 2 antenna 3.
    QWidget* pPanel = cOta.getSettingsWidget();
    child<QComboBox>(pPanel, "cb_chan_a")->setCurrentIndex(1);
    child<QComboBox>(pPanel, "cb_chan_b")->setCurrentIndex(5);
    CLoggedSource cLogged(cOta, QStringLiteral("OTA Multi"),
                          {"OTA Multi:Ch 1 Ant 1:W", "OTA Multi:Ch 1 Ant 2:W", "OTA Multi:Ch 2 Ant 3:W",
                           "OTA Multi:Math 1:1"},
                          {1, 2, 6, 13});
    session<OTAMultiDlg, O>(cOta, cLogged, lstSensors,
                            {[&] { set(s_pszOta2, QStringLiteral("present = no")); },
                             [&] { set(s_pszOta2, QStringLiteral("present = yes")); },
                             [&] { set(s_pszOta1, QStringLiteral("ota.levels = 3e-5,1e-4,5e-5")); },
                             [&] { set(s_pszOta2, QStringLiteral("ota.levels = 4e-5,5e-5,9e-5")); }});
}

QTEST_MAIN(TestDataLogSources)
#include "tst_datalogsources.moc"
