/*
 * Checks the public status, error and revision functions by session number. Most tests change
 * conditions or push errors on a record in the session table, then read the outcome through the
 * API or directly from its registers. Condition changes pass through the filters into latched
 * events, and enabled events rise through the operation summary to the status byte, so the order
 * of setting, reading and clearing decides the results. The message and revision tests need no
 * open session, and one of them compares with the text of the sensor library.
 */
#include "ErrorList.h"
#include "SessionRecord.h"
#include "SessionTable.h"
#include "StatusRegisters.h"
#include "vkzrmz.h"

#include "VkZrmLib.h"

#include <QtTest>

namespace {

// API register numbers.
constexpr qint32 s_iApiPresent = 1;
// The API counts registers on its own, from 1 to 12, apart from the Reg indices into acRegisters.
// A test sets RegMeasuring in the record and asks for 4 through the API.
constexpr qint32 s_iApiMeasuring = 4;
constexpr qint32 s_iApiTriggerWait = 5;

// The measuring register reports to bit 4 of the operation summary, which in turn reports to bit 7
// of the status byte.
constexpr quint32 s_iOperationMeasuringBit = 1u << 4;
constexpr quint32 s_iStatusByteOperationBit = 1u << 7;
constexpr quint32 s_iStatusByteErrorBit = 1u << s_iStatusByteErrorQueue;

// An open session without a library behind it.
class CTableSession
{
public:
    CTableSession()
    {
        m_cSession.handle(1) = 1;
        // Sets the preset filters before the number is handed out; tests that never call
        // vkzrmz_status_preset rely on rises being latched from here on.
        vkzrmz_InitializeRegisters(m_cSession);
        m_iNumber = AddSessionNode(&m_cSession);
    }
    ~CTableSession() { RemoveSessionNode(&m_cSession); }

    CSessionRecord& record() { return m_cSession; }
    qint32 number() const { return m_iNumber; }

    // Stands in for a sensor's change of state: it writes the condition straight into the record,
    // under the session's mutex.
    void setChannel(int iRegister, int iChannel, bool bSet)
    {
        CRecursiveLock cLock(m_cSession.cMutex);
        SetChannelCondition(m_cSession, iRegister, iChannel, bSet);
    }
    // Tells whether a bit of iMask was latched before the bits in iClear are removed, so one call
    // can both read and reset an event. False stands for a clear bit as well as for a failed call.
    bool event(qint32 iApiRegister, quint32 iMask, quint32 iClear = 0)
    {
        // Starts at 2, neither yes nor no, so a result that was never written cannot pass as true.
        quint16 bResult = 2;
        const qint32 iStatus = vkzrmz_status_checkEvent(m_iNumber, iApiRegister, iMask, iClear, &bResult);
        return iStatus == 0 && bResult == 1;
    }

private:
    CSessionRecord m_cSession;
    qint32 m_iNumber = 0;
};

QByteArray errorText(qint32 iCode)
{
    return QByteArray("sensor error ") + QByteArray::number(iCode);
}

} // namespace

class TestDriverStatus : public QObject
{
    Q_OBJECT

private slots:
    void presetLatchesRisesOnlyAndPassesTheSummaryUp()
    {
        CTableSession cSession;
        QCOMPARE(vkzrmz_status_preset(cSession.number()), 0);
        QCOMPARE(vkzrmz_status_enableEventNotification(cSession.number(), s_iApiMeasuring, ~0u), 0);
        cSession.setChannel(RegMeasuring, 3, true);
        QVERIFY(cSession.record().acRegisters[RegOperationSummary].iCondition & s_iOperationMeasuringBit);
        QVERIFY(cSession.record().acRegisters[RegStatusByte].iCondition & s_iStatusByteOperationBit);
        // Nothing is cleared here, so the call below that also clears still finds the bit.
        QVERIFY(cSession.event(s_iApiMeasuring, 1u << 3));
        // The status byte latched the summary's rise.
        QVERIFY(cSession.record().acRegisters[RegStatusByte].iEvent & s_iStatusByteOperationBit);

        // Clearing the event drops the summary; the fall latches nothing with
        // the negative filters at 0.
        QVERIFY(cSession.event(s_iApiMeasuring, 1u << 3, 1u << 3));
        QVERIFY(!(cSession.record().acRegisters[RegOperationSummary].iCondition & s_iOperationMeasuringBit));
        cSession.setChannel(RegMeasuring, 3, false);
        QVERIFY(!cSession.event(s_iApiMeasuring, ~0u));
    }

