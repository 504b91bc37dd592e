// Continuous average and the over-the-air single mode of the new generation
// against the simulated VISA library: the set-up transcripts with the
// averaging reset, the measurement's result codes (complete, time-out, stop),
// overload and the sensor's error text, the start-and-poll pair, the antenna
// values with their NaN rules, and the simulated three-antenna sensor.
#include "CVisaSensorTest.h"

#include "CContavRules.h"
#include "CDeviceVisa.h"

#include <atomic>
#include <cmath>

namespace {

// Reaches the continuous-average state of the device.
class CContavVisaDevice : public CDeviceVisa
{
public:
    using CDeviceVisa::m_bContInitiated;
    using CDeviceVisa::m_dMeasTimeout;
    using CDeviceVisa::m_iMeasMode;
};

typedef CDeviceZrmZ::ContConfig Config;

// Starts from a default Config and lets the caller alter it in place, so a data row names just the
// fields in which it differs from the defaults.
Config changed(const std::function<void(Config&)>& fChange)
{
    Config cConfig;
    fChange(cConfig);
    return cConfig;
}

// init() defines the sensor under this name, and connect() compares against it to choose the type
// and serial number. The 300001 in it has to agree with the one in the identification and in
// connect().
const char* const s_pszOta = "USB0::0x1D7E::0x0195::300001::INSTR";

// What updateLimits() asks after a set-up, and the error check before it.
const QStringList s_cSetupEnd = {":SYST:ERR?", "SYST:INFO?", "SENS:FREQ? MIN", "SENS:FREQ? MAX"};
// Sent before s_cSetupEnd by both kinds of set-up. Exact transcript checks append the two lists in
// this order.
const QStringList s_cFilters = {"STAT:OPER:MEAS:NTR 2", "STAT:OPER:MEAS:PTR 0", "STAT:OPER:TRIG:NTR 2",
                                "STAT:OPER:TRIG:PTR 0"};

} // namespace

// Lets QTest::addColumn and QFETCH carry a Config as test data. The macro has to stand at global
// scope, so it cannot move into the unnamed namespace above.
Q_DECLARE_METATYPE(CDeviceZrmZ::ContConfig)

class TestContavVisa : public CVisaSensorTest
{
    Q_OBJECT

private slots:
    void init();

    void firstSetupSendsTheWholeSequence();
    // Qt Test finds the rows through the name with _data appended and runs the test once per row,
    // with init() before each run. Renaming one function of such a pair without the other cuts the
    // test off from its rows.
    void repeatedSetupResetsAveragingOnlyOnChange_data();
    void repeatedSetupResetsAveragingOnlyOnChange();
    void refusedSetupSendsNothing();
    void failingWriteEndsTheSetup();
    void frequencySelectivePath_data();
    void frequencySelectivePath();
    void failingFetchEndsTheMeasurement();

    void measurementCompletes();
    void measurementTimesOutWithoutAbort();
    void measurementStopsOnRequest();
    void staticErrorReport_data();
    void staticErrorReport();
    void startAndPoll();
    void fetchWithTwoValuesFails();

    void overTheAirSetupSendsTheTransmitPaths_data();
    void overTheAirSetupSendsTheTransmitPaths();
    void overTheAirValues_data();
    void overTheAirValues();
    void overTheAirFetchChecksTheCountFirst();
    void simulatedOverTheAirSensor();

private:
    // Connects a device to the sensor of that type and empties the transcript.
    void connect(CContavVisaDevice& cDevice, const char* pszResource)
    {
        // Compares the text, not the pointers. Any resource other than s_pszOta is taken for the
        // ZRM18S with serial number 100937.
        const bool bOta = QLatin1String(pszResource) == QLatin1String(s_pszOta);
        // A failing QVERIFY returns from this helper only. The calling test is marked as failed
        // but carries on with a device that may not be connected.
        QVERIFY(connectTo(cDevice, bOta ? "ZRMM3" : "ZRM18S", bOta ? "300001" : "100937"));
        commands(pszResource);
        m_cLog.take();
    }
    // Runs one blocking measurement and hands back its result code: 0 for complete, 1 for a failed
    // query, 2 for a time-out and 4 for a stop.
    int measure(CContavVisaDevice& cDevice, CDeviceZrmZ::ContData& cData, bool bStop = false)
    {
        // The stop request is already set when MeasureContav() begins, so the stop path is tested
        // without a second thread or any dependence on timing.
        std::atomic<bool> bStopFlag{bStop};
        std::atomic<bool> bReconfigure{false};
        CPrecisionTimer cTimer;
        return cDevice.MeasureContav(cData, &bStopFlag, &bReconfigure, cTimer, nullptr);
    }
    // The counterpart of measure() for the antenna values. Its stop flag stays false, so a call
    // ends only by completing, failing or timing out.
    int measureOta(CContavVisaDevice& cDevice, CDeviceZrmZ::ContData3Ch& cData)
    {
        std::atomic<bool> bStop{false};
        std::atomic<bool> bReconfigure{false};
        CPrecisionTimer cTimer;
        return cDevice.MeasureOTASingle(cData, &bStop, &bReconfigure, cTimer);
    }
};

