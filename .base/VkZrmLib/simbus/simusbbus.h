#pragma once

#include "simsensor.h"
#include "usbbackend.h"

#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

namespace zrmlib {
namespace sim {

// The simulated USB bus: tests plug and unplug simulated sensors, and the library
// sees them arrive and leave as it would on a real bus. While the library runs on
// the bus, plug and unplug return once its event loop has handled the change
// (except on that loop's own thread, which must not wait for itself).
class SimUsbBus : public UsbBackend
{
public:
    SimUsbBus();
    ~SimUsbBus() override;

    // fPrepare, when given, gets the sensor before the library can see it.
    std::shared_ptr<SimSensor> plug(SimSensorConfig cConfig,
                                    const std::function<void(SimSensor&)>& fPrepare = nullptr);
    // The sensor leaves the bus: its pending read ends, its removal notifications run
    // and every later transfer fails.
    void unplug(const std::shared_ptr<SimSensor>& pSensor);
    std::vector<std::shared_ptr<SimSensor>> sensors() const;
    // Returns once the library's loop has handled everything the bus reported so far.
    void waitForLibrary() const;
    // Whether the caller runs on the library's loop, which must not wait for itself.
    bool onLibraryThread() const;

    bool start(const std::shared_ptr<EventLoop>& pLoop, ArrivalHandler fArrived) override;
    void stop() override;

    // Faults of the bus itself. The next start fails, or waits until released.
    void refuseNextStart();
    void holdNextStart();
    // Waits until a start is held (false after ten seconds without one), then lets it go on.
    bool releaseHeldStart();
    int startCount() const;

private:
    void reportArrivalLocked(const std::shared_ptr<SimSensor>& pSensor);

    mutable std::mutex m_cMutex;
    std::condition_variable m_cStartChanged;
    std::vector<std::shared_ptr<SimSensor>> m_cSensors;
    std::shared_ptr<EventLoop> m_pLoop;
    ArrivalHandler m_fArrived;
    bool m_bRefuseStart = false;
    bool m_bHoldStart = false;
    bool m_bStartHeld = false;
    int m_iStarts = 0;
};

} // namespace sim
} // namespace zrmlib
