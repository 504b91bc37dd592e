/*
 * Tests FtpClient's upload against FakeFtpServer and a real server process, by the client's result
 * fields, the commands and bytes that arrived and the error line logged. Most tests build an
 * Upload from an FtpScript and call run(), which spins the event loop until the client is done and
 * the server has seen the control connection close. The client takes its port from the setting
 * VISA/ftp.port, so the setting must be written after the server has its port and before the
 * upload starts. Functions ending in _data supply the rows for the test of the same name.
 */
#include "ftpclient.h"

#include "CFtpServerProcess.h"
#include "FakeFtpServer.h"
#include "TempFolderTest.h"
#include "TestFiles.h"
#include "TraceCapture.h"

#include <QRegularExpression>
#include <QSettings>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QtTest>

#include <sys/stat.h>

using namespace TestFiles;

namespace {

// The log is searched for this as plain text, so it must be a word that no ordinary log line
// contains.
const QString s_sPassword = "pass-word-42";
// Limit for a single wait; waitFor starts it anew for each signal it still lacks.
constexpr int s_iWaitMs = 20000;

// Takes a QVariant so that tests can also store text that is no port. sync writes the settings to
// the file at once, where another QSettings object can read them.
void setControlPort(const QVariant& cPort)
{
    QSettings cSettings(QSettings::IniFormat, QSettings::UserScope, "Valdmark/Lumetra", "settings");
    cSettings.setValue("VISA/ftp.port", cPort);
    cSettings.sync();
}

// An error line as the client logs it, with its place in the source.
QString placed(const QString& sFunction, const QString& sText, const QStringList& pszErrors)
{
    // Leaves the line number open, so that edits to the client do not break the tests, and
    // captures the whole message, line breaks included. The expected text is compared with the
    // capture and not built into the pattern, as texts such as "(case 1)" would need escaping.
    const QRegularExpression cForm("^QtVisaDevice/src/ftpclient\\.cpp:\\d+ in '" + sFunction + "\\(\\)': (.*)$",
                                   QRegularExpression::DotMatchesEverythingOption);
    for (const QString& sError : pszErrors) {
        const QRegularExpressionMatch cMatch = cForm.match(sError);
        if (cMatch.hasMatch() && cMatch.captured(1) == sText)
            return sError;
    }
    return QString();
}

bool mentionsPassword(const QStringList& pszLines, const QString& sPassword)
{
    for (const QString& sLine : pszLines) {
        if (sLine.contains(sPassword))
            return true;
    }
    return false;
}

// Waits until spy has seen at least iCount signals.
bool waitFor(QSignalSpy& cSpy, int iCount = 1)
{
    // Signals that came since the spy was made count too, so nothing is missed when they arrive
    // before the wait.
    while (cSpy.count() < iCount) {
        if (!cSpy.wait(s_iWaitMs))
            return false;
    }
    return true;
}

// Fills in an upload of a file of the given content to 127.0.0.1 on iPort.
bool prepare(FtpClient& cClient, quint16 iPort, const QString& sLocal, const QByteArray& cContent)
{
    // The port reaches the client through the shared settings, so the last one written counts.
    setControlPort(iPort);
    cClient.m_sHost = "127.0.0.1";
    cClient.m_sUser = "instrument";
    cClient.m_sPassword = s_sPassword;
    cClient.m_sRemoteDir = "/share/hdd";
    cClient.m_sRemoteFile = "wave.wv";
    cClient.m_sLocalFile = sLocal;
    return write(sLocal, cContent);
}

// Starts the upload by name, as the instrument toolkit does.
bool startUpload(FtpClient& cClient)
{
    // Client and test share a thread, so this runs upload directly before it returns. False means
    // that no invokable method has that name.
    return QMetaObject::invokeMethod(&cClient, "upload");
}

// A port on 127.0.0.1 that nothing listens on.
quint16 closedPort()
{
    // The system picks a free port, and the destructor of cGone gives it up at the return. 0
    // stands for no port found.
    QTcpServer cGone;
    if (!cGone.listen(QHostAddress::LocalHost, 0))
        return 0;
    return cGone.serverPort();
}

// One upload to a test server that follows cScript.
struct Upload
{
    // The spies are attached before the upload starts, so a signal that comes early is still
    // counted. prepare runs last, as it needs the server's port.
    Upload(const QString& sLocal, const FtpScript& cScript, const QByteArray& cContent)
        : cServer(cScript)
        , cControlClosed(&cServer, &FakeFtpServer::controlClosed)
        , cDataClosed(&cServer, &FakeFtpServer::dataClosed)
        , cComplete(&cClient, &FtpClient::transferComplete)
        , bPrepared(prepare(cClient, cServer.port(), sLocal, cContent))
    {
    }

    // Runs the upload until it ended and the server saw the control connection close.
    bool run() { return bPrepared && startUpload(cClient) && waitFor(cComplete) && waitFor(cControlClosed); }

