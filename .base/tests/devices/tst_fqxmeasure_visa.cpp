// The signal check and ACLR of the frequency-selective sensor against the
// simulated VISA library: the set-up transcripts with their checks, trigger
// and extra commands; the capture's result codes, block checks, spectrum
// averaging and I/Q samples; the ACLR values, time-out, stop and re-arming.
#include "CVisaSensorTest.h"

#include "CFqxBlocks.h"

#include <QtEndian>

#include <atomic>
#include <cstring>
#include <functional>

namespace {

// Reaches the measurement state of the device.
class CFqxTestDevice : public CDeviceVisa
{
public:
    using CDeviceVisa::m_bContInitiated;
    using CDeviceVisa::m_bTraceAutoTrigger;
    using CDeviceVisa::m_bTraceInitiated;
    using CDeviceVisa::m_cScanBuffer;
    using CDeviceVisa::m_dMeasTimeout;
    using CDeviceVisa::m_iMeasMode;
    using CDeviceVisa::m_sCurrentMethod;
};

// The last part of every set-up before the extra commands. Some tests search for the final entry
// to find where the extras begin.
const QStringList s_cFilters = {"STAT:OPER:MEAS:NTR 2", "STAT:OPER:MEAS:PTR 0", "STAT:OPER:TRIG:NTR 2",
                                "STAT:OPER:TRIG:PTR 0"};
// The error check and what updateLimits() asks after a set-up.
const QStringList s_cSetupEnd = {":SYST:ERR?", "SYST:INFO?", "SENS:FREQ? MIN", "SENS:FREQ? MAX"};
// Sent at the front of a set-up, and only if the device was not in this measurement mode already.
const QStringList s_cSigCheckFunction = {"SENS:FUNC \"XTIM:VOLT:IQ\"", "INIT:CONT OFF"};
const QStringList s_cAclrFunction = {"SENS:FUNC \"POW:ACLR:AVG\"", "INIT:CONT OFF"};

// Gives the default configuration with 512 points, changed by the caller's function if there is
// one. An empty std::function tests as false and is skipped.
FqxSigCheckConfig sigCheck(const std::function<void(FqxSigCheckConfig&)>& fChange = nullptr)
{
    FqxSigCheckConfig cConfig;
    cConfig.recordLength = 512;
    if (fChange)
        fChange(cConfig);
    return cConfig;
}

FqxAclrConfig aclr()
{
    FqxAclrConfig cConfig;
    cConfig.frequency = 1e9;
    cConfig.bandwidth = 5e6;
    return cConfig;
}

// The escaped bytes of little-endian single-precision values, for the block key.
QString floatBytes(const QVector<float>& cValues)
{
    QString sBytes = QStringLiteral("bytes:");
    for (float fValue : cValues) {
        quint32 iBits = 0;
        // Copies the bit pattern, as reading a float through an integer pointer is undefined
        // behaviour.
        std::memcpy(&iBits, &fValue, sizeof iBits);
        // Shifting takes the lowest byte first whatever the byte order of the host. For example
        // 1.0f has the bits 0x3F800000 and gives \x00\x00\x80\x3f. The zero padding keeps two
        // digits for each byte.
        for (int i = 0; i < 4; ++i)
            sBytes += QStringLiteral("\\x%1").arg((iBits >> (8 * i)) & 0xff, 2, 16, QLatin1Char('0'));
    }
    return sBytes;
}

// The caller appends the block's bytes. The key is written in the long form with an optional first
// node, while the device sends the short form, such as SENS:TRAC:IQ:DATA?.
const char s_szSpectrumBlock[] = "block [SENSe]:TRACe:IQ:FFT:SPECtrum:ABSolute:DATA? = ";
const char s_szIqBlock[] = "block [SENSe]:TRACe:IQ:DATA? = ";

} // namespace

class TestFqxMeasureVisa : public CVisaSensorTest
{
    Q_OBJECT

private slots:
    void init();

    void signalCheckSetupSendsTheWholeSequence();
    void setupChecksFrequencyAndOffset_data();
    void setupChecksFrequencyAndOffset();
    void functionIsSelectedOnlyWhenTheModeChanges();
    void triggerCommands_data();
    void triggerCommands();
    void extraCommands_data();
    void extraCommands();
    void failingExtraCommandStopsTheSetup();
    void otherSensorsAreRefused();

    void spectrumMeasurement();
    void iqMeasurement();
    void recordLengthBounds_data();
    void recordLengthBounds();
    void blockLength_data();
    void blockLength();
    void spectrumValuesInDbm();
    void spectrumIsTheMeanOfTheLast16Captures();
    void largeSpectrumIsNotAveraged();
    void sampleRateMustBePositive_data();
    void sampleRateMustBePositive();
    void eventAnswerThatIsNoIntegerCompletes();
    void captureTimesOutAndGoesOn();
    void stopAlreadySetStartsAndAbortsACapture();
    void forcedTriggerAfterOneSecond();
    void abortSignalCheck();

    void aclrSetupSequence();
    void aclrMeasurementRearms();
    void aclrFieldCount_data();
    void aclrFieldCount();
    void aclrCompleteAtFirstPollDespiteStop();
    void aclrTimesOutWithoutAbort();
    void aclrStopsOnRequest();
    void aclrValuesKeptWhenReadBackFails();

private:
    // Leaves transcript and log empty, so that a test sees only its own commands and messages. A
    // failing check in a helper like this is recorded but returns from the helper alone; the
    // calling test goes on.
    void connectFqx(CFqxTestDevice& cDevice)
    {
        QVERIFY(connectTo(cDevice, QStringLiteral("FQX6"), QStringLiteral("100200")));
        commands(s_pszFqx);
        m_cLog.take();
    }
    // One signal-check measurement with the flags as given.
    int measure(CFqxTestDevice& cDevice, FqxSigCheckData& cData, bool bStop = false, CFqxMeasData* pMeasData = nullptr)
    {
        // The device gets pointers to the flags, which live only as long as this call. The stop
        // flag is set before the call or not at all, which keeps the tests free of a second
        // thread.
        std::atomic<bool> bStopFlag(bStop);
        std::atomic<bool> bReconfigure(false);
        CPrecisionTimer cTimer;
        // The results used by the tests are 0 for done, 1 for an error, 3 for a time-out and 4 for
        // a stop.
        return cDevice.MeasureFQXSignalCheck(cData, &bStopFlag, &bReconfigure, cTimer, pMeasData);
    }
    int measureAclr(CFqxTestDevice& cDevice, FqxAclrData& cData, bool bStop = false, CFqxMeasData* pMeasData = nullptr)
    {
        std::atomic<bool> bStopFlag(bStop);
        std::atomic<bool> bReconfigure(false);
        CPrecisionTimer cTimer;
        // The results are those of the signal check except for the time-out, which is 2 here.
        return cDevice.MeasureFQXAclr(cData, &bStopFlag, &bReconfigure, cTimer, pMeasData);
    }
    // What setupFqx sends for the settings.
    QStringList fqxCommands(CFqxTestDevice& cDevice, bool bWithFilter)
    {
        // Runs this part alone and returns its transcript, which the sequence tests insert into
        // their expected lists. These tests thus check where the part stands, not what it
        // contains.
        CFqxSettings cSettings;
        cDevice.setupFqx(&cSettings, bWithFilter);
        return commands(s_pszFqx);
    }
    void setUpAclr(CFqxTestDevice& cDevice)
    {
        CFqxSettings cSettings;
        QVERIFY(cDevice.SetupFQXAclr(aclr(), &cSettings));
        commands(s_pszFqx);
        m_cLog.take();
    }
    // The set-up also forgets the captures averaged so far, which
    // spectrumIsTheMeanOfTheLast16Captures relies on.
    void setUpSpectrum(CFqxTestDevice& cDevice, double dRecordLength)
    {
        CFqxSettings cSettings;
        QVERIFY(cDevice.SetupFQXSignalCheck(sigCheck([&](FqxSigCheckConfig& c) { c.recordLength = dRecordLength; }),
                                            &cSettings));
        commands(s_pszFqx);
        m_cLog.take();
    }
};

