// Statistics and timeslot of legacy sensors on VkZrmLib's simulated bus,
// through CDeviceVisa: the checks, which send nothing; the split of long
// acquisitions, the set-up transcripts and the call texts that a failing step
// reports; the measurements with the sensor's curves and slots, its faults
// and the time-outs.
#include "CClock.h"
#include "CDeviceVisa.h"
#include "CLegacyBus.h"
#include "CLogCapture.h"
#include "CStatisticsRules.h"
#include "CSteppedClock.h"
#include "StatisticsChecks.h"

#include <QtTest>

#include <cmath>

namespace {

// Makes two inherited members public for the tests: the mode, to see whether a set-up took effect,
// and the measuring time-out, to shorten the waiting for a sensor that does not trigger.
class CStatDevice : public CDeviceVisa
{
public:
    using CDeviceVisa::m_dMeasTimeout;
    using CDeviceVisa::m_iMeasMode;
};

const char* const s_pszAux = "ZRM-Z81";   // random and maximum values, dropout time
const char* const s_pszPlain = "ZRM-Z21"; // neither

// 100,000 samples: an acquisition of 1.25 ms.
CDeviceZrmZ::StatConfig statConfig()
{
    CDeviceZrmZ::StatConfig c;
    c.dFreq = 1e9;
    c.dRefLevel = -30.0;
    c.dRange = 50.0;
    c.lSamples = 100000;
    return c;
}

// A valid timeslot set-up with the internal trigger at -20 dBm, which reaches the sensor as 1e-5
// W. The tests change single fields of it.
CDeviceZrmZ::TslConfig tslConfig()
{
    CDeviceZrmZ::TslConfig c;
    c.dFreq = 1e9;
    c.iSlots = 8;
    c.dSlotWidth = 1e-3;
    c.iAvgCount = 1;
    c.iTrigSource = 4;
    c.iTrigSlope = 1;
    c.dTrigLevel = -20.0;
    return c;
}

} // namespace

// Each test connects a fresh device to a newly plugged simulated sensor, runs set-ups or
// measurements and then compares three things: the result, the captured log and the commands the
// sensor received. Faults are switched on through setting strings given to the sensor, either when
// it is plugged in or later by its name.
class TestStatisticsLegacy : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void statisticsChecks_data();
    void statisticsChecks();
    void timeslotChecks_data();
    void timeslotChecks();
    void sampleSplit_data();
    void sampleSplit();
    void statisticsSetupSelectsTheFunctionOnce();
    void timeslotTriggerSources_data();
    void timeslotTriggerSources();
    void timeslotSetupTranscript();
    void sensorWithoutDropoutTimeIsConfigured();
    void failingStepNamesItsCall_data();
    void failingStepNamesItsCall();

    void statisticsCurveOfTheSensor_data();
    void statisticsCurveOfTheSensor();
    void statisticsFaults();
    void statisticsTimeOutAbortsAfterTheWholeTimeOut();
    void timeslotSlotsOfTheSensor_data();
    void timeslotSlotsOfTheSensor();
    void timeslotSlotCountsOutsideTheArraysAreRefused_data();
    void timeslotSlotCountsOutsideTheArraysAreRefused();
    void timeslotFaults();

private:
    // A device connected to a sensor of that type; the sensor's name, with
    // what it received so far forgotten.
    std::string connect(CStatDevice& cDevice, const char* pszType, const std::string& sSettings = {})
    {
        // The serial number is raised for every sensor, so no two sensors of a run share one.
        const std::string sName = m_cBus.plugAndConnect(cDevice, pszType, std::to_string(++m_iSerial), sSettings);
        m_cLog.take();
        return sName;
    }
    // Reading also clears the record, so each call returns what the sensor received since the
    // previous call. Tests call it without using the result to drop commands that do not matter to
    // the next check.
    QStringList commands(const std::string& sName)
    {
        const QStringList cCommands = m_cBus.sensors().commands(sName);
        m_cBus.sensors().clear(sName);
        return cCommands;
    }

    CLegacyBus m_cBus;
    CLogCapture m_cLog;
    CPrecisionTimer m_cTimer;
    // Raised before use, so the first sensor gets 150001. Qt Test uses one object for all tests,
    // so the numbers go on from test to test.
    int m_iSerial = 150000;
};

// The simulated sensors have a clock setting of their own, which is reset together with CClock so
// that both start each test afresh.
void TestStatisticsLegacy::init()
{
    CClock::reset();
    CSimSensors::control("clock reset");
    m_cLog.take();
}

