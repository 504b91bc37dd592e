/*
 * Adds the settings of a frequency-selective sensor to the general sensor model. install()
 * registers SCPI handlers that read and write m_cFqx, while setProperty() sets the simulated
 * surroundings from configuration keys, such as the value that automatic attenuation chooses.
 * Queries combine the two: with an automatic mode on they report the configured choice, otherwise
 * the setting last sent. reset() restores the settings and leaves the configured surroundings
 * alone.
 */
#include "CSimFqxModel.h"

#include "SimScpiArgs.h"
#include "SimText.h"

#include <cmath>
#include <initializer_list>

namespace simvisa {

namespace {

// The argument as one of the words, in upper case; false when it is none of them.
bool takeWord(CScpiRequest& cRequest, std::initializer_list<const char*> cWords, std::string& sWord)
{
    // The comparison is with the whole word, so only the spellings in the list are accepted, in
    // upper or lower case; "INTERNAL" does not match "INT". On a mismatch sWord keeps its old
    // value and the request reports an illegal value.
    const std::string sArgument = upper(trimmed(cRequest.arguments()));
    for (const char* pszWord : cWords) {
        if (sArgument == pszWord) {
            sWord = sArgument;
            return true;
        }
    }
    cRequest.pushIllegalValue();
    return false;
}

void takeSwitch(CScpiRequest& cRequest, bool& bOn)
{
    if (!parseScpiSwitch(cRequest.arguments(), bOn))
        cRequest.pushIllegalValue();
}

void takeNumber(CScpiRequest& cRequest, double& dValue)
{
    if (!parseScpiNumber(cRequest.arguments(), dValue))
        cRequest.pushIllegalValue();
}

// An FQX6 as the sensor database describes the type.
const CSimSensorModel::TypeDefaults s_cFqx6 = {"VALDMARK,FQX6,1425.0001K02/100000,1.2.0", 50e6, 6e9, -130.0, 20.0};

} // namespace

CSimFqxModel::CSimFqxModel() : CSimSensorModel(s_cFqx6)
{
}

// The handlers capture this, so the table must not be used after the model is destroyed;
// CSimInstrument rebuilds its table whenever it changes the model.
void CSimFqxModel::install(CScpiCommandTable& cTable)
{
    CSimSensorModel::install(cTable);
    addCommand(cTable, "[SENSe]:INPut:ATTenuation:AUTO", [this](CScpiRequest& cRequest) {
        takeSwitch(cRequest, m_cFqx.bAttenuationAuto);
    });
    addCommand(cTable, "[SENSe]:INPut:ATTenuation", [this](CScpiRequest& cRequest) {
        double dDb = 0.0;
        // Only exactly 0 and 30 dB are accepted. The value is stored even while automatic
        // attenuation is on, and does not switch it off.
        if (parseScpiNumber(cRequest.arguments(), dDb) && (dDb == 0.0 || dDb == 30.0))
            m_cFqx.dAttenuation = dDb;
        else
            cRequest.pushIllegalValue();
    });
    addCommand(cTable, "[SENSe]:INPut:ATTenuation?", [this](CScpiRequest& cRequest) {
        // With the defaults, a client that sends 30 still reads 0, the automatic choice; once AUTO
        // is switched off it reads 30.
        cRequest.reply(formatScpiNumber(m_cFqx.bAttenuationAuto ? m_dAutoAttenuation : m_cFqx.dAttenuation));
    });
    addCommand(cTable, "[SENSe]:ROSCillator:SOURce", [this](CScpiRequest& cRequest) {
        takeWord(cRequest, { "INT", "REFIO", "CLKIO", "USB" }, m_cFqx.sReferenceSource);
    });
    addCommand(cTable, "[SENSe]:ROSCillator:REFerence:FREQuency", [this](CScpiRequest& cRequest) {
        takeNumber(cRequest, m_cFqx.dReferenceFrequency);
    });
    addCommand(cTable, "[SENSe]:BANDwidth:RESolution:TYPE:AUTO[:STATe]", [this](CScpiRequest& cRequest) {
        takeSwitch(cRequest, m_cFqx.bFilterAuto);
    });
    addCommand(cTable, "[SENSe]:BANDwidth:RESolution:TYPE", [this](CScpiRequest& cRequest) {
        takeWord(cRequest, { "FLAT", "NORM", "LTE", "W3GP" }, m_cFqx.sFilter);
    });
    addCommand(cTable, "[SENSe]:BANDwidth:RESolution:TYPE?", [this](CScpiRequest& cRequest) {
        // Follows the same rule as the attenuation: a fresh model answers NORM, the automatic
        // choice, and FLAT after automatic selection is switched off.
        cRequest.reply(m_cFqx.bFilterAuto ? m_sAutoFilter : m_cFqx.sFilter);
    });
    addCommand(cTable, "[SENSe]:BANDwidth:RESolution", [this](CScpiRequest& cRequest) {
        takeNumber(cRequest, m_cFqx.dResolutionBandwidth);
    });
    addCommand(cTable, "[SENSe]:BANDwidth:RESolution:CUValue?", [this](CScpiRequest& cRequest) {
        cRequest.reply(formatScpiNumber(m_cFqx.dResolutionBandwidth));
    });
    addCommand(cTable, "[SENSe]:FREQuency:TRACking[:STATe]", [this](CScpiRequest& cRequest) {
        takeSwitch(cRequest, m_cFqx.bTracking);
    });
    addCommand(cTable, "[SENSe]:FREQuency:TRACking:CUValue:STATe?", [this](CScpiRequest& cRequest) {
        cRequest.reply(m_cFqx.bTracking ? "1" : "0");
    });
    addCommand(cTable, "[SENSe]:FREQuency:TRACking:FREQuency?", [this](CScpiRequest& cRequest) {
        cRequest.reply(formatScpiNumber(m_dTrackedFrequency));
    });
    addCommand(cTable, "[SENSe]:AVERage:TYPE", [this](CScpiRequest& cRequest) {
        takeWord(cRequest, { "POW", "VID", "LIN" }, m_cFqx.sAveraging);
    });
    addCommand(cTable, "[SENSe]:AVERage:TYPE?", [this](CScpiRequest& cRequest) { cRequest.reply(m_cFqx.sAveraging); });
    installCapture(cTable);
}

void CSimFqxModel::reset()
{
    CSimSensorModel::reset();
    // A new Settings object brings back the defaults in the class definition, so a setting added
    // there is reset without a change here. The values below repeat the initial values of their
    // members and have to be kept equal to them.
    m_cFqx = Settings();
    m_iRecordLength = 1024;
    m_sIqForm = "IQP";
    // The iq.* and fqx.* values stay as configured, and the noise generator goes on from where it
    // was instead of being seeded again.
    m_cTrigger.clear();
}

// Keys not handled here go on to the sensor model, whose result tells CSimInstrument whether the
// key is unknown or its value invalid.
CSimModel::EProperty CSimFqxModel::setProperty(const std::string& sKey, const std::string& sValue, std::string& sError)
{
    if (sKey == "fqx.autofilter") {
        m_sAutoFilter = sValue;
        return EProperty::E_SET;
    }
    if (sKey == "iq.offset") {
        double dOffset = 0.0;
        // The limit uses the sample rate in force now, so an iq.srate that widens it has to come
        // first: at the default 1e6, 400000 is accepted and 500000 is not. Writing the test as a
        // negated "less than" also refuses NaN.
        if (!parseScpiNumber(sValue, dOffset) || !(std::fabs(dOffset) < m_dSampleRate / 2.0)) {
            sError = "iq.offset takes a frequency in Hz below half the sample rate in magnitude, not '" + sValue + "'";
            return EProperty::E_INVALID;
        }
        m_dToneOffset = dOffset;
        m_bToneOffsetSet = true;
        return EProperty::E_SET;
    }
    if (sKey == "iq.seed") {
        double dSeed = 0.0;
        // The bound of 1e15 lies below 2^53, up to which a double holds each whole number exactly,
        // so the conversion to uint64_t loses nothing. NaN is caught by the comparison with floor,
        // since it is unequal to itself.
        if (!parseScpiNumber(sValue, dSeed) || dSeed < 0.0 || dSeed != std::floor(dSeed) || dSeed > 1e15) {
            sError = "iq.seed takes a whole number of 0 or more, not '" + sValue + "'";
            return EProperty::E_INVALID;
        }
        m_cRandom.seed(uint64_t(dSeed));
        return EProperty::E_SET;
    }
    if (sKey == "iq.srate" || sKey == "iq.tone" || sKey == "iq.noise") {
        double dValue = 0.0;
        // The negated comparison refuses NaN along with negative numbers. Zero is fine for the two
        // powers but not for the sample rate.
        if (!parseScpiNumber(sValue, dValue) || !(dValue >= 0.0) || (sKey == "iq.srate" && dValue == 0.0)) {
            sError = sKey + " takes a number " + (sKey == "iq.srate" ? "above 0" : "of 0 or more") + ", not '" + sValue + "'";
            return EProperty::E_INVALID;
        }
        (sKey == "iq.srate" ? m_dSampleRate : sKey == "iq.tone" ? m_dTonePower : m_dNoisePower) = dValue;
        return EProperty::E_SET;
    }
    // A null target marks a key that is not one of this model's own.
    double* const pdTarget = sKey == "fqx.autoatt" ? &m_dAutoAttenuation : sKey == "fqx.tracked" ? &m_dTrackedFrequency : nullptr;
    if (!pdTarget)
        return CSimSensorModel::setProperty(sKey, sValue, sError);
    if (parseScpiNumber(sValue, *pdTarget))
        return EProperty::E_SET;
    sError = sKey + " takes a number, not '" + sValue + "'";
    return EProperty::E_INVALID;
}

} // namespace simvisa
