/*
 * Gives a simulated sensor query and set commands for two calibration data sets. attach()
 * registers a pair of handlers per set, and these share one SimCalibrationData through its shared
 * pointer, which keeps the data alive as long as a handler exists. Handlers take the mutex only to
 * read or replace bytes and send their answer after releasing it.
 */
#include "simcalibration.h"

#include "simpackets.h"
#include "simsensor.h"

#include <string>

namespace zrmlib {
namespace sim {

namespace {

constexpr uint8_t kErrorCalibrationFormat = 0x01;
constexpr uint8_t kErrorNoCalibrationData = 0x8C;
constexpr size_t kFactorySetSize = 100;

struct CalibrationSet
{
    const char* pszHeader;
    uint8_t iGroup;
    uint8_t iParam;
    std::vector<uint8_t> SimCalibrationData::*pBytes;
};

} // namespace

SimCalibrationData::SimCalibrationData() : m_aFactory(kFactorySetSize)
{
    // A fixed pattern, the same in every run, cut to a byte: it starts 11, 48, 85, and index 7
    // gives 270, stored as 14.
    for (size_t i = 0; i < m_aFactory.size(); ++i)
        m_aFactory[i] = uint8_t(i * 37 + 11);
}

void SimCalibrationData::attach(const std::shared_ptr<SimCalibrationData>& pData, SimSensor& cSensor)
{
    // Stands inside the member function because the pointers name private members.
    static const CalibrationSet s_aSets[] = {
        {"CAL:DATA", 1, 1, &SimCalibrationData::m_aFactory},
        {"CAL:USER:DATA", 20, 1, &SimCalibrationData::m_aUser},
    };
    for (const CalibrationSet& cSet : s_aSets) {
        cSensor.setCommandHandler(std::string(cSet.pszHeader) + "?", [pData, cSet](SimSensor& cTarget,
                                                                                   const SimCommand&) {
            std::vector<Packet> cPackets;
            {
                std::lock_guard<std::mutex> cLock(pData->m_cMutex);
                cPackets = binary((*pData).*cSet.pBytes);
            }
            const Packet cReceipt = receipt(cSet.iGroup, cSet.iParam);
            // The receipt goes last, behind the data packets; when there are none it carries the
            // error instead and is the whole answer.
            cPackets.push_back(cPackets.empty() ? withError(cReceipt, kErrorNoCalibrationData) : cReceipt);
            cTarget.send(cPackets);
        });
        cSensor.setCommandHandler(cSet.pszHeader, [pData, cSet](SimSensor& cTarget, const SimCommand& cCommand) {
            Packet cReceipt = receipt(cSet.iGroup, cSet.iParam);
            // A refused command leaves the stored set as it was.
            if (!cCommand.bBlock || cCommand.aBlock.empty()) {
                cReceipt = withError(cReceipt, kErrorCalibrationFormat);
            } else {
                std::lock_guard<std::mutex> cLock(pData->m_cMutex);
                (*pData).*cSet.pBytes = cCommand.aBlock;
            }
            cTarget.send(cReceipt);
        });
    }
}

} // namespace sim
} // namespace zrmlib
