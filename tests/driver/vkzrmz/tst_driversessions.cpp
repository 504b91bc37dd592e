/*
 * Opens, extends, resets and closes driver sessions on simulated sensors and checks what comes of
 * it. A typical test plugs a sensor into the fixture, opens it, then compares the status code, the
 * session number and the list of commands that reached the sensor. Many tests name session 1 and
 * channel 1 literally, so they need a driver with no session open when they start. The time-out
 * and the clock scale are shared by the whole process, so a test that changes them affects what
 * runs after it until they are set back.
 */
#include "CClock.h"
#include "DriverTest.h"
#include "MemTrace.h"
#include "StatusRegisters.h"

#include <QtTest>

#include <atomic>
#include <thread>

namespace {

// What an opening sends after the identification and, if asked for, the reset. The tests put
// "*IDN?" or "*RST" in front and compare whole lists, so an extra, missing or reordered command
// fails them.
const QStringList s_cSetupCommands = { "*IDN?", "SYST:FEAT?", "SYST:LIM?" };

} // namespace

class TestDriverSessions : public CDriverTest
{
    Q_OBJECT

private slots:
    void openingRunsTheDefaultSetupAndFillsTheCache()
    {
        const std::string sName = m_pFixture->plug();
        // Starts at 99 so that the check for 1 proves that the opening wrote the number.
        quint32 iSession = 99;
        QCOMPARE(m_pFixture->open(sName, &iSession), 0);
        QCOMPARE(iSession, 1u);
        QCOMPARE(m_pFixture->sensors().commands(sName), QStringList{ "*IDN?" } + s_cSetupCommands);

        // The first argument is the session, the second the channel. The value fields hold raw
        // bits whose meaning follows iType: the integer entry is read through a cast to qint32,
        // the real one through cacheBitsToFloat().
        const CValueCacheEntry cCount = cacheEntry(1, 1, "SENS:AVER:COUN");
        QCOMPARE(cCount.iSupported, quint16(1));
        QCOMPARE(cCount.iType, quint16(CValueCacheEntry::TypeInteger));
        QCOMPARE(qint32(cCount.iValue), 4);
        QCOMPARE(qint32(cCount.iMinimum), 1);
        QCOMPARE(qint32(cCount.iMaximum), 65536);
        const CValueCacheEntry cFrequency = cacheEntry(1, 1, "SENS:FREQ");
        QCOMPARE(cFrequency.iType, quint16(CValueCacheEntry::TypeReal));
        QCOMPARE(cacheBitsToFloat(quint32(cFrequency.iValue)), 1e9f);
        QCOMPARE(cacheBitsToFloat(cFrequency.iMaximum), 18e9f);
        const CValueCacheEntry cFunction = cacheEntry(1, 1, "SENS:FUNC");
        QCOMPARE(cFunction.iType, quint16(CValueCacheEntry::TypeEnumeration));
        // For an enumeration the maximum is a bit mask of the values on offer, not a largest
        // number: 1 + 2 + 4 + 8 + 32 + 64 = 111, with the bit of value 16 left out.
        QCOMPARE(cFunction.iMaximum, 1u | 2 | 4 | 8 | 32 | 64);
        // No feature bit, no support.
        QCOMPARE(cacheEntry(1, 1, "SENS:RANG").iSupported, quint16(0));

        QCOMPARE(QByteArray(channelRecord(1, 1)->szSensorType), QByteArray("ZRM-Z11"));
        // Equality rather than a bit test, so a sensor reported on a second channel would fail
        // here too.
        QCOMPARE(condition(1, RegSensorPresent), channelBit(1));
    }

