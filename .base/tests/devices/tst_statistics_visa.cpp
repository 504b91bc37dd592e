// Statistics and timeslot of the new generation against the simulated VISA
// library: the set-up transcripts, the checks that send nothing, and the
// measurements with the sensor's answers, time-outs and wrong counts.
#include "CVisaSensorTest.h"

#include "CClock.h"
#include "CDeviceVisa.h"
#include "CStatisticsRules.h"
#include "StatisticsChecks.h"

#include <cmath>

namespace {

// The using-declarations make two inherited members public: the tests read the mode that a set-up
// leaves behind and shorten the time a measurement may wait. Nothing is overridden, so the
// behaviour under test is that of CDeviceVisa itself.
class CStatVisaDevice : public CDeviceVisa
{
public:
    using CDeviceVisa::m_dMeasTimeout;
    using CDeviceVisa::m_iMeasMode;
};

CDeviceZrmZ::StatConfig statConfig()
{
    CDeviceZrmZ::StatConfig c;
    c.dFreq = 1e9;
    c.dRefLevel = -30.0;
    c.dRange = 50.0;
    // One sample more than the 24000000 that still fit into a single sweep of 0.3 s. The set-up
    // has to split it into 2 averaged sweeps of 0.15 s, which
    // statisticsSetupSelectsTheFunctionOnce checks; a rounder value here would break that
    // transcript.
    c.lSamples = 24000001;
    // So small that it counts as no offset: the value itself is sent, but the expected transcript
    // switches the correction off with SENS:CORR:OFFS:STAT OFF.
    c.dOffset = 1e-13;
    return c;
}

CDeviceZrmZ::TslConfig tslConfig()
{
    CDeviceZrmZ::TslConfig c;
    c.dFreq = 1e9;
    c.iSlots = 8;
    c.dSlotWidth = 0.01;
    // timeslotSetup expects the count 0 to reach the sensor as SENS:AVER:COUN 1.
    c.iAvgCount = 0;
    c.iTrigSource = 4;
    c.iTrigSlope = 1;
    c.dTrigDelay = 0.5;
    // 30 dBm are 1 W. timeslotSetup limits the simulated trigger to 0.1, so this level also shows
    // the clamping: TRIG:LEV 0.1 goes out.
    c.dTrigLevel = 30.0;
    return c;
}

} // namespace

// Qt Test runs one object of this class through its slots, so m_cDevice is the same device in each
// test, with init() before and cleanup() after every function and data row. The mode must be 0
// again after reconnecting: refusedSetupsSendNothing relies on it although earlier tests have
// selected functions.
class TestStatisticsVisa : public CVisaSensorTest
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void statisticsChecks_data();
    void statisticsChecks();
    void timeslotChecks_data();
    void timeslotChecks();
    void statisticsSetupSelectsTheFunctionOnce();
    void refusedSetupsSendNothing();
    void timeslotSetup();
    void timeslotTriggerSources_data();
    void timeslotTriggerSources();
    void statisticsCurveIsScaledByMode_data();
    void statisticsCurveIsScaledByMode();
    void statisticsFailures();
    void simulatedSensorCurves_data();
    void simulatedSensorCurves();
    void statisticsTimeOutAbortsAfterWholeSeconds();
    void timeslotMeasurement();

private:
    CStatVisaDevice m_cDevice;
    CPrecisionTimer m_cTimer;
};

// Connecting leaves commands and log lines behind. Reading them empties both stores, so the test
// that follows sees just what its own calls cause.
void TestStatisticsVisa::init()
{
    CVisaSensorTest::init();
    QVERIFY(connectTo(m_cDevice, QStringLiteral("ZRM18S"), QStringLiteral("100937")));
    commands(s_pszUsb);
    m_cLog.take();
}

// Takes things down in the reverse order of init(): the device first, then what the base class has
// set up beneath it.
void TestStatisticsVisa::cleanup()
{
    m_cDevice.device_disconnect();
    CVisaSensorTest::cleanup();
}

void TestStatisticsVisa::statisticsChecks_data()
{
    addStatisticsCheckRows();
}

