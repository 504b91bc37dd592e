#pragma once

#include "CDeviceZrmZ.h"

// Reaches the state that the operations leave behind.
class CTestDevice : public CDeviceZrmZ
{
public:
    using CDeviceZrmZ::m_bZ81DelayBug;
    using CDeviceZrmZ::m_bZ81PulseTimeBug;
    using CDeviceZrmZ::m_dMeasTimeout;
    using CDeviceZrmZ::m_iMeasMode;
    using CDeviceZrmZ::m_iSensorIndex;
    using CDeviceZrmZ::m_iSession;
    using CDeviceZrmZ::m_sCurrentCall;
    using CDeviceZrmZ::m_sCurrentMethod;
    using CDeviceZrmZ::m_sErrInfo;
    using CDeviceZrmZ::m_sSensorInfo;
};
