/*
 * Exercises the trace log from outside: lines go in through the static calls of Tracer and are
 * checked as drained entries, as signals, in a log file or in Qt's own message output. The
 * switches, the level mask and the store of lines are shared by the process, while signals belong
 * to single Tracer objects. Draining removes what it returns, so init() resets the switches and
 * empties the store before each test, and tests that change the mask drain again before they
 * count. The formatting of status codes is checked here too.
 */
#include "StatusText.h"
#include "Tracer.h"

#include <QDateTime>
#include <QLocale>
#include <QTemporaryDir>
#include <QtTest>

#include <atomic>
#include <memory>
#include <pthread.h>
#include <thread>
#include <vector>

namespace {

struct CapturedMessage
{
    QtMsgType eType;
    QString sCategory;
    QString sText;
};

// A Qt message handler is a plain function without an object, so its results go to a file-level
// list. The list has no lock: log from one thread while captureMessage is installed.
QList<CapturedMessage> s_cCaptured;

// Logs from a static initialiser of another file, before main runs.
struct EarlyLogger
{
    // The order in which static objects of different files are built is not fixed, so this call
    // may come before the statics of the tracer's own file are initialised. No Tracer object of
    // this test exists yet at that point.
    EarlyLogger() { Tracer::Warning(QStringLiteral("logged during static initialisation")); }
} s_cEarlyLogger;

void captureMessage(QtMsgType eType, const QMessageLogContext& cContext, const QString& sText)
{
    // The category is copied into a QString because the context and its raw pointer are meant for
    // the duration of the call.
    s_cCaptured.append({eType, QString::fromUtf8(cContext.category), sText});
}

// Keeps the order of the entries and drops their levels, for tests that compare stored lines as a
// list.
QStringList texts(const QList<Tracer::TraceEntry>& cEntries)
{
    QStringList psz;
    for (const Tracer::TraceEntry& cEntry : cEntries)
        psz << cEntry.sText;
    return psz;
}

// A missing file and an empty one both give an empty string; a test that has to tell them apart
// needs QFile::exists.
QString readFile(const QString& sPath)
{
    QFile cFile(sPath);
    if (!cFile.open(QIODevice::ReadOnly))
        return QString();
    return QString::fromUtf8(cFile.readAll());
}

} // namespace

class TestTracer : public QObject
{
    Q_OBJECT

private:
    // Built with the test object inside main and kept for the whole run, so its settings carry
    // over from test to test until init() resets them.
    Tracer m_cTracer;
    QStringList m_pszEarly;

    // Prefix switches off, so that a stored line is " " plus the text.
    void plainLines()
    {
        // Relies on init() having switched the date and thread parts off already. The drain drops
        // whatever is pending, so the test sees just the lines it logs itself.
        m_cTracer.SetTraceTimeEnabled(false);
        m_cTracer.GetTraceData();
    }

private slots:
    // Qt Test calls this once, before the first init(). The early line has to be taken here, since
    // the drain in init() would throw it away.
    void initTestCase() { m_pszEarly = texts(m_cTracer.GetTraceData()); }

    void staticInitialisersMayLog()
    {
        QCOMPARE(m_pszEarly.size(), 1);
        // Compares the end alone, because the line was made with the tracer's initial prefix
        // switches, which this test does not set.
        QVERIFY(m_pszEarly[0].endsWith(QStringLiteral(" logged during static initialisation")));
    }

    void init()
    {
        // 15 is 1 + 2 + 4 + 8: info, warning, error and level 8 pass, debug (16) does not. If the
        // last test left debug on, this call itself logs a line, which is one reason why the drain
        // has to stay last in this method.
        m_cTracer.SetTrcFlags(15);
        m_cTracer.SetTraceDateEnabled(false);
        m_cTracer.SetTraceTimeEnabled(true);
        Tracer::SetTraceThreadEnabled(false);
        m_cTracer.SetFileLogEnabled(false);
        m_cTracer.SetTrcFile(QString());
        m_cTracer.GetTraceData();
    }

