// QFtpUploader against a real FTP server (pyftpdlib) on loopback: the file
// arrives whole, the URL forms, progress, refusals, login and connection
// failures with one transferComplete() each. Scripted servers: short
// transfers, the forms of the size told and sizes not told, HELP refused, the
// data sent elsewhere, stalls.
#include "QFtpUploader.h"

#include "CClock.h"
#include "CFtpServerProcess.h"
#include "FakeFtpServer.h"
#include "TraceCapture.h"

#include <QDir>
#include <QFile>
#include <QNetworkAccessManager>
#include <QSettings>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QtTest>

#include <thread>

namespace {

const QString s_sUser = "bench";
const QString s_sPassword = "s3cr3t-pw";

void setFtpSettings(quint16 iPort, const QString& sPassword)
{
    QSettings cSettings(QSettings::IniFormat, QSettings::UserScope, "Valdmark/Lumetra", "settings");
    cSettings.setValue("VISA/ftp.port", iPort);
    cSettings.setValue("VISA/ftp.user", s_sUser);
    cSettings.setValue("VISA/ftp.password", sPassword);
    cSettings.sync();
}

QByteArray pattern(int iSize)
{
    QByteArray cData(iSize, '\0');
    for (int i = 0; i < iSize; ++i)
        cData[i] = char((i * 13 + 5) % 251);
    return cData;
}

// A scripted server that answers cVerb with cReply.
FtpScript answering(const QByteArray& cVerb, const QByteArray& cReply)
{
    FtpScript cScript;
    cScript.cReplies.insert(cVerb, cReply);
    return cScript;
}

bool writeFile(const QString& sPath, const QByteArray& cData)
{
    QFile cFile(sPath);
    return cFile.open(QIODevice::WriteOnly) && cFile.write(cData) == cData.size();
}

} // namespace

class TestFtpUploader : public QObject
{
    Q_OBJECT

    QTemporaryDir m_cLocal;
    QTemporaryDir m_cRoot;
    CFtpServerProcess m_cServer;
    QNetworkAccessManager m_cManager;
    TraceCapture m_cTrace;

    QString localFile(const QByteArray& cData)
    {
        const QString sPath = m_cLocal.filePath("data.wv");
        return writeFile(sPath, cData) ? sPath : QString();
    }
    // Runs one upload to the end: the number of transferComplete() signals seen.
    int runUpload(QFtpUploader& cUploader)
    {
        QSignalSpy cDone(&cUploader, &QFtpUploader::transferComplete);
        if (!cUploader.upload())
            return -1;
        if (!cDone.wait(20000))
            return 0;
        // Give a second report of the same transfer time to arrive.
        QTest::qWait(200);
        const int iCount = cDone.count();
        cUploader.concludeUpload();
        return iCount;
    }

    // Whether the client ended every control connection with cServer. Qt
    // deletes a connection that it ends only once the server has answered its
    // QUIT: a scripted server must not go before.
    static bool clientsGone(const FakeFtpServer& cServer)
    {
        return QTest::qWaitFor([&] { return cServer.openControls() == 0; }, 10000);
    }

    // Points cUploader at cServer for one upload of cData as /share/sRemote.
    void prepareScripted(QFtpUploader& cUploader, const FakeFtpServer& cServer, const QString& sRemote,
                         const QByteArray& cData)
    {
        cUploader.m_sHost = "127.0.0.1";
        cUploader.m_iPort = cServer.port();
        cUploader.m_sLocalFile = localFile(cData);
        cUploader.m_sRemoteFile = sRemote;
        m_cTrace.clear();
    }

    // With the program clock held since the last sign of the server: the
    // transfer runs on until the bound, ends exactly there, once. Concludes the
    // upload.
    static bool endsAtThePeerBound(QFtpUploader& cUploader, QSignalSpy& cDone)
    {
        CClock::advanceMs(QFtpUploader::s_iPeerWaitMs - 1);
        QTest::qWait(3 * QFtpUploader::s_iPollMs);
        const bool bRanOn = cDone.isEmpty();
        CClock::advanceMs(1);
        const bool bEnded = cDone.wait(5000);
        QTest::qWait(200);
        cUploader.concludeUpload();
        return bRanOn && bEnded && cDone.count() == 1;
    }

