// The control language of the simulated bus: what its commands do to the bus and
// how they answer bad input.

#include "stderrcapture.h"

#include "eventloop.h"
#include "simbus/simcontrol.h"
#include "simbus/simusbbus.h"
#include "simbus/simusbhandles.h"
#include "usbbackend.h"
#include "zrmclock.h"

#include <QtTest>

#include <fstream>
#include <future>

using namespace zrmlib;
using namespace zrmlib::sim;

namespace {

// Runs one command on the process-wide control, so sensors plugged by one call are there for the
// next. The reply holds either the command's output or its error text; only pDone tells the two
// apart.
QByteArray run(const char* pszLine, bool* pDone = nullptr)
{
    std::string sReply;
    const bool bDone = SimBusControl::instance().run(pszLine, sReply);
    if (pDone)
        *pDone = bDone;
    return QByteArray::fromStdString(sReply);
}

// The cast is unchecked and the pointer is dereferenced at once, so this may be called only after
// "select" has succeeded. initTestCase() sees to that before the other tests run.
SimUsbBus& bus()
{
    return *static_cast<SimUsbBus*>(SimBusControl::instance().backendForDriver());
}

// Searches by serial number, not by the name used in commands: "plug p1 serial=P-1" is found as
// "P-1". The result is null when nothing matches; otherwise it shares ownership, so the caller's
// sensor object outlives an unplug.
std::shared_ptr<SimSensor> plugged(const std::string& sSerial)
{
    for (const auto& pSensor : bus().sensors())
        if (pSensor->config().sSerial == sSerial)
            return pSensor;
    return nullptr;
}

// Writes the command to the sensor and reads what it answers up to the iReceipts-th
// receipt: the text of its text packets and each receipt as "R<group>.<param>:<error>".
QByteArray ask(UsbInterface& cInterface, const std::shared_ptr<EventLoop>& pLoop, const std::string& sCommand,
               int iReceipts = 1)
{
    // Callers pass the command without its terminator; the carriage return that ends it is added
    // here.
    const std::string sLine = sCommand + "\r";
    uint32_t iDone = 0;
    if (cInterface.writePipe(1, sLine.data(), uint32_t(sLine.size()), 0, &iDone) != UsbStatus::Success)
        return "write failed";
    QByteArray aAnswer;
    // Each turn reads one packet into a fresh buffer. std::promise cannot be copied, so the
    // callback holds it through a shared pointer, which also keeps it alive if the wait below
    // gives up first.
    for (;;) {
        auto pPacket = std::make_shared<Packet>();
        auto pRead = std::make_shared<std::promise<UsbStatus>>();
        std::future<UsbStatus> cRead = pRead->get_future();
        cInterface.readPipeAsync(2, pPacket->m_aBytes, Packet::SIZE, pLoop,
                                 [pRead](UsbStatus eStatus, uint32_t) { pRead->set_value(eStatus); });
        // The order matters: get() is reached only once the future is ready, so a missing answer
        // costs ten seconds instead of blocking for good. The text gathered so far is returned
        // with the marker, so a failed comparison shows how far the answer came.
        if (cRead.wait_for(std::chrono::seconds(10)) != std::future_status::ready || cRead.get() != UsbStatus::Success)
            return aAnswer + " (no receipt)";
        // The text may fill the packet without a terminating zero, hence the bounded length.
        // Longer answers span several packets and are joined without a separator.
        if (pPacket->type() == 'T')
            aAnswer += QByteArray(pPacket->text(), int(qstrnlen(pPacket->text(), Packet::TEXT_LENGTH)));
        // Group and parameter are printed in decimal but the error in hexadecimal: error 0x81 of
        // group 3, parameter 1 becomes "R3.1:81". Packets of other types are skipped.
        if (pPacket->type() == 'R') {
            aAnswer += "R" + QByteArray::number(pPacket->group()) + "." + QByteArray::number(pPacket->param()) + ":" +
                       QByteArray::number(pPacket->error(), 16);
            // Counts down to the wanted receipt, so iReceipts must be at least 1. With 2, the
            // first receipt is appended and reading goes on, giving for instance "R9.3:0R9.1:0".
            if (--iReceipts == 0)
                return aAnswer;
        }
    }
}

} // namespace

