// Continuous average of legacy sensors on the simulated bus and of the
// simulated sensor: the set-up checks, the driver calls of a set-up and their
// texts, the averaging reset, the result codes of a measurement and of the
// start-and-poll pair, the simulated readings, and the over-the-air single
// mode that legacy sensors do not have.
#include "CClock.h"
#include "CContavRules.h"
#include "CDeviceVisa.h"
#include "CLegacyBus.h"
#include "CLogCapture.h"
#include "CSimNoise.h"

#include <QtTest>

#include <atomic>
#include <cmath>
#include <future>
#include <thread>

namespace {

// Reaches the continuous-average state of the device.
class CContavDevice : public CDeviceZrmZ
{
public:
    using CDeviceZrmZ::m_bContInitiated;
    using CDeviceZrmZ::m_cContConfig;
    using CDeviceZrmZ::m_dMeasTimeout;
    using CDeviceZrmZ::m_iMeasMode;
    using CDeviceZrmZ::m_lContAverageCount;
};

typedef CDeviceZrmZ::ContConfig Config;

// The configuration with one field changed.
Config changed(const std::function<void(Config&)>& fChange)
{
    // Starts from the defaults, so a row differs from a plain set-up just in what its function
    // changes.
    Config cConfig;
    fChange(cConfig);
    return cConfig;
}

const char* const s_pszAux = "ZRM-Z81";   // delivers auxiliary values
const char* const s_pszPlain = "ZRM-Z21"; // does not

} // namespace

Q_DECLARE_METATYPE(CDeviceZrmZ::ContConfig)

class TestContavLegacy : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void setupChecksBoundsInclusive_data();
    void setupChecksBoundsInclusive();
    void setupSendsTheDriverCallsInOrder();
    void repeatedSetupResetsAveragingOnlyOnChange_data();
    void repeatedSetupResetsAveragingOnlyOnChange();
    void extraCommandsAreSimplified();
    void failingCallEndsTheSetup();

    void measureDeliversAndStartsTheNext();
    void measureWithoutAuxiliaryValuesGivesTheAverageTwice();
    void measureReportsTheExceededInputPower_data();
    void measureReportsTheExceededInputPower();
    void measureStopsOnRequest();
    void measureTimesOutAndKeepsWaiting();
    void measureReportsTheSensorLeavingWhileItWaits();
    void measureNeedsBothFlags();
    void startAndPoll();

    void simulatedMeasurement_data();
    void simulatedMeasurement();
    void simulatedFetchWaitsAfterTheStart();
    void noiseGeneratorsArePerThread();

    void overTheAirSingleIsNotSupported();
    void newGenerationDeviceHandsLegacySensorsOn();

private:
    // A measurement that MeasureContav waits for in a thread of its own.
    struct CWaiting
    {
        // The test thread sets the two flags while the measuring thread reads them, hence the
        // atomics.
        std::atomic<bool> bStop{false};
        std::atomic<bool> bReconfigure{false};
        CPrecisionTimer cTimer;
        CDeviceZrmZ::ContData cData;
        // Declared last so that it is destroyed first: the future of std::async waits for its
        // thread, which still uses the flags, the timer and the data above.
        std::future<int> cResult;
    };
    // Starts a measurement of 18 hours and its wait on the standing clock.
    void waitForHours(CContavDevice& cDevice, const std::string& sName, CWaiting& cWaiting);

    // Connects a simulated legacy sensor and returns the name under which the bus records its
    // commands. The log is emptied afterwards, so a test sees none of the messages of connecting.
    std::string plug(CContavDevice& cDevice, const char* pszType, const std::string& sSettings = {})
    {
        const std::string sName = m_cBus.plugAndConnect(cDevice, pszType, "100200", sSettings);
        m_cLog.take();
        return sName;
    }

    CLegacyBus m_cBus;
    CLogCapture m_cLog;
};

// The program's clock and that of the simulated sensors are reset separately, so that no test
// inherits a manual or scaled clock from the one before.
void TestContavLegacy::init()
{
    CClock::reset();
    CSimSensors::control("clock reset");
    m_cLog.take();
}

// Runs after the locals of the test are gone. A test that closes a connected device under a manual
// clock therefore has to reset the clock itself before it returns.
void TestContavLegacy::cleanup()
{
    m_cBus.cleanup();
    CClock::reset();
    CSimSensors::control("clock reset");
}

