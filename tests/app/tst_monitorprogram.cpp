// The built program's limit monitor as its users meet it: started offscreen
// with a fresh HOME whose settings file maps all 16 channels onto the average
// power of a sensor of the simulated VISA library, with a warning limit at the
// sensor's level so that the noise flips every channel on almost every value.
// The measurement is started as with F10 and clients on loopback talk to the
// monitor's server: wrong then right password, 1 MB of junk, a flood of
// lines, 50 clients at once; at the end SIGTERM while the events still go to
// the event file. The start and the measure probes tell the offered sensor,
// the server's port and its status word.
#include "CProgramRun.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTcpSocket>
#include <QtTest>

#include <algorithm>
#include <csignal>
#include <memory>

namespace {

const int s_iLimitMs = 60000;
const char* const s_pszSensor = "USB0::0x1D7E::0x0138::100937::INSTR";

const QByteArray s_cGreeting = "\r\n\r\nWelcome to the Valdmark Lumetra\r\nLimit Monitoring Server\r\n\r\n";
const QByteArray s_cLogin = "\r\nLogin: ";
const QByteArray s_cPassword = "\r\nPassword: ";
const QByteArray s_cAccepted = "\r\nConnection accepted. Sending limit violations...\r\n\r\n";

// An event line of a monitored channel: the feed's name padded to 8, the
// state padded to 12, the value in watts.
const QRegularExpression s_cEventLine(
    QStringLiteral("^\\d\\d:\\d\\d:\\d\\d  Pav /W    (WARN HIGH   |OK          )  \\S+ W$"));

// A client of the program's server on loopback; what it received is kept.
struct CClient
{
    QTcpSocket cSocket;
    QByteArray cIn;

    bool waitFor(const std::function<bool()>& fDone, int iMs = s_iLimitMs)
    {
        return QTest::qWaitFor(
            [&] {
                cIn += cSocket.readAll();
                return fDone();
            },
            iMs);
    }
    bool gone() const { return cSocket.state() == QAbstractSocket::UnconnectedState; }
    // Sends cLine and waits for the answer, which must start with cAnswer;
    // the input then starts after it.
    bool answers(const QByteArray& cLine, const QByteArray& cAnswer, int iMs = s_iLimitMs)
    {
        cIn.clear();
        cSocket.write(cLine);
        const bool bAnswered = waitFor([&] { return cIn.size() >= cAnswer.size() || gone(); }, iMs);
        if (!bAnswered || !cIn.startsWith(cAnswer)) {
            qWarning() << "answer to" << cLine << "is" << cIn.left(200);
            return false;
        }
        cIn.remove(0, cAnswer.size());
        return true;
    }
    // The complete event lines received; cIn keeps a partial last one.
    QList<QByteArray> takeLines()
    {
        QList<QByteArray> lstLines = cIn.split('\n');
        cIn = lstLines.takeLast();
        for (QByteArray& cLine : lstLines)
            cLine.chop(1);
        return lstLines;
    }
};

QString programPath()
{
    return QCoreApplication::applicationDirPath() + "/Lumetra";
}

// The resident memory of a process in kB, -1 when it cannot be read.
qint64 residentKb(qint64 iPid)
{
    QFile cStatus(QStringLiteral("/proc/%1/status").arg(iPid));
    if (!cStatus.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& cLine : cStatus.readAll().split('\n')) {
        if (cLine.startsWith("VmRSS:"))
            return cLine.mid(6).trimmed().split(' ').value(0).toLongLong();
    }
    return -1;
}

} // namespace

class TestMonitorProgram : public QObject
{
    Q_OBJECT

    CHome m_cHome;
    QTemporaryDir m_cRuntime;
    QProcess m_cProgram;
    QByteArray m_cOutput;
    quint16 m_uPort = 0;