// The base class comes first, then a measurement time of 0, so that captures are complete at the
// first poll. Tests that need a running capture set the time to 1e6 themselves.
void TestFqxMeasureVisa::init()
{
    CVisaSensorTest::init();
    set(s_pszFqx, "cav.meastime = 0");
}

void TestFqxMeasureVisa::signalCheckSetupSendsTheWholeSequence()
{
    CFqxTestDevice cDevice;
    connectFqx(cDevice);
    // Has to come before the set-up under test, because it takes the transcript and would swallow
    // the commands to be checked.
    const QStringList cFqx = fqxCommands(cDevice, true);
    CFqxSettings cSettings;
    QVERIFY(cDevice.SetupFQXSignalCheck(sigCheck([](FqxSigCheckConfig& c) { c.iqData = true; }), &cSettings));
    // Function, frequency and offset come first, then the filter settings, the record length, the
    // status filters and last the queries. The order is compared as a whole.
    const QStringList cExpected = s_cSigCheckFunction
        + QStringList{"SENS:FREQ 1e+09", "SENS:CORR:OFFS 0", "SENS:CORR:OFFS:STAT OFF"} + cFqx
        + QStringList{"SENS:TRAC:IQ:RLEN 512", "SENS:TRAC:IQ:DATA:FORM IQP"} + s_cFilters + s_cSetupEnd;
    QCOMPARE(commands(s_pszFqx), cExpected);
    // 8 stands for the signal check and 9 for ACLR; the next set-up decides by this value whether
    // to select the function again.
    QCOMPARE(cDevice.m_iMeasMode, 8);
    // The number of spectra that go into the average.
    QCOMPARE(cDevice.m_cScanBuffer.maxScans, 16);
    QCOMPARE(m_cLog.takeErrors(), QStringList());
}

void TestFqxMeasureVisa::setupChecksFrequencyAndOffset_data()
{
    // One less than the index into adFrequency, because the limits are known only after
    // connecting.
    QTest::addColumn<int>("iFrequency"); // -1 below the minimum, 0 the minimum, 1 the maximum, 2 above it
    QTest::addColumn<double>("dOffset");
    QTest::addColumn<QString>("sOffsetState"); // empty: refused
    QTest::addColumn<QString>("sMessage");
    QTest::newRow("offset -200") << 0 << -200.0 << "ON" << QString();
    QTest::newRow("offset +200") << 1 << 200.0 << "ON" << QString();
    // An offset this small counts as none. The row with 2e-12 below is already beyond the
    // threshold and switches the correction on.
    QTest::newRow("offset 1e-12") << 0 << 1e-12 << "OFF" << QString();
    QTest::newRow("offset 2e-12") << 0 << 2e-12 << "ON" << QString();
    QTest::newRow("offset above") << 0 << 200.5 << QString() << "Offset out of range (RANGE=-200...+200, SET=200.5).";
    QTest::newRow("offset below") << 0 << -201.0 << QString() << "Offset out of range (RANGE=-200...+200, SET=-201).";
    // The placeholders are filled with the limits that the device reports once connected.
    QTest::newRow("below minimum") << -1 << 0.0 << QString() << "Frequency out of range (MIN=%1 Hz, MAX=%2 Hz).";
    QTest::newRow("above maximum") << 2 << 0.0 << QString() << "Frequency out of range (MIN=%1 Hz, MAX=%2 Hz).";
}

void TestFqxMeasureVisa::setupChecksFrequencyAndOffset()
{
    QFETCH(int, iFrequency);
    QFETCH(double, dOffset);
    QFETCH(QString, sOffsetState);
    QFETCH(QString, sMessage);
    CFqxTestDevice cDevice;
    connectFqx(cDevice);
    const double dMin = cDevice.getCacheMinFreq();
    const double dMax = cDevice.getCacheMaxFreq();
    QVERIFY(dMin > 0.0 && dMax > dMin);
    const double adFrequency[] = {dMin * 0.999, dMin, dMax, dMax * 1.001};
    CFqxSettings cSettings;
    const FqxSigCheckConfig cConfig = sigCheck([&](FqxSigCheckConfig& c) {
        // Moves the range -1 to 2 onto the indexes 0 to 3: -1 picks the value just below the
        // minimum, 2 the one just above the maximum.
        c.frequency = adFrequency[iFrequency + 1];
        c.offset = dOffset;
    });
    QCOMPARE(cDevice.SetupFQXSignalCheck(cConfig, &cSettings), !sOffsetState.isEmpty());
    const QStringList cCommands = commands(s_pszFqx);
    if (sOffsetState.isEmpty()) {
        // Both checks come before the first command, so a refused set-up leaves sensor and mode as
        // they were.
        QCOMPARE(cCommands, QStringList());
        // Only the frequency message has placeholders; calling arg() on a text without any would
        // print a warning.
        QCOMPARE(m_cLog.take(), QStringList(sMessage.contains("%1") ? sMessage.arg(dMin).arg(dMax) : sMessage));
        QCOMPARE(cDevice.m_iMeasMode, 0);
        // The ACLR set-up checks alike.
        FqxAclrConfig cAclr = aclr();
        cAclr.frequency = cConfig.frequency;
        cAclr.offset = dOffset;
        QVERIFY(!cDevice.SetupFQXAclr(cAclr, &cSettings));
        QCOMPARE(m_cLog.take().size(), 1);
    } else {
        QVERIFY(cCommands.contains("SENS:CORR:OFFS:STAT " + sOffsetState));
        // The frequency goes out with six significant digits, so the expected text has to be
        // formed in the same way.
        QVERIFY(cCommands.contains("SENS:FREQ " + QString::number(cConfig.frequency, 'g', 6)));
    }
}

