/*
 * Builds the VISA resource string of a connection and stores its fields in QSettings. Reading and
 * writing use the same keys with the entry number appended, so entry 2 has its name under
 * smgm.val.name2; a key changed in one method must change in the other.
 */
#include "CInstrConfig.h"

#include <QSettings>

QString CInstrConfig::getResourceString() const
{
    switch (m_iInterface) {
    case InterfaceLan:
        return QStringLiteral("TCPIP::%1::INSTR").arg(m_sName);
    case InterfaceUsbTmc:
        // Product id 300 with serial number 100001 gives USB::0x1D7E::0x12c::100001::INSTR; the id
        // is not padded with zeros.
        return QStringLiteral("USB::0x1D7E::0x%1::%2::INSTR").arg(QString::number(m_iUsbId, 16), m_sSerial);
    default:
        return QString();
    }
}

// True means that the values were handed to QSettings, not that they have reached storage.
bool CInstrConfig::writeSettings(QSettings* pcSettings, int i) const
{
    if (!pcSettings)
        return false;
    const QString sIndex = QString::number(i);
    pcSettings->setValue(QStringLiteral("smgm.val.name") + sIndex, m_sName);
    pcSettings->setValue(QStringLiteral("smgm.stat.en") + sIndex, m_bEnabled ? 1 : 0);
    pcSettings->setValue(QStringLiteral("smgm.val.intf") + sIndex, m_iInterface);
    pcSettings->setValue(QStringLiteral("smgm.val.usbid") + sIndex, int(m_iUsbId));
    pcSettings->setValue(QStringLiteral("smgm.val.type") + sIndex, m_sType);
    pcSettings->setValue(QStringLiteral("smgm.val.serial") + sIndex, m_sSerial);
    pcSettings->setValue(QStringLiteral("smgm.val.firmware") + sIndex, m_sFirmware);
    pcSettings->setValue(QStringLiteral("smgm.val.uname") + sIndex, m_sUserName);
    pcSettings->setValue(QStringLiteral("smgm.val.opt") + sIndex, m_sOptions);
    pcSettings->setValue(QStringLiteral("smgm.val.comment") + sIndex, m_sComment);
    return true;
}

// Absent keys read as an empty text or 0, so an entry that was never written still returns true
// and comes back as a disabled LAN entry. The caller must know how many entries exist.
bool CInstrConfig::readSettings(QSettings* pcSettings, int i)
{
    if (!pcSettings)
        return false;
    const QString sIndex = QString::number(i);
    auto sValue = [&](const char* szKey) { return pcSettings->value(QLatin1String(szKey) + sIndex).toString(); };
    auto iValue = [&](const char* szKey) { return pcSettings->value(QLatin1String(szKey) + sIndex, 0).toInt(); };
    m_sName = sValue("smgm.val.name");
    m_bEnabled = iValue("smgm.stat.en") != 0;
    m_iInterface = iValue("smgm.val.intf");
    m_iUsbId = quint16(iValue("smgm.val.usbid"));
    m_sType = sValue("smgm.val.type");
    m_sSerial = sValue("smgm.val.serial");
    m_sFirmware = sValue("smgm.val.firmware");
    m_sUserName = sValue("smgm.val.uname");
    m_sOptions = sValue("smgm.val.opt");
    m_sComment = sValue("smgm.val.comment");
    return true;
}
