// The data-log file writer alone: intervals and their lines, old data, the
// numbers in the system locale, refused channels, file names and opening.
#include "CDataLogFile.h"
#include "CLogCapture.h"
#include "LogReader.h"

#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <algorithm>
#include <limits>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <thread>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// One value for the writer: milliseconds since the file's start and a channel counted from 0. The
// status text in the file counts channels from 1, so iChannel 0 shows up as "Old Data 1".
struct CValue
{
    long lTimeMs;
    int iChannel;
    double dValue;
};

// A fixed start makes dates and file names predictable: %d gives 20261215 and %t gives 094107.
const QDateTime s_cStart(QDate(2026, 12, 15), QTime(9, 41, 7));

// The marker text keeps a file that cannot be opened from passing for an empty one, which several
// tests expect.
QByteArray readAll(const QString& sFile)
{
    QFile cFile(sFile);
    return cFile.open(QIODevice::ReadOnly) ? cFile.readAll() : QByteArray("<unreadable>");
}

// A value and every line it closes, all written before this returns.
bool writeEntry(CDataLogFile& cFile, double dValue, long lTimeMs, int iChannel)
{
    // A refused value ends the expression before anything is written. False therefore means either
    // a refusal, with an empty errorText(), or a failed write, with the reason in it.
    return cFile.queueEntry(dValue, lTimeMs, iChannel) && cFile.writeWholeBacklog();
}

// In a child process: on a disk that takes sLimit bytes, one value, then one
// 100 s later that closes a thousand intervals of 0.1 s at once.
int batchOnFullDiskChild(const QString& sFile, const QString& sLimit)
{
    // Writing past the size limit raises SIGXFSZ, which would end the process. Ignored, it leaves
    // the write to fail with an error that the log file can report.
    signal(SIGXFSZ, SIG_IGN);
    const rlim_t uLimit = sLimit.toULong();
    // The limit holds for all files the process writes and, with the hard limit lowered too,
    // cannot be raised again by an ordinary process. This is why it is set in a child and not in
    // the test program.
    const rlimit cLimit{uLimit, uLimit};
    if (setrlimit(RLIMIT_FSIZE, &cLimit) != 0)
        return 3;
    // The remaining elements are false, so channel 1 alone is active and a line has three value
    // columns.
    const bool abActive[CDataLogFile::c_iChannels] = {true};
    CDataLogFile cFile;
    // The value at 50 ms lies inside the first interval and closes none, so nothing has been
    // written when the large batch comes.
    if (!cFile.open(sFile, 0.1, s_cStart, abActive) || !writeEntry(cFile, 1.0, 50, 0))
        return 4;
    // This write has to fail, and success is reported as 5. The separate exit codes tell the
    // parent which step went wrong; 0 means that the reason was printed for it to compare.
    if (writeEntry(cFile, 2.0, 100000, 0))
        return 5;
    printf("%s\n", qPrintable(cFile.errorText()));
    return 0;
}

} // namespace

Q_DECLARE_METATYPE(QList<CValue>)

class TestDataLogFile : public QObject
{
    Q_OBJECT

private slots:
    // Drops messages left by the test before, since openingLogsAndOverwrites() compares the
    // complete list.
    void init() { m_cLog.take(); }
    void intervals_data();
    void intervals();
    void oneChannelLineBytes();
    void reopenedFileStampsFromItsStart();
    void numbersInSystemLocale();
    void decimalCommaLocale();
    void channelsOutsideRangeRefused();
    void fileNames_data();
    void fileNames();
    void openingLogsAndOverwrites();
    void openFailureNamesFileAndReason();
    void specialTargets();
    void fullDiskInABatchKeepsWholeLines();
    void longGapInBoundedBatches_data();
    void longGapInBoundedBatches();

private:
    CLogCapture m_cLog;
    // One folder serves all tests of the run, so a name used twice meets the earlier file. It is
    // removed together with the test object.
    QTemporaryDir m_cDir;
};

