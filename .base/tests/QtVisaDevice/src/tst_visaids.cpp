// What VisaDevice answers from the identification and the instrument id
// table, without talking to the instrument.
#include "SimVisaTest.h"

namespace {

// This one string is both the section name that openSensor() defines and the address it opens, so
// the simulation finds the sensor. Its device id 0x0138 is the one usbIds() expects for the
// ZRM18S.
const char* const s_pszSensor = "USB0::0x1D7E::0x0138::100937::INSTR";

} // namespace

// Qt Test runs each slot once per row of the _data() function of the same name, and once if there
// is none. Part of the tests open the simulated sensor and ask the object; the others call static
// functions or read the table and need no device.
class TestVisaIds : public SimVisaTest
{
    Q_OBJECT

private slots:
    void checkFWOutdated_data();
    void checkFWOutdated();
    void hasOption_data();
    void hasOption();
    void rowQueries_data();
    void rowQueries();
    void getInstrNameFromId_data();
    void getInstrNameFromId();
    void usbIds();
    void classWideRowFlags();
    void tableCells();

private:
    // Opens the simulated sensor that answers sIdn and sOptions.
    void openSensor(VisaDevice& cDevice, const QString& sIdn, const QString& sOptions, bool bNoCheck = false)
    {
        // The three-argument arg() fills all places in one pass, so a percent sign inside an
        // identification or option string is not taken for another place.
        define(QStringLiteral("[%1]\nidn = %2\nopt = %3\n").arg(s_pszSensor, sIdn, sOptions));
        // QVERIFY returns from this helper only; after a failed open the calling test still runs
        // its next lines.
        QVERIFY(cDevice.open(s_pszSensor, bNoCheck));
    }
};

// The firmware is outdated if it is lower than sVersion or, at equal versions, if its service pack
// is lower than iServicePack. The later rows fix the answers for input that is no complete
// version.
void TestVisaIds::checkFWOutdated_data()
{
    QTest::addColumn<QString>("sFirmware");
    QTest::addColumn<QString>("sVersion");
    QTest::addColumn<int>("iServicePack");
    QTest::addColumn<bool>("bOutdated");
    // The third part decides, 1 against 2, so the firmware's fourth part 5 no longer counts.
    QTest::newRow("older third part") << "3.20.1.5" << "3.20.2" << 0 << true;
    QTest::newRow("newer fourth part") << "3.20.1.5" << "3.20.1" << 0 << false;
    QTest::newRow("equal") << "3.20.1.5" << "3.20.1.5" << 0 << false;
    QTest::newRow("missing fourth part is 0") << "3.20.1" << "3.20.1.1" << 0 << true;
    QTest::newRow("major decides") << "4.0.0" << "3.99.99" << 0 << false;
    // Compared as text, "9" would sort after "10" and the firmware would pass as newer.
    QTest::newRow("parts compare as numbers") << "3.9.0" << "3.10.0" << 0 << true;
    // With equal versions the service pack decides: 2 is below 3 here, but not below 2 in the next
    // row. A firmware with no pack, or with no number after SP, does not meet a required 1.
    QTest::newRow("service pack lower") << "3.20.1.5 SP2" << "3.20.1.5" << 3 << true;
    QTest::newRow("service pack equal") << "3.20.1.5 SP2" << "3.20.1.5" << 2 << false;
    QTest::newRow("no service pack") << "3.20.1.5" << "3.20.1.5" << 1 << true;
    QTest::newRow("service pack not a number") << "3.20.1.5 SPx" << "3.20.1.5" << 1 << true;
    // A version without three parts makes the firmware outdated, even 3.20 against 3.20.1.5. A
    // firmware without three parts is the reverse case: it is not outdated, even though 3.20.1 is
    // higher.
    QTest::newRow("empty version") << "3.20.1.5" << "" << 0 << true;
    QTest::newRow("version of two parts") << "3.20.1.5" << "3.20" << 0 << true;
    QTest::newRow("firmware of two parts") << "3.20" << "3.20.1" << 0 << false;
    // The version is found behind other text: 3.20.2 is compared. Taking the 2 of "V2" as the
    // major part would give false.
    QTest::newRow("version between separators") << "3.20.1.5" << " V2-3.20.2 beta" << 0 << true;
    QTest::newRow("version with trailing text") << "3.20.1.5" << "3.20.1 beta" << 0 << false;
    // Counting x as 0 would give 3.20.0 and false, yet true is expected here. In the next row the
    // second part is no number, and the answer is false.
    QTest::newRow("last version part no number") << "3.20.1.5" << "3.20.x" << 0 << true;
    QTest::newRow("other version part no number") << "3.20.1.5" << "3.x.1" << 0 << false;
}

void TestVisaIds::checkFWOutdated()
{
    QFETCH(QString, sFirmware);
    QFETCH(QString, sVersion);
    QFETCH(int, iServicePack);
    QFETCH(bool, bOutdated);
    VisaDevice cDevice;
    openSensor(cDevice, "VALDMARK,ZRM18S,100937," + sFirmware, "0");
    // The firmware must come back unchanged, with its " SP2", or the comparison below would test
    // something else than the row says.
    QCOMPARE(cDevice.getInstrFirmware(), sFirmware);
    QCOMPARE(cDevice.checkFWOutdated(sVersion, iServicePack), bOutdated);
}

