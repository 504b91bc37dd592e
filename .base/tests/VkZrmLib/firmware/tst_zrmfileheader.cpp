/*
 * Checks how a firmware file header is decoded and matched against the data of a sensor. Most
 * tests start from one header and one sensor that fit each other, let a small function change
 * either, run the check and compare its result and error text. The check stops at the first
 * mismatch, so the order of checks decides which message appears, and the text grows over repeated
 * calls on one object. Further tests cover the RAM-only mode, the copy of the device data, reading
 * from a file, and the parsing of hex digits.
 */
#include "zrmfileheader.h"

#include <QTemporaryDir>
#include <QtTest>

#include <cstring>

namespace {

// Builds header images byte by byte at the file's own offsets.
class HeaderImage
{
public:
    // Starts as a header with no check enabled: zeros except for the magic text and, at offset 8,
    // the payload offset, which points right behind the header.
    HeaderImage() : m_cBytes(ZRM_FILE_HEADER_SIZE, '\0') { text(0, 8, "fuhdr_01").u16(8, ZRM_FILE_HEADER_SIZE); }

    HeaderImage& u16(int iOffset, uint16_t iValue)
    {
        // The low byte goes first whatever the host's byte order, so 0x1D7E is stored as 7E 1D.
        m_cBytes[iOffset] = char(iValue);
        m_cBytes[iOffset + 1] = char(iValue >> 8);
        return *this;
    }
    HeaderImage& u32(int iOffset, uint32_t iValue)
    {
        u16(iOffset, uint16_t(iValue));
        return u16(iOffset + 2, uint16_t(iValue >> 16));
    }
    // Fills the field of iWidth bytes with sText, padded with zeros.
    HeaderImage& text(int iOffset, int iWidth, const QByteArray& sText)
    {
        // The last argument also cuts longer texts, so the field has exactly iWidth bytes and
        // replacing it can't shift the fields behind it.
        const QByteArray cField = sText.leftJustified(iWidth, '\0', true);
        m_cBytes.replace(iOffset, iWidth, cField);
        return *this;
    }
    HeaderImage& flags(uint16_t iFlags) { return u16(10, iFlags); }
    HeaderImage& mode(uint8_t iMode)
    {
        m_cBytes[232] = char(iMode);
        return *this;
    }

