/*
 * Feeds result, state and receipt packets from a simulated sensor into an open session and checks
 * what the driver reports. Three kinds of call are compared: completion polls, which use up a
 * pending completion; fetches, which return the last result without starting anything; and reads,
 * which send a start and wait for the result. The tests look at the outcome straight after send(),
 * so they rely on the packets having been handled when it returns. Reads also borrow an entry from
 * the session's wait table, and the tests count the free entries to see that it comes back.
 */
#include "DriverTest.h"
#include "StatusRegisters.h"

#include <QtTest>

#include <atomic>
#include <thread>

namespace zsim = zrmlib::sim;

// Completion, fetch and read of results that a simulated sensor delivers.
class TestMeasurementResults : public CDriverTest
{
    Q_OBJECT

private slots:
    void init() { m_sName = m_pFixture->plugAndOpen(); }

    // A completion is reported once: the first poll after a result gives 1 and uses it up, the
    // next gives 0. The call for all channels of a session behaves the same way.
    void oneResultCompletesOnce()
    {
        // Neither 0 nor 1, so a poll that writes nothing fails the next comparison.
        quint16 bComplete = 2;
        QCOMPARE(vkzrmz_chan_isMeasurementComplete(1, 1, &bComplete), 0);
        QCOMPARE(bComplete, quint16(0));
        sensors().send(m_sName, { zsim::floats('E', 0, 0, 2.5e-3f) });
        QCOMPARE(vkzrmz_chan_isMeasurementComplete(1, 1, &bComplete), 0);
        QCOMPARE(bComplete, quint16(1));
        QCOMPARE(vkzrmz_chan_isMeasurementComplete(1, 1, &bComplete), 0);
        QCOMPARE(bComplete, quint16(0));

        sensors().send(m_sName, { zsim::floats('E', 0, 0, 2.5e-3f) });
        QCOMPARE(vkzrmz_chans_isMeasurementComplete(1, &bComplete), 0);
        QCOMPARE(bComplete, quint16(1));
        QCOMPARE(vkzrmz_chans_isMeasurementComplete(1, &bComplete), 0);
        QCOMPARE(bComplete, quint16(0));
        // The session is the first parameter in both calls and the channel the second of the other
        // one, which is why the two error codes differ.
        QCOMPARE(vkzrmz_chans_isMeasurementComplete(2, &bComplete), VKZRMZ_ERROR_PARAMETER1);
        QCOMPARE(vkzrmz_chan_isMeasurementComplete(1, 2, &bComplete), VKZRMZ_ERROR_PARAMETER2);
    }

    // The library runs its callbacks under its own locks, so a completion poll
    // that asked the library while holding the session lock locked up against
    // a state change of the sensor. Polls and state changes race here.
    void completionPollsWhileTheSensorChangesState()
    {
        std::atomic<bool> bSending { true };
        std::thread cSender([&] {
            for (int i = 0; i < 200; ++i)
                sensors().send(m_sName, { zsim::state(3), zsim::state(0) });
            bSending = false;
        });
        quint16 bComplete = 2;
        qint32 iStatus = 0;
        // Polls until the sender is done or a poll fails. The status is kept and compared later,
        // because a failing QCOMPARE would leave the function at once.
        while (bSending && iStatus == 0)
            iStatus = vkzrmz_chan_isMeasurementComplete(1, 1, &bComplete);
        // The join has to come before the first QCOMPARE: leaving the function with the thread
        // still joinable would end the program through std::terminate.
        cSender.join();
        QCOMPARE(iStatus, 0);
        // State changes alone bring no result, so the last poll still finds nothing complete.
        QCOMPARE(bComplete, quint16(0));
        // The last packet sent was state 0, so the measuring condition has to be clear again.
        QCOMPARE(condition(1, RegMeasuring), 0u);
    }

