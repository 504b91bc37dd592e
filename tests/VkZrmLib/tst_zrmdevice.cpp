#include "callrecords.h"
#include "simfixture.h"

#include "zrmclock.h"
#include "zrmexception.h"
#include "zrmstatus.h"

#include <QtTest>

#include <functional>
#include <future>
#include <mutex>
#include <thread>
#include <tuple>

using namespace zrmlib;
using namespace zrmlib::sim;

typedef std::vector<Packet> Packets;
typedef std::function<long(ZrmDevice&)> DeviceCall;
Q_DECLARE_METATYPE(Packet)
Q_DECLARE_METATYPE(Packets)
Q_DECLARE_METATYPE(DeviceCall)

namespace {

// Calls of the session callbacks, which run on the monitor thread.
struct CallbackLog
{
    struct Call
    {
        int iKind;
        long lSession;
        long lValue;
        bool operator==(const Call& c) const { return iKind == c.iKind && lSession == c.lSession && lValue == c.lValue; }
    };

    std::mutex cMutex;
    std::vector<Call> cCalls;
    ZrmDevListBase* pOwner = nullptr;
    bool bErrorCallbackLeaves = false;

    template <int Kind>
    static void record(long lSession, long lValue, long lContext)
    {
        CallbackLog* pLog = reinterpret_cast<CallbackLog*>(lContext);
        {
            std::lock_guard<std::mutex> cLock(pLog->cMutex);
            pLog->cCalls.push_back(Call{Kind, lSession, lValue});
        }
        if (Kind == CALLBACK_ERROR_OCCURRED && pLog->bErrorCallbackLeaves)
            pLog->pOwner->setCallback(CALLBACK_ERROR_OCCURRED, nullptr, 0);
    }

    void attach(ZrmDevListBase& cOwner)
    {
        pOwner = &cOwner;
        const long lContext = reinterpret_cast<long>(this);
        cOwner.setCallback(CALLBACK_DATA_AVAILABLE, &record<CALLBACK_DATA_AVAILABLE>, lContext);
        cOwner.setCallback(CALLBACK_COMMAND_ACCEPTED, &record<CALLBACK_COMMAND_ACCEPTED>, lContext);
        cOwner.setCallback(CALLBACK_ERROR_OCCURRED, &record<CALLBACK_ERROR_OCCURRED>, lContext);
        cOwner.setCallback(CALLBACK_STATE_CHANGED, &record<CALLBACK_STATE_CHANGED>, lContext);
        cOwner.setCallback(CALLBACK_STILL_ALIVE, &record<CALLBACK_STILL_ALIVE>, lContext);
    }

    std::vector<Call> of(int iKind) { return callsOfKind(cMutex, cCalls, iKind); }
    std::vector<long> valuesOf(int iKind)
    {
        std::vector<long> alValues;
        for (const Call& c : of(iKind))
            alValues.push_back(c.lValue);
        return alValues;
    }
};

// An opened simulated sensor.
struct OpenFixture : SimFixture
{
    explicit OpenFixture(SimSensorConfig cConfig = {}) : SimFixture(std::move(cConfig)) { bOpened = device().Open() == 0; }
    bool bOpened = false;
};

long statusOf(const std::function<void()>& fCall)
{
    try {
        fCall();
    } catch (const ZrmException& cFailure) {
        return cFailure.status();
    }
    return ZRM_SUCCESS;
}

std::vector<float> takeFloatArray(ZrmDevice& cDevice)
{
    std::vector<float> adValues(size_t(cDevice.GetFloatArrayResultSize()));
    long lCopied = -1;
    cDevice.GetFloatArrayResult(adValues.data(), long(adValues.size()), &lCopied);
    adValues.resize(size_t(lCopied));
    return adValues;
}

QString takeString(ZrmDevice& cDevice)
{
    std::string sText(size_t(cDevice.GetStringResultSize()), '\0');
    cDevice.GetStringResult(&sText[0], long(sText.size()));
    return QString::fromStdString(sText);
}

std::tuple<long, long, long> peek(ZrmDevice& cDevice)
{
    long lType = -1, lGroup = -1, lParam = -1;
    cDevice.Peek(&lType, &lGroup, &lParam);
    return std::make_tuple(lType, lGroup, lParam);
}

Packets concat(std::initializer_list<Packets> cParts)
{
    Packets cAll;
    for (const Packets& cPart : cParts)
        cAll.insert(cAll.end(), cPart.begin(), cPart.end());
    return cAll;
}

// Waits on another thread for the manual clock, so that a test can step it or close
// the sensor while a command waits for its receipt.
struct WaitingCommand
{
    WaitingCommand(ZrmDevice& cDevice, const char* pszCommand, long lTimeoutMs)
        : cThread([&cDevice, pszCommand, lTimeoutMs, this] { cResult.set_value(cDevice.SendCommand(pszCommand, lTimeoutMs)); })
    {
        Clock::waitForSleepers(1);
    }
    ~WaitingCommand()
    {
        if (cThread.joinable())
            result();
    }
    // The command's status, or -2 when it did not end within ten seconds of real time
    // (then the clock is stepped far ahead to release it).
    long result()
    {
        std::future<long> cFuture = cResult.get_future();
        const bool bEnded = cFuture.wait_for(std::chrono::seconds(10)) == std::future_status::ready;
        if (!bEnded)
            Clock::advanceMs(1000000000);
        cThread.join();
        return bEnded ? cFuture.get() : -2;
    }
    std::promise<long> cResult;
    std::thread cThread;
};

} // namespace