    void presetClearsConditions()
    {
        CTableSession cSession;
        cSession.setChannel(RegSensorPresent, 1, true);
        quint16 bPresent = 0;
        QCOMPARE(vkzrmz_status_checkCondition(cSession.number(), s_iApiPresent, 1u << 1, &bPresent), 0);
        QCOMPARE(bPresent, quint16(1));
        QCOMPARE(vkzrmz_status_preset(cSession.number()), 0);
        // The mask covers the whole word, so no channel may be left as present after the preset.
        QCOMPARE(vkzrmz_status_checkCondition(cSession.number(), s_iApiPresent, ~0u, &bPresent), 0);
        QCOMPARE(bPresent, quint16(0));
        // 138 is 128 + 8 + 2, bits 7, 3 and 1. Bit 7 is the operation summary, which is why
        // enabled events reach the status byte without further setup.
        QCOMPARE(cSession.record().acRegisters[RegStatusByte].iEnable, 138u);
    }

    void catchDirections_data()
    {
        QTest::addColumn<int>("direction");
        QTest::addColumn<bool>("rise");
        QTest::addColumn<bool>("fall");
        // The direction is made of two bits: 1 catches the rise, 2 the fall, and 3 is both
        // together.
        QTest::newRow("none") << 0 << false << false;
        QTest::newRow("rising") << 1 << true << false;
        QTest::newRow("falling") << 2 << false << true;
        QTest::newRow("both") << 3 << true << true;
    }

    void catchDirections()
    {
        QFETCH(int, direction);
        QFETCH(bool, rise);
        QFETCH(bool, fall);
        CTableSession cSession;
        const quint32 iBit = 1u << 2;
        QCOMPARE(vkzrmz_status_catchEvent(cSession.number(), s_iApiTriggerWait, iBit, direction), 0);
        cSession.setChannel(RegWaitingForTrigger, 2, true);
        // Reading also clears the bit, so the next check sees what the fall latched and not a
        // leftover of the rise.
        QCOMPARE(cSession.event(s_iApiTriggerWait, iBit, iBit), rise);
        cSession.setChannel(RegWaitingForTrigger, 2, false);
        QCOMPARE(cSession.event(s_iApiTriggerWait, iBit, iBit), fall);
        // Other bits keep the preset rising filter.
        cSession.setChannel(RegWaitingForTrigger, 5, true);
        QVERIFY(cSession.event(s_iApiTriggerWait, 1u << 5));
    }

    void eventIsReportedOnceUntilLatchedAgain()
    {
        CTableSession cSession;
        const quint32 iBit = 1u << 1;
        cSession.setChannel(RegMeasuring, 1, true);
        QVERIFY(cSession.event(s_iApiMeasuring, iBit, iBit));
        // The condition is still set, but a standing condition latches nothing; it has to fall and
        // rise again, as the next two steps do.
        QVERIFY(!cSession.event(s_iApiMeasuring, iBit, iBit));
        cSession.setChannel(RegMeasuring, 1, false);
        cSession.setChannel(RegMeasuring, 1, true);
        QVERIFY(cSession.event(s_iApiMeasuring, iBit, iBit));
    }

    void enableDecidesTheSummary()
    {
        CTableSession cSession;
        QCOMPARE(vkzrmz_status_disableEventNotification(cSession.number(), s_iApiMeasuring, ~0u), 0);
        cSession.setChannel(RegMeasuring, 1, true);
        // Disabling stops the report to the summary, not the latching itself.
        QVERIFY(cSession.event(s_iApiMeasuring, 1u << 1));
        QVERIFY(!(cSession.record().acRegisters[RegOperationSummary].iCondition & s_iOperationMeasuringBit));
        QCOMPARE(vkzrmz_status_enableEventNotification(cSession.number(), s_iApiMeasuring, 1u << 4), 0);
        cSession.setChannel(RegMeasuring, 4, true);
        QVERIFY(cSession.record().acRegisters[RegOperationSummary].iCondition & s_iOperationMeasuringBit);
        // Starting from 0, enabling bit 4 gives exactly 16. The event of channel 1 is still
        // latched but stays out of the summary; the bit there comes from channel 4.
        QCOMPARE(cSession.record().acRegisters[RegMeasuring].iEnable, 1u << 4);
    }

