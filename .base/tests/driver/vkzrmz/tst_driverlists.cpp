#include "CachedValues.h"
#include "DriverTest.h"
#include "LentValueList.h"

#include <QtTest>

#include <atomic>
#include <thread>

// The calls whose answers are lists or keyed texts, and the calls that lend
// a command row a value list of their own: the video bandwidths and the
// pulse-analysis algorithm.
class TestDriverLists : public CDriverTest
{
    Q_OBJECT

private slots:

    void bandwidthListJoinsTheLines_data()
    {
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<QByteArray>("list");
        QTest::newRow("three names") << QByteArray("300kHz\\r\\n1.5MHz\\r\\nFULL\\r\\n")
                                     << QByteArray("300kHz,1.5MHz,FULL");
        QTest::newRow("last name without line end") << QByteArray("300kHz\\r\\nFULL") << QByteArray("300kHz,FULL");
        QTest::newRow("one name") << QByteArray("FULL\\r\\n") << QByteArray("FULL");
        QTest::newRow("no names") << QByteArray("") << QByteArray("");
    }
    void bandwidthListJoinsTheLines()
    {
        QFETCH(QByteArray, answer);
        QFETCH(QByteArray, list);
        openSensor("text=\"SENS:BWID:VID:LIST," + answer.toStdString() + "\"");
        char szList[64] = "untouched";
        QCOMPARE(vkzrmz_bandwidth_getBwList(1, 1, sizeof(szList), szList), 0);
        QCOMPARE(QByteArray(szList), list);
        QCOMPARE(sensors().commands(m_sName), QStringList({ "SENS:BWID:VID:LIST?" }));
    }

    void bandwidthIsChosenByItsPlaceInTheList()
    {
        openSensor("text=\"SENS:BWID:VID:LIST,300kHz\\r\\n1.5MHz\\r\\nFULL\\r\\n\"");
        QCOMPARE(vkzrmz_bandwidth_setBw(1, 1, 2), 0);
        QCOMPARE(vkzrmz_bandwidth_setBw(1, 1, 3), VKZRMZ_ERROR_INVALID_VALUE);
        QCOMPARE(vkzrmz_bandwidth_setBw(1, 1, -1), VKZRMZ_ERROR_INVALID_VALUE);
        qint32 iIndex = -1;
        QCOMPARE(vkzrmz_bandwidth_getBw(1, 1, &iIndex), 0);
        QCOMPARE(iIndex, 2);
        QCOMPARE(sensors().commands(m_sName),
                 QStringList({ "SENS:BWID:VID:LIST?", "SENS:BWID:VID \"FULL\"", "SENS:BWID:VID:LIST?",
                               "SENS:BWID:VID:LIST?", "SENS:BWID:VID:LIST?", "SENS:BWID:VID?" }));
    }

    void emptyBandwidthListIsAnUnrecognisedAnswer()
    {
        openSensor("text=\"SENS:BWID:VID:LIST,\"");
        qint32 iIndex = -1;
        QCOMPARE(vkzrmz_bandwidth_setBw(1, 1, 0), VKZRMZ_ERROR_INTERPRETING_RESPONSE);
        QCOMPARE(vkzrmz_bandwidth_getBw(1, 1, &iIndex), VKZRMZ_ERROR_INTERPRETING_RESPONSE);
        QCOMPARE(iIndex, -1);
        QCOMPARE(sensors().commands(m_sName), QStringList({ "SENS:BWID:VID:LIST?", "SENS:BWID:VID:LIST?" }));
    }

