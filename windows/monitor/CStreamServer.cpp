/*
 * Queues accepted sockets as CClientStream objects, oldest first, until nextPendingStream() takes
 * them.
 */
#include "CStreamServer.h"

#include "CClientStream.h"

CClientStream* CStreamServer::nextPendingStream()
{
    return m_lstPending.isEmpty() ? nullptr : m_lstPending.takeFirst();
}

void CStreamServer::incomingConnection(qintptr iDescriptor)
{
    m_lstPending.append(new CClientStream(int(iDescriptor), this));
}
