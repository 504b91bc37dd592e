// Trace of legacy sensors on the simulated bus: the set-up's checks, the split
// of the averaging, the driver calls of a set-up and the sensor quirks, the
// result codes of a measurement, the scan history and the pulse results.
#include "CClock.h"
#include "CLegacyBus.h"
#include "CLogCapture.h"
#include "CSteppedClock.h"

#include <QtTest>

#include <atomic>
#include <cmath>
#include <functional>
#include <memory>

namespace {

// Reaches the trace state of the device.
class CTraceDevice : public CDeviceZrmZ
{
public:
    using CDeviceZrmZ::m_bTraceInitiated;
    using CDeviceZrmZ::m_bTracePulseActive;
    using CDeviceZrmZ::m_bUsbWarningArmed;
    using CDeviceZrmZ::m_bZ81DelayBug;
    using CDeviceZrmZ::m_cScanBuffer;
    using CDeviceZrmZ::m_dMeasTimeout;
    using CDeviceZrmZ::m_dTraceOffsetTime;
    using CDeviceZrmZ::m_iMeasMode;
    using CDeviceZrmZ::m_iTracePoints;
    using CDeviceZrmZ::m_iTraceSensorAverageCount;
};

// Short for the test rows. It names the same type as the one registered with Q_DECLARE_METATYPE
// below, so QFETCH and addColumn accept it.
typedef CDeviceZrmZ::TrcConfig Config;

// A configuration that every sensor type takes: 1 GHz, 1 ms of 100 points,
// triggered normally on the internal source.
Config baseConfig()
{
    Config c;
    c.dFreq = 1e9;
    // 1 ms over 100 points makes 10 us a point. The limit for an early trace start in the data
    // rows is derived from these two values.
    c.dTraceTime = 1e-3;
    // Judging by the rows of triggerSourceFollowsTheMode_data, 1 is auto, 2 normal, 3 single and 4
    // free run.
    c.iTrigMode = 2;
    c.iTrigSlope = 1;
    c.iAvgCount = 1;
    c.iPoints = 100;
    // In dBm: -20 is 0.01 mW and reaches the sensor as 1e-5 W.
    c.dTrigLevel = -20;
    return c;
}

// Each call starts from a fresh baseConfig(), so a row differs from the valid configuration just
// in what its function changes, and rows cannot influence each other.
Config changed(const std::function<void(Config&)>& fChange)
{
    Config cConfig = baseConfig();
    fChange(cConfig);
    return cConfig;
}

// The tests tell the sensor types apart by comparing these pointers in places, so loops over the
// types must use these constants and not equal literals.
const char* const s_pszAux = "ZRM-Z81";   // random and maximum values, pulse analysis, dropout time
const char* const s_pszPlain = "ZRM-Z21"; // none of them
// A ZRM-Z81 whose firmware has neither quirk.
const char* const s_pszCurrentZ81 = "info=\"Type:ZRM-Z81\\nSW Build:1.40\\nMinPower:1e-9\\nMaxPower:0.1\\n\"";

} // namespace

// Needed before the type can be a column of a data table. The macro specialises a Qt template and
// therefore has to stand outside the unnamed namespace.
Q_DECLARE_METATYPE(CDeviceZrmZ::TrcConfig)

class TestTraceLegacy : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void setupChecksBoundsInclusive_data();
    void setupChecksBoundsInclusive();
    void setupSplitsTheAveraging_data();
    void setupSplitsTheAveraging();
    void offsetTimeJustBelowTheMinimumIsCorrected();
    void setupSendsTheDriverCallsInOrder();
    void triggerSourceFollowsTheMode_data();
    void triggerSourceFollowsTheMode();
    void triggerLevelIsClampedToTheSensorsRange();
    void olderZ81FirmwareGetsNoPulseTime();
    void sensorWithoutDropoutAndPulseAnalysis();
    void failingStepEndsTheSetup();

    void measurementCodes_data();
    void measurementCodes();
    void autoTriggerIsForcedOnEveryPollFromOneSecond();
    void neverTriggeredTimesOutAndKeepsWaiting();
    void shortTraceIsReportedOnceUntilTheNextSetup();
    void exceededInputPowerDeliversThisTrace_data();
    void exceededInputPowerDeliversThisTrace();
    void historyAveragesTheNewestTraces();
    void pulseResultsAndTheZ81DelayQuirk();
    void abortOnAnIdleSensor();

private:
    // Connects a simulated sensor and throws away the log of the connection. The name returned is
    // the key under which its commands are read or cleared and its settings changed during a test.
    std::string plug(CTraceDevice& cDevice, const char* pszType, const std::string& sSettings = {})
    {
        // The settings are key=value words that shape the simulation, for example "without=" for
        // commands the sensor lacks or "short=1" for a trace that comes back short.
        const std::string sName = m_cBus.plugAndConnect(cDevice, pszType, "100300", sSettings);
        m_cLog.take();
        return sName;
    }
    // Runs the measurement on another thread under the stopped clock, stepping
    // the clock 100 ms whenever the measurement sleeps; the steps taken.
    int measure(CTraceDevice& cDevice, CDeviceZrmZ::TrcData& cData, int& iSteps)
    {
        // Time moves just when the measurement sleeps, so the number of steps is its waiting time
        // in units of 100 ms, whatever the speed of the machine: 20 steps are 2 s.
        return runSteppingTheClock<int>(
            [&] { return cDevice.MeasureTrace(cData, &m_bStop, &m_bReconfigure, m_cTimer); }, 100, iSteps);
    }
    // For tests that care about the result code and the data but not about the waiting time.
    int measure(CTraceDevice& cDevice, CDeviceZrmZ::TrcData& cData)
    {
        int iSteps = 0;
        return measure(cDevice, cData, iSteps);
    }

    CLegacyBus m_cBus;
    CLogCapture m_cLog;
    // Atomic, because the measurement reads both flags on another thread. They are passed by
    // address, so a test sets them before or between measurements.
    std::atomic<bool> m_bStop{false};
    std::atomic<bool> m_bReconfigure{false};
    CPrecisionTimer m_cTimer;
    // Renewed by init() for every test function and data row, but shared by the measurements
    // within one test.
    std::unique_ptr<CDeviceZrmZ::TrcData> m_pData;
};