    void bandwidthCallsCheckChannelThenFeature()
    {
        openSensor();
        qint32 iIndex = -1;
        char szList[8] = {};
        QCOMPARE(vkzrmz_bandwidth_setBw(1, 2, 0), VKZRMZ_ERROR_PARAMETER2);
        QCOMPARE(vkzrmz_bandwidth_getBw(2, 1, &iIndex), VKZRMZ_ERROR_PARAMETER2);
        QCOMPARE(vkzrmz_bandwidth_getBwList(1, 33, sizeof(szList), szList), VKZRMZ_ERROR_PARAMETER2);
        channelRecord(1, 1)->cCache[size_t(row("SENS:BWID:VID"))].iSupported = 0;
        QCOMPARE(vkzrmz_bandwidth_setBw(1, 1, 0), VKZRMZ_ERROR_COMMAND_NOT_SUPPORTED);
        QCOMPARE(vkzrmz_bandwidth_getBw(1, 1, &iIndex), VKZRMZ_ERROR_COMMAND_NOT_SUPPORTED);
        QVERIFY(sensors().commands(m_sName).isEmpty());
    }

    // The bandwidth row of the command table has no value list, before, during
    // and after the calls that lend it one.
    void lentListsLeaveTheCommandTableAlone()
    {
        openSensor();
        const int iRow = row("SENS:BWID:VID");
        QCOMPARE(vkzrmz_bandwidth_setBw(1, 1, 1), 0);
        QCOMPARE(vkzrmz_bandwidth_getBw(1, 1, nullptr), 0);
        QVERIFY(!CommandRow(iRow)->pValueList);
        QVERIFY(!cacheEntry(1, 1, "SENS:BWID:VID").pLentList);
        sensors().clear(m_sName);
        const qint32 iIndex = 1;
        QCOMPARE(vkzrmz_WriteCommand(1, 1, "SENS:BWID:VID", &iIndex), VKZRMZ_ERROR_INVALID_VALUE);
        qint32 iAnswer = -1;
        QCOMPARE(vkzrmz_ReadValue(1, 1, "SENS:BWID:VID", &iAnswer, sizeof(iAnswer)), VKZRMZ_ERROR_INVALID_VALUE);
        QCOMPARE(sensors().commands(m_sName), QStringList({ "SENS:BWID:VID?" }));

        QCOMPARE(vkzrmz_scope_meas_getMeasAlgorithm(1, 1, nullptr), 0);
        QVERIFY(!cacheEntry(1, 1, "SENS:TRAC:MEAS:ALG").pLentList);
        QCOMPARE(QByteArray(CommandRow(row("SENS:TRAC:MEAS:ALG"))->pValueList[0].pszName), QByteArray("HIST"));
    }

    // Two lends of one row from two threads may end in either order; when
    // they have ended, the row holds neither list.
    void lendsEndingOutOfOrderLeaveNoList()
    {
        openSensor();
        static const CValueListEntry s_acFirst[] = { { "A", 1, 0 }, { nullptr, 0, 0 } };
        static const CValueListEntry s_acSecond[] = { { "B", 1, 0 }, { nullptr, 0, 0 } };
        auto pFirst = std::make_unique<CLentValueList>(1, 1, "SENS:BWID:VID", s_acFirst);
        auto pSecond = std::make_unique<CLentValueList>(1, 1, "SENS:BWID:VID", s_acSecond);
        QCOMPARE(cacheEntry(1, 1, "SENS:BWID:VID").pLentList, s_acSecond);
        pFirst.reset();
        QCOMPARE(cacheEntry(1, 1, "SENS:BWID:VID").pLentList, s_acSecond);
        pSecond.reset();
        QVERIFY(!cacheEntry(1, 1, "SENS:BWID:VID").pLentList);
    }