// Rows come mostly in pairs around a limit: the value on it passes, the one just beyond is refused
// with the text given. An empty text means that the set-up must succeed.
void TestContavLegacy::setupChecksBoundsInclusive_data()
{
    QTest::addColumn<Config>("cConfig");
    QTest::addColumn<QString>("sError");
    // The simulated sensor: counts up to 2^20, 10 MHz to 18 GHz, apertures 10 us to 2 s.
    QTest::newRow("largest count") << changed([](Config& c) { c.lAvgCount = 1 << 20; }) << QString();
    // 2^20 + 1 = 1048577, the number that the message has to show.
    QTest::newRow("count above") << changed([](Config& c) { c.lAvgCount = (1 << 20) + 1; })
                                 << "Average count out of range (1048577).";
    QTest::newRow("count 0") << changed([](Config& c) { c.lAvgCount = 0; }) << QString();
    // All bits set is 2^64 - 1. The message must show it unsigned, so the count may not pass
    // through a signed type, which would turn it into -1.
    QTest::newRow("huge count") << changed([](Config& c) { c.lAvgCount = ~0ull; })
                                << "Average count out of range (18446744073709551615).";
    QTest::newRow("lowest frequency") << changed([](Config& c) { c.dFreq = 10e6; }) << QString();
    QTest::newRow("frequency below") << changed([](Config& c) { c.dFreq = 9.99e6; })
                                     << "Frequency out of range (9.99e+06 Hz).";
    QTest::newRow("frequency above") << changed([](Config& c) { c.dFreq = 18.1e9; })
                                     << "Frequency out of range (1.81e+10 Hz).";
    // Comparisons with NaN are false, so a check for "below or above" would let it through; the
    // check has to refuse whatever is not inside the range.
    QTest::newRow("frequency not a number") << changed([](Config& c) { c.dFreq = std::nan(""); })
                                            << "Frequency out of range (nan Hz).";
    QTest::newRow("offset -200") << changed([](Config& c) { c.dOffset = -200; }) << QString();
    QTest::newRow("offset 200") << changed([](Config& c) { c.dOffset = 200; }) << QString();
    QTest::newRow("offset above") << changed([](Config& c) { c.dOffset = 200.5; })
                                  << "Offset out of range (200.5 dB).";
    QTest::newRow("shortest aperture") << changed([](Config& c) { c.dAperture = 1e-5; }) << QString();
    QTest::newRow("longest aperture") << changed([](Config& c) { c.dAperture = 2.0; }) << QString();
    QTest::newRow("aperture above") << changed([](Config& c) { c.dAperture = 2.5; })
                                    << "Aperture time out of range (2.5 s).";
    // The same 150 is refused further down once the correction is switched on, so the value
    // matters only together with its switch.
    QTest::newRow("duty cycle unchecked when off") << changed([](Config& c) { c.dDutyCycle = 150; }) << QString();
    QTest::newRow("duty cycle 99.999") << changed([](Config& c) {
        c.bDutyCycle = true;
        c.dDutyCycle = 99.999;
    }) << QString();
    QTest::newRow("duty cycle above") << changed([](Config& c) {
        c.bDutyCycle = true;
        c.dDutyCycle = 150;
    }) << "Duty cycle correction out of range (150).";
    QTest::newRow("gamma unchecked when off") << changed([](Config& c) { c.dGammaMag = 2; }) << QString();
    // Magnitude 1 and phase -360 are both still accepted.
    QTest::newRow("gamma magnitude 1") << changed([](Config& c) {
        c.bGamma = true;
        c.dGammaMag = 1;
        c.dGammaPhase = -360;
    }) << QString();
    QTest::newRow("gamma magnitude above") << changed([](Config& c) {
        c.bGamma = true;
        c.dGammaMag = 1.01;
    }) << "Gamma Value (Magnitude) out of range.";
    QTest::newRow("gamma phase above") << changed([](Config& c) {
        c.bGamma = true;
        c.dGammaPhase = 361;
    }) << "Gamma Value (Phase) out of range.";
}

void TestContavLegacy::setupChecksBoundsInclusive()
{
    QFETCH(Config, cConfig);
    QFETCH(QString, sError);
    CClock::setScale(0.01); // the simulated set-up's 20 ms
    // Nothing is connected to this device, so the set-up runs against the simulated sensor and its
    // limits.
    CContavDevice cDevice;
    m_cLog.take();
    QCOMPARE(cDevice.SetupContav(cConfig), sError.isEmpty());
    // The whole log is compared, so a successful set-up must not log anything and a refused one
    // logs exactly its one message.
    QCOMPARE(m_cLog.take().join('|'), sError);
    // A refused configuration changes nothing.
    QCOMPARE(cDevice.m_iMeasMode, sError.isEmpty() ? 1 : 0);
    if (!sError.isEmpty())
        QCOMPARE(cDevice.m_lContAverageCount, 0);
}

