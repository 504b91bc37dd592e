// Firmware update of the new generation against the simulated VISA library:
// the file checks, the block command, the sensor's verdict, and the state
// machine that follows the sensor through flashing, reboot and start-up on
// the manual program clock. A legacy sensor answers as the base does.
#include "CFifoWatch.h"
#include "CLegacyBus.h"
#include "CVisaSensorTest.h"

#include <QTemporaryDir>

#include <memory>

namespace {

// One poll of the update state: the clocks are first stepped by iStepMs.
struct Poll
{
    // A step of 0 polls again at the same instant and so shows a change of phase that the poll
    // before it caused.
    int iStepMs;
    QString sText;
    int iPercent;
    bool bRunning;
    bool bResult = true; // false once the update has failed
};

// A file of lSize bytes, byte i holding i mod 256; beyond 1 MiB a sparse one of zeros.
bool writeFile(const QString& sPath, qint64 lSize)
{
    QFile cFile(sPath);
    if (!cFile.open(QIODevice::WriteOnly))
        return false;
    // 1 << 20 is 1048576, so the rows of 64 MiB and more are made without a buffer of that size.
    if (lSize > (1 << 20))
        return cFile.resize(lSize);
    QByteArray cData(int(lSize), '\0');
    // The pattern runs through all 256 byte values, zero and line feed among them, so a transfer
    // that treated the image as text would not deliver it unchanged.
    for (int i = 0; i < cData.size(); ++i)
        cData[i] = char(i & 0xFF);
    return cFile.write(cData) == lSize;
}

// Turns a bool into text, so that several answers can be joined and compared as one string.
QString flag(bool b)
{
    return b ? QStringLiteral("true") : QStringLiteral("false");
}

} // namespace

// QtTest stores column values as QVariant, so the list type has to be declared to the meta-type
// system, and this must stand outside the namespace.
Q_DECLARE_METATYPE(QList<Poll>)

class TestDeviceVisaFirmware : public CVisaSensorTest
{
    Q_OBJECT

private slots:
    void blockCommands_data();
    void blockCommands();
    void firmwareFiles_data();
    void firmwareFiles();
    void fileThatReadsShortIsRefused();
    void transferTranscript();
    void verdicts_data();
    void verdicts();
    void transferFailures_data();
    void transferFailures();
    void updateStates_data();
    void updateStates();
    void legacySensorAnswersAsTheBase();

private:
    // Selects the USB sensor without connecting it.
    static void select(CDeviceVisa& cDevice)
    {
        // Type and serial are enough: StartFirmwareUpdate() opens the sensor itself and closes it
        // again.
        cDevice.SetSensorType(QStringLiteral("ZRM18S"));
        cDevice.SetSensorSerial(QStringLiteral("100937"));
    }
    // A file in the test's folder: lSize bytes as writeFile makes them, none
    // for -1, a folder for -2, a watched FIFO without a writer for -3, a link to
    // /dev/zero for -4.
    QString file(const QString& sName, qint64 lSize)
    {
        // The folder is shared by all tests of the class, so a test that reuses a name finds the
        // earlier file there unless it was removed.
        const QString sPath = m_cDir.filePath(sName);
        if (lSize == -2)
            QDir().mkpath(sPath);
        else if (lSize == -3)
            m_pFifo.reset(new CFifoWatch(sPath));
        else if (lSize == -4)
            QFile::link(QStringLiteral("/dev/zero"), sPath);
        else if (lSize >= 0 && !writeFile(sPath, lSize))
            qFatal("cannot write %s", qPrintable(sPath));
        return sPath;
    }
    // The count of open sessions as the simulated library keeps it, as text. "0" after an update
    // shows that the device was closed again.
    QString sessions() { return m_cSim.stateValue(QLatin1String(s_pszUsb), QStringLiteral("sessions")); }

    QTemporaryDir m_cDir;
    // Set by file() for size -3 and kept here so that the test can ask afterwards whether the FIFO
    // was opened.
    std::unique_ptr<CFifoWatch> m_pFifo;
};

// The first digit after '#' says how many digits of length follow: 9 bytes give "#19", 10 bytes
// give "#210", and 1000000 bytes give "#7" and then the seven digits.
void TestDeviceVisaFirmware::blockCommands_data()
{
    QTest::addColumn<int>("iLength");
    QTest::addColumn<QByteArray>("cHeader");
    QTest::newRow("9 bytes") << 9 << QByteArray("CAL:USER:DATA #19");
    QTest::newRow("10 bytes") << 10 << QByteArray("CAL:USER:DATA #210");
    QTest::newRow("2048 bytes") << 2048 << QByteArray("CAL:USER:DATA #42048");
    QTest::newRow("1000000 bytes") << 1000000 << QByteArray("CAL:USER:DATA #71000000");
}

