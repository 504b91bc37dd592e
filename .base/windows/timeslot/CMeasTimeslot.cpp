/*
 * Measures timeslot results one after the other and publishes those that succeed; a missing
 * trigger is signalled instead. Around a set-up, configure notes the requested trigger level and
 * the old limits, and configured reads the sensor again to report what differs. The conversion
 * lin2log uses none of this state.
 */
#include "CMeasTimeslot.h"

#include <QMutexLocker>

#include <cmath>

namespace {

constexpr double s_dTriggerStep = 0.001; // dB a trigger value must move to be reported
constexpr double s_dSilenceW = 1e-9;     // -60 dBm for an input without power
constexpr int s_iMeasured = 0;
constexpr int s_iFailed = 1;
constexpr int s_iNoTrigger = 3;

} // namespace

CMeasTimeslot::CMeasTimeslot(QObject* pParent, CDeviceVisa* pDevice) : CMeasWorker(pParent, pDevice)
{
}

CMeasTimeslot::~CMeasTimeslot()
{
    stopAndWait();
}

void CMeasTimeslot::SetupTimeslot(const CDeviceZrmZ::TslConfig& cConfig)
{
    QMutexLocker cLock(&m_cMutex);
    m_cConfig = cConfig;
    markReconfigure();
}

bool CMeasTimeslot::getData(CDeviceZrmZ::TslData& cOut)
{
    return takeResult([&]() { cOut = m_cData; });
}

void CMeasTimeslot::lin2log(double* pdOut, double* pdIn, int iCount)
{
    if (iCount < 1)
        return;
    double dSubstitute = s_dSilenceW;
    for (int i = 0; i < iCount; ++i) {
        // A NaN is not zero either.
        if (!(pdIn[i] == 0.0)) {
            dSubstitute = pdIn[i];
            break;
        }
    }
    // A zero would give minus infinity. The inputs 0, 0.001, 0, 0.01 become 0.001, 0.001, 0.001,
    // 0.01 and read 0, 0, 0 and 10 dBm.
    for (int i = 0; i < iCount; ++i) {
        if (pdIn[i] == 0.0)
            pdIn[i] = dSubstitute;
        // The magnitude is used because the logarithm of a negative power is not a number; -0.001
        // W also reads 0 dBm.
        pdOut[i] = 10.0 * std::log10(std::fabs(pdIn[i])) + 30.0;
        dSubstitute = pdIn[i];
    }
}

bool CMeasTimeslot::configure()
{
    m_dConfiguredLevel = m_cConfig.dTrigLevel;
    double dLevel = 0.0;
    // Only the limits matter here, since the level is later compared with the requested one and
    // not with the sensor's former level.
    m_pDevice->getTriggerLimit(&dLevel, &m_adLimits[0], &m_adLimits[1]);
    return m_pDevice->SetupTimeslot(m_cConfig);
}

void CMeasTimeslot::configured()
{
    double dLevel = 0.0;
    double dLowest = 0.0;
    double dHighest = 0.0;
    if (!m_pDevice->getTriggerLimit(&dLevel, &dLowest, &dHighest))
        return;
    // A request of -30 dBm that the sensor turns into -29.5 dBm is reported even if both limits
    // stayed the same.
    if (std::fabs(m_adLimits[0] - dLowest) > s_dTriggerStep || std::fabs(m_adLimits[1] - dHighest) > s_dTriggerStep
        || std::fabs(m_dConfiguredLevel - dLevel) > s_dTriggerStep)
        emit trigger_changed(dLevel, dLowest, dHighest);
}

void CMeasTimeslot::measure(CPrecisionTimer& cTimer)
{
    CDeviceZrmZ::TslData cResult;
    switch (m_pDevice->MeasureTimeslot(cResult, cTimer)) {
    case s_iMeasured:
        publish([&]() { m_cData = cResult; });
        break;
    case s_iNoTrigger:
        emit no_trigger();
        break;
    case s_iFailed:
        measurementFailed();
        break;
    // Any other code, such as 2, neither publishes a result nor emits a signal here.
    default:
        break;
    }
}
