/*
 * Builds the display name of a sensor and compares a listed sensor with a wanted one. In both, a
 * host takes precedence over type and serial.
 */
#include "SensorSelection.h"

QString sensorSelectionName(const QString& sType, const QString& sSerial, const QString& sHost,
                            const QString& sAlias)
{
    const QString sSensor = sHost.isEmpty() ? sType + QStringLiteral(", ") + sSerial : sHost;
    if (sAlias.isEmpty())
        return sSensor;
    // Alias "Lab", type "A" and serial "7" without a host give "Lab (A, 7)".
    return sAlias + QStringLiteral(" (") + sSensor + QStringLiteral(")");
}

bool sensorSelectionMatches(const QString& sType, const QString& sSerial, const QString& sHost,
                            const QString& sWantedType, const QString& sWantedSerial, const QString& sWantedHost)
{
    if (!sWantedHost.isEmpty())
        return sHost == sWantedHost;
    return sType == sWantedType && sSerial == sWantedSerial;
}
