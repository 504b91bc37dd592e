#pragma once

#include <QtGlobal>

// Resolution filter of the frequency-selective sensor.
enum FQX_FILTER : qint32 {
    FQX_FILTER_AUTO = 0,   // the sensor selects the filter
    FQX_FILTER_FLAT = 1,
    FQX_FILTER_NORM = 2,
    FQX_FILTER_LTE = 3,
    FQX_FILTER_3GPP = 4,
    FQX_FILTER_UNKNOWN = 5 // a read-back that names no known filter
};

// Settings of the frequency-selective sensor that every measurement set-up
// of that sensor sends along. A plain value; its owner fills every field.
// Values outside the named ones are tolerated and send fewer commands.
struct CFqxSettings
{
    enum ERefSource { REF_INTERNAL = 0, REF_REFIO = 1, REF_CLKIO = 2, REF_USB = 3 };
    enum EAttenuation { ATT_AUTO = 0, ATT_0DB = 1, ATT_30DB = 2 };
    enum EAveraging { AVG_POWER = 0, AVG_VIDEO = 1, AVG_LINEAR = 2 };

    qint32 refSource = REF_INTERNAL;       // ERefSource
    double refFrequency = 0.0;             // Hz, of an external reference (refSource not internal)
    qint32 attenuation = ATT_AUTO;         // EAttenuation
    bool freqTracking = false;
    FQX_FILTER filter = FQX_FILTER_AUTO;
    double resBandwidth = 0.0;             // Hz
    qint32 averagingType = AVG_POWER;      // EAveraging
};

// What the frequency-selective sensor reports in effect, read back after
// each result and queued beside it. Starts all zero and not valid.
struct CFqxMeasData
{
    bool valid = false;                    // a read-back has succeeded completely
    FQX_FILTER filter = FQX_FILTER_AUTO;
    double resBandwidth = 0.0;             // Hz
    bool freqTracking = false;
    double trackedFrequency = 0.0;         // Hz
    double attenuation = 0.0;              // dB
};
