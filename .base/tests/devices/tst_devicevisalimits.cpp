// Limits, ranges and S-parameter correction of the new generation against
// the simulated VISA library.
#include "CVisaSensorTest.h"

#include <cmath>

// The limits come from two sources, the sensor database and the sensor's own answers, and many
// tests here check which one applies after a success, a partial answer or a failure. The start
// values of the output variables are chosen so that an untouched output can be recognised.
class TestDeviceVisaLimits : public CVisaSensorTest
{
    Q_OBJECT

private slots:
    void rangesBeforeConnectComeFromTheDatabase();
    void rangesFromTheSensor_data();
    void rangesFromTheSensor();
    void failedInformationQueryKeepsTheLimits();
    void triggerLimits_data();
    void triggerLimits();
    void triggerLimitsWithFailingQuery();
    void statisticsReferenceLimits();
    void sParameterState();
    void sParameterStateOfTheFrequencySelectiveSensor();
    void sParameterList_data();
    void sParameterList();
    void sParameterProbe_data();
    void sParameterProbe();
};

void TestDeviceVisaLimits::rangesBeforeConnectComeFromTheDatabase()
{
    CDeviceVisa cDevice;
    QVERIFY(cDevice.SetSensorType(QStringLiteral("ZRM18S")));
    double dMin = 0.0;
    double dMax = 0.0;
    cDevice.getFrequencyRange(&dMin, &dMax);
    QCOMPARE(dMin, 10e6);
    QCOMPARE(dMax, 18000e6);
    cDevice.getPowerRange(&dMin, &dMax);
    QCOMPARE(dMin, -70.0);
    QCOMPARE(dMax, 23.0);
    QCOMPARE(cDevice.getCacheMaxFreq(), 18000e6);
    // Either output may be null when only the other limit is wanted; the call must simply not
    // write through it.
    cDevice.getFrequencyRange(nullptr, &dMax);
    // Setting the type is enough for all of the above. No command has gone to the sensor.
    QVERIFY(commands(s_pszUsb).isEmpty());
}

// A limit missing from the information text keeps its database value, here -70 or 23. Keys are
// found in any case and in any order. The two characters backslash and n in the rows stand for a
// line break in the simulated answer.
void TestDeviceVisaLimits::rangesFromTheSensor_data()
{
    QTest::addColumn<QString>("sInfo");
    QTest::addColumn<double>("dMinLevel");
    QTest::addColumn<double>("dMaxLevel");
    QTest::newRow("minimum only") << "SW Build:16.01.00\\nMinPower:  -67.0" << -67.0 << 23.0;
    QTest::newRow("both, case and order") << "maxpower: 20\\nSW Build:16.01.00\\nMINPOWER:-60" << -60.0 << 20.0;
    // The second line replaces the first, and the value ends at the next colon, so "-55:extra" is
    // read as -55.
    QTest::newRow("later line wins") << "MinPower:-60\\nMinPower:-55:extra" << -55.0 << 23.0;
    // Once the key is found its value is taken, and text that is no number counts as 0. The
    // database's -70 is not restored.
    QTest::newRow("not a number") << "MinPower:low" << 0.0 << 23.0;
    QTest::newRow("no keys") << "SW Build:16.01.00" << -70.0 << 23.0;
}

void TestDeviceVisaLimits::rangesFromTheSensor()
{
    QFETCH(QString, sInfo);
    QFETCH(double, dMinLevel);
    QFETCH(double, dMaxLevel);
    set(s_pszUsb, "info = " + sInfo);
    // The device connects only after the information text is set, because the limits are read
    // while connecting; the test makes no separate call to update them.
    CVisaTestDevice cDevice;
    QVERIFY(connectTo(cDevice, QStringLiteral("ZRM18S"), QStringLiteral("100937")));
    // The stored text is already cleaned: no carriage returns and no opening quote from the
    // answer's string form.
    QVERIFY(!cDevice.m_sSensorInfo.contains(QLatin1Char('\r')));
    QVERIFY(!cDevice.m_sSensorInfo.startsWith(QLatin1Char('"')));
    QCOMPARE(cDevice.getCacheMinLevel(), dMinLevel);
    QCOMPARE(cDevice.getCacheMaxLevel(), dMaxLevel);
    // The frequencies come from the sensor in every row, and differ from the database's 10 MHz and
    // 18 GHz, so a missing query would show.
    QCOMPARE(cDevice.getCacheMinFreq(), 50e6);
    QCOMPARE(cDevice.getCacheMaxFreq(), 8e9);
}