void TestStatisticsVisa::statisticsChecks()
{
    QFETCH(StatChange, fChange);
    CDeviceZrmZ::StatConfig cConfig = statConfig();
    // The rows change one valid configuration, so they start without the tiny offset that the
    // transcript test needs.
    cConfig.dOffset = 0.0;
    fChange(cConfig);
    // The set-up has a statement of its own because C++ leaves the order in which function
    // arguments are evaluated open. Log, commands and mode must be read after it has run.
    const bool bResult = m_cDevice.SetupStatistics(cConfig);
    verifyCheckRow(bResult, m_cLog.take(), commands(s_pszUsb), m_cDevice.m_iMeasMode, CStatisticsRules::s_iModeCcdf);
}

void TestStatisticsVisa::timeslotChecks_data()
{
    addTimeslotCheckRows();
}

void TestStatisticsVisa::timeslotChecks()
{
    QFETCH(TslChange, fChange);
    QFETCH(QString, sSent);
    CDeviceZrmZ::TslConfig cConfig = tslConfig();
    // Width and count are replaced by plain valid values, so that a refusal comes from the row's
    // change and not from the special values in tslConfig().
    cConfig.dSlotWidth = 1e-3;
    cConfig.iAvgCount = 1;
    fChange(cConfig);
    const bool bResult = m_cDevice.SetupTimeslot(cConfig);
    verifyCheckRow(bResult, m_cLog.take(), commands(s_pszUsb), m_cDevice.m_iMeasMode,
                   CStatisticsRules::s_iModeTimeslot, sSent);
}

void TestStatisticsVisa::statisticsSetupSelectsTheFunctionOnce()
{
    // The log is taken for the failure message, but QVERIFY2 evaluates that argument just when the
    // check fails.
    QVERIFY2(m_cDevice.SetupStatistics(statConfig()), qPrintable(m_cLog.take().join('\n')));
    QCOMPARE(m_cDevice.m_iMeasMode, CStatisticsRules::s_iModeCcdf);
    const QStringList cFirst = commands(s_pszUsb);
    // The sweep time follows from 80000000 samples per second: 24000001 samples in 2 sweeps are
    // about 12000000 each, which takes 0.15 s. The function is selected first, and the averaging
    // filter is reset after its count and state are set.
    const QStringList cExpected = {"SENS:FUNC \"XPOW:CCDF\"", "INIT:CONT OFF", "SENS:POW:AVG:BUFF:STAT OFF",
                                   "SENS:TRAC:AVER:TCON MOV", "SENS:FREQ 1e+09", "SENS:CORR:OFFS 1e-13",
                                   "SENS:CORR:OFFS:STAT OFF", "SENS:SGAM:MAGN 0", "SENS:SGAM:PHAS 0",
                                   "SENS:SGAM:CORR:STAT OFF", "SENS:CORR:SPD:STAT OFF", "SENS:BWID:VID FULL",
                                   "SENS:STAT:SCALE:X:RLEV -30", "SENS:STAT:SCALE:X:RANG 50",
                                   "SENS:STAT:SCALE:X:POIN 500", "SENS:STAT:TIME 0.15", "SENS:TRAC:AVER:COUN 2",
                                   "SENS:TRAC:AVER:STAT ON", "SENS:AVER:RES", "STAT:OPER:MEAS:NTR 2",
                                   "STAT:OPER:MEAS:PTR 0", "STAT:OPER:TRIG:NTR 2", "STAT:OPER:TRIG:PTR 0"};
    // Compares the beginning of the transcript in order; commands that follow the listed ones do
    // not fail the test.
    QCOMPARE(cFirst.mid(0, cExpected.size()), cExpected);

    CDeviceZrmZ::StatConfig cConfig = statConfig();
    // Exactly at the limit: one sweep of 24000000 / 80000000 = 0.3 s is enough, so averaging is
    // switched off. The function is still CCDF and must not be selected again.
    cConfig.lSamples = 24000000;
    QVERIFY(m_cDevice.SetupStatistics(cConfig));
    const QStringList cSecond = commands(s_pszUsb);
    QVERIFY(!cSecond.join('\n').contains("SENS:FUNC"));
    QVERIFY(cSecond.contains("SENS:STAT:TIME 0.3"));
    QVERIFY(cSecond.contains("SENS:TRAC:AVER:STAT OFF"));

    // Changing the function brings the selection back as the first command. The largest accepted
    // count, 768000000, is 32 sweeps of 24000000 samples, hence again 0.3 s and a count of 32.
    cConfig.iFunction = 3;
    cConfig.lSamples = 768000000;
    QVERIFY(m_cDevice.SetupStatistics(cConfig));
    const QStringList cPdf = commands(s_pszUsb);
    QCOMPARE(cPdf.first(), QStringLiteral("SENS:FUNC \"XPOW:PDF\""));
    QVERIFY(cPdf.contains("SENS:STAT:TIME 0.3"));
    QVERIFY(cPdf.contains("SENS:TRAC:AVER:COUN 32"));
    QCOMPARE(m_cDevice.m_iMeasMode, CStatisticsRules::s_iModePdf);
}

