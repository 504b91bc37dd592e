// The signal commands of the simulated generator: data and control lists of
// older generators, their ARB, the baseband ARB and the extended sequencer
// behind a source prefix, the progress and operation-condition queries, the
// RF list and the frequency mode and RF state.
#include "CSimGeneratorModel.h"

#include "CSimClock.h"
#include "SimChecksum.h"
#include "SimScpiArgs.h"
#include "SimText.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace simvisa {

namespace {

// Source prefixes as sent and the name under which their settings show in the state.
struct SourcePrefix
{
    std::string sPattern;
    std::string sName;
};

// Gives nine prefixes: the bare one and two for each number from 1 to 4, where 2 yields the names
// "SOUR2" and "ENT2:SOUR1". Each prefix has a name of its own, so baseband settings sent through
// "SOURce1" and through the bare prefix are kept apart.
std::vector<SourcePrefix> sourcePrefixes()
{
    std::vector<SourcePrefix> cPrefixes { { "[SOURce]", "SOUR" } };
    for (int i = 1; i <= 4; ++i) {
        const std::string sNumber = std::to_string(i);
        cPrefixes.push_back({ "SOURce" + sNumber, "SOUR" + sNumber });
        cPrefixes.push_back({ "ENTity" + sNumber + ":SOURce1", "ENT" + sNumber + ":SOUR1" });
    }
    return cPrefixes;
}

std::string hex32(uint32_t iValue)
{
    // Eight digits and the terminating zero.
    char szText[9] = {};
    std::snprintf(szText, sizeof szText, "%08x", iValue);
    return szText;
}

// Represents list data in the state by its size and checksum, which keeps binary bytes out of the
// text. An empty list gives "0,00000000".
std::string blockSummary(const std::string& sData)
{
    return std::to_string(sData.size()) + "," + hex32(crc32(sData.data(), sData.size()));
}

} // namespace

// Registers a handler that checks the argument by eKind and stores its text in m_cSignal under
// sKey, where signalState picks it up. The key and kind are captured by value because the handler
// runs after this call has returned.
void CSimGeneratorModel::addSetting(CScpiCommandTable& cTable, const std::string& sPattern, const std::string& sKey,
                                    ESetting eKind)
{
    addCommand(cTable, sPattern.c_str(), [this, sKey, eKind](CScpiRequest& cRequest) {
        // Cleared first so that a refusal of an earlier command does not carry over to this one.
        m_bRefused = false;
        const std::string sArgument = trimmed(cRequest.arguments());
        std::string sValue;
        bool bOn = false;
        bool bValid = false;
        switch (eKind) {
        case ESetting::E_STRING:
            bValid = parseScpiString(sArgument, sValue);
            break;
        case ESetting::E_SWITCH:
            bValid = parseScpiSwitch(sArgument, bOn);
            // Stored in one form, so "1" and "on" lead to the same state.
            sValue = bOn ? "ON" : "OFF";
            break;
        case ESetting::E_WORD:
            bValid = !sArgument.empty();
            sValue = upper(sArgument);
            break;
        case ESetting::E_EVENT:
            // An event takes no argument, and its value counts how often it was sent. A missing
            // entry reads as empty text, which atoi turns into 0, so the first event stores "1".
            bValid = sArgument.empty();
            sValue = std::to_string(std::atoi(m_cSignal[sKey].c_str()) + 1);
            break;
        }
        if (!bValid)
            return refuse(cRequest, -224, "Illegal parameter value");
        m_cSignal[sKey] = sValue;
    });
}