void TestDataLogFile::intervals_data()
{
    QTest::addColumn<double>("dInterval");
    // Bit i activates channel i + 1: 0x3 stands for channels 1 and 2, and 0x84, bits 2 and 7, for
    // channels 3 and 8.
    QTest::addColumn<int>("iActiveMask");
    QTest::addColumn<QList<CValue>>("lstValues");
    // Each line after its date: interval end, min/max/avg per active channel, status.
    QTest::addColumn<QStringList>("lstLines");

    // Eleven values, 1 to 11, at 0.3 s to 3.3 s. The last one serves to close the third interval
    // and is not in any line.
    QList<CValue> lstEvery300;
    for (int i = 1; i <= 11; ++i)
        lstEvery300 << CValue{300L * i, 0, double(i)};
    // An interval includes its end. The third line takes the values at 2.1, 2.4, 2.7 and 3.0 s,
    // which are 7 to 10 with the mean 8.5; the value at 3.0 s does not open the next interval.
    QTest::newRow("every 0.3 s, 3.0 s closes at 3") << 1.0 << 0x1 << lstEvery300
                                                    << QStringList{"1 ; 1 ; 3 ; 2 ;  ; ", "2 ; 4 ; 6 ; 5 ;  ; ",
                                                                   "3 ; 7 ; 10 ; 8.5 ;  ; "};
    QTest::newRow("0.5 s then 4.0 s") << 1.0 << 0x1 << QList<CValue>{{500, 0, 5.0}, {4000, 0, 7.0}}
                                      << QStringList{"1 ; 5 ; 5 ; 5 ;  ; ", "2 ; 5 ; 5 ; 5 ; Old Data 1  ; ",
                                                     "3 ; 5 ; 5 ; 5 ; Old Data 1  ; "};
    // An active channel without any value so far has nothing to repeat. It writes zeros and is
    // marked old from the first line on.
    QTest::newRow("never fed channel") << 1.0 << 0x3 << QList<CValue>{{500, 1, 2.0}, {1500, 1, 3.0}}
                                       << QStringList{"1 ; 0 ; 0 ; 0 ; 2 ; 2 ; 2 ; Old Data 1  ; "};
    QTest::newRow("channel 1 old while 2 fed")
        << 1.0 << 0x3 << QList<CValue>{{200, 0, 1.0}, {400, 1, 2.0}, {1500, 1, 3.0}, {2500, 1, 4.0}}
        << QStringList{"1 ; 1 ; 1 ; 1 ; 2 ; 2 ; 2 ;  ; ", "2 ; 1 ; 1 ; 1 ; 3 ; 3 ; 3 ; Old Data 1  ; "};
    // Inactive channels get no columns, so channel 8 follows channel 3 directly, while the status
    // still gives their real numbers. The value at 1.6 s closes three intervals of 0.5 s.
    QTest::newRow("channels 3 and 8 only, both old")
        << 0.5 << 0x84 << QList<CValue>{{100, 2, -1.0}, {100, 7, 4.0}, {1600, 2, 0.0}}
        << QStringList{"0.5 ; -1 ; -1 ; -1 ; 4 ; 4 ; 4 ;  ; ", "1 ; -1 ; -1 ; -1 ; 4 ; 4 ; 4 ; Old Data 3 8  ; ",
                       "1.5 ; -1 ; -1 ; -1 ; 4 ; 4 ; 4 ; Old Data 3 8  ; "};
    // 1.0 s is the end of the first interval and still part of it, so nothing is closed and the
    // file stays empty.
    QTest::newRow("stop before the first end") << 1.0 << 0x1 << QList<CValue>{{200, 0, 1.0}, {1000, 0, 2.0}}
                                               << QStringList();
    // A value that is no level (as the chart takes it) leaves the statistics alone.
    const double dNan = std::numeric_limits<double>::quiet_NaN();
    const double dInf = std::numeric_limits<double>::infinity();
    // The NaN is left out of the count too: the average is (2 + 3) / 2 = 2.5.
    QTest::newRow("NaN first, then levels")
        << 1.0 << 0x1 << QList<CValue>{{100, 0, dNan}, {200, 0, 2.0}, {300, 0, 3.0}, {1500, 0, 1.0}}
        << QStringList{"1 ; 2 ; 3 ; 2.5 ;  ; "};
    QTest::newRow("infinities among levels")
        << 1.0 << 0x1 << QList<CValue>{{100, 0, 4.0}, {200, 0, dInf}, {300, 0, -dInf}, {1500, 0, 1.0}}
        << QStringList{"1 ; 4 ; 4 ; 4 ;  ; "};
    // The NaN at 1.5 s still moves time on and closes the first interval. It does not count as a
    // value of the second, which therefore repeats 5 as old data.
    QTest::newRow("only NaN in an interval is old data")
        << 1.0 << 0x1 << QList<CValue>{{100, 0, 5.0}, {1500, 0, dNan}, {2500, 0, 1.0}}
        << QStringList{"1 ; 5 ; 5 ; 5 ;  ; ", "2 ; 5 ; 5 ; 5 ; Old Data 1  ; "};
}

