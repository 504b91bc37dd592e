// SCPI of scripts to sensors: a legacy sensor on the simulated bus, whose
// measurement queries become the driver's readings, and the selected sensor
// of the simulated VISA library.
#include "CLegacyBus.h"
#include "CScriptRun.h"
#include "CVisaSensorTest.h"

namespace {

// Puts the opening of the legacy sensor as device 1 in front of a script. The first output line of
// such a run is therefore s_sLegacyOpened, and the script's own output starts at index 1.
QString legacy(const QString& sScript)
{
    return QStringLiteral("lma.defineDevice(1, 'ZRM-Z11,112007');\nlma.setEchoState(false);\n") + sScript;
}

const QString s_sLegacyOpened = QStringLiteral("Sensor ZRM-Z11,112007 opened as device 1.");

} // namespace

// Combines the two simulated worlds: the VISA fixture of the base class and a legacy bus of its
// own. Qt Test calls init() and cleanup() around every test function and every data row, so each
// row starts with a newly plugged sensor.
class TestScriptSensors : public CVisaSensorTest
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void legacyQueries_data();
    void legacyQueries();
    void legacyFailuresShowTheDeviceTexts();
    void selectedVisaSensor();

private:
    CLegacyBus m_cBus;
    std::string m_sLegacy;
};

// The base is set up first and cleaned up last, so the legacy bus lives inside the base fixture.
// The level of 0.002 is the reading that the query rows expect.
void TestScriptSensors::init()
{
    CVisaSensorTest::init();
    m_sLegacy = m_cBus.plug("ZRM-Z11", "112007", "level=0.002");
}

void TestScriptSensors::cleanup()
{
    m_cBus.cleanup();
    CVisaSensorTest::cleanup();
}

// iValues selects the kind of comparison: 0 compares the answer as text, any other number is the
// count of readings expected. An empty sAnswer with a count asks only for a plausible range.
void TestScriptSensors::legacyQueries_data()
{
    QTest::addColumn<QString>("sSetup");
    QTest::addColumn<QString>("sQuery");
    QTest::addColumn<QString>("sAnswer");
    QTest::addColumn<int>("iValues");
    const QString sSingle = QStringLiteral("lma.scpi(1, 'SENS:AVER:STAT OFF'); lma.scpi(1, 'SENS:AUX MINMAX');");
    const QString sBuffer = sSingle + QStringLiteral("lma.scpi(1, 'SENS:POW:AVG:BUFF:SIZE  3');"
                                                     "lma.scpi(1, 'SENS:POW:AVG:BUFF:STAT ON');");
    // Readings by their values (the sensor's single precision aside), other
    // answers as texts.
    QTest::newRow("read") << sSingle << "READ?" << "0.002" << 1;
    QTest::newRow("read aux, lower case") << sSingle << "read:aux?" << "0.002,0.0018,0.0022" << 3;
    // The fetch rows measure with a READ first, because a fetch without a previous measurement
    // fails, as legacyFailuresShowTheDeviceTexts() shows.
    QTest::newRow("fetch aux") << sSingle + "lma.scpi(1, 'READ?');" << "Fetch:Aux?" << "0.002,0.0018,0.0022" << 3;
    QTest::newRow("read buffer") << sBuffer << "READ:BUFF?" << "" << 3;
    // Three buffered readings, each with a minimum and a maximum, make 3 x 3 = 9 values.
    QTest::newRow("fetch buffer aux") << sBuffer + "lma.scpi(1, 'READ:BUFF?');" << "FETCH:BUFF:AUX?" << "" << 9;
    QTest::newRow("float") << "" << "SENS:FREQ?" << "1e+09" << 0;
    QTest::newRow("integer") << "" << "SENS:AVER:STAT?" << "1" << 0;
    QTest::newRow("text with argument") << "" << "SYST:INFO? \"Uptime\"" << "3600" << 0;
}

