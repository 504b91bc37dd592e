// The exported interface of libVkZrmLib.so on its simulated bus, used as a client
// in another library would use it. One driver object serves the whole process, so
// every test leaves the bus empty and its callbacks unregistered.

#include "apihelpers.h"
#include "callrecords.h"

#include "VkZrmLib.h"

#include <QtTest>

#include <malloc.h>

#include <condition_variable>
#include <functional>
#include <mutex>
#include <vector>

namespace {

// Upper bound on a wait for a callback: a notification that never comes fails the test after ten
// seconds instead of hanging the run.
constexpr auto kGuard = std::chrono::seconds(10);
// The status codes are written as long literals and are positive where long has 64 bits. open()
// depends on this when it negates a status to tell it from a handle.
constexpr long kInvalidResource = 0xC0000002L;
constexpr long kInvalidSession = 0xC0000006L;
constexpr long kUnplugged = 0xC0000001L;

// One callback invocation. Equality covers all four fields, so comparing whole vectors also checks
// the number and the order of the calls.
struct Call
{
    int iKind;
    long lSession;
    long lValue;
    long lContext;
    bool operator==(const Call& c) const
    {
        return iKind == c.iKind && lSession == c.lSession && lValue == c.lValue && lContext == c.lContext;
    }
};

// What the callbacks saw; they run on the library's threads.
struct CallbackLog
{
    // Shared by the callbacks and the test thread. deviceChanged() also waits on it while held,
    // which leaves the log readable in the meantime.
    std::mutex cMutex;
    std::condition_variable cChanged;
    std::vector<Call> cCalls;
    std::vector<long> alDeviceCounts; // sensors listed when each device change came
    // Makes the first deviceChanged() call stay inside the callback until bReleased is set; later
    // calls pass straight through.
    bool bHoldFirstChange = false;
    bool bReleased = false;

    // Counts from the last cleanup(), not from the moment of the call, so a change that came
    // earlier satisfies it at once. Returns false when kGuard runs out.
    bool waitForChanges(size_t iCount)
    {
        std::unique_lock<std::mutex> cLock(cMutex);
        return cChanged.wait_for(cLock, kGuard, [&] { return alDeviceCounts.size() >= iCount; });
    }
    // The flag is set under the mutex, so a callback about to wait cannot miss it. It stays set
    // until cleanup(), which makes a second call harmless.
    void release()
    {
        std::lock_guard<std::mutex> cLock(cMutex);
        bReleased = true;
        cChanged.notify_all();
    }
    std::vector<Call> calls(int iKind) { return callsOfKind(cMutex, cCalls, iKind); }
};
// The callbacks are plain functions that get only longs, so they reach the log through this
// pointer. It must be set before a callback is registered.
CallbackLog* s_pLog = nullptr;

// Asks the library for the list before taking the log's mutex, so no library call is made while
// that mutex is held. A count of -1 in the log means the length could not be read.
void deviceChanged(long)
{
    ZrmLockDeviceList();
    long lCount = -1;
    ZrmGetDeviceListLength(&lCount);
    std::unique_lock<std::mutex> cLock(s_pLog->cMutex);
    s_pLog->alDeviceCounts.push_back(lCount);
    s_pLog->cChanged.notify_all();
    // The entry is already stored and announced here, so the test can see the call while it is
    // held. Waiting gives up the mutex; otherwise waitForChanges() and release() would block.
    if (s_pLog->bHoldFirstChange && s_pLog->alDeviceCounts.size() == 1)
        s_pLog->cChanged.wait(cLock, [] { return s_pLog->bReleased; });
}

// The callback signature has no field for the kind of event, so the kind is a template argument
// and each event gets its own function to register.
template <int Kind>
void sessionEvent(long lSession, long lValue, long lContext)
{
    std::lock_guard<std::mutex> cLock(s_pLog->cMutex);
    s_pLog->cCalls.push_back(Call{Kind, lSession, lValue, lContext});
}

enum { DATA, COMMAND, ERROR, STATE, ALIVE };

// A failure gives a list with one telling entry, so it matches neither an empty list nor an
// expected serial, and it shows in the test's output.
QStringList listedSerials()
{
    QStringList cSerials;
    long lCount = 0;
    if (ZrmLockDeviceList() != 0 || ZrmGetDeviceListLength(&lCount) != 0)
        return {"listing failed"};
    for (long i = 0; i < lCount; ++i) {
        char szSerial[64] = {};
        // Null is passed for the fields that are not wanted. The status is not looked at; the
        // zeroed buffer yields an empty serial if nothing is written.
        ZrmGetDeviceInfo(i, nullptr, nullptr, szSerial, nullptr);
        cSerials << szSerial;
    }
    return cSerials;
}

// Two calls that must answer the same; -1 when they do not.
long agreed(long lFirst, long lSecond)
{
    return lFirst == lSecond ? lFirst : -1;
}

// The shapes of call that a data row can supply. Rows wrap their lambdas in these types
// explicitly, because Qt Test requires the streamed value to have exactly the type of its column.
typedef std::function<long(long lSession)> SessionCall;
typedef std::function<long(long lSession, long lRoom)> TakingCall;
typedef std::function<long(long lSession, long* plLength)> LengthCall;

} // namespace

