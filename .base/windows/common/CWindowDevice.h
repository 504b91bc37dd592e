#pragma once

#include "CDeviceVisa.h"

#include <memory>

class QObject;

// The device object of a single-sensor window. A worker that does not end
// keeps the object it drives (handOverTo), and the window goes on with a
// fresh one for the same sensor, host name and measurement time-out. GUI
// thread only.
class CWindowDevice
{
public:
    CWindowDevice();

    CDeviceVisa& operator*() const { return *m_pDevice; }
    CDeviceVisa* operator->() const { return m_pDevice.get(); }

    // The device's measurement time-out in s, kept for a fresh device.
    void setMeasTimeout(double dSeconds);
    // The device becomes a child of pOwner, which destroys it; a fresh one
    // takes its place.
    void handOverTo(QObject* pOwner);

private:
    std::unique_ptr<CDeviceVisa> m_pDevice;
    double m_dMeasTimeout = 0.0; // 0 until set, which the device ignores
};
