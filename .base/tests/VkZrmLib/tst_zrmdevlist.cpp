// The device list and its USB monitor on a simulated bus of the test's own:
// which devices are listed, pending sensors, handles and slots, resource patterns,
// the snapshot and the hub queries.

#include "eventloop.h"
#include "simbus/simusbbus.h"
#include "usbdescriptor.h"
#include "zrmclock.h"
#include "zrmdevice.h"
#include "zrmdevlist.h"
#include "zrmprotocol.h"
#include "zrmstatus.h"

#include <QtTest>

#include <condition_variable>
#include <fstream>
#include <functional>
#include <future>
#include <mutex>
#include <regex>
#include <thread>

using namespace zrmlib;
using namespace zrmlib::sim;

// Changes a sensor after it was plugged, for states that are set on the SimSensor object and not
// in its configuration.
typedef std::function<void(SimSensor&)> SensorSetup;
// Both types travel through QtTest data columns, which hold QVariants and need the metatype
// declaration.
Q_DECLARE_METATYPE(SimSensorConfig)
Q_DECLARE_METATYPE(SensorSetup)

namespace {

// Upper limit for waits in real time. It holds even while the library clock is set to manual, so a
// missing event fails a test instead of hanging it.
constexpr auto kGuard = std::chrono::seconds(10);

// Configuration with the given product and serial; the other fields keep the defaults of
// SimSensorConfig.
SimSensorConfig sensor(uint16_t iProduct, const std::string& sSerial)
{
    SimSensorConfig cConfig;
    cConfig.iProductId = iProduct;
    cConfig.sSerial = sSerial;
    return cConfig;
}

// The arrival hook is a plain function: it reports to the test through this.
struct ArrivalLog
{
    // Taken by record and waitFor, as the hook may run on another thread than the test.
    std::mutex cMutex;
    std::condition_variable cChanged;
    std::vector<std::string> asResources;
    std::vector<uint64_t> aiTimes; // on the library clock

    // Must point to a live log before the hook is installed, because record uses it without a null
    // check.
    static ArrivalLog* s_pLog;
    static const char* record(const char* pszResource)
    {
        // Both vectors grow under one lock, so the entries at the same index belong to the same
        // arrival.
        std::lock_guard<std::mutex> cLock(s_pLog->cMutex);
        s_pLog->asResources.push_back(pszResource);
        s_pLog->aiTimes.push_back(Clock::nowNs());
        s_pLog->cChanged.notify_all();
        return nullptr;
    }
    // Returns at once if enough arrivals were already recorded, and false if they do not come
    // within the guard time. The condition is tested under the lock, so an arrival just before the
    // wait is not missed.
    bool waitFor(size_t iCount)
    {
        std::unique_lock<std::mutex> cLock(cMutex);
        return cChanged.wait_for(cLock, kGuard, [&] { return asResources.size() >= iCount; });
    }
};
ArrivalLog* ArrivalLog::s_pLog = nullptr;

struct ListFixture
{
    // The bus outlives the driver object, which stops it.
    SimUsbBus cBus;
    std::unique_ptr<ZrmDevList> pList;

    // Kept apart from the construction of the fixture so that a test can plug sensors or prepare
    // the bus first. If the constructor throws, pList stays as it was and start can be called
    // again.
    void start() { pList = std::make_unique<ZrmDevList>(cBus); }

