#pragma once

#include "mutex.h"
#include "noncopyable.h"

#include <memory>

namespace zrmlib {

class EventLoop;

// Callback of a session: (session handle, value, context value).
typedef void (*ZrmSessionCallback)(long lSession, long lValue, long lContext);

enum ZrmCallbackKind {
    CALLBACK_DATA_AVAILABLE,
    CALLBACK_COMMAND_ACCEPTED,
    CALLBACK_ERROR_OCCURRED,
    CALLBACK_STATE_CHANGED,
    CALLBACK_STILL_ALIVE,
    CALLBACK_KIND_COUNT,
};

// The driver object's core: the list lock, the monitor's event loop on which every
// USB completion runs, and the session callbacks that the sensors call from it.
// Lock order everywhere: the list lock first, then a sensor's lock.
class ZrmDevListBase : private noncopyable
{
public:
    // Starts the monitor loop; throws a text when a lock or the thread cannot be made.
    ZrmDevListBase();
    virtual ~ZrmDevListBase();

    Mutex& listMutex() { return m_cListMutex; }
    const std::shared_ptr<EventLoop>& monitor() const { return m_pMonitor; }

    // Replaces the callback of that kind; a null function disables it.
    void setCallback(ZrmCallbackKind eKind, ZrmSessionCallback pCallback, long lContext);
    bool hasCallback(ZrmCallbackKind eKind);
    // Calls the callback of that kind when one is registered; false when none is.
    bool notify(ZrmCallbackKind eKind, long lSession, long lValue);

private:
    struct CallbackSlot
    {
        ZrmSessionCallback pCallback = nullptr;
        long lContext = 0;
    };

    Mutex m_cListMutex;
    CallbackSlot m_aCallbacks[CALLBACK_KIND_COUNT];
    std::shared_ptr<EventLoop> m_pMonitor;
};

} // namespace zrmlib
