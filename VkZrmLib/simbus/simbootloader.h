#pragma once

#include "simsensor.h"

#include <condition_variable>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace zrmlib {

class ClockPause;

namespace sim {

class SimUsbBus;

// What goes wrong in a simulated firmware update.
enum class SimUpdateFault {
    None,
    BadChecksum, // the downloaded data do not match the announced CRC-32
    Download,    // the download status answers 3
    Endless,     // the download status stays at 0 (still receiving)
    NeverBack,   // after the restart the sensor stays away
};

// The boot-loader side of a simulated legacy sensor. The request to start the boot
// loader re-enumerates the sensor with the boot loader's product id; the boot loader
// takes the download parameters, the data and their CRC-32, answers its status,
// erasing, programming and manifestation queries, and the restart request plugs the
// application sensor back. Erasing and programming take two status queries each,
// while the progress byte rises by 25 a query. The changes of the bus run on threads
// of their own, since a request must not wait for the library that sent it.
//
// A stepwise boot loader holds each erasing, programming and manifestation status
// query until step() lets it go, so that a test sees every state the updater passes;
// with bStart also the application's requests to start the boot loader or to
// restart, on the thread that sent them. A re-enumeration, and a request held
// before it, take no time on the library clock; its thread passes the hold point
// "sim-replug" first.
class SimBootLoader : public std::enable_shared_from_this<SimBootLoader>
{
public:
    SimBootLoader(SimUsbBus& cBus, SimUpdateFault eFault);

    // What the application sensor has besides its boot-loader requests (its
    // driver dialogue), given again to the sensor that returns after a restart.
    void setApplicationSetup(std::function<void(SimSensor&)> fSetup);
    // Gives the application sensor its request to start the boot loader.
    void attachApplication(SimSensor& cSensor);
    // The data of every download that the boot loader began to flash, in order.
    std::vector<std::string> flashed() const;

    void setStepwise(bool bStart);
    // Lets the held query go and waits up to 10 s for the next one; false when none
    // came, else its request and index as "<request> <index>". With bEnd it only lets
    // go, and stops holding queries.
    bool step(bool bEnd, std::string& sQuery);

private:
    void attachBootLoader(SimSensor& cSensor);
    // Takes the sensor off the bus and plugs its boot loader or application in its
    // place, on a thread of its own that keeps pPause until the library has seen both.
    void replug(const std::shared_ptr<SimSensor>& pLeaving, bool bBootLoader, std::shared_ptr<ClockPause> pPause);
    uint8_t status(SimSensor& cSensor, uint16_t iIndex);
    uint8_t flashStatus(uint16_t iIndex);
    // Holds the query "<request> <index>" while the boot loader is stepwise.
    void hold(std::unique_lock<std::mutex>& cLock, uint8_t iRequest, uint16_t iIndex);

    SimUsbBus& m_cBus;
    const SimUpdateFault m_eFault;
    mutable std::mutex m_cMutex;
    SimSensorConfig m_cApplication;
    std::function<void(SimSensor&)> m_fApplicationSetup;
    std::map<uint16_t, uint16_t> m_cParameters;
    std::string m_sDownloaded;
    std::vector<std::string> m_cFlashed;
    int m_iFlashQueries = 0; // status queries since the erasing started
    bool m_bStepwise = false;
    bool m_bHoldStart = false;
    uint64_t m_iHeld = 0;     // queries held so far
    uint64_t m_iShown = 0;    // of which step() has answered
    uint64_t m_iReleased = 0; // of which let go
    std::string m_sHeldQuery;
    std::condition_variable m_cStep;
};

} // namespace sim
} // namespace zrmlib