void TestContavVisa::init()
{
    CVisaSensorTest::init();
    // A section named after the resource, followed by its keys, one per line. The identification
    // holds the type ZRMM3 and the serial number 300001 that connect() asks for.
    control(QStringLiteral("define\n[%1]\nmodel = sensor\nidn = VALDMARK,ZRMM3,1426.0001K02/300001,16.01.00\n")
                .arg(QLatin1String(s_pszOta)));
}

void TestContavVisa::firstSetupSendsTheWholeSequence()
{
    CContavVisaDevice cDevice;
    connect(cDevice, s_pszUsb);
    Config cConfig;
    cConfig.dFreq = 2.5e9;
    cConfig.dOffset = -3.5;
    cConfig.bAvgAuto = false;
    cConfig.lAvgCount = 64;
    cConfig.dDutyCycle = 150; // sent, though not checked, while the correction is off
    cConfig.bSParam = true;
    cConfig.iSParamDevice = 2;
    // The text is split at the semicolons and empty pieces are dropped, so one command remains. It
    // goes out after TRIG:SOUR IMM and so replaces the SENS:AVER:TCON MOV sent earlier, but still
    // comes before the averaging reset.
    cConfig.sCommands = ";;SENS:AVER:TCON REP;";
    QVERIFY(cDevice.SetupContav(cConfig, nullptr));
    QCOMPARE(commands(s_pszUsb),
             QStringList({"ABORT", "SENS:FUNC \"POW:AVG\"", "INIT:CONT OFF", "SENS:POW:AVG:BUFF:STAT OFF",
                          "SENS:AVER:TCON MOV", "SENS:FREQ 2.5e+09", "SENS:CORR:OFFS -3.5", "SENS:CORR:OFFS:STAT ON",
                          "SENS:CORR:DCYC 150", "SENS:CORR:DCYC:STAT OFF", "SENS:SGAM:MAGN 0.5",
                          "SENS:SGAM:PHAS 0.5", "SENS:SGAM:CORR:STAT OFF", "SENS:CORR:SPD:SEL 2",
                          "SENS:CORR:SPD:STAT ON", "SENS:POW:AVG:APER 0.001", "SENS:POW:AVG:SMO:STAT OFF",
                          "SENS:AVER:STAT ON", "SENS:AVER:COUN:AUTO OFF", "SENS:AVER:COUN 64", "TRIG:SOUR IMM",
                          "SENS:AVER:TCON REP", "SENS:AVER:RES"})
                 + s_cFilters + s_cSetupEnd);
    // The mode is 1 after SetupContav(), 7 after SetupOTASingle() and 0 while neither set-up has
    // succeeded.
    QCOMPARE(cDevice.m_iMeasMode, 1);
    // Leaving out the first letter catches both "Error" and "error" in the log.
    QCOMPARE(m_cLog.take().filter(QStringLiteral("rror")), QStringList());
}

void TestContavVisa::repeatedSetupResetsAveragingOnlyOnChange_data()
{
    QTest::addColumn<Config>("cSecond");
    QTest::addColumn<bool>("bReset");
    QTest::newRow("same, automatic averaging") << Config() << false;
    // An aperture shift of 1e-10 s against the default of 0.001 s does not count as a change, so
    // the averaging goes on. The 2 Hz in the next row do count, even against a frequency of 1 GHz.
    QTest::newRow("aperture by 0.1 ns") << changed([](Config& c) { c.dAperture += 1e-10; }) << false;
    QTest::newRow("frequency by 2 Hz") << changed([](Config& c) { c.dFreq += 2; }) << true;
}

void TestContavVisa::repeatedSetupResetsAveragingOnlyOnChange()
{
    QFETCH(Config, cSecond);
    QFETCH(bool, bReset);
    CContavVisaDevice cDevice;
    connect(cDevice, s_pszUsb);
    QVERIFY(cDevice.SetupContav(Config(), nullptr));
    // Discards the first set-up, which always selects the function and resets the averaging. The
    // checks below must see the second one alone.
    commands(s_pszUsb);
    m_cLog.take();
    QVERIFY(cDevice.SetupContav(cSecond, nullptr));
    const QStringList cCommands = commands(s_pszUsb);
    // The function is selected only when the mode changes, and the first set-up has already made
    // it 1.
    QVERIFY(!cCommands.contains("SENS:FUNC \"POW:AVG\""));
    QCOMPARE(cCommands.contains("SENS:AVER:RES"), bReset);
    // The settings themselves are sent again even when nothing has changed. Only the function
    // selection and the reset are left out.
    QVERIFY(cCommands.contains("SENS:AVER:COUN:AUTO:RES 3"));
}

