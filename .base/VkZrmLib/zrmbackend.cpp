/*
 * Picks the driver's bus on each call; the libusb backend is constructed on first use regardless.
 */
#include "zrmbackend.h"

#include "libusb/libusbbackend.h"
#include "simbus/simcontrol.h"

namespace zrmlib {

UsbBackend& driverBackend()
{
    static LibusbBackend s_cMachineBus;
    UsbBackend* pSimulated = sim::SimBusControl::instance().backendForDriver();
    return pSimulated ? *pSimulated : s_cMachineBus;
}

} // namespace zrmlib
