// The sensor window with a legacy sensor on the machine's USB bus, reached through
// libusb against a mocked USB device file system: a sensor that another
// application has open (its interface claimed there, so the kernel answers the
// claim with EBUSY) says so, as it does on the simulated bus.
// GLib's headers, which umockdev's bring, name members "signals": they come before
// Qt's, which make that word a macro.
#include "usbfssensor.h"
#include "usbfstestbed.h"

#include "CMessageBoxes.h"
#include "CSensorWindowHost.h"

#include <QtTest>

class TestSensorWindowUsbfs : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { QVERIFY2(UsbfsTestbed::preloaded(), "run this test under umockdev-wrapper"); }

    void legacySensorInUseElsewhere()
    {
        UsbfsTestbed cTestbed;
        zrmlib::sim::SimSensorConfig cConfig;
        cConfig.iProductId = 0x000c;
        cConfig.sProduct = "ZRM-Z11";
        cConfig.sSerial = "110002";
        UsbfsSensor cSensor(cTestbed.get(), cConfig);
        cSensor.sensor().setHeldElsewhere(true);
        CSensorWindowHost cHost;
        CScriptedMessageBoxes cBoxes;

        cHost.expectInUseElsewhere("ZRM-Z11", "110002");
    }
};

QTEST_MAIN(TestSensorWindowUsbfs)
#include "tst_sensorwindowusbfs.moc"
