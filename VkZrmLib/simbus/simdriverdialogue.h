#pragma once

#include "zrmpacket.h"

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace zrmlib {
namespace sim {

// What a legacy sensor answers to the commands of the driver interface: the
// identification, the feature list and the limits of its parameters, the
// values it is set to and asked for, its information text, and an error in
// the receipt of a command it cannot carry out. Every command ends with a
// receipt that names its group and parameter.
//
// A plain model without threads or I/O: answer() takes one command as the
// sensor received it (without line end) and gives the packets to send back.
class SimDriverDialogue
{
public:
    enum Kind { KIND_COMMAND, KIND_INTEGER, KIND_REAL, KIND_ENUMERATION, KIND_TEXT };

    struct Name
    {
        std::string sName; // as the command writes it, without double quotes
        uint32_t iMask;
        std::string sAnswer = std::string(); // what a query answers, when not sName
    };

    // One command the sensor knows, by its SCPI long form.
    struct Parameter
    {
        std::string sLongForm;
        uint8_t iGroup = 0;
        uint8_t iParam = 0;
        Kind eKind = KIND_COMMAND;
        double dDefault = 0.0; // an enumeration's default mask, for the numbers
        double dMinimum = 0.0;
        double dMaximum = 0.0;
        std::vector<Name> cNames;
        uint32_t iAllowed = 0; // the masks an enumeration accepts
        std::string sText;     // a text's value
        bool bAnswersName = false; // an enumeration whose query answers its name as text
    };

    // A sensor of the given identification with the parameters of a ZRM-Z11.
    explicit SimDriverDialogue(std::string sIdentification = "VALDMARK,ZRM-Z11,100123,1.20");

    std::vector<Packet> answer(const std::string& sCommand);

    // Behaviour.
    void setIdentification(const std::string& sIdentification) { m_sIdentification = sIdentification; }
    // The next iCount identification queries answer "??????????".
    void setUnansweredIdentifications(int iCount) { m_iUnanswered = iCount; }
    void setInfo(const std::string& sInfo) { m_sInfo = sInfo; }
    // The information text with the software build of a sensor of that USB
    // product id, one that the firmware check of its type accepts.
    void setBuildOfProduct(uint16_t iProductId);
    // The answer to the information query for "UPTIME" alone.
    void setUptime(const std::string& sUptime) { m_sUptime = sUptime; }
    // A silent sensor answers nothing at all.
    void setSilent(bool bSilent) { m_bSilent = bSilent; }
    // What a query of a text parameter answers, also after a reset; false
    // when the header names no text parameter. The lines of the video
    // bandwidth list ("SENS:BWID:VID:LIST", each ended by a carriage return and
    // line feed) are the bandwidths the sensor offers: the first 32 are the
    // names of "SENS:BWID:VID", whose query answers the name, and the first
    // one is selected.
    bool setText(const std::string& sHeader, const std::string& sText);
    // The next answer to a command of that header carries the sensor error code.
    void failNext(const std::string& sHeader, uint8_t iCode);
    // Answers to commands of that header are kept back until releaseHeld().
    void hold(const std::string& sHeader);
    std::vector<Packet> releaseHeld();
    // What hold() kept back also goes out when a command of that header comes,
    // ahead of its own answer, and the hold ends: an answer still on its way
    // when the host asks anew.
    void releaseOn(const std::string& sHeader);

    // The power of a continuous-average result, in W, before the offset.
    void setLevel(double dLevel) { m_dLevel = dLevel; }
    // Results report that the permissible input power was exceeded.
    void setOverload(bool bOverload) { m_bOverload = bOverload; }
    // The next result alone carries the sensor error code (0 none).
    void setResultError(uint8_t iCode) { m_iResultError = iCode; }
    // The receipt of the next start carries the sensor error code and the
    // measurement goes on: the report of a fast result that reaches the driver
    // before the start's status is checked (0 none).
    void setStartError(uint8_t iCode) { m_iStartError = iCode; }
    // The feature list leaves out the commands of these headers, so that the
    // driver refuses them as not supported.
    void setWithout(std::vector<std::string> asHeaders) { m_asWithout = std::move(asHeaders); }
    // A trace, a statistics or a timeslot measurement waits for "TRIG:IMM"
    // before it is measured.
    void setTriggerImmediateOnly(bool bOnly) { m_bTriggerImmediateOnly = bOnly; }
    // Traces, statistics curves and timeslot results deliver that many values
    // fewer than set (at least one).
    void setShortBy(size_t iCount) { m_iShortBy = iCount; }
    // What a query of a numeric parameter answers from now on, also after a
    // reset, whatever it is set to; false when the header names no number.
    bool setAnswer(const std::string& sHeader, double dValue);

    // Packets that answer() left for later: a measurement's result and its end
    // after the measurement time, or, with no packets, the end of a pending
    // delivery (abort, reset). Taken once.
    struct Scheduled
    {
        std::vector<Packet> cPackets;
        uint64_t iDelayNs = 0;
    };
    bool takeScheduled(Scheduled& cScheduled);

    // The parameter that a header names (short or long form), or null.
    const Parameter* find(const std::string& sHeader) const;
    double value(const std::string& sHeader) const;
    std::string text(const std::string& sHeader) const;

private:
    std::vector<Packet> respond(const std::string& sHeader, const std::string& sArgument);
    // "INIT:IMM": the receipt and the measuring state at once; after the
    // measurement time (the aperture, times the averaging count while
    // averaging is on) the result of the level times the offset gain while the
    // offset correction is on (an array of the buffer's size while the buffer
    // is on, of points with two auxiliary values while those are on too; a
    // value with its auxiliary values while they are on, else one value; the
    // first of them with the overload error while it is set) and the idle
    // state.
    std::vector<Packet> measure();
    // "INIT:IMM" in the trace function: the receipt and the measuring state (the
    // waiting-for-trigger state until "TRIG:IMM" when triggered by it alone);
    // after the trace time (times the averaging count while the trace averaging
    // is on) the trace of simTraceValues() at the level with offset, k + 1 times
    // for the k-th trace since the plug so that averages over traces show; then,
    // while the pulse analysis is on, its results in the order of their
    // parameters; then the idle state.
    std::vector<Packet> measureTrace();
    // "INIT:IMM" in the timeslot function: as measure(), with an array of one
    // value per slot (with two auxiliary values each while those are on), a
    // burst every fourth slot and the slots between 3, 6 and 9 dB lower; the
    // waiting-for-trigger state until "TRIG:IMM" when triggered by it alone.
    std::vector<Packet> measureTimeslot(bool bAuxiliary);
    // "INIT:IMM" in the CCDF and PDF functions: the receipt and the measuring
    // state; after the acquisition time ("SENS:STAT:TIME", times the trace
    // averaging count while the trace averaging is on) the curve over the
    // level axis of "SENS:STAT:SCALE:X" (its points from the reference level
    // over the range) of a noise-like signal whose power, the level with
    // offset, is exponentially distributed: the fraction of the power above
    // each level, or the density per mW at it; then the average power, which
    // ends the curve, and the idle state; the waiting-for-trigger state until
    // "TRIG:IMM" when triggered by it alone.
    std::vector<Packet> measureStatistics(bool bDensity);
    // The answer to a start whose result cPackets is due iDelayNs after it, or
    // after "TRIG:IMM" when triggered by it alone.
    std::vector<Packet> started(std::vector<Packet> cPackets, uint64_t iDelayNs);
    // The count of values a result of iCount values delivers.
    size_t delivered(size_t iCount) const { return iCount > m_iShortBy ? iCount - m_iShortBy : 1; }
    std::vector<Packet> trigger();
    // Puts the next result's sensor error on its first packet and schedules it.
    void scheduleResult(std::vector<Packet> cPackets, uint64_t iDelayNs);
    bool leftOut(const Parameter& cParameter) const;
    uint64_t measurementTimeNs() const;
    double levelWithOffset() const;
    std::vector<Packet> query(const Parameter& cParameter, const std::string& sArgument);
    std::vector<Packet> set(const Parameter& cParameter, const std::string& sArgument);
    std::vector<Packet> features() const;
    void takeBandwidthsFromList();
    std::vector<Packet> limits() const;
    void reset();

    std::vector<Parameter> m_cParameters;
    std::map<std::string, double> m_cValues;    // by long form
    std::map<std::string, std::string> m_cTexts; // by long form
    std::string m_sIdentification;
    std::string m_sInfo;
    std::string m_sUptime;
    int m_iUnanswered = 0;
    bool m_bSilent = false;
    std::map<std::string, uint8_t> m_cFailures; // by upper-case header
    std::set<std::string> m_cHeld;
    std::vector<Packet> m_cHeldPackets;
    std::string m_sReleaseOn;
    double m_dLevel = 1e-3;
    bool m_bOverload = false;
    uint8_t m_iResultError = 0;
    uint8_t m_iStartError = 0;
    std::vector<std::string> m_asWithout;
    bool m_bTriggerImmediateOnly = false;
    size_t m_iShortBy = 0;
    std::map<std::string, double> m_cAnswers; // by long form
    uint64_t m_iTraces = 0;
    // A trace that waits for its trigger.
    std::vector<Packet> m_cArmed;
    uint64_t m_iArmedDelayNs = 0;
    bool m_bScheduled = false;
    Scheduled m_cScheduled;
};

} // namespace sim
} // namespace zrmlib
