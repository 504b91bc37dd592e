/*
 * Keeps a session's status registers as a tree and carries changes from a register up to its
 * parent. vkzrmz_SetBitInRegisters stores a word and, for a condition or an event, sets or clears
 * the parent's bit through SetConditionBit, which calls it again for the parent. The status byte
 * has no parent and ends this recursion. vkzrmz_InitializeRegisters assigns the words directly, so
 * a reset latches nothing and passes nothing on.
 */
#include "StatusRegisters.h"

#include "SessionRecord.h"
#include "vkzrmz.h"

namespace {

struct CParentBit
{
    int iRegister;
    int iBit;
};

constexpr int s_iNoParent = -1;

// The parent register and bit of each register's summary.
constexpr CParentBit s_acParents[s_iRegisterCount] = {
    { RegStatusByte, 1 },           // sensor present
    { RegStatusByte, 1 },           // sensor error
    { RegStatusByte, 3 },           // questionable summary
    { RegStatusByte, 5 },           // standard event register
    { s_iNoParent, 0 },             // status byte
    { RegStatusByte, 7 },           // operation summary
    { RegOperationSummary, 0 },     // zeroing in progress
    { RegOperationSummary, 4 },     // measuring
    { RegOperationSummary, 5 },     // waiting for trigger
    { RegOperationSummary, 10 },    // initialising
    { RegOperationSummary, 11 },
    { RegOperationSummary, 12 },
    { RegQuestionableSummary, 3 },  // power warning
    { RegQuestionableSummary, 4 },
    { RegQuestionableSummary, 8 },  // calibration warning
    { RegQuestionableSummary, 3 },  // zeroing failed
};

// 138 is 128 + 8 + 2, the bits 7, 3 and 1 that s_acParents gives to the operation summary, the
// questionable summary and the two sensor registers.
constexpr quint32 s_iStatusByteEnable = 138;

} // namespace

qint32 vkzrmz_SetBitInRegisters(CSessionRecord& cSession, int iRegister, int iWord, const quint32* piValue)
{
    if (iRegister < 0 || iRegister >= s_iRegisterCount)
        return VKZRMZ_ERROR_PARAMETER2;
    CStatusRegister& cRegister = cSession.acRegisters[iRegister];
    const quint32 iValue = *piValue;
    bool bSummary = false;
    switch (iWord) {
    case WordPositiveFilter:
        cRegister.iPositiveFilter = iValue;
        return 0;
    case WordNegativeFilter:
        cRegister.iNegativeFilter = iValue;
        return 0;
    case WordEvent:
        cRegister.iEvent = iValue;
        bSummary = (cRegister.iEvent & cRegister.iEnable) != 0;
        break;
    case WordCondition: {
        // The edges are found against the old condition, so it is overwritten only after they are
        // latched. Going from 0 to 2 with a positive filter of all ones latches 2; going back to 0
        // with a negative filter of 0 latches nothing, which clears the parent's bit although
        // iEvent keeps the 2.
        const quint32 iOld = cRegister.iCondition;
        const quint32 iLatched = (~iOld & iValue & cRegister.iPositiveFilter)
                                 | (iOld & ~iValue & cRegister.iNegativeFilter);
        cRegister.iEvent |= iLatched;
        bSummary = (iLatched & cRegister.iEnable) != 0;
        cRegister.iCondition = iValue;
        break;
    }
    default:
        return VKZRMZ_ERROR_PARAMETER3;
    }
    const CParentBit& cParent = s_acParents[iRegister];
    if (cParent.iRegister != s_iNoParent)
        SetConditionBit(cSession, cParent.iRegister, 1u << cParent.iBit, bSummary);
    return 0;
}

qint32 vkzrmz_InitializeRegisters(CSessionRecord& cSession)
{
    for (CStatusRegister& cRegister : cSession.acRegisters) {
        // Registers other than the three set after the loop keep an enable of 0, so their events
        // raise no parent bit until a caller enables them.
        cRegister = CStatusRegister();
        cRegister.iPositiveFilter = ~0u;
    }
    cSession.acRegisters[RegQuestionableSummary].iEnable = ~0u;
    cSession.acRegisters[RegOperationSummary].iEnable = ~0u;
    cSession.acRegisters[RegStatusByte].iEnable = s_iStatusByteEnable;
    return 0;
}

void SetConditionBit(CSessionRecord& cSession, int iRegister, quint32 iMask, bool bSet)
{
    const quint32 iOld = cSession.acRegisters[iRegister].iCondition;
    const quint32 iNew = bSet ? (iOld | iMask) : (iOld & ~iMask);
    vkzrmz_SetBitInRegisters(cSession, iRegister, WordCondition, &iNew);
}

void SetChannelCondition(CSessionRecord& cSession, int iRegister, int iChannel, bool bSet)
{
    // A mask of 0 must not be written: an unchanged condition latches nothing and would clear the
    // register's bit in its parent.
    if (const quint32 iMask = channelBit(iChannel))
        SetConditionBit(cSession, iRegister, iMask, bSet);
}

void PulseConditionBit(CSessionRecord& cSession, int iRegister, quint32 iMask)
{
    if (!iMask)
        return;
    // For an enabled bit that was clear and passes the positive filter, the first write raises the
    // parent's bit and the second clears it again, while iEvent keeps the rise.
    SetConditionBit(cSession, iRegister, iMask, true);
    SetConditionBit(cSession, iRegister, iMask, false);
}
