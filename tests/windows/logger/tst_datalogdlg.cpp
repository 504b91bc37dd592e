// The data logger window offscreen: its answers to the main window, the
// source and channel lists, the start checks, the receive rules, the ends of
// a log, the settings group on disk, the enabling rules, and its file on a
// full disk, on /dev/full and when the window goes mid-log.
#include "CClock.h"
#include "CLayoutCheck.h"
#include "CLogCapture.h"
#include "CMessageBoxes.h"
#include "CScreenshot.h"
#include "CStyleSheetRepository.h"
#include "DataLogFixture.h"
#include "LogReader.h"

#include <QApplication>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <sys/resource.h>

using namespace DataLogFixture;

namespace {

struct CTelegram
{
    QString sName;
    double dValue;
    double dTime;
    qint64 iAdvanceMs; // program clock step before the telegram
};

QByteArray readAll(const QString& sFile)
{
    QFile cFile(sFile);
    return cFile.open(QIODevice::ReadOnly) ? cFile.readAll() : QByteArray();
}

// Times from iFromMs to iToMs in steps of iStepMs.
QList<int> steps(int iFromMs, int iToMs, int iStepMs)
{
    QList<int> lst;
    for (int i = iFromMs; i <= iToMs; i += iStepMs)
        lst << i;
    return lst;
}

// The averages of the fresh (not old) channels of every line, in order.
QList<double> freshAverages(const CLogTable& cTable, int iChannels)
{
    QList<double> lstAverages;
    for (int iRow = 0; iRow < cTable.lstValues.size(); ++iRow) {
        const QStringList lstOld = cTable.lstStatus[iRow].mid(9).split(' ', Qt::SkipEmptyParts);
        for (int k = 0; k < iChannels; ++k) {
            if (!lstOld.contains(QString::number(k + 1)))
                lstAverages << cTable.lstValues[iRow].value(1 + 3 * k + 2);
        }
    }
    return lstAverages;
}

// In a child process: a log at 0.1 s steps on a disk that takes sLimit
// bytes, value by value or (bGap) with a silent source whose gap is written
// in batches between passes of the event loop.
int fullDiskChild(const QString& sFile, const QString& sLimit, bool bGap)
{
    signal(SIGXFSZ, SIG_IGN);
    const rlim_t uLimit = sLimit.toULong();
    const rlimit cLimit{uLimit, uLimit};
    CClock::setManual(true);
    if (setrlimit(RLIMIT_FSIZE, &cLimit) != 0)
        return 3;
    CLogCapture cLog;
    DataLogDlg cDlg;
    prepare(cDlg, sFile, 0.1);
    cDlg.gui_start();
    if (bGap) {
        cDlg.slot_datasink_receive_data(QStringLiteral("Continuous:Pav:W"), 1.0, 0.0);
        CClock::advanceMs(500000);
        cDlg.slot_datasink_receive_data(QStringLiteral("Continuous:Pav:W"), 2.0, 500.0);
        if (!QTest::qWaitFor([&]() { return !cDlg.logRunning(); }, 60000))
            return 5;
    }
    for (int i = 0; i < 100000 && cDlg.logRunning(); ++i)
        cDlg.slot_datasink_receive_data(QStringLiteral("Continuous:Pav:W"), 0.001 * i, 0.1 * i);
    for (const QString& sLine : cLog.take())
        printf("%s\n", qPrintable(sLine));
    return cDlg.logRunning() ? 4 : 0;
}

} // namespace

Q_DECLARE_METATYPE(QList<CTelegram>)

class TestDataLogDlg : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void answersTheMainWindow();
    void sourcesAndChannelItems();
    void refusedStartsKeepThePreviousLog_data();
    void refusedStartsKeepThePreviousLog();
    void receiveRules_data();
    void receiveRules();
    void allStoppedAndClearingStop();
    void captureTimeOnTheProgramClock();
    void timedLogEndsWhole_data();
    void timedLogEndsWhole();
    void timedLogLinesHoldEveryChannel_data();
    void timedLogLinesHoldEveryChannel();
    void stopPastTheCaptureTimeKeepsTheLastInterval();
    void longGapWrittenBetweenEvents_data();
    void longGapWrittenBetweenEvents();
    void chartWithoutStoreStopsWithError();
    void settingsDefaultsAndRoundTrip();
    void boxNamesTheSourceAndTheLogStart();
    void enablingRules();
    void windowGoneMidLogLeavesWholeFile();
    void devFullFailsAtTheFirstLine();
    void fullDiskKeepsWholeLines_data();
    void fullDiskKeepsWholeLines();
    void feedBoxesShowTheirEntries();
    void chartGivesEachChannelRoom();
    void chartAtTheNarrowestWindow();
    void screenshots();
    void gapAtTheBatchBoundary_data();
    void gapAtTheBatchBoundary();
    void captureEndByAValueMidBacklog();

private:
    QStringList errors() { return m_cLog.takeErrors(); }

    CLogCapture m_cLog;
    QTemporaryDir m_cDir;
};

void TestDataLogDlg::init()
{
    // The stopwatch stands still: a source's time stamps are the log's times.
    CClock::reset();
    CClock::setManual(true);
    m_cLog.take();
}

void TestDataLogDlg::cleanup()
{
    CClock::reset();
}

void TestDataLogDlg::answersTheMainWindow()
{
    QWidget cParent;
    cParent.resize(700, 500);
    DataLogDlg cDlg(&cParent);
    QCOMPARE(cDlg.size(), QSize(700, 500));
    QCOMPARE(cDlg.getMyName(), QString("Data Log"));
    QVERIFY(cDlg.getIcon().isNull());
    const QList<bool> lstFlags = {cDlg.isRunning(),      cDlg.isEnabled(),           cDlg.hasMenuEntry(),
                                  cDlg.hasSettings(),    cDlg.hasToolbarButton(),    cDlg.canSaveData(),
                                  cDlg.canPrint(),       cDlg.canCopyToClipboard(),  cDlg.canSaveToFile(),
                                  cDlg.isMeasurementWindow(), cDlg.isDataSink(), cDlg.dimGeneralSettings()};
    QCOMPARE(lstFlags, (QList<bool>{false, false, true, true, false, true, true, true, false, false, true, false}));
    QVERIFY(cDlg.getSettingsWidget());
    QVERIFY(cDlg.getSettingsWidget()->findChild<QComboBox*>("cb_ch_8"));
    QVERIFY(control<QToolButton>(cDlg, "pb_start")->isEnabled());
    QVERIFY(!control<QToolButton>(cDlg, "pb_stop")->isEnabled());
    QCOMPARE(control<QTimeEdit>(cDlg, "te_logtime")->minimumTime(), QTime(0, 1));
    QtNumericEdit* pStep = control<QtNumericEdit>(cDlg, "le_timestep");
    QCOMPARE(pStep->getMinVal(), 0.1);
    QCOMPARE(pStep->getMaxVal(), 600.0);
    QCOMPARE(pStep->getDoubleValue(), 1.0);
    for (int i = 1; i <= 8; ++i) {
        QCOMPARE(channel(cDlg, i)->currentIndex(), -1);
        QCOMPARE(channel(cDlg, i)->toolTip(), QString("Feed for channel %1").arg(i));
    }
    // The main window's headline and the start of a source leave the log idle.
    cDlg.slot_datasink_setHeadline("Continuous");
    cDlg.slot_datasink_init();
    QVERIFY(!cDlg.logRunning());
    // At least the chart's minimum; wider and higher where its strips' texts need it.
    const QSize cHint = cDlg.chart()->minimumSizeHint();
    QVERIFY2(cHint.width() >= 200 && cHint.height() >= 200,
             qPrintable(QString("%1 x %2").arg(cHint.width()).arg(cHint.height())));
}