    // Takes a new snapshot of the list and copies its rows. Two calls can therefore differ; a test
    // that wants to see the old rows has to query pList directly.
    std::vector<DeviceInfo> snapshot()
    {
        pList->LockDeviceList();
        long lCount = 0;
        pList->GetDeviceListLength(&lCount);
        std::vector<DeviceInfo> cRows(static_cast<size_t>(lCount));
        for (long i = 0; i < lCount; ++i) {
            DeviceInfo& cRow = cRows[size_t(i)];
            pList->GetDeviceInfo(i, cRow.szName, cRow.szType, cRow.szSerial, nullptr);
            pList->GetResourceName(i, cRow.szResource, sizeof(cRow.szResource));
        }
        return cRows;
    }
    QStringList serials()
    {
        QStringList cSerials;
        for (const DeviceInfo& cRow : snapshot())
            cSerials << cRow.szSerial;
        return cSerials;
    }
    // A session call on the handle: its status.
    long call(long lSession)
    {
        // The lambda does nothing, so a status other than success comes from the check of the
        // handle itself.
        return pList->onSession(lSession, [](ZrmDevice&) { return ZRM_SUCCESS; });
    }
    // Gives the handle, or the negated status on failure, so that a comparison with the expected
    // handle fails and shows the code.
    long open(const char* pszPattern)
    {
        long lSession = -1;
        const long lStatus = pList->OpenSensor(pszPattern, &lSession);
        return lStatus == ZRM_SUCCESS ? lSession : -long(lStatus);
    }
};

QString serialOf(ZrmDevListBase& cList, long lSession)
{
    // Zeroed first: if the handle is refused and the lambda does not run, the result is an empty
    // string.
    char szSerial[65] = {};
    cList.onSession(lSession, [&](ZrmDevice& cDevice) {
        cDevice.GetSensorInfo(nullptr, nullptr, szSerial);
        return ZRM_SUCCESS;
    });
    return szSerial;
}

// The error callback is a plain function: it reports to the test through this.
struct ErrorLog
{
    // Publishes itself for the static callback, so only one log can be in use at a time.
    ErrorLog() { s_pLog = this; }
    ~ErrorLog() { s_pLog = nullptr; }
    std::mutex cMutex;
    std::vector<std::pair<long, long>> cCalls; // session, code

    static ErrorLog* s_pLog;
    static void record(long lSession, long lCode, long)
    {
        // s_pLog is used without a null check, so the callback must be uninstalled before the log
        // is destroyed.
        std::lock_guard<std::mutex> cLock(s_pLog->cMutex);
        s_pLog->cCalls.emplace_back(lSession, lCode);
    }
    // Returns a copy made under the lock, which the test can compare while further callbacks
    // arrive.
    std::vector<std::pair<long, long>> calls()
    {
        std::lock_guard<std::mutex> cLock(cMutex);
        return cCalls;
    }
};
ErrorLog* ErrorLog::s_pLog = nullptr;

// Compares type, request and index; wValue is not looked at.
bool hasRequest(const SimSensor& cSensor, uint8_t iType, uint8_t iRequest, uint16_t iIndex)
{
    for (const SimControlRecord& c : cSensor.controlRequests())
        if (c.bmRequestType == iType && c.bRequest == iRequest && c.wIndex == iIndex)
            return true;
    return false;
}

} // namespace

class TestZrmDevList : public QObject
{
    Q_OBJECT

private slots:
    // QtTest calls this after each test function and data row, also after a failed one, so a
    // manual clock does not leak into the next test.
    void cleanup() { Clock::reset(); }

    void sensorsAlreadyOnTheBusAreListedBeforeTheDriverReturns()
    {
        ListFixture f;
        SimSensorConfig cFirst = sensor(0x0003, "100123");
        cFirst.sProduct = "ZRM-Z21";
        f.cBus.plug(cFirst);
        f.cBus.plug(sensor(0x0016, "AB-7"));
        f.start();
        // There is no wait between start and snapshot: sensors plugged earlier must be listed once
        // the constructor has returned.
        const std::vector<DeviceInfo> cRows = f.snapshot();
        QCOMPARE(cRows.size(), size_t(2));
        QCOMPARE(QByteArray(cRows[0].szName), QByteArray("USB::0x1d7e::0x0003::100123"));
        QCOMPARE(QByteArray(cRows[0].szResource), QByteArray("USB::0x1d7e::0x0003::100123"));
        QCOMPARE(QByteArray(cRows[0].szType), QByteArray("ZRM-Z21"));
        QCOMPARE(QByteArray(cRows[1].szSerial), QByteArray("AB-7"));
        long lConnected = 0;
        // The flag reads 1 although no session was opened on this sensor.
        QCOMPARE(f.pList->GetDeviceInfo(1, nullptr, nullptr, nullptr, &lConnected), ZRM_SUCCESS);
        QCOMPARE(lConnected, 1l);
    }

