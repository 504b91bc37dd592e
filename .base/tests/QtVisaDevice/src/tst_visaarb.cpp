// Waveforms into a generator's ARB and files into its extended sequencer: the
// commands behind each source prefix, the start sequences on vector-RF and
// other instruments, and the waits on a scaled clock with their progress,
// limits, failures, cancel and the time-out of the progress query.
#include "GeneratorTest.h"

#include <atomic>
#include <memory>
#include <thread>

namespace {

const char* const s_pszVector = "USB0::0x1D7E::0x0092::100700::INSTR";
// The identification that goes with the resource above. openVector() and openOther() check that
// the device sorts the two instruments as vector-RF and as not vector-RF.
const char* const s_pszVectorIdn = "VALDMARK,KUX200A,100700,4.70.026";
const char* const s_pszOther = "USB0::0x1D7E::0x0093::100701::INSTR";
const char* const s_pszOtherIdn = "VALDMARK,UXE100A,100701,2.20.360";

// Whole seconds of the program clock, cut off and not rounded: 100.99 s counts as 100. The checks
// for exactly 100 s therefore leave room for some extra 10 ms passes.
qint64 secondsSince(quint64 lStartNs)
{
    return qint64((CClock::nowNs() - lStartNs) / 1000000000u);
}

// Steps the stopped program clock by 10 ms whenever a thread sleeps on it, so
// that every pass of a wait lasts exactly 10 ms, however busy the machine is.
class ClockDriver
{
public:
    ClockDriver()
    {
        // The clock is stopped before the thread starts, so the thread has a manual clock to step
        // from its first pass on.
        CClock::setManual(true);
        m_cThread = std::thread([this] {
            while (!m_bStop) {
                // Time moves only while somebody sleeps on the clock and stands still while the
                // code under test is working. A false result leads back to the check of m_bStop,
                // so the thread can end even when nobody sleeps.
                if (CClock::waitForSleepers(1, 20))
                    CClock::advanceMs(10);
            }
        });
    }
    ~ClockDriver()
    {
        // The order matters: raise the flag, wait for the thread, then give the clock back. If the
        // clock were reset first, the thread could still step it, and a std::thread destroyed
        // without a join ends the program.
        m_bStop = true;
        m_cThread.join();
        CClock::reset();
    }

private:
    // Atomic because the test's thread sets it while the driver's thread reads it.
    std::atomic<bool> m_bStop { false };
    std::thread m_cThread;
};

} // namespace

// Runs VisaDevice against a simulated instrument. A test opens the device through openVector() or
// openOther(), with simulator settings such as the answers to the status query, calls one
// operation, and then compares the commands sent, the state the simulator holds, the progress
// signals and the traced errors. init() puts a ClockDriver behind each run, so waits of 100 s pass
// without real waiting and their length can be checked to the second.
class TestVisaArb : public GeneratorTest
{
    Q_OBJECT

private:
    // Held by pointer because its lifetime is one test run: made in init() and destroyed in
    // cleanup(), not with the test object.
    std::unique_ptr<ClockDriver> m_pClock;

    // sKeys holds simulator settings as "key = value", with a line break between two of them. They
    // are in force from the opening on.
    void openVector(VisaDevice& cDevice, const QString& sKeys = QString())
    {
        openGenerator(cDevice, s_pszVector, s_pszVectorIdn, sKeys);
        QVERIFY(cDevice.isInstrVectorRF());
    }
    void openOther(VisaDevice& cDevice, const QString& sKeys = QString())
    {
        openGenerator(cDevice, s_pszOther, s_pszOtherIdn, sKeys);
        QVERIFY(!cDevice.isInstrVectorRF());
    }

private slots:
    // Hides the init() of the base class, so that one has to be called by hand. The clock driver
    // comes last here and goes first in cleanup(), so the base sets up and tears down without it.
    void init()
    {
        SimVisaTest::init();
        m_pClock = std::make_unique<ClockDriver>();
    }
    void cleanup()
    {
        m_pClock.reset();
        SimVisaTest::cleanup();
    }