    void openingWithResetSendsTheResetFirst()
    {
        const std::string sName = m_pFixture->plug();
        quint32 iSession = 0;
        // The last two arguments ask for the identification query and the reset. Left out, they
        // are 1 and 0, as the trace line "ID=1, Reset=0" in failedOpeningTracesItsSteps() shows.
        QCOMPARE(m_pFixture->open(sName, &iSession, 1, 1), 0);
        // The reset comes after the identification and before the setup queries, so features and
        // limits are asked of a sensor that has already been reset.
        QCOMPARE(m_pFixture->sensors().commands(sName), QStringList({ "*IDN?", "*RST" }) + s_cSetupCommands);
    }

    void unansweredIdentificationIsAskedOnceMore()
    {
        const std::string sName = m_pFixture->plug();
        // The sensor leaves one identification unanswered. The second "*IDN?" gets the answer, and
        // the sensor type is its second comma-separated field, here ZRM-Z81.
        m_pFixture->sensors().set(sName, "unanswered=1 identification=VALDMARK,ZRM-Z81,100124,2.00");
        quint32 iSession = 0;
        QCOMPARE(m_pFixture->open(sName, &iSession), 0);
        QCOMPARE(m_pFixture->sensors().commands(sName), QStringList({ "*IDN?", "*IDN?" }) + s_cSetupCommands);
        QCOMPARE(QByteArray(channelRecord(qint32(iSession), 1)->szSensorType), QByteArray("ZRM-Z81"));
    }

    void unknownSensorOpensAllTheSame()
    {
        const std::string sName = m_pFixture->plug();
        m_pFixture->sensors().set(sName, "identification=OTHERMAKER,PM100,1,1.0");
        quint32 iSession = 0;
        // Asks for the identification check explicitly: a maker the driver does not know still
        // opens with status 0, and the type is again the second field of the answer.
        QCOMPARE(m_pFixture->open(sName, &iSession, 1), 0);
        QCOMPARE(QByteArray(channelRecord(qint32(iSession), 1)->szSensorType), QByteArray("PM100"));
    }

    void badArgumentsTouchNothing_data()
    {
        // One argument is wrong in each row and the others are valid, so the expected status names
        // the position of the wrong one: the query flag is parameter 2, the reset flag 3 and the
        // session pointer 4.
        QTest::addColumn<int>("idQuery");
        QTest::addColumn<int>("reset");
        QTest::addColumn<bool>("sessionPointer");
        QTest::addColumn<qint32>("status");
        QTest::newRow("id query 2") << 2 << 0 << true << VKZRMZ_ERROR_PARAMETER2;
        QTest::newRow("reset 2") << 0 << 2 << true << VKZRMZ_ERROR_PARAMETER3;
        QTest::newRow("no session pointer") << 0 << 0 << false << VKZRMZ_ERROR_PARAMETER4;
    }
    void badArgumentsTouchNothing()
    {
        QFETCH(int, idQuery);
        QFETCH(int, reset);
        QFETCH(bool, sessionPointer);
        QFETCH(qint32, status);
        // A real sensor is plugged in so that a command sent in spite of the bad argument would
        // show up in its list.
        const std::string sName = m_pFixture->plug();
        quint32 iSession = 0;
        QCOMPARE(vkzrmz_init(m_pFixture->resource(sName).constData(), quint16(idQuery), quint16(reset),
                             sessionPointer ? &iSession : nullptr),
                 status);
        QVERIFY(m_pFixture->sensors().commands(sName).isEmpty());
        QCOMPARE(OpenSessionCount(), 0);
    }

    void resourceWithoutSensorFails()
    {
        // A failed opening has to overwrite the 7 with 0, so a caller cannot take an old number
        // for an open session.
        quint32 iSession = 7;
        const qint32 iStatus = vkzrmz_init("USB::0x1d7e::0x0003::999999", 0, 0, &iSession);
        // Status codes are signed 32-bit values, so the constant needs the cast: 0xC0000002
        // becomes -1073741822.
        QCOMPARE(iStatus, qint32(0xC0000002));
        QCOMPARE(iSession, 0u);
        QCOMPARE(OpenSessionCount(), 0);
    }