void TestContavLegacy::setupSendsTheDriverCallsInOrder()
{
    CContavDevice cDevice;
    const std::string sName = plug(cDevice, s_pszAux);
    Config cConfig;
    cConfig.dFreq = 2.5e9;
    cConfig.dOffset = 3;
    cConfig.bAvgAuto = false;
    cConfig.lAvgCount = 32;
    cConfig.bDutyCycle = true;
    cConfig.dDutyCycle = 25;
    cConfig.bSParam = true;
    cConfig.iSParamDevice = 2;
    cConfig.dAperture = 0.02;
    QVERIFY(cDevice.SetupContav(cConfig));
    // The list is cut after the averaging reset. If the reset were missing, indexOf would give -1
    // and the cut list would be empty, which fails the comparison.
    QStringList cCommands = m_cBus.sensors().commands(sName);
    // What follows are the limits' queries.
    cCommands = cCommands.mid(0, cCommands.indexOf("SENS:AVER:RES") + 1);
    // The function is selected before its parameters, and the averaging reset comes last, after
    // everything that affects the average. Correction values go out before the switch that enables
    // them. The gamma values are sent even though the correction stays off, and the auxiliary
    // values are requested at the end because this sensor type delivers them.
    QCOMPARE(cCommands, QStringList({"SENS:POW:AVG:BUFF:STAT OFF", "SENS:FUNC \"POWer:AVG\"", "SENS:AVER:TCON MOV",
                                     "SENS:FREQ 2.500000e+09", "SENS:CORR:OFFS 3.000000e+00", "SENS:CORR:OFFS:STAT ON",
                                     "SENS:CORR:DCYC 2.500000e+01", "SENS:CORR:DCYC:STAT ON",
                                     "SENS:SGAM:MAGN 5.000000e-01", "SENS:SGAM:PHAS 5.000000e-01",
                                     "SENS:SGAM:CORR:STAT OFF", "SENS:CORR:SPD:STAT ON", "SENS:CORR:SPD:SEL 2",
                                     "SENS:POW:AVG:APER 2.000000e-02", "SENS:POW:AVG:SMO:STAT OFF",
                                     "SENS:AVER:COUN:AUTO OFF", "SENS:AVER:COUN 32", "SENS:AUX MINMAX",
                                     "SENS:AVER:RES"}));
    QCOMPARE(cDevice.m_iMeasMode, 1);
    QCOMPARE(cDevice.m_cContConfig.dFreq, 2.5e9);
}

void TestContavLegacy::repeatedSetupResetsAveragingOnlyOnChange_data()
{
    QTest::addColumn<Config>("cSecond");
    QTest::addColumn<bool>("bReset");
    QTest::newRow("same") << Config() << false;
    QTest::newRow("frequency within 1 Hz") << changed([](Config& c) { c.dFreq += 1; }) << false;
    QTest::newRow("frequency by 2 Hz") << changed([](Config& c) { c.dFreq += 2; }) << true;
    QTest::newRow("aperture within 1 ns") << changed([](Config& c) { c.dAperture += 1e-10; }) << false;
    QTest::newRow("aperture by 2 ns") << changed([](Config& c) { c.dAperture += 2e-9; }) << true;
}

void TestContavLegacy::repeatedSetupResetsAveragingOnlyOnChange()
{
    QFETCH(Config, cSecond);
    QFETCH(bool, bReset);
    CContavDevice cDevice;
    const std::string sName = plug(cDevice, s_pszPlain);
    QVERIFY(cDevice.SetupContav(Config()));
    const QStringList cFirst = m_cBus.sensors().commands(sName);
    QVERIFY(cFirst.contains("SENS:FUNC \"POWer:AVG\""));
    QVERIFY(cFirst.contains("SENS:AVER:RES"));
    // Forgets the commands of the first set-up, so that the checks below see those of the second
    // alone.
    m_cBus.sensors().clear(sName);
    QVERIFY(cDevice.SetupContav(cSecond));
    const QStringList cCommands = m_cBus.sensors().commands(sName);
    // The function is not selected again in any row, even where the changed value makes a reset
    // necessary.
    QVERIFY(!cCommands.contains("SENS:FUNC \"POWer:AVG\""));
    QCOMPARE(cCommands.contains("SENS:AVER:RES"), bReset);
}

void TestContavLegacy::extraCommandsAreSimplified()
{
    CContavDevice cDevice;
    const std::string sName = plug(cDevice, s_pszPlain);
    Config cConfig;
    // Splits at the semicolons into one command and two empty parts. The command loses its surplus
    // blanks and the empty parts are skipped, so the set-up succeeds.
    cConfig.sCommands = "  SENS:AVER:TCON   REP ;;";
    QVERIFY(cDevice.SetupContav(cConfig));
    const QStringList cCommands = m_cBus.sensors().commands(sName);
    QVERIFY2(cCommands.contains("SENS:AVER:TCON REP"), qPrintable(cCommands.join('|')));
    // A part of blanks is an empty command, which the driver does not know.
    cConfig.sCommands = "SENS:AVER:TCON REP;   ;";
    m_cLog.take();
    QVERIFY(!cDevice.SetupContav(cConfig));
    const QStringList cLog = m_cLog.take();
    QVERIFY2(cLog.contains("Driver error occured in CDeviceZrmZ::SetupContav(), vkzrmz_WriteCustomCommand( ' <>' )"),
             qPrintable(cLog.join('|')));
    // The general message follows the driver's details, so it is the last one logged.
    QCOMPARE(cLog.last(), QStringLiteral(" Error configuring power measurement."));
}