    // The three ARB commands after the copy, behind the prefix of the path.
    void kuxPaths_data()
    {
        QTest::addColumn<int>("iPath");
        QTest::addColumn<QString>("sPrefix");
        QTest::addColumn<QString>("sStateName");
        QTest::newRow("0") << 0 << "SOUR:" << "SOUR";
        QTest::newRow("1") << 1 << "SOUR1:" << "SOUR1";
        QTest::newRow("2") << 2 << "SOUR2:" << "SOUR2";
        // Paths outside 0 to 2 are not refused: the commands go out without any prefix, and the
        // simulator keeps their state under SOUR, as for path 0.
        QTest::newRow("-1") << -1 << "" << "SOUR";
        QTest::newRow("3") << 3 << "" << "SOUR";
    }
    void kuxPaths()
    {
        QFETCH(int, iPath);
        QFETCH(QString, sPrefix);
        QFETCH(QString, sStateName);
        VisaDevice cDevice;
        openVector(cDevice);
        QVERIFY(cDevice.KUX_UploadWaveform(localFile("k.wv", "wave"), "/var/user/wave/k.wv", iPath, true, false));
        const QStringList pszWrites = commands(s_pszVector);
        // The copy writes its own commands first, so just the last three are compared. This also
        // proves that nothing is sent after the ARB is switched on.
        QCOMPARE(pszWrites.mid(pszWrites.size() - 3),
                 QStringList({ sPrefix + "BB:ARB:PRES", sPrefix + "BB:ARB:WAV:SEL '/var/user/wave/k.wv'; *OPC?",
                               sPrefix + "BB:ARB:STAT ON" }));
        QCOMPARE(m_cSim.stateValue(s_pszVector, "bb." + sStateName + ".arb.wav"), QString("/var/user/wave/k.wv"));
        QCOMPARE(m_cSim.stateValue(s_pszVector, "bb." + sStateName + ".arb.stat"), QString("ON"));
        // The entry reads type and size: 4 is the length of "wave".
        QCOMPARE(mmemEntry(s_pszVector, "/var/user/wave/k.wv"), QString("BIN,4"));
    }

    void uxeUpload_data()
    {
        QTest::addColumn<bool>("bActivate");
        QTest::addColumn<bool>("bNoPreset");
        QTest::addColumn<QStringList>("pszArb");
        // Without activation no ARB command goes out at all, the preset included, although
        // bNoPreset is false.
        QTest::newRow("copy only") << false << false << QStringList();
        QTest::newRow("preset, select, on")
            << true << false
            << QStringList({ "SOUR:BB:ARB:PRES", "SOUR:BB:ARB:WAV:SEL 'D:/wave/u.wv'; *OPC?", "SOUR:BB:ARB:STAT ON" });
        QTest::newRow("without preset")
            << true << true << QStringList({ "SOUR:BB:ARB:WAV:SEL 'D:/wave/u.wv'; *OPC?", "SOUR:BB:ARB:STAT ON" });
    }
    void uxeUpload()
    {
        QFETCH(bool, bActivate);
        QFETCH(bool, bNoPreset);
        QFETCH(QStringList, pszArb);
        VisaDevice cDevice;
        // The folder is set up with a backslash while the upload names it with a slash; the entry
        // is still found under "D:/wave/u.wv".
        openGenerator(cDevice, s_pszOther, s_pszOtherIdn, "mmem.dirs = D:\\wave");
        QVERIFY(cDevice.UXE_UploadWaveform(localFile("u.wv", "wave"), "D:/wave/u.wv", bActivate, bNoPreset));
        // The filter drops the commands of the copy, so the row without activation compares with
        // an empty list.
        QCOMPARE(commands(s_pszOther).filter("BB:ARB"), pszArb);
        QCOMPARE(mmemEntry(s_pszOther, "D:/wave/u.wv"), QString("BIN,4"));
    }

    void uploadsNeedASession()
    {
        VisaDevice cDevice;
        // Clears what was traced before, because the whole trace is compared below.
        m_cTrace.clear();
        const QString sLocal = localFile("u.wv", "wave");
        QVERIFY(!cDevice.UXE_UploadWaveform(sLocal, "D:/wave/u.wv", true, false));
        QVERIFY(!cDevice.KUX_UploadWaveform(sLocal, "D:/wave/u.wv", 1, true, false));
        const QString sInfo = QStringLiteral("Sending waveform file '%1'").arg(sLocal);
        // The name of the file is traced before the session is checked, so a refused upload leaves
        // the pair of note and error, in this order.
        QCOMPARE(m_cTrace.all(), QStringList({ sInfo, "Device is not open.", sInfo, "Device is not open." }));
    }

