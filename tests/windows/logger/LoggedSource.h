#pragma once

// What the tests of the data logger fed by the multi-sensor windows share: a
// logger wired to a window as the main window wires them, which works out the
// lines its files must hold, and the steps that start, stop and wait for a
// source on the events it sends.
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

#include <QSet>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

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
    // What the logger takes from the source's stamps to put them on its time line.
    static double timeOffset(const DataLogDlg& d) { return d.dTimeOffset; }
};

// A data logger wired to a source window as the main window wires them, with
// channels 1 to 4 on four of the source's feeds, logging to files at 1 s. It
// notes every value of those feeds that reaches it while a log runs, with the
// offset the logger put its stamp on its time line with, and works out the
// lines the file must hold.
class CLoggedSource : public QObject
{
public:
    struct Feed
    {
        int iChannel;      // from 0
        double dValue;
        double dStamp;     // the source's time stamp, s
        double dOffset;    // the logger's offset of the stamps once it took the value, s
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
        // Noted before the logger takes the value, and its offset after.
        connect(&cSource, &TSource::datasink_send_data, this, [this](const QString& sName, double dValue, double dTime) {
            const int iChannel = m_lstFeeds.indexOf(sName);
            m_bNoted = m_cLog.logRunning() && iChannel >= 0 && !m_vRuns.isEmpty();
            if (m_bNoted)
                m_vRuns.last().vFeeds.append({iChannel, dValue, dTime, 0.0});
        });
        connect(&cSource, &TSource::datasink_send_data, &m_cLog, &DataLogDlg::slot_datasink_receive_data);
        connect(&cSource, &TSource::datasink_send_data, this, [this] {
            if (m_bNoted)
                m_vRuns.last().vFeeds.last().dOffset = DataLogDlgTestAccess::timeOffset(m_cLog);
        });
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
    const QStringList& feeds() const { return m_lstFeeds; }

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
        // The first line that differs, so that the message stays short.
        for (int i = 0; i < qMax(lstActual.size(), lstExpected.size()); ++i) {
            if (lstActual.value(i) != lstExpected.value(i))
                return QStringLiteral("run %1, line %2 of %3 (%4 expected): file\n%5\nexpected\n%6")
                    .arg(iRun + 1)
                    .arg(i + 1)
                    .arg(lstActual.size())
                    .arg(lstExpected.size())
                    .arg(lstActual.value(i), lstExpected.value(i));
        }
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
    // value at t (ms since the start, its stamp put on the logger's time
    // line) belongs to the interval that ends at or after t.
    QStringList expectedLines(const Run& cRun) const
    {
        const int n = m_lstItems.size();
        QVector<QVector<Stat>> vIntervals;
        double dLast = 0.0;
        for (const Feed& cFeed : cRun.vFeeds) {
            const long lMs = long(std::trunc((cFeed.dStamp - cFeed.dOffset) * 1000.0));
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
    bool m_bNoted = false;
};


// The four legacy sensors of the multi-channel window's runs; the ZRM-Z21
// with the build the bus gives it.
inline const QList<QStringList> s_lstLegacy = {{"ZRM-Z81", "100001", "", ""},
                                        {"ZRM-Z81", "100002", "", ""},
                                        {"ZRM-Z21", "100003", "", ""},
                                        {"ZRM-Z85", "100004", "", ""}};
// What the log takes of the window: channels 1, 3, 4 and math 1.
inline const QStringList s_lstMultiFeeds = {"Multi:Ch 1:W", "Multi:Ch 3:W", "Multi:Ch 4:W", "Multi:Math 1:1"};
inline const QList<int> s_lstMultiItems = {1, 3, 4, 17};

class CLoggedSourceTest : public CVisaSensorTest
{
    Q_OBJECT

protected slots:
    void init()
    {
        CVisaSensorTest::init();
        control(MultiDlgTestSteps::twoOtaSensors());
        // The runs are on real time: the sensors measure on it.
        CClock::setScale(1.0);
    }
    void cleanup()
    {
        m_cBus.cleanup();
        CVisaSensorTest::cleanup();
    }

protected:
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
    // Starts the source (fStart) and waits for its run to start and for a
    // value of every logged feed; false when the run ends first.
    template <typename TDlg, typename TStart>
    static bool measuring(TDlg& cDlg, const CLoggedSource& cLogged, TStart fStart)
    {
        QSignalSpy cStarted(&cDlg, &BaseDlg::started);
        QSet<QString> cFed;
        const QMetaObject::Connection cFeeds = QObject::connect(
            &cDlg, &TDlg::datasink_send_data, [&](const QString& sName, double, double) { cFed << sName; });
        if (!fStart())
            return false;
        bool bAll = false;
        const bool bEnded = QTest::qWaitFor(
            [&] {
                bAll = !cStarted.isEmpty() && cFed.contains(QSet<QString>(cLogged.feeds().begin(), cLogged.feeds().end()));
                return bAll || !cDlg.isRunning();
            },
            60000);
        QObject::disconnect(cFeeds);
        return bEnded && bAll;
    }
    // Starts the source and waits for it to measure.
    template <typename TDlg>
    static bool started(TDlg& cDlg, const CLoggedSource& cLogged)
    {
        return measuring(cDlg, cLogged, [&] {
            cDlg.start();
            return true;
        });
    }
    // Stops the source and starts it again as soon as its worker's thread has
    // ended, before the window has handled that end.
    template <typename TDlg, typename TAccess>
    static bool restartedAtOnce(TDlg& cDlg, const CLoggedSource& cLogged)
    {
        return measuring(cDlg, cLogged, [&] {
            cDlg.stop();
            if (!TAccess::worker(cDlg).wait(20000))
                return false;
            cDlg.start();
            return cDlg.isRunning();
        });
    }

    // Plugs the sensors of s_lstLegacy at 0, -10, -20 and -30 dBm; their names on the bus.
    std::vector<std::string> plugLegacy()
    {
        std::vector<std::string> asNames;
        double dLevel = 1e-3;
        for (const QStringList& cSensor : s_lstLegacy) {
            asNames.push_back(m_cBus.plug(cSensor[0].toStdString(), cSensor[1].toStdString(),
                                          "level=" + QByteArray::number(dLevel).toStdString()));
            dLevel /= 10.0;
        }
        return asNames;
    }

    // The window with the sensors on channels 1 to 4 and math 1, channel 1 over
    // channel 2.
    static void setUpMulti(MultiDlg& cMulti)
    {
        MultiDlgTestSteps::scanAndAssign<MultiDlg, MultiDlgTestAccess>(cMulti, s_lstLegacy);
        QWidget* pPanel = cMulti.getSettingsWidget();
        MultiDlgTestSteps::child<QComboBox>(pPanel, "cb_chan_a")->setCurrentIndex(1);
        MultiDlgTestSteps::child<QComboBox>(pPanel, "cb_chan_b")->setCurrentIndex(1);
        MultiDlgTestSteps::child<QComboBox>(pPanel, "cb_math")->setCurrentIndex(2);
    }

    CLegacyBus m_cBus;
};