void TestDeviceVisaFirmware::blockCommands()
{
    QFETCH(int, iLength);
    QFETCH(QByteArray, cHeader);
    QByteArray cData(iLength, 'x');
    // A '#' at the start and a zero byte at the end: the data must be taken by its length, neither
    // searched for a header nor cut at the zero.
    cData[0] = '#';
    cData[iLength - 1] = '\0';
    // The digit count is worked out from the header: "CAL:USER:DATA #42048" has 20 characters with
    // '#' at index 14, and 20 - 14 - 2 leaves 4 digits.
    QCOMPARE(CDeviceVisa::decimalDigits(iLength), cHeader.size() - cHeader.indexOf('#') - 2);
    QCOMPARE(CDeviceVisa::blockCommand("CAL:USER:DATA", cData.constData(), iLength), cHeader + cData);
}

// Negative sizes are the special cases of file(). A row has either a refusal or a checksum, and an
// empty refusal means that the update is to start.
void TestDeviceVisaFirmware::firmwareFiles_data()
{
    QTest::addColumn<QString>("sName");
    QTest::addColumn<qint64>("lSize");
    QTest::addColumn<QString>("sRefusal");
    QTest::addColumn<QString>("sCrc");
    QTest::newRow("upper-case extension") << "image.VKU" << qint64(2048) << QString() << "9f5edd58";
    // 67108864 is 64 * 1024 * 1024, the largest size accepted; the last row, one byte more, is
    // refused.
    QTest::newRow("64 MiB") << "large.vku" << qint64(67108864) << QString() << "b2eb30ed";
    // The name contains ".vku" but does not end with it, so a mere search for the extension would
    // let it pass.
    QTest::newRow("other extension") << "image.vku.bin" << qint64(16) << "Invalid firmware file. Use only .vku files."
                                     << QString();
    QTest::newRow("missing") << "absent.vku" << qint64(-1) << "Firmware file does not exist." << QString();
    QTest::newRow("empty") << "empty.vku" << qint64(0) << "Firmware file seems to be empty." << QString();
    QTest::newRow("a folder") << "folder.vku" << qint64(-2) << "Cannot open firmware file." << QString();
    // Refused at once, neither waited on nor read.
    QTest::newRow("a FIFO without a writer") << "fifo.vku" << qint64(-3) << "Cannot open firmware file." << QString();
    QTest::newRow("/dev/zero") << "zero.vku" << qint64(-4) << "Cannot open firmware file." << QString();
    // The low 32 bits of 4294967296 are zero, so a size held in 32 bits would make this file look
    // empty and give the wrong refusal.
    QTest::newRow("sparse 4 GiB") << "huge.vku" << qint64(4294967296LL)
                                  << "Firmware file appears to be too large. Limit is 64 MB." << QString();
    QTest::newRow("one byte beyond 64 MiB") << "huge.vku" << qint64(67108865)
                                            << "Firmware file appears to be too large. Limit is 64 MB." << QString();
}

