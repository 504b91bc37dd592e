#pragma once

#include "CSimSensorModel.h"

#include <map>
#include <random>

namespace simvisa {

// The frequency-selective sensor: a power sensor with an input attenuator, a
// reference-oscillator input, a resolution filter, frequency tracking and a
// choice of averaging, each of which it reports as in effect.
//
// Configuration keys besides the sensor's (see README.md): fqx.autoatt (the
// attenuation in dB that automatic attenuation chooses), fqx.autofilter (the
// filter word that automatic selection chooses), fqx.tracked (the frequency
// the tracker finds, Hz), iq.srate (the sample rate of a capture, Hz, above
// 0), iq.tone and iq.noise (the power in W of the tone at an eighth of the
// sample rate and of the noise around it), iq.offset (the tone's frequency
// offset in Hz, by default an eighth of the sample rate; below half the
// sample rate in magnitude) and iq.seed (a whole number that restarts the
// noise generator).
//
// The capture of the signal check: "SENS:TRAC:IQ:RLEN" sets the record length
// (0 to 1000000 points), "SENS:TRAC:IQ:DATA?" answers it as a block of I/Q
// pairs and "SENS:TRAC:IQ:FFT:SPEC:ABS:DATA?" as a block of bin powers in W,
// both single-precision little-endian values of a tone in noise. The trigger
// settings of a capture ("TRIG:ATR:STAT", "TRIG:EXT2:IMP", "TRIG:SLOP",
// "TRIG:COUN", "TRIG:DEL", "TRIG:DTIME", "TRIG:HOLD", "TRIG:HYST") are kept as
// sent; "TRIG:IMM" is taken without effect.
class CSimFqxModel : public CSimSensorModel
{
public:
    // A sensor of the type FQX6.
    CSimFqxModel();

    void install(CScpiCommandTable& cTable) override;
    void reset() override;
    EProperty setProperty(const std::string& sKey, const std::string& sValue, std::string& sError) override;

private:
    void installCapture(CScpiCommandTable& cTable);
    // The record as I/Q pairs or as the powers of its spectrum bins.
    std::string iqBlock();
    std::string spectrumBlock();
    // The tone's bin, or its phase step per sample, for the record length.
    uint64_t toneBin() const;
    double toneCycles() const;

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

    double m_dSampleRate = 1e6;
    double m_dTonePower = 1e-3;
    double m_dNoisePower = 1e-9;
    double m_dToneOffset = 0.0; // Hz, once set
    bool m_bToneOffsetSet = false;
    uint64_t m_iRecordLength = 1024;
    std::string m_sIqForm = "IQP";
    std::map<std::string, std::string> m_cTrigger;
    std::mt19937_64 m_cRandom { 2026 };
};

} // namespace simvisa