    // The order of the members is the order in which they are built: the server and the client
    // must stand before the spies that watch them, and bPrepared after both, whatever the
    // initializer list says.
    FakeFtpServer cServer;
    FtpClient cClient;
    QSignalSpy cControlClosed;
    QSignalSpy cDataClosed;
    QSignalSpy cComplete;
    const bool bPrepared;
};

} // namespace

class TestFtpClient : public TempFolderTest
{
    Q_OBJECT

private:
    QString localFile() const { return path("wave.wv"); }

    // Finds the socket by its object name among the client's children; the client must keep that
    // name, as findChild returns null without a match.
    static QTcpSocket* controlSocket(FtpClient& cClient)
    {
        return cClient.findChild<QTcpSocket*>("ftpControl");
    }

private slots:
    void uploadStoresTheFile_data()
    {
        QTest::addColumn<int>("iSize");
        QTest::newRow("empty") << 0;
        QTest::newRow("small blocks") << 20000;
        // An odd size, so the last block is a partial one for any even block size.
        QTest::newRow("large block") << 1000001;
    }

    void uploadStoresTheFile()
    {
        QFETCH(int, iSize);
        const QByteArray cContent = pattern(iSize);
        Upload cUpload(localFile(), FtpScript(), cContent);
        TraceCapture cLog;

        QVERIFY(cUpload.run());
        const FtpClient& cClient = cUpload.cClient;
        // A second completion, for example when the sockets close afterwards, would fail here.
        QCOMPARE(cUpload.cComplete.count(), 1);
        QVERIFY(cClient.m_bSuccess);
        QVERIFY(!cClient.m_bRunning);
        QCOMPARE(cClient.m_iPercent.load(), 100);
        QCOMPARE(cClient.m_lBytesSent, quint64(iSize));
        QVERIFY(cClient.m_dSeconds >= 0.0);
        QCOMPARE(cUpload.cServer.storedData(), cContent);
        // The list is compared whole: no command may be missing, extra or out of order. SIZE
        // follows STOR because the upload counts only once the server has told the size.
        QCOMPARE(cUpload.cServer.commands(),
                 (QStringList { "USER instrument", "PASS " + s_sPassword, "TYPE I", "PASV", "STOR /share/hdd/wave.wv",
                                "SIZE /share/hdd/wave.wv", "QUIT" }));
        QVERIFY(cLog.errors().isEmpty());
        QVERIFY(cLog.debug().contains(">230-Welcome"));
        QVERIFY(cLog.debug().contains("Got response code 221"));
        // The password went to the server in clear, as commands() shows, yet no log line may hold
        // it.
        QVERIFY(!mentionsPassword(cLog.all(), s_sPassword));
    }

    // The real server stores files of any size, empty ones too, and confirms them.
    void realServerStoresTheFile_data()
    {
        QTest::addColumn<int>("iSize");
        QTest::newRow("empty") << 0;
        QTest::newRow("one byte") << 1;
        QTest::newRow("3 MB") << 3 * 1024 * 1024 + 7;
    }

    void realServerStoresTheFile()
    {
        QFETCH(int, iSize);
        // The client stores to /share/hdd, which is this folder under the server's root; it must
        // be there before the upload.
        QVERIFY(QDir().mkpath(path("root/share/hdd")));
        CFtpServerProcess cServer;
        const QString sStarted = cServer.start("127.0.0.1", path("root"), "instrument", s_sPassword);
        QVERIFY2(sStarted.isEmpty(), qPrintable(sStarted));
        FtpClient cClient;
        QSignalSpy cComplete(&cClient, &FtpClient::transferComplete);
        const QByteArray cContent = pattern(iSize);
        QVERIFY(prepare(cClient, cServer.port(), localFile(), cContent));
        TraceCapture cLog;

        QVERIFY(startUpload(cClient));
        QVERIFY(waitFor(cComplete));
        QVERIFY2(cClient.m_bSuccess, qPrintable(cLog.errors().join('\n')));
        QVERIFY(cLog.errors().isEmpty());
        QCOMPARE(cClient.m_iPercent.load(), 100);
        // Read from the server's folder, so the bytes are checked on disk and not by what the
        // protocol reported.
        QCOMPARE(read(path("root/share/hdd/wave.wv")), cContent);
    }