    void badArgumentsAreRefused()
    {
        CTableSession cSession;
        quint16 bResult = 0;
        QCOMPARE(vkzrmz_status_checkCondition(cSession.number(), 0, 1, &bResult), VKZRMZ_ERROR_PARAMETER3);
        // 0 and 13 are the numbers just outside the range of API registers, as -1 and 4 below are
        // for the direction.
        QCOMPARE(vkzrmz_status_checkCondition(cSession.number(), 13, 1, &bResult), VKZRMZ_ERROR_PARAMETER3);
        QCOMPARE(vkzrmz_status_catchEvent(cSession.number(), s_iApiTriggerWait, 1, 4), VKZRMZ_ERROR_PARAMETER4);
        QCOMPARE(vkzrmz_status_catchEvent(cSession.number(), s_iApiTriggerWait, 1, -1), VKZRMZ_ERROR_PARAMETER4);
        // Only this test's session is in the table, so the next number belongs to no open session.
        const qint32 iClosed = cSession.number() + 1;
        QCOMPARE(vkzrmz_status_checkCondition(iClosed, 1, 1, &bResult), VKZRMZ_ERROR_PARAMETER1);
        QCOMPARE(vkzrmz_status_preset(iClosed), VKZRMZ_ERROR_PARAMETER1);
        QCOMPARE(vkzrmz_status_registerWindowMessage(iClosed, 0, 7), VKZRMZ_ERROR_PARAMETER1);
        QCOMPARE(vkzrmz_error_query(iClosed, nullptr, nullptr), VKZRMZ_ERROR_PARAMETER1);
        QCOMPARE(vkzrmz_errorCheckState(iClosed, 0), VKZRMZ_ERROR_PARAMETER1);
        QCOMPARE(vkzrmz_status_registerWindowMessage(cSession.number(), 0, 7), 0);
        QCOMPARE(cSession.record().iWindowMessage, 7u);
    }

    void errorQueueKeepsTheNewestSixteenInOrder()
    {
        CTableSession cSession;
        qint32 iCode = -1;
        char szMessage[256] = {};
        // An empty queue is no failure: status 0, code 0 and the text "No Error".
        QCOMPARE(vkzrmz_error_query(cSession.number(), &iCode, szMessage), 0);
        QCOMPARE(iCode, 0);
        QCOMPARE(QByteArray(szMessage), QByteArray("No Error"));

        // Seventeen errors go into a queue of sixteen, so the oldest, -1, is dropped and reading
        // starts at -2.
        for (qint32 iError = 1; iError <= 17; ++iError)
            QCOMPARE(PushError(cSession.number(), -iError, errorText(-iError).constData()), 0);
        QVERIFY(cSession.record().acRegisters[RegStatusByte].iCondition & s_iStatusByteErrorBit);
        for (qint32 iError = 2; iError <= 17; ++iError) {
            // The error bit must hold until the last entry is read; it is checked before each
            // query and found clear after the sixteenth.
            QVERIFY(cSession.record().acRegisters[RegStatusByte].iCondition & s_iStatusByteErrorBit);
            // Wiped before each query so that a text left by the previous one cannot satisfy the
            // comparison.
            std::fill(std::begin(szMessage), std::end(szMessage), '\0');
            QCOMPARE(vkzrmz_error_query(cSession.number(), &iCode, szMessage), 0);
            QCOMPARE(iCode, -iError);
            QCOMPARE(QByteArray(szMessage), errorText(-iError));
        }
        QVERIFY(!(cSession.record().acRegisters[RegStatusByte].iCondition & s_iStatusByteErrorBit));
        QCOMPARE(vkzrmz_error_query(cSession.number(), &iCode, nullptr), 0);
        QCOMPARE(iCode, 0);
    }

    void errorQueueFallLatchesWhenCaught()
    {
        CTableSession cSession;
        cSession.record().acRegisters[RegStatusByte].iNegativeFilter = s_iStatusByteErrorBit;
        PushError(cSession.number(), -5, "x");
        // Removes what the rise of the error bit latched, so the event found at the end can only
        // come from the fall.
        cSession.record().acRegisters[RegStatusByte].iEvent = 0;
        // Null pointers still take the entry off the queue. It was the only one, so the condition
        // falls and passes the negative filter.
        QCOMPARE(vkzrmz_error_query(cSession.number(), nullptr, nullptr), 0);
        QCOMPARE(cSession.record().acRegisters[RegStatusByte].iEvent & s_iStatusByteErrorBit, s_iStatusByteErrorBit);
    }

    void longErrorTextIsCut()
    {
        CTableSession cSession;
        const QByteArray cLong(400, 'e');
        PushError(cSession.number(), -1, cLong.constData());
        char szMessage[256];
        std::fill(std::begin(szMessage), std::end(szMessage), 'x');
        QCOMPARE(vkzrmz_error_query(cSession.number(), nullptr, szMessage), 0);
        // Of 400 characters 255 arrive, which with the zero fill the 256 bytes. The buffer was
        // full of x, so the terminator must come from the query.
        QCOMPARE(QByteArray(szMessage), cLong.left(255));
    }

