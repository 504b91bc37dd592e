#pragma once

class CDeviceVisa;

// The sensor's trigger level and its limits around a set-up: the configured
// level and the sensor's values are noted before it, and read again after
// it. A value that moved by more than 0.001 dB counts as changed (exactly
// 0.001 as equal), so that a level the sensor corrected, or new limits, can
// be taken over by the window.
class CTriggerLevelCheck
{
public:
    // Before the set-up; a failed read leaves the values 0.
    void note(CDeviceVisa& cDevice, double dConfigured);
    // After the set-up: false when the sensor's values cannot be read.
    // Otherwise logs the sensor's level at debug level, stores level,
    // minimum and maximum (dBm) in adNow and answers bChanged.
    bool compare(CDeviceVisa& cDevice, double (&adNow)[3], bool& bChanged) const;

private:
    double m_dConfigured = 0.0;
    double m_adBefore[3] = {0.0, 0.0, 0.0};
};
