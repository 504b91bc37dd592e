/*
 * Keeps the list of plugged sensors and reports each arrival to the library as a task on its event
 * loop. start stores the loop and handler and reports the sensors already there; plug reports
 * later ones. One mutex guards the list, the loop and the fault flags, and it is released before
 * any wait for the loop.
 */
#include "simusbbus.h"

#include "eventloop.h"
#include "simusbhandles.h"

#include <algorithm>
#include <chrono>

namespace zrmlib {
namespace sim {

namespace {

constexpr std::chrono::seconds kHeldStartWait(10);

} // namespace

SimUsbBus::SimUsbBus() = default;

SimUsbBus::~SimUsbBus()
{
    stop();
}

std::shared_ptr<SimSensor> SimUsbBus::plug(SimSensorConfig cConfig, const std::function<void(SimSensor&)>& fPrepare)
{
    auto pSensor = std::make_shared<SimSensor>(std::move(cConfig));
    if (fPrepare)
        fPrepare(*pSensor);
    {
        // Adding and reporting under one lock means a start running at the same time reports the
        // sensor once, neither missing nor doubling it.
        std::lock_guard<std::mutex> cLock(m_cMutex);
        m_cSensors.push_back(pSensor);
        reportArrivalLocked(pSensor);
    }
    waitForLibrary();
    return pSensor;
}

void SimUsbBus::unplug(const std::shared_ptr<SimSensor>& pSensor)
{
    {
        std::lock_guard<std::mutex> cLock(m_cMutex);
        m_cSensors.erase(std::remove(m_cSensors.begin(), m_cSensors.end(), pSensor), m_cSensors.end());
    }
    // Detached outside the bus lock, once the sensor is off the list and a new start can no longer
    // report it.
    pSensor->detach();
    waitForLibrary();
}

std::vector<std::shared_ptr<SimSensor>> SimUsbBus::sensors() const
{
    std::lock_guard<std::mutex> cLock(m_cMutex);
    return m_cSensors;
}

void SimUsbBus::waitForLibrary() const
{
    std::shared_ptr<EventLoop> pLoop;
    {
        std::lock_guard<std::mutex> cLock(m_cMutex);
        // The pointer is copied so that the wait runs without the lock; a task on the loop may
        // need the same mutex.
        pLoop = m_pLoop;
    }
    if (pLoop)
        pLoop->waitForTasks();
}

bool SimUsbBus::onLibraryThread() const
{
    std::lock_guard<std::mutex> cLock(m_cMutex);
    return m_pLoop && m_pLoop->isLoopThread();
}

bool SimUsbBus::start(const std::shared_ptr<EventLoop>& pLoop, ArrivalHandler fArrived)
{
    std::unique_lock<std::mutex> cLock(m_cMutex);
    // Refused and held starts count too.
    ++m_iStarts;
    if (m_bRefuseStart) {
        m_bRefuseStart = false;
        return false;
    }
    if (m_bHoldStart) {
        m_bStartHeld = true;
        m_cStartChanged.notify_all();
        // The wait releases the mutex, so plug still works meanwhile. No loop is set yet at a
        // first start, so such a sensor is only listed, and the loop below reports it.
        m_cStartChanged.wait(cLock, [this] { return !m_bHoldStart; });
        m_bStartHeld = false;
    }
    m_pLoop = pLoop;
    m_fArrived = std::move(fArrived);
    for (const auto& pSensor : m_cSensors)
        reportArrivalLocked(pSensor);
    return true;
}

void SimUsbBus::stop()
{
    std::lock_guard<std::mutex> cLock(m_cMutex);
    m_pLoop.reset();
    m_fArrived = nullptr;
}

void SimUsbBus::refuseNextStart()
{
    std::lock_guard<std::mutex> cLock(m_cMutex);
    m_bRefuseStart = true;
}

void SimUsbBus::holdNextStart()
{
    std::lock_guard<std::mutex> cLock(m_cMutex);
    m_bHoldStart = true;
}

bool SimUsbBus::releaseHeldStart()
{
    std::unique_lock<std::mutex> cLock(m_cMutex);
    const bool bHeld = m_cStartChanged.wait_for(cLock, kHeldStartWait, [this] { return m_bStartHeld; });
    // Cleared even after a timeout, so that a later start does not hang.
    m_bHoldStart = false;
    m_cStartChanged.notify_all();
    return bHeld;
}

int SimUsbBus::startCount() const
{
    std::lock_guard<std::mutex> cLock(m_cMutex);
    return m_iStarts;
}

// Posting never calls back, so it may happen under the bus lock, which keeps the
// arrivals in order.
void SimUsbBus::reportArrivalLocked(const std::shared_ptr<SimSensor>& pSensor)
{
    if (!m_pLoop)
        return;
    std::shared_ptr<UsbDeviceNode> pNode = std::make_shared<SimUsbDeviceNode>(pSensor);
    // The task holds its own copy of the handler, so stop can clear the member while tasks are
    // still queued.
    m_pLoop->post([fArrived = m_fArrived, pNode] { fArrived(pNode); });
}

} // namespace sim
} // namespace zrmlib
