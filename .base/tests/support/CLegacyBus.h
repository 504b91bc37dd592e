#pragma once

#include "CClock.h"
#include "CTestDevice.h"
#include "SimSensors.h"
#include "vkzrmz.h"

#include <QtTest>

#include <map>
#include <string>
#include <vector>

// The commands from the first that begins with sFrom up to the one that begins with sTo.
inline QStringList commandsBetween(const QStringList& cCommands, const QString& sFrom, const QString& sTo)
{
    int iFrom = 0;
    while (iFrom < cCommands.size() && !cCommands.at(iFrom).startsWith(sFrom))
        ++iFrom;
    int iTo = iFrom;
    while (iTo < cCommands.size() && !cCommands.at(iTo).startsWith(sTo))
        ++iTo;
    return cCommands.mid(iFrom, iTo - iFrom + 1);
}

// Legacy sensors on the simulated bus for one test at a time: each test plugs
// its own, and cleanup() closes every session and unplugs them again.
class CLegacyBus
{
public:
    // The USB product ids of the sensor types, as the sensor database has them.
    static std::string productOf(const std::string& sType)
    {
        static const std::map<std::string, std::string> s_cProducts = {
            {"ZRM-Z11", "0x000c"}, {"ZRM-Z21", "0x0003"}, {"ZRM-Z51", "0x0016"},
            {"ZRM-Z81", "0x0023"}, {"ZRM-Z85", "0x0083"}};
        return s_cProducts.at(sType);
    }

    // Plugs a sensor of the type that answers the driver; its name on the bus.
    // sSettings are further plug keys, as info=... . The bus answers on real
    // time, so a scaled clock returns to real speed: a driver wait scaled down
    // by an earlier test step would time out on a slow machine. A manual clock
    // stays manual; a test that wants a scaled one sets it after plugging.
    std::string plug(const std::string& sType, const std::string& sSerial, const std::string& sSettings = {})
    {
        CClock::setScale(1.0);
        const std::string sName = "d" + std::to_string(++m_iPlugged);
        CSimSensors::control("plug " + sName + " serial=" + sSerial + " type=" + sType + " product="
                             + productOf(sType) + " dialogue=driver " + sSettings);
        m_asNames.push_back(sName);
        return sName;
    }

    // Plugs a sensor and connects the device to it; the sensor's name.
    std::string plugAndConnect(CDeviceZrmZ& cDevice, const std::string& sType, const std::string& sSerial,
                               const std::string& sSettings = {})
    {
        const std::string sName = plug(sType, sSerial, sSettings);
        if (!cDevice.SetSensorType(QString::fromStdString(sType)))
            qFatal("unknown sensor type %s", sType.c_str());
        cDevice.SetSensorSerial(QString::fromStdString(sSerial));
        bool bInUse = false;
        if (!cDevice.device_connect(bInUse))
            qFatal("connecting %s %s failed", sType.c_str(), sSerial.c_str());
        m_cSensors.clear(sName);
        return sName;
    }

    void unplug(const std::string& sName) { m_cSensors.unplug(sName); }

    void cleanup()
    {
        vkzrmz_close(0);
        for (const std::string& sName : m_asNames)
            CSimSensors::control("unplug " + sName, &m_bIgnored);
        m_asNames.clear();
        CDeviceZrmZ::SetDefaultUSBTimeout(5000);
    }

    CSimSensors& sensors() { return m_cSensors; }

    // The driver's time-out for every session, ms.
    static quint32 driverTimeout()
    {
        quint32 iTimeout = 0;
        return vkzrmz_getTimeout(&iTimeout) == 0 ? iTimeout : 0;
    }

private:
    CSimSensors m_cSensors;
    int m_iPlugged = 0;
    bool m_bIgnored = false;
    std::vector<std::string> m_asNames;
};
