// The limit monitor server's access rules.
#include "MonitorDlg.h"

#include "Tracer.h"

#include <QHostAddress>

namespace {

// A decimal field from 0 to 255.
bool addressField(const QString& sText, int* piValue)
{
    // An entry such as "10..1" splits into an empty field, which matches nothing.
    if (sText.isEmpty())
        return false;
    // toInt() alone would also accept a sign or blanks, as in "+5".
    for (const QChar cChar : sText) {
        if (cChar < QLatin1Char('0') || cChar > QLatin1Char('9'))
            return false;
    }
    bool bOk = false;
    *piValue = sText.toInt(&bOk, 10);
    // bOk is false for digits that overflow an int; 256 converts but is out of range.
    return bOk && *piValue <= 255;
}

void debugLine(CPeerLogBudget* pLog, const QString& sText)
{
    if (pLog)
        pLog->log(Tracer::LevelDebug, sText);
    else
        Tracer::Debug(sText);
}

} // namespace

bool MonitorDlg::checkIpAddress(const QString& sPattern, const QString& sAddress)
{
    const QString sEntry = sPattern.simplified().toUpper();
    if (sEntry == QLatin1String("ALL"))
        return true;
    // An IPv6 entry matches that address only, in any of its spellings; one
    // of an IPv4 address mapped into IPv6 matches that IPv4 address.
    if (sEntry.contains(QLatin1Char(':'))) {
        const QHostAddress cEntry(sEntry);
        return !cEntry.isNull() && cEntry.protocol() == QAbstractSocket::IPv6Protocol
            && cEntry.isEqual(QHostAddress(sAddress), QHostAddress::ConvertV4MappedToIPv4);
    }
    const QStringList lstParts = sEntry.split(QLatin1Char('.'), Qt::KeepEmptyParts);
    const QStringList lstFields = sAddress.split(QLatin1Char('.'), Qt::KeepEmptyParts);
    for (int k = 0; k < lstParts.size(); ++k) {
        int iPart = 0;
        int iField = 0;
        if (!addressField(lstParts[k], &iPart) || k >= lstFields.size() || !addressField(lstFields[k], &iField)
            || iField != iPart)
            return false;
    }
    return true;
}

bool MonitorDlg::checkIpAddress(const QStringList& cList, const QString& sAddress, CPeerLogBudget* pLog)
{
    // Stops at the first match; an empty list matches no one.
    for (const QString& sItem : cList) {
        const QString sEntry = sItem.simplified().toUpper();
        debugLine(pLog, QStringLiteral("checking '") + sEntry + QLatin1Char('\''));
        if (checkIpAddress(sEntry, sAddress))
            return true;
    }
    return false;
}

bool MonitorDlg::admitsPeer(const CDlgServer::ServerSettings& cSettings, const QString& sAddress,
                            CPeerLogBudget* pLog)
{
    const QStringList lstDeny = cSettings.sDeny.split(QLatin1Char(','), Qt::SkipEmptyParts);
    const QStringList lstAllow = cSettings.sAllow.split(QLatin1Char(','), Qt::SkipEmptyParts);
    const bool bDeny = checkIpAddress(lstDeny, sAddress, pLog);
    if (bDeny)
        debugLine(pLog, QStringLiteral("DENY match"));
    const bool bAllow = checkIpAddress(lstAllow, sAddress, pLog);
    if (bAllow)
        debugLine(pLog, QStringLiteral("ALLOW match"));
    return cSettings.bDenyFirst ? (bAllow || !bDeny) : (bAllow && !bDeny);
}

QString MonitorDlg::peerAddressText(const QHostAddress& cAddress)
{
    // A mapped peer of a dual-stack listener is matched as the IPv4 address it is.
    bool bIPv4 = false;
    const quint32 uIPv4 = cAddress.toIPv4Address(&bIPv4);
    return bIPv4 ? QHostAddress(uIPv4).toString() : cAddress.toString();
}