    // The start of the error line for a put that ended before the manager reported every byte sent.
    static QString notAllSent(const QFtpUploader& cUploader, const QString& sPath)
    {
        return QString("The FTP transfer of %1 to %2 ended with ").arg(cUploader.m_sLocalFile, sPath);
    }

private slots:
    // A test that holds the program clock lets it run again, also when it fails.
    void cleanup() { CClock::reset(); }

    void initTestCase()
    {
        QVERIFY(QDir(m_cRoot.path()).mkpath("share"));
        const QString sError = m_cServer.start("127.0.0.1", m_cRoot.path(), s_sUser, s_sPassword);
        QVERIFY2(sError.isEmpty(), qPrintable(sError));
        setFtpSettings(m_cServer.port(), s_sPassword);
    }

    void fileArrivesWhole_data()
    {
        QTest::addColumn<QString>("sRemote");
        QTest::addColumn<QString>("sUrlPath");
        QTest::newRow("leading slash") << "/data.wv" << "/share/data.wv";
        QTest::newRow("leading backslash") << "\\data.wv" << "/share/data.wv";
        QTest::newRow("two slashes keep one") << "//data.wv" << "/share//data.wv";
    }
    void fileArrivesWhole()
    {
        QFETCH(QString, sRemote);
        QFETCH(QString, sUrlPath);
        QFile::remove(m_cRoot.filePath("share/data.wv"));
        const QByteArray cData = pattern(100 * 1024);
        QFtpUploader cUploader(&m_cManager);
        cUploader.m_sHost = "127.0.0.1";
        cUploader.m_sLocalFile = localFile(cData);
        cUploader.m_sRemoteFile = sRemote;
        m_cTrace.clear();
        QCOMPARE(runUpload(cUploader), 1);
        QVERIFY2(cUploader.m_bSuccess, qPrintable(m_cTrace.errors().join('\n')));
        QVERIFY(!cUploader.m_bBusy);
        QVERIFY(cUploader.m_dDuration >= 0.0);
        QCOMPARE(cUploader.m_lFileSize, qint64(cData.size()));
        QFile cStored(m_cRoot.filePath("share/data.wv"));
        QVERIFY(cStored.open(QIODevice::ReadOnly));
        QCOMPARE(cStored.readAll(), cData);
        const QString sUrl = QString("URL: ftp://%1@127.0.0.1:%2%3").arg(s_sUser).arg(m_cServer.port()).arg(sUrlPath);
        QVERIFY2(m_cTrace.debug().contains(sUrl), qPrintable(m_cTrace.debug().join('\n')));
        for (const QString& sLine : m_cTrace.all())
            QVERIFY2(!sLine.contains(s_sPassword), qPrintable(sLine));
    }

    void failuresEndWithOneReport_data()
    {
        QTest::addColumn<bool>("bClosedPort");
        QTest::addColumn<QString>("sError");
        QTest::newRow("closed port") << true << "Connection Refused";
        QTest::newRow("wrong password") << false << "Authentication Required";
    }
    void failuresEndWithOneReport()
    {
        QFETCH(bool, bClosedPort);
        QFETCH(QString, sError);
        quint16 iPort = m_cServer.port();
        if (bClosedPort) {
            QTcpServer cProbe;
            QVERIFY(cProbe.listen(QHostAddress::LocalHost));
            iPort = cProbe.serverPort();
        }
        setFtpSettings(iPort, bClosedPort ? s_sPassword : QString("wrong"));
        QFtpUploader cUploader(&m_cManager);
        setFtpSettings(m_cServer.port(), s_sPassword);
        cUploader.m_sHost = "127.0.0.1";
        cUploader.m_sLocalFile = localFile(pattern(1000));
        cUploader.m_sRemoteFile = "fail.wv";
        m_cTrace.clear();
        QCOMPARE(runUpload(cUploader), 1);
        QVERIFY(!cUploader.m_bSuccess);
        QVERIFY(!cUploader.m_bBusy);
        const QStringList pszErrors = m_cTrace.errors();
        QCOMPARE(pszErrors.value(0), QString("QNetworkReply returned the following error:"));
        QCOMPARE(pszErrors.value(1), sError);
        QVERIFY(!QFile::exists(m_cRoot.filePath("share/fail.wv")));
        for (const QString& sLine : m_cTrace.all())
            QVERIFY2(!sLine.contains("wrong") && !sLine.contains(s_sPassword), qPrintable(sLine));
    }