    // The start sequences as sent, the waits' queries included.
    void startSequences_data()
    {
        QTest::addColumn<QString>("sResource");
        // The call as words split at blanks. "arb" is followed by path, configuration file,
        // sequence file, immediate and K86; "k907" by path, immediate, K86 and DFIN; "k835" by the
        // sequencer and two flags. A "-" stands for no file.
        QTest::addColumn<QString>("sOperation");
        QTest::addColumn<QStringList>("pszTraffic");
        QTest::addColumn<QStringList>("pszState");
        // The sequence stops after the first wait and leaves the ARB off with its waveform
        // selected. One pass of that wait sends two queries, the progress and then the condition.
        QTest::newRow("vector RF, path 0, not immediate")
            << s_pszVector << "arb 0 - - 0 0"
            << QStringList({ ":SYST:ERR?", "SOUR:BB:ARB:STAT OFF; *OPC?", "SOUR:BB:ARB:WAV:SEL 'w.wv'",
                             "SOUR:BB:PROG:MCOD?", "STAT:OPER:COND?", ":SYST:ERR?" })
            << QStringList({ "bb.SOUR.arb.stat=OFF", "bb.SOUR.arb.wav=w.wv" });
        // With K86, path 2 turns into the prefix ENT2:SOUR1 for the ARB commands, while the
        // progress queries of both waits stay on SOUR2. The segment files and the trigger mode
        // follow the first wait, and the error queue is read once more before the ARB goes on.
        QTest::newRow("vector RF, path 2 with K86, both files, immediate")
            << s_pszVector << "arb 2 c.inf_mswv s.wvs 1 1"
            << QStringList({ ":SYST:ERR?", "ENT2:SOUR1:BB:ARB:STAT OFF; *OPC?", "ENT2:SOUR1:BB:ARB:WAV:SEL 'w.wv'",
                             "SOUR2:BB:PROG:MCOD?", "STAT:OPER:COND?", "ENT2:SOUR1:BB:ARB:WSEG:CONF:SEL 'c.inf_mswv'",
                             "ENT2:SOUR1:BB:ARB:WSEG:SEQ:SEL 's.wvs'", "ENT2:SOUR1:BB:ARB:TRIG:SMOD SEQ", ":SYST:ERR?",
                             "ENT2:SOUR1:BB:ARB:STAT ON", "SOUR2:BB:PROG:MCOD?", "STAT:OPER:COND?", ":SYST:ERR?" })
            << QStringList({ "bb.ENT2:SOUR1.arb.stat=ON", "bb.ENT2:SOUR1.arb.trig.smod=SEQ",
                             "bb.ENT2:SOUR1.arb.wav=w.wv", "bb.ENT2:SOUR1.arb.wseg.conf=c.inf_mswv",
                             "bb.ENT2:SOUR1.arb.wseg.seq=s.wvs" });
        // Path, K86 and both files leave no mark on the commands here. The output is switched on
        // although immediate is 0, and each of the two waits asks for the condition without a
        // progress query.
        QTest::newRow("other instrument: plain source, on whatever immediate says")
            << s_pszOther << "arb 2 c.inf_mswv s.wvs 0 1"
            << QStringList({ ":SYST:ERR?", "SOUR:STAT OFF; *OPC?", "SOUR:WAV:SEL 'w.wv'", "STAT:OPER:COND?",
                             "SOUR:STAT ON", "STAT:OPER:COND?", ":SYST:ERR?" })
            << QStringList({ "rf.stat=ON", "wav.sel=w.wv" });
        // Nothing is switched on, so there is no wait either: the sequence goes from the file
        // straight to the error queue.
        QTest::newRow("K907 PSEQ, path 0")
            << s_pszVector << "k907 0 0 0 0"
            << QStringList({ ":SYST:ERR?", "SOUR:BB:ESEQ:STAT OFF; *OPC?", "SOUR:BB:ESEQ:MODE PSEQ",
                             "SOUR:BB:ESEQ:PSEQ:FILE:SEL 'q.seq'", ":SYST:ERR?" })
            << QStringList({ "eseq.SOUR.mode=PSEQ", "eseq.SOUR.pseq.file=q.seq", "eseq.SOUR.stat=OFF" });
        QTest::newRow("K907 DFIN, path 0")
            << s_pszVector << "k907 0 0 0 1"
            << QStringList({ ":SYST:ERR?", "SOUR:BB:ESEQ:STAT OFF; *OPC?", "SOUR:BB:ESEQ:MODE DFIN",
                             "SOUR:BB:ESEQ:DFIN:FILE:SEL 'q.seq'", ":SYST:ERR?" })
            << QStringList({ "eseq.SOUR.dfin.file=q.seq", "eseq.SOUR.mode=DFIN", "eseq.SOUR.stat=OFF" });
        QTest::newRow("K907 path 1 with K86, not immediate")
            << s_pszVector << "k907 1 0 1 0"
            << QStringList({ ":SYST:ERR?", "ENT1:SOUR1:BB:ESEQ:STAT OFF; *OPC?", "ENT1:SOUR1:BB:ESEQ:MODE PSEQ",
                             "ENT1:SOUR1:BB:ESEQ:PSEQ:FILE:SEL 'q.seq'", ":SYST:ERR?" })
            << QStringList({ "eseq.ENT1:SOUR1.mode=PSEQ", "eseq.ENT1:SOUR1.pseq.file=q.seq",
                             "eseq.ENT1:SOUR1.stat=OFF" });
        // Immediate adds the ON command and one wait. The wait asks SOUR1 for its progress, not
        // the ENT1:SOUR1 of the other commands.
        QTest::newRow("K907 path 1 with K86, immediate")
            << s_pszVector << "k907 1 1 1 0"
            << QStringList({ ":SYST:ERR?", "ENT1:SOUR1:BB:ESEQ:STAT OFF; *OPC?", "ENT1:SOUR1:BB:ESEQ:MODE PSEQ",
                             "ENT1:SOUR1:BB:ESEQ:PSEQ:FILE:SEL 'q.seq'", "ENT1:SOUR1:BB:ESEQ:STAT ON",
                             "SOUR1:BB:PROG:MCOD?", "STAT:OPER:COND?", ":SYST:ERR?" })
            << QStringList({ "eseq.ENT1:SOUR1.mode=PSEQ", "eseq.ENT1:SOUR1.pseq.file=q.seq",
                             "eseq.ENT1:SOUR1.stat=ON" });
        // The file is selected below PSEQ even in DFIN mode, unlike K907, which changes that part
        // of the command with the mode. The wait has no progress query, although this instrument
        // is vector-RF.
        QTest::newRow("K835 DFIN, sequencer 2, immediate")
            << s_pszVector << "k835 2 1 1"
            << QStringList({ ":SYST:ERR?", "SOURce1:BB:ESEQ:MODE DFIN", "SOURce1:BB:ESEQ:SEQuencer2:STAT 0",
                             "SOURce1:BB:ESEQ:PSEQ:SEQuencer2:FILE:SEL 'q.seq'",
                             "SOURce1:BB:ESEQ:SEQuencer2:STAT 1;*OPC?", "STAT:OPER:COND?", ":SYST:ERR?" })
            << QStringList({ "eseq.SOUR1.mode=DFIN", "eseq.SOUR1.seq2.file=q.seq", "eseq.SOUR1.seq2.stat=ON" });
        QTest::newRow("K835 PSEQ, sequencer 3, not immediate")
            << s_pszVector << "k835 3 0 0"
            << QStringList({ ":SYST:ERR?", "SOURce1:BB:ESEQ:MODE PSEQ", "SOURce1:BB:ESEQ:SEQuencer3:STAT 0",
                             "SOURce1:BB:ESEQ:PSEQ:SEQuencer3:FILE:SEL 'q.seq'", ":SYST:ERR?" })
            << QStringList({ "eseq.SOUR1.mode=PSEQ", "eseq.SOUR1.seq3.file=q.seq", "eseq.SOUR1.seq3.stat=OFF" });
    }
    void startSequences()
    {
        QFETCH(QString, sResource);
        QFETCH(QString, sOperation);
        QFETCH(QStringList, pszTraffic);
        QFETCH(QStringList, pszState);
        VisaDevice cDevice;
        openGenerator(cDevice, sResource, sResource == s_pszVector ? s_pszVectorIdn : s_pszOtherIdn);
        const QStringList pszArgs = sOperation.split(' ');
        // Turns the placeholder back into an empty string, which is how startARB() is told that
        // there is no such file.
        auto file = [](const QString& sArg) { return sArg == "-" ? QString() : sArg; };
        bool bDone = false;
        if (pszArgs[0] == "arb")
            bDone = cDevice.startARB("w.wv", pszArgs[1].toInt(), file(pszArgs[2]), file(pszArgs[3]), pszArgs[4] == "1",
                                     pszArgs[5] == "1");
        else if (pszArgs[0] == "k907")
            bDone = cDevice.startK907("q.seq", pszArgs[1].toInt(), pszArgs[2] == "1", pszArgs[3] == "1",
                                      pszArgs[4] == "1");
        else
            bDone = cDevice.startK835("q.seq", pszArgs[1].toInt(), pszArgs[2] == "1", pszArgs[3] == "1");
        QVERIFY(bDone);
        QCOMPARE(commands(sResource), pszTraffic);
        const QString sState = m_cSim.reply(QStringLiteral("state ") + sResource);
        // Whole lines are compared, so a value that merely begins like the expected one does not
        // pass. Further lines in the state are allowed, and a failure prints the full state.
        for (const QString& sLine : pszState)
            QVERIFY2(sState.split('\n').contains(sLine), qPrintable(sLine + " in\n" + sState));
        QVERIFY(m_cTrace.errors().isEmpty());
    }