    const QByteArray& bytes() const { return m_cBytes; }

private:
    QByteArray m_cBytes;
};

// Byte offsets within the file. The two names take 60 bytes each and the range limits 10 each,
// with no gaps between them. They are written out here rather than taken from the decoded struct,
// so that the tests don't depend on its layout.
enum HeaderOffset {
    VendorId = 20,
    ProductId = 22,
    Manufacturer = 24,
    Product = 84,
    SerialLow = 144,
    SerialHigh = 154,
    HwVersionLow = 164,
    HwVersionHigh = 174,
    HwVariantLow = 184,
    HwVariantHigh = 194,
    HwSubvariantLow = 204,
    HwSubvariantHigh = 214,
    PermissionMask = 224,
    RefuseMask = 228,
};

template <size_t N>
void setText(char (&szField)[N], const QByteArray& sText)
{
    // Clears what a longer text left behind: "Other" written over "Valdmark" would otherwise read
    // "Otherark". A text of N or more characters fills the field and gets no terminator.
    memset(szField, 0, N);
    memcpy(szField, sText.constData(), size_t(qMin<int>(sText.size(), int(N))));
}

// Lies inside each range of fittingHeader(), for instance serial 100200 between 100100 and 100300,
// so that a case can break a single check by changing one value.
CHECK_DEVICE_INFO sensor()
{
    CHECK_DEVICE_INFO cInfo = {};
    // Each permission bit of the file must be set in the sensor: the file's 0x6 lies within 0xE.
    cInfo.permissionMask = 0x0000000E;
    // The refuse mask works the other way round: each bit of the sensor must be set in the file's
    // mask, as 0x1 is in 0x80000003.
    cInfo.refuseMask = 0x00000001;
    cInfo.vendorId = 0x1D7E;
    cInfo.productId = 0x0010;
    setText(cInfo.manufacturer, "Valdmark");
    setText(cInfo.product, "ZRM-Z51");
    setText(cInfo.serialNumber, "100200");
    setText(cInfo.hwVersion, "03");
    setText(cInfo.hwVariant, "B");
    setText(cInfo.hwSubvariant, "1");
    return cInfo;
}

// A header with every check enabled that the sensor above passes.
HeaderImage fittingHeader()
{
    HeaderImage cHeader;
    // 0x3FFF sets fourteen bits, as many as there are checks against the sensor: four for names
    // and ids, eight for range limits and two for masks.
    cHeader.flags(0x3FFF)
        .u16(VendorId, 0x1D7E)
        .u16(ProductId, 0x0010)
        .text(Manufacturer, 60, "Valdmark")
        .text(Product, 60, "ZRM-Z51")
        .text(SerialLow, 10, "100100")
        .text(SerialHigh, 10, "100300")
        .text(HwVersionLow, 10, "02")
        .text(HwVersionHigh, 10, "04")
        .text(HwVariantLow, 10, "A")
        .text(HwVariantHigh, 10, "C")
        .text(HwSubvariantLow, 10, "0")
        .text(HwSubvariantHigh, 10, "2")
        .u32(PermissionMask, 0x00000006)
        .u32(RefuseMask, 0x80000003);
    return cHeader;
}

// One case: changes to the fitting header and to the sensor.
using Change = void (*)(HeaderImage&, CHECK_DEVICE_INFO&);

struct CheckResult
{
    bool bFits;
    QString sText;
};

// Checks the fitting header against the sensor, both changed by cChange.
CheckResult checkChanged(Change cChange)
{
    // Header and sensor are built anew for each case, so no change carries over to the next row.
    HeaderImage cImage = fittingHeader();
    CHECK_DEVICE_INFO cInfo = sensor();
    cChange(cImage, cInfo);
    CZrmFileHeader cHeader(&cInfo, cImage.bytes().constData(), size_t(cImage.bytes().size()));
    const bool bFits = cHeader.PerformCheck();
    // The text is gathered while the check runs and must be read after it.
    return { bFits, QString::fromLatin1(cHeader.GetErrorText().c_str()) };
}

} // namespace

// Lets the function pointer be stored in a test table. The macro has to stand outside any
// namespace. As Change is a plain pointer, the lambdas in the tables can't capture anything.
Q_DECLARE_METATYPE(Change)

class TestZrmFileHeader : public QObject
{
    Q_OBJECT

private slots:
    void decodesFields();
    void failingCheck_data();
    void failingCheck();
    void fittingSensor_data();
    void fittingSensor();
    void reportsFirstFailingCheckOnly_data();
    void reportsFirstFailingCheckOnly();
    void collectsTextOfEachFailure();
    void ramOnlyMode_data();
    void ramOnlyMode();
    void keepsCopyOfDeviceInfo();
    void readsHeaderFromFile();
    void shortOrMissingFile();
    void hex_data();
    void hex();
};

