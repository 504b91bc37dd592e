/*
 * Picks values out of "key: value" text line by line and converts watts to dBm, keeping no state
 * between calls.
 */
#include "CSensorInfoText.h"

#include <QStringList>

#include <cmath>

CSensorInfoText::Range CSensorInfoText::range(const QString& sInfo, QLatin1String sMinKey, QLatin1String sMaxKey)
{
    Range cRange;
    for (const QString& sLine : sInfo.split(QLatin1Char('\n'))) {
        const QString sKey = lineKey(sLine);
        // Takes only the text between the first and second colon; a number followed by a unit,
        // such as "6 GHz", reads 0.
        const double dValue = sLine.section(QLatin1Char(':'), 1, 1).simplified().toDouble();
        if (sKey.contains(sMinKey, Qt::CaseInsensitive)) {
            cRange.dMin = dValue;
            cRange.bMin = true;
        }
        if (sKey.contains(sMaxKey, Qt::CaseInsensitive)) {
            cRange.dMax = dValue;
            cRange.bMax = true;
        }
    }
    return cRange;
}

QString CSensorInfoText::lineKey(const QString& sLine)
{
    return sLine.section(QLatin1Char(':'), 0, 0);
}

bool CSensorInfoText::value(const QString& sInfo, const QString& sKey, QString& sValue)
{
    for (const QString& sLine : sInfo.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        if (lineKey(sLine).trimmed().startsWith(sKey, Qt::CaseInsensitive)) {
            // Everything after the first colon belongs to the value, so "Uptime: 1:02" gives
            // "1:02".
            sValue = sLine.section(QLatin1Char(':'), 1).simplified();
            return true;
        }
    }
    return false;
}

double CSensorInfoText::wattToDbm(double dWatt)
{
    if (dWatt == 0.0)
        dWatt = 1e-12;
    // The 30 turns dBW into dBm: 0.001 W gives -30 + 30 = 0 dBm. A negative power converts by its
    // magnitude.
    return 10.0 * std::log10(std::fabs(dWatt)) + 30.0;
}
