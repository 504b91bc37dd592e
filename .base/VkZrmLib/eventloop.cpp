/*
 * Runs queued tasks and repeating timers one at a time on a single thread. post and addTimer fill
 * their containers under m_cMutex and signal m_cWake; run takes one item per pass, gives up the
 * mutex while calling it and sleeps only when nothing is due. stop refuses further posts, joins
 * the thread and then discards what is left.
 */
#include "eventloop.h"

#include "zrmclock.h"

#include <algorithm>
#include <climits>
#include <future>

namespace zrmlib {

EventLoop::EventLoop() = default;

EventLoop::~EventLoop()
{
    stop();
}

void EventLoop::start()
{
    // Held across the thread's start, since run() takes the same mutex before it reports ready.
    Synchronize cLock(m_cMutex);
    m_bAccepting = true;
    m_cThread.start([this] { run(); });
    cLock.release();
    m_cThread.wait();
}

void EventLoop::stop()
{
    {
        Synchronize cLock(m_cMutex);
        m_bAccepting = false;
        // Requested under the mutex, so it cannot fall between run()'s check and its wait, where
        // the broadcast would be missed.
        m_cThread.requestStop();
        m_cWake.broadcast();
    }
    m_cThread.join();
    dropTasks();
}

void EventLoop::dropTasks()
{
    // A dropped task may own objects whose destruction posts again; those posts are
    // refused, so this ends.
    for (;;) {
        std::deque<Task> cDropped;
        std::vector<Timer> cTimers;
        {
            Synchronize cLock(m_cMutex);
            cDropped.swap(m_cTasks);
            cTimers.swap(m_cTimers);
        }
        if (cDropped.empty() && cTimers.empty())
            return;
    }
}

void EventLoop::post(Task fTask)
{
    Synchronize cLock(m_cMutex);
    if (!m_bAccepting) {
        cLock.release();
        return; // fTask is destroyed here, outside the lock
    }
    m_cTasks.push_back(std::move(fTask));
    m_cWake.signal();
}

void EventLoop::waitForTasks()
{
    if (isLoopThread())
        return;
    // A refused post destroys the promise, which makes the future ready as well.
    auto pDone = std::make_shared<std::promise<void>>();
    std::future<void> cDone = pDone->get_future();
    post([pDone] { pDone->set_value(); });
    // Leaves the queued task as the promise's only owner; if this reference stayed, a dropped task
    // would never make the future ready.
    pDone.reset();
    cDone.wait();
}

int EventLoop::addTimer(unsigned int iIntervalMs, Task fTask)
{
    Synchronize cLock(m_cMutex);
    const int iId = m_iNextTimerId++;
    // Widened before multiplying, because 32 bits of nanoseconds end near 4294 ms.
    m_cTimers.push_back(Timer{iId, uint64_t(iIntervalMs) * 1000000ull, Clock::nowNs(),
                              std::make_shared<Task>(std::move(fTask))});
    m_cWake.signal();
    return iId;
}

void EventLoop::removeTimer(int iId)
{
    // Declared before the lock, so the task's captures are destroyed after it is released. A
    // callback in progress continues on run()'s own reference.
    std::shared_ptr<Task> pRemoved;
    Synchronize cLock(m_cMutex);
    const auto it = std::find_if(m_cTimers.begin(), m_cTimers.end(), [iId](const Timer& c) { return c.iId == iId; });
    if (it != m_cTimers.end()) {
        pRemoved = std::move(it->pTask);
        m_cTimers.erase(it);
    }
    cLock.release();
}

EventLoop::Timer* EventLoop::dueTimerLocked(uint64_t iNowNs, uint64_t& iNextNs)
{
    Timer* pFirst = nullptr;
    for (Timer& cTimer : m_cTimers)
        if (!pFirst || cTimer.iNextNs < pFirst->iNextNs)
            pFirst = &cTimer;
    if (pFirst)
        iNextNs = pFirst->iNextNs;
    return (pFirst && pFirst->iNextNs <= iNowNs) ? pFirst : nullptr;
}

void EventLoop::run()
{
    m_cMutex.lock();
    m_cThread.ready();
    while (!m_cThread.stopRequested()) {
        std::shared_ptr<Task> pTimerTask;
        Task fTask;
        // Tasks come first; a due timer waits until the queue is empty.
        if (!m_cTasks.empty()) {
            fTask = std::move(m_cTasks.front());
            m_cTasks.pop_front();
        } else {
            const uint64_t iNow = Clock::nowNs();
            uint64_t iNext = 0;
            if (Timer* pDue = dueTimerLocked(iNow, iNext)) {
                // Counted from now, without catching up: a 1000 ms timer due at 5000 but reached
                // at 7300 fires next at 8300.
                pDue->iNextNs = iNow + pDue->iIntervalNs;
                pTimerTask = pDue->pTask;
            } else if (m_cTimers.empty()) {
                m_cWake.wait(m_cMutex);
                continue;
            } else {
                // Rounded up, so 1 ns left gives a 1 ms wait and not a zero one that would spin.
                // iNext lies after iNow here, so the difference cannot wrap.
                const uint64_t iWaitMs = (iNext - iNow + 999999) / 1000000;
                m_cWake.wait(m_cMutex, unsigned(std::min<uint64_t>(iWaitMs, UINT_MAX)));
                continue;
            }
        }
        m_cMutex.unlock();
        if (fTask)
            fTask();
        else
            (*pTimerTask)();
        // Captures are destroyed before the mutex is taken again, as their destructors may post.
        fTask = nullptr;
        pTimerTask.reset();
        m_cMutex.lock();
    }
    m_cMutex.unlock();
}

} // namespace zrmlib