    // Two sessions with sensors that offer different bandwidths, each asked
    // from its own thread: each call decodes with its own list.
    void sessionsKeepTheirOwnBandwidths()
    {
        const std::string sFirst = plug("text=\"SENS:BWID:VID:LIST,A\\r\\nB\\r\\n\"");
        const std::string sSecond = plug("text=\"SENS:BWID:VID:LIST,X\\r\\nY\\r\\nZ\\r\\n\"");
        quint32 iFirst = 0;
        quint32 iSecond = 0;
        QCOMPARE(m_pFixture->open(sFirst, &iFirst), 0);
        QCOMPARE(m_pFixture->open(sSecond, &iSecond), 0);
        std::atomic<int> iFailures(0);
        auto fCycle = [&iFailures](qint32 iSession, qint32 iLast) {
            for (int i = 0; i < 20; ++i) {
                const qint32 iWanted = i % (iLast + 1);
                qint32 iIndex = -1;
                if (vkzrmz_bandwidth_setBw(iSession, 1, iWanted) != 0
                    || vkzrmz_bandwidth_getBw(iSession, 1, &iIndex) != 0 || iIndex != iWanted)
                    ++iFailures;
            }
        };
        std::thread cFirst(fCycle, qint32(iFirst), 1);
        std::thread cSecond(fCycle, qint32(iSecond), 2);
        cFirst.join();
        cSecond.join();
        QCOMPARE(iFailures.load(), 0);
        QVERIFY(sensors().commands(sSecond).contains("SENS:BWID:VID \"Z\""));
        QVERIFY(!sensors().commands(sFirst).contains("SENS:BWID:VID \"Z\""));
    }

    void algorithmAnswerIsDecodedWithTheLongNames_data()
    {
        QTest::addColumn<qint32>("algorithm");
        QTest::addColumn<QByteArray>("written");
        QTest::newRow("histogram") << 0 << QByteArray("SENS:TRAC:MEAS:ALG HIST");
        QTest::newRow("integration") << 1 << QByteArray("SENS:TRAC:MEAS:ALG INT");
        QTest::newRow("peak") << 3 << QByteArray("SENS:TRAC:MEAS:ALG PEAK");
    }
    void algorithmAnswerIsDecodedWithTheLongNames()
    {
        QFETCH(qint32, algorithm);
        QFETCH(QByteArray, written);
        openSensor();
        // Another algorithm read first, so that an answer left undecoded would show.
        const qint32 iOther = algorithm == 1 ? 3 : 1;
        qint32 iRead = -1;
        QCOMPARE(vkzrmz_scope_meas_setMeasAlgorithm(1, 1, iOther), 0);
        QCOMPARE(vkzrmz_scope_meas_getMeasAlgorithm(1, 1, &iRead), 0);
        QCOMPARE(iRead, iOther);
        sensors().clear(m_sName);
        QCOMPARE(vkzrmz_scope_meas_setMeasAlgorithm(1, 1, algorithm), 0);
        QCOMPARE(vkzrmz_scope_meas_getMeasAlgorithm(1, 1, &iRead), 0);
        QCOMPARE(iRead, algorithm);
        // The writes keep the short names of the command table.
        QCOMPARE(sensors().commands(m_sName), QStringList({ QString::fromLatin1(written), "SENS:TRAC:MEAS:ALG?" }));
    }

    void algorithmGetterChecks()
    {
        openSensor();
        qint32 iRead = -1;
        QCOMPARE(vkzrmz_scope_meas_getMeasAlgorithm(1, 2, &iRead), VKZRMZ_ERROR_PARAMETER2);
        channelRecord(1, 1)->cCache[size_t(row("SENS:TRAC:MEAS:ALG"))].iSupported = 0;
        QCOMPARE(vkzrmz_scope_meas_getMeasAlgorithm(1, 1, &iRead), VKZRMZ_ERROR_COMMAND_NOT_SUPPORTED);
        QCOMPARE(iRead, -1);
        sensors().set(m_sName, "fail-next=SENS:TRAC:MEAS:ALG?,0x86");
        channelRecord(1, 1)->cCache[size_t(row("SENS:TRAC:MEAS:ALG"))].iSupported = 1;
        QCOMPARE(vkzrmz_scope_meas_getMeasAlgorithm(1, 1, &iRead), VKZRMZ_ERROR_INSTRUMENT_ERROR);
        QCOMPARE(iRead, -1);
        QCOMPARE(sensors().commands(m_sName), QStringList({ "SENS:TRAC:MEAS:ALG?" }));
    }