void TestDataLogFile::intervals()
{
    QFETCH(double, dInterval);
    QFETCH(int, iActiveMask);
    QFETCH(QList<CValue>, lstValues);
    QFETCH(QStringList, lstLines);
    bool abActive[CDataLogFile::c_iChannels];
    for (int i = 0; i < CDataLogFile::c_iChannels; ++i)
        abActive[i] = iActiveMask & (1 << i);
    const QString sName = m_cDir.filePath(QStringLiteral("intervals.csv"));
    {
        CDataLogFile cFile;
        QVERIFY2(cFile.open(sName, dInterval, s_cStart, abActive), qPrintable(cFile.errorText()));
        for (const CValue& v : lstValues)
            QVERIFY(writeEntry(cFile, v.dValue, v.lTimeMs, v.iChannel));
        // Closing drops the interval in progress.
    }
    // The last piece after the split must be empty: the file ends with a line break, or has no
    // content, and holds no partial line.
    QStringList lstWritten = QString::fromUtf8(readAll(sName)).split('\n');
    QCOMPARE(lstWritten.takeLast(), QString());
    QStringList lstAfterDate;
    for (int i = 0; i < lstWritten.size(); ++i) {
        const QString sDate = QLocale::system().toString(s_cStart.addSecs(qint64(dInterval * (i + 1))),
                                                         QLocale::ShortFormat);
        QVERIFY2(lstWritten[i].startsWith(sDate + " ; "), qPrintable(lstWritten[i]));
        // Skips the date and the three characters " ; " after it. The date is cut by its length,
        // as its form depends on the system locale.
        lstAfterDate << lstWritten[i].mid(sDate.size() + 3);
    }
    QCOMPARE(lstAfterDate, lstLines);

    // A spreadsheet reads it: one field count, one row per closed interval.
    const CLogTable cTable = readLog(sName);
    QVERIFY2(cTable.sError.isEmpty(), qPrintable(cTable.sError));
    QCOMPARE(cTable.lstValues.size(), lstLines.size());
    for (int i = 0; i < cTable.lstValues.size(); ++i)
        QCOMPARE(cTable.lstValues[i].value(0), dInterval * (i + 1));
}

void TestDataLogFile::reopenedFileStampsFromItsStart()
{
    // The same object logs a second file, from another start, in the same seconds.
    const bool abActive[CDataLogFile::c_iChannels] = {true};
    CDataLogFile cFile;
    // A day and an hour later, so the short date differs, while the elapsed seconds are the same
    // as in the first pass. A date text kept from the first file would show here.
    const QDateTime cOther = s_cStart.addDays(1).addSecs(3600);
    for (const QDateTime& cStart : { s_cStart, cOther }) {
        const QString sName = m_cDir.filePath(QStringLiteral("reopened.csv"));
        QVERIFY(cFile.open(sName, 0.1, cStart, abActive));
        // Values at 50, 150 and 250 ms close the intervals ending at 0.1 and 0.2 s. The third is
        // still open and dropped by close(), which leaves two lines and the empty piece after the
        // last break.
        QVERIFY(writeEntry(cFile, 0.5, 50, 0));
        QVERIFY(writeEntry(cFile, 0.5, 150, 0));
        QVERIFY(writeEntry(cFile, 0.5, 250, 0));
        cFile.close();
        const QByteArray cDate = QLocale::system().toString(cStart, QLocale::ShortFormat).toUtf8();
        const QList<QByteArray> lstLines = readAll(sName).split('\n');
        QCOMPARE(lstLines.size(), 3);
        QVERIFY2(lstLines[0].startsWith(cDate + " ; 0.1 ;"), lstLines[0].constData());
        QVERIFY2(lstLines[1].startsWith(cDate + " ; 0.2 ;"), lstLines[1].constData());
    }
}

void TestDataLogFile::oneChannelLineBytes()
{
    const QString sName = m_cDir.filePath(QStringLiteral("bytes.csv"));
    const bool abActive[CDataLogFile::c_iChannels] = {true};
    CDataLogFile cFile;
    QVERIFY(cFile.open(sName, 1.0, s_cStart, abActive));
    QVERIFY(writeEntry(cFile, 0.5, 500, 0));
    // One millisecond past the end is enough to close the interval; at 1000 ms the value would
    // still belong to it.
    QVERIFY(writeEntry(cFile, 0.5, 1001, 0));
    const QByteArray cDate = QLocale::system().toString(s_cStart.addSecs(1), QLocale::ShortFormat).toUtf8();
    // Flushed at once: on disk before the file closes.
    QCOMPARE(readAll(sName), cDate + " ; 1 ; 0.5 ; 0.5 ; 0.5 ;  ; \n");
    // After the closing, current() describes the new interval with its one value, last() the
    // interval just written, and nextEntry() is the end of the new one, 2 s.
    QCOMPARE(cFile.current(0).iCount, 1);
    QCOMPARE(cFile.last(0).dAvg, 0.5);
    QCOMPARE(cFile.nextEntry(), 2.0);
}