    // The size the server reports after the 226 must be the file's; a server
    // that cannot tell it has not confirmed the file.
    void storedSizeMustMatch_data()
    {
        QTest::addColumn<QByteArray>("cReply");
        QTest::addColumn<QString>("sError"); // empty: the upload succeeds
        QTest::newRow("213 with the size") << QByteArray("213 5000\r\n") << QString();
        // The word "bytes" after the number is accepted, while "5000 kB" and "5000 bytes left"
        // below are not: the number must be a plain count of bytes.
        QTest::newRow("213 with the size in bytes") << QByteArray("213 5000 bytes\r\n") << QString();
        QTest::newRow("213 with a smaller size in bytes")
            << QByteArray("213 4096 bytes\r\n")
            << "The FTP server holds 4096 bytes of /share/hdd/wave.wv after the transfer; the file has 5000.";
        QTest::newRow("213 with a smaller size")
            << QByteArray("213 4096\r\n")
            << "The FTP server holds 4096 bytes of /share/hdd/wave.wv after the transfer; the file has 5000.";
        QTest::newRow("213 with a larger size")
            << QByteArray("213 5001\r\n")
            << "The FTP server holds 5001 bytes of /share/hdd/wave.wv after the transfer; the file has 5000.";
        // The number counts from the line that ends the reply, "213" and a space; the "213-" line
        // before it is only text.
        QTest::newRow("213 in several lines with the size")
            << QByteArray("213-File status\r\n213 5000\r\n") << QString();
        QTest::newRow("213 in several lines with a smaller size")
            << QByteArray("213-File status\r\n213 4096\r\n")
            << "The FTP server holds 4096 bytes of /share/hdd/wave.wv after the transfer; the file has 5000.";
        // A negative number is read as a size and fails as a mismatch, not as a text without a
        // size.
        QTest::newRow("213 with a negative size")
            << QByteArray("213 -5000\r\n")
            << "The FTP server holds -5000 bytes of /share/hdd/wave.wv after the transfer; the file has 5000.";
        // A 213 whose text is no size confirms nothing.
        for (const char* pszText : { "junk", "5000 kB", "5000 bytes left", "99999999999999999999999", "" }) {
            // The long row of nines is more than 64 bits hold. The empty text sends "213 " with
            // its trailing space, which the error line quotes as it is.
            QTest::addRow("213 with '%s'", pszText)
                << QByteArray("213 ") + pszText + "\r\n"
                << QString("The FTP server answered SIZE of /share/hdd/wave.wv with '213 %1', which is no size.")
                       .arg(pszText);
        }
        // The server's own words come first, and the part in brackets tells at which step the
        // upload failed.
        QTest::newRow("no such command")
            << QByteArray("502 Command not implemented\r\n")
            << "Error occured: 502 Command not implemented (no size of /share/hdd/wave.wv after the transfer)";
        QTest::newRow("cannot tell")
            << QByteArray("550 Could not get file size.\r\n")
            << "Error occured: 550 Could not get file size. (no size of /share/hdd/wave.wv after the transfer)";
        QTest::newRow("no size code")
            << QByteArray("200 Fine\r\n")
            << "The FTP server answered SIZE of /share/hdd/wave.wv with '200 Fine', which is no size.";
    }
    void storedSizeMustMatch()
    {
        QFETCH(QByteArray, cReply);
        QFETCH(QString, sError);
        FtpScript cScript;
        cScript.cReplies.insert("SIZE", cReply);
        Upload cUpload(localFile(), cScript, pattern(5000));
        TraceCapture cLog;

        QVERIFY(cUpload.run());
        QCOMPARE(cUpload.cComplete.count(), 1);
        QCOMPARE(cUpload.cClient.m_bSuccess.load(), sError.isEmpty());
        if (sError.isEmpty()) {
            QVERIFY2(cLog.errors().isEmpty(), qPrintable(cLog.errors().join('\n')));
            QCOMPARE(cUpload.cClient.m_iPercent.load(), 100);
            return;
        }
        QCOMPARE(cLog.errors().size(), 1);
        QVERIFY2(!placed("stopWithError", sError, cLog.errors()).isEmpty(), qPrintable(cLog.errors().join('\n')));
        // 95 marks a file that was sent but not confirmed; 100 comes only with a matching size.
        QCOMPARE(cUpload.cClient.m_iPercent.load(), 95);
        // QUIT belongs to the successful end: after a failed check the client closes without it.
        QVERIFY(!cUpload.cServer.commands().contains("QUIT"));
    }

    // The size told must be that of the bytes sent, also when another program
    // has changed the local file to that size meanwhile.
    void storedSizeIsThatOfTheBytesSent()
    {
        FtpScript cScript;
        cScript.cReplies.insert("SIZE", "213 1000\r\n");
        const QString sLocal = localFile();
        Upload cUpload(sLocal, cScript, pattern(5000));
        // The lambda runs in the test thread during run(). Once the server holds 5000 bytes, the
        // local file shrinks to 1000, the very size that SIZE then reports; a client that measured
        // the file again would take the upload for a success.
        connect(&cUpload.cServer, &FakeFtpServer::dataClosed, this, [sLocal] { QVERIFY(write(sLocal, pattern(1000))); });
        TraceCapture cLog;

        QVERIFY(cUpload.run());
        QCOMPARE(cUpload.cServer.storedData(), pattern(5000));
        QVERIFY(!cUpload.cClient.m_bSuccess);
        QVERIFY2(!placed("stopWithError",
                         "The FTP server holds 1000 bytes of /share/hdd/wave.wv after the transfer; the file has 5000.",
                         cLog.errors())
                      .isEmpty(),
                 qPrintable(cLog.errors().join('\n')));
    }