    void bufferInfoSizeRules_data()
    {
        QTest::addColumn<QByteArray>("key");
        QTest::addColumn<qint32>("size");
        QTest::addColumn<qint32>("status");
        QTest::addColumn<QByteArray>("written");
        QTest::newRow("key in another case") << QByteArray("fast") << 16 << 0 << QByteArray("16384");
        QTest::newRow("last key") << QByteArray("Tracemode") << 16 << 0 << QByteArray("512");
        QTest::newRow("exact fit") << QByteArray("Normal") << 5 << 0 << QByteArray("8192");
        QTest::newRow("one short: cut and terminated") << QByteArray("Normal") << 4 << 5 << QByteArray("819");
        QTest::newRow("size 1 writes only the terminator") << QByteArray("Normal") << 1 << 5 << QByteArray("");
        QTest::newRow("size 0 writes nothing") << QByteArray("Normal") << 0 << 5 << QByteArray("untouched");
        QTest::newRow("empty key: the whole text, cut") << QByteArray("") << 12 << 57 << QByteArray("Fast:16384\n");
        QTest::newRow("key not in the list") << QByteArray("Slow") << 16 << VKZRMZ_ERROR_PARAMETER3
                                             << QByteArray("untouched");
        QTest::newRow("negative size") << QByteArray("Fast") << -1 << VKZRMZ_ERROR_PARAMETER4
                                       << QByteArray("untouched");
    }
    void bufferInfoSizeRules()
    {
        QFETCH(QByteArray, key);
        QFETCH(qint32, size);
        QFETCH(qint32, status);
        QFETCH(QByteArray, written);
        openSensor();
        char szBuffer[32] = "untouched";
        QCOMPARE(vkzrmz_chan_getContAvBufferInfo(1, 1, key.constData(), size, szBuffer), status);
        QCOMPARE(QByteArray(szBuffer), written);
    }

    void bufferInfoRefusesBadKeysBeforeAsking()
    {
        openSensor("text=\"SENS:POW:AVG:BUFF:INFO,Fast:1\\nNormal:2\\n\"");
        char szBuffer[16] = "untouched";
        QCOMPARE(vkzrmz_chan_getContAvBufferInfo(1, 1, nullptr, sizeof(szBuffer), szBuffer), VKZRMZ_ERROR_PARAMETER3);
        QCOMPARE(vkzrmz_chan_getContAvBufferInfo(1, 2, "Fast", sizeof(szBuffer), szBuffer), VKZRMZ_ERROR_PARAMETER2);
        QVERIFY(sensors().commands(m_sName).isEmpty());
        // A listed key that the answer lacks.
        QCOMPARE(vkzrmz_chan_getContAvBufferInfo(1, 1, "HighPrecision", sizeof(szBuffer), szBuffer),
                 VKZRMZ_ERROR_PARAMETER2);
        QCOMPARE(QByteArray(szBuffer), QByteArray("untouched"));
        QCOMPARE(sensors().commands(m_sName), QStringList({ "SENS:POW:AVG:BUFF:INFO?" }));
    }

    // The answer is asked once: a longer one is cut, and the size it needs stays the status.
    void longBufferInfoIsCutAndSaysSo()
    {
        const std::string sPadding(3000, 'p');
        openSensor("text=\"SENS:POW:AVG:BUFF:INFO,Fast:7\\n" + sPadding + "\"");
        char szBuffer[8] = {};
        QCOMPARE(vkzrmz_chan_getContAvBufferInfo(1, 1, "Fast", sizeof(szBuffer), szBuffer),
                 qint32(sizeof("Fast:7\n") + sPadding.size()));
        QCOMPARE(QByteArray(szBuffer), QByteArray("7"));
        QCOMPARE(sensors().commands(m_sName), QStringList({ "SENS:POW:AVG:BUFF:INFO?" }));
    }

