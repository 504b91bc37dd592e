/*
 * Exercises the driver's in-memory state without a sensor: the identification parser, the status
 * registers, the value cache and the wait table. The parser, register and cache tests call the
 * internal functions directly on local buffers, on a fresh session record or on a hand-filled
 * cache. The wait tests need a session number, so they enter a record in the session table and
 * take it out again at scope end. The order of calls matters in the register tests, because
 * latched events and enable words carry over from one step to the next.
 */
#include "CachedValues.h"
#include "CommandTable.h"
#include "SensorIdentity.h"
#include "SessionRecord.h"
#include "SessionTable.h"
#include "StatusRegisters.h"
#include "WaitTable.h"
#include "vkzrmz.h"

#include <QtTest>

#include <cmath>
#include <limits>
#include <vector>

namespace {

// Gives the index of a command, which is also its index in a cache vector sized by
// vkzrmz_GetNbOfCommands(). The search status is dropped and -1 stays if the search writes no row,
// so callers pass commands that the table has.
int row(const char* pszCommand)
{
    qint32 iRow = -1;
    FindCommandRow(pszCommand, &iRow);
    return iRow;
}

// A session in the table with one channel whose sensor has the given handle;
// no library behind it.
class CTableSession
{
public:
    explicit CTableSession(long lHandle)
    {
        m_cSession.handle(1) = lHandle;
        // The table receives the address of the member, so the record has to stay in place while
        // the number is in use.
        m_iNumber = AddSessionNode(&m_cSession);
    }
    // The destructor body runs before the members are destroyed, so the node leaves the table
    // while the record it points to still exists.
    ~CTableSession() { RemoveSessionNode(&m_cSession); }

    CSessionRecord& record() { return m_cSession; }
    qint32 number() const { return m_iNumber; }

private:
    CSessionRecord m_cSession;
    qint32 m_iNumber = 0;
};

} // namespace

class TestDriverState : public QObject
{
    Q_OBJECT

private slots:
    void knownSensors_data()
    {
        QTest::addColumn<QByteArray>("identification");
        QTest::addColumn<bool>("known");
        QTest::newRow("ZRM-Z family") << QByteArray("VALDMARK,ZRM-Z81,100123,1.0") << true;
        QTest::newRow("ZRMZ311") << QByteArray("VALDMARK,ZRMZ311,1,1.0") << true;
        QTest::newRow("VEQ-Z family") << QByteArray("VALDMARK,VEQ-Z11,1,1.0") << true;
        QTest::newRow("ZRMC family") << QByteArray("VALDMARK,ZRMC5,1,1.0") << true;
        // ZRM alone is not enough to be known: ZRM8S and ZRM18WG pass by their suffix, while ZRMX1
        // below fails although maker and first letters are the same.
        QTest::newRow("ZRM with a listed suffix") << QByteArray("VALDMARK,ZRM8S,100123,1.0") << true;
        QTest::newRow("ZRM with suffix WG") << QByteArray("VALDMARK,ZRM18WG,1,1.0") << true;
        QTest::newRow("ZRM without a listed suffix") << QByteArray("VALDMARK,ZRMX1,12345,1.0") << false;
        QTest::newRow("the prefix is case-sensitive") << QByteArray("Valdmark,ZRM-Z81,1,1.0") << false;
        QTest::newRow("another maker") << QByteArray("OTHER,ZRM-Z81,1,1.0") << false;
        QTest::newRow("empty") << QByteArray("") << false;
    }
    void knownSensors()
    {
        QFETCH(QByteArray, identification);
        QFETCH(bool, known);
        QCOMPARE(IsKnownSensor(identification.constData()), known);
    }

    void sensorTypeIsTheSecondField_data()
    {
        QTest::addColumn<QByteArray>("identification");
        QTest::addColumn<QByteArray>("type");
        QTest::newRow("four fields") << QByteArray("VALDMARK,ZRM-Z81,100123,1.0") << QByteArray("ZRM-Z81");
        // The second field has 14 letters, of which the 11 up to K arrive, followed by the
        // terminating zero.
        QTest::newRow("cut to 11") << QByteArray("VALDMARK,ABCDEFGHIJKLMN,1") << QByteArray("ABCDEFGHIJK");
        QTest::newRow("two fields") << QByteArray("VALDMARK,ZRM-Z11") << QByteArray("ZRM-Z11");
        QTest::newRow("no comma") << QByteArray("??????????") << QByteArray("");
    }
    void sensorTypeIsTheSecondField()
    {
        QFETCH(QByteArray, identification);
        QFETCH(QByteArray, type);
        // Left uninitialised, so the comparison also depends on SensorTypeOf writing a terminator,
        // even for the row without a comma, where the result is an empty string.
        char szType[s_iSensorTypeSize];
        SensorTypeOf(identification.constData(), szType, sizeof(szType));
        QCOMPARE(QByteArray(szType), type);
    }