void TestDeviceVisaLimits::failedInformationQueryKeepsTheLimits()
{
    CVisaTestDevice cDevice;
    QVERIFY(connectTo(cDevice, QStringLiteral("ZRM18S"), QStringLiteral("100937")));
    const QString sInfo = cDevice.m_sSensorInfo;
    set(s_pszUsb, QStringLiteral("info = MinPower:-10"));
    set(s_pszUsb, QStringLiteral("frequency.max = 6e9"));
    set(s_pszUsb, QStringLiteral("fail viRead = VI_ERROR_TMO times 1"));
    commands(s_pszUsb);
    cDevice.updateLimits();
    // The information text is queried first, and its failure ends the update. The changed power
    // and frequency set above are therefore not seen, and the values from connecting, -67 and 8e9,
    // stay.
    QCOMPARE(commands(s_pszUsb), QStringList { "SYST:INFO?" });
    QCOMPARE(cDevice.m_sSensorInfo, sInfo);
    QCOMPARE(cDevice.getCacheMinLevel(), -67.0);
    QCOMPARE(cDevice.getCacheMaxFreq(), 8e9);

    // A failing minimum leaves both frequency limits of the database.
    set(s_pszUsb, QStringLiteral("fail viRead = VI_ERROR_TMO after 1 times 1"));
    cDevice.updateLimits();
    QCOMPARE(commands(s_pszUsb), (QStringList { "SYST:INFO?", "SENS:FREQ? MIN" }));
    // The update is not all or nothing. The information query passed this time, so its new minimum
    // of -10 applies, although the frequency query after it failed. The frequencies return to the
    // database, not to the 50e6 and 8e9 read earlier.
    QCOMPARE(cDevice.getCacheMinLevel(), -10.0);
    QCOMPARE(cDevice.getCacheMinFreq(), 10e6);
    QCOMPARE(cDevice.getCacheMaxFreq(), 18000e6);
}

// The sensor answers in watts and the results are in dBm, 10 * log10(P) + 30. So 0.001 W gives -30
// + 30 = 0, and 1e-7 W gives -70 + 30 = -40.
void TestDeviceVisaLimits::triggerLimits_data()
{
    QTest::addColumn<QString>("sLevel");
    QTest::addColumn<QString>("sMin");
    QTest::addColumn<QString>("sMax");
    QTest::addColumn<double>("dLevel");
    QTest::addColumn<double>("dMin");
    QTest::addColumn<double>("dMax");
    QTest::newRow("typical") << "0.001" << "1e-7" << "0.1" << 0.0 << -40.0 << 20.0;
    // Zero watts has no logarithm, so -90 dBm stands in for it.
    QTest::newRow("zero minimum") << "1e-6" << "0" << "1" << -30.0 << -90.0 << 30.0;
}

