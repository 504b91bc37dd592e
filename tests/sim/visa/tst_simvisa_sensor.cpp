// The power-sensor models of the simulated VISA library: held answers on the
// simulated clock, configuration keys and the checks of their arguments.
#include "SimVisaFixture.h"

#include <QtTest>

namespace {

// Both resource strings must equal the section headers in s_pszInstruments, or the sessions and
// keys below find no instrument.
const char* const s_pszSensor = "USB0::0x1D7E::0x0138::100937::INSTR";
const char* const s_pszFqx = "USB0::0x1D7E::0x0196::100200::INSTR";

// The info value holds a backslash and an "n" as two characters, since the C++ literal escapes the
// backslash. The sensor turns the pair into a line break in its answer. The 6000 ms of zeroing and
// the tracked 2.5e9 are what the tests below count on.
const char* const s_pszInstruments = "define\n"
                                     "[USB0::0x1D7E::0x0138::100937::INSTR]\n"
                                     "model = sensor\n"
                                     "idn = VALDMARK,ZRM18S,1424.0005K02/100937,16.01.00\n"
                                     "zero.duration = 6000\n"
                                     "info = SW Build:16.01.00\\nMinPower:-67.0\n"
                                     "[USB0::0x1D7E::0x0196::100200::INSTR]\n"
                                     "model = fqx\n"
                                     "fqx.tracked = 2.5e9\n";

} // namespace

class TestSimVisaSensor : public SimVisaFixture
{
    Q_OBJECT

public:
    TestSimVisaSensor()
        : SimVisaFixture(s_pszInstruments)
    {
    }

private:
    // The clock command replies with text. A reply that is no number would turn into 0 here,
    // without an error.
    qint64 clockMs() { return m_cApi.reply("clock").toLongLong(); }

private slots:
    // Both rows are measured against zero.duration = 6000: 15000 ms outlasts the zeroing, while
    // 2000 ms runs out first.
    void zeroingHoldsOpcOnTheSimulatedClock_data()
    {
        QTest::addColumn<int>("iTimeoutMs");
        QTest::addColumn<bool>("bAnswered");
        QTest::newRow("time-out longer than the zeroing") << 15000 << true;
        QTest::newRow("time-out shorter than the zeroing") << 2000 << false;
    }
    void zeroingHoldsOpcOnTheSimulatedClock()
    {
        QFETCH(int, iTimeoutMs);
        QFETCH(bool, bAnswered);
        const ViSession iSession = openSession(s_pszSensor);
        QCOMPARE(m_cApi.setAttribute(iSession, VI_ATTR_TMO_VALUE, ViAttrState(iTimeoutMs)), VI_SUCCESS);
        // Taken before the zeroing starts: the clock also runs in real time.
        const qint64 iStart = clockMs();
        QCOMPARE(m_cApi.writeBytes(iSession, "CAL:ZERO:AUTO ONCE"), VI_SUCCESS);
        // This query is answered during the zeroing, with 1 while it runs. Only "*OPC?" is held
        // until the end.
        QCOMPARE(m_cApi.query(iSession, "CAL:ZERO:AUTO?"), QByteArray("1\n"));
        ViStatus iStatus = VI_SUCCESS;
        const QByteArray cAnswer = m_cApi.query(iSession, "*OPC?", &iStatus);
        const qint64 iWaited = clockMs() - iStart;
        if (bAnswered) {
            QCOMPARE(cAnswer, QByteArray("1\n"));
            // The lower bound proves that the answer was held for the whole zeroing. The extra
            // second allows for real time that passes between the two clock readings.
            QVERIFY2(iWaited >= 6000 && iWaited < 7000, qPrintable(QString::number(iWaited)));
        } else {
            QCOMPARE(iStatus, VI_ERROR_TMO);
            // The wait ends with the time-out, so about 2000 ms have passed on the clock and not
            // the full 6000.
            QVERIFY2(iWaited >= 2000 && iWaited < 3000, qPrintable(QString::number(iWaited)));
            // The time-out ends only the read; the answer to "*OPC?" stays pending in the sensor.
            QCOMPARE(m_cApi.stateValue(s_pszSensor, "held"), QString("1"));
            // A later answer queues behind the held one.
            QCOMPARE(m_cApi.writeBytes(iSession, "FORM?"), VI_SUCCESS);
            // 2000 ms already waited plus these 5000 ms make 7000, past the end of the zeroing at
            // 6000. Each read then takes one answer, in the order of the queries: the "1" first,
            // then the format.
            m_cApi.reply("clock advance 5000");
            QCOMPARE(m_cApi.readBytes(iSession, 100), QByteArray("1\n"));
            QCOMPARE(m_cApi.readBytes(iSession, 100), QByteArray("ASC\n"));
        }
        // In both rows the zeroing is over by now and no old answer is left, so the query gets its
        // own reply.
        QCOMPARE(m_cApi.query(iSession, "*OPC?"), QByteArray("1\n"));
    }

