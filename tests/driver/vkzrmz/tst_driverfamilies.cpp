/*
 * Runs a table of driver calls, one test per row, against a sensor that is plugged and opened
 * afresh for each. A row pairs a call with the status, the commands and the decoded text it must
 * give. The adapters getter(), text() and plain() bring driver functions of different signatures
 * to the one CCall shape that the table stores. The test prepares the sensor, clears its command
 * log, makes the call and then compares, in that order.
 */
#include "CClock.h"
#include "DriverFixture.h"

#include <QtTest>

#include <functional>
#include <vector>

// Every family member against a simulated sensor: the exact command text that
// reaches the sensor and the value decoded from its answer.
namespace {

using CCall = std::function<qint32(QString& sDecoded)>;

// One table row; an empty fPrepare is skipped.
struct CMemberRow
{
    const char* pszName;
    // Brings the sensor into the state that the member reads; its commands are not asserted.
    std::function<void()> fPrepare;
    // Makes the driver call, returns its status and leaves any value it read as text in the
    // argument.
    CCall fCall;
    qint32 iStatus;
    // The complete list in sending order. An empty list demands that nothing was sent, as for the
    // refused value 2.
    QStringList asSent;
    // Empty means that the decoded text is not compared.
    QString sDecoded;
};

QString decoded(qint32 iValue) { return QString::number(iValue); }

// T has to be named by the caller, since it sets the type of the output variable whose address the
// driver gets; Getter is deduced.
template <typename T, typename Getter>
CCall getter(Getter fGet)
{
    return [fGet](QString& sDecoded) {
        // A start value that no row expects, so an output left unwritten fails: as quint16 it
        // reads 65437, not 1.
        T value = T(-99);
        const qint32 iStatus = fGet(1, 1, &value);
        sDecoded = decoded(value);
        return iStatus;
    };
}

// Takes a buffer and its size. The rows wrap their calls in lambdas because the driver functions
// order these two differently: chan_selfTest has the buffer first, chan_info the size.
CCall text(std::function<qint32(char*, qint32)> fGet)
{
    return [fGet](QString& sDecoded) {
        char szBuffer[64] = {};
        const qint32 iStatus = fGet(szBuffer, sizeof(szBuffer));
        sDecoded = QString::fromLatin1(szBuffer);
        return iStatus;
    };
}

// For calls without an output: the text stays empty, which matches the empty sDecoded of their
// rows.
template <typename Call>
CCall plain(Call fCall)
{
    return [fCall](QString&) { return fCall(); };
}

// Sets a sensor value through the driver itself, for use in fPrepare. The commands this causes are
// cleared before the tested call.
void write(const char* pszCommand, qint32 iValue) { QCOMPARE(vkzrmz_WriteCommand(1, 1, pszCommand, &iValue), 0); }

const std::vector<CMemberRow>& memberRows()
{
    // Built once, on the first call, so the index that the data function stores means the same row
    // in the test function.
    static const std::vector<CMemberRow> s_cRows = {
        // Channel control.
        { "chan_mode", nullptr, plain([] { return vkzrmz_chan_mode(1, 1, 2); }), 0,
          { "SENS:POW:AVG:BUFF:STAT OFF", "SENS:FUNC \"POWer:TSLot:AVG\"" }, "" },
        { "chan_initiate", nullptr, plain([] { return vkzrmz_chan_initiate(1, 1); }), 0, { "INIT:IMM" }, "" },
        { "chan_abort", nullptr, plain([] { return vkzrmz_chan_abort(1, 1); }), 0, { "ABOR" }, "" },
        { "chan_setInitContinuousEnabled", nullptr,
          plain([] { return vkzrmz_chan_setInitContinuousEnabled(1, 1, 1); }), 0, { "INIT:CONT ON" }, "" },
        { "chan_setInitContinuousEnabled refuses 2", nullptr,
          plain([] { return vkzrmz_chan_setInitContinuousEnabled(1, 1, 2); }), VKZRMZ_ERROR_INVALID_VALUE, {}, "" },
        { "chan_getInitContinuousEnabled", [] { write("INIT:CONT", 1); },
          getter<quint16>(vkzrmz_chan_getInitContinuousEnabled), 0, { "INIT:CONT?" }, "1" },
        { "chan_setAuxiliary", nullptr, plain([] { return vkzrmz_chan_setAuxiliary(1, 1, 2); }), 0,
          { "SENS:AUX RNDMAX" }, "" },
        { "chan_getAuxiliary", [] { write("SENS:AUX", 1); }, getter<qint32>(vkzrmz_chan_getAuxiliary), 0,
          { "SENS:AUX?" }, "1" },
        { "chan_setSamplingFrequency", nullptr, plain([] { return vkzrmz_chan_setSamplingFrequency(1, 1, 2); }), 0,
          { "SENS:SAMP FREQ2" }, "" },
        { "chan_getSamplingFrequency", [] { write("SENS:SAMP", 2); },
          getter<qint32>(vkzrmz_chan_getSamplingFrequency), 0, { "SENS:SAMP?" }, "2" },
        { "chan_zero", nullptr, plain([] { return vkzrmz_chan_zero(1, 1); }), 0, { "CAL:ZERO:AUTO ONCE" }, "" },
        { "chan_zeroAdvanced", nullptr, plain([] { return vkzrmz_chan_zeroAdvanced(1, 1, 4); }), 0,
          { "CAL:ZERO:AUTO LFR" }, "" },
        { "chan_isZeroComplete", nullptr, getter<quint16>(vkzrmz_chan_isZeroComplete), 0, {}, "1" },
        { "chan_selfTest", nullptr, text([](char* psz, qint32 iSize) { return vkzrmz_chan_selfTest(1, 1, psz, iSize); }),
          0, { "TEST:SENS?" }, "Self test passed" },
        { "chan_info", nullptr,
          text([](char* psz, qint32 iSize) { return vkzrmz_chan_info(1, 1, "MaxFreq", iSize, psz); }), 0,
          { "SYST:INFO?" }, "18e9" },
        { "chan_infoHeader", nullptr,
          text([](char* psz, qint32 iSize) { return vkzrmz_chan_infoHeader(1, 1, 1, iSize, psz); }), 0,
          { "SYST:INFO?" }, "Type:ZRM-Z11" },
        { "chan_infosCount", nullptr,
          [](QString& sDecoded) {
              // Starts at 0, so a count left unwritten cannot pass for the expected 12.
              quint32 iCount = 0;
              const qint32 iStatus = vkzrmz_chan_infosCount(1, 1, &iCount);
              sDecoded = QString::number(iCount);
              return iStatus;
          },
          0, { "SYST:INFO?" }, "12" },
    };
    return s_cRows;
}

} // namespace