    // The rows start from a fresh configuration and then change what they test, so a change made
    // for one row does not carry over to the next.
    void onlyTheMakersReadySensorsWithTheirFirmwareAreListed_data()
    {
        QTest::addColumn<SimSensorConfig>("cConfig");
        QTest::addColumn<SensorSetup>("fSetup");
        QTest::addColumn<bool>("bListed");
        const SensorSetup fNone = [](SimSensor&) {};
        SimSensorConfig cConfig = sensor(0x0003, "1");
        QTest::newRow("legacy product") << cConfig << fNone << true;
        cConfig = sensor(0x0001, "1");
        QTest::newRow("unknown product") << cConfig << fNone << false;
        cConfig = sensor(0x0003, "1");
        cConfig.iVendorId = 0x1D7F;
        QTest::newRow("other vendor") << cConfig << fNone << false;
        cConfig = sensor(0x0003, "1");
        cConfig.iConfigurations = 0;
        QTest::newRow("no configuration") << cConfig << fNone << false;
        cConfig = sensor(0x0003, "1");
        cConfig.cInterfaces.front().iClass = 0xFE;
        QTest::newRow("not the vendor interface") << cConfig << fNone << false;
        cConfig = sensor(0x0003, "1");
        QTest::newRow("interface held by another client")
            << cConfig << SensorSetup([](SimSensor& c) { c.setInterfaceBusy(true); }) << false;
        cConfig = sensor(0x0004, "1");
        cConfig.sFirmwareInfo = "Boot loader V1.2";
        QTest::newRow("boot loader") << cConfig << fNone << false;
        cConfig = sensor(0x0003, "1");
        QTest::newRow("firmware request refused")
            << cConfig << SensorSetup([](SimSensor& c) {
                   // Stalls the information request, so the driver cannot learn the firmware text
                   // and leaves the sensor out.
                   c.setVendorHandler(USB_DIR_IN | USB_TYPE_VENDOR, ZRM_REQ_INFO,
                                      [](const usb_control_req&, uint8_t*, uint32_t&) { return UsbStatus::Stalled; });
               })
            << false;
        cConfig = sensor(0x0150, "1");
        cConfig.bReady = false;
        QTest::newRow("newer product, not ready") << cConfig << fNone << false;
        cConfig = sensor(0x0150, "1");
        cConfig.sFirmwareInfo = "Boot loader"; // never asked above the plain ids
        QTest::newRow("newer product, ready") << cConfig << fNone << true;
    }
    void onlyTheMakersReadySensorsWithTheirFirmwareAreListed()
    {
        QFETCH(SimSensorConfig, cConfig);
        QFETCH(SensorSetup, fSetup);
        QFETCH(bool, bListed);
        ListFixture f;
        // The sensor is plugged and set up before the driver starts, so the driver never sees it
        // in its default state.
        fSetup(*f.cBus.plug(cConfig));
        f.start();
        QCOMPARE(f.snapshot().size(), size_t(bListed ? 1 : 0));
    }

    void bootLoaderGetsItsAnswerBackAndIsListedOnlyWhileAHookIsInstalled()
    {
        ArrivalLog cLog;
        // Set before the hook is installed, since an arrival would write through this pointer at
        // once.
        ArrivalLog::s_pLog = &cLog;
        ListFixture f;
        f.start();
        SimSensorConfig cBoot = sensor(0x0004, "77");
        cBoot.sFirmwareInfo = "Boot loader V1.2";
        const std::shared_ptr<SimSensor> pIgnored = f.cBus.plug(cBoot);
        QVERIFY(f.snapshot().empty());
        // The reply goes out although the sensor is not listed: answering a boot loader does not
        // depend on the hook.
        QVERIFY(hasRequest(*pIgnored, USB_DIR_OUT | USB_TYPE_VENDOR, ZRM_REQ_BOOT_LOADER_REPLY, 0));

        f.pList->setArrivalHook(&ArrivalLog::record);
        cBoot.sSerial = "78";
        f.cBus.plug(cBoot);
        // Only "78" appears. Installing the hook does not bring in "77", which was already on the
        // bus and had been turned down at its arrival.
        QCOMPARE(f.serials(), QStringList{"78"});
        QCOMPARE(cLog.asResources, std::vector<std::string>{"USB::0x1d7e::0x0004::78"});

        f.pList->setArrivalHook(nullptr);
        cBoot.sSerial = "79";
        f.cBus.plug(cBoot);
        // Removing the hook keeps "79" out but does not drop "78", which was listed while the hook
        // was there.
        QCOMPARE(f.serials(), QStringList{"78"});
        QCOMPARE(cLog.asResources.size(), size_t(1));
    }

