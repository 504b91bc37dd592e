/*
 * Compares the sensor's trigger values around a set-up; note() must run before the set-up and
 * compare() after it, on the same object.
 */
#include "CTriggerLevelCheck.h"

#include "CDeviceVisa.h"
#include "Tracer.h"

#include <QCoreApplication>

#include <cmath>

namespace {

constexpr double s_dTriggerStep = 0.001; // dB a trigger value must move to be reported

bool moved(double dBefore, double dAfter)
{
    return std::fabs(dBefore - dAfter) > s_dTriggerStep;
}

} // namespace

void CTriggerLevelCheck::note(CDeviceVisa& cDevice, double dConfigured)
{
    m_dConfigured = dConfigured;
    cDevice.getTriggerLimit(&m_adBefore[0], &m_adBefore[1], &m_adBefore[2]);
}

bool CTriggerLevelCheck::compare(CDeviceVisa& cDevice, double (&adNow)[3], bool& bChanged) const
{
    bChanged = false;
    if (!cDevice.getTriggerLimit(&adNow[0], &adNow[1], &adNow[2]))
        return false;
    Tracer::Debug(QCoreApplication::translate("CTriggerLevelCheck", "Current sensor trigger level is %1 dBm")
                      .arg(QString::number(adNow[0], 'g')));
    // The limits are compared with their earlier readings, but the level with the configured one:
    // -30 configured and -25 read back counts as changed even if the sensor stood at -25 before.
    bChanged = moved(m_adBefore[1], adNow[1]) || moved(m_adBefore[2], adNow[2]) || moved(m_dConfigured, adNow[0]);
    return true;
}