    void silentSensorFailsAndLeavesNothingBehind()
    {
        const std::string sName = m_pFixture->plug();
        m_pFixture->sensors().set(sName, "silent=1");
        // Shortens the wait for the sensor that does not answer; the default is 25000 ms. It has
        // to be set before the opening, which waits with it.
        vkzrmz_setTimeout(1000);
        quint32 iSession = 5;
        QCOMPARE(m_pFixture->open(sName, &iSession), VKZRMZ_ERROR_TIMEOUT);
        QCOMPARE(iSession, 0u);
        QCOMPARE(OpenSessionCount(), 0);

        // The library session was closed: the sensor opens again once it talks.
        m_pFixture->sensors().set(sName, "silent=0");
        QCOMPARE(m_pFixture->open(sName, &iSession), 0);
        QCOMPARE(iSession, 1u);
        // A full wait table after the second opening shows that the failed one left no entry
        // behind, just as number 1 shows that its session slot was released.
        QCOMPARE(freeWaitEntries(1), s_iWaitTableSize);
    }

    void failedOpeningTracesItsSteps()
    {
        const std::string sName = m_pFixture->plug();
        m_pFixture->sensors().set(sName, "silent=1");
        vkzrmz_setTimeout(1000);
        // Tracing starts after the set-up, so the list begins with the opening itself.
        OpenMemTrace();
        quint32 iSession = 0;
        QCOMPARE(m_pFixture->open(sName, &iSession), VKZRMZ_ERROR_TIMEOUT);
        QStringList cLines;
        // The trace ends at a null pointer or an empty string, whichever comes first. Each line is
        // cut after its first tab, colon and blank, and copied into a QString, so the copies
        // outlive CloseMemTrace().
        for (const char* const* ppLine = GetMemTrace(); *ppLine && **ppLine; ++ppLine)
            cLines << QString(*ppLine).section("\t: ", 1);
        CloseMemTrace();
        const QString sResource = QString(m_pFixture->resource(sName));
        // Beginnings of lines, in order. The second one stops at "session = 0x" because the handle
        // differs from run to run. "ZrmCloseSensor() done" after "Error handling" proves that the
        // library session is closed on the failing path.
        const QStringList cExpected = {
            "(Rsc=" + sResource + ", ID=1, Reset=0, LongDist=0 )",
            "ZrmOpenSensor( " + sResource + " ) returns 0x00000000, session = 0x",
            "AddSessionNode() done",
            "N2V() InstrSession returns 1",
            "vkzrmz_GetIndexFromPacket(11, 3) returns 0x00000000, index = 109",
            "Sending *IDN...",
            "vkzrmz_ReadValue( *IDN ) returns 0xbffc09fb, buffer = ''",
            "Error handling",
            "ZrmCloseSensor() done",
            "ERR: returning status 0xbffc09fb",
        };
        // Walks the trace once with a single position, so other lines may stand between the
        // expected ones but the order must hold. The position stays on a match, which works
        // because no expected text is the beginning of another.
        int iAt = 0;
        for (const QString& sExpected : cExpected) {
            while (iAt < cLines.size() && !cLines[iAt].startsWith(sExpected))
                ++iAt;
            QVERIFY2(iAt < cLines.size(), qPrintable(sExpected + " not found in order in:\n" + cLines.join('\n')));
        }
    }

