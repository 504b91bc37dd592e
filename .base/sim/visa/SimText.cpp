/*
 * Trims, compares and splits text, reads numbers strictly and turns bytes into escaped text and
 * back. The parsers build on each other: parseBlockData hands "bytes:" values to parseAnswerData,
 * which relies on unescapeBytes, while sizes and status numbers go through parseUnsigned. A false
 * result reports malformed input, and nothing here throws for it on purpose. The functions keep no
 * state between calls.
 */
#include "SimText.h"

#include <cctype>
#include <cstdio>

namespace simvisa {

namespace {

// Only these four characters count as blank, independent of the locale; a vertical tab or form
// feed is kept.
bool isBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

int hexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

} // namespace

std::string trimmed(const std::string& sText)
{
    size_t iBegin = 0;
    size_t iEnd = sText.size();
    while (iBegin < iEnd && isBlank(sText[iBegin]))
        ++iBegin;
    // Stopping at iBegin makes a text of blanks alone come out empty.
    while (iEnd > iBegin && isBlank(sText[iEnd - 1]))
        --iEnd;
    return sText.substr(iBegin, iEnd - iBegin);
}

std::string upper(std::string sText)
{
    for (char& c : sText)
        c = char(std::toupper(static_cast<unsigned char>(c)));
    return sText;
}

bool equalsIgnoreCase(const std::string& sA, const std::string& sB)
{
    return sA.size() == sB.size() && upper(sA) == upper(sB);
}

bool startsWithIgnoreCase(const std::string& sText, const std::string& sPrefix)
{
    return sText.size() >= sPrefix.size() && equalsIgnoreCase(sText.substr(0, sPrefix.size()), sPrefix);
}

// The result has at least one part: an empty text gives one empty part, and "a,b," split at ","
// gives "a", "b" and "". sSeparator must not be empty, as iStart would then never advance.
std::vector<std::string> split(const std::string& sText, const std::string& sSeparator)
{
    std::vector<std::string> cParts;
    size_t iStart = 0;
    for (;;) {
        const size_t iFound = sText.find(sSeparator, iStart);
        if (iFound == std::string::npos) {
            cParts.push_back(sText.substr(iStart));
            return cParts;
        }
        cParts.push_back(sText.substr(iStart, iFound - iStart));
        iStart = iFound + sSeparator.size();
    }
}

bool parseUnsigned(const std::string& sText, uint64_t& iValue)
{
    const bool bHex = startsWithIgnoreCase(sText, "0x");
    const size_t iStart = bHex ? 2 : 0;
    // The digit limits rule out overflow before any arithmetic: 16 hexadecimal digits fill 64 bits
    // exactly, and the largest 19-digit decimal is still below 2^64. Leading zeros count as
    // digits. An empty text and a bare "0x" are refused.
    if (sText.size() <= iStart || sText.size() - iStart > (bHex ? 16u : 19u))
        return false;
    uint64_t iResult = 0;
    for (size_t i = iStart; i < sText.size(); ++i) {
        const int iDigit = bHex ? hexDigit(sText[i]) : (std::isdigit(static_cast<unsigned char>(sText[i])) ? sText[i] - '0' : -1);
        if (iDigit < 0)
            return false;
        iResult = iResult * (bHex ? 16 : 10) + uint64_t(iDigit);
    }
    iValue = iResult;
    return true;
}

bool parseStatusNumber(const std::string& sText, int64_t& iValue)
{
    uint64_t iMagnitude = 0;
    if (startsWithIgnoreCase(sText, "0x")) {
        if (!parseUnsigned(sText, iMagnitude) || iMagnitude > 0xFFFFFFFFull)
            return false;
        // Going through 32 bits gives the sign: 0xFFFFFFFF becomes -1.
        iValue = int32_t(uint32_t(iMagnitude));
        return true;
    }
    const bool bNegative = !sText.empty() && sText[0] == '-';
    // The magnitude may reach 2147483648 because -2147483648 is valid. The same number without a
    // minus is refused by the last line, when iValue is already written.
    if (!parseUnsigned(bNegative ? sText.substr(1) : sText, iMagnitude) || iMagnitude > 0x80000000ull)
        return false;
    iValue = bNegative ? -int64_t(iMagnitude) : int64_t(iMagnitude);
    return iValue <= 0x7FFFFFFF;
}

std::string escapeBytes(const std::string& sBytes)
{
    std::string sText;
    sText.reserve(sBytes.size());
    for (const char c : sBytes) {
        const unsigned char u = static_cast<unsigned char>(c);
        if (c == '\\') {
            sText += "\\\\";
        } else if (u >= 0x20 && u < 0x7F) {
            sText += c;
        } else {
            // Room for the backslash, the "x", two digits and the terminating zero.
            char szHex[5];
            std::snprintf(szHex, sizeof szHex, "\\x%02X", u);
            sText += szHex;
        }
    }
    return sText;
}

bool unescapeBytes(const std::string& sText, std::string& sBytes)
{
    std::string sResult;
    for (size_t i = 0; i < sText.size(); ++i) {
        if (sText[i] != '\\') {
            sResult += sText[i];
            continue;
        }
        // The zero stands for the end of the text, so a lone backslash there matches no escape and
        // fails.
        const char cNext = i + 1 < sText.size() ? sText[i + 1] : '\0';
        if (cNext == '\\' || cNext == 'n' || cNext == 'r' || cNext == 't') {
            sResult += cNext == 'n' ? '\n' : cNext == 'r' ? '\r' : cNext == 't' ? '\t' : '\\';
            ++i;
        } else if (i + 3 < sText.size() && sText[i + 1] == 'x' && hexDigit(sText[i + 2]) >= 0 && hexDigit(sText[i + 3]) >= 0) {
            sResult += char(hexDigit(sText[i + 2]) * 16 + hexDigit(sText[i + 3]));
            // Together with the loop's own step this passes all four characters: "\x41" adds one
            // byte, 65.
            i += 3;
        } else {
            return false;
        }
    }
    // Assigned only now, so a malformed escape leaves sBytes as it was.
    sBytes = std::move(sResult);
    return true;
}

bool parseAnswerData(const std::string& sValue, std::string& sData, std::string& sError)
{
    if (sValue.compare(0, 6, "bytes:") != 0) {
        sData = sValue;
        return true;
    }
    if (unescapeBytes(sValue.substr(6), sData))
        return true;
    sError = "malformed escape in '" + sValue + "'";
    return false;
}

bool parseBlockData(const std::string& sValue, std::string& sData, std::string& sError)
{
    if (sValue.compare(0, 6, "bytes:") == 0)
        return parseAnswerData(sValue, sData, sError);
    uint64_t iSize = 0;
    // The size is checked before memory is taken. parseUnsigned also allows hexadecimal, so
    // "pattern:0x100" means 256 bytes. "pattern:300" gives 0 to 255 and then 0 to 43.
    if (sValue.compare(0, 8, "pattern:") == 0 && parseUnsigned(sValue.substr(8), iSize) && iSize <= s_lMaxBlockBytes) {
        sData.resize(size_t(iSize));
        for (size_t i = 0; i < sData.size(); ++i)
            sData[i] = char(i & 0xFF);
        return true;
    }
    sError = "block data '" + sValue + "' is neither \"bytes:<text>\" nor \"pattern:<size>\" up to "
        + std::to_string(s_lMaxBlockBytes) + " bytes";
    return false;
}

} // namespace simvisa
