#include "VxiRpc.h"

#include <QtEndian>

namespace VxiRpc {

namespace {

constexpr quint32 s_uCall = 0;
constexpr quint32 s_uRpcVersion = 2;
constexpr quint32 s_uAuthNone = 0;
constexpr quint32 s_uIoTimeoutMs = 2000;
constexpr quint32 s_uLockTimeoutMs = 2000;
constexpr quint32 s_uWriteEnd = 8;
constexpr quint32 s_uReadRequestSize = 1024;
// Offsets in a TCP reply: the record mark comes first.
constexpr int s_iTcpXid = 4;
constexpr int s_iTcpReplyStatus = 12;
constexpr int s_iTcpAcceptStatus = 24;
constexpr int s_iTcpResult = 28;
constexpr int s_iReadDataLength = 36;
constexpr int s_iReadData = 40;

void appendWord(QByteArray& cData, quint32 uWord)
{
    uchar aBytes[4];
    qToBigEndian(uWord, aBytes);
    cData.append(reinterpret_cast<const char*>(aBytes), 4);
}

// Opaque data or a string: its length, the bytes, zero bytes up to a multiple of 4.
void appendOpaque(QByteArray& cData, const QByteArray& cBytes)
{
    appendWord(cData, quint32(cBytes.size()));
    cData.append(cBytes);
    cData.append(QByteArray((4 - cBytes.size() % 4) % 4, '\0'));
}

// Transaction id, call, RPC version, program, version, procedure, empty credential and verifier.
QByteArray callHeader(quint32 uXid, quint32 uProgram, quint32 uVersion, quint32 uProcedure)
{
    QByteArray cData;
    for (quint32 uWord : {uXid, s_uCall, s_uRpcVersion, uProgram, uVersion, uProcedure,
                          s_uAuthNone, 0u, s_uAuthNone, 0u})
        appendWord(cData, uWord);
    return cData;
}

QByteArray vxiCall(quint32 uXid, quint32 uProcedure)
{
    return callHeader(uXid, s_uVxiCoreProgram, s_uVxiCoreVersion, uProcedure);
}

QByteArray asRecord(const QByteArray& cMessage)
{
    QByteArray cRecord;
    appendWord(cRecord, s_uLastFragment | quint32(cMessage.size()));
    return cRecord + cMessage;
}

// The accepted and successful reply to uXid; iOffset is where its transaction id lies.
bool acceptedReply(const QByteArray& cReply, int iOffset, quint32 uXid)
{
    quint32 uXidRead = 0, uReplyStatus = 0, uAcceptStatus = 0;
    return wordAt(cReply, iOffset, uXidRead) && uXidRead == uXid
        && wordAt(cReply, iOffset + s_iTcpReplyStatus - s_iTcpXid, uReplyStatus) && uReplyStatus == 0
        && wordAt(cReply, iOffset + s_iTcpAcceptStatus - s_iTcpXid, uAcceptStatus) && uAcceptStatus == 0;
}

// The first result word, the VXI-11 error code, is 0.
bool vxiSuccess(const QByteArray& cReply, quint32 uXid, int iResultWords)
{
    quint32 uError = 1;
    return checkTcpReply(cReply, uXid, iResultWords) && wordAt(cReply, s_iTcpResult, uError) && uError == 0;
}

} // namespace

quint32 nextXid(quint32 uXid)
{
    return 1000 + (uXid + 1) % 1000;
}

QByteArray getPortCall(quint32 uXid)
{
    QByteArray cData = callHeader(uXid, s_uPmapProgram, s_uPmapVersion, s_uPmapGetPort);
    for (quint32 uWord : {s_uVxiCoreProgram, s_uVxiCoreVersion, s_uIpProtoTcp, 0u})
        appendWord(cData, uWord);
    return cData;
}

QByteArray createLinkCall(quint32 uXid)
{
    QByteArray cData = vxiCall(uXid, s_uCreateLink);
    appendWord(cData, 0);              // client id
    appendWord(cData, 0);              // lock device: false
    appendWord(cData, s_uLockTimeoutMs);
    appendOpaque(cData, "inst0");
    return asRecord(cData);
}

QByteArray deviceWriteCall(quint32 uXid, quint32 uLid, const QString& sText)
{
    QByteArray cData = vxiCall(uXid, s_uDeviceWrite);
    for (quint32 uWord : {uLid, s_uIoTimeoutMs, s_uLockTimeoutMs, s_uWriteEnd})
        appendWord(cData, uWord);
    appendOpaque(cData, sText.toUtf8() + '\n');
    return asRecord(cData);
}

QByteArray deviceReadCall(quint32 uXid, quint32 uLid)
{
    QByteArray cData = vxiCall(uXid, s_uDeviceRead);
    // Link, request size, I/O time-out, lock time-out, flags, termination character.
    for (quint32 uWord : {uLid, s_uReadRequestSize, s_uIoTimeoutMs, 0u, 0u, 0u})
        appendWord(cData, uWord);
    return asRecord(cData);
}

QByteArray destroyLinkCall(quint32 uXid, quint32 uLid)
{
    QByteArray cData = vxiCall(uXid, s_uDestroyLink);
    appendWord(cData, uLid);
    return asRecord(cData);
}

bool wordAt(const QByteArray& cData, int iOffset, quint32& uWord)
{
    if (iOffset < 0 || cData.size() - iOffset < 4)
        return false;
    uWord = qFromBigEndian<quint32>(cData.constData() + iOffset);
    return true;
}

bool udpReplyPort(const QByteArray& cReply, quint32 uXid, quint32& uPort)
{
    // Without record mark the fields lie four bytes earlier than on TCP.
    return acceptedReply(cReply, 0, uXid) && wordAt(cReply, s_iTcpAcceptStatus, uPort);
}

bool checkTcpReply(const QByteArray& cReply, quint32 uXid, int iResultWords)
{
    return cReply.size() >= s_iTcpResult + 4 * iResultWords && acceptedReply(cReply, s_iTcpXid, uXid);
}

bool createLinkReply(const QByteArray& cReply, quint32 uXid, quint32& uLid)
{
    // Error, link id, abort port, maximum receive size.
    return vxiSuccess(cReply, uXid, 4) && wordAt(cReply, s_iTcpResult + 4, uLid);
}

bool deviceWriteReply(const QByteArray& cReply, quint32 uXid)
{
    return vxiSuccess(cReply, uXid, 2); // error, size
}

bool deviceReadReply(const QByteArray& cReply, quint32 uXid, QString& sText)
{
    if (!vxiSuccess(cReply, uXid, 3)) // error, reason, data length
        return false;
    sText = readData(cReply);
    return true;
}

bool destroyLinkReply(const QByteArray& cReply, quint32 uXid)
{
    return vxiSuccess(cReply, uXid, 1);
}

QString readData(const QByteArray& cReply)
{
    quint32 uLength = 0;
    if (!wordAt(cReply, s_iReadDataLength, uLength))
        return QString();
    const int iAvailable = cReply.size() - s_iReadData;
    QByteArray cData = cReply.mid(s_iReadData, int(qMin<quint32>(uLength, quint32(iAvailable))));
    const int iZero = cData.indexOf('\0');
    if (iZero >= 0)
        cData.truncate(iZero);
    cData.replace('\n', QByteArray());
    return QString::fromLatin1(cData);
}

CRecordReader::State CRecordReader::feed(const QByteArray& cBytes)
{
    if (m_eState != State::Incomplete)
        return m_eState;
    m_cPending += cBytes;
    // The whole fragments are taken in one pass and dropped together, so that
    // a stream of empty or tiny fragments costs its length, not its square.
    int iTaken = 0;
    quint32 uMark = 0;
    while (m_eState == State::Incomplete && wordAt(m_cPending, iTaken, uMark)) {
        const quint32 uLength = uMark & ~s_uLastFragment;
        if (uLength > quint32(s_iMaxReplyBytes) - quint32(m_cBody.size())) {
            m_eState = State::Invalid;
            break;
        }
        if (quint32(m_cPending.size() - iTaken) - 4 < uLength)
            break;
        m_cBody.append(m_cPending.constData() + iTaken + 4, int(uLength));
        iTaken += 4 + int(uLength);
        if (uMark & s_uLastFragment)
            m_eState = State::Complete;
    }
    m_cPending.remove(0, iTaken);
    return m_eState;
}

QByteArray CRecordReader::message() const
{
    return m_eState == State::Complete ? asRecord(m_cBody) : QByteArray();
}

} // namespace VxiRpc
