// Trace abort of the new generation, until it is built: other sensors go to
// the base operation.
#include "CDeviceVisa.h"
#include "CDeviceZrmZPending.h"

int CDeviceVisa::AbortTrace()
{
    if (!GetNewSensorGeneration())
        return CDeviceZrmZ::AbortTrace();
    notAvailableYet("CDeviceVisa::AbortTrace");
    return s_iNotAvailableCode;
}
