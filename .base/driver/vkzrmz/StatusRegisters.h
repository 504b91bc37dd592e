#pragma once

#include <QtGlobal>

struct CSessionRecord;

// The 16 status registers of a session. Per-channel registers carry bit n for
// channel n; the summaries pass a latched, enabled event on to their parent.
enum ERegister {
    RegSensorPresent = 0,
    RegSensorError = 1,
    RegQuestionableSummary = 2,
    RegStandardEvent = 3,
    RegStatusByte = 4,
    RegOperationSummary = 5,
    RegZeroing = 6,
    RegMeasuring = 7,
    RegWaitingForTrigger = 8,
    RegInitialising = 9,
    RegPowerWarning = 12,
    RegCalibrationWarning = 14,
    RegZeroingFailed = 15
};

enum ERegisterWord {
    WordCondition = 0,
    WordPositiveFilter = 1,
    WordNegativeFilter = 2,
    WordEvent = 3
};

// Bits of the standard event register (device, execution and command error)
// and of the status byte (the error list holds an entry).
constexpr int s_iEventDeviceError = 3;
constexpr int s_iEventExecutionError = 4;
constexpr int s_iEventCommandError = 5;
constexpr int s_iStatusByteErrorQueue = 2;

// Writes one word of a register. A condition write latches the rising bits
// that the positive filter holds and the falling bits that the negative filter
// holds into the event word; whether that latched an enabled bit (or, for an
// event write, whether the event word holds one) sets or clears the register's
// bit in its parent by a condition write there. The caller holds the session
// lock. 0, or VKZRMZ_ERROR_PARAMETER2 / 3 for a register or word out of range.
qint32 vkzrmz_SetBitInRegisters(CSessionRecord& cSession, int iRegister, int iWord, const quint32* piValue);
// All words 0, every positive filter all ones, the enables of both summaries
// all ones and the status byte's enable 138.
qint32 vkzrmz_InitializeRegisters(CSessionRecord& cSession);

// Condition writes that set or clear one bit, a channel's bit, or set and at
// once clear it so that the rise is latched. Channel 32 has no bit and changes nothing.
void SetConditionBit(CSessionRecord& cSession, int iRegister, quint32 iMask, bool bSet);
void SetChannelCondition(CSessionRecord& cSession, int iRegister, int iChannel, bool bSet);
void PulseConditionBit(CSessionRecord& cSession, int iRegister, quint32 iMask);