// Puts back what a test may have left: the program's clock, which some tests scale or stop, the
// sensors' own clock, the two flags and the log.
void TestTraceLegacy::init()
{
    CClock::reset();
    CSimSensors::control("clock reset");
    m_bStop = false;
    m_bReconfigure = false;
    m_pData = std::make_unique<CDeviceZrmZ::TrcData>();
    m_cLog.take();
}

void TestTraceLegacy::cleanup()
{
    CClock::reset(); // the session's closing waits on the clock
    m_cBus.cleanup();
    // The sensors' clock is separate from the program's.
    // autoTriggerIsForcedOnEveryPollFromOneSecond stops it, and without this the next test's
    // traces would not end.
    CSimSensors::control("clock reset");
}

void TestTraceLegacy::setupChecksBoundsInclusive_data()
{
    QTest::addColumn<Config>("cConfig");
    // Empty for an accepted configuration. Otherwise it is the one message expected besides the
    // "Configuring" lines.
    QTest::addColumn<QString>("sError");
    // The simulated sensor: 10 MHz to 18 GHz, traces from 10 us, a dropout time.
    QTest::newRow("lowest frequency") << changed([](Config& c) { c.dFreq = 10e6; }) << QString();
    QTest::newRow("frequency below") << changed([](Config& c) { c.dFreq = 9.99e6; })
                                     << "Frequency out of range (MIN=1e+07 Hz, MAX=1.8e+10 Hz).";
    // Comparisons with NaN are false, so a check written as "below minimum or above maximum" would
    // let it pass. This row holds the check to a form that refuses it.
    QTest::newRow("frequency not a number") << changed([](Config& c) { c.dFreq = std::nan(""); })
                                            << "Frequency out of range (MIN=1e+07 Hz, MAX=1.8e+10 Hz).";
    QTest::newRow("offset -200") << changed([](Config& c) { c.dOffset = -200; }) << QString();
    QTest::newRow("offset 200") << changed([](Config& c) { c.dOffset = 200; }) << QString();
    QTest::newRow("offset above") << changed([](Config& c) { c.dOffset = 200.5; })
                                  << "Offset out of range (RANGE=-200...+200, SET=200.5).";
    QTest::newRow("shortest trace") << changed([](Config& c) { c.dTraceTime = 1e-5; }) << QString();
    QTest::newRow("longest trace") << changed([](Config& c) { c.dTraceTime = 1.0; }) << QString();
    QTest::newRow("trace too short") << changed([](Config& c) { c.dTraceTime = 9e-6; })
                                     << "Trace time out of range (MIN=1e-05, MAX=1, SET=9e-06).";
    QTest::newRow("trace too long") << changed([](Config& c) { c.dTraceTime = 1.5; })
                                    << "Trace time out of range (MIN=1e-05, MAX=1, SET=1.5).";
    // 4096 points of the trace before the trigger.
    QTest::newRow("earliest start") << changed([](Config& c) { c.dTraceOffset = -4096.0 / 100 * 1e-3; })
                                    << QString();
    // The earliest start is 4096 points of 10 us before the trigger, which is -0.04096 s; -0.05 s
    // lies before it.
    QTest::newRow("start too early") << changed([](Config& c) { c.dTraceOffset = -0.05; })
                                     << "Trace delay out of range (MIN=-0.04096,SET=-0.05).";
    // The trigger delay has limits of its own, -5 ms and 1 s, that do not depend on the length of
    // the trace.
    QTest::newRow("delay -0.005") << changed([](Config& c) { c.dTrigDelay = -0.005; }) << QString();
    QTest::newRow("delay 1") << changed([](Config& c) { c.dTrigDelay = 1.0; }) << QString();
    QTest::newRow("delay below") << changed([](Config& c) { c.dTrigDelay = -0.0051; })
                                 << "Trigger Offset (MIN=-0.005,SET=-0.0051).";
    QTest::newRow("delay above") << changed([](Config& c) { c.dTrigDelay = 1.5; })
                                 << "Trigger Offset (MIN=-0.005,SET=1.5).";
    QTest::newRow("hold-off 1") << changed([](Config& c) { c.dTrigHoldoff = 1.0; }) << QString();
    QTest::newRow("hold-off above") << changed([](Config& c) { c.dTrigHoldoff = 1.1; })
                                    << "Holdoff time out of range (MAX=1, SET=1.1).";
    // Zero is the lower limit here, although the message names just the maximum. The same holds
    // for the dropout time below.
    QTest::newRow("negative hold-off") << changed([](Config& c) { c.dTrigHoldoff = -0.1; })
                                       << "Holdoff time out of range (MAX=1, SET=-0.1).";
    QTest::newRow("dropout 1") << changed([](Config& c) { c.dTrigDropout = 1.0; }) << QString();
    QTest::newRow("negative dropout") << changed([](Config& c) { c.dTrigDropout = -0.1; })
                                      << "Dropout time out of range (MAX=1, SET=-0.1).";
    QTest::newRow("count 65536") << changed([](Config& c) { c.iAvgCount = 65536; }) << QString();
    QTest::newRow("count above") << changed([](Config& c) { c.iAvgCount = 65537; })
                                 << "Average filter count out of range (MAX=65536, SET=65537).";
    QTest::newRow("8192 points") << changed([](Config& c) { c.iPoints = 8192; }) << QString();
    QTest::newRow("8193 points") << changed([](Config& c) { c.iPoints = 8193; })
                                 << "Video trace length out of range (MAX=8192, SET=8193).";
    QTest::newRow("no points") << changed([](Config& c) { c.iPoints = 0; })
                               << "Video trace length out of range (MAX=8192, SET=0).";
    // Frequency and number of points are invalid too, yet the antenna message has to be the sole
    // one: that check comes first and ends the set-up.
    QTest::newRow("three antennas before any check") << changed([](Config& c) {
        c.bOTA = true;
        c.dFreq = 0;
        c.iPoints = 0;
    }) << "This legacy driver does not support OTA sensors.";
}

