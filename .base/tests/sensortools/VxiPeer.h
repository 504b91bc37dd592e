#pragma once

#include <QByteArray>
#include <QHostAddress>
#include <QList>
#include <QObject>
#include <QThread>

class QTcpServer;
class QTcpSocket;
class QUdpSocket;

// How one simulated host answers.
struct VxiHostScript
{
    bool bPortZero = false;      // GETPORT answers port 0
    bool bOtherId = false;       // replies carry another transaction id
    bool bFailedStatus = false;  // GETPORT reply status 1
    bool bSilent = false;        // no GETPORT reply
    bool bShortDatagram = false; // a GETPORT reply of 20 bytes
    bool bRefuse = false;        // reports a port where nothing listens
    bool bSplitReplies = false;  // TCP replies in two fragments and two writes
    quint32 uErrorCall = 0;      // VXI-11 procedure answered with error 11
    quint32 uSilentCall = 0;     // VXI-11 procedure left unanswered
    QByteArray cIdn = "V&K,ZRM18SN,1234.5678/100001,1.02\n";
};

// VXI-11 hosts on loopback, 127.0.0.2 on, in a thread of their own. A GETPORT call to
// target() is answered by every host from its own address, as on a broadcast; each
// host serves create_link, device_write, device_read and destroy_link with record
// marking on a port picked by the system.
class VxiPeer : public QObject
{
    Q_OBJECT

public:
    explicit VxiPeer(const QList<VxiHostScript>& cHosts);
    ~VxiPeer() override;

    QHostAddress target() const { return QHostAddress(QStringLiteral("127.0.0.2")); }
    quint16 targetPort() const { return m_iPort; }
    static QString hostAddress(int iHost) { return QStringLiteral("127.0.0.%1").arg(iHost + 2); }

private:
    QThread m_cThread;
    quint16 m_iPort = 0;
};

class VxiPeerSession : public QObject
{
    Q_OBJECT

public:
    explicit VxiPeerSession(const QList<VxiHostScript>& cHosts);

public slots:
    quint16 start();

private:
    void answerGetPort();
    void serve(int iHost, QTcpSocket* pSocket, QByteArray& cBuffer);
    void answer(int iHost, QTcpSocket* pSocket, const QByteArray& cCall);

    QList<VxiHostScript> m_cHosts;
    QUdpSocket* m_pEntry = nullptr;
    QList<QUdpSocket*> m_cUdp;
    QList<QTcpServer*> m_cServers;
    QList<quint16> m_cPorts;
};
