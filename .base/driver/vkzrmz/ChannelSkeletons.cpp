/*
 * Carries out the per-channel setters, getters and plain commands through two helpers, write and
 * read. Both check the channel first, then use vkzrmz_WriteCommand or vkzrmz_ReadValue, and ask
 * vkzrmz_checkStatus only if that gave no negative status. The public functions merely convert
 * between the caller's type and the 32-bit form that the command paths expect.
 */
#include "ChannelSkeletons.h"

#include "SessionTable.h"
#include "ValueCache.h"
#include "vkzrmz.h"

namespace {

qint32 write(qint32 iSession, qint32 iChannel, const char* pszCommand, const void* pValue)
{
    if (!CheckChannel(iSession, iChannel))
        return VKZRMZ_ERROR_PARAMETER2;
    const qint32 iStatus = vkzrmz_WriteCommand(iSession, iChannel, pszCommand, pValue);
    return iStatus < 0 ? iStatus : vkzrmz_checkStatus(iSession);
}

// Asks the command into a 4-byte slot that starts as 0 and, when that
// succeeds, hands the slot to fStore and returns the status check.
template <typename Store>
qint32 read(qint32 iSession, qint32 iChannel, const char* pszCommand, Store fStore)
{
    if (!CheckChannel(iSession, iChannel))
        return VKZRMZ_ERROR_PARAMETER2;
    quint32 iSlot = 0;
    const qint32 iStatus = vkzrmz_ReadValue(iSession, iChannel, pszCommand, &iSlot, sizeof(iSlot));
    if (iStatus < 0)
        return iStatus;
    // The value is stored before the status check, so it reaches the caller even when that check
    // reports an instrument error.
    fStore(iSlot);
    return vkzrmz_checkStatus(iSession);
}

} // namespace

qint32 SetChannelInteger(qint32 iSession, qint32 iChannel, const char* pszCommand, qint32 iValue)
{
    return write(iSession, iChannel, pszCommand, &iValue);
}

qint32 SetChannelBoolean(qint32 iSession, qint32 iChannel, const char* pszCommand, quint16 bValue)
{
    return SetChannelInteger(iSession, iChannel, pszCommand, qint32(bValue));
}

qint32 SetChannelReal(qint32 iSession, qint32 iChannel, const char* pszCommand, double dValue)
{
    // The command paths read a real through a float pointer, so passing the address of the double
    // would send a wrong number.
    const float dSingle = float(dValue);
    return write(iSession, iChannel, pszCommand, &dSingle);
}

qint32 GetChannelInteger(qint32 iSession, qint32 iChannel, const char* pszCommand, qint32* piValue)
{
    return read(iSession, iChannel, pszCommand, [piValue](quint32 iSlot) {
        if (piValue)
            *piValue = qint32(iSlot);
    });
}

qint32 GetChannelBoolean(qint32 iSession, qint32 iChannel, const char* pszCommand, quint16* pbValue)
{
    return read(iSession, iChannel, pszCommand, [pbValue](quint32 iSlot) {
        // The low 16 bits are kept, which is enough for 0 and 1.
        if (pbValue)
            *pbValue = quint16(iSlot);
    });
}

qint32 GetChannelReal(qint32 iSession, qint32 iChannel, const char* pszCommand, double* pdValue)
{
    return read(iSession, iChannel, pszCommand, [pdValue](quint32 iSlot) {
        // The slot holds the bit pattern of a float, not a number to convert: 0x41200000 becomes
        // 10.0.
        if (pdValue)
            *pdValue = double(cacheBitsToFloat(iSlot));
    });
}

qint32 SendChannelCommand(qint32 iSession, qint32 iChannel, const char* pszCommand)
{
    return write(iSession, iChannel, pszCommand, nullptr);
}