void TestTraceLegacy::setupChecksBoundsInclusive()
{
    QFETCH(Config, cConfig);
    QFETCH(QString, sError);
    // Waits shrink to a thousandth, so the 200 ms take 0.2 ms and the many rows stay quick.
    CClock::setScale(0.001); // the simulated set-up's 200 ms
    CTraceDevice cDevice;
    // The device is not connected to a sensor here. The log is emptied so that it holds the
    // messages of the set-up alone.
    m_cLog.take();
    QCOMPARE(cDevice.SetupTrace(cConfig), sError.isEmpty());
    QStringList cLog = m_cLog.take();
    // The negative look-ahead keeps the lines that do not start with "Configuring", that is the
    // errors and warnings.
    cLog = cLog.filter(QRegularExpression("^(?!Configuring)"));
    // Joining also catches a second message, which would make the text longer than the expected
    // error.
    QCOMPARE(cLog.join('|'), sError);
    // A refused configuration changes nothing.
    QCOMPARE(cDevice.m_iMeasMode, sError.isEmpty() ? 6 : 0);
    QCOMPARE(cDevice.m_iTracePoints, sError.isEmpty() ? cConfig.iPoints : 0);
}

void TestTraceLegacy::setupSplitsTheAveraging_data()
{
    QTest::addColumn<int>("iCount");
    QTest::addColumn<int>("iSensor");
    QTest::addColumn<int>("iHistory");
    // The sensor averages up to 32 traces itself and the history takes the whole multiples of 32.
    // Both are at least 1, so a count of 0 acts like 1.
    QTest::newRow("0") << 0 << 1 << 1;
    QTest::newRow("1") << 1 << 1 << 1;
    QTest::newRow("32") << 32 << 32 << 1;
    // The division drops the remainder: 33 is averaged like 32, and 100 becomes 3 x 32 = 96.
    QTest::newRow("33") << 33 << 32 << 1;
    QTest::newRow("64") << 64 << 32 << 2;
    QTest::newRow("100") << 100 << 32 << 3;
    // The largest count accepted, 65536, makes the longest history: 65536 / 32 = 2048 traces.
    QTest::newRow("65536") << 65536 << 32 << 2048;
}

void TestTraceLegacy::setupSplitsTheAveraging()
{
    QFETCH(int, iCount);
    QFETCH(int, iSensor);
    QFETCH(int, iHistory);
    CClock::setScale(0.001);
    CTraceDevice cDevice;
    QVERIFY(cDevice.SetupTrace(changed([iCount](Config& c) { c.iAvgCount = iCount; })));
    QCOMPARE(cDevice.m_iTraceSensorAverageCount, iSensor);
    QCOMPARE(cDevice.m_cScanBuffer.maxScans, iHistory);
    // Exactly these two lines: the set-up reports how it has split the count and has no other
    // message.
    QCOMPARE(m_cLog.take(), QStringList({QString("Configuring sensor filter length to %1.").arg(iSensor),
                                         QString("Configuring software trace buffer length to %1.").arg(iHistory)}));
}

void TestTraceLegacy::offsetTimeJustBelowTheMinimumIsCorrected()
{
    CTraceDevice cDevice;
    const std::string sName = plug(cDevice, s_pszAux, s_pszCurrentZ81);
    // 4096 sample periods of 2 us / 4096 before the trigger: -2 us.
    Config cConfig = changed([](Config& c) {
        // A period of 2 us / 4096 makes the limit exactly the length of the trace, so the start
        // asked for is just 1e-12 s too early.
        c.dTraceTime = 2e-6;
        c.iPoints = 4096;
        c.dTraceOffset = -2e-6 - 1e-12;
    });
    QVERIFY(cDevice.SetupTrace(cConfig));
    // Both numbers read -2e-06 because they are printed with six significant digits; the
    // difference sits in the seventh.
    QCOMPARE(m_cLog.take().filter(QRegularExpression("^(?!Configuring)")),
             QStringList({"Trace delay out of range (MIN=-2e-06,SET=-2e-06).",
                          "...Correcting to minimum value because this seems to be a rounding problem."}));
    // The device works on with the corrected offset, while the command checked next carries the
    // configured -2.000001e-06.
    QCOMPARE(cDevice.m_dTraceOffsetTime, -2e-6);
    // The sensor gets the configured value all the same.
    const QStringList cCommands = m_cBus.sensors().commands(sName);
    QVERIFY2(cCommands.contains("SENS:TRAC:OFFS:TIME -2.000001e-06"), qPrintable(cCommands.join('|')));

    // One per cent below is refused, and nothing is sent.
    m_cBus.sensors().clear(sName);
    // 0.02 us too early is no rounding error any more. The set-up fails before the first command,
    // and the offset of the earlier set-up remains.
    cConfig.dTraceOffset = -2.02e-6;
    QVERIFY(!cDevice.SetupTrace(cConfig));
    QCOMPARE(m_cLog.take(), QStringList("Trace delay out of range (MIN=-2e-06,SET=-2.02e-06)."));
    QCOMPARE(m_cBus.sensors().commands(sName), QStringList());
    QCOMPARE(cDevice.m_dTraceOffsetTime, -2e-6);
}

