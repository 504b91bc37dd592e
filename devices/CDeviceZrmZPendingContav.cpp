// Continuous average and over-the-air single, until they are built.
#include "CDeviceZrmZ.h"
#include "CDeviceZrmZPending.h"

// Logs and fails without looking at the configuration, so a caller must not go on to measure after
// it.
bool CDeviceZrmZ::SetupContav(const CDeviceZrmZ::ContConfig&)
{
    return notAvailableYet("CDeviceZrmZ::SetupContav");
}

// The bool from notAvailableYet() is dropped on purpose: as an int, false would be 0, whereas this
// method must return the non-zero failing code. The data and the flags behind the pointers are not
// written.
int CDeviceZrmZ::MeasureContav(CDeviceZrmZ::ContData&, volatile bool*, bool*, CPrecisionTimer&)
{
    notAvailableYet("CDeviceZrmZ::MeasureContav");
    return s_iNotAvailableCode;
}

bool CDeviceZrmZ::InitContav()
{
    return notAvailableYet("CDeviceZrmZ::InitContav");
}

// Writes none of its outputs, so the caller must test the code before using them.
int CDeviceZrmZ::FetchContavIfReady(double*, double*, long*, double*)
{
    notAvailableYet("CDeviceZrmZ::FetchContavIfReady");
    return s_iNotAvailableCode;
}

bool CDeviceZrmZ::SetupOTASingle(const CDeviceZrmZ::ContConfig&)
{
    return notAvailableYet("CDeviceZrmZ::SetupOTASingle");
}

int CDeviceZrmZ::MeasureOTASingle(CDeviceZrmZ::ContData3Ch&, volatile bool*, bool*, CPrecisionTimer&)
{
    notAvailableYet("CDeviceZrmZ::MeasureOTASingle");
    return s_iNotAvailableCode;
}

bool CDeviceZrmZ::InitOTASingle()
{
    return notAvailableYet("CDeviceZrmZ::InitOTASingle");
}

int CDeviceZrmZ::FetchOTASingleIfReady(double*, double*, double*, long*, double*)
{
    notAvailableYet("CDeviceZrmZ::FetchOTASingleIfReady");
    return s_iNotAvailableCode;
}