void TestContavVisa::refusedSetupSendsNothing()
{
    CContavVisaDevice cDevice;
    connect(cDevice, s_pszUsb);
    Config cConfig;
    // This gives 1048577, the number expected in both messages. The count is refused although
    // bAvgAuto keeps its default and the count itself would not be used.
    cConfig.lAvgCount = (1 << 20) + 1; // checked with automatic averaging too
    QVERIFY(!cDevice.SetupContav(cConfig, nullptr));
    QVERIFY(!cDevice.SetupOTASingle(cConfig));
    QCOMPARE(commands(s_pszUsb), QStringList());
    // One message from each of the two set-ups, which shows that both apply the same range check
    // before anything is sent.
    QCOMPARE(m_cLog.take(), QStringList({"Average count out of range (1048577).", "Average count out of range (1048577)."}));
    QCOMPARE(cDevice.m_iMeasMode, 0);
    // From here on the configuration is valid, so the refusals can only come from the missing
    // connection.
    QVERIFY(cDevice.device_disconnect());
    m_cLog.take();
    QVERIFY(!cDevice.SetupContav(Config(), nullptr));
    QVERIFY(!cDevice.InitContav());
    QCOMPARE(m_cLog.take(), QStringList({"Sensor is not connected.", "Sensor is not connected."}));
}

void TestContavVisa::failingWriteEndsTheSetup()
{
    CContavVisaDevice cDevice;
    connect(cDevice, s_pszUsb);
    set(s_pszUsb, "fail viWrite = VI_ERROR_TMO after 6 times 1");
    // Six writes pass and the seventh fails once. The function selection is the second command of
    // the sequence, so it has already gone out by then.
    QVERIFY(!cDevice.SetupContav(Config(), nullptr));
    // The mode must not stay at 1 after a partial set-up. Otherwise the next one would take the
    // function as selected and skip both SENS:FUNC and the averaging reset.
    QCOMPARE(cDevice.m_iMeasMode, 0);
    QVERIFY(m_cLog.take().contains("Cannot configure continuous power measurement."));
    // The next set-up selects the function again and succeeds.
    commands(s_pszUsb);
    QVERIFY(cDevice.SetupContav(Config(), nullptr));
    QVERIFY(commands(s_pszUsb).contains("SENS:FUNC \"POW:AVG\""));
    QCOMPARE(cDevice.m_iMeasMode, 1);
}

void TestContavVisa::frequencySelectivePath_data()
{
    QTest::addColumn<bool>("bSettings");
    QTest::newRow("with settings") << true;
    QTest::newRow("without settings") << false;
}

void TestContavVisa::frequencySelectivePath()
{
    QFETCH(bool, bSettings);
    CContavVisaDevice cDevice;
    // Calls connectTo() directly, because connect() knows only the two other sensor types.
    QVERIFY(connectTo(cDevice, QStringLiteral("FQX6"), QStringLiteral("100200")));
    commands(s_pszFqx);
    CFqxSettings cSettings;
    // The pointer decides the path: with settings the resolution bandwidth is sent, with a null
    // pointer the ordinary corrections and smoothing are.
    QVERIFY(cDevice.SetupContav(Config(), bSettings ? &cSettings : nullptr));
    const QStringList cCommands = commands(s_pszFqx);
    // Its own settings replace the gamma and S-parameter corrections and smoothing.
    QCOMPARE(cCommands.contains("SENS:SGAM:CORR:STAT OFF"), !bSettings);
    QCOMPARE(cCommands.contains("SENS:POW:AVG:SMO:STAT OFF"), !bSettings);
    // isEmpty() turns the sense round: the bandwidth command must be present with settings and
    // absent without them.
    QCOMPARE(cCommands.filter("SENS:BAND:RES").isEmpty(), !bSettings);
    QVERIFY(cCommands.contains("SENS:POW:AVG:APER 0.001"));
}

