/*
 * Wraps one connected socket descriptor in Qt signals, driven by a read and a write notifier.
 * Arriving input is announced once by readable(), which then stays quiet until read() takes bytes
 * and arms the notifier again. Output goes the other way: write() only queues, and sendQueued()
 * empties the queue whenever the system has room. Each way of closing while the object lives ends
 * in closeNow(), which emits disconnected().
 */
#include "CClientStream.h"

#include <QSocketNotifier>

#include <cerrno>

#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

CClientStream::CClientStream(int iFd, QObject* pParent)
    : QObject(pParent)
    , m_iFd(iFd)
    , m_pReadNotifier(new QSocketNotifier(iFd, QSocketNotifier::Read, this))
    , m_pWriteNotifier(new QSocketNotifier(iFd, QSocketNotifier::Write, this))
{
    sockaddr_storage cAddress = {};
    socklen_t iSize = sizeof(cAddress);
    if (::getpeername(iFd, reinterpret_cast<sockaddr*>(&cAddress), &iSize) == 0)
        m_cPeer = QHostAddress(reinterpret_cast<const sockaddr*>(&cAddress));
    const int iFlags = ::fcntl(iFd, F_GETFL);
    // Without O_NONBLOCK a call on the descriptor could block the GUI thread; the send and receive
    // calls also pass MSG_DONTWAIT, so they don't depend on this succeeding.
    if (iFlags >= 0)
        ::fcntl(iFd, F_SETFL, iFlags | O_NONBLOCK);
    // A socket with room in its send buffer counts as writable, so this notifier would fire
    // without pause if it were on while nothing is queued.
    m_pWriteNotifier->setEnabled(false);
    connect(m_pReadNotifier, &QSocketNotifier::activated, this, &CClientStream::readable);
    connect(m_pWriteNotifier, &QSocketNotifier::activated, this, &CClientStream::sendQueued);
}

// No disconnected() is emitted here, and bytes still queued are dropped.
CClientStream::~CClientStream()
{
    // The notifiers go before their descriptor.
    delete m_pReadNotifier;
    delete m_pWriteNotifier;
    if (m_iFd >= 0)
        ::close(m_iFd);
}

bool CClientStream::isBroken() const
{
    if (m_iFd < 0)
        return true;
    tcp_info cInfo = {};
    socklen_t iSize = sizeof(cInfo);
    return ::getsockopt(m_iFd, IPPROTO_TCP, TCP_INFO, &cInfo, &iSize) == 0 && cInfo.tcpi_state == TCP_CLOSE;
}

qint64 CClientStream::bytesAvailable() const
{
    int iQueued = 0;
    if (m_iFd < 0 || m_bInputEnded || ::ioctl(m_iFd, FIONREAD, &iQueued) != 0)
        return 0;
    return iQueued;
}

void CClientStream::readable()
{
    char cByte = 0;
    // MSG_PEEK leaves the byte in place for read(); the result tells data (1) from the peer's end
    // (0) and from an error (-1).
    const ssize_t iPeek = ::recv(m_iFd, &cByte, 1, MSG_PEEK | MSG_DONTWAIT);
    if (iPeek < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR))
        return;
    if (iPeek < 0) {
        closeNow();
        return;
    }
    // The notifier would keep firing while input waits, so it goes off before the signal. After
    // the peer's end it stays off for good, as read() then returns before arming it.
    m_pReadNotifier->setEnabled(false);
    if (iPeek > 0) {
        emit readyRead();
        return;
    }
    m_bInputEnded = true;
    emit readChannelFinished();
}

QByteArray CClientStream::read(int iMax)
{
    QByteArray cBytes;
    if (m_iFd < 0 || m_bInputEnded || m_bClosing || iMax <= 0)
        return cBytes;
    cBytes.resize(iMax);
    const ssize_t iRead = ::recv(m_iFd, cBytes.data(), size_t(iMax), MSG_DONTWAIT);
    cBytes.resize(iRead > 0 ? int(iRead) : 0);
    // The next input, its end or an error is noticed again.
    m_pReadNotifier->setEnabled(true);
    return cBytes;
}

qint64 CClientStream::write(const QByteArray& cBytes)
{
    if (m_iFd < 0 || m_bClosing)
        return -1;
    m_cOut += cBytes;
    // Nothing is sent from here; the notifier calls sendQueued() from the event loop, so a failed
    // send can't close the stream inside the caller's write().
    m_pWriteNotifier->setEnabled(bytesToWrite() > 0);
    return cBytes.size();
}

void CClientStream::sendQueued()
{
    while (bytesToWrite() > 0) {
        const ssize_t iSent = ::send(m_iFd, m_cOut.constData() + m_iOutSent, size_t(bytesToWrite()),
                                     MSG_DONTWAIT | MSG_NOSIGNAL);
        if (iSent < 0 && errno == EINTR)
            continue;
        if (iSent < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
            break;
        if (iSent < 0) {
            closeNow();
            return;
        }
        m_iOutSent += int(iSent);
    }
    // The sent part goes once it is half of what is held: a peer that keeps a
    // backlog costs no more than twice that backlog.
    if (m_iOutSent > 0 && m_iOutSent >= m_cOut.size() / 2) {
        // With 1000 bytes held, 400 sent ones stay in front and are skipped by the offset; from
        // 500 on they are cut off.
        m_cOut.remove(0, m_iOutSent);
        m_iOutSent = 0;
    }
    m_pWriteNotifier->setEnabled(bytesToWrite() > 0);
    if (m_bClosing && bytesToWrite() == 0)
        closeNow();
}

void CClientStream::disconnectFromHost()
{
    if (m_iFd < 0)
        return;
    // From here on read() returns nothing and write() returns -1, so the queue can only shrink;
    // sendQueued() closes once it is empty.
    m_bClosing = true;
    m_pReadNotifier->setEnabled(false);
    if (bytesToWrite() == 0)
        closeNow();
}

void CClientStream::abort()
{
    if (m_iFd >= 0)
        closeNow();
}

void CClientStream::closeNow()
{
    // Needs an open descriptor, which the callers ensure. The notifiers go off before the close,
    // and the members are reset before the signal, so a receiver already sees a closed stream.
    m_pReadNotifier->setEnabled(false);
    m_pWriteNotifier->setEnabled(false);
    ::close(m_iFd);
    m_iFd = -1;
    m_cOut.clear();
    m_iOutSent = 0;
    emit disconnected();
}
