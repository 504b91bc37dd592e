#pragma once

#include "simsensor.h"
#include "usbbackend.h"

#include <memory>
#include <mutex>
#include <vector>

namespace zrmlib {
namespace sim {

// The simulated USB bus: tests plug and unplug simulated sensors, and the library
// sees them arrive and leave as it would on a real bus.
class SimUsbBus : public UsbBackend
{
public:
    SimUsbBus();
    ~SimUsbBus() override;

    std::shared_ptr<SimSensor> plug(SimSensorConfig cConfig);
    // The sensor leaves the bus: its pending read ends, its removal notifications run
    // and every later transfer fails.
    void unplug(const std::shared_ptr<SimSensor>& pSensor);
    std::vector<std::shared_ptr<SimSensor>> sensors() const;

    void start(const std::shared_ptr<EventLoop>& pLoop, ArrivalHandler fArrived) override;
    void stop() override;

private:
    void reportArrivalLocked(const std::shared_ptr<SimSensor>& pSensor);

    mutable std::mutex m_cMutex;
    std::vector<std::shared_ptr<SimSensor>> m_cSensors;
    std::shared_ptr<EventLoop> m_pLoop;
    ArrivalHandler m_fArrived;
};

} // namespace sim
} // namespace zrmlib
