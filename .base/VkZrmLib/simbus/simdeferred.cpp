/*
 * Hands a batch of packets to a sink after a delay, on a thread of its own. schedule and cancel
 * only change the shared State under its mutex and signal the condition; run wakes, looks at the
 * flags and the clock again, and either waits on or delivers. Because every wake leads to a fresh
 * check, spurious and early wakes do no harm.
 */
#include "simdeferred.h"

#include "printmsg.h"
#include "zrmclock.h"

#include <mutex>
#include <thread>

namespace zrmlib {
namespace sim {

struct SimDeferredSender::State
{
    std::mutex cMutex;
    // A native condition, because run waits with a timespec; the sender's constructor initialises
    // it, before the thread starts.
    pthread_cond_t cWake;
    Sink fSink;
    std::vector<Packet> cPackets;
    uint64_t iDueNs = 0;
    bool bPending = false;
    bool bStop = false;
    std::thread cThread;

    ~State() { pthread_cond_destroy(&cWake); }
    void run();
};

void SimDeferredSender::State::run()
{
    std::unique_lock<std::mutex> cLock(cMutex);
    while (!bStop) {
        if (!bPending) {
            pthread_cond_wait(&cWake, cLock.mutex()->native_handle());
            continue;
        }
        const uint64_t iNowNs = Clock::nowNs();
        if (iNowNs < iDueNs) {
            // Woken by a step of the manual clock, a new schedule or the end.
            ClockWait cWait(cWake, iDueNs - iNowNs);
            timespec cUntil;
            if (cWait.nextWake(cUntil))
                pthread_cond_timedwait(&cWake, cLock.mutex()->native_handle(), &cUntil);
            continue;
        }
        std::vector<Packet> cDue;
        cDue.swap(cPackets);
        // The batch is taken and the flag cleared before unlocking, so a schedule made during the
        // delivery stays pending. The sink runs without the lock and may therefore call schedule
        // or cancel.
        bPending = false;
        const Sink fDeliver = fSink;
        cLock.unlock();
        fDeliver(cDue);
        cLock.lock();
    }
}

SimDeferredSender::SimDeferredSender(Sink fSink) : m_pState(std::make_shared<State>())
{
    if (initMonotonicCondition(m_pState->cWake) != 0)
        ZRM_ABORT("pthread_cond_init");
    m_pState->fSink = std::move(fSink);
    // The thread owns the state too, so that it outlives a detached sender.
    std::shared_ptr<State> pState = m_pState;
    m_pState->cThread = std::thread([pState] { pState->run(); });
}

SimDeferredSender::~SimDeferredSender()
{
    {
        // The lock ends with this block, before the join: run needs the mutex to see bStop.
        std::lock_guard<std::mutex> cLock(m_pState->cMutex);
        m_pState->bStop = true;
        m_pState->bPending = false;
        pthread_cond_broadcast(&m_pState->cWake);
    }
    // The sink may drop the last owner of this sender on the thread itself.
    if (m_pState->cThread.get_id() == std::this_thread::get_id())
        m_pState->cThread.detach();
    else
        m_pState->cThread.join();
}

void SimDeferredSender::schedule(std::vector<Packet> cPackets, uint64_t iDelayNs)
{
    std::lock_guard<std::mutex> cLock(m_pState->cMutex);
    m_pState->cPackets = std::move(cPackets);
    m_pState->iDueNs = Clock::nowNs() + iDelayNs;
    m_pState->bPending = true;
    pthread_cond_broadcast(&m_pState->cWake);
}

// A batch that run has already taken is still delivered.
void SimDeferredSender::cancel()
{
    std::lock_guard<std::mutex> cLock(m_pState->cMutex);
    m_pState->bPending = false;
    m_pState->cPackets.clear();
    pthread_cond_broadcast(&m_pState->cWake);
}

} // namespace sim
} // namespace zrmlib