void TestContavLegacy::failingCallEndsTheSetup()
{
    CContavDevice cDevice;
    const std::string sName = plug(cDevice, s_pszPlain);
    // Makes the next aperture command fail. It is set after connecting, so the fault strikes
    // within the set-up.
    m_cBus.sensors().set(sName, "fail-next=SENS:POW:AVG:APER,0x81");
    QVERIFY(!cDevice.SetupContav(Config()));
    const QStringList cCommands = m_cBus.sensors().commands(sName);
    // The aperture command is the last one recorded: the smoothing and averaging commands that
    // normally follow are not sent after a failure.
    QVERIFY(cCommands.last().startsWith("SENS:POW:AVG:APER"));
    // The mode is set on success only; it stays 0 although part of the configuration has already
    // reached the sensor.
    QCOMPARE(cDevice.m_iMeasMode, 0);
    QVERIFY(m_cLog.take().contains(" Error configuring power measurement."));
}

// Follows one measurement from its start to its result. Result 0 means delivered; the tests below
// also meet 1 for an error, 2 for a time-out, 4 for a requested stop and 5 for a poll that finds
// nothing ready.
void TestContavLegacy::measureDeliversAndStartsTheNext()
{
    CContavDevice cDevice;
    const std::string sName = plug(cDevice, s_pszAux, "level=2e-3");
    Config cConfig;
    cConfig.dOffset = 10;
    QVERIFY(cDevice.SetupContav(cConfig));
    m_cBus.sensors().clear(sName);
    std::atomic<bool> bStop{false};
    std::atomic<bool> bReconfigure{false};
    CPrecisionTimer cTimer;
    CDeviceZrmZ::ContData cData;
    QCOMPARE(cDevice.MeasureContav(cData, &bStop, &bReconfigure, cTimer), 0);
    // The offset correction of the sensor raises the level tenfold; the peak is the maximum.
    QCOMPARE(cData.dAvg, double(2e-2f));
    // The driver delivers float values, so the expected ones are computed as float and then
    // widened; 2e-2 written as a double would be a slightly different number.
    QCOMPARE(cData.dPeak, double(2e-2f * 1.1f));
    QCOMPARE(cData.iAvgCount, 4);
    QCOMPARE(cData.dAperture, double(0.001f));
    QVERIFY(!cData.bOverrange);
    QVERIFY(cData.dTime > 0.0);
    // The flag says that a measurement is already running, so that the next call does not start
    // another one before it waits.
    QVERIFY(cDevice.m_bContInitiated);
    // The count and aperture are queried from the sensor after the result, and the second INIT:IMM
    // starts the following measurement before the call returns.
    QCOMPARE(m_cBus.sensors().commands(sName),
             QStringList({"INIT:IMM", "SENS:AVER:COUN?", "SENS:POW:AVG:APER?", "INIT:IMM"}));
    QCOMPARE(m_cLog.take().join('|'), QString());
    // The next call waits for the measurement already running.
    QCOMPARE(cDevice.MeasureContav(cData, &bStop, &bReconfigure, cTimer), 0);
    // Two starts come from the first call and one from the second, which had no need to start its
    // own.
    QCOMPARE(m_cBus.sensors().commands(sName).count("INIT:IMM"), 3);
}

void TestContavLegacy::measureWithoutAuxiliaryValuesGivesTheAverageTwice()
{
    CContavDevice cDevice;
    plug(cDevice, s_pszPlain, "level=5e-4");
    QVERIFY(cDevice.SetupContav(Config()));
    std::atomic<bool> bStop{false};
    std::atomic<bool> bReconfigure{false};
    CPrecisionTimer cTimer;
    CDeviceZrmZ::ContData cData;
    QCOMPARE(cDevice.MeasureContav(cData, &bStop, &bReconfigure, cTimer), 0);
    QCOMPARE(cData.dAvg, double(5e-4f));
    // Without a maximum from the sensor the peak is filled with the average, so callers find a
    // usable value in both fields.
    QCOMPARE(cData.dPeak, cData.dAvg);
}

void TestContavLegacy::measureReportsTheExceededInputPower_data()
{
    QTest::addColumn<QString>("sPlug");
    // The number of measurements that must come out without the over-range mark before the report
    // is set up.
    QTest::addColumn<int>("iCleanBefore");
    QTest::addColumn<QString>("sReport");
    QTest::addColumn<QString>("sBackBelow");
    QTest::newRow("with the result") << "level=0.2 overload=1" << 0 << QString() << "overload=0";
    // A fast measurement's report can reach the driver before the status check
    // of the start that began it.
    QTest::newRow("before the first start is checked") << "level=0.2" << 0 << "start-error=0x08" << QString();
    QTest::newRow("before the next start is checked") << "level=0.2" << 1 << "start-error=0x08" << QString();
}

