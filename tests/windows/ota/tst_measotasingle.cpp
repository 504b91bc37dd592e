// The over-the-air single-sensor worker on real device objects: the result
// queue's bounds, the three-antenna sensor of the simulated VISA library with
// faults injected, legacy sensors, zeroing with its extra set-up, and
// configurations handed in before a pass.
#include "CHeldDevice.h"
#include "CLegacyBus.h"
#include "CMeasOTASingle.h"
#include "CQueuedSignalSpy.h"
#include "CVisaSensorTest.h"


#include <cmath>
#include <future>

namespace {

// Runs the over-the-air worker thread against a sensor of the simulated VISA library and against a
// simulated legacy bus. A test hands in configurations and zeroing requests, starts the worker,
// takes results from its queue and compares them with the signals, the log and the commands the
// sensor received. The queue is bounded by two static semaphores that all workers share, so a test
// has to empty its queue before it ends. Signals from the worker's thread reach the spies only
// while the test's event loop runs.
typedef CDeviceZrmZ::ContData3Ch Data;

const char* const s_pszOta = "USB0::0x1D7E::0x0195::300001::INSTR";

// The time also serves as the first antenna's value, so a result can be recognised by either.
Data result(double dTime)
{
    Data cData;
    cData.dAvg1 = dTime;
    cData.dTime = dTime;
    return cData;
}

// The mask has one bit for each antenna: 0x07 is all three, 0x05 is antennas 1 and 3, 0x03 is
// antennas 1 and 2. The 28 GHz lie inside the range of 23.5 to 44 GHz that init() gives the
// sensor.
CDeviceZrmZ::ContConfig otaConfig(int iMask = 0x07)
{
    CDeviceZrmZ::ContConfig cConfig;
    cConfig.dFreq = 28e9;
    cConfig.dAperture = 0.01;
    // With automatic averaging off, a result reports the count set here, which tells the tests
    // whose configuration was used.
    cConfig.bAvgAuto = false;
    cConfig.lAvgCount = 4;
    cConfig.iChannelMask = iMask;
    return cConfig;
}

} // namespace

class TestMeasOTASingle : public CVisaSensorTest
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void emptyQueueAnswersAtOnce();
    void fullQueueBlocksUntilOneIsTaken();
    void faults_data();
    void faults();
    void legacySensorRefusesTheMode_data();
    void legacySensorRefusesTheMode();
    void zeroWithPendingReconfiguration();
    void failedZeroingMeasuresOn();
    void twoSetupsBeforeAPassGiveOne();

private:
    // The worker's end, and then its signals recorded by the spies.
    static bool waitForEnd(CMeasOTASingle& cMeas, int iMs = 20000)
    {
        // The wait processes events, so signals arrive meanwhile. One sent just before the thread
        // ended may still be queued, hence the extra round below.
        const bool bEnded = QTest::qWaitFor([&]() { return cMeas.isFinished(); }, iMs);
        QCoreApplication::processEvents();
        return bEnded;
    }
    // The type and serial must match the identification text that init() defines for the sensor.
    static void selectOta(CDeviceVisa& cDevice)
    {
        cDevice.SetSensorType(QStringLiteral("ZRMM3"));
        cDevice.SetSensorSerial(QStringLiteral("300001"));
    }
    // Takes results until one has come or the worker ended.
    static bool takeOne(CMeasOTASingle& cMeas, Data& cData)
    {
        double dTime = 0.0;
        int iCount = 0;
        // getData() does not wait, so it is polled. The end of the worker also ends the wait,
        // which saves the 20 s after a failed start, and the second check then turns that case
        // into false.
        return QTest::qWaitFor([&]() { return cMeas.getData(cData, dTime, iCount) || cMeas.isFinished(); }, 20000)
               && !cMeas.isFinished();
    }

    CLegacyBus m_cBus;
};

void TestMeasOTASingle::init()
{
    CVisaSensorTest::init();
    // The three levels are the powers in W that antennas 1 to 3 report, and the measuring time of
    // 0 keeps the runs short.
    control(QStringLiteral("define\n[%1]\nmodel = sensor\nidn = VALDMARK,ZRMM3,1426.0001K02/300001,16.01.00\n"
                           "ota.levels = 1e-5,2e-5,3e-5\ncav.meastime = 0\n"
                           "frequency.min = 23.5e9\nfrequency.max = 44e9\n")
                .arg(QLatin1String(s_pszOta)));
}

