#pragma once

// A umockdev testbed for one test: the machine's USB bus as libusb sees it, with a
// root hub on bus 1 so that the bus is not empty. Sensors are added as UsbfsSensor.

#include <umockdev.h>

#include <cstdlib>
#include <cstring>

class UsbfsTestbed
{
public:
    enum Contents { WithRootHub, Bare };

    explicit UsbfsTestbed(Contents eContents = WithRootHub) : m_pTestbed(umockdev_testbed_new())
    {
        if (eContents == WithRootHub)
            umockdev_testbed_add_from_string(m_pTestbed,
                                             "P: /devices/pci0000:00/0000:00:14.0/usb1\nN: bus/usb/001/001\n"
                                             "E: SUBSYSTEM=usb\nE: DEVTYPE=usb_device\nE: DEVNAME=/dev/bus/usb/001/001\n"
                                             "A: busnum=1\nA: devnum=1\nA: speed=480\nA: bConfigurationValue=1\n"
                                             "A: dev=189:0\nH: descriptors=12010002090001406B1D020006050302010109021900010100E0000904000001090000000705810304000C\n\n",
                                             nullptr);
    }
    ~UsbfsTestbed() { g_object_unref(m_pTestbed); }
    UsbfsTestbed(const UsbfsTestbed&) = delete;
    UsbfsTestbed& operator=(const UsbfsTestbed&) = delete;

    UMockdevTestbed* get() const { return m_pTestbed; }
    // Whether umockdev's preload library, which redirects the device files, is loaded.
    static bool preloaded()
    {
        const char* pszPreload = getenv("LD_PRELOAD");
        return pszPreload && strstr(pszPreload, "libumockdev-preload.so");
    }

private:
    UMockdevTestbed* m_pTestbed;
};