// Needed for addColumn() and QFETCH with these types. The macro specialises a Qt template and so
// has to stand at global scope, outside the unnamed namespace.
Q_DECLARE_METATYPE(SessionCall)
Q_DECLARE_METATYPE(TakingCall)
Q_DECLARE_METATYPE(LengthCall)

class TestZrmApi : public QObject
{
    Q_OBJECT

private:
    // The object behind s_pLog; its contents last for one test or data row and are then cleared by
    // cleanup().
    CallbackLog m_cLog;
    QList<QByteArray> m_cPlugged;
    QList<long> m_cSessions;

    // Plugs a sensor of the test; unplugged again by cleanup().
    bool plug(const QByteArray& aName, const QByteArray& aKeys)
    {
        // Noted before the command runs, so cleanup() also tries to unplug a sensor whose plug
        // command reported a failure.
        m_cPlugged << aName;
        return sim("plug " + aName + " " + aKeys);
    }
    // Takes the name off the list as well, so cleanup() does not unplug the sensor a second time.
    bool unplug(const QByteArray& aName)
    {
        m_cPlugged.removeAll(aName);
        return sim("unplug " + aName);
    }
    // Returns the handle, or the negated status on failure: 0xC0000002 becomes -0xC0000002.
    // Callers can therefore test for > 0 or compare with a negated code. The handle is noted in
    // either case, so the list may hold duplicates and values that are no open session.
    long open(const char* pszPattern)
    {
        long lSession = 0;
        const long lStatus = ZrmOpenSensor(pszPattern, &lSession);
        m_cSessions << lSession;
        return lStatus == 0 ? lSession : -lStatus;
    }
    // An opened sensor of the plain kind.
    long openSensor(const QByteArray& aName)
    {
        // Zero stands for a failed plug and a negative value for a failed open, so one check for >
        // 0 covers both.
        if (!plug(aName, "product=0x0003 serial=" + aName))
            return 0;
        // The pattern repeats the product and serial given to plug(): "cmd" is opened as
        // USB::0x1d7e::0x0003::cmd. The temporary string lives until open() has returned.
        return open(("USB::0x1d7e::0x0003::" + aName).constData());
    }

private slots:
    // Qt Test runs this once, before the tests. The driver is not closed anywhere here, so the
    // tests share its state and depend on cleanup() to restore it.
    void initTestCase()
    {
        s_pLog = &m_cLog;
        QVERIFY(sim("select"));
        QCOMPARE(ZrmOpenDriver(), 0l);
    }

    // Qt Test runs this after each test function and each data row, failed ones included. It must
    // therefore cope with a test that stopped at any of its checks.
    void cleanup()
    {
        // The callbacks go first, so that the unplugging below is not reported to the log.
        ZrmSetNotifyCallbackDeviceChanged(nullptr, 0);
        ZrmSetNotifyCallbackDataAvailable(nullptr, 0);
        ZrmSetNotifyCallbackCommandAccepted(nullptr, 0);
        ZrmSetNotifyCallbackErrorOccurred(nullptr, 0);
        ZrmSetNotifyCallbackStateChanged(nullptr, 0);
        ZrmSetNotifyCallbackStillAlive(nullptr, 0);
        DisableFirmwareLoad(nullptr);
        // A test that failed before its own release() would leave a library thread waiting in
        // deviceChanged().
        m_cLog.release();
        for (const QByteArray& aName : m_cPlugged)
            sim("unplug " + aName);
        // An unplugged sensor's handle stays taken until it is closed, so closing is needed even
        // after the unplugging. The status is ignored because the list can hold handles that are
        // closed already or occur twice.
        for (long lSession : m_cSessions)
            ZrmCloseSensor(lSession);
        m_cPlugged.clear();
        m_cSessions.clear();
        // Keeps the clock settings of pendingSensorIsAddedATenthOfASecondAfterItIsReady() from
        // reaching the next test.
        sim("clock reset");
        std::lock_guard<std::mutex> cLock(m_cLog.cMutex);
        m_cLog.cCalls.clear();
        m_cLog.alDeviceCounts.clear();
        // bReleased has to go back to false, or the next test that holds a callback would see it
        // pass straight through.
        m_cLog.bHoldFirstChange = m_cLog.bReleased = false;
    }

