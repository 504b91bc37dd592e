// Continuous average of the simulated power sensor: the measurement that ends
// on the simulated clock and latches the measuring event register, the values
// around the configured level, the feeds, the antennas and the overload report.
#include "SimVisaFixture.h"

#include <QtTest>

#include <cmath>

namespace {

// Has to match the section name in s_pszInstruments, because sessions and "set" requests both
// address the sensor by it.
const char* const s_pszSensor = "USB0::0x1D7E::0x0138::100937::INSTR";

// The time of 0.5 s is what the clock steps below are built on: the measurement still runs at 400
// and is over at 500.
const char* const s_pszInstruments = "define\n"
                                     "[USB0::0x1D7E::0x0138::100937::INSTR]\n"
                                     "model = sensor\n"
                                     "cav.meastime = 0.5\n"
                                     "cav.level = 2e-3\n";

// With PTR 0 and NTR 2 an event is latched only when bit value 2 falls, so the measuring event
// marks the end of a measurement and not its start.
const char s_szFilters[] = "STAT:OPER:MEAS:NTR 2;STAT:OPER:MEAS:PTR 0;STAT:OPER:TRIG:NTR 2;STAT:OPER:TRIG:PTR 0";

} // namespace

class TestSimVisaContav : public SimVisaFixture
{
    Q_OBJECT

public:
    TestSimVisaContav()
        : SimVisaFixture(s_pszInstruments)
    {
    }

private:
    // Not a slot, so the test runner doesn't call it as a test. An empty reply means the key was
    // accepted. A failing QCOMPARE returns only from this helper: the test is marked as failed,
    // but its caller runs on.
    void set(const QString& sKey, const QString& sValue)
    {
        QCOMPARE(m_cApi.reply(QStringLiteral("set %1 %2 = %3").arg(s_pszSensor, sKey, sValue)), QString());
    }

private slots:
    void measurementEndsAfterItsTimeAndLatchesTheEventRegister()
    {
        const ViSession iSession = openSession(s_pszSensor);
        QCOMPARE(m_cApi.writeBytes(iSession, s_szFilters), VI_SUCCESS);
        // Nothing is latched before the start, INIT:IMM makes the trigger bit fall at once, and
        // the measuring bit hasn't fallen yet: 0, 2, 0.
        QCOMPARE(m_cApi.query(iSession, "STAT:OPER:MEAS:EVEN?;INIT:IMM;STAT:OPER:TRIG:EVEN?;STAT:OPER:MEAS:EVEN?"),
                 QByteArray("0;2;0\n"));
        m_cApi.reply("clock advance 400");
        // Condition 2 with event 0 means still measuring.
        QCOMPARE(m_cApi.query(iSession, "STAT:OPER:MEAS:EVEN?;STAT:OPER:MEAS:COND?"), QByteArray("0;2\n"));
        // A second start while it runs is refused.
        QCOMPARE(m_cApi.query(iSession, "INIT:IMM;SYST:ERR?"), QByteArray("-213,\"Init ignored\"\n"));
        m_cApi.reply("clock advance 100");
        // 400 + 100 reaches the 0.5 s. The first read returns the latched 2 and clears it, so the
        // second gives 0.
        QCOMPARE(m_cApi.query(iSession, "STAT:OPER:MEAS:EVEN?;STAT:OPER:MEAS:EVEN?;STAT:OPER:MEAS:COND?"),
                 QByteArray("2;0;0\n"));
        const double dAverage = m_cApi.query(iSession, "FETCH?").trimmed().toDouble();
        // Accepts values between 1.8e-3 and 2.2e-3, a band of 10 % around the configured level.
        QVERIFY2(std::fabs(dAverage - 2e-3) < 2e-4, qPrintable(QString::number(dAverage)));
        const double dPeak = m_cApi.query(iSession, "CALC:FEED \"POW:PEAK\";FETCH?").trimmed().toDouble();
        QVERIFY2(dPeak > 1.2 * dAverage, qPrintable(QString::number(dPeak)));
    }