    void lineFormat_data()
    {
        QTest::addColumn<bool>("bDate");
        QTest::addColumn<bool>("bTime");
        QTest::addColumn<bool>("bThread");
        QTest::newRow("time") << false << true << false;
        QTest::newRow("time and thread") << false << true << true;
        // With both switches on, the date form replaces the time form instead of joining it;
        // lineFormat() therefore tests bDate first.
        QTest::newRow("date wins over time") << true << true << false;
        QTest::newRow("date and thread") << true << false << true;
        QTest::newRow("thread only") << false << false << true;
        QTest::newRow("no prefix") << false << false << false;
    }

    void lineFormat()
    {
        QFETCH(bool, bDate);
        QFETCH(bool, bTime);
        QFETCH(bool, bThread);
        m_cTracer.SetTraceDateEnabled(bDate);
        m_cTracer.SetTraceTimeEnabled(bTime);
        Tracer::SetTraceThreadEnabled(bThread);

        // The clock is read before and after the call, as the line's own time is not known exactly
        // but has to lie between the two.
        const QDateTime cBefore = QDateTime::currentDateTime();
        // The line break has to stay inside one entry: the size check below would see 2 if the
        // text were split.
        Tracer::Info(QStringLiteral("two\nlines"));
        const QDateTime cAfter = QDateTime::currentDateTime();

        const QList<Tracer::TraceEntry> cData = m_cTracer.GetTraceData();
        QCOMPARE(cData.size(), 1);
        QCOMPARE(cData[0].iLevel, 1);
        const QString sLine = cData[0].sText;

        // The line is taken apart from its end. With the thread part on, the tail reads like "
        // T(0x7f12)  two\nlines", with two spaces, as the thread part ends in one and the text
        // begins with one. The number is the calling thread's pthread_self() in hex.
        QString sTail = QStringLiteral(" two\nlines");
        if (bThread)
            sTail.prepend(QStringLiteral(" T(0x%1) ").arg(quintptr(pthread_self()), 0, 16));
        QVERIFY2(sLine.endsWith(sTail), qPrintable(sLine));
        const QString sPrefix = sLine.left(sLine.size() - sTail.size());

        if (bDate) {
            const QLocale cLocale = QLocale::system();
            // The short format may change between the two clock readings, for example when a
            // minute ends, so either of them is accepted.
            QVERIFY2(sPrefix == cLocale.toString(cBefore, QLocale::ShortFormat)
                         || sPrefix == cLocale.toString(cAfter, QLocale::ShortFormat),
                     qPrintable(sPrefix));
        } else if (bTime) {
            // Checks the shape first, with two digits in each part and three for the milliseconds,
            // so that the parsed time below stands for the whole prefix.
            QVERIFY2(QRegularExpression(QStringLiteral("^\\d\\d:\\d\\d:\\d\\d:\\d\\d\\d$")).match(sPrefix).hasMatch(),
                     qPrintable(sPrefix));
            const QTime cTime = QTime::fromString(sPrefix, QStringLiteral("hh:mm:ss:zzz"));
            // Times of day start again at midnight: a call from 23:59:59:999 to 00:00:00:001 would
            // fail both comparisons although the line is right, so they are made within one day
            // only.
            if (cBefore.date() == cAfter.date()) {
                QVERIFY(cTime >= cBefore.time());
                QVERIFY(cTime <= cAfter.time());
            }
        } else {
            QCOMPARE(sPrefix, QString());
        }
    }