void TestContavVisa::failingFetchEndsTheMeasurement()
{
    CContavVisaDevice cDevice;
    connect(cDevice, s_pszUsb);
    set(s_pszUsb, "cav.meastime = 0");
    // The set-up has to come before the failure is armed. Its own queries, such as SYST:ERR?,
    // would otherwise use up the two reads that are allowed to pass.
    QVERIFY(cDevice.SetupContav(Config(), nullptr));
    m_cLog.take();
    // The reads of the two event registers pass; the one of the peak fails.
    set(s_pszUsb, "fail viRead = VI_ERROR_TMO after 2 times 1");
    CDeviceZrmZ::ContData cData;
    QCOMPARE(measure(cDevice, cData), 1);
    QVERIFY(m_cLog.take().contains("Continuous average measurement failed."));
    // The failure drops the started measurement, so a later call begins with a new INIT:IMM
    // instead of waiting for this one.
    QVERIFY(!cDevice.m_bContInitiated);
}

void TestContavVisa::measurementCompletes()
{
    CContavVisaDevice cDevice;
    connect(cDevice, s_pszUsb);
    set(s_pszUsb, "cav.meastime = 0");
    set(s_pszUsb, "cav.level = 3e-3");
    QVERIFY(cDevice.SetupContav(Config(), nullptr));
    commands(s_pszUsb);
    m_cLog.take();
    CDeviceZrmZ::ContData cData;
    QCOMPARE(measure(cDevice, cData), 0);
    // The readings are noisy, so the level of 3e-3 is checked to within 10 percent.
    QVERIFY2(std::fabs(cData.dAvg - 3e-3) < 3e-4, qPrintable(QString::number(cData.dAvg)));
    QVERIFY(cData.dPeak > 1.2 * cData.dAvg);
    QCOMPARE(cData.iAvgCount, 16);
    QCOMPARE(cData.dAperture, 0.001);
    QVERIFY(!cData.bOverrange);
    QCOMPARE(cData.sError, QString());
    // Set because a completed measurement at once starts the next one, as the closing INIT:IMM in
    // the transcript shows.
    QVERIFY(cDevice.m_bContInitiated);
    // The peak is fetched first and the average second, so the feed is left on the average when
    // the next measurement starts.
    const QStringList cValues = {"CALC:FEED \"POW:PEAK\"", "FETCH?", "CALC:FEED \"POW:AVER\"", "FETCH?",
                                 "SYST:SERR?", "SENS:AVER:COUN?", "SENS:POW:AVG:APER?", "INIT:IMM"};
    // The first read of the event register clears what an earlier measurement left there. Without
    // it, the poll after INIT:IMM could take an old event for the new result. With a measuring
    // time of 0, one poll is enough.
    QCOMPARE(commands(s_pszUsb),
             QStringList({"STAT:OPER:MEAS:EVEN?", "INIT:IMM", "STAT:OPER:MEAS:EVEN?"}) + cValues);
    // The next call waits for the measurement already started.
    QCOMPARE(measure(cDevice, cData), 0);
    QCOMPARE(commands(s_pszUsb), QStringList("STAT:OPER:MEAS:EVEN?") + cValues);
    QCOMPARE(m_cLog.take(), QStringList());
}

void TestContavVisa::measurementTimesOutWithoutAbort()
{
    CContavVisaDevice cDevice;
    connect(cDevice, s_pszUsb);
    set(s_pszUsb, "cav.meastime = 1e6");
    QVERIFY(cDevice.SetupContav(Config(), nullptr));
    commands(s_pszUsb);
    m_cLog.take();
    // The limit is the whole seconds of the time-out: 2 s of 2.9 s.
    cDevice.m_dMeasTimeout = 2.9;
    // The fraction is cut off, not rounded: 2.9 s gives 2000 ms, not 3000 ms.
    QCOMPARE(CContavRules::timeoutMs(2.9), 2000);
    CDeviceZrmZ::ContData cData;
    const quint64 iStartNs = CClock::nowNs();
    QCOMPARE(measure(cDevice, cData), 2);
    QVERIFY((CClock::nowNs() - iStartNs) / 1000000 >= 2000);
    QCOMPARE(m_cLog.take(), QStringList("Power measurement did not complete in time and was aborted."));
    const QStringList cCommands = commands(s_pszUsb);
    // The list was emptied after the set-up, and contains() matches whole entries, so the ABORT of
    // the set-up cannot interfere here.
    QVERIFY(!cCommands.contains("ABOR"));
    QCOMPARE(cCommands.count("INIT:IMM"), 1);
    // The next call waits for the same measurement.
    QVERIFY(cDevice.m_bContInitiated);
    // The time limit starts afresh with each call, while the sensor goes on with the measurement
    // started by the first one.
    QCOMPARE(measure(cDevice, cData), 2);
    QCOMPARE(commands(s_pszUsb).count("INIT:IMM"), 0);
}

