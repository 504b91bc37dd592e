/*
 * Searches the LAN for VXI-11 instruments by sending a portmapper call from one UDP socket per
 * local address and gathering the replies. A search goes from Idle to Udp, where arriving
 * datagrams fill the candidate list while a timer watches for quiet sockets and the deadline. The
 * candidates are then named and filtered into the instrument list, and the search moves on to
 * Identification with newUdpRpcReplys, or back to Idle with noVxiInstrs when the list is empty.
 * Sockets, bound addresses, pending flags and last reply times are parallel lists sharing one
 * index.
 */
#include "QtInstrumentScan.h"

#include "CClock.h"
#include "InstrIdentity.h"
#include "LanScanNetwork.h"
#include "Tracer.h"
#include "VxiRpc.h"

#include <QCoreApplication>
#include <QHostInfo>
#include <QNetworkDatagram>
#include <QNetworkProxy>
#include <QRandomGenerator>
#include <QTcpSocket>
#include <QTimer>
#include <QUdpSocket>

namespace {

constexpr qint64 s_iUdpTimeoutMs = 5000;
// A socket is done once this long has passed since its last datagram.
constexpr qint64 s_iReplyQuietMs = 250;
// How often the UDP stage looks at the program clock.
constexpr int s_iTickMs = 5;
constexpr quint64 s_uNsPerMs = 1000000;
// Hosts beyond the candidates named in the log.
constexpr int s_iNamedUnvisited = 16;
// The reverse look-ups of a search together; a look-up under way ends on its own.
constexpr qint64 s_iLookupStageMs = 5000;

void processEvents()
{
    // Timers and sockets are served here, so slots of this object can run inside the call; clicks
    // and keys stay queued for later.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

} // namespace

QtInstrumentScan::QtInstrumentScan()
    : m_pcTcpSocket(new QTcpSocket(this))
    , m_pcTimer(new QTimer(this))
    , m_sLocalHostName(QHostInfo::localHostName())
{
    m_pcTcpSocket->setProxy(QNetworkProxy::NoProxy);
    m_pcTimer->setInterval(s_iTickMs);
    connect(m_pcTimer, &QTimer::timeout, this, &QtInstrumentScan::checkUdpStage);
    // Sender and receiver are the same object, so an emit on its thread runs getVxiInstrIdn before
    // the emit returns.
    connect(this, &QtInstrumentScan::newUdpRpcReplys, this, &QtInstrumentScan::getVxiInstrIdn);
    Tracer::Info(QStringLiteral("Local host name is '%1'").arg(m_sLocalHostName));
}

QtInstrumentScan::~QtInstrumentScan()
{
    // The UDP sockets are created without a parent, unlike the TCP socket and the timer, so they
    // must be deleted by hand.
    deleteUdpSockets();
}

void QtInstrumentScan::setLocalAddresses(const QList<QHostAddress>& cAddresses)
{
    LanScanNetwork::setLocalAddresses(cAddresses);
}

void QtInstrumentScan::setLocalPort(quint16 iPort)
{
    LanScanNetwork::setLocalPort(iPort);
}

void QtInstrumentScan::setTarget(const QHostAddress& cAddress, quint16 iPort)
{
    LanScanNetwork::setTarget(cAddress, iPort);
}

void QtInstrumentScan::setReverseLookup(const std::function<QString(const QString&)>& fnLookup)
{
    LanScanNetwork::setReverseLookup(fnLookup);
}

void QtInstrumentScan::resetNetworkSeams()
{
    LanScanNetwork::reset();
}

void QtInstrumentScan::scanLanForInstr(const QString& sPattern)
{
    // The pattern has to cover the whole name, in any case: "scope*" accepts "Scope-12" but not
    // "myscope".
    scanLanForInstr(QRegExp(sPattern, Qt::CaseInsensitive, QRegExp::Wildcard));
}

void QtInstrumentScan::scanLanForInstr(const QRegExp& cFilter)
{
    // Identification counts as running too, since a new search would clear the instrument list
    // that stage works from.
    if (m_eStage != Stage::Idle) {
        Tracer::Warning(QStringLiteral("A LAN search is already running; the new search is not started."));
        return;
    }
    const QList<QHostAddress> cAddresses = LanScanNetwork::localAddresses(m_sLocalHostName);
    // The last search's sockets live until here and may still hold the local port, so they go
    // before the new ones bind.
    deleteUdpSockets();
    const quint16 iLocalPort = LanScanNetwork::localPort();
    for (const QHostAddress& cAddress : cAddresses) {
        Tracer::Info(QStringLiteral("Binding to IPv4 address %1").arg(cAddress.toString()));
        // Each list gets its entry in the same pass, which keeps index i on the same socket in all
        // of them. A last reply time of 0 means that no datagram has come yet.
        m_cReplyPending.append(false);
        m_cLastReplyNs.append(0);
        auto* pSocket = new QUdpSocket;
        pSocket->setProxy(QNetworkProxy::NoProxy);
        pSocket->bind(cAddress, iLocalPort);
        m_cUdpSockets.append(pSocket);
        m_cBoundAddrList.append(cAddress.toString());
    }
    m_cInstrList.clear();
    m_cCandidates.clear();
    m_cCandidateIndex.clear();
    m_iUnvisitedReplies = 0;
    m_cUnvisited.clear();
    m_cFilter = cFilter;
    m_eStage = Stage::Udp;
    m_uUdpDeadlineNs = CClock::nowNs() + quint64(s_iUdpTimeoutMs) * s_uNsPerMs;
    // An id that a host which did not see the broadcast cannot guess.
    m_iXid = int(QRandomGenerator::system()->generate());
    sendUdpRpcMsgBroadcast(VxiRpc::getPortCall(quint32(m_iXid)));
    m_pcTimer->start();
}

void QtInstrumentScan::deleteUdpSockets()
{
    qDeleteAll(m_cUdpSockets);
    m_cUdpSockets.clear();
    m_cBoundAddrList.clear();
    m_cReplyPending.clear();
    m_cLastReplyNs.clear();
}

void QtInstrumentScan::sendUdpRpcMsgBroadcast(const QByteArray& cMsg)
{
    const QHostAddress cTarget = LanScanNetwork::targetAddress();
    const quint16 iTargetPort = LanScanNetwork::targetPort();
    for (int i = 0; i < m_cUdpSockets.size(); ++i) {
        QUdpSocket* pSocket = m_cUdpSockets.at(i);
        // What is already waiting cannot answer the call about to be sent. Left in place, it would
        // start the socket's quiet time too early.
        while (pSocket->hasPendingDatagrams())
            pSocket->receiveDatagram();
        m_cReplyPending[i] = true;
        if (pSocket->writeDatagram(cMsg, cTarget, iTargetPort) != cMsg.size())
            Tracer::Warning(QStringLiteral("Unable to broadcast RPC call message to UDP socket port %1").arg(iTargetPort));
        else
            connect(pSocket, &QUdpSocket::readyRead, this, &QtInstrumentScan::getUdpRpcReplyMsgs, Qt::UniqueConnection);
    }
}

void QtInstrumentScan::getUdpRpcReplyMsgs()
{
    // The socket is known only through sender(), so this slot has to be run by a socket's signal;
    // a direct call finds no index and returns.
    auto* pSocket = qobject_cast<QUdpSocket*>(sender());
    const int iSocket = m_cUdpSockets.indexOf(pSocket);
    if (m_eStage != Stage::Udp || iSocket < 0)
        return;
    // Replies of this socket are taken here alone until the loop ends.
    disconnect(pSocket, &QUdpSocket::readyRead, this, &QtInstrumentScan::getUdpRpcReplyMsgs);
    // A counter rather than a flag, because processEvents in the loop can deliver another socket's
    // readyRead and nest this method. While it is above 0, checkUdpStage neither closes a socket
    // nor ends the stage; the outermost call makes up for that check once its loop is over.
    ++m_iTakingReplies;
    // A stream of replies ends with the stage's deadline.
    while (m_eStage == Stage::Udp && pSocket->hasPendingDatagrams() && CClock::nowNs() < m_uUdpDeadlineNs) {
        processEvents();
        const QNetworkDatagram cDatagram = pSocket->receiveDatagram();
        // Every datagram restarts the quiet time, even one that takeReply discards. A clock
        // reading of 0 is stored as 1, as 0 stands for no datagram.
        m_cLastReplyNs[iSocket] = qMax<quint64>(CClock::nowNs(), 1);
        takeReply(cDatagram.data(), cDatagram.senderAddress());
    }
    --m_iTakingReplies;
    if (m_iTakingReplies == 0)
        checkUdpStage();
    // The check above may have ended the stage or this socket's wait, and then the signal stays
    // disconnected.
    if (m_eStage == Stage::Udp && m_cReplyPending.at(iSocket))
        connect(pSocket, &QUdpSocket::readyRead, this, &QtInstrumentScan::getUdpRpcReplyMsgs, Qt::UniqueConnection);
}

void QtInstrumentScan::takeReply(const QByteArray& cReply, const QHostAddress& cSender)
{
    quint32 uPort = 0;
    // Drops a reply that does not belong to this search's call. Port 0 is the portmapper's answer
    // for a program that is not registered, and a value above 65535 is no port.
    if (!VxiRpc::udpReplyPort(cReply, quint32(m_iXid), uPort) || uPort == 0 || uPort > 0xFFFF)
        return;
    // An IPv4 sender on a dual-stack socket may come as a mapped IPv6 address.
    const quint32 uAddress = cSender.toIPv4Address();
    // A host may answer more than once, for example when two local addresses reach it. Its first
    // port is kept and the rest are just counted for the log.
    const auto it = m_cCandidateIndex.constFind(uAddress);
    if (it != m_cCandidateIndex.constEnd()) {
        ++m_cCandidates[*it].iRepeats;
        return;
    }
    if (m_cCandidates.size() < s_iMaxCandidates) {
        // The size before the append is the index the new entry will have: 0 for the first host.
        m_cCandidateIndex.insert(uAddress, m_cCandidates.size());
        m_cCandidates.append({QHostAddress(uAddress), int(uPort), 0});
        return;
    }
    // Counts replies, while m_cUnvisited holds different hosts, 16 at most: one further host
    // answering twice adds 2 here but is named once.
    ++m_iUnvisitedReplies;
    if (m_cUnvisited.size() < s_iNamedUnvisited && !m_cUnvisited.contains(uAddress))
        m_cUnvisited.append(uAddress);
}

void QtInstrumentScan::nameCandidates()
{
    // The look-ups block the GUI thread, none beyond the stage's time: the
    // host of one that does not answer by then and the remaining hosts keep
    // their address text.
    QStringList cToLookUp;
    for (const Candidate& cCandidate : qAsConst(m_cCandidates)) {
        const QString sAddress = cCandidate.cAddress.toString();
        if (InstrIdentity::needsReverseLookup(sAddress))
            cToLookUp.append(sAddress);
    }
    const QStringList cFound = cToLookUp.isEmpty()
        ? QStringList()
        : LanScanNetwork::reverseLookups(cToLookUp, CClock::nowNs() + quint64(s_iLookupStageMs) * s_uNsPerMs);
    int iLookedUp = 0;
    int iNotLookedUp = 0;
    for (const Candidate& cCandidate : qAsConst(m_cCandidates)) {
        const QString sAddress = cCandidate.cAddress.toString();
        QString sName = sAddress;
        if (InstrIdentity::needsReverseLookup(sAddress)) {
            // Both loops walk the same candidates with the same test, so iLookedUp keeps step with
            // cToLookUp. If the first and third of three hosts need a look-up, they take cFound 0
            // and 1. Changing the test in one loop alone would give hosts each other's names.
            const QString& sFound = cFound.at(iLookedUp++);
            // Null means no answer in time, and the host keeps its address text. An empty name is
            // an answer and goes through resourceName.
            if (sFound.isNull())
                ++iNotLookedUp;
            else
                sName = InstrIdentity::resourceName(sAddress, sFound);
        }
        StuVxiInstr cInstr;
        cInstr.sInterface = QStringLiteral("TCPIP");
        cInstr.cAddress = cCandidate.cAddress;
        cInstr.iPort = cCandidate.iPort;
        cInstr.sName = sName;
        cInstr.sResource = QStringLiteral("TCPIP::%1::INSTR").arg(sName);
        // The filter judges host names only: a host left with its dotted address is accepted
        // whatever the filter says, while an empty filter accepts no host name.
        bool bAccepted = InstrIdentity::isDottedQuad(sName) || (!m_cFilter.isEmpty() && m_cFilter.exactMatch(sName));
        // When two addresses resolve to the same name, the first candidate stays and the later one
        // is rejected, so each resource is listed once.
        for (const StuVxiInstr& cKnown : qAsConst(m_cInstrList)) {
            if (cKnown.sName == sName)
                bAccepted = false;
        }
        if (bAccepted)
            m_cInstrList.append(cInstr);
        // The two arg calls fill %1 and %2 and leave %3 open for the verdict, so the same text
        // serves both log lines.
        const QString sReply = QStringLiteral("RPC reply %3 from %1, VXI-11 port %2").arg(sName).arg(cCandidate.iPort);
        Tracer::Debug(sReply.arg(bAccepted ? QStringLiteral("ACCEPTED") : QStringLiteral("REJECTED")));
        // Its further replies, once.
        if (cCandidate.iRepeats > 0)
            Tracer::Debug(sReply.arg(QStringLiteral("REJECTED")));
    }
    if (iNotLookedUp > 0)
        Tracer::Info(QStringLiteral("LAN search: host names not looked up after %1 s; %2 hosts keep their addresses.")
                         .arg(s_iLookupStageMs / 1000)
                         .arg(iNotLookedUp));
    if (m_iUnvisitedReplies > 0) {
        QStringList cNames;
        for (quint32 uAddress : qAsConst(m_cUnvisited))
            cNames.append(QHostAddress(uAddress).toString());
        if (m_iUnvisitedReplies > m_cUnvisited.size())
            cNames.append(QStringLiteral("..."));
        Tracer::Warning(QStringLiteral("LAN search: more than %1 hosts answered; %2 replies from further hosts are "
                                       "ignored: %3")
                            .arg(s_iMaxCandidates)
                            .arg(m_iUnvisitedReplies)
                            .arg(cNames.join(QStringLiteral(", "))));
    }
    m_cCandidates.clear();
    m_cCandidateIndex.clear();
}

void QtInstrumentScan::checkUdpStage()
{
    if (m_eStage != Stage::Udp || m_iTakingReplies > 0)
        return;
    const quint64 uNow = CClock::nowNs();
    // The deadline is tested before the quiet times, so it also ends a stage in which some socket
    // never got a datagram.
    if (uNow >= m_uUdpDeadlineNs) {
        abortLanInstrScan();
        return;
    }
    bool bAnyPending = false;
    for (int i = 0; i < m_cUdpSockets.size(); ++i) {
        const quint64 uLast = m_cLastReplyNs.at(i);
        // With the last datagram at 1000 ms, the socket is still pending at 1245 ms and done at
        // 1250 ms. One that has received nothing stays pending, so a single silent address keeps
        // the stage open until the deadline.
        if (m_cReplyPending.at(i) && uLast != 0 && uNow - uLast >= quint64(s_iReplyQuietMs) * s_uNsPerMs) {
            m_cReplyPending[i] = false;
            disconnect(m_cUdpSockets.at(i), &QUdpSocket::readyRead, this, &QtInstrumentScan::getUdpRpcReplyMsgs);
        }
        bAnyPending = bAnyPending || m_cReplyPending.at(i);
    }
    // Without sockets nothing is pending from the first tick on; the test for an empty list leaves
    // such a search to the deadline, where it ends with noVxiInstrs.
    if (!m_cUdpSockets.isEmpty() && !bAnyPending)
        endUdpStage();
}

void QtInstrumentScan::endUdpStage()
{
    m_pcTimer->stop();
    nameCandidates();
    if (m_cInstrList.isEmpty()) {
        // Set before the signal, so that a slot connected to it can start the next search at once.
        m_eStage = Stage::Idle;
        Tracer::Info(QStringLiteral("LAN search did not discover any instruments."));
        emit noVxiInstrs();
        return;
    }
    // Has to precede the emit, because getVxiInstrIdn runs inside it and a new search must be
    // refused from then on.
    m_eStage = Stage::Identification;
    Tracer::Info(QStringLiteral("LAN search discovered %1 instruments.").arg(m_cInstrList.size()));
    emit newUdpRpcReplys();
}

// Closes the UDP stage without waiting for pending sockets, but does not discard its results:
// hosts that have answered so far are named and go on to identification. In any other stage it
// does nothing, so it cannot stop an identification.
void QtInstrumentScan::abortLanInstrScan()
{
    if (m_eStage != Stage::Udp)
        return;
    for (QUdpSocket* pSocket : qAsConst(m_cUdpSockets))
        disconnect(pSocket, &QUdpSocket::readyRead, this, &QtInstrumentScan::getUdpRpcReplyMsgs);
    m_pcTimer->stop();
    for (bool& bPending : m_cReplyPending)
        bPending = false;
    nameCandidates();
    if (m_cInstrList.isEmpty()) {
        m_eStage = Stage::Idle;
        emit noVxiInstrs();
        Tracer::Debug(QStringLiteral("CINSSC  : No VXI-11 instrument replied!"));
        return;
    }
    m_eStage = Stage::Identification;
    Tracer::Debug(QStringLiteral("CINSSC  : LAN search discovered %1 VXI-11 instrument(s)").arg(m_cInstrList.size()));
    emit newUdpRpcReplys();
}

int QtInstrumentScan::getInstrList(QList<ClsInstr>& cList) const
{
    // Appends to what the caller's list already holds, whereas the other overload replaces it.
    // Both return the number of instruments found, which here can differ from the length of the
    // list.
    for (const StuVxiInstr& cInstr : m_cInstrList) {
        ClsInstr cEntry;
        cEntry.m_sModel = cInstr.sModel;
        cEntry.m_sSerial = cInstr.sSerial;
        cEntry.m_sResource = cInstr.sResource;
        cEntry.m_sFirmware = cInstr.sFirmware;
        cEntry.m_sInterface = cInstr.sInterface;
        cList.append(cEntry);
    }
    return m_cInstrList.size();
}

int QtInstrumentScan::getInstrList(QList<StuVxiInstr>& cList) const
{
    cList = m_cInstrList;
    return m_cInstrList.size();
}

void QtInstrumentScan::createRpcPmapGetPortMsg(QByteArray& cMsg)
{
    // Each call gets a new transaction id, kept in m_iXid so that its reply can be matched;
    // building another call first loses the earlier id. The casts only carry the same 32 bits
    // between the signed member and the unsigned id, so a negative m_iXid is normal.
    m_iXid = int(VxiRpc::nextXid(quint32(m_iXid)));
    cMsg = VxiRpc::getPortCall(quint32(m_iXid));
}

void QtInstrumentScan::createRpcVxiCreateLnkMsg(QByteArray& cMsg)
{
    m_iXid = int(VxiRpc::nextXid(quint32(m_iXid)));
    cMsg = VxiRpc::createLinkCall(quint32(m_iXid));
}

// uLid must be the link id that the device returned for the create-link call; the read and destroy
// calls below need the same one.
void QtInstrumentScan::createRpcVxiDevWriteMsg(const unsigned int& uLid, QByteArray& cMsg, const QString& sText)
{
    m_iXid = int(VxiRpc::nextXid(quint32(m_iXid)));
    cMsg = VxiRpc::deviceWriteCall(quint32(m_iXid), uLid, sText);
}

void QtInstrumentScan::createRpcVxiDevReadMsg(const unsigned int& uLid, QByteArray& cMsg)
{
    m_iXid = int(VxiRpc::nextXid(quint32(m_iXid)));
    cMsg = VxiRpc::deviceReadCall(quint32(m_iXid), uLid);
}

// Belongs last in a link's sequence, since the device does not accept the id once the link is
// destroyed.
void QtInstrumentScan::createRpcVxiDestrLnkMsg(const unsigned int& uLid, QByteArray& cMsg)
{
    m_iXid = int(VxiRpc::nextXid(quint32(m_iXid)));
    cMsg = VxiRpc::destroyLinkCall(quint32(m_iXid), uLid);
}
