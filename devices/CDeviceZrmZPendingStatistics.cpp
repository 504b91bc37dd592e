// Statistics and timeslot, until they are built.
#include "CDeviceZrmZ.h"
#include "CDeviceZrmZPending.h"

bool CDeviceZrmZ::SetupStatistics(CDeviceZrmZ::StatConfig)
{
    return notAvailableYet("CDeviceZrmZ::SetupStatistics");
}

// The result data stays as the caller left it, so only the false result shows that nothing was
// measured.
bool CDeviceZrmZ::MeasureStatistics(CDeviceZrmZ::StatData*, CPrecisionTimer&)
{
    return notAvailableYet("CDeviceZrmZ::MeasureStatistics");
}

bool CDeviceZrmZ::SetupTimeslot(CDeviceZrmZ::TslConfig)
{
    return notAvailableYet("CDeviceZrmZ::SetupTimeslot");
}

// Answers with the non-zero code, as returning the helper's false would read as 0.
int CDeviceZrmZ::MeasureTimeslot(CDeviceZrmZ::TslData&, CPrecisionTimer&)
{
    notAvailableYet("CDeviceZrmZ::MeasureTimeslot");
    return s_iNotAvailableCode;
}