    void arrayModeWaitsForTheArray()
    {
        // Set directly in the driver's record, which switches the driver's view without sending a
        // command to the sensor.
        channelRecord(1, 1)->bArrayMode = 1;
        quint16 bComplete = 2;
        sensors().send(m_sName, { zsim::floats('E', 0, 0, 1.0f) });
        QCOMPARE(vkzrmz_chan_isMeasurementComplete(1, 1, &bComplete), 0);
        // In array mode a single value does not count as completion; the array sent next does.
        QCOMPARE(bComplete, quint16(0));
        std::vector<zrmlib::Packet> cPackets = zsim::floatArray({ 1, 2, 3, 4 });
        cPackets.push_back(zsim::state(0));
        sensors().send(m_sName, cPackets);
        QCOMPARE(vkzrmz_chan_isMeasurementComplete(1, 1, &bComplete), 0);
        QCOMPARE(bComplete, quint16(1));
    }

    void fetchBeforeAndAfterAResult()
    {
        double dResult = -1.0;
        QCOMPARE(vkzrmz_meass_fetchMeasurement(1, 1, &dResult), VKZRMZ_ERROR_MEAS_NOT_AVAILABLE);
        // A failed fetch leaves the caller's variable as it was.
        QCOMPARE(dResult, -1.0);
        sensors().send(m_sName, { zsim::floats('E', 0, 0, 1.5e-3f, 1e-3f, 2e-3f) });
        // Fetching twice shows that a fetch does not use the result up, unlike a completion poll.
        for (int i = 0; i < 2; ++i) {
            double dAux1 = 0.0, dAux2 = 0.0;
            QCOMPARE(vkzrmz_meass_fetchMeasurementAux(1, 1, 0, &dResult, &dAux1, &dAux2), 0);
            // The packets carry floats, so the expected value is a float widened to double. The
            // literal 1.5e-3 differs from it by more than QCOMPARE's tolerance for doubles.
            QCOMPARE(dResult, double(1.5e-3f));
            QCOMPARE(dAux1, double(1e-3f));
            QCOMPARE(dAux2, double(2e-3f));
        }
        QCOMPARE(vkzrmz_meass_fetchMeasurement(1, 3, &dResult), VKZRMZ_ERROR_PARAMETER2);
    }

    // The sensor's receipt of a start hides the previous result until the
    // new one is in.
    void acknowledgedStartHidesTheOldResult()
    {
        sensors().send(m_sName, { zsim::floats('E', 0, 0, 1.5e-3f) });
        double dResult = -1.0;
        QCOMPARE(vkzrmz_meass_fetchMeasurement(1, 1, &dResult), 0);
        sensors().send(m_sName, { zsim::receipt(9, 3) });
        QCOMPARE(vkzrmz_meass_fetchMeasurement(1, 1, &dResult), VKZRMZ_ERROR_MEAS_NOT_AVAILABLE);
        quint16 bComplete = 2;
        // The first result was never polled, so its completion was still pending when the receipt
        // came. The 0 here shows that the receipt drops the pending completion together with the
        // value.
        QCOMPARE(vkzrmz_chan_isMeasurementComplete(1, 1, &bComplete), 0);
        QCOMPARE(bComplete, quint16(0));
        sensors().send(m_sName, { zsim::floats('E', 0, 0, 2.5e-3f) });
        QCOMPARE(vkzrmz_meass_fetchMeasurement(1, 1, &dResult), 0);
        QCOMPARE(dResult, double(2.5e-3f));
    }

    void bufferFetch()
    {
        qint32 iCount = -1;
        double adValues[8] = {};
        // Without an array the count is still written: it goes from -1 to 0.
        QCOMPARE(vkzrmz_meass_fetchBufferMeasurement(1, 1, 8, adValues, &iCount), VKZRMZ_ERROR_MEAS_NOT_AVAILABLE);
        QCOMPARE(iCount, 0);
        std::vector<zrmlib::Packet> cPackets = zsim::floatArray({ 1, 2, 3, 4, 5, 6, 7 });
        cPackets.push_back(zsim::state(0));
        sensors().send(m_sName, cPackets);

        // With room for 0 values and no array the call succeeds and returns the number available,
        // so a caller can size its buffer first.
        QCOMPARE(vkzrmz_meass_fetchBufferMeasurement(1, 1, 0, nullptr, &iCount), 0);
        QCOMPARE(iCount, 7);
        QCOMPARE(vkzrmz_meass_fetchBufferMeasurement(1, 1, 8, adValues, &iCount), 0);
        QCOMPARE(iCount, 7);
        // Seven values were written into room for eight, so the last element keeps its 0.
        QCOMPARE(std::vector<double>(adValues, adValues + 8), std::vector<double>({ 1, 2, 3, 4, 5, 6, 7, 0 }));
        double adSmall[3] = {};
        double adGuard = 99.0;
        // The array has three elements but the call is told two. The third stays 0, and the count
        // gives the 2 values copied, not the 7 available.
        QCOMPARE(vkzrmz_meass_fetchBufferMeasurement(1, 1, 2, adSmall, &iCount), 0);
        QCOMPARE(iCount, 2);
        QCOMPARE(std::vector<double>(adSmall, adSmall + 3), std::vector<double>({ 1, 2, 0 }));
        QCOMPARE(adGuard, 99.0);
    }