    // File names that would break out of their quotes are refused before anything is sent.
    void startsGuardTheirFiles()
    {
        VisaDevice cDevice;
        openVector(cDevice);
        // The four calls cover an apostrophe, a line feed and a double quote, and the first one
        // puts it into the configuration file while the waveform name is good. So the other file
        // names have to be checked as well, before the first command.
        QVERIFY(!cDevice.startARB("w.wv", 0, "c'.inf", QString(), true, false));
        QVERIFY(!cDevice.startK907("q\n.seq", 0, true, false, false));
        QVERIFY(!cDevice.startK835("q\".seq", 1, true, false));
        QVERIFY(!cDevice.KUX_UploadWaveform(localFile("u.wv", "wave"), "/var/user/wave/u'.wv", 1, true, false));
        // One error for each refused call.
        QCOMPARE(m_cTrace.errors().size(), 4);
        // Not even the error queue query that opens a start sequence may have gone out.
        QVERIFY(writes(s_pszVector).isEmpty());
    }

    // An instrument that is not vector-RF waits up to 100 s for each step of its start.
    void otherInstrumentWaitsHundredSeconds()
    {
        VisaDevice cDevice;
        // A single value answers each poll. 2 is bit 1 alone, which means that the instrument is
        // still busy.
        openOther(cDevice, "stat.oper.cond = 2");
        const quint64 lStartNs = CClock::nowNs();
        QVERIFY(!cDevice.startARB("w.wv", 1, QString(), QString(), true, false));
        QCOMPARE(secondsSince(lStartNs), 100);
        QCOMPARE(m_cTrace.errors(), QStringList({ "ARB did not get ready in time." }));
        // The first wait fails, so the sequence has to end before the output is switched on.
        QVERIFY(!commands(s_pszOther).contains("SOUR:STAT ON"));
    }