void TestVisaIds::hasOption_data()
{
    QTest::addColumn<QString>("sOptions");
    QTest::addColumn<QString>("sOption");
    QTest::addColumn<bool>("bHas");
    // Neither case nor the blanks around an entry matter: "k28" finds " K28 ".
    QTest::newRow("other case, blanks around") << "B1, K28 ,K30" << "k28" << true;
    QTest::newRow("first") << "B1, K28 ,K30" << "B1" << true;
    QTest::newRow("last") << "B1, K28 ,K30" << "K30" << true;
    // A whole entry must match, so K3 is not found in K30.
    QTest::newRow("prefix only") << "B1, K28 ,K30" << "K3" << false;
    // An empty option is found only if the list itself has an empty entry, as between the two
    // commas of the next row.
    QTest::newRow("no empty entry") << "B1, K28 ,K30" << "" << false;
    QTest::newRow("empty entry") << "B1,,K30" << "" << true;
    QTest::newRow("blank inside the option") << "K 28" << "K28" << true;
}

void TestVisaIds::hasOption()
{
    QFETCH(QString, sOptions);
    QFETCH(QString, sOption);
    QFETCH(bool, bHas);
    VisaDevice cDevice;
    openSensor(cDevice, "VALDMARK,ZRM18S,100937,1.0", sOptions);
    QCOMPARE(cDevice.hasOption(sOption), bHas);
    // The option list keeps its commas and its case but loses every blank, also one inside an
    // entry: "K 28" becomes "K28".
    QCOMPARE(cDevice.getInstrOptions(), QString(sOptions).remove(' '));
}

void TestVisaIds::rowQueries_data()
{
    QTest::addColumn<QString>("sModel");
    QTest::addColumn<bool>("bNoCheck");
    QTest::addColumn<bool>("bLinux");
    QTest::addColumn<bool>("bAnalyzer");
    QTest::addColumn<bool>("bSensor");
    QTest::addColumn<bool>("bVectorRF");
    // The ZRM18S expects false in every column, bSensor included; FQX6 is the model that expects
    // true there.
    QTest::newRow("ZRM18S takes the ZRM row") << "ZRM18S" << false << false << false << false << false;
    QTest::newRow("FQX6 power sensor") << "FQX6" << false << true << false << true << false;
    QTest::newRow("PUJ analyzer") << "PUJ" << false << false << true << false << false;
    QTest::newRow("HEQ2000 Linux analyzer") << "HEQ2000" << false << true << true << false << false;
    QTest::newRow("KYDO100B vector source") << "KYDO100B" << false << true << false << false << true;
    // The same FQX6 as above, but opened with bNoCheck: without an identification no row is
    // chosen, and each flag is false.
    QTest::newRow("not identified") << "FQX6" << true << false << false << false << false;
}

void TestVisaIds::rowQueries()
{
    QFETCH(QString, sModel);
    QFETCH(bool, bNoCheck);
    QFETCH(bool, bLinux);
    QFETCH(bool, bAnalyzer);
    QFETCH(bool, bSensor);
    QFETCH(bool, bVectorRF);
    VisaDevice cDevice;
    openSensor(cDevice, "VALDMARK," + sModel + ",1,1.0", "0", bNoCheck);
    // Drops the messages of open(), so that the last check sees only what the queries below trace,
    // which must be nothing.
    m_cTrace.clear();
    QCOMPARE(cDevice.isInstrLinuxOs(), bLinux);
    // The path separator follows the Linux flag: a slash with it, a backslash without.
    QCOMPARE(cDevice.getSeparator(), QString(bLinux ? "/" : "\\"));
    QCOMPARE(cDevice.isSpectrumAnalyzer(), bAnalyzer);
    QCOMPARE(cDevice.isZRMSensor(), bSensor);
    QCOMPARE(cDevice.isInstrVectorRF(), bVectorRF);
    QCOMPARE(m_cTrace.all(), QStringList());
}

void TestVisaIds::getInstrNameFromId_data()
{
    QTest::addColumn<int>("iId");
    QTest::addColumn<QString>("sName");
    QTest::newRow("first row") << 0 << "QOD100A";
    QTest::newRow("ZRM") << 41 << "ZRM";
    QTest::newRow("last model") << 78 << "HEQ2000";
    // Row 79 closes the table and has an empty name. Ids behind it or below 0 must give the same
    // empty string and not index the table.
    QTest::newRow("end row") << 79 << "";
    QTest::newRow("beyond the table") << 1000 << "";
    QTest::newRow("negative") << -1 << "";
}

void TestVisaIds::getInstrNameFromId()
{
    QFETCH(int, iId);
    QFETCH(QString, sName);
    QCOMPARE(VisaDevice::getInstrNameFromId(iId), sName);
}