void TestTraceLegacy::setupSendsTheDriverCallsInOrder()
{
    CTraceDevice cDevice;
    // Current firmware is chosen because an older Z81 gets other pulse commands, see
    // olderZ81FirmwareGetsNoPulseTime.
    const std::string sName = plug(cDevice, s_pszAux, s_pszCurrentZ81);
    // Nearly every option is given a value of its own, so that a command carrying the wrong field
    // shows up in the comparison.
    Config c = baseConfig();
    c.dFreq = 2.5e9;
    c.dOffset = 3;
    c.dTraceTime = 1e-4;
    c.dTrigLevel = -10;
    c.dTrigHyst = 0.5;
    c.dTraceOffset = -1e-5;
    c.dTrigDelay = 1e-6;
    // Hold-off, dropout and delay differ in size, which tells TRIG:HOLD, TRIG:DTIM and TRIG:DEL
    // apart.
    c.dTrigHoldoff = 1e-3;
    c.dTrigDropout = 2e-6;
    c.iTrigSource = 1;
    c.iAvgCount = 4;
    c.iPoints = 500;
    c.bSParam = true;
    c.iSParamDevice = 2;
    c.bPulseAnalysis = true;
    c.iPulseAlgorithm = 2;
    c.bEquivSampling = true;
    c.dRefLow = 10;
    c.dRefHigh = 90;
    c.dRefDuration = 50;
    // The percentages are meant as voltages. Power goes with the square of the voltage, so 90 %
    // becomes 0.9 x 0.9 = 81 %, 50 % becomes 25 % and 10 % becomes 1 %.
    c.bRefVoltage = true;
    // Spaces at the ends and repeated spaces must be tidied and the empty parts between semicolons
    // skipped: one command, "SENS:AVER:TCON REP", comes out. It goes last, so it can override what
    // the set-up has sent.
    c.sCommands = "  SENS:AVER:TCON   REP ;;";
    QVERIFY(cDevice.SetupTrace(c));
    // Cuts the transcript to the part from the choice of the function to the user's own command,
    // leaving out what connecting has sent.
    const QStringList cCommands = commandsBetween(m_cBus.sensors().commands(sName), "SENS:FUNC", "SENS:AVER:TCON");
    // The order matters in places. Pulse analysis is switched off first and on again near the end.
    // The trace offset is set to 0 before the new trace time, and the real offset follows. The
    // trigger level goes out as 1e-4 W for -10 dBm, and equivalent sampling turns real-time mode
    // off.
    QCOMPARE(cCommands,
             QStringList({"SENS:FUNC \"XTIMe:POWer\"", "SENS:TRAC:MEAS:STAT OFF", "SENS:TRAC:MEAS:AUTO OFF",
                          "SENS:FREQ 2.500000e+09", "SENS:CORR:OFFS 3.000000e+00", "SENS:CORR:OFFS:STAT ON",
                          "SENS:SGAM:MAGN 0.000000e+00", "SENS:SGAM:PHAS 0.000000e+00", "SENS:SGAM:CORR:STAT OFF",
                          "SENS:CORR:SPD:STAT ON", "SENS:CORR:SPD:SEL 2", "SENS:BWID:VID:LIST?",
                          "SENS:BWID:VID \"300kHz\"", "TRIG:LEV?", "SENS:TRAC:POIN 500",
                          "SENS:TRAC:OFFS:TIME 0.000000e+00", "SENS:TRAC:TIME 1.000000e-04",
                          "SENS:TRAC:OFFS:TIME -1.000000e-05", "SENS:AUX RNDMAX", "TRIG:SOUR EXT", "TRIG:SLOP POS",
                          "TRIG:COUN 1", "TRIG:DEL 1.000000e-06", "TRIG:DTIM 2.000000e-06", "TRIG:HOLD 1.000000e-03",
                          "TRIG:HYST 5.000000e-01", "TRIG:LEV 1.000000e-04", "TRIG:ATR:STAT OFF",
                          "SENS:TRAC:AVER:COUN 4", "SENS:TRAC:AVER:STAT ON", "SENS:TRAC:AVER:TCON MOV",
                          "SENS:AVER:RES", "SENS:TRAC:REAL OFF", "SENS:TRAC:ESAM:AUTO ON", "SENS:TRAC:MEAS:STAT ON",
                          "SENS:TRAC:MEAS:AUTO ON", "SENS:TRAC:MEAS:ALG PEAK",
                          // Voltage percentages 50, 10 and 90 as power percentages.
                          "SENS:TRAC:MEAS:DEF:DUR:REF 2.500000e+01", "SENS:TRAC:MEAS:DEF:TRAN:LREF 1.000000e+00",
                          "SENS:TRAC:MEAS:DEF:TRAN:HREF 8.100000e+01", "SENS:TRAC:MEAS:OFFS:TIME -1.000000e-05",
                          "SENS:TRAC:MEAS:TIME 1.000000e-04", "SENS:TRAC:MEAS:TRAN:ESAM:AUTO ON",
                          "SENS:AVER:TCON REP"}));
    QVERIFY(cDevice.m_bTracePulseActive);
    QCOMPARE(cDevice.m_iMeasMode, 6);

    // A second set-up keeps the sensor's function.
    m_cBus.sensors().clear(sName);
    // The mode is still 6, so the function is not sent again, but the other settings are.
    QVERIFY(cDevice.SetupTrace(c));
    const QStringList cSecond = m_cBus.sensors().commands(sName);
    QVERIFY(!cSecond.filter("SENS:FUNC").size());
    QVERIFY(cSecond.contains("SENS:TRAC:POIN 500"));
}

void TestTraceLegacy::triggerSourceFollowsTheMode_data()
{
    QTest::addColumn<int>("iMode");
    QTest::addColumn<int>("iSource");
    QTest::addColumn<QString>("sCommand");
    // In free run the sources 0 and 2 give an immediate trigger, while source 4 keeps the internal
    // one.
    QTest::newRow("free run, second input") << 4 << 2 << "TRIG:SOUR IMM";
    QTest::newRow("free run, internal") << 4 << 0 << "TRIG:SOUR IMM";
    QTest::newRow("free run, second internal") << 4 << 4 << "TRIG:SOUR INT";
    // Outside free run the sources 1 and 2 both use the external input, and 0 and 5 the internal
    // trigger.
    QTest::newRow("normal, second input") << 2 << 2 << "TRIG:SOUR EXT";
    QTest::newRow("auto, external") << 1 << 1 << "TRIG:SOUR EXT";
    QTest::newRow("single, internal") << 3 << 0 << "TRIG:SOUR INT";
    QTest::newRow("normal, third internal") << 2 << 5 << "TRIG:SOUR INT";
}