// The devices are local to the tests and are already destroyed when this runs, so the bus is
// cleaned up after the last user of it has gone.
void TestStatisticsLegacy::cleanup()
{
    CClock::reset(); // the session's closing waits on the clock
    m_cBus.cleanup();
}

void TestStatisticsLegacy::statisticsChecks_data()
{
    addStatisticsCheckRows();
}

void TestStatisticsLegacy::statisticsChecks()
{
    QFETCH(StatChange, fChange);
    CStatDevice cDevice;
    const std::string sName = connect(cDevice, s_pszPlain);
    CDeviceZrmZ::StatConfig cConfig = statConfig();
    fChange(cConfig);
    // The set-up runs in a statement of its own because C++ leaves the order of evaluating
    // arguments open. Within the call below, the log or the commands could otherwise be read
    // before the set-up had run.
    const bool bResult = cDevice.SetupStatistics(cConfig);
    verifyCheckRow(bResult, m_cLog.take(), commands(sName), cDevice.m_iMeasMode, CStatisticsRules::s_iModeCcdf);
}

void TestStatisticsLegacy::timeslotChecks_data()
{
    addTimeslotCheckRows();
}

void TestStatisticsLegacy::timeslotChecks()
{
    QFETCH(TslChange, fChange);
    // The part of the row that concerns the commands; it is handed on to the check together with
    // the record of the sensor.
    QFETCH(QString, sSent);
    CStatDevice cDevice;
    // The sensor type with auxiliary values and dropout time, so that the whole timeslot set-up
    // applies to it.
    const std::string sName = connect(cDevice, s_pszAux);
    CDeviceZrmZ::TslConfig cConfig = tslConfig();
    fChange(cConfig);
    const bool bResult = cDevice.SetupTimeslot(cConfig);
    verifyCheckRow(bResult, m_cLog.take(), commands(sName), cDevice.m_iMeasMode, CStatisticsRules::s_iModeTimeslot,
                   sSent);
}

// The same split as in the rules, seen as commands. The time is that of one acquisition, at
// 1.25e-8 s for each sample.
void TestStatisticsLegacy::sampleSplit_data()
{
    QTest::addColumn<qint64>("lSamples");
    QTest::addColumn<QStringList>("cSent");
    // One acquisition is enough for this number, so averaging is switched off and no count is
    // sent.
    QTest::newRow("24,000,000") << qint64(24000000)
                                << QStringList{"SENS:STAT:TIME 3.000000e-01", "SENS:TRAC:AVER:STAT OFF"};
    // The four commands of an averaged set-up in the order they are sent: time, count, averaging
    // on, moving average.
    const auto averaged = [](const char* pszTime, int iCount) {
        return QStringList{QStringLiteral("SENS:STAT:TIME %1").arg(QLatin1String(pszTime)),
                           QStringLiteral("SENS:TRAC:AVER:COUN %1").arg(iCount), "SENS:TRAC:AVER:STAT ON",
                           "SENS:TRAC:AVER:TCON MOV"};
    };
    QTest::newRow("24,000,001") << qint64(24000001) << averaged("1.500000e-01", 2);
    QTest::newRow("48,000,001") << qint64(48000001) << averaged("3.000000e-01", 2);
    // Halved twice to 12,000,000 samples: 12,000,000 * 1.25e-8 = 0.15 s, averaged 4 times.
    QTest::newRow("48,000,002") << qint64(48000002) << averaged("1.500000e-01", 4);
    QTest::newRow("768,000,000") << qint64(768000000) << averaged("3.000000e-01", 32);
}

void TestStatisticsLegacy::sampleSplit()
{
    QFETCH(qint64, lSamples);
    QFETCH(QStringList, cSent);
    CStatDevice cDevice;
    const std::string sName = connect(cDevice, s_pszPlain);
    CDeviceZrmZ::StatConfig cConfig = statConfig();
    cConfig.lSamples = lSamples;
    QVERIFY2(cDevice.SetupStatistics(cConfig), qPrintable(m_cLog.take().join('\n')));
    // Cuts the part that depends on the number of samples out of the whole set-up. Both named
    // commands belong to the cut, which is why the expected list ends with the averaging reset.
    const QStringList cCommands = commandsBetween(commands(sName), "SENS:STAT:TIME", "SENS:AVER:RES");
    QCOMPARE(cCommands, cSent + QStringList{"SENS:AVER:RES"});
}