void TestZrmFileHeader::decodesFields()
{
    HeaderImage cImage = fittingHeader();
    // Values with different high and low bytes, none used twice, reveal swapped bytes as well as
    // swapped fields.
    cImage.u16(8, 0x0100).u16(12, 0x1234).u16(14, 0x5678).u16(16, 0x9ABC).u16(18, 0xDEF0).mode(13);
    const FLASH_FILE_HEADER cHeader = DecodeFlashFileHeader(reinterpret_cast<const uint8_t*>(cImage.bytes().constData()));

    // The magic fills its eight bytes in the file without a terminator, so the length is given
    // here. The other texts are shorter than their fields and can be read up to their zero.
    QCOMPARE(QByteArray(cHeader.magic, 8), QByteArray("fuhdr_01"));
    QCOMPARE(cHeader.payloadOffset, uint16_t(0x0100));
    QCOMPARE(cHeader.checkFlags, uint16_t(0x3FFF));
    QCOMPARE(cHeader.downloadParameter[0], uint16_t(0x1234));
    QCOMPARE(cHeader.downloadParameter[1], uint16_t(0x5678));
    QCOMPARE(cHeader.downloadParameter[2], uint16_t(0x9ABC));
    QCOMPARE(cHeader.downloadParameter[3], uint16_t(0xDEF0));
    QCOMPARE(cHeader.vendorId, uint16_t(0x1D7E));
    QCOMPARE(cHeader.productId, uint16_t(0x0010));
    QCOMPARE(QByteArray(cHeader.manufacturer), QByteArray("Valdmark"));
    QCOMPARE(QByteArray(cHeader.product), QByteArray("ZRM-Z51"));
    QCOMPARE(QByteArray(cHeader.serialLow), QByteArray("100100"));
    QCOMPARE(QByteArray(cHeader.serialHigh), QByteArray("100300"));
    QCOMPARE(QByteArray(cHeader.hwVersionLow), QByteArray("02"));
    QCOMPARE(QByteArray(cHeader.hwVersionHigh), QByteArray("04"));
    QCOMPARE(QByteArray(cHeader.hwVariantLow), QByteArray("A"));
    QCOMPARE(QByteArray(cHeader.hwVariantHigh), QByteArray("C"));
    QCOMPARE(QByteArray(cHeader.hwSubvariantLow), QByteArray("0"));
    QCOMPARE(QByteArray(cHeader.hwSubvariantHigh), QByteArray("2"));
    QCOMPARE(cHeader.permissionMask, 0x00000006u);
    QCOMPARE(cHeader.refuseMask, 0x80000003u);
    QCOMPARE(cHeader.mode, uint8_t(13));
}