    // A reply in several lines counts once, when its last line has come; a
    // stored file may be confirmed by 226 or 250.
    void repliesCountOnceWhole_data()
    {
        QTest::addColumn<QByteArray>("cStorReply"); // empty: the usual 150
        QTest::addColumn<QByteArray>("cStored");
        QTest::addColumn<QByteArray>("cSizeReply");
        QTest::addColumn<QString>("sError"); // empty: the upload succeeds
        const QByteArray cSize = "213 5000\r\n";
        const QByteArray c226 = "226 Transfer complete\r\n";
        const QString sShort = "The FTP server holds 4096 bytes of /share/hdd/wave.wv after the transfer; the file has 5000.";
        QTest::newRow("150 in several lines")
            << QByteArray("150-Opening data connection\r\n150 for wave.wv\r\n") << c226 << cSize << QString();
        // Inside a reply opened by "150-" a line that starts with another code is text. Taken as a
        // reply, "226 is sent later" would report the file stored too early.
        QTest::newRow("150 with a line of digits")
            << QByteArray("150-Opening data connection\r\n226 is sent later\r\n150 Ok\r\n") << c226 << cSize
            << QString();
        // Counted line by line, the second 226 could be taken for the answer to the next command,
        // SIZE.
        QTest::newRow("226 in several lines") << QByteArray() << QByteArray("226-Transfer complete\r\n226 Bye\r\n")
                                              << cSize << QString();
        // The rows with a short file show that the size is checked after these replies too.
        QTest::newRow("226 in several lines, short file")
            << QByteArray() << QByteArray("226-Transfer complete\r\n226 Bye\r\n") << QByteArray("213 4096\r\n")
            << sShort;
        QTest::newRow("250") << QByteArray() << QByteArray("250 Requested file action okay\r\n") << cSize << QString();
        QTest::newRow("250, short file") << QByteArray() << QByteArray("250 Requested file action okay\r\n")
                                         << QByteArray("213 4096\r\n") << sShort;
    }

    void repliesCountOnceWhole()
    {
        QFETCH(QByteArray, cStorReply);
        QFETCH(QByteArray, cStored);
        QFETCH(QByteArray, cSizeReply);
        QFETCH(QString, sError);
        FtpScript cScript;
        // An empty entry leaves the built-in 150 in place. A scripted STOR changes only the reply:
        // the data connection is served the same.
        if (!cStorReply.isEmpty())
            cScript.cReplies.insert("STOR", cStorReply);
        cScript.cStored = cStored;
        cScript.cReplies.insert("SIZE", cSizeReply);
        Upload cUpload(localFile(), cScript, pattern(5000));
        TraceCapture cLog;

        QVERIFY(cUpload.run());
        QCOMPARE(cUpload.cComplete.count(), 1);
        QCOMPARE(cUpload.cServer.storedData(), pattern(5000));
        if (sError.isEmpty()) {
            QVERIFY2(cLog.errors().isEmpty(), qPrintable(cLog.errors().join('\n')));
            QVERIFY(cUpload.cClient.m_bSuccess);
            QCOMPARE(cUpload.cServer.commands().last(), QString("QUIT"));
            return;
        }
        QVERIFY(!cUpload.cClient.m_bSuccess);
        QCOMPARE(cLog.errors().size(), 1);
        QVERIFY2(!placed("stopWithError", sError, cLog.errors()).isEmpty(), qPrintable(cLog.errors().join('\n')));
    }

    // A server that ends its side of the data connection with the last bytes
    // unread and still answers 226 has not stored the file, whatever it
    // answers to SIZE, if anything.
    void halfCloseWithBytesUnreadFails_data()
    {
        QTest::addColumn<int>("iUnread");
        QTest::addColumn<QByteArray>("cSizeReply"); // empty: the size taken
        QTest::addColumn<QString>("sError");
        const int iSize = 5 * 1024 * 1024;
        // Of 5242880 bytes the server keeps 5241880 or 4194304. With no scripted SIZE it reports
        // that number, which is what the expected text computes.
        for (const int iUnread : { 1000, 1024 * 1024 }) {
            QTest::addRow("%d unread, 550 to SIZE", iUnread)
                << iUnread << QByteArray("550 Could not get file size.\r\n")
                << "Error occured: 550 Could not get file size. (no size of /share/hdd/wave.wv after the transfer)";
            QTest::addRow("%d unread, size taken", iUnread)
                << iUnread << QByteArray()
                << QString("The FTP server holds %1 bytes of /share/hdd/wave.wv after the transfer; the file has %2.")
                       .arg(iSize - iUnread)
                       .arg(iSize);
        }
    }
    void halfCloseWithBytesUnreadFails()
    {
        QFETCH(int, iUnread);
        QFETCH(QByteArray, cSizeReply);
        QFETCH(QString, sError);
        const int iSize = 5 * 1024 * 1024;
        // The server takes every byte off the connection and drops the last ones, so the client's
        // side shows no fault; the loss comes out only through SIZE.
        FtpScript cScript = FtpScript::halfClosedUnread(iSize, iUnread);
        if (!cSizeReply.isEmpty())
            cScript.cReplies.insert("SIZE", cSizeReply);
        Upload cUpload(localFile(), cScript, pattern(iSize));
        TraceCapture cLog;

        QVERIFY(cUpload.run());
        QCOMPARE(cUpload.cComplete.count(), 1);
        QVERIFY(!cUpload.cClient.m_bSuccess);
        QCOMPARE(cUpload.cServer.storedData().size(), iSize - iUnread);
        QVERIFY(cUpload.cServer.commands().contains("SIZE /share/hdd/wave.wv"));
        QVERIFY(!cUpload.cServer.commands().contains("QUIT"));
        QCOMPARE(cLog.errors().size(), 1);
        QVERIFY2(!placed("stopWithError", sError, cLog.errors()).isEmpty(), qPrintable(cLog.errors().join('\n')));
    }

