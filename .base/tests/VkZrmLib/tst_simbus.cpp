/*
 * Tests the simulated USB bus itself, below the exported functions, so that other tests can rely
 * on it. Except for the command parser, a test plugs a configured sensor into a bus of its own,
 * wraps it in a device node, and then reads a descriptor from the node or opens interface 0.
 * Commands are written to pipe 1 and packets read from pipe 2. Writes and control requests answer
 * directly, while reads, arrivals and removals report on the thread of an event loop, so the tests
 * wait for promises with a time limit. Afterwards the sensor's own records show what reached it.
 */
#include "eventloop.h"
#include "simbus/simpackets.h"
#include "simbus/simusbbus.h"
#include "simbus/simusbhandles.h"
#include "usbdescriptor.h"

#include <QtTest>

#include <future>
#include <string>

using namespace zrmlib;
using namespace zrmlib::sim;

// Lets a whole sensor configuration be a data column.
Q_DECLARE_METATYPE(SimSensorConfig)

namespace {

// How a read ended, the bytes it brought and a copy of the packet. After a failed start or a
// timeout the packet is a default one.
struct ReadResult
{
    UsbStatus eStatus;
    uint32_t iBytes;
    Packet cPacket;
};

// One asynchronous read, waited for; the completion must run on the loop's thread.
ReadResult readOnce(UsbInterface& cInterface, const std::shared_ptr<EventLoop>& pLoop)
{
    // Shared with the completion, which may still run after the wait below has given up. As
    // locals, the promise and the buffer would be gone by then.
    auto pResult = std::make_shared<std::promise<ReadResult>>();
    auto pPacket = std::make_shared<Packet>();
    const UsbStatus eStarted = cInterface.readPipeAsync(2, pPacket->m_aBytes, Packet::SIZE, pLoop,
                                                        [pResult, pPacket](UsbStatus eStatus, uint32_t iBytes) {
                                                            pResult->set_value(ReadResult{eStatus, iBytes, *pPacket});
                                                        });
    // A read that did not start is reported at once instead of waiting ten seconds for its
    // completion.
    if (eStarted != UsbStatus::Success)
        return ReadResult{eStarted, 0, Packet()};
    std::future<ReadResult> cFuture = pResult->get_future();
    // This Timeout is made here when no completion arrives; it does not come from the interface.
    if (cFuture.wait_for(std::chrono::seconds(10)) != std::future_status::ready)
        return ReadResult{UsbStatus::Timeout, 0, Packet()};
    return cFuture.get();
}

// Writes the text to the bulk-out pipe without a terminating null. The caller adds the line end
// that completes a command. The count is handed out after a failure too, which
// writeBudgetCutsATransfer needs to see a partial write.
UsbStatus writeText(UsbInterface& cInterface, const std::string& sText, uint32_t* pDone = nullptr)
{
    uint32_t iDone = 0;
    const UsbStatus eStatus = cInterface.writePipe(1, sText.data(), uint32_t(sText.size()), 0, &iDone);
    if (pDone)
        *pDone = iDone;
    return eStatus;
}

// A vendor request that reads from the device, with wValue fixed at 0. The caller's buffer is
// filled by the transfer and has to live until then.
usb_control_req vendorIn(uint8_t iRequest, uint16_t iIndex, void* pData, uint16_t iLength)
{
    return usb_control_req{USB_DIR_IN | USB_TYPE_VENDOR, iRequest, 0, iIndex, pData, iLength};
}

// Replaces the default interfaces by this one, so that a single departure from a working sensor
// can be tested.
SimSensorConfig withInterface(SimInterfaceConfig cInterface)
{
    SimSensorConfig cConfig;
    cConfig.cInterfaces = {cInterface};
    return cConfig;
}

} // namespace

class TestSimBus : public QObject
{
    Q_OBJECT

private:
    std::shared_ptr<EventLoop> m_pLoop;

private slots:
    void init()
    {
        // A fresh loop for each test, so no callback of an earlier test can run in a later one.
        m_pLoop = std::make_shared<EventLoop>();
        m_pLoop->start();
    }
    // Runs after the test function has returned, so the test's bus and interfaces are destroyed
    // while the loop is still running.
    void cleanup() { m_pLoop->stop(); }