    void presetLatchesRisingBitsOnly()
    {
        CSessionRecord cSession;
        vkzrmz_InitializeRegisters(cSession);
        SetChannelCondition(cSession, RegMeasuring, 3, true);
        // The bit number equals the channel number, so channel 3 is bit 3 with the value 8.
        QCOMPARE(cSession.acRegisters[RegMeasuring].iEvent, channelBit(3));
        // Not enabled: the summary stays clear.
        QCOMPARE(cSession.acRegisters[RegOperationSummary].iCondition, 0u);

        // The condition has to fall first; otherwise setting it to true again would be no rise and
        // nothing new would be latched.
        SetChannelCondition(cSession, RegMeasuring, 3, false);
        // Writing the enable word directly changes nothing above it; the summary is worked out by
        // the next SetChannelCondition.
        cSession.acRegisters[RegMeasuring].iEnable = ~0u;
        SetChannelCondition(cSession, RegMeasuring, 3, true);
        // The rise passes up: operation summary bit 4, then status byte bit 7.
        QCOMPARE(cSession.acRegisters[RegOperationSummary].iCondition, 1u << 4);
        // The test enables nothing in the operation summary itself, so this passes because the
        // preset already lets bit 4 through to the status byte.
        QCOMPARE(cSession.acRegisters[RegStatusByte].iCondition, 1u << 7);
        QCOMPARE(cSession.acRegisters[RegStatusByte].iEvent, 1u << 7);

        // The latched bit is emptied by hand. The fall that follows latches nothing under the
        // preset filters, so the register is left without an event to report upwards.
        cSession.acRegisters[RegMeasuring].iEvent = 0;
        SetChannelCondition(cSession, RegMeasuring, 3, false);
        QCOMPARE(cSession.acRegisters[RegMeasuring].iEvent, 0u);
        // A write that latches no enabled bit clears the parent's bit.
        QCOMPARE(cSession.acRegisters[RegOperationSummary].iCondition, 0u);
    }

    // Reverses the preset: with the positive filter at 0 and the negative filter at all ones, the
    // rise of channel 1 leaves no event and its fall latches bit 1.
    void filtersChooseTheTransitions()
    {
        CSessionRecord cSession;
        vkzrmz_InitializeRegisters(cSession);
        const quint32 iNone = 0;
        const quint32 iAll = ~0u;
        QCOMPARE(vkzrmz_SetBitInRegisters(cSession, RegWaitingForTrigger, WordPositiveFilter, &iNone), 0);
        QCOMPARE(vkzrmz_SetBitInRegisters(cSession, RegWaitingForTrigger, WordNegativeFilter, &iAll), 0);
        SetChannelCondition(cSession, RegWaitingForTrigger, 1, true);
        QCOMPARE(cSession.acRegisters[RegWaitingForTrigger].iEvent, 0u);
        SetChannelCondition(cSession, RegWaitingForTrigger, 1, false);
        QCOMPARE(cSession.acRegisters[RegWaitingForTrigger].iEvent, channelBit(1));
        // Register 16 and word 4 are out of range. The error code names the position of the bad
        // argument, counting the record as the first.
        QCOMPARE(vkzrmz_SetBitInRegisters(cSession, 16, WordCondition, &iAll), VKZRMZ_ERROR_PARAMETER2);
        QCOMPARE(vkzrmz_SetBitInRegisters(cSession, 0, 4, &iAll), VKZRMZ_ERROR_PARAMETER3);
    }