class TestZrmDevice : public QObject
{
    Q_OBJECT

private slots:
    void cleanup() { Clock::reset(); }

    void floatArrayIsGatheredUntilAPacketEndsIt_data()
    {
        QTest::addColumn<Packet>("cNext");
        QTest::addColumn<bool>("bEnds");
        QTest::addColumn<long>("lGroup");
        QTest::addColumn<long>("lParam");
        QTest::newRow("next array at position 0") << floatArrayPart(0, {9.0f}) << true << 0l << 0l;
        QTest::newRow("single value") << floats('E', 3, 4, 1.0f) << true << 3l << 4l;
        QTest::newRow("idle state") << state(0) << true << 0l << 0l;
        QTest::newRow("wait-for-trigger state") << state(2) << true << 2l << 0l;
        QTest::newRow("any packet of group 0x10") << floats('L', 0x10, 5, 1.0f) << true << 0l << 0l;
        QTest::newRow("measuring state") << state(3) << false << 0l << 0l;
        QTest::newRow("receipt") << receipt(1, 2) << false << 0l << 0l;
        QTest::newRow("value of another group") << floats('L', 5, 1, 1.0f) << false << 0l << 0l;
    }
    void floatArrayIsGatheredUntilAPacketEndsIt()
    {
        QFETCH(Packet, cNext);
        QFETCH(bool, bEnds);
        QFETCH(long, lGroup);
        QFETCH(long, lParam);
        OpenFixture f;
        QVERIFY(f.bOpened);
        // Seven values at positions 0, 3 and 6; the last packet's two free words are 0xFFFFFFFF.
        QVERIFY(f.deliver(floatArray({1, 2, 3, 4, 5, 6, 7})));
        QCOMPARE(statusOf([&] { f.device().GetFloatArrayResultSize(); }), ZRM_ERR_FLOAT_ARRAY_QUEUE_EMPTY);
        QVERIFY(f.deliver(cNext));
        if (!bEnds) {
            QCOMPARE(statusOf([&] { f.device().GetFloatArrayResultSize(); }), ZRM_ERR_FLOAT_ARRAY_QUEUE_EMPTY);
            return;
        }
        QCOMPARE(peek(f.device()), std::make_tuple(long(DATA_FLOATARRAY), lGroup, lParam));
        QCOMPARE(takeFloatArray(f.device()), (std::vector<float>{1, 2, 3, 4, 5, 6, 7}));
    }

    void arrayPacketsOutOfStepAreDropped()
    {
        OpenFixture f;
        QVERIFY(f.deliver({floatArrayPart(0, {1, 2, 3}), floatArrayPart(3, {4, 5, 6}),
                           floatArrayPart(9, {0, 0, 0}), // beyond the gathered values: dropped
                           floatArrayPart(3, {0, 0, 0}), // below them: ends the array, then dropped
                           floatArrayPart(0, {7, 8}), floats('E', 1, 1, 0.0f)}));
        QCOMPARE(takeFloatArray(f.device()), (std::vector<float>{1, 2, 3, 4, 5, 6}));
        QCOMPARE(takeFloatArray(f.device()), (std::vector<float>{7, 8}));
    }

    void arrayValueAfterAMissingWordIsIgnored()
    {
        OpenFixture f;
        Packet cGap = floatArrayPart(0, {1, 0, 3});
        cGap.setWord(1, Packet::NO_VALUE);
        QVERIFY(f.deliver({cGap, floatArrayPart(1, {2}), state(0)}));
        QCOMPARE(takeFloatArray(f.device()), (std::vector<float>{1, 2}));
    }

    void auxiliaryArrayKeepsItsThreeComponents()
    {
        OpenFixture f;
        QVERIFY(f.deliver(concat({auxArray({{1, 2, 3}, {4, 5, 6}, {7, 8, 9}}), {state(0)}})));
        QCOMPARE(f.device().GetAuxFloatArrayResultSize(), 3l);
        float adAverage[2] = {}, adPeak[2] = {};
        long lCopied = -1;
        QCOMPARE(f.device().GetAuxFloatArrayResult(adAverage, nullptr, adPeak, 2, &lCopied), 3l);
        QCOMPARE(lCopied, 2l);
        QCOMPARE(std::vector<float>(adAverage, adAverage + 2), (std::vector<float>{1, 4}));
        QCOMPARE(std::vector<float>(adPeak, adPeak + 2), (std::vector<float>{3, 6}));
        QCOMPARE(f.device().QueueSize(), 0l);
    }

    void arrayOfTheOtherKindIsQueuedFirstRatherThanMixed()
    {
        OpenFixture f;
        QVERIFY(f.deliver(concat({floatArray({1, 2, 3}), auxArray({{4, 5, 6}}), {state(0)}})));
        QCOMPARE(takeFloatArray(f.device()), (std::vector<float>{1, 2, 3}));
        QCOMPARE(f.device().GetAuxFloatArrayResultSize(), 1l);
    }

