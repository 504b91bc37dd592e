// Trace of the simulated sensor: the pulse geometry, the drawn and averaged
// scans, the analysis of the averaged pulse and the simulated measurement time.
#include "CClock.h"
#include "CLogCapture.h"
#include "CSimTrace.h"

#include <QtTest>

#include <atomic>
#include <cmath>
#include <future>
#include <memory>

namespace {

class CSimTraceDevice : public CDeviceZrmZ
{
public:
    using CDeviceZrmZ::m_dTraceTime;
    using CDeviceZrmZ::m_iTracePoints;
};

typedef CDeviceZrmZ::TrcConfig Config;

// The pulse of the geometry example: 100 us of 1000 points from 2 us before the trigger.
Config pulseConfig()
{
    Config c;
    c.dFreq = 1e9;
    c.dTraceTime = 1e-4;
    c.dTraceOffset = -2e-6;
    c.iPoints = 1000;
    c.iAvgCount = 1;
    c.bPulseAnalysis = true;
    c.dRefDuration = 50;
    c.dRefLow = 10;
    c.dRefHigh = 90;
    return c;
}

// The index k of a time t(k) = k / n * T.
int indexOf(double dTime, double dTraceTime, int iPoints)
{
    return int(std::lround(dTime / dTraceTime * iPoints));
}

} // namespace

class TestTraceSimulated : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void geometryTruncatesTowardZero();
    void pulseAndItsAnalysis();
    void averagingCountBelowOneDrawsOneScan();
    void withoutSetupNoPulseIsDrawn();
    void tooManyPointsAreRefused();
    void measurementTakes90To109Ms();

private:
    int measure(CSimTraceDevice& cDevice)
    {
        return cDevice.MeasureTrace(*m_pData, &m_bStop, &m_bReconfigure, m_cTimer);
    }

    CLogCapture m_cLog;
    std::atomic<bool> m_bStop{false};
    std::atomic<bool> m_bReconfigure{false};
    CPrecisionTimer m_cTimer;
    std::unique_ptr<CDeviceZrmZ::TrcData> m_pData;
};

void TestTraceSimulated::init()
{
    CClock::reset();
    CClock::setScale(1e-4); // the simulated set-up and measurement times
    m_pData = std::make_unique<CDeviceZrmZ::TrcData>();
    m_cLog.take();
}

void TestTraceSimulated::cleanup()
{
    CClock::reset();
}

void TestTraceSimulated::geometryTruncatesTowardZero()
{
    // The products are 19.999..., 9.999..., 200, 30 and 39.999... in double precision.
    const CSimTrace::Geometry g = CSimTrace::geometry(1000, 1e-4, -2e-6);
    QCOMPARE(g.o, 19);
    QCOMPARE(g.r, 9);
    QCOMPARE(g.d, 200);
    QCOMPARE(g.f, 30);
    QCOMPARE(g.q, 39);
    // No trace time yet: no pulse.
    const CSimTrace::Geometry cNone = CSimTrace::geometry(1000, 0.0, -2e-6);
    QCOMPARE(cNone.o + cNone.r + cNone.d + cNone.f + cNone.q, 0);
    // A start far beyond the trace stays a number of points.
    QVERIFY(CSimTrace::geometry(1000, 1e-5, -1e30).o > 1000);
}

