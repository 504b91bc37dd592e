#pragma once

// A FIFO that nobody writes to, and a watch on it: a reader that opens it would wait
// there for a writer. The watch sees any reader come (an open for writing without
// waiting succeeds only then), notes it and lets the reader go on to the end of the
// FIFO, so that a test of a reader that must never wait fails instead of hanging.

#include <QByteArray>
#include <QFile>
#include <QString>

#include <atomic>
#include <chrono>
#include <fcntl.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

class CFifoWatch
{
public:
    explicit CFifoWatch(const QString& sPath) : m_cPath(QFile::encodeName(sPath))
    {
        m_bMade = mkfifo(m_cPath.constData(), 0600) == 0;
        if (m_bMade)
            m_cThread = std::thread([this] { watch(); });
    }
    ~CFifoWatch()
    {
        m_bDone = true;
        if (m_cThread.joinable())
            m_cThread.join();
        unlink(m_cPath.constData());
    }
    CFifoWatch(const CFifoWatch&) = delete;
    CFifoWatch& operator=(const CFifoWatch&) = delete;

    bool made() const { return m_bMade; }
    // Whether a reader opened the FIFO.
    bool opened() const { return m_bOpened; }

private:
    void watch()
    {
        while (!m_bDone) {
            const int iFd = open(m_cPath.constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
            if (iFd >= 0) {
                m_bOpened = true;
                close(iFd);
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }

    const QByteArray m_cPath;
    bool m_bMade = false;
    std::atomic<bool> m_bDone{false};
    std::atomic<bool> m_bOpened{false};
    std::thread m_cThread;
};
