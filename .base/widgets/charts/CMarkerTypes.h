#pragma once

#include <QtGlobal>

// The marker record of the trace chart and the delta-marker mode. Reached as
// CDlgMarkers::CMarkerSettings and CDlgMarkers::MrkMode, the dialog deriving
// from this; kept apart so that the editing logic shared by both marker
// dialogs needs no dialog class.
struct CMarkerTypes
{
    // The mode of a delta marker; stored in 32 bits, so any integer read from
    // settings is a value (outside 0 to 4 it is neither kind of marker).
    enum MrkMode : qint32 {
        MRK_FIXED_TIME = 0,
        MRK_DELTA_LEVEL_BACK = 1,
        MRK_DELTA_LEVEL_FWD = 2,
        MRK_NEXT_PEAK_BACK = 3,
        MRK_NEXT_PEAK_FWD = 4
    };

    // One reference and four delta markers (indexes 0 to 3 are delta markers
    // 1 to 4): user fields, written by the dialogs and the chart's own
    // interaction, and result fields, written only by the chart's marker
    // computation. Plain data, always copied whole.
    struct CMarkerSettings
    {
        bool bRefEnabled;
        qint32 iRefTrace;    // 0 average, 1 peak, 2 random (antennas 1 to 3)
        double dRefTime;     // s, used without Auto Peak
        bool bRefAutoPeak;
        double dRefPosTime;  // result, s
        double dRefPosLevel; // result, W
        bool bRefValid;      // result
        bool bDeltaEnabled[4];
        qint32 iDeltaTrace[4];
        double dDeltaTime[4];     // s, Fixed Time offset from the related marker
        double dDeltaLevel[4];    // dB, relative to the related marker's power
        qint32 iDeltaRef[4];      // 0 the reference, n delta marker n
        MrkMode eDeltaMode[4];
        double dDeltaPosTime[4];  // result, s
        double dDeltaPosLevel[4]; // result, W
        bool bDeltaValid[4];      // result
        double dDeltaExclTime[4]; // s skipped next to the related marker
    };

    static bool IsTimeMarker(MrkMode eMode) { return eMode == MRK_FIXED_TIME; }
    static bool IsLevelMarker(MrkMode eMode) { return quint32(eMode) - 1u < 4u; }
    static bool IsSecondaryInputMarker(MrkMode eMode) { return IsLevelMarker(eMode); }
};
