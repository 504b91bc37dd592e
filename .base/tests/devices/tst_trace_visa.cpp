// The trace of the new generation against the simulated VISA library: the
// set-up transcripts with their checks, the measurement with its blocks,
// wait, abort and error queue, and the legacy path of other sensors.
#include "CVisaSensorTest.h"
#include "CSleepPump.h"

#include <algorithm>
#include <atomic>
#include <functional>
#include <memory>

namespace {

// Republishes the inherited state as public, so that the tests can compare it directly after a
// call and shorten the time-out. It adds no behaviour of its own.
class CTraceTestDevice : public CDeviceVisa
{
public:
    using CDeviceVisa::m_bOtaTrace;
    using CDeviceVisa::m_bTraceInitiated;
    using CDeviceVisa::m_cScanBuffer;
    using CDeviceVisa::m_dMeasTimeout;
    using CDeviceVisa::m_dTraceOffsetTime;
    using CDeviceVisa::m_iMeasMode;
    using CDeviceVisa::m_iTracePoints;
};

// Resource name under which init() defines the second simulated sensor. Its transcript is read
// with the same name, and the 100300 in it has to match the serial number that connectOta()
// passes.
const char s_szOta[] = "USB0::0x1D7E::0x0195::100300::INSTR";

// Both status registers react to the falling edge of bit 1 only (NTR 2, PTR 0), so an event is
// latched when measuring or waiting for the trigger ends, not when it begins.
const QStringList s_cFilters = { "STAT:OPER:MEAS:NTR 2", "STAT:OPER:MEAS:PTR 0", "STAT:OPER:TRIG:NTR 2",
                                 "STAT:OPER:TRIG:PTR 0" };
// The last four queries of a set-up. Since the error queue is asked first, an error left by any
// earlier command of the set-up can still be noticed.
const QStringList s_cSetupEnd = { ":SYST:ERR?", "SYST:INFO?", "SENS:FREQ? MIN", "SENS:FREQ? MAX" };
// The level limits are queried during the set-up, before the level itself is written; the row with
// a level above the maximum depends on this.
const QStringList s_cTriggerLimit = { "TRIG:LEV?", "TRIG:LEV? MIN", "TRIG:LEV? MAX" };

// Returns a configuration that the USB sensor accepts, so that a test states only what it changes.
// The trigger level is in dBm and goes out in watts: -20 dBm is 0.01 mW, sent as 1e-05.
CDeviceZrmZ::TrcConfig trace(const std::function<void(CDeviceZrmZ::TrcConfig&)>& fChange = nullptr)
{
    CDeviceZrmZ::TrcConfig cConfig;
    cConfig.dFreq = 1e9;
    cConfig.dTraceTime = 1e-3;
    cConfig.dTraceOffset = -1e-4;
    cConfig.dTrigLevel = -20;
    cConfig.iTrigSlope = 1;
    cConfig.iTrigMode = 2;
    cConfig.iAvgCount = 1;
    cConfig.iPoints = 1024;
    // The change runs last and can therefore override each default above. The test for null is
    // needed because calling an empty std::function throws.
    if (fChange)
        fChange(cConfig);
    return cConfig;
}

// A named type for the column of changes in the data tables, because QTest::addColumn and QFETCH
// need a type known to the meta-type system.
typedef std::function<void(CDeviceZrmZ::TrcConfig&)> Change;

} // namespace

// The macro specialises a Qt template and must stand at global scope, hence after the unnamed
// namespace has been closed.
Q_DECLARE_METATYPE(Change)

class TestTraceVisa : public CVisaSensorTest
{
    Q_OBJECT

private slots:
    // Qt Test calls this before each test function and before each row of a data table, so no
    // sensor settings have to be undone by the tests themselves.
    void init();

    void fullDefaultSetup();
    void setupCommands_data();
    void setupCommands();
    void setupChecks_data();
    void setupChecks();
    void offsetTimeTolerance();
    void secondSetupKeepsTheFunction();
    void extraCommands();
    void threeAntennaSetup();
    void frequencySelectiveSetup();
    void setupWithoutIo();
    void failingWriteFailsTheSetup();

    void averageBlock();
    void lengthDisagrees();
    void auxiliaryBlocks_data();
    void auxiliaryBlocks();
    void antennaArrays();
    void timeoutKeepsTheTrace();
    void autoTriggerEveryCycleFromOneSecond();
    void neverTriggeringSensorCompletesAfterForcedTrigger();
    void stopBeforeTheCall();
    void errorQueue();
    void pulseResultsInQueryOrder();
    void frequencySelectiveReadBack();
    void abortTrace();
    void legacyAndSimulatedSensorsTakeTheLegacyTrace();

private:
    // Connects and then empties transcript and log, so that a test sees just what its own calls
    // cause. A failing QVERIFY in here leaves this helper only, not the test that called it.
    void connectUsb(CTraceTestDevice& cDevice)
    {
        QVERIFY(connectTo(cDevice, QStringLiteral("ZRM18S"), QStringLiteral("100937")));
        commands(s_pszUsb);
        m_cLog.take();
    }
    // Same for the sensor that init() adds. Its range starts at 23.5 GHz, so a set-up through it
    // must replace the 1 GHz that trace() fills in.
    void connectOta(CTraceTestDevice& cDevice)
    {
        QVERIFY(connectTo(cDevice, QStringLiteral("ZRMM3"), QStringLiteral("100300")));
        commands(s_szOta);
        m_cLog.take();
    }
    // Runs one measurement with flags and timer of its own, so nothing carries over between calls
    // except the state in the device. The results the tests meet are 0 for a complete trace, 1 for
    // an error, 3 for a time-out and 4 for a stop.
    int measure(CTraceTestDevice& cDevice, CDeviceZrmZ::TrcData& cData, bool bStop = false,
                CFqxMeasData* pFqxData = nullptr)
    {
        std::atomic<bool> bStopFlag(bStop);
        std::atomic<bool> bReconfigure(false);
        CPrecisionTimer cTimer;
        return cDevice.MeasureTrace(cData, &bStopFlag, &bReconfigure, cTimer, pFqxData);
    }
    // Connects to the USB sensor, which never triggers, and leaves a trace
    // running past its 1 s time-out (3); without the commands so far.
    void leaveTraceRunning(CTraceTestDevice& cDevice, CDeviceZrmZ::TrcData& cData)
    {
        connectUsb(cDevice);
        set(s_pszUsb, "trace.trigger = never");
        QVERIFY(cDevice.SetupTrace(trace(), nullptr));
        cDevice.m_dMeasTimeout = 1.0;
        // The time-out result matters here: it leaves the trace initiated in the device, which is
        // the state the stop and abort tests start from.
        QCOMPARE(measure(cDevice, cData), 3);
        commands(s_pszUsb);
    }
};