    void everyLegacyTypeOfTheSensorDatabaseAndTheBootLoadersAreServed()
    {
        std::ifstream cDatabase(LUMETRA_SOURCE_DIR "/resources/_sensordb.txt");
        QVERIFY(cDatabase.good());
        // Rows of the identity list: "NAME", NEWGEN, FQX, OTASNG, "USB_ID", FW
        const std::regex cRow("^\"([^\"]+)\",\\s*([01]),\\s*[01],\\s*[01],\\s*\"0x([0-9a-fA-F]{4})\"");
        std::vector<uint16_t> aiProducts{0x0004, 0x0023}; // what the firmware updater talks to
        std::string sLine;
        while (std::getline(cDatabase, sLine)) {
            std::smatch cMatch;
            // The captures are the name, the NEWGEN flag and the four hex digits of the USB id.
            // Rows with NEWGEN 0 are taken, except ZRM-Z00; an id of "0016" is stored as 22.
            if (std::regex_search(sLine, cMatch, cRow) && cMatch[2] == "0" && cMatch[1] != "ZRM-Z00")
                aiProducts.push_back(uint16_t(std::stoul(cMatch[3], nullptr, 16)));
        }
        // The two fixed ids are there from the start. Without this check a database whose rows no
        // longer match the pattern would go unnoticed.
        QVERIFY(aiProducts.size() > 2);
        ListFixture f;
        f.start();
        for (uint16_t iProduct : aiProducts) {
            // The serial is the product id in decimal, so looking for the serial tells whether
            // this very product was listed.
            f.cBus.plug(sensor(iProduct, std::to_string(iProduct)));
            QVERIFY2(f.serials().contains(QString::number(iProduct)), qPrintable(QString::number(iProduct, 16)));
        }
    }

    void pendingSensorIsAddedAtTheNextTickAfterItIsReady()
    {
        ArrivalLog cLog;
        ArrivalLog::s_pLog = &cLog;
        // Switched before the driver starts, so that its monitor loop never runs on real time.
        Clock::setManual(true);
        ListFixture f;
        f.start();
        f.pList->setArrivalHook(&ArrivalLog::record);
        SimSensorConfig cConfig = sensor(0x0150, "5");
        cConfig.bReady = false;
        const uint64_t iPlugged = Clock::nowNs();
        const std::shared_ptr<SimSensor> pSensor = f.cBus.plug(cConfig);
        Clock::waitForSleepers(1); // the first try is over; the loop waits for the next tick
        // Setting this earlier could let the first try succeed, and the sensor would be listed
        // without a tick.
        pSensor->setReady(true);
        QVERIFY(f.snapshot().empty()); // the clock stands: no tick yet
        Clock::advanceMs(100);
        // The sensor is added on the driver's own time, so the test waits for the arrival before
        // it reads the times and the list.
        QVERIFY(cLog.waitFor(1));
        // 100 ms are 100000000 ns. The comparison can be exact because the manual clock moves only
        // by advanceMs.
        QCOMPARE(cLog.aiTimes.front() - iPlugged, uint64_t(100000000));
        QCOMPARE(f.serials(), QStringList{"5"});
    }

    void sensorThatLeavesWhilePendingIsForgotten()
    {
        ListFixture f;
        f.start();
        SimSensorConfig cConfig = sensor(0x0150, "5");
        cConfig.bReady = false;
        std::shared_ptr<SimSensor> pSensor = f.cBus.plug(cConfig);
        // Watches the sensor without keeping it alive. Once the test has dropped its own pointer,
        // the object survives only if the bus or the driver still holds it.
        const std::weak_ptr<SimSensor> pWatch = pSensor;
        f.cBus.unplug(pSensor);
        pSensor.reset();
        QVERIFY(pWatch.expired()); // no pending entry holds it any more
        f.cBus.plug(sensor(0x0150, "6"));
        // The later sensor is listed alone, so "5" has not come back through a leftover pending
        // entry.
        QCOMPARE(f.serials(), QStringList{"6"});
    }

