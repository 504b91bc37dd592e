/*
 * Passes the bytes of a file to an FTP put only after a check made at the first read. From
 * construction until that read, an event filter on the application notes the put's sockets;
 * checkPeers() then compares where they lead, and the outcome stays in m_eState. An open gate
 * reads from the file and passes on the end of the control connection as controlEnded(); a refused
 * one fails each read and queues refused() once.
 */
#include "CFtpDataGate.h"

#include <QChildEvent>
#include <QCoreApplication>
#include <QFile>
#include <QHostAddress>
#include <QTcpSocket>

CFtpDataGate::CFtpDataGate(QFile* pFile, QObject* pParent)
    : QIODevice(pParent)
    , m_pFile(pFile)
{
    // The sockets do not exist yet, so the filter sits on the application rather than on them.
    QCoreApplication::instance()->installEventFilter(this);
    open(QIODevice::ReadOnly);
}

qint64 CFtpDataGate::size() const
{
    return m_pFile->size();
}

bool CFtpDataGate::seek(qint64 lPos)
{
    // The base class and the file each keep a position, and readData() reads from where the file
    // stands, so both move. A position that the base class rejects leaves the file where it was.
    return QIODevice::seek(lPos) && m_pFile->seek(lPos);
}

bool CFtpDataGate::eventFilter(QObject* pObject, QEvent* pEvent)
{
    // A socket's engine becomes its child when it connects; the data socket is
    // made as a child of the backend's data transfer object.
    if (pEvent->type() != QEvent::ChildAdded)
        return false;
    if (qstrcmp(pObject->metaObject()->className(), "QFtpDTP") == 0) {
        // The child may still be under construction when ChildAdded arrives, so only its pointer
        // is kept; checkPeers() casts it later.
        m_pDataSocket = static_cast<QChildEvent*>(pEvent)->child();
    } else if (pObject->objectName() == QLatin1String("QFtpPI_socket") && m_pControlSocket != pObject) {
        m_pControlSocket = pObject;
        // A further child of the same socket is not counted again; a second socket makes the count
        // 2, which checkPeers() refuses.
        ++m_iControlSockets;
    }
    return false;
}

QString CFtpDataGate::checkPeers() const
{
    // A socket destroyed since it was noted reads as null through its QPointer, and an object of
    // another class fails the cast; both lead to a refusal.
    const auto* pData = qobject_cast<const QTcpSocket*>(m_pDataSocket.data());
    const auto* pControl = qobject_cast<const QTcpSocket*>(m_pControlSocket.data());
    if (!pData || !pControl || m_iControlSockets != 1 || pData->state() != QAbstractSocket::ConnectedState
        || pControl->state() != QAbstractSocket::ConnectedState)
        return tr("The data connection of the FTP transfer of %1 cannot be told from its control connection; "
                  "nothing is sent.")
            .arg(m_pFile->fileName());
    // The same address also in its IPv4-mapped form; the two loopback addresses
    // (::1, 127.0.0.1) are not, since they may lead to different servers.
    if (!pData->peerAddress().isEqual(pControl->peerAddress(), QHostAddress::ConvertV4MappedToIPv4))
        return tr("The FTP server %1 named %2 for the data connection of %3; nothing is sent there.")
            .arg(pControl->peerAddress().toString(), pData->peerAddress().toString(), m_pFile->fileName());
    return QString();
}

qint64 CFtpDataGate::readData(char* pData, qint64 lMaxSize)
{
    if (m_eState == EState::Unchecked) {
        // Later events must not replace the pair of sockets that is checked now.
        QCoreApplication::instance()->removeEventFilter(this);
        const QString sReason = checkPeers();
        m_eState = sReason.isEmpty() ? EState::Open : EState::Refused;
        if (sReason.isEmpty()) {
            const auto* pControl = static_cast<const QTcpSocket*>(m_pControlSocket.data());
            // Copied because the uploader needs address and port after the control connection has
            // ended.
            m_cControlPeer = pControl->peerAddress();
            m_iControlPort = pControl->peerPort();
            connect(pControl, &QAbstractSocket::disconnected, this, &CFtpDataGate::controlEnded);
            connect(pControl, &QObject::destroyed, this, &CFtpDataGate::controlEnded);
        } else {
            QMetaObject::invokeMethod(this, [this, sReason] { emit refused(sReason); }, Qt::QueuedConnection);
        }
    }
    if (m_eState == EState::Refused)
        return -1;
    return m_pFile->read(pData, lMaxSize);
}

bool CFtpDataGate::controlOpen() const
{
    const auto* pControl = qobject_cast<const QTcpSocket*>(m_pControlSocket.data());
    // Also false before the first read, while the state is still Unchecked.
    return m_eState == EState::Open && pControl && pControl->state() == QAbstractSocket::ConnectedState;
}

qint64 CFtpDataGate::writeData(const char*, qint64)
{
    return -1;
}
