/*
 * Ends a thread in up to two timed waits, the caller's and, after terminate, a fixed one, and
 * tells the three outcomes apart. endWindowWorker builds on that: an ended worker passes silently,
 * a terminated one is logged and shown, and a stuck one is also cut loose from its window before
 * the box opens.
 */
#include "ThreadEnd.h"

#include "CClock.h"
#include "CMessageBoxes.h"
#include "Tracer.h"

#include <QCoreApplication>
#include <QThread>

namespace {

constexpr int s_iWaitSliceMs = 5;

// True when pThread ended within iMSec ms on the program clock.
bool waitEnded(QThread* pThread, int iMSec)
{
    // A negative wait counts as 0, and 2000 ms become 2,000,000,000 ns. The return value comes
    // from a fresh look at the thread, so even a wait of 0 reports one that has already ended.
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

void leaveRunning(QThread* pThread, QObject* pWindow, const QString& sWindow, EThread eThread)
{
    const char* pszText = eThread == WORKER
                              ? "%1: the worker thread did not end when terminated and is left running."
                              : "%1: the zeroing thread did not end when terminated and is left running.";
    Tracer::Warning(QCoreApplication::translate("ThreadEnd", pszText).arg(sWindow));
    QObject::disconnect(pThread, nullptr, pWindow, nullptr);
    pThread->setParent(nullptr);
}

bool endWindowWorker(QThread* pWorker, int iMSec, QWidget* pWindow, const QString& sWindow, const QString& sText,
                     const std::function<void()>& fnLeft)
{
    const EEnd eEnd = waitOrTerminate(pWorker, iMSec);
    if (eEnd == ENDED)
        return false;
    Tracer::Warning(sText);
    const bool bLeft = eEnd == STUCK;
    if (bLeft) {
        leaveRunning(pWorker, pWindow, sWindow, WORKER);
        fnLeft();
    }
    CMessageBoxes::warning(pWindow, QCoreApplication::translate("ThreadEnd", "Error"), sText);
    return bLeft;
}

} // namespace ThreadEnd