    void handlesStayWithTheirSensorsAndFreedSlotsAreReusedSmallestFirst()
    {
        ListFixture f;
        f.start();
        std::vector<std::shared_ptr<SimSensor>> cSensors;
        for (const char* pszSerial : {"A", "B", "C"})
            cSensors.push_back(f.cBus.plug(sensor(0x0003, pszSerial)));
        // Handles count from 1 in the order in which the sensors took their slots.
        QCOMPARE(f.open("USB::*::*::A"), 1l);
        QCOMPARE(f.open("USB::*::*::B"), 2l);
        QCOMPARE(f.open("USB::*::*::C"), 3l);

        // Closed, then unplugged: the handle is invalid at once and the slot free.
        QCOMPARE(f.pList->CloseSensor(2), ZRM_SUCCESS);
        QCOMPARE(f.call(2), ZRM_ERR_INVALID_SESSION);
        f.cBus.unplug(cSensors[1]);
        QCOMPARE(f.call(2), ZRM_ERR_INVALID_SESSION);
        f.cBus.plug(sensor(0x0003, "D"));
        // The slot of "B" is the smallest free one, so "D" gets handle 2 and not 4.
        QCOMPARE(f.open("USB::*::*::D"), 2l);

        // Unplugged while open: the handle reports it until the client closes it.
        f.cBus.unplug(cSensors[2]);
        QCOMPARE(f.call(3), ZRM_ERR_NOT_INITIALIZED);
        f.cBus.plug(sensor(0x0003, "E"));
        // Slot 3 is still taken by the handle of the unplugged "C", which the client has not
        // closed, so the new sensor moves on to 4.
        QCOMPARE(f.open("USB::*::*::E"), 4l);
        QCOMPARE(f.pList->CloseSensor(3), ZRM_SUCCESS);
        QCOMPARE(f.call(3), ZRM_ERR_INVALID_SESSION);
        QCOMPARE(f.pList->CloseSensor(3), ZRM_ERR_INVALID_SESSION);
        f.cBus.plug(sensor(0x0003, "F"));
        // Closing handle 3 released the slot, and the next sensor to arrive takes it over.
        QCOMPARE(f.open("USB::*::*::F"), 3l);
        QCOMPARE(serialOf(*f.pList, 3), QString("F"));

        // A sensor that stays plugged keeps its handle through closing and opening.
        QCOMPARE(f.pList->CloseSensor(1), ZRM_SUCCESS);
        QCOMPARE(f.call(1), ZRM_ERR_INVALID_SESSION);
        QCOMPARE(f.open("USB::*::*::A"), 1l);
        // Zero is never a handle, and 99 lies beyond the slots in use; both are refused like a
        // closed handle.
        QCOMPARE(f.call(0), ZRM_ERR_INVALID_SESSION);
        QCOMPARE(f.call(99), ZRM_ERR_INVALID_SESSION);
    }

    void openingAnsweredAsTheSensorAllows()
    {
        ListFixture f;
        f.start();
        const std::shared_ptr<SimSensor> pRefusing = f.cBus.plug(sensor(0x0003, "R"));
        f.cBus.plug(sensor(0x0003, "S"));
        // 77 is a marker that no opening here returns. It tells a handle left untouched from one
        // that was set to 0.
        long lSession = 77;
        QCOMPARE(f.pList->OpenSensor("USB::*::*::X", &lSession), ZRM_ERR_INVALID_RESOURCE);
        QCOMPARE(lSession, 77l); // no sensor matched: untouched
        QCOMPARE(f.pList->OpenSensor("USB::*::*::S", nullptr), ZRM_ERR_INVALID_RESOURCE);
        // Succeeds, so the refused call without a handle pointer did not leave the sensor open.
        QCOMPARE(f.pList->OpenSensor("USB::*::*::S", &lSession), ZRM_SUCCESS);
        // A sensor that is already open gives the same status as one that is not found, but here
        // the handle is set to 0.
        QCOMPARE(f.pList->OpenSensor("USB::*::*::S", &lSession), ZRM_ERR_INVALID_RESOURCE);
        QCOMPARE(lSession, 0l);
        pRefusing->setReadsRefused(true);
        lSession = 77;
        // The sensor was found and its opening failed: the status is that of the failed read, and
        // the handle becomes 0 instead of staying at 77.
        QCOMPARE(f.pList->OpenSensor("USB::*::*::R", &lSession), ZRM_ERR_DISCONNECTED);
        QCOMPARE(lSession, 0l);
        pRefusing->setReadsRefused(false);
        // Held by another application: in use, and it stays closed.
        pRefusing->setHeldElsewhere(true);
        lSession = 77;
        QCOMPARE(f.pList->OpenSensor("USB::*::*::R", &lSession), ZRM_ERR_IN_USE);
        QCOMPARE(lSession, 0l);
        QVERIFY(!pRefusing->readPending());
        pRefusing->setHeldElsewhere(false);
        // Neither of the two failed attempts has a lasting effect. "R" was plugged first and so
        // opens with handle 1.
        QCOMPARE(f.pList->OpenSensor("USB::*::*::R", &lSession), ZRM_SUCCESS);
        QCOMPARE(lSession, 1l);
    }

