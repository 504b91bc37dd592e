// Statistics and timeslot of the new generation, until they are
// built: other sensors go to the base operations.
#include "CDeviceVisa.h"
#include "CDeviceZrmZPending.h"

// The configuration is not looked at for a new-generation sensor: the set-up ends before the base
// class could check or store it.
bool CDeviceVisa::SetupStatistics(CDeviceZrmZ::StatConfig cConfig)
{
    if (!GetNewSensorGeneration())
        return CDeviceZrmZ::SetupStatistics(cConfig);
    return notAvailableYet("CDeviceVisa::SetupStatistics");
}

bool CDeviceVisa::MeasureStatistics(CDeviceZrmZ::StatData* pData, CPrecisionTimer& cTimer)
{
    if (!GetNewSensorGeneration())
        return CDeviceZrmZ::MeasureStatistics(pData, cTimer);
    return notAvailableYet("CDeviceVisa::MeasureStatistics");
}

bool CDeviceVisa::SetupTimeslot(CDeviceZrmZ::TslConfig cConfig)
{
    if (!GetNewSensorGeneration())
        return CDeviceZrmZ::SetupTimeslot(cConfig);
    return notAvailableYet("CDeviceVisa::SetupTimeslot");
}

// Answers with an int code instead of a bool, so the result of notAvailableYet() is dropped and
// s_iNotAvailableCode returned. cData and cTimer are left untouched, and a caller must test the
// code before using them.
int CDeviceVisa::MeasureTimeslot(CDeviceZrmZ::TslData& cData, CPrecisionTimer& cTimer)
{
    if (!GetNewSensorGeneration())
        return CDeviceZrmZ::MeasureTimeslot(cData, cTimer);
    notAvailableYet("CDeviceVisa::MeasureTimeslot");
    return s_iNotAvailableCode;
}