    void levelsAndMask_data()
    {
        QTest::addColumn<int>("iMask");
        QTest::addColumn<int>("iLevel");
        QTest::addColumn<bool>("bStored");
        // A line is stored when the mask contains its level's bit: 16 is not in 15 but is in 31,
        // and 2 is not in 1.
        QTest::newRow("info under 15") << 15 << 1 << true;
        QTest::newRow("warning under 15") << 15 << 2 << true;
        QTest::newRow("error under 15") << 15 << 4 << true;
        QTest::newRow("level 8 under 15") << 15 << 8 << true;
        QTest::newRow("debug under 15") << 15 << 16 << false;
        QTest::newRow("debug under 31") << 31 << 16 << true;
        QTest::newRow("warning under 1") << 1 << 2 << false;
        QTest::newRow("error under 0") << 0 << 4 << false;
    }

    void levelsAndMask()
    {
        QFETCH(int, iMask);
        QFETCH(int, iLevel);
        QFETCH(bool, bStored);
        m_cTracer.SetTrcFlags(iMask);
        // Switching to a mask of 31 logs a line of its own. It has to be drained before the call
        // under test, and the spy is created afterwards so that its signal is not counted either.
        m_cTracer.GetTraceData();
        QSignalSpy cSpy(&m_cTracer, &Tracer::TraceDataAvailable);

        switch (iLevel) {
        case 1: Tracer::Info(QStringLiteral("msg")); break;
        case 2: Tracer::Warning(QStringLiteral("msg")); break;
        case 4: QVERIFY(!Tracer::Error(QStringLiteral("msg"))); break;
        case 16: Tracer::Debug(QStringLiteral("msg")); break;
        // Level 8 goes through the general call with the level as a number.
        default: Tracer::Trace(iLevel, QStringLiteral("msg")); break;
        }

        const QList<Tracer::TraceEntry> cData = m_cTracer.GetTraceData();
        QCOMPARE(cData.size(), bStored ? 1 : 0);
        // Signals follow the store: one for a stored line, none for a masked one.
        QCOMPARE(cSpy.count(), bStored ? 1 : 0);
        if (bStored) {
            QCOMPARE(cData[0].iLevel, iLevel);
            QVERIFY(cData[0].sText.endsWith(QStringLiteral(" msg")));
        }
    }

    void errorReachesQtDebugOutputEvenWhenMasked()
    {
        plainLines();
        m_cTracer.SetTrcFlags(0);
        s_cCaptured.clear();
        // The handler is installed just around the two calls and put back before the first check.
        // A failing check returns from the test and would otherwise leave it in place for the rest
        // of the run.
        const QtMessageHandler pPrevious = qInstallMessageHandler(captureMessage);
        // Error returns false both when the line is masked and when it is stored, so the result
        // does not tell whether the line was kept.
        const bool bMasked = Tracer::Error(QStringLiteral("sensor lost"));
        m_cTracer.SetTrcFlags(15);
        const bool bStored = Tracer::Error(QStringLiteral("second failure"));
        qInstallMessageHandler(pPrevious);

        QVERIFY(!bMasked);
        QVERIFY(!bStored);
        QCOMPARE(s_cCaptured.size(), 2);
        for (const CapturedMessage& cMessage : qAsConst(s_cCaptured)) {
            // Errors arrive in Qt's output as debug messages of the default category, not as
            // warnings or critical ones. A handler that filters by type has to expect that.
            QCOMPARE(cMessage.eType, QtDebugMsg);
            QCOMPARE(cMessage.sCategory, QStringLiteral("default"));
        }
        QCOMPARE(s_cCaptured[0].sText, QStringLiteral("sensor lost"));
        QCOMPARE(s_cCaptured[1].sText, QStringLiteral("second failure"));
        // The mask decides about the store alone: both texts reached Qt, but just the one logged
        // under 15 was kept.
        QCOMPARE(texts(m_cTracer.GetTraceData()), QStringList{QStringLiteral(" second failure")});
    }

