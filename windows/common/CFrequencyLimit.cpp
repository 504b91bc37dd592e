/*
 * Limits a frequency to the range the device has cached, while take() stores the unlimited value
 * for retake() to start from when the sensor changes.
 */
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
    return limitedTo(dFreq, cDevice.getCacheMinFreq(), cDevice.getCacheMaxFreq(), fMessage);
}

double CFrequencyLimit::limitedTo(double dFreq, double dMin, double dMax, const Message& fMessage)
{
    // The limits are known once the sensor type is.
    if (dMax <= 0.0)
        return dFreq;
    // Both bounds are allowed values and pass without a message. With a range of 10 to 1000, a 5
    // becomes 10; after a change to 1 to 1000, retake() returns 5.
    if (dFreq < dMin) {
        dFreq = dMin;
        fMessage(tr("Correction frequency limit reached. Using minimum value."));
    }
    if (dFreq > dMax) {
        dFreq = dMax;
        fMessage(tr("Correction frequency limit reached. Using maximum value."));
    }
    return dFreq;
}
