#pragma once

#include <QString>

// The name under which the sensor lists show a sensor: with an alias,
// "alias (host)" or "alias (type, serial)"; without, the host or "type, serial".
QString sensorSelectionName(const QString& sType, const QString& sSerial, const QString& sHost,
                            const QString& sAlias);

// Whether a listed sensor is the wanted one: by host alone when a host is
// wanted, else by type and serial; exact and case-sensitive.
bool sensorSelectionMatches(const QString& sType, const QString& sSerial, const QString& sHost,
                            const QString& sWantedType, const QString& sWantedSerial, const QString& sWantedHost);