    void arrivalsAreReportedInOrderOnTheLoop()
    {
        SimUsbBus cBus;
        SimSensorConfig cFirst;
        cFirst.iProductId = 3;
        // Plugged before the bus starts, while the second sensor comes afterwards: both must be
        // reported, the one already present first.
        cBus.plug(cFirst);
        std::mutex cMutex;
        std::vector<uint16_t> aiSeen;
        std::promise<void> cTwo;
        const std::thread::id cCaller = std::this_thread::get_id();
        bool bOnCaller = false;
        // Called on the loop's thread, so the mutex guards the list and the flag against the reads
        // at the end of the test.
        cBus.start(m_pLoop, [&](const std::shared_ptr<UsbDeviceNode>& pNode) {
            std::lock_guard<std::mutex> cLock(cMutex);
            aiSeen.push_back(pNode->productId());
            bOnCaller = bOnCaller || std::this_thread::get_id() == cCaller;
            // Tests for exactly two, because setting a promise a second time would throw.
            if (aiSeen.size() == 2)
                cTwo.set_value();
        });
        SimSensorConfig cSecond;
        cSecond.iProductId = 300;
        cBus.plug(cSecond);
        QCOMPARE(cTwo.get_future().wait_for(std::chrono::seconds(10)), std::future_status::ready);
        std::lock_guard<std::mutex> cLock(cMutex);
        QCOMPARE(aiSeen, (std::vector<uint16_t>{3, 300}));
        QVERIFY(!bOnCaller);
    }

    void descriptorReadsWhatTheDeviceListNeeds()
    {
        SimUsbBus cBus;
        SimSensorConfig cConfig;
        cConfig.iProductId = 0x0112;
        cConfig.sSerial = "1A2b3";
        cConfig.iLocationId = 0x00030005;
        SimUsbDeviceNode cNode(cBus.plug(cConfig));
        UsbDescriptor cDescriptor;
        QCOMPARE(cDescriptor.setUsbData(cNode, 0), 0);
        // The ids appear as four lower-case hex digits, while the serial number keeps its mixed
        // case.
        QCOMPARE(cDescriptor.resource(), "USB::0x1d7e::0x0112::1A2b3");
        QCOMPARE(cDescriptor.logicalName(), "USB::0x1d7e::0x0112::1A2b3");
        QCOMPARE(cDescriptor.product(), "ZRM-Z11");
        QCOMPARE(cDescriptor.manufacturer(), "Valdmark");
        QCOMPARE(cDescriptor.serialNumber(), "1A2b3");
        QCOMPARE(cDescriptor.vendorId(), uint16_t(0x1D7E));
        QCOMPARE(cDescriptor.productId(), uint16_t(0x0112));
        QCOMPARE(cDescriptor.bulkOutPipe(), uint8_t(1));
        QCOMPARE(cDescriptor.bulkInPipe(), uint8_t(2));
        QCOMPARE(cDescriptor.bulkInMaxPacketSize(), uint16_t(64));
        QCOMPARE(cDescriptor.locationId(), 0x00030005u);
        QCOMPARE(cDescriptor.setUsbData(cNode, 0), -1); // holds an interface already
    }

    // Each row differs from an acceptable sensor in a single point, so a refusal can be traced to
    // that point.
    void descriptorRefusesWhatIsNoSensorInterface_data()
    {
        QTest::addColumn<SimSensorConfig>("cConfig");
        QTest::addColumn<bool>("bBusy");
        SimInterfaceConfig cHid;
        cHid.iClass = 0x03;
        QTest::newRow("not vendor specific") << withInterface(cHid) << false;
        // Keeps the default class, so it is the missing output pipe that has to be noticed.
        SimInterfaceConfig cInOnly;
        cInOnly.cEndpoints = {{USB_PIPE_IN, USB_TRANSFER_BULK, 64}};
        QTest::newRow("no bulk-out pipe") << withInterface(cInOnly) << false;
        // An output pipe is there, but of the wrong kind: the direction alone must not be enough.
        SimInterfaceConfig cInterruptOut;
        cInterruptOut.cEndpoints = {{USB_PIPE_OUT, USB_TRANSFER_INTERRUPT, 8}, {USB_PIPE_IN, USB_TRANSFER_BULK, 64}};
        QTest::newRow("interrupt instead of bulk-out") << withInterface(cInterruptOut) << false;
        SimSensorConfig cNoSerial;
        cNoSerial.sSerial.clear();
        QTest::newRow("empty serial number") << cNoSerial << false;
        SimSensorConfig cNoProduct;
        cNoProduct.sProduct.clear();
        QTest::newRow("empty product") << cNoProduct << false;
        // The default configuration would be accepted; here the busy interface is the one reason
        // to refuse it.
        QTest::newRow("held by another client") << SimSensorConfig() << true;
    }
    void descriptorRefusesWhatIsNoSensorInterface()
    {
        QFETCH(SimSensorConfig, cConfig);
        QFETCH(bool, bBusy);
        SimUsbBus cBus;
        auto pSensor = cBus.plug(cConfig);
        // Has to be set before the descriptor tries to open the interface.
        pSensor->setInterfaceBusy(bBusy);
        SimUsbDeviceNode cNode(pSensor);
        UsbDescriptor cDescriptor;
        QCOMPARE(cDescriptor.setUsbData(cNode, 0), -1);
        QVERIFY(!cDescriptor.interface());
    }

