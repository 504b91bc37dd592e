#pragma once

#include <QByteArray>
#include <QHostAddress>
#include <QObject>

class QSocketNotifier;

// One accepted TCP connection on its own descriptor. Unlike QTcpSocket, which
// closes the connection when the peer's data end, it stays open when the peer
// has shut down its sending side: such a peer still receives what is sent
// until it goes away (a reset, a failed send, the system's time-outs). What is
// written is queued and goes out as the peer takes it. GUI thread only.
class CClientStream : public QObject
{
    Q_OBJECT

public:
    // Takes over the connected descriptor iFd; it is closed with the stream.
    CClientStream(int iFd, QObject* pParent);
    ~CClientStream() override;

    // -1 once the stream is closed.
    int socketDescriptor() const { return m_iFd; }
    // As it was when the connection was taken; null when the peer had gone.
    QHostAddress peerAddress() const { return m_cPeer; }
    // The peer has ended its side: nothing more arrives.
    bool inputEnded() const { return m_bInputEnded; }
    // The system has ended the connection, found without reading from it.
    bool isBroken() const;
    // Bytes that have arrived and wait to be read.
    qint64 bytesAvailable() const;
    // Up to iMax of them. Once readyRead() was sent, the next one waits for
    // this call: input that is not read waits in the system.
    QByteArray read(int iMax);
    // Queues cBytes behind what waits; the count taken.
    qint64 write(const QByteArray& cBytes);
    qint64 bytesToWrite() const { return m_cOut.size() - m_iOutSent; }
    // Sends what waits, then closes; disconnected() follows.
    void disconnectFromHost();
    // Closes at once; what waits is not sent. disconnected() follows.
    void abort();

signals:
    void readyRead();
    // The peer's side has ended; the stream stays open.
    void readChannelFinished();
    // The stream is closed.
    void disconnected();

private:
    friend struct CClientStreamTestAccess;

    void readable();
    void sendQueued();
    void closeNow();

    int m_iFd;
    QHostAddress m_cPeer;
    QSocketNotifier* m_pReadNotifier;
    QSocketNotifier* m_pWriteNotifier;
    QByteArray m_cOut;
    int m_iOutSent = 0;
    bool m_bInputEnded = false;
    bool m_bClosing = false;
};
