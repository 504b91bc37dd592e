// Uploads above 4 MiB to a simulated LAN generator go over FTP to a real
// server (pyftpdlib) on the instrument's loopback address when the settings
// allow it; progress from the main thread and from a worker thread, a user
// break, a refused login, scripted servers that take less than the file and
// a silent server.
#include "CFtpServerProcess.h"
#include "FakeFtpServer.h"
#include "SimVisaTest.h"

#include <QDir>
#include <QRegularExpression>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>

#include <atomic>
#include <thread>

namespace {

// The generator's resource and the FTP server's host name the same loopback address, because the
// upload connects to the address in the resource; change one and the other has to follow.
const char* const s_pszLan = "TCPIP0::127.0.0.7::inst0::INSTR";
const char* const s_pszHost = "127.0.0.7";
const QString s_sUser = "instr";
const QString s_sPassword = "ftp-pass-77";
// The tests add 1 or 100 bytes to this limit to get onto the FTP way, so a changed limit in the
// device has to be changed here as well.
const qint64 s_lFtpThreshold = 4 * 1024 * 1024;
const qint64 s_lMiB = 1024 * 1024;
// Both markers are four bytes long, and the fixed 4 in localFile() and in the read-back checks
// depends on that.
const QByteArray s_cHead = "H\r\nD";
const QByteArray s_cTail = "T\r\nL";
const char* const s_pszLocalLan = "TCPIP0::127.0.0.1::inst0::INSTR";

// Has to run before the upload that should use the values. The port is a parameter because each
// scripted server has its own, and the password because one test needs a wrong one.
void setFtpSettings(bool bEnabled, quint16 iPort, const QString& sPassword)
{
    QSettings cSettings(QSettings::IniFormat, QSettings::UserScope, "Valdmark/Lumetra", "settings");
    cSettings.setValue("VISA/ftp.enabled", bEnabled);
    cSettings.setValue("VISA/ftp.port", iPort);
    cSettings.setValue("VISA/ftp.user", s_sUser);
    cSettings.setValue("VISA/ftp.password", sPassword);
    cSettings.sync();
}

} // namespace

// Lets the enum be a QTest column and be read with QFETCH. The macro has to stand at global scope,
// outside any namespace.
Q_DECLARE_METATYPE(FtpScript::AfterTake)

class TestVisaFtp : public SimVisaTest
{
    Q_OBJECT

    QTemporaryDir m_cLocal;
    // Declared before the server: members are destroyed in reverse order, so the server object
    // goes before the directory that it serves is removed.
    QTemporaryDir m_cRoot;
    CFtpServerProcess m_cServer;

    // A generator on the real server's address, or on 127.0.0.1 where the scripted servers listen.
    void openGenerator(VisaDevice& cDevice, const QString& sResource = s_pszLan)
    {
        VisaDevice::setCommandLine({ "lumetra", "--no-portcheck" });
        define(QStringLiteral("[%1]\nmodel = generator\nidn = VALDMARK,KYDO100A,100205,4.20.000\n"
                              "mmem.dirs = /var/user/wave/a.wv\nanswer DIAGnostic:BGIN? = passed\n")
                   .arg(sResource));
        QVERIFY(cDevice.open(sResource, false));
        QCOMPARE(cDevice.getFtpPath(), QString("/share/hdd"));
        // Cleared after open(), so that a later look at the transcript starts with the upload and
        // not with what open() exchanged.
        control(QStringLiteral("transcript %1 clear").arg(sResource));
    }
    // A sparse local file of lSize bytes with a marker at both ends; the
    // markers hold line ends, which only an image-type transfer keeps.
    QString localFile(qint64 lSize)
    {
        // Every call writes the same path and truncates what was there, so a test that needs two
        // files at once has to make the second one itself. An empty string means that the file
        // could not be made.
        const QString sPath = m_cLocal.filePath("big.wv");
        QFile cFile(sPath);
        // The resize fills the gap with zeros and the tail then overwrites the last four bytes;
        // with 4194305 bytes it starts at offset 4194301. A size below 8 would let the two markers
        // overlap.
        if (!cFile.open(QIODevice::WriteOnly) || cFile.write(s_cHead) != 4 || !cFile.resize(lSize)
            || !cFile.seek(lSize - 4) || cFile.write(s_cTail) != 4)
            return QString();
        return sPath;
    }
    // Where the server keeps an upload to /var/user/wave/big.wv: the device's FTP path /share/hdd
    // takes the place of the root /var/user, below the served directory.
    QString stored() const { return m_cRoot.filePath("share/hdd/wave/big.wv"); }
    bool mmemDataSent()
    {
        // The prefix ends with the quote that opens the file name, so a query such as :MMEM:DATA?
        // does not count as an upload. Only the generator on the real server's address is looked
        // at.
        for (const QByteArray& cWrite : writes(s_pszLan)) {
            if (cWrite.startsWith(":MMEM:DATA '"))
                return true;
        }
        return false;
    }

private slots:
    void initTestCase()
    {
        // An FTP upload does not create missing directories, so the target has to exist before the
        // first transfer.
        QVERIFY(QDir(m_cRoot.path()).mkpath("share/hdd/wave"));
        const QString sError = m_cServer.start(s_pszHost, m_cRoot.path(), s_sUser, s_sPassword);
        QVERIFY2(sError.isEmpty(), qPrintable(sError));
    }

