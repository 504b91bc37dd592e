// The data logger window offscreen: gaps of a silent source around the size
// of the batches in which the window writes them.
#include "DataLogDlgCase.h"

#include <QApplication>
#include <QtTest>

using namespace DataLogFixture;

class TestDataLogBatches : public QObject, private CDataLogDlgCase
{
    Q_OBJECT

private slots:
    void init() { begin(); }
    void cleanup() { end(); }
    void gapAtTheBatchBoundary_data();
    void gapAtTheBatchBoundary();
};

void TestDataLogBatches::gapAtTheBatchBoundary_data()
{
    QTest::addColumn<int>("iGap");
    for (int i : {1, 999, 1000, 1001, 1999, 2000, 2001})
        QTest::newRow(qPrintable(QString::number(i))) << i;
}

// A gap of one interval to two batches and one: every line of the gap, the
// value after it in the line that follows, none written twice or lost.
void TestDataLogBatches::gapAtTheBatchBoundary()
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
    CLineCount cLines(sFile);
    QVERIFY(waitFor([&]() { return cLines.lines() >= iGap; }));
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

QTEST_MAIN(TestDataLogBatches)

#include "tst_datalogbatches.moc"