    void answersKeysAndSettings()
    {
        const ViSession iSession = openSession(s_pszSensor);
        // A line break in the key becomes carriage return and line feed in the answer, and the
        // whole text is put in double quotes. The list set below follows the same rule.
        QCOMPARE(m_cApi.query(iSession, "SYST:INFO?"), QByteArray("\"SW Build:16.01.00\r\nMinPower:-67.0\"\n"));
        QCOMPARE(m_cApi.reply(QStringLiteral("set %1 spd.list = 1:not available\\n2:Coupler A").arg(s_pszSensor)), QString());
        QCOMPARE(m_cApi.query(iSession, "SENS:CORR:SPD:LIST?"), QByteArray("\"1:not available\r\n2:Coupler A\"\n"));
        // Commands that only set something add nothing to the answer, so four commands give two
        // fields.
        QCOMPARE(m_cApi.query(iSession, "FORM REAL;FORM?;SYST:LED:COL #H0200FF00;SYST:LED:COL?"), QByteArray("REAL;#H0200FF00\n"));
        QCOMPARE(m_cApi.query(iSession, "SENS:FREQ? MIN;SENS:FREQ? MAX;TRIG:LEV? MAX"), QByteArray("10000000;18000000000;0.2\n"));
        // The reset brings the format back from REAL to ASC. The set number 3 is chosen after it,
        // because the next check needs a value to hold on to.
        QCOMPARE(m_cApi.query(iSession, "*RST;FORM?;SENS:CORR:SPD:SEL 3;SENS:CORR:SPD:SEL?"), QByteArray("ASC;3\n"));
        QCOMPARE(m_cApi.reply(QStringLiteral("set %1 spd.fixed = select").arg(s_pszSensor)), QString());
        // With spd.fixed = select the chosen set is frozen: 5 is not taken over and 3 remains. The
        // key covers the selection alone, so the correction itself can still be switched on.
        QCOMPARE(m_cApi.query(iSession, "SENS:CORR:SPD:SEL 5;SENS:CORR:SPD:SEL?;SENS:CORR:SPD:STAT ON;SENS:CORR:SPD:STAT?"),
                 QByteArray("3;1\n"));
        // reply() gives a refused key as its message with "FAILED: " in front, whereas an accepted
        // key gives an empty string.
        QCOMPARE(m_cApi.reply(QStringLiteral("set %1 zero.duration = soon").arg(s_pszSensor)),
                 QString("FAILED: zero.duration takes milliseconds, not 'soon'"));
    }

    // Without an "info" key the information text says what "*IDN?" and the
    // frequency limits say: for each model's defaults as for keys given.
    void informationAgreesWithIdentityAndLimits_data()
    {
        QTest::addColumn<QString>("sKeys");
        QTest::addColumn<QByteArray>("cIdentity");
        QTest::addColumn<QByteArray>("cInfo");
        QTest::addColumn<QByteArray>("cRange");
        QTest::newRow("sensor") << "model = sensor\n" << QByteArray("VALDMARK,ZRM18S,1424.0005K02/100000,16.01.00")
                                << QByteArray("Manufacturer:VALDMARK\r\nType:ZRM18S\r\nStock Number:1424.0005K02\r\n"
                                              "Serial:100000\r\nSW Build:16.01.00\r\nMinPower:-70.0\r\nMaxPower:23.0\r\n"
                                              "MinFreq:10000000\r\nMaxFreq:18000000000")
                                << QByteArray("10000000;18000000000");
        QTest::newRow("fqx") << "model = fqx\n" << QByteArray("VALDMARK,FQX6,1425.0001K02/100000,1.2.0")
                             << QByteArray("Manufacturer:VALDMARK\r\nType:FQX6\r\nStock Number:1425.0001K02\r\n"
                                           "Serial:100000\r\nSW Build:1.2.0\r\nMinPower:-130.0\r\nMaxPower:20.0\r\n"
                                           "MinFreq:50000000\r\nMaxFreq:6000000000")
                             << QByteArray("50000000;6000000000");
        // The spaces around ZRM8SN stay in "*IDN?" but are trimmed in the information text. The
        // third field has no slash, so all of it is the serial number and the "Stock Number" line
        // is left out; in the rows above, "1424.0005K02/100000" is split into both. The maximum of
        // 8e9 shows up in the text and in the range.
        QTest::newRow("keys given") << "model = sensor\nidn = DUVRO, ZRM8SN ,101010,15.04.00\nfrequency.max = 8e9\n"
                                    << QByteArray("DUVRO, ZRM8SN ,101010,15.04.00")
                                    << QByteArray("Manufacturer:DUVRO\r\nType:ZRM8SN\r\nSerial:101010\r\n"
                                                  "SW Build:15.04.00\r\nMinPower:-70.0\r\nMaxPower:23.0\r\n"
                                                  "MinFreq:10000000\r\nMaxFreq:8000000000")
                                    << QByteArray("10000000;8000000000");
    }
    void informationAgreesWithIdentityAndLimits()
    {
        QFETCH(QString, sKeys);
        QFETCH(QByteArray, cIdentity);
        QFETCH(QByteArray, cInfo);
        QFETCH(QByteArray, cRange);
        // Not one of the instruments in s_pszInstruments: each row defines it with its own keys,
        // so nothing set for the other two can colour the defaults.
        const char* const pszResource = "USB0::0x1D7E::0x0001::1::INSTR";
        QCOMPARE(m_cApi.reply(QStringLiteral("define\n[%1]\n").arg(pszResource) + sKeys), QString());
        const ViSession iSession = openSession(pszResource);
        QCOMPARE(m_cApi.query(iSession, "*IDN?"), cIdentity + '\n');
        // The information text is sent as a quoted string, unlike the identity, which is sent
        // bare.
        QCOMPARE(m_cApi.query(iSession, "SYST:INFO?"), '"' + cInfo + "\"\n");
        QCOMPARE(m_cApi.query(iSession, "SENS:FREQ? MIN;SENS:FREQ? MAX"), cRange + '\n');
    }

