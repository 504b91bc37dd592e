#pragma once

#include "noncopyable.h"
#include "thread.h"

#include <memory>
#include <string>

struct libusb_context;

namespace zrmlib {

// One libusb session and the thread that handles its events: transfer completions
// and hot-plug events are delivered there. Everything that talks to devices of the
// session holds it, so the thread runs until the last of them lets go.
class LibusbContext : private noncopyable
{
public:
    // Null when libusb cannot be initialised; sError then says why.
    static std::shared_ptr<LibusbContext> create(std::string& sError);
    ~LibusbContext();

    libusb_context* get() const { return m_pContext; }
    bool isEventThread() const { return m_cThread.isCurrent(); }

private:
    explicit LibusbContext(libusb_context* pContext);
    void handleEvents();

    libusb_context* m_pContext;
    Thread m_cThread;
};

} // namespace zrmlib
