/*
 * Tests whether a TCP port accepts connections by starting a connection and polling the socket's
 * state until it is connected or the time is up. The calling thread's events are processed between
 * polls, because the connection attempt advances through them. The last state seen decides the
 * result.
 */
#include "VisaPortProbe.h"

#include "CClock.h"
#include "Tracer.h"

#include <QCoreApplication>
#include <QNetworkProxy>
#include <QTcpSocket>

namespace {

constexpr int s_iProbePollMs = 5;

QString stateName(QAbstractSocket::SocketState eState)
{
    switch (eState) {
    case QAbstractSocket::UnconnectedState:
        return QStringLiteral("Unconnected");
    case QAbstractSocket::HostLookupState:
        return QStringLiteral("Resolving Host");
    case QAbstractSocket::ConnectingState:
        return QStringLiteral("Connecting");
    case QAbstractSocket::ConnectedState:
        return QStringLiteral("Connected");
    case QAbstractSocket::BoundState:
        return QStringLiteral("Bound");
    case QAbstractSocket::ListeningState:
        return QStringLiteral("Listening");
    case QAbstractSocket::ClosingState:
        return QStringLiteral("Closing");
    }
    return QString();
}

} // namespace

bool probeTcpPort(const QString& sHost, quint16 iPort, int iLimitMs, bool bTraceStates)
{
    QTcpSocket cSocket;
    // Has to precede connectToHost, which uses the proxy set at that moment.
    cSocket.setProxy(QNetworkProxy::NoProxy);
    cSocket.connectToHost(sHost, iPort);

    const quint64 lStartNs = CClock::nowNs();
    const quint64 lLimitNs = quint64(iLimitMs) * 1000000u;
    QAbstractSocket::SocketState eLast = QAbstractSocket::UnconnectedState;
    for (;;) {
        const QAbstractSocket::SocketState eState = cSocket.state();
        if (bTraceStates && eState != eLast)
            Tracer::Debug(stateName(eState));
        eLast = eState;
        // The state is read before the clock, so a connection seen in the last poll still counts.
        if (eState == QAbstractSocket::ConnectedState || CClock::nowNs() - lStartNs > lLimitNs)
            break;
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        CClock::sleepMs(s_iProbePollMs);
    }
    cSocket.abort();
    // Uses the remembered state, since abort() has already reset the socket's own.
    return eLast == QAbstractSocket::ConnectedState;
}