// Run here in the test's locale, and by decimalCommaLocale() in a German one.
void TestDataLogFile::numbersInSystemLocale()
{
    const QLocale cSystem = QLocale::system();
    // The variable marks the run in the child process. Checking the decimal point first shows that
    // the locale took effect; otherwise the branch for the comma would be passed over unnoticed.
    if (qEnvironmentVariableIsSet("LUMETRA_EXPECT_COMMA"))
        QCOMPARE(cSystem.decimalPoint(), QChar(','));
    const QString sName = m_cDir.filePath(QStringLiteral("locale.csv"));
    const bool abActive[CDataLogFile::c_iChannels] = {true, true};
    CDataLogFile cFile;
    QVERIFY(cFile.open(sName, 0.5, s_cStart, abActive));
    QVERIFY(writeEntry(cFile, 0.5, 100, 0));
    QVERIFY(writeEntry(cFile, 1.5e-05, 100, 1));
    // Channel 1 gets a value in the second interval, channel 2 does not. The second line therefore
    // repeats 1.5e-05 and says "Old Data 2".
    QVERIFY(writeEntry(cFile, 1234.5, 700, 0));
    QVERIFY(writeEntry(cFile, 0.0, 1200, 0));
    cFile.close();
    const QString sText = QString::fromUtf8(readAll(sName));
    if (cSystem.decimalPoint() == QChar(',')) {
        QVERIFY2(sText.contains(" ; 0,5 ; 0,5 ; 0,5 ; 1,5e-05 ; "), qPrintable(sText));
    } else if (cSystem.language() == QLocale::C) {
        QVERIFY2(sText.contains(" ; 0.5 ; 0.5 ; 0.5 ; 1.5e-05 ; 1.5e-05 ; 1.5e-05 ;  ; "), qPrintable(sText));
        QVERIFY2(sText.contains(" ; 1 ; 1234.5 ; 1234.5 ; 1234.5 ; "), qPrintable(sText));
    }
    // Ten fields per line, namely date, interval end, two times three values, status and an empty
    // last one, make nine separators. A decimal comma must not change that number.
    QCOMPARE(sText.count(" ; "), 2 * 9);
    const CLogTable cTable = readLog(sName);
    QVERIFY2(cTable.sError.isEmpty(), qPrintable(cTable.sError));
    QCOMPARE(cTable.iFields, 10);
    QCOMPARE(cTable.lstValues.size(), 2);
    QCOMPARE(cTable.lstValues[0], (QList<double>{0.5, 0.5, 0.5, 0.5, 1.5e-05, 1.5e-05, 1.5e-05}));
    QCOMPARE(cTable.lstValues[1], (QList<double>{1.0, 1234.5, 1234.5, 1234.5, 1.5e-05, 1.5e-05, 1.5e-05}));
    QCOMPARE(cTable.lstStatus, (QStringList{QString(), QStringLiteral("Old Data 2")}));
}

void TestDataLogFile::decimalCommaLocale()
{
    // The system locale is taken from the environment of the process, so another one needs a
    // process of its own. The test program starts itself again with LC_ALL changed.
    QProcess cChild;
    QProcessEnvironment cEnv = QProcessEnvironment::systemEnvironment();
    cEnv.insert(QStringLiteral("LC_ALL"), QStringLiteral("de_DE.UTF-8"));
    cEnv.insert(QStringLiteral("LUMETRA_EXPECT_COMMA"), QStringLiteral("1"));
    cChild.setProcessEnvironment(cEnv);
    cChild.setProcessChannelMode(QProcess::MergedChannels);
    // The function name as argument restricts the child to this one test, which also keeps it from
    // starting a child in turn.
    cChild.start(QCoreApplication::applicationFilePath(), {QStringLiteral("numbersInSystemLocale")});
    QVERIFY(cChild.waitForFinished(-1));
    const QByteArray cOutput = cChild.readAll();
    QVERIFY2(cChild.exitCode() == 0, cOutput.constData());
    // The exit code alone would also be 0 if the test had been skipped. The PASS line shows that
    // it really ran to its end.
    QVERIFY2(cOutput.contains("PASS   : TestDataLogFile::numbersInSystemLocale()"), cOutput.constData());
}

