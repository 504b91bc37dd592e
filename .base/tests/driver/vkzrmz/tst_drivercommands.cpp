/*
 * Runs the driver's calls against simulated sensors and checks three things: the status a call
 * returns, the commands the sensor logged, and what the driver filed in its caches, registers and
 * error list. Outgoing tests call the driver and compare the log; incoming tests push packets from
 * the sensor and read the records of session 1. Faults such as silence or a held receipt are set
 * on the simulated sensor before the call under test. The log is compared as a whole list, so the
 * order of calls within a test matters.
 */
#include "CachedValues.h"
#include "ChannelSkeletons.h"
#include "CommandPaths.h"
#include "DriverTest.h"
#include "StatusRegisters.h"

#include <QtTest>

#include <chrono>
#include <cstring>
#include <functional>
#include <future>

namespace zsim = zrmlib::sim;

typedef std::function<qint32()> DriverCall;
// Lets a callable be a column type of a Qt test table, so that a data row can carry the driver
// call it is about.
Q_DECLARE_METATYPE(DriverCall)

namespace {

// A driver call on a thread of its own while the program clock stands, so that
// no wait of the driver can run out while the test looks. However the test
// ends, the clock is then run past every time-out so that the call returns.
class CCallOnStandingClock
{
public:
    // The clock is stopped before the thread starts; the other way round the call could begin its
    // wait on a running clock and time out by itself.
    explicit CCallOnStandingClock(DriverCall fCall)
    {
        CClock::setManual(true);
        m_cResult = std::async(std::launch::async, std::move(fCall));
    }
    ~CCallOnStandingClock()
    {
        // After result() the future is no longer valid and nothing is left to wait for. If a check
        // failed earlier, the call may still be blocked here.
        if (m_cResult.valid()) {
            // One day, 86,400,000 ms, is far beyond the 60,000 ms that the reading in this test
            // asks for, and still fits a 32-bit integer.
            CClock::advanceMs(24 * 3600 * 1000);
            m_cResult.wait();
        }
        // The clock runs by itself again only after the thread has ended, so the call never sees
        // the change.
        CClock::setManual(false);
    }
    // Whether the call returned within that much real time.
    bool returnsWithin(std::chrono::seconds iLimit) { return m_cResult.wait_for(iLimit) == std::future_status::ready; }
    // To be called once, since get() gives up the shared state. It blocks while the call is still
    // running, so returnsWithin() comes first.
    qint32 result() { return m_cResult.get(); }

private:
    // A future from std::async blocks in its own destructor until the thread ends. The class
    // destructor therefore has to move the clock before this member goes.
    std::future<qint32> m_cResult;
};

} // namespace

class TestDriverCommands : public CDriverTest
{
    Q_OBJECT

private slots:
    // Qt Test runs this before each test function and also before each data row. Several tests
    // expect an exact or empty command log without clearing it first, so the log has to be empty
    // when this returns.
    void init() { openSensor(); }

    void writeSendsTheShortFormWithTheValue_data()
    {
        QTest::addColumn<QByteArray>("command");
        QTest::addColumn<int>("kind");  // 0 integer or enumeration, 1 real
        // A double carries both kinds; the test converts it to the type the command takes.
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("sent");
        QTest::newRow("integer") << QByteArray("SENS:AVER:COUN") << 0 << 16.0 << "SENS:AVER:COUN 16";
        QTest::newRow("long form in lower case") << QByteArray("sense:average:count") << 0 << 16.0
                                                 << "SENS:AVER:COUN 16";
        QTest::newRow("enumeration in quotes") << QByteArray("SENS:FUNC") << 0 << 0.0
                                               << "SENS:FUNC \"POWer:AVG\"";
        // Reals go out with six decimals and an exponent, so 1e9 becomes 1.000000e+09.
        QTest::newRow("real") << QByteArray("SENS:FREQ") << 1 << 1e9 << "SENS:FREQ 1.000000e+09";
        QTest::newRow("negative real") << QByteArray("SENS:CORR:OFFS") << 1 << -2.5 << "SENS:CORR:OFFS -2.500000e+00";
    }
    void writeSendsTheShortFormWithTheValue()
    {
        QFETCH(QByteArray, command);
        QFETCH(int, kind);
        QFETCH(double, value);
        QFETCH(QString, sent);
        const qint32 iValue = qint32(value);
        const float dValue = float(value);
        // The driver gets an untyped pointer and reads it by the command's own type, so it must
        // point to a qint32 or a float to match. For -2.5 the integer copy is -2, but kind 1 picks
        // the float.
        const void* pValue = kind == 0 ? static_cast<const void*>(&iValue) : &dValue;
        QCOMPARE(vkzrmz_WriteCommand(1, 1, command.constData(), pValue), 0);
        QCOMPARE(sensors().commands(m_sName), QStringList{ sent });
    }