void TestTraceVisa::init()
{
    // Qt calls only the init() of the most derived class, so the base class set-up has to be
    // called by hand.
    CVisaSensorTest::init();
    control(QStringLiteral("define\n[%1]\nmodel = sensor\nidn = VALDMARK,ZRMM3,1424.0010K02/100300,16.01.00\n"
                           "frequency.min = 23.5e9\nfrequency.max = 44e9\n")
                .arg(QLatin1String(s_szOta)));
}

// Compares the whole transcript, so an additional, missing or moved command fails the test.
// Visible in it: the offset time is set to 0 before the trace time changes and gets its real value
// afterwards, and an averaging count of 1 switches averaging off and real-time mode on.
void TestTraceVisa::fullDefaultSetup()
{
    CTraceTestDevice cDevice;
    connectUsb(cDevice);
    QVERIFY(cDevice.SetupTrace(trace(), nullptr));
    QCOMPARE(commands(s_pszUsb),
             QStringList({ "SENS:FUNC \"XTIM:POW\"", "INIT:CONT OFF", "SENS:POW:AVG:BUFF:STAT OFF",
                           "SENS:TRAC:AVER:TCON MOV", "SENS:FREQ 1e+09", "SENS:CORR:OFFS 0", "SENS:CORR:OFFS:STAT OFF",
                           "SENS:SGAM:MAGN 0", "SENS:SGAM:PHAS 0", "SENS:SGAM:CORR:STAT OFF", "SENS:CORR:SPD:STAT OFF" })
                 + s_cTriggerLimit
                 + QStringList({ "SENS:TRAC:POIN 1024", "SENS:TRAC:OFFS:TIME 0", "SENS:TRAC:TIME 0.001",
                                 "SENS:TRAC:OFFS:TIME -0.0001", "SENS:AUX RNDMAX", "TRIG:ATR:STAT OFF", "TRIG:SOUR INT",
                                 "TRIG:SLOP POS", "TRIG:COUN 1", "TRIG:DEL 0", "TRIG:DTIME 0", "TRIG:HOLD 0",
                                 "TRIG:HYST 0", "TRIG:LEV 1e-05", "TRIG:ATR:STAT OFF", "TRIG:MAST:STAT OFF",
                                 "SENS:TRAC:AVER:COUN 1", "SENS:TRAC:AVER:STAT OFF", "SENS:AVER:RES",
                                 "SENS:TRAC:REAL ON", "SENS:TRAC:MEAS:STAT OFF" })
                 + s_cFilters + s_cSetupEnd);
    // Mode 6 marks a trace set-up that went through; the tests with a refused or failed set-up
    // expect 0 instead.
    QCOMPARE(cDevice.m_iMeasMode, 6);
    QCOMPARE(cDevice.m_cScanBuffer.maxScans, 1);
    QVERIFY(!cDevice.m_bOtaTrace);
}

