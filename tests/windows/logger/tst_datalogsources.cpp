// The data logger fed by the two multi-sensor windows through a long session,
// as the main window connects them: stops and starts, a sensor that goes and
// comes back, zeroing, levels changed while measuring, the log started before
// and after its source, and a start that follows the end of the worker's
// thread before the window has handled that end. Every log file is read back
// and must hold one line per elapsed interval, each channel's minimum,
// maximum and average those of the values the window sent, "Old Data" where
// a channel sent none.
#include "CClock.h"
#include "CLegacyBus.h"
#include "CMeasMulti.h"
#include "CMeasOTAMulti.h"
#include "CVisaSensorTest.h"
#include "DataLogDlg.h"
#include "DataLogFixture.h"
#include "LogReader.h"
#include "MultiDlg.h"
#include "MultiDlgTestSteps.h"
#include "OTAMultiDlg.h"

#include <QTemporaryDir>

#include <cmath>
#include <functional>

struct MultiDlgTestAccess
{
    static int& current(MultiDlg& d) { return d.m_iCurChannel; }
    static void update(MultiDlg& d) { d.gui_update_settings(); }
    static QThread& worker(MultiDlg& d) { return *d.m_pMeas; }
};

struct OTAMultiDlgTestAccess
{
    static int& current(OTAMultiDlg& d) { return d.m_iCurChannel; }
    static void update(OTAMultiDlg& d) { d.gui_update_settings(); }
    static QThread& worker(OTAMultiDlg& d) { return *d.m_pMeas; }
};

struct DataLogDlgTestAccess
{
    // The start of the logger's stopwatch on the program clock.
    static double stopwatchStart(const DataLogDlg& d) { return CClock::nowSeconds() - d.m_cStopwatch.elapsed(); }
};

namespace {

typedef MultiDlgTestAccess M;
typedef OTAMultiDlgTestAccess O;
using MultiDlgTestSteps::child;

const char* const s_pszOta1 = "USB0::0x1D7E::0x0195::300001::INSTR";
const char* const s_pszOta2 = "USB0::0x1D7E::0x0195::300002::INSTR";

// A data logger wired to a source window as the main window wires them, with
// channels 1 to 4 on four of the source's feeds, logging to files at 1 s. It
// notes every value of those feeds that reaches it while a log runs, with the
// program clock at its arrival, and works out the lines the file must hold.
class CLoggedSource : public QObject
{
public:
    struct Feed
    {
        int iChannel;      // from 0
        double dValue;
        double dStamp;     // the source's time stamp, s
        double dArrival;   // program clock, s
    };
    struct Run
    {
        QString sFile;
        double dStart = 0.0;
        double dEnd = 0.0;
        QVector<Feed> vFeeds;
    };

    // lstFeeds: the feed names of channels 1 to 4; iItems: their items in the channel boxes.
    template <typename TSource>
    CLoggedSource(TSource& cSource, const QString& sMeas, const QStringList& lstFeeds, const QList<int>& lstItems)
        : m_sMeas(sMeas), m_lstFeeds(lstFeeds), m_lstItems(lstItems)
    {
        connect(&cSource, &TSource::datasink_configure, &m_cLog, &DataLogDlg::slot_datasink_configure);
        // Noted before the logger takes the value, at the same clock.
        connect(&cSource, &TSource::datasink_send_data, this, [this](const QString& sName, double dValue, double dTime) {
            const int iChannel = m_lstFeeds.indexOf(sName);
            if (m_cLog.logRunning() && iChannel >= 0 && !m_vRuns.isEmpty())
                m_vRuns.last().vFeeds.append({iChannel, dValue, dTime, CClock::nowSeconds()});
        });
        connect(&cSource, &TSource::datasink_send_data, &m_cLog, &DataLogDlg::slot_datasink_receive_data);
        // The main window ends every log when a run under its control ends.
        connect(&cSource, &BaseDlg::stopped, &m_cLog, &DataLogDlg::all_stopped);
        connect(&m_cLog, &DataLogDlg::log_stopped, this, [this] {
            if (!m_vRuns.isEmpty())
                m_vRuns.last().dEnd = CClock::nowSeconds();
        });
        cSource.req_datasink_channels();
    }

    DataLogDlg& logger() { return m_cLog; }
    const QVector<Run>& runs() const { return m_vRuns; }

