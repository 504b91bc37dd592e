#pragma once

#include <QString>
#include <QStringList>

// The HTML pages of the sensor window and the texts of its information
// page, built from what the sensor and the driver report. Every reported
// text is HTML-escaped before it goes into the markup.
namespace SensorPages {

// A power limit in W (legacy sensors): "---" unless positive, else dBm "%2.1f dBm".
QString powerFromWatts(double dWatts);
// A power limit that the sensor reports in dBm (new generation); "---" when it is no number.
QString powerFromDbm(const QString& sItem);
// A frequency limit: "%4.3f GHz" from 1 GHz on, else "%4.3f MHz".
QString frequency(double dHz);

// The antenna flags of the "ota" telegram from the three antenna type items
// (bFound false for an item the sensor does not have): bit k for a present
// antenna (its text without "not"), bit k + 4 when its type ends in "G".
unsigned antennaFlags(const QString asTypes[3], const bool abFound[3]);

// The S-parameter state of a sensor.
struct SPara
{
    QStringList lstSets; // "number:name" entries, or one bare mnemonic
    bool bOn = false;
    int iSet = 0;
    bool bChangeable = false;

    // The set number whose entry exists: iSet, else the first entry's number.
    static int validSet(const QStringList& lstSets, int iSet);
    // "S-Para Corr": "Off  (N/A)" without sets, else "On"/"Off" and "  (entry)".
    QString correctionText() const;
    QString availableText() const;
    // The "spara" telegram: on, changeable, set number, then the entries joined with "|".
    QString telegram() const;
};

// The information page of one sensor.
struct Info
{
    QString sType, sSerial, sTechnology, sSwBuild, sFpgaBuild;
    QString sMinPower, sMaxPower, sMinFreq, sMaxFreq, sCalibration;
    SPara cSPara;
    bool bFreqSelective = false;
    bool bIq = false;

    QString page() const;
};

// The page of an extended-information read: a table of the "key:value" lines.
QString infoTable(const QString& sInfo);
// The page of a passed self test, pass and fail coloured.
QString selfTestPassed(const QString& sReport);
QString selfTestFailed(const QString& sError);
// The page of the legacy driver's usage report, "<--" shown as " used by ";
// empty for an empty report.
QString usagePage(const QString& sReport);

} // namespace SensorPages