void TestContavVisa::measurementStopsOnRequest()
{
    CContavVisaDevice cDevice;
    connect(cDevice, s_pszUsb);
    set(s_pszUsb, "cav.meastime = 1e6");
    QVERIFY(cDevice.SetupContav(Config(), nullptr));
    commands(s_pszUsb);
    m_cLog.take();
    CDeviceZrmZ::ContData cData;
    // A marker value: it must survive, because a stopped measurement leaves the results as they
    // were.
    cData.dAvg = -1;
    QCOMPARE(measure(cDevice, cData, true), 4);
    QCOMPARE(cData.dAvg, -1.0);
    QVERIFY(!cDevice.m_bContInitiated);
    // Even with the stop requested beforehand, the measurement is started and polled once before
    // the flag takes effect. ABOR then ends it on the sensor, unlike after a time-out.
    QCOMPARE(commands(s_pszUsb), QStringList({"STAT:OPER:MEAS:EVEN?", "INIT:IMM", "STAT:OPER:MEAS:EVEN?", "ABOR"}));
    // The next call starts anew.
    QCOMPARE(measure(cDevice, cData, true), 4);
    // A stop clears m_bContInitiated, so the second call has to send its own INIT:IMM.
    QCOMPARE(commands(s_pszUsb).count("INIT:IMM"), 1);
    QCOMPARE(m_cLog.take(), QStringList());
}

// The words "overload" and "overrange" set the flag whatever their case. Any other error passes on
// its text but leaves the flag false, and "No Error" gives an empty text.
void TestContavVisa::staticErrorReport_data()
{
    QTest::addColumn<QString>("sAnswer");
    QTest::addColumn<bool>("bOverload");
    QTest::addColumn<QString>("sError");
    QTest::newRow("no error in any case") << "0,\"No Error\"" << false << QString();
    QTest::newRow("overload") << "1,\"Sensor overload\"" << true << "1,\"Sensor overload\"";
    QTest::newRow("overrange in capitals") << "2,\"OVERRANGE\"" << true << "2,\"OVERRANGE\"";
    QTest::newRow("other error") << "3,\"Temperature\"" << false << "3,\"Temperature\"";
}

void TestContavVisa::staticErrorReport()
{
    QFETCH(QString, sAnswer);
    QFETCH(bool, bOverload);
    QFETCH(QString, sError);
    CContavVisaDevice cDevice;
    connect(cDevice, s_pszUsb);
    set(s_pszUsb, "cav.meastime = 0");
    set(s_pszUsb, QStringLiteral("answer SYST:SERR? = %1").arg(sAnswer));
    QVERIFY(cDevice.SetupContav(Config(), nullptr));
    CDeviceZrmZ::ContData cData;
    // Old text shows that a measurement without an error empties the field rather than leaving it
    // alone.
    cData.sError = QStringLiteral("old");
    // An error reported by the sensor does not alter the result code. Callers have to look at
    // bOverrange and sError as well.
    QCOMPARE(measure(cDevice, cData), 0);
    QCOMPARE(cData.bOverrange, bOverload);
    QCOMPARE(cData.sError, sError);
}

void TestContavVisa::startAndPoll()
{
    CContavVisaDevice cDevice;
    connect(cDevice, s_pszUsb);
    set(s_pszUsb, "cav.meastime = 10");
    QVERIFY(cDevice.SetupContav(Config(), nullptr));
    commands(s_pszUsb);
    m_cLog.take();
    QVERIFY(cDevice.InitContav());
    // The flag belongs to MeasureContav() alone. A measurement started by InitContav() is followed
    // only through the event register.
    QVERIFY(!cDevice.m_bContInitiated);
    double dAverage = -1, dPeak = -1, dAperture = -1;
    long lCount = -1;
    // The code 5 means not ready yet. The outputs keep their values, as the -1 below shows.
    QCOMPARE(cDevice.FetchContavIfReady(&dAverage, &dPeak, &lCount, &dAperture), 5);
    QCOMPARE(dAverage, -1.0);
    // Moves the simulated clock past the measuring time instead of waiting for it.
    control("clock advance 10000");
    QCOMPARE(cDevice.FetchContavIfReady(&dAverage, &dPeak, &lCount, &dAperture), 0);
    QVERIFY2(std::fabs(dAverage - 1e-3) < 1e-4, qPrintable(QString::number(dAverage)));
    QVERIFY(dPeak > dAverage);
    QCOMPARE(lCount, 16L);
    QCOMPARE(dAperture, 0.001);
    // Two polls appear, one for each fetch call so far. Unlike MeasureContav(), this pair neither
    // asks SYST:SERR? nor starts another measurement after the values.
    QCOMPARE(commands(s_pszUsb),
             QStringList({"STAT:OPER:MEAS:EVEN?", "STAT:OPER:TRIG:EVEN?", "INIT:IMM", "STAT:OPER:MEAS:EVEN?",
                          "STAT:OPER:MEAS:EVEN?", "CALC:FEED \"POW:PEAK\"", "FETCH?", "CALC:FEED \"POW:AVER\"",
                          "FETCH?", "SENS:AVER:COUN?", "SENS:POW:AVG:APER?"}));
    // No new measurement is started: the register stays empty.
    QCOMPARE(cDevice.FetchContavIfReady(&dAverage, &dPeak, &lCount, &dAperture), 5);
    QCOMPARE(m_cLog.take(), QStringList());
}