void TestTraceLegacy::triggerSourceFollowsTheMode()
{
    QFETCH(int, iMode);
    QFETCH(int, iSource);
    QFETCH(QString, sCommand);
    CTraceDevice cDevice;
    const std::string sName = plug(cDevice, s_pszPlain);
    QVERIFY(cDevice.SetupTrace(changed([&](Config& c) {
        c.iTrigMode = iMode;
        c.iTrigSource = iSource;
    })));
    const QStringList cCommands = m_cBus.sensors().commands(sName);
    // Comparing the whole filtered list also shows that the source is sent once per set-up.
    QCOMPARE(cCommands.filter("TRIG:SOUR"), QStringList(sCommand));
}

void TestTraceLegacy::triggerLevelIsClampedToTheSensorsRange()
{
    CTraceDevice cDevice;
    const std::string sName = plug(cDevice, s_pszPlain);
    // The sensor takes 1e-7 W to 0.2 W.
    for (const auto& cCase : {std::make_pair(30.0, QString("TRIG:LEV 2.000000e-01")),
                              std::make_pair(-50.0, QString("TRIG:LEV 1.000000e-07")),
                              std::make_pair(-20.0, QString("TRIG:LEV 1.000000e-05"))}) {
        // The simulated bus keeps its commands until they are cleared, so without this the second
        // turn would still find the level of the first.
        m_cBus.sensors().clear(sName);
        // 30 dBm are 1 W and are cut to 0.2 W, and -50 dBm are 1e-8 W and are raised to 1e-7 W.
        // -20 dBm lie within the range and go out unchanged as 1e-5 W.
        QVERIFY(cDevice.SetupTrace(changed([&](Config& c) { c.dTrigLevel = cCase.first; })));
        // The space at the end of the filter leaves out the query TRIG:LEV?, with which the set-up
        // asks for the range.
        QCOMPARE(m_cBus.sensors().commands(sName).filter("TRIG:LEV "), QStringList(cCase.second));
    }
}

void TestTraceLegacy::olderZ81FirmwareGetsNoPulseTime()
{
    CTraceDevice cDevice;
    // Build 1.32 instead of the 1.40 in s_pszCurrentZ81: the firmware number decides which
    // commands the set-up sends.
    const std::string sName = plug(cDevice, s_pszAux, "info=\"Type:ZRM-Z81\\nSW Build:1.32\\n\"");
    QVERIFY(cDevice.SetupTrace(changed([](Config& c) {
        c.bPulseAnalysis = true;
        c.dTraceOffset = -1e-5;
    })));
    const QStringList cCommands = m_cBus.sensors().commands(sName);
    // The configured offset of -1e-5 s is replaced by 0 for the pulse analysis, and no length is
    // sent. The analysis itself stays active.
    QCOMPARE(cCommands.filter("SENS:TRAC:MEAS:OFFS:TIME"), QStringList("SENS:TRAC:MEAS:OFFS:TIME 0.000000e+00"));
    QCOMPARE(cCommands.filter("SENS:TRAC:MEAS:TIME"), QStringList());
    QVERIFY(cDevice.m_bTracePulseActive);
}

void TestTraceLegacy::sensorWithoutDropoutAndPulseAnalysis()
{
    CTraceDevice cDevice;
    // The sensor is a Z81 by name but does not know these two commands. The set-up has to go by
    // what the sensor supports, not by its type.
    const std::string sName = plug(cDevice, s_pszAux, "without=TRIG:DTIM,SENS:TRAC:MEAS:STAT");
    QVERIFY(cDevice.SetupTrace(changed([](Config& c) {
        c.bPulseAnalysis = true;
        c.dTrigDropout = 1e-6;
    })));
    // Missing abilities do not fail the set-up. The dropout time and the pulse analysis are left
    // out without a message, and the trace mode is reached all the same.
    QVERIFY(!cDevice.m_bTracePulseActive);
    QCOMPARE(cDevice.m_iMeasMode, 6);
    const QStringList cCommands = m_cBus.sensors().commands(sName);
    QCOMPARE(cCommands.filter("TRIG:DTIM"), QStringList());
    QCOMPARE(cCommands.filter("SENS:TRAC:MEAS"), QStringList());
    QCOMPARE(m_cLog.take().filter(QRegularExpression("^(?!Configuring)")), QStringList());
}

void TestTraceLegacy::failingStepEndsTheSetup()
{
    CTraceDevice cDevice;
    const std::string sName = plug(cDevice, s_pszAux, "without=SENS:BWID:VID");
    QVERIFY(!cDevice.SetupTrace(baseConfig()));
    // Three lines: the method with the driver call and its argument, the driver's text for the
    // return code, and the closing message of the set-up.
    QCOMPARE(m_cLog.take().filter(QRegularExpression("^(?!Configuring)")),
             QStringList({"Driver error occured in CDeviceZrmZ::SetupTrace(), vkzrmz_bandwidth_setBw(0)",
                          "vkzrmz return code: 'ERROR: Command is not supported by the sensor.'",
                          " Error configuring trace measurement."}));
    // The mode is not set when a step fails, so the next set-up begins with the choice of the
    // function again. No later step, such as the number of points, has been sent.
    QCOMPARE(cDevice.m_iMeasMode, 0);
    QCOMPARE(m_cBus.sensors().commands(sName).filter("SENS:TRAC:POIN "), QStringList());

    // A refusal of the sensor names the call and the sensor's error.
    CTraceDevice cOther;
    // Here the command exists, but the simulated sensor answers its next use with an error. The
    // driver has to notice this after sending.
    const std::string sOther = plug(cOther, s_pszPlain, "fail-next=SENS:TRAC:POIN,0x81");
    QVERIFY(!cOther.SetupTrace(baseConfig()));
    const QStringList cLog = m_cLog.take().filter(QRegularExpression("^(?!Configuring)"));
    QCOMPARE(cLog.value(0), QString("Driver error occured in CDeviceZrmZ::SetupTrace(), vkzrmz_scope_setPoints(100)"));
    // The third line appears just when the sensor itself has reported something; the unsupported
    // command above had no such line.
    QVERIFY2(cLog.value(2).startsWith("vkzrmz error queue: '"), qPrintable(cLog.join('|')));
    QCOMPARE(cLog.last(), QString(" Error configuring trace measurement."));
    const QStringList cCommands = m_cBus.sensors().commands(sOther);
    // The refused command is in the list because it did reach the sensor. The trace time, which
    // would come next, is not.
    QVERIFY(cCommands.contains("SENS:TRAC:POIN 100"));
    QCOMPARE(cCommands.filter("SENS:TRAC:TIME"), QStringList());
}

