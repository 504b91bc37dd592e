#pragma once

#include "SimSensors.h"

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

// Watches a held point of the simulated library while the test's own thread does
// something that must not wait for the held thread. Should the test not call
// release() within 30 s, the watch lets go of the point itself, so that a call
// that waits for the held thread returns late instead of hanging the suite, and
// hasLetGo() and release() then answer true.
class CHoldWatch
{
public:
    explicit CHoldWatch(const std::string& sPoint)
        : m_sPoint(sPoint), m_cThread([this] {
              std::unique_lock<std::mutex> cLock(m_cMutex);
              if (m_cReleased.wait_for(cLock, std::chrono::seconds(30), [this] { return m_bReleased; }))
                  return;
              m_bLetGo = true;
              cLock.unlock();
              CSimSensors::control("point release " + m_sPoint);
          })
    {
    }
    ~CHoldWatch() { release(); }

    // Whether the watch has let go of the point.
    bool hasLetGo()
    {
        std::lock_guard<std::mutex> cLock(m_cMutex);
        return m_bLetGo;
    }

    // Lets go of the point; whether the watch had to do it first.
    bool release()
    {
        if (m_cThread.joinable()) {
            {
                std::lock_guard<std::mutex> cLock(m_cMutex);
                m_bReleased = true;
            }
            m_cReleased.notify_all();
            m_cThread.join();
        }
        CSimSensors::control("point release " + m_sPoint);
        return m_bLetGo;
    }

private:
    const std::string m_sPoint;
    std::mutex m_cMutex;
    std::condition_variable m_cReleased;
    bool m_bReleased = false;
    bool m_bLetGo = false;
    std::thread m_cThread;
};
