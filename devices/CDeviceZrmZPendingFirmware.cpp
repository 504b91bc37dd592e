// Firmware update and calibration data, until they are built.
#include "CDeviceZrmZ.h"
#include "CDeviceZrmZPending.h"

bool CDeviceZrmZ::StartFirmwareUpdate(const QString&, bool)
{
    return notAvailableYet("CDeviceZrmZ::StartFirmwareUpdate");
}

// Leaves the running flag, progress and text unwritten; a polling loop must stop on the false
// result rather than wait for the flag to change.
bool CDeviceZrmZ::GetFirmwareUpdState(bool*, int*, QString&)
{
    return notAvailableYet("CDeviceZrmZ::GetFirmwareUpdState");
}

bool CDeviceZrmZ::AbortFirmwareUpdate()
{
    return notAvailableYet("CDeviceZrmZ::AbortFirmwareUpdate");
}

bool CDeviceZrmZ::CleanupFirmwareUpdate()
{
    return notAvailableYet("CDeviceZrmZ::CleanupFirmwareUpdate");
}

bool CDeviceZrmZ::readCalData(const char**, int& nLength)
{
    // Zeroed even though the call fails, so the caller never sees a stale length. The data pointer
    // is not touched.
    nLength = 0;
    return notAvailableYet("CDeviceZrmZ::readCalData");
}

bool CDeviceZrmZ::writeCalData(const char*, int)
{
    return notAvailableYet("CDeviceZrmZ::writeCalData");
}
