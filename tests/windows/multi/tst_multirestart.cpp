// The multi-channel window's runs against legacy sensors on the simulated bus,
// whose clock is slowed so that each result takes a while: a start at once
// after a stop finds every sensor again, a new run shows nothing of the last
// one, and sensors announced anew while the window measures are checked only
// once the worker has let go of the devices.
#include "CMeasMulti.h"
#include "CMultiSensorTest.h"
#include "MultiDlg.h"
#include "MultiDlgTestSteps.h"

#include <QSet>
#include <QSignalSpy>

#include <cmath>

struct MultiDlgTestAccess
{
    static QVector<MultiDlg::tSensorChannel>& channels(MultiDlg& d) { return d.m_vecChannels; }
    static QVector<CWidgetMulti::tMeasData>& tiles(MultiDlg& d) { return d.m_vecTiles; }
    static int& current(MultiDlg& d) { return d.m_iCurChannel; }
    static void update(MultiDlg& d) { d.gui_update_settings(); }
    static CMeasMulti& worker(MultiDlg& d) { return *d.m_pMeas; }
};

namespace {

typedef MultiDlgTestAccess M;

const QList<QStringList> s_lstSensors = {{"ZRM-Z81", "810001", "", ""},
                                         {"ZRM-Z21", "210002", "", ""},
                                         {"ZRM-Z85", "850003", "", ""}};

// The channels (from 0) of the feeds sent, each once.
QSet<int> channelsFed(const QSignalSpy& cFeeds)
{
    QSet<int> cChannels;
    for (const QList<QVariant>& cArgs : cFeeds) {
        const QString sName = cArgs[0].toString();
        if (sName.startsWith(QLatin1String("Multi:Ch ")))
            cChannels << sName.section(QLatin1Char(' '), 1).section(QLatin1Char(':'), 0, 0).toInt() - 1;
    }
    return cChannels;
}

} // namespace

class TestMultiRestart : public CMultiSensorTest
{
    Q_OBJECT

private slots:
    void init()
    {
        CMultiSensorTest::init();
        for (const QStringList& cSensor : s_lstSensors)
            m_asNames.push_back(m_cBus.plug(cSensor[0].toStdString(), cSensor[1].toStdString()));
        // The sensors measure on the bus clock, ten times slower than real
        // time; the program's own waits run on real time.
        CSimSensors::control("clock scale 10");
        CClock::setScale(1.0);
    }
    void cleanup()
    {
        CSimSensors::control("clock reset");
        m_asNames.clear();
        CMultiSensorTest::cleanup();
    }

    void restartAtOnce_data();
    void restartAtOnce();
    void announcedWhileMeasuring();

private:
    // The sensors on channels 1 to 3, each result averaged from 4.
    void assignAll(MultiDlg& cMulti)
    {
        MultiDlgTestSteps::scanAndAssign<MultiDlg, M>(cMulti, s_lstSensors);
        for (int i = 0; i < s_lstSensors.size(); ++i) {
            QVERIFY2(M::channels(cMulti)[i].bValid, qPrintable(s_lstSensors[i].join(' ')));
            M::channels(cMulti)[i].iAvCnt = 4;
        }
    }
    // Waits for the run's start and a result of every channel, and for no
    // error; false at once when the run has ended instead.
    bool measuresAll(MultiDlg& cMulti, const QSignalSpy& cStarted, const QSignalSpy& cFeeds, int iStarts)
    {
        bool bAll = false;
        const bool bEnded = QTest::qWaitFor(
            [&] {
                bAll = cStarted.size() == iStarts && channelsFed(cFeeds).size() == s_lstSensors.size();
                return bAll || !cMulti.isRunning();
            },
            60000);
        const QStringList lstErrors = m_cLog.takeErrors();
        if (!lstErrors.isEmpty())
            qWarning("%s", qPrintable(lstErrors.join('|')));
        return bEnded && bAll && lstErrors.isEmpty();
    }

    std::vector<std::string> m_asNames;
};

void TestMultiRestart::restartAtOnce_data()
{
    QTest::addColumn<bool>("bEndHandled");
    QTest::newRow("after the end was handled") << true;
    QTest::newRow("as soon as the thread has ended") << false;
}

