#pragma once

#include <QtGlobal>

#include <string>

struct CChannelRecord;

// The write and query paths are declared with the driver interface in
// vkzrmz.h; these are the pieces they share with the callbacks and the
// driver's other calls.

// The command upper-cased into sText, and the row it spells, or -1.
int UpperCasedRow(const char* pszCommand, std::string& sText);
// Follows a command through its receipt: the write path calls it with
// bAccepted false just before it sends, the receipt callback with true. Keeps
// the zeroing and initialising registers and, when "INIT:IMM" is accepted,
// clears the channel's result flags. 0, or VKZRMZ_ERROR_PARAMETER1 when the
// session is not open.
qint32 UpdateCommandStatus(qint32 iSession, qint32 iChannel, quint16 iGroup, quint16 iParameter, bool bAccepted);
// True when the channel's sensor supports the command of that group and parameter.
bool IsCommandSupported(qint32 iSession, qint32 iChannel, quint16 iGroup, quint16 iParameter);
// Asks the row's command as sText on one channel and waits for its receipt,
// unless the row is a pulse result of an armed trace measurement, which comes
// by itself. The channel's record goes to ppChannel. 0,
// VKZRMZ_ERROR_INCORRECT_CHANNEL, VKZRMZ_ERROR_COMMAND_NOT_SUPPORTED,
// VKZRMZ_ERROR_TIMEOUT, a wait-table error or the library's send status.
qint32 QueryChannel(qint32 iSession, qint32 iChannel, int iRow, const std::string& sText, CChannelRecord** ppChannel);
