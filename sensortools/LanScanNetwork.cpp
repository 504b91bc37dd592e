/*
 * Supplies the LAN search with its bind addresses, ports, target and host names from one
 * process-wide set of values, which the setters overwrite and reset() puts back. The environment
 * guard is read afresh on each query and outranks those values for addresses, but leaves the ports
 * and the look-up function alone. Host names are looked up on a detached thread that shares a
 * reference-counted block with the waiting caller, so either side may finish first. The values
 * themselves have no lock.
 */
#include "LanScanNetwork.h"

#include "CClock.h"
#include "Tracer.h"

#include <QHostInfo>
#include <QNetworkInterface>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

namespace LanScanNetwork {

namespace {

constexpr quint16 s_iDefaultLocalPort = 9757;
constexpr quint16 s_iPortmapperPort = 111;
// The longest real time between two looks at the program clock while a
// look-up is waited for.
constexpr qint64 s_iLookupSliceNs = 5000000;

struct Seams
{
    // Tells a list that was set from none set, so an empty list set by a test binds nothing
    // instead of falling back to the system's addresses.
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

QList<QHostAddress> systemAddresses(const QString& sLocalHostName)
{
    QList<QHostAddress> cList;
    // Blocks until the name is resolved. An interface address found again below is not added
    // twice.
    for (const QHostAddress& cAddress : QHostInfo::fromName(sLocalHostName).addresses()) {
        if (isUsableIpv4(cAddress))
            appendOnce(cList, cAddress);
    }
    const QNetworkInterface::InterfaceFlags eNeeded =
        QNetworkInterface::IsUp | QNetworkInterface::IsRunning | QNetworkInterface::CanBroadcast;
    for (const QNetworkInterface& cInterface : QNetworkInterface::allInterfaces()) {
        // Compared with the whole mask, because an interface with just one or two of the three
        // flags also gives a nonzero result.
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
    // A value that is no IPv4 address keeps the guard on with loopback; a null address would tell
    // the callers that no guard is set.
    Tracer::Warning(QStringLiteral("LUMETRA_LAN_SCAN_TARGET '%1' is no IPv4 address; the LAN search sends to 127.0.0.1")
                        .arg(sValue));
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
    // Filters a list set by setLocalAddresses too; one without a loopback address comes back
    // empty.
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
    // A loopback target stays as it was set even under the guard, so a test can choose its own.
    return cGuard.isNull() || cTarget.isLoopback() ? cTarget : cGuard;
}

quint16 targetPort()
{
    return seams().iTargetPort;
}

QStringList reverseLookups(const QStringList& cAddresses, quint64 uEndNs)
{
    // cMutex guards both members below it. Names are appended in the order of cAddresses, so the
    // size of cNames is the number answered and index i belongs to address i.
    struct Answers
    {
        std::mutex cMutex;
        std::condition_variable cReady;
        QStringList cNames;
        bool bAbandoned = false;
    };
    const auto pAnswers = std::make_shared<Answers>();
    // The look-up function is copied before the thread starts, so a later setter call does not
    // reach it. Joining the thread instead would hold the caller past uEndNs for as long as a
    // look-up blocks.
    std::thread([pAnswers, fnLookup = seams().fnLookup, cAddresses] {
        for (const QString& sAddress : cAddresses) {
            // Runs without the lock, so the caller can still wake and give up meanwhile.
            const QString sName = fnLookup ? fnLookup(sAddress) : QHostInfo::fromName(sAddress).hostName();
            const std::lock_guard<std::mutex> cLock(pAnswers->cMutex);
            if (pAnswers->bAbandoned)
                return;
            // A null name stands for no answer.
            pAnswers->cNames.append(sName.isNull() ? QString::fromLatin1("") : sName);
            pAnswers->cReady.notify_all();
        }
    }).detach();
    std::unique_lock<std::mutex> cLock(pAnswers->cMutex);
    while (pAnswers->cNames.size() < cAddresses.size()) {
        const quint64 uNowNs = CClock::nowNs();
        if (uNowNs >= uEndNs)
            break;
        // Turns program time into real time: 2 ms left at scale 2 wait 4 ms, while 10 ms left at
        // scale 1 are cut to the 5 ms slice before the clock is read again.
        const double dRealNs = double(uEndNs - uNowNs) * CClock::scale();
        pAnswers->cReady.wait_for(cLock, std::chrono::nanoseconds(qBound<qint64>(1, qint64(dRealNs), s_iLookupSliceNs)));
    }
    // Set with the lock held, so an answer is either in the copy below or dropped by the thread.
    pAnswers->bAbandoned = true;
    QStringList cNames = pAnswers->cNames;
    // Pads with null names to the length of cAddresses: 3 answers for 5 addresses give 2 nulls at
    // the end.
    while (cNames.size() < cAddresses.size())
        cNames.append(QString());
    return cNames;
}

void setLocalAddresses(const QList<QHostAddress>& cAddresses)
{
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
    seams() = Seams();
}

} // namespace LanScanNetwork
