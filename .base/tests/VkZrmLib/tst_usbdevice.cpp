/*
 * Drives a ZrmDevice against one simulated sensor and watches its chain of reads: opening leaves a
 * read pending, a completed read hands its packet to the queue and the next read follows. The test
 * cases build a SimFixture of their own, make the sensor send, refuse or vanish, and then look at
 * the queue size, the pending read and the recorded control requests. Completions arrive
 * asynchronously, so a check that nothing happened comes after waitIdle; without it the check
 * could pass merely because it ran too early.
 */
#include "simfixture.h"

#include "zrmstatus.h"

#include <QtTest>

using namespace zrmlib;
using namespace zrmlib::sim;

namespace {

// The callback context is a long that carries the device pointer, so this relies on a long being
// as wide as a pointer.
void closeFromCallback(long, long, long lContext)
{
    reinterpret_cast<ZrmDevice*>(lContext)->Close();
}

} // namespace

class TestUsbDevice : public QObject
{
    Q_OBJECT

private slots:
    void shortTransferIsDroppedAndTheChainGoesOn()
    {
        SimFixture f;
        QVERIFY(f.bDescribed);
        QCOMPARE(f.device().Open(), ZRM_SUCCESS);
        const Packet cValue = floats('L', 1, 2, 3.5f);
        // Fifteen bytes go out instead of the whole packet. The same packet sent in full further
        // down is queued, so the length alone decides.
        f.pSensor->sendTransfer(cValue.m_aBytes, 15);
        QVERIFY(f.pSensor->waitIdle());
        QCOMPARE(f.device().QueueSize(), 0l);
        // Dropping the transfer must still start the next read, otherwise one short packet would
        // silence the sensor for good.
        QVERIFY(f.pSensor->readPending());
        QVERIFY(f.deliver(cValue));
        QCOMPARE(f.device().QueueSize(), 1l);
    }

    void closingEndsTheChain()
    {
        SimFixture f;
        QCOMPARE(f.device().Open(), ZRM_SUCCESS);
        QVERIFY(f.pSensor->readPending());
        QCOMPARE(f.device().Close(), ZRM_SUCCESS);
        QVERIFY(f.pSensor->waitIdle()); // the aborted read has completed
        QVERIFY(!f.pSensor->readPending());
        // With no read pending the packet has nowhere to go, and the queue stays empty even though
        // the sensor sent it.
        f.pSensor->send(floats('L', 1, 2, 1.0f));
        QVERIFY(f.pSensor->waitIdle());
        QCOMPARE(f.device().QueueSize(), 0l);
        QCOMPARE(f.device().Close(), ZRM_ERR_INVALID_SESSION);
    }

    void firstReadThatCannotStartLeavesTheSensorClosedAndOpenable()
    {
        SimSensorConfig cConfig;
        cConfig.iProductId = 300; // sends the open request when opened
        SimFixture f(cConfig);
        f.pSensor->setReadsRefused(true);
        QCOMPARE(f.device().Open(), ZRM_ERR_DISCONNECTED);
        QVERIFY(!f.device().isOpen());
        QVERIFY(f.pSensor->controlRequests().empty()); // no open request for a failed opening
        // On a device that never opened, a command reports a short transfer; the disconnection
        // status is for a sensor that has left the bus, as in the unplug case.
        QCOMPARE(f.device().SendCommand("*RST", 0), ZRM_ERR_SHORT_TRANSFER);
        QVERIFY(f.pSensor->receivedBytes().empty());

        // The same device object is opened again, which shows that the failed attempt left no
        // half-open state behind.
        f.pSensor->setReadsRefused(false);
        QCOMPARE(f.device().Open(), ZRM_SUCCESS);
        QVERIFY(f.deliver(floats('L', 1, 2, 1.0f)));
        QCOMPARE(f.device().QueueSize(), 1l);
    }

    void controlRequestOnAClosedTransportStaysOffTheBus()
    {
        SimFixture f;
        char aReply[1];
        // The result is -1 rather than a byte count, and the sensor must not have recorded a
        // request.
        QCOMPARE(f.device().SendVendorInRequest(aReply, 1, 6, 6, 0), -1l);
        QCOMPARE(f.device().SendVendorOutRequest(8, 1, 1), -1l);
        QVERIFY(f.pSensor->controlRequests().empty());
    }

