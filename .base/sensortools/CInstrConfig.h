#pragma once

#include <QString>

class QSettings;

// One entry of the list of VISA connections: a LAN (VXI-11) or USB-TMC sensor.
// Its VISA resource string is its identity: entries with equal strings are one.
class CInstrConfig
{
public:
    enum Interface { InterfaceLan = 0, InterfaceUsbTmc = 1, InterfaceOther = 2 };

    // The sample offered where a LAN sensor's host is entered: a LAN type of the
    // sensor database, a hyphen and a serial number.
    static constexpr const char* s_pszSampleHost = "ZRM18SN-100001";

    // "TCPIP::%1::INSTR" with the name (LAN), "USB::0x1D7E::0x%1::%2::INSTR" with the
    // product id in lower-case hexadecimal and the serial number (USB-TMC), else empty.
    QString getResourceString() const;

    // The ten keys of entry i in the group the caller has opened; false without settings.
    bool writeSettings(QSettings* pcSettings, int i) const;
    bool readSettings(QSettings* pcSettings, int i);

    QString m_sName;
    bool m_bEnabled = false;
    int m_iInterface = InterfaceLan;
    quint16 m_iUsbId = 0;
    QString m_sSerial;
    QString m_sType;
    QString m_sFirmware;
    QString m_sUserName;
    QString m_sOptions;
    QString m_sComment;
};
