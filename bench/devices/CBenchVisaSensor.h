#pragma once

#ifdef LUMETRA_SIMVISA_LIBRARY
#include "CDeviceVisa.h"
#include "LumetraSimVisa.h"
#include "SimVisaLibrary.h"

#include <QLibrary>
#include <QString>

// The ZRM18S of the simulated VISA library, which the benchmarks' device
// objects load through LUMETRA_VISA_LIBRARY, driven through its control entry.
class CBenchVisaSensor
{
public:
    static constexpr const char* s_pszResource = "USB0::0x1D7E::0x0138::100937::INSTR";

    CBenchVisaSensor() : m_cSim(simVisaLibrary(LUMETRA_SIMVISA_LIBRARY))
    {
        m_pfControl = reinterpret_cast<LumetraSimVisaControlFn>(m_cSim.resolve(s_pszSimVisaControl));
    }

    // Runs a control request; false when it failed.
    bool control(const QString& sRequest)
    {
        char szReply[256] = {};
        return m_pfControl && m_pfControl(sRequest.toLatin1().constData(), szReply, sizeof szReply) >= 0;
    }

    // Defines the sensor and connects the device to it.
    bool connect(CDeviceVisa& cDevice)
    {
        if (!control(QStringLiteral("define\n[%1]\nmodel = sensor\nidn = VALDMARK,ZRM18S,1424.0005K02/100937,16.01.00\n")
                         .arg(QLatin1String(s_pszResource))))
            return false;
        cDevice.SetSensorType(QStringLiteral("ZRM18S"));
        cDevice.SetSensorSerial(QStringLiteral("100937"));
        bool bInUse = false;
        return cDevice.device_connect(bInUse);
    }

private:
    QLibrary m_cSim;
    LumetraSimVisaControlFn m_pfControl = nullptr;
};
#endif
