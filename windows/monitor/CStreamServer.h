#pragma once

#include <QList>
#include <QTcpServer>

class CClientStream;

// A TCP server that hands out each accepted connection as a CClientStream,
// children of the server until taken. newConnection() tells of each.
class CStreamServer : public QTcpServer
{
    Q_OBJECT

public:
    using QTcpServer::QTcpServer;

    bool hasPendingConnections() const override { return !m_lstPending.isEmpty(); }
    // The oldest accepted connection, or null.
    CClientStream* nextPendingStream();

protected:
    void incomingConnection(qintptr iDescriptor) override;

private:
    QList<CClientStream*> m_lstPending;
};