    void relativeRemoteNames_data()
    {
        QTest::addColumn<QString>("sPath");
        QTest::addColumn<QStringList>("pszRoots");
        QTest::addColumn<QString>("sName");
        QTest::newRow("root with slash") << "/var/user/data.bin" << QStringList{ "/var/user/" } << "data.bin";
        QTest::newRow("root without slash") << "/var/user/data.bin" << QStringList{ "/var/user" } << "data.bin";
        QTest::newRow("backslash after the root") << "/hdd\\data.bin" << QStringList{ "/hdd" } << "data.bin";
        // A path below none of the roots comes back whole, with its leading slash.
        QTest::newRow("no root matches") << "/var/user/data.bin" << QStringList{ "/hdd/" } << "/var/user/data.bin";
        // The order of the list decides, not the longest match: /var/ comes before /var/user/, so
        // user/ stays in the name.
        QTest::newRow("first matching root") << "/var/user/x/d.bin" << QStringList{ "/hdd/", "/var/", "/var/user/" }
                                             << "user/x/d.bin";
        QTest::newRow("case counts") << "/VAR/user/d.bin" << QStringList{ "/var/user/" } << "/VAR/user/d.bin";
    }
    void relativeRemoteNames()
    {
        QFETCH(QString, sPath);
        QFETCH(QStringList, pszRoots);
        QFETCH(QString, sName);
        QCOMPARE(VisaDevice::relativeRemoteName(sPath, pszRoots), sName);
    }

    void rateInWholeKilobytes()
    {
        // 10485760 bytes in 2 s are 5242880 bytes/s, and divided by 1024 that is 5120.
        QCOMPARE(VisaDevice::ftpRateKb(10485760, 2.0), qint64(5120));
        QCOMPARE(VisaDevice::ftpRateKb(1023, 1.0), qint64(0));
        // 4095 bytes in one second are 3.999 kB/s; the result is cut to 3 and not rounded to 4.
        QCOMPARE(VisaDevice::ftpRateKb(3 * 1024 + 1023, 1.0), qint64(3));
    }

