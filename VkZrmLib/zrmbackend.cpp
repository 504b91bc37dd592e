/*
 * Chooses the USB backend: SimBusControl is asked on every call, and when it has none, one shared
 * backend starts successfully but reports no arrivals.
 */
#include "zrmbackend.h"

#include "simbus/simcontrol.h"
#include "usbbackend.h"

namespace zrmlib {

namespace {

class NoUsbBackend : public UsbBackend
{
public:
    bool start(const std::shared_ptr<EventLoop>&, ArrivalHandler) override { return true; }
    void stop() override {}
};

} // namespace

UsbBackend& driverBackend()
{
    static NoUsbBackend s_cNoBus;
    UsbBackend* pSimulated = sim::SimBusControl::instance().backendForDriver();
    return pSimulated ? *pSimulated : s_cNoBus;
}

} // namespace zrmlib
