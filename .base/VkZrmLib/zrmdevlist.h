#pragma once

#include "zrmdevlistbase.h"

#include <memory>
#include <vector>

namespace zrmlib {

class UsbBackend;
class UsbDescriptor;
class UsbDeviceNode;

// The driver object: the device list with its USB monitor. On the monitor's event
// loop it takes every device the backend reports, keeps the maker's sensors that
// offer the vendor interface and run their firmware, adds those that are ready and
// retries the others every 0.1 s, and removes sensors as they leave the bus.
class ZrmDevList : public ZrmDevListBase
{
public:
    // Starts the monitor on the backend and returns once the devices already on the
    // bus are handled. Throws a text when a lock, the thread or the bus fails.
    explicit ZrmDevList(UsbBackend& cBackend);
    ~ZrmDevList() override;

private:
    // On the monitor thread.
    void deviceAdded(const std::shared_ptr<UsbDeviceNode>& pNode);
    void interfaceFound(UsbDeviceNode& cNode, size_t iInterface);
    void addDevice(std::unique_ptr<UsbDescriptor> pDescriptor);
    void deviceRemoved(const UsbInterface* pInterface);
    void addPending(std::unique_ptr<UsbDescriptor> pDescriptor);
    void pendingRemoved(const UsbInterface* pInterface);
    void retryPending();
    void stopPendingTimerWhenIdle();

    UsbBackend& m_cBackend;
    // Sensors that are not ready yet, and the timer that retries them; touched only
    // on the monitor thread.
    std::vector<std::unique_ptr<UsbDescriptor>> m_cPending;
    int m_iPendingTimer = 0;
};

} // namespace zrmlib