// The over-range mark must end up on the right measurement. With one clean measurement before, the
// report is set while the next one is already running: the second call delivers that one unmarked
// and its new start picks up the report, so the third call is marked. An exceeded power is not an
// error, the result stays 0 and nothing is logged.
void TestContavLegacy::measureReportsTheExceededInputPower()
{
    QFETCH(QString, sPlug);
    QFETCH(int, iCleanBefore);
    QFETCH(QString, sReport);
    QFETCH(QString, sBackBelow);
    CContavDevice cDevice;
    const std::string sName = plug(cDevice, s_pszPlain, sPlug.toStdString());
    QVERIFY(cDevice.SetupContav(Config()));
    m_cLog.take();
    CDeviceZrmZ::ContData cData;
    std::atomic<bool> bStop{false};
    std::atomic<bool> bReconfigure{false};
    CPrecisionTimer cTimer;
    // The calls share cData, so the checks after each call see the latest result.
    const auto measure = [&] { return cDevice.MeasureContav(cData, &bStop, &bReconfigure, cTimer); };
    for (int i = 0; i < iCleanBefore; ++i)
        QCOMPARE(measure(), 0);
    if (!sReport.isEmpty())
        m_cBus.sensors().set(sName, sReport.toStdString());
    if (iCleanBefore > 0) {
        // The report comes with the next start; this result was measured before it.
        QCOMPARE(measure(), 0);
        QVERIFY(!cData.bOverrange);
        QVERIFY(cDevice.m_bContInitiated);
    }
    QCOMPARE(measure(), 0);
    QVERIFY(cData.bOverrange);
    QCOMPARE(cData.dAvg, double(0.2f));
    QCOMPARE(cData.iAvgCount, 4);
    QCOMPARE(m_cLog.take().join('|'), QString());
    // Applies to the overload set at plugging in, which lasts until it is taken back. A report
    // with a start marks a single measurement and needs no such step.
    if (!sBackBelow.isEmpty()) {
        m_cBus.sensors().set(sName, sBackBelow.toStdString());
        // The measurement already running started above the limit.
        QCOMPARE(measure(), 0);
    }
    // This measurement was started after the overload had ended or the report was used up, so the
    // mark must be gone.
    QCOMPARE(measure(), 0);
    QVERIFY(!cData.bOverrange);
}

void TestContavLegacy::measureStopsOnRequest()
{
    CContavDevice cDevice;
    const std::string sName = plug(cDevice, s_pszPlain);
    Config cConfig;
    cConfig.bAvgAuto = false;
    cConfig.lAvgCount = 65536;
    cConfig.dAperture = 1.0; // a measurement of 18 hours
    QVERIFY(cDevice.SetupContav(cConfig));
    m_cBus.sensors().clear(sName);
    // The stop is requested before the call even begins. The call still starts the measurement,
    // then notices the flag and aborts it.
    std::atomic<bool> bStop{true};
    std::atomic<bool> bReconfigure{false};
    CPrecisionTimer cTimer;
    CDeviceZrmZ::ContData cData;
    cData.dAvg = -1;
    QCOMPARE(cDevice.MeasureContav(cData, &bStop, &bReconfigure, cTimer), 4);
    // After an abort nothing is running, so the next call has to start afresh; a flag left set
    // would make it wait for a measurement that no longer exists.
    QVERIFY(!cDevice.m_bContInitiated);
    QCOMPARE(cData.dAvg, -1.0);
    // Either flag alone ends the wait, with the same result 4.
    bStop = false;
    bReconfigure = true;
    QCOMPARE(cDevice.MeasureContav(cData, &bStop, &bReconfigure, cTimer), 4);
    QCOMPARE(m_cBus.sensors().commands(sName), QStringList({"INIT:IMM", "ABOR", "INIT:IMM", "ABOR"}));
    QCOMPARE(m_cLog.take().join('|'), QString());
}

// Leaves a thread inside MeasureContav, asleep on a clock that the test moves. The measurement
// takes 65536 averages of 1 s, about 18 hours, so it cannot finish during a test. A failed check
// returns from this helper alone, which is why callers first ask whether cResult is valid. The
// thread keeps using cDevice and cWaiting, so both must outlive it.
void TestContavLegacy::waitForHours(CContavDevice& cDevice, const std::string& sName, CWaiting& cWaiting)
{
    Config cConfig;
    cConfig.bAvgAuto = false;
    cConfig.lAvgCount = 65536;
    cConfig.dAperture = 1.0;
    QVERIFY(cDevice.SetupContav(cConfig));
    // A measurement already running: the wait then polls the driver only.
    QVERIFY(cDevice.InitContav());
    // InitContav does not set this flag, so it is set by hand; otherwise MeasureContav would send
    // a start of its own.
    cDevice.m_bContInitiated = true;
    m_cBus.sensors().clear(sName);
    CClock::setManual(true);
    cWaiting.cResult = std::async(std::launch::async, [&] {
        return cDevice.MeasureContav(cWaiting.cData, &cWaiting.bStop, &cWaiting.bReconfigure, cWaiting.cTimer);
    });
    // Returns once the thread sleeps on the clock, so that a later advance is sure to find it
    // waiting.
    CClock::waitForSleepers(1);
}

