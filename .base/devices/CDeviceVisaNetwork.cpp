// Network settings of a LAN sensor of the new generation.
#include "CDeviceVisa.h"

#include "Tracer.h"

namespace {

// The settings in the order the sensor is told them, with the names that
// errors use.
struct NetworkSetting
{
    const char* pszHeader;
    const char* pszField;
    const QString* psValue;
};

// Control characters (C0, DEL, C1) and characters beyond Latin-1 cannot be
// sent: a line feed would end the message and run the rest as commands.
bool isSendable(const QString& sValue)
{
    for (const QChar c : sValue) {
        const ushort iCode = c.unicode();
        if (iCode < 0x20 || (iCode >= 0x7F && iCode <= 0x9F) || iCode > 0xFF)
            return false;
    }
    return true;
}

// A value as SCPI string data: in double quotes, an inner one doubled.
QString stringData(QString sValue)
{
    return QLatin1Char('"') + sValue.replace(QLatin1Char('"'), QLatin1String("\"\"")) + QLatin1Char('"');
}

} // namespace

bool CDeviceVisa::hasNetworkInterface()
{
    QString sType = GetSensorType();
    if (sType.startsWith(QLatin1String("ZRM"), Qt::CaseInsensitive))
        sType.remove(0, 3);
    return sType.contains(QLatin1Char('N'), Qt::CaseInsensitive);
}

bool CDeviceVisa::getNetworkConfig(QString& sName, QString& sHost, QString& sDomain, QString& sAddress,
                                   QString& sSubnetMask, QString& sGateway, int& iMode)
{
    setMethod("getNetworkConfig");
    if (!GetNewSensorGeneration() || !hasNetworkInterface())
        return false;
    if (!m_cVisa.Read(QStringLiteral("SYST:SENS:NAME?"), sName, false))
        return false;
    // String data: a quote inside the name comes doubled.
    const bool bQuoted = sName.size() >= 2 && sName.startsWith(QLatin1Char('"')) && sName.endsWith(QLatin1Char('"'));
    sName = unquoted(sName);
    if (bQuoted)
        sName.replace(QLatin1String("\"\""), QLatin1String("\""));
    const std::pair<const char*, QString*> acQueries[] = {
        { "SYST:COMM:NETW:HOST?", &sHost },
        { "SYST:COMM:NETW:DOM?", &sDomain },
        { "SYST:COMM:NETW:IPAD?", &sAddress },
        { "SYST:COMM:NETW:IPAD:GAT?", &sGateway },
        { "SYST:COMM:NETW:IPAD:SUBN:MASK?", &sSubnetMask },
    };
    for (const auto& cQuery : acQueries) {
        if (!m_cVisa.Read(QLatin1String(cQuery.first), *cQuery.second, false))
            return false;
    }
    QString sMode;
    if (!m_cVisa.Read(QStringLiteral("SYST:COMM:NETW:IPAD:MODE?"), sMode, false))
        return false;
    iMode = sMode.contains(QLatin1String("AUTO"), Qt::CaseInsensitive) ? 0 : 1;
    return true;
}

bool CDeviceVisa::setNetworkConfig(const QString& sName, const QString& sHost, const QString& sDomain,
                                   const QString& sAddress, const QString& sSubnetMask, const QString& sGateway,
                                   int iMode)
{
    setMethod("setNetworkConfig");
    if (!GetNewSensorGeneration() || !hasNetworkInterface())
        return false;
    const NetworkSetting acSettings[] = {
        { "SYST:SENS:NAME", "sensor name", &sName },
        { "SYST:COMM:NETW:HOST", "host name", &sHost },
        { "SYST:COMM:NETW:DOM", "domain", &sDomain },
        { "SYST:COMM:NETW:IPAD", "IP address", &sAddress },
        { "SYST:COMM:NETW:IPAD:GAT", "gateway", &sGateway },
        { "SYST:COMM:NETW:IPAD:SUBN:MASK", "subnet mask", &sSubnetMask },
    };
    QString sCommand;
    for (const NetworkSetting& cSetting : acSettings) {
        if (!isSendable(*cSetting.psValue)) {
            return Tracer::Error(tr("Invalid %1: control characters and characters outside Latin-1 cannot be sent.")
                                     .arg(QLatin1String(cSetting.pszField)));
        }
        sCommand += QLatin1String(cSetting.pszHeader) + QLatin1Char(' ') + stringData(*cSetting.psValue)
            + QLatin1String("; ");
    }
    sCommand += QLatin1String("SYST:COMM:NETW:IPAD:MODE ") + QLatin1String(iMode == 0 ? "AUTO" : "STAT");
    return m_cVisa.Write(sCommand, false);
}