    bool start()
    {
        DataLogFixture::control<QComboBox>(m_cLog, "cb_measurement")->setCurrentText(m_sMeas);
        m_cLog.selectMeasurement(m_sMeas);
        for (int i = 0; i < m_lstItems.size(); ++i)
            DataLogFixture::channel(m_cLog, i + 1)->setCurrentIndex(m_lstItems[i]);
        DataLogFixture::control<QTimeEdit>(m_cLog, "te_logtime")->setTime(QTime(1, 0));
        DataLogFixture::control<QCheckBox>(m_cLog, "cb_logpower")->setChecked(false);
        DataLogFixture::control<QCheckBox>(m_cLog, "cb_logfile")->setChecked(true);
        Run cRun;
        cRun.sFile = m_cDir.filePath(QStringLiteral("run%1.csv").arg(m_vRuns.size() + 1));
        DataLogFixture::control<QPlainTextEdit>(m_cLog, "le_filename")->setPlainText(cRun.sFile);
        DataLogFixture::control<QtNumericEdit>(m_cLog, "le_timestep")->setVal(1.0);
        m_vRuns.append(cRun);
        m_cLog.gui_start();
        m_vRuns.last().dStart = DataLogDlgTestAccess::stopwatchStart(m_cLog);
        return m_cLog.logRunning();
    }

    // The file of run iRun against the values it received; empty when they agree.
    QString check(int iRun) const
    {
        const Run& cRun = m_vRuns.at(iRun);
        const QStringList lstExpected = expectedLines(cRun);
        const CLogTable cTable = readLog(cRun.sFile);
        if (!cTable.sError.isEmpty())
            return cTable.sError;
        QStringList lstActual;
        for (int i = 0; i < cTable.lstValues.size(); ++i)
            lstActual << lineText(cTable.lstValues[i], cTable.lstStatus[i]);
        if (lstActual != lstExpected)
            return QStringLiteral("run %1: file\n%2\nexpected\n%3")
                .arg(iRun + 1)
                .arg(lstActual.join('\n'), lstExpected.join('\n'));
        return QString();
    }

private:
    struct Stat
    {
        double dMin = 0.0, dMax = 0.0, dAvg = 0.0;
        int iCount = 0;
    };

    // Interval end, then minimum, maximum and average of each channel, each
    // to six significant digits as the file writes them, then the status.
    static QString lineText(const QList<double>& lstValues, const QString& sStatus)
    {
        QStringList lstFields;
        for (double d : lstValues)
            lstFields << QString::number(d, 'g', 6);
        return lstFields.join(' ') + QStringLiteral(" | ") + sStatus;
    }

    // The lines of the intervals that ended before the last value: the
    // value at t (ms since the start, the source's stamps put on the
    // logger's time line at the first value) belongs to the interval that
    // ends at or after t.
    QStringList expectedLines(const Run& cRun) const
    {
        const int n = m_lstItems.size();
        QVector<QVector<Stat>> vIntervals;
        double dOffset = -1.0;
        double dLast = 0.0;
        for (const Feed& cFeed : cRun.vFeeds) {
            if (dOffset < 0.0)
                dOffset = cFeed.dStamp - (cFeed.dArrival - cRun.dStart);
            const long lMs = long(std::trunc((cFeed.dStamp - dOffset) * 1000.0));
            if (lMs < 0)
                continue;
            const double t = lMs / 1000.0;
            const int k = qMax(1, int(std::ceil(t)));
            while (vIntervals.size() < k)
                vIntervals.append(QVector<Stat>(n));
            Stat& cStat = vIntervals[k - 1][cFeed.iChannel];
            cStat.dMin = cStat.iCount == 0 ? cFeed.dValue : qMin(cStat.dMin, cFeed.dValue);
            cStat.dMax = cStat.iCount == 0 ? cFeed.dValue : qMax(cStat.dMax, cFeed.dValue);
            cStat.dAvg = (cStat.dAvg * cStat.iCount + cFeed.dValue) / (cStat.iCount + 1);
            ++cStat.iCount;
            dLast = t;
        }
        QStringList lstLines;
        QVector<Stat> vLast(n);
        for (int k = 1; k < dLast; ++k) {
            QList<double> lstValues{double(k)};
            QString sOld;
            for (int i = 0; i < n; ++i) {
                const Stat& cStat = vIntervals[k - 1][i];
                if (cStat.iCount > 0)
                    vLast[i] = cStat;
                else
                    sOld += QString::number(i + 1) + QLatin1Char(' ');
                lstValues << vLast[i].dMin << vLast[i].dMax << vLast[i].dAvg;
            }
            lstLines << lineText(lstValues, sOld.isEmpty() ? QString() : (QStringLiteral("Old Data ") + sOld).trimmed());
        }
        return lstLines;
    }

