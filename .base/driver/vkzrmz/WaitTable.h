#pragma once

#include "WinEvent.h"

#include <QtGlobal>

struct CSessionRecord;
struct CWaitHandles;

// The session's wait table ties a sensor's library handle and a group and
// parameter (a command, or one of the result kinds) to a manual-reset event
// that the library callbacks signal. An event is made before its command is
// sent, so that a receipt that comes first is not lost.

// Takes the first free entry of the table for a sensor of the session, with a
// new unsignalled event named "event_<handle>_<group>_<parameter>". The caller
// holds the session lock. 0; VKZRMZ_ERROR_INVALID_VALUE for a handle that no
// channel of the session holds, VKZRMZ_ERROR_MAX_REGISTER_EVENTS when all 128
// entries are taken, VKZRMZ_ERROR_REGISTER_EVENT when no event could be made.
qint32 CreateWaitEvent(CSessionRecord& cSession, long lHandle, quint16 iGroup, quint16 iParameter,
                       winevent::HANDLE* phEvent);
// One event for the channel's sensor, or (channel -1) one for every channel
// that holds a sensor, in channel order, into pahHandles (room for 32). A
// channel without sensor gives none. On failure the events made are released
// and the count is 0. 0, VKZRMZ_ERROR_PARAMETER1 when the session is not open,
// or the failure of CreateWaitEvent.
qint32 RegisterWaitEvents(qint32 iSession, qint32 iChannel, quint16 iGroup, quint16 iParameter,
                          winevent::HANDLE* pahHandles, int* piCount);
// Closes the events and frees their entries. 0, or VKZRMZ_ERROR_PARAMETER1
// when the session is not open.
qint32 UnregisterWaitEvents(qint32 iSession, const winevent::HANDLE* pahHandles, int iCount);
// Waits up to iTimeoutMs for all the registered events and releases them. 0;
// iTimeoutStatus when the time ran out; VKZRMZ_LIBRARY_DISCONNECTED when the
// sensor of an event left the bus meanwhile; or the failure of UnregisterWaitEvents.
qint32 AwaitWaitEvents(qint32 iSession, const CWaitHandles& cHandles, quint32 iTimeoutMs, qint32 iTimeoutStatus);
// Signals every entry of the sensor as ended by its removal, so that its
// waiters give up at once; the caller holds the session lock.
void EndWaitsOfRemovedSensor(CSessionRecord& cSession, long lHandle);
// Signals every entry of the sensor with that group and parameter; the caller
// holds the session lock.
void SignalWaitEntries(CSessionRecord& cSession, long lHandle, quint16 iGroup, quint16 iParameter);
