/*
 * Turns an INI text into CSimInstrument objects. parseSections splits the text into sections and
 * key lines that remember where they stood, buildInstrument makes one instrument from each
 * section, and build compares each new instrument with the ones before it, so that no two claim
 * the same resource. The first error ends the run, and each stage puts the line number in front of
 * the message it received.
 */
#include "CSimConfig.h"

#include "SimText.h"

#include <fstream>
#include <sstream>

namespace simvisa {

namespace {

// Keeps the line number with the key, because a value may be refused only later, in setProperty,
// and must still be reported where it stands.
struct Line
{
    int iNumber;
    std::string sKey;
    std::string sValue;
};

struct Section
{
    int iNumber;
    std::string sName;
    std::vector<Line> cLines;
};

// Checks the form only; whether a resource string or a key is valid is decided in buildInstrument.
bool parseSections(const std::string& sText, std::vector<Section>& cSections, std::string& sError)
{
    std::istringstream cStream(sText);
    std::string sRaw;
    int iNumber = 0;
    while (std::getline(cStream, sRaw)) {
        // Blank and comment lines are counted too, so the numbers match an editor's, starting at
        // 1.
        ++iNumber;
        const std::string sLine = trimmed(sRaw);
        if (sLine.empty() || sLine[0] == '#' || sLine[0] == ';')
            continue;
        const std::string sWhere = "line " + std::to_string(iNumber) + ": ";
        if (sLine[0] == '[') {
            if (sLine.back() != ']' || sLine.size() < 3) {
                sError = sWhere + "section '" + sLine + "' is not [<resource string>]";
                return false;
            }
            cSections.push_back({ iNumber, trimmed(sLine.substr(1, sLine.size() - 2)), {} });
            continue;
        }
        // Only the first "=" separates: "answer X? = a=b" gives the key "answer X?" and the value
        // "a=b". The value may be empty, the key may not.
        const size_t iEquals = sLine.find('=');
        if (iEquals == std::string::npos || trimmed(sLine.substr(0, iEquals)).empty()) {
            sError = sWhere + "'" + sLine + "' is not \"key = value\"";
            return false;
        }
        if (cSections.empty()) {
            sError = sWhere + "key outside an instrument section";
            return false;
        }
        cSections.back().cLines.push_back({ iNumber, trimmed(sLine.substr(0, iEquals)), trimmed(sLine.substr(iEquals + 1)) });
    }
    return true;
}

std::shared_ptr<CSimInstrument> buildInstrument(const Section& cSection, size_t iRecordKept, std::string& sError)
{
    CSimResourceName cResource;
    if (!cResource.parse(cSection.sName, sError)) {
        sError = "line " + std::to_string(cSection.iNumber) + ": " + sError;
        return nullptr;
    }
    auto pInstrument = std::make_shared<CSimInstrument>(cSection.sName, cResource, iRecordKept);
    // The model comes first: its keys belong to it.
    for (const bool bModelPass : { true, false }) {
        for (const Line& cLine : cSection.cLines) {
            // A "model" line replaces the whole model object and whatever was set on it, so the
            // first pass takes only these lines and the second takes the others in file order.
            if ((cLine.sKey == "model") != bModelPass)
                continue;
            if (!pInstrument->setProperty(cLine.sKey, cLine.sValue, sError)) {
                sError = "line " + std::to_string(cLine.iNumber) + ": " + sError;
                return nullptr;
            }
        }
    }
    return pInstrument;
}

} // namespace

bool CSimConfig::build(const std::string& sText, size_t iRecordKept,
                       std::vector<std::shared_ptr<CSimInstrument>>& cInstruments, std::string& sError)
{
    std::vector<Section> cSections;
    if (!parseSections(sText, cSections, sError))
        return false;
    std::vector<std::shared_ptr<CSimInstrument>> cBuilt;
    for (const Section& cSection : cSections) {
        std::shared_ptr<CSimInstrument> pInstrument = buildInstrument(cSection, iRecordKept, sError);
        if (!pInstrument)
            return false;
        // Asked in both directions because answers() is not symmetric: an instrument with a socket
        // port also answers to a socket resource on that port.
        for (const auto& pEarlier : cBuilt) {
            if (pEarlier->answers(pInstrument->resource()) || pInstrument->answers(pEarlier->resource())) {
                sError = "line " + std::to_string(cSection.iNumber) + ": '" + cSection.sName
                    + "' names the same instrument as '" + pEarlier->name() + "'";
                return false;
            }
        }
        cBuilt.push_back(std::move(pInstrument));
    }
    cInstruments = std::move(cBuilt);
    return true;
}

bool CSimConfig::buildFromFile(const std::string& sPath, size_t iRecordKept,
                               std::vector<std::shared_ptr<CSimInstrument>>& cInstruments, std::string& sError)
{
    std::ifstream cFile(sPath, std::ios::binary);
    if (!cFile) {
        sError = "cannot read the instrument file '" + sPath + "'";
        return false;
    }
    std::ostringstream cText;
    // An empty file sets the fail bit of cText, but str() still gives an empty text, which builds
    // an empty list successfully.
    cText << cFile.rdbuf();
    if (!build(cText.str(), iRecordKept, cInstruments, sError)) {
        sError = sPath + ": " + sError;
        return false;
    }
    return true;
}

} // namespace simvisa