void TestDataLogDlg::sourcesAndChannelItems()
{
    DataLogDlg cDlg;
    QComboBox* pSource = control<QComboBox>(cDlg, "cb_measurement");
    // The first source is chosen with the feeds known by then.
    cDlg.slot_datasink_configure("M1:Pav:W");
    QCOMPARE(pSource->currentText(), QString("M1"));
    QCOMPARE(channel(cDlg, 1)->count(), 2);
    cDlg.slot_datasink_configure("M1:Average:1");
    cDlg.slot_datasink_configure("M1:Pav:W");
    for (int i = 2; i <= 12; ++i)
        cDlg.slot_datasink_configure(QString("M%1:x:dB").arg(i));
    QCOMPARE(pSource->count(), 11);
    QCOMPARE(pSource->itemText(10), QString("M11"));
    QCOMPARE(channel(cDlg, 1)->count(), 2);

    // A new choice lists every feed of the source, duplicates counted.
    cDlg.selectMeasurement("M1");
    for (int i = 1; i <= 8; ++i) {
        QComboBox* pChannel = channel(cDlg, i);
        QCOMPARE(pChannel->maxCount(), 4);
        QCOMPARE(pChannel->currentIndex(), 0);
        QStringList lstTexts, lstNames, lstUnits;
        for (int k = 0; k < pChannel->count(); ++k) {
            lstTexts << pChannel->itemText(k);
            lstNames << pChannel->itemData(k, Qt::UserRole).toString();
            lstUnits << pChannel->itemData(k, Qt::UserRole + 1).toString();
        }
        QCOMPARE(lstTexts, (QStringList{"OFF", "Pav [W]", "Average", "Pav [W]"}));
        QCOMPARE(lstNames, (QStringList{"OFF", "Pav", "Average", "Pav"}));
        QCOMPARE(lstUnits, (QStringList{"1", "W", "1", "W"}));
    }
    // The twelfth measurement's feeds were collected all the same.
    cDlg.selectMeasurement("M12");
    QCOMPARE(channel(cDlg, 3)->itemText(1), QString("x [dB]"));
}

void TestDataLogDlg::refusedStartsKeepThePreviousLog_data()
{
    QTest::addColumn<QString>("sCase");
    QTest::addColumn<QStringList>("lstErrors");
    QTest::newRow("capture time 0") << "time" << QStringList{"Invalid max. data log time specified."};
    QTest::newRow("interval") << "interval" << QStringList{"Invalid value for time step specified."};
    QTest::newRow("empty name") << "empty" << QStringList{"Log file name cannot be empty."};
    QTest::newRow("missing folder") << "missing" << QStringList{"Failed to open target file."};
    QTest::newRow("through a regular file") << "through" << QStringList{"Failed to open target file."};
}

void TestDataLogDlg::refusedStartsKeepThePreviousLog()
{
    QFETCH(QString, sCase);
    QFETCH(QStringList, lstErrors);
    DataLogDlg cDlg;
    prepare(cDlg);
    cDlg.gui_start();
    for (int i = 0; i < 4; ++i)
        cDlg.slot_datasink_receive_data("Continuous:Pav:W", 0.5, i * 0.5);
    cDlg.gui_stop();
    const double dNewest = cDlg.chart()->newestTime();
    QCOMPARE(dNewest, 1.5);

    const QString sPlain = m_cDir.filePath("plain");
    QFile cPlain(sPlain);
    QVERIFY(cPlain.open(QIODevice::WriteOnly));
    cPlain.close();
    QString sFile = m_cDir.filePath("log.csv");
    if (sCase == "missing")
        sFile = m_cDir.filePath("missing/log.csv");
    else if (sCase == "through")
        sFile = sPlain + "/log.csv";
    else if (sCase == "empty")
        sFile.clear();
    prepare(cDlg, sFile.isEmpty() ? QString("x") : sFile);
    if (sCase == "empty")
        control<QPlainTextEdit>(cDlg, "le_filename")->clear();
    if (sCase == "time") {
        control<QTimeEdit>(cDlg, "te_logtime")->setMinimumTime(QTime(0, 0));
        control<QTimeEdit>(cDlg, "te_logtime")->setTime(QTime(0, 0));
    }
    if (sCase == "interval") {
        control<QtNumericEdit>(cDlg, "le_timestep")->setMinVal(0.0);
        control<QtNumericEdit>(cDlg, "le_timestep")->setVal(0.05);
    }
    QSignalSpy cStarted(&cDlg, &DataLogDlg::log_started);
    errors();
    cDlg.gui_start();
    QStringList lstGot = errors();
    if (sCase == "missing" || sCase == "through") {
        QCOMPARE(lstGot.size(), 2);
        QVERIFY2(lstGot.takeLast().startsWith("Cannot open log file '" + sFile + "': "), qPrintable(sFile));
    }
    QCOMPARE(lstGot, lstErrors);
    QVERIFY(!cDlg.logRunning());
    QCOMPARE(cStarted.size(), 0);
    QCOMPARE(cDlg.chart()->newestTime(), dNewest);
    QVERIFY(control<QToolButton>(cDlg, "pb_start")->isEnabled());
    QVERIFY(control<QComboBox>(cDlg, "cb_measurement")->isEnabled());
}