void TestTraceSimulated::pulseAndItsAnalysis()
{
    CSimTraceDevice cDevice;
    QVERIFY(cDevice.SetupTrace(pulseConfig()));
    QCOMPARE(measure(cDevice), 0);
    const CDeviceZrmZ::TrcData& d = *m_pData;
    QCOMPARE(d.iPoints, 1000);
    QCOMPARE(d.dFloor, -60.0);
    QVERIFY(!d.bOverrange);
    QVERIFY(d.cStartTime.isValid());
    // The top of 10 mW after the rise, the noise of a few nW before it.
    QVERIFY2(std::fabs(d.adAvg[100] - 0.01) < 2e-4, qPrintable(QString::number(d.adAvg[100])));
    QVERIFY(std::fabs(d.adAvg[5]) < 1e-7);
    QVERIFY(d.bPulseValid);
    QCOMPARE(d.dPulseTop, 0.01);
    QCOMPARE(d.dRefDurationLevel, 0.005);
    QCOMPARE(d.dRefLowLevel, 0.001);
    QCOMPARE(d.dRefHighLevel, 0.009);
    for (double dValue : {d.dDutyCycle, d.dPulsePeriod, d.dRiseOvershoot, d.dFallOvershoot, d.dPulseAvg, d.dPulseMin})
        QVERIFY(std::isnan(dValue));
    QCOMPARE(d.dPulseMax, *std::max_element(d.adAvg, d.adAvg + 1000));
    // The base is the mean of the 760 points outside the pulse: pink noise of
    // 5e-9 W wanders, so that mean spreads by about 7e-9 W; 5e-8 is seven times that.
    QVERIFY2(std::fabs(d.dPulseBase - 5e-9) < 5e-8, qPrintable(QString::number(d.dPulseBase)));
    QVERIFY(!d.bEquivSampling);

    // The occurrences are the crossings of the duration level, counted from the trigger.
    const int iRise = indexOf(d.dRiseOccurrence + 2e-6, 1e-4, 1000);
    const int iFall = indexOf(d.dFallOccurrence + 2e-6, 1e-4, 1000);
    QVERIFY2(iRise > 19 && iRise < 28, qPrintable(QString::number(iRise)));
    QVERIFY(d.adAvg[iRise] < 0.005 && 0.005 < d.adAvg[iRise + 1]);
    QVERIFY2(iFall > 228 && iFall < 258, qPrintable(QString::number(iFall)));
    QVERIFY(d.adAvg[iFall] > 0.005 && 0.005 > d.adAvg[iFall + 1]);
    QVERIFY(std::fabs(d.dPulseWidth - (d.dFallOccurrence - d.dRiseOccurrence)) < 1e-15);
    // The rise from 10 % to 90 % and the fall back take a few points of 0.1 us.
    QVERIFY2(d.dRiseTime > 0.0 && d.dRiseTime < 9e-7, qPrintable(QString::number(d.dRiseTime)));
    QVERIFY2(d.dFallTime > 0.0 && d.dFallTime < 3e-6, qPrintable(QString::number(d.dFallTime)));

    // Without the pulse analysis the results are not valid.
    Config cConfig = pulseConfig();
    cConfig.bPulseAnalysis = false;
    QVERIFY(cDevice.SetupTrace(cConfig));
    QCOMPARE(measure(cDevice), 0);
    QVERIFY(!m_pData->bPulseValid);
}

void TestTraceSimulated::averagingCountBelowOneDrawsOneScan()
{
    for (int iCount : {0, -5}) {
        CSimTraceDevice cDevice;
        Config cConfig = pulseConfig();
        cConfig.iAvgCount = iCount;
        QVERIFY(cDevice.SetupTrace(cConfig));
        QCOMPARE(measure(cDevice), 0);
        for (int i = 0; i < 1000; ++i) {
            QCOMPARE(m_pData->adAvg[i], m_pData->adRandom[i]);
            QCOMPARE(m_pData->adPeak[i], m_pData->adRandom[i]);
        }
    }
    // Two scans of opposite noise: the peak holds the larger one.
    CSimTraceDevice cDevice;
    Config cConfig = pulseConfig();
    cConfig.iAvgCount = 2;
    QVERIFY(cDevice.SetupTrace(cConfig));
    QCOMPARE(measure(cDevice), 0);
    QVERIFY(m_pData->adPeak[5] >= m_pData->adAvg[5]);
    QVERIFY(m_pData->adPeak[5] >= m_pData->adRandom[5]);
}

void TestTraceSimulated::withoutSetupNoPulseIsDrawn()
{
    CSimTraceDevice cDevice;
    cDevice.m_iTracePoints = 100;
    QCOMPARE(measure(cDevice), 0);
    QCOMPARE(m_pData->iPoints, 100);
    QCOMPARE(*std::max_element(m_pData->adAvg, m_pData->adAvg + 100) < 1e-6, true);
    QCOMPARE(m_cLog.take(), QStringList());
}

void TestTraceSimulated::tooManyPointsAreRefused()
{
    CSimTraceDevice cDevice;
    cDevice.m_iTracePoints = 8193;
    QCOMPARE(measure(cDevice), 1);
    QCOMPARE(m_cLog.take(), QStringList("Trace length exceeds max. limit."));
}

void TestTraceSimulated::measurementTakes90To109Ms()
{
    CSimTraceDevice cDevice;
    QVERIFY(cDevice.SetupTrace(pulseConfig()));
    CClock::setManual(true);
    std::future<int> cResult = std::async(std::launch::async, [&] { return measure(cDevice); });
    CClock::waitForSleepers(1);
    CClock::advanceMs(89);
    CClock::waitForSleepers(1);
    QCOMPARE(cResult.wait_for(std::chrono::milliseconds(0)), std::future_status::timeout);
    CClock::advanceMs(20);
    QCOMPARE(cResult.get(), 0);
    QVERIFY2(m_pData->lDurationMs >= 90 && m_pData->lDurationMs <= 109, qPrintable(QString::number(m_pData->lDurationMs)));
    QCOMPARE(m_pData->dTime, m_cTimer.elapsed());
}

QTEST_GUILESS_MAIN(TestTraceSimulated)
#include "tst_trace_simulated.moc"