// Each row makes the check fail and gives the whole expected message, including which limit of a
// range was missed. Rows change the header or the sensor, whichever is needed to put the two on
// different sides.
void TestZrmFileHeader::failingCheck_data()
{
    QTest::addColumn<Change>("change");
    QTest::addColumn<QString>("message");

    QTest::newRow("magic") << Change([](HeaderImage& h, CHECK_DEVICE_INFO&) { h.text(0, 8, "fuhdr_02"); })
                           << "Not a valid ZRM file !\n";
    QTest::newRow("manufacturer")
        << Change([](HeaderImage&, CHECK_DEVICE_INFO& d) { setText(d.manufacturer, "Other"); })
        << "USB manufacturer strings do not match !\nDevice: Other\nFile: Valdmark\n";
    QTest::newRow("product") << Change([](HeaderImage& h, CHECK_DEVICE_INFO&) { h.text(Product, 60, "ZRM-Z52"); })
                             << "USB product strings do not match !\nDevice: ZRM-Z51\nFile: ZRM-Z52\n";
    QTest::newRow("vendor id") << Change([](HeaderImage& h, CHECK_DEVICE_INFO&) { h.u16(VendorId, 0x05AC); })
                               << "USB vendor IDs do not match !\nDevice: 0x1D7E\nFile:   0x05AC\n";
    // The sensor's id has 32 bits: beyond the file's 16 it still differs.
    QTest::newRow("vendor id above 16 bits")
        << Change([](HeaderImage&, CHECK_DEVICE_INFO& d) { d.vendorId = 0x11D7E; })
        << "USB vendor IDs do not match !\nDevice: 0x1D7E\nFile:   0x1D7E\n";
    QTest::newRow("product id") << Change([](HeaderImage&, CHECK_DEVICE_INFO& d) { d.productId = 0x23; })
                                << "USB product IDs do not match !\nDevice: 0x0023\nFile:   0x0010\n";
    // Differs at the fourth character, '0' against '1', so it sorts just below the limit.
    QTest::newRow("lowest serial") << Change([](HeaderImage&, CHECK_DEVICE_INFO& d) { setText(d.serialNumber, "100099"); })
                                   << "Serialnumber is not in the permitted range !\nLowest  SN: 100100\nCurrent SN: 100099\n";
    QTest::newRow("highest serial") << Change([](HeaderImage&, CHECK_DEVICE_INFO& d) { setText(d.serialNumber, "100301"); })
                                    << "Serialnumber is not in the permitted range !\nHighest SN: 100300\nCurrent SN: 100301\n";
    // Compared as text: "9" sorts after "100300".
    QTest::newRow("serial 9 as text") << Change([](HeaderImage&, CHECK_DEVICE_INFO& d) { setText(d.serialNumber, "9"); })
                                      << "Serialnumber is not in the permitted range !\nHighest SN: 100300\nCurrent SN: 9\n";
    QTest::newRow("lowest hw version") << Change([](HeaderImage&, CHECK_DEVICE_INFO& d) { setText(d.hwVersion, "01"); })
                                       << "HW version is not in the permitted range !\nLowest  HV: 02\nCurrent HV: 01\n";
    QTest::newRow("highest hw version") << Change([](HeaderImage&, CHECK_DEVICE_INFO& d) { setText(d.hwVersion, "05"); })
                                        << "HW version is not in the permitted range !\nHighest HV: 04\nCurrent HV: 05\n";
    // Raising the low limit to "C" leaves the high limit "C" satisfied, so "B" fails on one side
    // alone.
    QTest::newRow("lowest hw variant") << Change([](HeaderImage& h, CHECK_DEVICE_INFO&) { h.text(HwVariantLow, 10, "C"); })
                                       << "HW variant is not in the permitted range !\nLowest  HV: C\nCurrent HV: B\n";
    QTest::newRow("highest hw variant") << Change([](HeaderImage& h, CHECK_DEVICE_INFO&) { h.text(HwVariantHigh, 10, "A"); })
                                        << "HW variant is not in the permitted range !\nHighest HV: A\nCurrent HV: B\n";
    // An empty text sorts before "0", so a sensor that reports no subvariant fails the low limit,
    // and the message ends with nothing behind the colon.
    QTest::newRow("lowest hw subvariant")
        << Change([](HeaderImage&, CHECK_DEVICE_INFO& d) { setText(d.hwSubvariant, ""); })
        << "HW subvariant is not in the permitted range !\nLowest  HV: 0\nCurrent HV: \n";
    QTest::newRow("highest hw subvariant")
        << Change([](HeaderImage&, CHECK_DEVICE_INFO& d) { setText(d.hwSubvariant, "3"); })
        << "HW subvariant is not in the permitted range !\nHighest HV: 2\nCurrent HV: 3\n";
    // The file asks for bits 2 and 4, the sensor has just 2: 6 & 2 gives 2, not 6.
    QTest::newRow("permission mask") << Change([](HeaderImage&, CHECK_DEVICE_INFO& d) { d.permissionMask = 2; })
                                     << "Bitmaskpermission rejected (permission bitmask) !\nFile   BM: 00000006\nDevice BM: 00000002\n";
    // Bit 31 must count as an ordinary bit and be printed as eight unsigned digits.
    QTest::newRow("permission mask high bit")
        << Change([](HeaderImage& h, CHECK_DEVICE_INFO&) { h.u32(PermissionMask, 0x80000006u); })
        << "Bitmaskpermission rejected (permission bitmask) !\nFile   BM: 80000006\nDevice BM: 0000000E\n";
    // Bit 30 of the sensor is missing in the file's mask: 0x40000001 & ~0x80000003 leaves
    // 0x40000000.
    QTest::newRow("refuse mask") << Change([](HeaderImage&, CHECK_DEVICE_INFO& d) { d.refuseMask = 0x40000001u; })
                                 << "Bitmaskpermission rejected (refuse bitmask) !\nFile   BM: 80000003\nDevice BM: 40000001\n";
    // Texts that fill their fields are shown without what follows them.
    QTest::newRow("full-width texts")
        << Change([](HeaderImage& h, CHECK_DEVICE_INFO& d) {
               // In the file the product starts right behind these 60 bytes, so reading on for a
               // terminator would add "ZRM-Z51" to the message.
               h.text(Manufacturer, 60, QByteArray(60, 'F'));
               setText(d.manufacturer, QByteArray(60, 'D'));
               setText(d.product, "after");
           })
        << "USB manufacturer strings do not match !\nDevice: " + QString(60, 'D') + "\nFile: " + QString(60, 'F') + "\n";
    QTest::newRow("last character of a full-width text")
        << Change([](HeaderImage& h, CHECK_DEVICE_INFO& d) {
               // The texts differ in the 60th character alone, so a comparison that leaves out the
               // last byte, as if it held a terminator, would let them pass.
               h.text(Product, 60, QByteArray(59, 'P') + 'F');
               setText(d.product, QByteArray(60, 'P'));
           })
        << "USB product strings do not match !\nDevice: " + QString(60, 'P') + "\nFile: " + QString(59, 'P') + "F\n";
    QTest::newRow("full-width limits")
        << Change([](HeaderImage& h, CHECK_DEVICE_INFO& d) {
               // Ten digits fill the field, and the high limit follows the low one directly;
               // reading past the field would show both run together.
               h.text(SerialLow, 10, "1001000000").text(SerialHigh, 10, "1001000001");
               setText(d.serialNumber, "1000999999");
               setText(d.hwVersion, "03");
           })
        << "Serialnumber is not in the permitted range !\nLowest  SN: 1001000000\nCurrent SN: 1000999999\n";
}

