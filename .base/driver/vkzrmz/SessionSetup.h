#pragma once

#include <QtGlobal>

struct CChannelRecord;
struct CSessionRecord;

// Pieces that opening a session, adding a sensor and resetting share.

// The default set-up of a channel (or of every channel, -1): identification,
// the feature list, then the limits, or "SYST:INIT" when the sensor refused
// the feature query. The status of the last command.
qint32 vkzrmz_defaultInstrSetup(qint32 iSession, qint32 iChannel);
// "*RST", the default set-up and the status check, stopping at the first failure.
qint32 ResetChannel(qint32 iSession, qint32 iChannel);
// Asks "*IDN" into a buffer of 2048 bytes, once more when the first answer is
// ten question marks, and stores the sensor type in the channel record.
qint32 IdentifyChannel(qint32 iSession, qint32 iChannel, CChannelRecord& cChannel, bool bIdQuery);
// A new channel record of the session with an empty value cache.
CChannelRecord* NewChannelRecord(CSessionRecord* pSession);
// Marks the rows that every sensor supports (initialisation, features, limits,
// identification, reset); VKZRMZ_ERROR_COMMAND_NOT_FOUND when the command
// table lacks one of them.
qint32 MarkBasicRows(CChannelRecord& cChannel);