    // Non-vector progress counts the seconds waited; the wait ends at the first clear bit 1.
    void waitProgress_data()
    {
        QTest::addColumn<QString>("sConditions");
        // In seconds. 0 stands for the default limit of 100 s, as waitNeverReady() shows.
        QTest::addColumn<int>("iTimeout");
        QTest::addColumn<bool>("bReady");
        // The expected signals: 0 at the start, then a count that goes up by one with each poll,
        // and 100 at the end.
        QTest::addColumn<QList<int>>("cSteps");
        QTest::addColumn<QString>("sError");
        QTest::newRow("ready at once") << "0" << 0 << true << QList<int>({ 0, 1, 100 }) << "";
        // The answers between the bars are given out one per poll: 2 and 2 are busy, 0 is ready,
        // so the count reaches 3 before the closing 100.
        QTest::newRow("ready at the third poll") << "2|3|0" << 0 << true << QList<int>({ 0, 1, 2, 3, 100 }) << "";
        // 253 is 11111101 in binary: the other seven bits of the byte are set and bit 1 is clear,
        // so the wait ends at the second poll.
        QTest::newRow("other bits set") << "2|253" << 0 << true << QList<int>({ 0, 1, 2, 100 }) << "";
        // The limit ends the wait after one poll, before the count reaches 2. The closing 100
        // comes after a failure too, so it says that the wait is over and not that the ARB is
        // ready.
        QTest::newRow("limit of 2 s") << "2" << 2 << false << QList<int>({ 0, 1, 100 })
                                      << "ARB did not get ready in time.";
        // The first poll is busy and the second cannot be read as a number. That ends the wait at
        // once instead of counting as busy.
        QTest::newRow("no integer") << "2|busy" << 0 << false << QList<int>({ 0, 1, 2, 100 })
                                    << "Invalid instrument response.";
    }
    void waitProgress()
    {
        QFETCH(QString, sConditions);
        QFETCH(int, iTimeout);
        QFETCH(bool, bReady);
        QFETCH(QList<int>, cSteps);
        QFETCH(QString, sError);
        VisaDevice cDevice;
        openOther(cDevice, "stat.oper.cond = " + sConditions);
        QSignalSpy cSpy(&cDevice, &VisaDevice::ProgressUpdate);
        QCOMPARE(cDevice.waitForARB(iTimeout, 0, false), bReady);
        QCOMPARE(steps(cSpy), cSteps);
        QCOMPARE(m_cTrace.errors(), sError.isEmpty() ? QStringList() : QStringList({ sError }));
        QVERIFY(m_cTrace.debug().contains("Waiting for ARB to get ready..."));
    }

