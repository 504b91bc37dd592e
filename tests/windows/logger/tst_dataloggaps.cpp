// The data logger window offscreen: a silent source's gap of 100,000
// intervals, written a batch at a time between passes of the event loop.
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
    CLineCount cLines(sFile);
    QVERIFY(waitFor([&]() { return bCaptureEnd ? !cDlg.logRunning() : cLines.lines() == iLines; }));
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
        const QList<double>& lstLine = cTable.lstValues[i];
        if (qAbs(lstLine.value(0) - 0.1 * (i + 1)) >= 1e-6 || lstLine.value(4) != 1.0)
            QFAIL(qPrintable(QStringLiteral("line %1: end %2, value %3").arg(i + 1).arg(lstLine.value(0)).arg(lstLine.value(4))));
    }
}

QTEST_MAIN(TestDataLogGaps)

#include "tst_dataloggaps.moc"
