/*
 * Serves the exported status calls: a caller's register number is turned into one of the session's
 * registers, which is then read or changed under the session lock. Calls on a single register go
 * through CRegisterAccess, whose status() has to be tested before its session() or reg() is used.
 * Filter and event words are written by vkzrmz_SetBitInRegisters, which for an event also renews
 * the parent's summary bit, while the enable word is changed in place.
 */
#include "SessionRecord.h"
#include "SessionTable.h"
#include "StatusRegisters.h"
#include "vkzrmz.h"

namespace {

constexpr qint32 s_iFirstApiRegister = 1;
constexpr qint32 s_iLastApiRegister = 12;

// Register index of each API register number 1 to 12.
constexpr int s_aiApiRegisters[] = {
    RegSensorPresent, RegSensorError, RegZeroing, RegMeasuring, RegWaitingForTrigger, RegInitialising,
    10, 11, RegPowerWarning, 13, RegCalibrationWarning, RegZeroingFailed
};

enum ECatchDirection { CatchNone = 0, CatchRising = 1, CatchFalling = 2, CatchBoth = 3 };

// The session with its lock and the register that an API number names, or the
// status that refuses the call.
class CRegisterAccess
{
public:
    // The lock is held until the object dies, so a call's checks and its changes run under one
    // lock. Number 3, for example, passes the range check and reads entry 3 - 1 = 2 of the table,
    // RegZeroing.
    CRegisterAccess(qint32 iSession, qint32 iRegister)
        : m_cLock(iSession)
    {
        if (!m_cLock.session())
            m_iStatus = VKZRMZ_ERROR_PARAMETER1;
        else if (iRegister < s_iFirstApiRegister || iRegister > s_iLastApiRegister)
            m_iStatus = VKZRMZ_ERROR_PARAMETER3;
        else
            m_iIndex = s_aiApiRegisters[iRegister - s_iFirstApiRegister];
    }

    qint32 status() const { return m_iStatus; }
    int index() const { return m_iIndex; }
    CSessionRecord& session() const { return *m_cLock.session(); }
    // Valid only while status() is 0: without a session the pointer is null, and for a refused
    // number m_iIndex is still 0 and would name RegSensorPresent.
    CStatusRegister& reg() const { return m_cLock.session()->acRegisters[m_iIndex]; }

private:
    CSessionLock m_cLock;
    qint32 m_iStatus = 0;
    int m_iIndex = 0;
};

} // namespace

extern "C" {

qint32 vkzrmz_status_checkCondition(qint32 iSession, qint32 iRegister, quint32 iMask, quint16* pbResult)
{
    CRegisterAccess cAccess(iSession, iRegister);
    if (cAccess.status())
        return cAccess.status();
    if (pbResult)
        *pbResult = (cAccess.reg().iCondition & iMask) ? 1 : 0;
    return 0;
}

qint32 vkzrmz_status_catchEvent(qint32 iSession, qint32 iRegister, quint32 iMask, qint32 iDirection)
{
    CRegisterAccess cAccess(iSession, iRegister);
    if (cAccess.status())
        return cAccess.status();
    if (iDirection < CatchNone || iDirection > CatchBoth)
        return VKZRMZ_ERROR_PARAMETER4;
    const CStatusRegister& cRegister = cAccess.reg();
    const bool bRising = iDirection == CatchRising || iDirection == CatchBoth;
    const bool bFalling = iDirection == CatchFalling || iDirection == CatchBoth;
    // Only the bits of iMask change. With iMask 2 and CatchRising, bit 1 joins the positive filter
    // and leaves the negative one; CatchNone takes it out of both, so its changes latch no event.
    const quint32 iPositive = bRising ? (cRegister.iPositiveFilter | iMask) : (cRegister.iPositiveFilter & ~iMask);
    const quint32 iNegative = bFalling ? (cRegister.iNegativeFilter | iMask) : (cRegister.iNegativeFilter & ~iMask);
    vkzrmz_SetBitInRegisters(cAccess.session(), cAccess.index(), WordPositiveFilter, &iPositive);
    vkzrmz_SetBitInRegisters(cAccess.session(), cAccess.index(), WordNegativeFilter, &iNegative);
    return 0;
}

qint32 vkzrmz_status_checkEvent(qint32 iSession, qint32 iRegister, quint32 iMask, quint32 iClearMask,
                                quint16* pbResult)
{
    CRegisterAccess cAccess(iSession, iRegister);
    if (cAccess.status())
        return cAccess.status();
    const quint32 iEvent = cAccess.reg().iEvent;
    if (pbResult)
        *pbResult = (iEvent & iMask) ? 1 : 0;
    // The result comes from the events before clearing: event word 6 with both masks 2 gives 1 and
    // writes back 4. Even a clear mask of 0 leads to a write, which sets the parent's bit anew
    // from the enabled events that remain.
    const quint32 iCleared = iEvent & ~iClearMask;
    vkzrmz_SetBitInRegisters(cAccess.session(), cAccess.index(), WordEvent, &iCleared);
    return 0;
}

qint32 vkzrmz_status_enableEventNotification(qint32 iSession, qint32 iRegister, quint32 iMask)
{
    CRegisterAccess cAccess(iSession, iRegister);
    if (cAccess.status())
        return cAccess.status();
    // Nothing is passed to the parent here; the new mask first counts at the next event or
    // condition write of this register.
    cAccess.reg().iEnable |= iMask;
    return 0;
}

qint32 vkzrmz_status_disableEventNotification(qint32 iSession, qint32 iRegister, quint32 iMask)
{
    CRegisterAccess cAccess(iSession, iRegister);
    if (cAccess.status())
        return cAccess.status();
    cAccess.reg().iEnable &= ~iMask;
    return 0;
}

qint32 vkzrmz_status_registerWindowMessage(qint32 iSession, quint32 /*iWindow*/, quint32 iMessage)
{
    CSessionLock cLock(iSession);
    if (!cLock.session())
        return VKZRMZ_ERROR_PARAMETER1;
    cLock.session()->iWindowMessage = iMessage;
    return 0;
}

qint32 vkzrmz_status_preset(qint32 iSession)
{
    CSessionLock cLock(iSession);
    if (!cLock.session())
        return VKZRMZ_ERROR_PARAMETER1;
    return vkzrmz_InitializeRegisters(*cLock.session());
}

} // extern "C"