    void writeRefusesWithoutSending_data()
    {
        QTest::addColumn<QByteArray>("command");
        QTest::addColumn<qint32>("value");
        QTest::addColumn<qint32>("channel");
        QTest::addColumn<qint32>("status");
        // The first two rows lie one step outside the range 1 to 65536, whose ends
        // valuesAtTheLimitsPass() sends.
        QTest::newRow("above the maximum") << QByteArray("SENS:AVER:COUN") << 65537 << 1 << VKZRMZ_ERROR_INVALID_VALUE;
        QTest::newRow("below the minimum") << QByteArray("SENS:AVER:COUN") << 0 << 1 << VKZRMZ_ERROR_INVALID_VALUE;
        QTest::newRow("not in the value list") << QByteArray("SENS:FUNC") << 5 << 1 << VKZRMZ_ERROR_INVALID_VALUE;
        QTest::newRow("listed, not allowed") << QByteArray("SENS:AVER:STAT") << 3 << 1 << VKZRMZ_ERROR_INVALID_VALUE;
        QTest::newRow("no feature bit") << QByteArray("SENS:RANG") << 1 << 1 << VKZRMZ_ERROR_COMMAND_NOT_SUPPORTED;
        QTest::newRow("no such command") << QByteArray("SENS:BOGUS") << 1 << 1
                                         << VKZRMZ_ERROR_COMMAND_NOT_SUPPORTED;
        QTest::newRow("gate number left out") << QByteArray("SENS:POW:TGAT:EXCL:MID:TIME") << 1 << 1
                                              << VKZRMZ_ERROR_COMMAND_NOT_SUPPORTED;
        QTest::newRow("channel without sensor") << QByteArray("SENS:AVER:COUN") << 16 << 2
                                                << VKZRMZ_ERROR_INCORRECT_CHANNEL;
        QTest::newRow("channel 33") << QByteArray("SENS:AVER:COUN") << 16 << 33 << VKZRMZ_ERROR_INCORRECT_CHANNEL;
    }
    void writeRefusesWithoutSending()
    {
        QFETCH(QByteArray, command);
        QFETCH(qint32, value);
        QFETCH(qint32, channel);
        QFETCH(qint32, status);
        QCOMPARE(vkzrmz_WriteCommand(1, channel, command.constData(), &value), status);
        // The empty log shows that the refusal is decided in the driver, before anything goes to
        // the sensor.
        QVERIFY(sensors().commands(m_sName).isEmpty());
    }

    // Counterpart to the refusals of 0 and 65537: both ends of the range belong to it.
    void valuesAtTheLimitsPass()
    {
        const qint32 aiValues[] = { 1, 65536 };
        for (qint32 iValue : aiValues)
            QCOMPARE(vkzrmz_WriteCommand(1, 1, "SENS:AVER:COUN", &iValue), 0);
        QCOMPARE(sensors().commands(m_sName), QStringList({ "SENS:AVER:COUN 1", "SENS:AVER:COUN 65536" }));
    }

    void queryReadsTheAnswerFromTheCache()
    {
        const qint32 iCount = 64;
        QCOMPARE(vkzrmz_WriteCommand(1, 1, "SENS:AVER:COUN", &iCount), 0);
        qint32 iRead = 0;
        QCOMPARE(vkzrmz_ReadValue(1, 1, "SENS:AVER:COUN", &iRead, sizeof(iRead)), 0);
        QCOMPARE(iRead, 64);
        float dFrequency = 0;
        // The path is given in lower case here; the log below shows it sent as SENS:FREQ?, in the
        // upper-case short form.
        QCOMPARE(vkzrmz_ReadValue(1, 1, "sens:freq", &dFrequency, sizeof(dFrequency)), 0);
        QCOMPARE(dFrequency, 1e9f);
        const qint32 iMode = 3;
        QCOMPARE(vkzrmz_WriteCommand(1, 1, "SENS:FUNC", &iMode), 0);
        // Starts at a value no enumeration entry has, so that the 3 can only come from the query.
        // The sensor answers with text, which the driver turns back into the number.
        qint32 iFunction = -1;
        QCOMPARE(vkzrmz_ReadValue(1, 1, "SENS:FUNC", &iFunction, sizeof(iFunction)), 0);
        QCOMPARE(iFunction, 3);
        // A query is logged for each read, even straight after a write of the same command, so the
        // driver does not answer from a value it already holds.
        QCOMPARE(sensors().commands(m_sName),
                 QStringList({ "SENS:AVER:COUN 64", "SENS:AVER:COUN?", "SENS:FREQ?", "SENS:FUNC \"POWer:BURSt:AVG\"",
                               "SENS:FUNC?" }));
        // An integer needs exactly four bytes.
        QCOMPARE(vkzrmz_ReadValue(1, 1, "SENS:AVER:COUN", &iRead, 2), VKZRMZ_ERROR_SMALL_BUFFER);
    }