    void readOutput() { m_cOutput += m_cProgram.readAllStandardOutput(); }
    bool waitForOutput(const std::function<bool()>& fDone)
    {
        return QTest::qWaitFor(
            [&] {
                readOutput();
                return fDone() || m_cProgram.state() == QProcess::NotRunning;
            },
            s_iLimitMs)
               && m_cProgram.state() != QProcess::NotRunning;
    }
    // The server's last status word as the probe told it.
    QByteArray status() const
    {
        const int iAt = m_cOutput.lastIndexOf("\nstatus TCP/IP Server: ");
        return iAt < 0 ? QByteArray() : m_cOutput.mid(iAt + 23).split('\n').value(0);
    }
    QString eventFile() const { return m_cHome.cDir.filePath("monitor.txt"); }
    // The complete lines of the event file.
    int eventFileLines() const
    {
        QFile cFile(eventFile());
        return cFile.open(QIODevice::ReadOnly) ? int(cFile.readAll().count('\n')) : 0;
    }
    bool waitForStatus(const QByteArray& cWord)
    {
        return waitForOutput([&] { return status() == cWord; });
    }

    // Connects and waits for the greeting and the login prompt.
    bool greeted(CClient& cClient)
    {
        cClient.cSocket.connectToHost(QHostAddress::LocalHost, m_uPort);
        const QByteArray cExpected = s_cGreeting + s_cLogin;
        const bool bDone = cClient.waitFor([&] { return cClient.cIn.size() >= cExpected.size() || cClient.gone(); });
        if (!bDone || cClient.cIn != cExpected) {
            qWarning() << "greeting:" << cClient.cIn;
            return false;
        }
        cClient.cIn.clear();
        return waitForStatus("authentication");
    }
    bool loggedIn(CClient& cClient)
    {
        return greeted(cClient) && cClient.answers("kilo\n", s_cPassword)
               && cClient.answers("secret\r\n", s_cAccepted) && waitForStatus("connected");
    }
    // Closes the client and waits until the server has let it go.
    bool closed(CClient& cClient)
    {
        cClient.cSocket.disconnectFromHost();
        return waitForStatus("disconnected");
    }
    // Waits for iCount more event lines, all of the event format.
    bool receivesEvents(CClient& cClient, int iCount)
    {
        int iSeen = 0;
        bool bWellFormed = true;
        const bool bDone = cClient.waitFor([&] {
            for (const QByteArray& cLine : cClient.takeLines()) {
                if (!s_cEventLine.match(QString::fromLatin1(cLine)).hasMatch()) {
                    qWarning() << "not an event line:" << cLine;
                    bWellFormed = false;
                }
                ++iSeen;
            }
            return iSeen >= iCount || !bWellFormed || cClient.gone();
        });
        return bDone && bWellFormed && iSeen >= iCount;
    }

private slots:
    void initTestCase();
    void wrongThenRightPassword();
    void junkLeavesTheServerAnswering();
    void floodOfLinesLeavesEventsFlowing();
    void fiftyClientsAtOnce();
    void postedEventsAnsweredWhileChannelsFlip();
    void sigtermEndsTheProgramWhileChannelsFlip();
    void cleanupTestCase();
};

