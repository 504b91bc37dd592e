// The settings of the frequency-selective sensor: what setupFqx sends, what
// readFqxSettings reads back, and the filter names.
#include "CVisaSensorTest.h"

// Lets the settings travel through QVariant, which addColumn and QFETCH need. The macro has to
// stand at global scope and before the first use as a column type.
Q_DECLARE_METATYPE(CFqxSettings)

namespace {

// Varies only what the rows differ in. The fixed values come back in the expected commands: 10e6
// as "1e+07", 3.84e6 as "3.84e+06" and the tracking flag as "ON".
CFqxSettings settings(qint32 iAttenuation, qint32 iRefSource, FQX_FILTER eFilter, qint32 iAveraging)
{
    CFqxSettings cSettings;
    cSettings.refSource = iRefSource;
    cSettings.refFrequency = 10e6;
    cSettings.attenuation = iAttenuation;
    cSettings.freqTracking = true;
    cSettings.filter = eFilter;
    cSettings.resBandwidth = 3.84e6;
    cSettings.averagingType = iAveraging;
    return cSettings;
}

// Bandwidth and tracking are sent in every row, whatever filter is chosen, so the rows share this
// piece. The bar is the separator with which setupSends joins the recorded commands.
const QString s_sTail = QStringLiteral("SENS:BAND:RES 3.84e+06;*OPC?|SENS:FREQ:TRAC ON");

} // namespace

class TestDeviceVisaFqx : public CVisaSensorTest
{
    Q_OBJECT

private slots:
    void setupSends_data();
    void setupSends();
    void setupStopsAtTheFirstFailingCommand();
    void readBack_data();
    void readBack();
    void readBackFailureKeepsWhatWasRead();
    void filterNames_data();
    void filterNames();
};

// The expected text fixes the order as well as the content: attenuation, reference source and
// frequency, filter, bandwidth, tracking, averaging. A reordering in setupFqx breaks these rows
// even if the same commands are sent.
void TestDeviceVisaFqx::setupSends_data()
{
    QTest::addColumn<CFqxSettings>("cSettings");
    QTest::addColumn<bool>("bWithFilter");
    QTest::addColumn<QString>("sCommands");
    // Automatic choices need fewer commands. The internal reference has no frequency to announce,
    // and the automatic filter is switched on without naming a type.
    QTest::newRow("automatic everything")
        << settings(CFqxSettings::ATT_AUTO, CFqxSettings::REF_INTERNAL, FQX_FILTER_AUTO, CFqxSettings::AVG_POWER) << true
        << "SENS:INP:ATT:AUTO ON|SENS:ROSC:SOUR INT;*OPC?|SENS:BAND:RES:TYPE:AUTO:STAT ON;*OPC?|" + s_sTail
               + "|SENS:AVER:TYPE POW;*OPC?";
    // A fixed attenuation takes two commands, first automatic off and then the value. The filter
    // follows the same pattern, and an external reference also gets its frequency.
    QTest::newRow("30 dB, reference input, 3GPP")
        << settings(CFqxSettings::ATT_30DB, CFqxSettings::REF_REFIO, FQX_FILTER_3GPP, CFqxSettings::AVG_VIDEO) << true
        << "SENS:INP:ATT:AUTO OFF|SENS:INP:ATT 30|SENS:ROSC:SOUR REFIO;*OPC?|SENS:ROSC:REF:FREQ 1e+07;*OPC?|"
               "SENS:BAND:RES:TYPE:AUTO:STAT OFF;*OPC?|SENS:BAND:RES:TYPE W3GP|" + s_sTail + "|SENS:AVER:TYPE VID;*OPC?";
    QTest::newRow("0 dB, clock input, flat")
        << settings(CFqxSettings::ATT_0DB, CFqxSettings::REF_CLKIO, FQX_FILTER_FLAT, CFqxSettings::AVG_LINEAR) << true
        << "SENS:INP:ATT:AUTO OFF|SENS:INP:ATT 0|SENS:ROSC:SOUR CLKIO;*OPC?|SENS:ROSC:REF:FREQ 1e+07;*OPC?|"
               "SENS:BAND:RES:TYPE:AUTO:STAT OFF;*OPC?|SENS:BAND:RES:TYPE FLAT|" + s_sTail + "|SENS:AVER:TYPE LIN;*OPC?";
    QTest::newRow("USB reference, normal and LTE filters")
        << settings(CFqxSettings::ATT_AUTO, CFqxSettings::REF_USB, FQX_FILTER_LTE, CFqxSettings::AVG_POWER) << true
        << "SENS:INP:ATT:AUTO ON|SENS:ROSC:SOUR USB;*OPC?|SENS:ROSC:REF:FREQ 1e+07;*OPC?|"
               "SENS:BAND:RES:TYPE:AUTO:STAT OFF;*OPC?|SENS:BAND:RES:TYPE LTE|" + s_sTail + "|SENS:AVER:TYPE POW;*OPC?";
    // With the flag false the filter in the settings is ignored: FQX_FILTER_NORM leads neither to
    // the automatic switch nor to a type command. Bandwidth and tracking still follow.
    QTest::newRow("without the filter")
        << settings(CFqxSettings::ATT_AUTO, CFqxSettings::REF_INTERNAL, FQX_FILTER_NORM, CFqxSettings::AVG_POWER) << false
        << "SENS:INP:ATT:AUTO ON|SENS:ROSC:SOUR INT;*OPC?|" + s_sTail + "|SENS:AVER:TYPE POW;*OPC?";
    // A value without a matching command drops just that command. Attenuation 3 still switches
    // automatic off, source 7 still gets a frequency because it is not the internal one, filter 9
    // still ends automatic selection, and averaging 5 sends nothing. setupFqx reports success all
    // the same.
    QTest::newRow("values outside the lists send less")
        << settings(3, 7, FQX_FILTER(9), 5) << true
        << "SENS:INP:ATT:AUTO OFF|SENS:ROSC:REF:FREQ 1e+07;*OPC?|SENS:BAND:RES:TYPE:AUTO:STAT OFF;*OPC?|" + s_sTail;
}