void TestStatisticsLegacy::statisticsSetupSelectsTheFunctionOnce()
{
    CStatDevice cDevice;
    const std::string sName = connect(cDevice, s_pszPlain);
    CDeviceZrmZ::StatConfig cConfig = statConfig();
    // So small an offset is sent as a value, but the correction stays off: the transcript has OFFS
    // 1e-13 followed by OFFS:STAT OFF.
    cConfig.dOffset = 1e-13;
    QVERIFY2(cDevice.SetupStatistics(cConfig), qPrintable(m_cLog.take().join('\n')));
    // The full order of the set-up. The time of 1.25e-3 s follows from the 100,000 samples of
    // statConfig().
    QCOMPARE(commandsBetween(commands(sName), "SENS:FUNC", "SENS:AVER:RES"),
             (QStringList{"SENS:FUNC \"XPOWer:CCDFunction\"", "SENS:FREQ 1.000000e+09", "SENS:CORR:OFFS 1.000000e-13",
                          "SENS:CORR:OFFS:STAT OFF", "SENS:SGAM:MAGN 0.000000e+00", "SENS:SGAM:PHAS 0.000000e+00",
                          "SENS:SGAM:CORR:STAT OFF", "SENS:CORR:SPD:STAT OFF", "SENS:BWID:VID:LIST?",
                          "SENS:BWID:VID \"300kHz\"", "SENS:STAT:SCALE:X:RLEV -3.000000e+01",
                          "SENS:STAT:SCALE:X:RANG 5.000000e+01", "SENS:STAT:SCALE:X:POIN 500",
                          "SENS:STAT:TIME 1.250000e-03", "SENS:TRAC:AVER:STAT OFF", "SENS:AVER:RES"}));
    QCOMPARE(cDevice.m_iMeasMode, CStatisticsRules::s_iModeCcdf);

    // The device is already in the CCDF mode, so the function is not selected a second time. The
    // call of commands() above has cleared the first set-up from the record.
    QVERIFY(cDevice.SetupStatistics(cConfig));
    QVERIFY(!commands(sName).join('\n').contains("SENS:FUNC"));

    // The CDF is measured in the CCDF function of the sensor, selected again as the mode changes.
    cConfig.iFunction = 2;
    QVERIFY(cDevice.SetupStatistics(cConfig));
    QVERIFY(commands(sName).contains("SENS:FUNC \"XPOWer:CCDFunction\""));
    QCOMPARE(cDevice.m_iMeasMode, CStatisticsRules::s_iModeCdf);
    QVERIFY(cDevice.SetupStatistics(cConfig));
    QVERIFY(!commands(sName).join('\n').contains("SENS:FUNC"));

    // Unlike the CDF, the PDF has a function of its own in the sensor.
    cConfig.iFunction = 3;
    QVERIFY(cDevice.SetupStatistics(cConfig));
    QVERIFY(commands(sName).contains("SENS:FUNC \"XPOWer:PDFunction\""));
    QCOMPARE(cDevice.m_iMeasMode, CStatisticsRules::s_iModePdf);
}

void TestStatisticsLegacy::timeslotTriggerSources_data()
{
    QTest::addColumn<int>("iSource");
    QTest::addColumn<QString>("sSource");
    QTest::addColumn<QString>("sCall");
    // The call text holds the number passed to the driver, not the configured one: 5 and 6 below
    // both appear as 1.
    QTest::newRow("internal") << 4 << "TRIG:SOUR INT" << "vkzrmz_trigger_setSource(4)";
    QTest::newRow("external") << 1 << "TRIG:SOUR EXT" << "vkzrmz_trigger_setSource(1)";
    // The driver knows one external input: both impedances of the second go to it.
    QTest::newRow("second, low") << 5 << "TRIG:SOUR EXT" << "vkzrmz_trigger_setSource(1)";
    QTest::newRow("second, high") << 6 << "TRIG:SOUR EXT" << "vkzrmz_trigger_setSource(1)";
}

