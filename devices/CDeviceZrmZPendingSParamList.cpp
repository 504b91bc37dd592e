// The S-parameter device list, until the driver offers its call.
#include "CDeviceZrmZ.h"
#include "CDeviceZrmZPending.h"

QStringList CDeviceZrmZ::getSParaDevices()
{
    notAvailableYet("CDeviceZrmZ::getSParaDevices");
    return QStringList();
}