    void driverOpensOnceAndListsTheSensors()
    {
        // initTestCase() has opened the driver already; opening it again succeeds too.
        QCOMPARE(ZrmOpenDriver(), 0l);
        QVERIFY(plug("z21", "product=0x0003 type=ZRM-Z21 serial=100123 hub=1 port=2"));
        QVERIFY(plug("z81", "product=0x0023 type=ZRM-Z81 serial=200042 hub=3 port=1"));
        QCOMPARE(ZrmLockDeviceList(), 0l);
        long lCount = 0;
        QCOMPARE(ZrmGetDeviceListLength(&lCount), 0l);
        QCOMPARE(lCount, 2l);
        char szName[128], szType[64], szSerial[64], szResource[129];
        long lConnected = 0;
        // Indexes start at zero and follow the order of plugging here: 1 is the second sensor, and
        // 2, asked for below, is the first index past the end.
        QCOMPARE(ZrmGetDeviceInfo(1, szName, szType, szSerial, &lConnected), 0l);
        QCOMPARE(QByteArray(szName), QByteArray("USB::0x1d7e::0x0023::200042"));
        QCOMPARE(QByteArray(szType), QByteArray("ZRM-Z81"));
        QCOMPARE(QByteArray(szSerial), QByteArray("200042"));
        QCOMPARE(lConnected, 1l);
        QCOMPARE(ZrmGetResourceName(0, szResource, sizeof(szResource)), 0l);
        QCOMPARE(QByteArray(szResource), QByteArray("USB::0x1d7e::0x0003::100123"));
        QCOMPARE(ZrmGetDeviceInfo(2, szName, szType, szSerial, &lConnected), 0xC0000008L);
        QCOMPARE(ZrmCommitDeviceList(), 0l);
        QVERIFY(GetRootHubCount() >= 4);
        // The same hub and port numbers that z21 was plugged with lead back to its resource name.
        QCOMPARE(GetPortResource(1, 2, szResource), 0l);
        QCOMPARE(QByteArray(szResource), QByteArray("USB::0x1d7e::0x0003::100123"));
    }

    void sessionsOpenByPatternAndEndWithTheirSensor()
    {
        QVERIFY(plug("a", "product=0x0003 serial=10012A"));
        QVERIFY(plug("b", "product=0x0016 serial=500001"));
        // The serial is 10012A, so a pattern that stops partway through the serial is enough.
        // Further down, the serial is left out altogether and the vendor is given as an asterisk.
        const long lFirst = open("USB::0x1d7e::0x0003::10012");
        QVERIFY(lFirst > 0);
        QCOMPARE(open("USB::0x1d7e::0x0003::10012"), -kInvalidResource); // already open
        const long lSecond = open("USB::*::0x0016");
        QVERIFY(lSecond > 0 && lSecond != lFirst);

        // Closed: the handle is invalid until the sensor is opened again, with the same handle.
        QCOMPARE(ZrmCloseSensor(lFirst), 0l);
        QCOMPARE(ZrmDataAvailable(lFirst, nullptr), kInvalidSession);
        QCOMPARE(ZrmCloseSensor(lFirst), kInvalidSession);
        QCOMPARE(open("USB::0x1d7e::0x0003"), lFirst);

        // Unplugged while open: the handle says so until it is closed, then its slot is reused.
        QVERIFY(unplug("a"));
        // With its sensor gone the pattern finds nothing to open, while the old handle answers
        // with a different code until it is closed.
        QCOMPARE(open("USB::0x1d7e::0x0003"), -kInvalidResource);
        QCOMPARE(ZrmDataAvailable(lFirst, nullptr), kUnplugged);
        QCOMPARE(ZrmCloseSensor(lFirst), 0l);
        QCOMPARE(ZrmDataAvailable(lFirst, nullptr), kInvalidSession);
        QVERIFY(plug("c", "product=0x0083 serial=C"));
        // Sensor b still holds lSecond. The handle freed by sensor a goes to a sensor of another
        // product, so a handle kept after closing may come to mean a different sensor.
        QCOMPARE(open("USB::*::0x0083"), lFirst);
    }

    void sensorIdentityComesFromItsUsbDescriptors()
    {
        QVERIFY(plug("id", "product=0x0016 type=ZRM-Z51 serial=ID-9 manufacturer=\"Valdmark GmbH\" release=0x0408"));
        const long lSession = open("USB::*::0x0016::ID-9");
        QVERIFY(lSession > 0);
        char szName[129], szType[65], szSerial[65];
        QCOMPARE(ZrmGetSensorInfo(lSession, szName, szType, szSerial), 0l);
        QCOMPARE(QByteArray(szName), QByteArray("USB::0x1d7e::0x0016::ID-9"));
        QCOMPARE(QByteArray(szType), QByteArray("ZRM-Z51"));
        QCOMPARE(QByteArray(szSerial), QByteArray("ID-9"));

        char szVendor[10] = "untouched";
        unsigned int iVendor = 0, iProduct = 0;
        // With a room of zero the name buffer is not written, yet the two numbers are still
        // delivered.
        QCOMPARE(ZrmGetVendorProductID(lSession, szVendor, 0, &iVendor, &iProduct), 0l);
        QCOMPARE(QByteArray(szVendor), QByteArray("untouched"));
        // Room for five gives four characters and the closing zero: "Valdmark GmbH" becomes
        // "Vald". The null pointers are accepted, so iVendor and iProduct checked below still come
        // from the call before.
        QCOMPARE(ZrmGetVendorProductID(lSession, szVendor, 5, nullptr, nullptr), 0l);
        QCOMPARE(QByteArray(szVendor), QByteArray("Vald"));
        QCOMPARE(iVendor, 0x1D7Eu);
        QCOMPARE(iProduct, 0x0016u);

        zrmz_sensor_info cInfo;
        // A known filler makes it possible to prove below that the reserved bytes are not written.
        memset(&cInfo, 0x5A, sizeof(cInfo));
        QCOMPARE(ZrmGetDescriptor(lSession, &cInfo), 0l);
        // 18 is the length of a standard USB device descriptor, not the size of this larger
        // structure.
        QCOMPARE(int(cInfo.bLength), 18);
        QCOMPARE(cInfo.idProduct, (unsigned short)0x0016);
        QCOMPARE(cInfo.bcdDevice, (unsigned short)0x0408);
        QCOMPARE(QByteArray(cInfo.reserved, 128), QByteArray(128, 0x5A)); // left untouched
        QCOMPARE(QByteArray(cInfo.manufacturer), QByteArray("Valdmark GmbH"));
        QCOMPARE(QByteArray(cInfo.serialNumber), QByteArray("ID-9"));
        QCOMPARE(ZrmGetDescriptor(lSession, nullptr), 0xC0000012L);
    }