// Each row gives one change and a run of consecutive commands that it must produce. The first
// command of the run is the anchor searched for in the transcript; TRIG:ATR:STAT OFF occurs twice
// in a default set-up, and the search takes the earlier one, just before the source.
void TestTraceVisa::setupCommands_data()
{
    QTest::addColumn<Change>("fChange");
    QTest::addColumn<QStringList>("cExpected");
    // A count below 1 is raised to 1, and the sensor then gets the same commands as for a single
    // scan.
    QTest::newRow("count 0") << Change([](CDeviceZrmZ::TrcConfig& c) { c.iAvgCount = 0; })
                             << QStringList({ "SENS:TRAC:AVER:COUN 1", "SENS:TRAC:AVER:STAT OFF", "SENS:AVER:RES",
                                              "SENS:TRAC:REAL ON" });
    // With more than one scan the two switches swap: averaging goes on and real-time mode goes
    // off.
    QTest::newRow("count 64") << Change([](CDeviceZrmZ::TrcConfig& c) { c.iAvgCount = 64; })
                              << QStringList({ "SENS:TRAC:AVER:COUN 64", "SENS:TRAC:AVER:STAT ON", "SENS:AVER:RES",
                                               "SENS:TRAC:REAL OFF" });
    // Mode 4 together with source 1 has to end in the immediate source, not in one of the trigger
    // inputs.
    QTest::newRow("free run") << Change([](CDeviceZrmZ::TrcConfig& c) { c.iTrigMode = 4; c.iTrigSource = 1; })
                              << QStringList({ "TRIG:ATR:STAT OFF", "TRIG:SOUR IMM", "TRIG:SLOP POS" });
    // Sources 2 and 3 both select EXT2 and differ in the impedance alone: 3 gives HIGH, 2 gives
    // LOW. The impedance is sent between source and slope.
    QTest::newRow("second input high") << Change([](CDeviceZrmZ::TrcConfig& c) { c.iTrigSource = 3; })
                                       << QStringList({ "TRIG:SOUR EXT2", "TRIG:EXT2:IMP HIGH", "TRIG:SLOP POS" });
    QTest::newRow("second input low, auto") << Change([](CDeviceZrmZ::TrcConfig& c) { c.iTrigSource = 2; c.iTrigMode = 1; })
                                            << QStringList({ "TRIG:SOUR EXT2", "TRIG:EXT2:IMP LOW", "TRIG:SLOP POS" });
    QTest::newRow("output 2") << Change([](CDeviceZrmZ::TrcConfig& c) { c.iTrigMaster = 2; })
                              << QStringList({ "TRIG:MAST:PORT EXT2", "TRIG:MAST:STAT ON", "SENS:TRAC:AVER:COUN 1" });
    // 40 dBm would be 10 W. The set-up is not refused; the level is limited to the maximum the
    // sensor reported, 0.2 W.
    QTest::newRow("level above the maximum") << Change([](CDeviceZrmZ::TrcConfig& c) { c.dTrigLevel = 40; })
                                             << QStringList({ "TRIG:LEV 0.2" });
    // An offset other than 0 also switches the correction on; with 0 the default set-up sends the
    // value and switches it off.
    QTest::newRow("offset") << Change([](CDeviceZrmZ::TrcConfig& c) { c.dOffset = 3; })
                            << QStringList({ "SENS:CORR:OFFS 3", "SENS:CORR:OFFS:STAT ON" });
    QTest::newRow("S-parameters") << Change([](CDeviceZrmZ::TrcConfig& c) { c.bSParam = true; c.iSParamDevice = 2; })
                                  << QStringList({ "SENS:CORR:SPD:SEL 2", "SENS:CORR:SPD:STAT ON" });
    QTest::newRow("pulse analysis in voltage")
        << Change([](CDeviceZrmZ::TrcConfig& c) {
               c.bPulseAnalysis = true;
               c.iPulseAlgorithm = 2;
               // The references are percentages of voltage, while the sensor wants them in power,
               // which goes with the square: 50 % becomes 0.5 * 0.5 = 25 %, 10 % becomes 1 % and
               // 90 % becomes 81 %.
               c.bRefVoltage = true;
               c.dRefDuration = 50;
               c.dRefLow = 10;
               c.dRefHigh = 90;
           })
        << QStringList({ "SENS:TRAC:MEAS:STAT ON", "SENS:TRAC:MEAS:ALG PEAK", "SENS:TRAC:MEAS:DEF:DUR:REF 25",
                         "SENS:TRAC:MEAS:DEF:TRAN:LREF 1", "SENS:TRAC:MEAS:DEF:TRAN:HREF 81",
                         "SENSe:TRAC:MEAS:OFFS:TIME -0.0001", "SENSe:TRAC:MEAS:TIME 0.001",
                         "SENS:TRAC:MEAS:TRANS:ESAM:AUTO OFF" });
}

// Cuts as many commands out of the transcript as the row expects, starting at the anchor, and
// compares them in order. Commands before and after that run do not matter here.
void TestTraceVisa::setupCommands()
{
    QFETCH(Change, fChange);
    QFETCH(QStringList, cExpected);
    CTraceTestDevice cDevice;
    connectUsb(cDevice);
    QVERIFY(cDevice.SetupTrace(trace(fChange), nullptr));
    const QStringList cCommands = commands(s_pszUsb);
    const int iAt = cCommands.indexOf(cExpected.first());
    // Stops here with the full transcript in the message when the anchor is absent, since the
    // position below would be meaningless.
    QVERIFY2(iAt >= 0, qPrintable(cCommands.join('|')));
    QCOMPARE(cCommands.mid(iAt, cExpected.size()), cExpected);
    QCOMPARE(m_cLog.takeErrors(), QStringList());
}

// Each row changes one value beyond a limit and gives the exact message. An empty message means
// that the set-up has to succeed.
void TestTraceVisa::setupChecks_data()
{
    QTest::addColumn<Change>("fChange");
    QTest::addColumn<QString>("sMessage");
    // The limit itself is still allowed: 8192 points pass, and 8193 in a later row are refused.
    QTest::newRow("points 8192") << Change([](CDeviceZrmZ::TrcConfig& c) { c.iPoints = 8192; }) << QString();
    QTest::newRow("points 0") << Change([](CDeviceZrmZ::TrcConfig& c) { c.iPoints = 0; })
                              << "Video trace length out of range (MAX=8192, SET=0).";
    QTest::newRow("points 8193") << Change([](CDeviceZrmZ::TrcConfig& c) { c.iPoints = 8193; })
                                 << "Video trace length out of range (MAX=8192, SET=8193).";
    QTest::newRow("delay 2") << Change([](CDeviceZrmZ::TrcConfig& c) { c.dTrigDelay = 2.0; })
                             << "Trigger Offset (MIN=-0.005,SET=2).";
    QTest::newRow("frequency") << Change([](CDeviceZrmZ::TrcConfig& c) { c.dFreq = 9e9; })
                               << "Frequency out of range (MIN=5e+07 Hz, MAX=8e+09 Hz).";
    // One more than the largest count of 65536. Too large a count is refused, unlike a count below
    // 1, which is corrected without a message.
    QTest::newRow("count") << Change([](CDeviceZrmZ::TrcConfig& c) { c.iAvgCount = 65537; })
                           << "Average filter count out of range (MAX=65536, SET=65537).";
    QTest::newRow("dropout") << Change([](CDeviceZrmZ::TrcConfig& c) { c.dTrigDropout = 1.5; })
                             << "Dropout time out of range (MAX=1, SET=1.5).";
}