void TestFqxMeasureVisa::functionIsSelectedOnlyWhenTheModeChanges()
{
    CFqxTestDevice cDevice;
    connectFqx(cDevice);
    CFqxSettings cSettings;
    QVERIFY(cDevice.SetupFQXSignalCheck(sigCheck(), &cSettings));
    QVERIFY(commands(s_pszFqx).mid(0, 2) == s_cSigCheckFunction);
    QVERIFY(cDevice.SetupFQXSignalCheck(sigCheck(), &cSettings));
    // The device is in signal-check mode already, so the selection is left out; the other commands
    // are sent again.
    QVERIFY(!commands(s_pszFqx).contains(s_cSigCheckFunction.first()));
    QVERIFY(cDevice.SetupFQXAclr(aclr(), &cSettings));
    QCOMPARE(commands(s_pszFqx).mid(0, 2), s_cAclrFunction);
    QCOMPARE(cDevice.m_iMeasMode, 9);
    QVERIFY(cDevice.SetupFQXAclr(aclr(), &cSettings));
    QVERIFY(!commands(s_pszFqx).contains(s_cAclrFunction.first()));
    // Going back from ACLR counts as a change, so the function is selected once more.
    QVERIFY(cDevice.SetupFQXSignalCheck(sigCheck(), &cSettings));
    QCOMPARE(commands(s_pszFqx).mid(0, 2), s_cSigCheckFunction);
}

void TestFqxMeasureVisa::triggerCommands_data()
{
    QTest::addColumn<bool>("bEnabled");
    QTest::addColumn<int>("iMode");
    QTest::addColumn<int>("iSource");
    QTest::addColumn<int>("iSlope");
    QTest::addColumn<QStringList>("cExpected");
    // Builds the full transcript. Auto trigger is switched off first and gets its final state
    // last, after the settings between. Only source, slope and that final state differ between the
    // rows.
    const auto full = [](const QStringList& cSource, const char* pszSlope, const char* pszAuto) {
        return QStringList{"TRIG:ATR:STAT OFF"} + cSource
            + QStringList{QStringLiteral("TRIG:SLOP %1").arg(pszSlope), "TRIG:COUN 1", "TRIG:DEL 0.001", "TRIG:DTIME 2e-06",
                          "TRIG:HOLD 0.5", "TRIG:HYST 1.5", "TRIG:LEV 1e-06", QStringLiteral("TRIG:ATR:STAT %1").arg(pszAuto)};
    };
    QTest::newRow("disabled") << false << 1 << 3 << 1 << QStringList();
    // Free run replaces the source by IMM, yet the impedance that belongs to source 3 is still
    // sent.
    QTest::newRow("free run, source 3") << true << 4 << 3 << 1
                                        << full({"TRIG:SOUR IMM", "TRIG:EXT2:IMP HIGH"}, "POS", "OFF");
    // Mode 1 is the only one in these rows that ends with auto trigger on. Source 1 has no
    // impedance command.
    QTest::newRow("auto, external") << true << 1 << 1 << 0 << full({"TRIG:SOUR EXT"}, "NEG", "ON");
    // Sources 2 and 3 use the same input EXT2 and differ in its impedance, LOW for 2 and HIGH for
    // 3.
    QTest::newRow("normal, source 2") << true << 2 << 2 << 1
                                      << full({"TRIG:SOUR EXT2", "TRIG:EXT2:IMP LOW"}, "POS", "OFF");
    QTest::newRow("mode 3, source 5") << true << 3 << 5 << 1 << full({"TRIG:SOUR INT3"}, "POS", "OFF");
    QTest::newRow("mode 0, source 4") << true << 0 << 4 << 1 << full({"TRIG:SOUR INT"}, "POS", "OFF");
    // A source number without a meaning falls back to INT, the same as source 4.
    QTest::newRow("unknown source") << true << 2 << 9 << 1 << full({"TRIG:SOUR INT"}, "POS", "OFF");
}

void TestFqxMeasureVisa::triggerCommands()
{
    QFETCH(bool, bEnabled);
    QFETCH(int, iMode);
    QFETCH(int, iSource);
    QFETCH(int, iSlope);
    QFETCH(QStringList, cExpected);
    CFqxTestDevice cDevice;
    connectFqx(cDevice);
    CFqxSettings cSettings;
    QVERIFY(cDevice.SetupFQXSignalCheck(sigCheck([&](FqxSigCheckConfig& c) {
        c.triggerEnabled = bEnabled;
        c.triggerMode = iMode;
        c.triggerSource = iSource;
        c.triggerSlope = iSlope;
        c.triggerDelay = 1e-3;
        c.triggerDropoutTime = 2e-6;
        c.triggerHoldoff = 0.5;
        c.triggerHysteresis = 1.5;
        // Given in dBm and sent in watts: -30 dBm is 0.001 mW, which is the 1e-06 in the expected
        // list.
        c.triggerLevel = -30.0;
    }), &cSettings));
    // The anchor keeps out the status commands such as STAT:OPER:TRIG:NTR, which contain TRIG:
    // further on.
    QCOMPARE(commands(s_pszFqx).filter(QRegularExpression("^TRIG:")), cExpected);
    QCOMPARE(m_cLog.takeErrors(), QStringList());
}

void TestFqxMeasureVisa::extraCommands_data()
{
    QTest::addColumn<QString>("sExtra");
    QTest::addColumn<QStringList>("cSent");
    QTest::newRow("separators only") << ";;;" << QStringList();
    // Each run of blanks or tabs becomes one space, blanks at the ends vanish, and the empty part
    // between two semicolons sends nothing.
    QTest::newRow("blank runs") << "  SENS:AVER:TYPE    LIN  ;;SENS:ROSC:SOUR\tINT" << QStringList{"SENS:AVER:TYPE LIN", "SENS:ROSC:SOUR INT"};
    // Command and parameter are joined by a space, which stays at the end if there is no
    // parameter.
    QTest::newRow("one word") << "*CLS" << QStringList{"*CLS "};
}

