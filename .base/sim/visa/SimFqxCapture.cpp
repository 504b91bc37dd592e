// The capture of the frequency-selective sensor's signal check.
#include "CSimFqxModel.h"

#include "SimScpiArgs.h"
#include "SimText.h"

#include <cmath>
#include <cstring>

namespace simvisa {

namespace {

// The trigger settings of a capture, taken as sent: words, or numbers.
struct TriggerSetting
{
    const char* pszPattern;
    bool bNumber;
};
const TriggerSetting s_aTriggerSettings[] = {
    { "TRIGger:ATRigger[:STATe]", false }, { "TRIGger:EXTernal2:IMPedance", false }, { "TRIGger:SLOPe", false },
    { "TRIGger:COUNt", true }, { "TRIGger:DELay", true }, { "TRIGger:DTIMe", true },
    { "TRIGger:HOLDoff", true }, { "TRIGger:HYSTeresis", true },
};

constexpr uint64_t s_iMaxRecordLength = 1000000;
constexpr double s_dPi = 3.14159265358979323846;

} // namespace

void CSimFqxModel::installCapture(CScpiCommandTable& cTable)
{
    for (const TriggerSetting& cSetting : s_aTriggerSettings) {
        // The pattern is copied into both handlers and is also the key in m_cTrigger, which is how
        // a setting and its query meet at the same entry.
        const std::string sPattern = cSetting.pszPattern;
        const bool bNumber = cSetting.bNumber;
        addCommand(cTable, cSetting.pszPattern, [this, sPattern, bNumber](CScpiRequest& cRequest) {
            // The number is parsed only as a check. What is stored is the trimmed text, so a delay
            // sent as "1e-3" is answered as "1e-3" and not reformatted.
            double dValue = 0.0;
            if (bNumber ? !parseScpiNumber(cRequest.arguments(), dValue) : trimmed(cRequest.arguments()).empty())
                cRequest.pushIllegalValue();
            else
                m_cTrigger[sPattern] = trimmed(cRequest.arguments());
        });
        addCommand(cTable, (sPattern + "?").c_str(), [this, sPattern](CScpiRequest& cRequest) {
            cRequest.reply(m_cTrigger[sPattern]);
        });
    }
    // The capture here does not wait for a trigger.
    addCommand(cTable, "TRIGger[:IMMediate]", [](CScpiRequest&) {});
    addCommand(cTable, "[SENSe]:TRACe:IQ:RLENgth", [this](CScpiRequest& cRequest) {
        double dLength = 0.0;
        // The range is tested before the cast, so a negative or huge value is refused without
        // being converted. 0 is allowed and gives empty data blocks.
        if (parseScpiNumber(cRequest.arguments(), dLength) && dLength >= 0.0 && dLength <= double(s_iMaxRecordLength)
            && dLength == std::floor(dLength))
            m_iRecordLength = uint64_t(dLength);
        else
            cRequest.pushIllegalValue();
    });
    addCommand(cTable, "[SENSe]:TRACe:IQ:RLENgth?", [this](CScpiRequest& cRequest) {
        cRequest.reply(std::to_string(m_iRecordLength));
    });
    addCommand(cTable, "[SENSe]:TRACe:SRATe?", [this](CScpiRequest& cRequest) {
        cRequest.reply(formatScpiNumber(m_dSampleRate));
    });
    addCommand(cTable, "[SENSe]:TRACe:IQ:DATA:FORMat", [this](CScpiRequest& cRequest) {
        const std::string sForm = upper(trimmed(cRequest.arguments()));
        if (sForm == "IQP" || sForm == "IQPair")
            m_sIqForm = "IQP";
        else
            cRequest.pushIllegalValue();
    });
    addCommand(cTable, "[SENSe]:TRACe:IQ:DATA:FORMat?", [this](CScpiRequest& cRequest) { cRequest.reply(m_sIqForm); });
    addCommand(cTable, "[SENSe]:TRACe:IQ:DATA?", [this](CScpiRequest& cRequest) { cRequest.replyBlock(iqBlock()); });
    addCommand(cTable, "[SENSe]:TRACe:IQ:FFT:SPECtrum:ABSolute:DATA?", [this](CScpiRequest& cRequest) {
        cRequest.replyBlock(spectrumBlock());
    });
}

std::string CSimFqxModel::iqBlock()
{
    // Voltages into 50 ohm: the tone's amplitude and the noise per component.
    const double dAmplitude = std::sqrt(2.0 * 50.0 * m_dTonePower);
    std::normal_distribution<double> cNoise(0.0, std::sqrt(50.0 * m_dNoisePower));
    std::string sData;
    sData.reserve(size_t(m_iRecordLength) * 8);
    for (uint64_t k = 0; k < m_iRecordLength; ++k) {
        const double dPhase = 2.0 * s_dPi * double(k) * toneCycles();
        appendFloat(sData, dAmplitude * std::cos(dPhase) + cNoise(m_cRandom));
        appendFloat(sData, dAmplitude * std::sin(dPhase) + cNoise(m_cRandom));
    }
    return sData;
}

// Draws the spectrum directly instead of transforming the samples of iqBlock, so the noise of the
// two blocks is not the same. The whole tone power lands in the one bin given by toneBin.
std::string CSimFqxModel::spectrumBlock()
{
    // The noise spreads over the bins, each varying like a power of Gaussian noise.
    std::exponential_distribution<double> cBin(1.0);
    // The distribution has a mean of 1, so the noise of all bins together averages to
    // m_dNoisePower. The test avoids a division by zero for an empty record.
    const double dBinNoise = m_iRecordLength > 0 ? m_dNoisePower / double(m_iRecordLength) : 0.0;
    std::string sData;
    sData.reserve(size_t(m_iRecordLength) * 4);
    for (uint64_t k = 0; k < m_iRecordLength; ++k)
        appendFloat(sData, (k == toneBin() ? m_dTonePower : 0.0) + dBinNoise * cBin(m_cRandom));
    return sData;
}

// Cycles of the tone per sample, negative for a negative offset. Without a set offset the tone
// turns 45 degrees per sample.
double CSimFqxModel::toneCycles() const
{
    return m_bToneOffsetSet ? m_dToneOffset / m_dSampleRate : 1.0 / 8.0;
}

uint64_t CSimFqxModel::toneBin() const
{
    if (m_iRecordLength == 0)
        return 0;
    const double dLength = double(m_iRecordLength);
    // Adding the length before the remainder folds negative frequencies into the upper bins. With
    // 1000 samples, 0.125 cycles give bin 125 and -0.125 cycles give -125 + 1000 = bin 875.
    const double dBin = std::fmod(std::round(toneCycles() * dLength) + dLength, dLength);
    return uint64_t(dBin);
}

} // namespace simvisa
