/*
 * Looks up a window's fixed properties in a static table indexed directly by the enum value.
 */
#include "CWindowIdentity.h"

const CWindowIdentity& CWindowIdentity::of(EWindow eWindow)
{
    // The rows must stay in the order of EWindow, as nothing checks the index: FQXSpectrum is 4
    // and so gives "FQX Signal Check".
    static const CWindowIdentity s_acTable[] = {
        {"Timeslot", ":/32points/action_timeslot.png", false, true, true},
        {"Statistics", ":/32points/action_stat.png", true, true, true},
        {"Trace", ":/32points/action_trace.png", true, true, true},
        {"OTA Trace", ":/32points/action_otatrace.png", true, true, true},
        {"FQX Signal Check", ":/32points/action_fqxsigcheck.png", false, false, false},
        {"FQX ACLR", ":/32points/action_fqxaclr.png", false, true, false},
        {"FQX IQ Analyzer", ":/32points/action_fqxanalyzer.png", false, true, false},
    };
    return s_acTable[eWindow];
}
