// The libusb bus against sensors behind a mocked USB device file system: discovery,
// descriptors, transfers, stalls, aborts, removal and the failures of opening.

#include "usbfssensor.h"
#include "usbfstestbed.h"

#include "../stderrcapture.h"

#include "eventloop.h"
#include "libusb/libusbbackend.h"
#include "simbus/simpackets.h"

#include <QtTest>

#include <linux/capability.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <future>
#include <mutex>

using namespace zrmlib;
using namespace zrmlib::sim;

// QTest::addColumn and QFETCH carry test data through Qt's meta-type system, so both enums must be
// declared here before a data row can hold them.
Q_DECLARE_METATYPE(LibusbBackend::Discovery)
Q_DECLARE_METATYPE(UsbfsSensor::Leaving)

namespace {

// The library side: the backend on its own event loop, recording what it reports.
struct Host
{
    // The loop is created and running before start() hands it to the backend, because arrivals,
    // read completions and removal notices are delivered through it.
    explicit Host(LibusbBackend::Discovery eDiscovery = LibusbBackend::Discovery::HotplugWhereSupported)
        : pLoop(std::make_shared<EventLoop>()), cBackend(eDiscovery)
    {
        pLoop->start();
    }
    // The order matters. The interface goes first, which cancels a pending read while aBuffer and
    // the loop still exist; then the nodes go, then the backend stops. The loop stops last, since
    // the others may still post to it.
    ~Host()
    {
        pInterface.reset();
        cNodes.clear();
        cBackend.stop();
        pLoop->stop();
    }

    bool start()
    {
        // The callback can run on the loop's thread while the test thread asks for arrivals(),
        // hence the lock around the list.
        const bool bStarted = cBackend.start(pLoop, [this](const std::shared_ptr<UsbDeviceNode>& pNode) {
            std::lock_guard<std::mutex> cLock(cMutex);
            cNodes.push_back(pNode);
        });
        // Arrivals already posted to the loop are run before start() returns, so a test may check
        // arrivals() at once for sensors that were on the bus beforehand. Sensors plugged in later
        // have to be awaited with QTRY_COMPARE.
        pLoop->waitForTasks();
        return bStarted;
    }
    size_t arrivals()
    {
        std::lock_guard<std::mutex> cLock(cMutex);
        return cNodes.size();
    }
    // The reference outlives the lock because cNodes keeps the node alive and is cleared only in
    // the destructor. An index beyond arrivals() makes at() throw.
    UsbDeviceNode& node(size_t i = 0)
    {
        std::lock_guard<std::mutex> cLock(cMutex);
        return *cNodes.at(i);
    }
    // Opens the sensor's interface as the device list does.
    bool openSensor()
    {
        UsbDeviceNode& cNode = node();
        if (cNode.open() != UsbStatus::Success || cNode.setConfiguration(0) != UsbStatus::Success)
            return false;
        // The interface is opened while the node is open, and the node is closed straight after.
        // The transfers of the tests therefore run on the interface alone.
        pInterface = cNode.openInterface(0);
        cNode.close();
        return pInterface != nullptr;
    }
    // Starts a read of one packet; its completion is written to the event record.
    UsbStatus read(uint32_t iSize = Packet::SIZE)
    {
        // Every read lands in the one aBuffer, so iSize must not exceed its 64 bytes. The
        // completion runs on the loop and captures this, so the interface must be gone before the
        // Host is. The returned status only says whether the read was started.
        return pInterface->readPipeAsync(2, aBuffer, iSize, pLoop, [this](UsbStatus eStatus, uint32_t iBytes) {
            note(QString("read %1 %2").arg(int(eStatus)).arg(iBytes));
        });
    }
    UsbStatus write(const QByteArray& aBytes, uint32_t* pDone = nullptr)
    {
        uint32_t iDone = 0;
        // The write blocks for at most 1000 ms. The byte count is handed on whatever the status,
        // so a test can also check it after a failure.
        const UsbStatus eStatus = pInterface->writePipe(1, aBytes.constData(), uint32_t(aBytes.size()), 1000, &iDone);
        if (pDone)
            *pDone = iDone;
        return eStatus;
    }
    // Called from completions on the loop's thread while the test thread polls events(), so both
    // take the mutex.
    void note(const QString& sEvent)
    {
        std::lock_guard<std::mutex> cLock(cMutex);
        cEvents << sEvent;
    }
    // What happened so far, in order, separated by "; ".
    QString events()
    {
        std::lock_guard<std::mutex> cLock(cMutex);
        return cEvents.join("; ");
    }

