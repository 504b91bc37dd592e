#pragma once

#include "condition.h"
#include "mutex.h"
#include "thread.h"

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <vector>

namespace zrmlib {

// The library's event loop: one thread that runs posted tasks in the order they were
// posted, and repeating timers measured on the library clock. The USB monitor runs
// on it: hot-plug events, the pending-sensor timer and every USB read completion.
class EventLoop : private noncopyable
{
public:
    typedef std::function<void()> Task;

    EventLoop();
    ~EventLoop();

    // Starts the loop's thread; throws "thread creation failed".
    void start();
    // Ends the loop after the task it runs, joins its thread and drops the tasks that
    // did not run; later posts are dropped at once. Not to be called from the loop.
    void stop();

    void post(Task fTask);
    // Returns once every task posted before has run; at once when called on the
    // loop's own thread or when the loop is stopped.
    void waitForTasks();
    bool isLoopThread() const { return m_cThread.isCurrent(); }
    // A repeating timer that first fires at once; answers its id for removeTimer.
    int addTimer(unsigned int iIntervalMs, Task fTask);
    void removeTimer(int iId);

private:
    struct Timer
    {
        int iId;
        uint64_t iIntervalNs;
        uint64_t iNextNs;
        std::shared_ptr<Task> pTask;
    };

    void run();
    // The timer that is due now, or null; the time of the next one in iNextNs.
    Timer* dueTimerLocked(uint64_t iNowNs, uint64_t& iNextNs);
    void dropTasks();

    Mutex m_cMutex;
    Condition m_cWake{false};
    std::deque<Task> m_cTasks;
    std::vector<Timer> m_cTimers;
    int m_iNextTimerId = 1;
    bool m_bAccepting = true;
    Thread m_cThread;
};

} // namespace zrmlib