void TestZrmFileHeader::failingCheck()
{
    QFETCH(Change, change);
    QFETCH(QString, message);

    const CheckResult cResult = checkChanged(change);
    QVERIFY(!cResult.bFits);
    QCOMPARE(cResult.sText, message);
}

void TestZrmFileHeader::fittingSensor_data()
{
    QTest::addColumn<Change>("change");

    QTest::newRow("all checks") << Change([](HeaderImage&, CHECK_DEVICE_INFO&) {});
    QTest::newRow("no checks, other sensor") << Change([](HeaderImage& h, CHECK_DEVICE_INFO& d) {
        // With no flag set, the zeros and the full refuse mask below must not matter, although
        // they would fail the enabled checks.
        h.flags(0);
        d = CHECK_DEVICE_INFO {};
        d.vendorId = 0x1234;
        d.permissionMask = 1;
        d.refuseMask = 0xFFFFFFFF;
    });
    QTest::newRow("no checks, no sensor data") << Change([](HeaderImage& h, CHECK_DEVICE_INFO& d) {
        h.flags(0);
        d = CHECK_DEVICE_INFO {};
    });
    QTest::newRow("only the checks that are enabled") << Change([](HeaderImage& h, CHECK_DEVICE_INFO& d) {
        // Product id and serial still fit. The four values changed below belong to checks that are
        // switched off here and must be ignored.
        h.flags(ZRM_CHECK_PRODUCT_ID | ZRM_CHECK_SERIAL_LOW);
        setText(d.manufacturer, "Other");
        d.vendorId = 0x05AC;
        setText(d.hwVersion, "99");
        d.permissionMask = 0;
    });
    // Both limits belong to the permitted range, so an equal serial passes.
    QTest::newRow("serial at its lowest") << Change([](HeaderImage&, CHECK_DEVICE_INFO& d) { setText(d.serialNumber, "100100"); });
    QTest::newRow("serial at its highest") << Change([](HeaderImage&, CHECK_DEVICE_INFO& d) { setText(d.serialNumber, "100300"); });
    // As text "2" sorts after both "100100" and "100200".
    QTest::newRow("serial 2 above lowest 100100") << Change([](HeaderImage& h, CHECK_DEVICE_INFO& d) {
        // The high check has to be off, since "2" also sorts after the highest serial "100300" and
        // would fail there.
        h.flags(ZRM_CHECK_SERIAL_LOW);
        setText(d.serialNumber, "2");
    });
    QTest::newRow("serial 100200 below highest 2") << Change([](HeaderImage& h, CHECK_DEVICE_INFO&) {
        h.flags(ZRM_CHECK_SERIAL_HIGH).text(SerialHigh, 10, "2");
    });
    QTest::newRow("permission mask within the sensor's") << Change([](HeaderImage&, CHECK_DEVICE_INFO& d) { d.permissionMask = 14; });
    // The file's mask is 6 as well, and 6 & 6 is still 6: no spare permission is needed.
    QTest::newRow("permission mask equal to the sensor's") << Change([](HeaderImage&, CHECK_DEVICE_INFO& d) { d.permissionMask = 6; });
    // Both bits, 31 and 1, are part of 0x80000003, so nothing is left to refuse.
    QTest::newRow("sensor's refuse bits allowed") << Change([](HeaderImage&, CHECK_DEVICE_INFO& d) { d.refuseMask = 0x80000002u; });
    QTest::newRow("sensor without refuse bits") << Change([](HeaderImage&, CHECK_DEVICE_INFO& d) { d.refuseMask = 0; });
    QTest::newRow("full-width texts") << Change([](HeaderImage& h, CHECK_DEVICE_INFO& d) {
        h.text(Manufacturer, 60, QByteArray(60, 'M')).text(Product, 60, QByteArray(60, 'P'));
        setText(d.manufacturer, QByteArray(60, 'M'));
        setText(d.product, QByteArray(60, 'P'));
    });
    // Bytes behind a terminator are not part of a text.
    QTest::newRow("bytes behind the terminator") << Change([](HeaderImage& h, CHECK_DEVICE_INFO& d) {
        // The lengths are passed because the literals contain a zero, at which QByteArray would
        // otherwise stop: 7 + 1 + 4 = 12 here, 7 + 1 + 6 = 14 below.
        h.text(Product, 60, QByteArray("ZRM-Z51\0file", 12));
        setText(d.product, QByteArray("ZRM-Z51\0sensor", 14));
    });
}