    // A server that finds the data connection open already answers STOR with 125.
    void transferStartsOnEitherPreliminaryReply()
    {
        FtpScript cScript;
        // Like 150, a reply that only announces the transfer: the client must send the data and go
        // on waiting for the 226.
        cScript.cReplies["STOR"] = "125 Data connection already open; transfer starting\r\n";
        const QByteArray cContent = pattern(5000);
        Upload cUpload(localFile(), cScript, cContent);
        QVERIFY(cUpload.run());
        QVERIFY(cUpload.cClient.m_bSuccess);
        QCOMPARE(cUpload.cServer.storedData(), cContent);
    }

    void dataGoesToTheControlPeer()
    {
        // A server that names another host still gets the data on its own address.
        FtpScript cScript;
        cScript.cPasvHost = "127,0,0,2";
        Upload cUpload(localFile(), cScript, pattern(3000));
        TraceCapture cLog;

        QVERIFY(cUpload.run());
        QVERIFY(cUpload.cClient.m_bSuccess);
        QCOMPARE(cUpload.cServer.storedData(), pattern(3000));
        QVERIFY(cLog.debug().contains("Passive mode names host 127.0.0.2; using the server's address."));
        // Exactly one line: the client must not try the named host first and fall back.
        const QStringList pszData = cLog.debug().filter("Data connection to ");
        QCOMPARE(pszData.size(), 1);
        QVERIFY2(pszData.at(0).startsWith("Data connection to 127.0.0.1:"), qPrintable(pszData.at(0)));
    }

    // The 227 reply and the start of the 150 reply go out in one write; the
    // rest of the 150 reply only once the client has sent STOR.
    void repliesSplitAcrossArrivals_data()
    {
        QTest::addColumn<QByteArray>("cFirst");
        QTest::addColumn<QByteArray>("cRest");
        QTest::newRow("inside the code") << QByteArray("15") << QByteArray("0 Opening data connection\r\n");
        QTest::newRow("inside the text") << QByteArray("150 Open") << QByteArray("ing data connection\r\n");
        // A CR alone does not end a line; the client has to wait for the LF.
        QTest::newRow("inside the line end") << QByteArray("150 Opening data connection\r") << QByteArray("\n");
    }

    void repliesSplitAcrossArrivals()
    {
        QFETCH(QByteArray, cFirst);
        QFETCH(QByteArray, cRest);
        FtpScript cScript;
        // For the first row the client reads the 227 line with "15" behind it. It must keep those
        // two characters while it connects and sends STOR, so that "0 Opening data connection"
        // completes the 150.
        cScript.cAfterPasv = cFirst;
        cScript.cReplies.insert("STOR", cRest);
        Upload cUpload(localFile(), cScript, pattern(10000));

        QVERIFY(cUpload.run());
        QVERIFY(cUpload.cClient.m_bSuccess);
        QCOMPARE(cUpload.cServer.storedData(), pattern(10000));
    }