void TestDeviceVisaLimits::triggerLimits()
{
    QFETCH(QString, sLevel);
    QFETCH(QString, sMin);
    QFETCH(QString, sMax);
    QFETCH(double, dLevel);
    QFETCH(double, dMin);
    QFETCH(double, dMax);
    set(s_pszUsb, "trigger.min = " + sMin);
    set(s_pszUsb, "trigger.max = " + sMax);
    CDeviceVisa cDevice;
    double adValues[3] = { 1.0, 1.0, 1.0 };
    cDevice.SetSensorType(QStringLiteral("ZRM18S"));
    QVERIFY(!cDevice.getTriggerLimit(&adValues[0], &adValues[1], &adValues[2]));
    // Without a connection the call fails and sets all three outputs to 0; untouched, they would
    // add up to 3.
    QCOMPARE(adValues[0] + adValues[1] + adValues[2], 0.0);
    QVERIFY(connectTo(cDevice, QStringLiteral("ZRM18S"), QStringLiteral("100937")));
    set(s_pszUsb, "trigger.level = " + sLevel);
    commands(s_pszUsb);
    QVERIFY(cDevice.getTriggerLimit(&adValues[0], &adValues[1], &adValues[2]));
    QCOMPARE(commands(s_pszUsb), (QStringList { "TRIG:LEV?", "TRIG:LEV? MIN", "TRIG:LEV? MAX" }));
    // The logarithm is not exact, and a relative comparison such as QCOMPARE's is useless when the
    // expected value is 0, so a fixed tolerance is used.
    QVERIFY(std::fabs(adValues[0] - dLevel) < 1e-9);
    QVERIFY(std::fabs(adValues[1] - dMin) < 1e-9);
    QVERIFY(std::fabs(adValues[2] - dMax) < 1e-9);
    // All three pointers are required here, unlike in getFrequencyRange, which accepts a null.
    QVERIFY(!cDevice.getTriggerLimit(nullptr, &adValues[1], &adValues[2]));
}

void TestDeviceVisaLimits::triggerLimitsWithFailingQuery()
{
    CDeviceVisa cDevice;
    QVERIFY(connectTo(cDevice, QStringLiteral("ZRM18S"), QStringLiteral("100937")));
    set(s_pszUsb, QStringLiteral("trigger.level = 0.001"));
    set(s_pszUsb, QStringLiteral("fail viRead = VI_ERROR_TMO after 1 times 1"));
    double dLevel = 1.0;
    double dMin = 1.0;
    double dMax = 1.0;
    // The level is read and the query for the minimum fails. Conversion to dBm happens only once
    // all three values are there, so the level is left as 0.001, where a success would give 0.0.
    // The outputs must not be used as dBm after a false.
    QVERIFY(!cDevice.getTriggerLimit(&dLevel, &dMin, &dMax));
    // What was read stays in W.
    QCOMPARE(dLevel, 0.001);
    QCOMPARE(dMin, 0.0);
    QCOMPARE(dMax, 0.0);
}

void TestDeviceVisaLimits::statisticsReferenceLimits()
{
    set(s_pszUsb, QStringLiteral("statref.min = -80"));
    set(s_pszUsb, QStringLiteral("statref.max = 20.5"));
    CDeviceVisa cDevice;
    QVERIFY(connectTo(cDevice, QStringLiteral("ZRM18S"), QStringLiteral("100937")));
    commands(s_pszUsb);
    double dLevel = 1.0;
    double dMin = 0.0;
    double dMax = 0.0;
    // Only the two limits are queried. The level is not asked for; it is set to 0, which replaces
    // the 1.0 it started with.
    QVERIFY(cDevice.getStatRefLimit(&dLevel, &dMin, &dMax));
    QCOMPARE(commands(s_pszUsb), (QStringList { "SENS:STAT:SCALE:X:RLEV:MIN?", "SENS:STAT:SCALE:X:RLEV:MAX?" }));
    QCOMPARE(dLevel, 0.0);
    QCOMPARE(dMin, -80.0);
    QCOMPARE(dMax, 20.5);
    set(s_pszUsb, QStringLiteral("fail viRead = VI_ERROR_TMO after 1 times 1"));
    // The minimum is read and the maximum fails. One failed query is enough to make the whole call
    // fail.
    QVERIFY(!cDevice.getStatRefLimit(&dLevel, &dMin, &dMax));
    QCOMPARE(dMin, -80.0);
}