void TestMeasOTASingle::cleanup()
{
    m_cBus.cleanup();
    // The semaphore outlives the worker. A result left in a queue would take a place from the next
    // test, and it shows here.
    QCOMPARE(CMeasOTASingle::freeSpace.available(), CMeasOTASingle::s_iQueueSize);
    CVisaSensorTest::cleanup();
}

void TestMeasOTASingle::emptyQueueAnswersAtOnce()
{
    CDeviceVisa cDevice;
    CMeasOTASingle cMeas(nullptr, &cDevice);
    // Marker values: a call on an empty queue has to return false and leave all three arguments as
    // they were.
    Data cData = result(7.0);
    double dTime = 3.0;
    int iCount = 5;
    QVERIFY(!cMeas.getData(cData, dTime, iCount));
    QCOMPARE(cData.dAvg1, 7.0);
    QCOMPARE(dTime, 3.0);
    QCOMPARE(iCount, 5);

    QVERIFY(cMeas.addData(result(1.0)));
    QVERIFY(cMeas.addData(result(2.0)));
    QVERIFY(cMeas.getData(cData, dTime, iCount));
    QCOMPARE(dTime, 1.0);
    // The count includes the result just taken: two were waiting, and the older one came out.
    QCOMPARE(iCount, 2);
    // Drops the second result, so the next call finds nothing again.
    cMeas.clearBuffer();
    QVERIFY(!cMeas.getData(cData, dTime, iCount));
}

void TestMeasOTASingle::fullQueueBlocksUntilOneIsTaken()
{
    CDeviceVisa cDevice;
    CMeasOTASingle cMeas(nullptr, &cDevice);
    for (int i = 0; i < CMeasOTASingle::s_iQueueSize; ++i)
        cMeas.addData(result(i));
    // The queue is full, so this call blocks and needs a thread of its own; in the test's thread
    // nothing could free a place any more.
    auto cExtra = std::async(std::launch::async, [&]() { return cMeas.addData(result(-1.0)); });
    // A timeout here means the call is still waiting after 100 ms.
    QCOMPARE(cExtra.wait_for(std::chrono::milliseconds(100)), std::future_status::timeout);
    Data cData;
    double dTime = 0.0;
    int iCount = 0;
    QVERIFY(cMeas.getData(cData, dTime, iCount));
    QCOMPARE(iCount, CMeasOTASingle::s_iQueueSize);
    // Taking one result freed a place, so the blocked call finishes and the queue is full once
    // more.
    QVERIFY(cExtra.get());
    // The pair is the worker's own, not the continuous-average worker's.
    QCOMPARE(CMeasOTASingle::usedSpace.available(), CMeasOTASingle::s_iQueueSize);
    cMeas.clearBuffer();
}

void TestMeasOTASingle::faults_data()
{
    QTest::addColumn<QString>("sFault");
    QTest::addColumn<double>("dFreq");
    QTest::addColumn<QString>("sText");
    QTest::addColumn<QString>("sLogged");
    // Code 2: the measurement outlasts the time-out.
    QTest::newRow("time-out") << "cav.meastime = 30" << 28e9 << "Timeout in Cont Av measurement." << QString();
    // Code 1: a refused read; the device logs its texts, the worker's stays empty.
    QTest::newRow("refused read") << "fail viRead = VI_ERROR_IO after 32" << 28e9 << QString() << " Method: ";
    // 1 GHz lies below the sensor's 23.5 GHz. The set-up refuses it before a measurement, and the
    // reason goes to the log while getError() stays empty.
    QTest::newRow("set-up out of range") << QString() << 1e9 << QString() << "Frequency out of range (1e+09 Hz).";
}

void TestMeasOTASingle::faults()
{
    QFETCH(QString, sFault);
    QFETCH(double, dFreq);
    QFETCH(QString, sText);
    QFETCH(QString, sLogged);
    if (!sFault.isEmpty())
        set(s_pszOta, sFault);
    CDeviceVisa cDevice;
    selectOta(cDevice);
    // One second, far less than the measuring time of 30 in the time-out row.
    cDevice.SetDefaultMeasTimeout(1.0);
    CMeasOTASingle cMeas(nullptr, &cDevice);
    CQueuedSignalSpy cErrors(&cMeas, &CMeasOTASingle::meas_error);
    CDeviceZrmZ::ContConfig cConfig = otaConfig();
    cConfig.dFreq = dFreq;
    cMeas.SetFastMode(true);
    cMeas.SetupContAv(cConfig);
    cMeas.clearRequests();
    cMeas.start();
    QVERIFY(waitForEnd(cMeas));
    QCoreApplication::processEvents();
    QCOMPARE(cErrors.size(), 1);
    // The marker shows that getError() overwrites its argument even when there is no text.
    QString sError = QStringLiteral("untouched");
    cMeas.getError(sError);
    QCOMPARE(sError, sText);
    // Reading the text clears it, so the second call gives an empty one.
    cMeas.getError(sError);
    QCOMPARE(sError, QString());
    const QStringList lstLog = m_cLog.take();
    // filter() looks for a part of a line, as the device's log lines hold more than the text given
    // in the row.
    if (!sLogged.isEmpty())
        QVERIFY2(lstLog.filter(sLogged).size() > 0, qPrintable(lstLog.join('|')));
    // The worker closes the connection itself when an error ends the run.
    QVERIFY(!cDevice.CheckConnected());
    cMeas.clearBuffer();
}

