// The continuous-average worker on real device objects: the result queue's
// bounds, the result codes of the simulated VISA sensor with faults injected,
// a legacy sensor in use, stops right after the start and with a full queue,
// and zeroing.
#include "CHeldDevice.h"
#include "CLegacyBus.h"
#include "CMeasContAv.h"
#include "CQueuedSignalSpy.h"
#include "CVisaSensorTest.h"

#include <future>

namespace {

typedef CDeviceZrmZ::ContData Data;

// The same number goes into the average and the time stamp, so a test can tell by either one which
// result came out of the queue: result(1.0) is the one that later reports a time of 1.0.
Data result(double dTime)
{
    Data cData;
    cData.dAvg = dTime;
    cData.dTime = dTime;
    return cData;
}

} // namespace

// The queue's counters freeSpace and usedSpace belong to the worker class, not to one worker, so
// their counts carry over from one test to the next. That is why tests that leave results queued
// finish with clearBuffer().
class TestMeasContAv : public CVisaSensorTest
{
    Q_OBJECT

private slots:
    void emptyQueueAnswersAtOnce();
    void fullQueueBlocksUntilOneIsTaken();
    void resultCodes_data();
    void resultCodes();
    void stopRightAfterStartEndsTheRun();
    void stopWithAFullQueueEndsTheRun();
    void reconfigurationEmptiesTheQueueFirst();
    void zeroingSucceedsAndFails();
    void sensorInUseEndsQuietly();
    void rangeChangeBeyondAMilliDecibel();

private:
    // Runs the worker on the USB sensor until it ends by itself or after iResults results.
    static bool waitForEnd(CMeasContAv& cMeas, int iMs = 20000)
    {
        // This only waits, running the event loop meanwhile so that signals reach the test's
        // thread. The caller must have called start() before, and stop() where the run would not
        // end by itself; otherwise the wait runs out and returns false.
        return QTest::qWaitFor([&]() { return cMeas.isFinished(); }, iMs);
    }
};

void TestMeasContAv::emptyQueueAnswersAtOnce()
{
    CDeviceVisa cDevice;
    CMeasContAv cMeas(nullptr, &cDevice);
    Data cData = result(7.0);
    CFqxMeasData cFqx;
    double dTime = 3.0;
    int iCount = 5;
    // An empty queue must answer false without waiting and leave its outputs alone. The values
    // 7.0, 3.0 and 5 set above are there to show that nothing was written.
    QVERIFY(!cMeas.getData(cData, cFqx, dTime, iCount));
    QCOMPARE(cData.dAvg, 7.0);
    QCOMPARE(dTime, 3.0);
    QCOMPARE(iCount, 5);

    QVERIFY(cMeas.addData(result(1.0), cFqx));
    QVERIFY(cMeas.addData(result(2.0), cFqx));
    QVERIFY(cMeas.getData(cData, cFqx, dTime, iCount));
    QCOMPARE(dTime, 1.0);
    // The count includes the result being handed out: two were queued, so the first call reports 2
    // although one is left afterwards.
    QCOMPARE(iCount, 2);
    cMeas.clearBuffer();
    QVERIFY(!cMeas.getData(cData, cFqx, dTime, iCount));
    // Clearing must also give back the space of the result dropped, or later writers would find
    // less room than the queue has.
    QCOMPARE(CMeasContAv::freeSpace.available(), CMeasContAv::s_iQueueSize);
}

void TestMeasContAv::fullQueueBlocksUntilOneIsTaken()
{
    CDeviceVisa cDevice;
    CMeasContAv cMeas(nullptr, &cDevice);
    const CFqxMeasData cFqx;
    for (int i = 0; i < CMeasContAv::s_iQueueSize; ++i)
        cMeas.addData(result(i), cFqx);
    // The extra result is added on a second thread because the call is expected to block, and on
    // the test's own thread nothing could then take a result to release it.
    auto cExtra = std::async(std::launch::async, [&]() { return cMeas.addData(result(-1.0), cFqx); });
    // Running into the time-out is the passing outcome here: after 100 ms the writer is still
    // waiting for room.
    QCOMPARE(cExtra.wait_for(std::chrono::milliseconds(100)), std::future_status::timeout);
    Data cData;
    CFqxMeasData cOut;
    double dTime = 0.0;
    int iCount = 0;
    QVERIFY(cMeas.getData(cData, cOut, dTime, iCount));
    QCOMPARE(iCount, CMeasContAv::s_iQueueSize);
    QVERIFY(cExtra.get());
    // One result was taken and the waiting one moved in, so the queue is full again: size - 1 + 1.
    QCOMPARE(CMeasContAv::usedSpace.available(), CMeasContAv::s_iQueueSize);
    cMeas.clearBuffer();
}