    void longStringsAreCutToTheirFields()
    {
        SimUsbBus cBus;
        SimSensorConfig cConfig;
        // Longer than both fields. The sensor must still be accepted, with the serial number cut
        // to 64 characters and the manufacturer to 65.
        cConfig.sSerial = std::string(80, 'S');
        cConfig.sManufacturer = std::string(80, 'M');
        SimUsbDeviceNode cNode(cBus.plug(cConfig));
        UsbDescriptor cDescriptor;
        QCOMPARE(cDescriptor.setUsbData(cNode, 0), 0);
        QCOMPARE(std::string(cDescriptor.serialNumber()), std::string(64, 'S'));
        QCOMPARE(std::string(cDescriptor.manufacturer()), std::string(65, 'M'));
    }

    void parserSplitsTheBulkOutStream_data()
    {
        // The entries of cChunks are fed one after the other. cTexts and cBlocks run in parallel,
        // with an empty block for a command that has none.
        QTest::addColumn<QStringList>("cChunks");
        QTest::addColumn<QStringList>("cTexts");
        QTest::addColumn<QStringList>("cBlocks");
        // Line feed and return together end one command; the return must not produce an empty
        // second one.
        QTest::newRow("line feed and return") << QStringList{"*RST\n\r"} << QStringList{"*RST"} << QStringList{""};
        QTest::newRow("return alone, two commands")
            << QStringList{"A 1\rB 2\r"} << QStringList{"A 1", "B 2"} << QStringList{"", ""};
        // The line feed already ends the command, so the return that arrives with the next write
        // has to be swallowed.
        QTest::newRow("split across writes") << QStringList{"SENS:FR", "EQ 1e9\n", "\r"} << QStringList{"SENS:FREQ 1e9"}
                                             << QStringList{""};
        // "#15" announces a length of one digit, which is 5: A, return, B, line feed and C are
        // data. The block's last byte completes the command without a line end, and the space
        // before the hash is not part of the text.
        QTest::newRow("block with a return inside")
            << QStringList{"CAL:DATA #15A\rB\nC"} << QStringList{"CAL:DATA"} << QStringList{"A\rB\nC"};
        // The header "#212" comes in three pieces: two digits of length, then 12 bytes. "HELLO"
        // and "WORLD!*" fill these 12, so the asterisk belongs to the block and the next command
        // is "CLS", not "*CLS".
        QTest::newRow("block header in pieces")
            << QStringList{"CAL #", "21", "2HELLO", "WORLD!*CLS\r"} << QStringList{"CAL", "CLS"}
            << QStringList{"HELLOWORLD!*", ""};
        // Taken as a block header, the quoted "#15" would swallow the closing quote and the line
        // end.
        QTest::newRow("hash in quotes is text")
            << QStringList{"SYST:NAME \"a #15\"\r"} << QStringList{"SYST:NAME \"a #15\""} << QStringList{""};
        // Four bytes are announced and two have come, so no command may be reported yet.
        QTest::newRow("unfinished block waits") << QStringList{"CAL #14AB"} << QStringList{} << QStringList{};
    }
    void parserSplitsTheBulkOutStream()
    {
        QFETCH(QStringList, cChunks);
        QFETCH(QStringList, cTexts);
        QFETCH(QStringList, cBlocks);
        // One parser for all chunks, since it has to remember an unfinished command from one feed
        // to the next.
        SimCommandParser cParser;
        QStringList cGotTexts;
        QStringList cGotBlocks;
        for (const QString& sChunk : cChunks) {
            const QByteArray aBytes = sChunk.toLatin1();
            for (const SimCommand& cCommand :
                 cParser.feed(reinterpret_cast<const uint8_t*>(aBytes.constData()), size_t(aBytes.size()))) {
                cGotTexts << QString::fromStdString(cCommand.sText);
                cGotBlocks << QString::fromLatin1(reinterpret_cast<const char*>(cCommand.aBlock.data()),
                                                  int(cCommand.aBlock.size()));
            }
        }
        QCOMPARE(cGotTexts, cTexts);
        QCOMPARE(cGotBlocks, cBlocks);
    }