    void waitNeverReady_data()
    {
        QTest::addColumn<bool>("bK835");
        QTest::newRow("ARB") << false;
        QTest::newRow("K835") << true;
    }
    void waitNeverReady()
    {
        QFETCH(bool, bK835);
        VisaDevice cDevice;
        openOther(cDevice, "stat.oper.cond = 2");
        QSignalSpy cSpy(&cDevice, &VisaDevice::ProgressUpdate);
        const quint64 lStartNs = CClock::nowNs();
        // A negative limit works like 0: both calls run into the default of 100 s.
        QVERIFY(!(bK835 ? cDevice.waitForK835(0, 7) : cDevice.waitForARB(-5, 2, true)));
        QCOMPARE(secondsSince(lStartNs), 100);
        QCOMPARE(m_cTrace.errors(), QStringList({ "ARB did not get ready in time." }));
        const QList<int> cSteps = steps(cSpy);
        QCOMPARE(cSteps.mid(0, 4), QList<int>({ 0, 1, 2, 3 }));
        QCOMPARE(cSteps.last(), 100);
        QCOMPARE(cSteps.at(cSteps.size() - 2), 99);
        // There is one status query for each step but the leading 0 and the closing 100. With
        // steps 0 to 99 and then 100, that is 101 steps and 99 queries.
        QCOMPARE(commands(s_pszOther).count("STAT:OPER:COND?"), cSteps.size() - 2);
    }

    void failedStatusQuery()
    {
        VisaDevice cDevice;
        openOther(cDevice);
        // Just one read fails, the one for the status answer, so the error queue can be read
        // afterwards.
        control(QStringLiteral("set %1 fail viRead = VI_ERROR_IO times 1").arg(s_pszOther));
        QSignalSpy cSpy(&cDevice, &VisaDevice::ProgressUpdate);
        QVERIFY(!cDevice.waitForARB(0, 0, false));
        // The step of the failed poll is still reported, and the closing 100 follows it.
        QCOMPARE(steps(cSpy), QList<int>({ 0, 1, 100 }));
        QVERIFY(m_cTrace.errors().contains("Cannot read instrument status."));
        // A failed status query is followed by a look into the error queue, not by another poll.
        QCOMPARE(commands(s_pszOther).mid(0, 2), QStringList({ "STAT:OPER:COND?", ":SYST:ERR?" }));
    }