    void stringsAreAssembledByPosition_data()
    {
        QTest::addColumn<Packets>("cPackets");
        QTest::addColumn<QStringList>("cExpected");
        QTest::newRow("ended by the receipt") << concat({text(5, 1, "The quick brown fox!"), {receipt(5, 1)}})
                                              << QStringList{"The quick brown fox!"};
        QTest::newRow("gap filled with question marks")
            << Packets{textPart(5, 1, 0, "0123456789"), textPart(5, 1, 10, "abcdefghij"),
                       textPart(5, 1, 25, "KLMNOPQRST"), receipt(5, 1)}
            << QStringList{"0123456789abcdefghij?????KLMNOPQRST"};
        QTest::newRow("lower position appends")
            << Packets{textPart(5, 1, 0, "0123456789"), textPart(5, 1, 5, "abcdefghij"), receipt(5, 1)}
            << QStringList{"0123456789abcdefghij"};
        QTest::newRow("position 0 starts the next string")
            << Packets{textPart(5, 1, 0, "first text"), textPart(6, 2, 0, "second one"), receipt(6, 2)}
            << QStringList{"first text", "second one"};
        QTest::newRow("lines of the multi-line text")
            << Packets{textPart(12, 1, 0, "first line"), textPart(12, 1, 0, "secondline"), receipt(12, 1)}
            << QStringList{"first line\nsecondline"};
    }
    void stringsAreAssembledByPosition()
    {
        QFETCH(Packets, cPackets);
        QFETCH(QStringList, cExpected);
        OpenFixture f;
        QVERIFY(f.deliver(cPackets));
        QStringList cStrings;
        while (f.device().QueueSize() > 0)
            cStrings << takeString(f.device());
        QCOMPARE(cStrings, cExpected);
    }

    void stringTakesTheCodeOfThePacketThatCompletesIt()
    {
        OpenFixture f;
        QVERIFY(f.deliver({textPart(5, 1, 0, "first text"), textPart(6, 2, 0, "second one"), receipt(7, 3)}));
        QCOMPARE(peek(f.device()), std::make_tuple(long(DATA_STRING), 6l, 2l));
        char szPart[3];
        QCOMPARE(f.device().GetStringResult(szPart, 3), 10l); // cut, but removed all the same
        QCOMPARE(QByteArray(szPart, 3), QByteArray("fir"));
        QCOMPARE(peek(f.device()), std::make_tuple(long(DATA_STRING), 7l, 3l));
    }

    void binaryBlockEndsWithTheReceipt()
    {
        OpenFixture f;
        std::vector<uint8_t> aBlock(20);
        std::iota(aBlock.begin(), aBlock.end(), uint8_t(100));
        QVERIFY(f.deliver(concat({binary(aBlock), {receipt(7, 8)}})));
        QCOMPARE(peek(f.device()), std::make_tuple(long(DATA_BINARY), 7l, 8l));
        QCOMPARE(f.device().GetBinaryResultSize(), 20l);
        std::vector<uint8_t> aPart(8);
        QCOMPARE(f.device().GetBinaryResult(aPart.data(), 8), 20l);
        QCOMPARE(aPart, std::vector<uint8_t>(aBlock.begin(), aBlock.begin() + 8));
        QCOMPARE(f.device().QueueSize(), 0l);
    }

    void binaryCountAboveThePacketsRoomIsCut()
    {
        OpenFixture f;
        Packet cPacket = Packet::make('B');
        cPacket.m_aBytes[6] = 200;
        std::iota(cPacket.m_aBytes + 7, cPacket.m_aBytes + 16, uint8_t(1));
        QVERIFY(f.deliver({cPacket, receipt(0, 0)}));
        std::vector<uint8_t> aBytes(size_t(f.device().GetBinaryResultSize()));
        f.device().GetBinaryResult(aBytes.data(), long(aBytes.size()));
        QCOMPARE(aBytes, (std::vector<uint8_t>{1, 2, 3, 4, 5, 6, 7, 8, 9}));
    }

    void sensorErrorIsReportedAndThePacketStillDecoded_data()
    {
        QTest::addColumn<bool>("bCallback");
        QTest::addColumn<bool>("bCallbackLeaves");
        QTest::addColumn<bool>("bQueued");
        QTest::newRow("no callback: queued") << false << false << true;
        QTest::newRow("callback instead of the queue") << true << false << false;
        QTest::newRow("callback that unregisters itself: queued too") << true << true << true;
    }
    void sensorErrorIsReportedAndThePacketStillDecoded()
    {
        QFETCH(bool, bCallback);
        QFETCH(bool, bCallbackLeaves);
        QFETCH(bool, bQueued);
        OpenFixture f;
        CallbackLog cLog;
        cLog.bErrorCallbackLeaves = bCallbackLeaves;
        if (bCallback)
            cLog.attach(f.cOwner);
        QVERIFY(f.deliver({withError(floats('L', 1, 2, 4.5f), 0x81), withError(alive(1), 0x82)}));
        if (bCallback)
            QCOMPARE(cLog.of(CALLBACK_ERROR_OCCURRED), (std::vector<CallbackLog::Call>{{CALLBACK_ERROR_OCCURRED, 1, 0xD0000081l}}));
        QCOMPARE(f.device().GetError(), bQueued ? 0xD0000081l : 0l);
        QCOMPARE(f.device().GetError(), 0l); // the still-alive sign reports no error
        float dValue = 0;
        f.device().GetFloatResult(&dValue, nullptr, nullptr);
        QCOMPARE(dValue, 4.5f);
    }