    void badArgumentsAreReported_data()
    {
        QTest::addColumn<QByteArray>("cCommand");
        QTest::addColumn<QByteArray>("cError");
        QTest::newRow("format") << QByteArray("FORM HEX") << QByteArray("-224,\"Illegal parameter value\"\n");
        QTest::newRow("LED colour") << QByteArray("SYST:LED:COL red") << QByteArray("-224,\"Illegal parameter value\"\n");
        // 20e9 is a valid number above the 18 GHz limit, hence -222. The other rows hold values of
        // a wrong kind and give -224.
        QTest::newRow("frequency out of range") << QByteArray("SENS:FREQ 20e9") << QByteArray("-222,\"Data out of range\"\n");
        QTest::newRow("zeroing mode") << QByteArray("CAL:ZERO:AUTO ON") << QByteArray("-224,\"Illegal parameter value\"\n");
        QTest::newRow("S-parameter set") << QByteArray("SENS:CORR:SPD:SEL -1") << QByteArray("-224,\"Illegal parameter value\"\n");
    }
    void badArgumentsAreReported()
    {
        QFETCH(QByteArray, cCommand);
        QFETCH(QByteArray, cError);
        const ViSession iSession = openSession(s_pszSensor);
        QCOMPARE(m_cApi.writeBytes(iSession, cCommand), VI_SUCCESS);
        QCOMPARE(m_cApi.query(iSession, "SYST:ERR?"), cError);
        // The frequency is still its default of 1 GHz. For the out-of-range row this shows that
        // the value was refused and not cut down to the limit.
        QCOMPARE(m_cApi.query(iSession, "SENS:FREQ?"), QByteArray("1000000000\n"));
    }

    void fqxReportsWhatIsInEffect()
    {
        const ViSession iSession = openSession(s_pszFqx);
        // The values before anything is set, to compare with those after the automatic choices are
        // switched off.
        QCOMPARE(m_cApi.query(iSession, "SENS:BAND:RES:TYPE?;SENS:INP:ATT?"), QByteArray("NORM;0\n"));
        // Both automatic choices are switched off before the test gives its own values. The
        // answers then show those values in plain digits, so 3e+06 reads as 3000000, and the
        // tracked frequency comes from the fqx.tracked key. The closing error query proves that no
        // step was refused.
        QCOMPARE(m_cApi.query(iSession, "SENS:INP:ATT:AUTO OFF;SENS:INP:ATT 30;SENS:BAND:RES:TYPE:AUTO:STAT OFF;"
                                        "SENS:BAND:RES:TYPE W3GP;SENS:BAND:RES 3e+06;SENS:FREQ:TRAC ON;"
                                        "SENS:BAND:RES:TYPE?;SENS:BAND:RES:CUV?;SENS:FREQ:TRAC:CUV:STAT?;"
                                        "SENS:FREQ:TRAC:FREQ?;SENS:INP:ATT?;SYST:ERR?"),
                 QByteArray("W3GP;3000000;1;2500000000;30;0,\"No error\"\n"));
        // Attenuation 10 is refused although 30 was taken, and so is the external source. Each
        // leaves an entry of its own in the queue, so it takes two error queries to read them.
        QCOMPARE(m_cApi.query(iSession, "SENS:INP:ATT 10;SENS:ROSC:SOUR EXT;SYST:ERR?;SYST:ERR?"),
                 QByteArray("-224,\"Illegal parameter value\";-224,\"Illegal parameter value\"\n"));
    }
};

// Runs the test slots with a QCoreApplication, so no display is needed. The moc output has to be
// included below because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(TestSimVisaSensor)
#include "tst_simvisa_sensor.moc"
