/*
 * Checks the plain data records and the program settings without a sensor: their starting values,
 * their copies and the numbers behind their enumerations. Each slot builds its own objects, so the
 * slots depend on no order. Only the static settings object is shared by the whole process, and it
 * is just read here.
 */
#include "CDeviceZrmZRecords.h"
#include "CPrgSettings.h"

#include <QtTest>

#include <memory>

typedef CDeviceZrmZRecords R;

class TestDeviceRecords : public QObject
{
    Q_OBJECT

private slots:
    void contConfigDefaults()
    {
        // A const object without an initializer compiles only while the type gives its members
        // values itself, so dropping a default can already break the build.
        const R::ContConfig c;
        QCOMPARE(c.dFreq, 1e9);
        QCOMPARE(c.dOffset, 0.0);
        QVERIFY(c.bAvgAuto);
        QCOMPARE(c.lAvgCount, quint64(1024));
        QVERIFY(!c.bDutyCycle);
        QCOMPARE(c.dDutyCycle, 0.5);
        QCOMPARE(c.dAperture, 0.001);
        QVERIFY(!c.bGamma);
        QCOMPARE(c.dGammaMag, 0.5);
        QCOMPARE(c.dGammaPhase, 0.5);
        QVERIFY(!c.bSParam);
        QCOMPARE(c.iSParamDevice, 0);
        QVERIFY(!c.bSmoothing);
        QVERIFY(c.sCommands.isEmpty());
        QCOMPARE(c.iChannelMask, 255);
        QVERIFY(!c.bEnabled);
        QVERIFY(!c.bIdentify);
        // Averaging counts beyond 32 bits and antenna masks with the transmit bits fit.
        R::ContConfig cLarge;
        // The cast comes before the shift because a 32-bit int cannot be shifted by 40; the result
        // is 1099511627776.
        cLarge.lAvgCount = quint64(1) << 40;
        cLarge.iChannelMask = 0x0777;
        const R::ContConfig cCopy = cLarge;
        QCOMPARE(cCopy.lAvgCount, quint64(1) << 40);
        QCOMPARE(cCopy.iChannelMask, 0x0777);
    }

    void recordsWithoutDefaultsStartZeroed()
    {
        const R::TrcConfig cTrace;
        QCOMPARE(cTrace.iPoints, 0);
        QCOMPARE(cTrace.dTraceTime, 0.0);
        QCOMPARE(cTrace.ucChannelMask, quint8(0));
        const R::TslConfig cSlots;
        QCOMPARE(cSlots.iSlots, 0);
        const R::StatConfig cStat;
        QCOMPARE(cStat.lSamples, qint64(0));
        const R::StatData cStatData;
        QVERIFY(cStatData.cValues.isEmpty() && cStatData.cLevels.isEmpty());
        QVERIFY(!cStatData.bOverrange);
        const R::ContData3Ch c3;
        QCOMPARE(c3.dAvg2, 0.0);
        QVERIFY(c3.sError.isEmpty());

        const CPrgSettings cSettings;
        QVERIFY(!cSettings.bEnableSensorTimo && !cSettings.bEnableMeasTimo && !cSettings.bEnableTracePoints);
        QCOMPARE(cSettings.iSensorTimo, 0);
        QCOMPARE(cSettings.iTracePoints, 0);
        QCOMPARE(cSettings.iTracePConv, 0);
        QVERIFY(cSettings.sListSep.isEmpty() && cSettings.sOptions.isEmpty());
        QCOMPARE(CPrgSettings::s_cPrgSettings.iCtcWidth, 0);
    }

    void traceCopiesAllPointsWhateverItsCount()
    {
        // The record holds three arrays of more than 8000 values each, so both copies live on the
        // heap rather than on the stack.
        const auto pSource = std::make_unique<R::TrcData>();
        QCOMPARE(pSource->adRandom[R::TrcData::s_iMaxPoints - 1], 0.0);
        // The count says 2 while the arrays are filled to the end, so a copy that stopped at
        // iPoints would fail the checks at 5000, 8000 and the last index.
        pSource->iPoints = 2;
        for (int i = 0; i < R::TrcData::s_iMaxPoints; ++i) {
            pSource->adAvg[i] = i;
            pSource->adPeak[i] = 2.0 * i;
            pSource->adRandom[i] = -i;
        }
        pSource->cStartTime = QDateTime(QDate(2024, 5, 6), QTime(7, 8, 9));
        const auto pCopy = std::make_unique<R::TrcData>(*pSource);
        QCOMPARE(pCopy->iPoints, 2);
        QCOMPARE(pCopy->adAvg[R::TrcData::s_iMaxPoints - 1], double(R::TrcData::s_iMaxPoints - 1));
        QCOMPARE(pCopy->adPeak[5000], 10000.0);
        QCOMPARE(pCopy->adRandom[8000], -8000.0);
        QCOMPARE(pCopy->cStartTime, pSource->cStartTime);
    }

    // Values that cross to the sensor and to callers as numbers.
    void enumerationCodes()
    {
        QCOMPARE(int(R::DT_INTEGER), 0);
        QCOMPARE(int(R::DT_FLOAT), 1);
        QCOMPARE(int(R::DT_STRING), 2);
        // The position in the list is the expected code. The LED test of the device passes the
        // same numbers as states.
        const QVector<int> cStates = {MS_GREY, MS_CONNECTED, MS_ZEROING, MS_MEASURING, MS_RED, MS_YELLOW, MS_OFF};
        QCOMPARE(cStates, QVector<int>({0, 1, 2, 3, 4, 5, 6}));
    }
};

// The moc include that follows is needed because a Q_OBJECT class is defined in a source file.
QTEST_GUILESS_MAIN(TestDeviceRecords)
#include "tst_devicerecords.moc"