void TestTraceVisa::setupChecks()
{
    QFETCH(Change, fChange);
    QFETCH(QString, sMessage);
    CTraceTestDevice cDevice;
    connectUsb(cDevice);
    QCOMPARE(cDevice.SetupTrace(trace(fChange), nullptr), sMessage.isEmpty());
    // An accepted configuration ends here; the checks below hold for refused ones only.
    if (sMessage.isEmpty())
        return;
    QCOMPARE(m_cLog.takeErrors(), QStringList(sMessage));
    // An empty transcript shows that the limits are checked before the first write, so a refused
    // configuration leaves the sensor as it was.
    QCOMPARE(commands(s_pszUsb), QStringList());
    QCOMPARE(cDevice.m_iMeasMode, 0);
}

// A trace offset a rounding error below the minimum is corrected with a message, while a real
// violation is refused. The two cases lie 1e-12 s and 4e-5 s below the limit.
void TestTraceVisa::offsetTimeTolerance()
{
    CTraceTestDevice cDevice;
    connectUsb(cDevice);
    // The minimum of 1024 points over 1 ms is -4 ms.
    QVERIFY(cDevice.SetupTrace(trace([](CDeviceZrmZ::TrcConfig& c) { c.dTraceOffset = -0.004 - 1e-12; }), nullptr));
    // Both numbers in the message read -0.004, because a difference of 1e-12 is lost in the
    // printed digits.
    QCOMPARE(m_cLog.takeErrors(), QStringList({ "Trace delay is out of range (MIN=-0.004,SET=-0.004).",
                                                "...Correcting to minimum value because this seems to be a rounding problem." }));
    // QCOMPARE tolerates a relative difference of about 1e-12 for doubles. The uncorrected value
    // differs by 2.5e-10 and would fail, so this proves that the member holds the limit itself.
    QCOMPARE(cDevice.m_dTraceOffsetTime, -0.004);
    QVERIFY(commands(s_pszUsb).contains("SENS:TRAC:OFFS:TIME -0.004"));

    QVERIFY(!cDevice.SetupTrace(trace([](CDeviceZrmZ::TrcConfig& c) { c.dTraceOffset = -0.00404; }), nullptr));
    QCOMPARE(m_cLog.takeErrors(), QStringList("Trace delay is out of range (MIN=-0.004,SET=-0.00404)."));
    // The transcript was emptied by the check on the first set-up, so nothing in it means that the
    // refused one sent no command.
    QCOMPARE(commands(s_pszUsb), QStringList());
}

// The commands that select the trace function and its continuous, buffer and averaging modes are
// sent once. A repeated set-up begins at the frequency, four commands further on.
void TestTraceVisa::secondSetupKeepsTheFunction()
{
    CTraceTestDevice cDevice;
    connectUsb(cDevice);
    QVERIFY(cDevice.SetupTrace(trace(), nullptr));
    // Drops the transcript of the first set-up, otherwise its SENS:FUNC would be found below.
    commands(s_pszUsb);
    QVERIFY(cDevice.SetupTrace(trace(), nullptr));
    const QStringList cCommands = commands(s_pszUsb);
    QCOMPARE(cCommands.first(), QStringLiteral("SENS:FREQ 1e+09"));
    QVERIFY(!cCommands.contains("SENS:FUNC \"XTIM:POW\""));
}

// The user's commands are split at the semicolons, empty pieces are dropped and runs of blanks
// shrink to one. Blanks at the start go entirely, but the one before the first semicolon stays,
// hence the expected "SENS:AVER:RES " with a blank at its end.
void TestTraceVisa::extraCommands()
{
    CTraceTestDevice cDevice;
    connectUsb(cDevice);
    QVERIFY(cDevice.SetupTrace(trace([](CDeviceZrmZ::TrcConfig& c) { c.sCommands = "  SENS:AVER:RES ;;  TRIG:HYST   1    "; }),
                               nullptr));
    const QStringList cCommands = commands(s_pszUsb);
    // Seven commands are one filter, the two extra ones and the four closing queries. The extra
    // commands thus run after all regular settings, which they can override, and before the error
    // query.
    QCOMPARE(cCommands.mid(cCommands.size() - 7).join('|'),
             (QStringList({ "STAT:OPER:TRIG:PTR 0", "SENS:AVER:RES ", "TRIG:HYST 1" }) + s_cSetupEnd).join('|'));
}

// Sets up the trace per antenna and checks that the commands a default set-up would send for
// features not used here are left out.
void TestTraceVisa::threeAntennaSetup()
{
    CTraceTestDevice cDevice;
    connectOta(cDevice);
    QVERIFY(cDevice.SetupTrace(trace([](CDeviceZrmZ::TrcConfig& c) {
                                   c.dFreq = 28e9;
                                   c.bOTA = true;
                                   // One bit for each antenna, the lowest for the first: 5 is
                                   // binary 101, so antennas 1 and 3 are enabled and 2 is
                                   // disabled.
                                   c.ucChannelMask = 5;
                                   // Asked for on purpose: the last check expects that no pulse
                                   // analysis command is sent in this mode all the same.
                                   c.bPulseAnalysis = true;
                               }),
                               nullptr));
    QVERIFY(cDevice.m_bOtaTrace);
    const QStringList cCommands = commands(s_szOta);
    // Skips the four commands that select the function. The channel switches must follow directly
    // after the offset correction.
    QCOMPARE(cCommands.mid(4, 6), QStringList({ "SENS:FREQ 2.8e+10", "SENS:CORR:OFFS 0", "SENS:CORR:OFFS:STAT OFF",
                                                "SENS:CHAN1:ENAB ON", "SENS:CHAN2:ENAB OFF", "SENS:CHAN3:ENAB ON" }));
    // filter() matches parts of a command, so a single command containing the text in any form
    // fails the check.
    QVERIFY(cCommands.filter("SGAM").isEmpty());
    QVERIFY(cCommands.filter("SPD").isEmpty());
    QVERIFY(cCommands.filter("SENS:AUX").isEmpty());
    QVERIFY(cCommands.filter("TRAC:MEAS").isEmpty());
}