    // Scripted servers that take part of the file, drop the data connection and
    // answer 226: the put reads as done to the manager, the stored size tells.
    void shortTransfersFail_data()
    {
        QTest::addColumn<qint64>("lTake");
        QTest::newRow("4 MB of 5 MB, then 226") << qint64(4 * 1024 * 1024);
        QTest::newRow("1 MB of 5 MB, then 226") << qint64(1024 * 1024);
    }
    void shortTransfersFail()
    {
        QFETCH(qint64, lTake);
        FtpScript cScript;
        cScript.lTakeBytes = lTake;
        FakeFtpServer cServer(cScript);
        setFtpSettings(cServer.port(), s_sPassword);
        QFtpUploader cUploader(&m_cManager);
        setFtpSettings(m_cServer.port(), s_sPassword);
        cUploader.m_sHost = "127.0.0.1";
        cUploader.m_sLocalFile = localFile(pattern(5 * 1024 * 1024));
        cUploader.m_sRemoteFile = "short.wv";
        m_cTrace.clear();
        QCOMPARE(runUpload(cUploader), 1);
        QVERIFY(clientsGone(cServer));
        QVERIFY(!cUploader.m_bSuccess);
        QVERIFY(!cUploader.m_bBusy);
        // The manager may not report every byte sent where the server dropped the connection.
        const QStringList pszErrors = m_cTrace.errors();
        QVERIFY2(pszErrors.size() == 1
                     && (pszErrors.at(0).startsWith(notAllSent(cUploader, "/share/short.wv"))
                         || pszErrors.at(0)
                                == QString("The FTP server holds %1 bytes of /share/short.wv after the transfer; the "
                                           "file has 5242880.")
                                       .arg(lTake)),
                 qPrintable(pszErrors.join('\n')));
    }

    // A scripted server that stores the file and then answers no SIZE: the
    // wait for it ends by its bound on the program clock, with its reason.
    void unansweredSizeFails()
    {
        FtpScript cScript;
        cScript.cSilentFrom = "SIZE";
        FakeFtpServer cServer(cScript);
        setFtpSettings(cServer.port(), s_sPassword);
        QFtpUploader cUploader(&m_cManager);
        setFtpSettings(m_cServer.port(), s_sPassword);
        cUploader.m_sHost = "127.0.0.1";
        cUploader.m_sLocalFile = localFile(pattern(1000));
        cUploader.m_sRemoteFile = "silent.wv";
        CClock::setManual(true);
        m_cTrace.clear();
        QSignalSpy cDone(&cUploader, &QFtpUploader::transferComplete);
        QVERIFY(cUploader.upload());
        QVERIFY(QTest::qWaitFor([&] { return !cServer.commands().filter(QRegExp("^SIZE ")).isEmpty(); }, 20000));
        QVERIFY(endsAtThePeerBound(cUploader, cDone));
        QVERIFY(clientsGone(cServer));
        QVERIFY(!cUploader.m_bSuccess);
        QVERIFY(!cUploader.m_bBusy);
        QCOMPARE(cServer.storedData().size(), 1000);
        QCOMPARE(m_cTrace.errors(), QStringList({ QString("The FTP server did not tell the size of /share/silent.wv "
                                                          "within 30 s after the transfer.") }));
    }

