// The ranges a sensor reports: frequency, trigger level (W) and statistics
// reference level (dBm).
#include "CSimSensorModel.h"

#include "SimScpiArgs.h"
#include "SimText.h"

#include <algorithm>

namespace simvisa {

namespace {

// A query with an optional "MIN" or "MAX": the matching value.
void replyLimited(CScpiRequest& cRequest, double dValue, double dMin, double dMax)
{
    // Case does not matter and both short and long forms are accepted, so "min" answers dMin. Any
    // other word is reported as an illegal value and gets no reply.
    const std::string sWhich = upper(trimmed(cRequest.arguments()));
    if (sWhich.empty())
        cRequest.reply(formatScpiNumber(dValue));
    else if (sWhich == "MIN" || sWhich == "MINIMUM")
        cRequest.reply(formatScpiNumber(dMin));
    else if (sWhich == "MAX" || sWhich == "MAXIMUM")
        cRequest.reply(formatScpiNumber(dMax));
    else
        cRequest.pushIllegalValue();
}

// A setting within [dMin, dMax].
void setLimited(CScpiRequest& cRequest, double& dValue, double dMin, double dMax)
{
    // Both limits are themselves allowed. A refused value leaves dValue as it was.
    double dNew = 0.0;
    if (!parseScpiNumber(cRequest.arguments(), dNew))
        cRequest.pushIllegalValue();
    else if (dNew < dMin || dNew > dMax)
        cRequest.pushError(-222, "Data out of range");
    else
        dValue = dNew;
}

} // namespace

// The handlers read the limits through this object on each call, so a range changed later applies
// without registering the commands again.
void CSimSensorModel::installLimits(CScpiCommandTable& cTable)
{
    addCommand(cTable, "[SENSe]:FREQuency[:CW]", [this](CScpiRequest& cRequest) {
        setLimited(cRequest, m_cSettings.dFrequency, m_dFrequencyMin, m_dFrequencyMax);
    });
    addCommand(cTable, "[SENSe]:FREQuency[:CW]?", [this](CScpiRequest& cRequest) {
        replyLimited(cRequest, m_cSettings.dFrequency, m_dFrequencyMin, m_dFrequencyMax);
    });
    // The sensor corrects a trigger level into its range.
    addCommand(cTable, "TRIGger:LEVel", [this](CScpiRequest& cRequest) {
        // Unlike the frequency, a level out of range raises no error: with limits of 1e-6 and 0.1,
        // sending 5 stores 0.1.
        double dNew = 0.0;
        if (!parseScpiNumber(cRequest.arguments(), dNew))
            cRequest.pushIllegalValue();
        else
            m_cSettings.dTriggerLevel = std::min(std::max(dNew, m_dTriggerMin), m_dTriggerMax);
    });
    addCommand(cTable, "TRIGger:LEVel?", [this](CScpiRequest& cRequest) {
        replyLimited(cRequest, m_cSettings.dTriggerLevel, m_dTriggerMin, m_dTriggerMax);
    });
    // The reference level limits move with the offset in effect at the time of the query: a limit
    // of -30 dBm with an offset of 10 dB is answered as -20.
    addCommand(cTable, "[SENSe]:STATistics:SCALe:X:RLEVel:MINimum?", [this](CScpiRequest& cRequest) {
        cRequest.reply(formatScpiNumber(m_dStatRefMin + m_cContav.offsetDb()));
    });
    addCommand(cTable, "[SENSe]:STATistics:SCALe:X:RLEVel:MAXimum?", [this](CScpiRequest& cRequest) {
        cRequest.reply(formatScpiNumber(m_dStatRefMax + m_cContav.offsetDb()));
    });
}

} // namespace simvisa