void TestContavLegacy::measureTimesOutAndKeepsWaiting()
{
    CContavDevice cDevice;
    const std::string sName = plug(cDevice, s_pszPlain);
    // The time-out is cut to whole seconds: with 2.9 the wait still goes on after 1999 ms and ends
    // at 2000 ms.
    cDevice.m_dMeasTimeout = 2.9;
    CWaiting cWaiting;
    waitForHours(cDevice, sName, cWaiting);
    QVERIFY(cWaiting.cResult.valid());
    CClock::advanceMs(1999);
    // Lets the thread wake, look at the time and fall asleep again; without this the next check
    // might run before the thread has reacted to the advance.
    CClock::waitForSleepers(1);
    QCOMPARE(cWaiting.cResult.wait_for(std::chrono::milliseconds(0)), std::future_status::timeout);
    CClock::advanceMs(1);
    QCOMPARE(cWaiting.cResult.get(), 2);
    // A time-out ends the call but not the measurement: no command goes to the sensor and the flag
    // stays set, so a later call resumes the wait.
    QVERIFY(cDevice.m_bContInitiated);
    QCOMPARE(m_cLog.take().join('|'), QString(" Power measurement did not complete in time and was aborted."));
    QCOMPARE(m_cBus.sensors().commands(sName), QStringList());
    CClock::reset(); // the session's closing waits on the clock
}

void TestContavLegacy::measureReportsTheSensorLeavingWhileItWaits()
{
    CContavDevice cDevice;
    const std::string sName = plug(cDevice, s_pszPlain);
    CWaiting cWaiting;
    waitForHours(cDevice, sName, cWaiting);
    QVERIFY(cWaiting.cResult.valid());
    m_cBus.unplug(sName);
    // Wakes the thread for its next query to the driver, which now finds the sensor gone.
    CClock::advanceMs(1);
    // The failed completion query is the error, with the driver's status, not a time-out.
    QCOMPARE(cWaiting.cResult.get(), 1);
    QCOMPARE(m_cLog.take(),
             QStringList({"Driver error occured in CDeviceZrmZ::MeasureContav(), vkzrmz_chan_isMeasurementComplete()",
                          "vkzrmz return code: 'Driver has not been initialized.'",
                          " Error during continuous power measurement."}));
    CClock::reset();
}

void TestContavLegacy::measureNeedsBothFlags()
{
    CContavDevice cDevice;
    m_cLog.take();
    std::atomic<bool> bStop{false};
    CPrecisionTimer cTimer;
    CDeviceZrmZ::ContData cData;
    cData.dAvg = -1;
    // A missing flag is refused with result 1, and the data keep the -1 put there before the call.
    QCOMPARE(cDevice.MeasureContav(cData, &bStop, nullptr, cTimer), 1);
    QCOMPARE(cData.dAvg, -1.0);
    // Not connected: 1 without a message.
    cDevice.SetSensorType(s_pszPlain);
    m_cLog.take();
    std::atomic<bool> bReconfigure{false};
    QCOMPARE(cDevice.MeasureContav(cData, &bStop, &bReconfigure, cTimer), 1);
    QCOMPARE(m_cLog.take().join('|'), QString());
}

