// A legacy sensor on the machine's USB bus, reached as a client reaches it: through
// libVkZrmLib.so, without the simulated bus, with libusb talking to a sensor behind a
// mocked USB device file system.

#include "usbfssensor.h"
#include "usbfstestbed.h"

#include "simbus/simpackets.h"

#include "VkZrmLib.h"

#include <QtTest>

using namespace zrmlib::sim;

class TestLibusbDriver : public QObject
{
    Q_OBJECT

private slots:
    // A failure in initTestCase makes QtTest skip the test below, so without the preload library
    // libusb is not let loose on the machine's real bus.
    void initTestCase() { QVERIFY2(UsbfsTestbed::preloaded(), "run this test under umockdev-wrapper"); }

    void sensorIsListedOpenedMeasuredAndUnplugged()
    {
        // Declared before the sensor, which is built on its handle, and therefore destroyed after
        // it.
        UsbfsTestbed cTestbed;
        SimSensorConfig cConfig;
        cConfig.sSerial = "100123";
        UsbfsSensor cSensor(cTestbed.get(), cConfig);
        // Value and receipt go out in one send, value first, so the value is there once
        // ZrmSendCommand has seen the receipt.
        cSensor.sensor().setCommandHandler("FETCH?", [](SimSensor& cDevice, const SimCommand&) {
            cDevice.send({floats('E', 1, 1, -20.5f), receipt(0, 0)});
        });

        QCOMPARE(ZrmOpenDriver(), 0l);
        QCOMPARE(ZrmLockDeviceList(), 0l);
        long lCount = 0;
        QCOMPARE(ZrmGetDeviceListLength(&lCount), 0l);
        QCOMPARE(lCount, 1l);
        char szResource[129] = {};
        QCOMPARE(ZrmGetResourceName(0, szResource, sizeof(szResource)), 0l);
        QCOMPARE(QByteArray(szResource), QByteArray("USB::0x1d7e::0x0003::100123"));
        char szName[128] = {}, szType[64] = {}, szSerial[64] = {};
        long lConnected = 0;
        QCOMPARE(ZrmGetDeviceInfo(0, szName, szType, szSerial, &lConnected), 0l);
        QCOMPARE(QByteArray(szType), QByteArray("ZRM-Z11"));
        QCOMPARE(QByteArray(szSerial), QByteArray("100123"));

        long lSession = 0;
        // The serial number lacks the last digit of 100123, yet the sensor must be found: a
        // shortened resource name is accepted.
        QCOMPARE(ZrmOpenSensor("USB::0x1d7e::0x0003::10012", &lSession), 0l);
        QVERIFY(lSession > 0);
        QCOMPARE(ZrmSendCommand(lSession, "FETCH?", 5000), 0l);
        float dValue = 0; // the value came before the receipt
        QCOMPARE(ZrmGetFloatResult(lSession, &dValue, nullptr, nullptr), 0l);
        QCOMPARE(dValue, -20.5f);
        QCOMPARE(cSensor.sensor().commands().at(0).sText, std::string("FETCH?"));

        // The loss reaches the library with a delay, so the query is repeated until it reports the
        // error.
        cSensor.unplug();
        QTRY_COMPARE(ZrmDataAvailable(lSession, &lCount), 0xC0000001L);
        // A session whose sensor is gone still has to be closed, and closing it succeeds.
        QCOMPARE(ZrmCloseSensor(lSession), 0l);
        QCOMPARE(ZrmCloseDriver(), 0l);
    }
};

QTEST_GUILESS_MAIN(TestLibusbDriver)
#include "tst_libusbdriver.moc"
