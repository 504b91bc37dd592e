// The parts of a sensor's resource string, which come from settings, project
// files and scripts, and the strings built from them.
#include "CSensorAddress.h"

#include <QtTest>

// Table-driven Qt Test cases for the static CSensorAddress checks and for the resource string
// built from a host, a USB id and a serial number. Qt Test runs each slot once per row of the
// table filled by the slot of the same name plus "_data", so the two names must stay paired. Rows
// share no state, and a failure is reported under its row name. The first three tables cover
// single parts, and the last covers how the parts combine and which error text comes back.
class TestSensorAddress : public QObject
{
    Q_OBJECT

private slots:
    void hostNames_data();
    void hostNames();
    void serialNumbers_data();
    void serialNumbers();
    void usbIds_data();
    void usbIds();
    void resources_data();
    void resources();
};

void TestSensorAddress::hostNames_data()
{
    QTest::addColumn<QString>("sHost");
    QTest::addColumn<bool>("bValid");
    QTest::newRow("name") << "sensor-7" << true;
    QTest::newRow("dotted name") << "zrm18sn-101010.lab.example" << true;
    QTest::newRow("IPv4") << "192.168.1.20" << true;
    QTest::newRow("IPv6") << "fe80::1" << true;
    QTest::newRow("IPv6 in brackets") << "[2001:db8::7]" << true;
    // 63 characters is the DNS limit for one label; the 64-character row below is the first length
    // past it.
    QTest::newRow("longest label") << QString(63, 'a') << true;
    QTest::newRow("empty") << QString() << false;
    QTest::newRow("label too long") << QString(64, 'a') << false;
    // Four times 61 characters plus 10 gives 254, one more than the 253 a DNS name may have, while
    // each label stays within 63. Only the total length can reject this row.
    QTest::newRow("name too long") << (QString(60, 'a') + '.').repeated(4) + "abcdefghij" << false;
    // "::" separates the fields of a resource string, so a host containing it would add fields of
    // its own.
    QTest::newRow("resource separator") << "host::inst1" << false;
    QTest::newRow("IPv4 with a resource") << "10.0.0.1::5025::SOCKET" << false;
    QTest::newRow("blank") << "sensor 7" << false;
    QTest::newRow("leading blank") << " sensor" << false;
    QTest::newRow("tab") << "sensor\t7" << false;
    QTest::newRow("line feed") << "sensor\n" << false;
    QTest::newRow("wildcard") << "sensor*" << false;
    QTest::newRow("empty label") << "sensor..lab" << false;
    QTest::newRow("hyphen first") << "-sensor" << false;
    QTest::newRow("hyphen last") << "sensor-" << false;
    QTest::newRow("open bracket") << "[fe80::1" << false;
}

void TestSensorAddress::hostNames()
{
    // QFETCH finds a column by name and type at run time, so a mismatch with addColumn compiles
    // but fails the test.
    QFETCH(QString, sHost);
    QFETCH(bool, bValid);
    QCOMPARE(CSensorAddress::isHostName(sHost), bValid);
}

void TestSensorAddress::serialNumbers_data()
{
    QTest::addColumn<QString>("sSerial");
    QTest::addColumn<bool>("bValid");
    QTest::newRow("digits") << "105573" << true;
    QTest::newRow("letters and digits") << "A1b2C3" << true;
    QTest::newRow("empty") << QString() << false;
    QTest::newRow("wildcard") << "*" << false;
    QTest::newRow("pattern") << "10?573" << false;
    QTest::newRow("separator") << "105573::INSTR" << false;
    QTest::newRow("blank") << "105 573" << false;
    // U+0663 is a digit to QChar::isDigit(), so this row fails if the check is not limited to
    // ASCII.
    QTest::newRow("non-ASCII digit") << QString::fromUtf8("10557\u0663") << false;
}

void TestSensorAddress::serialNumbers()
{
    QFETCH(QString, sSerial);
    QFETCH(bool, bValid);
    QCOMPARE(CSensorAddress::isSerialNumber(sSerial), bValid);
    // The error text must be empty exactly when the serial number is valid, which keeps both
    // functions in step.
    QCOMPARE(CSensorAddress::serialError(sSerial).isEmpty(), bValid);
}

void TestSensorAddress::usbIds_data()
{
    QTest::addColumn<QString>("sUsbId");
    QTest::addColumn<bool>("bValid");
    QTest::newRow("plain") << "a1b2" << true;
    QTest::newRow("prefixed") << "0x0138" << true;
    QTest::newRow("upper-case prefix") << "0X0138" << true;
    QTest::newRow("one digit") << "7" << true;
    QTest::newRow("empty") << QString() << false;
    QTest::newRow("prefix only") << "0x" << false;
    QTest::newRow("five digits") << "12345" << false;
    QTest::newRow("not hexadecimal") << "0x01g8" << false;
    QTest::newRow("separator") << "0138::1" << false;
}

void TestSensorAddress::usbIds()
{
    QFETCH(QString, sUsbId);
    QFETCH(bool, bValid);
    QCOMPARE(CSensorAddress::isUsbId(sUsbId), bValid);
}

void TestSensorAddress::resources_data()
{
    QTest::addColumn<QString>("sHost");
    QTest::addColumn<QString>("sUsbId");
    QTest::addColumn<QString>("sSerial");
    QTest::addColumn<QString>("sResource");
    QTest::addColumn<QString>("sError");
    QTest::newRow("USB") << QString() << "a1b2" << "105573" << "USB0::0x1D7E::A1B2::105573::INSTR" << QString();
    // A non-empty host selects the LAN form, where the serial "*" does no harm; the same serial
    // without a host is an error in the last row.
    QTest::newRow("LAN") << "sensor-7" << "a1b2" << "*" << "TCPIP0::sensor-7::INSTR" << QString();
    // The address gains brackets, which keep its own "::" apart from the field separators.
    QTest::newRow("LAN IPv6") << "::1" << QString() << QString() << "TCPIP0::[::1]::INSTR" << QString();
    // A bad host gives an error even though the USB id and serial are valid: there is no fallback
    // to USB.
    QTest::newRow("bad host") << "host::inst1" << "a1b2" << "105573" << QString()
                              << "Invalid host name 'host::inst1': a host name is a DNS name or an IPv4 or IPv6 address.";
    QTest::newRow("bad USB id") << QString() << "0x1::2" << "105573" << QString()
                                << "Invalid USB id '0x1::2': a USB id is hexadecimal.";
    QTest::newRow("bad serial") << QString() << "a1b2" << "*" << QString()
                                << "Invalid serial number '*': a serial number holds letters and digits only.";
}

void TestSensorAddress::resources()
{
    QFETCH(QString, sHost);
    QFETCH(QString, sUsbId);
    QFETCH(QString, sSerial);
    QFETCH(QString, sResource);
    QFETCH(QString, sError);
    // Starting from a non-empty text shows that a successful call clears the reason.
    QString sReason = QStringLiteral("stale");
    QCOMPARE(CSensorAddress::resource(sHost, sUsbId, sSerial, &sReason), sResource);
    QCOMPARE(sReason, sError);
    // The reason pointer is optional, and leaving it out must not change the result.
    QCOMPARE(CSensorAddress::resource(sHost, sUsbId, sSerial), sResource);
}

QTEST_GUILESS_MAIN(TestSensorAddress)
#include "tst_sensoraddress.moc"