void TestTraceLegacy::measurementCodes_data()
{
    QTest::addColumn<QString>("sType");
    QTest::addColumn<QString>("sKeys");
    QTest::addColumn<bool>("bStop");
    QTest::addColumn<bool>("bReconfigure");
    // The result of MeasureTrace: 0 for a trace, 1 for an error, 4 for a stop or a new
    // configuration, and 5 for a first faulty transfer. Other tests show 3 for a time-out and 6
    // for a repeated faulty transfer.
    QTest::addColumn<int>("iCode");
    // Steps of 100 ms: the exact number for the codes 0 and 4, an upper limit for the others.
    QTest::addColumn<int>("iSteps");
    QTest::addColumn<QStringList>("cCommands");
    QTest::addColumn<QStringList>("cLog");
    const QStringList cNone;
    QTest::newRow("complete on the first poll") << s_pszPlain << "" << false << false << 0 << 1
                                                << QStringList("INIT:IMM") << cNone;
    QTest::newRow("with random and maximum values") << s_pszAux << s_pszCurrentZ81 << false << false << 0 << 1
                                                    << QStringList("INIT:IMM") << cNone;
    // The sensor waits for a trigger that does not come, so no trace can be complete before the
    // flag is looked at. The trace is started first and then aborted, without a single wait.
    QTest::newRow("stop already set") << s_pszPlain << "trigger-imm-only=1" << true << false << 4 << 0
                                      << QStringList({"INIT:IMM", "ABOR"}) << cNone;
    QTest::newRow("reconfigure already set") << s_pszPlain << "trigger-imm-only=1" << false << true << 4 << 0
                                             << QStringList({"INIT:IMM", "ABOR"}) << cNone;
    // A faulty transfer is not followed by ABOR, since the trace itself has ended. The sensor
    // error in the next row is.
    QTest::newRow("faulty USB transfer") << s_pszPlain << "result-error=0x40" << false << false << 5 << 1
                                         << QStringList("INIT:IMM")
                                         << QStringList({" Questionable USB data transfer.",
                                                         " This problem is caused by incorrectly working hardware. "
                                                         "Use different USB port.",
                                                         " Further output of this error is suppressed."});
    QTest::newRow("another sensor error") << s_pszPlain << "result-error=0x81" << false << false << 1 << 1
                                          << QStringList({"INIT:IMM", "ABOR"})
                                          << QStringList({" Instrument error detected.",
                                                          "vkzrmz return code: 'ERROR: Instrument status error'",
                                                          "vkzrmz error queue: 'Parameter value too large.'"});
}

void TestTraceLegacy::measurementCodes()
{
    QFETCH(QString, sType);
    QFETCH(QString, sKeys);
    QFETCH(bool, bStop);
    QFETCH(bool, bReconfigure);
    QFETCH(int, iCode);
    QFETCH(int, iSteps);
    QFETCH(QStringList, cCommands);
    QFETCH(QStringList, cLog);
    CTraceDevice cDevice;
    const std::string sName = plug(cDevice, qPrintable(sType), sKeys.toStdString());
    QVERIFY(cDevice.SetupTrace(baseConfig()));
    // Drops the commands of the set-up, so that the list compared below belongs to the
    // measurement.
    m_cBus.sensors().clear(sName);
    m_cLog.take();
    m_bStop = bStop;
    m_bReconfigure = bReconfigure;
    // A number of steps that cannot occur, so a count that was never written would fail the
    // comparison for the codes 0 and 4.
    int iTaken = -1;
    QCOMPARE(measure(cDevice, *m_pData, iTaken), iCode);
    // A sensor error may already stand at the first poll, before any wait.
    if (iCode == 0 || iCode == 4)
        QCOMPARE(iTaken, iSteps);
    else
        QVERIFY2(iTaken <= iSteps, qPrintable(QString::number(iTaken)));
    QCOMPARE(m_cBus.sensors().commands(sName), cCommands);
    QCOMPARE(m_cLog.take(), cLog);
    // Whatever the code in these rows, no trace may be left pending, or the next call would wait
    // for it instead of starting one.
    QVERIFY(!cDevice.m_bTraceInitiated);
    if (iCode == 0) {
        QCOMPARE(m_pData->iPoints, 100);
        QVERIFY(!m_pData->bOverrange);
        // One step of the stopped clock is 100 ms, so the duration is exact.
        QCOMPARE(m_pData->lDurationMs, 100);
        QVERIFY(m_pData->cStartTime.isValid());
        // The sensor's lower power limit, from its information text.
        QCOMPARE(m_pData->dFloor, sType == s_pszAux ? -60.0 : -70.0);
    }
}

