/*
 * Looks up a window's fixed properties in one shared table, whose row order must match the values
 * of EWindow.
 */
#include "CWindowIdentity.h"

const CWindowIdentity& CWindowIdentity::of(EWindow eWindow)
{
    static const CWindowIdentity s_acTable[] = {
        {"Timeslot", ":/32points/action_timeslot.png", false},
        {"Statistics", ":/32points/action_stat.png", true},
        {"Trace", ":/32points/action_trace.png", true},
        {"OTA Trace", ":/32points/action_otatrace.png", true},
    };
    return s_acTable[eWindow];
}
