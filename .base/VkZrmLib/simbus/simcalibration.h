#pragma once

#include "noncopyable.h"

#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

namespace zrmlib {
namespace sim {

class SimSensor;

// The two calibration data sets of a simulated sensor that answers the driver:
// "CAL:DATA?" and "CAL:USER:DATA?" answer a set as a binary result, a binary block
// sent with "CAL:DATA" or "CAL:USER:DATA" replaces it. The user set starts empty,
// and an empty set is answered with the sensor's error for missing calibration
// data, without a block; an empty block is refused with its error for a malformed
// calibration data set.
class SimCalibrationData : private noncopyable
{
public:
    SimCalibrationData();

    static void attach(const std::shared_ptr<SimCalibrationData>& pData, SimSensor& cSensor);

private:
    std::mutex m_cMutex;
    std::vector<uint8_t> m_aFactory;
    std::vector<uint8_t> m_aUser;
};

} // namespace sim
} // namespace zrmlib