    // The size the server tells after the put must be the file's, in either
    // form of the 213 reply; any other answer confirms nothing.
    void storedSizeMustMatch_data()
    {
        QTest::addColumn<QByteArray>("cReply");
        QTest::addColumn<QString>("sError"); // empty: the upload succeeds
        const QString sHolds("The FTP server holds %1 bytes of /share/size.wv after the transfer; the file has 5000.");
        const QString sNoSize("The FTP server did not tell the size of /share/size.wv after the transfer: it "
                              "answered SIZE with '%1'.");
        QTest::newRow("213 N") << QByteArray("213 5000\r\n") << QString();
        QTest::newRow("213 N bytes") << QByteArray("213 5000 bytes\r\n") << QString();
        QTest::newRow("213 N bytes in several lines") << QByteArray("213-File status\r\n213 5000 bytes\r\n") << QString();
        QTest::newRow("213 fewer bytes") << QByteArray("213 4096 bytes\r\n") << sHolds.arg(4096);
        QTest::newRow("213 more") << QByteArray("213 5001\r\n") << sHolds.arg(5001);
        QTest::newRow("213 0") << QByteArray("213 0\r\n") << sHolds.arg(0);
        QTest::newRow("213 N kB") << QByteArray("213 5000 kB\r\n") << sNoSize.arg("213 5000 kB");
        QTest::newRow("550") << QByteArray("550 Could not get file size.\r\n")
                             << sNoSize.arg("550 Could not get file size.");
    }
    void storedSizeMustMatch()
    {
        QFETCH(QByteArray, cReply);
        QFETCH(QString, sError);
        FakeFtpServer cServer(answering("SIZE", cReply));
        QFtpUploader cUploader(&m_cManager);
        prepareScripted(cUploader, cServer, "size.wv", pattern(5000));
        QCOMPARE(runUpload(cUploader), 1);
        QVERIFY(clientsGone(cServer));
        QCOMPARE(m_cTrace.errors(), sError.isEmpty() ? QStringList() : QStringList({ sError }));
        QCOMPARE(cUploader.m_bSuccess, sError.isEmpty());
        QVERIFY(!cUploader.m_bBusy);
        QVERIFY(cServer.commands().contains("SIZE /share/size.wv"));
        QCOMPARE(cServer.storedData(), pattern(5000));
    }

    // A server that takes one session at a time: the size is asked once the
    // put's session has ended.
    void sizeIsAskedAfterThePutsSession()
    {
        FtpScript cScript;
        cScript.bOneSession = true;
        FakeFtpServer cServer(cScript);
        QFtpUploader cUploader(&m_cManager);
        prepareScripted(cUploader, cServer, "one.wv", pattern(1000));
        QCOMPARE(runUpload(cUploader), 1);
        QVERIFY(clientsGone(cServer));
        QVERIFY2(cUploader.m_bSuccess, qPrintable(m_cTrace.errors().join('\n')));
        QCOMPARE(cServer.refusedSessions(), 0);
        QCOMPARE(cServer.commands().filter(QRegExp("^SIZE ")), QStringList({ "SIZE /share/one.wv" }));
    }

    // The size is asked of the name that the put stored, byte for byte.
    void sizeIsAskedOfTheStoredName()
    {
        FakeFtpServer cServer;
        QFtpUploader cUploader(&m_cManager);
        prepareScripted(cUploader, cServer, QString::fromUtf8("w\u00e4ve \u00b5s.wv"), pattern(1000));
        QCOMPARE(runUpload(cUploader), 1);
        QVERIFY(clientsGone(cServer));
        QVERIFY2(cUploader.m_bSuccess, qPrintable(m_cTrace.errors().join('\n')));
        const QStringList pszStored = cServer.commands().filter(QRegExp("^STOR "));
        const QStringList pszAsked = cServer.commands().filter(QRegExp("^SIZE "));
        QCOMPARE(pszStored.size(), 1);
        QCOMPARE(pszAsked, QStringList({ "SIZE " + pszStored.at(0).mid(5) }));
    }