void TestMeasOTASingle::legacySensorRefusesTheMode_data()
{
    QTest::addColumn<bool>("bHeld");
    QTest::addColumn<int>("iErrors");
    QTest::addColumn<QString>("sLogged");
    // A free legacy sensor refuses the mode at the first set-up.
    QTest::newRow("free") << false << 1 << "OTA-single mode not supported in legacy mode.";
    // One held by another application ends the run with its warning only.
    QTest::newRow("in use") << true << 0 << "This sensor is currently in use.";
}

void TestMeasOTASingle::legacySensorRefusesTheMode()
{
    QFETCH(bool, bHeld);
    QFETCH(int, iErrors);
    QFETCH(QString, sLogged);
    m_cBus.plug("ZRM-Z81", "810001");
    CDeviceVisa cFree;
    CHeldDevice cHeld;
    // Both devices exist, but just the chosen one gets the type and serial and goes to the worker.
    CDeviceVisa& cDevice = bHeld ? cHeld : cFree;
    cDevice.SetSensorType(QStringLiteral("ZRM-Z81"));
    cDevice.SetSensorSerial(QStringLiteral("810001"));
    CMeasOTASingle cMeas(nullptr, &cDevice);
    CQueuedSignalSpy cErrors(&cMeas, &CMeasOTASingle::meas_error);
    cMeas.SetupContAv(otaConfig());
    cMeas.clearRequests();
    cMeas.start();
    QVERIFY(waitForEnd(cMeas));
    QCoreApplication::processEvents();
    QCOMPARE(cErrors.size(), iErrors);
    const QStringList lstLog = m_cLog.take();
    // Unlike filter(), contains() on a list wants a whole line that equals the text.
    QVERIFY2(lstLog.contains(sLogged), qPrintable(lstLog.join('|')));
    QVERIFY(!cDevice.CheckConnected());
}

// A configuration and a zeroing both wait when the worker starts. The order of the commands shows
// that the set-up is sent before the zeroing and again after it.
void TestMeasOTASingle::zeroWithPendingReconfiguration()
{
    CDeviceVisa cDevice;
    selectOta(cDevice);
    CMeasOTASingle cMeas(nullptr, &cDevice);
    CQueuedSignalSpy cEnd(&cMeas, &CMeasOTASingle::zero_end);
    CQueuedSignalSpy cApplied(&cMeas, &CMeasOTASingle::settings_applied);
    cMeas.SetFastMode(true);
    // Both wait for the first pass. Antenna 2 off: it arrives as NaN, the
    // others near their levels.
    cMeas.clearRequests();
    cMeas.SetupContAv(otaConfig(0x05));
    cMeas.zero();
    cMeas.start();
    Data cData;
    QVERIFY(takeOne(cMeas, cData));
    cMeas.stop();
    QVERIFY(waitForEnd(cMeas));
    QCoreApplication::processEvents();
    // The worker may have added more results between the one taken and the stop.
    cMeas.clearBuffer();
    QVERIFY2(std::fabs(cData.dAvg1 - 1e-5) < 2e-6, qPrintable(QString::number(cData.dAvg1)));
    QVERIFY(std::isnan(cData.dAvg2));
    QVERIFY2(std::fabs(cData.dAvg3 - 3e-5) < 6e-6, qPrintable(QString::number(cData.dAvg3)));
    QCOMPARE(cData.iAvgCount, 4);
    QCOMPARE(cEnd.size(), 1);
    // One set-up for the waiting configuration and one after the zeroing.
    QCOMPARE(cApplied.size(), 2);

    // Set-up, zeroing, set-up, then the first measurement.
    const QStringList lstSent = commands(s_pszOta);
    // Returns the position of the first command from iFrom on that starts with the text, or the
    // list's size if there is none. A missing command therefore breaks the chain of strict
    // comparisons below.
    const auto firstOf = [&](const QString& sCommand, int iFrom) {
        for (int i = iFrom; i < lstSent.size(); ++i) {
            if (lstSent[i].startsWith(sCommand))
                return i;
        }
        return int(lstSent.size());
    };
    const QString sSetup = QStringLiteral("SENS:CHAN2:ENAB 0");
    const int iSetup = firstOf(sSetup, 0);
    const int iZero = firstOf(QStringLiteral("CAL:ZERO:AUTO ONCE"), 0);
    // The search starts at the zeroing, so it finds the repeated set-up and not the first one.
    const int iSetupAgain = firstOf(sSetup, iZero);
    const int iMeasure = firstOf(QStringLiteral("FETCH:ALL?"), 0);
    QVERIFY2(iSetup < iZero && iZero < iSetupAgain && iSetupAgain < iMeasure && iMeasure < lstSent.size(),
             qPrintable(lstSent.join('|')));
}