void TestFqxMeasureVisa::extraCommands()
{
    QFETCH(QString, sExtra);
    QFETCH(QStringList, cSent);
    CFqxTestDevice cDevice;
    connectFqx(cDevice);
    CFqxSettings cSettings;
    QVERIFY(cDevice.SetupFQXSignalCheck(sigCheck([&](FqxSigCheckConfig& c) { c.extraCommands = sExtra; }), &cSettings));
    QStringList cCommands = commands(s_pszFqx);
    // The extras start right after the last status filter. Comparing the rest of the list also
    // proves that they come before the error check, which thereby covers them.
    const int iAfter = cCommands.indexOf(s_cFilters.last()) + 1;
    QCOMPARE(cCommands.mid(iAfter), cSent + s_cSetupEnd);
    // ACLR sends them alike.
    QVERIFY(cDevice.SetupFQXAclr([&]() { FqxAclrConfig c = aclr(); c.extraCommands = sExtra; return c; }(), &cSettings));
    cCommands = commands(s_pszFqx);
    QCOMPARE(cCommands.mid(cCommands.indexOf(s_cFilters.last()) + 1), cSent + s_cSetupEnd);
}

void TestFqxMeasureVisa::failingExtraCommandStopsTheSetup()
{
    CFqxTestDevice cDevice;
    connectFqx(cDevice);
    CFqxSettings cSettings;
    QVERIFY(cDevice.SetupFQXSignalCheck(sigCheck(), &cSettings));
    commands(s_pszFqx);
    // The first set-up selects the function and so sends more. Only this repeat has as many
    // commands as the one that is to fail.
    QVERIFY(cDevice.SetupFQXSignalCheck(sigCheck(), &cSettings));
    // Every command and query is one write; the repeat sends the same ones again.
    const int iBeforeExtras = commands(s_pszFqx).size() - s_cSetupEnd.size();
    set(s_pszFqx, QStringLiteral("fail viWrite = VI_ERROR_IO after %1 times 1").arg(iBeforeExtras));
    // The writes before the extras pass and the first extra fails. Only that one write fails, so
    // the second extra would get through if it were sent.
    const bool bSetUp = cDevice.SetupFQXSignalCheck(sigCheck([](FqxSigCheckConfig& c) {
        c.extraCommands = "SENS:AVER:TYPE LIN;SENS:AVER:TYPE VID";
    }), &cSettings);
    const QStringList cCommands = commands(s_pszFqx);
    QVERIFY(!bSetUp);
    // The last status filter did go out, so the failure hit the extras and no earlier command.
    QVERIFY(cCommands.contains("STAT:OPER:TRIG:PTR 0"));
    QVERIFY(!cCommands.contains("SENS:AVER:TYPE VID"));
    QVERIFY(!cCommands.contains(":SYST:ERR?"));
    QVERIFY(m_cLog.take().contains("Error configuring FQX signal check."));
}

void TestFqxMeasureVisa::otherSensorsAreRefused()
{
    CFqxTestDevice cDevice;
    QVERIFY(connectTo(cDevice, QStringLiteral("ZRM18S"), QStringLiteral("100937")));
    commands(s_pszUsb);
    m_cLog.take();
    CFqxSettings cSettings;
    QVERIFY(!cDevice.SetupFQXSignalCheck(sigCheck(), &cSettings));
    QCOMPARE(m_cLog.take(), QStringList("Measurement not supported for selected sensor."));
    QVERIFY(!cDevice.SetupFQXAclr(aclr(), &cSettings));
    // ACLR is refused as well, but without a message of its own.
    QCOMPARE(m_cLog.take(), QStringList());
    // Measure and abort would send capture commands to a plain sensor.
    FqxSigCheckData cData;
    FqxAclrData cAclr;
    // The stop flag is set, yet the result is 1 and not 4: the sensor type is checked before
    // anything else is looked at.
    QCOMPARE(measure(cDevice, cData, true), 1);
    QCOMPARE(measureAclr(cDevice, cAclr, true), 1);
    QCOMPARE(cDevice.AbortFQXSignalCheck(), 1);
    QCOMPARE(cDevice.AbortFQXAclr(), 1);
    QCOMPARE(commands(s_pszUsb), QStringList());
    QCOMPARE(cDevice.m_iMeasMode, 0);
}

void TestFqxMeasureVisa::spectrumMeasurement()
{
    CFqxTestDevice cDevice;
    connectFqx(cDevice);
    setUpSpectrum(cDevice, 512);
    FqxSigCheckData cData;
    CFqxMeasData cMeasData;
    // Passing the measurement data is optional; here it is given to see that it is marked valid.
    QCOMPARE(measure(cDevice, cData, false, &cMeasData), 0);
    QCOMPARE(cData.spectrum.size(), 512);
    QVERIFY(cData.iqSamples.isEmpty());
    // The tone of 1 mW sits in bin 64, the noise far below it.
    QVERIFY(qAbs(cData.spectrum.at(64)) < 0.01);
    QVERIFY(cData.spectrum.at(10) < -60.0);
    QCOMPARE(cData.sampleRate, 1e6);
    QVERIFY(cData.dateTime.isValid());
    QVERIFY(cData.sensorError.isEmpty());
    QVERIFY(!cData.overload);
    QVERIFY(cMeasData.valid);
    QVERIFY(!cDevice.m_bTraceInitiated);
    const QStringList cCommands = commands(s_pszFqx);
    // Reading a SCPI event register clears it. Both are read before the start, so an event left
    // from an earlier capture cannot pass for the end of this one.
    QCOMPARE(cCommands.mid(0, 3), QStringList({"STAT:OPER:MEAS:EVEN?", "STAT:OPER:TRIG:EVEN?", "INIT:IMM"}));
    const int iFormat = cCommands.indexOf("FORMAT REAL,32");
    // Sample rate and length are read while the sensor still answers in text. Only the data query
    // runs in binary format, and the format is set back at once.
    QCOMPARE(cCommands.mid(iFormat - 2, 5), QStringList({"SENS:TRAC:SRAT?", "SENS:TRAC:IQ:RLEN?", "FORMAT REAL,32",
                                                        "SENS:TRAC:IQ:FFT:SPEC:ABS:DATA?", "FORMAT ASCII"}));
    QCOMPARE(cCommands.count("SYST:SERR?"), 2);
    QCOMPARE(m_cLog.take(), QStringList());
}