    void errorRepliesEndTheUpload_data()
    {
        QTest::addColumn<QByteArray>("cVerb"); // "" for the banner
        QTest::addColumn<QByteArray>("cReply");
        QTest::addColumn<QString>("sError");
        // 0 up to the login and TYPE, 10 once the client has reached PASV.
        QTest::addColumn<int>("iPercent");
        // True for the rows that fail at STOR: the client has answered the 227 with a data
        // connection, whose end the test must await as well.
        QTest::addColumn<bool>("bDataOpened");

        // Further replies in the same arrival change nothing, not even a 221.
        QTest::newRow("530")
            << QByteArray("PASS") << QByteArray("530 Login incorrect.\r\n530 Please login with USER and PASS.\r\n221 Bye\r\n")
            << "Wrong login/password." << 0 << false;
        // A reply that repeats the password is logged without it.
        QTest::newRow("530 with the password")
            << QByteArray("PASS") << QByteArray("530 Password " + s_sPassword.toUtf8() + " refused.\r\n")
            << "Wrong login/password." << 0 << false;
        QTest::newRow("500 with the password")
            << QByteArray("TYPE") << QByteArray("500 TYPE after PASS " + s_sPassword.toUtf8() + "\r\n")
            << "Error occured: 500 TYPE after PASS ***" << 0 << false;
        QTest::newRow("553") << QByteArray("STOR") << QByteArray("553 Could not create file.\r\n")
                             << "Wrong remote file name." << 10 << true;
        QTest::newRow("421") << QByteArray() << QByteArray("421 Service not available\r\n")
                             << "Error occured: 421 Service not available" << 0 << false;
        QTest::newRow("227 without (")
            << QByteArray("PASV") << QByteArray("227 Entering Passive Mode 127,0,0,1,4,1\r\n")
            << "Bad response (case 1) for passive mode." << 10 << false;
        QTest::newRow("227 without )")
            << QByteArray("PASV") << QByteArray("227 Entering Passive Mode (127,0,0,1,4,1\r\n")
            << "Bad response (case 2) for passive mode." << 10 << false;
        QTest::newRow("227 with five fields")
            << QByteArray("PASV") << QByteArray("227 Entering Passive Mode (1,2,3,4,5)\r\n")
            << "Expect 6 fields in response. Got 5." << 10 << false;
        // Each field is a byte: a port field above 255 would wrap to another port.
        for (const char* pszFields : { "127,0,0,1,4,256", "127,0,0,1,-1,7", "127,0,0,1,4,x", "127,0,0,1,4,",
                                       "127,0,0,300,4,1" }) {
            // The line end is added only when the reply is sent, as the error text quotes the
            // reply without it.
            const QByteArray cReply = QByteArray("227 Entering Passive Mode (") + pszFields + ")";
            // Picks the field at fault: "256" from the first row, the empty last field from the
            // row with the trailing comma. Unchecked, 4,256 would give 4 * 256 + 256 = 1280, the
            // same port as 5,0.
            const QString sField = QString(pszFields).split(',').filter(QRegularExpression("^(-1|x|256|300|)$")).value(0);
            QTest::addRow("227 (%s)", pszFields)
                << QByteArray("PASV") << cReply + "\r\n"
                << QString("The passive-mode reply '%1' holds the field '%2', which is no number from 0 to 255.")
                       .arg(QString(cReply), sField)
                << 10 << false;
        }
        // A 221 or a 226 stands for success only after the file went out.
        QTest::newRow("221 at login") << QByteArray("USER") << QByteArray("221 Goodbye\r\n")
                                      << "The FTP server ended the session (221 Goodbye) before the file was stored."
                                      << 0 << false;
        // The code alone means success, but none of the 5000 bytes has left yet; the message names
        // both.
        QTest::newRow("226 at login")
            << QByteArray("PASS") << QByteArray("226 Transfer complete\r\n")
            << "The FTP server reported the file stored (226 Transfer complete) before its 5000 bytes were sent." << 0
            << false;
        QTest::newRow("226 without data")
            << QByteArray("STOR") << QByteArray("226 Transfer complete\r\n")
            << "The FTP server reported the file stored (226 Transfer complete) before its 5000 bytes were sent." << 10
            << true;
        // A reply that never ends its line is not kept beyond 64 KB.
        QTest::newRow("reply without line end")
            << QByteArray() << QByteArray(1024 * 1024, '2')
            << "The FTP server sent more than 64 KB without a line end; the upload is given up." << 0 << false;
    }

    void errorRepliesEndTheUpload()
    {
        QFETCH(QByteArray, cVerb);
        QFETCH(QByteArray, cReply);
        QFETCH(QString, sError);
        QFETCH(int, iPercent);
        QFETCH(bool, bDataOpened);
        FtpScript cScript;
        if (cVerb.isEmpty())
            cScript.cBanner = cReply;
        else
            cScript.cReplies.insert(cVerb, cReply);
        Upload cUpload(localFile(), cScript, pattern(5000));
        TraceCapture cLog;

        QVERIFY(cUpload.run());
        // The two connections close independently, so run() does not cover the data connection;
        // without this wait storedData() could be looked at before the session has reported.
        if (bDataOpened)
            QVERIFY(waitFor(cUpload.cDataClosed));
        const FtpClient& cClient = cUpload.cClient;
        QCOMPARE(cUpload.cComplete.count(), 1);
        QVERIFY(!cClient.m_bRunning);
        QVERIFY(!cClient.m_bSuccess);
        QCOMPARE(cClient.m_iPercent.load(), iPercent);
        // One line even for the row with three replies in one arrival: what follows the first
        // failure is ignored.
        QCOMPARE(cLog.errors().size(), 1);
        QVERIFY2(!placed("stopWithError", sError, cLog.errors()).isEmpty(), qPrintable(cLog.errors().join('\n')));
        QVERIFY(cUpload.cServer.storedData().isEmpty());
        QVERIFY2(!mentionsPassword(cLog.all(), s_sPassword), qPrintable(cLog.all().join('\n')));
    }

