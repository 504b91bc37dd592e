/*
 * Runs the public driver functions against a simulated sensor that records the commands it
 * receives. Before each test a sensor is plugged in and opened as channel 1 of session 1; the test
 * then compares statuses, returned values and the command log. Where a whole log is compared,
 * setup traffic must be cleared first or the list would not match.
 */
#include "DriverTest.h"

#include <QtTest>

// Reset, self test, update times and the calibration test against a simulated sensor.
class TestDriverSystem : public CDriverTest
{
    Q_OBJECT

private slots:
    // Qt Test runs init before every test function. The name kept here selects this sensor's log
    // and settings in the simulator.
    void init() { m_sName = m_pFixture->plugAndOpen(); }

    void resetSendsTheResetThenTheSetup()
    {
        QCOMPARE(vkzrmz_reset(1), 0);
        const QStringList cSent = sensors().commands(m_sName);
        QVERIFY2(cSent.size() >= 3, qPrintable(cSent.join(" | ")));
        // The reset has to come first, since what is asked before it would not describe the state
        // after it; the order of the later queries is left open.
        QCOMPARE(cSent.first(), QString("*RST"));
        QVERIFY(cSent.contains("*IDN?"));
        QVERIFY(cSent.contains("SYST:FEAT?"));
    }

    void resetReportsTheSensorsError()
    {
        // Makes the next *RST fail. The caller gets the driver's general instrument error, not the
        // sensor's own code 0x86.
        sensors().set(m_sName, "fail-next=*RST,0x86");
        QCOMPARE(vkzrmz_reset(1), VKZRMZ_ERROR_INSTRUMENT_ERROR);
    }

    void selfTestAsksEveryChannel()
    {
        const std::string sSecond = m_pFixture->plug();
        QCOMPARE(vkzrmz_AddSensor(1, 2, m_pFixture->resource(sSecond).constData(), 1, 0), 0);
        // Adding the second sensor comes before this, so both logs hold just the self test when
        // they are compared as whole lists.
        sensors().clear(m_sName);
        sensors().clear(sSecond);
        // Starts at 99 so that a result of 0 must have been written.
        quint16 iResult = 99;
        QCOMPARE(vkzrmz_self_test(1, &iResult), 0);
        QCOMPARE(iResult, quint16(0));
        QCOMPARE(sensors().commands(m_sName), QStringList({ "*TST?" }));
        QCOMPARE(sensors().commands(sSecond), QStringList({ "*TST?" }));
    }

    void sessionCallsRefuseAClosedSession()
    {
        quint16 iResult = 0;
        QCOMPARE(vkzrmz_reset(2), VKZRMZ_ERROR_PARAMETER1);
        QCOMPARE(vkzrmz_self_test(2, &iResult), VKZRMZ_ERROR_PARAMETER1);
        QCOMPARE(vkzrmz_reset(0), VKZRMZ_ERROR_PARAMETER1);
    }

    void updateTimesAndCalibrationTest()
    {
        QCOMPARE(vkzrmz_system_setResultUpdateTime(1, 1, 0.25), 0);
        QCOMPARE(vkzrmz_system_setStatusUpdateTime(1, 1, 0.5), 0);
        QCOMPARE(sensors().commands(m_sName).first(), QString("SYST:RUT 2.500000e-01"));
        double dValue = 0.0;
        QCOMPARE(vkzrmz_system_getResultUpdateTime(1, 1, &dValue), 0);
        // 0.25 and 0.5 are exact in binary and can be compared as doubles; 0.01 and 0.99 below are
        // not, so they are compared in float precision.
        QCOMPARE(dValue, 0.25);
        QCOMPARE(vkzrmz_system_getStatusUpdateTime(1, 1, &dValue), 0);
        QCOMPARE(dValue, 0.5);
        QCOMPARE(vkzrmz_calib_test(1, 1, &dValue), 0);
        QCOMPARE(float(dValue), 1.0f);
        QCOMPARE(vkzrmz_calib_getTestDeviation(1, 1, &dValue), 0);
        QCOMPARE(float(dValue), 0.01f);
        QCOMPARE(vkzrmz_calib_getTestReference(1, 1, &dValue), 0);
        QCOMPARE(float(dValue), 0.99f);
        QCOMPARE(vkzrmz_calib_test(1, 2, &dValue), VKZRMZ_ERROR_PARAMETER2);
        QCOMPARE(vkzrmz_system_getResultUpdateTime(1, 3, &dValue), VKZRMZ_ERROR_PARAMETER2);
    }