    void debugSwitchMessages_data()
    {
        QTest::addColumn<int>("iOld");
        QTest::addColumn<int>("iNew");
        QTest::addColumn<QStringList>("pszLogged");
        const QStringList pszOn{QStringLiteral(" Debug Mode enabled...")};
        const QStringList pszOff{QStringLiteral(" Debug Mode disabled...")};
        // "Enabled" is logged whenever the new mask contains 16, even if the old one did (31 to
        // 31). "Disabled" needs the bit to go from set to clear (31 to 15). Both are info lines
        // under the new mask: 16 and 14 lack bit 1 and log nothing, while going from 16 to 1 logs
        // although the old mask had no info.
        QTest::newRow("on") << 15 << 31 << pszOn;
        QTest::newRow("off") << 31 << 15 << pszOff;
        QTest::newRow("on again") << 31 << 31 << pszOn;
        QTest::newRow("on without info") << 15 << 16 << QStringList();
        QTest::newRow("off without info") << 31 << 14 << QStringList();
        QTest::newRow("no change") << 15 << 15 << QStringList();
        QTest::newRow("off from debug only") << 16 << 1 << pszOff;
    }

    void debugSwitchMessages()
    {
        QFETCH(int, iOld);
        QFETCH(int, iNew);
        QFETCH(QStringList, pszLogged);
        plainLines();
        m_cTracer.SetTrcFlags(iOld);
        // Setting iOld may log a switch message as well, so it is dropped before the change under
        // test.
        m_cTracer.GetTraceData();
        m_cTracer.SetTrcFlags(iNew);
        QCOMPARE(texts(m_cTracer.GetTraceData()), pszLogged);
    }

    // Status codes of every kind in eight digits, the sign bit as a digit.
    void statusCodesInEightDigits_data()
    {
        QTest::addColumn<qint32>("iStatus");
        QTest::addColumn<QString>("sText");
        QTest::newRow("success") << qint32(0) << "0x00000000";
        QTest::newRow("driver warning") << qint32(0x3FFC0101) << "0x3FFC0101";
        // As a qint32 this value is negative, -1073807343, and has to be shown as its unsigned bit
        // pattern, without a minus sign. 0x85 below checks the other end, where six zeros fill up
        // the eight digits.
        QTest::newRow("VISA error") << qint32(0xBFFF0011) << "0xBFFF0011";
        QTest::newRow("library error") << qint32(0xC0000011) << "0xC0000011";
        QTest::newRow("-1") << qint32(-1) << "0xFFFFFFFF";
        QTest::newRow("small") << qint32(0x85) << "0x00000085";
    }

    void statusCodesInEightDigits()
    {
        QFETCH(qint32, iStatus);
        QFETCH(QString, sText);
        QCOMPARE(statusText(iStatus), sText);
    }

    void countedForm_data()
    {
        QTest::addColumn<int>("iCount");
        QTest::addColumn<QString>("sLine");
        // Called with "abcé", a null pointer, "-def" and "-".
        QTest::newRow("all four") << 4 << QString::fromUtf8(" abc\xc3\xa9-def-");
        // The null pointer uses up one place of the count but adds no text: a count of 2 gives
        // just the first piece, 3 adds "-def" and 4 adds "-". A count of zero or less still stores
        // a line, with empty text after the space.
        QTest::newRow("first three") << 3 << QString::fromUtf8(" abc\xc3\xa9-def");
        QTest::newRow("up to the null") << 2 << QString::fromUtf8(" abc\xc3\xa9");
        QTest::newRow("zero") << 0 << QStringLiteral(" ");
        QTest::newRow("negative") << -2 << QStringLiteral(" ");
    }

    void countedForm()
    {
        QFETCH(int, iCount);
        QFETCH(QString, sLine);
        plainLines();
        // No row asks for more than the four pointers passed here. The cast gives the null the
        // type const char*, which a bare nullptr does not have. The two bytes c3 a9 are UTF-8 and
        // have to come out as one character.
        Tracer::Trace(1, iCount, "abc\xc3\xa9", static_cast<const char*>(nullptr), "-def", "-");
        QCOMPARE(texts(m_cTracer.GetTraceData()), QStringList{sLine});
    }