    void pendingSensorIsAddedATenthOfASecondAfterItIsReady()
    {
        // From here on the test moves the clock itself with "clock advance", so the delay can be
        // measured exactly.
        QVERIFY(sim("clock manual on"));
        QCOMPARE(ZrmSetNotifyCallbackDeviceChanged(&deviceChanged, 0), 0l);
        QVERIFY(plug("late", "product=0x0150 type=ZRM18T serial=L1 ready=0"));
        QVERIFY(sim("clock sleepers 1")); // the first try is over; the monitor waits for its tick
        QVERIFY(sim("set late ready=1"));
        // The sensor is ready now but still not listed: readiness alone does not add it, the
        // monitor's next tick does.
        QVERIFY(listedSerials().isEmpty());
        QByteArray aBefore, aAfter;
        QVERIFY(sim("clock now", &aBefore));
        QVERIFY(sim("clock advance 100"));
        QVERIFY(m_cLog.waitForChanges(1));
        QVERIFY(sim("clock now", &aAfter));
        // Shows that the sensor was added after exactly 100 units of the simulated clock, however
        // long the test really took.
        QCOMPARE(aAfter.toLong() - aBefore.toLong(), 100l);
        QCOMPARE(listedSerials(), QStringList{"L1"});
    }

    void deviceChangesDuringTheCallbackCollapseIntoOne()
    {
        // Set before the callback is registered, so that the very first call is already held.
        m_cLog.bHoldFirstChange = true;
        QCOMPARE(ZrmSetNotifyCallbackDeviceChanged(&deviceChanged, 0), 0l);
        QVERIFY(plug("d1", "serial=D1"));
        QVERIFY(m_cLog.waitForChanges(1)); // and is held in the callback
        QVERIFY(plug("d2", "serial=D2"));
        QVERIFY(plug("d3", "serial=D3"));
        m_cLog.release();
        QVERIFY(m_cLog.waitForChanges(2));
        // Unplugged only after the second call has come; earlier, this change could merge with the
        // two arrivals and the count of 2 would not be seen separately.
        QVERIFY(unplug("d1"));
        QVERIFY(m_cLog.waitForChanges(3));
        // One call for the two arrivals during the first; had they counted twice, a
        // call seeing three sensors would come before the one that sees two.
        std::lock_guard<std::mutex> cLock(m_cLog.cMutex);
        QCOMPARE(m_cLog.alDeviceCounts, (std::vector<long>{1, 3, 2}));
    }

