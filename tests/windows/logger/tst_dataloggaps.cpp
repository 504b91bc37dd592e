// The data logger window offscreen: a silent source's long gap, written a
// batch at a time between passes of the event loop.
#include "DataLogDlgCase.h"

#include <QApplication>
#include <QSignalSpy>
#include <QtTest>

using namespace DataLogFixture;

class TestDataLogGaps : public QObject, private CDataLogDlgCase
{
    Q_OBJECT

private slots:
    void init() { begin(); }
    void cleanup() { end(); }
    void longGapWrittenBetweenEvents_data();
    void longGapWrittenBetweenEvents();
    void gapAtTheBatchBoundary_data();
    void gapAtTheBatchBoundary();
};

void TestDataLogGaps::longGapWrittenBetweenEvents_data()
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
void TestDataLogGaps::longGapWrittenBetweenEvents()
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

void TestDataLogGaps::gapAtTheBatchBoundary_data()
{
    QTest::addColumn<int>("iGap");
    for (int i : {1, 999, 1000, 1001, 1999, 2000, 2001})
        QTest::newRow(qPrintable(QString::number(i))) << i;
}

// A gap of one interval to two batches and one: every line of the gap, the
// value after it in the line that follows, none written twice or lost.
void TestDataLogGaps::gapAtTheBatchBoundary()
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

QTEST_MAIN(TestDataLogGaps)

#include "tst_dataloggaps.moc"