// Each run ends while every sensor still measures: the bus clock stands
// still from the stop until the worker has closed the sensors, so that their
// last results come after the end of the run, and the next run connects them
// at once. It must find every one of them and show nothing of the run
// before: no tile keeps a value, and the first results carry the levels set
// between the runs.
void TestMultiRestart::restartAtOnce()
{
    QFETCH(bool, bEndHandled);
    MultiDlg cMulti;
    assignAll(cMulti);
    QSignalSpy cStarted(&cMulti, &BaseDlg::started);
    QSignalSpy cStopped(&cMulti, &BaseDlg::stopped);
    QSignalSpy cFeeds(&cMulti, &MultiDlg::datasink_send_data);
    m_cLog.take();
    cMulti.start();
    QVERIFY(measuresAll(cMulti, cStarted, cFeeds, 1));
    double dLevel = 1e-3;
    for (int iRun = 2; iRun <= 4; ++iRun) {
        CSimSensors::control("clock manual on");
        cMulti.stop();
        if (bEndHandled)
            QVERIFY(QTest::qWaitFor([&] { return cStopped.size() == iRun - 1; }, 20000));
        else
            QVERIFY(M::worker(cMulti).wait(20000));
        dLevel *= 2.0;
        for (const std::string& sName : m_asNames)
            CSimSensors::control("set " + sName + " level=" + QByteArray::number(dLevel).toStdString());
        CSimSensors::control("clock advance 60000");
        CSimSensors::control("clock manual off");
        cMulti.start();
        QVERIFY(cMulti.isRunning());
        QVERIFY(QTest::qWaitFor([&] { return cStarted.size() == iRun; }, 20000));
        for (int i = 0; i < s_lstSensors.size(); ++i)
            QVERIFY2(std::isnan(M::tiles(cMulti)[i].dValue), qPrintable(QString::number(i)));
        cFeeds.clear();
        QVERIFY2(measuresAll(cMulti, cStarted, cFeeds, iRun), qPrintable(QStringLiteral("run %1").arg(iRun)));
        QVERIFY(cMulti.isRunning());
        for (const QList<QVariant>& cArgs : cFeeds) {
            const double dValue = cArgs[1].toDouble();
            QVERIFY2(std::fabs(dValue - dLevel) < dLevel * 1e-3,
                     qPrintable(QStringLiteral("run %1: %2 %3").arg(iRun).arg(cArgs[0].toString()).arg(dValue)));
        }
    }
    cMulti.stop();
    QVERIFY(QTest::qWaitFor([&] { return cStopped.size() == (bEndHandled ? 4 : 1); }, 20000));
    const QStringList lstErrors = m_cLog.takeErrors();
    QVERIFY2(lstErrors.isEmpty(), qPrintable(lstErrors.join('|')));
}

// A scan while the window measures offers the sensors anew, one of them now
// held by another program: the worker keeps every device to itself, and the
// check of the channels is made once it has ended.
void TestMultiRestart::announcedWhileMeasuring()
{
    MultiDlg cMulti;
    assignAll(cMulti);
    QSignalSpy cStarted(&cMulti, &BaseDlg::started);
    QSignalSpy cStopped(&cMulti, &BaseDlg::stopped);
    QSignalSpy cFeeds(&cMulti, &MultiDlg::datasink_send_data);
    m_cLog.take();
    cMulti.start();
    QVERIFY(measuresAll(cMulti, cStarted, cFeeds, 1));

    QList<QStringList> lstAgain = s_lstSensors;
    MultiDlgTestSteps::scan(cMulti, {});
    for (int i = 0; i < lstAgain.size(); ++i)
        cMulti.slot_addSensor(lstAgain[i][0], lstAgain[i][1], lstAgain[i][2], lstAgain[i][3], i != 1);
    cMulti.slot_scan_finished();
    // The channel of the sensor held elsewhere keeps its mark while the run goes on.
    QVERIFY(M::channels(cMulti)[1].bValid);
    cFeeds.clear();
    QVERIFY(measuresAll(cMulti, cStarted, cFeeds, 1));
    QVERIFY(cMulti.isRunning());

    cMulti.stop();
    QVERIFY(QTest::qWaitFor([&] { return cStopped.size() == 1; }, 20000));
    const QStringList lstErrors = m_cLog.takeErrors();
    QVERIFY2(lstErrors.isEmpty(), qPrintable(lstErrors.join('|')));
    QVERIFY(M::channels(cMulti)[0].bValid && M::channels(cMulti)[2].bValid);
    QVERIFY(!M::channels(cMulti)[1].bValid);
    QVERIFY(!M::tiles(cMulti)[1].bAvailable);
}

QTEST_MAIN(TestMultiRestart)
#include "tst_multirestart.moc"