    void valuesAndWordsGoToTheirQueues()
    {
        OpenFixture f;
        CallbackLog cLog;
        cLog.attach(f.cOwner);
        QVERIFY(f.deliver({floats('L', 1, 1, 1.5f, 2.5f, 3.5f), floats('U', 1, 2, -1.0f), floats('E', 0, 3, 7.0f),
                           words('M', 2, 1, 0xFFFFFFFEu, 1, 2), words('V', 2, 2, 5), words('F', 2, 3, 6),
                           words('N', 3, 1, 0x80000000u), words('W', 3, 2, 9)}));
        QCOMPARE(cLog.valuesOf(CALLBACK_DATA_AVAILABLE), (std::vector<long>{6, 5, 7, 2, 1, 3, 9, 8}));
        float adValues[3];
        f.device().GetFloatResult(&adValues[0], &adValues[1], &adValues[2]);
        QCOMPARE(std::vector<float>(adValues, adValues + 3), (std::vector<float>{1.5f, 2.5f, 3.5f}));
        long alWords[3];
        f.device().GetBitfieldResult(&alWords[0], &alWords[1], &alWords[2]);
        QCOMPARE(alWords[0], 4294967294l); // widened without sign
        QCOMPARE(alWords[2], 2l);
        long lInteger = 0;
        f.device().GetLongResult(&lInteger, nullptr, nullptr);
        QCOMPARE(lInteger, 2147483648l);
        QCOMPARE(f.device().QueueSize(), 5l);
    }

    void peekFollowsArrivalAcrossQueues()
    {
        OpenFixture f;
        QVERIFY(f.deliver(concat({{floats('E', 0, 9, 1.0f), words('N', 5, 6, 3), floats('L', 3, 4, 2.0f)},
                                  text(8, 1, "identifier"), {receipt(8, 1)}})));
        QCOMPARE(f.device().QueueSize(), 4l);
        QCOMPARE(peek(f.device()), std::make_tuple(long(DATA_SINGLEVALUE), 0l, 9l));
        // Taking newer results of other kinds leaves the oldest in front.
        QCOMPARE(takeString(f.device()), QString("identifier"));
        f.device().GetLongResult(nullptr, nullptr, nullptr);
        QCOMPARE(peek(f.device()), std::make_tuple(long(DATA_SINGLEVALUE), 0l, 9l));
        float dValue = 0;
        f.device().GetFloatResult(&dValue, nullptr, nullptr); // the oldest float: the single value
        QCOMPARE(dValue, 1.0f);
        QCOMPARE(peek(f.device()), std::make_tuple(long(DATA_PARAMFLOAT), 3l, 4l));
        f.device().GetFloatResult(nullptr, nullptr, nullptr);
        long lType = 77;
        QCOMPARE(f.device().Peek(&lType, nullptr, nullptr), ZRM_ERR_DATA_QUEUE_EMPTY);
        QCOMPARE(lType, 77l);
    }

    void emptyQueuesAnswerTheirStatus_data()
    {
        QTest::addColumn<DeviceCall>("fCall");
        QTest::addColumn<long>("lStatus");
        QTest::addColumn<Packet>("cOther"); // a result of another kind, which stays queued
        const Packet cInteger = words('N', 1, 1, 0);
        const Packet cFloat = floats('L', 1, 1, 0.0f);
        QTest::newRow("float") << DeviceCall([](ZrmDevice& d) { d.GetFloatResult(nullptr, nullptr, nullptr); return 0l; })
                               << long(ZRM_ERR_FLOAT_QUEUE_EMPTY) << cInteger;
        QTest::newRow("integer") << DeviceCall([](ZrmDevice& d) { d.GetLongResult(nullptr, nullptr, nullptr); return 0l; })
                                 << long(ZRM_ERR_LONG_QUEUE_EMPTY) << cFloat;
        QTest::newRow("bit field")
            << DeviceCall([](ZrmDevice& d) { d.GetBitfieldResult(nullptr, nullptr, nullptr); return 0l; })
            << long(ZRM_ERR_BITFIELD_QUEUE_EMPTY) << cInteger;
        QTest::newRow("string length") << DeviceCall([](ZrmDevice& d) { return d.GetStringResultSize(); })
                                       << long(ZRM_ERR_STRING_QUEUE_EMPTY) << cFloat;
        QTest::newRow("string") << DeviceCall([](ZrmDevice& d) { return d.GetStringResult(nullptr, 0); })
                                << long(ZRM_ERR_STRING_QUEUE_EMPTY) << cFloat;
        QTest::newRow("binary length") << DeviceCall([](ZrmDevice& d) { return d.GetBinaryResultSize(); })
                                       << long(ZRM_ERR_BINARY_QUEUE_EMPTY) << cFloat;
        QTest::newRow("binary") << DeviceCall([](ZrmDevice& d) { return d.GetBinaryResult(nullptr, 0); })
                                << long(ZRM_ERR_BINARY_QUEUE_EMPTY) << cFloat;
        QTest::newRow("float array") << DeviceCall([](ZrmDevice& d) { return d.GetFloatArrayResult(nullptr, 0, nullptr); })
                                     << long(ZRM_ERR_FLOAT_ARRAY_QUEUE_EMPTY) << cFloat;
        QTest::newRow("auxiliary array")
            << DeviceCall([](ZrmDevice& d) { return d.GetAuxFloatArrayResultSize(); })
            << long(ZRM_ERR_FLOAT_ARRAY_QUEUE_EMPTY) << cFloat;
    }
    void emptyQueuesAnswerTheirStatus()
    {
        QFETCH(DeviceCall, fCall);
        QFETCH(long, lStatus);
        QFETCH(Packet, cOther);
        OpenFixture f;
        QVERIFY(f.deliver(cOther));
        QCOMPARE(statusOf([&] { fCall(f.device()); }), lStatus);
        QCOMPARE(f.device().QueueSize(), 1l);
    }

