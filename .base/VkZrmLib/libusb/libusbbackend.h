#pragma once

#include "libusbcontext.h"
#include "libusbtransfers.h"
#include "usbbackend.h"

#include <memory>
#include <mutex>
#include <vector>

struct libusb_device;

namespace zrmlib {

// The bus of the machine's USB host controllers through libusb-1.0. Only devices of
// the sensors' vendor are reported. Arrivals and removals come from libusb's hot-plug
// events where the platform has them, else from a rescan every second on the
// library's event loop. Where libusb cannot be initialised or sees no host controller
// (no USB file system, as in a container) the bus says so once on the standard error
// stream and stays empty.
class LibusbBackend : public UsbBackend
{
public:
    enum class Discovery { HotplugWhereSupported, Rescan };

    explicit LibusbBackend(Discovery eDiscovery = Discovery::HotplugWhereSupported);
    ~LibusbBackend() override;

    bool start(const std::shared_ptr<EventLoop>& pLoop, ArrivalHandler fArrived) override;
    void stop() override;

private:
    struct Known
    {
        libusb_device* pDevice;
        std::shared_ptr<LibusbPresence> pPresence;
    };

    static int hotplugEvent(struct libusb_context* pContext, libusb_device* pDevice, int iEvent, void* pThis);
    // Says once in the life of the bus why it has no devices.
    void reportNoBus(const char* pszWhy);
    void deviceArrived(libusb_device* pDevice);
    void deviceLeft(libusb_device* pDevice);
    void rescan();

    const Discovery m_eDiscovery;
    std::mutex m_cMutex;
    std::shared_ptr<LibusbContext> m_pContext;
    std::shared_ptr<EventLoop> m_pLoop;
    ArrivalHandler m_fArrived;
    std::vector<Known> m_cKnown;
    bool m_bHotplug = false;
    int m_iHotplugHandle = 0;
    int m_iRescanTimer = 0;
    bool m_bNoBusReported = false;
};

} // namespace zrmlib