void TestTraceLegacy::autoTriggerIsForcedOnEveryPollFromOneSecond()
{
    CTraceDevice cDevice;
    const std::string sName = plug(cDevice, s_pszPlain);
    // Mode 1 is the automatic trigger: when nothing happens, the measurement forces a trigger
    // itself.
    QVERIFY(cDevice.SetupTrace(changed([](Config& c) { c.iTrigMode = 1; })));
    m_cBus.sensors().clear(sName);
    m_cLog.take();
    // The sensor's trace never ends: its clock stands still.
    CSimSensors::control("clock manual on");
    int iSteps = 0;
    QCOMPARE(measure(cDevice, *m_pData, iSteps), 3);
    // The time-out is left at its preset value, and 20 steps of 100 ms make it 2 s.
    QCOMPARE(iSteps, 20);
    // Polls at 1.0 s to 1.9 s force a trigger; the one at 2 s times out first.
    QStringList cExpected("INIT:IMM");
    // One forced trigger for each poll from 1.0 s to 1.9 s, ten in all. A trigger at 2.0 s would
    // be the eleventh and fail the comparison.
    for (int i = 0; i < 10; ++i)
        cExpected << "TRIG:IMM";
    QCOMPARE(m_cBus.sensors().commands(sName), cExpected);
    // A time-out is an ordinary result for the caller and is not logged.
    QCOMPARE(m_cLog.take(), QStringList());
}

void TestTraceLegacy::neverTriggeredTimesOutAndKeepsWaiting()
{
    CTraceDevice cDevice;
    const std::string sName = plug(cDevice, s_pszPlain, "trigger-imm-only=1");
    QVERIFY(cDevice.SetupTrace(baseConfig()));
    // 1.9 s are cut to 1 s, so 10 steps are expected; rounding up would give 20.
    cDevice.m_dMeasTimeout = 1.9; // its whole seconds
    m_cBus.sensors().clear(sName);
    m_cLog.take();
    int iSteps = 0;
    QCOMPARE(measure(cDevice, *m_pData, iSteps), 3);
    QCOMPARE(iSteps, 10);
    // After a time-out in normal mode the trace stays started in the sensor. This flag tells the
    // next call not to start another.
    QVERIFY(cDevice.m_bTraceInitiated);
    QCOMPARE(m_cLog.take(), QStringList());
    // The next call waits for the same trace.
    QCOMPARE(measure(cDevice, *m_pData, iSteps), 3);
    // A single INIT:IMM after two calls: the second one has joined the waiting trace. The list is
    // not cleared in between, so it covers both.
    QCOMPARE(m_cBus.sensors().commands(sName), QStringList("INIT:IMM"));
    m_bStop = true;
    // Stopping finds the pending trace, aborts it and returns without waiting.
    QCOMPARE(measure(cDevice, *m_pData, iSteps), 4);
    QCOMPARE(iSteps, 0);
    QCOMPARE(m_cBus.sensors().commands(sName), QStringList({"INIT:IMM", "ABOR"}));
}

void TestTraceLegacy::shortTraceIsReportedOnceUntilTheNextSetup()
{
    for (const char* pszType : {s_pszPlain, s_pszAux}) {
        CTraceDevice cDevice;
        const std::string sName = plug(cDevice, pszType, "short=1");
        QVERIFY(cDevice.SetupTrace(baseConfig()));
        m_cLog.take();
        // The first short trace gives code 5 and the three lines of the USB warning. From then on
        // it is code 6 without a message.
        QCOMPARE(measure(cDevice, *m_pData), 5);
        QCOMPARE(m_cLog.take().size(), 3);
        QCOMPARE(measure(cDevice, *m_pData), 6);
        QCOMPARE(m_cLog.take(), QStringList());
        // A faulty trace is over for the device, so the next call starts a new one.
        QVERIFY(!cDevice.m_bTraceInitiated);
        // A faulty transfer counts as the same warning.
        m_cBus.sensors().set(sName, "short=0 result-error=0x40");
        QCOMPARE(measure(cDevice, *m_pData), 6);
        // A new set-up arms the warning again, so the next short trace gives 5 and not 6.
        QVERIFY(cDevice.SetupTrace(baseConfig()));
        m_cBus.sensors().set(sName, "short=1");
        QCOMPARE(measure(cDevice, *m_pData), 5);
        m_cBus.sensors().set(sName, "short=0");
        // A warning already given does not spoil a good trace: the result is a plain 0.
        QCOMPARE(measure(cDevice, *m_pData), 0);
        m_cBus.cleanup();
    }
}

void TestTraceLegacy::exceededInputPowerDeliversThisTrace_data()
{
    QTest::addColumn<QString>("sReport");
    QTest::newRow("with the result") << "result-error=0x08";
    // A fast trace's report can reach the driver before the status check of its start.
    QTest::newRow("before the start is checked") << "start-error=0x08";
}

void TestTraceLegacy::exceededInputPowerDeliversThisTrace()
{
    QFETCH(QString, sReport);
    for (const char* pszType : {s_pszPlain, s_pszAux}) {
        CTraceDevice cDevice;
        // The setting "level" is the power of the first trace, and the k-th trace has k times that
        // power: 2 mW, then 4 mW.
        const std::string sName = plug(cDevice, pszType, std::string("level=2e-3 ") + (pszType == s_pszAux ? s_pszCurrentZ81 : ""));
        QVERIFY(cDevice.SetupTrace(baseConfig()));
        QCOMPARE(measure(cDevice, *m_pData), 0);
        QVERIFY(!m_pData->bOverrange);
        m_cLog.take();
        // The second trace, twice the level, reports the exceeded input power.
        m_cBus.sensors().set(sName, sReport.toStdString());
        QCOMPARE(measure(cDevice, *m_pData), 0);
        QVERIFY(m_pData->bOverrange);
        // The sensor works with float, and QCOMPARE allows doubles to differ by about 1e-12 of
        // their value. The expected number must therefore be rounded as a float first: 4e-3
        // written as a double would not match.
        QCOMPARE(m_pData->adRandom[0], pszType == s_pszAux ? double(4e-3f * 0.9f) : double(4e-3f));
        QCOMPARE(m_pData->adAvg[0], double(4e-3f));
        // A sensor with random and maximum values reports 0.9 and 1.1 times the level. The plain
        // one has neither, and its average stands in for both.
        QCOMPARE(m_pData->adPeak[0], pszType == s_pszAux ? double(4e-3f * 1.1f) : double(4e-3f));
        QCOMPARE(m_cLog.take(), QStringList());
        // The mark belongs to the one trace that caused it and must be gone with the next.
        QCOMPARE(measure(cDevice, *m_pData), 0);
        QVERIFY(!m_pData->bOverrange);
        m_cBus.cleanup();
    }
}

