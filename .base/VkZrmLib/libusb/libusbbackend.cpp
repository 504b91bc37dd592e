/*
 * Watches the USB bus through libusb and hands each newly found device of one vendor to the
 * arrival handler as a node. Devices are reported by hotplug callbacks or, where those are not
 * used, by a rescan timer on the event loop; both ways end in deviceArrived and deviceLeft.
 * m_cKnown lists the devices already reported, each with a libusb reference and a presence object
 * shared with its node. m_cMutex guards this state and is not held during calls that may call back
 * into the backend.
 */
#include "libusbbackend.h"

#include "eventloop.h"
#include "libusbdevicenode.h"
#include "zrmproducts.h"

#include <libusb.h>

#include <algorithm>
#include <cstdio>

namespace zrmlib {

namespace {

constexpr unsigned int kRescanIntervalMs = 1000;

} // namespace

LibusbBackend::LibusbBackend(Discovery eDiscovery) : m_eDiscovery(eDiscovery) {}

LibusbBackend::~LibusbBackend()
{
    stop();
}

bool LibusbBackend::start(const std::shared_ptr<EventLoop>& pLoop, ArrivalHandler fArrived)
{
    std::unique_lock<std::mutex> cLock(m_cMutex);
    if (m_pContext)
        return false;
    std::string sError;
    std::shared_ptr<LibusbContext> pContext = LibusbContext::create(sError);
    if (!pContext) {
        reportNoBus(sError.c_str());
        // m_pContext stays null, so start may be tried again later and stop has nothing to undo.
        return true; // an empty bus
    }
    // Every machine with a USB host controller shows at least its root hub.
    libusb_device** ppList = nullptr;
    const ssize_t iDevices = libusb_get_device_list(pContext->get(), &ppList);
    // The 1 also gives up the references that the list holds on its devices.
    if (iDevices >= 0)
        libusb_free_device_list(ppList, 1);
    if (iDevices == 0)
        reportNoBus("libusb sees no USB host controller; the machine or container has no USB file system");
    m_pContext = pContext;
    m_pLoop = pLoop;
    m_fArrived = std::move(fArrived);
    m_bHotplug = m_eDiscovery == Discovery::HotplugWhereSupported && libusb_has_capability(LIBUSB_CAP_HAS_HOTPLUG);
    // Registration calls deviceArrived on this same thread, and that locks m_cMutex, which is not
    // recursive. The loop, context and handler must be stored by now because deviceArrived uses
    // them.
    cLock.unlock();

    if (m_bHotplug) {
        // The devices already attached arrive here, on this thread, before it returns.
        libusb_hotplug_callback_handle iHandle = 0;
        const int iResult = libusb_hotplug_register_callback(
            pContext->get(), LIBUSB_HOTPLUG_EVENT_DEVICE_ARRIVED | LIBUSB_HOTPLUG_EVENT_DEVICE_LEFT,
            LIBUSB_HOTPLUG_ENUMERATE, ZRM_VENDOR_ID, LIBUSB_HOTPLUG_MATCH_ANY, LIBUSB_HOTPLUG_MATCH_ANY,
            [](libusb_context* pCtx, libusb_device* pDevice, libusb_hotplug_event eEvent, void* pThis) {
                return hotplugEvent(pCtx, pDevice, int(eEvent), pThis);
            },
            this, &iHandle);
        cLock.lock();
        if (iResult == LIBUSB_SUCCESS) {
            m_iHotplugHandle = iHandle;
            return true;
        }
        // Hotplug could not be registered, so the rescan timer takes over.
        m_bHotplug = false;
        cLock.unlock();
    }
    // Attached devices are posted before start returns. The timer also fires at once, but that
    // second scan finds them in m_cKnown and reports nothing twice.
    rescan();
    cLock.lock();
    // The loop's mutex is taken inside m_cMutex here, as in deviceArrived. The loop calls rescan
    // without holding its own, so the two orders cannot cross.
    m_iRescanTimer = pLoop->addTimer(kRescanIntervalMs, [this] { rescan(); });
    return true;
}

void LibusbBackend::stop()
{
    std::unique_lock<std::mutex> cLock(m_cMutex);
    // Everything moves into locals, which keep the context and loop alive until the cleanup below
    // is done. A second call finds nothing left to do.
    std::shared_ptr<LibusbContext> pContext = std::move(m_pContext);
    std::shared_ptr<EventLoop> pLoop = std::move(m_pLoop);
    std::vector<Known> cKnown = std::move(m_cKnown);
    m_pContext.reset();
    m_pLoop.reset();
    m_cKnown.clear();
    // An arrival still under way on another thread sees the empty handler and returns.
    m_fArrived = nullptr;
    const bool bHotplug = m_bHotplug;
    const int iTimer = m_iRescanTimer;
    m_bHotplug = false;
    m_iRescanTimer = 0;
    cLock.unlock();

    // Outside the lock: libusb may be calling hotplugEvent, which takes it.
    if (bHotplug)
        libusb_hotplug_deregister_callback(pContext->get(), m_iHotplugHandle);
    if (iTimer != 0)
        pLoop->removeTimer(iTimer);
    // Matches the reference taken for each entry in deviceArrived.
    for (const Known& cDevice : cKnown)
        libusb_unref_device(cDevice.pDevice);
}

// Prints once per backend; stop does not reset the flag, so a restart stays silent.
void LibusbBackend::reportNoBus(const char* pszWhy)
{
    if (!m_bNoBusReported)
        fprintf(stderr, "VkZrmLib: no USB access (%s); legacy USB sensors are not listed\n", pszWhy);
    m_bNoBusReported = true;
}

int LibusbBackend::hotplugEvent(libusb_context*, libusb_device* pDevice, int iEvent, void* pThis)
{
    LibusbBackend* pBackend = static_cast<LibusbBackend*>(pThis);
    if (iEvent == LIBUSB_HOTPLUG_EVENT_DEVICE_ARRIVED)
        pBackend->deviceArrived(pDevice);
    else
        pBackend->deviceLeft(pDevice);
    return 0; // stay registered
}

void LibusbBackend::deviceArrived(libusb_device* pDevice)
{
    std::lock_guard<std::mutex> cLock(m_cMutex);
    // Rescans pass in every device on the bus each time, so known ones are ignored. The vendor is
    // checked below for the same reason, as only hotplug filters by it.
    if (!m_fArrived || std::any_of(m_cKnown.begin(), m_cKnown.end(),
                                   [pDevice](const Known& c) { return c.pDevice == pDevice; }))
        return;
    libusb_device_descriptor cDescriptor{};
    if (libusb_get_device_descriptor(pDevice, &cDescriptor) != LIBUSB_SUCCESS || cDescriptor.idVendor != ZRM_VENDOR_ID)
        return;
    auto pPresence = std::make_shared<LibusbPresence>();
    // The reference keeps libusb from freeing the device and reusing its address, so comparing
    // pointers identifies a device as long as it is listed.
    m_cKnown.push_back(Known{libusb_ref_device(pDevice), pPresence});
    auto pNode = std::make_shared<LibusbDeviceNode>(m_pContext, pDevice, pPresence);
    // The handler runs later on the loop's thread, without m_cMutex. It is copied because stop
    // clears the member.
    m_pLoop->post([fArrived = m_fArrived, pNode] { fArrived(pNode); });
}

void LibusbBackend::deviceLeft(libusb_device* pDevice)
{
    std::lock_guard<std::mutex> cLock(m_cMutex);
    auto it = std::find_if(m_cKnown.begin(), m_cKnown.end(), [pDevice](const Known& c) { return c.pDevice == pDevice; });
    if (it == m_cKnown.end())
        return;
    // The node shares this presence and can learn from it that the device has left, even after the
    // entry is erased.
    it->pPresence->setGone();
    libusb_unref_device(it->pDevice);
    m_cKnown.erase(it);
}

void LibusbBackend::rescan()
{
    std::shared_ptr<LibusbContext> pContext;
    std::vector<libusb_device*> cGone;
    {
        std::lock_guard<std::mutex> cLock(m_cMutex);
        pContext = m_pContext;
        // Starts with every known device and strikes out those still listed. With A and B known
        // and B and C on the bus, C arrives and A leaves.
        for (const Known& cDevice : m_cKnown)
            cGone.push_back(cDevice.pDevice);
    }
    if (!pContext)
        return;
    libusb_device** ppList = nullptr;
    const ssize_t iCount = libusb_get_device_list(pContext->get(), &ppList);
    if (iCount < 0)
        return; // the bus could not be read this time; nothing is taken for gone
    for (ssize_t i = 0; i < iCount; ++i) {
        cGone.erase(std::remove(cGone.begin(), cGone.end(), ppList[i]), cGone.end());
        deviceArrived(ppList[i]);
    }
    libusb_free_device_list(ppList, 1);
    // These pointers serve only as keys: deviceLeft looks each one up and ignores it if it was
    // removed in the meantime.
    for (libusb_device* pDevice : cGone)
        deviceLeft(pDevice);
}

} // namespace zrmlib