// After a failed zeroing the worker sets the sensor up again and goes on measuring instead of
// ending the run.
void TestMeasOTASingle::failedZeroingMeasuresOn()
{
    CDeviceVisa cDevice;
    selectOta(cDevice);
    CMeasOTASingle cMeas(nullptr, &cDevice);
    CQueuedSignalSpy cBegin(&cMeas, &CMeasOTASingle::zero_begin);
    CQueuedSignalSpy cEnd(&cMeas, &CMeasOTASingle::zero_end);
    CQueuedSignalSpy cError(&cMeas, &CMeasOTASingle::zero_error);
    CQueuedSignalSpy cApplied(&cMeas, &CMeasOTASingle::settings_applied);
    cMeas.SetFastMode(true);
    cMeas.SetupContAv(otaConfig());
    cMeas.clearRequests();
    cMeas.start();
    Data cData;
    QVERIFY(takeOne(cMeas, cData));
    // The sensor reports a fault at the zeroing's error check.
    set(s_pszOta, "errors = -240,\"Hardware error\"");
    cMeas.zero();
    // Waits for either outcome, so an unexpected success fails at the counts below and not by a
    // time-out.
    QVERIFY(QTest::qWaitFor([&]() { return cEnd.size() + cError.size() > 0; }, 30000));
    // Drops results from before the failure, so that the next one shows the measurement goes on.
    cMeas.clearBuffer();
    QVERIFY(takeOne(cMeas, cData));
    cMeas.stop();
    QVERIFY(waitForEnd(cMeas));
    QCoreApplication::processEvents();
    QCOMPARE(cBegin.size(), 1);
    QCOMPARE(cEnd.size(), 0);
    QCOMPARE(cError.size(), 1);
    // The set-up of the start and the one after the zeroing.
    QCOMPARE(cApplied.size(), 2);
    cMeas.clearBuffer();
}

void TestMeasOTASingle::twoSetupsBeforeAPassGiveOne()
{
    CDeviceVisa cDevice;
    selectOta(cDevice);
    CMeasOTASingle cMeas(nullptr, &cDevice);
    CQueuedSignalSpy cApplied(&cMeas, &CMeasOTASingle::settings_applied);
    cMeas.SetFastMode(true);
    CDeviceZrmZ::ContConfig cFirst = otaConfig(0x07);
    cFirst.lAvgCount = 8;
    CDeviceZrmZ::ContConfig cSecond = otaConfig(0x03);
    cSecond.lAvgCount = 2;
    // Nothing has taken the first configuration when the second one arrives, so the second
    // replaces it: count 2 instead of 8, antenna 3 off.
    cMeas.SetupContAv(cFirst);
    cMeas.SetupContAv(cSecond);
    cMeas.clearRequests();
    cMeas.start();
    Data cData;
    QVERIFY(takeOne(cMeas, cData));
    QCOMPARE(cData.iAvgCount, 2);
    QVERIFY(std::isnan(cData.dAvg3));
    cMeas.stop();
    QVERIFY(waitForEnd(cMeas));
    QCoreApplication::processEvents();
    QCOMPARE(cApplied.size(), 1);
    const QStringList lstSent = commands(s_pszOta);
    // One command for antenna 3 means one set-up was sent; two would show that the first
    // configuration reached the sensor as well.
    QCOMPARE(lstSent.filter(QStringLiteral("SENS:CHAN3:ENAB")).size(), 1);
    QVERIFY(lstSent.contains(QStringLiteral("SENS:CHAN3:ENAB 0")));
    cMeas.clearBuffer();
}

// No widgets are used, so a QCoreApplication is enough. Its event loop is still needed for the
// queued signals.
QTEST_GUILESS_MAIN(TestMeasOTASingle)
#include "tst_measotasingle.moc"
