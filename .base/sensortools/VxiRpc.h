#pragma once

#include <QByteArray>
#include <QString>
#include <QtGlobal>

// ONC RPC messages of the LAN instrument search, in XDR encoding: the portmapper's
// GETPORT call on UDP and the four VXI-11 core channel calls on TCP, each as one
// record with its record mark. The checks read replies as bytes alone and test the
// length before every field they read; a reply too short for its fields is rejected.
namespace VxiRpc {

constexpr quint32 s_uPmapProgram = 100000;
constexpr quint32 s_uPmapVersion = 2;
constexpr quint32 s_uPmapGetPort = 3;
constexpr quint32 s_uVxiCoreProgram = 395183;
constexpr quint32 s_uVxiCoreVersion = 1;
constexpr quint32 s_uIpProtoTcp = 6;
constexpr quint32 s_uCreateLink = 10;
constexpr quint32 s_uDeviceWrite = 11;
constexpr quint32 s_uDeviceRead = 12;
constexpr quint32 s_uDestroyLink = 23;
constexpr quint32 s_uLastFragment = 0x80000000u;
// A TCP reply longer than this is refused.
constexpr int s_iMaxReplyBytes = 64 * 1024;

// The next transaction id after uXid: 1001, 1002, ..., 1999, 1000, 1001, ...
quint32 nextXid(quint32 uXid);

QByteArray getPortCall(quint32 uXid);
QByteArray createLinkCall(quint32 uXid);
// sText is sent as UTF-8 with a line feed appended.
QByteArray deviceWriteCall(quint32 uXid, quint32 uLid, const QString& sText);
QByteArray deviceReadCall(quint32 uXid, quint32 uLid);
QByteArray destroyLinkCall(quint32 uXid, quint32 uLid);

// The word at byte offset iOffset; false when the buffer ends before it.
bool wordAt(const QByteArray& cData, int iOffset, quint32& uWord);

// A UDP GETPORT reply carrying uXid, accepted and successful, with its port.
bool udpReplyPort(const QByteArray& cReply, quint32 uXid, quint32& uPort);

// A complete TCP reply (one record, its mark at offset 0) that carries uXid and was
// accepted and successful, long enough for iResultWords result words from offset 28.
bool checkTcpReply(const QByteArray& cReply, quint32 uXid, int iResultWords);

// Result words of the VXI-11 replies; each false for a short or failed reply.
bool createLinkReply(const QByteArray& cReply, quint32 uXid, quint32& uLid);
bool deviceWriteReply(const QByteArray& cReply, quint32 uXid);
bool deviceReadReply(const QByteArray& cReply, quint32 uXid, QString& sText);
bool destroyLinkReply(const QByteArray& cReply, quint32 uXid);

// The answer text of a device_read reply: the bytes from offset 40, bounded by the
// reply and by its data length word, up to the first zero byte, as Latin-1 with every
// line feed removed. Empty for a reply too short for the length word.
QString readData(const QByteArray& cReply);

// Gathers the fragments of one TCP record. Bytes are fed as they arrive; once the
// fragment with the last-fragment bit is in, the record is complete and message()
// returns it as one fragment (mark with the last-fragment bit and the total length,
// then the bytes), so that reply fields keep their offsets.
class CRecordReader
{
public:
    enum class State { Incomplete, Complete, Invalid };

    State feed(const QByteArray& cBytes);
    State state() const { return m_eState; }
    QByteArray message() const;

private:
    QByteArray m_cPending;
    QByteArray m_cBody;
    State m_eState = State::Incomplete;
};

} // namespace VxiRpc