void TestFqxMeasureVisa::iqMeasurement()
{
    CFqxTestDevice cDevice;
    connectFqx(cDevice);
    CFqxSettings cSettings;
    QVERIFY(cDevice.SetupFQXSignalCheck(sigCheck([](FqxSigCheckConfig& c) {
        c.iqData = true;
        c.recordLength = 2;
    }), &cSettings));
    set(s_pszFqx, s_szIqBlock + floatBytes({1.5f, -2.0f, 0.25f, 3.0f}));
    set(s_pszFqx, "iq.srate = 2.5e6");
    FqxSigCheckData cData;
    // Stands for a spectrum from an earlier call; an I/Q measurement must leave it alone.
    cData.spectrum = {1.0};
    QCOMPARE(measure(cDevice, cData), 0);
    // The four floats are pairs of real and imaginary part, so a block of 16 bytes holds two
    // samples.
    QCOMPARE(cData.iqSamples, QVector<complex>({complex(1.5, -2.0), complex(0.25, 3.0)}));
    QCOMPARE(cData.spectrum, QVector<double>({1.0}));
    QCOMPARE(cData.sampleRate, 2.5e6);
    QVERIFY(commands(s_pszFqx).contains("SENS:TRAC:IQ:DATA?"));
}

void TestFqxMeasureVisa::recordLengthBounds_data()
{
    QTest::addColumn<bool>("bIq");
    QTest::addColumn<QString>("sLength");
    QTest::addColumn<int>("iResult");
    // 100000 is still accepted and 100001 is not.
    QTest::newRow("I/Q 100000") << true << "100000" << 0;
    QTest::newRow("I/Q 100001") << true << "100001" << 1;
    QTest::newRow("spectrum 100001") << false << "100001" << 1;
    QTest::newRow("spectrum negative") << false << "-5" << 1;
    // An answer that is no number counts as length 0, which gives a successful result without
    // samples.
    QTest::newRow("I/Q no number") << true << "many" << 0;
}

void TestFqxMeasureVisa::recordLengthBounds()
{
    QFETCH(bool, bIq);
    QFETCH(QString, sLength);
    QFETCH(int, iResult);
    CFqxTestDevice cDevice;
    connectFqx(cDevice);
    CFqxSettings cSettings;
    bool bNumber = false;
    const double dLength = sLength.toDouble(&bNumber);
    QVERIFY(cDevice.SetupFQXSignalCheck(sigCheck([&](FqxSigCheckConfig& c) {
        c.iqData = bIq;
        // The set-up gets a length it can use; the answer set afterwards is what the measurement
        // reads. This separates the check of the sensor's answer from the check of the settings.
        c.recordLength = bNumber && dLength >= 0 ? dLength : 0;
    }), &cSettings));
    set(s_pszFqx, "answer [SENSe]:TRACe:IQ:RLENgth? = " + sLength);
    m_cLog.take();
    FqxSigCheckData cData;
    QCOMPARE(measure(cDevice, cData), iResult);
    if (iResult == 0) {
        QCOMPARE(cData.iqSamples.size(), bNumber ? int(dLength) : 0);
        QCOMPARE(m_cLog.take(), QStringList());
    } else {
        QCOMPARE(m_cLog.take(), QStringList("Sensor reports invalid result length. Value < 100 000 expexted."));
        // The refusal comes before the change to binary format, so there is nothing to set back.
        QVERIFY(!commands(s_pszFqx).contains("FORMAT REAL,32"));
    }
}

void TestFqxMeasureVisa::blockLength_data()
{
    QTest::addColumn<bool>("bIq");
    QTest::addColumn<int>("iFloats");
    QTest::addColumn<QString>("sMessage"); // empty: accepted
    // An I/Q sample has two floats of 4 bytes, so two samples need 2 * 8 = 16 bytes. Five floats
    // make 20 and are refused, as the I/Q length has to match exactly.
    QTest::newRow("I/Q N*8+4") << true << 5 << "Binary data block has invalid length. Expected 16, received 20.";
    QTest::newRow("I/Q N*8-4") << true << 3 << "Binary data block has invalid length. Expected 16, received 12.";
    // A spectrum point is one float, so two points need 8 bytes. The 12 received are accepted and
    // the third value is ignored; only a block that is too short is refused.
    QTest::newRow("spectrum N*4+4") << false << 3 << QString();
    QTest::newRow("spectrum N*4-4") << false << 1 << "Binary data block has invalid length. Expected 8, received 4.";
}

void TestFqxMeasureVisa::blockLength()
{
    QFETCH(bool, bIq);
    QFETCH(int, iFloats);
    QFETCH(QString, sMessage);
    CFqxTestDevice cDevice;
    connectFqx(cDevice);
    CFqxSettings cSettings;
    QVERIFY(cDevice.SetupFQXSignalCheck(sigCheck([&](FqxSigCheckConfig& c) {
        c.iqData = bIq;
        c.recordLength = 2;
    }), &cSettings));
    m_cLog.take();
    // All values are alike, as only their number matters; mid() takes the first iFloats of them.
    const QVector<float> cValues = QVector<float>({1e-3f, 1e-3f, 1e-3f, 1e-3f, 1e-3f}).mid(0, iFloats);
    set(s_pszFqx, (bIq ? s_szIqBlock : s_szSpectrumBlock) + floatBytes(cValues));
    FqxSigCheckData cData;
    QCOMPARE(measure(cDevice, cData), sMessage.isEmpty() ? 0 : 1);
    QCOMPARE(m_cLog.take(), sMessage.isEmpty() ? QStringList() : QStringList(sMessage));
    if (sMessage.isEmpty())
        QCOMPARE(cData.spectrum.size(), 2);
    // The sensor is back on text answers either way.
    QCOMPARE(commands(s_pszFqx).filter("FORMAT").last(), QStringLiteral("FORMAT ASCII"));
}

void TestFqxMeasureVisa::spectrumValuesInDbm()
{
    QVector<double> cDbm;
    const QVector<float> cWatts = {0.0f, 1e-3f, -1e-3f, 1.0f};
    // The second argument counts values, not bytes.
    FqxBlocks::decodeSpectrum(reinterpret_cast<const unsigned char*>(cWatts.constData()), cWatts.size(), cDbm);
    QCOMPARE(cDbm.size(), 4);
    // 0 W has no logarithm and is given as -130 dBm. The row for -1e-3 shows that a negative value
    // is converted by its magnitude.
    QCOMPARE(cDbm.at(0), -130.0);
    QVERIFY(qAbs(cDbm.at(1)) < 1e-6);
    QVERIFY(qAbs(cDbm.at(2)) < 1e-6);
    QVERIFY(qAbs(cDbm.at(3) - 30.0) < 1e-6);

    // The same through the sensor: the first capture is its own mean.
    CFqxTestDevice cDevice;
    connectFqx(cDevice);
    setUpSpectrum(cDevice, 2);
    set(s_pszFqx, s_szSpectrumBlock + floatBytes({0.0f, 1e-3f}));
    FqxSigCheckData cData;
    QCOMPARE(measure(cDevice, cData), 0);
    QCOMPARE(cData.spectrum.size(), 2);
    QVERIFY(qAbs(cData.spectrum.at(0) + 130.0) < 1e-4);
    QVERIFY(qAbs(cData.spectrum.at(1)) < 1e-4);
}

