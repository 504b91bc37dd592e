/*
 * Builds a simulated power sensor from its type defaults, registers its commands and applies its
 * configuration keys. A key is offered to the continuous-average part, then to the firmware part,
 * then to the keys handled here, and last to the base model. Values in m_cSettings fall back to
 * their defaults on a reset, while limits, texts and the calibration block stay as configured.
 */
#include "CSimSensorModel.h"

#include "SimScpiArgs.h"
#include "SimText.h"

namespace simvisa {

namespace {

bool takeNumber(const std::string& sKey, const std::string& sValue, double& dValue, std::string& sError)
{
    if (parseScpiNumber(sValue, dValue))
        return true;
    sError = sKey + " takes a number, not '" + sValue + "'";
    return false;
}

bool takeText(const std::string& sKey, const std::string& sValue, std::string& sText, std::string& sError)
{
    if (unescapeBytes(sValue, sText))
        return true;
    sError = "malformed escape in the " + sKey + " text '" + sValue + "'";
    return false;
}

// A ZRM18S as the sensor database describes the type.
const CSimSensorModel::TypeDefaults s_cZrm18s = {"VALDMARK,ZRM18S,1424.0005K02/100000,16.01.00", 10e6, 18e9, -70.0, 23.0};

} // namespace

CSimSensorModel::CSimSensorModel() : CSimSensorModel(s_cZrm18s)
{
}

CSimSensorModel::CSimSensorModel(const TypeDefaults& cType)
    : m_dFrequencyMin(cType.dFrequencyMin)
    , m_dFrequencyMax(cType.dFrequencyMax)
    , m_dPowerMin(cType.dPowerMin)
    , m_dPowerMax(cType.dPowerMax)
{
    // The base class holds the identification, so it cannot join the initializer list.
    setIdentification(cType.pszIdentification);
}

void CSimSensorModel::install(CScpiCommandTable& cTable)
{
    CSimModel::install(cTable);
    m_cContav.install(cTable);
    installSystem(cTable);
    installZeroing(cTable);
    installLimits(cTable);
    installSParameters(cTable);
    installFirmware(cTable);
    installNetwork(cTable);
    installCalData(cTable);
}

void CSimSensorModel::reset()
{
    CSimModel::reset();
    m_cContav.reset();
    // Both values are read before the assignment below wipes them. With spd.fixed at select and
    // set 3 chosen, a reset keeps 3 but turns the state back to false; with none, the set returns
    // to 1 as well.
    const int iSelect = m_cSettings.iSParamSelect;
    const bool bState = m_cSettings.bSParamState;
    m_cSettings = Settings();
    // A fixed part of the correction is the sensor's own, not a setting.
    if (m_eSParamFixed == EFixed::E_SELECT)
        m_cSettings.iSParamSelect = iSelect;
    if (m_eSParamFixed == EFixed::E_STATE)
        m_cSettings.bSParamState = bState;
}

CSimModel::EProperty CSimSensorModel::setProperty(const std::string& sKey, const std::string& sValue, std::string& sError)
{
    // Only E_UNKNOWN lets the search go on, so a bad value stops at the part that owns the key and
    // is not reported as an unknown key.
    const EProperty eContav = m_cContav.setProperty(sKey, sValue, sError);
    if (eContav != EProperty::E_UNKNOWN)
        return eContav;
    const EProperty eFirmware = setFirmwareProperty(sKey, sValue, sError);
    if (eFirmware != EProperty::E_UNKNOWN)
        return eFirmware;
    bool bOk = true;
    double dNumber = 0.0;
    if (sKey == "info") {
        bOk = takeText(sKey, sValue, m_sInfo, sError);
        m_bInfoGiven = bOk;
    } else if (sKey == "selftest") {
        bOk = takeText(sKey, sValue, m_sSelfTest, sError);
    } else if (sKey == "spd.list") {
        bOk = takeText(sKey, sValue, m_sSParamList, sError);
    } else if (sKey == "cal.data") {
        bOk = parseBlockData(sValue, m_sCalData, sError);
    } else if (sKey == "zero.duration") {
        uint64_t iMs = 0;
        // Parsing into a local keeps the previous duration when the text is bad.
        bOk = parseUnsigned(sValue, iMs);
        if (bOk)
            m_iZeroDurationMs = iMs;
        else
            sError = "zero.duration takes milliseconds, not '" + sValue + "'";
    } else if (sKey == "spd.select" || sKey == "spd.state") {
        bOk = takeNumber(sKey, sValue, dNumber, sError);
        // The cast drops the fraction, so 2.7 selects set 2; for spd.state any nonzero number
        // means on.
        if (bOk && sKey == "spd.select")
            m_cSettings.iSParamSelect = int(dNumber);
        else if (bOk)
            m_cSettings.bSParamState = dNumber != 0.0;
    } else if (sKey == "spd.fixed") {
        if (sValue == "none")
            m_eSParamFixed = EFixed::E_NONE;
        else if (sValue == "select")
            m_eSParamFixed = EFixed::E_SELECT;
        else if (sValue == "state")
            m_eSParamFixed = EFixed::E_STATE;
        else {
            sError = "spd.fixed takes none, select or state, not '" + sValue + "'";
            bOk = false;
        }
    } else {
        // trigger.level points into m_cSettings, so a reset returns it to 1e-6, unlike the limits
        // beside it.
        double* const pdTarget = sKey == "frequency.min" ? &m_dFrequencyMin
            : sKey == "frequency.max"                    ? &m_dFrequencyMax
            : sKey == "trigger.level"                    ? &m_cSettings.dTriggerLevel
            : sKey == "trigger.min"                      ? &m_dTriggerMin
            : sKey == "trigger.max"                      ? &m_dTriggerMax
            : sKey == "statref.min"                      ? &m_dStatRefMin
            : sKey == "statref.max"                      ? &m_dStatRefMax
                                                         : nullptr;
        // Keys such as idn and opt end up here; the base model also gives the final E_UNKNOWN for
        // a key that no part owns.
        if (!pdTarget)
            return CSimModel::setProperty(sKey, sValue, sError);
        bOk = takeNumber(sKey, sValue, *pdTarget, sError);
    }
    return bOk ? EProperty::E_SET : EProperty::E_INVALID;
}

} // namespace simvisa
