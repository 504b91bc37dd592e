/*
 * Keeps the plugged sensors and reports them to the library as device nodes through its event
 * loop. Sensors plugged before start() are reported by start(), later ones by plug(); both hold
 * the bus lock, so none falls between the two.
 */
#include "simusbbus.h"

#include "eventloop.h"
#include "simusbhandles.h"

#include <algorithm>

namespace zrmlib {
namespace sim {

SimUsbBus::SimUsbBus() = default;

SimUsbBus::~SimUsbBus()
{
    stop();
}

std::shared_ptr<SimSensor> SimUsbBus::plug(SimSensorConfig cConfig)
{
    auto pSensor = std::make_shared<SimSensor>(std::move(cConfig));
    std::lock_guard<std::mutex> cLock(m_cMutex);
    m_cSensors.push_back(pSensor);
    reportArrivalLocked(pSensor);
    return pSensor;
}

void SimUsbBus::unplug(const std::shared_ptr<SimSensor>& pSensor)
{
    {
        std::lock_guard<std::mutex> cLock(m_cMutex);
        m_cSensors.erase(std::remove(m_cSensors.begin(), m_cSensors.end(), pSensor), m_cSensors.end());
    }
    // Done outside the bus lock, after the sensor is off the list, so a start() from now on no
    // longer reports it.
    pSensor->detach();
}

std::vector<std::shared_ptr<SimSensor>> SimUsbBus::sensors() const
{
    std::lock_guard<std::mutex> cLock(m_cMutex);
    return m_cSensors;
}

void SimUsbBus::start(const std::shared_ptr<EventLoop>& pLoop, ArrivalHandler fArrived)
{
    std::lock_guard<std::mutex> cLock(m_cMutex);
    m_pLoop = pLoop;
    m_fArrived = std::move(fArrived);
    for (const auto& pSensor : m_cSensors)
        reportArrivalLocked(pSensor);
}

void SimUsbBus::stop()
{
    std::lock_guard<std::mutex> cLock(m_cMutex);
    m_pLoop.reset();
    m_fArrived = nullptr;
}

// Posting never calls back, so it may happen under the bus lock, which keeps the
// arrivals in order.
void SimUsbBus::reportArrivalLocked(const std::shared_ptr<SimSensor>& pSensor)
{
    if (!m_pLoop)
        return;
    std::shared_ptr<UsbDeviceNode> pNode = std::make_shared<SimUsbDeviceNode>(pSensor);
    // The task owns a copy of the handler, so an arrival already posted can still be reported
    // after stop().
    m_pLoop->post([fArrived = m_fArrived, pNode] { fArrived(pNode); });
}

} // namespace sim
} // namespace zrmlib
