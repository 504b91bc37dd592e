// Network settings of a LAN sensor of the new generation against the
// simulated VISA library: which types have them, the seven values read in
// order, the one-line write and the values it refuses to send.
#include "CVisaSensorTest.h"

namespace {

// The order counts, since the tests compare the whole list with the transcript. The gateway is
// asked before the mask, while getNetworkConfig hands out the mask before the gateway.
const QStringList s_pszQueries = { "SYST:SENS:NAME?",         "SYST:COMM:NETW:HOST?",
                                   "SYST:COMM:NETW:DOM?",     "SYST:COMM:NETW:IPAD?",
                                   "SYST:COMM:NETW:IPAD:GAT?", "SYST:COMM:NETW:IPAD:SUBN:MASK?",
                                   "SYST:COMM:NETW:IPAD:MODE?" };

// The outputs of getNetworkConfig: name, host, domain, address, mask, gateway, mode.
struct NetworkValues
{
    // Index 4 is the mask and index 5 the gateway. The iField column of refusesUnsendableValues
    // uses the same numbering for the values to write.
    QString asValues[6];
    // No successful read in these tests gives -1: AUTO reads as 0 and STAT as 1. A remaining -1
    // therefore shows that the mode was not written.
    int iMode = -1;

    bool read(CDeviceVisa& cDevice)
    {
        return cDevice.getNetworkConfig(asValues[0], asValues[1], asValues[2], asValues[3], asValues[4], asValues[5],
                                        iMode);
    }
    // Joins the texts and the mode so that one comparison covers all seven. An untouched object
    // gives six empty strings and "-1".
    QStringList all() const
    {
        QStringList cAll(std::begin(asValues), std::end(asValues));
        return cAll << QString::number(iMode);
    }
};

} // namespace

class TestDeviceVisaNetwork : public CVisaSensorTest
{
    Q_OBJECT

private slots:
    void init();
    void typesWithoutNetwork_data();
    void typesWithoutNetwork();
    void readsTheSevenValues();
    void namesAndModes_data();
    void namesAndModes();
    void failingQueryEndsTheRead();
    void writesOneLine();
    void refusesUnsendableValues_data();
    void refusesUnsendableValues();

private:
    // Type and serial number repeat those in the identification answer set by init(); change them
    // together.
    bool connectLan(CDeviceVisa& cDevice)
    {
        return connectTo(cDevice, QStringLiteral("ZRM8SN"), QStringLiteral("101010"), QStringLiteral("127.0.0.5"));
    }
};

// Qt Test calls this before each test function and each data row. It hides the init of the base
// class, which therefore has to be called here, ahead of the line that sets the identity.
void TestDeviceVisaNetwork::init()
{
    CVisaSensorTest::init();
    set(s_pszLan, QStringLiteral("idn = VALDMARK,ZRM8SN,1424.0007K02/101010,16.01.00"));
}

void TestDeviceVisaNetwork::typesWithoutNetwork_data()
{
    QTest::addColumn<QString>("sType");
    QTest::addColumn<bool>("bConnect");
    // Without a connection only the type is selected, so the refusal has to come from the type
    // itself.
    QTest::newRow("legacy ZRM-Z81") << "ZRM-Z81" << false;
    QTest::newRow("USB only ZRM18S") << "ZRM18S" << true;
}

void TestDeviceVisaNetwork::typesWithoutNetwork()
{
    QFETCH(QString, sType);
    QFETCH(bool, bConnect);
    CVisaTestDevice cDevice;
    if (bConnect)
        QVERIFY(connectTo(cDevice, sType, QStringLiteral("100937")));
    else
        cDevice.SetSensorType(sType);
    // Drops what connecting has sent, so that the later comparison sees only the commands of the
    // two network calls.
    commands(s_pszUsb);
    NetworkValues cValues;
    QVERIFY(!cValues.read(cDevice));
    // The method name is recorded although the call is refused.
    QCOMPARE(cDevice.m_sCurrentMethod, QStringLiteral("CDeviceVisa::getNetworkConfig()"));
    // All these values could be sent, as writesOneLine shows for similar ones, so the refusal is
    // due to the sensor type and not to a value.
    QVERIFY(!cDevice.setNetworkConfig(QStringLiteral("n"), QStringLiteral("h"), QStringLiteral("d"),
                                      QStringLiteral("10.0.0.2"), QStringLiteral("255.0.0.0"),
                                      QStringLiteral("10.0.0.1"), 0));
    QCOMPARE(commands(s_pszUsb), QStringList());
    QCOMPARE(cValues.iMode, -1);
}

