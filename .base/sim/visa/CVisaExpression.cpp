/*
 * Translates a VISA search expression one character at a time into an ECMAScript pattern, compiles
 * it, and then tests whole resource names against the result. A successful compile has to come
 * before matches, which reads the regex stored by it. A failed compile leaves the regex stored
 * before in place.
 */
#include "CVisaExpression.h"

#include <cctype>

namespace simvisa {

bool CVisaExpression::compile(const std::string& sExpression)
{
    // Translated to an ECMAScript pattern: "?" becomes ".", the characters that
    // are special there but literal here are escaped.
    std::string sPattern;
    bool bInSet = false;
    for (size_t i = 0; i < sExpression.size(); ++i) {
        const char c = sExpression[i];
        if (c == '\\') {
            if (i + 1 == sExpression.size())
                return false;
            const char cLiteral = sExpression[++i];
            // Only characters other than letters and digits keep the backslash. Before a letter or
            // digit it would form a class or back-reference, so "\d" is translated to a plain d.
            if (!std::isalnum(static_cast<unsigned char>(cLiteral)))
                sPattern += '\\';
            sPattern += cLiteral;
        } else if (bInSet) {
            if (c == ']')
                bInSet = false;
            sPattern += c;
        } else if (c == '[') {
            bInSet = true;
            sPattern += c;
            if (i + 1 < sExpression.size() && sExpression[i + 1] == '^')
                sPattern += sExpression[++i];
        } else if (c == '?') {
            sPattern += '.';
        } else if (c == '{' || c == '}') {
            return false;
        } else if (c == '.' || c == '^' || c == '$') {
            sPattern += '\\';
            sPattern += c;
        } else {
            sPattern += c;
        }
    }
    if (bInSet || sPattern.empty())
        return false;
    try {
        m_cRegex = std::regex(sPattern, std::regex::ECMAScript | std::regex::icase);
    } catch (const std::regex_error&) {
        return false;
    }
    return true;
}

bool CVisaExpression::matches(const std::string& sResource) const
{
    return std::regex_match(sResource, m_cRegex);
}

} // namespace simvisa