    void everyCommandGetsAReceiptUnlessItsHandlerAnswers()
    {
        SimUsbBus cBus;
        auto pSensor = cBus.plug(SimSensorConfig());
        // Registered in lower case but sent in upper case: headers are matched without regard to
        // case. The handler cuts the argument out behind the header and one space, so "SYST:INFO?"
        // with its 10 characters leaves the text from position 11.
        pSensor->setCommandHandler("syst:info?", [](SimSensor& cSensor, const SimCommand& cCommand) {
            cSensor.send(text(12, 1, cCommand.sText.substr(cCommand.sHeader.size() + 1)));
            cSensor.send(receipt(12, 1));
        });
        SimUsbDeviceNode cNode(pSensor);
        std::unique_ptr<UsbInterface> pInterface = cNode.openInterface(0);
        QVERIFY(pInterface);

        // No handler is set for this command, so the sensor answers with a receipt of its own.
        QCOMPARE(writeText(*pInterface, "*RST\n\r"), UsbStatus::Success);
        ReadResult cRead = readOnce(*pInterface, m_pLoop);
        QCOMPARE(cRead.eStatus, UsbStatus::Success);
        QCOMPARE(cRead.iBytes, 16u);
        QCOMPARE(cRead.cPacket.type(), uint8_t('R'));

        QCOMPARE(writeText(*pInterface, "SYST:INFO? \"SW BUILD\"\n\r"), UsbStatus::Success);
        cRead = readOnce(*pInterface, m_pLoop);
        QCOMPARE(cRead.cPacket.type(), uint8_t('T'));
        QCOMPARE(std::string(cRead.cPacket.text(), 10), std::string("\"SW BUILD\""));
        // This receipt is the one sent by the handler, after its text packet.
        QCOMPARE(readOnce(*pInterface, m_pLoop).cPacket.type(), uint8_t('R'));

        const std::vector<SimCommand> cCommands = pSensor->commands();
        QCOMPARE(cCommands.size(), size_t(2));
        // The header is recorded as it was sent, not as the handler was registered.
        QCOMPARE(cCommands[1].sHeader, std::string("SYST:INFO?"));
        QCOMPARE(pSensor->receivedBytes(), std::string("*RST\n\rSYST:INFO? \"SW BUILD\"\n\r"));
    }

    void writeBudgetCutsATransfer()
    {
        SimUsbBus cBus;
        auto pSensor = cBus.plug(SimSensorConfig());
        SimUsbDeviceNode cNode(pSensor);
        std::unique_ptr<UsbInterface> pInterface = cNode.openInterface(0);
        // Of the six bytes written next, four get through and the write fails. The budget is then
        // used up, so the following write delivers nothing.
        pSensor->setWriteBudget(4);
        uint32_t iDone = 99;
        QCOMPARE(writeText(*pInterface, "*RST\n\r", &iDone), UsbStatus::Error);
        QCOMPARE(iDone, 4u);
        QCOMPARE(writeText(*pInterface, "X", &iDone), UsbStatus::Error);
        QCOMPARE(iDone, 0u);
        QCOMPARE(pSensor->receivedBytes(), std::string("*RST"));
        // "*RST" did arrive, but without its line end it is no command.
        QVERIFY(pSensor->commands().empty());
    }