void TestDeviceVisaNetwork::readsTheSevenValues()
{
    CVisaTestDevice cDevice;
    QVERIFY(connectLan(cDevice));
    commands(s_pszLan);
    NetworkValues cValues;
    QVERIFY(cValues.read(cDevice));
    QCOMPARE(commands(s_pszLan), s_pszQueries);
    // The answers the simulated sensor gives without further settings. The mask stands before the
    // gateway here, unlike in the query list.
    QCOMPARE(cValues.all(), (QStringList { "Power sensor", "zrm-sensor", "local", "192.168.0.20", "255.255.255.0",
                                           "192.168.0.1", "0" }));
    QVERIFY(cDevice.CheckConnected());
}

void TestDeviceVisaNetwork::namesAndModes_data()
{
    QTest::addColumn<QString>("sNameAnswer");
    QTest::addColumn<QString>("sModeAnswer");
    QTest::addColumn<QString>("sName");
    QTest::addColumn<int>("iMode");
    QTest::newRow("AUTO") << "\"Bench 4\"" << "AUTO" << "Bench 4" << 0;
    // The mode answer is compared without regard to letter case.
    QTest::newRow("auto") << "\"Bench 4\"" << "auto" << "Bench 4" << 0;
    QTest::newRow("STAT") << "\"Bench 4\"" << "STAT" << "Bench 4" << 1;
    QTest::newRow("unquoted name") << "Bench" << "STAT" << "Bench" << 1;
    // On the wire the answer is "Lab ""A""" with its outer quotes. Reading drops the outer pair
    // and turns each doubled quote into one, which leaves Lab "A".
    QTest::newRow("doubled quote") << "\"Lab \"\"A\"\"\"" << "AUTO" << "Lab \"A\"" << 0;
}

void TestDeviceVisaNetwork::namesAndModes()
{
    QFETCH(QString, sNameAnswer);
    QFETCH(QString, sModeAnswer);
    QFETCH(QString, sName);
    QFETCH(int, iMode);
    set(s_pszLan, QStringLiteral("answer SYST:SENS:NAME? = ") + sNameAnswer);
    set(s_pszLan, QStringLiteral("answer SYST:COMM:NETW:IPAD:MODE? = ") + sModeAnswer);
    CVisaTestDevice cDevice;
    QVERIFY(connectLan(cDevice));
    NetworkValues cValues;
    QVERIFY(cValues.read(cDevice));
    QCOMPARE(cValues.asValues[0], sName);
    QCOMPARE(cValues.iMode, iMode);
}

void TestDeviceVisaNetwork::failingQueryEndsTheRead()
{
    CVisaTestDevice cDevice;
    QVERIFY(connectLan(cDevice));
    commands(s_pszLan);
    // The third query gets no answer.
    set(s_pszLan, QStringLiteral("fail viRead = VI_ERROR_TMO after 2 times 1"));
    NetworkValues cValues;
    QVERIFY(!cValues.read(cDevice));
    // The third query is in the transcript because it was written; only its answer is lost. None
    // of the remaining four follows.
    QCOMPARE(commands(s_pszLan), s_pszQueries.mid(0, 3));
    // Values read before the failure stay in the outputs, and the others keep what the caller had
    // put there.
    QCOMPARE(cValues.all(), (QStringList { "Power sensor", "zrm-sensor", "", "", "", "", "-1" }));
}

