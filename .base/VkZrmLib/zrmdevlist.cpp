/*
 * Feeds the device list from the USB bus. The backend reports a device on the monitor's event
 * loop, where its interfaces are filtered and either attached at once or kept as pending and
 * polled by a timer until they are ready. Removal notifications run on the same loop, so the
 * pending list needs no lock, while changes to the attached sensors take the list lock.
 * Construction returns after the first devices are handled, and destruction must silence the bus
 * and the loop before the pending list goes.
 */
#include "zrmdevlist.h"

#include "eventloop.h"
#include "usbbackend.h"
#include "usbdescriptor.h"
#include "zrmprobe.h"
#include "zrmproducts.h"

#include <algorithm>
#include <cstdio>

namespace zrmlib {

namespace {

constexpr unsigned int kPendingIntervalMs = 100;

// Closes the device node when the handling of an arrival ends.
class NodeOpening : private noncopyable
{
public:
    explicit NodeOpening(UsbDeviceNode& cNode) : m_cNode(cNode), m_bOpen(cNode.open() == UsbStatus::Success) {}
    ~NodeOpening()
    {
        // Only an opening that succeeded here is undone.
        if (m_bOpen)
            m_cNode.close();
    }
    bool isOpen() const { return m_bOpen; }

private:
    UsbDeviceNode& m_cNode;
    bool m_bOpen;
};

} // namespace

ZrmDevList::ZrmDevList(UsbBackend& cBackend) : m_cBackend(cBackend)
{
    if (!m_cBackend.start(monitor(), [this](const std::shared_ptr<UsbDeviceNode>& pNode) { deviceAdded(pNode); }))
        throw "USB bus start failed";
    // Lets the tasks queued by the start finish, so that a client can open a sensor right after
    // construction.
    monitor()->waitForTasks();
}

ZrmDevList::~ZrmDevList()
{
    // The order matters: first no new arrivals, then no more callbacks that use this object, and
    // only then may another thread touch m_cPending.
    m_cBackend.stop();
    monitor()->stop();
    m_cPending.clear();
}

void ZrmDevList::deviceAdded(const std::shared_ptr<UsbDeviceNode>& pNode)
{
    // A device that fails any step is skipped; nothing of it reaches the client.
    try {
        NodeOpening cOpening(*pNode);
        if (!cOpening.isOpen() || pNode->configurationCount() < 1 || pNode->vendorId() != ZRM_VENDOR_ID ||
            !isZrmProduct(pNode->productId()))
            return;
        if (pNode->setConfiguration(0) != UsbStatus::Success)
            return;
        for (size_t i = 0; i < pNode->interfaceCount(); ++i)
            interfaceFound(*pNode, i);
    } catch (...) {
    }
}

void ZrmDevList::interfaceFound(UsbDeviceNode& cNode, size_t iInterface)
{
    auto pDescriptor = std::make_unique<UsbDescriptor>();
    if (pDescriptor->setUsbData(cNode, iInterface) != 0)
        return;
    // With an arrival hook (a firmware update runs) boot loaders are listed too.
    if (!hasArrivalHook() && !isFirmwareLoaded(*pDescriptor))
        return;
    if (isDeviceReady(*pDescriptor))
        addDevice(std::move(pDescriptor));
    else
        addPending(std::move(pDescriptor));
}

void ZrmDevList::addDevice(std::unique_ptr<UsbDescriptor> pDescriptor)
{
    try {
        Synchronize cLock(listMutex());
        // Fetched before the move empties pDescriptor. The pointer stays usable because the
        // attached sensor now owns the descriptor.
        UsbInterface* pInterface = pDescriptor->interface();
        // Null means that no slot is left; the sensor is then dropped without telling the client.
        if (!attach(std::move(pDescriptor)))
            return;
        if (!pInterface->addRemovalNotification(monitor(), [this, pInterface] { deviceRemoved(pInterface); }))
            fputs("USB removal notification could not be registered.\n", stderr);
        deviceChanged();
    } catch (...) {
    }
}

void ZrmDevList::deviceRemoved(const UsbInterface* pInterface)
{
    Synchronize cLock(listMutex());
    // The client is told only if a listed sensor really went.
    if (detach(pInterface))
        deviceChanged();
}

void ZrmDevList::addPending(std::unique_ptr<UsbDescriptor> pDescriptor)
{
    // A sensor that leaves before it is ready is forgotten, so that the timer does
    // not poll a device that is gone.
    UsbInterface* pInterface = pDescriptor->interface();
    pInterface->addRemovalNotification(monitor(), [this, pInterface] { pendingRemoved(pInterface); });
    m_cPending.push_back(std::move(pDescriptor));
    // One timer serves all pending sensors; an id of 0 means that none runs.
    if (m_iPendingTimer == 0)
        m_iPendingTimer = monitor()->addTimer(kPendingIntervalMs, [this] { retryPending(); });
}

void ZrmDevList::pendingRemoved(const UsbInterface* pInterface)
{
    // Finds nothing, and changes nothing, if the sensor is no longer pending.
    m_cPending.erase(std::remove_if(m_cPending.begin(), m_cPending.end(),
                                    [pInterface](const std::unique_ptr<UsbDescriptor>& p) {
                                        return p->interface() == pInterface;
                                    }),
                     m_cPending.end());
    stopPendingTimerWhenIdle();
}

void ZrmDevList::retryPending()
{
    for (auto it = m_cPending.begin(); it != m_cPending.end();) {
        if (isDeviceReady(**it)) {
            // Moved out before the erase, which would otherwise destroy the descriptor. The erase
            // returns the next element, so only the other branch advances.
            std::unique_ptr<UsbDescriptor> pDescriptor = std::move(*it);
            it = m_cPending.erase(it);
            addDevice(std::move(pDescriptor));
        } else {
            ++it;
        }
    }
    stopPendingTimerWhenIdle();
}

void ZrmDevList::stopPendingTimerWhenIdle()
{
    if (m_cPending.empty() && m_iPendingTimer != 0) {
        monitor()->removeTimer(m_iPendingTimer);
        m_iPendingTimer = 0;
    }
}

} // namespace zrmlib
