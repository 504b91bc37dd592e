#pragma once

#include "CDeviceVisa.h"
#include "Tracer.h"

// A sensor that another application holds: connecting gives the legacy
// driver's in-use answer, which the library produces only for a simulated
// sensor set "in-use=1".
class CHeldDevice : public CDeviceVisa
{
public:
    bool device_connect(bool& bInUse) override
    {
        bInUse = true;
        Tracer::Warning(QStringLiteral("This sensor is currently in use."));
        return false;
    }
};