void TestStatisticsVisa::refusedSetupsSendNothing()
{
    CDeviceZrmZ::StatConfig cStat = statConfig();
    // One above the largest sample count, 32 x 24000000. The time slot count below is likewise one
    // above its limit of 65536.
    cStat.lSamples = 768000001;
    QVERIFY(!m_cDevice.SetupStatistics(cStat));
    CDeviceZrmZ::TslConfig cTsl = tslConfig();
    cTsl.iAvgCount = 65537;
    QVERIFY(!m_cDevice.SetupTimeslot(cTsl));
    // Each refusal logs one message. The empty command list and the mode 0 show that the checks
    // come before the first command and before any change of state.
    QCOMPARE(m_cLog.take(), (QStringList{"Number of points out of range.", "Average filter count out of range."}));
    QCOMPARE(commands(s_pszUsb), QStringList());
    QCOMPARE(m_cDevice.m_iMeasMode, 0);
}

void TestStatisticsVisa::timeslotSetup()
{
    set(s_pszUsb, "trigger.max = 0.1");
    QVERIFY2(m_cDevice.SetupTimeslot(tslConfig()), qPrintable(m_cLog.take().join('\n')));
    QCOMPARE(m_cDevice.m_iMeasMode, CStatisticsRules::s_iModeTimeslot);
    const QStringList cFirst = commands(s_pszUsb);
    // The selection has to come first; the commands below are looked up without regard to their
    // order.
    QCOMPARE(cFirst.first(), QStringLiteral("SENS:FUNC \"POW:TSL:AVG\""));
    for (const char* pszCommand : {"SENS:POW:TSL:AVG:COUN 8", "SENS:POW:TSL:AVG:WIDT 0.01", "SENS:AVER:COUN 1",
                                   "SENS:AVER:COUN:AUTO OFF", "TRIG:SOUR INT", "TRIG:SLOP POS", "TRIG:DEL 0",
                                   "TRIG:LEV 0.1", "TRIG:ATR:STAT OFF", "SENS:AVER:RES"})
        QVERIFY2(cFirst.contains(QLatin1String(pszCommand)), pszCommand);
    // The same configuration again: the mode is remembered, so the function is not selected a
    // second time.
    QVERIFY(m_cDevice.SetupTimeslot(tslConfig()));
    QVERIFY(!commands(s_pszUsb).join('\n').contains("SENS:FUNC"));
}

void TestStatisticsVisa::timeslotTriggerSources_data()
{
    QTest::addColumn<int>("iSource");
    QTest::addColumn<QStringList>("cTrigger");
    QTest::newRow("internal") << 4 << QStringList{"TRIG:SOUR INT", "TRIG:SLOP POS"};
    QTest::newRow("external") << 1 << QStringList{"TRIG:SOUR EXT", "TRIG:SLOP POS"};
    // Sources 5 and 6 are the same input and differ in its impedance. An unknown number such as 9
    // falls back to the internal source.
    QTest::newRow("second, low") << 5 << QStringList{"TRIG:SOUR EXT2", "TRIG:EXT2:IMP LOW", "TRIG:SLOP POS"};
    QTest::newRow("second, high") << 6 << QStringList{"TRIG:SOUR EXT2", "TRIG:EXT2:IMP HIGH", "TRIG:SLOP POS"};
    QTest::newRow("unknown") << 9 << QStringList{"TRIG:SOUR INT", "TRIG:SLOP POS"};
}