void TestStatisticsLegacy::timeslotTriggerSources()
{
    QFETCH(int, iSource);
    QFETCH(QString, sSource);
    QFETCH(QString, sCall);
    CStatDevice cDevice;
    const std::string sName = connect(cDevice, s_pszAux);
    CDeviceZrmZ::TslConfig cConfig = tslConfig();
    cConfig.iTrigSource = iSource;
    QVERIFY2(cDevice.SetupTimeslot(cConfig), qPrintable(m_cLog.take().join('\n')));
    const QStringList cSent = commands(sName);
    // The anchored pattern picks out the source commands; exactly one must have been sent.
    QCOMPARE(cSent.filter(QRegularExpression("^TRIG:SOUR")), QStringList{sSource});

    // A refused source names its call with the number sent.
    m_cBus.sensors().set(sName, "fail-next=TRIG:SOUR,0x86");
    // The same configuration is set up again. The source is sent although it has not changed, so
    // the fault armed above is met.
    QVERIFY(!cDevice.SetupTimeslot(cConfig));
    const QStringList cLog = m_cLog.take();
    QVERIFY2(cLog.contains("Driver error occured in CDeviceZrmZ::SetupTimeslot(), " + sCall), qPrintable(cLog.join('\n')));
}

void TestStatisticsLegacy::timeslotSetupTranscript()
{
    CStatDevice cDevice;
    const std::string sName = connect(cDevice, s_pszAux);
    // Most trigger fields get a value of their own, so that a mix-up of two of them would show in
    // the transcript.
    CDeviceZrmZ::TslConfig cConfig = tslConfig();
    cConfig.dOffset = 1e-13;
    cConfig.dTrigDelay = 0.5;
    // 30 dBm are 1 W, so the level is limited and the transcript has TRIG:LEV 2.000000e-01.
    cConfig.dTrigLevel = 30.0; // above the sensor's 0.2 W
    cConfig.dTrigHoldoff = 0.25;
    cConfig.dTrigDropout = 0.125;
    cConfig.dTrigHyst = 0.5;
    cConfig.iAvgCount = 16;
    // Slope 0 is the falling edge and is sent as NEG.
    cConfig.iTrigSlope = 0;
    QVERIFY2(cDevice.SetupTimeslot(cConfig), qPrintable(m_cLog.take().join('\n')));
    const QStringList cSent = commands(sName);
    // Compared in two cuts, from the function to the S-parameter state and from the slot count to
    // the auxiliary values. What is sent between them is not fixed by this test.
    QCOMPARE(commandsBetween(cSent, "SENS:FUNC", "SENS:CORR:SPD:STAT"),
             (QStringList{"SENS:FUNC \"POWer:TSLot:AVG\"", "SENS:FREQ 1.000000e+09", "SENS:CORR:OFFS 1.000000e-13",
                          "SENS:CORR:OFFS:STAT OFF", "SENS:SGAM:MAGN 0.000000e+00", "SENS:SGAM:PHAS 0.000000e+00",
                          "SENS:SGAM:CORR:STAT OFF", "SENS:CORR:SPD:STAT OFF"}));
    // The exclusion times are first set to small values and then to the configured 0. The order is
    // part of the check, as is the dropout time being sent before the hold-off time.
    QCOMPARE(commandsBetween(cSent, "SENS:POW:TSL:AVG:COUN", "SENS:AUX"),
             (QStringList{"SENS:POW:TSL:AVG:COUN 8", "SENS:POW:TSL:AVG:WIDT 1.000000e-03",
                          "SENS:TIM:EXCL:STAR 1.000000e-04", "SENS:TIM:EXCL:STOP 1.000000e-09",
                          "SENS:TIM:EXCL:STAR 0.000000e+00", "SENS:TIM:EXCL:STOP 0.000000e+00",
                          "SENS:AVER:COUN:AUTO OFF", "SENS:AVER:COUN 16", "SENS:AVER:TCON REP",
                          "SENS:TRAC:AVER:TCON MOV", "TRIG:SOUR INT", "TRIG:SLOP NEG", "TRIG:COUN 1",
                          "TRIG:DEL 5.000000e-01", "TRIG:DTIM 1.250000e-01", "TRIG:HOLD 2.500000e-01",
                          "TRIG:HYST 5.000000e-01", "TRIG:LEV 2.000000e-01", "TRIG:ATR:STAT OFF", "INIT:CONT OFF",
                          "SENS:AVER:RES", "SENS:AUX RNDMAX"}));
    QCOMPARE(cDevice.m_iMeasMode, CStatisticsRules::s_iModeTimeslot);
    // Set up again, the function is not sent.
    QVERIFY(cDevice.SetupTimeslot(cConfig));
    QVERIFY(!commands(sName).join('\n').contains("SENS:FUNC"));
}

