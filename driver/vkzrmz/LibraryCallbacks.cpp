/*
 * Turns VkZrmLib's notifications into driver state. Results go into the channel's cache, scalars
 * and arrays, errors into the session's error list and registers, sensor states into per-channel
 * condition bits, and accepted commands into the command status. The callbacks look their channel
 * up by library handle and leave when there is none or when the session's event is not set.
 * Results are filed under the channel lock, and waiting callers are signalled afterwards under the
 * session lock. One table drives both registering and unregistering.
 */
#include "LibraryCallbacks.h"

#include "CommandPaths.h"
#include "CommandTable.h"
#include "CachedValues.h"
#include "ErrorList.h"
#include "MemTrace.h"
#include "ScpiMatch.h"
#include "SessionRecord.h"
#include "SessionTable.h"
#include "StatusRegisters.h"
#include "WaitTable.h"
#include "vkzrmz.h"

#include <VkZrmLib.h>

#include <algorithm>
#include <vector>

namespace {

// Data types of the library's results.
enum EDataType {
    DataBinary = 0,
    DataLimitBitfield = 1,
    DataParamBitfield = 2,
    DataFeature = 3,
    DataFloatArray = 4,
    DataLimitFloat = 5,
    DataParamFloat = 6,
    DataSingleValue = 7,
    DataLimitInteger = 8,
    DataParamInteger = 9,
    DataString = 10,
    // The highest type; fileOldestResult turns away larger numbers, so a new type has to move that
    // bound as well.
    DataAuxArray = 11
};

// The least text size that storeString allocates for, however short the announced text is.
constexpr int s_iMinStringBuffer = 2048;
// ZrmGetStringResult returns a length or an error code in the same value; from here upwards
// storeString takes it as an error.
constexpr long s_lFirstLibraryError = 0xC0000000L;
// What the library reports when an open sensor leaves the bus.
constexpr long s_lSensorRemoved = long(quint32(VKZRMZ_LIBRARY_DISCONNECTED));
// What it reports when the sensor sent more results than it keeps.
constexpr long s_lResultOverrun = 0xC0000023L;
constexpr int s_iTraceMeasGroup = 16;
// Group and parameter of "*IDN", the first query of every opening.
constexpr quint16 s_iIdentificationGroup = 11;
constexpr quint16 s_iIdentificationParameter = 3;

// Polls with a timeout of 0, so a library callback is not held up here. A failed opening resets
// the event, which makes later notifications leave at once.
bool isActive(const CSessionRecord& cSession)
{
    return cSession.hEvent && winevent::WaitForSingleObject(cSession.hEvent, 0) == winevent::WAIT_OBJECT_0;
}

// Result waits use one number as both group and parameter, unlike command waits, which have a real
// pair. The caller must not hold the channel lock, because the session lock comes before it.
void signalUnderSessionLock(CSessionRecord& cSession, long lHandle, quint16 iPair)
{
    CRecursiveLock cLock(cSession.cMutex);
    SignalWaitEntries(cSession, lHandle, iPair, iPair);
}

// Sets a value of a cache entry that is not a text, freeing a text it held.
void setCachedBits(CValueCacheEntry& cEntry, quint16 iType, quint32 iValue)
{
    freeCachedText(cEntry);
    cEntry.iType = iType;
    cEntry.iValue = iValue;
}

// The three words form a bitmap of 96 parameters numbered from 1: bit b of word k stands for
// parameter 32 * k + b + 1, so bit 4 of word 1 is parameter 37. Bits that are clear leave their
// cache entry as it was.
void storeFeatures(CChannelRecord& cChannel, long lGroup, const long alWords[3])
{
    for (int k = 0; k < 3; ++k) {
        for (int b = 0; b < 32; ++b) {
            if (!(quint32(alWords[k]) & (1u << b)))
                continue;
            const int iRow = vkzrmz_GetIndexFromPacket(quint16(lGroup), quint16(32 * k + b + 1));
            if (iRow >= 0)
                cChannel.cCache[size_t(iRow)].iSupported = 1;
        }
    }
    // The highest bit of the first word gives the parameter that ends a trace measurement:
    // 0x00000900 has bits 8 and 11 set, so the last parameter is 12. The test for a word other
    // than 0 is what makes the downward search end.
    const quint32 iFirst = quint32(alWords[0]);
    if (lGroup == s_iTraceMeasGroup && iFirst != 0) {
        quint32 iHighest = 31;
        while (!(iFirst & (1u << iHighest)))
            --iHighest;
        cChannel.iLastTraceMeasParameter = iHighest + 1;
    }
}

// The three arrays always get the same length, so the auxiliary copies in fetchArray fit whenever
// the main one does.
void resizeArrays(CChannelRecord& cChannel, size_t iCount)
{
    if (cChannel.cArray.size() == iCount)
        return;
    cChannel.cArray.assign(iCount, 0.0);
    cChannel.cAux1.assign(iCount, 0.0);
    cChannel.cAux2.assign(iCount, 0.0);
}

// A float array, or (bAux) an array of points with two auxiliary values each.
bool fetchArray(long lHandle, CChannelRecord& cChannel, bool bAux)
{
    // The length is asked first and the values go into local buffers; the channel's arrays and
    // flags change only after a successful fetch, so a failure keeps the previous result.
    long lCount = 0;
    const long lLength = bAux ? ZrmGetAuxFloatArrayLength(lHandle, &lCount) : ZrmGetFloatArrayLength(lHandle, &lCount);
    if (lLength != 0 || lCount < 1)
        return false;
    const size_t iCount = static_cast<size_t>(lCount);
    std::vector<float> adValues(iCount), adAux1(bAux ? iCount : 0), adAux2(bAux ? iCount : 0);
    long lCopied = 0;
    const long lFetch = bAux ? ZrmGetAuxFloatArray(lHandle, adValues.data(), adAux1.data(), adAux2.data(), lCount,
                                                   &lCopied)
                             : ZrmGetFloatArray(lHandle, adValues.data(), lCount, &lCopied);
    if (lFetch != 0)
        return false;
    resizeArrays(cChannel, iCount);
    // Only what the library delivered is copied, and no more than was allocated: for a count of
    // 240, a reported 500 is cut to 240 and a reported 100 stays 100.
    const long lUsed = std::min(lCopied, lCount);
    std::copy(adValues.begin(), adValues.begin() + lUsed, cChannel.cArray.begin());
    if (bAux) {
        std::copy(adAux1.begin(), adAux1.begin() + lUsed, cChannel.cAux1.begin());
        std::copy(adAux2.begin(), adAux2.begin() + lUsed, cChannel.cAux2.begin());
        cChannel.bAuxAvailable = 1;
    }
    cChannel.bArrayAvailable = 1;
    cChannel.bResultArrived = 1;
    return true;
}

// A length of 0 is accepted and leaves an empty block. The old block is gone before the fetch, so
// a failed fetch leaves zeros of the new length.
bool fetchBinary(long lHandle, CChannelRecord& cChannel)
{
    long lLength = 0;
    if (ZrmGetBinaryResultLength(lHandle, &lLength) != 0 || lLength < 0)
        return false;
    cChannel.cBinary.assign(size_t(lLength), 0);
    long lFetched = 0;
    return ZrmGetBinaryResult(lHandle, cChannel.cBinary.data(), lLength, &lFetched) == 0;
}

// A text answer; an enumeration answers with a name, which is decoded with the
// list that its cache entry uses.
void storeString(long lHandle, CChannelRecord& cChannel, int iRow)
{
    // Called without a buffer, the library returns the length of the text.
    const long lLength = ZrmGetStringResult(lHandle, nullptr, 0);
    if (lLength < 1 || lLength >= s_lFirstLibraryError)
        return;
    // The extra byte leaves room for the terminator: a length of 20 allocates 2049 bytes, a length
    // of 3000 allocates 3001.
    std::vector<char> cBuffer(size_t(std::max<long>(lLength, s_iMinStringBuffer)) + 1, '\0');
    if (ZrmGetStringResult(lHandle, cBuffer.data(), lLength) != 0)
        return;
    cBuffer[size_t(lLength)] = '\0';
    // The row is checked only after the fetch, so that a text without a cache row is still read
    // from the library.
    if (iRow < 0)
        return;
    CValueCacheEntry& cEntry = cChannel.cCache[size_t(iRow)];
    if (cEntry.iType == CValueCacheEntry::TypeEnumeration) {
        // The list ends at an entry without a name. A name that matches no element, or a missing
        // list, leaves the cached value unchanged.
        for (const CValueListEntry* pElement = ValueListOf(cEntry, iRow); pElement && pElement->pszName; ++pElement) {
            if (StrCmpMandatorySCPI(pElement->pszName, cBuffer.data()) == 0) {
                cEntry.iValue = pElement->iMask;
                break;
            }
        }
        return;
    }
    setCachedText(cEntry, cBuffer.data());
}

// Takes the oldest measurement result out of the library without filing it
// (an array goes whole, whatever part of it is copied).
void dropOldestResult(long lHandle, long lType)
{
    // Three floats are enough for each kind: a scalar fills all of them, a float array is limited
    // to one value, and an auxiliary array to one point with its two extra values.
    float adValues[3] = {};
    long lCopied = 0;
    if (lType == DataSingleValue)
        ZrmGetFloatResult(lHandle, &adValues[0], &adValues[1], &adValues[2]);
    else if (lType == DataFloatArray)
        ZrmGetFloatArray(lHandle, adValues, 1, &lCopied);
    else
        ZrmGetAuxFloatArray(lHandle, &adValues[0], &adValues[1], &adValues[2], 1, &lCopied);
}

// Files the oldest result; the wait pair to signal afterwards, or 0.
quint16 fileOldestResult(long lHandle, CChannelRecord& cChannel)
{
    long lType = 0;
    long lGroup = 0;
    long lParam = 0;
    if (ZrmGetData(lHandle, &lType, &lGroup, &lParam) != 0 || lType < 0 || lType > DataAuxArray)
        return 0;
    const bool bMeasurement = lType == DataSingleValue || lType == DataFloatArray || lType == DataAuxArray;
    // bOpeningAnswered is set once the sensor has accepted the opening's "*IDN". A measurement
    // before that was not asked for by this session, so it is removed unfiled; left in the queue,
    // it would shift each later result by one notification.
    if (bMeasurement && !cChannel.bOpeningAnswered) {
        dropOldestResult(lHandle, lType);
        return 0;
    }
    const int iRow = vkzrmz_GetIndexFromPacket(quint16(lGroup), quint16(lParam));
    // A pair without a cache row gives a null entry. The cases below fetch the result before they
    // look at it, so such a result does not stay queued.
    CValueCacheEntry* pEntry = iRow >= 0 ? &cChannel.cCache[size_t(iRow)] : nullptr;
    switch (lType) {
    case DataBinary:
        return fetchBinary(lHandle, cChannel) ? s_iWaitBinaryBlock : 0;
    case DataLimitBitfield:
    case DataParamBitfield:
    case DataLimitInteger:
    case DataParamInteger: {
        long alValues[3] = {};
        const bool bBitfield = lType == DataLimitBitfield || lType == DataParamBitfield;
        const long lStatus = bBitfield ? ZrmGetBitfieldResult(lHandle, &alValues[0], &alValues[1], &alValues[2])
                                       : ZrmGetLongResult(lHandle, &alValues[0], &alValues[1], &alValues[2]);
        if (lStatus != 0 || !pEntry)
            return 0;
        // A bit field is cached as an enumeration because its value is a mask, the same form that
        // storeString stores when it decodes a name.
        setCachedBits(*pEntry, bBitfield ? CValueCacheEntry::TypeEnumeration : CValueCacheEntry::TypeInteger,
                      quint32(alValues[0]));
        // The library hands over value, maximum and minimum in that order: 5, 10, 1 is filed as
        // value 5, minimum 1 and maximum 10. A plain parameter answer keeps the limits already
        // cached.
        if (lType == DataLimitBitfield || lType == DataLimitInteger) {
            pEntry->iMinimum = quint32(alValues[2]);
            pEntry->iMaximum = quint32(alValues[1]);
        }
        // Parameter answers name no wait pair; their callers are released by
        // ZrmCommandAcceptedCallback, which signals the command's own group and parameter.
        return 0;
    }
    case DataFeature: {
        // Here the three words are one bitmap, not a value with its limits.
        long alWords[3] = {};
        if (ZrmGetBitfieldResult(lHandle, &alWords[0], &alWords[1], &alWords[2]) == 0)
            storeFeatures(cChannel, lGroup, alWords);
        return 0;
    }
    case DataFloatArray:
        return fetchArray(lHandle, cChannel, false) ? s_iWaitArray : 0;
    case DataAuxArray:
        return fetchArray(lHandle, cChannel, true) ? s_iWaitArray : 0;
    case DataLimitFloat:
    case DataParamFloat: {
        float adValues[3] = {};
        if (ZrmGetFloatResult(lHandle, &adValues[0], &adValues[1], &adValues[2]) != 0 || !pEntry)
            return 0;
        // Cache entries hold 32-bit words, so the value and its limits are stored as float bits
        // and have to be read according to the entry's type.
        setCachedBits(*pEntry, CValueCacheEntry::TypeReal, floatToCacheBits(adValues[0]));
        if (lType == DataLimitFloat) {
            pEntry->iMinimum = floatToCacheBits(adValues[2]);
            pEntry->iMaximum = floatToCacheBits(adValues[1]);
        } else if (cChannel.bTraceMeasArmed == 1 && lGroup == s_iTraceMeasGroup
                   && quint32(lParam) == cChannel.iLastTraceMeasParameter) {
            cChannel.bTraceMeasComplete = 1;
        }
        return 0;
    }
    case DataSingleValue: {
        float adValues[3] = {};
        if (ZrmGetFloatResult(lHandle, &adValues[0], &adValues[1], &adValues[2]) != 0)
            return 0;
        cChannel.dScalar = adValues[0];
        cChannel.dAux1 = adValues[1];
        cChannel.dAux2 = adValues[2];
        cChannel.bScalarAvailable = 1;
        cChannel.bResultArrived = 1;
        return s_iWaitScalar;
    }
    case DataString:
        storeString(lHandle, cChannel, iRow);
        return 0;
    }
    return 0;
}

// A sensor error the driver files: the number for the error list, the bit of
// the standard event register it latches, and the per-channel register it
// pulses besides (or sets, for a failed zeroing). Besides the sensor's own
// codes, VkZrmLib's overrun is one: results of the sensor were lost.
struct CSensorError
{
    long lCode;
    qint32 iNumber;
    int iEventBit;
    // A register number, or s_iNone if no further register is touched.
    int iAlsoRegister;
};

constexpr int s_iNone = -1;

// Several library codes may share one number. For example, 0xD0000002 is filed as 52, latches the
// device error bit and pulses RegPowerWarning for the channel. Each code appears once, so the
// order of the rows does not matter.
const CSensorError s_acSensorErrors[] = {
    { 0xD0000001L, -200, s_iEventExecutionError, s_iNone },
    { 0xD000000AL, -200, s_iEventExecutionError, s_iNone },
    { 0xD000000BL, -200, s_iEventExecutionError, s_iNone },
    { 0xD000008BL, -200, s_iEventExecutionError, s_iNone },
    { 0xD0000040L, qint32(0xD0000040), s_iEventExecutionError, s_iNone },
    { 0xD0000002L, 52, s_iEventDeviceError, RegPowerWarning },
    { 0xD0000003L, -203, s_iEventExecutionError, s_iNone },
    { 0xD0000004L, -341, s_iEventDeviceError, RegZeroingFailed },
    { 0xD0000005L, -230, s_iEventExecutionError, RegPowerWarning },
    { 0xD0000006L, -230, s_iEventExecutionError, RegPowerWarning },
    { 0xD000000DL, -230, s_iEventExecutionError, RegPowerWarning },
    { 0xD000008AL, -230, s_iEventExecutionError, s_iNone },
    { 0xD0000008L, 51, s_iEventDeviceError, RegPowerWarning },
    { 0xD0000009L, 55, s_iEventDeviceError, RegPowerWarning },
    { 0xD000000CL, 56, s_iEventDeviceError, s_iNone },
    { 0xD0000080L, -300, s_iEventDeviceError, s_iNone },
    { 0xD0000081L, -220, s_iEventExecutionError, s_iNone },
    { 0xD0000082L, -220, s_iEventExecutionError, s_iNone },
    { 0xD0000083L, -310, s_iEventDeviceError, s_iNone },
    { 0xD0000084L, -102, s_iEventCommandError, s_iNone },
    { 0xD0000085L, -311, s_iEventDeviceError, s_iNone },
    { 0xD0000086L, -100, s_iEventCommandError, s_iNone },
    { 0xD0000089L, -100, s_iEventCommandError, s_iNone },
    { 0xD0000088L, 28, s_iEventDeviceError, s_iNone },
    { 0xD000008CL, -340, s_iEventDeviceError, RegCalibrationWarning },
    // Input buffer overrun.
    { s_lResultOverrun, -363, s_iEventDeviceError, s_iNone },
};

// Null means that the code is not in the table; ZrmErrorOccurredCallback then files nothing and
// leaves the registers alone.
const CSensorError* findSensorError(long lCode)
{
    for (const CSensorError& cError : s_acSensorErrors) {
        if (cError.lCode == lCode)
            return &cError;
    }
    return nullptr;
}

typedef long (*CRegistration)(ZrmNotifyCallback pCallback, long lContext);

// The two texts serve only the trace lines; the two pointers do the work. The spaces inside the
// texts are part of the traced output.
struct CCallbackSlot
{
    const char* pszRegistration;
    const char* pszCallback;
    CRegistration pRegister;
    ZrmNotifyCallback pCallback;
};

const CCallbackSlot s_acCallbacks[] = {
    { "ZrmSetNotifyCallbackDataAvailable", "      ZrmDataAvailableCallback,  0", ZrmSetNotifyCallbackDataAvailable,
      ZrmDataAvailableCallback },
    { "ZrmSetNotifyCallbackErrorOccurred", "      ZrmErrorOccurredCallback,  0", ZrmSetNotifyCallbackErrorOccurred,
      ZrmErrorOccurredCallback },
    { "ZrmSetNotifyCallbackStateChanged", "       ZrmStateChangedCallback,   0", ZrmSetNotifyCallbackStateChanged,
      ZrmStateChangedCallback },
    { "ZrmSetNotifyCallbackCommandAccepted", "    ZrmCommandAcceptedCallback, 0",
      ZrmSetNotifyCallbackCommandAccepted, ZrmCommandAcceptedCallback },
};

} // namespace