    // Results that nobody takes fill their queue to its limit and no further: the
    // newest are dropped, and the overrun is reported once until the queue has room.
    void fullQueueDropsNewResultsAndSaysSoOnce_data()
    {
        QTest::addColumn<Packets>("cResult");
        QTest::addColumn<int>("iLimit");
        QTest::addColumn<DeviceCall>("fTake");
        const int iValues = int(ZrmDevice::MAX_QUEUED_VALUES);
        const int iBlocks = int(ZrmDevice::MAX_QUEUED_BLOCKS);
        QTest::newRow("single values") << Packets{floats('E', 1, 1, 1.0f)} << iValues
                                       << DeviceCall([](ZrmDevice& d) { d.GetFloatResult(nullptr, nullptr, nullptr); return 0l; });
        QTest::newRow("integers") << Packets{words('N', 3, 1, 7)} << iValues
                                  << DeviceCall([](ZrmDevice& d) { d.GetLongResult(nullptr, nullptr, nullptr); return 0l; });
        QTest::newRow("bit fields") << Packets{words('M', 3, 1, 7)} << iValues << DeviceCall([](ZrmDevice& d) {
            d.GetBitfieldResult(nullptr, nullptr, nullptr);
            return 0l;
        });
        QTest::newRow("strings") << concat({text(5, 1, "abc"), {receipt(5, 1)}}) << iBlocks
                                 << DeviceCall([](ZrmDevice& d) { return d.GetStringResult(nullptr, 0); });
        QTest::newRow("binary blocks") << concat({binary({1, 2, 3}), {receipt(0, 0)}}) << iBlocks
                                       << DeviceCall([](ZrmDevice& d) { return d.GetBinaryResult(nullptr, 0); });
        QTest::newRow("float arrays") << concat({floatArray({1.0f, 2.0f}), {state(0)}}) << iBlocks
                                      << DeviceCall([](ZrmDevice& d) { return d.GetFloatArrayResult(nullptr, 0, nullptr); });
        QTest::newRow("auxiliary arrays") << concat({auxArray({{1.0f, 2.0f, 3.0f}}), {state(0)}}) << iBlocks
                                          << DeviceCall([](ZrmDevice& d) {
                                                 return d.GetAuxFloatArrayResult(nullptr, nullptr, nullptr, 0, nullptr);
                                             });
    }
    void fullQueueDropsNewResultsAndSaysSoOnce()
    {
        QFETCH(Packets, cResult);
        QFETCH(int, iLimit);
        QFETCH(DeviceCall, fTake);
        OpenFixture f;
        Packets cPackets;
        for (int i = 0; i < iLimit + 3; ++i)
            cPackets.insert(cPackets.end(), cResult.begin(), cResult.end());
        QVERIFY(f.deliver(cPackets));
        QCOMPARE(f.device().QueueSize(), long(iLimit));
        QCOMPARE(f.device().GetError(), ZRM_ERR_RESULT_OVERRUN);
        QCOMPARE(f.device().GetError(), 0l);

        QCOMPARE(statusOf([&] { fTake(f.device()); }), ZRM_SUCCESS);
        QVERIFY(f.deliver(concat({cResult, cResult})));
        QCOMPARE(f.device().QueueSize(), long(iLimit));
        QCOMPARE(f.device().GetError(), ZRM_ERR_RESULT_OVERRUN);
        QCOMPARE(f.device().GetError(), 0l);
    }

    // A string or binary block is kept up to its limit; one that grows past it is
    // dropped whole, reported once, and the answer after it is taken as before.
    void gatheredResultPastItsLimitIsDropped_data()
    {
        QTest::addColumn<bool>("bText");
        QTest::addColumn<int>("iPackets");
        QTest::addColumn<bool>("bKept");
        const int iTextPackets = int(ZrmDevice::MAX_GATHERED_BYTES / Packet::TEXT_LENGTH);
        const int iBinaryPackets = int(ZrmDevice::MAX_GATHERED_BYTES / Packet::BINARY_CAPACITY);
        QTest::newRow("text at the limit") << true << iTextPackets << true;
        QTest::newRow("text past the limit") << true << iTextPackets + 1 << false;
        QTest::newRow("binary block at the limit") << false << iBinaryPackets << true;
        QTest::newRow("binary block past the limit") << false << iBinaryPackets + 1 << false;
    }
    void gatheredResultPastItsLimitIsDropped()
    {
        QFETCH(bool, bText);
        QFETCH(int, iPackets);
        QFETCH(bool, bKept);
        OpenFixture f;
        // Text packets after the first at position 10: below the length, they append.
        Packets cAnswer;
        for (int i = 0; i < iPackets; ++i)
            cAnswer.push_back(bText ? textPart(5, 1, i ? 10 : 0, "0123456789")
                                    : binary(std::vector<uint8_t>(Packet::BINARY_CAPACITY, 7)).front());
        cAnswer.push_back(receipt(0, 0));
        QVERIFY(f.deliver(cAnswer));
        const long lBytes = iPackets * long(bText ? Packet::TEXT_LENGTH : Packet::BINARY_CAPACITY);
        if (bKept) {
            QCOMPARE(bText ? f.device().GetStringResult(nullptr, 0) : f.device().GetBinaryResult(nullptr, 0), lBytes);
            QCOMPARE(f.device().GetError(), 0l);
        } else {
            QCOMPARE(f.device().QueueSize(), 0l);
            QCOMPARE(f.device().GetError(), ZRM_ERR_RESULT_OVERRUN);
            QCOMPARE(f.device().GetError(), 0l);
        }
        QCOMPARE(f.device().QueueSize(), 0l);

        QVERIFY(f.deliver(bText ? concat({text(5, 1, "next"), {receipt(5, 1)}})
                                : concat({binary({1, 2}), {receipt(0, 0)}})));
        QCOMPARE(bText ? f.device().GetStringResultSize() : f.device().GetBinaryResultSize(), bText ? 10l : 2l);
    }