    void silentServerRunsUntilAbort()
    {
        FtpScript cScript;
        cScript.cSilentFrom = "STOR";
        Upload cUpload(localFile(), cScript, pattern(5000));
        QSignalSpy cCommands(&cUpload.cServer, &FakeFtpServer::commandReceived);
        QSignalSpy cDataOpened(&cUpload.cServer, &FakeFtpServer::dataConnected);
        FtpClient& cClient = cUpload.cClient;

        QVERIFY(startUpload(cClient));
        // USER, PASS, TYPE, PASV and STOR; the last is recorded although the server no longer
        // answers.
        QVERIFY(waitFor(cCommands, 5));
        QVERIFY(waitFor(cDataOpened));
        QCOMPARE(cUpload.cServer.commands().last(), QString("STOR /share/hdd/wave.wv"));
        QVERIFY(cClient.m_bRunning);
        QCOMPARE(cUpload.cComplete.count(), 0);

        // Started only now, so the log holds nothing but what is written from the abort on.
        TraceCapture cLog;
        QVERIFY(!cClient.abort("*** Transfer aborted by user."));
        QVERIFY(!cClient.m_bRunning);
        QVERIFY(!cClient.m_bSuccess);
        // Checked without a wait: abort has to emit the signal before it returns.
        QCOMPARE(cUpload.cComplete.count(), 1);
        QCOMPARE(cLog.errors(), QStringList { "*** Transfer aborted by user." });
        QVERIFY(waitFor(cUpload.cControlClosed));
        QVERIFY(waitFor(cUpload.cDataClosed));
        // Counted again after both connections have closed, whose late signals must not complete
        // the upload twice.
        QCOMPARE(cUpload.cComplete.count(), 1);
    }

    void refusedConnectionEndsTheUpload()
    {
        FtpClient cClient;
        QSignalSpy cComplete(&cClient, &FtpClient::transferComplete);
        QVERIFY(prepare(cClient, closedPort(), localFile(), "data"));
        TraceCapture cLog;

        QVERIFY(startUpload(cClient));
        QVERIFY(waitFor(cComplete));
        // Gives a second completion the chance to arrive before the count is checked.
        QCoreApplication::processEvents();
        QCOMPARE(cComplete.count(), 1);
        QVERIFY(!cClient.m_bRunning);
        QVERIFY(!cClient.m_bSuccess);
        QCOMPARE(cLog.errors().size(), 1);
        // Socket errors are logged by displayError, failures found in the protocol or the file by
        // stopWithError.
        QVERIFY(!placed("displayError", "The connection was refused by the peer.", cLog.errors()).isEmpty());
    }

    void refusedDataConnectionEndsTheUploadOnce()
    {
        const quint16 iPort = closedPort();
        FtpScript cScript;
        // The control connection works while the named data port is closed. For port 50001 the
        // reply ends in 195,81.
        cScript.cReplies.insert("PASV", "227 Entering Passive Mode (127,0,0,1," + QByteArray::number(iPort / 256) + ","
                                            + QByteArray::number(iPort % 256) + ")\r\n");
        Upload cUpload(localFile(), cScript, "data");
        TraceCapture cLog;

        QVERIFY(cUpload.run());
        QCOMPARE(cUpload.cComplete.count(), 1);
        QVERIFY(!cUpload.cClient.m_bSuccess);
        QCOMPARE(cLog.errors().size(), 1);
        QVERIFY(!placed("displayError", "The connection was refused by the peer.", cLog.errors()).isEmpty());
        // The failed data connection must take the control connection down with it.
        QCOMPARE(controlSocket(cUpload.cClient)->state(), QAbstractSocket::UnconnectedState);
    }

    // A source that is no regular file has no size to send: a pipe would block
    // the open, a device would never end.
    void unusableLocalFileEndsTheUpload_data()
    {
        QTest::addColumn<QString>("sName"); // in the test folder, or an absolute path
        QTest::addColumn<QString>("sSuffix");
        QTest::newRow("missing") << "missing.wv" << QString();
        QTest::newRow("pipe") << "pipe.wv" << " (no regular file)";
        QTest::newRow("endless device") << "/dev/zero" << " (no regular file)";
    }

    void unusableLocalFileEndsTheUpload()
    {
        QFETCH(QString, sName);
        QFETCH(QString, sSuffix);
        const QString sLocal = sName.startsWith('/') ? sName : path(sName);
        if (sName == "pipe.wv")
            QVERIFY(::mkfifo(QFile::encodeName(sLocal).constData(), 0600) == 0);
        // Built with a regular file, which prepare writes; only then is the name replaced. Given
        // to prepare, the pipe would block the opening for writing until a reader came.
        Upload cUpload(localFile(), FtpScript(), "data");
        cUpload.cClient.m_sLocalFile = sLocal;
        TraceCapture cLog;

        QVERIFY(cUpload.run());
        // The data connection was already made when the file turned out unusable, so its end must
        // come as well.
        QVERIFY(waitFor(cUpload.cDataClosed));
        QVERIFY(!cUpload.cClient.m_bSuccess);
        QCOMPARE(cUpload.cClient.m_iPercent.load(), 10);
        QVERIFY2(!placed("stopWithError", "Cannot open file " + sLocal + sSuffix, cLog.errors()).isEmpty(),
                 qPrintable(cLog.errors().join('\n')));
        QVERIFY(cUpload.cServer.storedData().isEmpty());
    }