void TestVisaIds::usbIds()
{
    QCOMPARE(VisaDevice::getUsbVendorId(), (unsigned short)0x1D7E);
    const QList<VisaDevice::E_DEV> cDevices = VisaDevice::getUsbDevices();
    QStringList pszModels;
    QSet<unsigned short> cIds;
    for (const VisaDevice::E_DEV eDev : cDevices) {
        pszModels << VisaDevice::getInstrNameFromId(eDev);
        QVERIFY(VisaDevice::getUsbDeviceId(eDev) != 0);
        // The set drops duplicates, so its size equals the number of devices below only if no two
        // models share an id.
        cIds.insert(VisaDevice::getUsbDeviceId(eDev));
    }
    // The lists are compared in order, so a new USB model needs its name here at the place where
    // getUsbDevices() returns it.
    QCOMPARE(pszModels, (QStringList{ "GUQ200A", "KYDO100A", "VOKIR200A", "UXE100A", "UXE100B", "YOT200A", "WOB100A",
                                      "TOV100A", "DOK100A", "JUV100A", "ZRM8S", "ZRM8SN", "ZRM18S", "ZRM18SN",
                                      "KYDO100B" }));
    QCOMPARE(cIds.size(), cDevices.size());
    // The sensors' ids are those that their resource strings carry.
    QCOMPARE(VisaDevice::getUsbDeviceId(VisaDevice::DEV_ZRM18S), (unsigned short)0x0138);
    QCOMPARE(VisaDevice::getUsbDeviceId(VisaDevice::DEV_ZRM8S), (unsigned short)0x00E2);
    // 0 stands for a model without a USB id, which is why the loop above refuses 0 for the listed
    // devices.
    QCOMPARE(VisaDevice::getUsbDeviceId(VisaDevice::DEV_QOD100A), (unsigned short)0);
    QCOMPARE(VisaDevice::getUsbDeviceId(VisaDevice::DEV_UNKNOWN), (unsigned short)0);
}

void TestVisaIds::classWideRowFlags()
{
    QVERIFY(VisaDevice::isInstrVectorRF(VisaDevice::DEV_QOD100A));
    QVERIFY(!VisaDevice::isInstrBaseband(VisaDevice::DEV_QOD100A));
    QVERIFY(VisaDevice::isInstrVectorRF(VisaDevice::DEV_YOT200A));
    QVERIFY(VisaDevice::isInstrBaseband(VisaDevice::DEV_YOT200A));
    QVERIFY(VisaDevice::isInstrBaseband(VisaDevice::DEV_LOJ));
    QVERIFY(!VisaDevice::isInstrVectorRF(VisaDevice::DEV_UNKNOWN));
    // The flags take any number cast to the enumeration; 500 and -1 lie outside the table and must
    // answer false.
    QVERIFY(!VisaDevice::isInstrVectorRF(VisaDevice::E_DEV(500)));
    QVERIFY(!VisaDevice::isInstrBaseband(VisaDevice::E_DEV(-1)));
}

void TestVisaIds::tableCells()
{
    typedef VisaDevice V;
    QCOMPARE(QString(V::cInstrIDs[V::DEV_KYDO100B][V::COL_DRIVES]), QString("/var/user"));
    QCOMPARE(QString(V::cInstrIDs[V::DEV_KYDO100B][V::COL_DISK_OPTION]), QString("KYDOB-B80"));
    QCOMPARE(QString(V::cInstrIDs[V::DEV_KYDO100B][V::COL_FTP_SHARE]), QString("/share/flash"));
    // The cells are compared exactly: this path ends with a slash, that of the KYDO100B does not.
    QCOMPARE(QString(V::cInstrIDs[V::DEV_KYDO100A][V::COL_DRIVES]), QString("/var/user/"));
    QCOMPARE(QString(V::cInstrIDs[V::DEV_KYDO100A][V::COL_FTP_SHARE]), QString("/share/hdd"));
    // Several drives stand in one cell, separated by '|'.
    QCOMPARE(QString(V::cInstrIDs[V::DEV_LOJ][V::COL_DRIVES]), QString("D:|E:|F:"));
    QCOMPARE(QString(V::cInstrIDs[V::DEV_DUW][V::COL_DRIVES]), QString("C:|D:"));
    QCOMPARE(QString(V::cInstrIDs[V::DEV_LUB100A][V::COL_FTP_SHARE]), QString("/share"));
    // One value per column of the end row. A new column needs a value here too, since the loop
    // runs to COL_COUNT and at() must stay within the list.
    const QStringList pszEndRow = { "", "0", "", "", "0", "0", "0", "" };
    for (int iColumn = 0; iColumn < V::COL_COUNT; ++iColumn)
        QCOMPARE(QString(V::cInstrIDs[V::DEV_UNKNOWN][iColumn]), pszEndRow.at(iColumn));
}

// Runs the tests with a QCoreApplication, so no display is needed. The moc file is included below
// because the Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(TestVisaIds)
#include "tst_visaids.moc"