    void removingCallsWithoutRoomAnswerTheSizeAndKeepTheItem_data()
    {
        // Each row gives the packets of one complete item, the calls that read its length, ask
        // without room and take it, then its size and the status for an empty queue. The values
        // must be streamed in the order of these columns.
        QTest::addColumn<QByteArrayList>("aPackets");
        QTest::addColumn<LengthCall>("fLength");
        QTest::addColumn<SessionCall>("fWithoutRoom");
        QTest::addColumn<TakingCall>("fTake");
        QTest::addColumn<long>("lSize");
        QTest::addColumn<long>("lEmpty");
        // Closes the string and binary answers; the two arrays are closed by a Z packet instead.
        const QByteArray aReceipt = SensorPacket('R', 1, 2).hex();
        QTest::newRow("string")
            << QByteArrayList{SensorPacket('T', 5, 1).bytes(6, "Hello").hex(), aReceipt}
            << LengthCall([](long s, long* pl) { return ZrmGetStringResultLength(s, pl); })
            << SessionCall([](long s) {
                   char aBuffer[16];
                   // A missing buffer and a room of zero must both count as having no room.
                   return agreed(ZrmGetStringResult(s, nullptr, 8), ZrmGetStringResult(s, aBuffer, 0));
               })
            << TakingCall([](long s, long lRoom) {
                   char aBuffer[16] = {};
                   const long lStatus = ZrmGetStringResult(s, aBuffer, lRoom);
                   // The text is checked even when the room is one too small, so a cut result must
                   // still deliver its beginning. A wrong text turns the status into -1.
                   return QByteArray(aBuffer, 5) == "Hello" ? lStatus : -1;
               })
            << 10l << 0xC000000BL; // the packet's ten characters, zeros included
        // The leading 03 counts the bytes that follow and is not part of the result: a1 b2 c3 make
        // a size of 3.
        QTest::newRow("binary")
            << QByteArrayList{SensorPacket('B').bytes(6, QByteArray::fromHex("03a1b2c3")).hex(), aReceipt}
            << LengthCall([](long s, long* pl) { return ZrmGetBinaryResultLength(s, pl); })
            << SessionCall([](long s) {
                   unsigned char aBuffer[4];
                   long lLength = 0;
                   // Here a missing length pointer also counts as no room, even with a buffer that
                   // is large enough.
                   return agreed(ZrmGetBinaryResult(s, aBuffer, 4, nullptr), ZrmGetBinaryResult(s, nullptr, 4, &lLength));
               })
            << TakingCall([](long s, long lRoom) {
                   unsigned char aBuffer[4] = {};
                   long lLength = 0;
                   const long lStatus = ZrmGetBinaryResult(s, aBuffer, lRoom, &lLength);
                   // The length is the whole block's even when the buffer holds only two of the
                   // three bytes. The array calls below differ: they report the number actually
                   // copied.
                   return lLength == 3 && aBuffer[0] == 0xA1 ? lStatus : -1;
               })
            << 3l << 0xC000000FL;
        // Four values in two packets. The second carries 3, the number of values already sent,
        // then the fourth value and two words of all ones, which do not count towards the size.
        QTest::newRow("float array")
            << QByteArrayList{SensorPacket('A').real(0, 1.5f).real(1, 2.5f).real(2, 3.5f).hex(),
                              SensorPacket('A').u16(2, 3).real(0, 4.5f).word(1, ~0u).word(2, ~0u).hex(),
                              SensorPacket('Z', 0).hex()}
            << LengthCall([](long s, long* pl) { return ZrmGetFloatArrayLength(s, pl); })
            << SessionCall([](long s) {
                   float adValues[4];
                   return agreed(ZrmGetFloatArray(s, nullptr, 4, nullptr), ZrmGetFloatArray(s, adValues, 0, nullptr));
               })
            << TakingCall([](long s, long lRoom) {
                   float adValues[4] = {};
                   long lCopied = -1;
                   const long lStatus = ZrmGetFloatArray(s, adValues, lRoom, &lCopied);
                   // With room for three, three values are copied and reported although the status
                   // says the room was too small.
                   return lCopied == std::min(lRoom, 4l) && adValues[0] == 1.5f ? lStatus : -1;
               })
            << 4l << 0xC0000010L;
        // Each packet holds one value for each of the three arrays, so two packets make a size of
        // 2. Only the last array is asked for, and its first value is the third number of the
        // first packet, 2.0.
        QTest::newRow("auxiliary array")
            << QByteArrayList{SensorPacket('P').real(0, 1.0f).real(1, 0.1f).real(2, 2.0f).hex(),
                              SensorPacket('P').u16(2, 1).real(0, 3.0f).real(1, 0.3f).real(2, 4.0f).hex(),
                              SensorPacket('Z', 2).hex()}
            << LengthCall([](long s, long* pl) { return ZrmGetAuxFloatArrayLength(s, pl); })
            << SessionCall([](long s) {
                   float adPeak[2];
                   // A negative room is treated like a room of zero.
                   return agreed(ZrmGetAuxFloatArray(s, nullptr, nullptr, adPeak, 0, nullptr),
                                 ZrmGetAuxFloatArray(s, nullptr, nullptr, adPeak, -1, nullptr));
               })
            << TakingCall([](long s, long lRoom) {
                   float adPeak[2] = {};
                   long lCopied = -1;
                   const long lStatus = ZrmGetAuxFloatArray(s, nullptr, nullptr, adPeak, lRoom, &lCopied);
                   return lCopied == std::min(lRoom, 2l) && adPeak[0] == 2.0f ? lStatus : -1;
               })
            << 2l << 0xC0000010L;
    }
    void removingCallsWithoutRoomAnswerTheSizeAndKeepTheItem()
    {
        QFETCH(QByteArrayList, aPackets);
        QFETCH(LengthCall, fLength);
        QFETCH(SessionCall, fWithoutRoom);
        QFETCH(TakingCall, fTake);
        QFETCH(long, lSize);
        QFETCH(long, lEmpty);
        const long lSession = openSensor("results");
        QVERIFY(lSession > 0);
        // Two equal items are queued, because the take with too little room uses up the first and
        // the take with enough room needs another.
        for (int iRound = 0; iRound < 2; ++iRound)
            QVERIFY(sim("send results " + aPackets.join(' ')));

        QCOMPARE(fLength(lSession, nullptr), 0l);
        long lLength = -1;
        QCOMPARE(fLength(lSession, &lLength), 0l);
        QCOMPARE(lLength, lSize);
        // The answer is a size, not a status: 10 for the string row. That the item stays is proved
        // by the two takes below, which both still find one.
        QCOMPARE(fWithoutRoom(lSession), lSize);
        QCOMPARE(fTake(lSession, lSize - 1), 0xC0000017L); // removed all the same
        QCOMPARE(fTake(lSession, lSize), 0l);
        QCOMPARE(fLength(lSession, &lLength), lEmpty);
        QCOMPARE(lLength, 0l);
        // With nothing queued the same call answers the status for an empty queue instead of a
        // size.
        QCOMPARE(fWithoutRoom(lSession), lEmpty);
        QCOMPARE(fLength(12345, &lLength), kInvalidSession);
    }