void TestStatisticsLegacy::sensorWithoutDropoutTimeIsConfigured()
{
    CStatDevice cDevice;
    // The sensor is plugged in without knowing the dropout command, although its type normally has
    // it.
    const std::string sName = connect(cDevice, s_pszAux, "without=TRIG:DTIM");
    CDeviceZrmZ::TslConfig cConfig = tslConfig();
    cConfig.iTrigSource = 6;
    QVERIFY2(cDevice.SetupTimeslot(cConfig), qPrintable(m_cLog.take().join('\n')));
    // The mode is set when a set-up succeeds, so it shows that the absent command did not count as
    // an error.
    QCOMPARE(cDevice.m_iMeasMode, CStatisticsRules::s_iModeTimeslot);
    const QStringList cSent = commands(sName);
    QVERIFY(!cSent.join('\n').contains("TRIG:DTIM"));
    // Every step after the dropout time is still made.
    QCOMPARE(commandsBetween(cSent, "TRIG:DEL", "SENS:AUX"),
             (QStringList{"TRIG:DEL 0.000000e+00", "TRIG:HOLD 0.000000e+00", "TRIG:HYST 0.000000e+00", "TRIG:LEV 1.000000e-05",
                          "TRIG:ATR:STAT OFF", "INIT:CONT OFF", "SENS:AVER:RES", "SENS:AUX RNDMAX"}));
}

void TestStatisticsLegacy::failingStepNamesItsCall_data()
{
    // Chooses the set-up under test. sHeader is the command that the sensor refuses, sCall the
    // driver call that must then be named in the log.
    QTest::addColumn<bool>("bTimeslot");
    QTest::addColumn<QString>("sHeader");
    QTest::addColumn<QString>("sCall");
    QTest::newRow("function") << false << "SENS:FUNC" << "vkzrmz_chan_mode()";
    QTest::newRow("scale") << false << "SENS:STAT:SCALE:X:POIN" << "vkzrmz_stat_confScale()";
    QTest::newRow("acquisition time") << false << "SENS:STAT:TIME" << "vkzrmz_stat_setTime()";
    QTest::newRow("statistics averaging reset") << false << "SENS:AVER:RES" << "vkzrmz_avg_reset()";
    QTest::newRow("slots") << true << "SENS:POW:TSL:AVG:WIDT" << "vkzrmz_tslot_configureTimeSlot()";
    // The numbers in the call texts come from the configuration in the test: delay 0.5, dropout
    // time 0.125.
    QTest::newRow("delay") << true << "TRIG:DEL" << "vkzrmz_trigger_setDelay(0.5)";
    QTest::newRow("dropout time") << true << "TRIG:DTIM" << "vkzrmz_trigger_setDropoutTime(0.125)";
    // The call names the level after conversion and limiting: 30 dBm would be 1 W, and 0.2 W is
    // what was passed on.
    QTest::newRow("level") << true << "TRIG:LEV" << "vkzrmz_trigger_setLevel(0.2)";
    QTest::newRow("auto trigger") << true << "TRIG:ATR:STAT" << "vkzrmz_trigger_setAutoTriggerEnabled(0)";
    QTest::newRow("auxiliary values") << true << "SENS:AUX" << "vkzrmz_chan_setAuxiliary(VKZRMZ_AUX_RNDMAX)";
}

void TestStatisticsLegacy::failingStepNamesItsCall()
{
    QFETCH(bool, bTimeslot);
    QFETCH(QString, sHeader);
    QFETCH(QString, sCall);
    CStatDevice cDevice;
    const std::string sName = connect(cDevice, s_pszAux);
    // Armed after connecting, so that the commands of the connection cannot use it up.
    m_cBus.sensors().set(sName, "fail-next=" + sHeader.toStdString() + ",0x86");
    CDeviceZrmZ::TslConfig cTsl = tslConfig();
    cTsl.dTrigDelay = 0.5;
    cTsl.dTrigLevel = 30.0;
    cTsl.dTrigDropout = 0.125;
    QVERIFY(bTimeslot ? !cDevice.SetupTimeslot(cTsl) : !cDevice.SetupStatistics(statConfig()));
    const QString sMethod = bTimeslot ? "SetupTimeslot()" : "SetupStatistics()";
    const QStringList cLog = m_cLog.take();
    // First and last message are two different ones: the failing call, then the summary of the
    // set-up. Messages between them are allowed.
    QVERIFY2(cLog.size() >= 2, qPrintable(cLog.join('\n')));
    QCOMPARE(cLog.first(), "Driver error occured in CDeviceZrmZ::" + sMethod + ", " + sCall);
    QCOMPARE(cLog.last(), bTimeslot ? QStringLiteral(" Error configuring timeslot measurement.")
                                    : QStringLiteral(" Error configuring statistics measurement."));
    // The set-up stops at the failing step, asks for the limits again and keeps the mode.
    const QStringList cSent = commands(sName);
    int iFailed = cSent.size() - 1;
    // Searches from the end for the last command with the refused header. The text before the
    // first blank is compared as a whole, so a longer header with the same beginning does not
    // match.
    while (iFailed >= 0 && cSent.at(iFailed).section(' ', 0, 0) != sHeader)
        --iFailed;
    QVERIFY2(iFailed >= 0, qPrintable(cSent.join('|')));
    // The pattern keeps commands that do not end in a question mark. None may follow the failing
    // step, while queries may.
    QVERIFY2(cSent.mid(iFailed + 1).filter(QRegularExpression("[^?]$")).isEmpty(), qPrintable(cSent.join('|')));
    // The device is new and had no mode, so the value must still be 0.
    QCOMPARE(cDevice.m_iMeasMode, 0);
}