void TestDataLogDlg::receiveRules_data()
{
    QTest::addColumn<QList<CTelegram>>("lstSent");
    QTest::addColumn<bool>("bLogPower");
    QTest::addColumn<QString>("sError");
    QTest::addColumn<QList<double>>("lstLogged");
    QTest::addColumn<double>("dNewest");
    const QString sPav = "Continuous:Pav:W";
    QTest::newRow("W and 1 as they come")
        << QList<CTelegram>{{sPav, 0.001, 0.0, 0}, {"Continuous:Average:1", 16, 0.0625, 0}, {sPav, 0.002, 0.25, 0}}
        << false << QString() << QList<double>{0.001, 16, 0.002} << 0.25;
    QTest::newRow("log power: 0 W and -250 dBm give -199.99")
        << QList<CTelegram>{{sPav, 0.0, 0.0, 0}, {"Continuous:Lev:dBm", -250, 0.0625, 0},
                            {"Continuous:Average:1", 0.01, 0.0625, 0}, {sPav, 1.0, 0.25, 0}}
        << true << QString() << QList<double>{-199.99, -20, -199.99, 30} << 0.25;
    QTest::newRow("other source ignored")
        << QList<CTelegram>{{"Trace:Pav:W", 5, 0.0, 0}, {sPav, 1, 0.0, 0}} << false << QString()
        << QList<double>{1} << 0.0;
    QTest::newRow("feed on no channel ignored")
        << QList<CTelegram>{{"Continuous:Ppk:W", 5, 0.0, 0}, {sPav, 2, 0.125, 0}} << false << QString()
        << QList<double>{2} << 0.0;
    QTest::newRow("malformed name stops, whatever the source")
        << QList<CTelegram>{{sPav, 1, 0.0, 0}, {"Other:only", 1, 0.25, 0}} << false
        << "Invalid data telegram send to data log." << QList<double>{} << 0.0;
    QTest::newRow("older time stamp stops")
        << QList<CTelegram>{{sPav, 1, 1.0, 0}, {sPav, 2, 1.25, 0}, {sPav, 3, 1.125, 0}} << false
        << "Data log telegrams received in wrong order." << QList<double>{1} << 0.25;
    QTest::newRow("equal time stamp accepted")
        << QList<CTelegram>{{sPav, 1, 1.0, 0}, {sPav, 3, 1.0, 0}} << false << QString() << QList<double>{2} << 0.0;
    QTest::newRow("first value aligned to its arrival")
        << QList<CTelegram>{{sPav, 1, 10.0, 2000}, {sPav, 2, 10.5, 0}} << false << QString()
        << QList<double>{1, 2} << 2.5;
    QTest::newRow("negative offset aligns every value anew")
        << QList<CTelegram>{{sPav, 1, 1.0, 3000}, {sPav, 2, 1.25, 125}} << false << QString()
        << QList<double>{1, 2} << 3.125;
}

void TestDataLogDlg::receiveRules()
{
    QFETCH(QList<CTelegram>, lstSent);
    QFETCH(bool, bLogPower);
    QFETCH(QString, sError);
    QFETCH(QList<double>, lstLogged);
    QFETCH(double, dNewest);
    CClock::setManual(true);
    const QString sFile = m_cDir.filePath("receive.csv");
    DataLogDlg cDlg;
    prepare(cDlg, sFile, 0.1, bLogPower);
    cDlg.gui_start();
    QVERIFY(cDlg.logRunning());
    errors();
    for (const CTelegram& c : lstSent) {
        CClock::advanceMs(c.iAdvanceMs);
        cDlg.slot_datasink_receive_data(c.sName, c.dValue, c.dTime);
    }
    QCOMPARE(cDlg.logRunning(), sError.isEmpty());
    QCOMPARE(errors(), sError.isEmpty() ? QStringList() : QStringList{sError});
    QCOMPARE(cDlg.chart()->newestTime(), dNewest);
    if (cDlg.logRunning()) {
        // One more value a second later closes the intervals before it.
        CClock::advanceMs(1000);
        cDlg.slot_datasink_receive_data("Continuous:Pav:W", 0.0, lstSent.last().dTime + 1.0);
        cDlg.gui_stop();
    }
    const CLogTable cTable = readLog(sFile);
    QVERIFY2(cTable.sError.isEmpty(), qPrintable(cTable.sError));
    QCOMPARE(freshAverages(cTable, 3), lstLogged);
}

void TestDataLogDlg::allStoppedAndClearingStop()
{
    DataLogDlg cDlg;
    prepare(cDlg);
    QSignalSpy cStarted(&cDlg, &DataLogDlg::log_started);
    QSignalSpy cStopped(&cDlg, &DataLogDlg::log_stopped);
    cDlg.gui_start();
    QCOMPARE(cStarted.size(), 1);
    QVERIFY(!cDlg.isRunning());
    cDlg.all_stopped();
    QVERIFY(!cDlg.logRunning());
    QCOMPARE(cStopped.size(), 1);
    // A second end reported changes nothing, and nothing starts the log again.
    cDlg.all_stopped();
    cDlg.slot_datasink_init();
    QCOMPARE(cStopped.size(), 1);
    QVERIFY(!cDlg.logRunning());

    CScriptedMessageBoxes cBoxes;
    cBoxes.push(QMessageBox::No);
    cBoxes.push(QMessageBox::Yes);
    cDlg.gui_start();
    cDlg.slot_datasink_receive_data("Continuous:Pav:W", 1.0, 0.0);
    cDlg.chart()->ClearAction();
    QVERIFY(cDlg.logRunning());
    cDlg.chart()->ClearAction();
    QVERIFY(!cDlg.logRunning());
    QCOMPARE(cStopped.size(), 2);
    QCOMPARE(cBoxes.requests().size(), 2);
}

void TestDataLogDlg::captureTimeOnTheProgramClock()
{
    CClock::setManual(true);
    DataLogDlg cDlg;
    prepare(cDlg);
    control<QSpinBox>(cDlg, "sb_days")->setValue(99);
    control<QTimeEdit>(cDlg, "te_logtime")->setTime(QTime(23, 59));
    m_cLog.take();
    cDlg.gui_start();
    QVERIFY(m_cLog.take().contains("   Log will turn off after 8.63994e+06 seconds"));
    const qint64 iEndMs = 8639941LL * 1000;
    CClock::advanceMs(iEndMs - 1);
    QVERIFY(QMetaObject::invokeMethod(&cDlg, "check_capture_time"));
    QVERIFY(cDlg.logRunning());
    CClock::advanceMs(1);
    // The periodic check, not a call of the test, ends it.
    QVERIFY(QTest::qWaitFor([&]() { return !cDlg.logRunning(); }, 5000));
}

void TestDataLogDlg::timedLogEndsWhole_data()
{
    QTest::addColumn<QList<int>>("lstTimesMs");
    QTest::addColumn<QList<double>>("lstLastLine");
    // Channel 2 takes each time in seconds as its value; the clock runs with the values.
    QTest::newRow("values past the end") << steps(100, 61000, 100) << QList<double>{59.1, 60.0, 59.55};
    QTest::newRow("source silent before the end, the clock ends it")
        << steps(100, 59500, 100) << QList<double>{59.1, 59.5, 59.3};
    QTest::newRow("values on the chart's last point")
        << steps(100, 59900, 100) + QList<int>{59998, 59999} << QList<double>{59.1, 59.999, 655.497 / 11};
}