    void resultsAreTakenInOrderOfArrival()
    {
        const long lSession = openSensor("values");
        QVERIFY(lSession > 0);
        long lType = -1, lGroup = -1, lParam = -1;
        // Nothing has arrived yet: the call reports a status of its own and leaves the caller's
        // variable as it was.
        QCOMPARE(ZrmGetData(lSession, &lType, &lGroup, &lParam), 0xC000000AL);
        QCOMPARE(lType, -1l);
        QVERIFY(sim("send values " + SensorPacket('E', 3, 4).real(0, -20.5f).hex() + " " +
                    SensorPacket('N', 7, 1).word(0, 0xFFFFFFFFu).hex() + " " +
                    SensorPacket('M', 8, 2).word(2, 5).hex()));
        long lCount = 0;
        QCOMPARE(ZrmDataAvailable(lSession, &lCount), 0l);
        QCOMPARE(lCount, 3l);
        // Describes the oldest result without removing it; the float is still there to be taken
        // further down.
        QCOMPARE(ZrmGetData(lSession, &lType, &lGroup, &lParam), 0l);
        QCOMPARE(lType, 7l);
        QCOMPARE(lGroup, 3l);
        QCOMPARE(lParam, 4l);
        long alWords[3] = {};
        // The long is second in line. Each typed call takes the oldest result of its own type, so
        // the float before it stays, as the next ZrmGetData shows.
        QCOMPARE(ZrmGetLongResult(lSession, &alWords[0], nullptr, nullptr), 0l);
        QCOMPARE(alWords[0], 0xFFFFFFFFL); // widened without sign
        QCOMPARE(ZrmGetData(lSession, &lType, nullptr, nullptr), 0l);
        QCOMPARE(lType, 7l);
        float dValue = 0;
        QCOMPARE(ZrmGetFloatResult(lSession, &dValue, nullptr, nullptr), 0l);
        QCOMPARE(dValue, -20.5f);
        QCOMPARE(ZrmGetBitfieldResult(lSession, nullptr, nullptr, &alWords[2]), 0l);
        QCOMPARE(alWords[2], 5l);
        // The only float is gone, and the status says so even though no output was asked for.
        QCOMPARE(ZrmGetFloatResult(lSession, nullptr, nullptr, nullptr), 0xC000000CL);
        QCOMPARE(ZrmGetTriggerState(lSession, &lType), 0l);
        QCOMPARE(lType, 3l);
        QVERIFY(sim("send values " + SensorPacket('L', 1, 1).hex()));
        QCOMPARE(ZrmEmptyAllBuffers(lSession), 0l);
        QCOMPARE(ZrmDataAvailable(lSession, &lCount), 0l);
        QCOMPARE(lCount, 0l);
    }