    void errorMessages_data()
    {
        QTest::addColumn<quint32>("code");
        QTest::addColumn<QByteArray>("text");
        // Code 0 gives an empty text here, unlike the "No Error" of an empty queue.
        QTest::newRow("no error") << 0u << QByteArray("");
        QTest::newRow("first warning") << 0x3FFC0101u << QByteArray("WARNING: ID Query not supported");
        QTest::newRow("sensor type") << 0x3FFF0111u << QByteArray("WARNING: Sensor Type unknown");
        // The column is unsigned so the codes can be written in hex. As a qint32, those starting
        // with 0xBFFC are negative and the 0x3FFC warnings positive.
        QTest::newRow("parameter 1") << 0xBFFC0001u << QByteArray("ERROR: Parameter 1 out of range");
        QTest::newRow("parameter 9") << 0xBFFC0809u << QByteArray("ERROR: Parameter 9 out of range");
        QTest::newRow("response") << 0xBFFC0803u << QByteArray("ERROR: Interpreting the instrument's response");
        QTest::newRow("timeout") << 0xBFFC09FBu << QByteArray("ERROR: Time-out expired");
        QTest::newRow("last") << 0xBFFC0A01u
                              << QByteArray("ERROR: Maximum time exceeded before the operation completed.");
    }

    void errorMessages()
    {
        QFETCH(quint32, code);
        QFETCH(QByteArray, text);
        char szMessage[256];
        std::fill(std::begin(szMessage), std::end(szMessage), 'x');
        // Session 0 is accepted, so a message can be looked up without an open session.
        QCOMPARE(vkzrmz_error_message(0, qint32(code), szMessage), 0);
        QCOMPARE(QByteArray(szMessage), text);
        QCOMPARE(vkzrmz_error_message(0, qint32(code), nullptr), 0);
    }

    void codesOutsideTheTableGoToTheLibrary()
    {
        char szMessage[256] = {};
        char szLibrary[256] = {};
        // Going through quint32 keeps the code from being sign-extended where long has 64 bits.
        ZrmGetErrorText(long(quint32(VKZRMZ_LIBRARY_DISCONNECTED)), szLibrary, sizeof(szLibrary));
        QCOMPARE(vkzrmz_error_message(0, VKZRMZ_LIBRARY_DISCONNECTED, szMessage), 0);
        QCOMPARE(QByteArray(szMessage), QByteArray(szLibrary));
        QVERIFY(!QByteArray(szMessage).contains("Unknown"));

        // A code that neither the table nor the library knows returns its own warning status, with
        // the code in hex in the text.
        QCOMPARE(vkzrmz_error_message(0, qint32(0xBFFC0010), szMessage), qint32(0x3FFF0085));
        QCOMPARE(QByteArray(szMessage), QByteArray("Unknown Error Code (0xBFFC0010)"));
        // With no buffer to fill, the same unknown code returns 0.
        QCOMPARE(vkzrmz_error_message(0, qint32(0xBFFC0010), nullptr), 0);
    }

    void revisionAlwaysWarns()
    {
        char szDriver[256] = {};
        // Prefilled so that the empty text below proves the call overwrote it.
        char szSensor[256] = "old";
        QCOMPARE(vkzrmz_revision_query(0, szDriver, szSensor), qint32(0x3FFC0105));
        QCOMPARE(QByteArray(szDriver), QByteArray("Rev 3.6.0.0, 09/2018"));
        QCOMPARE(QByteArray(szSensor), QByteArray(""));
        QCOMPARE(vkzrmz_revision_query(0, nullptr, nullptr), qint32(0x3FFC0105));
    }

    void errorCheckStateSwitchesTheStatusCheckOff()
    {
        CTableSession cSession;
        {
            CRecursiveLock cLock(cSession.record().cMutex);
            // The pulse leaves a latched event behind, which is what the status check looks at.
            PulseConditionBit(cSession.record(), RegStandardEvent, 1u << s_iEventDeviceError);
        }
        QCOMPARE(vkzrmz_errorCheckState(cSession.number(), 0), 0);
        // With the check off the pending event is neither reported nor used up: switching it on
        // again reports the same event.
        QCOMPARE(vkzrmz_checkStatus(cSession.number()), 0);
        QCOMPARE(vkzrmz_errorCheckState(cSession.number(), 1), 0);
        QCOMPARE(vkzrmz_checkStatus(cSession.number()), VKZRMZ_ERROR_INSTRUMENT_ERROR);
    }
};

QTEST_GUILESS_MAIN(TestDriverStatus)
#include "tst_driverstatus.moc"