    // The bus holds, in this order, "10012a" and "100123" with product 0x0003 and "ab77" with
    // product 0x0016. Where several match, the first in this order is expected.
    void resourcePatternsPickTheFirstMatchingSensor_data()
    {
        QTest::addColumn<QByteArray>("aPattern");
        QTest::addColumn<QString>("sSerial"); // empty: none matches
        // "10012" begins both serials, so the earlier sensor wins.
        QTest::newRow("serial prefix") << QByteArray("USB::0x1d7e::0x0003::10012") << "10012a";
        QTest::newRow("whole serial") << QByteArray("USB::0x1d7e::0x0003::100123") << "100123";
        QTest::newRow("case ignored") << QByteArray("usb::0x1D7E::0x0016::AB") << "ab77";
        QTest::newRow("all stars") << QByteArray("USB::*::*::*") << "10012a";
        QTest::newRow("no serial part") << QByteArray("USB::0x1d7e::0x0016") << "ab77";
        QTest::newRow("vendor only") << QByteArray("USB::0x1d7e") << "10012a";
        // The numbers may be decimal: 7550 is 0x1d7e and 22 is 0x0016.
        QTest::newRow("decimal product") << QByteArray("USB::7550::22") << "ab77";
        // A leading zero means octal: 026 is 2 * 8 + 6 = 22, which is 0x0016.
        QTest::newRow("octal product") << QByteArray("USB::0x1d7e::026") << "ab77";
        // Only "1001" before the star is compared. The "3" after it has no effect, otherwise
        // "100123" would be the match.
        QTest::newRow("up to the last star") << QByteArray("USB::0x1d7e::0x0003::1001*3") << "10012a";
        QTest::newRow("empty serial part") << QByteArray("USB::0x1d7e::0x0016::") << "ab77";
        QTest::newRow("prefix not looked at") << QByteArray("X::*::0x0016") << "ab77";
        // Text without a "::" sets no condition at all, so the first sensor opens.
        QTest::newRow("no separator") << QByteArray("anything") << "10012a";
        QTest::newRow("no serial matches") << QByteArray("USB::0x1d7e::0x0003::9") << "";
        QTest::newRow("other vendor") << QByteArray("USB::0x1d7f") << "";
        QTest::newRow("product not there") << QByteArray("USB::0x1d7e::0x0083") << "";
        // "100123::INSTR" as a whole is longer than the serial, so it cannot be a prefix of it.
        QTest::newRow("trailing text is part of the serial") << QByteArray("USB::0x1d7e::0x0003::100123::INSTR") << "";
    }
    void resourcePatternsPickTheFirstMatchingSensor()
    {
        QFETCH(QByteArray, aPattern);
        QFETCH(QString, sSerial);
        ListFixture f;
        for (const char* pszSerial : {"10012a", "100123"})
            f.cBus.plug(sensor(0x0003, pszSerial));
        f.cBus.plug(sensor(0x0016, "ab77"));
        f.start();
        long lSession = 0;
        const long lStatus = f.pList->OpenSensor(aPattern.constData(), &lSession);
        QCOMPARE(lStatus, sSerial.isEmpty() ? ZRM_ERR_INVALID_RESOURCE : ZRM_SUCCESS);
        if (!sSerial.isEmpty())
            QCOMPARE(serialOf(*f.pList, lSession), sSerial);
    }

