/*
 * Feeds hand-made result packets from a simulated sensor into the driver and checks how completion
 * queries, fetches and reads report them. One fixture lives for the whole run, while init() plugs
 * in and opens a fresh sensor for each test, so the tests can use session 1 and channel 1
 * directly. Most tests send packets first and then query; the read tests let the driver start the
 * measurement itself and count the free wait entries before and after.
 */
#include "CClock.h"
#include "DriverFixture.h"

#include <QtTest>

namespace zsim = zrmlib::sim;

// Completion, fetch and read of results that a simulated sensor delivers.
class TestMeasurementResults : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // The clock is scaled before the fixture is made, so the fixture works with the short
        // times from its start.
        CClock::setScale(0.1);
        m_pFixture = std::make_unique<CDriverFixture>();
    }
    void init() { m_sName = m_pFixture->plugAndOpen(); }
    void cleanup() { m_pFixture->cleanup(); }
    void cleanupTestCase() { m_pFixture.reset(); }

    void oneResultCompletesOnce()
    {
        quint16 bComplete = 2;
        QCOMPARE(vkzrmz_chan_isMeasurementComplete(1, 1, &bComplete), 0);
        QCOMPARE(bComplete, quint16(0));
        sensors().send(m_sName, { zsim::floats('E', 0, 0, 2.5e-3f) });
        QCOMPARE(vkzrmz_chan_isMeasurementComplete(1, 1, &bComplete), 0);
        QCOMPARE(bComplete, quint16(1));
        // Asking takes the completion away: one result answers 1 once and then 0. The query for
        // the whole session, tested below, behaves the same way.
        QCOMPARE(vkzrmz_chan_isMeasurementComplete(1, 1, &bComplete), 0);
        QCOMPARE(bComplete, quint16(0));

        sensors().send(m_sName, { zsim::floats('E', 0, 0, 2.5e-3f) });
        QCOMPARE(vkzrmz_chans_isMeasurementComplete(1, &bComplete), 0);
        QCOMPARE(bComplete, quint16(1));
        QCOMPARE(vkzrmz_chans_isMeasurementComplete(1, &bComplete), 0);
        QCOMPARE(bComplete, quint16(0));
        QCOMPARE(vkzrmz_chans_isMeasurementComplete(2, &bComplete), VKZRMZ_ERROR_PARAMETER1);
        QCOMPARE(vkzrmz_chan_isMeasurementComplete(1, 2, &bComplete), VKZRMZ_ERROR_PARAMETER2);
    }

    void arrayModeWaitsForTheArray()
    {
        // Written straight into the channel record, so the driver expects an array without a
        // command going to the sensor. A single result then no longer counts as complete.
        channelRecord(1, 1)->bArrayMode = 1;
        quint16 bComplete = 2;
        sensors().send(m_sName, { zsim::floats('E', 0, 0, 1.0f) });
        QCOMPARE(vkzrmz_chan_isMeasurementComplete(1, 1, &bComplete), 0);
        QCOMPARE(bComplete, quint16(0));
        std::vector<zrmlib::Packet> cPackets = zsim::floatArray({ 1, 2, 3, 4 });
        // A state packet follows the array, and completion is checked once both have arrived.
        cPackets.push_back(zsim::state(0));
        sensors().send(m_sName, cPackets);
        QCOMPARE(vkzrmz_chan_isMeasurementComplete(1, 1, &bComplete), 0);
        QCOMPARE(bComplete, quint16(1));
    }

    void fetchBeforeAndAfterAResult()
    {
        double dResult = -1.0;
        QCOMPARE(vkzrmz_meass_fetchMeasurement(1, 1, &dResult), VKZRMZ_ERROR_MEAS_NOT_AVAILABLE);
        // A refused fetch leaves the caller's variable as it was.
        QCOMPARE(dResult, -1.0);
        sensors().send(m_sName, { zsim::floats('E', 0, 0, 1.5e-3f, 1e-3f, 2e-3f) });
        // Fetched twice because a fetch does not use up the result, in contrast to the completion
        // query.
        for (int i = 0; i < 2; ++i) {
            double dAux1 = 0.0, dAux2 = 0.0;
            QCOMPARE(vkzrmz_meass_fetchMeasurementAux(1, 1, 0, &dResult, &dAux1, &dAux2), 0);
            // The packet carries floats, so the expected value is the float widened to double. The
            // double literal 1.5e-3 has slightly different bits.
            QCOMPARE(dResult, double(1.5e-3f));
            QCOMPARE(dAux1, double(1e-3f));
            QCOMPARE(dAux2, double(2e-3f));
        }
        QCOMPARE(vkzrmz_meass_fetchMeasurement(1, 3, &dResult), VKZRMZ_ERROR_PARAMETER2);
    }

    void bufferFetch()
    {
        qint32 iCount = -1;
        double adValues[8] = {};
        QCOMPARE(vkzrmz_meass_fetchBufferMeasurement(1, 1, 8, adValues, &iCount), VKZRMZ_ERROR_MEAS_NOT_AVAILABLE);
        QCOMPARE(iCount, 0);
        std::vector<zrmlib::Packet> cPackets = zsim::floatArray({ 1, 2, 3, 4, 5, 6, 7 });
        cPackets.push_back(zsim::state(0));
        sensors().send(m_sName, cPackets);

        // Size 0 with a null buffer asks for the number of values without copying one.
        QCOMPARE(vkzrmz_meass_fetchBufferMeasurement(1, 1, 0, nullptr, &iCount), 0);
        QCOMPARE(iCount, 7);
        QCOMPARE(vkzrmz_meass_fetchBufferMeasurement(1, 1, 8, adValues, &iCount), 0);
        QCOMPARE(iCount, 7);
        // Room for eight and seven values sent: the eighth element keeps its zero.
        QCOMPARE(std::vector<double>(adValues, adValues + 8), std::vector<double>({ 1, 2, 3, 4, 5, 6, 7, 0 }));
        double adSmall[3] = {};
        double adGuard = 99.0;
        QCOMPARE(vkzrmz_meass_fetchBufferMeasurement(1, 1, 2, adSmall, &iCount), 0);
        // With too small a buffer the call still succeeds, and the count is what was copied, 2,
        // not the 7 on hand.
        QCOMPARE(iCount, 2);
        QCOMPARE(std::vector<double>(adSmall, adSmall + 3), std::vector<double>({ 1, 2, 0 }));
        QCOMPARE(adGuard, 99.0);
    }

    void bufferFetchWithAuxiliaryArrays()
    {
        // Each inner list is one point: value, first auxiliary, second auxiliary. Two points of
        // three therefore come back as the columns {1, 4}, {2, 5} and {3, 6}.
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

    void readWithoutResultTimesOutAndFreesItsEvent()
    {
        // A read takes a wait entry while it waits. The same number must be free afterwards, or
        // repeated time-outs would use up the table.
        const int iFree = freeWaitEntries(1);
        double dResult = -1.0;
        QCOMPARE(vkzrmz_meass_readMeasurement(1, 1, 50, &dResult), VKZRMZ_ERROR_MAX_TIME_EXCEEDED);
        QCOMPARE(dResult, -1.0);
        QCOMPARE(freeWaitEntries(1), iFree);
        // The read started exactly one measurement and sent nothing more when its time ran out.
        QCOMPARE(sensors().commands(m_sName), QStringList({ "INIT:IMM" }));
        qint32 iCount = -1;
        // The buffer may be null here because the read times out before there is a value to copy;
        // the count is still set to 0.
        QCOMPARE(vkzrmz_meass_readBufferMeasurement(1, 1, 50, 4, nullptr, &iCount), VKZRMZ_ERROR_MAX_TIME_EXCEEDED);
        QCOMPARE(iCount, 0);
        QCOMPARE(freeWaitEntries(1), iFree);
    }

    void readStopsAtARefusedStart()
    {
        const int iFree = freeWaitEntries(1);
        // The sensor refuses the next start. The read must then report the instrument error and
        // not the exceeded time, and give its wait entry back on this path too.
        sensors().set(m_sName, "fail-next=INIT:IMM,0x86");
        double dResult = -1.0;
        QCOMPARE(vkzrmz_meass_readMeasurement(1, 1, 50, &dResult), VKZRMZ_ERROR_INSTRUMENT_ERROR);
        QCOMPARE(freeWaitEntries(1), iFree);
        QCOMPARE(vkzrmz_meass_readMeasurement(1, 2, 50, &dResult), VKZRMZ_ERROR_PARAMETER2);
    }

    void softwareTriggerSendsTrg()
    {
        QCOMPARE(vkzrmz_meass_sendSoftwareTrigger(1, 1), 0);
        QCOMPARE(sensors().commands(m_sName), QStringList({ "*TRG" }));
        QCOMPARE(vkzrmz_meass_sendSoftwareTrigger(1, 2), VKZRMZ_ERROR_PARAMETER2);
    }

private:
    CSimSensors& sensors() { return m_pFixture->sensors(); }

    std::unique_ptr<CDriverFixture> m_pFixture;
    std::string m_sName;
};

QTEST_GUILESS_MAIN(TestMeasurementResults)
#include "tst_measurementresults.moc"
