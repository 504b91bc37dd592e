#include "CFrequencyLimit.h"

#include "CDeviceZrmZ.h"

double CFrequencyLimit::take(double dFreq, CDeviceZrmZ& cDevice, const Message& fMessage)
{
    m_dAsked = dFreq;
    m_bAsked = true;
    return limited(dFreq, cDevice, fMessage);
}

double CFrequencyLimit::retake(double dCurrent, CDeviceZrmZ& cDevice, const Message& fMessage) const
{
    return m_bAsked ? limited(m_dAsked, cDevice, fMessage) : dCurrent;
}

double CFrequencyLimit::limited(double dFreq, CDeviceZrmZ& cDevice, const Message& fMessage)
{
    // The limits are known once the sensor type is.
    if (cDevice.getCacheMaxFreq() <= 0.0)
        return dFreq;
    if (dFreq < cDevice.getCacheMinFreq()) {
        dFreq = cDevice.getCacheMinFreq();
        fMessage(tr("Correction frequency limit reached. Using minimum value."));
    }
    if (dFreq > cDevice.getCacheMaxFreq()) {
        dFreq = cDevice.getCacheMaxFreq();
        fMessage(tr("Correction frequency limit reached. Using maximum value."));
    }
    return dFreq;
}