// Calls setupFqx() alone first and takes its commands as the expectation, so this test need not
// repeat them. The trace set-up must contain the same block directly after the offset correction.
void TestTraceVisa::frequencySelectiveSetup()
{
    CTraceTestDevice cDevice;
    QVERIFY(connectTo(cDevice, QStringLiteral("FQX6"), QStringLiteral("100200")));
    commands(s_pszFqx);
    CFqxSettings cSettings;
    cDevice.setupFqx(&cSettings, true);
    const QStringList cFqx = commands(s_pszFqx);
    QVERIFY(cDevice.SetupTrace(trace(), &cSettings));
    const QStringList cCommands = commands(s_pszFqx);
    const int iAt = cCommands.indexOf("SENS:CORR:OFFS:STAT OFF") + 1;
    QCOMPARE(cCommands.mid(iAt, cFqx.size()).join('|'), cFqx.join('|'));
    QVERIFY(cCommands.filter("SENS:TRAC:REAL").isEmpty());
    QVERIFY(cCommands.filter("SGAM").isEmpty());
}

// Without a sensor type the device is the simulated one and its set-up succeeds with no
// connection. With type and serial number set but nothing connected, the set-up must fail and send
// nothing.
void TestTraceVisa::setupWithoutIo()
{
    // The simulated sensor, also with an over-the-air configuration.
    CTraceTestDevice cSimulated;
    QVERIFY(cSimulated.SetupTrace(trace([](CDeviceZrmZ::TrcConfig& c) { c.bOTA = true; c.dFreq = 1e9; }), nullptr));
    QCOMPARE(cSimulated.m_iMeasMode, 6);
    QVERIFY(cSimulated.m_bOtaTrace);

    CTraceTestDevice cDevice;
    cDevice.SetSensorType(QStringLiteral("ZRM18S"));
    cDevice.SetSensorSerial(QStringLiteral("100937"));
    m_cLog.take();
    cDevice.updateLimits();
    QVERIFY(!cDevice.SetupTrace(trace(), nullptr));
    QVERIFY(m_cLog.takeErrors().contains("Sensor is not connected."));
    QCOMPARE(commands(s_pszUsb), QStringList());
}

// The first failure hits a single write after three have passed, so the set-up breaks off halfway.
// It must report that and must not record the trace mode.
void TestTraceVisa::failingWriteFailsTheSetup()
{
    CTraceTestDevice cDevice;
    connectUsb(cDevice);
    set(s_pszUsb, "fail viWrite = VI_ERROR_IO after 3 times 1");
    QVERIFY(!cDevice.SetupTrace(trace(), nullptr));
    QVERIFY(m_cLog.takeErrors().contains("Error configuring trace measurement."));
    QCOMPARE(cDevice.m_iMeasMode, 0);
    // The sensor refusing a command fails it as well.
    set(s_pszUsb, "fail viWrite = none");
    QVERIFY(!cDevice.SetupTrace(trace([](CDeviceZrmZ::TrcConfig& c) { c.sCommands = "NO:SUCH:CMD"; }), nullptr));
    QVERIFY(m_cLog.takeErrors().contains("Error configuring trace measurement."));
}

// This sensor answers with an average block only. Peak and random values are then filled with the
// averages, so all three arrays hold usable data.
void TestTraceVisa::averageBlock()
{
    CTraceTestDevice cDevice;
    connectOta(cDevice);
    QVERIFY(cDevice.SetupTrace(trace([](CDeviceZrmZ::TrcConfig& c) { c.dFreq = 28e9; }), nullptr));
    commands(s_szOta);
    auto pData = std::make_unique<CDeviceZrmZ::TrcData>();
    QCOMPARE(measure(cDevice, *pData), 0);
    QCOMPARE(pData->iPoints, 1024);
    for (int i = 0; i < 1024; ++i) {
        QVERIFY(pData->adAvg[i] > 0.0);
        QCOMPARE(pData->adPeak[i], pData->adAvg[i]);
        QCOMPARE(pData->adRandom[i], pData->adAvg[i]);
    }
    // The element just after the trace must stay 0, as a sign that no more than the 1024 points
    // were written.
    QCOMPARE(pData->adAvg[1024], 0.0);
    // The floor is put 10 dB below the lowest power the sensor reports.
    QCOMPARE(pData->dFloor, -80.0); // the sensor reports -70 dBm as its lowest power
    // A completed trace clears the flag; with it still set, the next call would wait for the old
    // trace instead of sending INIT:IMM.
    QVERIFY(!cDevice.m_bTraceInitiated);
    QCOMPARE(cDevice.m_cScanBuffer.meanScan.count(), 1024);
    const QStringList cCommands = commands(s_szOta);
    // Reading an event register clears it. Doing so before the start keeps an event left from an
    // earlier trace from being taken for the end of the new one.
    QCOMPARE(cCommands.mid(0, 3), QStringList({ "STAT:OPER:MEAS:EVEN?", "STAT:OPER:TRIG:EVEN?", "INIT:IMM" }));
    QCOMPARE(cCommands.mid(cCommands.size() - 3), QStringList({ "SENS:TRAC:DATA?", "SYST:SERR?", "SYST:SERR?" }));
    QCOMPARE(m_cLog.takeErrors(), QStringList());
}

// The set-up asks for 1000 points, but the block announces 1024: in "f41024" the 4 is the number
// of digits that follow. Its 4096 zero bytes are 1024 floats of 4 bytes, so the block is
// consistent in itself and only its length is unexpected.
void TestTraceVisa::lengthDisagrees()
{
    CTraceTestDevice cDevice;
    connectOta(cDevice);
    QVERIFY(cDevice.SetupTrace(trace([](CDeviceZrmZ::TrcConfig& c) { c.dFreq = 28e9; c.iPoints = 1000; }), nullptr));
    control(QStringLiteral("set %1 block [SENSe]:TRACe:DATA? = bytes:AVGf41024").arg(QLatin1String(s_szOta))
            + QString(QStringLiteral("\\x00")).repeated(4096));
    m_cLog.take();
    CDeviceZrmZ::TrcData* pData = new CDeviceZrmZ::TrcData;
    QCOMPARE(measure(cDevice, *pData), 1);
    QCOMPARE(m_cLog.takeErrors(), QStringList("Returned data length disagrees with expected data length."));
    // Unlike a completed trace, one that ends in this error stays marked as initiated.
    QVERIFY(cDevice.m_bTraceInitiated);
    delete pData;
}

