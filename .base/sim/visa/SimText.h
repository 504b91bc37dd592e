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

// Largest block of configured data, so that a mistyped size cannot exhaust memory.
constexpr uint64_t s_lMaxBlockBytes = 64ull << 20;
// Configured answer data: "bytes:<escaped text>" as its bytes, any other value as it is.
bool parseAnswerData(const std::string& sValue, std::string& sData, std::string& sError);
// Configured block data: "bytes:<escaped text>", or "pattern:<size>" (byte i
// has the value i mod 256) up to s_lMaxBlockBytes.
bool parseBlockData(const std::string& sValue, std::string& sData, std::string& sError);

} // namespace simvisa
