// Trace set-up and measurement, until they are built.
#include "CDeviceZrmZ.h"
#include "CDeviceZrmZPending.h"

bool CDeviceZrmZ::SetupTrace(const CDeviceZrmZ::TrcConfig&)
{
    return notAvailableYet("CDeviceZrmZ::SetupTrace");
}

// Neither the trace data nor the flags are written; the returned code is the only sign of failure.
int CDeviceZrmZ::MeasureTrace(CDeviceZrmZ::TrcData&, volatile bool*, bool*, CPrecisionTimer&)
{
    notAvailableYet("CDeviceZrmZ::MeasureTrace");
    return s_iNotAvailableCode;
}

// Even the abort reports failure, so cleanup code must tolerate a non-zero code.
int CDeviceZrmZ::AbortTrace()
{
    notAvailableYet("CDeviceZrmZ::AbortTrace");
    return s_iNotAvailableCode;
}