void TestDeviceVisaFirmware::firmwareFiles()
{
    QFETCH(QString, sName);
    QFETCH(qint64, lSize);
    QFETCH(QString, sRefusal);
    QFETCH(QString, sCrc);
    const QString sPath = file(sName, lSize);
    CVisaTestDevice cDevice;
    select(cDevice);
    // Empties the log, so that what is taken after the call comes from the update alone and can be
    // compared as a whole.
    m_cLog.take();
    QCOMPARE(cDevice.StartFirmwareUpdate(sPath, false), sRefusal.isEmpty());
    // The method name is set for refused files as well.
    QCOMPARE(cDevice.m_sCurrentMethod, QStringLiteral("CDeviceVisa::StartFirmwareUpdate()"));
    const QStringList cLog = m_cLog.take();
    // The watch has to be asked before it is destroyed on the next line.
    const bool bFifoOpened = m_pFifo && m_pFifo->opened();
    m_pFifo.reset();
    // Cleared away before the checks, because a failing check leaves the function and two rows use
    // the name huge.vku. remove() handles files and links, rmdir() the folder; the call that does
    // not fit the kind simply fails.
    QFile::remove(sPath);
    QDir().rmdir(sPath);
    QVERIFY2(!bFifoOpened, "the FIFO was opened for reading");
    QCOMPARE(sessions(), QStringLiteral("0"));
    if (!sRefusal.isEmpty()) {
        QCOMPARE(cLog, QStringList { sRefusal });
        // A refused file stops the update before the first command: not even "*IDN?" is written.
        QCOMPARE(m_cSim.stateValue(QLatin1String(s_pszUsb), QStringLiteral("writes")), QStringLiteral("0"));
        return;
    }
    // The simulated sensor reports what it received: a single block, its byte count and its
    // checksum, so a lost or altered byte would show.
    QCOMPARE(m_cSim.stateValue(QLatin1String(s_pszUsb), QStringLiteral("fwup_blocks")), QStringLiteral("1"));
    QCOMPARE(m_cSim.stateValue(QLatin1String(s_pszUsb), QStringLiteral("fwup_bytes")), QString::number(lSize));
    QCOMPARE(m_cSim.stateValue(QLatin1String(s_pszUsb), QStringLiteral("fwup_crc32")), sCrc);
    QVERIFY(cLog.contains(QStringLiteral("Sending %1 bytes from '%2'' to sensor...").arg(lSize).arg(sPath)));
}

// A file that holds fewer bytes than its size says, as files of the kernel's
// attribute system do: nothing of it goes to the sensor.
void TestDeviceVisaFirmware::fileThatReadsShortIsRefused()
{
    const QString sTarget = QStringLiteral("/sys/kernel/uevent_seqnum");
    QFile cTarget(sTarget);
    if (!cTarget.open(QIODevice::ReadOnly))
        QSKIP("no kernel attribute file /sys/kernel/uevent_seqnum to read");
    // The kernel commonly gives a whole page, such as 4096 bytes, as the size of an attribute file
    // that holds a few digits.
    const qint64 lSize = QFileInfo(sTarget).size();
    const qint64 lContent = cTarget.readAll().size();
    // Without a difference between size and content there is no short read to test.
    if (lContent == 0 || lContent >= lSize)
        QSKIP("/sys/kernel/uevent_seqnum holds as many bytes as its size says");
    // The link supplies the .vku extension that the update demands; the kernel's file has none.
    const QString sPath = m_cDir.filePath(QStringLiteral("short.vku"));
    QVERIFY(QFile::link(sTarget, sPath));
    CVisaTestDevice cDevice;
    select(cDevice);
    m_cLog.take();
    const bool bStarted = cDevice.StartFirmwareUpdate(sPath, false);
    QFile::remove(sPath);
    QVERIFY(!bStarted);
    QCOMPARE(m_cLog.take(), QStringList { QStringLiteral("Firmware file could not be read whole: %1 of %2 bytes read.")
                                              .arg(lContent)
                                              .arg(lSize) });
    QCOMPARE(m_cSim.stateValue(QLatin1String(s_pszUsb), QStringLiteral("writes")), QStringLiteral("0"));
}

// Checks the whole conversation of a successful update, command by command and in order, with the
// block put together again from its pieces.
void TestDeviceVisaFirmware::transferTranscript()
{
    const QString sPath = file(QStringLiteral("image.vku"), 2048);
    CVisaTestDevice cDevice;
    select(cDevice);
    QVERIFY(cDevice.StartFirmwareUpdate(sPath, false));
    // In each pair the second part holds the bytes of one write, and the first tells whether the
    // write closed its message with END.
    const auto cWrites = m_cSim.transcript(QLatin1String(s_pszUsb));
    QStringList cCommands;
    QByteArray cBlock;
    // The block arrives in several writes, the last with END.
    bool bInBlock = false;
    for (const auto& cWrite : cWrites) {
        // Only the first piece begins with "SYST:FWUP", so the flag has to stay set until a write
        // with END closes the block.
        bInBlock = bInBlock || cWrite.second.startsWith("SYST:FWUP");
        if (!bInBlock) {
            cCommands << QString::fromLatin1(cWrite.second).remove(QLatin1Char('\n'));
            continue;
        }
        cBlock += cWrite.second;
        if (cWrite.first) {
            cCommands << QStringLiteral("<block>");
            bInBlock = false;
        }
    }
    // The error queue is read before the block and again after it. The extra parentheses keep the
    // commas of the list from splitting the macro's arguments.
    QCOMPARE(cCommands, (QStringList { "*IDN?", "*CLS", "*OPT?", "*CLS", ":SYST:ERR?", "<block>", ":SYST:ERR?",
                                       "SYST:ERR?" }));
    QByteArray cData(2048, '\0');
    for (int i = 0; i < cData.size(); ++i)
        cData[i] = char(i & 0xFF);
    // 2048 has four digits, hence "#4" and then 2048 ahead of the data, with no terminator added
    // behind it.
    QCOMPARE(cBlock, QByteArray("SYST:FWUP #42048") + cData);
    QCOMPARE(sessions(), QStringLiteral("0"));
    // Even a successful update leaves the device unconnected.
    QVERIFY(!cDevice.CheckConnected());
}