    // Errors that nobody takes are kept up to their limit, the oldest first.
    void errorQueueKeepsTheOldestUpToItsLimit()
    {
        OpenFixture f;
        const size_t iLimit = ZrmDevice::MAX_QUEUED_ERRORS;
        Packets cPackets(iLimit, withError(Packet::make('X'), 0x81));
        cPackets.insert(cPackets.end(), 5, withError(Packet::make('X'), 0x82));
        QVERIFY(f.deliver(cPackets));
        size_t iCount = 0;
        while (f.device().GetError() == 0xD0000081l)
            ++iCount;
        QCOMPARE(iCount, iLimit);
        QCOMPARE(f.device().GetError(), 0l);
    }

    void triggerStateAndStillAliveAreReported()
    {
        OpenFixture f;
        CallbackLog cLog;
        cLog.attach(f.cOwner);
        QCOMPARE(f.device().GetTriggerState(), -1l);
        QVERIFY(f.deliver({state(3), state(3), floats('E', 2, 0, 1.0f), alive(0x42)}));
        QCOMPARE(f.device().GetTriggerState(), 2l);
        QCOMPARE(cLog.valuesOf(CALLBACK_STATE_CHANGED), (std::vector<long>{3, 2}));
        QCOMPARE(cLog.of(CALLBACK_STILL_ALIVE), (std::vector<CallbackLog::Call>{{CALLBACK_STILL_ALIVE, 1, 0x42}}));
        QCOMPARE(f.device().QueueSize(), 1l); // only the single value
    }

    void commandWaitsForItsReceipt()
    {
        OpenFixture f;
        CallbackLog cLog;
        cLog.attach(f.cOwner);
        f.pSensor->setCommandHandler("SENS:FREQ", [](SimSensor& cSensor, const SimCommand&) {
            cSensor.send(receipt(0x34, 0x12));
        });
        QCOMPARE(f.device().SendCommand("SENS:FREQ 1e9", 25000), ZRM_SUCCESS);
        QCOMPARE(f.device().SendCommand("*RST", 25000), ZRM_SUCCESS); // the default receipt
        QVERIFY(f.pSensor->waitIdle());
        QCOMPARE(cLog.valuesOf(CALLBACK_COMMAND_ACCEPTED), (std::vector<long>{0x1234, 0}));
        QCOMPARE(f.pSensor->commands().front().sText, std::string("SENS:FREQ 1e9"));
    }

    void commandTextIsTerminatedOnce_data()
    {
        QTest::addColumn<QByteArray>("aCommand");
        QTest::addColumn<QByteArray>("aSent");
        QTest::newRow("plain") << QByteArray("*RST") << QByteArray("*RST\n\r");
        QTest::newRow("ends in a return") << QByteArray("*RST\r") << QByteArray("*RST\r");
        QTest::newRow("ends in line feed and return") << QByteArray("*RST\n\r") << QByteArray("*RST\n\r");
        QTest::newRow("line feed before the last") << QByteArray("AB\nC") << QByteArray("AB\nC");
        QTest::newRow("ends in a line feed") << QByteArray("*RST\n") << QByteArray("*RST\n\n\r");
        QTest::newRow("one character") << QByteArray("X") << QByteArray("X\n\r");
        QTest::newRow("a return alone") << QByteArray("\r") << QByteArray("\r");
        QTest::newRow("empty") << QByteArray("") << QByteArray("\n\r");
    }
    void commandTextIsTerminatedOnce()
    {
        QFETCH(QByteArray, aCommand);
        QFETCH(QByteArray, aSent);
        OpenFixture f;
        QCOMPARE(f.device().SendCommand(aCommand.constData(), 0), ZRM_SUCCESS);
        QCOMPARE(QByteArray::fromStdString(f.pSensor->receivedBytes()), aSent);
    }

    void silentSensorTimesOutOnTheClock()
    {
        Clock::setManual(true);
        OpenFixture f;
        f.pSensor->setCommandHandler("*IDN?", [](SimSensor&, const SimCommand&) {});
        WaitingCommand cWaiting(f.device(), "*IDN?", 5000);
        Clock::advanceMs(4999);
        Clock::advanceMs(1);
        QCOMPARE(cWaiting.result(), ZRM_ERR_TIMEOUT);
        QCOMPARE(f.device().SendCommand("*RST", 5000), ZRM_SUCCESS); // a later command works
    }

