// The identification stage of the LAN search: one VXI-11 link per candidate.

#include "QtInstrumentScan.h"

#include "CClock.h"
#include "InstrIdentity.h"
#include "Tracer.h"
#include "VxiRpc.h"

#include <QCoreApplication>
#include <QTcpSocket>

namespace {

constexpr qint64 s_iConnectLimitMs = 200;
constexpr qint64 s_iConnectPollMs = 5;
constexpr qint64 s_iReplyLimitMs = 3000;
constexpr qint64 s_iReplyPollMs = 100;
constexpr quint64 s_uNsPerMs = 1000000;
// The identification of a search together: no step waits beyond it, and the
// hosts not asked by then are named in the log.
constexpr qint64 s_iIdentifyStageMs = 30000;

// Lets timer and socket slots run in the middle of a step, so member state can be touched between
// two polls.
void processEvents()
{
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

} // namespace

// Visits the candidates one after another over the single TCP socket and keeps those that
// identify() accepts. m_cInstrList stays unchanged until the loop ends, and newVxiInstrs() is
// emitted even when no host was kept.
void QtInstrumentScan::getVxiInstrIdn()
{
    if (m_eStage != Stage::Identification)
        return;
    Tracer::Debug(QStringLiteral("Analyzing discovered instruments..."));
    // Fixed once for the whole stage; stepEndNs() cuts each later wait to this time.
    m_uIdentifyEndNs = CClock::nowNs() + quint64(s_iIdentifyStageMs) * s_uNsPerMs;
    QList<StuVxiInstr> cKept;
    QStringList cNotAsked;
    // cInstr is a copy, so identify() can fill in its fields without touching the list being
    // walked.
    for (StuVxiInstr cInstr : qAsConst(m_cInstrList)) {
        if (CClock::nowNs() >= m_uIdentifyEndNs) {
            cNotAsked.append(cInstr.cAddress.toString());
            continue;
        }
        if (identify(cInstr))
            cKept.append(cInstr);
        // Runs after success and failure alike: the next connectToHost() needs an unconnected
        // socket, and bytes left from this host must not be read as the next one's reply.
        m_pcTcpSocket->abort();
    }
    if (!cNotAsked.isEmpty())
        Tracer::Warning(QStringLiteral("LAN search: %1 hosts not identified within %2 s: %3")
                            .arg(cNotAsked.size())
                            .arg(s_iIdentifyStageMs / 1000)
                            .arg(cNotAsked.join(QStringLiteral(", "))));
    // List and stage are set before the signal, so a directly connected slot already sees the
    // final result and an idle scanner.
    m_cInstrList = cKept;
    m_eStage = Stage::Idle;
    emit newVxiInstrs();
}

// Runs connect, create link, write, read and destroy link in that order, and stops at the first
// step that fails. cInstr is filled only after all steps and the filter have passed, so a rejected
// host leaves it unchanged.
bool QtInstrumentScan::identify(StuVxiInstr& cInstr)
{
    const QString sAddress = cInstr.cAddress.toString();
    unsigned int uLid = 0;
    QString sAnswer;
    if (!connToTcpSocket(cInstr.cAddress, cInstr.iPort)) {
        Tracer::Warning(QStringLiteral("Cannot connect to host %1:%2").arg(sAddress).arg(cInstr.iPort));
        return false;
    }
    if (!createVxiLnk(uLid)) {
        Tracer::Warning(QStringLiteral("Cannot create VXI-11 link to host %1:%2").arg(sAddress).arg(cInstr.iPort));
        return false;
    }
    if (!writeToVxiInstr(uLid, QStringLiteral("*IDN?"))) {
        Tracer::Warning(QStringLiteral("Cannot write to VXI-11 host %1").arg(sAddress));
        return false;
    }
    if (!readFromVxiInstr(uLid, sAnswer)) {
        Tracer::Warning(QStringLiteral("Cannot read from VXI-11 host %1").arg(sAddress));
        return false;
    }
    if (!destrVxiLnk(uLid))
        return false;

    const InstrIdentity::Idn cIdn = InstrIdentity::parseIdn(sAnswer);
    // Here the filter is held against the whole model field of the answer; an empty filter admits
    // any model.
    if (!m_cFilter.isEmpty() && !m_cFilter.exactMatch(cIdn.sModel)) {
        Tracer::Debug(QStringLiteral("Removing host %1 from list. Invalid instrument type '%2'. Search pattern was '%3'")
                          .arg(sAddress, cIdn.sModel, m_cFilter.pattern()));
        Tracer::Debug(QStringLiteral("*IDN response was '%1'").arg(sAnswer));
        return false;
    }
    cInstr.sVendor = cIdn.sVendor;
    cInstr.sModel = cIdn.sModel;
    cInstr.sSerial = cIdn.sSerial;
    cInstr.sFirmware = cIdn.sFirmware;
    Tracer::Info(QStringLiteral("Instrument found. Host is %1. Instrument is %2,%3,%4")
                     .arg(sAddress, cIdn.sVendor, cIdn.sModel, cIdn.sSerial));
    return true;
}

// With 1 s of the stage left, a 3000 ms limit gives an end 1000 ms away. Once the stage is over
// the result is not in the future, so the waiting loops give up at their next time check.
quint64 QtInstrumentScan::stepEndNs(qint64 iLimitMs) const
{
    return qMin(CClock::nowNs() + quint64(iLimitMs) * s_uNsPerMs, m_uIdentifyEndNs);
}

// Starts the connection without blocking and looks at the socket state about every 5 ms, for at
// most 200 ms. Events are processed between the looks because the socket needs them to make
// progress.
bool QtInstrumentScan::connToTcpSocket(const QHostAddress& cAddress, const int& iPort)
{
    processEvents();
    m_pcTcpSocket->connectToHost(cAddress, quint16(iPort), QIODevice::ReadWrite);
    const quint64 uEnd = stepEndNs(s_iConnectLimitMs);
    while (CClock::nowNs() < uEnd) {
        CClock::sleepMs(s_iConnectPollMs);
        const QAbstractSocket::SocketState eState = m_pcTcpSocket->state();
        if (eState == QAbstractSocket::ConnectedState)
            return true;
        // Refused: the attempt is over.
        if (eState == QAbstractSocket::UnconnectedState)
            return false;
        processEvents();
    }
    // The last processEvents() may have completed the connection just as the time ran out, so the
    // state decides and not the clock.
    return m_pcTcpSocket->state() == QAbstractSocket::ConnectedState;
}

// write() only queues the bytes; they go out while getTcpRpcReplyMsg() waits for the answer.
bool QtInstrumentScan::exchangeTcpMsg(const QByteArray& cMsg, QByteArray& cReply)
{
    return m_pcTcpSocket->write(cMsg) == cMsg.size() && getTcpRpcReplyMsg(cReply);
}

// Feeds whatever has arrived to a record reader until it reports a complete record, an invalid
// one, a closed connection or the time limit. cReply is set only on success.
bool QtInstrumentScan::getTcpRpcReplyMsg(QByteArray& cReply)
{
    VxiRpc::CRecordReader cReader;
    const quint64 uEnd = stepEndNs(s_iReplyLimitMs);
    // waitForReadyRead() counts real time while uEnd is on the program clock, so the poll is
    // scaled to match: a scale of 0.1 gives 10 ms. The lower bound of 1 ms keeps a very small
    // scale from giving a wait of 0.
    const int iPollMs = CClock::isManual() ? 1 : qMax(1, int(double(s_iReplyPollMs) * CClock::scale()));
    for (;;) {
        if (m_pcTcpSocket->bytesAvailable() > 0) {
            switch (cReader.feed(m_pcTcpSocket->readAll())) {
            case VxiRpc::CRecordReader::State::Complete:
                cReply = cReader.message();
                return true;
            case VxiRpc::CRecordReader::State::Invalid:
                return false;
            case VxiRpc::CRecordReader::State::Incomplete:
                break;
            }
        }
        // Checked after the read above, so that a reply sent just before the host closed the
        // connection is still used.
        if (m_pcTcpSocket->state() != QAbstractSocket::ConnectedState && m_pcTcpSocket->bytesAvailable() == 0)
            return false;
        if (CClock::nowNs() >= uEnd)
            return false;
        m_pcTcpSocket->waitForReadyRead(iPollMs);
        processEvents();
    }
}

// The message must be built before the reply is checked, because building it sets the m_iXid that
// the reply has to carry. The write, read and destroy steps below depend on the same order.
bool QtInstrumentScan::createVxiLnk(unsigned int& uLid)
{
    QByteArray cMsg, cReply;
    createRpcVxiCreateLnkMsg(cMsg);
    quint32 uLink = 0;
    if (!exchangeTcpMsg(cMsg, cReply) || !VxiRpc::createLinkReply(cReply, quint32(m_iXid), uLink))
        return false;
    // Reached only with a good reply, so uLid keeps the caller's value on failure.
    uLid = uLink;
    return true;
}

bool QtInstrumentScan::writeToVxiInstr(const unsigned int& uLid, const QString& sText)
{
    QByteArray cMsg, cReply;
    createRpcVxiDevWriteMsg(uLid, cMsg, sText);
    return exchangeTcpMsg(cMsg, cReply) && VxiRpc::deviceWriteReply(cReply, quint32(m_iXid));
}

bool QtInstrumentScan::readFromVxiInstr(const unsigned int& uLid, QString& sText)
{
    QByteArray cMsg, cReply;
    createRpcVxiDevReadMsg(uLid, cMsg);
    return exchangeTcpMsg(cMsg, cReply) && VxiRpc::deviceReadReply(cReply, quint32(m_iXid), sText);
}

bool QtInstrumentScan::destrVxiLnk(const unsigned int& uLid)
{
    QByteArray cMsg, cReply;
    createRpcVxiDestrLnkMsg(uLid, cMsg);
    return exchangeTcpMsg(cMsg, cReply) && VxiRpc::destroyLinkReply(cReply, quint32(m_iXid));
}