void TestDeviceVisaLimits::sParameterState()
{
    set(s_pszUsb, QStringLiteral("spd.select = 3"));
    CDeviceVisa cDevice;
    QVERIFY(connectTo(cDevice, QStringLiteral("ZRM18S"), QStringLiteral("100937")));
    // Connect resets the sensor, which keeps the selected set but not the state.
    set(s_pszUsb, QStringLiteral("spd.state = 1"));
    commands(s_pszUsb);
    m_cLog.take();
    bool bEnabled = false;
    int iSet = 0;
    QVERIFY(cDevice.isSParaEnabled(bEnabled, iSet));
    QVERIFY(bEnabled);
    QCOMPARE(iSet, 1);
    QCOMPARE(commands(s_pszUsb), (QStringList { "SENS:CORR:SPD:STAT?", "SENS:CORR:SPD:SEL?" }));
    QVERIFY(m_cLog.take().contains(QStringLiteral("S-parameter device: SET (1)")));

    set(s_pszUsb, QStringLiteral("spd.state = 0"));
    // A disabled correction is still a successful query. The return value tells whether the sensor
    // answered, and bEnabled tells what it said.
    QVERIFY(cDevice.isSParaEnabled(bEnabled, iSet));
    QVERIFY(!bEnabled);
    QVERIFY(m_cLog.take().contains(QStringLiteral("S-parameter device: NOT ACTIVE")));

    set(s_pszUsb, QStringLiteral("fail viRead = VI_ERROR_TMO times 1"));
    QVERIFY(!cDevice.isSParaEnabled(bEnabled, iSet));
    QVERIFY(!bEnabled);
    // A failed query clears the set number, so a value from an earlier call cannot be taken for
    // the current one.
    QCOMPARE(iSet, 0);
}

void TestDeviceVisaLimits::sParameterStateOfTheFrequencySelectiveSensor()
{
    CDeviceVisa cDevice;
    QVERIFY(connectTo(cDevice, QStringLiteral("FQX6"), QStringLiteral("100200")));
    commands(s_pszFqx);
    // The outputs start as true and 5, so the cleared values below must come from the call itself.
    bool bEnabled = true;
    int iSet = 5;
    QVERIFY(!cDevice.isSParaEnabled(bEnabled, iSet));
    QVERIFY(!bEnabled);
    QCOMPARE(iSet, 0);
    QVERIFY(cDevice.getSParaDevices().isEmpty());
    bool bChangeable = true;
    QVERIFY(!cDevice.isSParaChangeable(bChangeable, 1));
    QVERIFY(!bChangeable);
    // The answers depend on the sensor type alone: all three operations end without sending
    // anything to the connected sensor.
    QVERIFY(commands(s_pszFqx).isEmpty());
}

// Each line of the answer holds a number, a colon and a name, and may hold more fields. The number
// is filled up to four digits, so 12 becomes "0012".
void TestDeviceVisaLimits::sParameterList_data()
{
    QTest::addColumn<QString>("sList");
    QTest::addColumn<QStringList>("pszDevices");
    // "not available" is dropped only in the first line. The next row has the same words first as
    // well, but with number 3 and other capitals, and there the entry is kept.
    QTest::newRow("first not available") << "1:not available\\n2:Coupler A" << QStringList { "0002:Coupler A" };
    QTest::newRow("not available elsewhere") << "3:Not Available\\n2:Coupler A"
                                             << QStringList { "0003:Not Available", "0002:Coupler A" };
    // The name ends at the next colon and keeps its blanks on both sides. The empty line in
    // between gives no entry.
    QTest::newRow("further fields and blanks") << "12: Attenuator 20 dB :2019-04-01\\n\\n7:Cable"
                                               << QStringList { "0012: Attenuator 20 dB ", "0007:Cable" };
    // A number that cannot be read becomes 0, and the entry is kept.
    QTest::newRow("no number") << "x:Probe" << QStringList { "0000:Probe" };
    QTest::newRow("empty") << QString() << QStringList();
}

