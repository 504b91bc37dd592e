#pragma once

#include "CSimContav.h"
#include "CSimModel.h"

#include <cstdint>
#include <string>

namespace simvisa {

// A power sensor of the new generation: the generic instrument plus the SCPI
// of connecting (format, continuous initiation, the LED), the information
// text, zeroing, the self test, the frequency, trigger level and statistics
// reference limits, the S-parameter correction sets, the firmware update, the
// network settings and the calibration data block.
//
// Continuous average and the over-the-air antennas are CSimContav's.
//
// Configuration keys (see README.md): info, selftest, zero.duration,
// frequency.min/max, trigger.level/min/max, statref.min/max, spd.list,
// spd.select, spd.state, spd.fixed, fwup.ack, fwup.flash, fwup.reboot,
// cal.data, and those of CSimContav.
class CSimSensorModel : public CSimModel
{
public:
    // What a sensor type reports of itself until keys say otherwise: its
    // identification, frequency range (Hz) and power range (dBm).
    struct TypeDefaults
    {
        const char* pszIdentification;
        double dFrequencyMin;
        double dFrequencyMax;
        double dPowerMin;
        double dPowerMax;
    };

    // A sensor of the type ZRM18S.
    CSimSensorModel();

    void install(CScpiCommandTable& cTable) override;
    void reset() override;
    EProperty setProperty(const std::string& sKey, const std::string& sValue, std::string& sError) override;
    std::string state() const override;
    bool outage(uint64_t& iFromMs, uint64_t& iUntilMs) const override;

protected:
    explicit CSimSensorModel(const TypeDefaults& cType);

    // The parts of install(), each in a file of its own.
    void installSystem(CScpiCommandTable& cTable);
    void installZeroing(CScpiCommandTable& cTable);
    void installLimits(CScpiCommandTable& cTable);
    void installSParameters(CScpiCommandTable& cTable);
    void installFirmware(CScpiCommandTable& cTable);
    void installNetwork(CScpiCommandTable& cTable);
    void installCalData(CScpiCommandTable& cTable);

private:
    CSimContav m_cContav;
    // What the sensor holds, set by keys and commands. Without the "info" key
    // the information text is made from the identification and the limits,
    // so that the two always agree.
    std::string m_sInfo;
    bool m_bInfoGiven = false;
    std::string m_sSelfTest = "Zero offsets: passed\nTemperature: passed";
    uint64_t m_iZeroDurationMs = 4000;
    double m_dFrequencyMin;
    double m_dFrequencyMax;
    double m_dPowerMin;
    double m_dPowerMax;
    double m_dTriggerMin = 1e-7;
    double m_dTriggerMax = 0.2;
    double m_dStatRefMin = -80.0;
    double m_dStatRefMax = 20.0;
    std::string m_sSParamList = "1:not available";
    // Which part of the correction the sensor keeps however it is told: none,
    // the selected set or the state.
    enum class EFixed { E_NONE, E_SELECT, E_STATE } m_eSParamFixed = EFixed::E_NONE;

    // Settings that "*RST" restores.
    struct Settings
    {
        std::string sFormat = "ASC";
        bool bInitContinuous = true;
        std::string sLedMode = "SENS";
        std::string sLedColor = "#H00FFFFFF";
        double dFrequency = 1e9;
        double dTriggerLevel = 1e-6;
        int iSParamSelect = 1;
        bool bSParamState = false;
        uint64_t iZeroEndMs = 0;
    };
    Settings m_cSettings;

    // The firmware update: the last block received, the sensor's verdict on
    // it and the reboot that follows an image it takes.
    struct Firmware
    {
        uint64_t iBlocks = 0;
        uint64_t iBytes = 0;
        uint32_t iCrc32 = 0;
        // The verdict: a code, or no answer at all.
        bool bAcknowledge = true;
        int iAcknowledgeCode = 0;
        // Which error query answers next: the queue, the transfer's own check
        // (the queue too) or the verdict.
        enum class EQuery { E_QUEUE, E_TRANSFER_CHECK, E_VERDICT } eQuery = EQuery::E_QUEUE;
        uint64_t iFlashMs = 20000;
        bool bFlashEnds = true; // false: a taken image keeps the sensor flashing for ever
        uint64_t iRebootMs = 15000;
        uint64_t iOutageFromMs = 0;
        uint64_t iOutageUntilMs = 0;
    };
    Firmware m_cFirmware;

    // The network settings, which "*RST" leaves alone.
    struct Network
    {
        std::string sName = "Power sensor";
        std::string sHost = "zrm-sensor";
        std::string sDomain = "local";
        std::string sAddress = "192.168.0.20";
        std::string sGateway = "192.168.0.1";
        std::string sSubnetMask = "255.255.255.0";
        bool bStatic = false;
    };
    Network m_cNetwork;

    std::string m_sCalData;

    EProperty setFirmwareProperty(const std::string& sKey, const std::string& sValue, std::string& sError);
    // The "SYST:INFO?" text, "key:value" lines separated by line feeds.
    std::string infoText() const;
};

} // namespace simvisa
