/*
 * Runs one libusb session together with the thread that handles its events: create() opens the
 * session before it starts the thread, and the destructor ends and joins the thread before
 * libusb_exit, because the thread works on the session all its life.
 */
#include "libusbcontext.h"

#include <libusb.h>

namespace zrmlib {

namespace {

// How long one round of event handling may wait before it looks at the stop request.
constexpr long kEventRoundUs = 100000;

} // namespace

std::shared_ptr<LibusbContext> LibusbContext::create(std::string& sError)
{
    libusb_context* pContext = nullptr;
    const int iResult = libusb_init(&pContext);
    if (iResult != LIBUSB_SUCCESS) {
        sError = std::string("libusb_init failed: ") + libusb_strerror(iResult);
        return nullptr;
    }
    std::shared_ptr<LibusbContext> pShared(new LibusbContext(pContext));
    try {
        // The thread gets the bare pointer; a shared one would keep the session alive from within
        // and its destructor would never run.
        pShared->m_cThread.start([pRaw = pShared.get()] { pRaw->handleEvents(); });
    } catch (const char* pszError) {
        sError = pszError;
        return nullptr;
    }
    return pShared;
}

LibusbContext::LibusbContext(libusb_context* pContext) : m_pContext(pContext) {}

LibusbContext::~LibusbContext()
{
    if (m_cThread.isStarted()) {
        m_cThread.requestStop();
        // Wakes the thread from its wait, so the join need not sit out a 100 ms round.
        libusb_interrupt_event_handler(m_pContext);
        m_cThread.join();
    }
    libusb_exit(m_pContext);
}

void LibusbContext::handleEvents()
{
    while (!m_cThread.stopRequested()) {
        timeval cRound{0, kEventRoundUs};
        libusb_handle_events_timeout_completed(m_pContext, &cRound, nullptr);
    }
}

} // namespace zrmlib