void TestDeviceVisaFqx::setupSends()
{
    QFETCH(CFqxSettings, cSettings);
    QFETCH(bool, bWithFilter);
    QFETCH(QString, sCommands);
    CDeviceVisa cDevice;
    QVERIFY(connectTo(cDevice, QStringLiteral("FQX6"), QStringLiteral("100200")));
    commands(s_pszFqx);
    QVERIFY(cDevice.setupFqx(&cSettings, bWithFilter));
    QCOMPARE(commands(s_pszFqx).join(QLatin1Char('|')), sCommands);
    // Matching text alone does not show that the sensor understands it. The simulator's error
    // count must also still be 0 after the whole sequence.
    QCOMPARE(m_cSim.reply(QStringLiteral("state %1").arg(s_pszFqx)).contains("errors=0"), true);
}

void TestDeviceVisaFqx::setupStopsAtTheFirstFailingCommand()
{
    CDeviceVisa cDevice;
    QVERIFY(connectTo(cDevice, QStringLiteral("FQX6"), QStringLiteral("100200")));
    commands(s_pszFqx);
    CFqxSettings cSettings = settings(CFqxSettings::ATT_AUTO, CFqxSettings::REF_INTERNAL, FQX_FILTER_AUTO, 0);
    // The sensor refuses the reference source: its "*OPC?" answer is not 1.
    set(s_pszFqx, QStringLiteral("answer *OPC? = 0"));
    m_cLog.take();
    QVERIFY(!cDevice.setupFqx(&cSettings, true));
    // The attenuation command carries no "*OPC?" and so cannot notice the refusal. The reference
    // source is the first to ask, gets 0 instead of 1, and nothing after it is sent.
    QCOMPARE(commands(s_pszFqx), (QStringList { "SENS:INP:ATT:AUTO ON", "SENS:ROSC:SOUR INT;*OPC?" }));
    QVERIFY(m_cLog.take().contains(QStringLiteral("ERROR : R Unexpected Result from *OPC?")));
}

void TestDeviceVisaFqx::readBack_data()
{
    QTest::addColumn<QString>("sType");
    QTest::addColumn<int>("iFilter");
    QTest::newRow("flat") << "FLAT" << int(FQX_FILTER_FLAT);
    // The sensor's answer is compared without regard to case.
    QTest::newRow("normal, lower case") << "norm" << int(FQX_FILTER_NORM);
    QTest::newRow("LTE") << "LTE" << int(FQX_FILTER_LTE);
    QTest::newRow("3GPP") << "W3GP" << int(FQX_FILTER_3GPP);
    // The order of the tests in the code decides, not the order of words in the answer: W3GP
    // stands last here, yet LTE is the result, because it is tested after the other two.
    QTest::newRow("the last tested word wins") << "FLAT,LTE,W3GP" << int(FQX_FILTER_LTE);
    QTest::newRow("empty") << QString() << int(FQX_FILTER_UNKNOWN);
    QTest::newRow("unknown") << "GAUSS" << int(FQX_FILTER_UNKNOWN);
}