void TestFqxMeasureVisa::spectrumIsTheMeanOfTheLast16Captures()
{
    CFqxTestDevice cDevice;
    connectFqx(cDevice);
    // A single point is enough, since each point is averaged on its own.
    setUpSpectrum(cDevice, 1);
    FqxSigCheckData cData;
    // Capture k reads k dBm.
    for (int k = 1; k <= 17; ++k) {
        set(s_pszFqx, s_szSpectrumBlock + floatBytes({float(1e-3 * std::pow(10.0, k / 10.0))}));
        QCOMPARE(measure(cDevice, cData), 0);
        QCOMPARE(cData.spectrum.size(), 1);
        // The mean is taken of the dBm values, not of the powers. For k = 16 it is (1 + 16) / 2 =
        // 8.5; at k = 17 the first capture drops out, and the mean of 2 to 17 is 9.5.
        const double dMean = k <= 16 ? (1 + k) / 2.0 : (2 + 17) / 2.0;
        QVERIFY2(qAbs(cData.spectrum.at(0) - dMean) < 1e-3, qPrintable(QString::number(cData.spectrum.at(0))));
    }
    // A new set-up restarts the history.
    setUpSpectrum(cDevice, 1);
    set(s_pszFqx, s_szSpectrumBlock + floatBytes({1e-3f}));
    // 1e-3 W is 0 dBm. Any older capture still in the history would pull the mean above 0.
    QCOMPARE(measure(cDevice, cData), 0);
    QVERIFY(qAbs(cData.spectrum.at(0)) < 1e-4);
}

void TestFqxMeasureVisa::largeSpectrumIsNotAveraged()
{
    CFqxTestDevice cDevice;
    connectFqx(cDevice);
    // 20000 points are beyond the size up to which spectra are averaged; each has 4 bytes, hence
    // the 80000 of the pattern.
    setUpSpectrum(cDevice, 20000);
    FqxSigCheckData cData;
    QCOMPARE(measure(cDevice, cData), 0);
    // The second capture is a known block, not the mean with the first.
    set(s_pszFqx, "block [SENSe]:TRACe:IQ:FFT:SPECtrum:ABSolute:DATA? = pattern:80000");
    QCOMPARE(measure(cDevice, cData), 0);
    // Rebuilds the simulated pattern, in which byte i has the value i modulo 256.
    QByteArray cPattern(80000, '\0');
    for (int i = 0; i < cPattern.size(); ++i)
        cPattern[i] = char(i % 256);
    QVector<double> cExpected;
    FqxBlocks::decodeSpectrum(reinterpret_cast<const unsigned char*>(cPattern.constData()), 20000, cExpected);
    // Has to be checked before the memory is compared, which reads as many bytes as the expected
    // list has.
    QCOMPARE(cData.spectrum.size(), cExpected.size());
    // The pattern's bytes make some values NaN, which compare unequal.
    QVERIFY(std::memcmp(cData.spectrum.constData(), cExpected.constData(), cExpected.size() * sizeof(double)) == 0);
}

void TestFqxMeasureVisa::sampleRateMustBePositive_data()
{
    QTest::addColumn<QString>("sRate");
    QTest::newRow("zero") << "0";
    QTest::newRow("negative") << "-1e6";
    QTest::newRow("no number") << "fast";
}

void TestFqxMeasureVisa::sampleRateMustBePositive()
{
    QFETCH(QString, sRate);
    CFqxTestDevice cDevice;
    connectFqx(cDevice);
    setUpSpectrum(cDevice, 512);
    set(s_pszFqx, "answer [SENSe]:TRACe:SRATe? = " + sRate);
    FqxSigCheckData cData;
    QCOMPARE(measure(cDevice, cData), 1);
    // The measurement ends at the sample rate: the record length is no longer asked, and no
    // message is logged.
    QVERIFY(!commands(s_pszFqx).contains("SENS:TRAC:IQ:RLEN?"));
    QCOMPARE(m_cLog.take(), QStringList());
}

void TestFqxMeasureVisa::eventAnswerThatIsNoIntegerCompletes()
{
    CFqxTestDevice cDevice;
    connectFqx(cDevice);
    set(s_pszFqx, "cav.meastime = 1e6");
    // The set-up comes before the answer is replaced, so only the measurement sees the odd event
    // value.
    setUpSpectrum(cDevice, 512);
    set(s_pszFqx, "answer STATus:OPERation:MEASuring:EVENt? = busy");
    FqxSigCheckData cData;
    // With this measurement time the capture would not finish by itself. The result 0 thus comes
    // from the answer "busy", which is taken as complete.
    QCOMPARE(measure(cDevice, cData), 0);
    QCOMPARE(cData.spectrum.size(), 512);
}

void TestFqxMeasureVisa::captureTimesOutAndGoesOn()
{
    CFqxTestDevice cDevice;
    connectFqx(cDevice);
    set(s_pszFqx, "cav.meastime = 1e6");
    setUpSpectrum(cDevice, 512);
    // The limit is the whole seconds of the time-out: 2 s of 2.9 s.
    cDevice.m_dMeasTimeout = 2.9;
    FqxSigCheckData cData;
    // The test reads the same clock that the simulation can scale, so the wait is measured in its
    // time and not in that of the machine.
    const quint64 iStartNs = CClock::nowNs();
    QCOMPARE(measure(cDevice, cData), 3);
    const quint64 iWaitedMs = (CClock::nowNs() - iStartNs) / 1000000;
    QVERIFY2(iWaitedMs >= 2000, qPrintable(QString::number(iWaitedMs)));
    // A time-out does not end the capture; the flag tells the next call to go on polling instead
    // of starting anew.
    QVERIFY(cDevice.m_bTraceInitiated);
    const QStringList cCommands = commands(s_pszFqx);
    // 20 ms polls for 2 s at most, not for 2.9 s; a busy machine only makes
    // them fewer.
    QVERIFY2(cCommands.count("STAT:OPER:MEAS:EVEN?") <= 2000 / 20 + 2,
             qPrintable(QString::number(cCommands.count("STAT:OPER:MEAS:EVEN?"))));
    QVERIFY(!cCommands.contains("ABOR"));
    QVERIFY(!cCommands.contains("TRIG:IMM"));
    QCOMPARE(cCommands.count("INIT:IMM"), 1);
    // The next call polls the same capture.
    QCOMPARE(measure(cDevice, cData), 3);
    QCOMPARE(commands(s_pszFqx).count("INIT:IMM"), 0);
    QCOMPARE(m_cLog.take(), QStringList());
    // A new set-up aborts it.
    CFqxSettings cSettings;
    QVERIFY(cDevice.SetupFQXSignalCheck(sigCheck(), &cSettings));
    // The abort has to precede every other set-up command, as a capture is still running.
    QCOMPARE(commands(s_pszFqx).first(), QStringLiteral("ABOR"));
    QVERIFY(!cDevice.m_bTraceInitiated);
}

