#pragma once

#include <QtGlobal>

// The sensor driver interface: every vkzrmz_* call returns a signed 32-bit
// status, 0 for success, positive for a warning and negative for an error.
// Codes of VkZrmLib (0xC00000xx, 0xD00000xx) are passed through unchanged.
//
// Sessions and channels are numbered 1 to 32; a boolean is an unsigned 16-bit
// 0 or 1.

constexpr qint32 VKZRMZ_ERROR_PARAMETER1 = qint32(0xBFFC0001);
constexpr qint32 VKZRMZ_ERROR_PARAMETER2 = qint32(0xBFFC0002);
constexpr qint32 VKZRMZ_ERROR_PARAMETER3 = qint32(0xBFFC0003);
constexpr qint32 VKZRMZ_ERROR_PARAMETER4 = qint32(0xBFFC0004);
constexpr qint32 VKZRMZ_ERROR_PARAMETER5 = qint32(0xBFFC0005);
constexpr qint32 VKZRMZ_ERROR_INSTRUMENT_ERROR = qint32(0xBFFC09F0);
constexpr qint32 VKZRMZ_ERROR_COMMAND_NOT_FOUND = qint32(0xBFFC09F7);
constexpr qint32 VKZRMZ_ERROR_COMMAND_NOT_SUPPORTED = qint32(0xBFFC09F8);
constexpr qint32 VKZRMZ_ERROR_INVALID_VALUE = qint32(0xBFFC09F9);
constexpr qint32 VKZRMZ_ERROR_INCORRECT_CHANNEL = qint32(0xBFFC09FA);
constexpr qint32 VKZRMZ_ERROR_TIMEOUT = qint32(0xBFFC09FB);
constexpr qint32 VKZRMZ_ERROR_MAX_REGISTER_EVENTS = qint32(0xBFFC09FC);
constexpr qint32 VKZRMZ_ERROR_REGISTER_EVENT = qint32(0xBFFC09FD);
constexpr qint32 VKZRMZ_ERROR_SENSOR_ASSIGNED_TO_CHANNEL = qint32(0xBFFC09FE);
constexpr qint32 VKZRMZ_ERROR_SMALL_BUFFER = qint32(0xBFFC09FF);

// Status codes of VkZrmLib that the driver looks at.
constexpr qint32 VKZRMZ_LIBRARY_DISCONNECTED = qint32(0xC0000005);

extern "C" {

// Opening and closing. The opening calls write the session number (0 on failure).
qint32 vkzrmz_init(const char* pszResource, quint16 bIdQuery, quint16 bReset, quint32* piSession);
qint32 vkzrmz_init_long_distance(quint16 bIdQuery, quint16 bReset, const char* pszResource, quint32* piSession);
// The device layer's opening call; it clears the 256 lines of pszErrorLines.
qint32 vkzrmz_lma_init(const char* pszResource, quint16 bIdQuery, quint16 bReset, quint32* piSession,
                       char pszErrorLines[256][128]);
// Opens a further sensor on channel 2 to 31 of an open session.
qint32 vkzrmz_AddSensor(qint32 iSession, qint32 iChannel, const char* pszResource, quint16 bIdQuery, quint16 bReset);
qint32 vkzrmz_CloseSensor(qint32 iSession, qint32 iChannel);
// Closes a whole session; 0 closes every open session.
qint32 vkzrmz_close(qint32 iSession);
// "*RST", the default set-up and the status check.
qint32 vkzrmz_chan_reset(qint32 iSession, qint32 iChannel);
// The time-out of every wait for a receipt or an answer, for all sessions; 25000 ms at start.
qint32 vkzrmz_setTimeout(quint32 iMs);
qint32 vkzrmz_getTimeout(quint32* piMs);

// Commands. The value of a write points to a qint32 (integer or enumeration API
// value), a float or a text, as the sensor types the command; channel -1
// addresses every channel that holds a sensor.
qint32 vkzrmz_WriteCommand(qint32 iSession, qint32 iChannel, const char* pszCommand, const void* pValue);
// Asks the command and reads the answer from the value cache into pResult.
// A result buffer that holds "Uptime" asks for the uptime entry alone.
qint32 vkzrmz_ReadValue(qint32 iSession, qint32 iChannel, const char* pszCommand, void* pResult, qint32 iSize);
// VKZRMZ_ERROR_INSTRUMENT_ERROR when the sensor reported an error since the last check.
qint32 vkzrmz_checkStatus(qint32 iSession);
qint32 vkzrmz_chans_abort(qint32 iSession);
// Sends the command as written and the value text; neither may hold a line end.
qint32 vkzrmz_WriteCustomCommand(qint32 iSession, qint32 iChannel, const char* pszCommand, const char* pszValue);
// Asks the command (with the parameter text when it is not empty) and writes the
// answer into pszBuffer and the command's cached type into piType.
qint32 vkzrmz_ReadCustom(qint32 iSession, qint32 iChannel, const char* pszCommand, const char* pszParameter,
                         char* pszBuffer, qint32 iSize, qint32* piType);

// Session-wide calls.
qint32 vkzrmz_chans_getCount(qint32 iSession, quint32* piCount);
qint32 vkzrmz_chans_initiate(qint32 iSession);
qint32 vkzrmz_chans_zero(qint32 iSession);
qint32 vkzrmz_scope_fastZero(qint32 iSession);
qint32 vkzrmz_chans_isZeroingComplete(qint32 iSession, quint16* pbComplete);

} // extern "C"
