/*
 * Keeps an instrument's file tree in a sorted map from absolute path to entry. install() binds the
 * commands to handlers; a handler gets its paths through pathArguments(), or cuts them out itself
 * in writeData(), checks them against the map and then changes the map or replies. Roots exist
 * without an entry of their own, so they are recognised by isRoot() and not by a lookup. A failed
 * check ends in refuse(), which queues the error and sets m_bRefused; "*OPC?" reports that flag
 * and clears it. setProperty() seeds the same map that the commands work on, and state() prints
 * it.
 */
#include "CSimGeneratorModel.h"

#include "SimScpiArgs.h"
#include "SimText.h"

#include <cstdlib>
#include <iterator>
#include <vector>

namespace simvisa {

namespace {

// Empty parts are kept: "a||b" gives "a", "" and "b", and an empty text gives one empty part, so
// callers have to skip blanks themselves.
std::vector<std::string> splitAt(const std::string& sText, char cSeparator)
{
    std::vector<std::string> cParts;
    size_t iStart = 0;
    for (;;) {
        const size_t iAt = sText.find(cSeparator, iStart);
        cParts.push_back(sText.substr(iStart, iAt == std::string::npos ? std::string::npos : iAt - iStart));
        if (iAt == std::string::npos)
            return cParts;
        iStart = iAt + 1;
    }
}

// The string arguments of a command, separated by commas outside quotes.
bool stringArguments(const std::string& sArguments, std::vector<std::string>& cValues)
{
    cValues.clear();
    char cQuote = 0;
    size_t iStart = 0;
    // The loop runs one step past the end and sees a comma there, which closes the last argument
    // by the same path as the others. For 'a,b','c' the first comma lies inside quotes and is
    // passed over, so two values come out.
    for (size_t i = 0; i <= sArguments.size(); ++i) {
        const char c = i < sArguments.size() ? sArguments[i] : ',';
        if (cQuote) {
            // Only the quote character that opened the text closes it, so a double quote inside
            // single quotes is plain text. A doubled quote closes and reopens at once, which
            // leaves the commas after it still protected.
            if (c == cQuote)
                cQuote = 0;
        } else if (c == '\'' || c == '"') {
            cQuote = c;
        } else if (c == ',') {
            std::string sValue;
            if (!parseScpiString(trimmed(sArguments.substr(iStart, i - iStart)), sValue))
                return false;
            cValues.push_back(sValue);
            iStart = i + 1;
        }
    }
    // With a quote left open the comma at the end is taken as text and the last argument is never
    // stored; this test turns that into a failure.
    return cQuote == 0;
}

// One quoted catalog entry, for example "a.wv,BIN,120" for a file of 120 bytes. The quotes are
// part of the reply, because the entry itself contains commas.
std::string catalogItem(const std::string& sName, bool bDir, int64_t lSize)
{
    return "\"" + sName + (bDir ? ",DIR," : ",BIN,") + std::to_string(lSize) + "\"";
}

} // namespace

void CSimGeneratorModel::install(CScpiCommandTable& cTable)
{
    // The base commands go in first. "*OPC?" is among them and is added again below, which relies
    // on the table letting the later entry win.
    CSimModel::install(cTable);
    addCommand(cTable, "*OPC?", [this](CScpiRequest& cRequest) {
        // The flag is cleared by the answer, so one refusal is reported once. Path commands also
        // clear it when they start: after a refused command followed by a good one, "*OPC?"
        // answers 1.
        cRequest.reply(m_bRefused ? "0" : "1");
        m_bRefused = false;
    });
    addCommand(cTable, "MMEMory:CATalog?", [this](CScpiRequest& cRequest) { catalog(cRequest); });
    addCommand(cTable, "MMEMory:MDIRectory", [this](CScpiRequest& cRequest) { makeDir(cRequest); });
    addCommand(cTable, "MMEMory:RDIRectory", [this](CScpiRequest& cRequest) { removeDir(cRequest); });
    addCommand(cTable, "MMEMory:DELete", [this](CScpiRequest& cRequest) { deleteFile(cRequest); });
    addCommand(cTable, "MMEMory:MOVE", [this](CScpiRequest& cRequest) { move(cRequest); });
    addCommand(cTable, "MMEMory:MSIS", [this](CScpiRequest& cRequest) { changeDir(cRequest); });
    addCommand(cTable, "MMEMory:CDIRectory", [this](CScpiRequest& cRequest) { changeDir(cRequest); });
    addCommand(cTable, "MMEMory:DATA", [this](CScpiRequest& cRequest) { writeData(cRequest); });
    addCommand(cTable, "MMEMory:DATA?", [this](CScpiRequest& cRequest) { readData(cRequest); });
    addCommand(cTable, "SYSTem:COMMunicate:GPIB:LTERminator", [this](CScpiRequest& cRequest) {
        m_bRefused = false;
        // The short and the long spelling are both stored as "STAN", so the query and state() show
        // one form. An illegal value leaves the old setting in place.
        const std::string sValue = trimmed(cRequest.arguments());
        if (equalsIgnoreCase(sValue, "EOI"))
            m_sLineTerm = "EOI";
        else if (equalsIgnoreCase(sValue, "STAN") || equalsIgnoreCase(sValue, "STANDARD"))
            m_sLineTerm = "STAN";
        else
            refuse(cRequest, -224, "Illegal parameter value");
    });
    addCommand(cTable, "SYSTem:COMMunicate:GPIB:LTERminator?", [this](CScpiRequest& cRequest) {
        cRequest.reply(m_sLineTerm);
    });
    installSignal(cTable);
}

CSimModel::EProperty CSimGeneratorModel::setProperty(const std::string& sKey, const std::string& sValue,
                                                     std::string& sError)
{
    if (sKey == "mmem.dirs") {
        for (const std::string& sPath : splitAt(sValue, '|')) {
            // Missing parent folders are created too, and a relative path is taken from the
            // current folder at this moment.
            if (!trimmed(sPath).empty())
                addWithParents(absolute(trimmed(sPath)), Entry());
        }
    } else if (sKey == "mmem.files") {
        for (const std::string& sItem : splitAt(sValue, '|')) {
            const std::string sFile = trimmed(sItem);
            if (sFile.empty())
                continue;
            // The last colon separates the size, since a drive has a colon of its own:
            // "D:/a.wv:120" splits into "D:/a.wv" and 120.
            const size_t iColon = sFile.rfind(':');
            char* pEnd = nullptr;
            const long long lSize = iColon == std::string::npos ? -1 : std::strtoll(sFile.c_str() + iColon + 1, &pEnd, 10);
            // Without any colon the size is -1 and pEnd stays null. "D:/a.wv" is refused because
            // the text after its colon is no number, and "a.wv:" because nothing follows the
            // colon. Items ahead of a bad one are already in the tree when this returns.
            if (lSize < 0 || !pEnd || *pEnd || iColon + 1 == sFile.size()) {
                sError = "mmem.files: '" + sFile + "' is not <path>:<size>";
                return EProperty::E_INVALID;
            }
            addWithParents(absolute(sFile.substr(0, iColon)), fileEntry(lSize));
        }
    } else if (sKey == "mmem.free" || sKey == "mmem.caterror") {
        char* pEnd = nullptr;
        const long long lValue = std::strtoll(sValue.c_str(), &pEnd, 10);
        // strtoll accepts an empty text as 0 with pEnd at its end, so emptiness needs its own
        // test. Text after the digits, as in "10k", is refused through *pEnd.
        if (sValue.empty() || *pEnd) {
            sError = sKey + ": '" + sValue + "' is not a whole number";
            return EProperty::E_INVALID;
        }
        if (sKey == "mmem.free")
            m_lFree = lValue;
        else
            m_iCatalogError = static_cast<int>(lValue);
    } else {
        // The signal settings are asked first and the base class only when they don't know the
        // key; an invalid signal value is returned as it is, with its error text.
        const EProperty eSignal = setSignalProperty(sKey, sValue, sError);
        return eSignal == EProperty::E_UNKNOWN ? CSimModel::setProperty(sKey, sValue, sError) : eSignal;
    }
    return EProperty::E_SET;
}

std::string CSimGeneratorModel::state() const
{
    std::string sState;
    // The map is sorted by path, so the lines come in the same order however the entries were
    // created.
    for (const auto& cEntry : m_cEntries) {
        sState += "mmem=" + cEntry.first + (cEntry.second.bDir ? ",DIR" : ",BIN," + std::to_string(cEntry.second.lSize))
            + "\n";
    }
    return sState + "mmem.cwd=" + m_sCurrent + "\ngpib.lter=" + m_sLineTerm + "\n" + signalState();
}

// Builds the one spelling under which a path is a key of m_cEntries; lookups compare text exactly,
// so a path has to pass through here first. With "/var/user" as current folder, "a\\b/" becomes
// "/var/user/a/b". Upper and lower case stay distinct.
std::string CSimGeneratorModel::absolute(const std::string& sPath) const
{
    std::string sFull = sPath;
    for (char& c : sFull) {
        if (c == '\\')
            c = '/';
    }
    const bool bAbsolute = (!sFull.empty() && sFull[0] == '/') || (sFull.size() >= 2 && sFull[1] == ':');
    // In the root folder this gives a doubled slash, "//a", which the loop below reduces to "/a".
    if (!bAbsolute)
        sFull = m_sCurrent + "/" + sFull;
    std::string sResult;
    for (char c : sFull) {
        if (c == '/' && !sResult.empty() && sResult.back() == '/')
            continue;
        sResult += c;
    }
    // The size test keeps the root "/" from being trimmed to nothing, while "D:/" becomes "D:",
    // the form that isRoot() knows.
    while (sResult.size() > 1 && sResult.back() == '/')
        sResult.pop_back();
    if (sResult.size() == 3 && sResult[1] == ':')
        sResult.pop_back();
    return sResult;
}

// Expects a path from absolute(). "/a/b" gives "/a", "/a" gives "/", "D:/a" gives "D:", and a path
// without a slash comes back unchanged.
std::string CSimGeneratorModel::parentOf(const std::string& sPath)
{
    const size_t iSlash = sPath.rfind('/');
    if (iSlash == std::string::npos)
        return sPath;
    if (iSlash == 0)
        return "/";
    return sPath.substr(0, iSlash);
}

bool CSimGeneratorModel::isRoot(const std::string& sPath)
{
    return sPath == "/" || (sPath.size() == 2 && sPath[1] == ':');
}

bool CSimGeneratorModel::isDir(const std::string& sPath) const
{
    // Roots have no entry in the map, so the lookup below would report them as missing.
    if (isRoot(sPath))
        return true;
    const auto it = m_cEntries.find(sPath);
    return it != m_cEntries.end() && it->second.bDir;
}

void CSimGeneratorModel::addWithParents(const std::string& sPath, const Entry& cEntry)
{
    // Ends the recursion: parentOf() returns a root, or a name without a slash, unchanged, so
    // going on would never stop. It also keeps roots out of the map.
    if (isRoot(sPath) || sPath.find('/') == std::string::npos)
        return;
    // Parents are written before the entry and always as folders. "/var/user/a.wv" on an empty
    // tree stores "/var", "/var/user" and then the file.
    addWithParents(parentOf(sPath), Entry());
    m_cEntries[sPath] = cEntry;
}

void CSimGeneratorModel::refuse(CScpiRequest& cRequest, int iCode, const std::string& sText)
{
    cRequest.pushError(iCode, sText);
    m_bRefused = true;
}

bool CSimGeneratorModel::pathArguments(CScpiRequest& cRequest, size_t iCount, std::vector<std::string>& cPaths)
{
    // Cleared before the arguments are looked at, so that the flag afterwards tells about this
    // command and not an earlier one.
    m_bRefused = false;
    if (!stringArguments(cRequest.arguments(), cPaths) || cPaths.size() != iCount) {
        refuse(cRequest, -224, "Illegal parameter value");
        return false;
    }
    // The caller can use the paths as map keys directly. On failure it must return at once, since
    // the error is already queued and cPaths may be half filled.
    for (std::string& sPath : cPaths)
        sPath = absolute(sPath);
    return true;
}

void CSimGeneratorModel::catalog(CScpiRequest& cRequest)
{
    // Without an argument the current folder is listed; pathArguments() replaces this default when
    // there is one.
    std::vector<std::string> cPaths { m_sCurrent };
    if (!trimmed(cRequest.arguments()).empty() && !pathArguments(cRequest, 1, cPaths))
        return;
    const std::string& sFolder = cPaths[0];
    // The error code is configurable here, unlike in the other commands. No reply is sent in this
    // case, only the error is queued.
    if (!isDir(sFolder))
        return refuse(cRequest, m_iCatalogError, "Directory not found;" + sFolder);
    int64_t lUsed = 0;
    std::string sItems = "," + catalogItem(".", true, 0) + "," + catalogItem("..", true, 0);
    // The root already ends in a slash; adding a second one would make a prefix that no stored
    // path has.
    const std::string sPrefix = sFolder == "/" ? "/" : sFolder + "/";
    for (const auto& cEntry : m_cEntries) {
        const std::string& sPath = cEntry.first;
        // Keeps direct children only: for "/var/" the path "/var/a.wv" is listed, while
        // "/var/user/a.wv" has another slash after the prefix and is skipped.
        if (sPath.compare(0, sPrefix.size(), sPrefix) != 0 || sPath.size() == sPrefix.size()
            || sPath.find('/', sPrefix.size()) != std::string::npos)
            continue;
        if (!cEntry.second.bDir)
            lUsed += cEntry.second.lSize;
        sItems += "," + catalogItem(sPath.substr(sPrefix.size()), cEntry.second.bDir, cEntry.second.lSize);
    }
    // The reply is used bytes, free bytes, then the items. The used bytes are the sum of the files
    // directly in this folder, and the free count is the configured one, which stored files do not
    // reduce.
    cRequest.reply(std::to_string(lUsed) + "," + std::to_string(m_lFree) + sItems);
}

void CSimGeneratorModel::makeDir(CScpiRequest& cRequest)
{
    std::vector<std::string> cPaths;
    if (!pathArguments(cRequest, 1, cPaths))
        return;
    const std::string& sPath = cPaths[0];
    if (isRoot(sPath) || m_cEntries.count(sPath))
        return refuse(cRequest, -257, "File name error;" + sPath + " exists");
    // Only the last level is created; a missing parent is an error here, while seeding through
    // addWithParents() creates it.
    if (!isDir(parentOf(sPath)))
        return refuse(cRequest, -256, "File name not found;" + parentOf(sPath));
    m_cEntries[sPath] = Entry();
}

void CSimGeneratorModel::removeDir(CScpiRequest& cRequest)
{
    std::vector<std::string> cPaths;
    if (!pathArguments(cRequest, 1, cPaths))
        return;
    const std::string& sPath = cPaths[0];
    const auto it = m_cEntries.find(sPath);
    // A root is refused here as well, because it has no entry. A file gets the same error as a
    // missing folder.
    if (it == m_cEntries.end() || !it->second.bDir)
        return refuse(cRequest, -256, "File name not found;" + sPath);
    const auto itNext = std::next(it);
    if (itNext != m_cEntries.end() && itNext->first.compare(0, sPath.size() + 1, sPath + "/") == 0)
        return refuse(cRequest, -250, "Mass storage error;directory not empty: " + sPath);
    m_cEntries.erase(it);
}

void CSimGeneratorModel::deleteFile(CScpiRequest& cRequest)
{
    std::vector<std::string> cPaths;
    if (!pathArguments(cRequest, 1, cPaths))
        return;
    const std::string& sPath = cPaths[0];
    const auto it = m_cEntries.find(sPath);
    // Folders are refused as if missing; they go through removeDir().
    if (it == m_cEntries.end() || it->second.bDir)
        return refuse(cRequest, -256, "File name not found;" + sPath);
    m_cEntries.erase(it);
}

void CSimGeneratorModel::move(CScpiRequest& cRequest)
{
    std::vector<std::string> cPaths;
    if (!pathArguments(cRequest, 2, cPaths))
        return;
    const std::string& sSource = cPaths[0];
    const std::string& sTarget = cPaths[1];
    if (!m_cEntries.count(sSource))
        return refuse(cRequest, -256, "File name not found;" + sSource);
    // The target must be a new name in an existing folder. The last test stops a folder from being
    // moved into itself: for "/a" to "/a/b" the parent "/a" exists, so the other tests would let
    // it pass.
    if (isRoot(sTarget) || m_cEntries.count(sTarget) || !isDir(parentOf(sTarget))
        || sTarget.compare(0, sSource.size() + 1, sSource + "/") == 0)
        return refuse(cRequest, -257, "File name error;" + sTarget);
    std::map<std::string, Entry> cMoved;
    for (auto it = m_cEntries.begin(); it != m_cEntries.end();) {
        // A folder takes its whole subtree along. The slash in the comparison keeps a neighbour
        // such as "/ab" in place when "/a" is moved.
        if (it->first == sSource || it->first.compare(0, sSource.size() + 1, sSource + "/") == 0) {
            // Only the leading part of the path is exchanged: moving "/a" to "/b" turns "/a/x.wv"
            // into "/b/x.wv". The entry is copied before the erase destroys it.
            cMoved[sTarget + it->first.substr(sSource.size())] = it->second;
            it = m_cEntries.erase(it);
        } else {
            ++it;
        }
    }
    m_cEntries.insert(cMoved.begin(), cMoved.end());
}

void CSimGeneratorModel::changeDir(CScpiRequest& cRequest)
{
    std::vector<std::string> cPaths;
    if (!pathArguments(cRequest, 1, cPaths))
        return;
    const std::string& sPath = cPaths[0];
    if (!isDir(sPath))
        return refuse(cRequest, -256, "File name not found;" + sPath);
    // Later relative paths start from here. The folder is stored in the form absolute() gives,
    // without a trailing slash unless it is "/".
    m_sCurrent = sPath;
}

} // namespace simvisa