void TestMeasContAv::resultCodes_data()
{
    QTest::addColumn<QString>("sFault");
    QTest::addColumn<bool>("bError");
    QTest::addColumn<QString>("sText");
    QTest::addColumn<bool>("bResults");
    // A result (code 0) until stopped (code 4): no error.
    QTest::newRow("results, then stop") << QString() << false << QString() << true;
    // Code 2: the measurement outlasts the time-out.
    QTest::newRow("time-out") << "cav.meastime = 30" << true << "Timeout in continuous average measurement." << false;
    // Code 1: a refused read; the device logs its texts, the worker's is empty.
    QTest::newRow("refused read") << "fail viRead = VI_ERROR_IO after 30" << true << QString() << false;
    // Old firmware: the run ends before measuring.
    QTest::newRow("old firmware") << "info = Type:ZRM18S\\nSW Build:01.00.00" << true << QString() << false;
}

void TestMeasContAv::resultCodes()
{
    QFETCH(QString, sFault);
    QFETCH(bool, bError);
    QFETCH(QString, sText);
    QFETCH(bool, bResults);
    // Results at once unless the fault says otherwise.
    set(s_pszUsb, "cav.meastime = 0");
    // The row's fault is set after the default above, so that the time-out row's measuring time of
    // 30 takes the place of 0.
    if (!sFault.isEmpty())
        set(s_pszUsb, sFault);
    CDeviceVisa cDevice;
    cDevice.SetSensorType(QStringLiteral("ZRM18S"));
    cDevice.SetSensorSerial(QStringLiteral("100937"));
    CMeasContAv cMeas(nullptr, &cDevice);
    CQueuedSignalSpy cErrors(&cMeas, &CMeasContAv::meas_error);
    CQueuedSignalSpy cRange(&cMeas, &CMeasContAv::range_changed);
    CQueuedSignalSpy cApplied(&cMeas, &CMeasContAv::settings_applied);
    cMeas.SetFastMode(true);
    CDeviceZrmZ::ContConfig cConfig;
    cConfig.dAperture = 0.01;
    cConfig.lAvgCount = 4;
    // With automatic averaging off, the count of 4 stays fixed and can be compared exactly with
    // the one in the result.
    cConfig.bAvgAuto = false;
    cMeas.SetupContAv(cConfig, nullptr);
    cMeas.clearRequests();
    cMeas.start();
    if (bResults) {
        Data cData;
        CFqxMeasData cFqx;
        double dTime = 0.0;
        int iCount = 0;
        QVERIFY(QTest::qWaitFor([&]() { return cMeas.getData(cData, cFqx, dTime, iCount); }, 20000));
        QVERIFY(cData.dAvg > 0.0005 && cData.dAvg < 0.002);
        QCOMPARE(cData.iAvgCount, 4);
        // Only the row with results is stopped from here. The fault rows must end by themselves,
        // which the wait below checks.
        cMeas.stop();
    }
    QVERIFY(waitForEnd(cMeas));
    // Signals sent just before the thread ended may still be waiting in the event loop; they are
    // delivered here before the spies are counted.
    QCoreApplication::processEvents();
    QCOMPARE(cErrors.size() > 0, bError);
    // The marker shows that getError() writes its output even when the text is empty, as in the
    // refused read row.
    QString sError = QStringLiteral("untouched");
    cMeas.getError(sError);
    QCOMPARE(sError, sText);
    // Reading the error text also clears it, so a second call gives an empty string in every row,
    // including the time-out.
    cMeas.getError(sError);
    QCOMPARE(sError, QString());
    if (bResults) {
        QCOMPARE(cRange.size(), 1);
        QCOMPARE(cApplied.size(), 1);
    }
    // The sensor is free again.
    QVERIFY(!cDevice.CheckConnected());
}

void TestMeasContAv::stopRightAfterStartEndsTheRun()
{
    CDeviceVisa cDevice;
    CMeasContAv cMeas(nullptr, &cDevice);
    CQueuedSignalSpy cErrors(&cMeas, &CMeasContAv::meas_error);
    cMeas.SetupContAv(CDeviceZrmZ::ContConfig(), nullptr);
    cMeas.stop(); // left from an earlier run: dropped by clearRequests
    cMeas.clearRequests();
    cMeas.start();
    // This stop may arrive before the worker's thread has done anything, and it must still count.
    // Requests are therefore cleared before start(); clearing them afterwards could drop this one.
    cMeas.stop();
    QVERIFY(waitForEnd(cMeas));
    QCOMPARE(cErrors.size(), 0);
}