    void secondSessionFailingLeavesTheFirstWorking()
    {
        const std::string sFirst = m_pFixture->plug();
        const std::string sSecond = m_pFixture->plug();
        quint32 iFirst = 0;
        quint32 iSecond = 0;
        QCOMPARE(m_pFixture->open(sFirst, &iFirst), 0);
        QCOMPARE(m_pFixture->open(sSecond, &iSecond), 0);
        QCOMPARE(iSecond, 2u);
        // Session 2 is closed before its sensor falls silent, so the second opening below starts
        // from nothing and fails while session 1 is still open.
        QCOMPARE(vkzrmz_close(2), 0);

        m_pFixture->sensors().set(sSecond, "silent=1");
        vkzrmz_setTimeout(1000);
        QCOMPARE(m_pFixture->open(sSecond, &iSecond), VKZRMZ_ERROR_TIMEOUT);
        // The callbacks stay registered for the first session.
        qint32 iCount = 0;
        // An answer gets back to the caller only while the callbacks are registered. Reading 4
        // again shows that the clean-up of the failed opening did not remove them for session 1.
        QCOMPARE(vkzrmz_ReadValue(1, 1, "SENS:AVER:COUN", &iCount, sizeof(iCount)), 0);
        QCOMPARE(iCount, 4);
    }

    // Sessions opened and closed from two threads at once: closing the last
    // session of one never takes the callbacks from the opening of the other.
    void openingWhileTheLastSessionClosesKeepsTheCallbacks_data()
    {
        // The callbacks can be taken away on two paths: a normal close of the last session, and
        // the clean-up after an opening that failed. One row drives each.
        QTest::addColumn<bool>("bSecondFails");
        QTest::newRow("the other thread closes its session") << false;
        QTest::newRow("the other thread fails to open") << true;
    }
    void openingWhileTheLastSessionClosesKeepsTheCallbacks()
    {
        QFETCH(bool, bSecondFails);
        const QByteArray cResource = m_pFixture->resource(m_pFixture->plug());
        // In the failing row the second thread names a serial number that is not plugged in, so
        // none of its openings is meant to succeed. In the other row it has a sensor of its own,
        // so the threads never compete for one.
        const QByteArray cOther = bSecondFails ? QByteArray("USB::0x1d7e::0x0003::999999")
                                               : m_pFixture->resource(m_pFixture->plug());
        // The grace time of each close shortened, so that many cycles fit;
        // the time-out kept at two seconds of real time for busy machines.
        CClock::setScale(0.01);
        // Time-outs are scaled like the clock: 200000 ms at a scale of 0.01 are 2000 ms of real
        // time.
        vkzrmz_setTimeout(200000);
        std::atomic<int> iFailures(0);
        std::atomic<bool> bFirstDone(false);
        auto fOpen = [](const QByteArray& cWhich, quint32* piSession) {
            // One buffer per thread, since both threads open at once and must not share the error
            // lines. Being static also keeps its 256 * 128 = 32768 bytes off the stack.
            static thread_local char s_aszErrorLines[256][128];
            return vkzrmz_lma_init(cWhich.constData(), 1, 0, piSession, s_aszErrorLines);
        };
        std::thread cFirst([&] {
            // Opening and closing at once brings this thread's session count back to zero in each
            // cycle, so the last close of one thread often falls into an opening of the other.
            for (int i = 0; i < 400; ++i) {
                quint32 iSession = 0;
                if (fOpen(cResource, &iSession) != 0)
                    ++iFailures;
                else
                    vkzrmz_close(qint32(iSession));
            }
            bFirstDone = true;
        });
        // Closes, or failed openings, for as long as the first thread runs.
        std::thread cSecond([&] {
            // Runs at least 400 cycles and goes on until the first thread is done, so the first
            // thread does not finish its cycles alone.
            for (int i = 0; i < 400 || !bFirstDone; ++i) {
                quint32 iSession = 0;
                // A failure counts only in the row where the second thread has a real sensor. In
                // the other row it is the expected outcome.
                if (fOpen(cOther, &iSession) != 0) {
                    if (!bSecondFails)
                        ++iFailures;
                } else {
                    vkzrmz_close(qint32(iSession));
                }
            }
        });
        // Both threads use locals of this function by reference, so they have to be joined before
        // the count is read or the function returns.
        cFirst.join();
        cSecond.join();
        // Set back before the check, because a failing QCOMPARE returns at once and would leave
        // the fast clock to the tests that follow.
        CClock::setScale(0.1);
        QCOMPARE(iFailures.load(), 0);
    }