// Registers the signal commands. Plain settings go through addSetting, while commands that carry
// blocks, take time or step through answers have handlers of their own. The dotted keys chosen
// here are printed by signalState, so renaming one changes the state text.
void CSimGeneratorModel::installSignal(CScpiCommandTable& cTable)
{
    // Data and control lists of older generators, kept per list name.
    for (int iList = 0; iList < 2; ++iList) {
        const std::string sNode = iList == 0 ? "DLISt" : "CLISt";
        const std::string sKey = iList == 0 ? "dlis" : "clis";
        addSetting(cTable, "[SOURce]:DM:" + sNode + ":SELect", sKey + ".sel", ESetting::E_STRING);
        addCommand(cTable, ("[SOURce]:DM:" + sNode + ":DATA").c_str(), [this, iList, sKey](CScpiRequest& cRequest) {
            m_bRefused = false;
            // Data goes to the list selected last, so it is refused with -221 while no selection
            // is stored. Sending data again for the same name replaces the earlier content.
            const auto itSelected = m_cSignal.find(sKey + ".sel");
            if (itSelected == m_cSignal.end())
                return refuse(cRequest, -221, "Settings conflict;no list selected");
            size_t iOffset = 0, iLength = 0;
            const std::string sBlock = trimmed(cRequest.arguments());
            if (!parseScpiBlock(sBlock, iOffset, iLength))
                return refuse(cRequest, -161, "Invalid block data");
            m_cLists[iList][itSelected->second] = sBlock.substr(iOffset, iLength);
        });
    }

    // The ARB of older generators; switching it on takes arb.delay.
    addSetting(cTable, "ARB:WAVeform:SELect", "arb.wav", ESetting::E_STRING);
    // Written out instead of using addSetting because switching on also takes time. The new state
    // is stored at once, then the request is held for m_iArbDelayMs; switching off is not held.
    addCommand(cTable, "ARB:STATe", [this](CScpiRequest& cRequest) {
        bool bOn = false;
        m_bRefused = false;
        if (!parseScpiSwitch(trimmed(cRequest.arguments()), bOn))
            return refuse(cRequest, -224, "Illegal parameter value");
        m_cSignal["arb.stat"] = bOn ? "ON" : "OFF";
        if (bOn)
            cRequest.holdUntil(CSimClock::nowMs() + m_iArbDelayMs);
    });

    for (const SourcePrefix& cPrefix : sourcePrefixes()) {
        const std::string sBb = cPrefix.sPattern + ":BB:";
        // The name becomes part of the key: the waveform selected through "SOURce2" is kept as
        // "bb.SOUR2.arb.wav".
        const std::string sArb = "bb." + cPrefix.sName + ".arb.";
        addSetting(cTable, sBb + "ARB:PRESet", sArb + "presets", ESetting::E_EVENT);
        addSetting(cTable, sBb + "ARB:WAVeform:SELect", sArb + "wav", ESetting::E_STRING);
        addSetting(cTable, sBb + "ARB:STATe", sArb + "stat", ESetting::E_SWITCH);
        addSetting(cTable, sBb + "ARB:WSEGment:CONFigure:SELect", sArb + "wseg.conf", ESetting::E_STRING);
        addSetting(cTable, sBb + "ARB:WSEGment:SEQuence:SELect", sArb + "wseg.seq", ESetting::E_STRING);
        addSetting(cTable, sBb + "ARB:TRIGger:SMODe", sArb + "trig.smod", ESetting::E_WORD);
        addCommand(cTable, (sBb + "PROGress:MCODer?").c_str(), [this](CScpiRequest& cRequest) {
            // The delay counts from the moment the query is handled. The delay and the answer are
            // shared by all prefixes.
            cRequest.holdUntil(CSimClock::nowMs() + m_iProgressDelayMs);
            cRequest.reply(m_sProgress);
        });

        const std::string sEseq = "eseq." + cPrefix.sName + ".";
        addSetting(cTable, sBb + "ESEQuence:STATe", sEseq + "stat", ESetting::E_SWITCH);
        addSetting(cTable, sBb + "ESEQuence:MODE", sEseq + "mode", ESetting::E_WORD);
        addSetting(cTable, sBb + "ESEQuence:PSEQ:FILE:SELect", sEseq + "pseq.file", ESetting::E_STRING);
        addSetting(cTable, sBb + "ESEQuence:DFIN:FILE:SELect", sEseq + "dfin.file", ESetting::E_STRING);
        for (int i = 1; i <= 4; ++i) {
            const std::string sNumber = std::to_string(i);
            addSetting(cTable, sBb + "ESEQuence:SEQuencer" + sNumber + ":STATe", sEseq + "seq" + sNumber + ".stat",
                       ESetting::E_SWITCH);
            addSetting(cTable, sBb + "ESEQuence:PSEQ:SEQuencer" + sNumber + ":FILE:SELect",
                       sEseq + "seq" + sNumber + ".file", ESetting::E_STRING);
        }
    }

    addCommand(cTable, "STATus:OPERation:CONDition?", [this](CScpiRequest& cRequest) {
        // Each query answers the next item and the last one repeats: after "8|8|0" the answers are
        // 8, 8, 0, 0 and so on. The list has to hold at least one item.
        cRequest.reply(m_cOperCondition[m_iOperConditionNext]);
        if (m_iOperConditionNext + 1 < m_cOperCondition.size())
            ++m_iOperConditionNext;
    });

    // Source 1: waveform of the plain ARB, RF state, frequency mode and the RF list.
    for (const char* pszSource : { "[SOURce]", "SOURce1" }) {
        // Both spellings write the same keys here, unlike the baseband prefixes above, so a value
        // sent through one replaces the value sent through the other.
        const std::string sSource = pszSource;
        addSetting(cTable, sSource + ":WAVeform:SELect", "wav.sel", ESetting::E_STRING);
        addSetting(cTable, sSource + ":STATe", "rf.stat", ESetting::E_SWITCH);
        addSetting(cTable, sSource + ":FREQuency:MODE", "freq.mode", ESetting::E_WORD);
        addSetting(cTable, sSource + ":LIST:DWELl", "list.dwel", ESetting::E_WORD);
        addSetting(cTable, sSource + ":LIST:MODE", "list.mode", ESetting::E_WORD);
        addSetting(cTable, sSource + ":LIST:TRIGger:SOURce", "list.trig.sour", ESetting::E_WORD);
        addSetting(cTable, sSource + ":LIST:LEARn", "list.learned", ESetting::E_EVENT);
        addSetting(cTable, sSource + ":LIST:TRIGger:EXECute", "list.executed", ESetting::E_EVENT);
        addCommand(cTable, (sSource + ":LIST:SELect").c_str(), [this](CScpiRequest& cRequest) { selectList(cRequest); });
        addCommand(cTable, (sSource + ":LIST:FREQuency").c_str(),
                   [this](CScpiRequest& cRequest) { listValues(cRequest, "list.freq"); });
        addCommand(cTable, (sSource + ":LIST:POWer").c_str(),
                   [this](CScpiRequest& cRequest) { listValues(cRequest, "list.pow"); });
    }
}