    void lineBreaksInCommandTextsEndTheUploadAtOnce_data()
    {
        QTest::addColumn<int>("iField");
        QTest::addColumn<QString>("sBreak");
        QTest::addColumn<QString>("sError");
        // The order is that of apsFields in the test below; iField selects from both.
        const char* const apszErrors[] = { "The FTP user name holds a line break or NUL.",
                                           "The FTP password holds a line break or NUL.",
                                           "The remote folder holds a line break or NUL.",
                                           "The remote file name holds a line break or NUL." };
        for (int iField = 0; iField < 4; ++iField) {
            // The NUL is built from a QChar, as the literal "\0" would give an empty string.
            const QPair<const char*, QString> cBreaks[] = { { "CR", "\r" }, { "LF", "\n" }, { "NUL", QString(QChar(0)) } };
            for (const auto& cBreak : cBreaks)
                QTest::addRow("%s %s", apszErrors[iField], cBreak.first) << iField << cBreak.second << QString(apszErrors[iField]);
        }
    }

    void lineBreaksInCommandTextsEndTheUploadAtOnce()
    {
        QFETCH(int, iField);
        QFETCH(QString, sBreak);
        QFETCH(QString, sError);
        FtpClient cClient;
        QSignalSpy cComplete(&cClient, &FtpClient::transferComplete);
        // No server is needed: the upload has to end before a connection is tried.
        QVERIFY(prepare(cClient, closedPort(), localFile(), "data"));
        // Sent as it stands, a user name with a line break and DELE precious.wv behind it would
        // put a second command on the control connection.
        QString* const apsFields[] = { &cClient.m_sUser, &cClient.m_sPassword, &cClient.m_sRemoteDir,
                                       &cClient.m_sRemoteFile };
        *apsFields[iField] += sBreak + "DELE precious.wv";
        TraceCapture cLog;

        QVERIFY(startUpload(cClient));
        // No event loop runs between the start and these checks, so the refusal has to come from
        // within upload itself.
        QVERIFY(!cClient.m_bRunning);
        QVERIFY(!cClient.m_bSuccess);
        QCOMPARE(cComplete.count(), 1);
        QCOMPARE(controlSocket(cClient)->state(), QAbstractSocket::UnconnectedState);
        QCOMPARE(cLog.errors().size(), 1);
        QVERIFY(!placed("stopWithError", sError, cLog.errors()).isEmpty());
        QVERIFY(!mentionsPassword(cLog.all(), s_sPassword));
    }

    void controlPortSettingMustBeAPort_data()
    {
        QTest::addColumn<QString>("sValue");
        QTest::newRow("text") << "ftp";
        // 0 and 65536 are the neighbours of the valid range, 1 to 65535.
        QTest::newRow("zero") << "0";
        QTest::newRow("too large") << "65536";
    }

    void controlPortSettingMustBeAPort()
    {
        QFETCH(QString, sValue);
        FtpClient cClient;
        QSignalSpy cComplete(&cClient, &FtpClient::transferComplete);
        QVERIFY(prepare(cClient, 0, localFile(), "data"));
        // Overwrites the 0 that prepare has just stored; the order of the two calls matters.
        setControlPort(sValue);
        TraceCapture cLog;

        QVERIFY(startUpload(cClient));
        QVERIFY(!cClient.m_bRunning);
        QCOMPARE(cComplete.count(), 1);
        QCOMPARE(controlSocket(cClient)->state(), QAbstractSocket::UnconnectedState);
        QVERIFY(!placed("stopWithError", QString("The setting VISA/ftp.port holds '%1', which is no TCP port.").arg(sValue),
                        cLog.errors()).isEmpty());
    }

    void clientServesAnotherUploadAfterAFailure()
    {
        FtpScript cRefusing;
        cRefusing.cReplies.insert("PASS", "530 Login incorrect.\r\n");
        Upload cFirst(localFile(), cRefusing, pattern(4000));
        QVERIFY(cFirst.run());
        QVERIFY(!cFirst.cClient.m_bSuccess);

        // The same client, now to a server that takes the file.
        FakeFtpServer cSecond;
        QSignalSpy cClosed(&cSecond, &FakeFtpServer::controlClosed);
        // The settings still name the port of the first server; the client's other fields and the
        // local file stay as prepare left them.
        setControlPort(cSecond.port());
        QVERIFY(startUpload(cFirst.cClient));
        // The spy has counted the failed upload already, so the second completion is the one to
        // wait for.
        QVERIFY(waitFor(cFirst.cComplete, 2));
        QVERIFY(waitFor(cClosed));
        QVERIFY(cFirst.cClient.m_bSuccess);
        QCOMPARE(cSecond.storedData(), pattern(4000));
    }
};

// No window system is needed, but an application object is: the sockets and the queued signals of
// the server thread depend on its event loop.
QTEST_GUILESS_MAIN(TestFtpClient)
#include "tst_ftpclient.moc"