    // The size query's own login: a refusal fails with the server's reply,
    // shown without the password that a reply may repeat; a login without a
    // password takes none.
    void sizeQueryLoginIsChecked_data()
    {
        QTest::addColumn<QByteArray>("cVerb");
        QTest::addColumn<QByteArray>("cReply");
        QTest::addColumn<QString>("sError"); // empty: the upload succeeds
        const QString sRefused("The FTP server did not tell the size of /share/login.wv after the transfer: it "
                               "answered %1 with '%2'.");
        QTest::newRow("second login refused") << QByteArray("PASS") << QByteArray("530 Login incorrect.\r\n")
                                              << sRefused.arg("PASS", "530 Login incorrect.");
        QTest::newRow("refusal repeats the password")
            << QByteArray("PASS") << QByteArray("530 Password " + s_sPassword.toUtf8() + " refused.\r\n")
            << sRefused.arg("PASS", "530 Password *** refused.");
        QTest::newRow("account asked") << QByteArray("USER") << QByteArray("332 Need account.\r\n")
                                       << sRefused.arg("USER", "332 Need account.");
        QTest::newRow("logged in without a password") << QByteArray("USER") << QByteArray("230 Logged in.\r\n")
                                                      << QString();
    }
    void sizeQueryLoginIsChecked()
    {
        QFETCH(QByteArray, cVerb);
        QFETCH(QByteArray, cReply);
        QFETCH(QString, sError);
        FtpScript cScript;
        cScript.cLaterReplies.insert(cVerb, cReply);
        FakeFtpServer cServer(cScript);
        QFtpUploader cUploader(&m_cManager);
        prepareScripted(cUploader, cServer, "login.wv", pattern(1000));
        QCOMPARE(runUpload(cUploader), 1);
        QVERIFY(clientsGone(cServer));
        QCOMPARE(m_cTrace.errors(), sError.isEmpty() ? QStringList() : QStringList({ sError }));
        QCOMPARE(cUploader.m_bSuccess, sError.isEmpty());
        QCOMPARE(cServer.commands().filter(QRegExp("^PASS ")).size(), 1 + int(cVerb == "PASS"));
        for (const QString& sLine : m_cTrace.all())
            QVERIFY2(!sLine.contains(s_sPassword), qPrintable(sLine));
    }

    // Qt's backend ends the put without STOR when HELP is refused: the file
    // was not sent, which must not read as done.
    void refusedHelpFails_data()
    {
        QTest::addColumn<QByteArray>("cHelp");
        QTest::newRow("500") << QByteArray("500 Unknown command\r\n");
        QTest::newRow("502") << QByteArray("502 Command not implemented\r\n");
    }
    void refusedHelpFails()
    {
        QFETCH(QByteArray, cHelp);
        FakeFtpServer cServer(answering("HELP", cHelp));
        QFtpUploader cUploader(&m_cManager);
        prepareScripted(cUploader, cServer, "help.wv", pattern(1000));
        QCOMPARE(runUpload(cUploader), 1);
        QVERIFY(clientsGone(cServer));
        if (cUploader.m_bSuccess) {
            // Stored whole and confirmed, had the backend gone on.
            QCOMPARE(cServer.storedData(), pattern(1000));
            QVERIFY(cServer.commands().contains("SIZE /share/help.wv"));
            return;
        }
        QVERIFY(!cUploader.m_bBusy);
        QCOMPARE(m_cTrace.errors(), QStringList({ QString("The FTP transfer of %1 to /share/help.wv ended with 0 of "
                                                          "its 1000 bytes reported sent.")
                                                      .arg(cUploader.m_sLocalFile) }));
    }

    // A server that ends its side of the data connection with the last bytes
    // unread, answers 226 and cannot tell the size has not stored the file.
    void halfCloseWithBytesUnreadFails_data()
    {
        QTest::addColumn<int>("iUnread");
        QTest::newRow("1000 bytes unread") << 1000;
        QTest::newRow("1 MB unread") << 1024 * 1024;
    }
    void halfCloseWithBytesUnreadFails()
    {
        QFETCH(int, iUnread);
        const int iSize = 5 * 1024 * 1024;
        FtpScript cScript = FtpScript::halfClosedUnread(iSize, iUnread);
        cScript.cReplies.insert("SIZE", "550 Could not get file size.\r\n");
        FakeFtpServer cServer(cScript);
        QFtpUploader cUploader(&m_cManager);
        prepareScripted(cUploader, cServer, "half.wv", pattern(iSize));
        QCOMPARE(runUpload(cUploader), 1);
        QVERIFY(clientsGone(cServer));
        QVERIFY(!cUploader.m_bSuccess);
        QVERIFY(!cUploader.m_bBusy);
        QCOMPARE(cServer.storedData().size(), iSize - iUnread);
        // Either the manager did not report every byte sent, or the size was asked in vain.
        const QStringList pszErrors = m_cTrace.errors();
        QVERIFY2(pszErrors.size() == 1
                     && (pszErrors.at(0).startsWith(notAllSent(cUploader, "/share/half.wv"))
                         || pszErrors.at(0)
                                == "The FTP server did not tell the size of /share/half.wv after the transfer: it "
                                   "answered SIZE with '550 Could not get file size.'."),
                 qPrintable(pszErrors.join('\n')));
    }