void TestStatisticsVisa::timeslotTriggerSources()
{
    QFETCH(int, iSource);
    QFETCH(QStringList, cTrigger);
    CDeviceZrmZ::TslConfig cConfig = tslConfig();
    cConfig.iTrigSource = iSource;
    QVERIFY(m_cDevice.SetupTimeslot(cConfig));
    const QStringList cSent = commands(s_pszUsb);
    // indexOf() with a regular expression wants the whole string to match, which is why the
    // pattern ends in ".*".
    const int iAt = cSent.indexOf(QRegularExpression("TRIG:SOUR.*"));
    // A missing command gives -1, and 0 would mean that the trigger was set before the function
    // was selected. Both fail.
    QVERIFY2(iAt > 0, qPrintable(cSent.join('|')));
    // Comparing a run of neighbouring commands also fixes the place of the impedance, between
    // source and slope.
    QCOMPARE(cSent.mid(iAt, cTrigger.size()), cTrigger);
}

void TestStatisticsVisa::statisticsCurveIsScaledByMode_data()
{
    QTest::addColumn<int>("iFunction");
    QTest::addColumn<QString>("sFetch");
    QTest::addColumn<QList<double>>("cExpected");
    // Fractions become percentages, and noise below zero is cut off first: -0.001 gives 0, 0.25
    // gives 25.
    QTest::newRow("CCDF") << 0 << "-0.001;0.25" << QList<double>{0.0, 25.0};
    // The sensor delivers the share above a level, so the CDF is 100 minus it: 0.25 gives 75, and
    // -0.01, cut to 0, gives 100.
    QTest::newRow("CDF") << 2 << "0.25;-0.01" << QList<double>{75.0, 100.0};
    // A density is not scaled. Text that is no number, here "x", becomes 0.
    QTest::newRow("PDF") << 3 << "0.5;x" << QList<double>{0.5, 0.0};
}

void TestStatisticsVisa::statisticsCurveIsScaledByMode()
{
    QFETCH(int, iFunction);
    QFETCH(QString, sFetch);
    QFETCH(QList<double>, cExpected);
    CDeviceZrmZ::StatConfig cConfig = statConfig();
    cConfig.iFunction = iFunction;
    QVERIFY(m_cDevice.SetupStatistics(cConfig));
    set(s_pszUsb, "answer SENS:STAT:SCALE:X:POIN? = 2");
    set(s_pszUsb, "answer STAT:OPER:COND? = 0");
    set(s_pszUsb, "answer FETCH? = " + sFetch);
    CDeviceZrmZ::StatData cData;
    // A value that must not survive: the measurement has to overwrite it with 0.
    cData.dAvgPower = 1.0;
    m_cLog.take();
    const bool bMeasured = m_cDevice.MeasureStatistics(&cData, m_cTimer);
    const QStringList lstLog = m_cLog.take();
    QVERIFY2(bMeasured, qPrintable(lstLog.join('\n')));
    // The measurement's queries, the scale's included, stay out of the debug log.
    QVERIFY2(lstLog.filter(QStringLiteral("VISA")).isEmpty(), qPrintable(lstLog.join('\n')));
    QCOMPARE(cData.cValues, cExpected);
    // The axis is built from the 2 points the sensor answers, not from the 500 asked for in the
    // set-up: reference level -30 and the same plus the range of 50.
    QCOMPARE(cData.cLevels, (QList<double>{-30.0, 20.0}));
    QCOMPARE(cData.dAvgPower, 0.0);
    QVERIFY(!cData.bOverrange);
    QVERIFY(cData.sError.isEmpty());
}

