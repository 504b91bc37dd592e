#pragma once

#include <QPixmap>
#include <QString>

// The fixed answers of the trace, timeslot, statistics and frequency-selective
// windows to the main window's questions. BaseDlg names some of them differently:
//   getMyIcon          -> getIcon
//   hasToolButton      -> hasToolbarButton
//   canHardcopy        -> canPrint
//   canSaveImage       -> canSaveToFile
//   isMeasurement      -> isMeasurementWindow
//   dimsSensorSettings -> dimGeneralSettings
// Every window of the table has a menu entry and a tool-bar button, is a
// measurement window, no data sink and dims nothing; the settings page, the
// data export and the graphics exports (print, clipboard, image) differ.
struct CWindowIdentity
{
    enum EWindow { Timeslot, Statistics, Trace, OTATrace, FQXSpectrum, FQXAclr, FQXAnalyzer };

    const char* pszName;
    const char* pszIcon;
    bool bCanSaveData;
    bool bHasSettings;
    bool bGraphicsExports;

    static const CWindowIdentity& of(EWindow eWindow);

    QString name() const { return QLatin1String(pszName); }
    QPixmap icon() const { return QPixmap(QLatin1String(pszIcon)); }
};

// The program-wide display preferences that the trace windows keep until they
// next apply their settings.
struct CTracePreferences
{
    bool bDisableTransparency = false;
    bool bDisableAntiAliasing = false;
    int iTrcPoints = 500;
    int iURate = 0; // ms before each trace
};
