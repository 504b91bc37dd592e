#pragma once

#include <QLatin1String>
#include <QString>

// Reads the "key: value" lines of a sensor's information text and converts
// the linear powers it and the sensor's limit queries report.
class CSensorInfoText
{
public:
    // The lines whose keys contain a minimum and a maximum key; later lines
    // overwrite earlier ones, a value that is no number reads 0.
    struct Range
    {
        bool bMin = false;
        bool bMax = false;
        double dMin = 0.0;
        double dMax = 0.0;
    };

    static Range range(const QString& sInfo, QLatin1String sMinKey, QLatin1String sMaxKey);

    // The key of a line: the text before its first colon.
    static QString lineKey(const QString& sLine);
    // The value of the first line whose key starts with sKey (any case),
    // blanks simplified; false when no line has such a key.
    static bool value(const QString& sInfo, const QString& sKey, QString& sValue);

    // W to dBm; 0 W counts as 1e-12 W, so that it reads -90 dBm.
    static double wattToDbm(double dWatt);
};
