#pragma once

#include <regex>
#include <string>

namespace simvisa {

// A search expression of viFindRsrc in VISA's regular-expression syntax:
// "?" any one character, "*" and "+" zero or more and one or more of what
// precedes, "[...]" and "[^...]" character sets, "|" alternatives, "(...)"
// grouping and "\" for a literal special character. An expression matches a
// whole resource name, without regard to case. Attribute conditions in "{...}"
// are not supported.
class CVisaExpression
{
public:
    // False when sExpression is not a valid expression.
    bool compile(const std::string& sExpression);
    bool matches(const std::string& sResource) const;

private:
    std::regex m_cRegex;
};

} // namespace simvisa
