#pragma once

#include <cstdint>
#include <string>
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
// A positive decimal number such as 0.01.
bool parsePositiveReal(const std::string& sText, double& dValue);
// Hexadecimal digits, two a byte.
bool parseHexBytes(const std::string& sText, std::vector<uint8_t>& aBytes);

} // namespace sim
} // namespace zrmlib