// Each notification files one result, the oldest in the library's queue. The type argument is not
// used, since fileOldestResult asks the library what that result is.
void ZrmDataAvailableCallback(long lHandle, long lType, long lContext)
{
    Q_UNUSED(lType);
    Q_UNUSED(lContext);
    CChannelRecord* pChannel = FindChannelRecord(lHandle);
    if (!pChannel || !isActive(*pChannel->pSession))
        return;
    quint16 iSignal;
    {
        CRecursiveLock cLock(pChannel->cMutex);
        iSignal = fileOldestResult(lHandle, *pChannel);
    }
    // The channel lock is given back first: the session lock comes before it.
    if (iSignal)
        signalUnderSessionLock(*pChannel->pSession, lHandle, iSignal);
}

// A removed sensor ends the waits on its handle and is not filed as an error. Other codes count
// only if the table lists them.
void ZrmErrorOccurredCallback(long lHandle, long lCode, long lContext)
{
    Q_UNUSED(lContext);
    int iChannel = 0;
    qint32 iSession = 0;
    CChannelRecord* pChannel = FindChannelRecord(lHandle, &iChannel, &iSession);
    if (!pChannel || !isActive(*pChannel->pSession))
        return;
    if (lCode == s_lSensorRemoved) {
        // Nothing answers any more: the callers waiting for the sensor learn it now.
        CRecursiveLock cLock(pChannel->pSession->cMutex);
        EndWaitsOfRemovedSensor(*pChannel->pSession, lHandle);
        return;
    }
    const CSensorError* pError = findSensorError(lCode);
    if (!pError)
        return;
    // Zeroed first, so the filed text is empty if the library writes none.
    char szText[s_iErrorTextSize] = {};
    ZrmGetErrorText(lCode, szText, sizeof(szText));
    // PushError finds the session by number and takes its lock itself. If the session is no longer
    // found, the registers are left alone too.
    if (PushError(iSession, pError->iNumber, szText) != 0)
        return;
    CSessionRecord& cSession = *pChannel->pSession;
    CRecursiveLock cLock(cSession.cMutex);
    PulseConditionBit(cSession, RegStandardEvent, 1u << pError->iEventBit);
    PulseConditionBit(cSession, RegSensorError, channelBit(iChannel));
    // A failed zeroing stays set as a condition of the channel, while the other registers in the
    // table only get a pulse.
    if (pError->iAlsoRegister == RegZeroingFailed)
        SetChannelCondition(cSession, RegZeroingFailed, iChannel, true);
    else if (pError->iAlsoRegister != s_iNone)
        PulseConditionBit(cSession, pError->iAlsoRegister, channelBit(iChannel));
}

