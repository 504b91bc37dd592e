#pragma once

#include <cstddef>
#include <map>
#include <string>

namespace simvisa {

// The settings of a simulated instrument by the patterns of their commands,
// as last sent, with their values after power-on.
class CSimSettings
{
public:
    struct Setting
    {
        const char* pszPattern;
        const char* pszDefault;
        bool bNumber; // the command takes a number
    };

    template <size_t N>
    explicit CSimSettings(const Setting (&aSettings)[N]) : m_pBegin(aSettings), m_pEnd(aSettings + N)
    {
        reset();
    }

    const Setting* begin() const { return m_pBegin; }
    const Setting* end() const { return m_pEnd; }

    // Back to the values after power-on.
    void reset();
    std::string& operator[](const std::string& sPattern) { return m_cValues[sPattern]; }
    // The value of a setting; null for an unknown pattern.
    const std::string* find(const std::string& sPattern) const;
    // The value as a finite number; 0 when it is none or the pattern unknown.
    double number(const std::string& sPattern) const;

private:
    const Setting* m_pBegin;
    const Setting* m_pEnd;
    std::map<std::string, std::string> m_cValues;
};

} // namespace simvisa