void TestContavVisa::fetchWithTwoValuesFails()
{
    // The three-antenna sensor has no auxiliary values: one "FETCH?" answer.
    CContavVisaDevice cDevice;
    connect(cDevice, s_pszOta);
    set(s_pszOta, "cav.meastime = 0");
    QVERIFY(cDevice.SetupContav(Config(), nullptr));
    QVERIFY(cDevice.InitContav());
    double dAverage = -1, dPeak = -1, dAperture = -1;
    long lCount = -1;
    QCOMPARE(cDevice.FetchContavIfReady(&dAverage, &dPeak, &lCount, &dAperture), 0);
    // The single answer serves as both the peak and the average.
    QCOMPARE(dPeak, dAverage);
    set(s_pszOta, "answer FETCH? = 1e-3;2e-3");
    // The fetch before has used up the event, so a new start is needed to get as far as the FETCH?
    // query again.
    QVERIFY(cDevice.InitContav());
    m_cLog.take();
    // The successful fetch has overwritten the marker. It is set again to show that the faulty
    // answer is not passed on.
    dAverage = -1;
    QCOMPARE(cDevice.FetchContavIfReady(&dAverage, &dPeak, &lCount, &dAperture), 1);
    QCOMPARE(dAverage, -1.0);
    QCOMPARE(m_cLog.take(), QStringList({"Invalid sensor result from FETCH? query.",
                                         "Continuous average measurement failed."}));
}

void TestContavVisa::overTheAirSetupSendsTheTransmitPaths_data()
{
    // The mask has three groups: bits 0 to 2 enable antennas 1 to 3, bits 4 to 6 select their
    // transmit paths, and bits 8 to 10 switch those paths on. In 255 the first two groups are full
    // and the third is empty.
    QTest::addColumn<int>("iMask");
    QTest::addColumn<QStringList>("cAntennas");
    // The default mask offers all three transmit paths and leaves them off.
    QTest::newRow("default mask") << 255
                                  << QStringList({"SENS:CHAN1:ENAB 1", "SENS:CHAN2:ENAB 1", "SENS:CHAN3:ENAB 1",
                                                  "SOUR:FREQ 1000000000", "CONTROL1:APOW:STAT OFF",
                                                  "OUTPUT1:STATE OFF; *OPC?", "CONTROL2:APOW:STAT OFF",
                                                  "OUTPUT2:STATE OFF; *OPC?", "CONTROL3:APOW:STAT OFF",
                                                  "OUTPUT3:STATE OFF; *OPC?"});
    // 0x11 sets bits 0 and 4: antenna 1 and its path, which stays off because bit 8 is clear.
    QTest::newRow("antenna 1 with its path") << 0x11
                                             << QStringList({"SENS:CHAN1:ENAB 1", "SENS:CHAN2:ENAB 0",
                                                             "SENS:CHAN3:ENAB 0", "SOUR:FREQ 1000000000",
                                                             "CONTROL1:APOW:STAT OFF", "OUTPUT1:STATE OFF; *OPC?"});
    // 0x465 sets bits 0, 2, 5, 6 and 10: antennas 1 and 3, paths 2 and 3, with path 3 on. Path 2
    // gets no commands because its antenna is disabled.
    QTest::newRow("path 3 on, antenna 2 off") << 0x465
                                              << QStringList({"SENS:CHAN1:ENAB 1", "SENS:CHAN2:ENAB 0",
                                                              "SENS:CHAN3:ENAB 1", "SOUR:FREQ 1000000000",
                                                              "CONTROL3:APOW:STAT ON", "OUTPUT3:STATE ON; *OPC?"});
    // With bits 4 to 6 clear, not even the source frequency is sent.
    QTest::newRow("no transmit paths") << 0x07
                                       << QStringList({"SENS:CHAN1:ENAB 1", "SENS:CHAN2:ENAB 1", "SENS:CHAN3:ENAB 1"});
}