    std::shared_ptr<EventLoop> pLoop;
    LibusbBackend cBackend;
    // Guards cNodes and cEvents, which the loop's thread fills and the test thread reads. aBuffer
    // is not covered: a test looks at it only after the event of the finished read has appeared.
    std::mutex cMutex;
    std::vector<std::shared_ptr<UsbDeviceNode>> cNodes;
    std::unique_ptr<UsbInterface> pInterface;
    QStringList cEvents;
    uint8_t aBuffer[64] = {};
};

// Builds the same text that the completion in Host::read() records; the two formats must stay
// alike or the comparisons fail.
QString readEvent(UsbStatus eStatus, uint32_t iBytes)
{
    return QString("read %1 %2").arg(int(eStatus)).arg(iBytes);
}

SimSensorConfig sensorConfig(const std::string& sSerial = "100123")
{
    SimSensorConfig cConfig;
    cConfig.sSerial = sSerial;
    return cConfig;
}

// A sensor on the bus and the host with its interface open; fPrepare sets the
// sensor up before the host sees it.
struct OpenedSensor
{
    // The outcome is kept in bOpened instead of being checked here, because QVERIFY works by
    // returning from the test function it stands in. Each test therefore begins with
    // QVERIFY(f.bOpened).
    explicit OpenedSensor(const std::function<void(UsbfsSensor&)>& fPrepare = nullptr)
        : cSensor(cTestbed.get(), sensorConfig())
    {
        if (fPrepare)
            fPrepare(cSensor);
        bOpened = cHost.start() && cHost.openSensor();
    }

    // Members are destroyed in reverse order: the host lets go of the interface first, then the
    // sensor leaves the testbed, and the testbed goes last. Changing the declaration order would
    // take the device away from under an open host.
    UsbfsTestbed cTestbed;
    UsbfsSensor cSensor;
    Host cHost;
    bool bOpened = false;
};

// Takes the right to override file permissions from the calling thread, as a user
// without it would open the device file. Capabilities belong to the thread.
class WithoutFileOverride
{
public:
    WithoutFileOverride()
    {
        // A pid of 0 in the header means the calling thread.
        __user_cap_header_struct cHeader{_LINUX_CAPABILITY_VERSION_3, 0};
        syscall(SYS_capget, &cHeader, m_aSaved);
        __user_cap_data_struct aReduced[2] = {m_aSaved[0], m_aSaved[1]};
        // Both capabilities have numbers below 32 (1 and 2), so their bits lie in the first word,
        // and the mask takes out 0x6. Only the effective set shrinks; the permitted set keeps
        // them, which is what allows the destructor to raise them again.
        aReduced[0].effective &= ~((1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH));
        syscall(SYS_capset, &cHeader, aReduced);
    }
    // Must run on the thread that ran the constructor, as the saved sets are put back on the
    // calling thread.
    ~WithoutFileOverride()
    {
        __user_cap_header_struct cHeader{_LINUX_CAPABILITY_VERSION_3, 0};
        syscall(SYS_capset, &cHeader, m_aSaved);
    }

private:
    // Version 3 of the capability interface splits the 64 capability bits over two 32-bit
    // elements, so the kernel reads and writes two of them.
    __user_cap_data_struct m_aSaved[2] = {};
};

} // namespace

// Each test builds its own testbed, sensors and host, so no state passes from one to the next.
// What another thread brings about is awaited with QTRY_COMPARE; a plain QCOMPARE is enough after
// waitForTasks() or a blocking call. The sensor's list of requests shows in which order libusb
// reached the device file.
class TestLibusbBackend : public QObject
{
    Q_OBJECT

private slots:
    // Without umockdev's preloaded library, file access would not be redirected to the testbed. A
    // failure here makes Qt Test skip all the test functions.
    void initTestCase() { QVERIFY2(UsbfsTestbed::preloaded(), "run this test under umockdev-wrapper"); }