void TestTraceVisa::auxiliaryBlocks_data()
{
    QTest::addColumn<bool>("bWithRandom");
    QTest::newRow("with RND") << true;
    QTest::newRow("without RND") << false;
}

// The three blocks carry different values, so a mix-up of the arrays would show. Without the
// random block the averages take its place.
void TestTraceVisa::auxiliaryBlocks()
{
    QFETCH(bool, bWithRandom);
    CTraceTestDevice cDevice;
    connectUsb(cDevice);
    QVERIFY(cDevice.SetupTrace(trace([](CDeviceZrmZ::TrcConfig& c) { c.iPoints = 2; }), nullptr));
    // AVG 1, 2; MAX 5, 6; RND 3, 4 (when sent).
    QString sBlock = QStringLiteral("bytes:AVGf12\\x00\\x00\\x80\\x3f\\x00\\x00\\x00\\x40"
                                    "MAXf12\\x00\\x00\\xa0\\x40\\x00\\x00\\xc0\\x40");
    if (bWithRandom)
        sBlock += QStringLiteral("RNDf12\\x00\\x00\\x40\\x40\\x00\\x00\\x80\\x40");
    set(s_pszUsb, QStringLiteral("block [SENSe]:TRACe:DATA? = ") + sBlock);
    auto pData = std::make_unique<CDeviceZrmZ::TrcData>();
    QCOMPARE(measure(cDevice, *pData), 0);
    // Three elements are compared for a trace of two points; the third shows that nothing is
    // written past the end.
    QCOMPARE(QVector<double>(pData->adAvg, pData->adAvg + 3), QVector<double>({ 1, 2, 0 }));
    QCOMPARE(QVector<double>(pData->adPeak, pData->adPeak + 3), QVector<double>({ 5, 6, 0 }));
    QCOMPARE(QVector<double>(pData->adRandom, pData->adRandom + 3),
             bWithRandom ? QVector<double>({ 3, 4, 0 }) : QVector<double>({ 1, 2, 0 }));
}

// In this mode the three arrays hold one antenna each instead of average, peak and random values:
// 4, 2 and 1 mW for antennas 1, 2 and 3.
void TestTraceVisa::antennaArrays()
{
    CTraceTestDevice cDevice;
    connectUsb(cDevice);
    set(s_pszUsb, "trace.antennas = 3");
    set(s_pszUsb, "trace.signal = cw");
    set(s_pszUsb, "trace.level = 0.004");
    QVERIFY(cDevice.SetupTrace(trace([](CDeviceZrmZ::TrcConfig& c) { c.bOTA = true; c.ucChannelMask = 7; }), nullptr));
    auto pData = std::make_unique<CDeviceZrmZ::TrcData>();
    QCOMPARE(measure(cDevice, *pData), 0);
    // A step of 97 checks 11 points spread over the trace, from 0 to 970, each within 10 % of its
    // level.
    for (int i = 0; i < 1024; i += 97) {
        QVERIFY(qAbs(pData->adAvg[i] - 0.004) < 0.0004);
        QVERIFY(qAbs(pData->adPeak[i] - 0.002) < 0.0002);
        QVERIFY(qAbs(pData->adRandom[i] - 0.001) < 0.0001);
    }
    // An antenna the block leaves out reads 0 W.
    set(s_pszUsb, QStringLiteral("block [SENSe]:TRACe:DATA? = bytes:C1Af11\\x00\\x00\\x80\\x3f"));
    QVERIFY(cDevice.SetupTrace(trace([](CDeviceZrmZ::TrcConfig& c) { c.bOTA = true; c.iPoints = 1; }), nullptr));
    // The same data object is used again and still holds about 2 and 1 mW from the first trace, so
    // the zeros below prove that the arrays of absent antennas are cleared.
    QCOMPARE(measure(cDevice, *pData), 0);
    QCOMPARE(pData->adAvg[0], 1.0);
    QCOMPARE(pData->adPeak[0], 0.0);
    QCOMPARE(pData->adRandom[0], 0.0);
}

// A time-out does not end the trace in the sensor. The next call goes on waiting for the same one,
// without a second INIT:IMM and with the original start time.
void TestTraceVisa::timeoutKeepsTheTrace()
{
    CTraceTestDevice cDevice;
    connectUsb(cDevice);
    set(s_pszUsb, "trace.trigger = never");
    QVERIFY(cDevice.SetupTrace(trace(), nullptr));
    commands(s_pszUsb);
    // The fraction is dropped: the checks below count on a wait of 2 s, not 2.9 s.
    cDevice.m_dMeasTimeout = 2.9;
    auto pData = std::make_unique<CDeviceZrmZ::TrcData>();
    const quint64 iStartNs = CClock::nowNs();
    QCOMPARE(measure(cDevice, *pData), 3);
    const quint64 iWaitedMs = (CClock::nowNs() - iStartNs) / 1000000;
    QVERIFY2(iWaitedMs >= 2000, qPrintable(QString::number(iWaitedMs)));
    QVERIFY(cDevice.m_bTraceInitiated);
    const QDateTime cStart = pData->cStartTime;
    const QStringList cCommands = commands(s_pszUsb);
    QCOMPARE(cCommands.count("INIT:IMM"), 1);
    // 20 ms polls for 2 s at most, one more for the initial read; a busy
    // machine only makes them fewer.
    QVERIFY2(cCommands.count("STAT:OPER:MEAS:EVEN?") <= 2000 / 20 + 2, qPrintable(QString::number(cCommands.size())));
    QCOMPARE(measure(cDevice, *pData), 3);
    QCOMPARE(commands(s_pszUsb).count("INIT:IMM"), 0);
    QCOMPARE(pData->cStartTime, cStart);
}

