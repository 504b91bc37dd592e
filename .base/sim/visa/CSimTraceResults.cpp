/*
 * Simulates the trace measurement of an instrument: its settings, its pulse analysis answers and
 * the block of trace data. install registers the commands, setProperty shapes the signal and
 * plants failures, and draw turns both into m_sBlock. The data query sends that block, so draw
 * must have run since the last reset. The command handlers keep a pointer to this object, which
 * must therefore stay at its address for as long as the table can call them.
 */
#include "CSimTraceResults.h"

#include "SimScpiArgs.h"
#include "SimText.h"

#include <cmath>
#include <cstring>
#include <vector>
#include <algorithm>

namespace simvisa {

namespace {

using Setting = CSimSettings::Setting;

// These patterns are also looked up from code. The lookup compares the exact text, so table and
// lookups share one constant.
const char s_szPoints[] = "[SENSe]:TRACe:POINts";
const char s_szTime[] = "[SENSe]:TRACe:TIME";
const char s_szOffset[] = "[SENSe]:TRACe:OFFSet:TIME";
const char s_szAux[] = "[SENSe]:AUXiliary";

// The trace and trigger settings, with their values after power-on.
const Setting s_aTraceSettings[] = {
    { s_szPoints, "256", true },
    { s_szTime, "0.001", true },
    { s_szOffset, "0", true },
    { "[SENSe]:TRACe:AVERage:COUNt", "1", true },
    { "[SENSe]:TRACe:AVERage[:STATe]", "OFF", false },
    { "[SENSe]:TRACe:AVERage:TCONtrol", "MOV", false },
    { "[SENSe]:TRACe:REALtime", "OFF", false },
    { s_szAux, "NONE", false },
    { "TRIGger:ATRigger[:STATe]", "OFF", false },
    { "TRIGger:EXTernal2:IMPedance", "LOW", false },
    { "TRIGger:SLOPe", "POS", false },
    { "TRIGger:COUNt", "1", true },
    { "TRIGger:DELay", "0", true },
    { "TRIGger:DTIMe", "0", true },
    { "TRIGger:HOLDoff", "0", true },
    { "TRIGger:HYSTeresis", "0", true },
    { "TRIGger:MASTer:STATe", "OFF", false },
    { "TRIGger:MASTer:PORT", "EXT1", false },
    { "[SENSe]:TRACe:MEASurement[:STATe]", "OFF", false },
    { "[SENSe]:TRACe:MEASurement:ALGorithm", "HIST", false },
    { "[SENSe]:TRACe:MEASurement:DEFine:DURation:REFerence", "50", true },
    { "[SENSe]:TRACe:MEASurement:DEFine:TRANsition:LREFerence", "10", true },
    { "[SENSe]:TRACe:MEASurement:DEFine:TRANsition:HREFerence", "90", true },
    { "[SENSe]:TRACe:MEASurement:OFFSet:TIME", "0", true },
    { "[SENSe]:TRACe:MEASurement:TIME", "0.001", true },
    { "[SENSe]:TRACe:MEASurement:TRANSition:ESAMpling:AUTO", "OFF", false },
};

// The pulse analysis answers, in the order the device object asks them: the
// pulse is a quarter of the trace time long and repeats every quarter of it.
enum class EPulse { E_DUTY, E_DURATION, E_PERIOD, E_RISE, E_RISE_AT, E_FALL, E_FALL_AT, E_TOP, E_BASE, E_AVERAGE,
                    E_FIXED };
struct PulseQuery
{
    const char* pszPattern;
    EPulse eKind;
    // Used for E_FIXED only; the other kinds compute their value.
    double dFixed;
};
const PulseQuery s_aPulseQueries[] = {
    { "[SENSe]:TRACe:MEASurement:PULSe:DCYCle?", EPulse::E_DUTY, 0 },
    { "[SENSe]:TRACe:MEASurement:PULSe:DURation?", EPulse::E_DURATION, 0 },
    { "[SENSe]:TRACe:MEASurement:PULSe:PERiod?", EPulse::E_PERIOD, 0 },
    { "[SENSe]:TRACe:MEASurement:TRANsition:POSitive:DURation?", EPulse::E_RISE, 0 },
    { "[SENSe]:TRACe:MEASurement:TRANsition:POSitive:OCCurrence?", EPulse::E_RISE_AT, 0 },
    { "[SENSe]:TRACe:MEASurement:TRANsition:POSitive:OVERshoot?", EPulse::E_FIXED, 1.5 },
    { "[SENSe]:TRACe:MEASurement:TRANsition:NEGative:DURation?", EPulse::E_FALL, 0 },
    { "[SENSe]:TRACe:MEASurement:TRANsition:NEGative:OCCurrence?", EPulse::E_FALL_AT, 0 },
    { "[SENSe]:TRACe:MEASurement:TRANsition:NEGative:OVERshoot?", EPulse::E_FIXED, 0.5 },
    { "[SENSe]:TRACe:MEASurement:POWer:AVG?", EPulse::E_AVERAGE, 0 },
    { "[SENSe]:TRACe:MEASurement:POWer:MIN?", EPulse::E_BASE, 0 },
    { "[SENSe]:TRACe:MEASurement:POWer:MAX?", EPulse::E_TOP, 0 },
    { "[SENSe]:TRACe:MEASurement:POWer:PULSe:TOP?", EPulse::E_TOP, 0 },
    { "[SENSe]:TRACe:MEASurement:POWer:PULSe:BASE?", EPulse::E_BASE, 0 },
    { "[SENSe]:TRACe:MEASurement:POWer:LREFerence?", EPulse::E_FIXED, 1e-4 },
    { "[SENSe]:TRACe:MEASurement:POWer:HREFerence?", EPulse::E_FIXED, 9e-4 },
    { "[SENSe]:TRACe:MEASurement:POWer:REFerence?", EPulse::E_FIXED, 5e-4 },
    { "[SENSe]:TRACe:MEASurement:TRANSition:ESAMpling:AUTO?", EPulse::E_FIXED, 1 },
    { "[SENSe]:TRACe:MEASurement:TRANSition:SPERiod?", EPulse::E_FIXED, 5e-8 },
};

constexpr double s_dBaseRatio = 1e-3; // the pulse base, 30 dB below its top
constexpr double s_dEdge = 1e-7;      // s, rise and fall
// Also keeps the point count at six digits or fewer, which the block header in draw relies on.
constexpr int s_iMaxPoints = 100000;


} // namespace

// The random seed makes the noise differ from run to run.
CSimTraceResults::CSimTraceResults() : m_cSettings(s_aTraceSettings), m_cRandom(std::random_device{}())
{
    reset();
}

// Only the command settings and the trace go. What setProperty set, such as level, duty, periods
// and failure counters, survives.
void CSimTraceResults::reset()
{
    m_cSettings.reset();
    m_bHaveTrace = false;
}

// Each setting gets a command that stores it and a query, the same pattern with "?", that returns
// it.
void CSimTraceResults::install(CScpiCommandTable& cTable)
{
    for (const Setting& cSetting : m_cSettings) {
        const std::string sPattern = cSetting.pszPattern;
        const bool bNumber = cSetting.bNumber;
        const bool bPoints = sPattern == s_szPoints;
        CSimModel::addCommand(cTable, cSetting.pszPattern, [this, sPattern, bNumber, bPoints](CScpiRequest& cRequest) {
            // Counts down on POINts commands only, because bPoints is tested first. With 3, two
            // commands pass and the third fails; the -1 then switches the failure off, so it
            // happens once.
            if (bPoints && m_iSetupFail > 0 && --m_iSetupFail == 0) {
                m_iSetupFail = -1;
                cRequest.pushError(-222, "Data out of range");
                return;
            }
            double dValue = 0.0;
            // A number must parse, while other settings need only be non-empty; their words are
            // not checked. The trimmed text is stored, so the query returns what was sent, and a
            // refused value leaves the old one.
            if (bNumber ? !parseScpiReal(cRequest.arguments(), dValue) : trimmed(cRequest.arguments()).empty())
                cRequest.pushIllegalValue();
            else
                m_cSettings[sPattern] = trimmed(cRequest.arguments());
        });
        CSimModel::addCommand(cTable, (sPattern + "?").c_str(),
                              [this, sPattern](CScpiRequest& cRequest) { cRequest.reply(m_cSettings[sPattern]); });
    }
    CSimModel::addCommand(cTable, "[SENSe]:TRACe:DATA?", [this](CScpiRequest& cRequest) {
        // m_iDataLeft is the number of answers still allowed, with a negative value for no limit.
        // With 2, two queries get the block and the third gets the error. draw does not refill it.
        if (!m_bHaveTrace || m_iDataLeft == 0) {
            cRequest.pushError(-230, "Data corrupt or stale");
            return;
        }
        if (m_iDataLeft > 0)
            --m_iDataLeft;
        // The block is sent as drawn, so repeated queries return the same values, noise included.
        cRequest.replyBlock(m_sBlock);
    });
    for (const PulseQuery& cQuery : s_aPulseQueries) {
        // The pointer leads into a static table, so it stays valid in the handler after the loop.
        const PulseQuery* pQuery = &cQuery;
        CSimModel::addCommand(cTable, cQuery.pszPattern, [this, pQuery](CScpiRequest& cRequest) {
            // Worked out at each query from the trace time then set. At 0.001 s the period is
            // 0.00025 s and the pulse a quarter of that, 0.0000625 s, which matches the duty of
            // 25.
            const double dPeriod = number(s_szTime) / 4.0;
            double dValue = pQuery->dFixed;
            switch (pQuery->eKind) {
            case EPulse::E_DUTY: dValue = 25.0; break;
            case EPulse::E_DURATION: dValue = dPeriod / 4.0; break;
            case EPulse::E_PERIOD: dValue = dPeriod; break;
            case EPulse::E_RISE: dValue = s_dEdge; break;
            case EPulse::E_RISE_AT: dValue = 0.0; break;
            case EPulse::E_FALL: dValue = 2.0 * s_dEdge; break;
            case EPulse::E_FALL_AT: dValue = dPeriod / 4.0; break;
            case EPulse::E_TOP: dValue = m_dLevel; break;
            case EPulse::E_BASE: dValue = m_dLevel * s_dBaseRatio; break;
            // A quarter of the period at the top and three quarters at the base: 0.25 + 0.75 *
            // 0.001 = 0.25075 of the level.
            case EPulse::E_AVERAGE: dValue = m_dLevel * (0.25 + 0.75 * s_dBaseRatio); break;
            case EPulse::E_FIXED: break;
            }
            cRequest.reply(formatScpiNumber(dValue));
        });
    }
}

// A refused value sets sError and changes nothing else. An unknown key gives E_UNKNOWN and leaves
// sError alone.
CSimModel::EProperty CSimTraceResults::setProperty(const std::string& sKey, const std::string& sValue,
                                                    std::string& sError)
{
    double dValue = 0.0;
    if (sKey == "trace.meastime" || sKey == "trace.level") {
        const bool bLevel = sKey == "trace.level";
        // The level must not be 0, because draw divides the base by it.
        if (!parseScpiReal(sValue, dValue) || dValue < 0.0 || (bLevel && dValue == 0.0)) {
            sError = sKey + " takes a number " + (bLevel ? "above 0" : "of 0 or more") + ", not '" + sValue + "'";
            return CSimModel::EProperty::E_INVALID;
        }
        (bLevel ? m_dLevel : m_dMeasTime) = dValue;
        return CSimModel::EProperty::E_SET;
    }
    // Compares the exact text, case included. bFirst tells whether the first word was given and is
    // written only on success.
    const auto choice = [&](const char* pszFirst, const char* pszSecond, bool& bFirst) {
        if (sValue != pszFirst && sValue != pszSecond) {
            sError = sKey + " takes " + pszFirst + " or " + pszSecond + ", not '" + sValue + "'";
            return CSimModel::EProperty::E_INVALID;
        }
        bFirst = sValue == pszFirst;
        return CSimModel::EProperty::E_SET;
    };
    if (sKey == "trace.duty" || sKey == "trace.base" || sKey == "trace.noise") {
        const bool bDuty = sKey == "trace.duty";
        if (!parseScpiReal(sValue, dValue) || dValue < 0.0 || (bDuty && (dValue == 0.0 || dValue > 1.0))) {
            sError = sKey + " takes a number " + (bDuty ? "above 0 and at most 1" : "of 0 or more") + ", not '" + sValue
                     + "'";
            return CSimModel::EProperty::E_INVALID;
        }
        (bDuty ? m_dDuty : sKey == "trace.base" ? m_dBase : m_dNoise) = dValue;
        return CSimModel::EProperty::E_SET;
    }
    if (sKey == "trace.period") {
        std::vector<double> adPeriods;
        // The whole list is checked before it replaces the old one, so one bad entry leaves the
        // old periods in use.
        for (const std::string& sPeriod : split(sValue, ",")) {
            if (!parseScpiReal(sPeriod, dValue) || dValue < 0.0) {
                sError = "trace.period takes seconds of 0 or more separated by ',', not '" + sValue + "'";
                return CSimModel::EProperty::E_INVALID;
            }
            adPeriods.push_back(dValue);
        }
        // A lone 0 empties the list, and draw goes back to a quarter of the trace time. A 0 within
        // a longer list stays and makes the trace drawn with it flat.
        m_adPeriods = adPeriods.size() == 1 && adPeriods[0] == 0.0 ? std::vector<double>() : adPeriods;
        m_iNextPeriod = 0;
        return CSimModel::EProperty::E_SET;
    }
    if (sKey == "trace.count" || sKey == "trace.setupfail" || sKey == "trace.datafail") {
        int iCount = -1;
        // 0 is allowed for the count, giving an empty trace, and for datafail, refusing the first
        // query. setupfail counts commands from 1, so 0 is refused there.
        if (!parseCount(sValue, sKey != "trace.setupfail", iCount)) {
            sError = sKey + " takes a whole number or none, not '" + sValue + "'";
            return CSimModel::EProperty::E_INVALID;
        }
        (sKey == "trace.count" ? m_iCount : sKey == "trace.setupfail" ? m_iSetupFail : m_iDataLeft) = iCount;
        return CSimModel::EProperty::E_SET;
    }
    if (sKey == "trace.trigger")
        return choice("never", "auto", m_bNeverTriggers);
    if (sKey == "trace.signal")
        return choice("pulse", "cw", m_bPulse);
    if (sKey == "trace.antennas") {
        bool bThree = false;
        const CSimModel::EProperty eResult = choice("3", "1", bThree);
        // bThree holds an answer only when the choice was accepted.
        if (eResult == CSimModel::EProperty::E_SET)
            m_iAntennas = bThree ? 3 : 1;
        return eResult;
    }
    return CSimModel::EProperty::E_UNKNOWN;
}

// Only RNDMAX, in upper or lower case, switches the auxiliary sub-blocks on.
bool CSimTraceResults::auxiliary() const
{
    const std::string* pValue = m_cSettings.find(s_szAux);
    return pValue && equalsIgnoreCase(trimmed(*pValue), "RNDMAX");
}

double CSimTraceResults::number(const std::string& sPattern) const
{
    return m_cSettings.number(sPattern);
}

// Accepts "none" as -1, or a whole number from 0 or 1 up to s_iMaxPoints; 2.5 fails because its
// floor is 2. The upper limit is checked before the cast to int, and a failure leaves iCount
// unchanged.
bool CSimTraceResults::parseCount(const std::string& sValue, bool bZero, int& iCount)
{
    if (trimmed(sValue) == "none") {
        iCount = -1;
        return true;
    }
    double dValue = 0.0;
    if (!parseScpiReal(sValue, dValue) || dValue != std::floor(dValue) || dValue < (bZero ? 0.0 : 1.0)
        || dValue > double(s_iMaxPoints))
        return false;
    iCount = int(dValue);
    return true;
}

// Returns the part of the interval spent at the top, as the difference of two running totals. With
// period 4 and duty 0.25 the top lasts 1: from 3 to 5 the totals are 1 and 2, so the share is 1/2.
// dPeriod must be above 0.
double CSimTraceResults::topShare(double dFrom, double dTo, double dPeriod) const
{
    const double dTop = m_dDuty * dPeriod;
    // The time at the top from 0 to t.
    const auto topTime = [&](double t) {
        // floor rounds down for negative times too, so a negative offset falls into the right
        // place of an earlier period.
        const double dCycles = std::floor(t / dPeriod);
        return dCycles * dTop + std::min(t - dCycles * dPeriod, dTop);
    };
    // An empty interval would divide by 0. Instead a step of a billionth of the period shows
    // whether the total grows at dFrom, that is, whether the signal is at the top there.
    if (!(dTo > dFrom))
        return topTime(dFrom + dPeriod * 1e-9) > topTime(dFrom) ? 1.0 : 0.0;
    return (topTime(dTo) - topTime(dFrom)) / (dTo - dFrom);
}

// Computes the shape once, then writes it into each sub-block with that block's level, the gain
// and noise. Bit b of uAntennas selects antenna sub-block b and matters only with three antennas.
void CSimTraceResults::draw(double dGain, unsigned uAntennas)
{
    // Limited as a double first, since casting a value outside the range of int is undefined.
    const int iSet = int(std::max(0.0, std::min(number(s_szPoints), double(s_iMaxPoints))));
    // A set m_iCount changes how many points are written but not their spacing, which comes from
    // iSet. With 256 points set and a count of 100, the trace breaks off after 100 of 256 steps.
    const int iPoints = m_iCount >= 0 ? m_iCount : iSet;
    const double dTime = number(s_szTime);
    const double dOffset = number(s_szOffset);
    double dPeriod = dTime / 4.0;
    if (!m_adPeriods.empty()) {
        // Each draw uses the next period of the list and starts over after the last, also when the
        // signal is not pulsed.
        dPeriod = m_adPeriods[m_iNextPeriod % m_adPeriods.size()];
        m_iNextPeriod = (m_iNextPeriod + 1) % m_adPeriods.size();
    }
    // A period of 0 gives a flat trace, which also keeps topShare from dividing by 0.
    const bool bTrain = m_bPulse && dPeriod > 0.0;
    const double dStep = dTime / double(std::max(iSet, 1));
    // The mean, the highest and the first level over the interval of point i, at a top of 1.
    struct Sample
    {
        double dMean;
        double dHigh;
        double dFirst;
    };
    // Sample values are relative to a top of 1, so an absolute base is divided by the level:
    // 0.00001 at a level of 0.001 becomes 0.01. A negative m_dBase selects the default ratio.
    const double dBase = m_dBase >= 0.0 ? m_dBase / m_dLevel : s_dBaseRatio;
    const auto sample = [&](int i) {
        if (!bTrain)
            return Sample { 1.0, 1.0, 1.0 };
        const double t = dOffset + dStep * double(i);
        // With a base of 0.001 and half the interval at the top, the mean is 0.001 + 0.999 * 0.5 =
        // 0.5005. The highest level is 1 as soon as the interval touches the top.
        const double dShare = topShare(t, t + dStep, dPeriod);
        const double dAtStart = topShare(t, t, dPeriod);
        return Sample { dBase + (1.0 - dBase) * dShare, dShare > 0.0 ? 1.0 : dBase, dBase + (1.0 - dBase) * dAtStart };
    };
    // Noise scales with the level and is drawn anew for each value; with m_dNoise at 0 the result
    // is exactly level times gain.
    const auto noisy = [&](double dLevel) { return dLevel * dGain * (1.0 + m_dNoise * m_cNormal(m_cRandom)); };

    enum class EKind { E_MEAN, E_HIGH, E_FIRST };
    struct SubBlock
    {
        const char* pszTag;
        double dTop;
        EKind eKind;
    };
    const SubBlock aAntennas[] = { { "C1A", m_dLevel, EKind::E_HIGH }, { "C2A", m_dLevel / 2.0, EKind::E_HIGH },
                                   { "C3A", m_dLevel / 4.0, EKind::E_HIGH } };
    const SubBlock aAuxiliary[] = { { "AVG", m_dLevel, EKind::E_MEAN }, { "RND", m_dLevel, EKind::E_FIRST },
                                    { "MAX", 1.41 * m_dLevel, EKind::E_HIGH } };
    const bool bAuxiliary = auxiliary();
    const bool bAntennas = m_iAntennas == 3;
    // Three antennas take precedence over the auxiliary setting. With neither, only the first
    // auxiliary sub-block, AVG, is written.
    const SubBlock* const pBlocks = bAntennas ? aAntennas : aAuxiliary;
    const int iBlocks = bAntennas || bAuxiliary ? 3 : 1;
    const std::string sCount = std::to_string(iPoints);
    std::vector<Sample> cSamples;
    cSamples.reserve(size_t(iPoints));
    // All sub-blocks share these samples, so they agree in time and differ only in level, kind and
    // noise.
    for (int i = 0; i < iPoints; ++i)
        cSamples.push_back(sample(i));
    m_sBlock.clear();
    // The 12 covers the longest header: three letters of tag, 'f', one digit and up to six digits
    // of count make 11.
    m_sBlock.reserve(size_t(iBlocks) * (12 + 4 * size_t(iPoints)));
    for (int b = 0; b < iBlocks; ++b) {
        // A mask of 5 keeps C1A and C3A. A mask of 0 leaves the block empty, yet it still counts
        // as a trace.
        if (bAntennas && !(uAntennas & (1u << b)))
            continue;
        const SubBlock& cBlock = pBlocks[b];
        m_sBlock += cBlock.pszTag;
        m_sBlock += 'f';
        // One digit gives the length of the count that follows, so 256 points in AVG start with
        // "AVGf3256".
        m_sBlock += char('0' + sCount.size());
        m_sBlock += sCount;
        for (const Sample& cSample : cSamples) {
            const double dShape = cBlock.eKind == EKind::E_MEAN   ? cSample.dMean
                                  : cBlock.eKind == EKind::E_HIGH ? cSample.dHigh
                                                                  : cSample.dFirst;
            appendFloat(m_sBlock, noisy(cBlock.dTop * dShape));
        }
    }
    m_bHaveTrace = true;
}

} // namespace simvisa