namespace simvisa {

void CSimGeneratorModel::writeData(CScpiRequest& cRequest)
{
    m_bRefused = false;
    // '<path>',<block>: the path is string data without a quote inside.
    const std::string& sArguments = cRequest.arguments();
    const size_t iStart = sArguments.find_first_not_of(" \t");
    // The first character that is not blank is taken as the quote and its next occurrence as the
    // end of the path. pathArguments() can't be used here, since the block may itself contain
    // commas and quotes.
    const size_t iClose = iStart == std::string::npos ? std::string::npos : sArguments.find(sArguments[iStart], iStart + 1);
    const size_t iComma = iClose == std::string::npos ? std::string::npos : sArguments.find_first_not_of(" \t", iClose + 1);
    std::string sName;
    if (iComma == std::string::npos || sArguments[iComma] != ','
        || !parseScpiString(sArguments.substr(iStart, iClose - iStart + 1), sName))
        return refuse(cRequest, -224, "Illegal parameter value");
    const std::string sBlock = trimmed(sArguments.substr(iComma + 1));
    size_t iOffset = 0, iLength = 0;
    if (!parseScpiBlockHeader(sBlock, iOffset, iLength))
        return refuse(cRequest, -161, "Invalid block data");
    const std::string sPath = absolute(sName);
    // An existing file is overwritten, a folder is not, and the parent folder must already exist.
    if (isRoot(sPath) || isDir(sPath) || !isDir(parentOf(sPath)))
        return refuse(cRequest, -256, "File name not found;" + sPath);
    // A block cut short leaves the file with the bytes that came, as a real instrument does.
    const std::string sData = sBlock.substr(iOffset, iLength);
    // The assignment replaces the whole old entry, and lSize counts the bytes that arrived, not
    // the announced ones. If 10 are announced and 6 come, the file has 6.
    Entry& cEntry = m_cEntries[sPath] = fileEntry(int64_t(sData.size()));
    cEntry.bWritten = true;
    cEntry.sData = sData;
    // The second test finds bytes beyond the announced length; those are not stored. In both cases
    // the file stays and the command still counts as refused.
    if (sData.size() != iLength || sBlock.size() - iOffset != iLength)
        refuse(cRequest, -161, "Invalid block data");
}

void CSimGeneratorModel::readData(CScpiRequest& cRequest)
{
    std::vector<std::string> cPaths;
    if (!pathArguments(cRequest, 1, cPaths))
        return;
    const auto it = m_cEntries.find(cPaths[0]);
    if (it == m_cEntries.end() || it->second.bDir)
        return refuse(cRequest, -256, "File name not found;" + cPaths[0]);
    if (it->second.bWritten)
        return cRequest.replyBlock(it->second.sData);
    // A seeded file has only a size, so its content is made up at each read and takes no memory
    // before that. Byte 300, for example, is 300 mod 256 = 44.
    std::string sData(size_t(it->second.lSize), '\0');
    for (size_t i = 0; i < sData.size(); ++i)
        sData[i] = char(i % 256);
    cRequest.replyBlock(sData);
}

} // namespace simvisa