    void informationQueryAsksForTheUptimeAlone()
    {
        // The doubled backslash sends the two characters \n to the simulator, which turns them
        // into line feeds. The space separates the info setting from the uptime setting.
        sensors().set(m_sName, "info=Manufacturer:Valdmark\\nSerial:100123\\n uptime=7261");
        // The buffer is input as well as output: the text in it names the one item wanted and is
        // sent in quotes and upper case.
        char szBuffer[64] = "Uptime";
        QCOMPARE(vkzrmz_ReadValue(1, 1, "SYST:INFO", szBuffer, sizeof(szBuffer)), 0);
        QCOMPARE(QByteArray(szBuffer), QByteArray("7261"));
        // Without clearing, the 7261 of the first answer would go into the next call as the item
        // to ask for. An empty buffer asks for the whole text.
        std::memset(szBuffer, 0, sizeof(szBuffer));
        QCOMPARE(vkzrmz_ReadValue(1, 1, "SYST:INFO", szBuffer, sizeof(szBuffer)), 0);
        QCOMPARE(QByteArray(szBuffer), QByteArray("Manufacturer:Valdmark\nSerial:100123\n"));
        QCOMPARE(sensors().commands(m_sName), QStringList({ "SYST:INFO? \"UPTIME\"", "SYST:INFO?" }));

        // A text that does not fit is cut and the size it needs is answered.
        char szSmall[10] = {};
        // The full text has 36 characters: 21 and a line feed, then 13 and a line feed. With the
        // closing zero it needs 37 bytes. The ten bytes given hold nine characters and the zero.
        QCOMPARE(vkzrmz_ReadValue(1, 1, "SYST:INFO", szSmall, sizeof(szSmall)), 37);
        QCOMPARE(QByteArray(szSmall), QByteArray("Manufactu"));
    }

    void silentSensorTimesOutAndTheSessionGoesOn()
    {
        vkzrmz_setTimeout(1000);
        sensors().set(m_sName, "silent=1");
        const qint32 iCount = 8;
        QCOMPARE(vkzrmz_WriteCommand(1, 1, "SENS:AVER:COUN", &iCount), VKZRMZ_ERROR_TIMEOUT);
        qint32 iRead = -1;
        QCOMPARE(vkzrmz_ReadValue(1, 1, "SENS:AVER:COUN", &iRead, sizeof(iRead)), VKZRMZ_ERROR_TIMEOUT);
        // Both timed-out calls must have given their wait entries back; entries lost this way
        // would in time use up the table.
        QCOMPARE(freeWaitEntries(1), s_iWaitTableSize);

        sensors().set(m_sName, "silent=0");
        // The same session answers again. The count read is 4 and not the 8 of the write that
        // timed out.
        QCOMPARE(vkzrmz_ReadValue(1, 1, "SENS:AVER:COUN", &iRead, sizeof(iRead)), 0);
        // The silent sensor took nothing in.
        QCOMPARE(iRead, 4);
    }

    // Each call waits for an answer that never comes; the sensor's removal ends
    // the wait at once, long before any time-out, with the library's disconnection.
    void pendingCallEndsWithTheSensorsRemoval_data()
    {
        // "held" is the command whose answer the sensor keeps back, and "sent" is the log entry
        // that shows the call is under way. "held" is empty where the measurement itself takes
        // long enough.
        QTest::addColumn<QByteArray>("held");
        QTest::addColumn<QString>("sent");
        QTest::addColumn<DriverCall>("call");
        QTest::newRow("receipt of a write") << QByteArray("INIT:IMM") << "INIT:IMM"
                                            << DriverCall([] { return vkzrmz_chan_initiate(1, 1); });
        QTest::newRow("answer of a query") << QByteArray("SENS:AVER:COUN?") << "SENS:AVER:COUN?" << DriverCall([] {
            qint32 iCount = 0;
            return vkzrmz_ReadValue(1, 1, "SENS:AVER:COUN", &iCount, sizeof(iCount));
        });
        QTest::newRow("receipt of a custom command")
            << QByteArray("SENS:AVER:COUN") << "SENS:AVER:COUN 8"
            << DriverCall([] { return vkzrmz_WriteCustomCommand(1, 1, "SENS:AVER:COUN", "8"); });
        // 65536 apertures of a second: the result is hours away.
        QTest::newRow("result of a reading") << QByteArray() << "INIT:IMM" << DriverCall([] {
            // The result variables live inside the lambdas because the call runs on another thread
            // and may still write to them after the test function has moved on.
            double dResult = 0.0;
            return vkzrmz_meass_readMeasurement(1, 1, 60000, &dResult);
        });
    }
    void pendingCallEndsWithTheSensorsRemoval()
    {
        QFETCH(QByteArray, held);
        QFETCH(QString, sent);
        QFETCH(DriverCall, call);
        const qint32 iOn = 1;
        // With averaging on, 65536 apertures of one second take 65,536 s, about 18 hours.
        const qint32 iCount = 65536;
        const float dAperture = 1.0f;
        QCOMPARE(vkzrmz_WriteCommand(1, 1, "SENS:AVER:STAT", &iOn), 0);
        QCOMPARE(vkzrmz_WriteCommand(1, 1, "SENS:AVER:COUN", &iCount), 0);
        QCOMPARE(vkzrmz_WriteCommand(1, 1, "SENS:POW:AVG:APER", &dAperture), 0);
        // Holding starts only after the three writes above. One row holds SENS:AVER:COUN, and an
        // earlier hold would catch the set-up's own write of the count.
        if (!held.isEmpty())
            sensors().set(m_sName, "hold=" + held.toStdString());
        // From here the log shows only what the call under test sends.
        sensors().clear(m_sName);

        CCallOnStandingClock cCall(call);
        // The sensor may be unplugged only once the command has arrived; before that, the removal
        // would meet a call that is not waiting yet. If this check fails, the destructor of cCall
        // still lets the thread finish.
        QTRY_VERIFY(sensors().commands(m_sName).contains(sent));
        m_pFixture->unplug(m_sName);
        // These ten seconds are real time and do not depend on the stopped clock. As no driver
        // time-out can run out meanwhile, a return must come from the removal.
        QVERIFY2(cCall.returnsWithin(std::chrono::seconds(10)), "the call still waits after the sensor went");
        QCOMPARE(cCall.result(), VKZRMZ_LIBRARY_DISCONNECTED);
        QCOMPARE(freeWaitEntries(1), s_iWaitTableSize);
    }