void TestDeviceVisaFqx::readBack()
{
    QFETCH(QString, sType);
    QFETCH(int, iFilter);
    set(s_pszFqx, QStringLiteral("fqx.tracked = 2.45e9"));
    set(s_pszFqx, QStringLiteral("fqx.autoatt = 30"));
    set(s_pszFqx, "fqx.autofilter = " + sType);
    CDeviceVisa cDevice;
    QVERIFY(connectTo(cDevice, QStringLiteral("FQX6"), QStringLiteral("100200")));
    // Attenuation and filter are set to automatic, so the sensor reports the values it has picked
    // itself, which the "fqx.autoatt" and "fqx.autofilter" keys above have fixed.
    CFqxSettings cSettings = settings(CFqxSettings::ATT_AUTO, CFqxSettings::REF_INTERNAL, FQX_FILTER_AUTO, 0);
    QVERIFY(cDevice.setupFqx(&cSettings, true));
    commands(s_pszFqx);
    m_cLog.take();
    CFqxMeasData cData;
    QVERIFY(cDevice.readFqxSettings(&cData));
    QVERIFY(cData.valid);
    QCOMPARE(int(cData.filter), iFilter);
    QCOMPARE(cData.resBandwidth, 3.84e6);
    QVERIFY(cData.freqTracking);
    QCOMPARE(cData.trackedFrequency, 2.45e9);
    QCOMPARE(cData.attenuation, 30.0);
    // One query for each value, in this order. The order matters for a failure part way, which
    // leaves the later values unread.
    QCOMPARE(commands(s_pszFqx), (QStringList { "SENS:BAND:RES:TYPE?", "SENS:BAND:RES:CUV?", "SENS:FREQ:TRAC:CUV:STAT?",
                                               "SENS:FREQ:TRAC:FREQ?", "SENS:INP:ATT?" }));
    // The read-back is quiet.
    QVERIFY(m_cLog.take().filter(QStringLiteral("VISA")).isEmpty());
}

void TestDeviceVisaFqx::readBackFailureKeepsWhatWasRead()
{
    CDeviceVisa cDevice;
    QVERIFY(connectTo(cDevice, QStringLiteral("FQX6"), QStringLiteral("100200")));
    // The fields start with values the sensor would not give, so an untouched field can be told
    // from one that was read.
    CFqxMeasData cData;
    cData.valid = true;
    cData.trackedFrequency = 1.0;
    cData.attenuation = 2.0;
    set(s_pszFqx, QStringLiteral("fail viRead = VI_ERROR_TMO after 2 times 1"));
    QVERIFY(!cDevice.readFqxSettings(&cData));
    QCOMPARE(cData.filter, FQX_FILTER_NORM);
    QCOMPARE(cData.resBandwidth, 1e6);
    // Two reads pass, filter type and bandwidth, and the third, the tracking state, fails. That
    // state falls back to false, while the two values queried after it keep their 1.0 and 2.0.
    QVERIFY(!cData.freqTracking);
    QCOMPARE(cData.trackedFrequency, 1.0);
    QCOMPARE(cData.attenuation, 2.0);
    // A failed read leaves the flag as it was, here true from before the call. Callers have to go
    // by the return value, not by this field.
    QVERIFY(cData.valid);

    // Now the other starting value with a failure at the very first read: the filter becomes
    // unknown instead of keeping its last value, and the flag stays false.
    cData.valid = false;
    set(s_pszFqx, QStringLiteral("fail viRead = VI_ERROR_TMO times 1"));
    QVERIFY(!cDevice.readFqxSettings(&cData));
    QCOMPARE(cData.filter, FQX_FILTER_UNKNOWN);
    QVERIFY(!cData.valid);
}

// Plain numbers are used instead of the enumerators, so the rows also pin each filter's numeric
// value. Numbers on either side of the list, 5 and -1, give "INV".
void TestDeviceVisaFqx::filterNames_data()
{
    QTest::addColumn<int>("iFilter");
    QTest::addColumn<QString>("sName");
    QTest::newRow("auto") << 0 << "Auto";
    QTest::newRow("flat") << 1 << "Flat";
    QTest::newRow("normal") << 2 << "Norm";
    QTest::newRow("LTE") << 3 << "LTE";
    QTest::newRow("3GPP") << 4 << "3GPP";
    QTest::newRow("not recognised") << 5 << "INV";
    QTest::newRow("negative") << -1 << "INV";
}

void TestDeviceVisaFqx::filterNames()
{
    QFETCH(int, iFilter);
    QFETCH(QString, sName);
    // Called on the class, so the names are available without a device or a connection.
    QCOMPARE(CDeviceVisa::GetFQXFilterName(FQX_FILTER(iFilter)), sName);
}

QTEST_GUILESS_MAIN(TestDeviceVisaFqx)
#include "tst_devicevisafqx.moc"