    void sensorsOnTheBusArriveWithTheirDescriptors()
    {
        UsbfsTestbed cTestbed;
        SimSensorConfig cConfig = sensorConfig();
        cConfig.iVendorId = 0x046D; // another maker's device is not reported
        UsbfsSensor cOther(cTestbed.get(), cConfig, 1, 4, "2");
        // The port path "1.4" puts the sensor on port 4 of a hub at root port 1, which the
        // location check further down relies on.
        UsbfsSensor cSensor(cTestbed.get(), sensorConfig(), 2, 7, "1.4");
        Host cHost;
        QVERIFY(cHost.start());
        QCOMPARE(cHost.arrivals(), size_t(1));

        UsbDeviceNode& cNode = cHost.node();
        QCOMPARE(cNode.vendorId(), uint16_t(0x1D7E));
        QCOMPARE(cNode.productId(), uint16_t(0x0003));
        QCOMPARE(cNode.configurationCount(), uint8_t(1));
        QCOMPARE(cNode.open(), UsbStatus::Success);
        QCOMPARE(cNode.setConfiguration(0), UsbStatus::Success);
        QCOMPARE(cNode.setConfiguration(1), UsbStatus::Error); // there is one configuration
        QCOMPARE(cNode.interfaceCount(), size_t(1));

        UsbDeviceDescriptor cDevice{};
        // The descriptor type goes in the high byte of wValue and the index in the low byte:
        // device descriptor 0 is 0x0100.
        usb_control_req cRequest{USB_DIR_IN | USB_TYPE_STANDARD, USB_REQ_GET_DESCRIPTOR, USB_DESC_DEVICE << 8, 0,
                                 &cDevice, sizeof(cDevice)};
        uint32_t iDone = 0;
        QCOMPARE(cNode.deviceRequest(cRequest, 1000, &iDone), UsbStatus::Success);
        QCOMPARE(iDone, uint32_t(18));
        QCOMPARE(cDevice.idProduct, uint16_t(0x0003));
        uint8_t aString[256] = {};
        // The serial number has string index 3 in the simulated device descriptor, which makes
        // wValue 0x0303.
        cRequest = usb_control_req{USB_DIR_IN | USB_TYPE_STANDARD, USB_REQ_GET_DESCRIPTOR,
                                   uint16_t(USB_DESC_STRING << 8 | cDevice.iSerialNumber), 0, aString, sizeof(aString)};
        QCOMPARE(cNode.deviceRequest(cRequest, 1000, &iDone), UsbStatus::Success);
        // A string descriptor is a two-byte header followed by UTF-16 units. Six characters take 2
        // + 12 = 14 bytes, and 14 / 2 - 1 gives back 6.
        QCOMPARE(QString::fromUtf16(reinterpret_cast<const char16_t*>(aString + 2), int(iDone / 2 - 1)),
                 QString("100123"));

        std::unique_ptr<UsbInterface> pInterface = cNode.openInterface(0);
        QVERIFY(pInterface);
        QCOMPARE(pInterface->interfaceClass(), uint8_t(0xFF));
        QCOMPARE(pInterface->interfaceSubClass(), uint8_t(0xFF));
        QCOMPARE(pInterface->endpointCount(), uint8_t(2));
        UsbPipeProperties cPipe{};
        QVERIFY(pInterface->pipeProperties(2, cPipe));
        QCOMPARE(cPipe.iDirection, uint8_t(USB_PIPE_IN));
        QCOMPARE(cPipe.iTransferType, uint8_t(USB_TRANSFER_BULK));
        QCOMPARE(cPipe.iMaxPacketSize, uint16_t(64));
        // Pipe numbers start at 1, so with two endpoints pipe 3 does not exist.
        QVERIFY(!pInterface->pipeProperties(3, cPipe));
        QCOMPARE(pInterface->locationId(), 0x00020004u); // bus 2, port 4 of its hub
        cNode.close();
        pInterface.reset();
        // Opening the node and reading descriptors leave no entry; the claim comes with
        // openInterface() and the release with the end of the interface, even though the node was
        // closed before.
        QCOMPARE(cSensor.requests(), (std::vector<std::string>{"CLAIM 0", "RELEASE 0"}));
        QVERIFY(cOther.requests().empty());
    }

