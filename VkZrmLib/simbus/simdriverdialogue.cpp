/*
 * Plays the sensor's side of the command dialogue: it looks up each command in a parameter table,
 * keeps the values set, and makes up plausible measurement results. answer() splits the command,
 * respond() picks the action, and answer() then applies the failures, start errors and holds that
 * were asked for. Results that come later are not returned but left in m_cScheduled, so the caller
 * has to call takeScheduled() after each answer(), before the next command. Current values and
 * texts are kept by the parameter's long form and rebuilt from the table by reset(). Nothing here
 * takes a lock, so the caller must serialise the calls.
 */
#include "simdriverdialogue.h"

#include "simcommands.h"
#include "simcontrolargs.h"
#include "simpackets.h"
#include "simtrace.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <sstream>

namespace zrmlib {
namespace sim {

namespace {

// Sensor error codes of a refused command.
constexpr uint8_t kErrorTooLarge = 0x81;
constexpr uint8_t kErrorTooSmall = 0x82;
constexpr uint8_t kErrorIncorrectParameter = 0x86;
constexpr uint8_t kErrorUnknownCommand = 0x89;
// Sensor error code of a result measured above the permissible input power.
constexpr uint8_t kErrorInputPowerExceeded = 0x08;

const char kUnanswered[] = "??????????";

// The sensor's trigger states and the value of a switch that is on.
constexpr uint8_t kStateIdle = 0;
constexpr uint8_t kStateWaitForTrigger = 2;
constexpr uint8_t kStateMeasuring = 3;
// Switches are stored as the mask of their name in kOnOff, so "on" is 2 and "off" is 1; testing a
// stored switch for non-zero would take both as on.
constexpr double kOn = 2;

typedef SimDriverDialogue D;

// Each name owns one bit. A parameter's iAllowed is the union of the bits it accepts, so with 1 |
// 2 the name ONCE is known but refused.
const std::vector<D::Name> kOnOff = {{"OFF", 1}, {"ON", 2}, {"ONCE", 4}};

std::string unquoted(const std::string& sText)
{
    // The size test keeps a lone quote from counting as both the opening and the closing one. One
    // pair is removed at most.
    if (sText.size() >= 2 && sText.front() == '"' && sText.back() == '"')
        return sText.substr(1, sText.size() - 2);
    return sText;
}

std::string trimmed(const std::string& sText)
{
    // A text of blanks alone has to return early, because substr() throws when it starts at npos.
    // Tabs and line ends are not trimmed.
    const size_t iFirst = sText.find_first_not_of(' ');
    if (iFirst == std::string::npos)
        return std::string();
    return sText.substr(iFirst, sText.find_last_not_of(' ') - iFirst + 1);
}

std::vector<std::string> nodes(const std::string& sText)
{
    // getline() yields no empty last node, so "SENS:" gives the same single node as "SENS". A
    // leading colon does give an empty first node, so ":SENS" does not match "SENSe".
    std::vector<std::string> asNodes;
    std::string sNode;
    std::istringstream cStream(sText);
    while (std::getline(cStream, sNode, ':'))
        asNodes.push_back(sNode);
    return asNodes;
}

// A text spells a long form when every node is its node's long or short form
// (the upper-case letters, digits and signs), without regard to case.
bool spells(const std::string& sLongForm, const std::string& sText)
{
    // Dropping the lower-case letters gives the short form: for "BWIDth" both "bwid" and "bwidth"
    // match, but "bwidt" does not. The number of nodes must agree, so a header never matches a
    // longer one that merely begins with it.
    const std::vector<std::string> asLong = nodes(sLongForm);
    const std::vector<std::string> asText = nodes(upperCase(sText));
    if (asLong.size() != asText.size())
        return false;
    for (size_t i = 0; i < asLong.size(); ++i) {
        std::string sShort;
        for (char c : asLong[i]) {
            if (!std::islower(static_cast<unsigned char>(c)))
                sShort += c;
        }
        if (asText[i] != upperCase(asLong[i]) && asText[i] != sShort)
            return false;
    }
    return true;
}

bool parseInteger(const std::string& sText, double& dValue)
{
    // strtoll() sets errno on overflow but does not clear it, hence the reset beforehand. A
    // leftover character refuses the text, so "1.5" and "0x10" fail. The empty text needs its own
    // test, as it leaves no character behind.
    char* pEnd = nullptr;
    errno = 0;
    const long long lValue = std::strtoll(sText.c_str(), &pEnd, 10);
    if (sText.empty() || *pEnd || errno)
        return false;
    dValue = double(lValue);
    return true;
}

D::Parameter makeCommand(const char* pszLongForm, uint8_t iGroup, uint8_t iParam, D::Kind eKind = D::KIND_COMMAND)
{
    // The other builders start from this one and fill in what their kind needs; fields not named
    // here keep the defaults of Parameter.
    D::Parameter cParameter;
    cParameter.sLongForm = pszLongForm;
    cParameter.iGroup = iGroup;
    cParameter.iParam = iParam;
    cParameter.eKind = eKind;
    return cParameter;
}

D::Parameter makeNumber(const char* pszLongForm, uint8_t iGroup, uint8_t iParam, D::Kind eKind, double dDefault,
                        double dMinimum, double dMaximum)
{
    // Both limits belong to the accepted range, as set() refuses only values beyond them.
    D::Parameter cParameter = makeCommand(pszLongForm, iGroup, iParam, eKind);
    cParameter.dDefault = dDefault;
    cParameter.dMinimum = dMinimum;
    cParameter.dMaximum = dMaximum;
    return cParameter;
}

D::Parameter makeEnumeration(const char* pszLongForm, uint8_t iGroup, uint8_t iParam, std::vector<D::Name> cNames,
                             uint32_t iAllowed, uint32_t iDefault)
{
    // The default is a mask like the allowed set, not a position in the list of names.
    D::Parameter cParameter = makeCommand(pszLongForm, iGroup, iParam, D::KIND_ENUMERATION);
    cParameter.cNames = std::move(cNames);
    cParameter.iAllowed = iAllowed;
    cParameter.dDefault = iDefault;
    return cParameter;
}

D::Parameter makeText(const char* pszLongForm, uint8_t iGroup, uint8_t iParam, const char* pszDefault)
{
    D::Parameter cParameter = makeCommand(pszLongForm, iGroup, iParam, D::KIND_TEXT);
    cParameter.sText = pszDefault;
    return cParameter;
}

// An enumeration that answers a query with its name.
D::Parameter makeNamed(const char* pszLongForm, uint8_t iGroup, uint8_t iParam, std::vector<D::Name> cNames,
                       uint32_t iAllowed, uint32_t iDefault)
{
    // query() sends the name's sAnswer, or the name itself when there is none, instead of the mask
    // as a number.
    D::Parameter cParameter = makeEnumeration(pszLongForm, iGroup, iParam, std::move(cNames), iAllowed, iDefault);
    cParameter.bAnswersName = true;
    return cParameter;
}

// The answer to "SYST:INFO?" of a sensor with that software build.
std::string informationText(const std::string& sBuild)
{
    return "Manufacturer:Valdmark\nType:ZRM-Z11\nStock Number:1234.5678.02\nSerial:100123\nHWVersion:2\n"
           "SW Build:" + sBuild + "\nMinPower:1e-10\nMaxPower:0.1\nMinFreq:1e6\nMaxFreq:18e9\nImpedance:50\n"
           "Uptime:3600\n";
}

// These two are compared with a table row's sLongForm as exact text, so the rows are built from
// the same constants.
const char kBandwidth[] = "SENSe:BWIDth:VIDeo";
const char kBandwidthList[] = "SENSe:BWIDth:VIDeo:LIST";

} // namespace

// Fills the table first, then the current values from it, and at last the video bandwidths, whose
// names come from a text among those values.
SimDriverDialogue::SimDriverDialogue(std::string sIdentification)
    : m_sIdentification(std::move(sIdentification))
    , m_sInfo(informationText("1.20"))
    , m_sUptime("3600")
{
    const std::vector<Name> cZeroing = {{"OFF", 1}, {"ON", 2}, {"ONCE", 4}, {"LFR", 8}, {"UFR", 16}};
    // The names have nodes like a header and are matched by spells(), so "XTIM:POW" selects mask
    // 8. measure() compares the stored mask with constants of its own, which must agree with
    // these.
    const std::vector<Name> cFunctions = {{"POWer:AVG", 1},   {"POWer:TSLot:AVG", 2},    {"POWer:BURSt:AVG", 4},
                                          {"XTIMe:POWer", 8}, {"XPOWer:CCDFunction", 32}, {"XPOWer:PDFunction", 64}};
    // Each row holds the long form, the group and the parameter number, then the default and the
    // limits or names. Group and number go into the replies and steer respond(), and features()
    // turns the number into a bit, so it must lie between 1 and 96. A long form that ends in "?"
    // is a command by itself, not a query of a value. A name can be listed without being allowed:
    // TRIGger:SOURce knows EXT2 (32), but its allowed set stops at 16, so setting it is refused.
    m_cParameters = {
        makeCommand("*RST", 11, 1),
        makeText("*IDN", 11, 3, ""),
        makeCommand("SYSTem:INIT", 8, 2),
        makeCommand("SYSTem:FEAT?", 8, 10),
        makeCommand("SYSTem:LIM?", 8, 11),
        makeText("SYSTem:INFO", 8, 1, ""),
        makeText("SYSTem:NAME", 20, 27, "ZRM-Z11"),
        makeCommand("CALibration:DATA", 1, 1),
        makeCommand("CALibration:USER:DATA", 20, 1),
        makeCommand("SYSTem:REBoot", 20, 4),
        makeNumber("SYSTem:LED:COLor", 20, 25, KIND_INTEGER, 0x00FF00, 0, 0xFFFFFF),
        makeEnumeration("SYSTem:LED:MODE", 20, 26, {{"USER", 1}, {"SENS", 2}}, 1 | 2, 2),
        makeEnumeration("TRIGger:MASTer:PORT", 20, 28, {{"EXT", 16}, {"EXT2", 32}}, 16 | 32, 16),
        makeEnumeration("TRIGger:SYNC:PORT", 20, 29, {{"EXT", 16}, {"EXT2", 32}}, 16 | 32, 16),
        makeCommand("ABORt", 9, 1),
        makeCommand("INIT:IMMediate", 9, 3),
        makeEnumeration("INIT:CONTinuous", 9, 2, kOnOff, 1 | 2, 1),
        makeEnumeration("CALibration:ZERO:AUTO", 1, 2, cZeroing, 1 | 2 | 4 | 8 | 16, 1),
        makeEnumeration("CALibration:ZERO:FAST:AUTO", 1, 4, kOnOff, 1 | 2 | 4, 1),
        makeNumber("SENSe:AVERage:COUNt", 3, 1, KIND_INTEGER, 4, 1, 65536),
        makeEnumeration("SENSe:AVERage:STATe", 3, 4, kOnOff, 1 | 2, 2),
        makeNumber("SENSe:CORRection:OFFSet", 3, 6, KIND_REAL, 0, -200, 200),
        makeNumber("SENSe:FREQuency", 3, 9, KIND_REAL, 1e9, 1e6, 18e9),
        makeEnumeration("SENSe:FUNCtion", 3, 10, cFunctions, 1 | 2 | 4 | 8 | 32 | 64, 1),
        makeNumber("SENSe:POWer:AVG:APERture", 4, 1, KIND_REAL, 0.02, 1e-5, 1.0),
        makeEnumeration("SENSe:POWer:AVG:BUFFer:STATe", 4, 3, kOnOff, 1 | 2, 1),
        makeEnumeration("SENSe:AUXiliary", 3, 30, {{"NONE", 1}, {"MINMAX", 2}, {"RNDMAX", 4}}, 1 | 2 | 4, 1),
        makeEnumeration("SENSe:SAMP", 3, 17, {{"FREQ1", 1}, {"FREQ2", 2}}, 1 | 2, 1),
        makeText("TEST:SENSe", 12, 1, "Self test passed"),
        makeNumber("*TST", 11, 4, KIND_INTEGER, 0, -2147483647, 2147483647),
        makeCommand("*TRG", 11, 2),
        makeCommand("SERVice:UNL", 10, 4),
        makeEnumeration("SERVice:CAL:TEMP", 10, 13, kOnOff, 1 | 2 | 4, 1),
        makeNumber("SERVice:CAL:TEMP:DATA", 10, 14, KIND_REAL, 25.5, -100, 200),
        makeNumber("SYSTem:RUTime", 8, 8, KIND_REAL, 0.1, 0, 10),
        makeNumber("SYSTem:SUTime", 8, 9, KIND_REAL, 0.1, 0, 10),
        makeNumber("CALibration:TEST", 1, 5, KIND_REAL, 1.0, -1e9, 1e9),
        makeNumber("CALibration:TEST:DEVice", 1, 6, KIND_REAL, 0.01, -1e9, 1e9),
        makeNumber("CALibration:TEST:REFerence", 1, 7, KIND_REAL, 0.99, -1e9, 1e9),
        makeEnumeration("SENSe:AVERage:COUN:AUTO", 3, 2, kOnOff, 1 | 2 | 4, 1),
        makeNumber("SENSe:AVERage:COUN:AUTO:RESolution", 3, 19, KIND_INTEGER, 3, 1, 4),
        makeEnumeration("SENSe:AVERage:COUN:AUTO:TYPE", 3, 22, {{"RES", 1}, {"NSR", 2}}, 1 | 2, 1),
        makeNumber("SENSe:AVERage:COUN:AUTO:NSRatio", 3, 21, KIND_REAL, 0.01, 1e-5, 1.0),
        makeNumber("SENSe:AVERage:COUN:AUTO:MTIMe", 3, 18, KIND_REAL, 4, 0.01, 999.99),
        makeNumber("SENSe:AVERage:COUN:AUTO:SLOT", 3, 20, KIND_INTEGER, 1, 1, 8),
        makeEnumeration("SENSe:AVERage:TCONtrol", 3, 5, {{"MOV", 1}, {"REP", 2}}, 1 | 2, 2),
        makeCommand("SENSe:AVERage:RESolution", 3, 29),
        makeEnumeration("SENSe:RANGe:AUTO", 3, 13, kOnOff, 1 | 2, 2),
        makeNumber("SENSe:RANGe:CLEVel", 3, 14, KIND_REAL, 0, -20, 20),
        makeEnumeration("SENSe:CORRection:OFFSet:STATe", 3, 7, kOnOff, 1 | 2, 1),
        makeNumber("SENSe:CORRection:DCYCle", 3, 3, KIND_REAL, 100, 0.001, 100),
        makeEnumeration("SENSe:CORRection:DCYCle:STATe", 3, 8, kOnOff, 1 | 2, 1),
        makeEnumeration("SENSe:CORRection:SPDevice:STATe", 3, 23, kOnOff, 1 | 2, 1),
        makeNumber("SENSe:CORRection:SPDevice:SELect", 3, 31, KIND_INTEGER, 0, 0, 9),
        makeNumber("SENSe:FREQuency:STEP", 2, 8, KIND_REAL, 1e6, 1, 1e9),
        makeEnumeration("SENSe:FREQuency:SPACing", 2, 10, {{"LIN", 1}, {"LOG", 2}}, 1 | 2, 1),
        makeNumber("SENSe:RGAMma:MAGNitude", 2, 3, KIND_REAL, 0, 0, 1),
        makeNumber("SENSe:RGAMma:PHASe", 2, 4, KIND_REAL, 0, -360, 360),
        makeNumber("SENSe:RGAMma:EUNC", 2, 6, KIND_REAL, 0, 0, 1),
        makeNumber("SENSe:SGAMma:MAGNitude", 3, 24, KIND_REAL, 0, 0, 1),
        makeNumber("SENSe:SGAMma:PHASe", 3, 25, KIND_REAL, 0, -360, 360),
        makeEnumeration("SENSe:SGAMma:CORRection:STATe", 3, 26, kOnOff, 1 | 2, 1),
        makeEnumeration("SENSe:POWer:AVG:SMO:STATe", 4, 4, kOnOff, 1 | 2, 2),
        // Up to the largest position that an array packet can carry.
        makeNumber("SENSe:POWer:AVG:BUFFer:SIZE", 4, 2, KIND_INTEGER, 1, 1, 65535),
        makeNumber("SENSe:POWer:AVG:BUFFer:COUNt", 2, 9, KIND_INTEGER, 0, 0, 8192),
        makeNumber("SENSe:POWer:BURSt:DTOLerance", 6, 1, KIND_REAL, 1e-6, 0, 3e-3),
        makeEnumeration("SENSe:POWer:BURSt:CHOP:STATe", 6, 2, kOnOff, 1 | 2, 1),
        makeNumber("SENSe:TIMe:EXCLude:STARt", 3, 15, KIND_REAL, 0, 0, 1),
        makeNumber("SENSe:TIMe:EXCLude:STOP", 3, 16, KIND_REAL, 0, 0, 1),
        makeEnumeration("TRIGger:SOURce", 9, 14,
                        {{"HOLD", 1}, {"IMM", 2}, {"INT", 4}, {"BUS", 8}, {"EXT", 16}, {"EXT2", 32}},
                        1 | 2 | 4 | 8 | 16, 2),
        makeNumber("TRIGger:LEVel", 9, 12, KIND_REAL, 1e-6, 1e-7, 0.2),
        makeEnumeration("TRIGger:SLOPe", 9, 13, {{"POS", 1}, {"NEG", 2}}, 1 | 2, 1),
        makeNumber("TRIGger:DELay", 9, 8, KIND_REAL, 0, -5, 10),
        makeEnumeration("TRIGger:DELay:AUTO", 9, 9, kOnOff, 1 | 2, 2),
        makeNumber("TRIGger:HOLDoff", 9, 10, KIND_REAL, 0, 0, 10),
        makeNumber("TRIGger:HYSTeresis", 9, 15, KIND_REAL, 0, 0, 10),
        makeNumber("TRIGger:COUNt", 9, 7, KIND_INTEGER, 1, 1, 1000000),
        makeNumber("TRIGger:DTIMe", 9, 16, KIND_REAL, 0, 0, 10),
        makeEnumeration("TRIGger:MASTime:STATe", 9, 17, kOnOff, 1 | 2, 1),
        makeEnumeration("TRIGger:SYNC:STATe", 9, 19, kOnOff, 1 | 2, 1),
        makeCommand("TRIGger:IMMediate", 9, 11),
        makeEnumeration("TRIGger:ATRigger:STATe", 9, 6, kOnOff, 1 | 2, 1),
        makeNumber("SENSe:STATe:OFFSet:TIME", 14, 1, KIND_REAL, 0, 0, 1),
        makeNumber("SENSe:STATe:TIME", 14, 2, KIND_REAL, 0.01, 1e-6, 1),
        makeNumber("SENSe:STATe:MID:OFFSet", 14, 3, KIND_REAL, 0, 0, 1),
        makeNumber("SENSe:STATe:MID:TIME", 14, 4, KIND_REAL, 0, 0, 1),
        makeNumber("SENSe:STATe:SCALE:X:RLEVel", 14, 5, KIND_REAL, -30, -80, 20),
        makeNumber("SENSe:STATe:SCALE:X:RANGe", 14, 6, KIND_REAL, 50, 0.01, 100),
        makeNumber("SENSe:STATe:SCALE:X:POINts", 14, 7, KIND_INTEGER, 200, 2, 1024),
        makeNumber("SENSe:STATe:SCALE:X:MPW", 14, 8, KIND_REAL, 0.25, 0, 100),
        makeNumber("SENSe:POWer:TSL:AVG:COUNt", 5, 1, KIND_INTEGER, 8, 1, 128),
        makeNumber("SENSe:POWer:TSL:AVG:WIDTh", 5, 2, KIND_REAL, 1e-3, 1e-6, 0.1),
        makeEnumeration("SENSe:POWer:TSL:CHOPper:STATe", 5, 3, kOnOff, 1 | 2, 1),
        makeNumber("SENSe:POWer:TSL:MID:OFFSet", 5, 4, KIND_REAL, 0, 0, 0.1),
        makeNumber("SENSe:POWer:TSL:MID:TIME", 5, 5, KIND_REAL, 0, 0, 0.1),
        makeEnumeration("SENSe:TRACe:AVERage:STATe", 7, 1, kOnOff, 1 | 2, 1),
        makeNumber("SENSe:TRACe:OFFSet:TIME", 7, 2, KIND_REAL, 0, -1, 1),
        makeNumber("SENSe:TRACe:POINts", 7, 3, KIND_INTEGER, 312, 1, 8192),
        makeNumber("SENSe:TRACe:TIME", 7, 5, KIND_REAL, 0.01, 1e-6, 3),
        makeEnumeration("SENSe:TRACe:REAL", 7, 4, kOnOff, 1 | 2, 1),
        makeNumber("SENSe:TRACe:AVERage:COUNt", 7, 6, KIND_INTEGER, 4, 1, 65536),
        makeEnumeration("SENSe:TRACe:AVERage:COUNt:AUTO", 7, 7, kOnOff, 1 | 2, 1),
        makeNumber("SENSe:TRACe:AVERage:COUNt:AUTO:MTIMe", 7, 8, KIND_REAL, 4, 0.01, 999.99),
        makeNumber("SENSe:TRACe:AVERage:COUNt:AUTO:RES", 7, 9, KIND_INTEGER, 3, 1, 4),
        makeNumber("SENSe:TRACe:AVERage:COUNt:AUTO:NSRatio", 7, 11, KIND_REAL, 0.01, 1e-5, 1),
        makeEnumeration("SENSe:TRACe:AVERage:COUNt:AUTO:TYPE", 7, 12, {{"RES", 1}, {"NSR", 2}}, 1 | 2, 1),
        makeEnumeration("SENSe:TRACe:AVERage:TCONtrol", 7, 13, {{"MOV", 1}, {"REP", 2}}, 1 | 2, 2),
        makeEnumeration("SENSe:TRACe:ESAM:AUTO", 7, 18, kOnOff, 1 | 2, 1),
        makeEnumeration("SENSe:TRACe:MEASurement:STATe", 16, 1, kOnOff, 1 | 2, 1),
        makeNamed("SENSe:TRACe:MEASurement:ALGorithm", 16, 2,
                  {{"HIST", 1, "HISTOGRAM"}, {"INT", 2, "INTEGRATION"}, {"PEAK", 8}}, 1 | 2 | 8, 1),
        makeEnumeration("SENSe:TRACe:MEASurement:AUTO", 16, 3, kOnOff, 1 | 2, 1),
        makeNumber("SENSe:TRACe:MEASurement:DEFine:DURation:REFerence", 16, 4, KIND_REAL, 0.5, -100, 100),
        makeNumber("SENSe:TRACe:MEASurement:DEFine:TRANsition:LREFerence", 16, 5, KIND_REAL, 0.6, -100, 100),
        makeNumber("SENSe:TRACe:MEASurement:DEFine:TRANsition:HREFerence", 16, 6, KIND_REAL, 0.7, -100, 100),
        makeNumber("SENSe:TRACe:MEASurement:OFFSet:TIME", 16, 7, KIND_REAL, 0.8, -100, 100),
        makeNumber("SENSe:TRACe:MEASurement:PULSe:DCYCle", 16, 8, KIND_REAL, 0.9, -100, 100),
        makeNumber("SENSe:TRACe:MEASurement:PULSe:DURation", 16, 9, KIND_REAL, 1.0, -100, 100),
        makeNumber("SENSe:TRACe:MEASurement:PULSe:PERiod", 16, 10, KIND_REAL, 0.1, -100, 100),
        makeNumber("SENSe:TRACe:MEASurement:PULSe:SEParation", 16, 11, KIND_REAL, 0.2, -100, 100),
        makeNumber("SENSe:TRACe:MEASurement:TRANsition:NEGative:DURation", 16, 12, KIND_REAL, 0.3, -100, 100),
        makeNumber("SENSe:TRACe:MEASurement:TRANsition:NEGative:OCCurrence", 16, 13, KIND_REAL, 0.4, -100, 100),
        makeNumber("SENSe:TRACe:MEASurement:TRANsition:NEGative:OVERshot", 16, 14, KIND_REAL, 0.5, -100, 100),
        makeNumber("SENSe:TRACe:MEASurement:TRANsition:POSitive:DURation", 16, 15, KIND_REAL, 0.6, -100, 100),
        makeNumber("SENSe:TRACe:MEASurement:TRANsition:POSitive:OCCurrence", 16, 16, KIND_REAL, 0.7, -100, 100),
        makeNumber("SENSe:TRACe:MEASurement:TRANsition:POSitive:OVERshot", 16, 17, KIND_REAL, 0.8, -100, 100),
        makeNumber("SENSe:TRACe:MEASurement:POWer:MIN", 16, 18, KIND_REAL, 0.9, -100, 100),
        makeNumber("SENSe:TRACe:MEASurement:POWer:MAX", 16, 19, KIND_REAL, 1.0, -100, 100),
        makeNumber("SENSe:TRACe:MEASurement:POWer:AVG", 16, 20, KIND_REAL, 0.1, -100, 100),
        makeNumber("SENSe:TRACe:MEASurement:POWer:PULSe:TOP", 16, 21, KIND_REAL, 0.2, -100, 100),
        makeNumber("SENSe:TRACe:MEASurement:POWer:PULSe:BASE", 16, 22, KIND_REAL, 0.3, -100, 100),
        makeNumber("SENSe:TRACe:MEASurement:POWer:REFerence", 16, 23, KIND_REAL, 0.4, -100, 100),
        makeNumber("SENSe:TRACe:MEASurement:POWer:LREFerence", 16, 24, KIND_REAL, 0.5, -100, 100),
        makeNumber("SENSe:TRACe:MEASurement:POWer:HREFerence", 16, 25, KIND_REAL, 0.6, -100, 100),
        makeNumber("SENSe:TRACe:MEASurement:TRANsition:SPER", 16, 26, KIND_REAL, 0.7, -100, 100),
        makeEnumeration("SENSe:TRACe:MEASurement:TRANsition:ESAM:AUTO", 17, 1, kOnOff, 1 | 2, 1),
        makeNamed(kBandwidth, 2, 1, {}, 0, 0),
        makeText(kBandwidthList, 2, 2, "300kHz\r\n1.5MHz\r\nFULL\r\n"),
        makeText("SENSe:POWer:AVG:BUFFer:INFO", 2, 12,
                 "Fast:16384\nNormal:8192\nHighPrecision:1024\nTracemode:512\n"),
        makeText("SENSe:CORRection:SPDevice:LIST", 2, 7, ""),
        makeNumber("SENSe:TRACe:MEASurement:TIME", 17, 2, KIND_REAL, 0.3, -100, 100),
    };
    // The order matters: takeBandwidthsFromList() reads the list from m_cTexts, which reset()
    // fills; before that, at() would throw. The bandwidth row itself starts without names and gets
    // them here.
    reset();
    takeBandwidthsFromList();
}

// Takes the header in its long or short form and returns false when no text parameter has it.
bool SimDriverDialogue::setText(const std::string& sHeader, const std::string& sText)
{
    for (Parameter& cParameter : m_cParameters) {
        if (cParameter.eKind == KIND_TEXT && spells(cParameter.sLongForm, sHeader)) {
            // The table row is changed along with the current text, so the new text survives a
            // reset.
            cParameter.sText = sText;
            m_cTexts[cParameter.sLongForm] = sText;
            // The names that the bandwidth setting accepts are derived from this list and would
            // otherwise stay those of the old one.
            if (cParameter.sLongForm == kBandwidthList)
                takeBandwidthsFromList();
            return true;
        }
    }
    return false;
}

// Turns each line of the list into a name with the next free bit. "300kHz\r\n1.5MHz\r\nFULL\r\n"
// gives the masks 1, 2 and 4. The selected bandwidth falls back to the first one, even if the old
// choice is still on the list.
void SimDriverDialogue::takeBandwidthsFromList()
{
    const std::string& sList = m_cTexts.at(kBandwidthList);
    std::vector<Name> cNames;
    // A mask has 32 bits, so further lines are ignored. A line end after the last entry puts
    // iStart at the size and adds no empty name; a missing one is made up for by capping iEnd.
    for (size_t iStart = 0; iStart < sList.size() && cNames.size() < 32;) {
        const size_t iEnd = std::min(sList.find("\r\n", iStart), sList.size());
        cNames.push_back({sList.substr(iStart, iEnd - iStart), 1u << cNames.size()});
        iStart = iEnd + 2;
    }
    for (Parameter& cParameter : m_cParameters) {
        if (cParameter.sLongForm != kBandwidth)
            continue;
        // Sets all bits up to the last name's: with three names, (4 << 1) - 1 = 7. The shift is
        // done in 64 bits because the 32nd name has mask 0x80000000, which would shift out to 0 in
        // 32 bits. An empty list allows nothing.
        cParameter.iAllowed = cNames.empty() ? 0 : uint32_t((uint64_t(cNames.back().iMask) << 1) - 1);
        cParameter.dDefault = cNames.empty() ? 0 : 1;
        // Moving the names has to come after the two lines above, which still read them.
        cParameter.cNames = std::move(cNames);
        m_cValues[cParameter.sLongForm] = cParameter.dDefault;
        break;
    }
}

// Restores every parameter's default and gives each one an entry, in m_cTexts for texts and in
// m_cValues for all other kinds; the at() calls elsewhere rely on that. Answers set by
// setAnswer(), pending failures and held packets stay as they are.
void SimDriverDialogue::reset()
{
    m_cValues.clear();
    m_cTexts.clear();
    for (const Parameter& cParameter : m_cParameters) {
        if (cParameter.eKind == KIND_TEXT)
            m_cTexts[cParameter.sLongForm] = cParameter.sText;
        else
            m_cValues[cParameter.sLongForm] = cParameter.dDefault;
    }
}

// Returns the first row that matches, or null. The pointer goes into m_cParameters and is good as
// long as the table is not rebuilt. A "?" at the end is not removed here; respond() does that when
// the full header is unknown.
const SimDriverDialogue::Parameter* SimDriverDialogue::find(const std::string& sHeader) const
{
    for (const Parameter& cParameter : m_cParameters) {
        if (spells(cParameter.sLongForm, sHeader))
            return &cParameter;
    }
    return nullptr;
}

// An unknown header gives 0. The header must not name a text parameter: those have no entry in
// m_cValues, and at() would throw.
double SimDriverDialogue::value(const std::string& sHeader) const
{
    const Parameter* pParameter = find(sHeader);
    return pParameter ? m_cValues.at(pParameter->sLongForm) : 0.0;
}

// An unknown header and one of another kind both give an empty text.
std::string SimDriverDialogue::text(const std::string& sHeader) const
{
    const Parameter* pParameter = find(sHeader);
    return pParameter && pParameter->eKind == KIND_TEXT ? m_cTexts.at(pParameter->sLongForm) : std::string();
}

// Changes what a query reports and nothing else: the measurements and the limits list go on using
// the stored value, and a later set command does not alter the answer. The number is not checked
// against the parameter's limits.
bool SimDriverDialogue::setAnswer(const std::string& sHeader, double dValue)
{
    const Parameter* pParameter = find(sHeader);
    if (!pParameter || (pParameter->eKind != KIND_INTEGER && pParameter->eKind != KIND_REAL))
        return false;
    m_cAnswers[pParameter->sLongForm] = dValue;
    return true;
}

void SimDriverDialogue::failNext(const std::string& sHeader, uint8_t iCode)
{
    // The key is the header as spelled, not its long form, since answer() looks up the command's
    // own spelling. A failure for "INIT:IMM" does not strike "INIT:IMMEDIATE", and a query needs
    // its "?". A second code for the same header replaces the first.
    m_cFailures[upperCase(sHeader)] = iCode;
}

void SimDriverDialogue::hold(const std::string& sHeader)
{
    // As with failures, the command must be spelled the same way apart from case.
    m_cHeld.insert(upperCase(sHeader));
}

std::vector<Packet> SimDriverDialogue::releaseHeld()
{
    // The swap leaves the store empty, so no packet is sent twice. The headers stay in m_cHeld,
    // and later answers to them are kept back again.
    std::vector<Packet> cPackets;
    cPackets.swap(m_cHeldPackets);
    return cPackets;
}

void SimDriverDialogue::releaseOn(const std::string& sHeader)
{
    // There is one releasing header at a time; a new one replaces the old.
    m_sReleaseOn = upperCase(sHeader);
}

// Rewrites the whole information text and so replaces whatever m_sInfo held before.
void SimDriverDialogue::setBuildOfProduct(uint16_t iProductId)
{
    // The diode and thermal types (ZRM-Z11, ZRM-Z21, ZRM-Z51) take builds from
    // 4.08 on; the wideband peak types, and any other, keep 1.20.
    const bool bDiodeOrThermal = iProductId == 0x000c || iProductId == 0x0003 || iProductId == 0x0016;
    m_sInfo = informationText(bDiodeOrThermal ? "4.10" : "1.20");
}

// Returns the packets to send at once. The steps build on each other: the command takes effect
// first, then errors are written into its packets, and last comes the decision whether to hold or
// release them.
std::vector<Packet> SimDriverDialogue::answer(const std::string& sCommand)
{
    // A silent sensor does not even carry out the command, so values, pending failures and a
    // running measurement stay untouched.
    if (m_bSilent)
        return {};
    // The header ends at the first blank. "SENS:FREQ 1e9" gives SENS:FREQ and "1e9"; without a
    // blank the argument is empty.
    const size_t iBlank = sCommand.find(' ');
    const std::string sHeader = upperCase(sCommand.substr(0, iBlank));
    const std::string sArgument = iBlank == std::string::npos ? std::string() : trimmed(sCommand.substr(iBlank + 1));
    std::vector<Packet> cPackets = respond(sHeader, sArgument);
    // The failure is looked up after respond() has run, so a setting that is made to fail has
    // already been stored. The error goes on the last packet, which for a query is its receipt.
    const auto itFailure = m_cFailures.find(sHeader);
    if (itFailure != m_cFailures.end() && !cPackets.empty()) {
        if (m_bScheduled && !m_cScheduled.cPackets.empty()) {
            // A refused start answers with its receipt alone, so the error is in
            // before the receipt releases the sender, and measures nothing.
            cPackets.resize(1);
            // m_bScheduled stays set, so takeScheduled() still returns true, now without packets,
            // and the caller ends whatever was running before.
            m_cScheduled.cPackets.clear();
        }
        cPackets.back() = withError(cPackets.back(), itFailure->second);
        m_cFailures.erase(itFailure);
    }
    if (m_iStartError != 0 && (m_bScheduled || !m_cArmed.empty()) && !cPackets.empty()) {
        // Unlike a failure, this leaves the state packet and the results in place. The receipt
        // comes first in the answer to a start, hence front().
        cPackets.front() = withError(cPackets.front(), m_iStartError);
        m_iStartError = 0;
    }
    if (m_cHeld.count(sHeader)) {
        // A held measurement ends with its release.
        if (m_bScheduled) {
            // The later packets join the immediate ones at once and their delay is dropped. For a
            // held INIT:IMM the store then has the receipt, the measuring state, the results and
            // the idle state in that order. Clearing the flag keeps the caller from scheduling
            // them as well.
            cPackets.insert(cPackets.end(), m_cScheduled.cPackets.begin(), m_cScheduled.cPackets.end());
            m_cScheduled.cPackets.clear();
            m_bScheduled = false;
        }
        m_cHeldPackets.insert(m_cHeldPackets.end(), cPackets.begin(), cPackets.end());
        return {};
    }
    // A header that is itself held has already returned above and so cannot release anything. The
    // kept packets go ahead of this command's own, which preserves the order of the commands. All
    // holds end here, so later answers pass freely.
    if (sHeader == m_sReleaseOn && !m_cHeldPackets.empty()) {
        m_cHeld.clear();
        std::vector<Packet> cFirst = releaseHeld();
        cFirst.insert(cFirst.end(), cPackets.begin(), cPackets.end());
        return cFirst;
    }
    return cPackets;
}

// True with packets means that a new measurement replaces the running one; true without packets
// means that the running one just ends. False leaves it alone.
bool SimDriverDialogue::takeScheduled(Scheduled& cScheduled)
{
    if (!m_bScheduled)
        return false;
    cScheduled = std::move(m_cScheduled);
    // A moved-from object may keep its old delay, so a fresh one takes its place.
    m_cScheduled = Scheduled();
    m_bScheduled = false;
    return true;
}

std::vector<Packet> SimDriverDialogue::respond(const std::string& sHeader, const std::string& sArgument)
{
    // The full header is tried first, so "SYST:FEAT?" is found as a command. Only if that fails is
    // the "?" removed and the command taken as a query: "SENS:FREQ?" becomes a query of
    // SENSe:FREQuency.
    const Parameter* pParameter = find(sHeader);
    bool bQuery = false;
    if (!pParameter && !sHeader.empty() && sHeader.back() == '?') {
        pParameter = find(sHeader.substr(0, sHeader.size() - 1));
        bQuery = true;
    }
    // With no row there is no group or number to report, so the receipt carries 0 for both.
    if (!pParameter)
        return {withError(receipt(0, 0), kErrorUnknownCommand)};
    const uint8_t iGroup = pParameter->iGroup;
    const uint8_t iParam = pParameter->iParam;
    std::vector<Packet> cPackets;
    // The special commands are told apart by group and number, so the numbers here must match the
    // table. The branches that return build their own receipt; the others fall through to the one
    // at the end.
    if (iGroup == 8 && iParam == 10) {
        cPackets = features();
    } else if (iGroup == 8 && iParam == 11) {
        cPackets = limits();
    } else if (iGroup == 11 && iParam == 1) {
        reset();
        m_cArmed.clear();
        m_bScheduled = true; // the running measurement ends
    } else if (iGroup == 9 && iParam == 1 && !bQuery) {
        // An armed measurement has not been scheduled yet, so it must be dropped here as well, or
        // a later trigger would still start it. The flag without packets makes takeScheduled()
        // report the end.
        m_cArmed.clear();
        m_bScheduled = true; // "ABOR"
    } else if (iGroup == 9 && iParam == 3 && !bQuery) {
        return measure();
    } else if (iGroup == 9 && iParam == 11 && !bQuery) {
        return trigger();
    } else if (bQuery) {
        return query(*pParameter, sArgument);
    } else if (pParameter->eKind != KIND_COMMAND) {
        return set(*pParameter, sArgument);
    }
    // The receipt follows the data packets. Commands without an action here, such as
    // CALibration:DATA, are acknowledged with it alone.
    cPackets.push_back(receipt(iGroup, iParam));
    return cPackets;
}

uint64_t SimDriverDialogue::measurementTimeNs() const
{
    // With the defaults, 0.02 s times 4 averages gives 80 ms. With averaging off, the count is
    // ignored.
    double dSeconds = m_cValues.at("SENSe:POWer:AVG:APERture");
    if (m_cValues.at("SENSe:AVERage:STATe") == kOn)
        dSeconds *= m_cValues.at("SENSe:AVERage:COUNt");
    return uint64_t(dSeconds * 1e9);
}

double SimDriverDialogue::levelWithOffset() const
{
    if (m_cValues.at("SENSe:CORRection:OFFSet:STATe") != kOn)
        return m_dLevel;
    // The offset is in dB, so 10 dB multiply the level by 10 and -3 dB roughly halve it. It counts
    // only while its switch is on.
    return m_dLevel * std::pow(10.0, m_cValues.at("SENSe:CORRection:OFFSet") / 10.0);
}

// Chooses the measurement by the mask of SENSe:FUNCtion; masks without a branch of their own, 1
// and 4, give the average power below. That path schedules its result directly instead of through
// started(), so it does not wait for a trigger.
std::vector<Packet> SimDriverDialogue::measure()
{
    constexpr double kAuxiliaryNone = 1;
    constexpr double kFunctionTimeslot = 2;
    constexpr double kFunctionTrace = 8;
    constexpr double kFunctionCcdf = 32;
    constexpr double kFunctionPdf = 64;
    const double dFunction = m_cValues.at("SENSe:FUNCtion");
    if (dFunction == kFunctionTrace)
        return measureTrace();
    if (dFunction == kFunctionTimeslot)
        return measureTimeslot(m_cValues.at("SENSe:AUXiliary") != kAuxiliaryNone);
    if (dFunction == kFunctionCcdf || dFunction == kFunctionPdf)
        return measureStatistics(dFunction == kFunctionPdf);
    const float kPowerW = float(levelWithOffset());
    const std::vector<Packet> cStarted = {receipt(9, 3), state(kStateMeasuring)};
    std::vector<Packet> cPackets;
    if (m_cValues.at("SENSe:POWer:AVG:BUFFer:STATe") == kOn) {
        // Rising values; with auxiliary values on, each point also carries 0.9 and 1.1 times its value.
        const size_t iCount = size_t(m_cValues.at("SENSe:POWer:AVG:BUFFer:SIZE"));
        // The buffer size has a lower limit of 1, so there is a first point to carry an error.
        const bool bAuxiliary = m_cValues.at("SENSe:AUXiliary") != kAuxiliaryNone;
        std::vector<float> adValues(iCount);
        std::vector<AuxPoint> cPoints(bAuxiliary ? iCount : 0);
        for (size_t i = 0; i < iCount; ++i) {
            // At a level of 1 mW the points are 1.00, 1.01, 1.02 mW and so on, which lets a reader
            // of the buffer check their order.
            adValues[i] = kPowerW * float(1.0 + 0.01 * double(i));
            if (bAuxiliary)
                cPoints[i] = {adValues[i], adValues[i] * 0.9f, adValues[i] * 1.1f};
        }
        const std::vector<Packet> cArray = bAuxiliary ? auxArray(cPoints) : floatArray(adValues);
        cPackets.insert(cPackets.end(), cArray.begin(), cArray.end());
    } else if (m_cValues.at("SENSe:AUXiliary") != kAuxiliaryNone) {
        cPackets.push_back(floats('E', 0, 0, kPowerW, kPowerW * 0.9f, kPowerW * 1.1f));
    } else {
        cPackets.push_back(floats('E', 0, 0, kPowerW));
    }
    // The sensor's report that the permissible input power was exceeded rides on the first result packet.
    if (m_bOverload)
        cPackets.front() = withError(cPackets.front(), kErrorInputPowerExceeded);
    // The idle state closes the result, so it must stay behind the value packets.
    cPackets.push_back(state(kStateIdle));
    scheduleResult(std::move(cPackets), measurementTimeNs());
    return cStarted;
}

// All measurements pass through here, an armed one when its trigger comes, so the one-time result
// error strikes the next result that is really sent. Packets scheduled before and not yet
// collected are replaced.
void SimDriverDialogue::scheduleResult(std::vector<Packet> cPackets, uint64_t iDelayNs)
{
    if (m_iResultError != 0 && !cPackets.empty()) {
        cPackets.front() = withError(cPackets.front(), m_iResultError);
        m_iResultError = 0;
    }
    m_cScheduled.cPackets = std::move(cPackets);
    m_cScheduled.iDelayNs = iDelayNs;
    m_bScheduled = true;
}

std::vector<Packet> SimDriverDialogue::measureTrace()
{
    constexpr uint8_t kPulseGroup = 16;
    constexpr uint8_t kFirstPulseResult = 8;
    constexpr double kAuxiliaryRandomMaximum = 4;
    SimTraceSettings cSettings;
    cSettings.dTime = m_cValues.at("SENSe:TRACe:TIME");
    cSettings.dOffsetTime = m_cValues.at("SENSe:TRACe:OFFSet:TIME");
    cSettings.iPoints = delivered(size_t(m_cValues.at("SENSe:TRACe:POINts")));
    // Each trace's top is a whole level higher than the one before, so successive traces can be
    // told apart: at 1 mW, a top of 3 mW is followed by one of 4 mW.
    cSettings.dTop = levelWithOffset() * double(++m_iTraces);
    // Only RNDMAX adds auxiliary values to a trace; MINMAX gives a plain one. The average and
    // timeslot measurements add them for either.
    cSettings.bAuxiliary = m_cValues.at("SENSe:AUXiliary") == kAuxiliaryRandomMaximum;
    cSettings.dDurationRef = m_cValues.at("SENSe:TRACe:MEASurement:DEFine:DURation:REFerence");
    cSettings.dLowRef = m_cValues.at("SENSe:TRACe:MEASurement:DEFine:TRANsition:LREFerence");
    cSettings.dHighRef = m_cValues.at("SENSe:TRACe:MEASurement:DEFine:TRANsition:HREFerence");
    std::vector<Packet> cPackets = simTraceValues(cSettings);
    // The numbers 1 to 7 of the pulse group are settings, so results start at 8. A result is sent
    // if simPulseResults() has a value for it and its command has not been left out of the feature
    // list, in the order of the table.
    if (m_cValues.at("SENSe:TRACe:MEASurement:STATe") == kOn) {
        const std::map<uint8_t, float> cResults = simPulseResults(cSettings);
        for (const Parameter& cParameter : m_cParameters) {
            const auto itResult = cResults.find(cParameter.iParam);
            if (cParameter.iGroup == kPulseGroup && cParameter.iParam >= kFirstPulseResult
                && itResult != cResults.end() && !leftOut(cParameter))
                cPackets.push_back(floats('L', kPulseGroup, cParameter.iParam, itResult->second));
        }
    }
    cPackets.push_back(state(kStateIdle));
    double dSeconds = cSettings.dTime;
    // The defaults, 0.01 s and 4 averages, make 40 ms once trace averaging is switched on, and 10
    // ms while it is off.
    if (m_cValues.at("SENSe:TRACe:AVERage:STATe") == kOn)
        dSeconds *= m_cValues.at("SENSe:TRACe:AVERage:COUNt");
    return started(std::move(cPackets), uint64_t(dSeconds * 1e9));
}

// Answers the start of a trace, timeslot or statistics measurement. If a trigger is required, the
// results and their delay are put aside for trigger(), so the time runs from the trigger and not
// from the start; otherwise they are scheduled now.
std::vector<Packet> SimDriverDialogue::started(std::vector<Packet> cPackets, uint64_t iDelayNs)
{
    if (m_bTriggerImmediateOnly) {
        m_cArmed = std::move(cPackets);
        m_iArmedDelayNs = iDelayNs;
        return {receipt(9, 3), state(kStateWaitForTrigger)};
    }
    scheduleResult(std::move(cPackets), iDelayNs);
    return {receipt(9, 3), state(kStateMeasuring)};
}

std::vector<Packet> SimDriverDialogue::measureTimeslot(bool bAuxiliary)
{
    // A burst every fourth slot, the slots between 3, 6 and 9 dB lower; with
    // auxiliary values each slot also carries its random value and its peak.
    const size_t iSlots = delivered(size_t(m_cValues.at("SENSe:POWer:TSL:AVG:COUNt")));
    const double dLevel = levelWithOffset();
    std::vector<float> adValues(iSlots);
    std::vector<AuxPoint> cPoints(bAuxiliary ? iSlots : 0);
    for (size_t i = 0; i < iSlots; ++i) {
        // A step of -0.3 in the exponent is -3 dB. With 1 mW the slots get about 1, 0.5, 0.25 and
        // 0.126 mW, and the fifth starts again at 1 mW.
        adValues[i] = float(dLevel * std::pow(10.0, -0.3 * double(i % 4)));
        if (bAuxiliary)
            cPoints[i] = {adValues[i], adValues[i] * 0.9f, adValues[i] * 1.41f};
    }
    std::vector<Packet> cPackets = bAuxiliary ? auxArray(cPoints) : floatArray(adValues);
    cPackets.push_back(state(kStateIdle));
    // The time comes from the average measurement's aperture and count; the slot width has no part
    // in it.
    return started(std::move(cPackets), measurementTimeNs());
}

std::vector<Packet> SimDriverDialogue::measureStatistics(bool bDensity)
{
    const size_t iAxis = size_t(m_cValues.at("SENSe:STATe:SCALE:X:POINts"));
    const double dRefLevel = m_cValues.at("SENSe:STATe:SCALE:X:RLEVel");
    const double dRange = m_cValues.at("SENSe:STATe:SCALE:X:RANGe");
    const double dAverage = levelWithOffset();
    const double dMeanMw = dAverage * 1e3;
    // The array may be shorter than the axis, but the levels below are spaced by the full axis. A
    // shortened curve thus lacks its upper end and is not stretched.
    std::vector<float> adValues(delivered(iAxis));
    for (size_t i = 0; i < adValues.size(); ++i) {
        // Both ends of the range are included: the defaults run from -30 to 20 dBm in 199 steps of
        // about 0.25 dB. A single point would divide by zero and gets the reference level instead.
        const double dLevel = iAxis > 1 ? dRefLevel + double(i) * dRange / double(iAxis - 1) : dRefLevel;
        // Takes the power as exponentially distributed: the share above a power is exp(-power /
        // mean), and the density is that divided by the mean, per mW. With a mean of 1 mW, the
        // point at 0 dBm gives 0.368 for both. The mean must not be zero.
        const double dAbove = std::exp(-std::pow(10.0, dLevel / 10.0) / dMeanMw);
        adValues[i] = float(bDensity ? dAbove / dMeanMw : dAbove);
    }
    std::vector<Packet> cPackets = floatArray(adValues);
    // The average power follows the curve in a packet of its own.
    cPackets.push_back(floats('E', 0, 0, float(dAverage)));
    if (m_bOverload)
        cPackets.front() = withError(cPackets.front(), kErrorInputPowerExceeded);
    cPackets.push_back(state(kStateIdle));
    double dSeconds = m_cValues.at("SENSe:STATe:TIME");
    // The averaging switch and count are those of the trace settings.
    if (m_cValues.at("SENSe:TRACe:AVERage:STATe") == kOn)
        dSeconds *= m_cValues.at("SENSe:TRACe:AVERage:COUNt");
    return started(std::move(cPackets), uint64_t(dSeconds * 1e9));
}

std::vector<Packet> SimDriverDialogue::trigger()
{
    std::vector<Packet> cPackets = {receipt(9, 11)};
    // Without an armed measurement the trigger is acknowledged and has no other effect.
    if (!m_cArmed.empty()) {
        scheduleResult(std::move(m_cArmed), m_iArmedDelayNs);
        // A non-empty m_cArmed means that a measurement is waiting, and a vector that was moved
        // from is not guaranteed to be empty, so it is cleared explicitly.
        m_cArmed.clear();
        cPackets.push_back(state(kStateMeasuring));
    }
    return cPackets;
}

// The headers may be given in long or short form. Leaving a command out affects the feature list
// and the pulse results of a trace; the command itself is still answered.
bool SimDriverDialogue::leftOut(const Parameter& cParameter) const
{
    return std::any_of(m_asWithout.begin(), m_asWithout.end(),
                       [&cParameter](const std::string& sHeader) { return spells(cParameter.sLongForm, sHeader); });
}

std::vector<Packet> SimDriverDialogue::query(const Parameter& cParameter, const std::string& sArgument)
{
    const uint8_t iGroup = cParameter.iGroup;
    const uint8_t iParam = cParameter.iParam;
    std::vector<Packet> cPackets;
    const auto itAnswer = m_cAnswers.find(cParameter.sLongForm);
    // Text parameters have no entry in m_cValues, so the kind is tested before at().
    double dValue = cParameter.eKind == KIND_TEXT ? 0.0 : m_cValues.at(cParameter.sLongForm);
    if (itAnswer != m_cAnswers.end())
        dValue = itAnswer->second;
    switch (cParameter.eKind) {
    case KIND_COMMAND:
        // A plain command has no value to ask for, so "INIT:IMM?" ends here.
        return {withError(receipt(iGroup, iParam), kErrorUnknownCommand)};
    case KIND_INTEGER:
        // The step through int32_t keeps negative numbers intact: -1 is sent as 0xFFFFFFFF,
        // whereas converting a negative double straight to an unsigned type is undefined.
        cPackets.push_back(words('N', iGroup, iParam, uint32_t(int32_t(dValue))));
        break;
    case KIND_REAL:
        cPackets.push_back(floats('L', iGroup, iParam, float(dValue)));
        break;
    case KIND_ENUMERATION:
        if (!cParameter.bAnswersName) {
            cPackets.push_back(words('M', iGroup, iParam, uint32_t(dValue)));
            break;
        }
        // The stored mask is turned back into its name: HIST answers "HISTOGRAM", and PEAK, which
        // has no answer text, answers "PEAK". With an empty bandwidth list nothing matches and the
        // receipt goes out alone.
        for (const Name& cName : cParameter.cNames) {
            if (cName.iMask == uint32_t(dValue))
                cPackets = sim::text(iGroup, iParam, cName.sAnswer.empty() ? cName.sName : cName.sAnswer);
        }
        break;
    case KIND_TEXT: {
        std::string sText = m_cTexts.at(cParameter.sLongForm);
        // The identification and the information text come from members of their own, not from
        // m_cTexts, so a reset does not change them.
        if (iGroup == 11 && iParam == 3) {
            sText = m_sIdentification;
            if (m_iUnanswered > 0) {
                // Each identification query uses up one of the unanswered ones; once the count is
                // 0 the real text is sent again.
                --m_iUnanswered;
                sText = kUnanswered;
            }
        } else if (iGroup == 8 && iParam == 1) {
            // The argument may come with or without quotes and in any case. Everything else, an
            // empty argument included, gets the full information text.
            sText = upperCase(unquoted(sArgument)) == "UPTIME" ? m_sUptime : m_sInfo;
        }
        // The namespace has to be named because the member function text() hides the free one.
        cPackets = sim::text(iGroup, iParam, sText);
        break;
    }
    }
    cPackets.push_back(receipt(iGroup, iParam));
    return cPackets;
}

// A refused value returns before anything is stored, so the old one stays in force and the receipt
// alone carries the reason.
std::vector<Packet> SimDriverDialogue::set(const Parameter& cParameter, const std::string& sArgument)
{
    const Packet cReceipt = receipt(cParameter.iGroup, cParameter.iParam);
    double dValue = 0.0;
    switch (cParameter.eKind) {
    case KIND_INTEGER:
    case KIND_REAL: {
        const bool bParsed = cParameter.eKind == KIND_INTEGER ? parseInteger(sArgument, dValue)
                                                              : parseReal(sArgument, dValue);
        if (!bParsed)
            return {withError(cReceipt, kErrorIncorrectParameter)};
        // The limits themselves pass. For SENSe:FREQuency, from 1e6 to 18e9, a value of 20e9 is
        // too large and 1e5 too small, while 18e9 is stored.
        if (dValue > cParameter.dMaximum)
            return {withError(cReceipt, kErrorTooLarge)};
        if (dValue < cParameter.dMinimum)
            return {withError(cReceipt, kErrorTooSmall)};
        m_cValues[cParameter.sLongForm] = dValue;
        break;
    }
    case KIND_ENUMERATION: {
        // Names may arrive in quotes, as in "XTIM:POW", and are compared without them.
        const std::string sName = unquoted(sArgument);
        for (const Name& cName : cParameter.cNames) {
            // A known name whose bit is not allowed gets the same error as an unknown one.
            if (spells(cName.sName, sName) && (cName.iMask & cParameter.iAllowed)) {
                m_cValues[cParameter.sLongForm] = cName.iMask;
                return {cReceipt};
            }
        }
        return {withError(cReceipt, kErrorIncorrectParameter)};
    }
    case KIND_TEXT:
        // Changes the current text only, so a reset brings back the one in the table; setText()
        // changes both.
        m_cTexts[cParameter.sLongForm] = unquoted(sArgument);
        break;
    case KIND_COMMAND:
        break;
    }
    return {cReceipt};
}

std::vector<Packet> SimDriverDialogue::features() const
{
    // Three words of 32 bits a group make room for the numbers 1 to 96. The map zeroes a new
    // group's words on first access, so the bits can be set straight away.
    std::map<uint8_t, uint32_t[3]> cMasks;
    for (const Parameter& cParameter : m_cParameters) {
        if (leftOut(cParameter))
            continue;
        // Number 1 is bit 0. Number 31 is bit 30 of the first word, and number 33 would be bit 0
        // of the second. A number of 0 would wrap round and index far outside the array.
        const unsigned iBit = cParameter.iParam - 1u;
        cMasks[cParameter.iGroup][iBit / 32] |= 1u << (iBit % 32);
    }
    std::vector<Packet> cPackets;
    // One packet goes out for each group, in rising order; a group whose commands are all left out
    // has no entry and sends none.
    for (const auto& cGroup : cMasks)
        cPackets.push_back(words('F', cGroup.first, 0, cGroup.second[0], cGroup.second[1], cGroup.second[2]));
    return cPackets;
}

std::vector<Packet> SimDriverDialogue::limits() const
{
    std::vector<Packet> cPackets;
    for (const Parameter& cParameter : m_cParameters) {
        // The stored value is reported, not one put in by setAnswer().
        const double dValue = cParameter.eKind == KIND_TEXT ? 0.0 : m_cValues.at(cParameter.sLongForm);
        switch (cParameter.eKind) {
        case KIND_INTEGER:
            // The order is current value, maximum, minimum, the same as for real numbers below. As
            // in query(), int32_t keeps negative limits intact.
            cPackets.push_back(words('W', cParameter.iGroup, cParameter.iParam, uint32_t(int32_t(dValue)),
                                     uint32_t(int32_t(cParameter.dMaximum)), uint32_t(int32_t(cParameter.dMinimum))));
            break;
        case KIND_REAL:
            cPackets.push_back(floats('U', cParameter.iGroup, cParameter.iParam, float(dValue),
                                      float(cParameter.dMaximum), float(cParameter.dMinimum)));
            break;
        case KIND_ENUMERATION:
            // An enumeration has no minimum or maximum; the mask of its allowed names takes their
            // place.
            cPackets.push_back(words('V', cParameter.iGroup, cParameter.iParam, uint32_t(dValue),
                                     cParameter.iAllowed));
            break;
        default:
            break;
        }
    }
    return cPackets;
}

} // namespace sim
} // namespace zrmlib