// Uses the start and the poll as separate calls, where MeasureContav combines the two with a wait.
// The poll returns at once with 5 as long as no result is ready.
void TestContavLegacy::startAndPoll()
{
    CContavDevice cDevice;
    const std::string sName = plug(cDevice, s_pszAux, "level=1e-4");
    Config cConfig;
    cConfig.bAvgAuto = false;
    cConfig.lAvgCount = 65536;
    cConfig.dAperture = 1.0;
    QVERIFY(cDevice.SetupContav(cConfig));
    // The value -1 cannot come from a measurement, so it shows whether a poll has written to its
    // outputs.
    double dAverage = -1, dPeak = -1, dAperture = -1;
    long lCount = -1;
    // A measurement of 18 hours is not ready.
    QVERIFY(cDevice.InitContav());
    QVERIFY(!cDevice.m_bContInitiated);
    QCOMPARE(cDevice.FetchContavIfReady(&dAverage, &dPeak, &lCount, &dAperture), 5);
    QCOMPARE(dAverage, -1.0);
    // One of 8 apertures of 10 us is.
    cConfig.lAvgCount = 8;
    cConfig.dAperture = 1e-5;
    QVERIFY(cDevice.SetupContav(cConfig));
    QVERIFY(cDevice.InitContav());
    // 8 x 10 us make 80 us of measuring, so the loop ends soon; any code other than 5 ends it, an
    // error included.
    int iResult = 5;
    while (iResult == 5) {
        iResult = cDevice.FetchContavIfReady(&dAverage, &dPeak, &lCount, &dAperture);
        std::this_thread::yield();
    }
    QCOMPARE(iResult, 0);
    QCOMPARE(dAverage, double(1e-4f));
    QCOMPARE(dPeak, double(1e-4f * 1.1f));
    QCOMPARE(lCount, 8L);
    QCOMPARE(dAperture, double(1e-5f));
    const QStringList cCommands = m_cBus.sensors().commands(sName);
    // The count and aperture are read from the sensor once the result is there, so they are the
    // last two commands recorded.
    QCOMPARE(cCommands.mid(cCommands.size() - 2), QStringList({"SENS:AVER:COUN?", "SENS:POW:AVG:APER?"}));
    // A result of a connected sensor is delivered once; after that the poll says 5 again until
    // another start.
    QCOMPARE(cDevice.FetchContavIfReady(&dAverage, &dPeak, &lCount, &dAperture), 5);
    // A null output pointer gives the error result 1, without a message.
    QCOMPARE(cDevice.FetchContavIfReady(nullptr, &dPeak, &lCount, &dAperture), 1);
    QCOMPARE(m_cLog.take().join('|'), QString());
}

void TestContavLegacy::simulatedMeasurement_data()
{
    QTest::addColumn<Config>("cConfig");
    QTest::addColumn<double>("dLevel");
    QTest::addColumn<int>("iCount");
    QTest::addColumn<double>("dTolerance");
    // Single samples keep the pink noise; pairs of opposite sign cancel most of it.
    QTest::newRow("automatic averaging") << Config() << 1e-3 << 16 << 0.05;
    QTest::newRow("count 0 draws one sample") << changed([](Config& c) {
        c.bAvgAuto = false;
        c.lAvgCount = 0;
    }) << 1e-3 << 1 << 0.3;
    // An offset of 10 dB is a factor of 10: the level of 1e-3 becomes 1e-2. The S-parameter row
    // expects the same tenfold gain.
    QTest::newRow("offset") << changed([](Config& c) { c.dOffset = 10; }) << 1e-2 << 16 << 0.05;
    QTest::newRow("S-parameters") << changed([](Config& c) { c.bSParam = true; }) << 1e-2 << 16 << 0.05;
}

void TestContavLegacy::simulatedMeasurement()
{
    QFETCH(Config, cConfig);
    QFETCH(double, dLevel);
    QFETCH(int, iCount);
    QFETCH(double, dTolerance);
    CClock::setScale(0.01); // the simulated measurement time
    CContavDevice cDevice;
    // Overrides the aperture of each row with the shortest one allowed, to keep twenty readings
    // quick.
    cConfig.dAperture = 1e-5;
    QVERIFY(cDevice.SetupContav(cConfig));
    std::atomic<bool> bStop{false};
    std::atomic<bool> bReconfigure{false};
    CPrecisionTimer cTimer;
    CDeviceZrmZ::ContData cData;
    double dSum = 0.0;
    const int iReadings = 20;
    for (int i = 0; i < iReadings; ++i) {
        QCOMPARE(cDevice.MeasureContav(cData, &bStop, &bReconfigure, cTimer), 0);
        QVERIFY(cData.dPeak >= cData.dAvg);
        dSum += cData.dAvg;
    }
    // Single readings are noisy, so the mean of 20 is judged, relative to the level: at 1e-3 and
    // 0.05 it must lie between 0.95e-3 and 1.05e-3.
    const double dMean = dSum / iReadings;
    QVERIFY2(std::fabs(dMean - dLevel) < dTolerance * dLevel, qPrintable(QString::number(dMean)));
    QCOMPARE(cData.iAvgCount, iCount);
    QCOMPARE(cData.dAperture, 1e-5);
    QVERIFY(!cData.bOverrange);
}

