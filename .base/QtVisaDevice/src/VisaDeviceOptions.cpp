// What an opened signal generator can do, from the options it reported at open.
#include "VisaDevice.h"

#include "Tracer.h"

namespace {

// One option code with the range it stands for. The code ends in a comma so that it matches a
// whole option: "-B103," is not found in "-B1031,".
struct RfCode
{
    const char* pszCode;
    double dMin;
    double dMax;
};

// Serves path 1 of DEV_QOD100A, DEV_KUX200A and DEV_VOKIR200A, so a change here affects all three.
const RfCode s_cQodPathA[] = { { "-B102,", 1e5, 2.2e9 }, { "-B103,", 1e5, 3e9 }, { "-B104,", 1e5, 4e9 }, { "-B106,", 1e5, 6e9 } };
const RfCode s_cKuxPathB[] = { { "-B202,", 1e5, 2.2e9 }, { "-B203,", 1e5, 3e9 }, { "-B206,", 1e5, 6e9 } };
const RfCode s_cKydoA[] = { { "-B103,", 3e3, 3.2e9 }, { "-B106,", 3e3, 6e9 } };
const RfCode s_cGuqPathA[] = { { "-B103,", 1e5, 3e9 },    { "-B106,", 1e5, 6e9 },    { "-B112,", 1e5, 12.5e9 },
                               { "-B120,", 1e5, 20e9 },   { "-B131,", 1e6, 31.8e9 }, { "-B140,", 1e6, 40e9 } };
const RfCode s_cGuqPathB[] = { { "-B203,", 1e5, 3e9 }, { "-B206,", 1e5, 6e9 }, { "-B212,", 1e5, 12.5e9 }, { "-B220,", 1e5, 20e9 } };

// The first code found wins, so with "-B103,-B106," the range of "-B103," is returned. The outputs
// are written only on a match.
template <size_t N>
bool findRf(const RfCode (&cCodes)[N], const QString& sOptions, double* pdMin, double* pdMax)
{
    for (const RfCode& cCode : cCodes) {
        if (sOptions.contains(QLatin1String(cCode.pszCode))) {
            *pdMin = cCode.dMin;
            *pdMax = cCode.dMax;
            return true;
        }
    }
    return false;
}

} // namespace

// iPath is 1 for path A and 2 for path B. On false the caller's values are left untouched.
bool VisaDevice::getInstrRF(double* pdMin, double* pdMax, int iPath)
{
    if (m_sOptions.isEmpty()) {
        Tracer::Error(tr("Cannot determine instrument RF options."));
        return Tracer::Error(tr("No option information available."));
    }
    // Searched with a comma behind, so that an option standing last is found too.
    const QString sOptions = m_sOptions + ',';
    const bool bPathA = iPath == 1;
    switch (m_iInstrType) {
    case DEV_QOD100A:
        return bPathA && findRf(s_cQodPathA, sOptions, pdMin, pdMax);
    case DEV_KUX200A:
    case DEV_VOKIR200A:
        if (bPathA)
            return findRf(s_cQodPathA, sOptions, pdMin, pdMax);
        return iPath == 2 && findRf(s_cKuxPathB, sOptions, pdMin, pdMax);
    case DEV_KYDO100A:
        return bPathA && findRf(s_cKydoA, sOptions, pdMin, pdMax);
    case DEV_GUQ200A:
        if (bPathA)
            return findRf(s_cGuqPathA, sOptions, pdMin, pdMax);
        return iPath == 2 && findRf(s_cGuqPathB, sOptions, pdMin, pdMax);
    case DEV_KYDO100B:
    case DEV_LUB100A:
        // These two types have no table and no second path. The minimum depends on the type, the
        // maximum on one option: with "-KB106" it is 6e9, otherwise 3e9.
        if (!bPathA)
            return false;
        *pdMin = m_iInstrType == DEV_KYDO100B ? 8e3 : 80e6;
        *pdMax = sOptions.contains(QLatin1String("-KB106,")) ? 6e9 : 3e9;
        return true;
    default:
        return false;
    }
}

// True if one of the alternatives, separated by "|", occurs anywhere in sText, with case
// respected. An empty alternative, as in "A|", matches every text.
bool VisaDevice::checkForInstrument(const QString& sAlternatives, const QString& sText)
{
    for (const QString& sAlternative : sAlternatives.split('|')) {
        if (sText.contains(sAlternative))
            return true;
    }
    return false;
}