    void withoutPatternTheFirstSensorOpens()
    {
        ListFixture f;
        // The higher product id is plugged first, so the result shows that the order of arrival
        // counts and not the product id.
        f.cBus.plug(sensor(0x0016, "first"));
        f.cBus.plug(sensor(0x0003, "second"));
        f.start();
        long lSession = 0;
        QCOMPARE(f.pList->OpenSensor(nullptr, &lSession), ZRM_SUCCESS);
        QCOMPARE(serialOf(*f.pList, lSession), QString("first"));
    }

    void snapshotKeepsItsRowsUntilTheNextOne()
    {
        ListFixture f;
        SimSensorConfig cLong = sensor(0x0003, "1");
        // One character more than fits: a row has 64 bytes for the type, which leaves 63
        // characters and the terminating null.
        cLong.sProduct = std::string(64, 'T');
        const std::shared_ptr<SimSensor> pFirst = f.cBus.plug(cLong);
        f.cBus.plug(sensor(0x0003, "2"));
        f.start();
        QCOMPARE(f.serials(), (QStringList{"1", "2"}));
        f.cBus.unplug(pFirst);
        f.cBus.plug(sensor(0x0003, "3"));
        long lCount = 0;
        QCOMPARE(f.pList->GetDeviceListLength(&lCount), ZRM_SUCCESS);
        // Two sensors are on the bus now as well, so the count alone proves little. The long type
        // name in row 0 shows that the row is still that of the unplugged sensor.
        QCOMPARE(lCount, 2l);
        char szType[64];
        QCOMPARE(f.pList->GetDeviceInfo(0, nullptr, szType, nullptr, nullptr), ZRM_SUCCESS);
        QCOMPARE(QByteArray(szType), QByteArray(63, 'T')); // cut to the row's room
        QCOMPARE(f.pList->GetDeviceInfo(-1, nullptr, nullptr, nullptr, nullptr), ZRM_ERR_INVALID_INDEX);
        QCOMPARE(f.pList->GetDeviceInfo(2, nullptr, nullptr, nullptr, nullptr), ZRM_ERR_INVALID_INDEX);

        char szResource[8] = "xxxxxxx";
        // A size of 0 is refused before the buffer is touched, as there would be no room even for
        // the terminating null.
        QCOMPARE(f.pList->GetResourceName(0, szResource, 0), ZRM_ERR_PARAMETER3);
        QCOMPARE(QByteArray(szResource), QByteArray("xxxxxxx"));
        // Five bytes hold four characters and the null. A name that is cut short still counts as
        // success.
        QCOMPARE(f.pList->GetResourceName(0, szResource, 5), ZRM_SUCCESS);
        QCOMPARE(QByteArray(szResource), QByteArray("USB:"));
        QCOMPARE(f.pList->GetResourceName(2, szResource, sizeof(szResource)), ZRM_ERR_INVALID_INDEX);
        QCOMPARE(f.pList->GetResourceName(0, nullptr, sizeof(szResource)), ZRM_ERR_PARAMETER2);

        // serials takes a new snapshot, and only now do the removal of "1" and the arrival of "3"
        // show.
        QCOMPARE(f.serials(), (QStringList{"2", "3"}));
    }

    void hubAndPortQueriesRememberTheHighestNumbers()
    {
        ListFixture f;
        f.start();
        // With no sensor seen yet, both counts start at 1.
        QCOMPARE(f.pList->GetRootHubCount(), 1l);
        QCOMPARE(f.pList->GetHubPortCount(), 1l);
        SimSensorConfig cConfig = sensor(0x0003, "H");
        // The upper half of the location is the hub and the lower half the port: here hub 2, port
        // 5, and for the second sensor hub 1, port 7.
        cConfig.iLocationId = 0x00020005;
        const std::shared_ptr<SimSensor> pSensor = f.cBus.plug(cConfig);
        cConfig.sSerial = "I";
        cConfig.iLocationId = 0x00010007;
        f.cBus.plug(cConfig);
        // The counts are the highest number seen plus one, kept separately: hub 2 gives 3 and port
        // 7 gives 8, although the two come from different sensors.
        QCOMPARE(f.pList->GetRootHubCount(), 3l);
        QCOMPARE(f.pList->GetHubPortCount(), 8l);
        char szResource[129] = "old";
        QCOMPARE(f.pList->GetPortResource(2, 5, szResource), ZRM_SUCCESS);
        QCOMPARE(QByteArray(szResource), QByteArray("USB::0x1d7e::0x0003::H"));
        // Port 7 was seen on hub 1 only. An unoccupied port is no error: the call succeeds and
        // overwrites the old name with an empty string.
        QCOMPARE(f.pList->GetPortResource(2, 7, szResource), ZRM_SUCCESS);
        QCOMPARE(QByteArray(szResource), QByteArray());
        f.cBus.unplug(pSensor);
        QCOMPARE(f.pList->GetRootHubCount(), 3l); // never decreases
        QCOMPARE(f.pList->GetPortResource(2, 5, szResource), ZRM_SUCCESS);
        QCOMPARE(QByteArray(szResource), QByteArray());
    }

