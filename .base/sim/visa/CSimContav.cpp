/*
 * Answers the SCPI commands of a simulated power sensor through handlers that install() puts into
 * a command table. No timer runs: start() only notes an end time on CSimClock, and the INITiate,
 * event, condition and fetch handlers call update() first, which ends a measurement that is due,
 * latches its edge and draws the results. Fetches answer from these stored results until the next
 * start() or reset() invalidates them. The settings are kept as text and read when needed, while
 * the values given to setProperty() shape what is drawn and how long it takes.
 */
#include "CSimContav.h"

#include "CSimClock.h"
#include "SimScpiArgs.h"
#include "SimText.h"

#include <algorithm>
#include <cmath>

namespace simvisa {

namespace {

using Setting = CSimSettings::Setting;

// The settings of continuous average and of the antennas, with their values
// after power-on.
const Setting s_aContavSettings[] = {
    { "[SENSe]:FUNCtion", "\"POW:AVG\"", false },
    { "[SENSe]:POWer:AVG:BUFFer:STATe", "OFF", false },
    { "[SENSe]:AVERage:TCONtrol", "MOV", false },
    { "[SENSe]:CORRection:OFFSet", "0", true },
    { "[SENSe]:CORRection:OFFSet:STATe", "OFF", false },
    { "[SENSe]:CORRection:DCYCle", "1", true },
    { "[SENSe]:CORRection:DCYCle:STATe", "OFF", false },
    { "[SENSe]:SGAMma:MAGNitude", "0", true },
    { "[SENSe]:SGAMma:PHASe", "0", true },
    { "[SENSe]:SGAMma:CORRection:STATe", "OFF", false },
    { "[SENSe]:POWer:AVG:APERture", "0.001", true },
    { "[SENSe]:POWer:AVG:SMOothing:STATe", "OFF", false },
    { "[SENSe]:AVERage[:STATe]", "ON", false },
    { "[SENSe]:AVERage:COUNt:AUTO", "ON", false },
    { "[SENSe]:AVERage:COUNt:AUTO:TYPE", "RES", false },
    { "[SENSe]:AVERage:COUNt:AUTO:RESolution", "3", true },
    { "[SENSe]:AVERage:COUNt", "16", true },
    { "TRIGger:SOURce", "IMM", false },
    { "CALCulate:FEED", "\"POW:AVER\"", false },
    { "STATus:OPERation:MEASuring:NTRansition", "0", true },
    { "STATus:OPERation:MEASuring:PTRansition", "2", true },
    { "STATus:OPERation:TRIGgering:NTRansition", "0", true },
    { "STATus:OPERation:TRIGgering:PTRansition", "2", true },
    { "[SENSe]:CHANnel1:ENABle", "1", false },
    { "[SENSe]:CHANnel2:ENABle", "1", false },
    { "[SENSe]:CHANnel3:ENABle", "1", false },
    { "SOURce:FREQuency[:CW]", "1e+09", true },
    { "CONTrol1:APOWer:STATe", "OFF", false },
    { "CONTrol2:APOWer:STATe", "OFF", false },
    { "CONTrol3:APOWer:STATe", "OFF", false },
    { "OUTPut1:STATe", "OFF", false },
    { "OUTPut2:STATe", "OFF", false },
    { "OUTPut3:STATe", "OFF", false },
    // Statistics and timeslot.
    { "[SENSe]:BWIDth:VIDeo", "FULL", false },
    { "[SENSe]:STATistics:SCALe:X:RLEVel", "-30", true },
    { "[SENSe]:STATistics:SCALe:X:RANGe", "50", true },
    { "[SENSe]:STATistics:SCALe:X:POINts", "200", true },
    { "[SENSe]:STATistics:TIME", "0.01", true },
    { "[SENSe]:TRACe:AVERage:STATe", "OFF", false },
    { "[SENSe]:TRACe:AVERage:COUNt", "1", true },
    { "[SENSe]:TRACe:AVERage:TCONtrol", "MOV", false },
    { "[SENSe]:POWer:TSLot:AVG:COUNt", "8", true },
    { "[SENSe]:POWer:TSLot:AVG:WIDTh", "0.001", true },
    { "[SENSe]:TIMing:EXCLude:STARt", "0", true },
    { "[SENSe]:TIMing:EXCLude:STOP", "0", true },
    { "TRIGger:EXTernal2:IMPedance", "HIGH", false },
    { "TRIGger:SLOPe", "POS", false },
    { "TRIGger:COUNt", "1", true },
    { "TRIGger:DELay", "0", true },
    { "TRIGger:DTIMe", "0", true },
    { "TRIGger:HOLDoff", "0", true },
    { "TRIGger:HYSTeresis", "0", true },
    { "TRIGger:ATRigger:STATe", "OFF", false },
};

// These spell the patterns exactly as in the table above, because settings are looked up by that
// text; a pattern changed there must change here too.
const char s_szCount[] = "[SENSe]:AVERage:COUNt";
const char s_szAutoCount[] = "[SENSe]:AVERage:COUNt:AUTO";
const char s_szAperture[] = "[SENSe]:POWer:AVG:APERture";
// Indexed like m_adAntenna and m_adAntennaLevel: entry 0 belongs to antenna 1, and the index is
// also the antenna's bit in the mask given to m_cTrace.draw().
const char* const s_apszEnables[3] = { "[SENSe]:CHANnel1:ENABle", "[SENSe]:CHANnel2:ENABle",
                                       "[SENSe]:CHANnel3:ENABle" };

// The value of a measurement that is not a number (SCPI's NaN).
constexpr double s_dNotANumber = 9.91e37;
// Bit 1 as a mask, tested in the transition filters of the measuring and the triggering registers
// alike.
constexpr int s_iMeasuringBit = 2;
// The measuring bit of the operation status register.
constexpr int s_iOperationMeasuring = 16;
constexpr int s_iAutoCount = 16;

// Strips one pair of matching quotes, so that "POW:AVG" and 'POW:AVG' both compare as POW:AVG.
// Text with unequal ends, or a lone quote character, comes back only trimmed.
std::string unquoted(std::string sText)
{
    sText = trimmed(sText);
    if (sText.size() >= 2 && (sText.front() == '"' || sText.front() == '\'') && sText.back() == sText.front())
        return sText.substr(1, sText.size() - 2);
    return sText;
}

// The patterns here are all well formed.
void addHandler(CScpiCommandTable& cTable, const std::string& sPattern, ScpiHandler fHandler)
{
    CSimModel::addCommand(cTable, sPattern.c_str(), std::move(fHandler));
}

} // namespace

// The generator is seeded from random_device, so a test must not count on repeated noise; with
// cav.noise at 0 the drawn powers are exact.
CSimContav::CSimContav() : m_cSettings(s_aContavSettings), m_cRandom(std::random_device{}())
{
    reset();
}

// Puts settings, registers and measurement state back to power-on. Values this class took through
// setProperty(), such as cav.level or serr.queue, are kept, while the result count behind
// overload.every starts again at 0. m_iEndMs and the old result texts may stay, because
// m_bMeasuring and m_bHaveValues guard their use.
void CSimContav::reset()
{
    m_cSettings.reset();
    m_cTrace.reset();
    m_bMeasuring = false;
    m_bAwaitingTrigger = false;
    m_iMeasEvent = 0;
    m_iTrigEvent = 0;
    m_bHaveValues = false;
    m_iResults = 0;
}

// The handlers capture this, so the object must stay at its address for as long as cTable can call
// them.
void CSimContav::install(CScpiCommandTable& cTable)
{
    addSettings(cTable);
    addMeasurement(cTable);
    m_cTrace.install(cTable);
}

void CSimContav::addSettings(CScpiCommandTable& cTable)
{
    for (const Setting& cSetting : m_cSettings) {
        // Copied out of the setting because the handlers capture it by value and run long after
        // this loop has ended.
        const std::string sPattern = cSetting.pszPattern;
        const bool bNumber = cSetting.bNumber;
        addHandler(cTable, sPattern, [this, sPattern, bNumber](CScpiRequest& cRequest) {
            double dValue = 0.0;
            // The parsed number serves only as a check: the text itself is stored, so 1E9 is
            // answered as 1E9 and not reformatted. Settings that are not numbers are stored
            // whatever their text.
            if (bNumber && !parseScpiReal(cRequest.arguments(), dValue)) {
                cRequest.pushIllegalValue();
                return;
            }
            m_cSettings[sPattern] = trimmed(cRequest.arguments());
        });
        addHandler(cTable, sPattern + "?", [this, sPattern](CScpiRequest& cRequest) {
            cRequest.reply(m_cSettings[sPattern]);
        });
    }
    // With automatic averaging the sensor chooses its own count.
    addHandler(cTable, std::string(s_szCount) + "?", [this](CScpiRequest& cRequest) {
        // COUNt 4 with AUTO at ON is answered with 16; after AUTO OFF the answer is 4.
        cRequest.reply(std::to_string(averageCount()));
    });
}

void CSimContav::addMeasurement(CScpiCommandTable& cTable)
{
    addHandler(cTable, "INITiate[:IMMediate]", [this](CScpiRequest& cRequest) {
        // A measurement whose time is over must be ended first, or its busy flag would refuse this
        // start with -213.
        update();
        if (m_bMeasuring) {
            cRequest.pushError(-213, "Init ignored");
            return;
        }
        start();
    });
    // Only the flag drops: no edge is latched and nothing is drawn. As start() has cleared the
    // earlier values, a fetch after an abort in mid-measurement gets -230.
    addHandler(cTable, "ABORt", [this](CScpiRequest&) { m_bMeasuring = false; });
    // Has an effect only while a started measurement waits for its trigger. The measurement time
    // then begins here, not at INITiate: with the default 16 ms and a trigger at 500 ms, the end
    // is at 516 ms.
    addHandler(cTable, "TRIGger[:IMMediate]", [this](CScpiRequest&) {
        if (!m_bMeasuring || !m_bAwaitingTrigger)
            return;
        m_bAwaitingTrigger = false;
        const double dTime = traceFunction() ? m_cTrace.measurementTime() : measurementTime();
        m_iEndMs = CSimClock::nowMs() + uint64_t(std::llround(dTime * 1000.0));
    });
    // Accepted without effect: drawValues() starts from the configured levels each time, so there
    // is no running average to clear.
    addHandler(cTable, "[SENSe]:AVERage:RESet", [](CScpiRequest&) {});
    addHandler(cTable, "STATus:OPERation:MEASuring[:EVENt]?", [this](CScpiRequest& cRequest) {
        // An edge that is due by now must be latched before the register is read and cleared, or
        // it would be missing from this answer.
        update();
        cRequest.reply(std::to_string(eventRegister(m_iMeasEvent)));
    });
    addHandler(cTable, "STATus:OPERation:TRIGgering[:EVENt]?", [this](CScpiRequest& cRequest) {
        update();
        cRequest.reply(std::to_string(eventRegister(m_iTrigEvent)));
    });
    addHandler(cTable, "STATus:OPERation:MEASuring:CONDition?", [this](CScpiRequest& cRequest) {
        update();
        cRequest.reply(m_bMeasuring ? "2" : "0");
    });
    addHandler(cTable, "STATus:OPERation:CONDition?", [this](CScpiRequest& cRequest) {
        update();
        cRequest.reply(m_bMeasuring ? std::to_string(s_iOperationMeasuring) : "0");
    });
    addHandler(cTable, "FETCh[:SCALar][:POWer][:AVG]?", [this](CScpiRequest& cRequest) {
        update();
        // start() clears the flag and drawValues() sets it, so this also refuses a fetch during a
        // measurement, and one after a trace measurement, whose result stays in m_cTrace.
        if (!m_bHaveValues) {
            cRequest.pushError(-230, "Data corrupt or stale");
            return;
        }
        // The selected function ranks above CALCulate:FEED: the feed counts only when none of the
        // three tests here applies.
        if (isFunction("POW:ACLR:AVG")) {
            cRequest.reply(aclrAnswer());
            return;
        }
        if (timeslotFunction()) {
            cRequest.reply(m_sSlots);
            return;
        }
        if (statisticsFunction()) {
            cRequest.reply(m_sCurve);
            return;
        }
        // Any feed other than POW:PEAK answers the average.
        const bool bPeak = equalsIgnoreCase(unquoted(m_cSettings["CALCulate:FEED"]), "POW:PEAK");
        cRequest.reply(formatScpiNumber(bPeak ? m_dPeak : m_dAverage));
    });
    addHandler(cTable, "FETCh:ALL?", [this](CScpiRequest& cRequest) {
        update();
        if (!m_bHaveValues) {
            cRequest.pushError(-230, "Data corrupt or stale");
            return;
        }
        cRequest.reply(formatScpiNumber(m_adAntenna[0]) + "," + formatScpiNumber(m_adAntenna[1]) + "," + formatScpiNumber(m_adAntenna[2]));
    });
    addHandler(cTable, "SYSTem:SERRor?", [this](CScpiRequest& cRequest) {
        // Scripted answers are used up one per query and hide the overload state until the queue
        // is empty.
        if (!m_cErrorAnswers.empty()) {
            cRequest.reply(m_cErrorAnswers.front());
            m_cErrorAnswers.pop_front();
            return;
        }
        cRequest.reply(overloaded() ? "1,\"Sensor overload\"" : "0,\"No error\"");
    });
}

// Values that need a check are checked before they are assigned, so an invalid one leaves the
// former value in force and is explained in sError. Keys not handled here go to m_cTrace, whose
// verdict is returned.
CSimModel::EProperty CSimContav::setProperty(const std::string& sKey, const std::string& sValue, std::string& sError)
{
    double dValue = 0.0;
    if (sKey == "cav.level" || sKey == "cav.noise") {
        // A level of 0 is refused, as drawCurve() divides by the mean power; a noise of 0 is
        // allowed and makes noisy() exact.
        if (!parseScpiReal(sValue, dValue) || dValue < 0.0 || (sKey == "cav.level" && dValue == 0.0)) {
            sError = sKey + " takes a number " + (sKey == "cav.level" ? "above 0" : "of 0 or more") + ", not '" + sValue + "'";
            return CSimModel::EProperty::E_INVALID;
        }
        (sKey == "cav.level" ? m_dLevel : m_dNoise) = dValue;
        return CSimModel::EProperty::E_SET;
    }
    if (sKey == "cav.meastime") {
        if (sValue == "auto") {
            // Negative input is refused below, so a value under 0 can only mean that the time
            // follows the set-up.
            m_dMeasTime = -1.0;
            return CSimModel::EProperty::E_SET;
        }
        if (!parseScpiReal(sValue, dValue) || dValue < 0.0) {
            sError = "cav.meastime takes seconds of 0 or more, or auto, not '" + sValue + "'";
            return CSimModel::EProperty::E_INVALID;
        }
        m_dMeasTime = dValue;
        return CSimModel::EProperty::E_SET;
    }
    if (sKey == "iq.meastime" || sKey == "aclr.meastime") {
        const bool bIq = sKey == "iq.meastime";
        // Both markers, s_dFollow and s_dNever, are negative and typed numbers below 0 are
        // refused, so a configured time cannot be mistaken for either.
        double& dTarget = bIq ? m_dIqMeasTime : m_dAclrMeasTime;
        if (sValue == "auto") {
            dTarget = s_dFollow;
            return CSimModel::EProperty::E_SET;
        }
        if (bIq && sValue == "never") {
            dTarget = s_dNever;
            return CSimModel::EProperty::E_SET;
        }
        if (!parseScpiReal(sValue, dValue) || dValue < 0.0) {
            sError = sKey + " takes seconds of 0 or more, " + (bIq ? "auto or never" : "or auto") + ", not '" + sValue + "'";
            return CSimModel::EProperty::E_INVALID;
        }
        dTarget = dValue;
        return CSimModel::EProperty::E_SET;
    }
    if (sKey == "aclr.fields" || sKey == "overload.every") {
        // The upper limit keeps the casts below within the range of their targets.
        if (!parseScpiReal(sValue, dValue) || dValue < 0.0 || dValue != std::floor(dValue) || dValue > 1e6) {
            sError = sKey + " takes a whole number of 0 or more, not '" + sValue + "'";
            return CSimModel::EProperty::E_INVALID;
        }
        if (sKey == "aclr.fields")
            m_iAclrFields = int(dValue);
        else
            m_iOverloadEvery = uint64_t(dValue);
        return CSimModel::EProperty::E_SET;
    }
    if (sKey == "cav.overload") {
        if (sValue != "yes" && sValue != "no") {
            sError = "cav.overload takes yes or no, not '" + sValue + "'";
            return CSimModel::EProperty::E_INVALID;
        }
        m_bOverload = sValue == "yes";
        return CSimModel::EProperty::E_SET;
    }
    if (sKey == "serr.queue") {
        // A new script replaces the answers not yet read instead of adding to them.
        m_cErrorAnswers.clear();
        for (const std::string& sAnswer : split(sValue, "|"))
            m_cErrorAnswers.push_back(sAnswer);
        return CSimModel::EProperty::E_SET;
    }
    if (sKey == "aclr.values") {
        const std::vector<std::string> asValues = split(sValue, ",");
        // aclrAnswer() indexes the last entry, so the stored text must never be without values.
        bool bValid = asValues.size() == 5;
        for (size_t i = 0; bValid && i < asValues.size(); ++i)
            bValid = parseScpiReal(asValues[i], dValue) && dValue >= 0.0;
        if (!bValid) {
            sError = "aclr.values takes five powers of 0 or more separated by ',', not '" + sValue + "'";
            return CSimModel::EProperty::E_INVALID;
        }
        m_sAclrValues = sValue;
        return CSimModel::EProperty::E_SET;
    }
    if (sKey == "ota.levels") {
        const std::vector<std::string> asLevels = split(sValue, ",");
        // Parsed into a local array first, so that a list with a bad third entry changes none of
        // the three levels.
        double adLevels[3] = {};
        bool bValid = asLevels.size() == 3;
        for (size_t i = 0; bValid && i < 3; ++i)
            bValid = parseScpiReal(asLevels[i], adLevels[i]) && adLevels[i] > 0.0;
        if (!bValid) {
            sError = "ota.levels takes three levels above 0 separated by ',', not '" + sValue + "'";
            return CSimModel::EProperty::E_INVALID;
        }
        std::copy(adLevels, adLevels + 3, m_adAntennaLevel);
        return CSimModel::EProperty::E_SET;
    }
    if (sKey == "tsl.trigger") {
        if (sValue != "never" && sValue != "auto") {
            sError = "tsl.trigger takes never or auto, not '" + sValue + "'";
            return CSimModel::EProperty::E_INVALID;
        }
        m_bTslNeverTriggers = sValue == "never";
        return CSimModel::EProperty::E_SET;
    }
    return m_cTrace.setProperty(sKey, sValue, sError);
}

double CSimContav::number(const char* pszPattern) const
{
    return m_cSettings.number(pszPattern);
}

// ON in any case and 1 count as on; any other text, and a pattern that is not found, count as off.
bool CSimContav::isOn(const char* pszPattern) const
{
    const std::string* pValue = m_cSettings.find(pszPattern);
    return pValue && (equalsIgnoreCase(*pValue, "ON") || trimmed(*pValue) == "1");
}

// The lower limit of 1 matters to noisy(), which divides by the square root of this count: a
// stored count of 0 is used as 1.
int CSimContav::averageCount() const
{
    if (isOn(s_szAutoCount))
        return s_iAutoCount;
    return std::max(1, int(number(s_szCount)));
}

// Seconds. A configured cav.meastime, 0 included, wins over everything; otherwise the power-on
// settings give 0.001 s * 16 = 0.016 s.
double CSimContav::measurementTime()
{
    if (m_dMeasTime >= 0.0)
        return m_dMeasTime;
    return statisticsFunction() ? number("[SENSe]:STATistics:TIME") : number(s_szAperture) * averageCount();
}

bool CSimContav::isFunction(const char* pszFunction)
{
    return equalsIgnoreCase(unquoted(m_cSettings["[SENSe]:FUNCtion"]), pszFunction);
}

// Entries past the last value repeat it: 7 fields answer the five values and then the fifth twice
// more, 2 fields only the first two, and 0 fields an empty text.
std::string CSimContav::aclrAnswer() const
{
    const std::vector<std::string> asValues = split(m_sAclrValues, ",");
    std::string sAnswer;
    for (int i = 0; i < m_iAclrFields; ++i) {
        if (i > 0)
            sAnswer += ",";
        sAnswer += trimmed(asValues[std::min(size_t(i), asValues.size() - 1)]);
    }
    return sAnswer;
}

// A non-zero overload.every takes precedence over cav.overload. With 3, the overload shows after
// results 3, 6 and so on, and lasts until the next result is counted. The test for a first result
// is needed because 0 % n is 0 too.
bool CSimContav::overloaded() const
{
    if (m_iOverloadEvery > 0)
        return m_iResults > 0 && m_iResults % m_iOverloadEvery == 0;
    return m_bOverload;
}

bool CSimContav::traceFunction()
{
    return equalsIgnoreCase(unquoted(m_cSettings["[SENSe]:FUNCtion"]), "XTIM:POW");
}

bool CSimContav::timeslotFunction()
{
    return equalsIgnoreCase(unquoted(m_cSettings["[SENSe]:FUNCtion"]), "POW:TSL:AVG");
}

bool CSimContav::statisticsFunction()
{
    return isFunction("XPOW:CCDF") || isFunction("XPOW:CDF") || isFunction("XPOW:PDF");
}

double CSimContav::offsetDb() const
{
    return isOn("[SENSe]:CORRection:OFFSet:STATe") ? number("[SENSe]:CORRection:OFFSet") : 0.0;
}

// The offset as a factor on power: 10 dB gives 10, and no active offset gives 1.
double CSimContav::offsetGain()
{
    return std::pow(10.0, offsetDb() / 10.0);
}

// Invalidates the former results, sets the end time and latches the edges of the start. Callers
// must have ruled out a running measurement, since its end time would be overwritten.
void CSimContav::start()
{
    m_bMeasuring = true;
    m_bHaveValues = false;
    const bool bTrace = traceFunction();
    if (bTrace)
        m_cTrace.discard();
    m_bAwaitingTrigger = (bTrace && m_cTrace.waitsForTrigger()) || (timeslotFunction() && m_bTslNeverTriggers);
    double dTime = bTrace ? m_cTrace.measurementTime() : measurementTime();
    // Only the I/Q capture and the ACLR function have a time of their own; a negative one keeps
    // the time chosen above, and s_dNever also makes the measurement wait.
    const double dOwn = isFunction("XTIM:VOLT:IQ") ? m_dIqMeasTime : isFunction("POW:ACLR:AVG") ? m_dAclrMeasTime : s_dFollow;
    if (dOwn >= 0.0)
        dTime = dOwn;
    m_bAwaitingTrigger = m_bAwaitingTrigger || dOwn == s_dNever;
    // While waiting, the end lies at the largest time, so update() does not end the measurement;
    // the TRIGger handler replaces it with a real one. Seconds are rounded to whole milliseconds,
    // so 0.0004 s ends at once.
    m_iEndMs = m_bAwaitingTrigger ? UINT64_MAX : CSimClock::nowMs() + uint64_t(std::llround(dTime * 1000.0));
    // The power-on filter is 2, so the rise is latched unless the client clears that bit.
    if (int(number("STATus:OPERation:MEASuring:PTRansition")) & s_iMeasuringBit)
        m_iMeasEvent |= s_iMeasuringBit;
    // The immediate trigger comes at once: its condition rises and falls.
    if (int(number("STATus:OPERation:TRIGgering:PTRansition")) & s_iMeasuringBit
        || int(number("STATus:OPERation:TRIGgering:NTRansition")) & s_iMeasuringBit)
        m_iTrigEvent |= s_iMeasuringBit;
}

// Ends a due measurement once: clearing m_bMeasuring makes further calls return at once, so one
// measurement gives one edge, one count and one set of values however often it is polled.
void CSimContav::update()
{
    if (!m_bMeasuring || CSimClock::nowMs() < m_iEndMs)
        return;
    m_bMeasuring = false;
    ++m_iResults;
    // This filter is 0 after power-on, so a client that waits for the end in the event register
    // must first set it to 2.
    if (int(number("STATus:OPERation:MEASuring:NTRansition")) & s_iMeasuringBit)
        m_iMeasEvent |= s_iMeasuringBit;
    if (traceFunction()) {
        unsigned uAntennas = 0;
        // Builds the antenna mask: antennas 1 and 3 enabled give binary 101, which is 5.
        for (unsigned i = 0; i < 3; ++i)
            uAntennas |= isOn(s_apszEnables[i]) ? 1u << i : 0u;
        m_cTrace.draw(offsetGain(), uAntennas);
    }
    else
        drawValues();
}

double CSimContav::noisy(double dLevel)
{
    return dLevel * offsetGain() * (1.0 + m_dNoise / std::sqrt(double(averageCount())) * m_cNormal(m_cRandom));
}

void CSimContav::drawValues()
{
    // Average and peak get separate noise, so their ratio is only close to 1.41 unless the noise
    // is 0.
    m_dAverage = noisy(m_dLevel);
    m_dPeak = noisy(1.41 * m_dLevel);
    for (int i = 0; i < 3; ++i)
        m_adAntenna[i] = isOn(s_apszEnables[i]) ? noisy(m_adAntennaLevel[i]) : s_dNotANumber;
    // The slots are drawn after each measurement outside the trace function, the curve only for a
    // statistics function.
    drawSlots();
    if (statisticsFunction())
        drawCurve();
    m_bHaveValues = true;
}

void CSimContav::drawCurve()
{
    // The power of a noise-like signal is exponentially distributed about its mean.
    const int iPoints = std::max(0, int(number("[SENSe]:STATistics:SCALe:X:POINts")));
    // Reference level and range are on a dB scale relative to 1 mW, hence the mean in mW below.
    // The mean carries the offset but no noise, so equal settings give an equal curve.
    const double dRefLevel = number("[SENSe]:STATistics:SCALe:X:RLEVel");
    const double dRange = number("[SENSe]:STATistics:SCALe:X:RANGe");
    const double dMeanMw = m_dLevel * offsetGain() * 1e3;
    const bool bDensity = isFunction("XPOW:PDF");
    std::string sCurve;
    for (int i = 0; i < iPoints; ++i) {
        // The last point lies exactly at the end of the range: 200 points from -30 over 50 reach
        // 20. A single point sits at the reference level, which avoids a division by 0.
        const double dLevel = iPoints > 1 ? dRefLevel + i * dRange / (iPoints - 1) : dRefLevel;
        // With a mean of 1 mW, the point at 0 dBm gives exp(-1), about 0.368.
        const double dAbove = std::exp(-std::pow(10.0, dLevel / 10.0) / dMeanMw);
        if (i > 0)
            sCurve += ";";
        sCurve += formatScpiNumber(bDensity ? dAbove / dMeanMw : dAbove);
    }
    m_sCurve = sCurve;
}

void CSimContav::drawSlots()
{
    // A burst every fourth slot, the slots between 3, 6 and 9 dB lower.
    const bool bAuxiliary = m_cTrace.auxiliary();
    const int iSlots = std::max(0, int(number("[SENSe]:POWer:TSLot:AVG:COUNt")));
    std::string sSlots;
    for (int i = 0; i < iSlots; ++i) {
        // The factor per slot is 1, 0.501, 0.251 and 0.126, then 1 again from the fifth slot on.
        const double dLevel = m_dLevel * std::pow(10.0, -0.3 * (i % 4));
        const double dAverage = noisy(dLevel);
        if (!sSlots.empty())
            sSlots += ",";
        sSlots += formatScpiNumber(dAverage);
        // The client then gets three values per slot, 24 for the default 8 slots, in the order
        // average, peak, random.
        if (bAuxiliary)
            sSlots += "," + formatScpiNumber(noisy(1.41 * dLevel)) + "," + formatScpiNumber(noisy(dLevel));
    }
    m_sSlots = sSlots;
}

// Reading clears the register, so an edge is reported to one query only.
int CSimContav::eventRegister(int& iEvent)
{
    const int iValue = iEvent;
    iEvent = 0;
    return iValue;
}

} // namespace simvisa