void TestMeasContAv::stopWithAFullQueueEndsTheRun()
{
    CDeviceVisa cDevice;
    CMeasContAv cMeas(nullptr, &cDevice);
    const CFqxMeasData cFqx;
    for (int i = 0; i < CMeasContAv::s_iQueueSize; ++i)
        cMeas.addData(result(i), cFqx);
    cMeas.SetFastMode(true);
    cMeas.SetupContAv(CDeviceZrmZ::ContConfig(), nullptr);
    cMeas.clearRequests();
    // The run's start empties the queue; fill it again from the loop.
    cMeas.start();
    // Nobody takes results in this test, so the free space falls to 0 once the worker has filled
    // the queue.
    QVERIFY(QTest::qWaitFor([&]() { return CMeasContAv::freeSpace.available() == 0; }, 60000));
    // The pause gives the worker time to measure one more result and block on adding it, which is
    // the state that stop() has to end.
    QTest::qWait(50);
    QVERIFY(cMeas.isRunning());
    cMeas.stop();
    // No slot is freed before this wait, so the stop request alone must get the worker out of the
    // full queue.
    QVERIFY(waitForEnd(cMeas, 5000));
    cMeas.clearBuffer();
}

void TestMeasContAv::reconfigurationEmptiesTheQueueFirst()
{
    CDeviceVisa cDevice;
    CMeasContAv cMeas(nullptr, &cDevice);
    CDeviceZrmZ::ContConfig cConfig;
    cMeas.SetFastMode(true);
    cMeas.SetupContAv(cConfig, nullptr);
    cMeas.clearRequests();
    QList<int> lstQueuedAtApply;
    // The direct connection runs the lambda on the worker's thread at the moment of the signal. A
    // queued one would count later, when new results could already have been added.
    connect(&cMeas, &CMeasContAv::settings_applied, &cMeas,
            [&]() { lstQueuedAtApply << CMeasContAv::usedSpace.available(); }, Qt::DirectConnection);
    cMeas.start();
    // At least three results must be waiting before the second setup, or an empty queue at the
    // signal would prove nothing.
    QVERIFY(QTest::qWaitFor([&]() { return CMeasContAv::usedSpace.available() >= 3; }, 20000));
    cConfig.dOffset = 1.0;
    cMeas.SetupContAv(cConfig, nullptr);
    QVERIFY(QTest::qWaitFor([&]() { return lstQueuedAtApply.size() == 2; }, 20000));
    cMeas.stop();
    QVERIFY(waitForEnd(cMeas));
    // The first 0 is from the start of the run, the second from the reconfiguration, which found
    // results queued.
    QCOMPARE(lstQueuedAtApply, QList<int>({0, 0}));
    cMeas.clearBuffer();
}

void TestMeasContAv::zeroingSucceedsAndFails()
{
    for (const bool bFail : {false, true}) {
        set(s_pszUsb, "cav.meastime = 0");
        CDeviceVisa cDevice;
        cDevice.SetSensorType(QStringLiteral("ZRM18S"));
        cDevice.SetSensorSerial(QStringLiteral("100937"));
        CMeasContAv cMeas(nullptr, &cDevice);
        CQueuedSignalSpy cBegin(&cMeas, &CMeasContAv::zero_begin);
        CQueuedSignalSpy cEnd(&cMeas, &CMeasContAv::zero_end);
        CQueuedSignalSpy cError(&cMeas, &CMeasContAv::zero_error);
        cMeas.SetFastMode(true);
        cMeas.SetupContAv(CDeviceZrmZ::ContConfig(), nullptr);
        cMeas.clearRequests();
        cMeas.start();
        QVERIFY(QTest::qWaitFor([&]() { return CMeasContAv::usedSpace.available() > 0; }, 20000));
        // The sensor reports a fault at the zeroing's error check.
        if (bFail)
            set(s_pszUsb, "errors = -240,\"Hardware error\"");
        cMeas.zero();
        QVERIFY(QTest::qWaitFor([&]() { return cEnd.size() + cError.size() > 0; }, 30000));
        // Measuring goes on after either outcome.
        cMeas.clearBuffer();
        // The queue was just cleared, so results from before the zeroing cannot satisfy this wait.
        QVERIFY(QTest::qWaitFor([&]() { return CMeasContAv::usedSpace.available() > 0; }, 20000));
        cMeas.stop();
        QVERIFY(waitForEnd(cMeas));
        QCOMPARE(cBegin.size(), 1);
        QCOMPARE(cEnd.size(), bFail ? 0 : 1);
        QCOMPARE(cError.size(), bFail ? 1 : 0);
        const QStringList lstSent = commands(s_pszUsb);
        const int iZero = lstSent.indexOf(QStringLiteral("CAL:ZERO:AUTO ONCE"));
        QVERIFY2(iZero >= 0, qPrintable(lstSent.join('|')));
        // The LED shows measuring again after the zeroing.
        QVERIFY(lstSent.mid(iZero).join('|').contains(QStringLiteral("SYST:LED")));
        cMeas.clearBuffer();
    }
}

