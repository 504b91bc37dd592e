// Continuous average and over-the-air single mode of the new generation,
// until CDeviceVisaContav.cpp and CDeviceVisaOta.cpp replace this file:
// other sensors go to the base operations.
#include "CDeviceVisa.h"
#include "CDeviceZrmZPending.h"

// The base operation is not virtual and has no settings parameter, so a call through a CDeviceZrmZ
// pointer runs the base version whatever the sensor. The second argument is ignored here and not
// handed on.
bool CDeviceVisa::SetupContav(const CDeviceZrmZ::ContConfig& cConfig, CFqxSettings*)
{
    if (!GetNewSensorGeneration())
        return CDeviceZrmZ::SetupContav(cConfig);
    return notAvailableYet("CDeviceVisa::SetupContav");
}

int CDeviceVisa::MeasureContav(CDeviceZrmZ::ContData& cData, volatile bool* pbStop, bool* pbReconfigure,
                               CPrecisionTimer& cTimer, CFqxMeasData*)
{
    if (!GetNewSensorGeneration())
        return CDeviceZrmZ::MeasureContav(cData, pbStop, pbReconfigure, cTimer);
    // Called for its report only, as its bool result does not fit the int codes of this operation.
    // cData keeps what the caller passed in.
    notAvailableYet("CDeviceVisa::MeasureContav");
    return s_iNotAvailableCode;
}

bool CDeviceVisa::InitContav()
{
    if (!GetNewSensorGeneration())
        return CDeviceZrmZ::InitContav();
    return notAvailableYet("CDeviceVisa::InitContav");
}

// The four destinations are written by the base operation alone; with a new-generation sensor they
// keep their old values, so the code has to be tested first.
int CDeviceVisa::FetchContavIfReady(double* pAverage, double* pPeak, long* pAvgCount, double* pAperture)
{
    if (!GetNewSensorGeneration())
        return CDeviceZrmZ::FetchContavIfReady(pAverage, pPeak, pAvgCount, pAperture);
    notAvailableYet("CDeviceVisa::FetchContavIfReady");
    return s_iNotAvailableCode;
}

// Follows the bool form of the set-ups, while the measurement and fetch below answer with
// s_iNotAvailableCode.
bool CDeviceVisa::SetupOTASingle(const CDeviceZrmZ::ContConfig& cConfig)
{
    if (!GetNewSensorGeneration())
        return CDeviceZrmZ::SetupOTASingle(cConfig);
    return notAvailableYet("CDeviceVisa::SetupOTASingle");
}

int CDeviceVisa::MeasureOTASingle(CDeviceZrmZ::ContData3Ch& cData, volatile bool* pbStop, bool* pbReconfigure,
                                  CPrecisionTimer& cTimer)
{
    if (!GetNewSensorGeneration())
        return CDeviceZrmZ::MeasureOTASingle(cData, pbStop, pbReconfigure, cTimer);
    notAvailableYet("CDeviceVisa::MeasureOTASingle");
    return s_iNotAvailableCode;
}

bool CDeviceVisa::InitOTASingle()
{
    if (!GetNewSensorGeneration())
        return CDeviceZrmZ::InitOTASingle();
    return notAvailableYet("CDeviceVisa::InitOTASingle");
}

// As with FetchContavIfReady(), none of the destinations is written for a new-generation sensor.
int CDeviceVisa::FetchOTASingleIfReady(double* pAverage1, double* pAverage2, double* pAverage3, long* pAvgCount,
                                       double* pAperture)
{
    if (!GetNewSensorGeneration())
        return CDeviceZrmZ::FetchOTASingleIfReady(pAverage1, pAverage2, pAverage3, pAvgCount, pAperture);
    notAvailableYet("CDeviceVisa::FetchOTASingleIfReady");
    return s_iNotAvailableCode;
}
