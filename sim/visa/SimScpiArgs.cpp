/*
 * Converts between SCPI text and C++ values; the parsers ignore surrounding blanks and write their
 * output only on success.
 */
#include "SimScpiArgs.h"

#include "SimText.h"

#include <locale>
#include <sstream>

namespace simvisa {

bool parseScpiNumber(const std::string& sText, double& dValue)
{
    const std::string sTrimmed = trimmed(sText);
    if (sTrimmed.empty())
        return false;
    std::istringstream cStream(sTrimmed);
    // Keeps the decimal point a point whatever the global locale is.
    cStream.imbue(std::locale::classic());
    double dRead = 0.0;
    cStream >> dRead;
    // The number must reach the end of the text: "1.5" does, "1.5 W" stops at the blank and is
    // refused.
    if (cStream.fail() || !cStream.eof())
        return false;
    dValue = dRead;
    return true;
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
    return "\"" + sText + "\"";
}

} // namespace simvisa