void TestStatisticsVisa::statisticsFailures()
{
    QVERIFY(m_cDevice.SetupStatistics(statConfig()));
    commands(s_pszUsb);
    m_cLog.take();
    CDeviceZrmZ::StatData cData;

    set(s_pszUsb, "answer SENS:STAT:SCALE:X:POIN? = 5000");
    // The number of points is checked before anything is started, so the query is the sole command
    // sent.
    QVERIFY(!m_cDevice.MeasureStatistics(&cData, m_cTimer));
    QCOMPARE(m_cLog.take().last(), QStringLiteral("Buffer not large enough for statistics data."));
    QCOMPARE(commands(s_pszUsb), QStringList{"SENS:STAT:SCALE:X:POIN?"});

    // One value fewer than the sensor announces. The measurement fails, yet the sensor's error is
    // still read, and bOverrange and sError are filled in.
    QStringList cValues;
    for (int i = 0; i < 499; ++i)
        cValues << "0.5";
    set(s_pszUsb, "answer SENS:STAT:SCALE:X:POIN? = 500");
    set(s_pszUsb, "answer STAT:OPER:COND? = 0");
    set(s_pszUsb, "answer FETCH? = " + cValues.join(';'));
    set(s_pszUsb, "answer SYST:SERR? = 1,\"Sensor overrange\"");
    QVERIFY(!m_cDevice.MeasureStatistics(&cData, m_cTimer));
    QCOMPARE(m_cLog.take().last(), QStringLiteral("Requested 500 points but received 499."));
    QVERIFY(cData.bOverrange);
    QCOMPARE(cData.sError, QStringLiteral("1,\"Sensor overrange\""));
}

void TestStatisticsVisa::simulatedSensorCurves_data()
{
    QTest::addColumn<int>("iFunction");
    QTest::newRow("CCDF") << 0;
    QTest::newRow("CDF") << 2;
    QTest::newRow("PDF") << 3;
}

void TestStatisticsVisa::simulatedSensorCurves()
{
    QFETCH(int, iFunction);
    // The sensor's signal: an exponentially distributed power of 2 mW on average, 3 dB offset.
    set(s_pszUsb, "cav.level = 0.001");
    set(s_pszUsb, "cav.meastime = 0");
    CDeviceZrmZ::StatConfig cConfig = statConfig();
    cConfig.iFunction = iFunction;
    // 10 * log10(2) is about 3.01 dB and doubles the 1 mW of the signal exactly, so the formulas
    // below can use a mean of 2.
    cConfig.dOffset = 10.0 * std::log10(2.0);
    QVERIFY(m_cDevice.SetupStatistics(cConfig));
    CDeviceZrmZ::StatData cData;
    QVERIFY2(m_cDevice.MeasureStatistics(&cData, m_cTimer), qPrintable(m_cLog.take().join('\n')));
    QCOMPARE(cData.cValues.size(), CStatisticsRules::s_iAxisPoints);
    QCOMPARE(cData.cLevels.first(), -30.0);
    QCOMPARE(cData.cLevels.last(), 20.0);
    QVERIFY(!cData.bOverrange);
    for (int i = 0; i < cData.cValues.size(); ++i) {
        // The share above a power p in mW is exp(-p / 2). At -30 dBm, p is 0.001: the share is
        // 0.9995, so the CCDF is 99.95, the CDF 0.05 and the density 0.49975 per mW.
        const double dAbove = std::exp(-std::pow(10.0, cData.cLevels.at(i) / 10.0) / 2.0);
        const double dExpected = iFunction == 0 ? 100.0 * dAbove
            : iFunction == 2                    ? 100.0 - 100.0 * dAbove
                                                : dAbove / 2.0;
        QVERIFY2(std::fabs(cData.cValues.at(i) - dExpected) < 1e-3,
                 qPrintable(QStringLiteral("%1: %2, not %3").arg(i).arg(cData.cValues.at(i)).arg(dExpected)));
    }
}

void TestStatisticsVisa::statisticsTimeOutAbortsAfterWholeSeconds()
{
    QVERIFY(m_cDevice.SetupStatistics(statConfig()));
    set(s_pszUsb, "answer SENS:STAT:SCALE:X:POIN? = 500");
    set(s_pszUsb, "answer STAT:OPER:COND? = 2");
    commands(s_pszUsb);
    // The condition register keeps answering 2, so the measurement cannot finish. Of 1.5 s just
    // the whole second counts.
    m_cDevice.m_dMeasTimeout = 1.5;
    CDeviceZrmZ::StatData cData;
    const quint64 iStartNs = CClock::nowNs();
    QVERIFY(!m_cDevice.MeasureStatistics(&cData, m_cTimer));
    const quint64 iWaitedNs = CClock::nowNs() - iStartNs;
    // There is no upper bound on the time, since a busy machine may need longer. The number of
    // polls below tells 1 s from 1.5 s instead.
    QVERIFY2(iWaitedNs >= 1000000000ull, qPrintable(QString::number(iWaitedNs)));
    QCOMPARE(m_cLog.take().last(), QStringLiteral("Statistics measurement did not complete in time and was aborted."));
    const QStringList cSent = commands(s_pszUsb);
    QCOMPARE(cSent.last(), QStringLiteral("ABOR"));
    // Every poll waits 50 ms first: within 1 s there are at most 20 of them, within 1.5 s up to 30.
    const int iPolls = cSent.count(QStringLiteral("STAT:OPER:COND?"));
    QVERIFY2(iPolls >= 1 && iPolls <= 20, qPrintable(QString::number(iPolls)));
}