    void vendorRequestsAnswerAndAreRecorded()
    {
        SimUsbBus cBus;
        SimSensorConfig cConfig;
        cConfig.iProductId = 300;
        cConfig.bReady = false;
        cConfig.sFirmwareInfo = "Boot loader 2.1";
        auto pSensor = cBus.plug(cConfig);
        SimUsbDeviceNode cNode(pSensor);
        std::unique_ptr<UsbInterface> pInterface = cNode.openInterface(0);

        // Neither 0 nor 1, so the check below shows that the request has really written its
        // answer.
        uint8_t iReady = 0xEE;
        usb_control_req cReady = vendorIn(6, 6, &iReady, 1);
        uint32_t iDone = 0;
        QCOMPARE(pInterface->controlRequest(cReady, 5000, &iDone), UsbStatus::Success);
        QCOMPARE(iDone, 1u);
        QCOMPARE(iReady, uint8_t(0));
        // The same request is sent again: the sensor must answer with its present state, not with
        // that of its configuration.
        pSensor->setReady(true);
        QCOMPARE(pInterface->controlRequest(cReady, 5000, &iDone), UsbStatus::Success);
        QCOMPARE(iReady, uint8_t(1));

        char szInfo[128];
        usb_control_req cInfo = vendorIn(6, 5, szInfo, sizeof(szInfo));
        QCOMPARE(pInterface->controlRequest(cInfo, 5000, &iDone), UsbStatus::Success);
        // The answer fills all 128 requested bytes although the text has 15 characters. The
        // comparison below stops at the terminating null.
        QCOMPARE(iDone, 128u);
        QCOMPARE(QByteArray(szInfo), QByteArray("Boot loader 2.1"));

        // A request the sensor does not know is stalled, but it is recorded all the same.
        usb_control_req cUnknown = vendorIn(77, 0, nullptr, 0);
        QCOMPARE(pInterface->controlRequest(cUnknown, 0, &iDone), UsbStatus::Stalled);

        const std::vector<SimControlRecord> cRecords = pSensor->controlRequests();
        // Two ready queries, the firmware information and the unknown request, in the order they
        // were sent.
        QCOMPARE(cRecords.size(), size_t(4));
        QCOMPARE(cRecords[2].bRequest, uint8_t(6));
        QCOMPARE(cRecords[2].wIndex, uint16_t(5));
        QCOMPARE(cRecords[2].wLength, uint16_t(128));
        QCOMPARE(cRecords[3].bRequest, uint8_t(77));
    }

    void unplugEndsThePendingReadAndEveryLaterTransfer()
    {
        SimUsbBus cBus;
        auto pSensor = cBus.plug(SimSensorConfig());
        SimUsbDeviceNode cNode(pSensor);
        std::unique_ptr<UsbInterface> pInterface = cNode.openInterface(0);
        std::promise<bool> cRemoved;
        // Registered while the sensor is still plugged; the last check shows that it is refused
        // afterwards.
        QVERIFY(pInterface->addRemovalNotification(m_pLoop, [&cRemoved] { cRemoved.set_value(true); }));

        std::promise<UsbStatus> cReadEnd;
        // The pending read writes to this buffer, so the test has to see the read end before it
        // returns.
        uint8_t aBuffer[16];
        QCOMPARE(pInterface->readPipeAsync(2, aBuffer, 16, m_pLoop,
                                           [&cReadEnd](UsbStatus eStatus, uint32_t) { cReadEnd.set_value(eStatus); }),
                 UsbStatus::Success);
        // The sensor has sent nothing, so the read is still waiting and the unplugging has to end
        // it.
        cBus.unplug(pSensor);
        auto cRead = cReadEnd.get_future();
        QCOMPARE(cRead.wait_for(std::chrono::seconds(10)), std::future_status::ready);
        QCOMPARE(cRead.get(), UsbStatus::NoDevice);
        auto cRemoval = cRemoved.get_future();
        QCOMPARE(cRemoval.wait_for(std::chrono::seconds(10)), std::future_status::ready);

        // The interface object outlives the sensor, and its transfers fail at once with NoDevice.
        QCOMPARE(writeText(*pInterface, "*RST\n\r"), UsbStatus::NoDevice);
        usb_control_req cReady = vendorIn(6, 6, aBuffer, 1);
        QCOMPARE(pInterface->controlRequest(cReady, 0, nullptr), UsbStatus::NoDevice);
        // The node is still there too, but it can open no interface on a sensor that is gone.
        QVERIFY(!cNode.openInterface(0));
        QVERIFY(cBus.sensors().empty());
        QVERIFY(!pInterface->addRemovalNotification(m_pLoop, [] {}));
    }
};

QTEST_GUILESS_MAIN(TestSimBus)
#include "tst_simbus.moc"
