#pragma once

#include "condition.h"
#include "mutex.h"
#include "thread.h"

namespace zrmlib {

// Delivers device-change notifications on a thread of its own, so that the thread
// that notices a change never waits for the application's callback. Changes that
// come while the callback runs or before the thread wakes are reported once.
class UsbCallBack : private noncopyable
{
public:
    typedef void (*Callback)(long lContext);

    UsbCallBack();
    ~UsbCallBack();

    // Replaces the callback; null disables it and drops a change not yet delivered.
    // The first callback starts the thread.
    void setCallback(Callback pCallback, long lContext);
    // Notes a change: 1 when no callback is registered (nothing is noted), else 0.
    int call();

private:
    void run();

    Callback m_pCallback = nullptr;
    long m_lContext = 0;
    Thread m_cThread;
    Condition m_cChanged{false};
    Mutex m_cMutex;
};

} // namespace zrmlib