    // Channels are numbered up to 32 but the words end at bit 31, and shifting a 32-bit value by
    // 32 is undefined in C++. Channel 32 therefore has to leave the registers at 0, while channel
    // 31 still gets the top bit.
    void channelThirtyTwoHasNoBit()
    {
        CSessionRecord cSession;
        vkzrmz_InitializeRegisters(cSession);
        SetChannelCondition(cSession, RegZeroing, 32, true);
        PulseConditionBit(cSession, RegSensorError, channelBit(32));
        QCOMPARE(cSession.acRegisters[RegZeroing].iCondition, 0u);
        QCOMPARE(cSession.acRegisters[RegSensorError].iEvent, 0u);
        QCOMPARE(channelBit(31), 1u << 31);
    }

    void checkValueAgainstTheSensorsLimits_data()
    {
        QTest::addColumn<QByteArray>("command");
        QTest::addColumn<int>("type");
        QTest::addColumn<quint32>("minimum");
        QTest::addColumn<quint32>("maximum");
        QTest::addColumn<double>("value");
        QTest::addColumn<qint32>("status");
        const int iInteger = CValueCacheEntry::TypeInteger;
        const int iReal = CValueCacheEntry::TypeReal;
        const int iEnum = CValueCacheEntry::TypeEnumeration;
        // Cache entries hold their limits as 32-bit words. Real limits are stored as the bits of a
        // float, integer limits as the signed number's bits, so quint32(-5) must be read back as
        // -5 and not as a huge positive bound.
        const quint32 iMin = floatToCacheBits(-1.5f);
        const quint32 iMax = floatToCacheBits(2.5f);
        QTest::newRow("integer at the minimum") << QByteArray("SENS:AVER:COUN") << iInteger << quint32(-5) << 9u
                                                << -5.0 << 0;
        QTest::newRow("integer below") << QByteArray("SENS:AVER:COUN") << iInteger << quint32(-5) << 9u << -6.0
                                       << VKZRMZ_ERROR_INVALID_VALUE;
        QTest::newRow("integer above") << QByteArray("SENS:AVER:COUN") << iInteger << 0u << 9u << 10.0
                                       << VKZRMZ_ERROR_INVALID_VALUE;
        // 2.5 is exact in a float, so this row really tests that the upper limit itself is
        // allowed.
        QTest::newRow("real at the maximum") << QByteArray("SENS:FREQ") << iReal << iMin << iMax << 2.5 << 0;
        QTest::newRow("real above") << QByteArray("SENS:FREQ") << iReal << iMin << iMax << 2.6
                                    << VKZRMZ_ERROR_INVALID_VALUE;
        // Every ordered comparison with NaN is false, so a plain test for below minimum or above
        // maximum would let it pass.
        QTest::newRow("real not a number") << QByteArray("SENS:FREQ") << iReal << iMin << iMax
                                           << std::numeric_limits<double>::quiet_NaN() << VKZRMZ_ERROR_INVALID_VALUE;
        QTest::newRow("allowed name") << QByteArray("SENS:AVER:STAT") << iEnum << 0u << 3u << 1.0 << 0;
        // For an enumeration the stored maximum is no numeric bound: with 3 stored, the value 1 is
        // allowed but the value 3 is refused.
        QTest::newRow("name the sensor forbids") << QByteArray("SENS:AVER:STAT") << iEnum << 0u << 3u << 3.0
                                                 << VKZRMZ_ERROR_INVALID_VALUE;
        // Here the sensor's word permits everything, so the refusal comes from the command's own
        // value list, which has no 2.
        QTest::newRow("not in the value list") << QByteArray("SENS:AVER:STAT") << iEnum << 0u << ~0u << 2.0
                                               << VKZRMZ_ERROR_INVALID_VALUE;
        QTest::newRow("row without value list") << QByteArray("SENS:FREQ") << iEnum << 0u << ~0u << 0.0
                                                << VKZRMZ_ERROR_INVALID_VALUE;
    }
    void checkValueAgainstTheSensorsLimits()
    {
        QFETCH(QByteArray, command);
        QFETCH(int, type);
        QFETCH(quint32, minimum);
        QFETCH(quint32, maximum);
        QFETCH(double, value);
        QFETCH(qint32, status);
        std::vector<CValueCacheEntry> cCache(static_cast<size_t>(vkzrmz_GetNbOfCommands()));
        const int iRow = row(command.constData());
        // The fields are value, minimum, maximum, type and supported flag, in that order.
        cCache[size_t(iRow)] = CValueCacheEntry{ 0, minimum, maximum, quint16(type), 1 };
        const qint32 iValue = qint32(value);
        const float dValue = float(value);
        // CheckValue gets an untyped pointer and goes by the type in the cache entry, so the
        // pointer must lead to a float for a real and to a qint32 otherwise.
        const void* pValue = type == CValueCacheEntry::TypeReal ? static_cast<const void*>(&dValue) : &iValue;
        QCOMPARE(CheckValue(cCache.data(), iRow, pValue), status);
        // Without a value there is nothing to compare, so null passes even in the rows whose value
        // is refused.
        QCOMPARE(CheckValue(cCache.data(), iRow, nullptr), 0);
        // Missing support outranks the limits: rows that gave an invalid value before now report
        // the unsupported command instead.
        cCache[size_t(iRow)].iSupported = 0;
        QCOMPARE(CheckValue(cCache.data(), iRow, pValue), VKZRMZ_ERROR_COMMAND_NOT_SUPPORTED);
    }