void TestTraceLegacy::historyAveragesTheNewestTraces()
{
    CTraceDevice cDevice;
    plug(cDevice, s_pszAux, std::string("level=1e-3 ") + s_pszCurrentZ81);
    // 32 in the sensor, 3 traces in the history; the k-th trace has k mW.
    QVERIFY(cDevice.SetupTrace(changed([](Config& c) {
        c.iAvgCount = 100;
        c.dTraceTime = 1e-5;
    })));
    // Means over the newest three traces, in mW: 1, then (1+2)/2 = 1.5, then (1+2+3)/3 = 2. The
    // fourth trace pushes out the first: (2+3+4)/3 = 3.
    const double adExpected[] = {1e-3, 1.5e-3, 2e-3, 3e-3};
    for (double dExpected : adExpected) {
        QCOMPARE(measure(cDevice, *m_pData), 0);
        // The tolerance of 1e-9 W covers the float values from the sensor; one trace too many or
        // too few in the mean would shift it by far more.
        QVERIFY2(std::fabs(m_pData->adAvg[0] - dExpected) < 1e-9, qPrintable(QString::number(m_pData->adAvg[0])));
    }
    // Maximum hold over the history, and the newest trace's random values.
    QCOMPARE(m_pData->adPeak[0], double(4e-3f * 1.1f));
    QCOMPARE(m_pData->adRandom[0], double(4e-3f * 0.9f));
    // The pulse covers the first quarter; the base is a thousandth.
    QVERIFY(std::fabs(m_pData->adAvg[99] - 3e-6) < 1e-12);
}

void TestTraceLegacy::pulseResultsAndTheZ81DelayQuirk()
{
    for (const bool bQuirk : {false, true}) {
        CTraceDevice cDevice;
        // Without the information text of the current firmware the simulated Z81 has the delay
        // quirk. The flag checked next is set on connecting, before any set-up.
        plug(cDevice, s_pszAux, bQuirk ? std::string() : std::string(s_pszCurrentZ81));
        QCOMPARE(cDevice.m_bZ81DelayBug, bQuirk);
        Config cConfig = changed([](Config& c) {
            c.dTraceTime = 1e-4;
            c.iPoints = 1000;
            c.bPulseAnalysis = true;
            // Not 0, because the quirk shows itself in the delay.
            c.dTrigDelay = 1e-6;
            c.dRefDuration = 50;
            c.dRefLow = 10;
            c.dRefHigh = 90;
        });
        QVERIFY(cDevice.SetupTrace(cConfig));
        QCOMPARE(measure(cDevice, *m_pData), 0);
        const CDeviceZrmZ::TrcData& d = *m_pData;
        QVERIFY(d.bPulseValid);
        // What the sensor reports of its pulse of 25 us, 1 mW on a base of 1 uW.
        QCOMPARE(d.dDutyCycle, 25.0);
        QCOMPARE(d.dPulseWidth, double(2.5e-5f));
        QCOMPARE(d.dPulsePeriod, double(1e-4f));
        QCOMPARE(d.dRiseTime, double(1e-7f));
        QCOMPARE(d.dFallTime, double(2e-7f));
        QCOMPARE(d.dRiseOvershoot, 1.5);
        QCOMPARE(d.dFallOvershoot, 2.5);
        QCOMPARE(d.dPulseMin, double(1e-6f));
        QCOMPARE(d.dPulseMax, double(1e-3f));
        // A quarter of the time at 1 mW and three quarters at 1 uW: 0.25 mW + 0.00075 mW = 0.25075
        // mW. It is worked out in double and rounded to float once.
        QCOMPARE(d.dPulseAvg, double(float(1e-3 * 0.25 + 1e-6 * 0.75)));
        QCOMPARE(d.dPulseTop, double(1e-3f));
        QCOMPARE(d.dPulseBase, double(1e-6f));
        // The reference levels are 10, 90 and 50 % of the power here, as bRefVoltage is not set:
        // 0.1, 0.9 and 0.5 mW.
        QCOMPARE(d.dRefLowLevel, double(1e-4f));
        QCOMPARE(d.dRefHighLevel, double(9e-4f));
        QCOMPARE(d.dRefDurationLevel, double(5e-4f));
        // 1e-4 s over 1000 points.
        QCOMPARE(d.dSamplePeriod, double(1e-7f));
        QVERIFY(!d.bEquivSampling);
        // The quirk counts the delay into occurrences, unless they are 0.
        QCOMPARE(d.dRiseOccurrence, 0.0);
        const double dDelay = double(1e-6f);
        // With the quirk 1 us of delay is taken off: 25 us become 24 us. The rise at 0 stays 0 and
        // does not turn into -1 us.
        QCOMPARE(d.dFallOccurrence, double(2.5e-5f) - (bQuirk ? dDelay : 0.0));
        m_cBus.cleanup();
    }
}

void TestTraceLegacy::abortOnAnIdleSensor()
{
    CTraceDevice cDevice;
    const std::string sName = plug(cDevice, s_pszPlain);
    // No trace has been started, yet the command is sent and counts as a success, so a caller may
    // abort at any time.
    QCOMPARE(cDevice.AbortTrace(), 0);
    QCOMPARE(m_cBus.sensors().commands(sName), QStringList("ABOR"));
    // Without a session the driver refuses it.
    CTraceDevice cUnconnected;
    QCOMPARE(cUnconnected.AbortTrace(), 1);
}

// Runs the tests in a QCoreApplication without a display. The moc file follows because the class
// with Q_OBJECT is declared in a source file and not in a header.
QTEST_GUILESS_MAIN(TestTraceLegacy)
#include "tst_trace_legacy.moc"
