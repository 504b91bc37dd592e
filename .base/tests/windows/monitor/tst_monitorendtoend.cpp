// The limit monitor fed by the continuous-average window on a sensor of the
// simulated VISA library, wired as the main window wires a source to a sink:
// a logged-in client receives the event lines as the level crosses the limits.
#include "CClock.h"
#include "CMonitorPassword.h"
#include "CSound.h"
#include "CVisaSensorTest.h"
#include "ContAvDlg.h"
#include "MonitorDlg.h"

#include <QCheckBox>
#include <QListWidget>
#include <QTcpServer>
#include <QTcpSocket>

struct MonitorDlgTestAccess {
    static MonitorDlg::ChannelData& channel(MonitorDlg& d, int i) { return d.m_vecChannels[i]; }
    static CDlgServer::ServerSettings& server(MonitorDlg& d) { return d.m_cServerSettings; }
    static void refresh(MonitorDlg& d) { d.gui_update_settings(); }
};

class TestMonitorEndToEnd : public CVisaSensorTest
{
    Q_OBJECT

private slots:
    void levelCrossesTheLimits();
    void sixteenFlippingChannelsLeaveTheLoopRunning();

private:
    // The source wired to the monitor as the main window wires them, the
    // monitor on its feeds with the server on and no event file.
    static void wire(ContAvDlg& cSource, MonitorDlg& cMonitor)
    {
        connect(&cSource, &ContAvDlg::datasink_init, &cMonitor, &MonitorDlg::slot_datasink_init);
        connect(&cSource, &ContAvDlg::datasink_configure, &cMonitor, &MonitorDlg::slot_datasink_configure);
        connect(&cSource, &ContAvDlg::datasink_send_data, &cMonitor, &MonitorDlg::slot_datasink_receive_data);
        cSource.req_datasink_channels();
        cMonitor.selectMeasurement("Continuous");
        for (const char* pszBox : {"cb_enable", "cb_socket"})
            cMonitor.findChild<QCheckBox*>(pszBox)->setChecked(true);
        cMonitor.findChild<QCheckBox*>("cb_wrfile")->setChecked(false);
    }
    // The source on the simulated sensor without a measuring time; the
    // monitor's server once it listens, null when it does not. The
    // measurement's time-out is an hour of the program clock.
    QTcpServer* startAtFullRate(ContAvDlg& cSource, MonitorDlg& cMonitor)
    {
        set(s_pszUsb, "cav.meastime = 0");
        cSource.setMTimo(3600 * 1000);
        if (!cSource.setSensor("ZRM18S", "100937", QString()))
            return nullptr;
        cSource.setFreqGHz(1e9);
        cSource.start();
        QTcpServer* pServer = cMonitor.findChild<QTcpServer*>();
        if (!cSource.isRunning() || !QTest::qWaitFor([&] { return pServer->isListening(); }, 20000))
            return nullptr;
        return pServer;
    }
};

void TestMonitorEndToEnd::levelCrossesTheLimits()
{
    // The client's login takes real time: the server's login time-out runs
    // on the program clock, which this fixture otherwise speeds up.
    CClock::setScale(1.0);
    typedef MonitorDlgTestAccess Access;
    CScriptedSound cSound;
    ContAvDlg cSource;
    MonitorDlg cMonitor;
    wire(cSource, cMonitor);
    auto& cChannel = Access::channel(cMonitor, 0);
    cChannel.sMeasurand = "Pav /W";
    cChannel.iPwrUnit = 1;
    cChannel.bWarn = true;
    cChannel.dWarnUp = -10.0;
    cChannel.dWarnLo = -200.0;
    cChannel.bErr = true;
    cChannel.dErrUp = 0.0;
    cChannel.dErrLo = -200.0;
    Access::refresh(cMonitor);
    auto& cServer = Access::server(cMonitor);
    cServer.iPort = 0;
    cServer.bAuth = true;
    cServer.sPassword = CMonitorPassword::makeForm("secret", 1000);

    set(s_pszUsb, "cav.level=0.00001");
    QTcpServer* pServer = startAtFullRate(cSource, cMonitor);
    QVERIFY(pServer);

    QTcpSocket cClient;
    QByteArray cIn;
    const auto readUntil = [&](const QByteArray& cText) {
        return QTest::qWaitFor(
            [&] {
                cIn += cClient.readAll();
                return cIn.contains(cText);
            },
            20000);
    };
    cClient.connectToHost(QHostAddress::LocalHost, pServer->serverPort());
    QVERIFY(readUntil("Login: "));
    cClient.write("kilo\n");
    QVERIFY(readUntil("Password: "));
    cClient.write("secret\n");
    QVERIFY(readUntil("Sending limit violations...\r\n\r\n"));
    cIn.clear();

    // -20 dBm, then -3 dBm, +3 dBm and -20 dBm again.
    QSignalSpy cFeeds(&cSource, &ContAvDlg::datasink_send_data);
    QVERIFY(QTest::qWaitFor([&] { return cFeeds.size() >= 3; }, 20000));
    QVERIFY(cIn.isEmpty());
    set(s_pszUsb, "cav.level=0.0005");
    QVERIFY(readUntil("WARN HIGH"));
    set(s_pszUsb, "cav.level=0.002");
    QVERIFY(readUntil("ERROR HIGH"));
    set(s_pszUsb, "cav.level=0.00001");
    QVERIFY(readUntil("  OK  "));
    QVERIFY(readUntil(" dBm\r\n"));

    cSource.stop();
    QVERIFY(QTest::qWaitFor([&] { return !cSource.isRunning(); }, 20000));
    cMonitor.all_stopped();
    QVERIFY(readUntil("Connection closed by server.\r\n"));

    const QList<QByteArray> lstLines = cIn.split('\n');
    QStringList lstStates;
    for (const QByteArray& cLine : lstLines) {
        if (cLine.size() > 32 && cLine.mid(10, 8) == "Pav /W  ") {
            QVERIFY2(cLine.endsWith(" dBm\r"), cLine.constData());
            lstStates << QString::fromLatin1(cLine.mid(20, 12)).trimmed();
        }
    }
    // Noise may add a crossing at an edge, never a state out of order.
    QVERIFY2(lstStates.size() >= 3 && lstStates.first() == "WARN HIGH" && lstStates.contains("ERROR HIGH")
                 && lstStates.last() == "OK",
             qPrintable(lstStates.join(", ")));
}