    void unplugEndsAReceiptWaitAtOnceWithTheDisconnection()
    {
        Clock::setManual(true); // the wait could only end by the removal
        ListFixture f;
        f.start();
        ErrorLog cErrors;
        f.pList->setCallback(CALLBACK_ERROR_OCCURRED, &ErrorLog::record, 0);
        const std::shared_ptr<SimSensor> pSensor = f.cBus.plug(sensor(0x0003, "W"));
        // Commands are swallowed without an answer, so SendCommand stays in its wait.
        pSensor->setFallbackCommandHandler([](SimSensor&, const SimCommand&) {}); // no receipts
        QCOMPARE(f.open(nullptr), 1l);
        // SendCommand blocks, so it runs on a thread of its own while this one removes the sensor.
        auto cWait = std::async(std::launch::async, [&] {
            return f.pList->onSession(1, [](ZrmDevice& cDevice) { return cDevice.SendCommand("*RST", 60000); });
        });
        // Returns once the command waits on the library clock. An earlier unplug might hit the
        // command before its wait and test something else.
        Clock::waitForSleepers(1);
        f.cBus.unplug(pSensor);
        QCOMPARE(cWait.wait_for(kGuard), std::future_status::ready);
        QCOMPARE(cWait.get(), ZRM_ERR_DISCONNECTED);
        // The session was open at the removal, so its handle stays known and reports the missing
        // sensor until it is closed.
        QCOMPARE(f.call(1), ZRM_ERR_NOT_INITIALIZED);
        // The client hears of it once, on the session it had open.
        QCOMPARE(cErrors.calls(), (std::vector<std::pair<long, long>>{{1, ZRM_ERR_DISCONNECTED}}));
        // cErrors is declared after f and is destroyed first, so the callback has to go while the
        // log still exists.
        f.pList->setCallback(CALLBACK_ERROR_OCCURRED, nullptr, 0);
    }

    void unplugOfAClosedSensorReportsNothing()
    {
        ListFixture f;
        f.start();
        ErrorLog cErrors;
        f.pList->setCallback(CALLBACK_ERROR_OCCURRED, &ErrorLog::record, 0);
        const std::shared_ptr<SimSensor> pSensor = f.cBus.plug(sensor(0x0003, "X"));
        QCOMPARE(f.open(nullptr), 1l);
        QCOMPARE(f.pList->CloseSensor(1), ZRM_SUCCESS);
        f.cBus.unplug(pSensor);
        // Compare the case above: there the session was still open at the removal and the callback
        // was called. Here the client had already closed it.
        QVERIFY(cErrors.calls().empty());
        f.pList->setCallback(CALLBACK_ERROR_OCCURRED, nullptr, 0);
    }

    void busThatRefusesToStartFailsTheDriverUntilItStarts()
    {
        ListFixture f;
        f.cBus.plug(sensor(0x0003, "1"));
        // Affects a single start, so the second attempt below meets a bus that works.
        f.cBus.refuseNextStart();
        try {
            f.start();
            // Reached only if the constructor did not throw; QFAIL records the failure and leaves
            // the test function.
            QFAIL("the driver was created on a bus that did not start");
        } catch (const char* pszFailure) {
            QCOMPARE(QByteArray(pszFailure), QByteArray("USB bus start failed"));
        }
        // The failed attempt must leave the bus ready to start again, with the sensor plugged
        // beforehand still on it.
        f.start();
        QCOMPARE(f.serials(), QStringList{"1"});
    }
};

QTEST_GUILESS_MAIN(TestZrmDevList)
#include "tst_zrmdevlist.moc"
