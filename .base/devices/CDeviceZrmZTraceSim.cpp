// The trace of the simulated sensor.
#include "CDeviceZrmZ.h"

#include "CClock.h"
#include "CContavRules.h"
#include "CSimNoise.h"
#include "CSimTrace.h"

#include <QDateTime>

#include <algorithm>
#include <random>
#include <vector>

namespace {

// Upper bound for the scans drawn per trace, whatever average count is configured.
constexpr int s_iSimMaxScans = 4096;
constexpr double s_dSimTop = 0.01;       // W at an offset of 0 dB
constexpr double s_dSimLevelFloor = -60; // dBm
constexpr int s_iSimMeasureMs = 90;
constexpr int s_iSimJitterMs = 20;

// The calling thread's source of the measurement time's jitter.
int jitterMs()
{
    // Each thread seeds its own generator on first use, so no lock is needed.
    thread_local std::minstd_rand s_cGenerator{std::random_device{}()};
    // Gives 0 to 19 ms, so a simulated measurement sleeps 90 to 109 ms.
    return int(s_cGenerator() % unsigned(s_iSimJitterMs));
}

} // namespace

// Builds the pulse shape from the time settings, draws noisy scans of it into cData and, if
// requested, analyses the pulse. It always returns 0 and does not touch the scan history;
// averaging comes from the number of scans drawn.
int CDeviceZrmZ::simulateTrace(CDeviceZrmZ::TrcData& cData, CPrecisionTimer& cTimer, qint64 lEntryMs)
{
    cData.cStartTime = QDateTime::currentDateTime();
    cData.dFloor = s_dSimLevelFloor;
    m_sCurrentCall = QStringLiteral("[Trace Simulation]");
    // A negative count would otherwise become a huge vector size.
    const int iPoints = std::max(m_iTracePoints, 0);
    // A count below 1 (a negative one passes the set-up) draws one scan.
    const int iScans = std::clamp(m_iTraceAverageCount, 1, s_iSimMaxScans);
    const CSimTrace::Geometry cGeometry = CSimTrace::geometry(iPoints, m_dTraceTime, m_dTraceOffsetTime);
    std::vector<double> adShape(size_t(iPoints), 0.0);
    CSimTrace::shape(cGeometry, iPoints, adShape.data());
    const double dAmplitude = CContavRules::offsetGain(m_dOffset) * s_dSimTop;
    CSimTrace::draw(simNoise(ESimNoise::E_TRACE), adShape.data(), iPoints, iScans, dAmplitude, cData);
    cData.iPoints = iPoints;
    if (!m_bTracePulseAnalysis) {
        cData.bPulseValid = false;
    } else {
        CSimTrace::Levels cLevels;
        // The references are percentages of the top power: 50 gives 50 / 100 * 0.01 W = 0.005 W.
        cLevels.dDuration = m_dTraceDurationRef / 100.0 * s_dSimTop;
        cLevels.dLow = m_dTraceLowRef / 100.0 * s_dSimTop;
        cLevels.dHigh = m_dTraceHighRef / 100.0 * s_dSimTop;
        CSimTrace::analyse(cGeometry, iPoints, m_dTraceTime, m_dTraceOffsetTime, cLevels, cData);
    }
    // Sleeps before the timer is read, so that time stamp and duration include the simulated
    // measuring time.
    CClock::sleepMs(s_iSimMeasureMs + jitterMs());
    cData.dTime = cTimer.elapsed();
    cData.lDurationMs = qint64(cTimer.elapsed() * 1000.0) - lEntryMs;
    cData.bOverrange = false;
    return 0;
}
