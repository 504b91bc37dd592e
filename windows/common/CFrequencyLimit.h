#pragma once

#include <QCoreApplication>

#include <functional>

class CDeviceZrmZ;

// The correction frequency that a window was asked for, and its value
// limited to the range of the window's sensor once that range is known. The
// asked value is kept, so that every sensor selected later limits it anew:
// a frequency restored at start is limited by the sensor that is used, not
// by the one known when the settings were read.
class CFrequencyLimit
{
    Q_DECLARE_TR_FUNCTIONS(CFrequencyLimit)

public:
    using Message = std::function<void(const QString&)>;

    // Takes dFreq as asked; returns it limited to cDevice's range, the limit
    // reached told through fMessage.
    double take(double dFreq, CDeviceZrmZ& cDevice, const Message& fMessage);
    // The frequency asked last, limited to the range of cDevice's newly
    // selected sensor; dCurrent while none was asked.
    double retake(double dCurrent, CDeviceZrmZ& cDevice, const Message& fMessage) const;
    // dFreq limited to dMin to dMax, the limit reached told through
    // fMessage; unchanged while the range is not known (dMax 0).
    static double limitedTo(double dFreq, double dMin, double dMax, const Message& fMessage);

private:
    static double limited(double dFreq, CDeviceZrmZ& cDevice, const Message& fMessage);

    double m_dAsked = 0.0;
    bool m_bAsked = false;
};