    // 4 MiB exactly goes over VISA; one byte more over FTP; FTP off keeps VISA.
    void sizeAndSettingChooseTheWay_data()
    {
        QTest::addColumn<qint64>("lSize");
        QTest::addColumn<bool>("bEnabled");
        QTest::addColumn<bool>("bFtp");
        QTest::newRow("4 MiB over VISA") << s_lFtpThreshold << true << false;
        QTest::newRow("one byte more over FTP") << s_lFtpThreshold + 1 << true << true;
        QTest::newRow("FTP switched off") << s_lFtpThreshold + 1 << false << false;
    }
    void sizeAndSettingChooseTheWay()
    {
        QFETCH(qint64, lSize);
        QFETCH(bool, bEnabled);
        QFETCH(bool, bFtp);
        // The tests share one remote name, so a file left by an earlier row would make the check
        // for existence below meaningless.
        QFile::remove(stored());
        setFtpSettings(bEnabled, m_cServer.port(), s_sPassword);
        VisaDevice cDevice;
        openGenerator(cDevice);
        QSignalSpy cProgress(&cDevice, &VisaDevice::ProgressUpdate);
        QVERIFY2(cDevice.uploadBinaryFile(localFile(lSize), "/var/user/wave/big.wv"), qPrintable(m_cTrace.errors().join('\n')));
        // Both ways are checked in every row: the file must arrive by the expected one and leave
        // no trace on the other.
        QCOMPARE(mmemDataSent(), !bFtp);
        QCOMPARE(QFile::exists(stored()), bFtp);
        const QStringList pszInfo = m_cTrace.texts(Tracer::LevelInfo);
        QCOMPARE(pszInfo.contains("Using FTP transfer to ftp://127.0.0.7/share/wave/big.wv"), bFtp);
        if (!bFtp)
            return;
        QCOMPARE(QFileInfo(stored()).size(), lSize);
        QFile cStored(stored());
        QVERIFY(cStored.open(QIODevice::ReadOnly));
        QCOMPARE(cStored.read(4), s_cHead);
        QVERIFY(cStored.seek(lSize - 4));
        QCOMPARE(cStored.read(4), s_cTail);
        QVERIFY(!pszInfo.filter(QRegularExpression("^Transfer rate was \\d+ kB/s\\.$")).isEmpty());
        QVERIFY(!cProgress.isEmpty());
        // Progress has to end at 100 and rise strictly, so a percentage reported twice fails as
        // well as one that falls back.
        QCOMPARE(cProgress.last().first().toInt(), 100);
        for (int i = 1; i < cProgress.size(); ++i)
            QVERIFY(cProgress.at(i).first().toInt() > cProgress.at(i - 1).first().toInt());
        // The whole trace is searched, not just the errors, since the login could be logged at any
        // level.
        for (const QString& sLine : m_cTrace.all())
            QVERIFY2(!sLine.contains(s_sPassword), qPrintable(sLine));
    }

    // From a worker thread the upload runs in the client's (main) thread and
    // the worker polls.
    void uploadFromAWorkerThread()
    {
        QFile::remove(stored());
        setFtpSettings(true, m_cServer.port(), s_sPassword);
        VisaDevice cDevice;
        openGenerator(cDevice);
        const QString sLocal = localFile(s_lFtpThreshold + 100);
        // -1 means still running, 0 failed and 1 done. It is atomic because the worker writes it
        // while this thread polls it.
        std::atomic<int> iResult { -1 };
        std::thread cWorker([&] { iResult = cDevice.uploadBinaryFile(sLocal, "/var/user/wave/big.wv") ? 1 : 0; });
        // qWaitFor() keeps this thread's events running, which the upload depends on; a plain
        // join() here would block both threads for good.
        bool bEnded = QTest::qWaitFor([&] { return iResult >= 0; }, 30000);
        if (!bEnded) {
            // The worker's abort needs this thread's events too.
            cDevice.cancel();
            if (!QTest::qWaitFor([&] { return iResult >= 0; }, 30000))
                qWarning("the upload did not end after the cancel");
        }
        // Joined before the first check: a failing QVERIFY returns from the function, and
        // destroying a std::thread that is still joinable ends the program.
        cWorker.join();
        QVERIFY(bEnded);
        QCOMPARE(iResult.load(), 1);
        QCOMPARE(QFileInfo(stored()).size(), s_lFtpThreshold + 100);
    }