    void abortEndsWithoutAResult()
    {
        const ViSession iSession = openSession(s_pszSensor);
        QCOMPARE(m_cApi.writeBytes(iSession, s_szFilters), VI_SUCCESS);
        QCOMPARE(m_cApi.writeBytes(iSession, "INIT:IMM;ABOR"), VI_SUCCESS);
        // Twice the measurement time, so a measurement that survived the abort would have latched
        // its end by now.
        m_cApi.reply("clock advance 1000");
        QCOMPARE(m_cApi.query(iSession, "STAT:OPER:MEAS:EVEN?"), QByteArray("0\n"));
        ViStatus iStatus = VI_SUCCESS;
        // Without a result the query gets no answer and times out; the reason is found only in the
        // error queue.
        m_cApi.query(iSession, "FETCH?", &iStatus);
        QCOMPARE(iStatus, VI_ERROR_TMO);
        QCOMPARE(m_cApi.query(iSession, "SYST:ERR?"), QByteArray("-230,\"Data corrupt or stale\"\n"));
    }

    void followsTheSetUpWithoutAFixedTime()
    {
        set("cav.meastime", "auto");
        const ViSession iSession = openSession(s_pszSensor);
        QCOMPARE(m_cApi.writeBytes(iSession, QByteArray(s_szFilters)
                                                 + ";SENS:POW:AVG:APER 0.01;SENS:AVER:COUN:AUTO OFF;SENS:AVER:COUN 64"),
                 VI_SUCCESS);
        QCOMPARE(m_cApi.query(iSession, "SENS:AVER:COUN?;SENS:POW:AVG:APER?"), QByteArray("64;0.01\n"));
        QCOMPARE(m_cApi.writeBytes(iSession, "INIT:IMM"), VI_SUCCESS);
        m_cApi.reply("clock advance 600");
        // 64 averages of 0.01 s take 0.64 s: still running at 600, finished at 650.
        QCOMPARE(m_cApi.query(iSession, "STAT:OPER:MEAS:EVEN?"), QByteArray("0\n"));
        m_cApi.reply("clock advance 50");
        QCOMPARE(m_cApi.query(iSession, "STAT:OPER:MEAS:EVEN?"), QByteArray("2\n"));
    }

    void antennasOffsetAndOverload()
    {
        set("cav.meastime", "0");
        set("cav.noise", "0");
        set("ota.levels", "1e-3,2e-3,3e-3");
        const ViSession iSession = openSession(s_pszSensor);
        // An offset of 10 dB is a factor of 10, so 1e-3 and 3e-3 become 0.01 and 0.03. The
        // disabled second antenna reports 9.91e+37, the SCPI value for not a number, and FETCH?
        // gives 0.02, the mean of 0.01 and 0.03. A measurement time of 0 lets the results be
        // fetched in the same message.
        QCOMPARE(m_cApi.query(iSession, "SENS:CHAN2:ENAB 0;SENS:CORR:OFFS 10;SENS:CORR:OFFS:STAT ON;INIT:IMM;"
                                        "FETCH:ALL?;FETCH?;SYST:SERR?"),
                 QByteArray("0.01,9.91e+37,0.03;0.02;0,\"No error\"\n"));
        set("cav.overload", "yes");
        // The overload shows up without a new measurement.
        QCOMPARE(m_cApi.query(iSession, "SYST:SERR?"), QByteArray("1,\"Sensor overload\"\n"));
        QCOMPARE(m_cApi.query(iSession, "SENS:POW:AVG:APER fast;SYST:ERR?"), QByteArray("-224,\"Illegal parameter value\"\n"));
    }

    void keysAreChecked_data()
    {
        QTest::addColumn<QString>("sKey");
        QTest::addColumn<QString>("sValue");
        QTest::newRow("level 0") << "cav.level" << "0";
        QTest::newRow("negative noise") << "cav.noise" << "-1";
        QTest::newRow("time") << "cav.meastime" << "soon";
        QTest::newRow("overload") << "cav.overload" << "maybe";
        // The key takes three levels, as in the test above, so a list of two is refused.
        QTest::newRow("two antennas") << "ota.levels" << "1e-3,2e-3";
    }
    void keysAreChecked()
    {
        QFETCH(QString, sKey);
        QFETCH(QString, sValue);
        const QString sReply = m_cApi.reply(QStringLiteral("set %1 %2 = %3").arg(s_pszSensor, sKey, sValue));
        // The refusal has to name the key, not just fail.
        QVERIFY2(sReply.startsWith("FAILED: " + sKey + " takes"), qPrintable(sReply));
    }
};

QTEST_GUILESS_MAIN(TestSimVisaContav)
#include "tst_simvisa_contav.moc"
