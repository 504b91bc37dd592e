#pragma once

#include <QCoreApplication>
#include <QString>

// The VISA resource string of a sensor of the new generation, built only from
// parts that cannot change what the string addresses: host names, serial
// numbers and USB ids come from settings, project files and scripts, and a
// "::" or a wildcard in one of them would reach another resource or any
// sensor.
class CSensorAddress
{
    Q_DECLARE_TR_FUNCTIONS(CSensorAddress)

public:
    // A DNS name (labels of letters, digits and "-", not beginning or ending
    // with "-", at most 63 characters each and 253 in all), an IPv4 address
    // or an IPv6 address, bare or in brackets.
    static bool isHostName(const QString& sHost);
    // Letters and digits, at least one.
    static bool isSerialNumber(const QString& sSerial);
    // One to four hexadecimal digits, optionally after "0x".
    static bool isUsbId(const QString& sUsbId);

    // "TCPIP0::<host>::INSTR" when sHost is not empty (an IPv6 address in
    // brackets), else "USB0::0x1D7E::<USB id in upper case>::<serial>::INSTR".
    // An empty text, with the reason in *psError, when a part is not valid.
    static QString resource(const QString& sHost, const QString& sUsbId, const QString& sSerial,
                            QString* psError = nullptr);

    // The reason why sSerial cannot name a sensor, or an empty text.
    static QString serialError(const QString& sSerial);
    // The reason why a USB id and a serial number cannot name a USB sensor
    // (legacy sensors are addressed by both too), or an empty text.
    static QString usbError(const QString& sUsbId, const QString& sSerial);
};
