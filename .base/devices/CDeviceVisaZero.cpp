// Zeroing and self test of a sensor of the new generation.
#include "CDeviceVisa.h"

#include "CClock.h"
#include "Tracer.h"

namespace {

constexpr int s_iZeroTimeoutMs = 15000;
constexpr int s_iSelfTestTimeoutMs = 25000;
constexpr int s_iZeroSettleMs = 500;
constexpr int s_iSimulatedInitZeroMs = 100;
constexpr int s_iSimulatedZeroCheckMs = 50;
constexpr int s_iSimulatedZeroMs = 4000;
constexpr int s_iSimulatedSelfTestMs = 4000;

} // namespace

// Starts zeroing without waiting for it to end. The state becomes MS_ZEROING before the command
// goes out, and if that change fails nothing is sent.
bool CDeviceVisa::device_initzero()
{
    if (!GetNewSensorGeneration())
        return CDeviceZrmZ::device_initzero();
    setMethod("device_initzero");
    if (IsSimulation()) {
        CClock::sleepMs(s_iSimulatedInitZeroMs);
        return true;
    }
    if (!CheckConnected() || !device_set_state(MS_ZEROING, false))
        return false;
    return m_cVisa.Write(QStringLiteral("CAL:ZERO:AUTO ONCE"), false);
}

// Waits for the end of the zeroing rather than polling: the query blocks for up to 15 s. The
// return value, not *pComplete, tells whether the zeroing succeeded.
bool CDeviceVisa::device_iszerocomplete(bool* pComplete)
{
    if (!GetNewSensorGeneration())
        return CDeviceZrmZ::device_iszerocomplete(pComplete);
    setMethod("device_iszerocomplete");
    if (pComplete == nullptr)
        return false;
    if (IsSimulation()) {
        *pComplete = true;
        CClock::sleepMs(s_iSimulatedZeroCheckMs);
        return true;
    }
    if (!CheckConnected())
        return false;
    // "*OPC?" is answered once the zeroing has finished.
    const int iSavedTimeoutMs = m_cVisa.timeout();
    m_cVisa.setTimeout(s_iZeroTimeoutMs);
    QString sAnswer;
    const bool bAnswered = m_cVisa.Read(QStringLiteral("*OPC?"), sAnswer, false);
    // The usual timeout returns before anything else is sent, so the long one covers this single
    // query.
    m_cVisa.setTimeout(iSavedTimeoutMs);
    const bool bNoError = m_cVisa.checkErr();
    // Runs after an unanswered query too, so a failed zeroing does not leave the device in
    // MS_ZEROING.
    if (!device_set_state(MS_CONNECTED, false))
        return false;
    *pComplete = true;
    return bAnswered && bNoError;
}

bool CDeviceVisa::device_zero()
{
    Tracer::Debug(QStringLiteral("CDeviceVisa::device_zero()"));
    setMethod("device_zero");
    if (!GetNewSensorGeneration())
        return CDeviceZrmZ::device_zero();
    if (IsSimulation()) {
        CClock::sleepMs(s_iSimulatedZeroMs);
        return true;
    }
    if (!device_initzero())
        return false;
    // Gives the sensor 500 ms between the start command and the query that waits for its end.
    CClock::sleepMs(s_iZeroSettleMs);
    bool bComplete = false;
    return device_iszerocomplete(&bComplete);
}

bool CDeviceVisa::device_selftest(QString& sReport)
{
    if (!GetNewSensorGeneration())
        return CDeviceZrmZ::device_selftest(sReport);
    setMethod("device_selftest");
    if (IsSimulation()) {
        sReport = QStringLiteral("[No data available in simulation mode]");
        CClock::sleepMs(s_iSimulatedSelfTestMs);
        return true;
    }
    // Cleared ahead of the connection check, so a call without a connection leaves an empty report
    // and not an old one. From the query onwards the heading is present even if no answer came.
    sReport.clear();
    if (!CheckConnected())
        return false;
    const int iSavedTimeoutMs = m_cVisa.timeout();
    m_cVisa.setTimeout(s_iSelfTestTimeoutMs);
    QString sAnswer;
    const bool bAnswered = m_cVisa.Read(QStringLiteral("TEST:SENS?"), sAnswer, false);
    m_cVisa.setTimeout(iSavedTimeoutMs);
    sReport = QStringLiteral("\nSensor Self Test Result\n-----------------------\n") + unquoted(sAnswer);
    return bAnswered;
}
