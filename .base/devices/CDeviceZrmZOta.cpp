// The over-the-air single mode, which legacy sensors do not have.
#include "CDeviceZrmZ.h"

#include "Tracer.h"

// Ignores the configuration and returns whatever Tracer::Error() returns.
bool CDeviceZrmZ::SetupOTASingle(const CDeviceZrmZ::ContConfig&)
{
    m_sCurrentMethod = QStringLiteral("CDeviceZrmZ::SetupOTASingle()");
    return Tracer::Error(tr("OTA-single mode not supported in legacy mode."));
}

// Addresses no sensor, so it tests neither simulation nor connection.
bool CDeviceZrmZ::InitOTASingle()
{
    m_sCurrentMethod = QStringLiteral("CDeviceZrmZ::InitOTASingle()");
    return Tracer::Error(tr("OTA-single measurement not supported in legacy mode."));
}

// Returns 1 without writing the result record or using the two flags and the timer.
int CDeviceZrmZ::MeasureOTASingle(CDeviceZrmZ::ContData3Ch&, const std::atomic<bool>*, const std::atomic<bool>*,
                                  CPrecisionTimer&)
{
    m_sCurrentMethod = QStringLiteral("CDeviceZrmZ::MeasureOTASingle()");
    Tracer::Error(tr("OTA-single measurement not supported in legacy mode."));
    return 1;
}

// None of the five output pointers is written, so their targets hold no new values after the
// return of 1.
int CDeviceZrmZ::FetchOTASingleIfReady(double*, double*, double*, long*, double*)
{
    m_sCurrentMethod = QStringLiteral("CDeviceZrmZ::FetchOTASingleIfReady()");
    Tracer::Error(tr("OTA-single measurement not supported in legacy mode."));
    return 1;
}