    void bufferFetchWithAuxiliaryArrays()
    {
        // Each inner list is one measurement: its value and two auxiliary values. The fetch sorts
        // them by column, so { 1, 2, 3 } and { 4, 5, 6 } come out as 1, 4 and 2, 5 and 3, 6.
        std::vector<zrmlib::Packet> cPackets = zsim::auxArray({ { 1, 2, 3 }, { 4, 5, 6 } });
        cPackets.push_back(zsim::state(0));
        sensors().send(m_sName, cPackets);
        qint32 iCount = 0;
        double adValues[2] = {}, adAux1[2] = {}, adAux2[2] = {};
        QCOMPARE(vkzrmz_meass_fetchBufferMeasurementAux(1, 1, 0, 0, nullptr, nullptr, nullptr, &iCount), 0);
        QCOMPARE(iCount, 2);
        QCOMPARE(vkzrmz_meass_fetchBufferMeasurementAux(1, 1, 0, 2, adValues, adAux1, adAux2, &iCount), 0);
        QCOMPARE(std::vector<double>(adValues, adValues + 2), std::vector<double>({ 1, 4 }));
        QCOMPARE(std::vector<double>(adAux1, adAux1 + 2), std::vector<double>({ 2, 5 }));
        QCOMPARE(std::vector<double>(adAux2, adAux2 + 2), std::vector<double>({ 3, 6 }));
    }

    // The sensor answers a start with one value while its buffer is off and
    // with an array while it is on, so a read of the other kind gets nothing.
    void readWithoutResultTimesOutAndFreesItsEvent()
    {
        const int iFree = freeWaitEntries(1);
        qint32 iCount = -1;
        QCOMPARE(vkzrmz_meass_readBufferMeasurement(1, 1, 50, 4, nullptr, &iCount), VKZRMZ_ERROR_MAX_TIME_EXCEEDED);
        QCOMPARE(iCount, 0);
        QCOMPARE(freeWaitEntries(1), iFree);
        // The start did go out; the read failed for want of an array, not for want of a start.
        QCOMPARE(sensors().commands(m_sName), QStringList({ "INIT:IMM" }));

        const qint32 iOn = 1;
        // WriteCommand takes the value through a pointer, hence the named constant.
        QCOMPARE(vkzrmz_WriteCommand(1, 1, "SENS:POW:AVG:BUFF:STAT", &iOn), 0);
        double dResult = -1.0;
        // With the buffer on, the sensor answers with an array, so now the single-value read runs
        // out of time and leaves dResult alone.
        QCOMPARE(vkzrmz_meass_readMeasurement(1, 1, 50, &dResult), VKZRMZ_ERROR_MAX_TIME_EXCEEDED);
        QCOMPARE(dResult, -1.0);
        QCOMPARE(freeWaitEntries(1), iFree);
    }