// A log of one minute (the shortest capture time) at 1 s: its end is a
// normal stop, and the file holds the line of every interval, the one
// that ends at the capture time included.
void TestDataLogDlg::timedLogEndsWhole()
{
    QFETCH(QList<int>, lstTimesMs);
    QFETCH(QList<double>, lstLastLine);
    const QString sFile = m_cDir.filePath("timed.csv");
    DataLogDlg cDlg;
    prepare(cDlg, sFile, 1.0);
    control<QTimeEdit>(cDlg, "te_logtime")->setTime(QTime(0, 1));
    QSignalSpy cStopped(&cDlg, &DataLogDlg::log_stopped);
    cDlg.gui_start();
    QVERIFY(cDlg.logRunning());
    m_cLog.take();
    int iNowMs = 0;
    for (const int iMs : lstTimesMs) {
        CClock::advanceMs(iMs - iNowMs);
        iNowMs = iMs;
        cDlg.slot_datasink_receive_data("Continuous:Average:1", iMs / 1000.0, iMs / 1000.0);
    }
    CClock::advanceMs(std::max(0, 61000 - iNowMs));
    QVERIFY(QTest::qWaitFor([&]() { return !cDlg.logRunning(); }, 5000));
    QCOMPARE(cStopped.size(), 1);
    QCOMPARE(errors(), QStringList());

    const CLogTable cTable = readLog(sFile);
    QVERIFY2(cTable.sError.isEmpty(), qPrintable(cTable.sError));
    QCOMPARE(cTable.lstValues.size(), 60);
    for (int i = 0; i < 60; ++i)
        QCOMPARE(cTable.lstValues[i].value(0), double(i + 1));
    const QList<double> lstLast = cTable.lstValues.last().mid(4, 3);
    QCOMPARE(lstLast.size(), 3);
    for (int i = 0; i < 3; ++i)
        QVERIFY2(qAbs(lstLast[i] - lstLastLine[i]) < 1e-4, qPrintable(QString::number(lstLast[i], 'g', 8)));
    QCOMPARE(cTable.lstStatus.last(), QString("Old Data 1 3"));
}

void TestDataLogDlg::timedLogLinesHoldEveryChannel_data()
{
    QTest::addColumn<double>("dInterval");
    QTest::addColumn<int>("iStepMs");
    QTest::addColumn<int>("iLines");
    QTest::newRow("1 s, a measurement on every second") << 1.0 << 1000 << 60;
    QTest::newRow("0.1 s, a measurement on every interval end") << 0.1 << 100 << 600;
    QTest::newRow("0.3 s, a measurement every 0.1 s") << 0.3 << 100 << 200;
    QTest::newRow("7 s, not dividing the capture time") << 7.0 << 1000 << 8;
    QTest::newRow("interval equal to the capture time") << 60.0 << 1000 << 1;
}

// A source sends its three feeds with the time of its measurement, up to
// and past the capture time of 60 s: every line holds the values of the
// times in its interval on every channel, the interval's end included.
void TestDataLogDlg::timedLogLinesHoldEveryChannel()
{
    QFETCH(double, dInterval);
    QFETCH(int, iStepMs);
    QFETCH(int, iLines);
    const QString sFile = m_cDir.filePath("channels.csv");
    DataLogDlg cDlg;
    prepare(cDlg, sFile, dInterval);
    control<QTimeEdit>(cDlg, "te_logtime")->setTime(QTime(0, 1));
    cDlg.gui_start();
    QVERIFY(cDlg.logRunning());
    m_cLog.take();
    int iNowMs = 0;
    for (int iMs = iStepMs; iMs <= 61000 && cDlg.logRunning(); iMs += iStepMs) {
        CClock::advanceMs(iMs - iNowMs);
        iNowMs = iMs;
        for (int i = 0; i < 3; ++i)
            cDlg.slot_datasink_receive_data(feeds()[i], iMs / 1000.0, iMs / 1000.0);
    }
    CClock::advanceMs(std::max(0, 62000 - iNowMs));
    QVERIFY(QTest::qWaitFor([&]() { return !cDlg.logRunning(); }, 5000));
    QCOMPARE(errors(), QStringList());

    const CLogTable cTable = readLog(sFile);
    QVERIFY2(cTable.sError.isEmpty(), qPrintable(cTable.sError));
    QCOMPARE(cTable.lstValues.size(), iLines);
    const qint64 iIntervalMs = qRound64(dInterval * 1000.0);
    for (int iRow = 0; iRow < iLines; ++iRow) {
        const qint64 iEndMs = (iRow + 1) * iIntervalMs;
        // The times iStepMs apart in (end - interval, end].
        const qint64 iFirstMs = ((iEndMs - iIntervalMs) / iStepMs + 1) * iStepMs;
        const qint64 iLastMs = iEndMs / iStepMs * iStepMs;
        const double dAvg = (iFirstMs + iLastMs) / 2000.0;
        const QList<double>& lstRow = cTable.lstValues[iRow];
        QCOMPARE(cTable.lstStatus[iRow], QString());
        QCOMPARE(lstRow.value(0), iEndMs / 1000.0);
        for (int k = 0; k < 3; ++k) {
            const QString sWhere = QString("line %1 channel %2: %3 %4 %5")
                                       .arg(iRow + 1)
                                       .arg(k + 1)
                                       .arg(lstRow.value(1 + 3 * k))
                                       .arg(lstRow.value(2 + 3 * k))
                                       .arg(lstRow.value(3 + 3 * k));
            QVERIFY2(qAbs(lstRow.value(1 + 3 * k) - iFirstMs / 1000.0) < 1e-6, qPrintable(sWhere));
            QVERIFY2(qAbs(lstRow.value(2 + 3 * k) - iLastMs / 1000.0) < 1e-6, qPrintable(sWhere));
            QVERIFY2(qAbs(lstRow.value(3 + 3 * k) - dAvg) < 1e-4, qPrintable(sWhere));
        }
    }
}

// Stop pressed after the capture time, before the log has ended by
// itself: the interval that ended at the capture time is written.
void TestDataLogDlg::stopPastTheCaptureTimeKeepsTheLastInterval()
{
    const QString sFile = m_cDir.filePath("stopped.csv");
    DataLogDlg cDlg;
    prepare(cDlg, sFile, 1.0);
    control<QTimeEdit>(cDlg, "te_logtime")->setTime(QTime(0, 1));
    cDlg.gui_start();
    QVERIFY(cDlg.logRunning());
    m_cLog.take();
    int iNowMs = 0;
    for (const int iMs : steps(1000, 59000, 1000) + QList<int>{59999}) {
        CClock::advanceMs(iMs - iNowMs);
        iNowMs = iMs;
        cDlg.slot_datasink_receive_data(feeds()[1], iMs / 1000.0, iMs / 1000.0);
    }
    CClock::advanceMs(60300 - iNowMs);
    control<QToolButton>(cDlg, "pb_stop")->click();
    QVERIFY(!cDlg.logRunning());
    QCOMPARE(errors(), QStringList());
    const CLogTable cTable = readLog(sFile);
    QVERIFY2(cTable.sError.isEmpty(), qPrintable(cTable.sError));
    QCOMPARE(cTable.lstValues.size(), 60);
    QCOMPARE(cTable.lstValues.last().value(6), 59.999);
}

void TestDataLogDlg::longGapWrittenBetweenEvents_data()
{
    QTest::addColumn<bool>("bCaptureEnd");
    QTest::addColumn<bool>("bStopAtOnce");
    QTest::newRow("a value after the gap") << false << false;
    QTest::newRow("the capture time ends a silent source") << true << false;
    QTest::newRow("Stop pressed while the gap is written") << false << true;
}