    void zeroingOnceReturnsBeforeTheReceipt()
    {
        // Keeps the receipt back, so that the zeroing stays pending until release() below.
        sensors().set(m_sName, "hold=CAL:ZERO:AUTO");
        QCOMPARE(vkzrmz_chans_zero(1), 0);
        QCOMPARE(sensors().commands(m_sName), QStringList{ "CAL:ZERO:AUTO ONCE" });
        // Preset to the opposite of the expected answer, which shows that the call really writes
        // its result. The second query finds 0 there and must set 1.
        quint16 bComplete = 1;
        QCOMPARE(vkzrmz_chans_isZeroingComplete(1, &bComplete), 0);
        QCOMPARE(bComplete, quint16(0));
        QCOMPARE(condition(1, RegZeroing), channelBit(1));

        // The held receipt goes out now, and its arrival both completes the zeroing and clears the
        // channel's condition bit.
        sensors().release(m_sName);
        QCOMPARE(vkzrmz_chans_isZeroingComplete(1, &bComplete), 0);
        QCOMPARE(bComplete, quint16(1));
        QCOMPARE(condition(1, RegZeroing), 0u);
    }

    void zeroingOtherwiseWaitsForTheReceipt()
    {
        vkzrmz_setTimeout(1000);
        sensors().set(m_sName, "hold=CAL:ZERO:AUTO");
        const qint32 iLowFrequencies = 4;
        // The same path is held as in the test before, but the value 4 goes out as LFR instead of
        // ONCE. This write waits for its receipt and runs into the one-second time-out.
        QCOMPARE(vkzrmz_WriteCommand(1, 1, "CAL:ZERO:AUTO", &iLowFrequencies), VKZRMZ_ERROR_TIMEOUT);
        QCOMPARE(vkzrmz_scope_fastZero(1), 0);
        QCOMPARE(sensors().commands(m_sName), QStringList({ "CAL:ZERO:AUTO LFR", "CAL:ZERO:FAST:AUTO ONCE" }));
    }

    void writeToAllChannelsSkipsTheChannelsThatRefuse()
    {
        const std::string sSecond = m_pFixture->plug();
        QCOMPARE(vkzrmz_AddSensor(1, 2, m_pFixture->resource(sSecond).constData(), 0, 0), 0);
        // Gives the second sensor an empty log, so that the checks below see only what the calls
        // to all channels send.
        sensors().clear(sSecond);
        {
            CChannelRecord* pSecond = channelRecord(1, 2);
            // The cache entry is changed directly in the driver's record, so the channel's mutex
            // is held. The inner block frees it before the calls that follow.
            CRecursiveLock cLock(pSecond->cMutex);
            qint32 iRow = -1;
            FindCommandRow("SENS:AVER:COUN", &iRow);
            // Makes the two channels differ: 512 is above this maximum of 100 but within the 65536
            // of channel 1.
            pSecond->cCache[size_t(iRow)].iMaximum = 100;
        }
        vkzrmz_setTimeout(1000);
        const qint32 iCount = 512;
        // Only the first channel is sent to and waited for.
        QCOMPARE(vkzrmz_WriteCommand(1, -1, "SENS:AVER:COUN", &iCount), 0);
        QCOMPARE(sensors().commands(m_sName), QStringList{ "SENS:AVER:COUN 512" });
        QVERIFY(sensors().commands(sSecond).isEmpty());
        const qint32 iLarger = 70000;
        QCOMPARE(vkzrmz_WriteCommand(1, -1, "SENS:AVER:COUN", &iLarger), VKZRMZ_ERROR_INVALID_VALUE);

        QCOMPARE(vkzrmz_chans_initiate(1), 0);
        QCOMPARE(sensors().commands(sSecond), QStringList{ "INIT:IMM" });
        QCOMPARE(freeWaitEntries(1), s_iWaitTableSize);
    }