void TestDeviceVisaLimits::sParameterList()
{
    QFETCH(QString, sList);
    QFETCH(QStringList, pszDevices);
    set(s_pszUsb, "spd.list = " + sList);
    CDeviceVisa cDevice;
    cDevice.SetSensorType(QStringLiteral("ZRM18S"));
    // Without a connection the list is simply empty, the same result as for a sensor with no
    // entries.
    QVERIFY(cDevice.getSParaDevices().isEmpty());
    QVERIFY(connectTo(cDevice, QStringLiteral("ZRM18S"), QStringLiteral("100937")));
    commands(s_pszUsb);
    QCOMPARE(cDevice.getSParaDevices(), pszDevices);
    QCOMPARE(commands(s_pszUsb), QStringList { "SENS:CORR:SPD:LIST?" });
}

void TestDeviceVisaLimits::sParameterProbe_data()
{
    QTest::addColumn<QString>("sFixed");
    QTest::addColumn<bool>("bChangeable");
    QTest::addColumn<QStringList>("pszSent");
    QTest::addColumn<QString>("sWarning");
    QTest::addColumn<QString>("sStateAfter");
    // Every probe begins with these: clear the status, select the requested set, and read the
    // selection back. The read-back decides whether the probe goes on to the state.
    const QStringList pszStart = { "*CLS", "SENS:CORR:SPD:SEL 2; *OPC?", "SENS:CORR:SPD:SEL?" };
    // The state is read as 0, switched to 1, read back to see whether it took effect, and then put
    // back to 0. The status is cleared again at the end, so errors caused by probing do not
    // remain.
    QTest::newRow("changeable") << "none" << true
                                << pszStart + QStringList { "SENS:CORR:SPD:STAT?", "SENS:CORR:SPD:STAT 1; *OPC?",
                                                            "SENS:CORR:SPD:STAT?", "SENS:CORR:SPD:STAT 0", "*CLS" }
                                << QString() << "0";
    // The read-back does not show the requested set 2, so the probe stops there and never touches
    // the state.
    QTest::newRow("set fixed") << "select" << false << pszStart + QStringList { "*CLS" }
                               << "This sensor cannot change the S-parameter set." << "0";
    // The read-back still shows 0 after the attempt to set 1. Nothing has changed, so no command
    // to restore the state is sent.
    QTest::newRow("state fixed") << "state" << false
                                 << pszStart + QStringList { "SENS:CORR:SPD:STAT?", "SENS:CORR:SPD:STAT 1; *OPC?",
                                                             "SENS:CORR:SPD:STAT?", "*CLS" }
                                 << "This sensor cannot change the S-parameter state." << "0";
}

void TestDeviceVisaLimits::sParameterProbe()
{
    QFETCH(QString, sFixed);
    QFETCH(bool, bChangeable);
    QFETCH(QStringList, pszSent);
    QFETCH(QString, sWarning);
    QFETCH(QString, sStateAfter);
    CDeviceVisa cDevice;
    QVERIFY(connectTo(cDevice, QStringLiteral("ZRM18S"), QStringLiteral("100937")));
    set(s_pszUsb, "spd.fixed = " + sFixed);
    commands(s_pszUsb);
    m_cLog.take();
    // Starts as the opposite of the expected value, so the call must write it.
    bool bResult = !bChangeable;
    // True in all rows, also for a sensor that cannot be changed. The return value says that the
    // probe could be carried out, and its finding is in bResult.
    QVERIFY(cDevice.isSParaChangeable(bResult, 2));
    QCOMPARE(bResult, bChangeable);
    QCOMPARE(commands(s_pszUsb), pszSent);
    if (!sWarning.isEmpty())
        QVERIFY(m_cLog.take().contains(sWarning));
    bool bEnabled = false;
    int iSet = 0;
    QVERIFY(cDevice.isSParaEnabled(bEnabled, iSet));
    QCOMPARE(bEnabled, sStateAfter == QLatin1String("1"));
    // The probe restores the state but not the selection: set 2 stays selected afterwards. Only a
    // sensor with a fixed selection remains at set 1.
    QCOMPARE(iSet, sFixed == QLatin1String("select") ? 1 : 2);
}

QTEST_GUILESS_MAIN(TestDeviceVisaLimits)
#include "tst_devicevisalimits.moc"
