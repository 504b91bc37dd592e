#pragma once

#include <QByteArray>
#include <QHash>
#include <QMap>
#include <QObject>
#include <QStringList>
#include <QThread>

class QTcpServer;
class QTcpSocket;

// What the test server answers. By default it behaves as a well-mannered FTP
// server: banner, 331, a two-line 230, 200 to TYPE, 227, 150, 226 once the
// client has ended the data connection and the server its own, the size taken
// to SIZE, 221 on QUIT.
struct FtpScript
{
    // What the server does once it has taken cTakeBytes of the data.
    enum class AfterTake {
        CloseAndConfirm, // drops the data connection, unread bytes and all, and answers 226
        CloseAll,        // drops the data and the control connection
        Stall,           // reads no more and answers nothing
        // drops the next lUnreadBytes unstored, as if they stayed unread in
        // its system, then ends its side of the data connection and answers 226
        HalfCloseAndConfirm,
    };

    QByteArray cBanner = "220 Test server ready\r\n";
    // Verb (upper case) to the reply sent in place of the usual one. An
    // overridden PASV opens no data port.
    QMap<QByteArray, QByteArray> cReplies;
    // The same for the control connections after the first, before cReplies.
    QMap<QByteArray, QByteArray> cLaterReplies;
    // The host fields of the 227 reply.
    QByteArray cPasvHost = "127,0,0,1";
    // Also listens on the host of cPasvHost, on the data port, and counts what arrives there.
    bool bTrapNamedHost = false;
    // Serves the control connection on ::1; the data port stays on 127.0.0.1.
    bool bControlOnIpv6 = false;
    // Sent with the 227 reply in one write: the start of the next reply.
    QByteArray cAfterPasv;
    // The 227 reply names a port whose queue of connections is full: the
    // client's data connection is never made.
    bool bDataPortFull = false;
    // Takes one control connection at a time: another one gets 421.
    bool bOneSession = false;
    // The reply once the file is stored.
    QByteArray cStored = "226 Transfer complete\r\n";
    // From this verb on the server records commands but answers nothing.
    QByteArray cSilentFrom;
    // Data bytes taken before eAfterTake; -1 takes the whole file, 0 acts
    // right after the 150.
    qint64 lTakeBytes = -1;
    AfterTake eAfterTake = AfterTake::CloseAndConfirm;
    qint64 lUnreadBytes = 0;

    // Takes all but the last lUnread of lSize bytes, half-closes and answers 226.
    static FtpScript halfClosedUnread(qint64 lSize, qint64 lUnread)
    {
        FtpScript cScript;
        cScript.lTakeBytes = lSize - lUnread;
        cScript.lUnreadBytes = lUnread;
        cScript.eAfterTake = AfterTake::HalfCloseAndConfirm;
        return cScript;
    }
};

// Serves one FTP client at a time, on loopback only, in a thread of its own,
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
    // What reached the host that cPasvHost names: connections and bytes.
    int trapConnections() const { return m_iTrapConnections; }
    // Control connections that the server has taken and that are still open.
    int openControls() const { return m_iOpenControls; }
    // Control connections refused for bOneSession.
    int refusedSessions() const { return m_iRefusedSessions; }
    qint64 trappedBytes() const { return m_lTrappedBytes; }

signals:
    void commandReceived(const QString& sLine);
    void dataConnected();
    void dataClosed();
    void controlClosed();
    // The script's cTakeBytes were taken.
    void dataTaken();

private:
    QThread m_cThread;
    quint16 m_iPort = 0;
    QStringList m_pszCommands;
    QByteArray m_cStored;
    int m_iTrapConnections = 0;
    qint64 m_lTrappedBytes = 0;
    int m_iOpenControls = 0;
    int m_iRefusedSessions = 0;
};

// The part of the server that lives in its thread.
class FakeFtpSession : public QObject
{
    Q_OBJECT

public:
    explicit FakeFtpSession(const FtpScript& cScript);
    ~FakeFtpSession() override;

public slots:
    quint16 listen();

signals:
    void commandReceived(const QString& sLine);
    void controlTaken();
    void sessionRefused();
    void dataConnected();
    void dataClosed(const QByteArray& cData);
    void controlClosed();
    void dataTaken();
    void trapConnected();
    void trapped(qint64 lBytes);

private:
    void acceptControl();
    void acceptTrap();
    void readCommands();
    void handle(const QByteArray& cLine);
    void openDataPort();
    // A port on 127.0.0.1 that completes no new connection; 0 when none could be made.
    quint16 openFullPort();
    void acceptData();
    void takeData();
    void actOnTake();
    void endData();
    // HalfCloseAndConfirm: takes cTakeBytes, drops lUnreadBytes, then half-closes
    // once the client has ended its side.
    void takeAndHalfClose();
    void send(const QByteArray& cReply);

    FtpScript m_cScript;
    QTcpServer* m_pControlServer;
    QTcpServer* m_pDataServer;
    QTcpServer* m_pTrapServer;
    QTcpSocket* m_pControl = nullptr;
    int m_iControlsTaken = 0;
    int m_iSessions = 0;
    QTcpSocket* m_pData = nullptr;
    // Of each control connection; a client may open more than one.
    QHash<QTcpSocket*, QByteArray> m_cCommandBuffers;
    QByteArray m_cData;
    bool m_bSilent = false;
    // The script's limit was reached, or is to be acted on once the data connection comes.
    bool m_bTaken = false;
    bool m_bActOnAccept = false;
    // The data connection's descriptor, kept apart from Qt's socket.
    int m_iRawData = -1;
    // The full port of bDataPortFull and the connections that fill its queue.
    QList<int> m_aiFullPort;
    qint64 m_lDropped = 0;
};