// Channel 2 at 0.1 s, silent for 100,000 intervals on the program clock:
// the lines of the gap go out in batches between which the event loop runs
// (a probe timer sees the file grow while the log runs), and every line is
// there in the end, in order, with no error; a stop in between writes them.
void TestDataLogDlg::longGapWrittenBetweenEvents()
{
    QFETCH(bool, bCaptureEnd);
    QFETCH(bool, bStopAtOnce);
    const QString sFile = m_cDir.filePath("gap.csv");
    const int iLines = 100000;
    DataLogDlg cDlg;
    prepare(cDlg, sFile, 0.1);
    // 2:47 is 100,200 intervals.
    control<QTimeEdit>(cDlg, "te_logtime")->setTime(bCaptureEnd ? QTime(2, 47) : QTime(23, 59));
    QSignalSpy cStopped(&cDlg, &DataLogDlg::log_stopped);
    cDlg.gui_start();
    QVERIFY(cDlg.logRunning());
    m_cLog.take();
    const int iExpected = bCaptureEnd ? 100200 : iLines;
    CClock::advanceMs(50);
    cDlg.slot_datasink_receive_data(feeds()[1], 1.0, 0.05);

    // The file's size at the first pass of the event loop that finds lines in it while the log runs.
    qint64 lSeen = -1;
    QTimer cProbe;
    connect(&cProbe, &QTimer::timeout, [&]() {
        const qint64 lSize = QFileInfo(sFile).size();
        if (cDlg.logRunning() && lSize > 0)
            lSeen = lSize;
        if (!cDlg.logRunning() || lSize > 0)
            cProbe.stop();
    });
    cProbe.start(0);
    if (bCaptureEnd) {
        CClock::advanceMs(10020000 + 2000);
    } else {
        CClock::advanceMs(iLines * 100);
        cDlg.slot_datasink_receive_data(feeds()[1], 2.0, 0.05 + iLines * 0.1);
    }
    if (bStopAtOnce)
        control<QToolButton>(cDlg, "pb_stop")->click();
    QVERIFY(QTest::qWaitFor(
        [&]() { return bCaptureEnd ? !cDlg.logRunning() : readAll(sFile).count('\n') == iLines; }, 60000));
    cProbe.stop();
    cDlg.gui_stop();
    QCOMPARE(cStopped.size(), 1);
    QCOMPARE(errors(), QStringList());

    // (A stop writes what is due at once.)
    QVERIFY2(bStopAtOnce || (lSeen > 0 && lSeen < QFileInfo(sFile).size()),
             qPrintable(QStringLiteral("no pass of the event loop while the gap was written (%1 bytes seen)").arg(lSeen)));
    const CLogTable cTable = readLog(sFile);
    QVERIFY2(cTable.sError.isEmpty(), qPrintable(cTable.sError));
    QCOMPARE(cTable.lstValues.size(), iExpected);
    for (int i = 0; i < iExpected; ++i) {
        QVERIFY2(qAbs(cTable.lstValues[i].value(0) - 0.1 * (i + 1)) < 1e-6, qPrintable(QString::number(i)));
        QVERIFY2(cTable.lstValues[i].value(4) == 1.0, qPrintable(QString::number(i)));
    }
}

void TestDataLogDlg::chartWithoutStoreStopsWithError()
{
    CScriptedMessageBoxes cBoxes;
    const CWidgetLog::Allocator pfnSaved = CWidgetLog::storeAllocator();
    CWidgetLog::storeAllocator() = [](std::size_t) -> void* { return nullptr; };
    DataLogDlg cDlg;
    CWidgetLog::storeAllocator() = pfnSaved;
    QVERIFY(cDlg.chart()->storeMissing());
    prepare(cDlg);
    cDlg.gui_start();
    QVERIFY(cDlg.logRunning());
    errors();
    cDlg.slot_datasink_receive_data("Continuous:Pav:W", 1.0, 0.0);
    QVERIFY(!cDlg.logRunning());
    QCOMPARE(errors(), QStringList{"Cannot add data telegram to log memory."});
}

void TestDataLogDlg::settingsDefaultsAndRoundTrip()
{
    const QString sIni = m_cDir.filePath("settings.ini");
    {
        DataLogDlg cDlg;
        for (const QString& sFeed : feeds())
            cDlg.slot_datasink_configure(sFeed);
        QSettings cEmpty(m_cDir.filePath("empty.ini"), QSettings::IniFormat);
        cDlg.readSettings(&cEmpty);
        QCOMPARE(control<QTimeEdit>(cDlg, "te_logtime")->time(), QTime(0, 5));
        QCOMPARE(control<QSpinBox>(cDlg, "sb_days")->value(), 0);
        QCOMPARE(control<QComboBox>(cDlg, "cb_measurement")->currentText(), QString("Continuous"));
        QCOMPARE(channel(cDlg, 1)->currentText(), QString("OFF"));
        QVERIFY(!control<QCheckBox>(cDlg, "cb_logfile")->isChecked());
        QCOMPARE(control<QPlainTextEdit>(cDlg, "le_filename")->toPlainText(), QString("lma-%m-%d-%t.csv"));
        QCOMPARE(control<QtNumericEdit>(cDlg, "le_timestep")->getDoubleValue(), 1.0);
        QVERIFY(control<QCheckBox>(cDlg, "cb_logpower")->isChecked());

        prepare(cDlg, "$h/x.csv", 2.5, true);
        control<QComboBox>(cDlg, "cb_measurement")->setCurrentText("Trace");
        channel(cDlg, 2)->setCurrentIndex(1);
        control<QSpinBox>(cDlg, "sb_days")->setValue(3);
        control<QTimeEdit>(cDlg, "te_logtime")->setTime(QTime(7, 42));
        QSettings cOut(sIni, QSettings::IniFormat);
        cDlg.writeSettings(&cOut);
    }
    QSettings cRaw(sIni, QSettings::IniFormat);
    cRaw.beginGroup("Log");
    QCOMPARE(cRaw.value("log.val.meas").toString(), QString("Trace"));
    QCOMPARE(cRaw.value("log.val.ch1").toString(), QString("OFF:1"));
    QCOMPARE(cRaw.value("log.val.ch2").toString(), QString("Pav:W"));
    QCOMPARE(cRaw.value("log.val.h").toInt(), 7);
    QCOMPARE(cRaw.value("log.val.m").toInt(), 42);
    QCOMPARE(cRaw.value("log.val.d").toInt(), 3);
    QCOMPARE(cRaw.value("log.state.file").toInt(), 1);
    QCOMPARE(cRaw.value("log.val.file").toString(), QString("$h/x.csv"));
    QCOMPARE(cRaw.value("log.val.step").toDouble(), 2.5);
    QCOMPARE(cRaw.value("log.val.logpow").toInt(), 1);
    cRaw.endGroup();
    QVERIFY(cRaw.childGroups().contains("LogView"));

    // Read back into a window whose source offers the stored channels, and
    // one that offers none of them.
    cRaw.setValue("Log/log.val.ch3", "Gone:W");
    cRaw.sync();
    DataLogDlg cBack;
    for (const QString& sFeed : feeds())
        cBack.slot_datasink_configure(sFeed);
    QSettings cIn(sIni, QSettings::IniFormat);
    cBack.readSettings(&cIn);
    QCOMPARE(control<QComboBox>(cBack, "cb_measurement")->currentText(), QString("Trace"));
    QCOMPARE(channel(cBack, 2)->currentText(), QString("Pav [W]"));
    QCOMPARE(channel(cBack, 3)->currentText(), QString("OFF"));
    QCOMPARE(control<QTimeEdit>(cBack, "te_logtime")->time(), QTime(7, 42));
    QCOMPARE(control<QSpinBox>(cBack, "sb_days")->value(), 3);
    QVERIFY(control<QCheckBox>(cBack, "cb_logfile")->isChecked());
    QCOMPARE(control<QtNumericEdit>(cBack, "le_timestep")->getDoubleValue(), 2.5);
}

