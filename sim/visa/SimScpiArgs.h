#pragma once

#include <string>

// Arguments and answers of the simulated instruments' SCPI handlers.
namespace simvisa {

// A whole argument as a number in the C locale; false when it is not one.
bool parseScpiNumber(const std::string& sText, double& dValue);
// "ON", "OFF", "1" or "0" without regard to case.
bool parseScpiSwitch(const std::string& sText, bool& bOn);
// A number as an instrument answers it (up to 12 significant digits).
std::string formatScpiNumber(double dValue);
// A text as a quoted string answer.
std::string quoted(const std::string& sText);

} // namespace simvisa