    void cachedValuesNeedTheirSize()
    {
        std::vector<CValueCacheEntry> cCache(static_cast<size_t>(vkzrmz_GetNbOfCommands()));
        const int iState = row("SENS:AVER:STAT");
        const int iCount = row("SENS:AVER:COUN");
        const int iFrequency = row("SENS:FREQ");
        cCache[size_t(iState)] = CValueCacheEntry{ 4, 0, 7, CValueCacheEntry::TypeEnumeration, 1 };
        cCache[size_t(iCount)] = CValueCacheEntry{ 16, 1, 99, CValueCacheEntry::TypeInteger, 1 };
        cCache[size_t(iFrequency)] = CValueCacheEntry{ floatToCacheBits(3e9f), 0, 0, CValueCacheEntry::TypeReal, 1 };
        qint32 iValue = -1;
        QCOMPARE(GetCachedValue(cCache.data(), iState, &iValue, 4), 0);
        // An enumeration is not returned as cached: the stored 4 comes back as 3, the value that
        // belongs to that entry of the command's list.
        QCOMPARE(iValue, 3);
        // A size of 8 is refused for an enumeration although it is more than the 4 that worked;
        // the real below does accept 8.
        QCOMPARE(GetCachedValue(cCache.data(), iState, &iValue, 8), VKZRMZ_ERROR_SMALL_BUFFER);
        QCOMPARE(GetCachedValue(cCache.data(), iCount, &iValue, 4), 0);
        QCOMPARE(iValue, 16);
        QCOMPARE(GetCachedValue(cCache.data(), iCount, &iValue, 3), VKZRMZ_ERROR_SMALL_BUFFER);
        float adReal[2] = {};
        QCOMPARE(GetCachedValue(cCache.data(), iFrequency, adReal, 8), 0);
        // The exact comparison holds because the cache keeps the float's bits unchanged; 3e9 would
        // not fit a qint32 either.
        QCOMPARE(adReal[0], 3e9f);
        // 8 lies outside the stored word 7 and matches no value of the command, so reading fails
        // instead of returning a raw number.
        cCache[size_t(iState)].iValue = 8;
        QCOMPARE(GetCachedValue(cCache.data(), iState, &iValue, 4), VKZRMZ_ERROR_INVALID_VALUE);
        // This row was never filled, so a default entry has to count as unsupported.
        QCOMPARE(GetCachedValue(cCache.data(), row("SENS:RANG"), &iValue, 4), VKZRMZ_ERROR_COMMAND_NOT_SUPPORTED);
    }

    void cachedTextIsCutAndTheNeedTold()
    {
        CValueCacheEntry cEntry;
        cEntry.iSupported = 1;
        setCachedText(cEntry, "Serial:100123");
        // The second text replaces the first one, and the reads below see nothing of the old
        // serial number.
        setCachedText(cEntry, "ZRM-Z11");
        char szBuffer[8];
        QCOMPARE(GetCachedValue(&cEntry, 0, szBuffer, 8), 0);
        QCOMPARE(QByteArray(szBuffer), QByteArray("ZRM-Z11"));
        // Seven characters and the zero need 8 bytes. With 7 the text is cut to six characters,
        // still terminated, and the positive status tells the size that would have been enough.
        QCOMPARE(GetCachedValue(&cEntry, 0, szBuffer, 7), 8);
        QCOMPARE(QByteArray(szBuffer), QByteArray("ZRM-Z1"));
        freeCachedText(cEntry);
        // A freed text reads as empty with status 0, not as an error.
        QCOMPARE(GetCachedValue(&cEntry, 0, szBuffer, 8), 0);
        QCOMPARE(QByteArray(szBuffer), QByteArray(""));
    }

