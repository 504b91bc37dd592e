// The limit monitor fed by the continuous-average window on a sensor of the
// simulated VISA library, wired as the main window wires a source to a sink:
// a logged-in client receives the event lines as the level crosses the limits.
#include "CMonitorPassword.h"
#include "CSound.h"
#include "CVisaSensorTest.h"
#include "ContAvDlg.h"
#include "MonitorDlg.h"

#include <QCheckBox>
#include <QTcpServer>
#include <QTcpSocket>

// Reaches private members of MonitorDlg. channel() and server() return references to the dialog's
// own data, so a write through them changes what the monitor works with.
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
};

// Runs source, monitor and TCP client in one event loop. Each wait processes events, so sensor
// results, limit checks and socket traffic go ahead only inside the waits.
void TestMonitorEndToEnd::levelCrossesTheLimits()
{
    typedef MonitorDlgTestAccess Access;
    CScriptedSound cSound;
    ContAvDlg cSource;
    MonitorDlg cMonitor;
    connect(&cSource, &ContAvDlg::datasink_init, &cMonitor, &MonitorDlg::slot_datasink_init);
    connect(&cSource, &ContAvDlg::datasink_configure, &cMonitor, &MonitorDlg::slot_datasink_configure);
    connect(&cSource, &ContAvDlg::datasink_send_data, &cMonitor, &MonitorDlg::slot_datasink_receive_data);
    // Comes after the connects, because a signal emitted before its connect is lost.
    cSource.req_datasink_channels();
    cMonitor.selectMeasurement("Continuous");

    for (const char* pszBox : {"cb_enable", "cb_socket"})
        cMonitor.findChild<QCheckBox*>(pszBox)->setChecked(true);
    cMonitor.findChild<QCheckBox*>("cb_wrfile")->setChecked(false);
    auto& cChannel = Access::channel(cMonitor, 0);
    cChannel.sMeasurand = "Pav /W";
    cChannel.iPwrUnit = 1;
    cChannel.bWarn = true;
    // The limits are in dBm and split the levels set below: 0.00001 W is -20 dBm and within them,
    // 0.0005 W is about -3 dBm and above -10 only, 0.002 W is about +3 dBm and above 0 too. The
    // lower limits of -200 stay out of reach.
    cChannel.dWarnUp = -10.0;
    cChannel.dWarnLo = -200.0;
    cChannel.bErr = true;
    cChannel.dErrUp = 0.0;
    cChannel.dErrLo = -200.0;
    Access::refresh(cMonitor);
    auto& cServer = Access::server(cMonitor);
    // Port 0 lets the system pick a free port, so the client must ask serverPort() for it once the
    // server listens.
    cServer.iPort = 0;
    cServer.bAuth = true;
    cServer.sPassword = CMonitorPassword::makeForm("secret", 1000);

    set(s_pszUsb, "cav.meastime = 0");
    set(s_pszUsb, "cav.level=0.00001");
    QVERIFY(cSource.setSensor("ZRM18S", "100937", QString()));
    cSource.setFreqGHz(1e9);
    cSource.start();
    QVERIFY(cSource.isRunning());
    QTcpServer* pServer = cMonitor.findChild<QTcpServer*>();
    QVERIFY(QTest::qWaitFor([&] { return pServer->isListening(); }, 20000));

    QTcpSocket cClient;
    QByteArray cIn;
    // Adds to cIn and never removes anything, so a text split over several reads is still found
    // and the lines stay available for the check at the end.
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
    // Drops the greeting and login dialogue, so that cIn holds only what follows the login.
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

    // The source ends before the monitor is stopped, so no result arrives after the server has
    // closed. The closing text is the last thing sent, so once it is read every event line is in
    // cIn.
    cSource.stop();
    QVERIFY(QTest::qWaitFor([&] { return !cSource.isRunning(); }, 20000));
    cMonitor.all_stopped();
    QVERIFY(readUntil("Connection closed by server.\r\n"));

    const QList<QByteArray> lstLines = cIn.split('\n');
    QStringList lstStates;
    for (const QByteArray& cLine : lstLines) {
        // An event line has the time in columns 0 to 9, the name padded to 8 from column 10 and
        // the state in 12 from column 20. The size check skips empty lines and the closing text,
        // which is 29 bytes with its CR.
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

QTEST_MAIN(TestMonitorEndToEnd)
#include "tst_monitorendtoend.moc"
