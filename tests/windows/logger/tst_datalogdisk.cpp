// The data logger window offscreen: its file on a full disk, on /dev/full and
// when the window goes mid-log.
#include "DataLogDlgCase.h"

#include <QApplication>
#include <QtTest>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <sys/resource.h>

using namespace DataLogFixture;

namespace {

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
        if (!waitFor([&]() { return !cDlg.logRunning(); }))
            return 5;
    }
    for (int i = 0; i < 100000 && cDlg.logRunning(); ++i)
        cDlg.slot_datasink_receive_data(QStringLiteral("Continuous:Pav:W"), 0.001 * i, 0.1 * i);
    for (const QString& sLine : cLog.take())
        printf("%s\n", qPrintable(sLine));
    return cDlg.logRunning() ? 4 : 0;
}

} // namespace

class TestDataLogDisk : public QObject, private CDataLogDlgCase
{
    Q_OBJECT

private slots:
    void init() { begin(); }
    void cleanup() { end(); }
    void windowGoneMidLogLeavesWholeFile();
    void devFullFailsAtTheFirstLine();
    void fullDiskKeepsWholeLines_data();
    void fullDiskKeepsWholeLines();
};

void TestDataLogDisk::windowGoneMidLogLeavesWholeFile()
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

void TestDataLogDisk::devFullFailsAtTheFirstLine()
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

void TestDataLogDisk::fullDiskKeepsWholeLines_data()
{
    QTest::addColumn<QString>("sMode");
    QTest::addColumn<int>("iLimit");
    QTest::newRow("value by value") << "steps" << 1500;
    // More than a batch of lines fits.
    QTest::newRow("a long gap's batches") << "gap" << 100000;
}

// The file takes whole lines only, and the error names the system's reason
// also where the disk took a part of the lines' write.
void TestDataLogDisk::fullDiskKeepsWholeLines()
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

int main(int argc, char** argv)
{
    QApplication cApp(argc, argv);
    if (argc == 5 && QByteArray(argv[1]) == "--full-disk-child")
        return fullDiskChild(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]),
                             QByteArray(argv[4]) == "gap");
    TestDataLogDisk cTest;
    return QTest::qExec(&cTest, argc, argv);
}

#include "tst_datalogdisk.moc"