void TestZrmFileHeader::fittingSensor()
{
    QFETCH(Change, change);

    const CheckResult cResult = checkChanged(change);
    // Compared before the result, so that a failing row shows which check rejected the sensor.
    QCOMPARE(cResult.sText, QString());
    QVERIFY(cResult.bFits);
}

// Each row breaks checks from two places in the order and names the one that must win. Moving a
// check within PerformCheck() changes the message a user gets.
void TestZrmFileHeader::reportsFirstFailingCheckOnly_data()
{
    QTest::addColumn<Change>("change");
    QTest::addColumn<QString>("firstLine");

    QTest::newRow("manufacturer before vendor id")
        << Change([](HeaderImage&, CHECK_DEVICE_INFO& d) {
               // The later check is broken first, so the order of these assignments can't be what
               // decides.
               d.vendorId = 1;
               setText(d.manufacturer, "Other");
           })
        << "USB manufacturer strings do not match !";
    QTest::newRow("product id before serial")
        << Change([](HeaderImage&, CHECK_DEVICE_INFO& d) {
               setText(d.serialNumber, "0");
               d.productId = 1;
           })
        << "USB product IDs do not match !";
    QTest::newRow("subvariant before masks")
        << Change([](HeaderImage&, CHECK_DEVICE_INFO& d) {
               d.permissionMask = 0;
               d.refuseMask = 0xFF;
               setText(d.hwSubvariant, "9");
           })
        << "HW subvariant is not in the permitted range !";
    QTest::newRow("permission before refuse")
        << Change([](HeaderImage&, CHECK_DEVICE_INFO& d) {
               d.refuseMask = 0xFF;
               d.permissionMask = 0;
           })
        << "Bitmaskpermission rejected (permission bitmask) !";
}

void TestZrmFileHeader::reportsFirstFailingCheckOnly()
{
    QFETCH(Change, change);
    QFETCH(QString, firstLine);

    const CheckResult cResult = checkChanged(change);
    QVERIFY(!cResult.bFits);
    QCOMPARE(cResult.sText.section('\n', 0, 0), firstLine);
    // The headline of each check message ends in " !", so a count of one shows that no second
    // check added its text.
    QCOMPARE(cResult.sText.count(" !"), 1);
}

void TestZrmFileHeader::collectsTextOfEachFailure()
{
    CHECK_DEVICE_INFO cInfo = sensor();
    cInfo.productId = 0x23;
    const QByteArray cImage = fittingHeader().bytes();
    CZrmFileHeader cHeader(&cInfo, cImage.constData(), size_t(cImage.size()));

    const std::string sMessage = "USB product IDs do not match !\nDevice: 0x0023\nFile:   0x0010\n";
    QVERIFY(!cHeader.PerformCheck());
    QCOMPARE(cHeader.GetErrorText(), sMessage);
    // A second run doesn't clear the text of the first; a caller who wants one message needs a new
    // object.
    QVERIFY(!cHeader.PerformCheck());
    QCOMPARE(cHeader.GetErrorText(), sMessage + sMessage);
    // Error() adds a line break and returns the length of the whole text: 2 * 61 for the messages
    // plus 6 + 1 gives 129.
    QCOMPARE(cHeader.Error("Failed"), sMessage.size() * 2 + 7);
    QCOMPARE(cHeader.GetErrorText(), sMessage + sMessage + "Failed\n");
}