    void countedFormMasked()
    {
        m_cTracer.SetTrcFlags(15);
        m_cTracer.GetTraceData();
        // The first number is the level, the second the count. Level 16 is outside the mask 15,
        // which applies to this form as well.
        Tracer::Trace(16, 1, "hidden");
        QVERIFY(m_cTracer.GetTraceData().isEmpty());
    }

    void drainingAnEmptyStore()
    {
        // Works on the store that init() has just emptied: draining nothing returns an empty
        // result at once and does not wait for a line.
        QVERIFY(m_cTracer.GetTraceData().isEmpty());
        QCOMPARE(Tracer::GetTraceLine(), QString());
    }

    void getTraceLineTakesOldestFirst()
    {
        plainLines();
        Tracer::Info(QStringLiteral("first"));
        Tracer::Warning(QStringLiteral("second"));
        // Info and warning share one queue, so the order is that of logging and not of level. Each
        // call removes the line it returns.
        QCOMPARE(Tracer::GetTraceLine(), QStringLiteral(" first"));
        QCOMPARE(Tracer::GetTraceLine(), QStringLiteral(" second"));
        QCOMPARE(Tracer::GetTraceLine(), QString());
    }

    void fileOutput()
    {
        QTemporaryDir cDir;
        QVERIFY(cDir.isValid());
        const QString sPath = cDir.filePath(QStringLiteral("trace.log"));
        // Setting the path does not start the output; the line logged before
        // SetFileLogEnabled(true) has to be missing from the file.
        m_cTracer.SetTrcFile(sPath);

        Tracer::Info(QStringLiteral("before enabling"));
        m_cTracer.SetFileLogEnabled(true);
        Tracer::Info(QStringLiteral("one"));
        Tracer::Warning(QStringLiteral("two\nthree"));
        m_cTracer.SetFileLogEnabled(false);
        Tracer::Info(QStringLiteral("after disabling"));

        const QStringList pszStored = texts(m_cTracer.GetTraceData());
        QCOMPARE(pszStored.size(), 4);
        // All four lines are in the store, but just the two logged while the switch was on are in
        // the file, with the same prefix and text. A break within a text is written as it is, so
        // the file holds three physical lines for two entries.
        QCOMPARE(readFile(sPath), pszStored[1] + '\n' + pszStored[2] + '\n');
    }

    void filePatternIgnoresCaseAndSeesThePrefix()
    {
        QTemporaryDir cDir;
        const QString sPath = cDir.filePath(QStringLiteral("trace.log"));
        m_cTracer.SetTrcFile(sPath);

        // The pattern limits the file alone. Both lines below still signal and are stored, and the
        // one that differs from the pattern in case counts as a match.
        m_cTracer.SetFileLogEnabled(true, QStringLiteral("Sensor"));
        QSignalSpy cSpy(&m_cTracer, &Tracer::TraceDataAvailable);
        Tracer::Info(QStringLiteral("SENSOR found"));
        Tracer::Info(QStringLiteral("nothing here"));
        QCOMPARE(cSpy.count(), 2);
        QCOMPARE(m_cTracer.GetTraceData().size(), 2);

        // The time prefix "hh:mm:ss:zzz" holds colons, the text does not.
        m_cTracer.SetFileLogEnabled(true, QStringLiteral(":"));
        Tracer::Info(QStringLiteral("with prefix"));
        // Without the time prefix the line holds no colon, which shows that the pattern is matched
        // against the finished line and not against the bare text.
        m_cTracer.SetTraceTimeEnabled(false);
        Tracer::Info(QStringLiteral("without prefix"));

        // Read while file output is still on, so the lines have to be in the file without a
        // switch-off first. Two lines that each end in a break split into three parts, the last
        // one empty.
        const QStringList pszLines = readFile(sPath).split('\n');
        QCOMPARE(pszLines.size(), 3);
        QVERIFY(pszLines[0].endsWith(QStringLiteral(" SENSOR found")));
        QVERIFY(pszLines[1].endsWith(QStringLiteral(" with prefix")));
        QCOMPARE(pszLines[2], QString());
    }

