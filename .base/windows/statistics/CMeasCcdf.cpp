/*
 * Measures distributions for the statistics window and reports when a set-up has moved the
 * sensor's reference limits. For this, configure notes the limits before the set-up and configured
 * compares them with those after it, so the two must run in that order.
 */
#include "CMeasCcdf.h"

#include <QMutexLocker>

#include <cmath>

namespace {

constexpr double s_dLimitStep = 0.001; // dB a limit must move to be reported

} // namespace

CMeasCcdf::CMeasCcdf(QObject* pParent, CDeviceVisa* pDevice) : CMeasWorker(pParent, pDevice)
{
}

CMeasCcdf::~CMeasCcdf()
{
    stopAndWait();
}

void CMeasCcdf::SetupStatistics(CDeviceZrmZ::StatConfig cConfig)
{
    QMutexLocker cLock(&m_cMutex);
    m_cConfig = cConfig;
    markReconfigure();
}

bool CMeasCcdf::getData(CDeviceZrmZ::StatData& cOut, double* pdTime)
{
    return takeResult([&]() {
        cOut = m_cData;
        if (pdTime)
            *pdTime = m_cData.dTime;
    });
}

bool CMeasCcdf::configure()
{
    m_pDevice->getStatRefLimit(&m_adLimits[0], &m_adLimits[1], &m_adLimits[2]);
    return m_pDevice->SetupStatistics(m_cConfig);
}

void CMeasCcdf::configured()
{
    double adNew[3] = {0.0, 0.0, 0.0};
    if (!m_pDevice->getStatRefLimit(&adNew[0], &adNew[1], &adNew[2]))
        return;
    for (int i = 0; i < 3; ++i) {
        // A shift of 0.0004 stays silent, one of 0.01 is reported.
        if (std::fabs(adNew[i] - m_adLimits[i]) > s_dLimitStep) {
            // The signal carries all three values, so the first one that moved settles it.
            emit reference_changed(adNew[0], adNew[1], adNew[2]);
            return;
        }
    }
}

void CMeasCcdf::measure(CPrecisionTimer& cTimer)
{
    // The device fills a local result, so a failed measurement leaves m_cData as it was.
    CDeviceZrmZ::StatData cResult;
    if (m_pDevice->MeasureStatistics(&cResult, cTimer))
        publish([&]() { m_cData = cResult; });
    else
        measurementFailed();
}