void TestDeviceVisaNetwork::writesOneLine()
{
    CVisaTestDevice cDevice;
    QVERIFY(connectLan(cDevice));
    commands(s_pszLan);
    // Mode 2 is neither of the two values that a read gives. It is sent as STAT and comes back as
    // 1 below.
    QVERIFY(cDevice.setNetworkConfig(QStringLiteral("Lab \"A\""), QStringLiteral("sensor-9"), QStringLiteral("lab.example"),
                                     QStringLiteral("10.0.0.2"), QStringLiteral("255.0.0.0"), QStringLiteral("10.0.0.1"), 2));
    // The list has a single element, so all seven settings go out in one write. Quotes inside a
    // value are doubled, and the gateway goes before the mask although the arguments come the
    // other way round.
    QCOMPARE(commands(s_pszLan),
             QStringList { "SYST:SENS:NAME \"Lab \"\"A\"\"\"; SYST:COMM:NETW:HOST \"sensor-9\"; "
                           "SYST:COMM:NETW:DOM \"lab.example\"; SYST:COMM:NETW:IPAD \"10.0.0.2\"; "
                           "SYST:COMM:NETW:IPAD:GAT \"10.0.0.1\"; SYST:COMM:NETW:IPAD:SUBN:MASK \"255.0.0.0\"; "
                           "SYST:COMM:NETW:IPAD:MODE STAT" });
    QCOMPARE(m_cSim.stateValue(QLatin1String(s_pszLan), QStringLiteral("errors")), QStringLiteral("0"));
    // The sensor took every value as sent.
    NetworkValues cValues;
    QVERIFY(cValues.read(cDevice));
    QCOMPARE(cValues.all(), (QStringList { "Lab \"A\"", "sensor-9", "lab.example", "10.0.0.2", "255.0.0.0", "10.0.0.1",
                                           "1" }));
    commands(s_pszLan);
    // Values that were read can be passed back in the same order; only the mode differs, to see 0
    // sent as AUTO.
    QVERIFY(cDevice.setNetworkConfig(cValues.asValues[0], cValues.asValues[1], cValues.asValues[2], cValues.asValues[3],
                                     cValues.asValues[4], cValues.asValues[5], 0));
    QVERIFY(commands(s_pszLan).first().endsWith(QLatin1String("SYST:COMM:NETW:IPAD:MODE AUTO")));
}

void TestDeviceVisaNetwork::refusesUnsendableValues_data()
{
    QTest::addColumn<int>("iField");
    QTest::addColumn<QString>("sValue");
    QTest::addColumn<QString>("sFieldName");
    // A line feed ends a SCPI message, so the text behind it would reach the sensor as a command
    // of its own, here a reset.
    QTest::newRow("line feed in the host") << 1 << "host\n*RST" << "host name";
    QTest::newRow("tab in the name") << 0 << "a\tb" << "sensor name";
    // 0x85 lies within Latin-1 but in its second control range, 0x80 to 0x9F, so a check for codes
    // above 0xFF alone would let it pass.
    QTest::newRow("C1 control in the domain") << 2 << QString(QChar(0x85)) << "domain";
    QTest::newRow("beyond Latin-1 in the gateway") << 5 << QString(QChar(0x20AC)) << "gateway";
}

void TestDeviceVisaNetwork::refusesUnsendableValues()
{
    QFETCH(int, iField);
    QFETCH(QString, sValue);
    QFETCH(QString, sFieldName);
    CVisaTestDevice cDevice;
    QVERIFY(connectLan(cDevice));
    commands(s_pszLan);
    m_cLog.take();
    // Starts from six values that can be sent and replaces one, so that the message can only be
    // about that field.
    QString asValues[6] = { "n", "h", "d", "10.0.0.2", "255.0.0.0", "10.0.0.1" };
    asValues[iField] = sValue;
    QVERIFY(!cDevice.setNetworkConfig(asValues[0], asValues[1], asValues[2], asValues[3], asValues[4], asValues[5], 0));
    QCOMPARE(m_cLog.take(),
             QStringList { QStringLiteral("Invalid %1: control characters and characters outside Latin-1 cannot be sent.")
                               .arg(sFieldName) });
    // The check comes before any write: one bad value keeps the six good settings from being sent
    // as well.
    QCOMPARE(commands(s_pszLan), QStringList());
}

QTEST_GUILESS_MAIN(TestDeviceVisaNetwork)
#include "tst_devicevisanetwork.moc"