    void callbacksReportWhatTheSensorSends()
    {
        const long lSession = openSensor("events");
        QVERIFY(lSession > 0);
        // A different context for each callback, so that one called with another's context shows
        // in the comparison.
        QCOMPARE(ZrmSetNotifyCallbackDataAvailable(&sessionEvent<DATA>, 11), 0l);
        QCOMPARE(ZrmSetNotifyCallbackCommandAccepted(&sessionEvent<COMMAND>, 12), 0l);
        QCOMPARE(ZrmSetNotifyCallbackErrorOccurred(&sessionEvent<ERROR>, 13), 0l);
        QCOMPARE(ZrmSetNotifyCallbackStateChanged(&sessionEvent<STATE>, 14), 0l);
        QCOMPARE(ZrmSetNotifyCallbackStillAlive(&sessionEvent<ALIVE>, 15), 0l);
        QVERIFY(sim("send events " + SensorPacket('L', 2, 3).error(0x81).hex() + " " + SensorPacket('Z', 2).hex() +
                    " " + SensorPacket('z', 9).hex() + " " + SensorPacket('R').u16(2, 0x0304).hex()));
        // The log is compared without waiting, so this depends on the callbacks having run by the
        // time the send command returns.
        QCOMPARE(m_cLog.calls(DATA), (std::vector<Call>{Call{DATA, lSession, 6, 11}}));
        // The code is the sensor's own error number added to 0xD0000000: 0x81 gives 0xD0000081.
        // The same packet also counts as data, seen in the check above.
        QCOMPARE(m_cLog.calls(ERROR), (std::vector<Call>{Call{ERROR, lSession, 0xD0000081L, 13}}));
        QCOMPARE(m_cLog.calls(STATE), (std::vector<Call>{Call{STATE, lSession, 2, 14}}));
        QCOMPARE(m_cLog.calls(ALIVE), (std::vector<Call>{Call{ALIVE, lSession, 9, 15}}));
        QCOMPARE(m_cLog.calls(COMMAND), (std::vector<Call>{Call{COMMAND, lSession, 0x0304, 12}}));

        // With the error callback errors are not queued; without it they are.
        long lCode = -1;
        // An empty error queue is no failure: the status is 0 and the code is 0.
        QCOMPARE(ZrmGetError(lSession, &lCode), 0l);
        QCOMPARE(lCode, 0l);
        QCOMPARE(ZrmSetNotifyCallbackErrorOccurred(nullptr, 0), 0l);
        QVERIFY(sim("send events " + SensorPacket('L').error(0x89).hex() + " " + SensorPacket('L').error(0x84).hex()));
        // A null pointer is refused without using up an error: the next call still gets the older
        // one, 0x89. Emptying the queue then drops 0x84.
        QCOMPARE(ZrmGetError(lSession, nullptr), 0xC0000012L);
        QCOMPARE(ZrmGetError(lSession, &lCode), 0l);
        QCOMPARE(lCode, 0xD0000089L);
        QCOMPARE(ZrmEmptyErrorQueue(lSession), 0l);
        QCOMPARE(ZrmGetError(lSession, &lCode), 0l);
        QCOMPARE(lCode, 0l);
    }

    // A sensor whose answer never ends: the library drops the answer at its limit
    // and says so once in the error queue; while the stream goes on, twice the limit
    // more, its memory stays where it was; the receipt ends the dropped answer and the
    // next one is taken whole.
    void endlessAnswerEndsWithAnErrorAndBoundedMemory_data()
    {
        QTest::addColumn<QByteArray>("aKind");
        QTest::addColumn<qint64>("iPacketBytes");
        // The number is what one packet adds to the answer; it turns the limit in bytes into a
        // number of packets.
        QTest::newRow("text") << QByteArray("text") << qint64(10);
        QTest::newRow("binary block") << QByteArray("binary") << qint64(9);
    }
    void endlessAnswerEndsWithAnErrorAndBoundedMemory()
    {
        QFETCH(QByteArray, aKind);
        QFETCH(qint64, iPacketBytes);
        const long lSession = openSensor("endless");
        QVERIFY(lSession > 0);
        // The limit is 1048576 bytes, which makes 104857 text packets or 116508 binary ones.
        const qint64 iLimitPackets = (qint64(1) << 20) / iPacketBytes;
        // The number of packets streamed so far, or -1 if the simulation does not answer, which
        // fails the checks that use it.
        auto fStreamed = [] {
            QByteArray aReply;
            return sim("stream endless", &aReply) ? aReply.toLongLong() : -1;
        };
        // Counts the bytes in use from malloc in the whole process, not just the library's, which
        // is why the comparison below allows some slack.
        const size_t iHeapBefore = mallinfo2().uordblks;
        QVERIFY(sim("stream endless " + aKind));
        // The first error taken is kept: the macro asks once more after it came.
        long lCode = 0;
        auto fFirstError = [&] {
            if (lCode == 0)
                ZrmGetError(lSession, &lCode);
            return lCode;
        };
        QTRY_VERIFY_WITH_TIMEOUT(fFirstError() != 0, 30000);
        QCOMPARE(lCode, 0xC0000023L);
        const qint64 iAtError = fStreamed();
        // The error must not come early: for text, no sooner than packet 104847, ten short of the
        // limit.
        QVERIFY2(iAtError >= iLimitPackets - 10, qPrintable(QString::number(iAtError)));
        const size_t iHeapAtError = mallinfo2().uordblks;
        QTRY_VERIFY_WITH_TIMEOUT(fStreamed() > iAtError + 2 * iLimitPackets, 30000);
        const size_t iHeapAfter = mallinfo2().uordblks;
        // Stopped before the receipt is sent, so that no late packet starts another answer after
        // it.
        QVERIFY(sim("stream endless off"));
        // A quarter of the limit, so an answer still held at its full size would exceed it.
        // Comparing with the heap before the stream shows that the dropped part was given back.
        const size_t iSlack = 256 * 1024;
        QVERIFY2(iHeapAfter < iHeapAtError + iSlack && iHeapAfter < iHeapBefore + iSlack,
                 qPrintable(QString("heap %1 before, %2 at the error, %3 after").arg(iHeapBefore).arg(iHeapAtError).arg(iHeapAfter)));

        QVERIFY(sim("send endless " + SensorPacket('R').hex()));
        long lCount = -1;
        QCOMPARE(ZrmDataAvailable(lSession, &lCount), 0l);
        // The dropped answer leaves no shortened result behind, and the check below finds no
        // second error for it.
        QCOMPARE(lCount, 0l);
        QCOMPARE(ZrmGetError(lSession, &lCode), 0l);
        QCOMPARE(lCode, 0l);
        QVERIFY(sim("send endless " + SensorPacket('T', 5, 1).bytes(6, "0123456789").hex() + " " + SensorPacket('R').hex()));
        QCOMPARE(ZrmGetStringResult(lSession, nullptr, 0), 10l);
    }