void TestScriptSensors::legacyQueries()
{
    QFETCH(QString, sSetup);
    QFETCH(QString, sQuery);
    QFETCH(QString, sAnswer);
    QFETCH(int, iValues);
    CScriptRun cRun;
    // arg() binds to the print literal alone, so a percent sign in the setup would not be taken
    // for a placeholder.
    const QStringList cOutput =
        cRun.output(legacy(sSetup + QStringLiteral("lma.print(lma.scpi(1, '%1'));").arg(sQuery)));
    // One line for the opened sensor and one for the answer; an error from the setup or the query
    // would add a line and fail here.
    QVERIFY2(cOutput.size() == 2, qPrintable(cOutput.join('|')));
    QCOMPARE(cOutput.first(), s_sLegacyOpened);
    if (iValues == 0) {
        QCOMPARE(cOutput.last(), sAnswer);
        return;
    }
    const QStringList cValues = cOutput.last().split(',');
    QCOMPARE(cValues.size(), iValues);
    // Skipping empty parts turns an empty sAnswer into an empty list instead of a list with one
    // empty text, which the choice in the loop relies on.
    const QStringList cExpected = sAnswer.split(',', Qt::SkipEmptyParts);
    for (int i = 0; i < cValues.size(); ++i) {
        const double dValue = cValues.at(i).toDouble();
        // The shortest text that gives the double back.
        QCOMPARE(cValues.at(i), QString::number(dValue, 'g', QLocale::FloatingPointShortest));
        // The tolerance is relative: 0.002 in single precision reads back as about 0.002000000095,
        // which is off by some 5e-8 and well within 1e-6.
        if (!cExpected.isEmpty())
            QVERIFY2(qAbs(dValue / cExpected.at(i).toDouble() - 1.0) < 1e-6, qPrintable(cOutput.last()));
        else
            QVERIFY2(dValue > 0.0017 && dValue < 0.0024, qPrintable(cOutput.last()));
    }
    // The auxiliary lists follow the values: minima, then maxima.
    if (iValues == 9)
        QVERIFY(cValues.at(3).toDouble() < cValues.at(0).toDouble() && cValues.at(6).toDouble() > cValues.at(0).toDouble());
}

void TestScriptSensors::legacyFailuresShowTheDeviceTexts()
{
    CScriptRun cRun;
    // The escaped question mark keeps two question marks and the following quote from being read
    // as a trigraph. The brackets make an empty answer visible as "[]". Each failing call reports
    // its error before the print that contains it, so three calls give six lines after the opening
    // one.
    const QStringList cOutput = cRun.output(legacy(QStringLiteral(
        "lma.print('[' + lma.scpi(1, 'FETCH?') + ']');\n"
        "lma.print('[' + lma.scpi(1, 'SENS:FREQ?\?') + ']');\n"
        "lma.print('[' + lma.scpiReadDblBlock(1, 'TRAC:DATA?') + ']');\n")));
    QCOMPARE(cOutput.size(), 7);
    QCOMPARE(cOutput.at(1), QStringLiteral("error: Method: CDeviceZrmZ::device_fetch(); "
                                           "Function: vkzrmz_meass_fetchMeasurement( )"));
    QCOMPARE(cOutput.at(2), QStringLiteral("[]"));
    QCOMPARE(cOutput.at(3), QStringLiteral("error: Sensor query 'SENS:FREQ?\?' FAILED."));
    QCOMPARE(cOutput.at(5), QStringLiteral("error: ZRM-Z power sensors are not supported."));
    QCOMPARE(cOutput.at(6), QStringLiteral("[]"));
    // The device's own texts also go to the message log.
    QVERIFY(m_cLog.takeErrors().contains(QStringLiteral(" Method: CDeviceZrmZ::device_fetch()")));
}

void TestScriptSensors::selectedVisaSensor()
{
    // 0.0015 and -2.5 as big-endian doubles.
    set(s_pszUsb, QStringLiteral("block SENS:DATA? = bytes:\\x3f\\x58\\x93\\x74\\xbc\\x6a\\x7e\\xfa\\xc0\\x04\\x00\\x00\\x00\\x00\\x00\\x00"));
    set(s_pszUsb, QStringLiteral("answer STAT:OPER:COND? = 0"));
    CScriptRun cRun;
    // Device 0 stands for the sensor selected here, so the resource text that the script passes to
    // defineDevice() has no influence.
    cRun.thread().setSensor(QStringLiteral("ZRM18S"), QStringLiteral("100937"), QString());
    commands(s_pszUsb);
    const QStringList cOutput = cRun.output(QStringLiteral(
        "lma.defineDevice(0, 'ignored');\n"
        "lma.print(lma.scpi(0, 'SENS:FREQ 2e9'));\n"
        "lma.print(lma.scpi(0, 'SENS:FREQ?'));\n"
        "lma.print(lma.scpiReadDblBlock(0, 'SENS:DATA?'));\n"
        "lma.print(lma.sync(0, 1));\n"
        "lma.print(lma.scpi(0, 'NO:SUCH?'));\n"));
    // A command without an answer prints an empty line, and so does the failed query after its
    // error. The block values come out with three decimals and an exponent.
    QCOMPARE(cOutput, QStringList({ "Sensor ZRM18S,100937 opened as device 0.", "", "2000000000",
                                    "1.500e-03,-2.500e+00", "true", "error: Sensor query 'NO:SUCH?' FAILED.", "" }));
    const QStringList cSent = commands(s_pszUsb);
    // contains() compares whole entries, so the blank after the question mark in the next check is
    // part of what must have been sent.
    QVERIFY(cSent.contains(QStringLiteral("SENS:FREQ 2e9")));
    QVERIFY(cSent.contains(QStringLiteral("SENS:FREQ? ")));
}

QTEST_GUILESS_MAIN(TestScriptSensors)
#include "tst_scriptsensors.moc"