    // Both ways of discovery are crossed with both orders of leaving, because each pair takes its
    // own path to the same two events.
    void sensorsArriveAndLeave_data()
    {
        QTest::addColumn<LibusbBackend::Discovery>("eDiscovery");
        QTest::addColumn<UsbfsSensor::Leaving>("eLeaving");
        QTest::newRow("hot-plug events, transfers end first")
            << LibusbBackend::Discovery::HotplugWhereSupported << UsbfsSensor::Leaving::TransfersFirst;
        QTest::newRow("hot-plug events, removal reported first")
            << LibusbBackend::Discovery::HotplugWhereSupported << UsbfsSensor::Leaving::EventFirst;
        QTest::newRow("rescan, transfers end first")
            << LibusbBackend::Discovery::Rescan << UsbfsSensor::Leaving::TransfersFirst;
        QTest::newRow("rescan, removal seen first") << LibusbBackend::Discovery::Rescan << UsbfsSensor::Leaving::EventFirst;
    }

    // A pending read ends once with NoDevice, and only then the removal is reported,
    // in whichever order the kernel ends the transfers and reports the removal.
    void sensorsArriveAndLeave()
    {
        QFETCH(LibusbBackend::Discovery, eDiscovery);
        QFETCH(UsbfsSensor::Leaving, eLeaving);
        UsbfsTestbed cTestbed;
        Host cHost(eDiscovery);
        QVERIFY(cHost.start());
        QCOMPARE(cHost.arrivals(), size_t(0));

        UsbfsSensor cSensor(cTestbed.get(), sensorConfig());
        QTRY_COMPARE(cHost.arrivals(), size_t(1));
        QVERIFY(cHost.openSensor());
        QVERIFY(cHost.pInterface->addRemovalNotification(cHost.pLoop, [&cHost] { cHost.note("removed"); }));
        QCOMPARE(cHost.read(), UsbStatus::Success);

        cSensor.unplug(eLeaving);
        const QString sExpected = readEvent(UsbStatus::NoDevice, 0) + "; removed";
        QTRY_COMPARE(cHost.events(), sExpected);
        // Told of the removal first, the bus itself ends the transfer it still has.
        const std::vector<std::string> cRequests = cSensor.requests();
        // The suffix l matches the signed result type of std::count, as QCOMPARE wants both sides
        // to have the same type.
        QCOMPARE(std::count(cRequests.begin(), cRequests.end(), "DISCARD 2"),
                 eLeaving == UsbfsSensor::Leaving::EventFirst ? 1l : 0l);
        // After the removal a read is refused at once and a new notification is not accepted.
        // Waiting for the loop then shows that neither added an event.
        QCOMPARE(cHost.read(), UsbStatus::NoDevice);
        QVERIFY(!cHost.pInterface->addRemovalNotification(cHost.pLoop, [] {}));
        cHost.pLoop->waitForTasks();
        QCOMPARE(cHost.events(), sExpected);

        UsbfsSensor cAgain(cTestbed.get(), sensorConfig("100124"), 1, 6);
        // The list still holds the node of the sensor that left, so the new one makes two.
        QTRY_COMPARE(cHost.arrivals(), size_t(2));
    }

    void commandGetsItsReceipt()
    {
        OpenedSensor f;
        QVERIFY(f.bOpened);
        Host& cHost = f.cHost;
        UsbfsSensor& cSensor = f.cSensor;
        QCOMPARE(cHost.read(), UsbStatus::Success);
        // The refused read records nothing, so exactly one event is expected below.
        QCOMPARE(cHost.read(), UsbStatus::Busy); // one read at a time on a pipe
        uint32_t iDone = 0;
        QCOMPARE(cHost.write("*RST\n\r", &iDone), UsbStatus::Success);
        QCOMPARE(iDone, uint32_t(6));
        QTRY_COMPARE(cHost.events(), readEvent(UsbStatus::Success, Packet::SIZE));
        QCOMPARE(cHost.aBuffer[0], uint8_t('R'));
        // The sensor keeps the command without its line ending, though all 6 bytes count as
        // written.
        QCOMPARE(cSensor.sensor().commands().at(0).sText, std::string("*RST"));
    }

    void shortTransferKeepsTheBytesThatCame()
    {
        OpenedSensor f;
        QVERIFY(f.bOpened);
        Host& cHost = f.cHost;
        UsbfsSensor& cSensor = f.cSensor;
        QCOMPARE(cHost.read(), UsbStatus::Success);
        // The length is passed explicitly because the data contains a zero byte, where a plain
        // string would end. Five bytes are fewer than the 64 asked for, and a short packet ends a
        // bulk read.
        cSensor.sensor().sendTransfer("E\0\1\2\3", 5);
        QTRY_COMPARE(cHost.events(), readEvent(UsbStatus::Success, 5));
        QCOMPARE(QByteArray(reinterpret_cast<const char*>(cHost.aBuffer), 5), QByteArray("E\0\1\2\3", 5));
    }