void TestContavVisa::overTheAirSetupSendsTheTransmitPaths()
{
    QFETCH(int, iMask);
    QFETCH(QStringList, cAntennas);
    CContavVisaDevice cDevice;
    connect(cDevice, s_pszOta);
    Config cConfig;
    cConfig.iChannelMask = iMask;
    QVERIFY(cDevice.SetupOTASingle(cConfig));
    QCOMPARE(cDevice.m_iMeasMode, 7);
    const QStringList cCommands = commands(s_pszOta);
    // The antenna commands follow directly after the trigger source. If that command were absent,
    // indexOf() would give -1 and the comparison would start at entry 0 and fail.
    const int iFirst = cCommands.indexOf("TRIG:SOUR IMM") + 1;
    QCOMPARE(cCommands.mid(iFirst, cAntennas.size()), cAntennas);
    // Comparing everything up to the end also catches surplus antenna commands, which would push
    // the reset out of its place.
    QCOMPARE(cCommands.mid(iFirst + cAntennas.size()), QStringList("SENS:AVER:RES") + s_cFilters + s_cSetupEnd);
    QVERIFY(cCommands.startsWith("ABORT"));
    QVERIFY(cCommands.contains("SENS:FUNC \"POW:AVG\""));
    // Set up again in the same mode: no function selection, no reset.
    QVERIFY(cDevice.SetupOTASingle(cConfig));
    const QStringList cAgain = commands(s_pszOta);
    QVERIFY(!cAgain.contains("SENS:FUNC \"POW:AVG\"") && !cAgain.contains("SENS:AVER:RES"));
}

void TestContavVisa::overTheAirValues_data()
{
    QTest::addColumn<QString>("sAnswer");
    QTest::addColumn<int>("iResult");
    QTest::addColumn<QString>("sValues");
    QTest::newRow("three values") << "1e-3,2e-3,3e-3" << 0 << "0.001 0.002 0.003";
    // An empty part keeps its position, so the third value still goes to antenna 3 and does not
    // move up.
    QTest::newRow("empty middle part") << "1e-3,,3e-3" << 0 << "0.001 nan 0.003";
    QTest::newRow("not a number") << "1e-3, x ,3e-3" << 0 << "0.001 nan 0.003";
    // The limit applies to the magnitude, so -2e15 becomes NaN too, while exactly 1e15 is still
    // accepted.
    QTest::newRow("beyond 1e15") << "9.91e37,-2e15,1e15" << 0 << "nan nan 1e+15";
    // MeasureOTASingle() reports a wrong number of values as 2, whereas FetchOTASingleIfReady()
    // returns 1 for it. The outputs keep their markers.
    QTest::newRow("two values") << "1e-3,2e-3" << 2 << "-1 -1 -1";
}

void TestContavVisa::overTheAirValues()
{
    QFETCH(QString, sAnswer);
    QFETCH(int, iResult);
    QFETCH(QString, sValues);
    CContavVisaDevice cDevice;
    connect(cDevice, s_pszOta);
    set(s_pszOta, "cav.meastime = 0");
    set(s_pszOta, QStringLiteral("answer FETCH:ALL? = %1").arg(sAnswer));
    QVERIFY(cDevice.SetupOTASingle(Config()));
    commands(s_pszOta);
    m_cLog.take();
    CDeviceZrmZ::ContData3Ch cData;
    cData.dAvg1 = cData.dAvg2 = cData.dAvg3 = -1;
    QCOMPARE(measureOta(cDevice, cData), iResult);
    // Compared as text because NaN is not equal to itself as a number.
    QCOMPARE(QStringLiteral("%1 %2 %3").arg(cData.dAvg1).arg(cData.dAvg2).arg(cData.dAvg3), sValues);
    if (iResult == 0) {
        QCOMPARE(cData.iAvgCount, 16);
        // One FETCH:ALL? brings all three antennas, so the peak and average feeds of the
        // single-channel measurement do not appear. The next measurement is again started at the
        // end.
        QCOMPARE(commands(s_pszOta), QStringList({"STAT:OPER:MEAS:EVEN?", "INIT:IMM", "STAT:OPER:MEAS:EVEN?",
                                                  "FETCH:ALL?", "SYST:SERR?", "SENS:AVER:COUN?",
                                                  "SENS:POW:AVG:APER?", "INIT:IMM"}));
    } else {
        QCOMPARE(m_cLog.take(), QStringList("Invalid sensor result. Expecting 3 values from FETCH:ALL?."));
    }
}