    void waitTableHoldsOneHundredTwentyEightEntries()
    {
        CTableSession cSession(4242);
        QVERIFY(cSession.number() > 0);
        // Twice the table size, so that the call beyond the last free entry still has a valid
        // place for its handle.
        std::vector<winevent::HANDLE> cHandles(s_iWaitTableSize * 2);
        for (int i = 0; i < s_iWaitTableSize; ++i) {
            int iCount = 0;
            // The requests are identical, yet each takes an entry of its own; that is how one
            // channel can fill the whole table.
            QCOMPARE(RegisterWaitEvents(cSession.number(), 1, 3, 1, &cHandles[size_t(i)], &iCount), 0);
            QCOMPARE(iCount, 1);
        }
        // Starts at 7 so that the 0 checked after the refused call must have been written by it.
        int iCount = 7;
        QCOMPARE(RegisterWaitEvents(cSession.number(), 1, 3, 1, &cHandles[s_iWaitTableSize], &iCount),
                 VKZRMZ_ERROR_MAX_REGISTER_EVENTS);
        QCOMPARE(iCount, 0);
        winevent::HANDLE hNamed = winevent::OpenEvent(0, 0, "event_4242_3_1");
        QVERIFY(hNamed);
        // A named event lives as long as some handle to it is open, so this one must be closed or
        // the later check would still find the name.
        winevent::CloseHandle(hNamed);

        QCOMPARE(UnregisterWaitEvents(cSession.number(), cHandles.data(), 1), 0);
        // The new handle replaces the released one at index 0, so the array again lists exactly
        // the live entries for the release of the whole table.
        QCOMPARE(RegisterWaitEvents(cSession.number(), 1, 3, 1, &cHandles[0], &iCount), 0);
        QCOMPARE(UnregisterWaitEvents(cSession.number(), cHandles.data(), s_iWaitTableSize), 0);
        QVERIFY(!winevent::OpenEvent(0, 0, "event_4242_3_1"));
        // Channels without sensor give no event; a session that is not open none either.
        QCOMPARE(RegisterWaitEvents(cSession.number(), 2, 3, 1, &cHandles[0], &iCount), 0);
        QCOMPARE(iCount, 0);
        QCOMPARE(RegisterWaitEvents(0, 1, 3, 1, &cHandles[0], &iCount), VKZRMZ_ERROR_PARAMETER1);
        winevent::HANDLE hEvent = nullptr;
        // This call goes by sensor handle instead of channel, and 4343 belongs to no channel of
        // the record.
        QCOMPARE(CreateWaitEvent(cSession.record(), 4343, 3, 1, &hEvent), VKZRMZ_ERROR_INVALID_VALUE);
    }

    void signalsReachOnlyTheirEntries()
    {
        CTableSession cSession(77);
        cSession.record().handle(2) = 78;
        winevent::HANDLE ahHandles[s_iMaxChannels] = {};
        int iCount = 0;
        // Channel -1 registers the channels that have a sensor, here 1 and 2, so the handle array
        // must have room for one handle per channel.
        QCOMPARE(RegisterWaitEvents(cSession.number(), -1, 9, 3, ahHandles, &iCount), 0);
        QCOMPARE(iCount, 2);
        SignalWaitEntries(cSession.record(), 78, 9, 3);
        // Right handle and register but 4 instead of 3 as the last number, so no entry matches and
        // the first event stays unsignalled.
        SignalWaitEntries(cSession.record(), 77, 9, 4);
        // A wait of 0 ms only polls the event: a timeout means not signalled.
        QCOMPARE(winevent::WaitForSingleObject(ahHandles[0], 0), winevent::WAIT_TIMEOUT);
        QCOMPARE(winevent::WaitForSingleObject(ahHandles[1], 0), winevent::WAIT_OBJECT_0);
        UnregisterWaitEvents(cSession.number(), ahHandles, iCount);
    }
};

// The class with Q_OBJECT is defined in this .cpp, so the .moc include after it is needed to
// compile its meta-object code.
QTEST_GUILESS_MAIN(TestDriverState)
#include "tst_driverstate.moc"