// In auto mode the device forces a trigger in each poll cycle once the first second is over. As
// the trace can never complete here, the cycles go on until the time-out.
void TestTraceVisa::autoTriggerEveryCycleFromOneSecond()
{
    CTraceTestDevice cDevice;
    connectUsb(cDevice);
    set(s_pszUsb, "trace.trigger = never");
    // The fixed answer keeps the event register empty, so the trace never ends.
    set(s_pszUsb, "answer STATus:OPERation:MEASuring[:EVENt]? = 0");
    QVERIFY(cDevice.SetupTrace(trace([](CDeviceZrmZ::TrcConfig& c) { c.iTrigMode = 1; }), nullptr));
    commands(s_pszUsb);
    cDevice.m_dMeasTimeout = 5.0;
    auto pData = std::make_unique<CDeviceZrmZ::TrcData>();
    {
        // On the manual clock the polls, not the machine's speed, fill the 5 s:
        // the forced triggers start after the first second whatever the load.
        CClock::setManual(true);
        // Declared after the switch to the manual clock and limited to this block, so it runs just
        // for the duration of the measurement.
        CSleepPump cPump;
        QCOMPARE(measure(cDevice, *pData), 3);
    }
    const QStringList cCommands = commands(s_pszUsb);
    const int iFirst = cCommands.indexOf("TRIG:IMM");
    // This also catches the -1 of a transcript without any forced trigger, which would make the
    // loop below start at a wrong place.
    QVERIFY(iFirst >= 2); // never before the first poll
    // From the first forced trigger on, every cycle ends with one.
    for (int i = iFirst; i + 3 < cCommands.size(); i += 3)
        QCOMPARE(cCommands.mid(i, 3), QStringList({ "TRIG:IMM", "STAT:OPER:MEAS:EVEN?", "STAT:OPER:TRIG:EVEN?" }));
    QVERIFY(cCommands.count("TRIG:IMM") >= 1);
}

// Counterpart with a sensor that does react: the first forced trigger completes the trace, so
// exactly one is sent and the result is 0 instead of a time-out.
void TestTraceVisa::neverTriggeringSensorCompletesAfterForcedTrigger()
{
    CTraceTestDevice cDevice;
    connectUsb(cDevice);
    set(s_pszUsb, "trace.trigger = never");
    QVERIFY(cDevice.SetupTrace(trace([](CDeviceZrmZ::TrcConfig& c) { c.iTrigMode = 1; }), nullptr));
    auto pData = std::make_unique<CDeviceZrmZ::TrcData>();
    {
        // The forced trigger comes after 1 s, the time-out after 2 s: on the
        // scaled clock a slow poll could jump past both, on the manual one the
        // polls alone fill the time.
        CClock::setManual(true);
        CSleepPump cPump;
        QCOMPARE(measure(cDevice, *pData), 0);
    }
    QCOMPARE(commands(s_pszUsb).count("TRIG:IMM"), 1);
}

void TestTraceVisa::stopBeforeTheCall()
{
    CTraceTestDevice cDevice;
    auto pData = std::make_unique<CDeviceZrmZ::TrcData>();
    leaveTraceRunning(cDevice, *pData);
    // A failed check inside the helper returns from the helper only, so the test has to ask for it
    // and leave by itself.
    if (QTest::currentTestFailed())
        return;
    // With the stop flag set before the call, the trace still running is aborted at once: ABOR is
    // the only command, with no poll before it.
    QCOMPARE(measure(cDevice, *pData, true), 4);
    QCOMPARE(commands(s_pszUsb), QStringList("ABOR"));
    QVERIFY(!cDevice.m_bTraceInitiated);
}

// The queue is read twice after a trace, and the two answers serve different purposes. The first
// becomes the error text, left empty for code 0; the second decides about the overrange flag. An
// overload in the first answer therefore sets the text but not the flag.
void TestTraceVisa::errorQueue()
{
    CTraceTestDevice cDevice;
    connectUsb(cDevice);
    QVERIFY(cDevice.SetupTrace(trace(), nullptr));
    auto pData = std::make_unique<CDeviceZrmZ::TrcData>();
    set(s_pszUsb, "serr.queue = 1,\"Sensor overload\"|0,\"No error\"");
    QCOMPARE(measure(cDevice, *pData), 0);
    QCOMPARE(pData->sError, QStringLiteral("1,\"Sensor overload\""));
    QVERIFY(!pData->bOverrange);
    set(s_pszUsb, "serr.queue = 0,\"No Error\"|2,\"Overload\"");
    QCOMPARE(measure(cDevice, *pData), 0);
    QCOMPARE(pData->sError, QString());
    QVERIFY(pData->bOverrange);
}

