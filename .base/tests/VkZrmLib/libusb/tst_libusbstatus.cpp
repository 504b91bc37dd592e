// What libusb's error codes and transfer states mean to the library.

#include "libusb/libusbstatus.h"

#include <libusb.h>

#include <QtTest>

using zrmlib::UsbStatus;

// Lets QtTest store a UsbStatus in a data column and fetch it again.
Q_DECLARE_METATYPE(UsbStatus)

class TestLibusbStatus : public QObject
{
    Q_OBJECT

private slots:
    void errorCodes_data()
    {
        // The column holds plain int so that numbers outside libusb's enumeration fit as well.
        // QtTest checks the type of each value against its column, hence the casts of the
        // enumerators.
        QTest::addColumn<int>("iCode");
        QTest::addColumn<UsbStatus>("eStatus");
        QTest::newRow("success") << int(LIBUSB_SUCCESS) << UsbStatus::Success;
        QTest::newRow("no device") << int(LIBUSB_ERROR_NO_DEVICE) << UsbStatus::NoDevice;
        QTest::newRow("overflow") << int(LIBUSB_ERROR_OVERFLOW) << UsbStatus::Overrun;
        QTest::newRow("pipe") << int(LIBUSB_ERROR_PIPE) << UsbStatus::Stalled;
        QTest::newRow("timeout") << int(LIBUSB_ERROR_TIMEOUT) << UsbStatus::Timeout;
        QTest::newRow("busy") << int(LIBUSB_ERROR_BUSY) << UsbStatus::Busy;
        // Missing access rights count as Busy, the same as a device held by someone else.
        QTest::newRow("access") << int(LIBUSB_ERROR_ACCESS) << UsbStatus::Busy;
        QTest::newRow("io") << int(LIBUSB_ERROR_IO) << UsbStatus::Error;
        QTest::newRow("not found") << int(LIBUSB_ERROR_NOT_FOUND) << UsbStatus::Error;
        QTest::newRow("interrupted") << int(LIBUSB_ERROR_INTERRUPTED) << UsbStatus::Error;
        QTest::newRow("other") << int(LIBUSB_ERROR_OTHER) << UsbStatus::Error;
        // A number that libusb does not define has to fall back to Error, not to Success.
        QTest::newRow("unknown") << -1234 << UsbStatus::Error;
        // A transfer state is no error code, even where the numbers meet.
        QTest::newRow("cancelled's number") << int(LIBUSB_TRANSFER_CANCELLED) << UsbStatus::Error;
    }
    void errorCodes()
    {
        QFETCH(int, iCode);
        QFETCH(UsbStatus, eStatus);
        QCOMPARE(zrmlib::usbStatusOfError(iCode), eStatus);
    }

    // The same UsbStatus values as above, reached from the other set of numbers.
    // LIBUSB_TRANSFER_CANCELLED is 3: as a transfer state it gives Aborted, while the error code
    // table expects Error for that 3. The two functions are therefore not interchangeable.
    void transferStates_data()
    {
        QTest::addColumn<int>("iState");
        QTest::addColumn<UsbStatus>("eStatus");
        QTest::newRow("completed") << int(LIBUSB_TRANSFER_COMPLETED) << UsbStatus::Success;
        QTest::newRow("cancelled") << int(LIBUSB_TRANSFER_CANCELLED) << UsbStatus::Aborted;
        QTest::newRow("no device") << int(LIBUSB_TRANSFER_NO_DEVICE) << UsbStatus::NoDevice;
        QTest::newRow("overflow") << int(LIBUSB_TRANSFER_OVERFLOW) << UsbStatus::Overrun;
        QTest::newRow("stall") << int(LIBUSB_TRANSFER_STALL) << UsbStatus::Stalled;
        QTest::newRow("timed out") << int(LIBUSB_TRANSFER_TIMED_OUT) << UsbStatus::Timeout;
        QTest::newRow("error") << int(LIBUSB_TRANSFER_ERROR) << UsbStatus::Error;
        // 77 lies beyond the last transfer state and must end as Error too.
        QTest::newRow("unknown") << 77 << UsbStatus::Error;
    }
    void transferStates()
    {
        QFETCH(int, iState);
        QFETCH(UsbStatus, eStatus);
        QCOMPARE(zrmlib::usbStatusOfTransfer(iState), eStatus);
    }
};

QTEST_GUILESS_MAIN(TestLibusbStatus)
#include "tst_libusbstatus.moc"