    void completionOfAnEarlierOpeningIsIgnored()
    {
        SimFixture f;
        QCOMPARE(f.device().Open(), ZRM_SUCCESS);
        {
            // The packet's completion is posted but cannot get the device lock
            // before the sensor has been closed and opened again.
            Synchronize cLock(f.device().mutex());
            f.pSensor->send(floats('L', 1, 2, 1.0f));
            QCOMPARE(f.device().Close(), ZRM_SUCCESS);
            QCOMPARE(f.device().Open(), ZRM_SUCCESS);
        }
        // The lock is free from here on, so the held-up completion of the first opening can now
        // run, and it meets a device that is open again.
        QVERIFY(f.pSensor->waitIdle());
        QCOMPARE(f.device().QueueSize(), 0l);
        QVERIFY(f.pSensor->readPending()); // exactly the new opening's read
        QVERIFY(f.deliver(floats('L', 1, 2, 2.0f)));
        QCOMPARE(f.device().QueueSize(), 1l);
    }

    void callbackThatClosesTheSensorStopsTheChain()
    {
        SimFixture f;
        f.cOwner.setCallback(CALLBACK_DATA_AVAILABLE, &closeFromCallback, reinterpret_cast<long>(f.pDevice.get()));
        QCOMPARE(f.device().Open(), ZRM_SUCCESS);
        QVERIFY(f.deliver(floats('L', 1, 2, 1.0f)));
        QVERIFY(!f.device().isOpen());
        QVERIFY(!f.pSensor->readPending());
        // The context is a bare pointer into the fixture, so the callback is removed before the
        // fixture is destroyed.
        f.cOwner.setCallback(CALLBACK_DATA_AVAILABLE, nullptr, 0);
    }

    void unplugEndsTheChainAndLaterWrites()
    {
        SimFixture f;
        QCOMPARE(f.device().Open(), ZRM_SUCCESS);
        f.cBus.unplug(f.pSensor);
        QVERIFY(f.pSensor->waitIdle());
        QVERIFY(!f.pSensor->readPending());
        // Transfers cut short because the sensor has left the bus are its disconnection.
        QCOMPARE(f.device().SendCommand("*RST", 0), ZRM_ERR_DISCONNECTED);
        static const char s_aData[] = "0123";
        QCOMPARE(f.device().SendBinaryBlock("CAL:DATA", s_aData, 4, 0), ZRM_ERR_DISCONNECTED);
        QCOMPARE(f.device().WriteDL(s_aData, 4, 0), ZRM_ERR_DISCONNECTED);
    }

    void descriptorAndSensorInfoComeFromTheUsbStrings()
    {
        SimSensorConfig cConfig;
        cConfig.iProductId = 0x00E3;
        cConfig.iRelease = 0x0207;
        cConfig.sSerial = "100777";
        SimFixture f(cConfig);
        zrmz_sensor_info cInfo;
        // The fill pattern makes it visible which bytes GetDescriptor leaves alone.
        memset(&cInfo, 0x5A, sizeof(cInfo));
        QCOMPARE(f.device().GetDescriptor(&cInfo), ZRM_SUCCESS);
        // 18 is the size of a standard USB device descriptor; the strings that follow in the
        // struct are not counted.
        QCOMPARE(cInfo.bLength, uint8_t(18));
        QCOMPARE(cInfo.idVendor, uint16_t(0x1D7E));
        QCOMPARE(cInfo.idProduct, uint16_t(0x00E3));
        QCOMPARE(cInfo.bcdDevice, uint16_t(0x0207));
        QCOMPARE(cInfo.reserved[0], char(0x5A)); // left as the caller had it
        QCOMPARE(QByteArray(cInfo.manufacturer), QByteArray("Valdmark"));
        QCOMPARE(QByteArray(cInfo.product), QByteArray("ZRM-Z11"));
        QCOMPARE(QByteArray(cInfo.serialNumber), QByteArray("100777"));

        char szName[129], szType[65], szSerial[65];
        f.device().GetSensorInfo(szName, szType, szSerial);
        // Vendor and product are written as four lower-case hex digits, followed by the serial
        // number.
        QCOMPARE(QByteArray(szName), QByteArray("USB::0x1d7e::0x00e3::100777"));
        QCOMPARE(QByteArray(szType), QByteArray("ZRM-Z11"));
        QCOMPARE(QByteArray(szSerial), QByteArray("100777"));
    }
};

QTEST_GUILESS_MAIN(TestUsbDevice)
#include "tst_usbdevice.moc"
