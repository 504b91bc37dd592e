#pragma once

#include "simbus/simpackets.h"

#include <VkZrmLibSim.h>

#include <QString>
#include <QStringList>

#include <string>
#include <vector>

// Legacy sensors on VkZrmLib's simulated bus, plugged with the library's own
// dialogue so that they answer the driver themselves, and driven through the
// bus's control entry.
class CSimSensors
{
public:
    CSimSensors() { control("select"); }

    // Runs a control command; the reply, or the failure text in *pbOk's absence.
    static std::string control(const std::string& sCommand, bool* pbOk = nullptr)
    {
        std::vector<char> cReply(1 << 16);
        const long lLength = VkZrmLibSimControl(sCommand.c_str(), cReply.data(), long(cReply.size()));
        if (pbOk)
            *pbOk = lLength >= 0;
        else if (lLength < 0)
            qFatal("simulated bus: %s: %s", sCommand.c_str(), cReply.data());
        return std::string(cReply.data());
    }

    // Plugs a sensor; its resource string. sSettings are further plug keys.
    QByteArray plug(const std::string& sName, const std::string& sSerial, const std::string& sSettings = {})
    {
        return QByteArray::fromStdString(
            control("plug " + sName + " serial=" + sSerial + " dialogue=driver " + sSettings));
    }

    void unplug(const std::string& sName) { control("unplug " + sName); }

    // Changes what the sensor's dialogue answers: "key=value ...".
    void set(const std::string& sName, const std::string& sSettings) { control("set " + sName + " " + sSettings); }

    // The commands the sensor received since it was plugged or cleared.
    QStringList commands(const std::string& sName)
    {
        return QString::fromStdString(control("commands " + sName)).split('\n', Qt::SkipEmptyParts);
    }

    void clear(const std::string& sName) { control("clear " + sName); }

    // Speaks for the sensor: the packets reach the library before this returns.
    void send(const std::string& sName, const std::vector<zrmlib::Packet>& cPackets)
    {
        std::string sCommand = "send " + sName;
        for (const zrmlib::Packet& cPacket : cPackets)
            sCommand += " " + hex(cPacket);
        control(sCommand);
    }

    // Sends the answers the dialogue kept back.
    void release(const std::string& sName) { control("release " + sName); }

private:
    static std::string hex(const zrmlib::Packet& cPacket)
    {
        static const char s_szDigits[] = "0123456789abcdef";
        std::string sHex;
        for (uint8_t iByte : cPacket.m_aBytes) {
            sHex += s_szDigits[iByte >> 4];
            sHex += s_szDigits[iByte & 15];
        }
        return sHex;
    }
};