    void readsWaitForTheirResult()
    {
        double dResult = 0.0, dAux1 = 0.0, dAux2 = 0.0;
        QCOMPARE(vkzrmz_meass_readMeasurement(1, 1, 5000, &dResult), 0);
        QCOMPARE(dResult, double(1e-3f));
        const qint32 iMinMax = 1;
        // With this setting the simulator's auxiliary values are 0.9 and 1.1 times its main value
        // 1e-3f. The products below are formed in float before they are widened, to match.
        QCOMPARE(vkzrmz_chan_setAuxiliary(1, 1, iMinMax), 0);
        QCOMPARE(vkzrmz_meass_readMeasurementAux(1, 1, 5000, &dResult, &dAux1, &dAux2), 0);
        QCOMPARE(dAux1, double(1e-3f * 0.9f));
        QCOMPARE(dAux2, double(1e-3f * 1.1f));

        const qint32 iSize = 5;
        QCOMPARE(vkzrmz_WriteCommand(1, 1, "SENS:POW:AVG:BUFF:SIZE", &iSize), 0);
        QCOMPARE(vkzrmz_chan_mode(1, 1, 1), 0);
        double adValues[8] = {};
        qint32 iCount = 0;
        QCOMPARE(vkzrmz_meass_readBufferMeasurement(1, 1, 5000, 8, adValues, &iCount), 0);
        QCOMPARE(iCount, 5);
        QCOMPARE(adValues[0], double(1e-3f));
        // Five values were delivered into room for eight, so the sixth element is untouched.
        QCOMPARE(adValues[5], 0.0);
        // The simulated values differ along the array, so a driver that repeated the first value
        // would fail here.
        QVERIFY(adValues[4] > adValues[0]);
    }

    // A sensor opened, set to continuous average, triggered and read through
    // the driver interface alone.
    void continuousAverageEndToEnd()
    {
        QCOMPARE(vkzrmz_chan_mode(1, 1, 0), 0);
        QCOMPARE(vkzrmz_meass_sendSoftwareTrigger(1, 1), 0);
        double dResult = 0.0;
        QCOMPARE(vkzrmz_meass_readMeasurement(1, 1, 5000, &dResult), 0);
        QCOMPARE(dResult, double(1e-3f));
        quint16 bComplete = 0;
        // The read has not used the completion up: a poll after it still gives 1, and the fetch
        // below returns the same value.
        QCOMPARE(vkzrmz_chan_isMeasurementComplete(1, 1, &bComplete), 0);
        QCOMPARE(bComplete, quint16(1));
        double dFetched = 0.0;
        QCOMPARE(vkzrmz_meass_fetchMeasurement(1, 1, &dFetched), 0);
        QCOMPARE(dFetched, dResult);
        // The sensor passed through the measuring state and is idle again.
        QVERIFY(eventWord(1, RegMeasuring) & channelBit(1));
        // The event word keeps a bit that was set at some time, while the condition shows the
        // present state, so the two differ after a finished measurement.
        QCOMPARE(condition(1, RegMeasuring), 0u);
        // mid(2) skips the two commands that setting the mode sent. The trigger goes out before
        // the read's own start.
        QCOMPARE(sensors().commands(m_sName).mid(2), QStringList({ "*TRG", "INIT:IMM" }));
    }

    void readStopsWhenTheStartIsNotAcknowledged()
    {
        const int iFree = freeWaitEntries(1);
        // Shortens the wait for the sensor's acknowledgement. The silent sensor then ends the read
        // with TIMEOUT, not with MAX_TIME_EXCEEDED, which stands for a missing result.
        QCOMPARE(vkzrmz_setTimeout(100), 0);
        sensors().set(m_sName, "silent=1");
        double dResult = -1.0;
        QCOMPARE(vkzrmz_meass_readMeasurement(1, 1, 5000, &dResult), VKZRMZ_ERROR_TIMEOUT);
        QCOMPARE(dResult, -1.0);
        QCOMPARE(freeWaitEntries(1), iFree);
        QCOMPARE(vkzrmz_meass_readMeasurement(1, 2, 50, &dResult), VKZRMZ_ERROR_PARAMETER2);
    }

    void softwareTriggerSendsTrg()
    {
        QCOMPARE(vkzrmz_meass_sendSoftwareTrigger(1, 1), 0);
        // The trigger goes out alone; no INIT:IMM is added, as a read would do.
        QCOMPARE(sensors().commands(m_sName), QStringList({ "*TRG" }));
        QCOMPARE(vkzrmz_meass_sendSoftwareTrigger(1, 2), VKZRMZ_ERROR_PARAMETER2);
    }
};

QTEST_GUILESS_MAIN(TestMeasurementResults)
#include "tst_measurementresults.moc"
