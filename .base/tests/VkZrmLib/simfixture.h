#pragma once

// A simulated legacy sensor on its own bus, described and wrapped in a ZrmDevice the
// way the device list does it, with the monitor loop of a minimal driver object.

#include "mutex.h"
#include "simbus/simpackets.h"
#include "simbus/simusbbus.h"
#include "simbus/simusbhandles.h"
#include "usbdescriptor.h"
#include "zrmdevice.h"
#include "zrmdevlistbase.h"

#include <memory>
#include <vector>

struct SimFixture
{
    explicit SimFixture(zrmlib::sim::SimSensorConfig cConfig = {})
    {
        pSensor = cBus.plug(std::move(cConfig));
        zrmlib::sim::SimUsbDeviceNode cNode(pSensor);
        auto pDescriptor = std::make_unique<zrmlib::UsbDescriptor>();
        bDescribed = pDescriptor->setUsbData(cNode, 0) == 0;
        pDevice = new zrmlib::ZrmDevice(cOwner, 0, std::move(pDescriptor));
    }

    ~SimFixture()
    {
        pDevice->Close();
        pSensor->waitIdle();
    }

    zrmlib::ZrmDevice& device() { return *pDevice; }

    // Sends the packets and answers once the device has decoded them all.
    bool deliver(const std::vector<zrmlib::Packet>& cPackets)
    {
        pSensor->send(cPackets);
        return pSensor->waitIdle();
    }
    bool deliver(const zrmlib::Packet& cPacket) { return deliver(std::vector<zrmlib::Packet>{cPacket}); }

    zrmlib::sim::SimUsbBus cBus;
    zrmlib::ZrmDevListBase cOwner;
    std::shared_ptr<zrmlib::sim::SimSensor> pSensor;
    zrmlib::RefCntPtr<zrmlib::ZrmDevice> pDevice;
    bool bDescribed = false;
};
