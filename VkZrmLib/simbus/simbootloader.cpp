/*
 * Plays the firmware update dialogue of a simulated sensor through vendor request handlers. The
 * application's handlers lead to replug(), which swaps the sensor for one with the boot loader's
 * handlers; those collect parameters, judge the received data and lead back to replug() for the
 * restart. Parameters, downloaded data, flash counter and stepping counters sit in the one
 * SimBootLoader that outlives each swap, guarded by its mutex. The object must be owned by a
 * shared_ptr, since the handlers and the swap thread take their pointers from it.
 */
#include "simbootloader.h"

#include "simholdpoints.h"
#include "simusbbus.h"
#include "zrmclock.h"

#include <algorithm>
#include <chrono>
#include <thread>
#include <zlib.h>

namespace zrmlib {
namespace sim {

namespace {

constexpr uint16_t kBootLoaderProductId = 0x0004;
constexpr auto kStepTimeout = std::chrono::seconds(10);

// Joins two 16-bit parameters into one 32-bit value: 0x2345 at iLow and 0x0001 at iHigh give
// 0x00012345. A parameter that was not sent counts as 0.
uint32_t parameter(const std::map<uint16_t, uint16_t>& cParameters, uint16_t iLow, uint16_t iHigh)
{
    const auto value = [&](uint16_t iIndex) {
        const auto it = cParameters.find(iIndex);
        return it == cParameters.end() ? 0u : uint32_t(it->second);
    };
    return value(iLow) | value(iHigh) << 16;
}

} // namespace

SimBootLoader::SimBootLoader(SimUsbBus& cBus, SimUpdateFault eFault) : m_cBus(cBus), m_eFault(eFault) {}

void SimBootLoader::setApplicationSetup(std::function<void(SimSensor&)> fSetup)
{
    std::lock_guard<std::mutex> cLock(m_cMutex);
    m_fApplicationSetup = std::move(fSetup);
}

void SimBootLoader::attachApplication(SimSensor& cSensor)
{
    {
        std::lock_guard<std::mutex> cLock(m_cMutex);
        // Kept so that replug() can build the returning sensor, and the boot loader's variant of
        // it, from the same configuration.
        m_cApplication = cSensor.config();
    }
    // The handlers hold only a weak pointer, so a sensor does not keep the boot loader alive. Once
    // it is gone, these requests still succeed but do nothing.
    std::weak_ptr<SimBootLoader> pWeak = weak_from_this();
    // Request 0 starts the boot loader, request 1 restarts the sensor.
    for (uint8_t iRequest : {uint8_t(0), uint8_t(1)}) {
        cSensor.setVendorHandler(USB_DIR_OUT | USB_TYPE_VENDOR, iRequest,
                                 [pWeak, &cSensor, iRequest](const usb_control_req& cRequest, uint8_t*,
                                                             uint32_t& iDone) {
                                     iDone = 0;
                                     const auto pThis = pWeak.lock();
                                     if (!pThis || cRequest.wIndex != 1)
                                         return UsbStatus::Success;
                                     // Held or not, the request and the re-enumeration
                                     // take no time on the library clock.
                                     auto pPause = std::make_shared<ClockPause>();
                                     {
                                         // The lock ends with this block because replug() takes
                                         // the same mutex, which would deadlock if it were still
                                         // held.
                                         std::unique_lock<std::mutex> cLock(pThis->m_cMutex);
                                         if (pThis->m_bHoldStart)
                                             pThis->hold(cLock, iRequest, cRequest.wIndex);
                                     }
                                     pThis->replug(cSensor.shared_from_this(), iRequest == 0, std::move(pPause));
                                     return UsbStatus::Success;
                                 });
    }
}

void SimBootLoader::attachBootLoader(SimSensor& cSensor)
{
    std::weak_ptr<SimBootLoader> pWeak = weak_from_this();
    const uint8_t iOut = USB_DIR_OUT | USB_TYPE_VENDOR;
    const uint8_t iIn = USB_DIR_IN | USB_TYPE_VENDOR;
    cSensor.setVendorHandler(iOut, 2, [pWeak](const usb_control_req& cRequest, uint8_t*, uint32_t& iDone) {
        iDone = 0;
        if (const auto pThis = pWeak.lock()) {
            std::lock_guard<std::mutex> cLock(pThis->m_cMutex);
            // A parameter sent again replaces the earlier value, and the map is kept from one
            // download to the next.
            pThis->m_cParameters[cRequest.wIndex] = cRequest.wValue;
        }
        return UsbStatus::Success;
    });
    // 64 starts the download, 65 the erasing and programming.
    cSensor.setVendorHandler(iOut, 3, [pWeak, &cSensor](const usb_control_req& cRequest, uint8_t*, uint32_t& iDone) {
        iDone = 0;
        if (cRequest.wIndex == 64)
            cSensor.clearRecords();
        if (const auto pThis = pWeak.lock(); pThis && cRequest.wIndex == 65) {
            std::lock_guard<std::mutex> cLock(pThis->m_cMutex);
            pThis->m_iFlashQueries = 0;
            // What is recorded is the copy that status() made at its last call, so the download
            // status has to be queried before the flashing starts.
            pThis->m_cFlashed.push_back(pThis->m_sDownloaded);
        }
        return UsbStatus::Success;
    });
    // Restart: the application comes back unless the fault keeps it away.
    cSensor.setVendorHandler(iOut, 1, [pWeak, &cSensor](const usb_control_req& cRequest, uint8_t*, uint32_t& iDone) {
        iDone = 0;
        if (const auto pThis = pWeak.lock(); pThis && cRequest.wIndex == 1)
            pThis->replug(cSensor.shared_from_this(), false, std::make_shared<ClockPause>());
        return UsbStatus::Success;
    });
    for (uint8_t iRequest : {uint8_t(4), uint8_t(5)}) {
        cSensor.setVendorHandler(iIn, iRequest,
                                 [pWeak, &cSensor, iRequest](const usb_control_req& cRequest, uint8_t* pData,
                                                             uint32_t& iDone) {
                                     const auto pThis = pWeak.lock();
                                     iDone = 0;
                                     // The answer is a single byte, so a request without room for
                                     // it fails.
                                     if (!pThis || cRequest.wLength == 0)
                                         return UsbStatus::Error;
                                     pData[0] = iRequest == 4 ? pThis->status(cSensor, cRequest.wIndex)
                                                              : pThis->flashStatus(cRequest.wIndex);
                                     iDone = 1;
                                     return UsbStatus::Success;
                                 });
    }
}

uint8_t SimBootLoader::status(SimSensor& cSensor, uint16_t iIndex)
{
    // Fetched before locking, so the sensor is not called with this mutex held.
    const std::string sData = cSensor.receivedBytes();
    std::lock_guard<std::mutex> cLock(m_cMutex);
    m_sDownloaded = sData;
    const uint32_t iLength = parameter(m_cParameters, 1, 2);
    if (iIndex == 1) {
        // The announced length comes from parameters 1 and 2. The Download fault shows only when
        // that many bytes have arrived; until then the answer is 0, as in a good download.
        if (sData.size() < iLength || m_eFault == SimUpdateFault::Endless)
            return 0;
        return m_eFault == SimUpdateFault::Download ? 3 : 1;
    }
    // The boot loader's CRC-32 is the usual one without its final inversion.
    const uint32_t iCrc = uint32_t(crc32(0, reinterpret_cast<const Bytef*>(sData.data()), uInt(sData.size())))
                          ^ 0xFFFFFFFFu;
    return iCrc == parameter(m_cParameters, 32, 33) && m_eFault != SimUpdateFault::BadChecksum ? 1 : 0;
}

uint8_t SimBootLoader::flashStatus(uint16_t iIndex)
{
    std::unique_lock<std::mutex> cLock(m_cMutex);
    // The progress is neither held nor counted, it only reads the counter: 0 queries give 25, 1
    // gives 50, 3 or more give 100.
    if (iIndex == 3)
        return uint8_t(std::min(100, 25 * (m_iFlashQueries + 1)));
    // Held before the counter moves. The wait inside lets go of the mutex, so progress queries are
    // answered meanwhile with the old count.
    hold(cLock, 5, iIndex);
    // Erasing and programming share one counter: query 1 answers 0 and query 2 answers 1 for
    // erasing, then queries 3 and 4 do the same for programming.
    if (iIndex == 1)
        return ++m_iFlashQueries >= 2 ? 1 : 0;
    if (iIndex == 2)
        return ++m_iFlashQueries >= 4 ? 1 : 0;
    return 1; // manifestation finished
}

void SimBootLoader::setStepwise(bool bStart)
{
    std::lock_guard<std::mutex> cLock(m_cMutex);
    m_bStepwise = true;
    m_bHoldStart = bStart;
}

void SimBootLoader::hold(std::unique_lock<std::mutex>& cLock, uint8_t iRequest, uint16_t iIndex)
{
    if (!m_bStepwise)
        return;
    // Each held query takes the next number and waits until m_iReleased reaches it.
    const uint64_t iTicket = ++m_iHeld;
    m_sHeldQuery = std::to_string(iRequest) + " " + std::to_string(iIndex);
    m_cStep.notify_all();
    // The time limit lets the request go on by itself when no step() comes, so a test that stopped
    // stepping does not block it for good.
    m_cStep.wait_for(cLock, kStepTimeout, [&] { return m_iReleased >= iTicket || !m_bStepwise; });
}

bool SimBootLoader::step(bool bEnd, std::string& sQuery)
{
    std::unique_lock<std::mutex> cLock(m_cMutex);
    // Lets go of what the previous step() showed, not of a query that came in since. The first
    // call releases 0 and waits for query 1; the second releases 1 and waits for query 2.
    m_iReleased = bEnd ? m_iHeld : m_iShown;
    // Later queries pass hold() at once, and those still waiting wake because their condition
    // tests this flag too.
    if (bEnd)
        m_bStepwise = false;
    m_cStep.notify_all();
    if (bEnd)
        return true;
    // On a timeout m_iShown stays, so the next call still waits for the same query. One that is
    // already held is taken without waiting.
    if (!m_cStep.wait_for(cLock, kStepTimeout, [&] { return m_iHeld > m_iShown; }))
        return false;
    m_iShown = m_iHeld;
    sQuery = m_sHeldQuery;
    return true;
}

std::vector<std::string> SimBootLoader::flashed() const
{
    std::lock_guard<std::mutex> cLock(m_cMutex);
    return m_cFlashed;
}

void SimBootLoader::replug(const std::shared_ptr<SimSensor>& pLeaving, bool bBootLoader,
                           std::shared_ptr<ClockPause> pPause)
{
    SimSensorConfig cConfig;
    {
        std::lock_guard<std::mutex> cLock(m_cMutex);
        cConfig = m_cApplication;
    }
    if (bBootLoader) {
        cConfig.iProductId = kBootLoaderProductId;
        cConfig.sFirmwareInfo = "Boot loader";
    }
    // The thread is detached, so it owns a strong pointer that keeps this object until the swap is
    // over. The bus is held only by reference and has to outlive the thread.
    const std::shared_ptr<SimBootLoader> pThis = shared_from_this();
    std::thread([pThis, pLeaving, cConfig, bBootLoader, pPause = std::move(pPause)] {
        HoldPoints::pass("sim-replug");
        pThis->m_cBus.unplug(pLeaving);
        // Only the application stays away: with this fault the boot loader still appears, and the
        // update fails at its restart.
        if (!bBootLoader && pThis->m_eFault == SimUpdateFault::NeverBack)
            return;
        // The handlers are installed on the new sensor inside this callback, and each swap
        // installs them afresh because it makes a new sensor.
        pThis->m_cBus.plug(cConfig, [&](SimSensor& cSensor) {
            if (bBootLoader) {
                pThis->attachBootLoader(cSensor);
                return;
            }
            std::function<void(SimSensor&)> fSetup;
            {
                std::lock_guard<std::mutex> cLock(pThis->m_cMutex);
                // Copied out so that the function runs without the mutex, which
                // attachApplication() and setApplicationSetup() both take.
                fSetup = pThis->m_fApplicationSetup;
            }
            if (fSetup)
                fSetup(cSensor);
            // Gives the returning sensor its start and restart requests again, so another update
            // can follow.
            pThis->attachApplication(cSensor);
        });
    }).detach();
}

} // namespace sim
} // namespace zrmlib