    void unwritableFileKeepsTheEntry()
    {
        QTemporaryDir cDir;
        // The folder "missing" does not exist and the tracer has to leave it so. The failed write
        // may cost neither the stored entry nor its signal.
        const QString sPath = cDir.filePath(QStringLiteral("missing/trace.log"));
        m_cTracer.SetTrcFile(sPath);
        m_cTracer.SetFileLogEnabled(true);
        QSignalSpy cSpy(&m_cTracer, &Tracer::TraceDataAvailable);
        Tracer::Info(QStringLiteral("still kept"));
        QCOMPARE(cSpy.count(), 1);
        QCOMPARE(m_cTracer.GetTraceData().size(), 1);
        QVERIFY(!QFile::exists(sPath));
    }

    void everyObjectIsSignalledOnce()
    {
        // Held by pointer so that it can be destroyed halfway through. The next line logged must
        // then reach the remaining object without touching the one that is gone.
        auto pSecond = std::make_unique<Tracer>();
        QSignalSpy cFirstSpy(&m_cTracer, &Tracer::TraceDataAvailable);
        QSignalSpy cSecondSpy(pSecond.get(), &Tracer::TraceDataAvailable);
        Tracer::Info(QStringLiteral("a"));
        Tracer::Debug(QStringLiteral("masked"));
        QCOMPARE(cFirstSpy.count(), 1);
        QCOMPARE(cSecondSpy.count(), 1);

        pSecond.reset();
        Tracer::Info(QStringLiteral("b"));
        QCOMPARE(cFirstSpy.count(), 2);

        // SignalAvailableData signals one object only.
        Tracer cThird;
        QSignalSpy cThirdSpy(&cThird, &Tracer::TraceDataAvailable);
        cThird.SignalAvailableData();
        QCOMPARE(cThirdSpy.count(), 1);
        QCOMPARE(cFirstSpy.count(), 2);
    }

    void receiverMayLogAndDrain()
    {
        plainLines();
        QStringList pszSeen;
        int iCalls = 0;
        // The receiver runs inside the Info call, as everything is on one thread. It logs a line
        // itself, so a signal for that line would call it again without end.
        const QMetaObject::Connection cConnection =
            connect(&m_cTracer, &Tracer::TraceDataAvailable, this, [&] {
                ++iCalls;
                Tracer::Warning(QStringLiteral("from receiver"));
                // Finds "outer" as well as its own line, which means that a line is stored before
                // its signal goes out.
                pszSeen << texts(m_cTracer.GetTraceData());
            });
        Tracer::Info(QStringLiteral("outer"));
        // The lambda refers to locals of this test, so it has to be disconnected before they go
        // out of scope.
        disconnect(cConnection);

        // The receiver's own line is stored but does not signal again.
        QCOMPARE(iCalls, 1);
        QCOMPARE(pszSeen, (QStringList{QStringLiteral(" outer"), QStringLiteral(" from receiver")}));
        QVERIFY(m_cTracer.GetTraceData().isEmpty());

        // Outside the receiver, logging signals again as usual.
        QSignalSpy cSpy(&m_cTracer, &Tracer::TraceDataAvailable);
        Tracer::Info(QStringLiteral("later"));
        QCOMPARE(cSpy.count(), 1);
    }