    void sensorErrorsReachTheListAndTheStatusCheck()
    {
        // The custom call checks no value: the sensor refuses it.
        QCOMPARE(vkzrmz_WriteCustomCommand(1, 1, "SENSe:AVERage:COUNt", "100000"), VKZRMZ_ERROR_INSTRUMENT_ERROR);
        QCOMPARE(sensors().commands(m_sName), QStringList{ "SENSe:AVERage:COUNt 100000" });
        CSessionRecord* pSession = FindSession(1);
        // The list is in order of arrival: this first error stands at index 0, and the second one
        // further down lands at index 1.
        QCOMPARE(pSession->acErrors[0].iCode, -220);
        QCOMPARE(QByteArray(pSession->acErrors[0].szText), QByteArray("Parameter value too large."));
        QCOMPARE(condition(1, RegStatusByte) & (1u << s_iStatusByteErrorQueue), 1u << s_iStatusByteErrorQueue);
        QCOMPARE(eventWord(1, RegSensorError), channelBit(1));
        // The check clears what it reported.
        QCOMPARE(vkzrmz_checkStatus(1), 0);

        // With checking off, the write returns 0 although the sensor refuses the value. The error
        // is still filed, and the status check reports it once checking is on again.
        pSession->iErrorChecking = 0;
        QCOMPARE(vkzrmz_WriteCustomCommand(1, 1, "SENS:AVER:COUN", "0"), 0);
        QCOMPARE(pSession->acErrors[1].iCode, -220);
        pSession->iErrorChecking = 1;
        QCOMPARE(vkzrmz_checkStatus(1), VKZRMZ_ERROR_INSTRUMENT_ERROR);
    }

    void sensorErrorsAreFiledByTheirCode_data()
    {
        QTest::addColumn<int>("code");
        QTest::addColumn<qint32>("number");
        // Number of the one bit expected in the standard event word: bit 3 reads as 8, bit 4 as 16
        // and bit 5 as 32. In the next column, -1 means that no further register is involved.
        QTest::addColumn<int>("eventBit");
        QTest::addColumn<int>("alsoRegister");
        QTest::newRow("calibration data format") << 0x01 << -200 << 4 << -1;
        QTest::newRow("input overdriven") << 0x02 << 52 << 3 << int(RegPowerWarning);
        QTest::newRow("zero calibration") << 0x04 << -341 << 3 << int(RegZeroingFailed);
        // A code without a number of its own keeps its value in the low byte: 0x40 becomes
        // 0xD0000040, which is negative as a qint32.
        QTest::newRow("code kept as it is") << 0x40 << qint32(0xD0000040) << 4 << -1;
        QTest::newRow("syntax error") << 0x84 << -102 << 5 << -1;
        QTest::newRow("unknown command") << 0x89 << -100 << 5 << -1;
        QTest::newRow("no calibration data") << 0x8C << -340 << 3 << int(RegCalibrationWarning);
    }
    void sensorErrorsAreFiledByTheirCode()
    {
        QFETCH(int, code);
        QFETCH(qint32, number);
        QFETCH(int, eventBit);
        QFETCH(int, alsoRegister);
        // The error travels in a state packet that the sensor sends unasked; no driver call is
        // needed for it to be filed.
        sensors().send(m_sName, { zsim::withError(zsim::state(0), uint8_t(code)) });
        CSessionRecord* pSession = FindSession(1);
        QCOMPARE(pSession->acErrors[0].iCode, number);
        QCOMPARE(eventWord(1, RegStandardEvent), 1u << eventBit);
        QCOMPARE(eventWord(1, RegSensorError), channelBit(1));
        if (alsoRegister >= 0)
            QCOMPARE(eventWord(1, alsoRegister), channelBit(1));
        // Only a failed zeroing stays set.
        QCOMPARE(condition(1, RegZeroingFailed), alsoRegister == RegZeroingFailed ? channelBit(1) : 0u);
        // The event word keeps the channel's bit while the condition is already back at 0, so a
        // sensor error is a passing event and not a lasting state.
        QCOMPARE(condition(1, RegSensorError), 0u);
        QCOMPARE(vkzrmz_checkStatus(1), VKZRMZ_ERROR_INSTRUMENT_ERROR);
    }

    // Codes without an entry leave no trace: no list entry, no event bit, and a status check that
    // returns 0.
    void errorsOutsideTheTableAreDropped()
    {
        sensors().send(m_sName, { zsim::withError(zsim::state(0), 0x07), zsim::withError(zsim::state(0), 0x87) });
        QCOMPARE(FindSession(1)->acErrors[0].iCode, 0);
        QCOMPARE(eventWord(1, RegStandardEvent), 0u);
        QCOMPARE(vkzrmz_checkStatus(1), 0);
    }