void TestZrmFileHeader::ramOnlyMode_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<bool>("fits");
    QTest::addColumn<bool>("ramOnly");

    QTest::newRow("normal") << 0 << true << false;
    QTest::newRow("RAM only") << int(ZRM_MODE_RAM_ONLY) << true << true;
    QTest::newRow("container") << int(ZRM_MODE_CONTAINER) << true << false;
    // The mode is reported even when the sensor doesn't fit, so it says nothing about whether the
    // check passed.
    QTest::newRow("RAM only, not fitting") << int(ZRM_MODE_RAM_ONLY) << false << true;
}

void TestZrmFileHeader::ramOnlyMode()
{
    QFETCH(int, mode);
    QFETCH(bool, fits);
    QFETCH(bool, ramOnly);

    CHECK_DEVICE_INFO cInfo = sensor();
    // Any id other than the header's 0x1D7E would do.
    if (!fits)
        cInfo.vendorId = 0;
    const QByteArray cImage = fittingHeader().mode(uint8_t(mode)).bytes();
    CZrmFileHeader cHeader(&cInfo, cImage.constData(), size_t(cImage.size()));
    // Before the first check the answer is false whatever the header says; the mode is known after
    // PerformCheck().
    QVERIFY(!cHeader.TestInRamOnly());
    QCOMPARE(cHeader.PerformCheck(), fits);
    QCOMPARE(cHeader.TestInRamOnly(), ramOnly);
}

void TestZrmFileHeader::keepsCopyOfDeviceInfo()
{
    CHECK_DEVICE_INFO cInfo = sensor();
    const QByteArray cImage = fittingHeader().bytes();
    CZrmFileHeader cHeader(&cInfo, cImage.constData(), size_t(cImage.size()));
    // Changes made after construction must not reach the object, which still checks the data it
    // was given.
    cInfo.vendorId = 0;
    setText(cInfo.product, "changed");
    QVERIFY(cHeader.PerformCheck());

    cHeader.StoreDeviceInfo(&cInfo);
    QVERIFY(!cHeader.PerformCheck());
    // The vendor id is wrong too, but the product text is compared before it.
    QCOMPARE(cHeader.GetErrorText(), std::string("USB product strings do not match !\nDevice: changed\nFile: ZRM-Z51\n"));

    // Without device data the sensor reports zeros and empty texts.
    CZrmFileHeader cWithout(nullptr, cImage.constData(), size_t(cImage.size()));
    QVERIFY(!cWithout.PerformCheck());
    QCOMPARE(cWithout.GetErrorText(), std::string("USB manufacturer strings do not match !\nDevice: \nFile: Valdmark\n"));
}

void TestZrmFileHeader::readsHeaderFromFile()
{
    QTemporaryDir cDir;
    QVERIFY(cDir.isValid());
    const QString sPath = cDir.filePath("sensor.zrm");
    QFile cFile(sPath);
    QVERIFY(cFile.open(QIODevice::WriteOnly));
    // The bytes behind the header stand for a payload and must not disturb the check.
    cFile.write(fittingHeader().bytes() + QByteArray(1000, '\x5A'));
    // Closing writes the buffered bytes out, so that the header object can read them by path.
    cFile.close();

    const CHECK_DEVICE_INFO cInfo = sensor();
    CZrmFileHeader cHeader(QFile::encodeName(sPath).constData(), &cInfo);
    QVERIFY(cHeader.ReadHeader());
    QVERIFY(cHeader.PerformCheck());
    QCOMPARE(cHeader.GetErrorText(), std::string());

    // The file is read again at each check.
    QVERIFY(cFile.open(QIODevice::WriteOnly));
    // Opening for writing has emptied the file, which now holds a header and nothing more; that is
    // enough to be read.
    cFile.write(fittingHeader().u16(ProductId, 0x0004).bytes());
    cFile.close();
    QVERIFY(!cHeader.PerformCheck());
    QCOMPARE(cHeader.GetErrorText(), std::string("USB product IDs do not match !\nDevice: 0x0010\nFile:   0x0004\n"));
}

