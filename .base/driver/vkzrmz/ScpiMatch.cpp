/*
 * Compares command texts with table entries written in SCPI style, where capitals mark the short
 * form and small letters the optional rest, ignoring case in the text. MatchesLongForm walks both
 * strings side by side and gives yes or no. StrCmpMandatorySCPI splits both into nodes at the
 * colons and gives an ordering, and it is the stricter of the two about abbreviations.
 */
#include "ScpiMatch.h"

#include "StringHelpers.h"

#include <cstring>
#include <string>
#include <vector>

namespace {

bool isMandatory(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '?' || c == '*';
}

bool holdsMandatory(const char* pszBegin, const char* pszEnd)
{
    for (const char* p = pszBegin; p != pszEnd; ++p) {
        if (isMandatory(*p))
            return true;
    }
    return false;
}

std::string unquoted(const char* pszText)
{
    const size_t iLength = std::strlen(pszText);
    // The length test keeps a single quote character from counting as both the opening and the
    // closing one.
    if (iLength >= 2 && pszText[0] == '"' && pszText[iLength - 1] == '"')
        return std::string(pszText + 1, iLength - 2);
    return pszText;
}

std::vector<std::string> nodesOf(const std::string& sText)
{
    std::vector<std::string> cNodes;
    size_t iStart = 0;
    for (;;) {
        const size_t iColon = sText.find(':', iStart);
        // For the last node iColon is npos, and substr cuts the oversized length at the end of the
        // text. An empty text gives one empty node.
        cNodes.push_back(sText.substr(iStart, iColon - iStart));
        if (iColon == std::string::npos)
            return cNodes;
        iStart = iColon + 1;
    }
}

std::string upperLettersOf(const std::string& sNode)
{
    std::string sLetters;
    for (char c : sNode) {
        if (c >= 'A' && c <= 'Z')
            sLetters += c;
    }
    return sLetters;
}

} // namespace

// With the row SENSe:POWer, the text "sens:pow" matches: at the text's colon the row's leftover
// "e" is skipped, and at the end "er" may be missing. "sens:po" fails because the W is mandatory.
// The optional letters may break off anywhere, so "sens:powe" matches too. Neither argument may be
// null.
bool MatchesLongForm(const char* pszLongForm, const char* pszText)
{
    const char* pRow = pszLongForm;
    const char* pText = pszText;
    for (;;) {
        if (!*pRow)
            return !*pText;
        // Digits, '?' and '*' are mandatory as well, so a query row does not match a text without
        // its question mark.
        if (!*pText)
            return !holdsMandatory(pRow, pRow + std::strlen(pRow));
        if (*pText == ':') {
            // The rest of the row's node may be left out unless it is mandatory.
            const char* pColon = std::strchr(pRow, ':');
            if (!pColon || holdsMandatory(pRow, pColon))
                return false;
            pRow = pColon + 1;
            ++pText;
        } else if (isMandatory(*pRow) || (*pRow >= 'a' && *pRow <= 'z')) {
            if (asciiUpper(*pRow) != asciiUpper(*pText))
                return false;
            ++pRow;
            ++pText;
        } else {
            // Any other character of the row is passed over; a blank uses up a blank.
            if (*pRow == ' ' && *pText == ' ')
                ++pText;
            ++pRow;
        }
    }
}

int StrCmpMandatorySCPI(const char* pszTableText, const char* pszText)
{
    // Also covers two null pointers; a single null sorts before any text.
    if (pszTableText == pszText)
        return 0;
    if (!pszTableText)
        return -1;
    if (!pszText)
        return 1;
    const std::vector<std::string> cTableNodes = nodesOf(unquoted(pszTableText));
    const std::vector<std::string> cTextNodes = nodesOf(unquoted(pszText));
    // A different number of nodes decides over any difference within them.
    if (cTableNodes.size() != cTextNodes.size())
        return cTableNodes.size() > cTextNodes.size() ? 1 : -1;
    for (size_t i = 0; i < cTableNodes.size(); ++i) {
        const std::string& sTable = cTableNodes[i];
        const std::string& sText = cTextNodes[i];
        // A node matches in full or as its capitals alone: POWer accepts "power" and "pow" but not
        // "powe".
        if (STRICMP(sTable.c_str(), sText.c_str()) == 0
            || STRICMP(upperLettersOf(sTable).c_str(), sText.c_str()) == 0)
            continue;
        // The first differing node decides the order, compared in its full form.
        return STRICMP(sTable.c_str(), sText.c_str());
    }
    return 0;
}