    // Fills the 32 session slots, which are numbered 1 to 32 in order of opening, and tries a 33rd
    // sensor. Session number 0 in vkzrmz_close() then closes all of them together.
    void thirtyTwoSessionsAndNoMore()
    {
        std::vector<std::string> asNames;
        for (int i = 0; i < 33; ++i)
            asNames.push_back(m_pFixture->plug());
        for (int i = 0; i < 32; ++i) {
            quint32 iSession = 0;
            QCOMPARE(m_pFixture->open(asNames[size_t(i)], &iSession), 0);
            QCOMPARE(iSession, quint32(i + 1));
        }
        quint32 iSession = 9;
        // The refused opening must write 0 over the 9 and leave the other 32 sessions open.
        QCOMPARE(m_pFixture->open(asNames[32], &iSession), VKZRMZ_ERROR_PARAMETER1);
        QCOMPARE(iSession, 0u);
        QCOMPARE(OpenSessionCount(), 32);

        // Closing every session frees every sensor.
        QCOMPARE(vkzrmz_close(0), 0);
        QCOMPARE(OpenSessionCount(), 0);
        // Both arguments are unusable here, yet the status names the first: the session is checked
        // before the pointer.
        QCOMPARE(vkzrmz_chans_getCount(1, nullptr), VKZRMZ_ERROR_PARAMETER1);
        QCOMPARE(m_pFixture->open(asNames[0], &iSession), 0);
        QCOMPARE(iSession, 1u);
    }

    void closedSessionNumbersAreRefused()
    {
        const std::string sName = m_pFixture->plug();
        quint32 iSession = 0;
        QCOMPARE(m_pFixture->open(sName, &iSession), 0);
        QCOMPARE(vkzrmz_close(1), 0);
        QCOMPARE(vkzrmz_close(1), VKZRMZ_ERROR_PARAMETER1);
        // One above the highest number that thirtyTwoSessionsAndNoMore() gets, so it is refused
        // without a session having been there.
        QCOMPARE(vkzrmz_close(33), VKZRMZ_ERROR_PARAMETER1);
        QCOMPARE(vkzrmz_WriteCommand(1, 1, "*RST", nullptr), VKZRMZ_ERROR_PARAMETER1);
        // This call reports the closed session as parameter 2, where vkzrmz_WriteCommand() reports
        // parameter 1. Callers cannot treat the two codes alike.
        QCOMPARE(vkzrmz_chan_reset(1, 1), VKZRMZ_ERROR_PARAMETER2);
    }

