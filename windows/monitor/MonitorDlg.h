#pragma once

#include "BaseDlg.h"
#include "CDlgMonitorFile.h"
#include "CDlgServer.h"
#include "CHeldLogins.h"
#include "CLineReader.h"
#include "CMonitorEventFile.h"
#include "CPeerLogBudget.h"
#include "CSinkFeeds.h"
#include "MonitorChannel.h"
#include "ui_win_monitor.h"
#include "ui_win_monitor_settings.h"

#include <QHash>
#include <QList>
#include <QMetaObject>
#include <QStringList>
#include <QTime>
#include <QTimer>
#include <QVector>

class CSound;
class QHostAddress;
template <typename T>
class QFutureWatcher;
class CClientStream;
class CStreamServer;

// The window "Limit Monitor", a data sink: it maps the feeds of one source
// measurement onto 16 channels, each with optional warning and error limits,
// and shows the mapped channels in a status table above the list of events.
// The settings page edits one channel at a time, the source measurement and
// the file, server and sound switches; two modeless dialogs edit the event
// file name and the server settings. A run starts with any source's
// datasink_init and ends with all_stopped; while it runs the file, server and
// unit controls are locked.
//
// Each value of a mapped feed is judged against its channel's limits; a
// change of state shows in the table and becomes an event line in the list,
// the event file and, while the server listens, to its one logged-in client.
// The server admits a peer by its allow and deny lists, asks for login name
// and password when required, and locks an address out for a minute after
// ten failed logins (wrong names or passwords, or login time-outs) in a row;
// an address that has not failed for a lock-out period is forgotten.
// The address cannot be told from the configured client's, so a lock-out
// refuses no one: a connection that sends a password from a locked-out
// address leaves the one slot and waits among the held logins (CHeldLogins),
// its password unchecked, until the lock-out is over. Then the held passwords
// are checked in the order they came: a wrong one closes its connection, the
// first right one takes the slot, and a client that logs in closes the held
// ones. Failures during a lock-out are not counted: they neither extend it
// nor begin the next. Until an address's held passwords have been checked,
// its new passwords are held behind them and only theirs count as failures,
// so that a flood cannot lock it out again ahead of them. A password is
// checked on a pool thread while the client's input waits. A client that has
// not logged in and whose password is not being checked gives up the slot to
// a new admitted connection, which counts as a failed login of its address.
// So that no client holds the only slot for ever, one that has not logged in
// within s_iLoginTimeoutMs of the program clock is told and dropped, and a
// logged-in one is dropped when what is sent to it stops draining for the
// idle limit of the settings; a client that takes what it is sent stays,
// whatever it sends, also once it has shut down its sending side.
// One whose input ends before it logged in is dropped as a failed login. TCP
// keep-alive and the user time-out find a peer that vanished. Every line the
// server logs about a peer shares one log budget. GUI thread only.
class MonitorDlg : public BaseDlg, private Ui_win_monitor, private Ui_win_monitor_settings
{
    Q_OBJECT

public:
    static constexpr int s_iChannels = 16;

    using ChannelData = MonitorChannelData;

    static constexpr int s_iMaxMessages = 51;
    // Server input is read in pieces of this size.
    static constexpr int s_iReadPiece = 1024;
    static constexpr qint64 s_iMaxUnsent = 1024 * 1024;
    static constexpr int s_iFailuresPerConnection = 3;
    static constexpr int s_iFailuresPerAddress = 10;
    static constexpr qint64 s_iLockOutMs = 60000;
    static constexpr qint64 s_iLoginTimeoutMs = 30000;
    // The login time-out and the idle limit are looked at this often on the
    // program clock.
    static constexpr int s_iClientPollMs = 500;
    // Keep-alive probes start after this many seconds of silence, go out this
    // many seconds apart, and this many unanswered ones end the connection.
    static constexpr int s_iKeepAliveIdleS = 60;
    static constexpr int s_iKeepAliveIntervalS = 10;
    static constexpr int s_iKeepAliveProbes = 6;
    // Data unacknowledged, or keep-alive probes unanswered, for this long
    // beyond the idle limit end the connection.
    static constexpr int s_iUserTimeoutMs =
        (s_iKeepAliveIdleS + s_iKeepAliveIntervalS * s_iKeepAliveProbes) * 1000;