    // A cancel from the progress ends each wait without the final 100.
    void cancel_data()
    {
        QTest::addColumn<QString>("sOperation");
        QTest::newRow("ARB") << "arb";
        QTest::newRow("K835") << "k835";
        QTest::newRow("ARB of a vector-RF instrument") << "vector";
    }
    void cancel()
    {
        QFETCH(QString, sOperation);
        VisaDevice cDevice;
        // The progress of a vector-RF instrument is the number it answers, so the 2 that triggers
        // the cancel must come from the simulator. The other waits reach 2 by counting.
        if (sOperation == "vector")
            openVector(cDevice, "stat.oper.cond = 2\nbb.prog.mcod = 2");
        else
            openOther(cDevice, "stat.oper.cond = 2");
        // Sender and receiver live in the same thread, so this runs inside the wait's own signal:
        // the cancel is raised in the middle of a pass and has to be noticed after the signal
        // returns.
        connect(&cDevice, &VisaDevice::ProgressUpdate, &cDevice, [&cDevice](int iProgress) {
            if (iProgress == 2)
                cDevice.cancel();
        });
        QSignalSpy cSpy(&cDevice, &VisaDevice::ProgressUpdate);
        const bool bDone = sOperation == "k835" ? cDevice.waitForK835(0, 0) : cDevice.waitForARB(0, 1, false);
        QVERIFY(!bDone);
        // The break is the sole error; the message about not getting ready in time must not join
        // it.
        QCOMPARE(m_cTrace.errors(), QStringList({ "User break." }));
        QCOMPARE(steps(cSpy), sOperation == "vector" ? QList<int>({ 0, 2 }) : QList<int>({ 0, 1, 2 }));
    }

    // A vector-RF instrument keeps no limit: only the answer or a cancel ends its wait.
    void vectorWaitHasNoLimit()
    {
        VisaDevice cDevice;
        // Five busy answers and then a ready one make six polls, about a second apart. The limit
        // of 1 s passed below would have ended the wait long before.
        openVector(cDevice, "stat.oper.cond = 2|2|2|2|2|0\nbb.prog.mcod = 40");
        QSignalSpy cSpy(&cDevice, &VisaDevice::ProgressUpdate);
        const quint64 lStartNs = CClock::nowNs();
        QVERIFY(cDevice.waitForARB(1, 2, true));
        QVERIFY(secondsSince(lStartNs) >= 6);
        // The progress stays at 40 over the six polls but stands in the list once.
        QCOMPARE(steps(cSpy), QList<int>({ 0, 40, 100 }));
        // With K86 passed to the wait itself, the progress query goes to the entity of path 2,
        // here in the long form ENTity2.
        QCOMPARE(commands(s_pszVector).count("ENTity2:SOUR1:BB:PROG:MCOD?"), 6);
    }

    // The progress query runs under the time-out of the options and the old one comes back.
    void progressQueryTimeout_data()
    {
        QTest::addColumn<QString>("sOptions");
        QTest::addColumn<bool>("bRead");
        // The simulator takes 30 s to answer the progress query, so the row succeeds under 45 s,
        // while 15 s and 5 s are too short.
        QTest::newRow("B71QZ and K835: 45 s") << "B71QZ, K835" << true;
        QTest::newRow("B71QZ: 15 s") << "B71QZ" << false;
        QTest::newRow("none: the session's 5 s") << "K22" << false;
    }
    void progressQueryTimeout()
    {
        QFETCH(QString, sOptions);
        QFETCH(bool, bRead);
        VisaDevice cDevice;
        openVector(cDevice, QStringLiteral("opt = %1\nbb.prog.mcod = 57\nbb.prog.delay = 30000").arg(sOptions));
        // Noted before the wait, to be compared after it in the good rows and in the failing ones.
        const QString sTimeout = sessionValue(s_pszVector, "tmo");
        QSignalSpy cSpy(&cDevice, &VisaDevice::ProgressUpdate);
        QCOMPARE(cDevice.waitForARB(0, 0, false), bRead);
        QCOMPARE(sessionValue(s_pszVector, "tmo"), sTimeout);
        // A failed progress query ends the steps at 0, without the closing 100 that a failed
        // status query still sends.
        QCOMPARE(steps(cSpy), bRead ? QList<int>({ 0, 57, 100 }) : QList<int>({ 0 }));
        QCOMPARE(m_cTrace.errors().contains("Cannot read progress."), !bRead);
    }
};

QTEST_GUILESS_MAIN(TestVisaArb)
#include "tst_visaarb.moc"
