#pragma once

#include "simbus/simdriverdialogue.h"
#include "simbus/simpackets.h"

#include <VkZrmLibSim.h>

#include <QString>
#include <QStringList>

#include <atomic>
#include <chrono>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

// Legacy sensors on VkZrmLib's simulated bus that answer the driver: each has
// a SimDriverDialogue, and a thread of the test reads the commands the sensor
// received through the bus's control entry and sends the dialogue's answers
// back the same way.
class CSimSensors
{
public:
    CSimSensors()
    {
        control("select");
        m_cThread = std::thread([this] { answerUntilStopped(); });
    }

    ~CSimSensors()
    {
        m_bStop = true;
        m_cThread.join();
        for (const auto& cSensor : m_cSensors)
            control("unplug " + cSensor.first);
    }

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

    // Plugs a sensor; its resource string.
    QByteArray plug(const std::string& sName, const std::string& sSerial)
    {
        std::lock_guard<std::mutex> cLock(m_cMutex);
        const std::string sResource = control("plug " + sName + " serial=" + sSerial);
        m_cSensors[sName];
        return QByteArray::fromStdString(sResource);
    }

    void unplug(const std::string& sName)
    {
        std::lock_guard<std::mutex> cLock(m_cMutex);
        control("unplug " + sName);
        m_cSensors.erase(sName);
    }

    // Runs f on the sensor's dialogue while the answering thread keeps off it.
    template <typename F>
    auto withDialogue(const std::string& sName, F f)
    {
        std::lock_guard<std::mutex> cLock(m_cMutex);
        return f(m_cSensors.at(sName).cDialogue);
    }

    // The commands the sensor received since it was plugged or cleared.
    QStringList commands(const std::string& sName)
    {
        std::lock_guard<std::mutex> cLock(m_cMutex);
        return QString::fromStdString(control("commands " + sName)).split('\n', Qt::SkipEmptyParts);
    }

    void clear(const std::string& sName)
    {
        std::lock_guard<std::mutex> cLock(m_cMutex);
        control("clear " + sName);
        m_cSensors.at(sName).iSeen = 0;
    }

    // Speaks for the sensor: the packets reach the library before this returns.
    void send(const std::string& sName, const std::vector<zrmlib::Packet>& cPackets)
    {
        std::lock_guard<std::mutex> cLock(m_cMutex);
        sendLocked(sName, cPackets);
    }

    // Sends the answers the dialogue kept back, once it has seen every command.
    void release(const std::string& sName)
    {
        std::lock_guard<std::mutex> cLock(m_cMutex);
        CSensor& cSensor = m_cSensors.at(sName);
        answerNewCommands(sName, cSensor);
        sendLocked(sName, cSensor.cDialogue.releaseHeld());
    }

private:
    struct CSensor
    {
        zrmlib::sim::SimDriverDialogue cDialogue;
        int iSeen = 0;
    };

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

    void sendLocked(const std::string& sName, const std::vector<zrmlib::Packet>& cPackets)
    {
        if (cPackets.empty())
            return;
        std::string sCommand = "send " + sName;
        for (const zrmlib::Packet& cPacket : cPackets)
            sCommand += " " + hex(cPacket);
        control(sCommand);
    }

    void answerUntilStopped()
    {
        while (!m_bStop) {
            {
                std::lock_guard<std::mutex> cLock(m_cMutex);
                for (auto& cEntry : m_cSensors)
                    answerNewCommands(cEntry.first, cEntry.second);
            }
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
    }

    void answerNewCommands(const std::string& sName, CSensor& cSensor)
    {
        const QStringList cCommands =
            QString::fromStdString(control("commands " + sName)).split('\n', Qt::SkipEmptyParts);
        for (; cSensor.iSeen < cCommands.size(); ++cSensor.iSeen)
            sendLocked(sName, cSensor.cDialogue.answer(cCommands[cSensor.iSeen].toStdString()));
    }

    std::mutex m_cMutex;
    std::map<std::string, CSensor> m_cSensors;
    std::atomic<bool> m_bStop{false};
    std::thread m_cThread;
};