    // The passive-mode reply names another loopback address than the control
    // connection's peer: nothing of the file reaches it.
    void dataGoesNowhereButToTheControlPeer_data()
    {
        QTest::addColumn<bool>("bControlOnIpv6");
        QTest::addColumn<QByteArray>("cPasvHost");
        QTest::addColumn<QString>("sControlPeer");
        QTest::newRow("another IPv4 address") << false << QByteArray("127,0,0,2") << "127.0.0.1";
        QTest::newRow("IPv4 loopback for the IPv6 one") << true << QByteArray("127,0,0,1") << "::1";
    }
    void dataGoesNowhereButToTheControlPeer()
    {
        QFETCH(bool, bControlOnIpv6);
        QFETCH(QByteArray, cPasvHost);
        QFETCH(QString, sControlPeer);
        FtpScript cScript;
        cScript.cPasvHost = cPasvHost;
        // Where the named host is the test server's own, its data port is the trap.
        cScript.bTrapNamedHost = !bControlOnIpv6;
        cScript.bControlOnIpv6 = bControlOnIpv6;
        FakeFtpServer cServer(cScript);
        QFtpUploader cUploader(&m_cManager);
        prepareScripted(cUploader, cServer, "elsewhere.wv", pattern(100 * 1024));
        cUploader.m_sHost = sControlPeer;
        QCOMPARE(runUpload(cUploader), 1);
        QVERIFY(clientsGone(cServer));
        QVERIFY(!cUploader.m_bSuccess);
        QVERIFY(!cUploader.m_bBusy);
        QCOMPARE(cServer.trappedBytes(), qint64(0));
        QVERIFY(cServer.storedData().isEmpty());
        QCOMPARE(m_cTrace.errors().value(0), QString("The FTP server %1 named %2 for the data connection "
                                                     "of %3; nothing is sent there.")
                                                 .arg(sControlPeer, QString(cPasvHost).replace(',', '.'),
                                                      cUploader.m_sLocalFile));
    }

    // A server that never goes on, before any byte of the file: the put ends
    // at the bound of the program clock.
    void serverThatNeverGoesOnFails_data()
    {
        QTest::addColumn<QByteArray>("cBanner");
        QTest::addColumn<bool>("bDataPortFull");
        QTest::newRow("endless greeting") << QByteArray("220-Welcome\r\n220-to a greeting\r\n") << false;
        QTest::newRow("data connection never made") << QByteArray("220 Ready\r\n") << true;
    }
    void serverThatNeverGoesOnFails()
    {
        QFETCH(QByteArray, cBanner);
        QFETCH(bool, bDataPortFull);
        FtpScript cScript;
        cScript.cBanner = cBanner;
        cScript.bDataPortFull = bDataPortFull;
        FakeFtpServer cServer(cScript);
        QFtpUploader cUploader(&m_cManager);
        prepareScripted(cUploader, cServer, "stuck.wv", pattern(1000));
        CClock::setManual(true);
        QSignalSpy cDone(&cUploader, &QFtpUploader::transferComplete);
        QVERIFY(cUploader.upload());
        QVERIFY(QTest::qWaitFor(
            [&] { return cServer.openControls() == 1 && (!bDataPortFull || cServer.commands().contains("PASV")); },
            20000));
        QVERIFY(endsAtThePeerBound(cUploader, cDone));
        QVERIFY(!cUploader.m_bSuccess);
        QVERIFY(!cUploader.m_bBusy);
        QCOMPARE(m_cTrace.errors().value(0), QString("The FTP transfer of %1 to /share/stuck.wv made no progress for "
                                                     "30 s, with 0 of its 1000 bytes reported sent.")
                                                 .arg(cUploader.m_sLocalFile));
        QVERIFY(cServer.commands().filter(QRegExp("^STOR ")).isEmpty());
    }