    void sParamDeviceListSizeRules_data()
    {
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<qint32>("size");
        QTest::addColumn<qint32>("status");
        QTest::addColumn<QByteArray>("written");
        const QByteArray cTwo("Attenuator 10 dB\\r\\nCoupler\\r\\n");
        QTest::newRow("two lines: a trailing comma") << cTwo << 32 << 0 << QByteArray("Attenuator 10 dB,Coupler,");
        QTest::newRow("last line without line end") << QByteArray("A\\r\\nB") << 32 << 0 << QByteArray("A,B");
        QTest::newRow("exact fit") << cTwo << 26 << 0 << QByteArray("Attenuator 10 dB,Coupler,");
        QTest::newRow("one short: cut and terminated") << cTwo << 25 << 26 << QByteArray("Attenuator 10 dB,Coupler");
        QTest::newRow("size 0 writes nothing") << cTwo << 0 << 26 << QByteArray("untouched");
        QTest::newRow("no devices") << QByteArray("") << 32 << 0 << QByteArray("");
        QTest::newRow("negative size") << cTwo << -1 << VKZRMZ_ERROR_PARAMETER3 << QByteArray("untouched");
    }
    void sParamDeviceListSizeRules()
    {
        QFETCH(QByteArray, answer);
        QFETCH(qint32, size);
        QFETCH(qint32, status);
        QFETCH(QByteArray, written);
        openSensor("text=\"SENS:CORR:SPD:LIST," + answer.toStdString() + "\"");
        char szBuffer[32] = "untouched";
        QCOMPARE(vkzrmz_corr_getSParamDevList(1, 1, size, szBuffer), status);
        QCOMPARE(QByteArray(szBuffer), written);
    }

    // The list is asked with room for 4094 characters; a longer one arrives cut.
    void longSParamDeviceListIsCut()
    {
        const std::string sDevice(99, 'd');
        std::string sAnswer;
        for (int i = 0; i < 50; ++i)
            sAnswer += sDevice + "\\r\\n";
        openSensor("text=\"SENS:CORR:SPD:LIST," + sAnswer + "\"");
        QByteArray cList(8192, 'x');
        QCOMPARE(vkzrmz_corr_getSParamDevList(1, 1, cList.size(), cList.data()), 0);
        const QByteArray cCut = QByteArray(cList.constData());
        // 40 whole lines of 101 characters and 54 of the next one.
        QCOMPARE(cCut.size(), 40 * 100 + 54);
        QCOMPARE(cCut.count(','), 40);
        QVERIFY(cCut.endsWith(',' + QByteArray(54, 'd')));
    }

    void listsStopAtASensorError()
    {
        openSensor();
        char szBuffer[32] = "untouched";
        sensors().set(m_sName, "fail-next=SENS:CORR:SPD:LIST?,0x86");
        QCOMPARE(vkzrmz_corr_getSParamDevList(1, 1, sizeof(szBuffer), szBuffer), VKZRMZ_ERROR_INSTRUMENT_ERROR);
        sensors().set(m_sName, "fail-next=SENS:BWID:VID:LIST?,0x86");
        QCOMPARE(vkzrmz_bandwidth_getBwList(1, 1, sizeof(szBuffer), szBuffer), VKZRMZ_ERROR_INSTRUMENT_ERROR);
        sensors().set(m_sName, "fail-next=SENS:BWID:VID:LIST?,0x86");
        QCOMPARE(vkzrmz_bandwidth_setBw(1, 1, 0), VKZRMZ_ERROR_INSTRUMENT_ERROR);
        QCOMPARE(QByteArray(szBuffer), QByteArray("untouched"));
        QCOMPARE(sensors().commands(m_sName),
                 QStringList({ "SENS:CORR:SPD:LIST?", "SENS:BWID:VID:LIST?", "SENS:BWID:VID:LIST?" }));
    }

private:
    static int row(const char* pszCommand)
    {
        qint32 iRow = -1;
        FindCommandRow(pszCommand, &iRow);
        return iRow;
    }
};

QTEST_GUILESS_MAIN(TestDriverLists)
#include "tst_driverlists.moc"