// A sensor that gives no answer counts as having taken the file; only the error code makes
// StartFirmwareUpdate() return false.
void TestDeviceVisaFirmware::verdicts_data()
{
    QTest::addColumn<QString>("sAcknowledge");
    QTest::addColumn<bool>("bTaken");
    QTest::newRow("code 0") << "0" << true;
    QTest::newRow("no answer") << "none" << true;
    QTest::newRow("code -300") << "-300" << false;
}

void TestDeviceVisaFirmware::verdicts()
{
    QFETCH(QString, sAcknowledge);
    QFETCH(bool, bTaken);
    set(s_pszUsb, QStringLiteral("fwup.ack = ") + sAcknowledge);
    const QString sPath = file(QStringLiteral("image.vku"), 300);
    // The clock stands still: at the scaled clock the flashing's three minutes
    // last 180 ms, which a busy machine can let pass before the state is read.
    CClock::setManual(true);
    CVisaTestDevice cDevice;
    select(cDevice);
    QCOMPARE(cDevice.StartFirmwareUpdate(sPath, false), bTaken);
    const QStringList cLog = m_cLog.take();
    // Just one of the two messages may appear, matching the return value.
    QCOMPARE(cLog.contains(QStringLiteral("Firmware file successfully transferred to sensor.")), bTaken);
    QCOMPARE(cLog.contains(QStringLiteral("Firmware file was NOT transferred by sensor.")), !bTaken);
    QCOMPARE(sessions(), QStringLiteral("0"));
    // The state machine runs in either case.
    bool bRunning = false;
    int iPercent = -1;
    QString sText;
    QVERIFY(cDevice.GetFirmwareUpdState(&bRunning, &iPercent, sText));
    QCOMPARE(sText, QStringLiteral("Flashing"));
    QVERIFY(bRunning);
}

// sFault is a setting for the simulated sensor and sError the last line expected in the log. An
// empty sError leaves the log unchecked.
void TestDeviceVisaFirmware::transferFailures_data()
{
    QTest::addColumn<QString>("sFault");
    QTest::addColumn<QString>("sError");
    QTest::newRow("cannot open") << "fail viOpen = VI_ERROR_RSRC_BUSY" << "Device could not be opened.";
    QTest::newRow("error queue") << "errors = -200,\"Execution error\"" << QString();
    // The transcript test shows five commands ahead of the block, so a fault that sets in after
    // six writes strikes while the block is being sent.
    QTest::newRow("block write") << "fail viWrite = VI_ERROR_TMO after 6" << "Firmware binary transfer to sensor failed.";
}

// These failures end the update before the sensor has a whole block, and so the state machine must
// not start. That differs from a bad verdict after the transfer, which leaves it running.
void TestDeviceVisaFirmware::transferFailures()
{
    QFETCH(QString, sFault);
    QFETCH(QString, sError);
    // A sensor whose "*CLS" leaves its errors in the queue.
    set(s_pszUsb, sFault);
    if (sFault.startsWith(QLatin1String("errors")))
        set(s_pszUsb, QStringLiteral("accept = *CLS"));
    const QString sPath = file(QStringLiteral("image.vku"), 5000);
    CVisaTestDevice cDevice;
    select(cDevice);
    QVERIFY(!cDevice.StartFirmwareUpdate(sPath, false));
    const QStringList cLog = m_cLog.take();
    if (!sError.isEmpty())
        QCOMPARE(cLog.last(), sError);
    QVERIFY(!cDevice.CheckConnected());
    // A block broken off part way is not counted as received.
    QCOMPARE(m_cSim.stateValue(QLatin1String(s_pszUsb), QStringLiteral("fwup_blocks")), QStringLiteral("0"));
    // Nothing was armed.
    bool bRunning = true;
    int iPercent = -1;
    QString sText;
    QVERIFY(cDevice.GetFirmwareUpdState(&bRunning, &iPercent, sText));
    // "Complete" is also the answer when no update was ever started.
    QCOMPARE(sText, QStringLiteral("Complete"));
    QVERIFY(!bRunning);
}