    void errorListKeepsTheSixteenNewest()
    {
        std::vector<zrmlib::Packet> cPackets;
        // Packet 0 carries 0x80, whose number -300 must have dropped out. Packet 16 takes
        // aiCodes[16 % 4], which is 0x02, so the newest error is 52 and stands last, at index 15.
        const uint8_t aiCodes[] = { 0x02, 0x08, 0x09, 0x0C };
        for (int i = 0; i < 17; ++i)
            cPackets.push_back(zsim::withError(zsim::state(0), i == 0 ? 0x80 : aiCodes[i % 4]));
        sensors().send(m_sName, cPackets);
        CSessionRecord* pSession = FindSession(1);
        for (int i = 0; i < 16; ++i)
            QVERIFY2(pSession->acErrors[i].iCode != -300, qPrintable(QString::number(i)));
        QCOMPARE(pSession->acErrors[15].iCode, 52);
    }

    void resultsForRowsAndKindsAreFiled()
    {
        // The pair 3, 1 addresses SENS:AVER:COUN and the pair 3, 4 addresses row 24, as the cache
        // checks below show. In 0x00FFFFFF the low 24 bits are set, one for each parameter from 1
        // to 24.
        sensors().send(m_sName, {
            // An integer answer without limits.
            zsim::words('N', 3, 1, 77), zsim::receipt(3, 1),
            // An enumeration answered as text.
            zsim::textPart(3, 4, 0, "ON"), zsim::receipt(3, 4),
            // Trace-measurement features: parameters 1 to 24.
            zsim::words('F', 16, 0, 0x00FFFFFF),
            zsim::floats('E', 0, 0, 1.5e-3f, 1e-3f, 2e-3f),
        });
        const CValueCacheEntry cCount = cacheEntry(1, 1, "SENS:AVER:COUN");
        QCOMPARE(cCount.iType, quint16(CValueCacheEntry::TypeInteger));
        QCOMPARE(qint32(cCount.iValue), 77);
        qint32 iState = -1;
        // The text ON was stored as its place in the value list, so the query gives the integer 1.
        QCOMPARE(GetCachedValue(channelRecord(1, 1)->cCache.data(), 24, &iState, 4), 0);
        QCOMPARE(iState, 1);
        CChannelRecord* pChannel = channelRecord(1, 1);
        QCOMPARE(pChannel->iLastTraceMeasParameter, 24u);
        QCOMPARE(cacheEntry(1, 1, "SENS:TRAC:MEAS:POW:LREF").iSupported, quint16(1));
        QCOMPARE(cacheEntry(1, 1, "SENS:TRAC:MEAS:POW:HREF").iSupported, quint16(0));
        QCOMPARE(pChannel->bScalarAvailable, quint16(1));
        // The value arrived as a float. Widening the float literal gives the same rounding, while
        // the plain double 1.5e-3 would differ by more than QCOMPARE allows.
        QCOMPARE(pChannel->dScalar, double(1.5e-3f));
        QCOMPARE(pChannel->dAux2, double(2e-3f));
    }

    // Sends two arrays and a block in one stream. The second array replaces the seven values of
    // the first, and its triples are split: first numbers into cArray, second into cAux1, third
    // into cAux2.
    void arraysAndBlocksAreFiled()
    {
        std::vector<zrmlib::Packet> cPackets = zsim::floatArray({ 1, 2, 3, 4, 5, 6, 7 });
        cPackets.push_back(zsim::state(0));
        const std::vector<zrmlib::Packet> cAux = zsim::auxArray({ { 1, 2, 3 }, { 4, 5, 6 } });
        cPackets.insert(cPackets.end(), cAux.begin(), cAux.end());
        cPackets.push_back(zsim::state(2));
        // The zero before the last byte shows that the block is kept by its length and does not
        // end at a zero as a text would.
        const std::vector<zrmlib::Packet> cBlock = zsim::binary({ 9, 8, 7, 6, 5, 4, 3, 2, 1, 0, 42 });
        cPackets.insert(cPackets.end(), cBlock.begin(), cBlock.end());
        cPackets.push_back(zsim::receipt(1, 1));
        sensors().send(m_sName, cPackets);
        CChannelRecord* pChannel = channelRecord(1, 1);
        // The vectors are read straight from the record, so its mutex is held to keep the driver
        // from changing them meanwhile.
        CRecursiveLock cLock(pChannel->cMutex);
        QCOMPARE(pChannel->cArray, std::vector<double>({ 1, 4 }));
        QCOMPARE(pChannel->cAux1, std::vector<double>({ 2, 5 }));
        QCOMPARE(pChannel->cAux2, std::vector<double>({ 3, 6 }));
        QCOMPARE(pChannel->bAuxAvailable, quint16(1));
        QCOMPARE(pChannel->cBinary, std::vector<quint8>({ 9, 8, 7, 6, 5, 4, 3, 2, 1, 0, 42 }));
    }

