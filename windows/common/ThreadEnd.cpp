#include "ThreadEnd.h"

#include "CClock.h"

#include <QThread>

namespace {

constexpr int s_iWaitSliceMs = 5;

// True when pThread ended within iMSec ms on the program clock.
bool waitEnded(QThread* pThread, int iMSec)
{
    const quint64 lEnd = CClock::nowNs() + quint64(qMax(0, iMSec)) * 1000000ULL;
    while (pThread->isRunning() && CClock::nowNs() < lEnd)
        CClock::sleepMs(s_iWaitSliceMs);
    return !pThread->isRunning();
}

} // namespace

namespace ThreadEnd {

EEnd waitOrTerminate(QThread* pThread, int iMSec)
{
    if (waitEnded(pThread, iMSec))
        return ENDED;
    pThread->terminate();
    if (!waitEnded(pThread, s_iTerminatedWaitMs))
        return STUCK;
    // Joined, so that what it wrote is seen here.
    pThread->wait();
    return TERMINATED;
}

} // namespace ThreadEnd
