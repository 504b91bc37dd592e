#pragma once

#include "CSimInstrument.h"

#include <memory>
#include <string>
#include <vector>

namespace simvisa {

// The instrument description, an INI text: one section per instrument, named
// by its resource string, with "key = value" lines (see README.md); blank
// lines and lines beginning with "#" or ";" are ignored.
class CSimConfig
{
public:
    // Builds the instruments of sText, each keeping iRecordKept writes unless
    // its "record" key says otherwise; false with sError ("line 7: ...") at the
    // first fault, leaving cInstruments untouched.
    static bool build(const std::string& sText, size_t iRecordKept,
                      std::vector<std::shared_ptr<CSimInstrument>>& cInstruments, std::string& sError);
    // The same for a file; sError names the file.
    static bool buildFromFile(const std::string& sPath, size_t iRecordKept,
                              std::vector<std::shared_ptr<CSimInstrument>>& cInstruments, std::string& sError);
};

} // namespace simvisa
