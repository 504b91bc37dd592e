#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace zrmlib {
namespace sim {

// The words of one control line: split at blanks; a double-quoted stretch (which
// may hold blanks) belongs to its word without the quotes. An unterminated quote
// is an error (false, sError tells why).
bool splitWords(const std::string& sLine, std::vector<std::string>& asWords, std::string& sError);

// "key=value" into its halves; false when there is no "=" or no key.
bool splitKeyValue(const std::string& sWord, std::string& sKey, std::string& sValue);

// The whole text as a number (automatic base: 0x hexadecimal, a leading 0 octal)
// no larger than iMaximum; false otherwise.
bool parseNumber(const std::string& sText, uint64_t iMaximum, uint64_t& iValue);
// "0"/"1", "off"/"on", "no"/"yes".
bool parseSwitch(const std::string& sText, bool& bValue);
// The whole text as a decimal number such as -0.01, in any locale.
bool parseReal(const std::string& sText, double& dValue);
// A positive decimal number such as 0.01.
bool parsePositiveReal(const std::string& sText, double& dValue);
// Hexadecimal digits, two a byte.
bool parseHexBytes(const std::string& sText, std::vector<uint8_t>& aBytes);

// Takes the text of a key's value; false when the value is not valid.
typedef std::function<bool(const std::string& sValue)> KeySetter;
// A command's keys by name: the setter and what a valid value is.
typedef std::map<std::string, std::pair<KeySetter, const char*>> KeySetters;

// Applies "key=value" words from iFirst on with the setters by key; the first word
// that fails ends it with the reason in sError.
bool applyKeys(const std::string& sCommand, const std::vector<std::string>& asWords, size_t iFirst,
               const KeySetters& cSetters, std::string& sError);
// The key of the first "key=value" word from iFirst on that is one of cKeys, or "".
std::string firstKeyOf(const std::vector<std::string>& asWords, size_t iFirst, const KeySetters& cKeys);

template <typename T>
std::pair<KeySetter, const char*> numberKey(T& iTarget, uint64_t iMaximum, const char* pszWhat)
{
    return {[&iTarget, iMaximum](const std::string& sValue) {
                uint64_t iValue = 0;
                if (!parseNumber(sValue, iMaximum, iValue))
                    return false;
                iTarget = T(iValue);
                return true;
            },
            pszWhat};
}
std::pair<KeySetter, const char*> textKey(const std::function<void(const std::string&)>& fSet);
std::pair<KeySetter, const char*> textKey(std::string& sTarget);
std::pair<KeySetter, const char*> switchKey(const std::function<void(bool)>& fSet);

} // namespace sim
} // namespace zrmlib
