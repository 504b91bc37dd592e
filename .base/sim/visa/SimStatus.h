#pragma once

#include "VisaTypes.h"

#include <string>

// Names and descriptions of the VISA completion and error codes.
namespace simvisa {

// "VI_ERROR_TMO: ..." for a known code; false for an unknown one.
bool describeStatus(ViStatus iStatus, std::string& sText);
// A status given by name ("VI_ERROR_TMO") or number (decimal, or 0x hexadecimal).
bool parseStatus(const std::string& sText, ViStatus& iStatus);

} // namespace simvisa