    explicit MonitorDlg(QWidget* pParent = nullptr, Qt::WindowFlags eFlags = Qt::WindowFlags());
    ~MonitorDlg() override;

    // One access-rule entry: "ALL" (any case, blanks around), an IPv6 address
    // that matches itself (an IPv4-mapped one the IPv4 address), or up to
    // four decimal fields 0 to 255 that match the address's first fields.
    static bool checkIpAddress(const QString& sPattern, const QString& sAddress);
    // The debug lines of the list test and of the access rules go to pLog
    // when one is given.
    static bool checkIpAddress(const QStringList& cList, const QString& sAddress, CPeerLogBudget* pLog = nullptr);
    // The access rules of the settings for a peer: both lists are evaluated,
    // deny first; "Deny, Allow" admits on an allow match or no deny match,
    // "Allow, Deny" only on an allow match without a deny match.
    static bool admitsPeer(const CDlgServer::ServerSettings& cSettings, const QString& sAddress,
                           CPeerLogBudget* pLog = nullptr);
    // Dotted decimal for an IPv4 peer, also one mapped into IPv6.
    static QString peerAddressText(const QHostAddress& cAddress);

signals:
    void send_message(QString sTxt);

public slots:
    bool isRunning() override;
    bool isEnabled() override;
    QString getMyName() override;
    QWidget* getSettingsWidget() override;
    bool hasSettings() override;
    bool hasToolbarButton() override;
    bool isMeasurementWindow() override;
    bool isDataSink() override;
    void all_stopped() override;
    void wait_for_stop_and_terminate(int iMSec) override;
    void slot_datasink_init() override;
    void slot_datasink_configure(QString sName) override;
    void slot_datasink_receive_data(QString sName, double dData, double dMeasTime) override;
    void writeSettings(QSettings* pSettings) override;
    void readSettings(QSettings* pSettings) override;

    void gui_filesettings();
    void gui_filesettingschanged();
    void gui_serversettings();
    void gui_serversettingschanged();
    void gui_prev_channel();
    void gui_next_channel();
    void gui_read_settings();
    void gui_read_settings(int iValue);
    void gui_read_settings(double dValue);
    void gui_read_settings(bool bValue);
    void selectMeasurement(const QString& sMeas);
    void gui_update_settings();

private slots:
    void handleConnRequest();
    void handleDataRead();
    void handleConnDisc();

protected:
    void hideEvent(QHideEvent* pEvent) override;
    void changeEvent(QEvent* pEvent) override;

private:
    friend struct MonitorDlgTestAccess;

    void setupTable();
    // The status table at least as wide as its column headers need.
    void fitStatusHeader();
    void gui_setup_connections(bool bConnect);
    void readBack();
    void setRunControlsEnabled(bool bEnabled);
    void openEventFile();

    void processLimitCheck(int iCh);
    void updateTableState(int iCh);
    void writeLogEntry(int iCh);
    void writeLogFile(const QString& sLine);
    void playWarningSound();