    void addedSensorJoinsTheSession()
    {
        const std::string sFirst = m_pFixture->plug();
        const std::string sSecond = m_pFixture->plug();
        quint32 iSession = 0;
        QCOMPARE(m_pFixture->open(sFirst, &iSession), 0);
        const QByteArray cSecond = m_pFixture->resource(sSecond);
        // Channel 1 belongs to the sensor that opened the session and is refused as a bad
        // parameter, as is channel 32. Channel 3, once taken by an added sensor, gets a status of
        // its own further down.
        QCOMPARE(vkzrmz_AddSensor(1, 1, cSecond.constData(), 0, 0), VKZRMZ_ERROR_PARAMETER2);
        QCOMPARE(vkzrmz_AddSensor(1, 32, cSecond.constData(), 0, 0), VKZRMZ_ERROR_PARAMETER2);
        QCOMPARE(vkzrmz_AddSensor(1, 3, cSecond.constData(), 2, 0), VKZRMZ_ERROR_PARAMETER4);
        QCOMPARE(vkzrmz_AddSensor(1, 3, cSecond.constData(), 0, 2), VKZRMZ_ERROR_PARAMETER5);
        QCOMPARE(vkzrmz_AddSensor(2, 3, cSecond.constData(), 0, 0), VKZRMZ_ERROR_PARAMETER1);
        // None of the five refusals may have reached the sensor, so the arguments are checked
        // before anything is sent.
        QVERIFY(m_pFixture->sensors().commands(sSecond).isEmpty());

        // Channel 2 stays empty: channels of a session need not follow on from each other, and the
        // count below is 2, not 3.
        QCOMPARE(vkzrmz_AddSensor(1, 3, cSecond.constData(), 1, 0), 0);
        QCOMPARE(m_pFixture->sensors().commands(sSecond), QStringList{ "*IDN?" } + s_cSetupCommands);
        QCOMPARE(vkzrmz_AddSensor(1, 3, cSecond.constData(), 0, 0), VKZRMZ_ERROR_SENSOR_ASSIGNED_TO_CHANNEL);
        quint32 iCount = 0;
        QCOMPARE(vkzrmz_chans_getCount(1, &iCount), 0);
        QCOMPARE(iCount, 2u);
        QCOMPARE(condition(1, RegSensorPresent), channelBit(1) | channelBit(3));

        // Forgets the commands of the openings, so the lists below hold just what the abort sent.
        // One call for the session reaches both sensors.
        m_pFixture->sensors().clear(sFirst);
        m_pFixture->sensors().clear(sSecond);
        QCOMPARE(vkzrmz_chans_abort(1), 0);
        QCOMPARE(m_pFixture->sensors().commands(sFirst), QStringList{ "ABOR" });
        QCOMPARE(m_pFixture->sensors().commands(sSecond), QStringList{ "ABOR" });
    }

    void closingOneChannelKeepsTheOthers()
    {
        const std::string sFirst = m_pFixture->plug();
        const std::string sSecond = m_pFixture->plug();
        quint32 iSession = 0;
        QCOMPARE(m_pFixture->open(sFirst, &iSession), 0);
        QCOMPARE(vkzrmz_AddSensor(1, 2, m_pFixture->resource(sSecond).constData(), 0, 0), 0);
        m_pFixture->sensors().clear(sSecond);

        QCOMPARE(vkzrmz_CloseSensor(1, 2), 0);
        // Closing a channel resets its sensor before letting it go.
        QCOMPARE(m_pFixture->sensors().commands(sSecond), QStringList{ "*RST" });
        QCOMPARE(vkzrmz_CloseSensor(1, 2), VKZRMZ_ERROR_PARAMETER2);
        QCOMPARE(condition(1, RegSensorPresent), channelBit(1));
        quint32 iCount = 0;
        QCOMPARE(vkzrmz_chans_getCount(1, &iCount), 0);
        QCOMPARE(iCount, 1u);
        // The library session of the closed channel is free again.
        QCOMPARE(vkzrmz_AddSensor(1, 2, m_pFixture->resource(sSecond).constData(), 0, 0), 0);
    }

    void resetSendsTheResetAndTheSetup()
    {
        const std::string sName = m_pFixture->plug();
        quint32 iSession = 0;
        QCOMPARE(m_pFixture->open(sName, &iSession), 0);
        m_pFixture->sensors().clear(sName);
        QCOMPARE(vkzrmz_chan_reset(1, 1), 0);
        // A reset repeats the setup queries but not the identification, which belongs to the
        // opening.
        QCOMPARE(m_pFixture->sensors().commands(sName), QStringList{ "*RST" } + s_cSetupCommands);
        QCOMPARE(vkzrmz_chan_reset(1, 2), VKZRMZ_ERROR_PARAMETER2);
    }

    void resultOfTheLastOpeningIsNotTheNextOnes_data()
    {
        QTest::addColumn<bool>("bAdded");
        QTest::newRow("opened as the device layer opens") << false;
        QTest::newRow("added to a session") << true;
    }