    void abortEndsThePendingReadOnce()
    {
        OpenedSensor f;
        QVERIFY(f.bOpened);
        Host& cHost = f.cHost;
        UsbfsSensor& cSensor = f.cSensor;
        QCOMPARE(cHost.read(), UsbStatus::Success);
        QCOMPARE(cHost.pInterface->abortPipe(2), UsbStatus::Success);
        // The completion is on the loop by the time the abort returns.
        cHost.pLoop->waitForTasks();
        QCOMPARE(cHost.events(), readEvent(UsbStatus::Aborted, 0));
        QCOMPARE(cHost.pInterface->abortPipe(2), UsbStatus::Success); // nothing pending
        QCOMPARE(cHost.pInterface->abortPipe(3), UsbStatus::Error);

        // The abort must leave the pipe usable: a new read starts and takes the next packet.
        QCOMPARE(cHost.read(), UsbStatus::Success);
        cSensor.sensor().send(receipt(0, 0));
        QTRY_COMPARE(cHost.events(),
                     readEvent(UsbStatus::Aborted, 0) + "; " + readEvent(UsbStatus::Success, Packet::SIZE));
    }

    // The read is cancelled and waited for, so that libusb never writes into a buffer
    // whose owner has gone, and its completion is not run.
    void destroyedInterfaceRunsNoCompletion()
    {
        OpenedSensor f;
        QVERIFY(f.bOpened);
        QCOMPARE(f.cHost.read(), UsbStatus::Success);
        f.cHost.pInterface.reset();
        // A completion posted in spite of the destruction would run here and show up in events().
        f.cHost.pLoop->waitForTasks();
        QCOMPARE(f.cHost.events(), QString());
        QCOMPARE(f.cSensor.requests(), (std::vector<std::string>{"CLAIM 0", "DISCARD 2", "RELEASE 0"}));
    }

    void stalledPipeIsCleared()
    {
        OpenedSensor f;
        QVERIFY(f.bOpened);
        Host& cHost = f.cHost;
        UsbfsSensor& cSensor = f.cSensor;
        cSensor.stallBulkOut();
        // Starting at 99 proves that the failed write sets the count to 0 itself.
        uint32_t iDone = 99;
        QCOMPARE(cHost.write("*RST\n\r", &iDone), UsbStatus::Stalled);
        QCOMPARE(iDone, uint32_t(0));
        QCOMPARE(cHost.pInterface->clearPipeStallBothEnds(1), UsbStatus::Success);
        QCOMPARE(cSensor.requests().back(), std::string("CLEAR_HALT 0x01"));
        QCOMPARE(cHost.write("*RST\n\r"), UsbStatus::Success);
        // The stalled write never reached the sensor's command handling, so only the second one is
        // counted.
        QCOMPARE(cSensor.sensor().commands().size(), size_t(1));
    }

    void writeTheSensorDoesNotTakeEnds_data()
    {
        QTest::addColumn<bool>("bUnplug");
        QTest::addColumn<int>("iExpected");
        QTest::newRow("at its timeout") << false << int(UsbStatus::Timeout);
        QTest::newRow("sensor unplugged, no timeout") << true << int(UsbStatus::NoDevice);
    }

    // A write stays pending in the sensor: it ends at its timeout, the host discarding
    // its URB, or, without a timeout, when the sensor leaves.
    void writeTheSensorDoesNotTakeEnds()
    {
        QFETCH(bool, bUnplug);
        QFETCH(int, iExpected);
        OpenedSensor f([](UsbfsSensor& cSensor) { cSensor.holdBulkOut(); });
        QVERIFY(f.bOpened);
        UsbInterface& cInterface = *f.cHost.pInterface;
        // A timeout of 0 means waiting without limit, so in that row only the unplugging can end
        // the write.
        const uint32_t iTimeoutMs = bUnplug ? 0 : 100;
        uint32_t iDone = 99;
        // writePipe blocks, so it runs on a thread of its own while the test thread watches and
        // unplugs the sensor.
        std::future<UsbStatus> cWrite = std::async(std::launch::async, [&cInterface, iTimeoutMs, &iDone] {
            return cInterface.writePipe(1, "*RST\n\r", 6, iTimeoutMs, &iDone);
        });
        if (bUnplug) {
            // Unplugging waits until the sensor holds the URB; earlier, the write could be refused
            // at submission and would not test a pending one.
            QTRY_COMPARE(f.cSensor.heldWrites(), size_t(1));
            f.cSensor.unplug();
        }
        // get() waits for the writing thread, after which iDone may be read without a lock.
        QCOMPARE(int(cWrite.get()), iExpected);
        QCOMPARE(iDone, uint32_t(0));
        const std::vector<std::string> cRequests = f.cSensor.requests();
        QCOMPARE(std::count(cRequests.begin(), cRequests.end(), "DISCARD 1"), bUnplug ? 0l : 1l);
        QCOMPARE(f.cSensor.heldWrites(), size_t(0));
    }

