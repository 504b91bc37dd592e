// A legacy sensor on VkZrmLib's simulated bus takes the legacy path through
// CDeviceVisa: every operation answers as CDeviceZrmZ does for a twin sensor
// and sends the same commands, except the few that belong to the new
// generation only.
#include "CDeviceVisa.h"
#include "CLegacyBus.h"
#include "CLogCapture.h"

#include <QtTest>

#include <functional>

namespace {

// An operation through the base class and what it answered, as text.
typedef std::function<QString(CDeviceZrmZ&)> DeviceOperation;

// Turns an outcome into text, so that results of different kinds can be joined into one string and
// a whole operation compared at once.
QString flag(bool b)
{
    return b ? QStringLiteral("true") : QStringLiteral("false");
}

} // namespace

// The rows carry the operation itself, and a test column can hold only types known to QVariant.
// The macro must stand outside the unnamed namespace.
Q_DECLARE_METATYPE(DeviceOperation)

class TestDeviceVisaLegacy : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void operationsAnswerAsTheBase_data();
    void operationsAnswerAsTheBase();
    void newGenerationOperations();
    void connectRefusesSerialPatterns_data();
    void connectRefusesSerialPatterns();
    void legacyOperationsGoToTheBase();

private:
    // Shared by all tests of the class, so cleanup() resets it after each test and each data row.
    // Without that, sensors plugged for one row would still be there for the next.
    CLegacyBus m_cBus;
    CLogCapture m_cLog;
};

void TestDeviceVisaLegacy::init()
{
    // Drops lines left over from earlier tests, since some tests compare the complete log.
    m_cLog.take();
}

void TestDeviceVisaLegacy::cleanup()
{
    m_cBus.cleanup();
}

// No row states an expected result. Each lambda takes a reference to the base class, so the same
// call reaches CDeviceZrmZ directly or goes through the virtual functions of CDeviceVisa, and the
// two texts are compared. A new operation needs only a new row here.
void TestDeviceVisaLegacy::operationsAnswerAsTheBase_data()
{
    QTest::addColumn<DeviceOperation>("fOperation");
    QTest::newRow("connected") << DeviceOperation([](CDeviceZrmZ& c) { return flag(c.CheckConnected()); });
    QTest::newRow("firmware check") << DeviceOperation([](CDeviceZrmZ& c) { return flag(c.device_firmwarecheck()); });
    QTest::newRow("reset") << DeviceOperation([](CDeviceZrmZ& c) { return flag(c.device_reset()); });
    QTest::newRow("zero") << DeviceOperation([](CDeviceZrmZ& c) { return flag(c.device_zero()); });
    QTest::newRow("zero steps") << DeviceOperation([](CDeviceZrmZ& c) {
        bool bComplete = false;
        const bool bStarted = c.device_initzero();
        return flag(bStarted) + flag(c.device_iszerocomplete(&bComplete)) + flag(bComplete);
    });
    QTest::newRow("self test") << DeviceOperation([](CDeviceZrmZ& c) {
        QString sReport;
        return flag(c.device_selftest(sReport)) + sReport;
    });
    QTest::newRow("command") << DeviceOperation([](CDeviceZrmZ& c) {
        return flag(c.device_send_command(QStringLiteral("SENS:FREQ"), QStringLiteral("2e9")));
    });
    QTest::newRow("read") << DeviceOperation([](CDeviceZrmZ& c) {
        QVariant vValue;
        CDeviceZrmZ::EZrmDataType eType = CDeviceZrmZ::DT_STRING;
        return flag(c.device_read(QStringLiteral("SENS:FREQ?"), QString(), vValue, eType)) + vValue.toString()
            + QString::number(eType);
    });
    // Only the first of the three results is asked for, the others being null. The measured value
    // is not part of the text, so this row compares success and the commands sent.
    QTest::newRow("measure") << DeviceOperation([](CDeviceZrmZ& c) {
        double dValue = -1.0;
        return flag(c.device_meas(&dValue, nullptr, nullptr));
    });
    QTest::newRow("complete") << DeviceOperation([](CDeviceZrmZ& c) { return flag(c.isMeasurementComplete()); });
    QTest::newRow("S-parameter state") << DeviceOperation([](CDeviceZrmZ& c) {
        bool bEnabled = false;
        int iSet = -1;
        return flag(c.isSParaEnabled(bEnabled, iSet)) + flag(bEnabled) + QString::number(iSet);
    });
    QTest::newRow("S-parameter list") << DeviceOperation([](CDeviceZrmZ& c) { return c.getSParaDevices().join('|'); });
    QTest::newRow("trigger limits") << DeviceOperation([](CDeviceZrmZ& c) {
        double adValues[3] = {};
        return flag(c.getTriggerLimit(&adValues[0], &adValues[1], &adValues[2]))
            + QStringLiteral(" %1 %2 %3").arg(adValues[0]).arg(adValues[1]).arg(adValues[2]);
    });
    // The limits are updated first, so the cached values compared are those after an update on a
    // connected sensor. Cache and frequency range are read separately, because they are reached
    // through different functions.
    QTest::newRow("limits") << DeviceOperation([](CDeviceZrmZ& c) {
        c.updateLimits();
        double dMin = 0.0;
        double dMax = 0.0;
        c.getFrequencyRange(&dMin, &dMax);
        return QStringLiteral("%1 %2 %3 %4 %5").arg(c.getCacheMinLevel()).arg(c.getCacheMaxLevel())
            .arg(c.getCacheMaxFreq()).arg(dMin).arg(dMax);
    });
    // The connection state is appended to the result, so a disconnect that reports success but
    // stays connected gives "truetrue" instead of "truefalse".
    QTest::newRow("disconnect") << DeviceOperation([](CDeviceZrmZ& c) {
        const bool bDone = c.device_disconnect();
        return flag(bDone) + flag(c.CheckConnected());
    });
}