void ZrmStateChangedCallback(long lHandle, long lState, long lContext)
{
    Q_UNUSED(lContext);
    int iChannel = 0;
    CChannelRecord* pChannel = FindChannelRecord(lHandle, &iChannel);
    if (!pChannel || !isActive(*pChannel->pSession))
        return;
    CSessionRecord& cSession = *pChannel->pSession;
    CRecursiveLock cLock(cSession.cMutex);
    // State 3 sets measuring and state 2 sets waiting for a trigger. Both bits are written on each
    // notification, so going from 2 to 3 clears one and sets the other, and a different state
    // clears both.
    SetChannelCondition(cSession, RegMeasuring, iChannel, lState == 3);
    SetChannelCondition(cSession, RegWaitingForTrigger, iChannel, lState == 2);
}

void ZrmCommandAcceptedCallback(long lHandle, long lCode, long lContext)
{
    Q_UNUSED(lContext);
    // The low byte is the group and the next byte the parameter: 0x030B is group 11, parameter 3,
    // which is the identification query.
    const quint16 iGroup = quint16(lCode & 0xFF);
    const quint16 iParameter = quint16((lCode >> 8) & 0xFF);
    int iChannel = 0;
    qint32 iSession = 0;
    CChannelRecord* pChannel = FindChannelRecord(lHandle, &iChannel, &iSession);
    if (!pChannel || !isActive(*pChannel->pSession))
        return;
    if (iGroup == s_iIdentificationGroup && iParameter == s_iIdentificationParameter) {
        // fileOldestResult reads the flag under the same channel lock. The block gives that lock
        // back before the session lock is taken below.
        CRecursiveLock cLock(pChannel->cMutex);
        pChannel->bOpeningAnswered = 1;
    }
    // The status is updated before the waits are signalled, so a caller that wakes up finds its
    // command already marked.
    if (UpdateCommandStatus(iSession, iChannel, iGroup, iParameter, true) != 0)
        return;
    CSessionRecord& cSession = *pChannel->pSession;
    CRecursiveLock cLock(cSession.cMutex);
    SignalWaitEntries(cSession, lHandle, iGroup, iParameter);
}

// Stops at the first failure and leaves the earlier callbacks registered; the error path of the
// opening unregisters them if no session is left.
long RegisterLibraryCallbacks()
{
    for (const CCallbackSlot& cSlot : s_acCallbacks) {
        const long lStatus = cSlot.pRegister(cSlot.pCallback, 0);
        TraceMem("%s(%s) returns 0x%08x", cSlot.pszRegistration, cSlot.pszCallback, unsigned(lStatus));
        if (lStatus != 0)
            return lStatus;
    }
    return 0;
}

// Clears every slot whether or not it was registered, so it also suits a registration that stopped
// halfway. The library's return values are ignored.
void UnregisterLibraryCallbacks()
{
    for (const CCallbackSlot& cSlot : s_acCallbacks) {
        TraceMem("Calling %s(0,0)", cSlot.pszRegistration);
        cSlot.pRegister(nullptr, 0);
    }
}