    void closingWakesAWaitingCommandAtOnce()
    {
        Clock::setManual(true); // the clock never moves: only the close can end the wait
        OpenFixture f;
        f.pSensor->setCommandHandler("*TST?", [](SimSensor&, const SimCommand&) {});
        WaitingCommand cWaiting(f.device(), "*TST?", 25000);
        QCOMPARE(f.device().Close(), ZRM_SUCCESS);
        QCOMPARE(cWaiting.result(), ZRM_ERR_TIMEOUT);
        QCOMPARE(f.device().Close(), ZRM_ERR_INVALID_SESSION);
    }

    void shortTransferIsReported_data()
    {
        QTest::addColumn<DeviceCall>("fCall");
        QTest::addColumn<size_t>("iBudget");
        QTest::addColumn<QByteArray>("aArrived");
        static const char s_aData[] = "0123456789";
        QTest::newRow("command") << DeviceCall([](ZrmDevice& d) { return d.SendCommand("*RST", 1000); }) << size_t(3)
                                 << QByteArray("*RS");
        QTest::newRow("block header")
            << DeviceCall([](ZrmDevice& d) { return d.SendBinaryBlock("CAL:DATA", s_aData, 10, 1000); }) << size_t(5)
            << QByteArray("CAL:D");
        QTest::newRow("block data")
            << DeviceCall([](ZrmDevice& d) { return d.SendBinaryBlock("CAL:DATA", s_aData, 10, 1000); }) << size_t(17)
            << QByteArray("CAL:DATA #2100123");
        QTest::newRow("download") << DeviceCall([](ZrmDevice& d) { return d.WriteDL(s_aData, 10, 1000); }) << size_t(6)
                                  << QByteArray("012345");
    }
    void shortTransferIsReported()
    {
        QFETCH(DeviceCall, fCall);
        QFETCH(size_t, iBudget);
        QFETCH(QByteArray, aArrived);
        OpenFixture f;
        f.pSensor->setWriteBudget(iBudget);
        QCOMPARE(fCall(f.device()), ZRM_ERR_SHORT_TRANSFER);
        QCOMPARE(QByteArray::fromStdString(f.pSensor->receivedBytes()), aArrived);
    }

    void binaryBlockCarriesADefiniteLengthHeader_data()
    {
        QTest::addColumn<int>("iSize");
        QTest::addColumn<QByteArray>("aHeader");
        QTest::newRow("empty") << 0 << QByteArray("CAL:DATA #10");
        QTest::newRow("one digit") << 9 << QByteArray("CAL:DATA #19");
        QTest::newRow("two digits") << 12 << QByteArray("CAL:DATA #212");
        QTest::newRow("five digits") << 12345 << QByteArray("CAL:DATA #512345");
    }
    void binaryBlockCarriesADefiniteLengthHeader()
    {
        QFETCH(int, iSize);
        QFETCH(QByteArray, aHeader);
        OpenFixture f;
        std::vector<uint8_t> aData(static_cast<size_t>(iSize));
        for (size_t i = 0; i < aData.size(); ++i)
            aData[i] = uint8_t(i * 7); // includes returns and hash signs
        QCOMPARE(f.device().SendBinaryBlock("CAL:DATA", aData.data(), iSize, 25000), ZRM_SUCCESS);
        const QByteArray aSent = QByteArray::fromStdString(f.pSensor->receivedBytes());
        QCOMPARE(aSent.left(aHeader.size()), aHeader);
        QCOMPARE(aSent.size(), aHeader.size() + iSize);
        const std::vector<SimCommand> cCommands = f.pSensor->commands();
        QCOMPARE(cCommands.size(), size_t(1));
        QVERIFY(cCommands[0].bBlock);
        QCOMPARE(cCommands[0].aBlock, aData);
    }

    void downloadSendsTheBytesAsTheyAre()
    {
        OpenFixture f;
        const char aImage[] = {'\r', '\n', 0, '#', 'x'};
        QCOMPARE(f.device().WriteDL(aImage, sizeof(aImage), 0), ZRM_SUCCESS);
        QCOMPARE(f.pSensor->receivedBytes(), std::string(aImage, sizeof(aImage)));
    }

    void badArgumentsAreRefusedBeforeAnythingIsSent_data()
    {
        QTest::addColumn<DeviceCall>("fCall");
        QTest::addColumn<long>("lStatus");
        static const char s_aData[] = "data";
        QTest::newRow("block of negative size")
            << DeviceCall([](ZrmDevice& d) { return d.SendBinaryBlock("CAL:DATA", s_aData, -1, 0); })
            << long(ZRM_ERR_PARAMETER4);
        QTest::newRow("block without data")
            << DeviceCall([](ZrmDevice& d) { return d.SendBinaryBlock("CAL:DATA", nullptr, 4, 0); })
            << long(ZRM_ERR_PARAMETER3);
        QTest::newRow("block without command")
            << DeviceCall([](ZrmDevice& d) { return d.SendBinaryBlock(nullptr, s_aData, 4, 0); })
            << long(ZRM_ERR_PARAMETER2);
        QTest::newRow("command without text") << DeviceCall([](ZrmDevice& d) { return d.SendCommand(nullptr, 0); })
                                              << long(ZRM_ERR_PARAMETER2);
        QTest::newRow("download of negative size")
            << DeviceCall([](ZrmDevice& d) { return d.WriteDL(s_aData, -5, 0); }) << long(ZRM_ERR_PARAMETER2);
        QTest::newRow("download without data") << DeviceCall([](ZrmDevice& d) { return d.WriteDL(nullptr, 4, 0); })
                                               << long(ZRM_ERR_PARAMETER1);
    }
    void badArgumentsAreRefusedBeforeAnythingIsSent()
    {
        QFETCH(DeviceCall, fCall);
        QFETCH(long, lStatus);
        OpenFixture f;
        QCOMPARE(fCall(f.device()), lStatus);
        QVERIFY(f.pSensor->receivedBytes().empty());
    }