void TestFqxMeasureVisa::stopAlreadySetStartsAndAbortsACapture()
{
    CFqxTestDevice cDevice;
    connectFqx(cDevice);
    set(s_pszFqx, "cav.meastime = 1e6");
    setUpSpectrum(cDevice, 512);
    FqxSigCheckData cData;
    // The stop flag is looked at only after the start, so one capture is started and aborted at
    // once. A measurement time of 0 would not do here, as the capture has to be still running.
    QCOMPARE(measure(cDevice, cData, true), 4);
    QCOMPARE(commands(s_pszFqx), QStringList({"STAT:OPER:MEAS:EVEN?", "STAT:OPER:TRIG:EVEN?", "INIT:IMM", "ABOR"}));
    QVERIFY(!cDevice.m_bTraceInitiated);
    QVERIFY(cData.spectrum.isEmpty());
}

void TestFqxMeasureVisa::forcedTriggerAfterOneSecond()
{
    // Slow enough that polls come before the second has passed, also under the sanitizer.
    CClock::setScale(0.1);
    CFqxTestDevice cDevice;
    connectFqx(cDevice);
    set(s_pszFqx, "cav.meastime = 1e6");
    setUpSpectrum(cDevice, 512);
    // The time-out has to lie beyond the one second after which the trigger is forced, or the
    // capture would end first.
    cDevice.m_dMeasTimeout = 2.0;
    cDevice.m_bTraceAutoTrigger = true;
    FqxSigCheckData cData;
    QCOMPARE(measure(cDevice, cData), 3);
    const QStringList cCommands = commands(s_pszFqx);
    const int iFirst = cCommands.indexOf("TRIG:IMM");
    // Not before a poll has seen 1 s pass, then after every poll.
    QVERIFY(iFirst > cCommands.indexOf("INIT:IMM") + 2);
    // The forced trigger directly follows a poll of the two event registers, the trigger register
    // being the second.
    QCOMPARE(cCommands.at(iFirst - 1), QStringLiteral("STAT:OPER:TRIG:EVEN?"));
    QVERIFY(cCommands.count("TRIG:IMM") >= 1);
}

void TestFqxMeasureVisa::abortSignalCheck()
{
    CFqxTestDevice cDevice;
    connectFqx(cDevice);
    set(s_pszFqx, "cav.meastime = 1e6");
    setUpSpectrum(cDevice, 512);
    cDevice.m_dMeasTimeout = 1.0;
    FqxSigCheckData cData;
    // The time-out serves to leave a capture running that can then be aborted.
    QCOMPARE(measure(cDevice, cData), 3);
    commands(s_pszFqx);
    QCOMPARE(cDevice.AbortFQXSignalCheck(), 0);
    QCOMPARE(commands(s_pszFqx), QStringList("ABOR"));
    QVERIFY(!cDevice.m_bTraceInitiated);
    QCOMPARE(cDevice.m_sCurrentMethod, QStringLiteral("CDeviceVisa::AbortFQXSignalCheck()"));
    set(s_pszFqx, "fail viWrite = VI_ERROR_IO");
    // If the command cannot be written, the abort reports 1.
    QCOMPARE(cDevice.AbortFQXSignalCheck(), 1);
}

void TestFqxMeasureVisa::aclrSetupSequence()
{
    CFqxTestDevice cDevice;
    connectFqx(cDevice);
    // Without the filter part, which belongs to the signal check alone; this and the missing
    // record length are the differences between the two sequences.
    const QStringList cFqx = fqxCommands(cDevice, false);
    CFqxSettings cSettings;
    FqxAclrConfig cConfig = aclr();
    // An offset other than 0, so that the correction is switched on.
    cConfig.offset = -3.5;
    QVERIFY(cDevice.SetupFQXAclr(cConfig, &cSettings));
    const QStringList cExpected = s_cAclrFunction
        + QStringList{"SENS:FREQ 1e+09", "SENS:CORR:OFFS -3.5", "SENS:CORR:OFFS:STAT ON"} + cFqx + s_cFilters + s_cSetupEnd;
    QCOMPARE(commands(s_pszFqx), cExpected);
    QCOMPARE(cDevice.m_iMeasMode, 9);
    QCOMPARE(m_cLog.takeErrors(), QStringList());
}

void TestFqxMeasureVisa::aclrMeasurementRearms()
{
    CFqxTestDevice cDevice;
    connectFqx(cDevice);
    CFqxSettings cSettings;
    QVERIFY(cDevice.SetupFQXAclr(aclr(), &cSettings));
    commands(s_pszFqx);
    FqxAclrData cData;
    CFqxMeasData cMeasData;
    QCOMPARE(measureAclr(cDevice, cData, false, &cMeasData), 0);
    QCOMPARE(cData.values, QVector<double>({0.001, 1e-06, 1.2e-06, 1e-08, 1.1e-08}));
    QVERIFY(cMeasData.valid);
    QVERIFY(cDevice.m_bContInitiated);
    QStringList cCommands = commands(s_pszFqx);
    // Only the measuring register is read for ACLR. The first read clears an old event, and the
    // second, after the start, is the poll that finds the measurement complete.
    QCOMPARE(cCommands.mid(0, 4), QStringList({"STAT:OPER:MEAS:EVEN?", "INIT:IMM", "STAT:OPER:MEAS:EVEN?", "FETCH?"}));
    // Each successful call ends by starting the next measurement, which runs while the caller
    // handles the values.
    QCOMPARE(cCommands.last(), QStringLiteral("INIT:IMM"));
    // The next call only polls the measurement started by the last one.
    set(s_pszFqx, "aclr.values = 2e-3,0,0,0,0");
    set(s_pszFqx, "cav.overload = yes");
    QCOMPARE(measureAclr(cDevice, cData), 0);
    QCOMPARE(cData.values.first(), 2e-3);
    QVERIFY(cData.overload);
    QVERIFY(!cData.sensorError.isEmpty());
    cCommands = commands(s_pszFqx);
    // No start comes before this poll. The single INIT:IMM counted below is the one that arms the
    // measurement for the call after.
    QCOMPARE(cCommands.mid(0, 2), QStringList({"STAT:OPER:MEAS:EVEN?", "FETCH?"}));
    QCOMPARE(cCommands.count("INIT:IMM"), 1);
    QCOMPARE(m_cLog.takeErrors(), QStringList());
    // A new set-up aborts the measurement under way.
    QVERIFY(cDevice.SetupFQXAclr(aclr(), &cSettings));
    QCOMPARE(commands(s_pszFqx).first(), QStringLiteral("ABOR"));
    QVERIFY(!cDevice.m_bContInitiated);
}