void TestMonitorProgram::initTestCase()
{
    QVERIFY(QDir().mkpath(m_cHome.config()));
    {
        QSettings cSettings(m_cHome.config() + "settings.ini", QSettings::IniFormat);
        cSettings.setValue("Global/misc.sens.type", "ZRM18S");
        cSettings.setValue("Global/misc.sens.serial", "100937");
        // The sensor as a VISA connection over USB.
        cSettings.beginGroup("SensorManagement");
        cSettings.setValue("smgm.val.count", 1);
        cSettings.setValue("smgm.val.name0", s_pszSensor);
        cSettings.setValue("smgm.stat.en0", 1);
        cSettings.setValue("smgm.val.intf0", 1);
        cSettings.setValue("smgm.val.usbid0", 0x0138);
        cSettings.setValue("smgm.val.type0", "ZRM18S");
        cSettings.setValue("smgm.val.serial0", "100937");
        cSettings.endGroup();
        cSettings.beginGroup("Monitor");
        cSettings.setValue("mon.meas.val", "Continuous");
        for (int i = 1; i <= 16; ++i) {
            const QString sPrefix = QStringLiteral("ch%1.").arg(i);
            cSettings.setValue(sPrefix + "measurand.val", "Pav /W");
            cSettings.setValue(sPrefix + "warn.state", 1);
            cSettings.setValue(sPrefix + "warnup.val", 0.0001);
            cSettings.setValue(sPrefix + "warnlo.val", -1.0);
        }
        cSettings.setValue("mon.state.en", 1);
        cSettings.setValue("mon.file.state", 1);
        cSettings.setValue("mon.file.val", eventFile());
        cSettings.setValue("mon.beep.state", 0);
        cSettings.setValue("mon.tcpip.state", 1);
        // The system chooses the port; the probe tells it.
        cSettings.setValue("mon.port.val", 0);
        cSettings.setValue("mon.auth.en", 1);
        // A password of an older file, in the clear.
        cSettings.setValue("mon.passwd.val", "secret");
        cSettings.endGroup();
    }
    // The sensor measures without a measuring time about 0.1 mW, the limit,
    // with half of that as noise.
    QFile cInstruments(m_cHome.cDir.filePath("instruments.ini"));
    QVERIFY(cInstruments.open(QIODevice::WriteOnly));
    cInstruments.write(QByteArray("[") + s_pszSensor
                       + "]\n"
                         "model = sensor\n"
                         "idn = VALDMARK,ZRM18S,1424.0005K02/100937,16.01.00\n"
                         "info = Type:ZRM18S\\nSW Build:16.01.00\\nMinPower:-67.0\n"
                         "frequency.min = 50e6\n"
                         "frequency.max = 8e9\n"
                         "cav.meastime = 0\n"
                         "cav.level = 0.0001\n"
                         "cav.noise = 0.5\n");
    cInstruments.close();

    QProcessEnvironment cEnv = m_cHome.env(newRuntime(m_cRuntime));
    cEnv.insert("LD_PRELOAD", QStringLiteral(LUMETRA_START_PROBE " " LUMETRA_MEASURE_PROBE));
    cEnv.insert("LUMETRA_SIMVISA_CONFIG", cInstruments.fileName());
    m_cProgram.setProcessEnvironment(cEnv);
    m_cProgram.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_cProgram.start(programPath(), {"--NO-SPLASH"});
    QVERIFY2(m_cProgram.waitForStarted(-1), qPrintable(programPath() + ": " + m_cProgram.errorString()));

    QVERIFY2(waitForOutput([&] { return m_cOutput.contains("offered ZRM18S, 100937\n"); }), m_cOutput.constData());
    m_cProgram.write("start\n");
    const QRegularExpression cListening(QStringLiteral("listening (\\d+)\n"));
    QRegularExpressionMatch cMatch;
    QVERIFY2(waitForOutput([&] {
                 cMatch = cListening.match(QString::fromLatin1(m_cOutput));
                 return cMatch.hasMatch();
             }),
             m_cOutput.constData());
    m_uPort = quint16(cMatch.captured(1).toUInt());
    QVERIFY(m_uPort > 0);
    // The label may change after the probe has seen the server listen.
    QVERIFY2(waitForStatus("listening"), status().constData());
}

void TestMonitorProgram::wrongThenRightPassword()
{
    CClient cClient;
    QVERIFY(greeted(cClient));
    QVERIFY(cClient.answers("guest\n", s_cLogin));
    QVERIFY(cClient.answers("kilo\n", s_cPassword));
    QVERIFY(cClient.answers("wrong\n", s_cLogin));
    QVERIFY(cClient.answers("  kilo \r\n", s_cPassword));
    QVERIFY(cClient.answers("secret\n", s_cAccepted));
    QVERIFY(waitForStatus("connected"));
    QVERIFY(receivesEvents(cClient, 200));
    QVERIFY(closed(cClient));
}