    void driverQueries()
    {
        long lHandle = 0;
        QCOMPARE(vkzrmz_GetSessionControlHandle(1, 1, &lHandle), 0);
        QVERIFY(lHandle != 0);
        // A channel within range but without sensor gives handle 0 and status 0; channel 33 is out
        // of range and an error.
        QCOMPARE(vkzrmz_GetSessionControlHandle(1, 2, &lHandle), 0);
        QCOMPARE(lHandle, 0L);
        QCOMPARE(vkzrmz_GetSessionControlHandle(1, 33, &lHandle), VKZRMZ_ERROR_INCORRECT_CHANNEL);
        QCOMPARE(vkzrmz_GetSessionControlHandle(0, 1, &lHandle), VKZRMZ_ERROR_PARAMETER1);

        double dValue = -7.0, dMinimum = -7.0, dMaximum = -7.0;
        QCOMPARE(vkzrmz_chan_getCacheRange(1, 1, "SENS:FREQ", &dValue, &dMinimum, &dMaximum), 0);
        QCOMPARE(dValue, 1e9);
        QCOMPARE(dMinimum, 1e6);
        // The maximum comes from a float, and 18e9 has no exact float: 18e9f is 17999998976, so
        // comparing with the double 18e9 would fail.
        QCOMPARE(dMaximum, double(18e9f));
        QCOMPARE(vkzrmz_chan_getCacheRange(1, 1, "SENS:AVER:COUN", &dValue, &dMinimum, &dMaximum), 0);
        QCOMPARE(dMaximum, 65536.0);
        dValue = dMinimum = dMaximum = -7.0;
        // The command is known, unlike NOTHING:HERE, but yields no range: the status says so and
        // the outputs keep their -7.
        QCOMPARE(vkzrmz_chan_getCacheRange(1, 1, "SYST:INFO", &dValue, &dMinimum, &dMaximum), qint32(0x80000000));
        QCOMPARE(dValue, -7.0);
        QCOMPARE(vkzrmz_chan_getCacheRange(1, 1, "NOTHING:HERE", &dValue, &dMinimum, &dMaximum),
                 VKZRMZ_ERROR_COMMAND_NOT_FOUND);
        QCOMPARE(vkzrmz_chan_getCacheRange(1, 1, nullptr, &dValue, &dMinimum, &dMaximum), VKZRMZ_ERROR_PARAMETER3);
        QCOMPARE(vkzrmz_chan_getCacheRange(1, 2, "SENS:FREQ", &dValue, &dMinimum, &dMaximum), VKZRMZ_ERROR_PARAMETER2);

        quint32 iLength = 9;
        QCOMPARE(vkzrmz_getUsageMap(0, nullptr, 0, &iLength), 0);
        QCOMPARE(iLength, 0u);
    }

    void temperatureUnlocksAndLocksAgain()
    {
        double dTemperature = 0.0;
        QCOMPARE(vkzrmz_service_getDetectorTemperature(1, 1, &dTemperature), 0);
        QCOMPARE(dTemperature, 25.5);
        // The exact list fixes the order: unlock, measure, read, lock. Without the last command
        // the sensor would stay unlocked.
        QCOMPARE(sensors().commands(m_sName),
                 QStringList({ "SERV:UNL 7590", "SERV:CAL:TEMP ONCE", "SERV:CAL:TEMP:DATA?", "SERV:UNL 0" }));
        QCOMPARE(vkzrmz_service_getDetectorTemperature(1, 2, &dTemperature), VKZRMZ_ERROR_PARAMETER2);
    }

    void simulationCommandsAreUnknown()
    {
        QCOMPARE(vkzrmz_service_startSimulation(1, 1, 3), VKZRMZ_ERROR_COMMAND_NOT_SUPPORTED);
        // The unlock is the one command in the log; the call ends with the unsupported command
        // after it.
        QCOMPARE(sensors().commands(m_sName), QStringList({ "SERV:UNL 7590" }));
        QCOMPARE(vkzrmz_service_stopSimulation(1, 1), VKZRMZ_ERROR_COMMAND_NOT_SUPPORTED);
        const qint32 aiCodes[1] = { 1 };
        const double adValues[1] = { 1.0 };
        sensors().clear(m_sName);
        QCOMPARE(vkzrmz_service_setSimulationValues(1, 1, nullptr, adValues, 1), VKZRMZ_ERROR_PARAMETER3);
        QCOMPARE(vkzrmz_service_setSimulationValues(1, 1, aiCodes, nullptr, 1), VKZRMZ_ERROR_PARAMETER4);
        QCOMPARE(vkzrmz_service_setSimulationValues(1, 1, aiCodes, adValues, -1), VKZRMZ_ERROR_PARAMETER5);
        // Null arrays and a negative count are refused before anything is sent, not even the
        // unlock.
        QCOMPARE(sensors().commands(m_sName), QStringList());
        QCOMPARE(vkzrmz_service_setSimulationValues(1, 1, aiCodes, adValues, 1), VKZRMZ_ERROR_COMMAND_NOT_SUPPORTED);
    }
};

QTEST_GUILESS_MAIN(TestDriverSystem)
#include "tst_driversystem.moc"