void TestStatisticsVisa::timeslotMeasurement()
{
    // This sensor type delivers the random and the maximum value of each slot too.
    QVERIFY(m_cDevice.SetupTimeslot(tslConfig()));
    QVERIFY(commands(s_pszUsb).contains("SENS:AUX RNDMAX"));
    set(s_pszUsb, "answer SENS:POW:TSL:AVG:COUN? = 3");
    set(s_pszUsb, "answer STAT:OPER:MEAS:EVEN? = 2");
    set(s_pszUsb, "answer SYST:SERR? = 0,\"No error\"");
    CDeviceZrmZ::TslData cData;
    // Three values belong to each slot and the first is its average: 1e-3, 3e-3 and "x", which
    // reads as 0. The tenth value of the second answer begins an incomplete group and is dropped.
    for (const char* pszFetch : {"1e-3,0,2e-3,3e-3,0,4e-3,x,0,5e-3", "1e-3,0,2e-3,3e-3,0,4e-3,x,0,5e-3,7"}) {
        set(s_pszUsb, QStringLiteral("answer FETCH? = bytes:%1").arg(QLatin1String(pszFetch)));
        m_cLog.take();
        QCOMPARE(m_cDevice.MeasureTimeslot(cData, m_cTimer), 0);
        QCOMPARE(cData.iSlots, 3);
        QCOMPARE(cData.cAvg, (QList<double>{1e-3, 3e-3, 0.0}));
        QCOMPARE(cData.cPeak, (QList<double>{0.0, 0.0, 0.0}));
        QVERIFY(!cData.bOverrange);
        QVERIFY(cData.sError.isEmpty());
    }

    set(s_pszUsb, "answer FETCH? = bytes:1e-3,0,2e-3,3e-3,0,4e-3,1,2");
    m_cLog.take();
    // Eight values are just 2 whole groups of three, one short of the 3 slots announced, so the
    // result is 1.
    QCOMPARE(m_cDevice.MeasureTimeslot(cData, m_cTimer), 1);
    QCOMPARE(m_cLog.take().mid(0, 2), (QStringList{"Invalid return data length. Expected 3 values. Received 2 values.",
                                                   "Timeslot measurement failed."}));

    set(s_pszUsb, "answer SENS:POW:TSL:AVG:COUN? = 17");
    // Empties the list, because the measurements above have sent INIT:IMM and the check below must
    // not find theirs.
    commands(s_pszUsb);
    QCOMPARE(m_cDevice.MeasureTimeslot(cData, m_cTimer), 1);
    QCOMPARE(m_cLog.take().last(), QStringLiteral("Invalid number of time slots."));
    QVERIFY(!commands(s_pszUsb).contains("INIT:IMM"));

    // No trigger: aborted, no message, zeros.
    set(s_pszUsb, "answer SENS:POW:TSL:AVG:COUN? = 4");
    set(s_pszUsb, "answer STAT:OPER:MEAS:EVEN? = 0");
    m_cDevice.m_dMeasTimeout = 1.0;
    m_cLog.take();
    QCOMPARE(m_cDevice.MeasureTimeslot(cData, m_cTimer), 3);
    QVERIFY(!m_cLog.take().join('\n').contains("failed"));
    QCOMPARE(commands(s_pszUsb).last(), QStringLiteral("ABOR"));
    // The result is resized to the 4 slots announced and cleared, so the averages of the earlier
    // measurement do not remain.
    QCOMPARE(cData.cAvg, (QList<double>{0.0, 0.0, 0.0, 0.0}));
}

QTEST_GUILESS_MAIN(TestStatisticsVisa)
#include "tst_statistics_visa.moc"
