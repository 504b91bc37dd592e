/*
 * Parses SCPI arguments and formats answers on plain strings, keeping no state. Numbers are read
 * and written in the classic locale, so the decimal point does not depend on the global one. The
 * parsers report failure by returning false. parseScpiReal and parseScpiBlock add a check after
 * another parser has already written its results, so their outputs count only when they return
 * true.
 */
#include "SimScpiArgs.h"

#include "SimText.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <locale>
#include <sstream>

namespace simvisa {

bool parseScpiNumber(const std::string& sText, double& dValue)
{
    const std::string sTrimmed = trimmed(sText);
    if (sTrimmed.empty())
        return false;
    std::istringstream cStream(sTrimmed);
    cStream.imbue(std::locale::classic());
    double dRead = 0.0;
    cStream >> dRead;
    // The number has to use up the whole text: "10" reaches the end, while "10 W" stops at the
    // blank and is refused.
    if (cStream.fail() || !cStream.eof())
        return false;
    dValue = dRead;
    return true;
}

bool parseScpiReal(const std::string& sText, double& dValue)
{
    return parseScpiNumber(sText, dValue) && std::isfinite(dValue);
}

bool parseScpiSwitch(const std::string& sText, bool& bOn)
{
    const std::string sTrimmed = trimmed(sText);
    if (equalsIgnoreCase(sTrimmed, "ON") || sTrimmed == "1") {
        bOn = true;
        return true;
    }
    if (equalsIgnoreCase(sTrimmed, "OFF") || sTrimmed == "0") {
        bOn = false;
        return true;
    }
    return false;
}

std::string formatScpiNumber(double dValue)
{
    std::ostringstream cStream;
    cStream.imbue(std::locale::classic());
    cStream.precision(12);
    cStream << dValue;
    return cStream.str();
}

std::string quoted(const std::string& sText)
{
    std::string sQuoted = "\"";
    for (const char c : sText)
        sQuoted += c == '"' ? std::string(2, c) : std::string(1, c);
    return sQuoted + "\"";
}

bool parseScpiString(const std::string& sText, std::string& sValue)
{
    const std::string sTrimmed = trimmed(sText);
    if (sTrimmed.size() < 2 || (sTrimmed[0] != '"' && sTrimmed[0] != '\'') || sTrimmed.back() != sTrimmed[0])
        return false;
    const char cQuote = sTrimmed[0];
    std::string sResult;
    for (size_t i = 1; i + 1 < sTrimmed.size(); ++i) {
        // An inner quote needs a twin that is not the closing quote: 'a''b' gives a'b, but "a"" is
        // refused.
        if (sTrimmed[i] == cQuote) {
            if (sTrimmed[i + 1] != cQuote || i + 2 == sTrimmed.size())
                return false;
            ++i;
        }
        sResult += sTrimmed[i];
    }
    sValue = std::move(sResult);
    return true;
}

bool parseScpiBlockHeader(const std::string& sText, size_t& iOffset, size_t& iLength)
{
    uint64_t iValue = 0;
    if (sText.compare(0, 2, "#(") == 0) {
        // In this form "#(12)" gives offset 5 and length 12; empty parentheses are refused.
        const size_t iClose = sText.find(')');
        if (iClose == std::string::npos || iClose == 2 || sText.compare(2, 2, "0x") == 0
            || !parseUnsigned(sText.substr(2, iClose - 2), iValue))
            return false;
        iOffset = iClose + 1;
    } else {
        if (sText.size() < 2 || sText[0] != '#' || sText[1] < '1' || sText[1] > '9')
            return false;
        // The digit after "#" counts the length digits: "#3100" has 3 of them, giving offset 5 and
        // length 100.
        const size_t iDigits = size_t(sText[1] - '0');
        if (sText.size() < 2 + iDigits || sText.compare(2, 2, "0x") == 0
            || !parseUnsigned(sText.substr(2, iDigits), iValue))
            return false;
        iOffset = 2 + iDigits;
    }
    iLength = size_t(iValue);
    return true;
}

bool parseScpiBlock(const std::string& sText, size_t& iOffset, size_t& iLength)
{
    // The subtraction cannot wrap, since an accepted header lies within the text.
    return parseScpiBlockHeader(sText, iOffset, iLength) && iLength == sText.size() - iOffset;
}

void appendFloat(std::string& sData, double dValue)
{
    const float fValue = float(dValue);
    uint32_t iBits = 0;
    std::memcpy(&iBits, &fValue, sizeof iBits);
    // Shifting fixes the byte order on any host: 1.0 is appended as 00 00 80 3F.
    for (int i = 0; i < 4; ++i)
        sData.push_back(char((iBits >> (8 * i)) & 0xff));
}

} // namespace simvisa