    DataLogDlg m_cLog;
    QTemporaryDir m_cDir;
    const QString m_sMeas;
    const QStringList m_lstFeeds;
    const QList<int> m_lstItems;
    QVector<Run> m_vRuns;
};

} // namespace

class TestDataLogSources : public CVisaSensorTest
{
    Q_OBJECT

private slots:
    void init()
    {
        CVisaSensorTest::init();
        control(MultiDlgTestSteps::twoOtaSensors());
        // The session runs on real time: the sensors measure on it.
        CClock::setScale(1.0);
    }
    void cleanup()
    {
        m_cBus.cleanup();
        CVisaSensorTest::cleanup();
    }

    void multiChannelSession();
    void overTheAirSession();

private:
    // Lets iMs of program-clock time pass, the events handled.
    static void pass(int iMs)
    {
        const double dEnd = CClock::nowSeconds() + iMs / 1000.0;
        while (CClock::nowSeconds() < dEnd)
            QTest::qWait(10);
    }
    // Stops the source and waits for its run to end; the log ends with it.
    template <typename TDlg>
    static bool stopped(TDlg& cDlg, CLoggedSource& cLogged)
    {
        cDlg.stop();
        return QTest::qWaitFor([&] { return !cDlg.isRunning() && !cLogged.logger().logRunning(); }, 20000);
    }
    // Stops the source and starts it again as soon as its worker's thread has
    // ended, before the window has handled that end.
    template <typename TDlg, typename TAccess>
    static bool restartedAtOnce(TDlg& cDlg)
    {
        cDlg.stop();
        if (!TAccess::worker(cDlg).wait(20000))
            return false;
        cDlg.start();
        return cDlg.isRunning();
    }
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
        cDlg.start();
        pass(3000);
        QVERIFY(stopped(cDlg, cLogged));
        cDlg.start();
        pass(1500);
        QVERIFY(cLogged.start());
        pass(2500);
        cSteps.fGone();
        QVERIFY(QTest::qWaitFor([&] { return !cDlg.isRunning() && !cLogged.logger().logRunning(); }, 20000));
        MultiDlgTestSteps::scan(cDlg, lstSensors.mid(0, lstSensors.size() - 1));
        cSteps.fBack();
        MultiDlgTestSteps::scan(cDlg, lstSensors);
        QVERIFY(zeroed(cDlg));
        cDlg.start();
        pass(2000);
        QVERIFY((restartedAtOnce<TDlg, TAccess>(cDlg)));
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

    CLegacyBus m_cBus;
};

void TestDataLogSources::multiChannelSession()
{
    // 0, -10, -20 and -30 dBm; the ZRM-Z21 with the build the bus gives it.
    const std::string sZ81 = m_cBus.plug("ZRM-Z81", "100001", "level=1e-3");
    m_cBus.plug("ZRM-Z81", "100002", "level=1e-4");
    const std::string sZ21 = m_cBus.plug("ZRM-Z21", "100003", "level=1e-5");
    std::string sZ85 = m_cBus.plug("ZRM-Z85", "100004", "level=1e-6");
    const QList<QStringList> lstSensors = {{"ZRM-Z81", "100001", "", ""},
                                           {"ZRM-Z81", "100002", "", ""},
                                           {"ZRM-Z21", "100003", "", ""},
                                           {"ZRM-Z85", "100004", "", ""}};
    MultiDlg cMulti;
    MultiDlgTestSteps::scanAndAssign<MultiDlg, M>(cMulti, lstSensors);
    // Math 1: channel 1 over channel 2.
    QWidget* pPanel = cMulti.getSettingsWidget();
    child<QComboBox>(pPanel, "cb_chan_a")->setCurrentIndex(1);
    child<QComboBox>(pPanel, "cb_chan_b")->setCurrentIndex(1);
    child<QComboBox>(pPanel, "cb_math")->setCurrentIndex(2);
    CLoggedSource cLogged(cMulti, QStringLiteral("Multi"),
                          {"Multi:Ch 1:W", "Multi:Ch 3:W", "Multi:Ch 4:W", "Multi:Math 1:1"}, {1, 3, 4, 17});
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