void TestDataLogFile::channelsOutsideRangeRefused()
{
    const QString sName = m_cDir.filePath(QStringLiteral("refused.csv"));
    const bool abActive[CDataLogFile::c_iChannels] = {true};
    CDataLogFile cFile;
    QVERIFY(cFile.open(sName, 1.0, s_cStart, abActive));
    QVERIFY(writeEntry(cFile, 1.0, 100, 0));
    // The nearest numbers on both sides of the valid channels 0 to 7. At 5000 ms an accepted value
    // would have closed intervals, so the checks below would notice it.
    for (int iChannel : {-1, 8}) {
        QVERIFY(!writeEntry(cFile, 2.0, 5000, iChannel));
        // A refused channel is no failure of the file, so it leaves no error text. A caller can
        // tell the two apart by this.
        QVERIFY(cFile.errorText().isEmpty());
    }
    // Nothing was done: no interval closed, nothing folded in.
    QCOMPARE(cFile.nextEntry(), 1.0);
    QCOMPARE(cFile.current(0).iCount, 1);
    QCOMPARE(readAll(sName), QByteArray());
}

void TestDataLogFile::fileNames_data()
{
    QTest::addColumn<QString>("sPattern");
    QTest::addColumn<QString>("sMeasurement");
    QTest::addColumn<QString>("sName");
    // %m is replaced by the measurement without its spaces, %d by the date and %t by the time,
    // both from the start handed in and not from the present clock.
    QTest::newRow("default") << "lma-%m-%d-%t.csv" << "Trace Mode" << "lma-TraceMode-20261215-094107.csv";
    QTest::newRow("no placeholders") << "plain.csv" << "Trace" << "plain.csv";
    QTest::newRow("upper case stays") << "x-%D-%T-%M.csv" << "Trace" << "x-%D-%T-%M.csv";
    QTest::newRow("home") << "$h/log.csv" << "A" << QDir::toNativeSeparators(QDir::homePath()) + "/log.csv";
    // $t stands for the temporary folder. Spaces are removed at the ends of the measurement name
    // as well as inside it, so " A B " becomes "AB".
    QTest::newRow("temp") << "$t/%m.csv" << " A B " << QDir::toNativeSeparators(QDir::tempPath()) + "/AB.csv";
    // "%d" first: its digits are not read as a further placeholder.
    QTest::newRow("order") << "%d%t%m" << "%d" << "20261215094107%d";
}

void TestDataLogFile::fileNames()
{
    QFETCH(QString, sPattern);
    QFETCH(QString, sMeasurement);
    QFETCH(QString, sName);
    QCOMPARE(CDataLogFile::fileName(sPattern, sMeasurement, s_cStart), sName);
}

void TestDataLogFile::openingLogsAndOverwrites()
{
    const QString sName = m_cDir.filePath(QStringLiteral("again.csv"));
    const bool abActive[CDataLogFile::c_iChannels] = {true};
    CDataLogFile cFile;
    QVERIFY(cFile.open(sName, 1.0, s_cStart, abActive));
    QCOMPARE(m_cLog.take(), QStringList{"Writing to file '" + sName + "'"});
    // The value at 1.5 s closes the first interval, so a line stands in the file when it is opened
    // again.
    QVERIFY(writeEntry(cFile, 1.0, 1500, 0));
    QVERIFY(!readAll(sName).isEmpty());
    // A second start with the same name begins with an empty file, and says so.
    QVERIFY(cFile.open(sName, 1.0, s_cStart, abActive));
    QCOMPARE(m_cLog.take(), (QStringList{"Writing to file '" + sName + "'", "OVERWRITING EXISTING FILE"}));
    QCOMPARE(readAll(sName), QByteArray());
    // Opening again also resets the intervals: the first end is 1 s once more, and the value that
    // was pending from the first log is gone.
    QCOMPARE(cFile.nextEntry(), 1.0);
    QCOMPARE(cFile.current(0).iCount, 0);
}