void TestStatisticsLegacy::statisticsCurveOfTheSensor_data()
{
    // The numbers that select the function: 0 for the CCDF, 2 for the CDF and 3 for the PDF.
    QTest::addColumn<int>("iFunction");
    QTest::newRow("CCDF") << 0;
    QTest::newRow("CDF") << 2;
    QTest::newRow("PDF") << 3;
}

void TestStatisticsLegacy::statisticsCurveOfTheSensor()
{
    QFETCH(int, iFunction);
    CStatDevice cDevice;
    // The sensor's signal: an exponentially distributed power of 2 mW on average.
    connect(cDevice, s_pszPlain, "level=0.002");
    CDeviceZrmZ::StatConfig cConfig = statConfig();
    cConfig.iFunction = iFunction;
    QVERIFY(cDevice.SetupStatistics(cConfig));
    CDeviceZrmZ::StatData cData;
    // Set beforehand, so that the check in the first run shows the flag being cleared.
    cData.bOverrange = true;
    // The second run uses the same result object. The size checks would fail if values were added
    // to those of the first run instead of replacing them.
    for (int iRun = 0; iRun < 2; ++iRun) {
        QVERIFY2(cDevice.MeasureStatistics(&cData, m_cTimer), qPrintable(m_cLog.take().join('\n')));
        QVERIFY(!cData.bOverrange);
        // Compared in single precision, because 0.002 as a float is not the same number as 0.002
        // as a double.
        QCOMPARE(float(cData.dAvgPower), 0.002f);
        QCOMPARE(cData.cValues.size(), CStatisticsRules::s_iAxisPoints);
        QCOMPARE(cData.cLevels.size(), CStatisticsRules::s_iAxisPoints);
        QCOMPARE(cData.cLevels.first(), -30.0);
        QCOMPARE(cData.cLevels.last(), 20.0);
        for (int i = 0; i < cData.cValues.size(); ++i) {
            // The share of an exponentially distributed power above a level is exp(-P / 2), with P
            // in mW and the average of 2 mW. At 0 dBm, P is 1: the share is 0.6065, so the CCDF is
            // 60.65 %, the CDF 39.35 % and the density 0.3033 per mW.
            const double dAbove = std::exp(-std::pow(10.0, cData.cLevels.at(i) / 10.0) / 2.0);
            const double dExpected = iFunction == 0 ? 100.0 * dAbove
                : iFunction == 2                    ? 100.0 - 100.0 * dAbove
                                                    : dAbove / 2.0;
            QVERIFY2(std::fabs(cData.cValues.at(i) - dExpected) < 1e-4,
                     qPrintable(QStringLiteral("%1: %2, not %3").arg(i).arg(cData.cValues.at(i)).arg(dExpected)));
        }
    }
}

