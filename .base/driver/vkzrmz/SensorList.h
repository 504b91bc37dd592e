#pragma once

// Size of the name, type and serial buffers of the listing and hub calls.
constexpr int s_iSensorTextSize = 128;

// Copies a sensor text, cut to the buffer size, into a destination that is set.
void CopySensorText(char* pszDestination, const char* pszText);

// True while a device-change callback is installed.
bool DeviceChangedCallbackInstalled();
// Frees the list of the last listing, so that the next information call lists
// the sensors again. Takes the driver lock.
void FreeSensorList();