// A client sends 1 MB of random bytes while it waits for its login: it gets
// nothing back but login prompts (its line ends end wrong login names, and
// the third closes the connection, perhaps before all of it was sent), and
// the next client is greeted and logs in.
void TestMonitorProgram::junkLeavesTheServerAnswering()
{
    const qint64 iBefore = residentKb(m_cProgram.processId());
    CClient cJunk;
    QVERIFY(greeted(cJunk));
    QByteArray cBytes(1024 * 1024, Qt::Uninitialized);
    QRandomGenerator cRandom(87);
    cRandom.fillRange(reinterpret_cast<quint32*>(cBytes.data()), cBytes.size() / int(sizeof(quint32)));
    cJunk.cSocket.write(cBytes);
    QVERIFY(cJunk.waitFor([&] { return cJunk.cSocket.bytesToWrite() == 0 || cJunk.gone(); }));
    QElapsedTimer cSince;
    cSince.start();
    QVERIFY(closed(cJunk));
    // The prompts, the last one perhaps cut by the close.
    QVERIFY2(s_cLogin.startsWith(QByteArray(cJunk.cIn).replace(s_cLogin, QByteArray())),
             cJunk.cIn.left(200).constData());

    CClient cNext;
    QVERIFY(greeted(cNext));
    qInfo("figure: the next client greeted %lld ms after the junk was sent and its client closed",
          cSince.elapsed());
    QVERIFY(cNext.answers("kilo\n", s_cPassword));
    QVERIFY(cNext.answers("secret\n", s_cAccepted));
    QVERIFY(receivesEvents(cNext, 50));
    QVERIFY(closed(cNext));
    qInfo("figure: resident memory %lld kB before the junk, %lld kB after", iBefore,
          residentKb(m_cProgram.processId()));
}

// A logged-in client sends 100000 lines; nothing comes back but the event
// lines, which keep coming.
void TestMonitorProgram::floodOfLinesLeavesEventsFlowing()
{
    const qint64 iBefore = residentKb(m_cProgram.processId());
    CClient cClient;
    QVERIFY(loggedIn(cClient));
    QByteArray cFlood;
    for (int i = 0; i < 100000; ++i)
        cFlood += "flood line " + QByteArray::number(i) + '\n';
    cClient.cSocket.write(cFlood);
    QVERIFY(cClient.waitFor([&] { return cClient.cSocket.bytesToWrite() == 0 || cClient.gone(); }));
    // What came during the flood, then 200 more.
    QVERIFY(receivesEvents(cClient, 0));
    QVERIFY(receivesEvents(cClient, 200));
    // The server lets the client go once it has read all of the flood.
    QElapsedTimer cSince;
    cSince.start();
    QVERIFY(closed(cClient));
    qInfo("figure: %d bytes of lines taken, the client let go %lld ms after it closed", cFlood.size(),
          cSince.elapsed());
    qInfo("figure: resident memory %lld kB before the flood, %lld kB after", iBefore,
          residentKb(m_cProgram.processId()));
}

// Of 50 clients that connect at once from this machine's address each is
// greeted and, but for the last, displaced by the next one, with a closing
// line. Being displaced is a failed login: the tenth locks the address out,
// and the last one's password is taken once the lock-out is over.
void TestMonitorProgram::fiftyClientsAtOnce()
{
    std::vector<std::unique_ptr<CClient>> vecClients;
    for (int i = 0; i < 50; ++i) {
        vecClients.push_back(std::make_unique<CClient>());
        vecClients.back()->cSocket.connectToHost(QHostAddress::LocalHost, m_uPort);
    }
    QElapsedTimer cSince;
    cSince.start();
    const QByteArray cExpected = s_cGreeting + s_cLogin;
    const QByteArray cDisplaced =
        cExpected + "\r\nAnother client connected before this one logged in. Connection closed by server.\r\n";
    CClient* pGreeted = nullptr;
    QVERIFY(QTest::qWaitFor(
        [&] {
            int iLeft = 0;
            for (auto& p : vecClients) {
                p->cIn += p->cSocket.readAll();
                if (!p->gone()) {
                    ++iLeft;
                    pGreeted = p.get();
                }
            }
            return iLeft == 1 && pGreeted->cIn.size() >= cExpected.size();
        },
        s_iLimitMs));
    qInfo("figure: 50 clients at once answered within %lld ms", cSince.elapsed());
    for (auto& p : vecClients) {
        if (p.get() != pGreeted)
            QCOMPARE(p->cIn, cDisplaced);
    }
    QCOMPARE(pGreeted->cIn, cExpected);
    QVERIFY(waitForStatus("authentication"));
    QVERIFY(pGreeted->answers("kilo\n", s_cPassword));
    QVERIFY(pGreeted->answers("secret\n", s_cAccepted, 2 * s_iLimitMs));
    QVERIFY(receivesEvents(*pGreeted, 50));
    QVERIFY(closed(*pGreeted));
}

