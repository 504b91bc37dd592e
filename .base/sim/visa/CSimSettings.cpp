/*
 * Rebuilds the settings from their table on reset, which also drops values stored under other
 * patterns, and looks them up without adding entries, so number gives 0 for unknown ones.
 */
#include "CSimSettings.h"

#include "SimScpiArgs.h"

namespace simvisa {

void CSimSettings::reset()
{
    m_cValues.clear();
    for (const Setting& cSetting : *this)
        m_cValues[cSetting.pszPattern] = cSetting.pszDefault;
}

const std::string* CSimSettings::find(const std::string& sPattern) const
{
    const auto it = m_cValues.find(sPattern);
    return it != m_cValues.end() ? &it->second : nullptr;
}

double CSimSettings::number(const std::string& sPattern) const
{
    const std::string* pValue = find(sPattern);
    double dValue = 0.0;
    return pValue && parseScpiReal(*pValue, dValue) ? dValue : 0.0;
}

} // namespace simvisa