// Qt Test runs the private slots in the order they are declared, and all of them work on the same
// bus. For that reason each test uses its own sensor names and unplugs what it plugged.
class TestSimControl : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls this once before the first test. A failure here skips the tests, which is
    // needed because bus() depends on the selection.
    void initTestCase()
    {
        bool bDone = false;
        run("select", &bDone);
        QVERIFY(bDone);
        QVERIFY(SimBusControl::instance().backendForDriver()); // selected: the driver gets the bus
    }
    // Qt Test calls this after each test function and each data row, even a failed one, so a
    // manual or scaled clock cannot leak into the next test.
    void cleanup() { Clock::reset(); }

    void plugDescribesTheSensorAndRepliesItsResource()
    {
        bool bDone = false;
        // The reply is the resource string made of vendor, product and serial number. The line
        // gives no vendor, so 0x1d7e is the default. The quoted values check that spaces inside
        // quotes do not split a word.
        QCOMPARE(run("plug p1 product=0x0150 type=\"ZRM 18T\" serial=P-1 manufacturer=Acme hub=2 port=0x11 "
                     "ready=0 firmware=\"Boot loader\" class=254 release=0x0408",
                     &bDone),
                 QByteArray("USB::0x1d7e::0x0150::P-1"));
        QVERIFY(bDone);
        const std::shared_ptr<SimSensor> pSensor = plugged("P-1");
        QVERIFY(pSensor);
        const SimSensorConfig& cConfig = pSensor->config();
        QCOMPARE(cConfig.sProduct, std::string("ZRM 18T"));
        QCOMPARE(cConfig.sManufacturer, std::string("Acme"));
        // The location packs the hub into the upper 16 bits and the port into the lower ones: hub
        // 2 and port 0x11 give 0x00020011. Both keys therefore end at 0xffff.
        QCOMPARE(cConfig.iLocationId, 0x00020011u);
        QCOMPARE(cConfig.bReady, false);
        QCOMPARE(cConfig.sFirmwareInfo, std::string("Boot loader"));
        // The class is set on the first interface of the sensor. The cast gives both sides of
        // QCOMPARE the same type.
        QCOMPARE(int(cConfig.cInterfaces.front().iClass), 254);
        QCOMPARE(cConfig.iRelease, uint16_t(0x0408));
        // The name alone decides: p1 is taken, so the line is refused although it carries no
        // serial number that could clash.
        QCOMPARE(run("plug p1", &bDone), QByteArray("plug: a sensor named \"p1\" is plugged already"));
        QVERIFY(!bDone);
        QCOMPARE(run("unplug p1", &bDone), QByteArray());
        QVERIFY(bDone);
        // pSensor still holds the object at this point, so this checks the bus's list and not the
        // sensor's lifetime.
        QVERIFY(!plugged("P-1"));
        run("plug p1 serial=P-2", &bDone); // the name is free again
        QVERIFY(bDone);
        run("unplug p1");
    }

    void sendAndRecordsReachTheSensor()
    {
        run("plug s1 serial=S-1");
        const std::shared_ptr<SimSensor> pSensor = plugged("S-1");
        QVERIFY(pSensor);
        bool bDone = false;
        run("set s1 ready=0 busy=1 reads=refused write-budget=4", &bDone);
        QVERIFY(bDone);
        // Lifts the limit of 4 bytes before the writes below, which send 7 and 10 bytes. The
        // settings not named here, ready=0 and reads=refused, stay as they were; the writes
        // succeed all the same.
        run("set s1 busy=0 write-budget=none", &bDone);
        QVERIFY(bDone);
        // The node is built directly on the sensor, without going through the bus's own list of
        // devices.
        SimUsbDeviceNode cNode(pSensor);
        const std::unique_ptr<UsbInterface> pInterface = cNode.openInterface(0);
        QVERIFY(pInterface);
        QVERIFY(!pInterface->heldElsewhere());
        // The setting reaches an interface that is already open, and the second command takes it
        // back.
        run("set s1 in-use=1", &bDone);
        QVERIFY(bDone && pInterface->heldElsewhere());
        run("set s1 in-use=0", &bDone);
        QVERIFY(bDone && !pInterface->heldElsewhere());
        uint32_t iDone = 0;
        QCOMPARE(pInterface->writePipe(1, "*IDN?\n\r", 7, 0, &iDone), UsbStatus::Success);
        // The block has no terminator: "#13" announces one length digit and a length of 3, so
        // "abc" completes the command. The sizeof less one keeps the string's closing zero out of
        // the transfer.
        const char aBlock[] = "CAL #13abc";
        QCOMPARE(pInterface->writePipe(1, aBlock, sizeof(aBlock) - 1, 0, &iDone), UsbStatus::Success);
        // The record lists one command per line. The line feed and carriage return after "*IDN?"
        // leave no empty entry, and the block is listed by its header, without its three data
        // bytes.
        QCOMPARE(run("commands s1"), QByteArray("*IDN?\nCAL #13\n"));
        run("clear s1");
        QCOMPARE(run("commands s1"), QByteArray());
        // Nobody reads: the transfers wait in the sensor, and send does not wait for them.
        run("send s1 4c000102 5a02", &bDone);
        QVERIFY(bDone);
        run("unplug s1");
    }

    void clockCommandsDriveTheLibraryClock()
    {
        bool bDone = false;
        run("clock manual on", &bDone);
        QVERIFY(bDone && Clock::isManual());
        // Read after the clock became manual, so no real time slips in between the two readings
        // and the difference is exactly the 250 advanced.
        const QByteArray aBefore = run("clock now");
        run("clock advance 250", &bDone);
        QVERIFY(bDone);
        QCOMPARE(run("clock now").toLongLong() - aBefore.toLongLong(), 250ll);
        run("clock scale 0.25", &bDone);
        QVERIFY(bDone);
        QCOMPARE(Clock::scale(), 0.25);
        run("clock reset", &bDone);
        // One reset undoes both changes, the manual mode and the scale.
        QVERIFY(bDone && !Clock::isManual() && Clock::scale() == 1.0);
    }

    void badInputSaysWhatIsWrong_data()
    {
        QTest::addColumn<QByteArray>("aLine");
        QTest::addColumn<QByteArray>("aReply");
        QTest::newRow("empty") << QByteArray("   ") << QByteArray("empty command");
        // The reply spells out the known commands, so adding a command means extending this text;
        // the same goes for the key lists in this file.
        QTest::newRow("unknown command")
            << QByteArray("plugin x")
            << QByteArray("unknown command \"plugin\" (known: select, plug, unplug, set, send, stream, release, step, flashed, commands, clear, bus, clock, point)");
        QTest::newRow("open quote") << QByteArray("plug q type=\"ZRM")
                                    << QByteArray("the quote opened in \"plug q type=\"ZRM\" is not closed");
        QTest::newRow("plug without name") << QByteArray("plug") << QByteArray("usage: plug <name> [key=value ...]");
        QTest::newRow("not key=value") << QByteArray("plug q serial") << QByteArray("plug: \"serial\" is not key=value");
        QTest::newRow("unknown key")
            << QByteArray("plug q colour=red")
            << QByteArray("plug: unknown key \"colour\" (known: answer, bootloader, class, configurations, dialogue, fail-next, firmware, "
                          "hold, hub, identification, info, level, manufacturer, overload, port, product, ready, release, release-on, "
                          "result-error, serial, short, silent, start-error, subclass, text, trigger-imm-only, type, unanswered, uptime, "
                          "vendor, without)");
        // 0x10000 is 65536, one more than 16 bits can hold.
        QTest::newRow("number too large")
            << QByteArray("plug q product=0x10000") << QByteArray("plug: product \"0x10000\" is not a number from 0 to 0xffff");
        QTest::newRow("not a number") << QByteArray("plug q hub=two")
                                      << QByteArray("plug: hub \"two\" is not a number from 0 to 0xffff");
        QTest::newRow("negative number") << QByteArray("plug q port=-1")
                                         << QByteArray("plug: port \"-1\" is not a number from 0 to 0xffff");
        QTest::newRow("bad switch") << QByteArray("plug q ready=maybe") << QByteArray("plug: ready \"maybe\" is not 0 or 1");
        QTest::newRow("unknown dialogue") << QByteArray("plug q dialogue=chat")
                                          << QByteArray("plug: dialogue \"chat\" is not driver");
        // silent is a known key, so this is not the "unknown key" answer: it is refused because
        // the line asks for no dialogue, and the valid serial=Q is not acted on either.
        QTest::newRow("dialogue key without dialogue") << QByteArray("plug q serial=Q silent=1")
                                                       << QByteArray("plug: silent needs dialogue=driver");
        QTest::newRow("bad retry count") << QByteArray("plug q dialogue=driver unanswered=many")
                                         << QByteArray("plug: unanswered \"many\" is not a count from 0 to 1000");
        QTest::newRow("failure without code")
            << QByteArray("plug q dialogue=driver fail-next=INIT:IMM")
            << QByteArray("plug: fail-next \"INIT:IMM\" is not a header and an error code from 1 to 255, as "
                          "INIT:IMM,0x88");
        // The range starts at 1 because 0 is what a receipt carries when there is no error.
        QTest::newRow("failure code 0") << QByteArray("plug q dialogue=driver fail-next=INIT:IMM,0")
                                        << QByteArray("plug: fail-next \"INIT:IMM,0\" is not a header and an error "
                                                      "code from 1 to 255, as INIT:IMM,0x88");
        QTest::newRow("answer of a text command")
            << QByteArray("plug q dialogue=driver answer=*IDN,5")
            << QByteArray("plug: answer \"*IDN,5\" is not a header of a numeric parameter and the number its query "
                          "answers, as SENS:STAT:SCALE:X:POIN,5000");
        QTest::newRow("answer without a number") << QByteArray("plug q dialogue=driver answer=SENS:FREQ,high")
                                                 << QByteArray("plug: answer \"SENS:FREQ,high\" is not a header of a "
                                                               "numeric parameter and the number its query answers, as "
                                                               "SENS:STAT:SCALE:X:POIN,5000");
        QTest::newRow("unplug unknown") << QByteArray("unplug ghost")
                                        << QByteArray("unplug: no sensor named \"ghost\" is plugged");
        QTest::newRow("unplug without name") << QByteArray("unplug") << QByteArray("usage: unplug <name>");
        QTest::newRow("step without boot loader")
            << QByteArray("step ghost") << QByteArray("step: \"ghost\" was plugged without a boot loader");
        // No sensor "ghost" exists, yet the reply is the usage: the number of words is checked
        // before the name is looked up.
        QTest::newRow("step with a stray word") << QByteArray("step ghost now") << QByteArray("usage: step <name> [end]");
        QTest::newRow("set unknown") << QByteArray("set ghost ready=1")
                                     << QByteArray("set: no sensor named \"ghost\" is plugged");
        QTest::newRow("send unknown") << QByteArray("send") << QByteArray("send: which sensor?");
        QTest::newRow("bus") << QByteArray("bus restart")
                             << QByteArray("usage: bus refuse-start|hold-start|release-start|starts");
        // Two kinds of reply: here the form is right but the value is out of range, so the words
        // are quoted before the usage. "clock advance" lacks its number and gets the usage alone.
        QTest::newRow("clock scale") << QByteArray("clock scale 0")
                                     << QByteArray("clock: \"scale 0\" is not valid; usage: clock scale <s above "
                                                   "0>|manual on|off|advance <ms>|sleepers <n>|reset|now");
        QTest::newRow("clock word") << QByteArray("clock advance")
                                    << QByteArray("usage: clock scale <s above 0>|manual on|off|advance <ms>|sleepers <n>|reset|now");
    }
    void badInputSaysWhatIsWrong()
    {
        QFETCH(QByteArray, aLine);
        QFETCH(QByteArray, aReply);
        const size_t iSensors = bus().sensors().size();
        // Starts as true, so the check below passes only if run() really reported a failure.
        bool bDone = true;
        QCOMPARE(run(aLine.constData(), &bDone), aReply);
        QVERIFY(!bDone);
        QCOMPARE(bus().sensors().size(), iSensors); // nothing was plugged
    }

    void badSensorSettingsAndPacketsChangeNothing_data()
    {
        QTest::addColumn<QByteArray>("aLine");
        QTest::addColumn<QByteArray>("aReply");
        QTest::newRow("reads") << QByteArray("set b1 reads=maybe") << QByteArray("set: reads \"maybe\" is not ok or refused");
        QTest::newRow("budget") << QByteArray("set b1 write-budget=lots")
                                << QByteArray("set: write-budget \"lots\" is not a byte count or none");
        // Three digits are one and a half bytes. The next row has 34 digits, which is 17 bytes,
        // one above the limit of 16.
        QTest::newRow("odd hex") << QByteArray("send b1 4c0")
                                 << QByteArray("send: \"4c0\" is not a packet of 1 to 16 bytes in hexadecimal digits");
        QTest::newRow("long packet") << QByteArray("send b1 " + QByteArray(34, '0'))
                                     << QByteArray("send: \"" + QByteArray(34, '0') +
                                                   "\" is not a packet of 1 to 16 bytes in hexadecimal digits");
        QTest::newRow("dialogue key of a plain sensor")
            << QByteArray("set b1 hold=INIT")
            << QByteArray("set: hold needs a sensor plugged with dialogue=driver; \"b1\" answers no dialogue");
        QTest::newRow("release of a plain sensor")
            << QByteArray("release b1") << QByteArray("release: \"b1\" answers no dialogue (plug it with dialogue=driver)");
        QTest::newRow("commands with more") << QByteArray("commands b1 now") << QByteArray("usage: commands <name>");
        QTest::newRow("stream of another kind") << QByteArray("stream b1 values")
                                                << QByteArray("stream: \"values\" is not text, binary or off");
        QTest::newRow("stream with more") << QByteArray("stream b1 text now")
                                          << QByteArray("usage: stream <name> [text|binary|off]");
    }
    void badSensorSettingsAndPacketsChangeNothing()
    {
        QFETCH(QByteArray, aLine);
        QFETCH(QByteArray, aReply);
        // The rows need a plugged sensor, as otherwise the unknown name would be reported instead
        // of the bad value. It has no dialogue, which the hold and release rows rely on.
        run("plug b1 serial=B-1");
        bool bDone = true;
        QCOMPARE(run(aLine.constData(), &bDone), aReply);
        QVERIFY(!bDone);
        run("unplug b1");
    }

    void dialogueAnswersOnTheSensorsOwnPath()
    {
        bool bDone = false;
        // The doubled backslash puts a backslash and an "n" into the command; the control turns
        // them into a line feed, as the answer "A:1\nB:2" below shows.
        run("plug d1 serial=D-1 dialogue=driver unanswered=1 identification=ACME,X1,7,1.0 info=A:1\\nB:2 "
            "uptime=42",
            &bDone);
        QVERIFY(bDone);
        const std::shared_ptr<SimSensor> pSensor = plugged("D-1");
        QVERIFY(pSensor);
        SimUsbDeviceNode cNode(pSensor);
        const std::unique_ptr<UsbInterface> pInterface = cNode.openInterface(0);
        QVERIFY(pInterface);
        // ask() blocks on a future and does not turn the loop itself, so the loop must be running
        // before the first question and is stopped only after the last.
        auto pLoop = std::make_shared<EventLoop>();
        pLoop->start();
        UsbInterface& cInterface = *pInterface;

        // unanswered=1 makes the first identification query return question marks with an ordinary
        // receipt. That uses up the count, so the same query next returns the real text.
        QCOMPARE(ask(cInterface, pLoop, "*IDN?"), QByteArray("??????????R11.3:0"));
        QCOMPARE(ask(cInterface, pLoop, "*IDN?"), QByteArray("ACME,X1,7,1.0R11.3:0"));
        QCOMPARE(ask(cInterface, pLoop, "SYST:INFO?"), QByteArray("A:1\nB:2R8.1:0"));
        QCOMPARE(ask(cInterface, pLoop, "SYST:INFO? \"UPTIME\""), QByteArray("42R8.1:0"));

        // A silent sensor queues nothing: the first answer read is the next command's.
        run("set d1 silent=1 fail-next=SENS:AVER:COUN,0x81", &bDone);
        QVERIFY(bDone);
        uint32_t iDone = 0;
        // Written directly, because ask() would wait ten seconds for a receipt that does not come.
        QCOMPARE(cInterface.writePipe(1, "*IDN?\r", 6, 0, &iDone), UsbStatus::Success);
        run("set d1 silent=0", &bDone);
        QVERIFY(bDone);
        // The failure waited for its own header, so the "*IDN?" in between did not use it up. It
        // strikes once: the first command gets 0x81 and its repetition 0.
        QCOMPARE(ask(cInterface, pLoop, "SENS:AVER:COUN 8"), QByteArray("R3.1:81"));
        QCOMPARE(ask(cInterface, pLoop, "SENS:AVER:COUN 8"), QByteArray("R3.1:0"));

        // Held answers come with "release", after the answers that were not held.
        run("set d1 hold=INIT:IMM", &bDone);
        QVERIFY(bDone);
        QCOMPARE(cInterface.writePipe(1, "INIT:IMM\r", 9, 0, &iDone), UsbStatus::Success);
        // Only INIT:IMM is held, so the receipt of the later ABOR, 9.1, overtakes it.
        QCOMPARE(ask(cInterface, pLoop, "ABOR"), QByteArray("R9.1:0"));
        run("release d1", &bDone);
        QVERIFY(bDone);
        // The released receipt 9.3 is already queued when the second ABOR is written, so it is
        // read first, and two receipts have to be collected.
        QCOMPARE(ask(cInterface, pLoop, "ABOR", 2), QByteArray("R9.3:0R9.1:0"));
        // The record follows the order of writing, not of answering. It includes the "*IDN?" sent
        // while the sensor was silent and the INIT:IMM whose answer was held.
        QCOMPARE(run("commands d1"),
                 QByteArray("*IDN?\n*IDN?\nSYST:INFO?\nSYST:INFO? \"UPTIME\"\n*IDN?\nSENS:AVER:COUN 8\n"
                            "SENS:AVER:COUN 8\nINIT:IMM\nABOR\nABOR\n"));
        pLoop->stop();
        run("unplug d1");
    }

    void descriptionFileRunsEveryGoodLineAndNamesTheBadOnes()
    {
        const QString sPath = QDir::temp().filePath("tst_simcontrol.simbus");
        {
            // The stream lives in its own block so that it is flushed and closed before runFile()
            // reads the file.
            std::ofstream cFile(sPath.toStdString());
            cFile << "# two sensors\n\nplug f1 serial=F-1\n  plug f2 serial=F-2 colour=red\nplug f3 serial=F-3\n";
        }
        // Must exist before runFile(), whose complaints go to the standard error stream.
        StderrCapture cError;
        SimBusControl::instance().runFile(sPath.toStdString());
        SimBusControl::instance().runFile("/nonexistent/bus.simbus");
        const QByteArray aError = cError.text();
        // The bad line is reported as 4 because the comment and the blank line count too. Its
        // leading spaces do no harm, and a file that cannot be opened yields one message with the
        // system's reason.
        QCOMPARE(aError, "VkZrmLib: " + sPath.toUtf8() +
                             ":4: plug: unknown key \"colour\" (known: answer, bootloader, class, configurations, dialogue, fail-next, "
                             "firmware, hold, hub, identification, info, level, manufacturer, overload, port, product, ready, release, release-on, "
                             "result-error, serial, short, silent, start-error, subclass, text, trigger-imm-only, type, unanswered, uptime, "
                             "vendor, without)\n"
                             "VkZrmLib: cannot read the simulated bus description \"/nonexistent/bus.simbus\": No such "
                             "file or directory\n");
        // The line after the bad one still ran, while f2 was refused as a whole although its
        // serial number was valid.
        QVERIFY(plugged("F-1") && plugged("F-3") && !plugged("F-2"));
        run("unplug f1");
        run("unplug f3");
        QFile::remove(sPath);
    }
};

// Runs the tests under a QCoreApplication, so no display is needed. The moc include after it is
// required because the Q_OBJECT class is defined in a source file.
QTEST_GUILESS_MAIN(TestSimControl)
#include "tst_simcontrol.moc"