    void kernelDriverIsDetachedAndGivenBack()
    {
        OpenedSensor f([](UsbfsSensor& cSensor) { cSensor.bindKernelDriver("usbtmc"); });
        QVERIFY(f.bOpened);
        f.cHost.pInterface.reset();
        // The sensor refuses a claim while a driver is bound, so the single CLAIM also shows that
        // the detaching came first.
        QCOMPARE(f.cSensor.requests(), (std::vector<std::string>{"DISCONNECT 0", "CLAIM 0", "RELEASE 0", "CONNECT 0"}));
    }

    // Another client has claimed the interface (the kernel answers EBUSY): it is
    // opened all the same and says that it is held elsewhere, until the other
    // client lets go and the claim succeeds; then it is claimed once and released.
    void interfaceHeldByAnotherClientSaysSo()
    {
        OpenedSensor f([](UsbfsSensor& cSensor) { cSensor.sensor().setInterfaceBusy(true); });
        QCOMPARE(f.cHost.arrivals(), size_t(1));
        QVERIFY(f.bOpened);
        QVERIFY(f.cHost.pInterface->heldElsewhere());
        f.cSensor.sensor().setInterfaceBusy(false);
        QVERIFY(!f.cHost.pInterface->heldElsewhere());
        QVERIFY(!f.cHost.pInterface->heldElsewhere());
        f.cHost.pInterface.reset();
        // The first claim fails on opening and the second in the first heldElsewhere(). The third
        // succeeds once the interface is free. The last heldElsewhere() adds none, and one release
        // matches the one successful claim.
        QCOMPARE(f.cSensor.requests(), (std::vector<std::string>{"CLAIM 0", "CLAIM 0", "CLAIM 0", "RELEASE 0"}));
    }

    void permissionDeniedNamesTheUdevRules()
    {
        UsbfsTestbed cTestbed;
        UsbfsSensor cSensor(cTestbed.get(), sensorConfig());
        cSensor.denyAccess();
        Host cHost;
        QVERIFY(cHost.start());
        QCOMPARE(cHost.arrivals(), size_t(1));
        StderrCapture cCapture;
        {
            // The inner scope limits the reduced rights to the opening itself. Without it, a test
            // run as root would open the file in spite of its mode 0.
            WithoutFileOverride cUser;
            QCOMPARE(cHost.node().open(), UsbStatus::Busy);
        }
        const QByteArray aLog = cCapture.text();
        QVERIFY2(aLog.contains("VkZrmLib: no permission to open the USB device 1d7e:0003 on bus 1, address 5; install "
                               "resources/udev/60-lumetra-sensors.rules"),
                 aLog.constData());
    }

    void busWithoutHostControllerSaysSoOnce()
    {
        UsbfsTestbed cTestbed(UsbfsTestbed::Bare);
        Host cHost;
        StderrCapture cCapture;
        QVERIFY(cHost.start());
        // The same backend is started a second time to show that the message is not repeated; the
        // count of line breaks shows that nothing else was printed either.
        cHost.cBackend.stop();
        QVERIFY(cHost.start());
        const QByteArray aLog = cCapture.text();
        QCOMPARE(aLog.count("VkZrmLib: no USB access (libusb sees no USB host controller"), 1);
        QCOMPARE(aLog.count('\n'), 1);
        QCOMPARE(cHost.arrivals(), size_t(0));
    }
};

// Runs the tests under a QCoreApplication, with no display needed. The .moc file is included below
// because the Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(TestLibusbBackend)
#include "tst_libusbbackend.moc"
