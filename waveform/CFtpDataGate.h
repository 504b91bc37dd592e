#pragma once

#include <QHostAddress>
#include <QIODevice>
#include <QPointer>
#include <QString>

class QFile;
class QTcpSocket;

// The upload device of an FTP put through Qt's network access manager: it
// hands the file's bytes on only once the data connection is seen to lead to
// the control connection's peer. Qt's FTP backend connects to whatever
// address the server's passive-mode reply names; it reads the first bytes
// only after that connection is made, so a gate at the first read keeps them
// from any other host.
//
// The two connections are Qt's own sockets, found while the put is set up
// through the events that reach their objects in this thread (the control
// socket "QFtpPI_socket", the data socket a child of a "QFtpDTP"). Where they
// cannot be found, as with another Qt, nothing is sent either.
//
// Build the gate before the put, in the thread of the manager, and keep it
// and the file until the reply is gone.
class CFtpDataGate : public QIODevice
{
    Q_OBJECT

public:
    explicit CFtpDataGate(QFile* pFile, QObject* pParent = nullptr);

    bool isSequential() const override { return false; }
    qint64 size() const override;
    bool seek(qint64 lPos) override;

    // The control connection's peer, once the data connection was found to
    // lead there; else null.
    QHostAddress controlPeer() const { return m_cControlPeer; }
    quint16 controlPort() const { return m_iControlPort; }
    // Whether that control connection is still open; controlEnded() follows its end.
    bool controlOpen() const;

signals:
    // The data connection leads elsewhere, or cannot be told: nothing is sent.
    // Emitted once, queued, so that the receiver may abort the reply.
    void refused(const QString& sReason);
    void controlEnded();

protected:
    bool eventFilter(QObject* pObject, QEvent* pEvent) override;
    qint64 readData(char* pData, qint64 lMaxSize) override;
    qint64 writeData(const char* pData, qint64 lSize) override;

private:
    // Empty when the data connection leads to the control peer, else the reason.
    QString checkPeers() const;

    QFile* m_pFile;
    QPointer<QObject> m_pDataSocket;
    QPointer<QObject> m_pControlSocket;
    // Control sockets seen during the setup; more than one cannot be told apart.
    int m_iControlSockets = 0;
    enum class EState { Unchecked, Open, Refused } m_eState = EState::Unchecked;
    QHostAddress m_cControlPeer;
    quint16 m_iControlPort = 0;
};