    void concurrentLoggersLoseNothing()
    {
        plainLines();
        constexpr int iThreads = 4;
        constexpr int iLines = 2000;
        // Counted from several threads at once. The direct connection runs the lambda in the
        // thread that logs; a queued one would wait for this thread's event loop, which does not
        // run here.
        std::atomic<int> iSignals{0};
        const QMetaObject::Connection cConnection = connect(
            &m_cTracer, &Tracer::TraceDataAvailable, this, [&] { ++iSignals; }, Qt::DirectConnection);

        std::atomic<int> iRunning{iThreads};
        std::vector<std::thread> cThreads;
        for (int t = 0; t < iThreads; ++t) {
            // t is captured by value because the loop changes it while the thread is already
            // running.
            cThreads.emplace_back([t, &iRunning] {
                for (int i = 0; i < iLines; ++i)
                    Tracer::Info(QStringLiteral("%1 %2").arg(t).arg(i));
                --iRunning;
            });
        }
        QList<Tracer::TraceEntry> cAll;
        // Drains while the others are still logging, so that adding and removing lines really
        // overlap.
        while (iRunning > 0)
            cAll += m_cTracer.GetTraceData();
        for (std::thread& cThread : cThreads)
            cThread.join();
        // Lines logged after the last drain in the loop are still in the store. Once all threads
        // are joined, this drain collects the rest and the totals have to be exact: 4 x 2000 =
        // 8000.
        cAll += m_cTracer.GetTraceData();
        disconnect(cConnection);

        QCOMPARE(cAll.size(), iThreads * iLines);
        QCOMPARE(iSignals.load(), iThreads * iLines);
        // Threads may mix in any order, but the lines of each one have to stay in sequence.
        // aNext[t] is the number expected next from thread t: "2 17" is right when aNext[2] is 17,
        // so a lost, doubled or swapped line shows up.
        int aNext[iThreads] = {};
        for (const Tracer::TraceEntry& cEntry : qAsConst(cAll)) {
            const QStringList psz = cEntry.sText.trimmed().split(' ');
            QCOMPARE(psz.size(), 2);
            const int t = psz[0].toInt();
            QCOMPARE(psz[1].toInt(), aNext[t]);
            ++aNext[t];
        }
    }

    void fullStoreDropsOldestAndReportsOnce()
    {
        plainLines();
        constexpr int iExtra = 3;
        // Logs the numbers from 0 to three past what the store holds, so that 0, 1 and 2 are
        // pushed out.
        for (int i = 0; i < Tracer::s_iMaxPendingLines + iExtra; ++i)
            Tracer::Info(QString::number(i));

        const QList<Tracer::TraceEntry> cData = m_cTracer.GetTraceData();
        // The report comes on top of the full store and stands first, as a warning (level 2). The
        // "3" in its expected text goes with iExtra, and the oldest line that is left is number 3.
        QCOMPARE(cData.size(), Tracer::s_iMaxPendingLines + 1);
        QCOMPARE(cData[0].iLevel, 2);
        QVERIFY2(cData[0].sText.contains(QStringLiteral(" 3 oldest line(s) dropped")), qPrintable(cData[0].sText));
        QCOMPARE(cData[1].sText, QStringLiteral(" %1").arg(iExtra));
        QCOMPARE(cData.last().sText, QStringLiteral(" %1").arg(Tracer::s_iMaxPendingLines + iExtra - 1));

        // Reported once; the single-line drain reports it first as well.
        Tracer::Info(QStringLiteral("next"));
        // The drain has also cleared the count of dropped lines, so the next one brings no second
        // report.
        QCOMPARE(texts(m_cTracer.GetTraceData()), QStringList{QStringLiteral(" next")});
        for (int i = 0; i <= Tracer::s_iMaxPendingLines; ++i)
            Tracer::Info(QString::number(i));
        QVERIFY(Tracer::GetTraceLine().contains(QStringLiteral(" 1 oldest line(s) dropped")));
        QCOMPARE(Tracer::GetTraceLine(), QStringLiteral(" 1"));
    }
};

QTEST_GUILESS_MAIN(TestTracer)
#include "tst_tracer.moc"