    void stateChangesFollowTheTriggerState()
    {
        sensors().send(m_sName, { zsim::state(2) });
        QCOMPARE(condition(1, RegWaitingForTrigger), channelBit(1));
        sensors().send(m_sName, { zsim::state(3) });
        QCOMPARE(condition(1, RegWaitingForTrigger), 0u);
        QCOMPARE(condition(1, RegMeasuring), channelBit(1));
        sensors().send(m_sName, { zsim::state(0) });
        QCOMPARE(condition(1, RegMeasuring), 0u);
        // The measurement is over and its condition cleared, but the event word still records that
        // it took place.
        QCOMPARE(eventWord(1, RegMeasuring), channelBit(1));
    }

    void customCommandsSendOneCommandEach_data()
    {
        QTest::addColumn<QByteArray>("command");
        QTest::addColumn<QByteArray>("value");
        QTest::addColumn<qint32>("status");
        // A line end would split the text into two commands. The status names the argument at
        // fault: parameter 3 for the command, parameter 4 for the value.
        QTest::newRow("line feed in the command") << QByteArray("*RST\nSYST:INIT") << QByteArray("") << VKZRMZ_ERROR_PARAMETER3;
        QTest::newRow("carriage return in the command") << QByteArray("*RST\r") << QByteArray("")
                                                        << VKZRMZ_ERROR_PARAMETER3;
        QTest::newRow("line end in the value") << QByteArray("SENS:AVER:COUN") << QByteArray("4\r\n*RST")
                                               << VKZRMZ_ERROR_PARAMETER4;
        QTest::newRow("no such command") << QByteArray("SENS:BOGUS") << QByteArray("1")
                                         << VKZRMZ_ERROR_COMMAND_NOT_SUPPORTED;
    }
    void customCommandsSendOneCommandEach()
    {
        QFETCH(QByteArray, command);
        QFETCH(QByteArray, value);
        QFETCH(qint32, status);
        QCOMPARE(vkzrmz_WriteCustomCommand(1, 1, command.constData(), value.constData()), status);
        char szBuffer[32] = {};
        qint32 iType = -1;
        // The custom read must refuse the same texts with the same status as the custom write, and
        // neither may reach the sensor.
        QCOMPARE(vkzrmz_ReadCustom(1, 1, command.constData(), value.constData(), szBuffer, sizeof(szBuffer), &iType),
                 status);
        QVERIFY(sensors().commands(m_sName).isEmpty());
    }

    void customReadGivesTheAnswerAndItsType()
    {
        char szBuffer[64] = {};
        qint32 iType = -1;
        QCOMPARE(vkzrmz_ReadCustom(1, 1, "*IDN", "", szBuffer, sizeof(szBuffer), &iType), 0);
        QCOMPARE(QByteArray(szBuffer), QByteArray("VALDMARK,ZRM-Z11,100123,1.20"));
        QCOMPARE(iType, qint32(CValueCacheEntry::TypeString));
        QCOMPARE(vkzrmz_WriteCustomCommand(1, 1, "SENSe:AVERage:COUNt", "32"), 0);
        qint32 iCount = 0;
        // A numeric answer is written as raw bytes, not as text, which is why the address of an
        // integer is passed as a character buffer. The type tells the caller how to read it.
        QCOMPARE(vkzrmz_ReadCustom(1, 1, "sens:aver:coun", "", reinterpret_cast<char*>(&iCount), 4, &iType), 0);
        QCOMPARE(iCount, 32);
        QCOMPARE(iType, qint32(CValueCacheEntry::TypeInteger));
        // The command window reads every answer into one large text buffer.
        QCOMPARE(vkzrmz_ReadCustom(1, 1, "sens:aver:coun", "", szBuffer, sizeof(szBuffer), &iType), 0);
        // The integer takes the first four bytes of the text buffer; it is copied out because a
        // char array need not be aligned for a qint32.
        std::memcpy(&iCount, szBuffer, 4);
        QCOMPARE(iCount, 32);
        QCOMPARE(vkzrmz_ReadCustom(1, 1, "SYST:INFO", "\"UPTIME\"", szBuffer, sizeof(szBuffer), &iType), 0);
        QCOMPARE(QByteArray(szBuffer), QByteArray("3600"));
        // A custom write sends the path as typed, while a custom query sends the short form. A
        // value given with a query follows the question mark.
        QCOMPARE(sensors().commands(m_sName), QStringList({ "*IDN?", "SENSe:AVERage:COUNt 32", "SENS:AVER:COUN?",
                                                            "SENS:AVER:COUN?", "SYST:INFO? \"UPTIME\"" }));
        QCOMPARE(vkzrmz_ReadCustom(1, 1, "*IDN", "", nullptr, 4, &iType), VKZRMZ_ERROR_PARAMETER1);
        QCOMPARE(vkzrmz_ReadCustom(1, 1, "*IDN", "", szBuffer, 0, &iType), VKZRMZ_ERROR_PARAMETER1);
        QCOMPARE(vkzrmz_ReadCustom(1, 1, "*IDN", "", szBuffer, 4, nullptr), VKZRMZ_ERROR_PARAMETER1);
        QCOMPARE(vkzrmz_ReadCustom(1, 2, "*IDN", "", szBuffer, 4, &iType), VKZRMZ_ERROR_PARAMETER2);
        QCOMPARE(vkzrmz_ReadCustom(1, 1, "SENS:RANG", "", szBuffer, 4, &iType), VKZRMZ_ERROR_COMMAND_NOT_SUPPORTED);
    }