// The rows fix the time limits from both sides. Flashing still runs at 60000 + 119999 = 179999 ms
// and has failed at 180001 ms. Reboot still runs 60000 ms after the sensor was found gone and has
// failed at 61000 ms.
void TestDeviceVisaFirmware::updateStates_data()
{
    // How long the sensor flashes after the transfer; -1 starts no update at all.
    QTest::addColumn<int>("iFlashMs");
    // How long the sensor stays unreachable once flashing has ended.
    QTest::addColumn<int>("iRebootMs");
    QTest::addColumn<QList<Poll>>("cPolls");
    QTest::newRow("before any update") << -1 << 0 << QList<Poll> { { 0, "Complete", 100, false } };
    // The steps add up: the third poll comes at 40000 ms, still within the 60000 ms of flashing.
    QTest::newRow("flashing") << 60000 << 20000
                              << QList<Poll> { { 0, "Flashing", 5, true }, { 15000, "Flashing", 15, true },
                                               { 25000, "Flashing", 25, true } };
    // The poll that finds the sensor gone still reports the flashing phase.
    // A time-out is a failure, for the poll that finds it and every later one.
    QTest::newRow("reboot time-out") << 45000 << 120000
                                     << QList<Poll> { { 46000, "Flashing", 25, true }, { 0, "Reboot", 25, true },
                                                      { 30000, "Reboot", 50, true }, { 30000, "Reboot", 50, true },
                                                      { 1000, "FAILED (Timeout)", 100, false, false },
                                                      { 0, "FAILED (Timeout)", 100, false, false },
                                                      { 60000, "FAILED (Timeout)", 100, false, false } };
    // -2: the sensor never ends flashing and stays reachable.
    QTest::newRow("flashing time-out") << -2 << 0
                                       << QList<Poll> { { 60000, "Flashing", 25, true }, { 119999, "Flashing", 25, true },
                                                        { 2, "FAILED (Timeout)", 100, false, false },
                                                        { 0, "FAILED (Timeout)", 100, false, false } };
    // The sensor is gone from 45000 to 65000 ms. The poll at 46000 notices it, and the one at
    // 66000 finds it back but still reports "Reboot". Its 41 is 25 plus two thirds of 25, cut to a
    // whole number: 20000 ms are two thirds of the 30000 ms at which the time-out row reads 50.
    // Start-up then runs for 15000 ms: 14999 is too early, one more completes it.
    QTest::newRow("back after 20 s") << 45000 << 20000
                                     << QList<Poll> { { 46000, "Flashing", 25, true }, { 0, "Reboot", 25, true },
                                                      { 20000, "Reboot", 41, true }, { 0, "Startup", 50, true },
                                                      { 14999, "Startup", 69, true }, { 1, "Complete", 100, false },
                                                      { 0, "Complete", 100, false } };
}

