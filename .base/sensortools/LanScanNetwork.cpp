/*
 * Supplies the LAN search with its local addresses, ports, target and name look-up. The values
 * live in one shared Seams object, which the setters change and reset() returns to the defaults.
 * An environment variable acts as a guard above them: it is read anew on each query, limits the
 * local addresses to loopback and redirects a target that is not loopback.
 */
#include "LanScanNetwork.h"

#include "Tracer.h"

#include <QHostInfo>
#include <QNetworkInterface>

#include <algorithm>

namespace LanScanNetwork {

namespace {

constexpr quint16 s_iDefaultLocalPort = 9757;
constexpr quint16 s_iPortmapperPort = 111;

struct Seams
{
    bool bLocalAddresses = false;
    QList<QHostAddress> cLocalAddresses;
    quint16 iLocalPort = s_iDefaultLocalPort;
    QHostAddress cTarget = QHostAddress(QHostAddress::Broadcast);
    quint16 iTargetPort = s_iPortmapperPort;
    ReverseLookup fnLookup;
};

Seams& seams()
{
    static Seams s_cSeams;
    return s_cSeams;
}

bool isUsableIpv4(const QHostAddress& cAddress)
{
    return cAddress.protocol() == QAbstractSocket::IPv4Protocol && !cAddress.isLoopback();
}

void appendOnce(QList<QHostAddress>& cList, const QHostAddress& cAddress)
{
    if (!cList.contains(cAddress))
        cList.append(cAddress);
}

// Joins the addresses of the host name with those of the interfaces, each listed once. Either
// source may miss some, and loopback and IPv6 are left out of both.
QList<QHostAddress> systemAddresses(const QString& sLocalHostName)
{
    QList<QHostAddress> cList;
    for (const QHostAddress& cAddress : QHostInfo::fromName(sLocalHostName).addresses()) {
        if (isUsableIpv4(cAddress))
            appendOnce(cList, cAddress);
    }
    const QNetworkInterface::InterfaceFlags eNeeded =
        QNetworkInterface::IsUp | QNetworkInterface::IsRunning | QNetworkInterface::CanBroadcast;
    for (const QNetworkInterface& cInterface : QNetworkInterface::allInterfaces()) {
        // All three flags must be present; an interface that is up but cannot broadcast is
        // skipped.
        if ((cInterface.flags() & eNeeded) != eNeeded)
            continue;
        for (const QNetworkAddressEntry& cEntry : cInterface.addressEntries()) {
            if (isUsableIpv4(cEntry.ip()))
                appendOnce(cList, cEntry.ip());
        }
    }
    return cList;
}

// The guard's target, or a null address when the variable is not set.
QHostAddress guardTarget()
{
    if (!qEnvironmentVariableIsSet("LUMETRA_LAN_SCAN_TARGET"))
        return QHostAddress();
    const QString sValue = qEnvironmentVariable("LUMETRA_LAN_SCAN_TARGET").trimmed();
    const QHostAddress cAddress(sValue);
    if (cAddress.protocol() == QAbstractSocket::IPv4Protocol)
        return cAddress;
    Tracer::Warning(QStringLiteral("LUMETRA_LAN_SCAN_TARGET '%1' is no IPv4 address; the LAN search sends to 127.0.0.1")
                        .arg(sValue));
    // A set but unusable value, even an empty one, still restricts the search. Returning a null
    // address here would count as no guard and let the broadcast go out.
    return QHostAddress(QHostAddress::LocalHost);
}

} // namespace

QList<QHostAddress> localAddresses(const QString& sLocalHostName)
{
    const Seams& cSeams = seams();
    const bool bGuard = !guardTarget().isNull();
    QList<QHostAddress> cList;
    if (cSeams.bLocalAddresses)
        cList = cSeams.cLocalAddresses;
    else if (bGuard)
        cList.append(QHostAddress(QHostAddress::LocalHost));
    else
        cList = systemAddresses(sLocalHostName);
    if (bGuard) {
        cList.erase(std::remove_if(cList.begin(), cList.end(),
                                   [](const QHostAddress& cAddress) { return !cAddress.isLoopback(); }),
                    cList.end());
    }
    return cList;
}

quint16 localPort()
{
    return seams().iLocalPort;
}

QHostAddress targetAddress()
{
    const QHostAddress cGuard = guardTarget();
    const QHostAddress& cTarget = seams().cTarget;
    return cGuard.isNull() || cTarget.isLoopback() ? cTarget : cGuard;
}

quint16 targetPort()
{
    return seams().iTargetPort;
}

QString reverseLookup(const QString& sAddress)
{
    const ReverseLookup& fnLookup = seams().fnLookup;
    // Without a replacement function this is a blocking QHostInfo look-up, so the calling thread
    // waits for the name service.
    return fnLookup ? fnLookup(sAddress) : QHostInfo::fromName(sAddress).hostName();
}

void setLocalAddresses(const QList<QHostAddress>& cAddresses)
{
    // The flag makes an empty list count as a setting too; otherwise it would fall back to the
    // system's addresses.
    seams().bLocalAddresses = true;
    seams().cLocalAddresses = cAddresses;
}

void setLocalPort(quint16 iPort)
{
    seams().iLocalPort = iPort;
}

void setTarget(const QHostAddress& cAddress, quint16 iPort)
{
    seams().cTarget = cAddress;
    seams().iTargetPort = iPort;
}

void setReverseLookup(const ReverseLookup& fnLookup)
{
    seams().fnLookup = fnLookup;
}

void reset()
{
    // Does not lift the guard, which comes from the environment and is not stored here.
    seams() = Seams();
}

} // namespace LanScanNetwork