// The chart's box names the log's source and the start of the last log:
// before the first start none, whatever the main window started, and after
// a restart the source read from the settings.
void TestDataLogDlg::boxNamesTheSourceAndTheLogStart()
{
    const QString sIni = m_cDir.filePath("box.ini");
    {
        DataLogDlg cDlg;
        QCOMPARE(cDlg.chart()->headLine(), QString("---"));
        QVERIFY(!cDlg.chart()->startTime().isValid());
        prepare(cDlg);
        cDlg.slot_datasink_setHeadline("Multi Channel");
        QCOMPARE(cDlg.chart()->headLine(), QString("Continuous"));
        QVERIFY(!cDlg.chart()->startTime().isValid());
        control<QComboBox>(cDlg, "cb_measurement")->setCurrentText("Trace");
        QCOMPARE(cDlg.chart()->headLine(), QString("Trace"));
        channel(cDlg, 1)->setCurrentIndex(1);

        const QDateTime cBefore = QDateTime::currentDateTime();
        cDlg.gui_start();
        QVERIFY(cDlg.logRunning());
        const QDateTime cStart = cDlg.chart()->startTime();
        QVERIFY(cStart >= cBefore.addMSecs(-1) && cStart <= QDateTime::currentDateTime());
        cDlg.slot_datasink_setHeadline("Multi Channel");
        QCOMPARE(cDlg.chart()->headLine(), QString("Trace"));
        cDlg.gui_stop();
        // The chart keeps the last log, and names it until another source is chosen.
        QCOMPARE(cDlg.chart()->startTime(), cStart);
        QCOMPARE(cDlg.chart()->headLine(), QString("Trace"));
        QSettings cOut(sIni, QSettings::IniFormat);
        cDlg.writeSettings(&cOut);
    }
    DataLogDlg cBack;
    for (const QString& sFeed : feeds())
        cBack.slot_datasink_configure(sFeed);
    QSettings cIn(sIni, QSettings::IniFormat);
    cBack.readSettings(&cIn);
    QCOMPARE(cBack.chart()->headLine(), QString("Trace"));
    QVERIFY(!cBack.chart()->startTime().isValid());
    cBack.resize(615, 545);
    cBack.show();
    QVERIFY(QTest::qWaitForWindowExposed(&cBack));
    QCOMPARE(saveScreenshot(cBack, "datalog_before_start"), QString());
}

void TestDataLogDlg::enablingRules()
{
    DataLogDlg cDlg;
    prepare(cDlg);
    const QList<QWidget*> lstFileControls = {control<QPlainTextEdit>(cDlg, "le_filename"),
                                             control<QPushButton>(cDlg, "pb_selectfile"),
                                             control<QtNumericEdit>(cDlg, "le_timestep")};
    const QList<QWidget*> lstOthers = {control<QComboBox>(cDlg, "cb_measurement"), channel(cDlg, 1),
                                       channel(cDlg, 8), control<QToolButton>(cDlg, "pb_start"),
                                       control<QSpinBox>(cDlg, "sb_days"), control<QTimeEdit>(cDlg, "te_logtime"),
                                       control<QCheckBox>(cDlg, "cb_logpower"), control<QCheckBox>(cDlg, "cb_logfile")};
    const auto enabled = [](const QList<QWidget*>& lst) {
        QVector<bool> lstOn;
        for (QWidget* p : lst)
            lstOn << p->isEnabled();
        return lstOn;
    };
    QCheckBox* pLogFile = control<QCheckBox>(cDlg, "cb_logfile");
    QToolButton* pStop = control<QToolButton>(cDlg, "pb_stop");
    QCOMPARE(enabled(lstFileControls), QVector<bool>(3, false));
    pLogFile->setChecked(true);
    QCOMPARE(enabled(lstFileControls), QVector<bool>(3, true));
    pLogFile->setChecked(false);
    QCOMPARE(enabled(lstFileControls), QVector<bool>(3, false));

    control<QToolButton>(cDlg, "pb_start")->click();
    QVERIFY(cDlg.logRunning());
    QCOMPARE(enabled(lstFileControls), QVector<bool>(3, false));
    QCOMPARE(enabled(lstOthers), QVector<bool>(lstOthers.size(), false));
    QVERIFY(pStop->isEnabled());
    pStop->click();
    QVERIFY(!cDlg.logRunning());
    // After a stop the file controls are enabled whatever the box says ...
    QCOMPARE(enabled(lstFileControls), QVector<bool>(3, true));
    QCOMPARE(enabled(lstOthers), QVector<bool>(lstOthers.size(), true));
    QVERIFY(!pStop->isEnabled());
    // ... until the box is toggled.
    pLogFile->setChecked(true);
    pLogFile->setChecked(false);
    QCOMPARE(enabled(lstFileControls), QVector<bool>(3, false));
}

void TestDataLogDlg::windowGoneMidLogLeavesWholeFile()
{
    const QString sFile = m_cDir.filePath("gone.csv");
    {
        DataLogDlg cDlg;
        prepare(cDlg, sFile, 0.5);
        cDlg.gui_start();
        for (int i = 0; i <= 10; ++i)
            cDlg.slot_datasink_receive_data("Continuous:Pav:W", 0.25 * i, 0.25 * i);
        QVERIFY(cDlg.logRunning());
    }
    const QByteArray cBytes = readAll(sFile);
    QVERIFY(cBytes.endsWith('\n'));
    const CLogTable cTable = readLog(sFile);
    QVERIFY2(cTable.sError.isEmpty(), qPrintable(cTable.sError));
    // Values up to 2.5 s: the intervals ending 0.5 to 2.0 closed.
    QCOMPARE(cTable.lstValues.size(), 4);
    QCOMPARE(cTable.lstValues.last().value(0), 2.0);
}