// Each of the 19 queries is answered with its own position, 1 to 19, so a value stored in the
// wrong field shows up as a wrong number.
void TestTraceVisa::pulseResultsInQueryOrder()
{
    CTraceTestDevice cDevice;
    connectUsb(cDevice);
    QVERIFY(cDevice.SetupTrace(trace([](CDeviceZrmZ::TrcConfig& c) { c.bPulseAnalysis = true; }), nullptr));
    const char* const apszQueries[] = {
        "SENS:TRAC:MEAS:PULS:DCYC?", "SENS:TRAC:MEAS:PULS:DUR?", "SENS:TRAC:MEAS:PULS:PER?",
        "SENS:TRAC:MEAS:TRAN:POS:DUR?", "SENS:TRAC:MEAS:TRAN:POS:OCC?", "SENS:TRAC:MEAS:TRAN:POS:OVER?",
        "SENS:TRAC:MEAS:TRAN:NEG:DUR?", "SENS:TRAC:MEAS:TRAN:NEG:OCC?", "SENS:TRAC:MEAS:TRAN:NEG:OVER?",
        "SENS:TRAC:MEAS:POW:AVG?", "SENS:TRAC:MEAS:POW:MIN?", "SENS:TRAC:MEAS:POW:MAX?",
        "SENS:TRAC:MEAS:POW:PULS:TOP?", "SENS:TRAC:MEAS:POW:PULS:BASE?", "SENS:TRAC:MEAS:POW:LREF?",
        "SENS:TRAC:MEAS:POW:HREF?", "SENS:TRAC:MEAS:POW:REF?", "SENS:TRAC:MEAS:TRANS:ESAM:AUTO?",
        "SENS:TRAC:MEAS:TRANS:SPER?",
    };
    QStringList cExpected;
    for (int i = 0; i < 19; ++i) {
        cExpected << QLatin1String(apszQueries[i]);
        set(s_pszUsb, QStringLiteral("answer %1 = %2").arg(QLatin1String(apszQueries[i])).arg(i + 1));
    }
    commands(s_pszUsb);
    auto pData = std::make_unique<CDeviceZrmZ::TrcData>();
    QCOMPARE(measure(cDevice, *pData), 0);
    const QStringList cCommands = commands(s_pszUsb);
    // The results are queried directly after the trace data, before anything else is sent.
    const int iAt = cCommands.indexOf("SENS:TRAC:DATA?") + 1;
    QCOMPARE(cCommands.mid(iAt, 19), cExpected);
    QVERIFY(pData->bPulseValid);
    // The fields in the order of their queries, so element i must hold i + 1. The last one, the
    // duration reference, is asked for after the low and high references.
    const double adFields[] = { pData->dDutyCycle, pData->dPulseWidth, pData->dPulsePeriod, pData->dRiseTime,
                                pData->dRiseOccurrence, pData->dRiseOvershoot, pData->dFallTime,
                                pData->dFallOccurrence, pData->dFallOvershoot, pData->dPulseAvg, pData->dPulseMin,
                                pData->dPulseMax, pData->dPulseTop, pData->dPulseBase, pData->dRefLowLevel,
                                pData->dRefHighLevel, pData->dRefDurationLevel };
    for (int i = 0; i < 17; ++i)
        QCOMPARE(adFields[i], double(i + 1));
    // The last two answers are checked apart: 18 is not 0 and reads as true for the flag, and 19
    // is the sample period.
    QVERIFY(pData->bEquivSampling);
    QCOMPARE(pData->dSamplePeriod, 19.0);
}

// The settings are read back from the sensor after the trace data and before the error queue, so
// an error they cause is still seen in the same call.
void TestTraceVisa::frequencySelectiveReadBack()
{
    CTraceTestDevice cDevice;
    QVERIFY(connectTo(cDevice, QStringLiteral("FQX6"), QStringLiteral("100200")));
    CFqxSettings cSettings;
    QVERIFY(cDevice.SetupTrace(trace(), &cSettings));
    commands(s_pszFqx);
    CFqxMeasData cMeas;
    auto pData = std::make_unique<CDeviceZrmZ::TrcData>();
    QCOMPARE(measure(cDevice, *pData, false, &cMeas), 0);
    const QStringList cCommands = commands(s_pszFqx);
    const int iAt = cCommands.indexOf("SENS:TRAC:DATA?");
    QVERIFY(cCommands.indexOf("SENS:BAND:RES:TYPE?") > iAt);
    QVERIFY(cCommands.indexOf("SENS:BAND:RES:TYPE?") < cCommands.indexOf("SYST:SERR?"));
}

void TestTraceVisa::abortTrace()
{
    CTraceTestDevice cDevice;
    auto pData = std::make_unique<CDeviceZrmZ::TrcData>();
    leaveTraceRunning(cDevice, *pData);
    if (QTest::currentTestFailed())
        return;
    QCOMPARE(cDevice.AbortTrace(), 0);
    QCOMPARE(commands(s_pszUsb), QStringList("ABOR"));
    QVERIFY(!cDevice.m_bTraceInitiated);
    set(s_pszUsb, "fail viWrite = VI_ERROR_IO");
    // The flag is already cleared at this point, yet the failing write is reported. ABOR is thus
    // sent whether or not a trace is marked as running.
    QCOMPARE(cDevice.AbortTrace(), 1);
}

void TestTraceVisa::legacyAndSimulatedSensorsTakeTheLegacyTrace()
{
    // The simulated sensor measures through the legacy simulation.
    CTraceTestDevice cDevice;
    QVERIFY(cDevice.SetupTrace(trace([](CDeviceZrmZ::TrcConfig& c) { c.iPoints = 256; }), nullptr));
    auto pData = std::make_unique<CDeviceZrmZ::TrcData>();
    QCOMPARE(measure(cDevice, *pData), 0);
    QCOMPARE(pData->iPoints, 256);
    // The simulated trace contains noise, so the test asks for at least one positive value instead
    // of fixed numbers.
    QVERIFY(std::any_of(pData->adAvg, pData->adAvg + 256, [](double d) { return d > 0.0; }));
    // A legacy set-up refuses the legacy driver's over-the-air configuration.
    CTraceTestDevice cLegacy;
    QVERIFY(cLegacy.SetSensorType(QStringLiteral("ZRM-Z11")));
    m_cLog.take();
    QVERIFY(!cLegacy.SetupTrace(trace(), nullptr));
    // No message may name CDeviceVisa, which shows that the refusal was not logged under the name
    // of the new class.
    QVERIFY(m_cLog.takeErrors().filter("CDeviceVisa").isEmpty());
}

QTEST_GUILESS_MAIN(TestTraceVisa)
#include "tst_trace_visa.moc"