void TestFqxMeasureVisa::aclrFieldCount_data()
{
    QTest::addColumn<QString>("sAnswer");
    QTest::addColumn<QVector<double>>("cValues"); // empty: refused
    QTest::newRow("four") << "1,2,3,4" << QVector<double>();
    QTest::newRow("six") << "1,2,3,4,5,6" << QVector<double>();
    // Only the number of fields is checked. An empty field and one that is no number read as 0 and
    // keep their place, so the values behind them do not move.
    QTest::newRow("empty and no number") << "1e-3,,3e-6,x,5" << QVector<double>({1e-3, 0.0, 3e-6, 0.0, 5.0});
}

void TestFqxMeasureVisa::aclrFieldCount()
{
    QFETCH(QString, sAnswer);
    QFETCH(QVector<double>, cValues);
    CFqxTestDevice cDevice;
    connectFqx(cDevice);
    CFqxSettings cSettings;
    QVERIFY(cDevice.SetupFQXAclr(aclr(), &cSettings));
    set(s_pszFqx, "answer FETCh? = " + sAnswer);
    m_cLog.take();
    FqxAclrData cData;
    QCOMPARE(measureAclr(cDevice, cData), cValues.isEmpty() ? 1 : 0);
    // With a wrong number of fields no value is handed out, not even those that could be read.
    QCOMPARE(cData.values, cValues);
    QCOMPARE(m_cLog.take(), cValues.isEmpty() ? QStringList({"Measurement result does not contain 5 values.",
                                                             "ACLR measurement failed."})
                                              : QStringList());
}

void TestFqxMeasureVisa::aclrCompleteAtFirstPollDespiteStop()
{
    CFqxTestDevice cDevice;
    connectFqx(cDevice);
    CFqxSettings cSettings;
    QVERIFY(cDevice.SetupFQXAclr(aclr(), &cSettings));
    commands(s_pszFqx);
    FqxAclrData cData;
    // The poll comes before the look at the stop flag, so a finished result is returned and not
    // thrown away.
    QCOMPARE(measureAclr(cDevice, cData, true), 0);
    QCOMPARE(cData.values.size(), 5);
    QVERIFY(!commands(s_pszFqx).contains("ABOR"));
}

void TestFqxMeasureVisa::aclrTimesOutWithoutAbort()
{
    CFqxTestDevice cDevice;
    connectFqx(cDevice);
    set(s_pszFqx, "cav.meastime = 1e6");
    setUpAclr(cDevice);
    cDevice.m_dMeasTimeout = 1.0;
    FqxAclrData cData;
    const quint64 iStartNs = CClock::nowNs();
    QCOMPARE(measureAclr(cDevice, cData), 2);
    QVERIFY((CClock::nowNs() - iStartNs) / 1000000 >= 1000);
    QCOMPARE(m_cLog.take(), QStringList("ACLR measurement did not complete in time and was aborted."));
    QStringList cCommands = commands(s_pszFqx);
    QCOMPARE(cCommands.count("INIT:IMM"), 1);
    // The number of polls depends on the speed of the machine. With them removed, the start has to
    // be the only command left.
    cCommands.removeAll("STAT:OPER:MEAS:EVEN?");
    QCOMPARE(cCommands, QStringList("INIT:IMM"));
    QVERIFY(cDevice.m_bContInitiated);
    // The measurement is still marked as started, so the repeat polls it again and sends no second
    // start.
    QCOMPARE(measureAclr(cDevice, cData), 2);
    QCOMPARE(commands(s_pszFqx).count("INIT:IMM"), 0);
}

void TestFqxMeasureVisa::aclrStopsOnRequest()
{
    CFqxTestDevice cDevice;
    connectFqx(cDevice);
    set(s_pszFqx, "cav.meastime = 1e6");
    setUpAclr(cDevice);
    FqxAclrData cData;
    // A measurement that is still running at the first poll is aborted, in contrast to the
    // finished one in aclrCompleteAtFirstPollDespiteStop.
    QCOMPARE(measureAclr(cDevice, cData, true), 4);
    QCOMPARE(commands(s_pszFqx), QStringList({"STAT:OPER:MEAS:EVEN?", "INIT:IMM", "STAT:OPER:MEAS:EVEN?", "ABOR"}));
    QVERIFY(!cDevice.m_bContInitiated);
    QCOMPARE(m_cLog.take(), QStringList());
    // The abort is sent even though no measurement is under way any more, and it succeeds.
    QCOMPARE(cDevice.AbortFQXAclr(), 0);
    QCOMPARE(commands(s_pszFqx), QStringList("ABOR"));
}

void TestFqxMeasureVisa::aclrValuesKeptWhenReadBackFails()
{
    CFqxTestDevice cDevice;
    connectFqx(cDevice);
    setUpAclr(cDevice);
    // The event query, "INIT:IMM", the poll and "FETCH?" pass; the read-back fails.
    set(s_pszFqx, "fail viWrite = VI_ERROR_IO after 4 times 1");
    FqxAclrData cData;
    CFqxMeasData cMeasData;
    // The result reports the error, but the five values were taken over before it and stay. A
    // caller must go by the result and not by the size of the list.
    QCOMPARE(measureAclr(cDevice, cData, false, &cMeasData), 1);
    QCOMPARE(cData.values.size(), 5);
    QVERIFY(m_cLog.take().contains("ACLR measurement failed."));
}

QTEST_GUILESS_MAIN(TestFqxMeasureVisa)
#include "tst_fqxmeasure_visa.moc"