void TestDataLogFile::openFailureNamesFileAndReason()
{
    const QString sPlain = m_cDir.filePath(QStringLiteral("plain"));
    QFile cPlain(sPlain);
    QVERIFY(cPlain.open(QIODevice::WriteOnly));
    cPlain.close();
    const bool abActive[CDataLogFile::c_iChannels] = {true};
    for (const QString& sName : {m_cDir.filePath("missing/log.csv"), sPlain + "/log.csv"}) {
        CDataLogFile cFile;
        QVERIFY(!cFile.open(sName, 1.0, s_cStart, abActive));
        QVERIFY(!cFile.isOpen());
        QVERIFY2(cFile.errorText().startsWith("Cannot open log file '" + sName + "': "), qPrintable(cFile.errorText()));
        // "Cannot open log file '" has 22 characters and "': " has 3. More than 25 besides the
        // name therefore means that a reason follows.
        QVERIFY(cFile.errorText().size() > sName.size() + 25);
        QVERIFY(!QFileInfo::exists(sName));
    }
}

// A FIFO that no one reads refuses at once (a watchdog opens it for reading
// should the start wait); one that is read gets the lines; a folder
// refuses; a link to /dev/full opens and fails at its first line. A FIFO
// whose reader goes fails at the next line.
void TestDataLogFile::specialTargets()
{
    const bool abActive[CDataLogFile::c_iChannels] = {true};
    const QString sFifo = m_cDir.filePath(QStringLiteral("fifo.csv"));
    QCOMPARE(mkfifo(QFile::encodeName(sFifo).constData(), 0600), 0);
    // Both flags are shared with the watchdog thread: bDone tells it to end, bRescued tells the
    // test that it had to step in.
    std::atomic<bool> bDone{false};
    std::atomic<bool> bRescued{false};
    // Waits up to 300 x 100 ms, about 30 s. If the open still hangs by then, a reader on the FIFO
    // lets it go on, so the test fails with a message instead of standing still.
    std::thread cWatchdog([&]() {
        for (int i = 0; i < 300 && !bDone; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        if (bDone)
            return;
        bRescued = true;
        const int iFd = ::open(QFile::encodeName(sFifo).constData(), O_RDONLY);
        // Holds the reading end open until the test thread is past its open(), and then closes it.
        while (!bDone)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        ::close(iFd);
    });
    {
        CDataLogFile cFile;
        const bool bOpened = cFile.open(sFifo, 1.0, s_cStart, abActive);
        // The thread is ended and joined before the first check. A failing check returns from the
        // function, and destroying a thread that is not joined would terminate the program.
        bDone = true;
        cWatchdog.join();
        QVERIFY2(!bRescued, "the start waited for a reader of the FIFO");
        QVERIFY(!bOpened);
        // ENXIO is the system's answer to a non-blocking open for writing when no one has the FIFO
        // open for reading.
        QVERIFY2(cFile.errorText() == "Cannot open log file '" + sFifo + "': " + QString::fromLocal8Bit(std::strerror(ENXIO)),
                 qPrintable(cFile.errorText()));
    }
    {
        // The reader comes first, since the log would refuse the FIFO without one. O_NONBLOCK lets
        // this open return although there is no writer yet.
        const int iReader = ::open(QFile::encodeName(sFifo).constData(), O_RDONLY | O_NONBLOCK);
        QVERIFY(iReader >= 0);
        CDataLogFile cFile;
        QVERIFY2(cFile.open(sFifo, 1.0, s_cStart, abActive), qPrintable(cFile.errorText()));
        QVERIFY(writeEntry(cFile, 1.0, 500, 0));
        QVERIFY(writeEntry(cFile, 2.0, 1500, 0));
        char acBuffer[256] = {};
        // The line is already in the FIFO, because writeEntry() returns after writing. One byte of
        // the buffer is left out, so the text stays terminated by a zero.
        const ssize_t iRead = ::read(iReader, acBuffer, sizeof(acBuffer) - 1);
        ::close(iReader);
        QVERIFY2(iRead > 0 && QByteArray(acBuffer).endsWith('\n') && QByteArray(acBuffer).count('\n') == 1,
                 acBuffer);
        QCOMPARE(cFile.name(), sFifo);
    }
    {
        // A reader that goes: the log fails with the system's reason, and the program lives on.
        QProcess cChild;
        cChild.start(QCoreApplication::applicationFilePath(), {"--reader-gone-child", sFifo});
        QVERIFY(cChild.waitForFinished(-1));
        const QString sOutput = QString::fromLocal8Bit(cChild.readAllStandardOutput());
        // A child ended by a signal does not report NormalExit, so this check separates a death by
        // SIGPIPE from an orderly exit with a code.
        QVERIFY2(cChild.exitStatus() == QProcess::NormalExit && cChild.exitCode() == 0,
                 qPrintable(QStringLiteral("exit %1, signal or status %2: %3")
                                .arg(cChild.exitCode())
                                .arg(int(cChild.exitStatus()))
                                .arg(sOutput + cChild.readAllStandardError())));
        QCOMPARE(sOutput, "Log file '" + sFifo + "': " + QString::fromLocal8Bit(std::strerror(EPIPE)) + "\n");
    }
    {
        CDataLogFile cFile;
        QVERIFY(!cFile.open(m_cDir.path(), 1.0, s_cStart, abActive));
        QVERIFY2(cFile.errorText().startsWith("Cannot open log file '" + m_cDir.path() + "': ") && cFile.errorText().size() > m_cDir.path().size() + 25,
                 qPrintable(cFile.errorText()));
    }
    // The device takes no data and answers each write with ENOSPC. Systems without it leave this
    // part out.
    if (QFileInfo::exists(QStringLiteral("/dev/full"))) {
        const QString sLink = m_cDir.filePath(QStringLiteral("full-link.csv"));
        QVERIFY(QFile::link(QStringLiteral("/dev/full"), sLink));
        CDataLogFile cFile;
        QVERIFY2(cFile.open(sLink, 1.0, s_cStart, abActive), qPrintable(cFile.errorText()));
        // The first value closes no interval and so writes nothing. The failure can come no
        // earlier than the value at 1.5 s, which brings the first line.
        QVERIFY(writeEntry(cFile, 1.0, 500, 0));
        QVERIFY(!writeEntry(cFile, 2.0, 1500, 0));
        QCOMPARE(cFile.errorText(), "Log file '" + sLink + "': " + QString::fromLocal8Bit(std::strerror(ENOSPC)));
    }
}

void TestDataLogFile::fullDiskInABatchKeepsWholeLines()
{
    const QString sFile = m_cDir.filePath(QStringLiteral("batch.csv"));
    QProcess cChild;
    // The arguments lead the child into batchOnFullDiskChild(). 1500 bytes hold a small part of
    // the thousand lines, so the limit is met in the middle of the batch.
    cChild.start(QCoreApplication::applicationFilePath(), {"--batch-full-child", sFile, "1500"});
    QVERIFY(cChild.waitForFinished(-1));
    const QString sOutput = QString::fromLocal8Bit(cChild.readAllStandardOutput());
    QVERIFY2(cChild.exitStatus() == QProcess::NormalExit && cChild.exitCode() == 0,
             qPrintable(sOutput + cChild.readAllStandardError()));
    QVERIFY2(sOutput.startsWith("Log file '" + sFile + "': "), qPrintable(sOutput));
    // The lines that fitted are there, each whole: no more than one line's room is left.
    const QByteArray cBytes = readAll(sFile);
    const QList<QByteArray> lstLines = cBytes.split('\n');
    QVERIFY(cBytes.endsWith('\n'));
    QVERIFY(cBytes.size() <= 1500);
    // Bounds the unused room from above, so that lines which still fitted were not thrown away.
    // Later lines are longer than the first, as they carry "Old Data 1", hence twice its length.
    QVERIFY2(1500 - cBytes.size() < 2 * (lstLines.first().size() + 1), cBytes.constData());
    const CLogTable cTable = readLog(sFile);
    QVERIFY2(cTable.sError.isEmpty(), qPrintable(cTable.sError));
    QCOMPARE(cTable.lstValues.size(), cBytes.count('\n'));
    // The interval ends must run 0.1, 0.2, 0.3 and so on without a hole: what is missing is
    // missing at the end.
    for (int i = 0; i < cTable.lstValues.size(); ++i)
        QVERIFY(qAbs(cTable.lstValues[i].value(0) - 0.1 * (i + 1)) < 1e-9);
}

void TestDataLogFile::longGapInBoundedBatches_data()
{
    QTest::addColumn<bool>("bCaptureEnd");
    QTest::newRow("a value after the gap") << false;
    QTest::newRow("the capture time ends the gap") << true;
}

// A source silent for 100,000 intervals of 0.1 s (nearly three hours, as
// through a suspended machine): every line of the gap is written, in order,
// while the lines held at once stay within a batch.
void TestDataLogFile::longGapInBoundedBatches()
{
    QFETCH(bool, bCaptureEnd);
    // 10,000,000 ms divided by 100 ms gives the 100,000 intervals expected below.
    const long lGapMs = 10000000;
    const QString sFile = m_cDir.filePath(QStringLiteral("gap.csv"));
    const bool abActive[CDataLogFile::c_iChannels] = {true};
    CDataLogFile cFile;
    QVERIFY(cFile.open(sFile, 0.1, s_cStart, abActive));
    QVERIFY(writeEntry(cFile, 1.0, 50, 0));
    // Both ways close the same 100,000 intervals. A value needs to lie past the last end, hence
    // the 50 ms more, while queueIntervalsUpTo() also closes the interval that ends exactly at the
    // given time.
    QVERIFY(bCaptureEnd ? cFile.queueIntervalsUpTo(lGapMs) : cFile.queueEntry(2.0, lGapMs + 50, 0));
    // The lines held at once are at most what one call adds to the file.
    qint64 lLargestBatch = QFileInfo(sFile).size();
    while (cFile.hasBacklog()) {
        const qint64 lBefore = QFileInfo(sFile).size();
        // The growth of the file over one call stands for the lines held in memory at once. This
        // works because the lines are on disk when the call returns.
        QVERIFY(cFile.writeBacklog());
        lLargestBatch = std::max(lLargestBatch, QFileInfo(sFile).size() - lBefore);
    }
    cFile.close();

    const QByteArray cBytes = readAll(sFile);
    const QList<QByteArray> lstLines = cBytes.split('\n');
    int iLongest = 0;
    // The split removed the line break, so one byte is added back to each length.
    for (const QByteArray& cLine : lstLines)
        iLongest = std::max(iLongest, int(cLine.size()) + 1);
    QVERIFY2(lLargestBatch <= CDataLogFile::s_iBatchLines * iLongest, qPrintable(QString::number(lLargestBatch)));
    // Makes sure that the gap was really spread over many batches; a file that fitted into a few
    // would say little about the bound.
    QVERIFY(cBytes.size() > 50 * lLargestBatch);
    const CLogTable cTable = readLog(sFile);
    QVERIFY2(cTable.sError.isEmpty(), qPrintable(cTable.sError));
    QCOMPARE(cTable.lstValues.size(), 100000);
    for (int i = 0; i < cTable.lstValues.size(); ++i) {
        const QList<double>& lstRow = cTable.lstValues[i];
        // The interval ends are compared with a tolerance, because multiples of 0.1 are not exact
        // in binary. The values are repeated unchanged and must be equal to 1.
        QVERIFY2(qAbs(lstRow.value(0) - 0.1 * (i + 1)) < 1e-6 && lstRow.mid(1) == (QList<double>{1.0, 1.0, 1.0}),
                 qPrintable(QStringLiteral("line %1: %2").arg(i + 1).arg(QString::fromLatin1(lstLines.value(i)))));
        // The first line has the value at 50 ms and no mark. All later ones repeat it as old data,
        // including the last, since the value after the gap belongs to the interval that follows.
        QCOMPARE(cTable.lstStatus[i], i == 0 ? QString() : QStringLiteral("Old Data 1"));
    }
}

// In a child process, since a SIGPIPE would end it: a log to a FIFO whose
// reader goes away after the first line.
int readerGoneChild(const QString& sFifo)
{
    const bool abActive[CDataLogFile::c_iChannels] = {true};
    // The reading end has to exist before the log opens the FIFO. It belongs to the same process,
    // so closing it below leaves the FIFO without a reader at a known moment.
    const int iReader = ::open(QFile::encodeName(sFifo).constData(), O_RDONLY | O_NONBLOCK);
    CDataLogFile cFile;
    if (iReader < 0 || !cFile.open(sFifo, 1.0, s_cStart, abActive) || !writeEntry(cFile, 1.0, 500, 0))
        return 3;
    ::close(iReader);
    // This value closes the interval ending at 1 s, and its line goes to a FIFO that no one reads.
    // The write has to fail with EPIPE and not end the process; success is reported as 4.
    if (writeEntry(cFile, 2.0, 1500, 0))
        return 4;
    printf("%s\n", qPrintable(cFile.errorText()));
    return 0;
}

int main(int argc, char** argv)
{
    // Created before the child modes are sorted out, and needed by the tests too, which ask it for
    // the program's path to start themselves again.
    QCoreApplication cApp(argc, argv);
    // The child modes are handled before QtTest sees the arguments, which would not know these
    // options. The count includes the program name: option, file and limit make 4.
    if (argc == 4 && QByteArray(argv[1]) == "--batch-full-child")
        return batchOnFullDiskChild(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]));
    if (argc == 3 && QByteArray(argv[1]) == "--reader-gone-child")
        return readerGoneChild(QString::fromLocal8Bit(argv[2]));
    TestDataLogFile cTest;
    return QTest::qExec(&cTest, argc, argv);
}
#include "tst_datalogfile.moc"