// While all channels flip and a client takes the events, the event loop comes
// to every posted event, and the events keep flowing between them.
void TestMonitorProgram::postedEventsAnsweredWhileChannelsFlip()
{
    CClient cClient;
    QVERIFY(loggedIn(cClient));
    QList<int> lstWaits;
    for (int i = 0; i < 20; ++i) {
        const int iAt = m_cOutput.size();
        m_cProgram.write("ping\n");
        const QRegularExpression cPong(QStringLiteral("\\npong (\\d+)\\n"));
        QRegularExpressionMatch cMatch;
        QVERIFY(waitForOutput([&] {
            cMatch = cPong.match(QString::fromLatin1(m_cOutput), qMax(0, iAt - 1));
            return cMatch.hasMatch();
        }));
        lstWaits << cMatch.captured(1).toInt();
        QVERIFY(receivesEvents(cClient, 16));
    }
    std::sort(lstWaits.begin(), lstWaits.end());
    qInfo("figure: a posted event waited %d ms at the median, %d ms at most (20 events)", lstWaits.at(10),
          lstWaits.last());
    QVERIFY(closed(cClient));
}

// SIGTERM while all channels flip and every change goes to the event file:
// the program ends with 0 and writes its settings, the password no longer in
// the clear.
void TestMonitorProgram::sigtermEndsTheProgramWhileChannelsFlip()
{
    const int iBefore = eventFileLines();
    QElapsedTimer cSince;
    cSince.start();
    QVERIFY(waitForOutput([&] { return eventFileLines() >= iBefore + 2000; }));
    qInfo("figure: 2000 events in %lld ms", cSince.elapsed());
    cSince.start();
    ::kill(pid_t(m_cProgram.processId()), SIGTERM);
    QVERIFY(m_cProgram.waitForFinished(s_iLimitMs));
    qInfo("figure: the program ended %lld ms after SIGTERM", cSince.elapsed());
    QCOMPARE(m_cProgram.exitStatus(), QProcess::NormalExit);
    QCOMPARE(m_cProgram.exitCode(), 0);

    QFile cEvents(eventFile());
    QVERIFY(cEvents.open(QIODevice::ReadOnly));
    const QList<QByteArray> lstEvents = cEvents.readAll().split('\n');
    QVERIFY(lstEvents.last().isEmpty());
    QVERIFY2(s_cEventLine.match(QString::fromLatin1(lstEvents.value(lstEvents.size() - 2))).hasMatch(),
             lstEvents.value(lstEvents.size() - 2).constData());
    QVERIFY(QFile::exists(m_cHome.config() + "colors.ini"));
    QSettings cSettings(m_cHome.config() + "settings.ini", QSettings::IniFormat);
    QCOMPARE(cSettings.value("MainWindow/settings.toolbar.state").toInt(), 1);
    cSettings.beginGroup("Monitor");
    QCOMPARE(cSettings.value("ch16.measurand.val").toString(), QString("Pav /W"));
    QCOMPARE(cSettings.value("mon.tcpip.state").toInt(), 1);
    QVERIFY(!cSettings.contains("mon.passwd.val"));
    QVERIFY(cSettings.value("mon.passwd.hash").toString().startsWith("pbkdf2-sha256$"));
}

void TestMonitorProgram::cleanupTestCase()
{
    if (m_cProgram.state() == QProcess::NotRunning)
        return;
    m_cProgram.kill();
    m_cProgram.waitForFinished(-1);
}

QTEST_GUILESS_MAIN(TestMonitorProgram)
#include "tst_monitorprogram.moc"