void TestStatisticsLegacy::statisticsFaults()
{
    CStatDevice cDevice;
    const std::string sName = connect(cDevice, s_pszPlain);
    QVERIFY(cDevice.SetupStatistics(statConfig()));
    // Drops the commands of the set-up, so that the search for INIT:IMM below sees those of the
    // measurement alone.
    commands(sName);
    CDeviceZrmZ::StatData cData;

    // More points than the result buffer holds: refused before the start.
    m_cBus.sensors().set(sName, "answer=SENS:STAT:SCALE:X:POIN,5000");
    QVERIFY(!cDevice.MeasureStatistics(&cData, m_cTimer));
    QCOMPARE(m_cLog.take(), QStringList{"Buffer not large enough for statistics data."});
    QVERIFY(!commands(sName).contains("INIT:IMM"));
    // Gives the sensor its right number of points again, as the next fault is about the values and
    // not the axis.
    m_cBus.sensors().set(sName, "answer=SENS:STAT:SCALE:X:POIN,500");

    // The sensor now delivers one value fewer than asked for: 499 instead of 500. The measurement
    // must fail instead of returning a shorter curve.
    m_cBus.sensors().set(sName, "short=1");
    QVERIFY(!cDevice.MeasureStatistics(&cData, m_cTimer));
    QCOMPARE(m_cLog.take(), QStringList{" Requested 500 points but received 499."});
    m_cBus.sensors().set(sName, "short=0");

    // The sensor's overload (its error 52) is a result without values.
    cData.dAvgPower = 1.0;
    cData.cLevels = {1.0};
    m_cBus.sensors().set(sName, "result-error=0x02");
    QVERIFY2(cDevice.MeasureStatistics(&cData, m_cTimer), qPrintable(m_cLog.take().join('\n')));
    QVERIFY(cData.bOverrange);
    QVERIFY(cData.cValues.isEmpty() && cData.cLevels.isEmpty());
    QCOMPARE(cData.dAvgPower, 0.0);
    QCOMPARE(m_cLog.take(), QStringList());

    // Another error fails, and the measurement is aborted.
    commands(sName);
    m_cBus.sensors().set(sName, "result-error=0x86");
    QVERIFY(!cDevice.MeasureStatistics(&cData, m_cTimer));
    const QStringList cLog = m_cLog.take();
    QVERIFY2(cLog.contains(" Instrument error detected."), qPrintable(cLog.join('\n')));
    QCOMPARE(commands(sName).last(), QStringLiteral("ABOR"));

    // And the next one measures again.
    QVERIFY(cDevice.MeasureStatistics(&cData, m_cTimer));
    QVERIFY(!cData.bOverrange);
    QCOMPARE(cData.cValues.size(), CStatisticsRules::s_iAxisPoints);
}

void TestStatisticsLegacy::statisticsTimeOutAbortsAfterTheWholeTimeOut()
{
    CStatDevice cDevice;
    // With this setting the start alone does not bring a result, so the measurement has to run
    // into its time-out.
    const std::string sName = connect(cDevice, s_pszPlain, "trigger-imm-only=1");
    QVERIFY(cDevice.SetupStatistics(statConfig()));
    commands(sName);
    cDevice.m_dMeasTimeout = 1.5;
    CDeviceZrmZ::StatData cData;
    int iSteps = 0;
    // Runs the measurement while the clock is moved on in steps of 100 ms, and counts the steps.
    // The time-out is therefore tested without waiting for it.
    QVERIFY(!runSteppingTheClock<bool>([&] { return cDevice.MeasureStatistics(&cData, m_cTimer); }, 100, iSteps));
    // One poll every 100 ms for the whole 1.5 s.
    QCOMPARE(iSteps, 15);
    QCOMPARE(m_cLog.take().last(), QStringLiteral(" statistics measurement did not complete in time and was aborted."));
    const QStringList cSent = commands(sName);
    // The number of points is asked for before the start, as the check of the result buffer needs
    // it. The abort must be the last command, so that the sensor is not left measuring.
    QCOMPARE(cSent.first(), QStringLiteral("SENS:STAT:SCALE:X:POIN?"));
    QCOMPARE(cSent.last(), QStringLiteral("ABOR"));
    QVERIFY(cSent.contains("INIT:IMM"));
}

void TestStatisticsLegacy::timeslotSlotsOfTheSensor_data()
{
    QTest::addColumn<QString>("sType");
    // The expected peak as a multiple of the slot's average.
    QTest::addColumn<double>("dPeakRatio");
    // With auxiliary values the peak is the slot's maximum, else its average.
    QTest::newRow("auxiliary values") << s_pszAux << 1.41;
    QTest::newRow("average alone") << s_pszPlain << 1.0;
}

