#pragma once

#include "CSimSensorModel.h"

namespace simvisa {

// The frequency-selective sensor: a power sensor with an input attenuator, a
// reference-oscillator input, a resolution filter, frequency tracking and a
// choice of averaging, each of which it reports as in effect.
//
// Configuration keys besides the sensor's (see README.md): fqx.autoatt (the
// attenuation in dB that automatic attenuation chooses), fqx.autofilter (the
// filter word that automatic selection chooses), fqx.tracked (the frequency
// the tracker finds, Hz).
class CSimFqxModel : public CSimSensorModel
{
public:
    void install(CScpiCommandTable& cTable) override;
    void reset() override;
    EProperty setProperty(const std::string& sKey, const std::string& sValue, std::string& sError) override;

private:
    double m_dAutoAttenuation = 0.0;
    std::string m_sAutoFilter = "NORM";
    double m_dTrackedFrequency = 1e9;

    struct Settings
    {
        bool bAttenuationAuto = true;
        double dAttenuation = 0.0;
        std::string sReferenceSource = "INT";
        double dReferenceFrequency = 10e6;
        bool bFilterAuto = true;
        std::string sFilter = "FLAT";
        double dResolutionBandwidth = 1e6;
        bool bTracking = false;
        std::string sAveraging = "POW";
    };
    Settings m_cFqx;
};

} // namespace simvisa
