#pragma once

#include "ValueCache.h"
#include "WinEvent.h"

#include <QtGlobal>

#include <mutex>
#include <vector>

struct CSessionRecord;

constexpr int s_iMaxChannels = 32;
constexpr int s_iWaitTableSize = 128;
constexpr int s_iErrorListSize = 16;
constexpr int s_iErrorTextSize = 256;
constexpr int s_iRegisterCount = 16;
constexpr int s_iSensorTypeSize = 12;

// Wait-table pairs that stand for a kind of result rather than a command.
constexpr quint16 s_iWaitBinaryBlock = 0xFFFD;
constexpr quint16 s_iWaitArray = 0xFFFE;
constexpr quint16 s_iWaitScalar = 0xFFFF;

// What the driver keeps of one sensor of a session. Every field is guarded by
// the channel lock; the record owns its arrays, its block and the string values
// of its cache.
struct CChannelRecord
{
    explicit CChannelRecord(CSessionRecord* pOwner);
    ~CChannelRecord();

    CChannelRecord(const CChannelRecord&) = delete;
    CChannelRecord& operator=(const CChannelRecord&) = delete;

    CSessionRecord* const pSession;
    std::recursive_mutex cMutex;
    // One entry per command row.
    std::vector<CValueCacheEntry> cCache;
    quint16 bScalarAvailable = 0;
    quint16 bArrayAvailable = 0;
    quint16 bAuxAvailable = 0;
    quint16 bResultArrived = 0;
    double dScalar = 0.0;
    double dAux1 = 0.0;
    double dAux2 = 0.0;
    std::vector<double> cArray;
    std::vector<double> cAux1;
    std::vector<double> cAux2;
    std::vector<quint8> cBinary;
    // Second field of the sensor's identification, cut to 11 characters.
    char szSensorType[s_iSensorTypeSize] = {};
    quint16 bTraceMeasArmed = 0;
    quint16 bTraceMeasComplete = 0;
    quint32 iLastTraceMeasParameter = 0;
    // Set by vkzrmz_chan_mode for the statistics modes, whose result is an array.
    quint16 bArrayMode = 0;
    // Set once the receipt of the first identification query of this record
    // has come. The sensor answers in order and the query is the first thing
    // an opening sends, so a measurement result before that receipt was started
    // by an earlier opening of the sensor: it is taken from the library and dropped.
    quint16 bOpeningAnswered = 0;
};

struct CWaitEntry
{
    long lHandle = 0;
    quint16 iGroup = 0;
    quint16 iParameter = 0;
    // Null while the entry is free.
    winevent::HANDLE hEvent = nullptr;
    // Signalled because the sensor left the bus, not by its answer.
    bool bSensorGone = false;
};

struct CStatusRegister
{
    quint32 iCondition = 0;
    quint32 iPositiveFilter = 0;
    quint32 iNegativeFilter = 0;
    quint32 iEvent = 0;
    quint32 iEnable = 0;
};

struct CErrorEntry
{
    // 0 while the entry is free.
    qint32 iCode = 0;
    char szText[s_iErrorTextSize] = {};
};

// The wait handles that one call of a command path registers.
struct CWaitHandles
{
    winevent::HANDLE ahHandles[s_iMaxChannels] = {};
    int iCount = 0;
};

// One session: up to 32 sensors, their status registers, the wait table that
// ties sent commands to their receipts, and the errors the sensors reported.
// The session lock guards the library handles, the channel slots, the
// registers, the wait table and the error list.
struct CSessionRecord
{
    CSessionRecord() = default;
    // Closes the session event and every event left in the wait table.
    ~CSessionRecord();

    CSessionRecord(const CSessionRecord&) = delete;
    CSessionRecord& operator=(const CSessionRecord&) = delete;

    long& handle(int iChannel) { return alHandles[iChannel - 1]; }
    CChannelRecord*& channel(int iChannel) { return apChannels[iChannel - 1]; }
    // The channel that holds the library handle, or 0.
    int channelOfHandle(long lHandle) const;
    bool holdsSensor(int iChannel) const { return alHandles[iChannel - 1] != 0; }

    std::recursive_mutex cMutex;
    // Manual-reset; while it is signalled the library callbacks act on the session.
    winevent::HANDLE hEvent = nullptr;
    long alHandles[s_iMaxChannels] = {};
    CChannelRecord* apChannels[s_iMaxChannels] = {};
    CStatusRegister acRegisters[s_iRegisterCount];
    CWaitEntry acWaitTable[s_iWaitTableSize];
    // 0 switches the status check off.
    quint16 iErrorChecking = 1;
    // Stored for the caller; the driver sends no messages.
    quint32 iWindowMessage = 0;
    // Oldest first.
    CErrorEntry acErrors[s_iErrorListSize];
    CWaitHandles cReadWait;
    CWaitHandles cWriteWait;
};

// The register bit of a channel: bit n for channel n; channel 32 has none.
inline quint32 channelBit(int iChannel)
{
    return (iChannel >= 1 && iChannel < s_iMaxChannels) ? (1u << iChannel) : 0u;
}