void TestStatisticsLegacy::timeslotSlotsOfTheSensor()
{
    QFETCH(QString, sType);
    QFETCH(double, dPeakRatio);
    CStatDevice cDevice;
    connect(cDevice, qPrintable(sType), "level=0.004");
    QVERIFY(cDevice.SetupTimeslot(tslConfig()));
    CDeviceZrmZ::TslData cData;
    // MeasureTimeslot() returns a number, not a bool: 0 is success, 1 an error and 3 a time-out,
    // as the tests below show.
    QCOMPARE(cDevice.MeasureTimeslot(cData, m_cTimer), 0);
    QCOMPARE(cData.iSlots, 8);
    QCOMPARE(cData.cAvg.size(), 8);
    QCOMPARE(cData.cPeak.size(), 8);
    // A burst every fourth slot, the slots between 3, 6 and 9 dB lower.
    for (int i = 0; i < 8; ++i) {
        // The slots repeat in fours: about 4, 2, 1 and 0.5 mW, then 4 mW again in slot 4. With
        // auxiliary values the peak of slot 0 is 4 * 1.41 = 5.64 mW. Comparing as float allows for
        // the sensor's values having single precision.
        const float fAverage = float(0.004 * std::pow(10.0, -0.3 * (i % 4)));
        QCOMPARE(float(cData.cAvg.at(i)), fAverage);
        QCOMPARE(float(cData.cPeak.at(i)), float(fAverage * dPeakRatio));
    }
    QVERIFY(cData.dTime > 0.0);
}

void TestStatisticsLegacy::timeslotSlotCountsOutsideTheArraysAreRefused_data()
{
    QTest::addColumn<int>("iSlots");
    // One more than the 16 slots that a set-up accepts.
    QTest::newRow("17") << 17;
    QTest::newRow("-1") << -1;
}

void TestStatisticsLegacy::timeslotSlotCountsOutsideTheArraysAreRefused()
{
    QFETCH(int, iSlots);
    CStatDevice cDevice;
    // The false count is in place from the start. The set-up succeeds all the same, and it is the
    // measurement that asks for the count and refuses it.
    const std::string sName = connect(cDevice, s_pszAux, "answer=SENS:POW:TSL:AVG:COUN," + std::to_string(iSlots));
    QVERIFY(cDevice.SetupTimeslot(tslConfig()));
    commands(sName);
    CDeviceZrmZ::TslData cData;
    QCOMPARE(cDevice.MeasureTimeslot(cData, m_cTimer), 1);
    QCOMPARE(m_cLog.take(), QStringList{"Invalid number of time slots."});
    // The count query is the only command, so the refusal comes before anything is started.
    QCOMPARE(commands(sName), QStringList{"SENS:POW:TSL:AVG:COUN?"});
}

void TestStatisticsLegacy::timeslotFaults()
{
    CStatDevice cDevice;
    // One slot fewer than asked for: 7 instead of 8, which is an error with the return value 1.
    const std::string sName = connect(cDevice, s_pszAux, "short=1");
    QVERIFY(cDevice.SetupTimeslot(tslConfig()));
    CDeviceZrmZ::TslData cData;
    QCOMPARE(cDevice.MeasureTimeslot(cData, m_cTimer), 1);
    QCOMPARE(m_cLog.take(), QStringList{" Requested 8 points but received 7."});

    // No trigger: aborted after the time-out, without a message, the slots zero.
    m_cBus.sensors().set(sName, "short=0 trigger-imm-only=1");
    commands(sName);
    // 50 ms. The clock is not stepped here, so the call waits by itself, and the duration checked
    // below must cover the whole time-out.
    cDevice.m_dMeasTimeout = 0.05;
    // A leftover of the wrong length, to show that the time-out replaces it with 8 zeros instead
    // of keeping old values.
    cData.cAvg = {1.0};
    // 3 tells a time-out from the errors above, which return 1. The caller needs the number, as no
    // message is logged.
    QCOMPARE(cDevice.MeasureTimeslot(cData, m_cTimer), 3);
    QCOMPARE(m_cLog.take(), QStringList());
    QCOMPARE(cData.cAvg, QVector<double>(8, 0.0).toList());
    QCOMPARE(cData.cPeak, QVector<double>(8, 0.0).toList());
    QVERIFY2(cData.lDurationMs >= 50, qPrintable(QString::number(cData.lDurationMs)));
    // As with the statistics, a measurement that timed out is ended in the sensor too.
    QCOMPARE(commands(sName).last(), QStringLiteral("ABOR"));
}

QTEST_GUILESS_MAIN(TestStatisticsLegacy)
#include "tst_statistics_legacy.moc"