void TestDeviceVisaLegacy::operationsAnswerAsTheBase()
{
    QFETCH(DeviceOperation, fOperation);
    CDeviceZrmZ cBase;
    CDeviceVisa cVisa;
    // The two sensors share the type and differ in serial number, so both can be on the bus
    // together and each has its own list of commands.
    const std::string sBase = m_cBus.plugAndConnect(cBase, "ZRM-Z11", "110001");
    const std::string sVisa = m_cBus.plugAndConnect(cVisa, "ZRM-Z11", "110002");
    // Guards against an empty success: two devices that both failed to connect could also give
    // equal answers.
    QVERIFY(cVisa.CheckConnected());

    const QString sBaseResult = fOperation(cBase);
    const QString sVisaResult = fOperation(cVisa);
    QCOMPARE(sVisaResult, sBaseResult);
    // Equal results are not enough. The legacy path must also cause the same traffic, so an
    // additional query in CDeviceVisa fails here even if its answer is ignored.
    QCOMPARE(m_cBus.sensors().commands(sVisa), m_cBus.sensors().commands(sBase));
}

void TestDeviceVisaLegacy::newGenerationOperations()
{
    CDeviceVisa cDevice;
    const std::string sName = m_cBus.plugAndConnect(cDevice, "ZRM-Z11", "110003");
    QVERIFY(cDevice.device_can_connect());
    // The states 0 to 7 are all accepted with true, and the check after the loop shows that none
    // of them sent a command to the legacy sensor.
    for (int iState = 0; iState < 8; ++iState)
        QVERIFY(cDevice.device_set_state(MEAS_STATE(iState), true));
    QVERIFY(m_cBus.sensors().commands(sName).isEmpty());
    m_cLog.take();
    QVector<unsigned char> cData;
    // The one operation here that is refused. The comparison with the complete log also shows that
    // the refusal is reported exactly once.
    QVERIFY(!cDevice.device_read_dblbin(QStringLiteral("TRAC:DATA?"), cData));
    QCOMPARE(m_cLog.take(), QStringList { "Binary block read is not supported by ZRM-Z sensors." });
}

void TestDeviceVisaLegacy::connectRefusesSerialPatterns_data()
{
    QTest::addColumn<QString>("sSerial");
    QTest::newRow("wildcard") << "*";
    QTest::newRow("empty") << QString();
    // Starts with the serial number of the plugged sensor, so the refusal must come from the
    // colons and not from a sensor that cannot be found.
    QTest::newRow("another resource") << "110004::INSTR";
}

void TestDeviceVisaLegacy::connectRefusesSerialPatterns()
{
    QFETCH(QString, sSerial);
    // The sensor is really present. A wildcard that got through could therefore connect to it, and
    // the test would notice.
    const std::string sName = m_cBus.plug("ZRM-Z11", "110004");
    CDeviceVisa cDevice;
    QVERIFY(cDevice.SetSensorType(QStringLiteral("ZRM-Z11")));
    cDevice.SetSensorSerial(sSerial);
    // Starts as true, so the false expected below must be written by the call: a refused serial
    // number is not reported as a sensor in use.
    bool bInUse = true;
    QVERIFY(!cDevice.device_connect(bInUse));
    QVERIFY(!bInUse);
    QVERIFY(!cDevice.CheckConnected());
    QVERIFY(m_cLog.take().contains(
        QStringLiteral("Invalid serial number '%1': a serial number holds letters and digits only.").arg(sSerial)));
    // The serial number is checked before the sensor is spoken to, so its command list stays
    // empty.
    QVERIFY(m_cBus.sensors().commands(sName).isEmpty());
}

void TestDeviceVisaLegacy::legacyOperationsGoToTheBase()
{
    CDeviceVisa cVisa;
    CDeviceZrmZ cBase;
    m_cBus.plugAndConnect(cVisa, "ZRM-Z11", "110005");
    m_cBus.plugAndConnect(cBase, "ZRM-Z11", "110006");
    // The base class again serves as the reference, so the test holds no expected value of its own
    // for either call.
    QCOMPARE(cVisa.AbortTrace(), cBase.AbortTrace());
    QCOMPARE(cVisa.InitContav(), cBase.InitContav());
    const QStringList cLines = m_cLog.take();
    // The log holds the lines of both devices. A line naming a CDeviceVisa method would show that
    // the new generation's code ran for a legacy sensor.
    QVERIFY(cLines.filter(QStringLiteral("CDeviceVisa::")).isEmpty());

}

QTEST_GUILESS_MAIN(TestDeviceVisaLegacy)
#include "tst_devicevisalegacy.moc"
