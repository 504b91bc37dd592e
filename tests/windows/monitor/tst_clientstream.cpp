// The monitor's client stream on real loopback connections: what is written
// arrives whole and in order through partial sends, also to a peer that
// takes it slowly with a backlog that never ends, without the stream holding
// more than what waits; a send to a peer that reset ends the stream and
// leaves the program running.
#include "CClientStream.h"

#include <QtTest>

#include <cerrno>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

struct CClientStreamTestAccess {
    // The bytes the stream holds for sending, the sent part included.
    static int held(const CClientStream& s) { return s.m_cOut.size(); }
};

namespace {

// A connected loopback pair: the server's end for the stream, the peer's end
// for the test, both with small buffers so that sends are partial.
struct Pair {
    int iServer = -1;
    int iPeer = -1;
    ~Pair()
    {
        if (iServer >= 0)
            ::close(iServer);
        if (iPeer >= 0)
            ::close(iPeer);
    }
    bool open()
    {
        const int iListener = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in cAddress = {};
        cAddress.sin_family = AF_INET;
        cAddress.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t iSize = sizeof(cAddress);
        const int iSmall = 4096;
        bool bOk = iListener >= 0 && ::bind(iListener, reinterpret_cast<sockaddr*>(&cAddress), iSize) == 0
            && ::listen(iListener, 1) == 0
            && ::getsockname(iListener, reinterpret_cast<sockaddr*>(&cAddress), &iSize) == 0;
        iPeer = ::socket(AF_INET, SOCK_STREAM, 0);
        bOk = bOk && iPeer >= 0 && ::setsockopt(iPeer, SOL_SOCKET, SO_RCVBUF, &iSmall, sizeof(iSmall)) == 0
            && ::connect(iPeer, reinterpret_cast<sockaddr*>(&cAddress), iSize) == 0;
        iServer = bOk ? ::accept(iListener, nullptr, nullptr) : -1;
        if (iListener >= 0)
            ::close(iListener);
        return iServer >= 0 && ::setsockopt(iServer, SOL_SOCKET, SO_SNDBUF, &iSmall, sizeof(iSmall)) == 0;
    }
    // Exactly iCount bytes at the peer's end, the stream sending meanwhile;
    // fewer when the connection ends or nothing moves for a while.
    QByteArray take(const CClientStream& cStream, int iCount)
    {
        QByteArray cIn(iCount, '\0');
        int iGot = 0;
        while (iGot < iCount) {
            QCoreApplication::processEvents();
            const ssize_t iRead = ::recv(iPeer, cIn.data() + iGot, size_t(iCount - iGot), MSG_DONTWAIT);
            if (iRead == 0 || (iRead < 0 && errno != EAGAIN && errno != EWOULDBLOCK))
                break;
            if (iRead > 0) {
                iGot += int(iRead);
                continue;
            }
            pollfd aWait[] = {{iPeer, POLLIN, 0}, {cStream.socketDescriptor(), POLLOUT, 0}};
            if (::poll(aWait, cStream.bytesToWrite() > 0 ? 2 : 1, 5000) <= 0)
                break;
        }
        return cIn.left(iGot);
    }
};

// The iIndex-th piece of a numbered stream, so that a lost, doubled or
// reordered byte shows.
QByteArray piece(int iIndex, int iSize)
{
    QByteArray cPiece = QByteArray::number(iIndex).rightJustified(8, '0') + ':';
    return cPiece.leftJustified(iSize - 1, char('a' + iIndex % 26)) + '\n';
}

} // namespace

class TestClientStream : public QObject
{
    Q_OBJECT

private slots:
    void slowReaderWithStandingBacklog();
    void sendToResetPeerEndsTheStream();
};

void TestClientStream::slowReaderWithStandingBacklog()
{
    Pair cPair;
    QVERIFY(cPair.open());
    CClientStream cStream(cPair.iServer, nullptr);
    cPair.iServer = -1;
    const int iPiece = 4096;
    const int iBacklog = 64;
    const int iPieces = 2048;
    for (int i = 0; i < iBacklog; ++i)
        cStream.write(piece(i, iPiece));
    int iMaxHeld = 0;
    // The peer takes a piece for each new one: what waits never runs dry.
    for (int i = 0; i < iPieces; ++i) {
        QCOMPARE(cPair.take(cStream, iPiece), piece(i, iPiece));
        cStream.write(piece(i + iBacklog, iPiece));
        QVERIFY(cStream.bytesToWrite() > 0);
        iMaxHeld = qMax(iMaxHeld, CClientStreamTestAccess::held(cStream));
    }
    // 8 MB went through; at most a few times the backlog of 256 kB is held.
    QVERIFY2(iMaxHeld <= 4 * iBacklog * iPiece, qPrintable(QString::number(iMaxHeld)));
    for (int i = iPieces; i < iPieces + iBacklog; ++i)
        QCOMPARE(cPair.take(cStream, iPiece), piece(i, iPiece));
    QCOMPARE(cStream.bytesToWrite(), qint64(0));
}

void TestClientStream::sendToResetPeerEndsTheStream()
{
    Pair cPair;
    QVERIFY(cPair.open());
    CClientStream cStream(cPair.iServer, nullptr);
    cPair.iServer = -1;
    QSignalSpy cGone(&cStream, &CClientStream::disconnected);
    const struct linger cReset = {1, 0};
    QCOMPARE(::setsockopt(cPair.iPeer, SOL_SOCKET, SO_LINGER, &cReset, sizeof(cReset)), 0);
    ::close(cPair.iPeer);
    cPair.iPeer = -1;
    // Without its signal a send to a reset peer ends the program.
    for (int i = 0; i < 8 && cGone.isEmpty(); ++i) {
        cStream.write(QByteArray(1024, 'x'));
        QTest::qWait(10);
    }
    QVERIFY(cGone.wait(5000) || !cGone.isEmpty());
    QCOMPARE(cStream.socketDescriptor(), -1);
    QCOMPARE(cStream.write("late"), qint64(-1));
}

QTEST_GUILESS_MAIN(TestClientStream)
#include "tst_clientstream.moc"