void TestMeasContAv::sensorInUseEndsQuietly()
{
    CHeldDevice cDevice;
    CMeasContAv cMeas(nullptr, &cDevice);
    CQueuedSignalSpy cErrors(&cMeas, &CMeasContAv::meas_error);
    CQueuedSignalSpy cRange(&cMeas, &CMeasContAv::range_changed);
    cMeas.SetupContAv(CDeviceZrmZ::ContConfig(), nullptr);
    cMeas.clearRequests();
    cMeas.start();
    // There is no stop() here: the worker has to give up by itself when the sensor is held, with
    // neither an error nor a range reported.
    QVERIFY(waitForEnd(cMeas));
    QCoreApplication::processEvents();
    QCOMPARE(cErrors.size(), 0);
    QCOMPARE(cRange.size(), 0);
}

// The legacy sensor's limits carry its level offset: a reconfiguration that
// moves them by 0.0009 dB is no range change, one of 0.0011 dB is.
void TestMeasContAv::rangeChangeBeyondAMilliDecibel()
{
    CLegacyBus cBus;
    cBus.plug("ZRM-Z81", "100001");
    CDeviceVisa cDevice;
    QVERIFY(cDevice.SetSensorType(QStringLiteral("ZRM-Z81")));
    cDevice.SetSensorSerial(QStringLiteral("100001"));
    CMeasContAv cMeas(nullptr, &cDevice);
    CQueuedSignalSpy cRange(&cMeas, &CMeasContAv::range_changed);
    CQueuedSignalSpy cApplied(&cMeas, &CMeasContAv::settings_applied);
    CDeviceZrmZ::ContConfig cConfig;
    cConfig.bAvgAuto = false;
    cConfig.lAvgCount = 4;
    cMeas.SetFastMode(true);
    cMeas.SetupContAv(cConfig, nullptr);
    cMeas.clearRequests();
    cMeas.start();
    QVERIFY(QTest::qWaitFor([&]() { return cApplied.size() == 1; }, 20000));
    QCOMPARE(cRange.size(), 1);
    const double dMin = cRange.at(0).at(0).toDouble();
    const double dMax = cRange.at(0).at(1).toDouble();
    QVERIFY(dMin < dMax);

    // The offsets are absolute, so the steps are 0 to 0.0009 and 0.0009 to 0.0020, that is 0.0009
    // and 0.0011 dB.
    for (const double dOffset : {0.0009, 0.0020}) {
        cConfig.dOffset = dOffset;
        cMeas.SetupContAv(cConfig, nullptr);
        const int iApplied = cApplied.size();
        // Each offset must be applied before the next is set, or the two steps could merge into a
        // single larger one.
        QVERIFY(QTest::qWaitFor([&]() { return cApplied.size() > iApplied; }, 20000));
    }
    cMeas.stop();
    QVERIFY(waitForEnd(cMeas));
    cMeas.clearBuffer();
    // One signal comes from the first setup and one from the offset 0.0020; the step to 0.0009
    // adds none.
    QCOMPARE(cRange.size(), 2);
    // The limits are compared with those of the first signal, so they must have moved by 0.0020 in
    // total and not by the sum of both offsets, 0.0029.
    QVERIFY(qAbs(cRange.at(1).at(0).toDouble() - (dMin + 0.0020)) < 1e-9);
    QVERIFY(qAbs(cRange.at(1).at(1).toDouble() - (dMax + 0.0020)) < 1e-9);
    cBus.cleanup();
}

QTEST_GUILESS_MAIN(TestMeasContAv)
#include "tst_meascontav.moc"