    void commandsReachTheSensorAsSent()
    {
        const long lSession = openSensor("cmd");
        QVERIFY(lSession > 0);
        QCOMPARE(ZrmSendCommand(lSession, "*RST", 1000), 0l);
        char aBlock[3] = {1, 2, 3};
        QCOMPARE(ZrmSendBinaryBlock(lSession, "CAL:DATA", aBlock, 3, 1000), 0l);
        // A negative length is refused, with a different code for each of the two calls. Neither
        // leaves a trace in the list of commands compared below.
        QCOMPARE(ZrmSendBinaryBlock(lSession, "CAL:DATA", aBlock, -1, 1000), 0xC0000014L);
        QCOMPARE(ZrmWriteDL(lSession, aBlock, -1, 0), 0xC0000012L);
        QByteArray aReceived;
        QVERIFY(sim("commands cmd", &aReceived));
        // The block header is a hash sign, the number of length digits and the length: #13 for
        // three bytes. The data bytes themselves do not appear in this list.
        QCOMPARE(aReceived, QByteArray("*RST\nCAL:DATA #13\n"));
        // Limits what the sensor accepts, so that the command that went through above now fails.
        QVERIFY(sim("set cmd write-budget=2"));
        QCOMPARE(ZrmSendCommand(lSession, "*RST", 1000), 0xD000000EL);
        QVERIFY(sim("set cmd write-budget=none"));
    }

    void vendorRequestsAndAttributes()
    {
        const long lSession = openSensor("vendor");
        QVERIFY(lSession > 0);
        char aInfo[128] = {};
        QCOMPARE(ZrmSendVendorInRequest(lSession, aInfo, sizeof(aInfo), 6, 5), 0l);
        // The buffer was zeroed and is larger than the text, so the comparison ends at the right
        // place.
        QCOMPARE(QByteArray(aInfo), QByteArray("ZRM application"));
        QCOMPARE(ZrmSendVendorOutRequest(lSession, 99, 0, 0), -1l); // the sensor refuses it
        QCOMPARE(ZrmClearDevice(lSession), 0l);
        QCOMPARE(ZrmClearDevice(lSession + 100), kInvalidSession);

        long lValue = -1;
        QCOMPARE(ZrmGetAttribute(lSession, 0x3FFF0008, &lValue), 0l);
        QCOMPARE(lValue, 0l);
        // Written through one attribute number and read back through another: 0x3FFF0008 gives 0
        // before and 42 after.
        QCOMPARE(ZrmSetAttribute(lSession, 0x3FFF0007, 42), 0l);
        QCOMPARE(ZrmGetAttribute(lSession, 0x3FFF0008, &lValue), 0l);
        QCOMPARE(lValue, 42l);
        QCOMPARE(ZrmSetAttribute(lSession, 0x3FFF0020, 0), 0l);
        QCOMPARE(ZrmSetAttribute(lSession, 0x3FFF0001, 0), 0xC000001CL);
        // Zero is not a valid session, so the 0 that openSensor() returns on failure cannot be
        // mistaken for a handle.
        QCOMPARE(ZrmGetAttribute(0, 0x3FFF0001, &lValue), kInvalidSession);
    }

    void arrivalHookListsBootLoadersWhileInstalled()
    {
        // Static because a lambda can be passed as a plain function pointer only if it captures
        // nothing. It outlives the test and is therefore cleared first.
        static std::vector<std::string> s_asArrived;
        s_asArrived.clear();
        const ZrmArrivalHook pHook = [](const char* pszResource) -> const char* {
            // The name is copied into a string, so the log does not depend on how long the library
            // keeps its pointer.
            s_asArrived.push_back(pszResource);
            return nullptr;
        };
        QCOMPARE(DisableFirmwareLoad(pHook), 0l);
        QVERIFY(plug("boot", "product=0x0004 serial=B1 firmware=\"Boot loader 2.1\""));
        QCOMPARE(listedSerials(), QStringList{"B1"});
        QCOMPARE(s_asArrived, std::vector<std::string>{"USB::0x1d7e::0x0004::B1"});
        QCOMPARE(DisableFirmwareLoad(nullptr), 0l);
        QVERIFY(plug("boot2", "product=0x0004 serial=B2 firmware=\"Boot loader 2.1\""));
        // Without the hook the second boot loader is not listed, while the one that arrived under
        // the hook stays.
        QCOMPARE(listedSerials(), QStringList{"B1"});
    }
};

// Runs the tests with a QCoreApplication, so no display is needed. The moc file is included below
// because the Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(TestZrmApi)
#include "tst_zrmapi.moc"
