#pragma once

// For tests that reach the library only as a client does: through libVkZrmLib.so,
// its interface and the control entry of its simulated bus.

#include "VkZrmLibSim.h"

#include <QByteArray>
#include <QtGlobal>

#include <cstdint>
#include <cstring>

// Runs one command of the simulated bus; on failure the reason is logged.
inline bool sim(const QByteArray& aCommand, QByteArray* pReply = nullptr)
{
    char szReply[4096] = {};
    const long lLength = VkZrmLibSimControl(aCommand.constData(), szReply, sizeof(szReply));
    if (pReply)
        *pReply = szReply;
    if (lLength < 0)
        qWarning("simulated bus: %s: %s", aCommand.constData(), szReply);
    return lLength >= 0;
}

// One packet as a sensor sends it, written for the "send" command.
struct SensorPacket
{
    uint8_t m_aBytes[16] = {};

    explicit SensorPacket(char cType, uint8_t iGroup = 0, uint8_t iParam = 0)
    {
        m_aBytes[0] = uint8_t(cType);
        m_aBytes[2] = iGroup;
        m_aBytes[3] = iParam;
    }
    SensorPacket& error(uint8_t iCode)
    {
        m_aBytes[1] = iCode;
        return *this;
    }
    SensorPacket& u16(unsigned iOffset, uint16_t iValue)
    {
        m_aBytes[iOffset] = uint8_t(iValue);
        m_aBytes[iOffset + 1] = uint8_t(iValue >> 8);
        return *this;
    }
    SensorPacket& word(unsigned i, uint32_t iValue)
    {
        for (unsigned b = 0; b < 4; ++b)
            m_aBytes[4 + 4 * i + b] = uint8_t(iValue >> (8 * b));
        return *this;
    }
    SensorPacket& real(unsigned i, float dValue)
    {
        uint32_t iBits;
        memcpy(&iBits, &dValue, sizeof(iBits));
        return word(i, iBits);
    }
    SensorPacket& bytes(unsigned iOffset, const QByteArray& aBytes)
    {
        memcpy(m_aBytes + iOffset, aBytes.constData(), size_t(aBytes.size()));
        return *this;
    }
    QByteArray hex() const { return QByteArray(reinterpret_cast<const char*>(m_aBytes), 16).toHex(); }
};
