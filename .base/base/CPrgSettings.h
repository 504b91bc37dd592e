#pragma once

#include <QString>

class QSettings;

// Program-wide preferences. One record, CPrgSettings::s_cPrgSettings, serves
// the whole program: the preferences dialog edits it in the GUI thread, the
// main window stores it with its settings (group "SpecialFn") and hands its
// values to the windows and the device layer, and the dBm conversion of trace
// scans reads iTracePConv. Until the settings are read every flag is false,
// every number 0 and every text empty.
//
// iTracePConv is the field that other code calls tracePowerConversion.
struct CPrgSettings
{
    bool bEnableSensorTimo = false;  // use iSensorTimo
    int iSensorTimo = 0;             // USB communication time-out, ms
    bool bEnableMeasTimo = false;    // use iMeasTimo
    int iMeasTimo = 0;               // measurement time-out, ms
    bool bDisableTraceTransparency = false;
    bool bEnableTraceURate = false;  // use iTraceURate
    int iTraceURate = 0;             // additional video update time of traces, ms
    bool bEnableTracePoints = false; // use iTracePoints
    int iTracePoints = 0;            // number of video points of traces
    QString sOptions;                // debug options, separated by ";" or line ends
    bool bCtcNoInvert = false;       // copied and saved graphics keep their colours
    bool bCtcCustomSize = false;     // use iCtcWidth x iCtcHeight instead of 800 x 600
    int iCtcWidth = 0;               // pixels
    int iCtcHeight = 0;              // pixels
    bool bDisableLcd = false;
    bool bDisableAntiAliasing = false;
    QString sListSep;                // list separator of ".csv" files
    // Non-positive trace powers in dBm: 0 takes the absolute linear value,
    // L = 10 * log10(|P|) + 30; any other value clips to the minimum level.
    int iTracePConv = 0;

    // Group "SpecialFn" of a settings or project file; numbers out of the
    // preference dialog's limits are taken at the nearest limit.
    void read(QSettings& cSettings);
    void write(QSettings& cSettings) const;

    static CPrgSettings s_cPrgSettings;
};
