#pragma once

#include "simsensor.h"

#include <map>
#include <memory>
#include <mutex>
#include <string>

namespace zrmlib {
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
// application sensor back. The changes of the bus run on threads of their own, since
// a request must not wait for the library that sent it.
class SimBootLoader : public std::enable_shared_from_this<SimBootLoader>
{
public:
    SimBootLoader(SimUsbBus& cBus, SimUpdateFault eFault);

    // Gives the application sensor its request to start the boot loader.
    void attachApplication(SimSensor& cSensor);
    // The data of the last download.
    std::string downloaded() const;

private:
    void attachBootLoader(SimSensor& cSensor);
    // Unplugs the sensor and plugs the boot loader or the application in its place.
    void replug(const std::shared_ptr<SimSensor>& pLeaving, bool bBootLoader);
    uint8_t status(SimSensor& cSensor, uint16_t iIndex);

    SimUsbBus& m_cBus;
    const SimUpdateFault m_eFault;
    mutable std::mutex m_cMutex;
    SimSensorConfig m_cApplication;
    std::map<uint16_t, uint16_t> m_cParameters;
    std::string m_sDownloaded;
};

} // namespace sim
} // namespace zrmlib