    void startServer();
    void stopServer();
    void server_send(const QString& sText);
    // sText as it goes on the wire: line feeds as CR LF, Latin-1, up to the
    // first NUL.
    static QByteArray wireBytes(const QString& sText);
    void writeTcpIpEntry(const QString& sText);
    void setServerMessage(const QString& sMsg);
    void handleLine(const QString& sLine);
    // The password test runs on a pool thread; the client's input waits.
    // From a locked-out address the client is held instead.
    void checkPassword(const QString& sLine);
    // sLine checked on a pool thread; pDone gets the watcher.
    QFutureWatcher<bool>* startPasswordCheck(const QString& sLine, void (MonitorDlg::*pDone)(QFutureWatcher<bool>*));
    // The client leaves the slot and waits among the held logins, also from
    // an address whose lock-out is over but whose held logins wait.
    void holdClient(const QString& sPassword);
    // Checks the oldest held password whose lock-out is over, one at a time.
    void releaseHeldLogin();
    void heldLoginChecked(QFutureWatcher<bool>* pCheck);
    // Tells the held connections sFarewell and closes them.
    void closeHeldLogins(const QString& sFarewell);
    bool loginsHeld() const;
    // A login from sAddress is held or its held password is being checked.
    bool holdsLoginsOf(const QString& sAddress) const;
    // The client's input waits for the answer to its password.
    bool loginWaits() const;
    // The client has not logged in and its password is not being checked: a
    // new connection takes its place.
    bool clientYields() const;
    // pSocket from sAddress becomes the client.
    void takeClient(CClientStream* pSocket, const QString& sAddress);
    // The client's password was right.
    void clientLoggedIn();
    // Tells the client that yields, counts a failed login of its address and
    // closes the connection for the request from sAddress.
    void displaceClient(const QString& sAddress);
    void passwordChecked(QFutureWatcher<bool>* pCheck);
    // The check's answer is dropped; its thread ends on its own.
    void abandonCheck(QFutureWatcher<bool>*& pCheck);
    // The login time-out before the login, the idle limit after it.
    void checkClientTime();
    // A client whose input ended before it logged in is dropped, as a failed
    // login; a logged-in one stays.
    void checkInputEnd();
    // Bytes sent to the client that it has not taken yet: in the socket's
    // buffer and in the system's send queue.
    qint64 unsentBytes() const;
    // Marks the time when the client has taken more since the last look, or
    // nothing waits for it; the bytes that wait for it.
    qint64 noteTaken();
    // Logs sWarning, sends sFarewell and closes the connection.
    void sendOffClient(const QString& sWarning, const QString& sFarewell);
    // A wrong login name or password.
    void loginFailed();
    // One failed login of sAddress in the slot; not counted while logins of
    // the address are held, whose passwords count first.
    void countFailedLogin(const QString& sAddress);
    // One failed login of sAddress; the tenth in a row locks it out. One
    // while it is locked out is not counted.
    void countFailure(const QString& sAddress);
    // Once a lock-out period, forgets the addresses that have neither failed
    // nor been locked out for a lock-out period.
    void forgetOldFailures();
    bool isLockedOut(const QString& sAddress) const;
    // Forgets the client and its login; the socket, if any, is the caller's.
    CClientStream* forgetClient();
    // Forgets the client; a graceful close sends what waits first, the other
    // resets the connection.
    void closeClient(bool bGraceful);
    void clientDropped();

    struct LoginFailures
    {
        int iInARow = 0;
        quint64 uLockedUntilNs = 0;
        quint64 uLastNs = 0;
    };

    QWidget* m_pSettingsWidget;
    QTime m_cStartTime;
    CSound* m_pSound;
    QVector<ChannelData> m_vecChannels;
    CSinkFeeds m_cFeeds;
    bool m_bEnabled;
    QString m_sSourceMeas;
    bool m_bWriteFile;
    bool m_bTcpIp;
    bool m_bSound;
    CMonitorEventFile m_cEventFile;
    CDlgMonitorFile* m_pFileDlg;
    CDlgMonitorFile::FileSettings m_cFileSettings;
    CDlgServer* m_pServerDlg;
    CDlgServer::ServerSettings m_cServerSettings;
    int m_iChannel;
    QList<QMetaObject::Connection> m_lstEditConnections;
    CStreamServer* m_pServer;
    CClientStream* m_pClient;
    // 0 no client, 1 awaiting the login name, 2 the password, 3 logged in.
    int m_iConnState;
    CLineReader m_cLineReader;
    QString m_sClientAddress;
    int m_iClientFailures;
    QHash<QString, LoginFailures> m_mapFailures;
    quint64 m_uFailuresSweptNs = 0;
    QFutureWatcher<bool>* m_pLoginCheck = nullptr;
    quint64 m_uLoginDeadlineNs = 0;
    CHeldLogins m_cHeldLogins;
    // The held login whose password is being checked.
    QFutureWatcher<bool>* m_pHeldCheck = nullptr;
    CHeldLogins::Login m_cReleased;
    // Bytes handed to the client's socket, those its peer had taken at the
    // last look, and the program-clock time when it last took some or had
    // nothing waiting: a client that takes nothing of what waits within the
    // idle limit does not read.
    qint64 m_iBytesSent = 0;
    qint64 m_iBytesTaken = 0;
    quint64 m_uMarkedNs = 0;
    QTimer m_cClientTimer;
    // What peers can make the server log over and over.
    CPeerLogBudget m_cPeerLog{this};
    // The message list scrolls to its newest entry once per turn.
    QTimer m_cScrollTimer;
};