    // A server that stops reading mid-transfer: the put ends within the bound
    // of the program clock after the last byte it took.
    void stallMidTransferFails()
    {
        FtpScript cScript;
        cScript.lTakeBytes = 1024 * 1024;
        cScript.eAfterTake = FtpScript::AfterTake::Stall;
        FakeFtpServer cServer(cScript);
        QSignalSpy cTaken(&cServer, &FakeFtpServer::dataTaken);
        QFtpUploader cUploader(&m_cManager);
        prepareScripted(cUploader, cServer, "stall.wv", pattern(32 * 1024 * 1024));
        CClock::setManual(true);
        QSignalSpy cDone(&cUploader, &QFtpUploader::transferComplete);
        QVERIFY(cUploader.upload());
        QVERIFY(cTaken.wait(20000));
        // Seconds of the program clock after the server stopped reading; the
        // last bytes that fit the system's buffers may still count as progress.
        int iSeconds = 0;
        while (cDone.isEmpty() && iSeconds < 90) {
            CClock::advanceMs(1000);
            ++iSeconds;
            QTest::qWait(2 * QFtpUploader::s_iPollMs);
        }
        QTest::qWait(200);
        cUploader.concludeUpload();
        QCOMPARE(cDone.count(), 1);
        QVERIFY2(iSeconds >= 30 && iSeconds <= 60, qPrintable(QString::number(iSeconds)));
        QVERIFY(!cUploader.m_bSuccess);
        QVERIFY(!cUploader.m_bBusy);
        QVERIFY2(m_cTrace.errors().value(0).startsWith(QString("The FTP transfer of %1 to /share/stall.wv made no "
                                                               "progress for 30 s, with ")
                                                           .arg(cUploader.m_sLocalFile)),
                 qPrintable(m_cTrace.errors().join('\n')));
    }

    void refusedBeforeAnyTraffic_data()
    {
        QTest::addColumn<QString>("sHost");
        QTest::addColumn<QByteArray>("cData");
        QTest::addColumn<QString>("sError");
        QTest::newRow("empty file") << "127.0.0.1" << QByteArray() << "Local file has zero size.";
        QTest::newRow("empty host") << "" << QByteArray("x") << "Empty host name.";
        QTest::newRow("host with credentials") << "evil@127.0.0.1" << QByteArray("x") << "Invalid host name 'evil@127.0.0.1'.";
        QTest::newRow("host with a path") << "127.0.0.1/x" << QByteArray("x") << "Invalid host name '127.0.0.1/x'.";
        QTest::newRow("host with a blank") << "127.0.0.1 x" << QByteArray("x") << "Invalid host name '127.0.0.1 x'.";
    }
    void refusedBeforeAnyTraffic()
    {
        QFETCH(QString, sHost);
        QFETCH(QByteArray, cData);
        QFETCH(QString, sError);
        QFtpUploader cUploader(&m_cManager);
        cUploader.m_sHost = sHost;
        cUploader.m_sLocalFile = localFile(cData);
        cUploader.m_sRemoteFile = "x.wv";
        QSignalSpy cDone(&cUploader, &QFtpUploader::transferComplete);
        m_cTrace.clear();
        QVERIFY(!cUploader.upload());
        QCOMPARE(m_cTrace.errors(), QStringList({ sError }));
        QVERIFY(!cUploader.m_bBusy);
        QVERIFY(!cUploader.m_bSuccess);
        QTest::qWait(50);
        QCOMPARE(cDone.count(), 0);
    }

