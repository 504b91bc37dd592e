#pragma once

#include <cstddef>
#include <string>

// Arguments and answers of the simulated instruments' SCPI handlers.
namespace simvisa {

// A whole argument as a number in the C locale; false when it is not one.
bool parseScpiNumber(const std::string& sText, double& dValue);
// The same for a finite number.
bool parseScpiReal(const std::string& sText, double& dValue);
// "ON", "OFF", "1" or "0" without regard to case.
bool parseScpiSwitch(const std::string& sText, bool& bOn);
// Appends the value as a single-precision number, least significant byte first.
void appendFloat(std::string& sData, double dValue);
// A number as an instrument answers it (up to 12 significant digits).
std::string formatScpiNumber(double dValue);
// A text as a quoted string answer, a double quote inside it doubled.
std::string quoted(const std::string& sText);
// A whole argument as string data, in double or single quotes with the quote
// inside doubled; false when it is not one.
bool parseScpiString(const std::string& sText, std::string& sValue);
// A whole argument as a definite-length block "#<n><length><data>" or
// "#(<length>)<data>": the
// offset and length of its data; false when it is not one.
bool parseScpiBlock(const std::string& sText, size_t& iOffset, size_t& iLength);
// The header of such a block alone: the data may be shorter or longer than the length.
bool parseScpiBlockHeader(const std::string& sText, size_t& iOffset, size_t& iLength);

} // namespace simvisa