void TestDataLogDlg::devFullFailsAtTheFirstLine()
{
    if (!QFileInfo::exists("/dev/full"))
        QSKIP("no /dev/full on this machine");
    DataLogDlg cDlg;
    prepare(cDlg, "/dev/full", 0.1);
    cDlg.gui_start();
    QVERIFY(cDlg.logRunning());
    QVERIFY(m_cLog.take().contains("OVERWRITING EXISTING FILE"));
    cDlg.slot_datasink_receive_data("Continuous:Pav:W", 1.0, 0.0);
    QVERIFY(cDlg.logRunning());
    cDlg.slot_datasink_receive_data("Continuous:Pav:W", 1.0, 0.5);
    QVERIFY(!cDlg.logRunning());
    QStringList lstErrors = errors();
    QCOMPARE(lstErrors.size(), 2);
    QCOMPARE(lstErrors[0], QString("Cannot write data telegram to log file."));
    QVERIFY2(lstErrors[1].startsWith("Log file '/dev/full': ") && lstErrors[1].size() > 24, qPrintable(lstErrors[1]));
    // What was logged stays in the chart.
    QCOMPARE(cDlg.chart()->newestTime(), 0.5);
}

void TestDataLogDlg::fullDiskKeepsWholeLines_data()
{
    QTest::addColumn<QString>("sMode");
    QTest::addColumn<int>("iLimit");
    QTest::newRow("value by value") << "steps" << 1500;
    // More than a batch of lines fits.
    QTest::newRow("a long gap's batches") << "gap" << 100000;
}

// The file takes whole lines only, and the error names the system's reason
// also where the disk took a part of the lines' write.
void TestDataLogDlg::fullDiskKeepsWholeLines()
{
    QFETCH(QString, sMode);
    QFETCH(int, iLimit);
    const QString sFile = m_cDir.filePath("full.csv");
    QProcess cChild;
    cChild.start(QCoreApplication::applicationFilePath(),
                 {"--full-disk-child", sFile, QString::number(iLimit), sMode});
    QVERIFY(cChild.waitForFinished(-1));
    const QString sOutput = QString::fromLocal8Bit(cChild.readAllStandardOutput());
    QVERIFY2(cChild.exitStatus() == QProcess::NormalExit && cChild.exitCode() == 0,
             qPrintable(sOutput + cChild.readAllStandardError()));
    QVERIFY2(sOutput.contains("Cannot write data telegram to log file.\n"), qPrintable(sOutput));
    QVERIFY2(sOutput.contains("Log file '" + sFile + "': " + QString::fromLocal8Bit(std::strerror(EFBIG)) + "\n"),
             qPrintable(sOutput));
    const QByteArray cBytes = readAll(sFile);
    QVERIFY(cBytes.size() <= iLimit);
    QVERIFY(cBytes.size() > iLimit * 2 / 3);
    QVERIFY(cBytes.endsWith('\n'));
    const CLogTable cTable = readLog(sFile);
    QVERIFY2(cTable.sError.isEmpty(), qPrintable(cTable.sError));
    QCOMPARE(cTable.lstValues.size(), cBytes.count('\n'));
    for (int i = 0; i < cTable.lstValues.size(); ++i)
        QVERIFY(qAbs(cTable.lstValues[i].value(0) - 0.1 * (i + 1)) < 1e-9);
}

void TestDataLogDlg::feedBoxesShowTheirEntries()
{
    // The settings page as the main window hosts it, in a scroll area under
    // the application style sheet; the feeds of the multi-channel, trace and
    // over-the-air windows, some wider than the page.
    qApp->setStyleSheet(CStyleSheetRepository::createAppStylesheet());
    QScrollArea cArea;
    cArea.setWidgetResizable(true);
    cArea.resize(300, 500);
    DataLogDlg cDlg;
    QWidget& cPage = *cDlg.getSettingsWidget();
    cArea.setWidget(&cPage);
    QStringList lstFeeds;
    for (int i = 1; i <= 16; ++i)
        lstFeeds << QStringLiteral("Multi:Ch %1:W").arg(i);
    lstFeeds << "Multi:Math 2:1" << "Trace:Gate Pav:W" << "Trace:Mkr D4 dP:1" << "Trace:Pulse Ptop:dBm"
             << "Trace:Falling Edge:s";
    for (int i = 1; i <= 4; ++i)
        for (int a = 1; a <= 3; ++a)
            lstFeeds << QStringLiteral("OTA Multi:Ch %1 Ant %2:W").arg(i).arg(a);
    for (const QString& sFeed : qAsConst(lstFeeds))
        cDlg.slot_datasink_configure(sFeed);
    cArea.show();
    QVERIFY(QTest::qWaitForWindowExposed(&cArea));
    for (const QString& sSource : {QStringLiteral("Multi"), QStringLiteral("Trace"), QStringLiteral("OTA Multi")}) {
        control<QComboBox>(cDlg, "cb_measurement")->setCurrentText(sSource);
        QVERIFY(channel(cDlg, 1)->count() > 1);
        QTRY_VERIFY(cPage.width() >= cPage.minimumSizeHint().width());
        for (int k = 1; k <= 8; ++k) {
            QComboBox* pBox = channel(cDlg, k);
            for (int j = 0; j < pBox->count(); ++j) {
                pBox->setCurrentIndex(j);
                const QString sCut = LayoutCheck::comboTexts(cPage).join(QLatin1Char('\n'));
                QVERIFY2(sCut.isEmpty(), qPrintable(QStringLiteral("%1, channel %2: %3").arg(sSource).arg(k).arg(sCut)));
            }
        }
    }
    // A page wider than the area scrolls sideways.
    QTRY_COMPARE(cArea.horizontalScrollBar()->isVisible(), cPage.width() > cArea.viewport()->width());
    const QString sError = saveScreenshot(cArea.grab().toImage(), "datalog_settings_feeds");
    cArea.takeWidget()->setParent(&cDlg);
    qApp->setStyleSheet(QString());
    QVERIFY2(sError.isEmpty(), qPrintable(sError));
}

void TestDataLogDlg::chartGivesEachChannelRoom()
{
    // Eight channels in a small window: the chart grows to what its strips
    // need and the window scrolls, rather than the strips squeezing their texts.
    DataLogDlg cDlg;
    for (int i = 1; i <= 8; ++i)
        cDlg.slot_datasink_configure(QStringLiteral("Multi:Ch %1:dBm").arg(i));
    control<QComboBox>(cDlg, "cb_measurement")->setCurrentText("Multi");
    for (int i = 1; i <= 8; ++i)
        channel(cDlg, i)->setCurrentIndex(i);
    control<QTimeEdit>(cDlg, "te_logtime")->setTime(QTime(0, 10));
    cDlg.resize(500, 400);
    cDlg.show();
    QVERIFY(QTest::qWaitForWindowExposed(&cDlg));
    cDlg.gui_start();
    QVERIFY(cDlg.logRunning());
    const int iNeeded = cDlg.chart()->minimumSizeHint().height();
    QVERIFY2(iNeeded > 400, qPrintable(QString::number(iNeeded)));
    QTRY_COMPARE(cDlg.chart()->height(), iNeeded);
    cDlg.gui_stop();
}