void TestContavLegacy::simulatedFetchWaitsAfterTheStart()
{
    CContavDevice cDevice;
    Config cConfig;
    cConfig.dOffset = -10;
    QVERIFY(cDevice.SetupContav(cConfig));
    // Switched to manual only after the set-up, which waits 20 ms on the clock and would not
    // return with nobody advancing it.
    CClock::setManual(true);
    // The start waits on the clock as well, so it needs its own thread while this one advances the
    // time by the 1 ms it takes.
    std::future<bool> cStarted = std::async(std::launch::async, [&cDevice] { return cDevice.InitContav(); });
    CClock::waitForSleepers(1);
    CClock::advanceMs(1);
    QVERIFY(cStarted.get());
    double dAverage = -1, dPeak = -1, dAperture = -1;
    long lCount = -1;
    QCOMPARE(cDevice.FetchContavIfReady(&dAverage, &dPeak, &lCount, &dAperture), 5);
    // Brings the manual clock to 99 ms since the start was called, still too early; 1 ms more
    // makes it 100 and the result is ready.
    CClock::advanceMs(98);
    QCOMPARE(cDevice.FetchContavIfReady(&dAverage, &dPeak, &lCount, &dAperture), 5);
    CClock::advanceMs(1);
    QCOMPARE(cDevice.FetchContavIfReady(&dAverage, &dPeak, &lCount, &dAperture), 0);
    // Around 0.51 mW, times the offset gain of 0.1.
    QVERIFY2(std::fabs(dAverage - 5.1e-5) < 5e-6, qPrintable(QString::number(dAverage)));
    QVERIFY(dPeak >= dAverage);
    QCOMPARE(lCount, 16L);
    QCOMPARE(dAperture, 0.001);
    // It keeps delivering until the next start.
    QCOMPARE(cDevice.FetchContavIfReady(&dAverage, &dPeak, &lCount, &dAperture), 0);
}

// The generators are told apart by purpose and by thread, so threads measuring at the same time
// share no generator state.
void TestContavLegacy::noiseGeneratorsArePerThread()
{
    QtNoiseGen* pMine = &simNoise(ESimNoise::E_CONTAV_MEASURE);
    QCOMPARE(&simNoise(ESimNoise::E_CONTAV_MEASURE), pMine);
    QVERIFY(&simNoise(ESimNoise::E_CONTAV_FETCH) != pMine);
    QtNoiseGen* pOther = nullptr;
    // The pointer is kept for comparing addresses only, since the generator need not outlive its
    // thread.
    std::thread([&pOther] { pOther = &simNoise(ESimNoise::E_CONTAV_MEASURE); }).join();
    QVERIFY(pOther != pMine);
}

// The four calls fail at once, the two that return a code with 1, and each logs one message. The
// set-up's text speaks of the mode, the others of the measurement.
void TestContavLegacy::overTheAirSingleIsNotSupported()
{
    CContavDevice cDevice;
    m_cLog.take();
    QVERIFY(!cDevice.SetupOTASingle(Config()));
    QVERIFY(!cDevice.InitOTASingle());
    std::atomic<bool> bStop{false};
    std::atomic<bool> bReconfigure{false};
    CPrecisionTimer cTimer;
    CDeviceZrmZ::ContData3Ch cData;
    QCOMPARE(cDevice.MeasureOTASingle(cData, &bStop, &bReconfigure, cTimer), 1);
    double d1 = 0, d2 = 0, d3 = 0, dAperture = 0;
    long lCount = 0;
    QCOMPARE(cDevice.FetchOTASingleIfReady(&d1, &d2, &d3, &lCount, &dAperture), 1);
    QCOMPARE(m_cLog.take(), QStringList({"OTA-single mode not supported in legacy mode.",
                                         "OTA-single measurement not supported in legacy mode.",
                                         "OTA-single measurement not supported in legacy mode.",
                                         "OTA-single measurement not supported in legacy mode."}));
}

// The device class for the newer sensors has to pass a legacy sensor on to the legacy driver
// calls, so the same commands and readings are expected here as from CContavDevice.
void TestContavLegacy::newGenerationDeviceHandsLegacySensorsOn()
{
    CDeviceVisa cDevice;
    const std::string sName = m_cBus.plugAndConnect(cDevice, s_pszPlain, "100200", "level=4e-4");
    QVERIFY(cDevice.SetupContav(Config(), nullptr));
    QVERIFY(m_cBus.sensors().commands(sName).contains("SENS:FUNC \"POWer:AVG\""));
    std::atomic<bool> bStop{false};
    std::atomic<bool> bReconfigure{false};
    CPrecisionTimer cTimer;
    CDeviceZrmZ::ContData cData;
    QCOMPARE(cDevice.MeasureContav(cData, &bStop, &bReconfigure, cTimer, nullptr), 0);
    QCOMPARE(cData.dAvg, double(4e-4f));
    // The over-the-air start of a legacy sensor starts its continuous average.
    m_cBus.sensors().clear(sName);
    QVERIFY(cDevice.InitOTASingle());
    QCOMPARE(m_cBus.sensors().commands(sName), QStringList("INIT:IMM"));
    m_cLog.take();
    // The set-up is still refused although the start above succeeded, so a caller cannot conclude
    // from a successful start that the over-the-air mode exists.
    QVERIFY(!cDevice.SetupOTASingle(Config()));
    QCOMPARE(m_cLog.take(), QStringList("OTA-single mode not supported in legacy mode."));
}

QTEST_GUILESS_MAIN(TestContavLegacy)
#include "tst_contav_legacy.moc"