void TestDeviceVisaFirmware::updateStates()
{
    QFETCH(int, iFlashMs);
    QFETCH(int, iRebootMs);
    QFETCH(QList<Poll>, cPolls);
    // Set before the device is made, so that time passes only by the steps of the polls.
    CClock::setManual(true);
    CVisaTestDevice cDevice;
    select(cDevice);
    // Flash and reboot times are set before the update starts, as the sensor begins flashing once
    // it has the block.
    if (iFlashMs >= 0 || iFlashMs == -2) {
        set(s_pszUsb, iFlashMs == -2 ? QStringLiteral("fwup.flash = never") : QStringLiteral("fwup.flash = %1").arg(iFlashMs));
        set(s_pszUsb, QStringLiteral("fwup.reboot = %1").arg(iRebootMs));
        QVERIFY(cDevice.StartFirmwareUpdate(file(QStringLiteral("image.vku"), 64), false));
    }
    for (const Poll& cPoll : cPolls) {
        // The program clock drives the state machine and the simulator's clock drives the sensor.
        // Both must be stepped by the same amount before the poll, or the two would disagree about
        // which phase has been reached.
        CClock::advanceMs(cPoll.iStepMs);
        control(QStringLiteral("clock advance %1").arg(cPoll.iStepMs));
        // Starts as the opposite of what is expected, so a call that leaves the value untouched
        // fails.
        bool bRunning = !cPoll.bRunning;
        int iPercent = -1;
        QString sText;
        const bool bResult = cDevice.GetFirmwareUpdState(&bRunning, &iPercent, sText);
        // Compared as one string, so that a mismatch shows text, percentage and both flags
        // together.
        QCOMPARE(QStringLiteral("%1 %2 %3 %4").arg(sText).arg(iPercent).arg(flag(bRunning)).arg(flag(bResult)),
                 QStringLiteral("%1 %2 %3 %4")
                     .arg(cPoll.sText)
                     .arg(cPoll.iPercent)
                     .arg(flag(cPoll.bRunning))
                     .arg(flag(cPoll.bResult)));
    }
    // Abort and clean-up succeed from whatever state the row ended in, including a time-out and no
    // update at all.
    QVERIFY(cDevice.AbortFirmwareUpdate());
    QVERIFY(cDevice.CleanupFirmwareUpdate());
    QCOMPARE(cDevice.m_sCurrentMethod, QStringLiteral("CDeviceVisa::CleanupFirmwareUpdate()"));
}

// Plugs in two sensors of the same legacy type, one driven by the base class and one by
// CDeviceVisa, and asks both the same questions. Answers and commands on the bus must match.
void TestDeviceVisaFirmware::legacySensorAnswersAsTheBase()
{
    // The driver's USB time-outs in real time, as the legacy tests run them.
    CClock::setScale(1.0);
    CLegacyBus cBus;
    CDeviceZrmZ cBase;
    CDeviceVisa cVisa;
    const std::string sBase = cBus.plugAndConnect(cBase, "ZRM-Z11", "110001");
    const std::string sVisa = cBus.plugAndConnect(cVisa, "ZRM-Z11", "110002");
    // The calls run in a fixed order for both devices, because the command lists are compared
    // afterwards as well.
    const auto fAnswers = [](CDeviceZrmZ& cDevice, bool bVisa) {
        QStringList cAnswers;
        bool bRunning = true;
        int iPercent = -1;
        QString sText;
        cAnswers << flag(cDevice.GetFirmwareUpdState(&bRunning, &iPercent, sText)) + flag(bRunning) + sText;
        cAnswers << flag(cDevice.AbortFirmwareUpdate()) << flag(cDevice.CleanupFirmwareUpdate());
        const char* pData = nullptr;
        // Stays negative if a failed read does not set it. The qMax() below then gives an empty
        // array, where QByteArray would take a negative size as a request to search for a
        // terminating zero.
        int nLength = -1;
        // The cast is valid only because bVisa is true just for the call that passes cVisa.
        const bool bRead = bVisa ? static_cast<CDeviceVisa&>(cDevice).readCalData(&pData, nLength)
                                 : cDevice.readCalData(&pData, nLength);
        // The driver keeps the legacy block.
        cAnswers << flag(bRead) + QString::number(nLength) + QByteArray(pData, qMax(nLength, 0));
        return cAnswers;
    };
    QCOMPARE(fAnswers(cVisa, true), fAnswers(cBase, false));
    // Equal answers are not enough: the sensor behind CDeviceVisa must have been sent the same
    // commands, no more and no fewer.
    QCOMPARE(cBus.sensors().commands(sVisa), cBus.sensors().commands(sBase));

    // Forgets the commands so far, so that the empty list checked below speaks for the two network
    // calls alone.
    cBus.sensors().clear(sVisa);
    QString asValues[6];
    int iMode = -1;
    // Network settings are refused for a legacy sensor, in both directions, without a single
    // command being sent.
    QVERIFY(!cVisa.getNetworkConfig(asValues[0], asValues[1], asValues[2], asValues[3], asValues[4], asValues[5], iMode));
    QVERIFY(!cVisa.setNetworkConfig(QStringLiteral("n"), QStringLiteral("h"), QStringLiteral("d"), QStringLiteral("a"),
                                    QStringLiteral("m"), QStringLiteral("g"), 0));
    QVERIFY(cBus.sensors().commands(sVisa).empty());
    cBus.cleanup();
}

// Runs on QCoreApplication, so the test needs no display.
QTEST_GUILESS_MAIN(TestDeviceVisaFirmware)
#include "tst_devicevisafirmware.moc"