// The window at the smallest width its chart allows: the chart keeps the
// width at which its strips hold MAX and the whole legend side by side,
// and a narrower window scrolls.
void TestDataLogDlg::chartAtTheNarrowestWindow()
{
    DataLogDlg cDlg;
    prepare(cDlg);
    control<QTimeEdit>(cDlg, "te_logtime")->setTime(QTime(0, 1));
    cDlg.resize(200, 545);
    cDlg.show();
    QVERIFY(QTest::qWaitForWindowExposed(&cDlg));
    cDlg.gui_start();
    for (int i = 0; i < 300; ++i) {
        cDlg.slot_datasink_receive_data("Continuous:Lev:dBm", -30 + 2 * std::sin(i * 0.2), i * 0.1);
        if (i < 100)
            cDlg.slot_datasink_receive_data("Continuous:Pav:W", 0.001 * (1 + i), i * 0.1);
    }
    QVERIFY(cDlg.logRunning());
    const int iNeeded = cDlg.chart()->minimumSizeHint().width();
    QVERIFY2(iNeeded > 200, qPrintable(QString::number(iNeeded)));
    QTRY_COMPARE(cDlg.chart()->width(), iNeeded);
    QCOMPARE(saveScreenshot(*cDlg.chart(), "datalog_chart_narrowest"), QString());
    cDlg.gui_stop();
}

void TestDataLogDlg::screenshots()
{
    DataLogDlg cDlg;
    prepare(cDlg);
    cDlg.slot_datasink_setHeadline("Continuous");
    cDlg.resize(615, 545);
    cDlg.show();
    QVERIFY(QTest::qWaitForWindowExposed(&cDlg));
    control<QTimeEdit>(cDlg, "te_logtime")->setTime(QTime(0, 1));
    cDlg.gui_start();
    for (int i = 0; i < 600; ++i) {
        const double t = 0.1 * i;
        cDlg.slot_datasink_receive_data("Continuous:Pav:W", 0.001 * (1.5 + std::sin(t)), t);
        cDlg.slot_datasink_receive_data("Continuous:Average:1", 4 + 4 * std::cos(t / 3), t);
        cDlg.slot_datasink_receive_data("Continuous:Lev:dBm", -30 + 2 * std::sin(t * 2), t);
    }
    QTest::qWait(100);
    QCOMPARE(saveScreenshot(cDlg, "datalog"), QString());
    QWidget* pSettings = cDlg.getSettingsWidget();
    pSettings->setParent(nullptr);
    pSettings->resize(383, 711);
    pSettings->show();
    QVERIFY(QTest::qWaitForWindowExposed(pSettings));
    QCOMPARE(saveScreenshot(*pSettings, "datalog_settings", QColor(255, 255, 255)), QString());
    pSettings->setParent(&cDlg);
}


void TestDataLogDlg::gapAtTheBatchBoundary_data()
{
    QTest::addColumn<int>("iGap");
    for (int i : {1, 999, 1000, 1001, 1999, 2000, 2001})
        QTest::newRow(qPrintable(QString::number(i))) << i;
}

// A gap of one interval to two batches and one: every line of the gap, the
// value after it in the line that follows, none written twice or lost.
void TestDataLogDlg::gapAtTheBatchBoundary()
{
    QFETCH(int, iGap);
    const QString sFile = m_cDir.filePath("g.csv");
    DataLogDlg cDlg;
    prepare(cDlg, sFile, 0.1);
    control<QTimeEdit>(cDlg, "te_logtime")->setTime(QTime(23, 59));
    cDlg.gui_start();
    m_cLog.take();
    CClock::advanceMs(50);
    cDlg.slot_datasink_receive_data(feeds()[1], 1.0, 0.05);
    CClock::advanceMs(iGap * 100);
    cDlg.slot_datasink_receive_data(feeds()[1], 2.0, 0.05 + iGap * 0.1);
    QVERIFY(QTest::qWaitFor([&]() { return readAll(sFile).count('\n') >= iGap; }, 20000));
    QCOMPARE(readAll(sFile).count('\n'), iGap);
    CClock::advanceMs(100);
    cDlg.slot_datasink_receive_data(feeds()[1], 3.0, 0.05 + (iGap + 1) * 0.1);
    cDlg.gui_stop();
    QCOMPARE(errors(), QStringList());
    const CLogTable cTable = readLog(sFile);
    QVERIFY2(cTable.sError.isEmpty(), qPrintable(cTable.sError));
    QCOMPARE(cTable.lstValues.size(), iGap + 1);
    for (int i = 0; i < iGap + 1; ++i) {
        QVERIFY2(qAbs(cTable.lstValues[i].value(0) - 0.1 * (i + 1)) < 1e-6, qPrintable(QString::number(i)));
        const double dWant = i < iGap ? 1.0 : 2.0;
        QVERIFY2(cTable.lstValues[i].value(4) == dWant, qPrintable(QString::number(i)));
    }
}

// A value past the capture time arrives while a gap's lines are still being
// written: the log ends once they and the capture end's are out, with or
// without Stop pressed at once.
void TestDataLogDlg::captureEndByAValueMidBacklog()
{
    for (bool bStop : {false, true}) {
        const QString sFile = m_cDir.filePath(bStop ? "e1.csv" : "e0.csv");
        CClock::reset();
        CClock::setManual(true);
        DataLogDlg cDlg;
        prepare(cDlg, sFile, 0.1);
        control<QTimeEdit>(cDlg, "te_logtime")->setTime(QTime(0, 3));
        QSignalSpy cStopped(&cDlg, &DataLogDlg::log_stopped);
        cDlg.gui_start();
        m_cLog.take();
        CClock::advanceMs(50);
        cDlg.slot_datasink_receive_data(feeds()[1], 1.0, 0.05);
        CClock::advanceMs(150000);
        cDlg.slot_datasink_receive_data(feeds()[1], 2.0, 150.05);
        CClock::advanceMs(31000);
        cDlg.slot_datasink_receive_data(feeds()[1], 3.0, 181.05);
        if (bStop)
            control<QToolButton>(cDlg, "pb_stop")->click();
        QVERIFY(QTest::qWaitFor([&]() { return !cDlg.logRunning(); }, 20000));
        QCOMPARE(cStopped.size(), 1);
        QCOMPARE(errors(), QStringList());
        const CLogTable cTable = readLog(sFile);
        QVERIFY2(cTable.sError.isEmpty(), qPrintable(cTable.sError));
        QCOMPARE(cTable.lstValues.size(), 1800);
        QCOMPARE(cTable.lstValues[1499].value(4), 1.0);
        QCOMPARE(cTable.lstValues[1500].value(4), 2.0);
        QCOMPARE(cTable.lstValues[1799].value(4), 2.0);
    }
}

int main(int argc, char** argv)
{
    QApplication cApp(argc, argv);
    if (argc == 5 && QByteArray(argv[1]) == "--full-disk-child")
        return fullDiskChild(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]),
                             QByteArray(argv[4]) == "gap");
    TestDataLogDlg cTest;
    return QTest::qExec(&cTest, argc, argv);
}

#include "tst_datalogdlg.moc"