void TestContavVisa::overTheAirFetchChecksTheCountFirst()
{
    CContavVisaDevice cDevice;
    connect(cDevice, s_pszOta);
    set(s_pszOta, "cav.meastime = 0");
    set(s_pszOta, "ota.levels = 1e-3,2e-3,3e-3");
    set(s_pszOta, "cav.noise = 0");
    QVERIFY(cDevice.SetupOTASingle(Config()));
    QVERIFY(cDevice.InitOTASingle());
    double d1 = -1, d2 = -1, d3 = -1, dAperture = -1;
    long lCount = -1;
    QCOMPARE(cDevice.FetchOTASingleIfReady(&d1, &d2, &d3, &lCount, &dAperture), 0);
    // The noise is switched off above, so the levels come back exactly.
    QCOMPARE(QStringLiteral("%1 %2 %3 %4").arg(d1).arg(d2).arg(d3).arg(lCount), QStringLiteral("0.001 0.002 0.003 16"));
    // The successful fetch has used up the event and started nothing new.
    QCOMPARE(cDevice.FetchOTASingleIfReady(&d1, &d2, &d3, &lCount, &dAperture), 5);
    set(s_pszOta, "answer FETCH:ALL? = 5e-3,6e-3");
    QVERIFY(cDevice.InitOTASingle());
    m_cLog.take();
    QCOMPARE(cDevice.FetchOTASingleIfReady(&d1, &d2, &d3, &lCount, &dAperture), 1);
    // Nothing of the faulty answer reaches the outputs.
    QCOMPARE(QStringLiteral("%1 %2 %3").arg(d1).arg(d2).arg(d3), QStringLiteral("0.001 0.002 0.003"));
    QCOMPARE(m_cLog.take(), QStringList({"Invalid sensor result from FETCH:ALL? query. Expecting 3 values.",
                                         "Continuous average measurement failed."}));
    // No measurement has been started since the last fetch, so a mere poll would give 5. The 1
    // comes from the null output pointer.
    QCOMPARE(cDevice.FetchOTASingleIfReady(nullptr, &d2, &d3, &lCount, &dAperture), 1);
}

void TestContavVisa::simulatedOverTheAirSensor()
{
    CContavVisaDevice cDevice;
    Config cConfig;
    cConfig.iChannelMask = 0x05;
    cConfig.dOffset = 10;
    cConfig.dAperture = 1e-5;
    // No sensor is connected in this test. The set-up succeeds all the same, and the device
    // supplies the readings itself.
    QVERIFY(cDevice.SetupOTASingle(cConfig));
    QCOMPARE(cDevice.m_iMeasMode, 7);
    double dSum1 = 0.0, dSum3 = 0.0;
    // Enough readings that the mean of the noisy values lies well inside the tolerance.
    const int iReadings = 500;
    CDeviceZrmZ::ContData3Ch cData;
    for (int i = 0; i < iReadings; ++i) {
        QCOMPARE(measureOta(cDevice, cData), 0);
        // Bit 1 is clear in the mask 0x05, so antenna 2 is off and gives NaN in every reading.
        QVERIFY(std::isnan(cData.dAvg2));
        dSum1 += cData.dAvg1;
        dSum3 += cData.dAvg3;
    }
    // Near 2e-5 W and 5e-5 W, times the offset gain of 10.
    QVERIFY2(std::fabs(dSum1 / iReadings - 2e-4) < 2e-5, qPrintable(QString::number(dSum1 / iReadings)));
    // The tolerance is the same absolute value for both antennas: 10 percent of 2e-4, but only 4
    // percent of 5e-4.
    QVERIFY2(std::fabs(dSum3 / iReadings - 5e-4) < 2e-5, qPrintable(QString::number(dSum3 / iReadings)));
    QCOMPARE(cData.iAvgCount, 16);
    // A count of 0 draws one sample per antenna.
    cConfig.bAvgAuto = false;
    // Zero passes the range check of the set-up. The count reported below is 1, the number of
    // samples really drawn.
    cConfig.lAvgCount = 0;
    QVERIFY(cDevice.SetupOTASingle(cConfig));
    QVERIFY(cDevice.InitOTASingle());
    double d1 = 0, d2 = 0, d3 = 0, dAperture = 0;
    long lCount = 0;
    // The result is ready at the first poll after the start, with no clock step in between.
    QCOMPARE(cDevice.FetchOTASingleIfReady(&d1, &d2, &d3, &lCount, &dAperture), 0);
    QCOMPARE(lCount, 1L);
    QVERIFY(std::isnan(d2) && !std::isnan(d1) && !std::isnan(d3));
    QCOMPARE(dAperture, 1e-5);
}

// Runs the tests with a QCoreApplication, so no display is needed. The include after it brings in
// the meta-object code, which a Q_OBJECT class defined in a .cpp file requires.
QTEST_GUILESS_MAIN(TestContavVisa)
#include "tst_contav_visa.moc"
