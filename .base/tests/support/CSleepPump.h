#pragma once

#include "CClock.h"

#include <atomic>
#include <thread>

// Lets the program's own sleeps pass on the manual clock: while one waits,
// the clock is stepped 100 ms at a time from a thread of its own.
class CSleepPump
{
public:
    CSleepPump()
        : m_cThread([this] {
              while (!m_bStop) {
                  if (CClock::waitForSleepers(1, 5))
                      CClock::advanceMs(100);
              }
          })
    {
    }
    ~CSleepPump()
    {
        m_bStop = true;
        m_cThread.join();
    }
    CSleepPump(const CSleepPump&) = delete;
    CSleepPump& operator=(const CSleepPump&) = delete;

private:
    std::atomic<bool> m_bStop{false};
    std::thread m_cThread;
};
