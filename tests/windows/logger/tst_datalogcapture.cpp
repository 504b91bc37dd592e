// The data logger window offscreen: the end of a log at its capture time on
// the program clock, and a stop past it.
#include "DataLogDlgCase.h"

#include <QApplication>
#include <QSignalSpy>
#include <QtTest>

using namespace DataLogFixture;

namespace {

// Times from iFromMs to iToMs in steps of iStepMs.
QList<int> steps(int iFromMs, int iToMs, int iStepMs)
{
    QList<int> lst;
    for (int i = iFromMs; i <= iToMs; i += iStepMs)
        lst << i;
    return lst;
}

} // namespace

class TestDataLogCapture : public QObject, private CDataLogDlgCase
{
    Q_OBJECT

private slots:
    void init() { begin(); }
    void cleanup() { end(); }
    void captureTimeOnTheProgramClock();
    void timedLogEndsWhole_data();
    void timedLogEndsWhole();
    void timedLogLinesHoldEveryChannel_data();
    void timedLogLinesHoldEveryChannel();
    void stopPastTheCaptureTimeKeepsTheLastInterval();
    void captureEndByAValueMidBacklog();
};

void TestDataLogCapture::captureTimeOnTheProgramClock()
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
    QVERIFY(waitFor([&]() { return !cDlg.logRunning(); }));
}

void TestDataLogCapture::timedLogEndsWhole_data()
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
void TestDataLogCapture::timedLogEndsWhole()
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
    QVERIFY(waitFor([&]() { return !cDlg.logRunning(); }));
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

void TestDataLogCapture::timedLogLinesHoldEveryChannel_data()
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
void TestDataLogCapture::timedLogLinesHoldEveryChannel()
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
    QVERIFY(waitFor([&]() { return !cDlg.logRunning(); }));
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
void TestDataLogCapture::stopPastTheCaptureTimeKeepsTheLastInterval()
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

// A value past the capture time arrives while a gap's lines are still being
// written: the log ends once they and the capture end's are out, with or
// without Stop pressed at once.
void TestDataLogCapture::captureEndByAValueMidBacklog()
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
        QVERIFY(waitFor([&]() { return !cDlg.logRunning(); }));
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

QTEST_MAIN(TestDataLogCapture)

#include "tst_datalogcapture.moc"