    // A line end or NUL in a name that goes into a command would end that
    // command early and start another on the control connection: nothing is
    // sent, and the file the injected command names stays.
    void commandTextsWithLineEndsAreRefused_data()
    {
        QTest::addColumn<QString>("sFolder");
        QTest::addColumn<QString>("sRemote");
        QTest::addColumn<QString>("sUser");
        QTest::addColumn<QString>("sPassword");
        QTest::addColumn<QString>("sError");
        const QString sInjected = "\r\nDELE /share/victim.wv";
        const QString sNameError = "The remote file name holds a line break or NUL.";
        QTest::newRow("CR LF in the file name") << "/share" << "x.wv" + sInjected << s_sUser << s_sPassword << sNameError;
        QTest::newRow("LF in the file name") << "/share" << "x.wv\nDELE /share/victim.wv" << s_sUser << s_sPassword
                                             << sNameError;
        QTest::newRow("NUL in the file name") << "/share" << QString("x.wv") + QChar(0) + "y" << s_sUser << s_sPassword
                                              << sNameError;
        QTest::newRow("CR LF in the folder") << "/share/x.wv" + sInjected << "y.wv" << s_sUser << s_sPassword
                                             << "The remote folder holds a line break or NUL.";
        QTest::newRow("CR LF in the password") << "/share" << "x.wv" << s_sUser << s_sPassword + sInjected
                                               << "The FTP password holds a line break or NUL.";
        QTest::newRow("CR LF in the user name") << "/share" << "x.wv" << s_sUser + "\r\nPASS " + s_sPassword + sInjected
                                                << s_sPassword << "The FTP user name holds a line break or NUL.";
    }
    void commandTextsWithLineEndsAreRefused()
    {
        QFETCH(QString, sFolder);
        QFETCH(QString, sRemote);
        QFETCH(QString, sUser);
        QFETCH(QString, sPassword);
        QFETCH(QString, sError);
        const QByteArray cVictim = pattern(100);
        QVERIFY(writeFile(m_cRoot.filePath("share/victim.wv"), cVictim));
        QFtpUploader cUploader(&m_cManager);
        cUploader.m_sHost = "127.0.0.1";
        cUploader.m_sUser = sUser;
        cUploader.m_sPassword = sPassword;
        cUploader.m_sPath = sFolder;
        cUploader.m_sLocalFile = localFile(pattern(10));
        cUploader.m_sRemoteFile = sRemote;
        QSignalSpy cDone(&cUploader, &QFtpUploader::transferComplete);
        m_cTrace.clear();
        const bool bStarted = cUploader.upload();
        if (bStarted)
            cDone.wait(20000);
        QTest::qWait(200);
        cUploader.concludeUpload();
        QFile cStill(m_cRoot.filePath("share/victim.wv"));
        QVERIFY2(cStill.open(QIODevice::ReadOnly) && cStill.readAll() == cVictim, "the injected DELE was carried out");
        QVERIFY(!bStarted);
        QCOMPARE(m_cTrace.errors(), QStringList({ sError }));
        QVERIFY(!cUploader.m_bSuccess);
        QCOMPARE(cDone.count(), 0);
        for (const QString& sLine : m_cTrace.all())
            QVERIFY2(!sLine.contains(s_sPassword), qPrintable(sLine));
    }

    // A worker thread is refused before anything is reset.
    void workerThreadIsRefused()
    {
        QFtpUploader cUploader(&m_cManager);
        cUploader.m_sHost = "127.0.0.1";
        cUploader.m_sLocalFile = localFile(pattern(10));
        cUploader.m_iProgress = 42;
        m_cTrace.clear();
        bool bStarted = true;
        std::thread cWorker([&] { bStarted = cUploader.upload(); });
        cWorker.join();
        QVERIFY(!bStarted);
        QCOMPARE(m_cTrace.errors(), QStringList({ "FTP transfer must be running in main thread." }));
        QCOMPARE(cUploader.m_iProgress, 42);
        QVERIFY(cUploader.m_bSuccess);
    }

    void progressAndErrorTexts()
    {
        QFtpUploader cUploader(&m_cManager);
        const QList<QPair<QPair<qint64, qint64>, int>> cCases = {
            { { 50, 200 }, 25 }, { { 199, 200 }, 99 }, { { 5, 0 }, 0 }, { { 200, 200 }, 100 } };
        for (const auto& cCase : cCases) {
            cUploader.uploadProgress(cCase.first.first, cCase.first.second);
            QCOMPARE(cUploader.m_iProgress, cCase.second);
        }
        QCOMPARE(QFtpUploader::errorText(QNetworkReply::NetworkError(8)), QString("Code: 8"));
        QCOMPARE(QFtpUploader::errorText(QNetworkReply::ContentReSendError), QString("Content Re Send"));
        QCOMPARE(QFtpUploader::errorText(QNetworkReply::UnknownProxyError), QString("Unknown Proxy"));
    }
};

QTEST_GUILESS_MAIN(TestFtpUploader)
#include "tst_ftpuploader.moc"
