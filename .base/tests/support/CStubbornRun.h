#pragma once

#include <pthread.h>
#include <unistd.h>

#include <atomic>
#include <thread>

// The run of a worker for the tests of the wait at a window's exit: it
// ignores the stop flag unless told to honour it; until released it sleeps,
// with a cancellation point between two sleeps, or spins without one.
class CStubbornRun
{
public:
    enum EKind { ENDS_ON_STOP, ENDS_WHEN_TERMINATED, NEVER_ENDS };

    explicit CStubbornRun(EKind eKind) : m_eKind(eKind) {}

    // Called by the worker's run with its stop flag.
    void run(const std::atomic<bool>& bStop)
    {
        m_bRunning = true;
        while (!m_bRelease) {
            if (m_eKind == ENDS_ON_STOP && bStop)
                return;
            if (m_eKind == NEVER_ENDS) {
                std::this_thread::yield();
            } else {
                // Not cancelled inside the sleep: ThreadSanitizer cannot follow
                // a thread that ends inside one of its interceptors.
                int iCancelState = 0;
                pthread_setcancelstate(PTHREAD_CANCEL_DISABLE, &iCancelState);
                usleep(1000);
                pthread_setcancelstate(iCancelState, nullptr);
                pthread_testcancel();
            }
        }
        // A termination requested meanwhile ends it here.
        pthread_testcancel();
    }

    std::atomic<bool> m_bRunning{false};
    std::atomic<bool> m_bRelease{false};

private:
    const EKind m_eKind;
};