    void skeletonsConvertAndCheck()
    {
        QCOMPARE(SetChannelReal(1, 1, "SENS:POW:AVG:APER", 0.05), 0);
        double dAperture = 0;
        QCOMPARE(GetChannelReal(1, 1, "SENS:POW:AVG:APER", &dAperture), 0);
        // The double 0.05 passes through a float on its way to the sensor, so the answer equals
        // the widened 0.05f and not 0.05 itself.
        QCOMPARE(dAperture, double(0.05f));
        QCOMPARE(SetChannelBoolean(1, 1, "SENS:AVER:STAT", 0), 0);
        // Neither 0 nor 1, so a result that was not written would show.
        quint16 bState = 7;
        QCOMPARE(GetChannelBoolean(1, 1, "SENS:AVER:STAT", &bState), 0);
        QCOMPARE(bState, quint16(0));
        QCOMPARE(SetChannelInteger(1, 1, "SENS:AVER:COUN", 12), 0);
        QCOMPARE(SendChannelCommand(1, 1, "INIT:IMM"), 0);
        QCOMPARE(sensors().commands(m_sName),
                 QStringList({ "SENS:POW:AVG:APER 5.000000e-02", "SENS:POW:AVG:APER?", "SENS:AVER:STAT OFF",
                               "SENS:AVER:STAT?", "SENS:AVER:COUN 12", "INIT:IMM" }));

        // A failed query leaves the result as it was.
        qint32 iRange = 123;
        QCOMPARE(GetChannelInteger(1, 1, "SENS:RANG", &iRange), VKZRMZ_ERROR_COMMAND_NOT_SUPPORTED);
        QCOMPARE(iRange, 123);
        QCOMPARE(SetChannelInteger(1, 2, "SENS:AVER:COUN", 12), VKZRMZ_ERROR_PARAMETER2);
        QCOMPARE(GetChannelInteger(2, 1, "SENS:AVER:COUN", &iRange), VKZRMZ_ERROR_PARAMETER2);
        // The sensor's error surfaces through the status check.
        sensors().set(m_sName, "fail-next=INIT:IMM,0x88");
        QCOMPARE(SendChannelCommand(1, 1, "INIT:IMM"), VKZRMZ_ERROR_INSTRUMENT_ERROR);
    }

    // An unlisted parameter, a channel without a sensor and a session that is not open all give
    // plain false, with no status to tell them apart.
    void featureCheckFollowsTheFeatureList()
    {
        QVERIFY(IsCommandSupported(1, 1, 3, 1));
        QVERIFY(!IsCommandSupported(1, 1, 3, 12));
        QVERIFY(!IsCommandSupported(1, 1, 3, 99));
        QVERIFY(!IsCommandSupported(1, 2, 3, 1));
        QVERIFY(!IsCommandSupported(2, 1, 3, 1));
    }

    // Calls without a channel argument report a bad session as parameter 1, whereas the channel
    // skeletons above answer parameter 2 for session 2.
    void sessionWideCallsCheckTheSession()
    {
        QCOMPARE(vkzrmz_chans_initiate(2), VKZRMZ_ERROR_PARAMETER1);
        QCOMPARE(vkzrmz_chans_zero(0), VKZRMZ_ERROR_PARAMETER1);
        QCOMPARE(vkzrmz_scope_fastZero(33), VKZRMZ_ERROR_PARAMETER1);
        QCOMPARE(vkzrmz_chans_abort(2), VKZRMZ_ERROR_PARAMETER1);
        quint16 bComplete = 0;
        QCOMPARE(vkzrmz_chans_isZeroingComplete(2, &bComplete), VKZRMZ_ERROR_PARAMETER1);
        QCOMPARE(vkzrmz_checkStatus(2), VKZRMZ_ERROR_PARAMETER1);
        QVERIFY(sensors().commands(m_sName).isEmpty());
    }
};

// Builds a main() with a QCoreApplication, which gives an event loop without a display. The moc
// output is included after it because the Q_OBJECT class is defined in this source file and not in
// a header.
QTEST_GUILESS_MAIN(TestDriverCommands)
#include "tst_drivercommands.moc"