void TestZrmFileHeader::shortOrMissingFile()
{
    QTemporaryDir cDir;
    QVERIFY(cDir.isValid());
    const QByteArray cShortPath = QFile::encodeName(cDir.filePath("short.zrm"));
    QFile cFile(QString::fromLocal8Bit(cShortPath));
    QVERIFY(cFile.open(QIODevice::WriteOnly));
    // One byte short is already a failure; no field is checked from a partial header.
    cFile.write(fittingHeader().bytes().left(ZRM_FILE_HEADER_SIZE - 1));
    cFile.close();
    const CHECK_DEVICE_INFO cInfo = sensor();

    CZrmFileHeader cShort(cShortPath.constData(), &cInfo);
    QVERIFY(!cShort.ReadHeader());
    QCOMPARE(cShort.GetErrorText(), std::string("Unable to read file header !\n"));
    QVERIFY(!cShort.PerformCheck());
    // PerformCheck() reads the file itself and fails again, which adds the same text a second
    // time.
    QCOMPARE(cShort.GetErrorText(), std::string("Unable to read file header !\nUnable to read file header !\n"));

    // A header image in memory that is cut short fails the same way.
    const QByteArray cImage = fittingHeader().bytes().left(ZRM_FILE_HEADER_SIZE - 1);
    CZrmFileHeader cShortImage(&cInfo, cImage.constData(), size_t(cImage.size()));
    QVERIFY(!cShortImage.PerformCheck());
    QCOMPARE(cShortImage.GetErrorText(), std::string("Unable to read file header !\n"));

    // A file that cannot be opened fails without a text.
    CZrmFileHeader cMissing(QFile::encodeName(cDir.filePath("missing.zrm")).constData(), &cInfo);
    QVERIFY(!cMissing.ReadHeader());
    QVERIFY(!cMissing.PerformCheck());
    // With no text to show, the return value is the sole sign of this failure, so callers must
    // look at it.
    QCOMPARE(cMissing.GetErrorText(), std::string());

    CZrmFileHeader cNoPath("", &cInfo);
    QVERIFY(!cNoPath.ReadHeader());
    QCOMPARE(cNoPath.GetErrorText(), std::string());
}

// The text, the length passed along with it, and the number expected.
void TestZrmFileHeader::hex_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<int>("length");
    QTest::addColumn<uint>("value");

    // A length of 0 gives 0 even though digits are present.
    QTest::newRow("length 0") << QByteArray("FF") << 0 << 0u;
    QTest::newRow("upper case") << QByteArray("1A2B") << 4 << 0x1A2Bu;
    QTest::newRow("lower case") << QByteArray("c0de") << 4 << 0xC0DEu;
    // The digits before the 'G' are kept: 1 * 16 + 2 = 0x12. The '4' behind it no longer counts.
    QTest::newRow("stops at other character") << QByteArray("12G4") << 4 << 0x12u;
    // Four digits are converted although the length is 1. A nonzero length doesn't limit the
    // digits, so the text itself must end them with a zero or another character.
    QTest::newRow("beyond the length") << QByteArray("ff00") << 1 << 0xFF00u;
    // The result is the same as for a text of zeros, so bad input can't be told from a real 0.
    QTest::newRow("no digit") << QByteArray("x1") << 2 << 0u;
    QTest::newRow("empty text") << QByteArray("") << 8 << 0u;
    QTest::newRow("sensor masks") << QByteArray("0001000E") << 8 << 0x0001000Eu;
    QTest::newRow("sensor masks from the fifth") << QByteArray("000E") << 4 << 0x000Eu;
    // Eight digits fill the 32 bits exactly, with upper and lower case mixed.
    QTest::newRow("all digits") << QByteArray("fEdCbA98") << 8 << 0xFEDCBA98u;
}

void TestZrmFileHeader::hex()
{
    QFETCH(QByteArray, text);
    QFETCH(int, length);
    QFETCH(uint, value);

    QCOMPARE(CZrmFileHeader::Hex(text.constData(), size_t(length)), value);
}

// Runs without an application object, as no test here needs an event loop. The moc output is
// included below because the Q_OBJECT class is defined in this source file.
QTEST_APPLESS_MAIN(TestZrmFileHeader)
#include "tst_zrmfileheader.moc"