    // The devices share one client: an upload that starts while another runs
    // fails with its reason and leaves the running one alone.
    void secondUploadMeanwhileFails()
    {
        FtpScript cScript;
        // The server takes the data and then leaves SIZE unanswered, which holds the first upload
        // open for as long as the test needs it.
        cScript.cSilentFrom = "SIZE";
        FakeFtpServer cServer(cScript);
        QSignalSpy cCommands(&cServer, &FakeFtpServer::commandReceived);
        setFtpSettings(true, cServer.port(), s_sPassword);
        VisaDevice cFirst;
        openGenerator(cFirst, s_pszLocalLan);
        const QString sFirst = localFile(s_lFtpThreshold + 100);
        std::atomic<int> iFirst { -1 };
        std::thread cWorker([&] { iFirst = cFirst.uploadBinaryFile(sFirst, "/var/user/wave/big.wv") ? 1 : 0; });
        const bool bAsked = QTest::qWaitFor([&] { return cServer.commands().filter("SIZE").size() == 1; }, 30000);

        VisaDevice cSecond;
        openGenerator(cSecond, s_pszLocalLan);
        // A name of its own, because localFile() would truncate the file that the first upload is
        // using.
        const QString sSecond = m_cLocal.filePath("second.wv");
        QFile cSecondFile(sSecond);
        QVERIFY(cSecondFile.open(QIODevice::WriteOnly) && cSecondFile.resize(s_lFtpThreshold + 1));
        cSecondFile.close();
        const bool bSecond = bAsked && cSecond.uploadBinaryFile(sSecond, "/var/user/wave/second.wv");
        // Copied before the cancel, so the list shows just what the server was sent while both
        // uploads were wanted.
        const QStringList pszCommands = cServer.commands();
        cFirst.cancel();
        const bool bEnded = QTest::qWaitFor([&] { return iFirst >= 0; }, 30000);
        cWorker.join();
        QVERIFY(bAsked && bEnded);
        QVERIFY(!bSecond);
        QVERIFY2(m_cTrace.errors().contains("Another FTP upload is running; " + sSecond + " is not sent."),
                 qPrintable(m_cTrace.errors().join('\n')));
        // A single USER shows that the second upload was turned away before it could log in.
        QCOMPARE(pszCommands.filter("USER").size(), 1);
        // All of the first file had arrived, yet its upload counts as failed below, because it was
        // cancelled before the size was confirmed.
        QCOMPARE(cServer.storedData().size(), int(s_lFtpThreshold + 100));
        QCOMPARE(iFirst.load(), 0);
        QVERIFY(m_cTrace.errors().contains("*** Transfer aborted by user."));
    }

    // The timer can fire only when uploadBinaryFile() handles events, so this also shows that an
    // upload from the main thread can still be interrupted.
    void userBreakAbortsTheTransfer()
    {
        setFtpSettings(true, m_cServer.port(), s_sPassword);
        VisaDevice cDevice;
        openGenerator(cDevice);
        QSignalSpy cAbort(&cDevice, &VisaDevice::signalTransferAbort);
        // The break comes before the first progress report.
        QTimer::singleShot(0, &cDevice, &VisaDevice::cancel);
        QVERIFY(!cDevice.uploadBinaryFile(localFile(s_lFtpThreshold + 1), "/var/user/wave/big.wv"));
        QCOMPARE(cAbort.count(), 1);
        QVERIFY(m_cTrace.errors().contains("*** Transfer aborted by user."));
        QVERIFY(m_cTrace.texts(Tracer::LevelInfo).filter("Transfer rate").isEmpty());
    }

    void refusedLoginFails()
    {
        // The wrong password is also the text searched for in the trace below, so no other message
        // in this test may contain that word.
        setFtpSettings(true, m_cServer.port(), "wrong");
        VisaDevice cDevice;
        openGenerator(cDevice);
        QFile::remove(stored());
        QVERIFY(!cDevice.uploadBinaryFile(localFile(s_lFtpThreshold + 1), "/var/user/wave/big.wv"));
        QVERIFY(!QFile::exists(stored()));
        QVERIFY(m_cTrace.texts(Tracer::LevelInfo).filter("Transfer rate").isEmpty());
        QVERIFY(!m_cTrace.errors().isEmpty());
        for (const QString& sLine : m_cTrace.all())
            QVERIFY2(!sLine.contains("wrong"), qPrintable(sLine));
    }

