// Event lines per second from the limit monitor's server to one logged-in
// client while nine more clients connect and are refused, beside the same
// bytes written on a plain loopback socket, in the same run. And the limit
// check of 16 channels on one feed: values that flip every channel's state
// (an event each) beside values that keep every state.
#include "BenchMain.h"
#include "MonitorDlg.h"

#include <QApplication>
#include <QCheckBox>
#include <QTcpServer>
#include <QTcpSocket>

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

// Hands out references, so a benchmark that writes through server() or channel() changes the
// dialog itself. The struct has to stay outside the unnamed namespace: in there it would be a
// different type, which a friend declaration in a header could not name.
struct MonitorDlgTestAccess {
    static CDlgServer::ServerSettings& server(MonitorDlg& d) { return d.m_cServerSettings; }
    static void event(MonitorDlg& d, const QString& sText) { d.writeTcpIpEntry(sText); }
    static MonitorDlg::ChannelData& channel(MonitorDlg& d, int i) { return d.m_vecChannels[i]; }
    static void refresh(MonitorDlg& d) { d.gui_update_settings(); }
};

namespace {

constexpr int s_iLinesPerBatch = 100;
constexpr int s_iRefused = 9;
// The 43 characters end in a single line feed. On the socket the line is expected with a carriage
// return as well, which makes 44 bytes.
const QString s_sLine = QStringLiteral("12:00:05  Pav /W    ERROR HIGH    -3.5 dBm\n");

// Runs the event loop until the client has taken iBytes and every refused socket is closed.
bool drain(QTcpSocket& cClient, qint64 iBytes, const std::vector<std::unique_ptr<QTcpSocket>>& vecRefused)
{
    // The count starts at zero in each call, and bytes beyond iBytes are read and dropped, so a
    // caller must ask for everything that is due before it sends more.
    qint64 iTaken = 0;
    for (int i = 0; i < 1000000; ++i) {
        iTaken += cClient.readAll().size();
        // Stays true for an empty list, so callers without refused clients wait for the bytes
        // alone.
        bool bRefused = true;
        for (const auto& pSocket : vecRefused)
            bRefused = bRefused && pSocket->state() == QAbstractSocket::UnconnectedState;
        if (iTaken >= iBytes && bRefused)
            return true;
        // Client and server share this thread, so neither gets on unless events are processed
        // here. The call returns at once when nothing is pending; the limit of the loop is
        // therefore a number of rounds, not a time.
        QCoreApplication::processEvents(QEventLoop::AllEvents);
    }
    return false;
}

// connectToHost() only starts the connection, so the sockets come back still connecting and get
// their answer while drain() runs the event loop. The caller has to keep the vector until then, as
// it owns the sockets.
std::vector<std::unique_ptr<QTcpSocket>> refusedClients(quint16 uPort)
{
    std::vector<std::unique_ptr<QTcpSocket>> vecRefused;
    for (int i = 0; i < s_iRefused; ++i) {
        vecRefused.emplace_back(new QTcpSocket);
        vecRefused.back()->connectToHost(QHostAddress::LocalHost, uPort);
    }
    return vecRefused;
}

void BM_MonitorServer(benchmark::State& cState)
{
    MonitorDlg cMonitor;
    // Port 0 lets the system pick a free port, so the number is read back from the server below,
    // once slot_datasink_init() has run.
    MonitorDlgTestAccess::server(cMonitor).iPort = 0;
    cMonitor.findChild<QCheckBox*>("cb_wrfile")->setChecked(false);
    cMonitor.findChild<QCheckBox*>("cb_socket")->setChecked(true);
    cMonitor.findChild<QCheckBox*>("cb_enable")->setChecked(true);
    cMonitor.slot_datasink_init();
    const quint16 uPort = cMonitor.findChild<QTcpServer*>()->serverPort();
    QTcpSocket cClient;
    cClient.connectToHost(QHostAddress::LocalHost, uPort);
    // sizeof counts the terminating zero, hence the minus one. The greeting is taken before the
    // loop, or its bytes would count as lines of the first batch. It also shows that this client
    // is served before the others try to connect.
    const qint64 iGreeting = qint64(sizeof("\r\n\r\nWelcome to the Valdmark Lumetra\r\nLimit Monitoring Server\r\n\r\n")) - 1;
    if (!drain(cClient, iGreeting, {})) {
        cState.SkipWithError("no greeting");
        return;
    }
    // One byte more per line for the carriage return: (43 + 1) * 100 = 4400 bytes a batch.
    const qint64 iBatchBytes = (s_sLine.size() + 1) * s_iLinesPerBatch;
    for (auto _ : cState) {
        // Started before the lines are written, so that the refusals fall into the same drain()
        // and their cost is part of the measured time.
        const auto vecRefused = refusedClients(uPort);
        for (int i = 0; i < s_iLinesPerBatch; ++i)
            MonitorDlgTestAccess::event(cMonitor, s_sLine);
        if (!drain(cClient, iBatchBytes, vecRefused)) {
            cState.SkipWithError("the client did not get the lines");
            break;
        }
    }
    cMonitor.all_stopped();
    cState.counters["lines/s"] =
        benchmark::Counter(double(cState.iterations()) * s_iLinesPerBatch, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_MonitorServer)->Unit(benchmark::kMicrosecond);

void BM_PlainSocket(benchmark::State& cState)
{
    QTcpServer cServer;
    cServer.listen(QHostAddress::LocalHost, 0);
    QTcpSocket cClient;
    cClient.connectToHost(QHostAddress::LocalHost, cServer.serverPort());
    if (!cServer.waitForNewConnection(5000)) {
        cState.SkipWithError("no connection");
        return;
    }
    // The server is the parent of this socket and deletes it.
    QTcpSocket* pPeer = cServer.nextPendingConnection();
    QString sWire = s_sLine;
    // Brings the line to the same 44 bytes that BM_MonitorServer expects per line, so both
    // benchmarks move equal batches.
    sWire.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
    const QByteArray cLine = sWire.toLatin1();
    for (auto _ : cState) {
        for (int i = 0; i < s_iLinesPerBatch; ++i)
            pPeer->write(cLine);
        if (!drain(cClient, cLine.size() * s_iLinesPerBatch, {})) {
            cState.SkipWithError("the client did not get the lines");
            break;
        }
    }
    cState.counters["lines/s"] =
        benchmark::Counter(double(cState.iterations()) * s_iLinesPerBatch, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_PlainSocket)->Unit(benchmark::kMicrosecond);

// Values of the continuous average's power onto all 16 channels, whose warning
// limit lies at 0.1 mW; bFlip: alternately above and below it.
void limitCheck(benchmark::State& cState, bool bFlip)
{
    typedef MonitorDlgTestAccess Access;
    MonitorDlg cMonitor;
    cMonitor.findChild<QCheckBox*>("cb_wrfile")->setChecked(false);
    cMonitor.findChild<QCheckBox*>("cb_enable")->setChecked(true);
    cMonitor.slot_datasink_configure(QStringLiteral("Continuous:Pav:W"));
    cMonitor.selectMeasurement(QStringLiteral("Continuous"));
    for (int i = 0; i < MonitorDlg::s_iChannels; ++i) {
        auto& cChannel = Access::channel(cMonitor, i);
        cChannel.sMeasurand = QStringLiteral("Pav /W");
        cChannel.bWarn = true;
        cChannel.dWarnUp = 0.0001;
        // Lies below both values sent, so only the upper limit can be crossed.
        cChannel.dWarnLo = -1.0;
    }
    Access::refresh(cMonitor);
    cMonitor.slot_datasink_init();
    const QString sFeed = QStringLiteral("Continuous:Pav:W");
    double dTime = 0.0;
    bool bHigh = false;
    for (auto _ : cState) {
        for (int i = 0; i < s_iLinesPerBatch; ++i) {
            // With bFlip the values run high, low, high and so on; the even batch size makes every
            // batch start high and end low. Without it bHigh stays false and each value is 0.00005
            // W, half the limit.
            bHigh = bFlip && !bHigh;
            // The time advances before it is passed on: the first value carries 0.001 s, and the
            // time goes on rising across batches.
            cMonitor.slot_datasink_receive_data(sFeed, bHigh ? 0.0002 : 0.00005, dTime += 0.001);
        }
        // Inside the timed loop, so work the dialog left to the event loop is paid for by the
        // batch that caused it and does not pile up.
        QCoreApplication::processEvents(QEventLoop::AllEvents);
    }
    cMonitor.all_stopped();
    // Counts the values sent to the feed, not the checks: one value counts once although every
    // channel reads it.
    cState.counters["values/s"] =
        benchmark::Counter(double(cState.iterations()) * s_iLinesPerBatch, benchmark::Counter::kIsRate);
}

void BM_FlippingChannels(benchmark::State& cState)
{
    limitCheck(cState, true);
}
BENCHMARK(BM_FlippingChannels)->Unit(benchmark::kMicrosecond);

void BM_SteadyChannels(benchmark::State& cState)
{
    limitCheck(cState, false);
}
BENCHMARK(BM_SteadyChannels)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv)
{
    return runBenchmarks<QApplication>(argc, argv);
}
