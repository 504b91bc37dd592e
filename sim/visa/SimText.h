#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Small text helpers of the simulated VISA library (ASCII only).
namespace simvisa {

std::string trimmed(const std::string& sText);
std::string upper(std::string sText);
bool equalsIgnoreCase(const std::string& sA, const std::string& sB);
bool startsWithIgnoreCase(const std::string& sText, const std::string& sPrefix);
// Splits at every occurrence of sSeparator; empty parts are kept.
std::vector<std::string> split(const std::string& sText, const std::string& sSeparator);
// A whole text as an unsigned number: decimal, or hexadecimal after "0x".
bool parseUnsigned(const std::string& sText, uint64_t& iValue);
// A whole text as a signed decimal number, or hexadecimal after "0x" taken as
// a 32-bit pattern (so 0xBFFF0015 gives the negative status).
bool parseStatusNumber(const std::string& sText, int64_t& iValue);

// Bytes as one line of text: printable ASCII stays, a backslash becomes "\\",
// every other byte "\xHH".
std::string escapeBytes(const std::string& sBytes);
// The reverse, which also takes "\n", "\r" and "\t"; false on a malformed escape.
bool unescapeBytes(const std::string& sText, std::string& sBytes);

} // namespace simvisa
