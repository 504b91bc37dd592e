/*
 * Turns the words of a control line into typed settings. splitWords cuts the line, applyKeys
 * splits each word into key and value and looks the key up in a table of setters, and the setter
 * converts the text and stores it. The setters come from small factories that capture the target
 * or a callback. Failure is a false return, with a sentence in sError from splitWords and
 * applyKeys. The single-value parsers write their output only on success; parseHexBytes and
 * splitWords may leave a partial list behind.
 */
#include "simcontrolargs.h"

#include <cctype>
#include <cerrno>
#include <locale>
#include <cstdlib>
#include <sstream>

namespace zrmlib {
namespace sim {

// The line name="a b" on gives the two words name=a b and on. Quotes may open and close in the
// middle of a word, and there is no escape for a quote character.
bool splitWords(const std::string& sLine, std::vector<std::string>& asWords, std::string& sError)
{
    asWords.clear();
    std::string sWord;
    bool bInWord = false;
    bool bQuoted = false;
    for (char c : sLine) {
        if (c == '"') {
            bQuoted = !bQuoted;
            // A quote starts a word even if nothing stands inside it, so "" yields an empty word
            // instead of vanishing.
            bInWord = true;
        } else if (!bQuoted && std::isspace(static_cast<unsigned char>(c))) {
            // Without this test, a run of several blanks would add empty words.
            if (bInWord)
                asWords.push_back(sWord);
            sWord.clear();
            bInWord = false;
        } else {
            sWord += c;
            bInWord = true;
        }
    }
    if (bQuoted) {
        sError = "the quote opened in \"" + sLine + "\" is not closed";
        return false;
    }
    if (bInWord)
        asWords.push_back(sWord);
    return true;
}

bool splitKeyValue(const std::string& sWord, std::string& sKey, std::string& sValue)
{
    const size_t iEqual = sWord.find('=');
    // Only the first "=" splits: a=b=c gives key a and value b=c. An empty value, as in a=, is
    // accepted, so the setter must decide about it.
    if (iEqual == std::string::npos || iEqual == 0)
        return false;
    sKey = sWord.substr(0, iEqual);
    sValue = sWord.substr(iEqual + 1);
    return true;
}

bool parseNumber(const std::string& sText, uint64_t iMaximum, uint64_t& iValue)
{
    // strtoull would skip leading blanks and accept a sign, turning -1 into a huge value, so the
    // text has to begin with a digit.
    if (sText.empty() || !std::isdigit(static_cast<unsigned char>(sText[0])))
        return false;
    // strtoull sets errno on overflow but does not reset it on success; a stale error would reject
    // a good number.
    errno = 0;
    char* pszEnd = nullptr;
    const unsigned long long iParsed = strtoull(sText.c_str(), &pszEnd, 0);
    // The end pointer catches trailing text: 0x10 gives 16 and 010 gives 8, but 08 stops at the 8,
    // which is no octal digit, and fails.
    if (errno != 0 || *pszEnd != '\0' || iParsed > iMaximum)
        return false;
    iValue = iParsed;
    return true;
}

bool parseSwitch(const std::string& sText, bool& bValue)
{
    if (sText == "1" || sText == "on" || sText == "yes")
        bValue = true;
    else if (sText == "0" || sText == "off" || sText == "no")
        bValue = false;
    else
        return false;
    return true;
}

bool parseReal(const std::string& sText, double& dValue)
{
    // A stream in the classic locale reads "0.01" whatever the process's locale is.
    std::istringstream cIn(sText);
    cIn.imbue(std::locale::classic());
    double dParsed = 0.0;
    cIn >> dParsed;
    // Reaching the end of the text shows that all of it was consumed; 0.5x stops at the x and is
    // refused.
    if (cIn.fail() || !cIn.eof())
        return false;
    dValue = dParsed;
    return true;
}

bool parsePositiveReal(const std::string& sText, double& dValue)
{
    double dParsed = 0.0;
    // The negated comparison also refuses a NaN, which dParsed <= 0.0 would let through.
    if (!parseReal(sText, dParsed) || !(dParsed > 0.0))
        return false;
    dValue = dParsed;
    return true;
}

bool parseHexBytes(const std::string& sText, std::vector<uint8_t>& aBytes)
{
    if (sText.empty() || sText.size() % 2 != 0)
        return false;
    aBytes.clear();
    for (size_t i = 0; i < sText.size(); i += 2) {
        // Both characters are checked first because stoul accepts a sign or blank and throws when
        // it finds no digits. For example, 0aFF becomes the bytes 10 and 255.
        if (!std::isxdigit(static_cast<unsigned char>(sText[i])) ||
            !std::isxdigit(static_cast<unsigned char>(sText[i + 1])))
            return false;
        aBytes.push_back(uint8_t(std::stoul(sText.substr(i, 2), nullptr, 16)));
    }
    return true;
}

// Setters run as their words are reached, so the words before a failing one have already taken
// effect. A repeated key runs its setter again, and no words from iFirst on counts as success.
bool applyKeys(const std::string& sCommand, const std::vector<std::string>& asWords, size_t iFirst,
               const KeySetters& cSetters, std::string& sError)
{
    for (size_t i = iFirst; i < asWords.size(); ++i) {
        std::string sKey, sValue;
        if (!splitKeyValue(asWords[i], sKey, sValue)) {
            sError = sCommand + ": \"" + asWords[i] + "\" is not key=value";
            return false;
        }
        const auto it = cSetters.find(sKey);
        if (it == cSetters.end()) {
            std::string sKnown;
            for (const auto& cEntry : cSetters)
                sKnown += (sKnown.empty() ? "" : ", ") + cEntry.first;
            sError = sCommand + ": unknown key \"" + sKey + "\" (known: " + sKnown + ")";
            return false;
        }
        // The second half of the table entry completes the sentence "is not ...", so it has to be
        // a phrase such as "0 or 1".
        if (!it->second.first(sValue)) {
            sError = sCommand + ": " + sKey + " \"" + sValue + "\" is not " + it->second.second;
            return false;
        }
    }
    return true;
}

// Looks at keys only and runs no setter. The empty result is unambiguous because splitKeyValue
// refuses an empty key.
std::string firstKeyOf(const std::vector<std::string>& asWords, size_t iFirst, const KeySetters& cKeys)
{
    for (size_t i = iFirst; i < asWords.size(); ++i) {
        std::string sKey, sValue;
        if (splitKeyValue(asWords[i], sKey, sValue) && cKeys.count(sKey))
            return sKey;
    }
    return std::string();
}

std::pair<KeySetter, const char*> textKey(const std::function<void(const std::string&)>& fSet)
{
    return {[fSet](const std::string& sValue) {
                fSet(sValue);
                return true;
            },
            "a text"};
}

// Only a reference to sTarget is captured, so the target must outlive the setter table.
std::pair<KeySetter, const char*> textKey(std::string& sTarget)
{
    return textKey([&sTarget](const std::string& sValue) { sTarget = sValue; });
}

std::pair<KeySetter, const char*> switchKey(const std::function<void(bool)>& fSet)
{
    return {[fSet](const std::string& sValue) {
                bool bValue = false;
                if (!parseSwitch(sValue, bValue))
                    return false;
                fSet(bValue);
                return true;
            },
            "0 or 1"};
}

} // namespace sim
} // namespace zrmlib