class TestDriverFamilies : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        CClock::setScale(0.1);
        m_pFixture = std::make_unique<CDriverFixture>();
    }
    // Qt Test calls this before each data row, so no row sees settings made by an earlier one on
    // its sensor.
    void init() { m_sName = m_pFixture->plugAndOpen(); }
    void cleanup() { m_pFixture->cleanup(); }
    void cleanupTestCase() { m_pFixture.reset(); }

    void memberSendsAndDecodes_data()
    {
        // The column carries the row's index, since a CMemberRow would have to be declared as a
        // meta type to travel through it.
        QTest::addColumn<int>("row");
        const std::vector<CMemberRow>& cRows = memberRows();
        for (size_t i = 0; i < cRows.size(); ++i)
            QTest::newRow(cRows[i].pszName) << int(i);
    }
    void memberSendsAndDecodes()
    {
        QFETCH(int, row);
        const CMemberRow& cRow = memberRows()[size_t(row)];
        if (cRow.fPrepare)
            cRow.fPrepare();
        // Has to stand between preparation and call: earlier, the preparing commands would count
        // as sent by the call; later, the call's own would be lost.
        m_pFixture->sensors().clear(m_sName);
        QString sDecoded;
        // A mismatch ends the test function here, so commands and text are compared only once the
        // status is right.
        QCOMPARE(cRow.fCall(sDecoded), cRow.iStatus);
        QCOMPARE(m_pFixture->sensors().commands(m_sName), cRow.asSent);
        if (!cRow.sDecoded.isEmpty())
            QCOMPARE(sDecoded, cRow.sDecoded);
    }

private:
    // Shared by all rows, from initTestCase() to cleanupTestCase(); only the sensor changes
    // between them.
    std::unique_ptr<CDriverFixture> m_pFixture;
    std::string m_sName;
};

QTEST_GUILESS_MAIN(TestDriverFamilies)
#include "tst_driverfamilies.moc"