// Takes exactly one path, which must not be the root or a directory and whose parent directory
// must exist. Otherwise the command is refused with -256 and the earlier selection stays.
void CSimGeneratorModel::selectList(CScpiRequest& cRequest)
{
    std::vector<std::string> cPaths;
    if (!pathArguments(cRequest, 1, cPaths))
        return;
    const std::string& sPath = cPaths[0];
    if (isRoot(sPath) || isDir(sPath) || !isDir(parentOf(sPath)))
        return refuse(cRequest, -256, "File name not found;" + sPath);
    // A list that does not exist yet is created empty.
    if (!m_cEntries.count(sPath))
        m_cEntries[sPath] = fileEntry(0);
    m_cSignal["list.sel"] = sPath;
}

// Turns a block of little-endian doubles into comma-separated text under sKey. 24 bytes give three
// values, 12 bytes are refused with -161 because they do not divide by 8, and an empty block
// stores an empty text.
void CSimGeneratorModel::listValues(CScpiRequest& cRequest, const std::string& sKey)
{
    m_bRefused = false;
    size_t iOffset = 0, iLength = 0;
    const std::string sBlock = trimmed(cRequest.arguments());
    if (!parseScpiBlock(sBlock, iOffset, iLength) || iLength % 8 != 0)
        return refuse(cRequest, -161, "Invalid block data");
    std::string sValues;
    for (size_t i = 0; i < iLength; i += 8) {
        // Assembled from the highest byte down, so the result does not depend on the byte order of
        // the host. The bits are then copied into the double unchanged.
        uint64_t iBits = 0;
        for (int iByte = 7; iByte >= 0; --iByte)
            iBits = (iBits << 8) | static_cast<unsigned char>(sBlock[iOffset + i + size_t(iByte)]);
        double dValue = 0.0;
        std::memcpy(&dValue, &iBits, sizeof dValue);
        char szValue[32] = {};
        // 17 significant digits are enough to tell any two doubles apart, so the state shows
        // exactly what was sent: 0.1 appears as 0.10000000000000001.
        std::snprintf(szValue, sizeof szValue, "%.17g", dValue);
        sValues += (sValues.empty() ? "" : ",") + std::string(szValue);
    }
    m_cSignal[sKey] = sValues;
}

// Sets the answers and delays that the handlers of installSignal read when they run, so a change
// applies from the next command on. A key not handled here is returned as E_UNKNOWN with sError
// untouched.
CSimModel::EProperty CSimGeneratorModel::setSignalProperty(const std::string& sKey, const std::string& sValue,
                                                           std::string& sError)
{
    if (sKey == "stat.oper.cond") {
        m_cOperCondition.clear();
        for (const std::string& sItem : split(sValue, "|"))
            m_cOperCondition.push_back(trimmed(sItem));
        // A new sequence starts at its first item, however far the old one had been read.
        m_iOperConditionNext = 0;
        return EProperty::E_SET;
    }
    if (sKey == "bb.prog.mcod") {
        m_sProgress = sValue;
        return EProperty::E_SET;
    }
    if (sKey == "arb.delay" || sKey == "bb.prog.delay") {
        // Parsed into a local first, so an invalid value leaves both delays as they were.
        uint64_t iMs = 0;
        if (!parseUnsigned(sValue, iMs)) {
            sError = sKey + ": '" + sValue + "' is not a count of milliseconds";
            return EProperty::E_INVALID;
        }
        (sKey == "arb.delay" ? m_iArbDelayMs : m_iProgressDelayMs) = iMs;
        return EProperty::E_SET;
    }
    return EProperty::E_UNKNOWN;
}

// Writes one line per entry: first the settings as "key=value", then each list as "dlis=" or
// "clis=" with its name, size and checksum.
std::string CSimGeneratorModel::signalState() const
{
    std::string sState;
    for (const auto& cSetting : m_cSignal)
        sState += cSetting.first + "=" + cSetting.second + "\n";
    for (int iList = 0; iList < 2; ++iList) {
        for (const auto& cList : m_cLists[iList])
            sState += (iList == 0 ? "dlis=" : "clis=") + cList.first + "," + blockSummary(cList.second) + "\n";
    }
    return sState;
}

} // namespace simvisa