    // A measurement started just before the sensor was closed, whose answer is
    // still on its way when the sensor is opened again: it arrives as the new
    // opening asks for the identification, after the library's queues were
    // emptied. The new opening has no result until it measures, and its first
    // measurement is its own.
    void resultOfTheLastOpeningIsNotTheNextOnes()
    {
        QFETCH(bool, bAdded);
        // In the added row another sensor opens the session and takes channel 1, so the sensor
        // under test goes to channel 2.
        const std::string sName = bAdded ? m_pFixture->plug() : std::string();
        // The sensor holds back its answer to INIT:IMM until the next "*IDN?" arrives. That makes
        // the old result come in during the second opening on each run instead of by chance.
        m_sName = plug("level=0.001 hold=INIT:IMM release-on=*IDN?");
        const QByteArray cResource = m_pFixture->resource(m_sName);
        const qint32 iChannel = bAdded ? 2 : 1;
        // Opens the sensor the way the row asks for and returns the status. It is called before
        // and after the close, so both openings take the same path.
        const auto open = [&] {
            quint32 iSession = 0;
            if (!bAdded)
                return m_pFixture->open(m_sName, &iSession);
            return vkzrmz_AddSensor(1, iChannel, cResource.constData(), 1, 0);
        };
        if (bAdded) {
            quint32 iSession = 0;
            QCOMPARE(m_pFixture->open(sName, &iSession), 0);
        }
        QCOMPARE(open(), 0);
        // Its receipt and result are held: the start waits in vain.
        QCOMPARE(vkzrmz_setTimeout(2000), 0);
        // The status is not checked because the start cannot succeed while its receipt is held.
        vkzrmz_chan_initiate(1, iChannel);
        QCOMPARE(bAdded ? vkzrmz_CloseSensor(1, iChannel) : vkzrmz_close(1), 0);

        // A different level tells the results apart: 0.001 would be the old measurement, 0.004 the
        // new one. The tolerance of 1e-6 below is far smaller than the 0.003 between them.
        sensors().set(m_sName, "level=0.004");
        QCOMPARE(open(), 0);
        quint16 bComplete = 2;
        QCOMPARE(vkzrmz_chan_isMeasurementComplete(1, iChannel, &bComplete), 0);
        QCOMPARE(bComplete, quint16(0));
        double dEarlier = -1.0;
        QCOMPARE(vkzrmz_meass_fetchMeasurement(1, iChannel, &dEarlier), VKZRMZ_ERROR_MEAS_NOT_AVAILABLE);
        QCOMPARE(vkzrmz_chan_initiate(1, iChannel), 0);
        // Also ends when the query itself fails, so an error does not wait out the 20 seconds. The
        // fetch below then reports it.
        QVERIFY(QTest::qWaitFor([&] {
            return vkzrmz_chan_isMeasurementComplete(1, iChannel, &bComplete) != 0 || bComplete == 1;
        }, 20000));
        double dResult = 0.0;
        QCOMPARE(vkzrmz_meass_fetchMeasurement(1, iChannel, &dResult), 0);
        QVERIFY2(qAbs(dResult - 0.004) < 1e-6, qPrintable(QString::number(dResult)));
    }

    void timeoutIsDriverWide()
    {
        // Needs no open session, as the time-out belongs to the driver. It expects the default of
        // 25000 ms although tests above set other values, so the time-out has to be restored
        // between tests.
        quint32 iMs = 0;
        QCOMPARE(vkzrmz_getTimeout(&iMs), 0);
        QCOMPARE(iMs, 25000u);
        QCOMPARE(vkzrmz_setTimeout(1000), 0);
        QCOMPARE(vkzrmz_getTimeout(&iMs), 0);
        QCOMPARE(iMs, 1000u);
        // A null pointer is accepted here and gives status 0, unlike the session pointer of
        // vkzrmz_init().
        QCOMPARE(vkzrmz_getTimeout(nullptr), 0);
    }
};

QTEST_GUILESS_MAIN(TestDriverSessions)
#include "tst_driversessions.moc"