    void newerSensorsGetSessionRequests_data()
    {
        QTest::addColumn<int>("iProductId");
        QTest::addColumn<bool>("bRequests");
        QTest::newRow("product 225") << 225 << false;
        QTest::newRow("product 226") << 226 << true;
    }
    void newerSensorsGetSessionRequests()
    {
        QFETCH(int, iProductId);
        QFETCH(bool, bRequests);
        SimSensorConfig cConfig;
        cConfig.iProductId = uint16_t(iProductId);
        SimFixture f(cConfig);
        QCOMPARE(f.device().Open(), ZRM_SUCCESS);
        QCOMPARE(f.device().Open(), ZRM_ERR_INVALID_RESOURCE);
        QCOMPARE(f.device().Close(), ZRM_SUCCESS);
        const std::vector<SimControlRecord> cRecords = f.pSensor->controlRequests();
        if (!bRequests) {
            QVERIFY(cRecords.empty());
            return;
        }
        QCOMPARE(cRecords.size(), size_t(2));
        for (size_t i = 0; i < 2; ++i) {
            QCOMPARE(cRecords[i].bmRequestType, uint8_t(0x40));
            QCOMPARE(cRecords[i].bRequest, uint8_t(i == 0 ? 9 : 10));
            QCOMPARE(cRecords[i].wValue, uint16_t(1));
            QCOMPARE(cRecords[i].wIndex, uint16_t(1));
        }
    }

    void attributesAreKeptOrForwarded()
    {
        OpenFixture f;
        QCOMPARE(f.device().SetAttribute(ZRM_ATTR_SENSOR_SWITCH, 0), ZRM_SUCCESS);
        QCOMPARE(f.device().SetAttribute(ZRM_ATTR_SENSOR_SWITCH, 5), ZRM_SUCCESS);
        const std::vector<SimControlRecord> cRecords = f.pSensor->controlRequests();
        QCOMPARE(cRecords.size(), size_t(2));
        QCOMPARE(cRecords[0].bRequest, uint8_t(11));
        QCOMPARE(cRecords[0].wValue, uint16_t(1));
        QCOMPARE(cRecords[1].wValue, uint16_t(0));

        long lValue = -1;
        QCOMPARE(f.device().GetAttribute(ZRM_ATTR_SESSION_VALUE_ALIAS, &lValue), ZRM_SUCCESS);
        QCOMPARE(lValue, 0l);
        QCOMPARE(f.device().SetAttribute(ZRM_ATTR_SESSION_VALUE, 1234), ZRM_SUCCESS);
        QCOMPARE(f.device().GetAttribute(ZRM_ATTR_SESSION_VALUE, &lValue), ZRM_SUCCESS);
        QCOMPARE(lValue, 1234l);
        QCOMPARE(f.device().SetAttribute(0x3FFF0001, 1), ZRM_ERR_UNKNOWN_ATTRIBUTE);
        QCOMPARE(f.device().GetAttribute(0x3FFF0001, &lValue), ZRM_ERR_UNKNOWN_ATTRIBUTE);
    }

    void vendorRequestsReachTheSensor()
    {
        SimSensorConfig cConfig;
        cConfig.bReady = true;
        OpenFixture f(cConfig);
        char aReady[1] = {0};
        QCOMPARE(f.device().SendVendorInRequest(aReady, 1, 6, 6, 0), 0l);
        QCOMPARE(aReady[0], char(1));
        QCOMPARE(f.device().SendVendorOutRequest(8, 1, 1), 0l);
        QCOMPARE(f.device().SendVendorOutRequest(99, 0, 0), -1l); // refused by the sensor
        QCOMPARE(f.device().SendVendorInRequest(aReady, -1, 6, 6, 0), -1l);
        QCOMPARE(f.device().SendVendorInRequest(nullptr, 1, 6, 6, 0), -1l);
        QCOMPARE(f.pSensor->controlRequests().size(), size_t(3));
    }

    void queuesOutliveClosingUntilEmptied()
    {
        OpenFixture f;
        QVERIFY(f.deliver({floats('L', 1, 1, 1.0f), withError(words('N', 1, 1, 1), 0x84)}));
        QCOMPARE(f.device().Close(), ZRM_SUCCESS);
        QCOMPARE(f.device().Open(), ZRM_SUCCESS);
        QCOMPARE(f.device().QueueSize(), 2l);
        f.device().ClearAllQueues();
        QCOMPARE(f.device().QueueSize(), 0l);
        QCOMPARE(f.device().GetError(), 0l);
        QCOMPARE(peek(f.device()), std::make_tuple(-1l, -1l, -1l));
    }
};

QTEST_GUILESS_MAIN(TestZrmDevice)
#include "tst_zrmdevice.moc"