// The source at full rate onto 16 channels of one feed whose limit lies at
// the level, so that the noise flips them between two states all the time:
// the event loop still turns between the source's batches, a posted event
// is answered within a few of them, and a new client is greeted.
void TestMonitorEndToEnd::sixteenFlippingChannelsLeaveTheLoopRunning()
{
    // The source measures without a measuring time, so nothing here waits on
    // the program clock, but its measurement time-out runs on it: sped up, a
    // query held up by a loaded machine could end the run.
    CClock::setScale(1.0);
    typedef MonitorDlgTestAccess Access;
    CScriptedSound cSound;
    ContAvDlg cSource;
    MonitorDlg cMonitor;
    wire(cSource, cMonitor);
    for (int i = 0; i < MonitorDlg::s_iChannels; ++i) {
        auto& cChannel = Access::channel(cMonitor, i);
        cChannel.sMeasurand = "Pav /W";
        cChannel.bWarn = true;
        cChannel.dWarnUp = 0.0001;
        cChannel.dWarnLo = -1.0;
    }
    Access::refresh(cMonitor);
    Access::server(cMonitor).iPort = 0;

    set(s_pszUsb, "cav.level=0.0001");
    set(s_pszUsb, "cav.noise=0.5");
    QTcpServer* pServer = startAtFullRate(cSource, cMonitor);
    QVERIFY(pServer);

    int iResults = 0;
    connect(&cSource, &ContAvDlg::datasink_send_data, this, [&](const QString& sName, double, double) {
        if (sName == QLatin1String("Continuous:Pav:W"))
            ++iResults;
    });
    QListWidget* pMessages = cMonitor.findChild<QListWidget*>("lv_messages");
    QVERIFY(QTest::qWaitFor([&] { return iResults >= 1000 && pMessages->count() == MonitorDlg::s_iMaxMessages; },
                            60000));
    for (int iRound = 0; iRound < 5; ++iRound) {
        const int iPosted = iResults;
        int iAnswered = -1;
        QMetaObject::invokeMethod(this, [&] { iAnswered = iResults; }, Qt::QueuedConnection);
        QVERIFY(QTest::qWaitFor([&] { return iAnswered >= 0; }, 20000));
        // The poll's continuation and its timer may each bring one batch first.
        QVERIFY2(iAnswered - iPosted <= 3 * CResultDrain::s_iMaxResults, qPrintable(QString::number(iAnswered - iPosted)));
    }

    QTcpSocket cClient;
    QByteArray cIn;
    cClient.connectToHost(QHostAddress::LocalHost, pServer->serverPort());
    QVERIFY(QTest::qWaitFor(
        [&] {
            cIn += cClient.readAll();
            return cIn.contains("Limit Monitoring Server\r\n\r\n");
        },
        20000));
    QVERIFY(cSource.isRunning());
    cSource.stop();
    QVERIFY(QTest::qWaitFor([&] { return !cSource.isRunning(); }, 20000));
    cMonitor.all_stopped();
}

QTEST_MAIN(TestMonitorEndToEnd)
#include "tst_monitorendtoend.moc"