    // Servers that fall short of the file: only a whole file reads as done, and
    // every failure says why.
    void shortTransfersFail_data()
    {
        QTest::addColumn<qint64>("lSize");
        QTest::addColumn<qint64>("lTake");
        QTest::addColumn<FtpScript::AfterTake>("eAfter");
        QTest::addColumn<QString>("sReason");
        // The %1 is filled in per row with the size of the whole file, 5242880 for 5 MiB, and not
        // with the number of bytes taken.
        const QString sDropped = "The FTP server ended the data connection before it took the %1 bytes of ";
        using After = FtpScript::AfterTake;
        // The server confirms with 226 although 1 MiB is missing, so the reply alone must not make
        // the upload a success.
        QTest::newRow("4 MB of 5 MB, then 226")
            << 5 * s_lMiB << 4 * s_lMiB << After::CloseAndConfirm << sDropped.arg(5 * s_lMiB);
        QTest::newRow("1 MB of 5 MB, then 226")
            << 5 * s_lMiB << s_lMiB << After::CloseAndConfirm << sDropped.arg(5 * s_lMiB);
        QTest::newRow("150, then both closed") << 5 * s_lMiB << qint64(0) << After::CloseAll << sDropped.arg(5 * s_lMiB);
        // More than the system's socket buffers hold, so that the sending stalls.
        QTest::newRow("stall mid-transfer") << 64 * s_lMiB << s_lMiB << After::Stall
                                            << QString("Cannot send file data: ");
    }
    void shortTransfersFail()
    {
        QFETCH(qint64, lSize);
        QFETCH(qint64, lTake);
        QFETCH(FtpScript::AfterTake, eAfter);
        QFETCH(QString, sReason);
        FtpScript cScript;
        cScript.lTakeBytes = lTake;
        cScript.eAfterTake = eAfter;
        FakeFtpServer cServer(cScript);
        setFtpSettings(true, cServer.port(), s_sPassword);
        // The 30 s that the client waits for a stalled server, in 0.3 s.
        if (eAfter == FtpScript::AfterTake::Stall)
            CClock::setScale(0.01);
        VisaDevice cDevice;
        openGenerator(cDevice, s_pszLocalLan);

        QVERIFY(!cDevice.uploadBinaryFile(localFile(lSize), "/var/user/wave/big.wv"));
        const QStringList pszErrors = m_cTrace.errors();
        // The message starts with its place in the source; any line number and function name will
        // do. The reason is escaped to match literally, and what follows it, such as the file
        // name, is left open.
        QVERIFY2(!pszErrors.filter(QRegularExpression("^QtVisaDevice/src/ftpclient\\.cpp:\\d+ in '\\w+\\(\\)': "
                                                      + QRegularExpression::escape(sReason)))
                      .isEmpty(),
                 qPrintable(pszErrors.join('\n')));
        QVERIFY(m_cTrace.texts(Tracer::LevelInfo).filter("Transfer rate").isEmpty());
    }

    // A server that stops answering is given up after 60 s of the program clock.
    void silentServerIsGivenUp()
    {
        FtpScript cScript;
        // USER opens the login, so the connection is made but the client never gets an answer to
        // its first login command.
        cScript.cSilentFrom = "USER";
        FakeFtpServer cSilent(cScript);
        setFtpSettings(true, cSilent.port(), s_sPassword);
        // At this scale the 60 s wait takes about 0.06 s of real time.
        CClock::setScale(0.001);
        VisaDevice cDevice;
        openGenerator(cDevice, s_pszLocalLan);
        const quint64 lStartNs = CClock::nowNs();
        QVERIFY(!cDevice.uploadBinaryFile(localFile(s_lFtpThreshold + 1), "/var/user/wave/big.wv"));
        // Measured on the same scaled clock as the wait. It is a lower limit only: giving up too
        // early fails here, and the suffix keeps the 60000000000 ns in 64 bits.
        QVERIFY(CClock::nowNs() - lStartNs >= 60ull * 1000 * 1000 * 1000);
        QVERIFY2(m_cTrace.errors().contains("FTP server does not answer."), qPrintable(m_cTrace.errors().join('\n')));
    }
};

// Runs the tests under a QCoreApplication, which gives the event loop that the uploads need
// without a display.
QTEST_GUILESS_MAIN(TestVisaFtp)
#include "tst_visaftp.moc"
