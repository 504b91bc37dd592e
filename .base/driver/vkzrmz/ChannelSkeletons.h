#pragma once

#include <QtGlobal>

// The shapes that the per-channel calls of the driver interface share. Each
// checks that the session is open and that the channel holds a sensor
// (VKZRMZ_ERROR_PARAMETER2 otherwise), sends its command, and returns a
// negative status of the command, else the result of vkzrmz_checkStatus.
// pszCommand is the short form of the command row.

// Setters. A boolean and an enumeration go out as their 32-bit API value
// unchanged; a real is rounded to single precision first.
qint32 SetChannelInteger(qint32 iSession, qint32 iChannel, const char* pszCommand, qint32 iValue);
qint32 SetChannelBoolean(qint32 iSession, qint32 iChannel, const char* pszCommand, quint16 bValue);
qint32 SetChannelReal(qint32 iSession, qint32 iChannel, const char* pszCommand, double dValue);
// Getters: a null result pointer is skipped; on a failed query the result is
// left as it was.
qint32 GetChannelInteger(qint32 iSession, qint32 iChannel, const char* pszCommand, qint32* piValue);
qint32 GetChannelBoolean(qint32 iSession, qint32 iChannel, const char* pszCommand, quint16* pbValue);
qint32 GetChannelReal(qint32 iSession, qint32 iChannel, const char* pszCommand, double* pdValue);
// A command without value.
qint32 SendChannelCommand(qint32 iSession, qint32 iChannel, const char* pszCommand);
