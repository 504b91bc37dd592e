#pragma once

#include "CommandTable.h"
#include "SessionRecord.h"
#include "SessionTable.h"
#include "SimSensors.h"
#include "vkzrmz.h"

#include <QtTest>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

// Sensors for one test at a time: each test plugs its own, and cleanup()
// closes every session and unplugs them again.
class CDriverFixture
{
public:
    CSimSensors& sensors() { return *m_pSensors; }

    // Plugs a sensor of a fresh name; the name.
    std::string plug(QByteArray* pcResource = nullptr)
    {
        const std::string sName = "s" + std::to_string(++m_iPlugged);
        // A sensor without the automatic trigger, the real-time trace and the
        // pulse analysis's high reference power, so that the driver's refusals show.
        const QByteArray cResource = m_pSensors->plug(sName, std::to_string(200000 + m_iPlugged),
                                                      "without=TRIG:ATR:STAT,SENS:TRAC:REAL,SENS:TRAC:MEAS:POW:HREF");
        m_asNames.push_back(sName);
        m_cResources[sName] = cResource;
        if (pcResource)
            *pcResource = cResource;
        return sName;
    }

    QByteArray resource(const std::string& sName) { return m_cResources.at(sName); }

    // Unplugs a sensor before cleanup() would.
    void unplug(const std::string& sName)
    {
        m_pSensors->unplug(sName);
        m_asNames.erase(std::remove(m_asNames.begin(), m_asNames.end(), sName), m_asNames.end());
    }

    // Plugs a sensor, opens it as session 1 and clears what it received; its name.
    std::string plugAndOpen()
    {
        const std::string sName = plug();
        quint32 iSession = 0;
        const qint32 iStatus = open(sName, &iSession);
        if (iStatus != 0 || iSession != 1)
            qFatal("opening %s: status %d, session %u", sName.c_str(), iStatus, iSession);
        m_pSensors->clear(sName);
        return sName;
    }

    // Opens a session on the sensor as the device layer does; the status.
    qint32 open(const std::string& sName, quint32* piSession, quint16 bIdQuery = 1, quint16 bReset = 0)
    {
        static char s_aszErrorLines[256][128];
        return vkzrmz_lma_init(m_cResources.at(sName).constData(), bIdQuery, bReset, piSession, s_aszErrorLines);
    }

    void cleanup()
    {
        vkzrmz_close(0);
        for (const std::string& sName : m_asNames)
            m_pSensors->unplug(sName);
        m_asNames.clear();
        vkzrmz_setTimeout(25000);
    }

    std::unique_ptr<CSimSensors> m_pSensors = std::make_unique<CSimSensors>();

private:
    int m_iPlugged = 0;
    std::vector<std::string> m_asNames;
    std::map<std::string, QByteArray> m_cResources;
};

inline CChannelRecord* channelRecord(qint32 iSession, int iChannel)
{
    CSessionRecord* pSession = FindSession(iSession);
    return pSession ? pSession->channel(iChannel) : nullptr;
}

inline CValueCacheEntry cacheEntry(qint32 iSession, int iChannel, const char* pszCommand)
{
    qint32 iRow = -1;
    FindCommandRow(pszCommand, &iRow);
    CChannelRecord* pChannel = channelRecord(iSession, iChannel);
    if (!pChannel || iRow < 0)
        return CValueCacheEntry();
    CRecursiveLock cLock(pChannel->cMutex);
    return pChannel->cCache[size_t(iRow)];
}

inline quint32 registerWord(qint32 iSession, int iRegister, quint32 CStatusRegister::*pWord)
{
    CSessionRecord* pSession = FindSession(iSession);
    if (!pSession)
        return 0;
    CRecursiveLock cLock(pSession->cMutex);
    return pSession->acRegisters[iRegister].*pWord;
}

inline quint32 condition(qint32 iSession, int iRegister)
{
    return registerWord(iSession, iRegister, &CStatusRegister::iCondition);
}

inline quint32 eventWord(qint32 iSession, int iRegister)
{
    return registerWord(iSession, iRegister, &CStatusRegister::iEvent);
}

// Free wait-table entries of a session.
inline int freeWaitEntries(qint32 iSession)
{
    CSessionRecord* pSession = FindSession(iSession);
    if (!pSession)
        return -1;
    CRecursiveLock cLock(pSession->cMutex);
    int iFree = 0;
    for (const CWaitEntry& cEntry : pSession->acWaitTable)
        iFree += cEntry.hEvent ? 0 : 1;
    return iFree;
}
