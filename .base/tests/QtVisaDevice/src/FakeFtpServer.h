#pragma once

#include <QByteArray>
#include <QMap>
#include <QObject>
#include <QStringList>
#include <QThread>

class QTcpServer;
class QTcpSocket;

// What the test server answers. By default it behaves as a well-mannered FTP
// server: banner, 331, a two-line 230, 227, 150, 226 once the data connection
// has ended, 221 on QUIT.
struct FtpScript
{
    QByteArray cBanner = "220 Test server ready\r\n";
    // Verb (upper case) to the reply sent in place of the usual one. An
    // overridden PASV opens no data port.
    QMap<QByteArray, QByteArray> cReplies;
    // The host fields of the 227 reply.
    QByteArray cPasvHost = "127,0,0,1";
    // Sent with the 227 reply in one write: the start of the next reply.
    QByteArray cAfterPasv;
    // From this verb on the server records commands but answers nothing.
    QByteArray cSilentFrom;
};

// Serves one FTP client at a time, on 127.0.0.1 only, in a thread of its own,
// so that the client's blocking waits in the test thread find a live peer.
// Signals arrive in the thread that built the server.
class FakeFtpServer : public QObject
{
    Q_OBJECT

public:
    explicit FakeFtpServer(const FtpScript& cScript = FtpScript());
    ~FakeFtpServer() override;

    quint16 port() const { return m_iPort; }
    QStringList commands() const { return m_pszCommands; }
    QByteArray storedData() const { return m_cStored; }

signals:
    void commandReceived(const QString& sLine);
    void dataConnected();
    void dataClosed();
    void controlClosed();

private:
    QThread m_cThread;
    quint16 m_iPort = 0;
    QStringList m_pszCommands;
    QByteArray m_cStored;
};

// The part of the server that lives in its thread.
class FakeFtpSession : public QObject
{
    Q_OBJECT

public:
    explicit FakeFtpSession(const FtpScript& cScript);

public slots:
    quint16 listen();

signals:
    void commandReceived(const QString& sLine);
    void dataConnected();
    void dataClosed(const QByteArray& cData);
    void controlClosed();

private:
    void acceptControl();
    void readCommands();
    void handle(const QByteArray& cLine);
    void openDataPort();
    void acceptData();
    void endData();
    void send(const QByteArray& cReply);

    FtpScript m_cScript;
    QTcpServer* m_pControlServer;
    QTcpServer* m_pDataServer;
    QTcpSocket* m_pControl = nullptr;
    QTcpSocket* m_pData = nullptr;
    QByteArray m_cCommandBuffer;
    QByteArray m_cData;
    bool m_bSilent = false;
};
