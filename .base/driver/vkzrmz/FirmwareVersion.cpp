/*
 * Holds the minimum firmware version of the sensor models and the means to compare versions.
 * ParseVersion() turns a text into three numbers, replacing them with a date when the build is
 * long enough to be one, and operator< orders the results. Minimum versions are kept as text, so
 * they go through the same parser as a sensor's answer.
 */
#include "FirmwareVersion.h"

#include <climits>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <string>
#include <strings.h>

namespace {

struct CFirmwareMinimum
{
    const char* pszModel;
    const char* pszMinimum;
};

// The whole name has to match, so "ZRM-Z311" (1.00) and "ZRMZ311" (4.08) are different models. The
// table is searched from the top, so the order of its rows is free as long as no name occurs
// twice.
const CFirmwareMinimum s_acMinimumVersions[] = {
    { "VEQ-Z1", "0.0" }, { "VEQ-Z18", "0.0" },
    { "ZRM-Z11", "4.08" }, { "ZRM-Z21", "4.08" }, { "ZRM-Z22", "4.08" }, { "ZRM-Z23", "4.08" },
    { "ZRM-Z24", "4.08" }, { "ZRM-Z27", "4.08" }, { "ZRM-Z28", "4.08" }, { "ZRM-Z31", "4.08" },
    { "ZRM-Z32", "4.08" }, { "ZRM-Z37", "4.08" }, { "ZRM-Z41", "4.08" }, { "ZRM-Z51", "4.08" },
    { "ZRM-Z52", "4.08" }, { "ZRM-Z55", "4.08" }, { "ZRM-Z56", "4.08" }, { "ZRM-Z57", "4.08" },
    { "ZRM-Z58", "4.08" }, { "ZRM-Z61", "4.08" }, { "ZRM-Z71", "4.08" },
    { "ZRM-Z81", "1.20" }, { "ZRM-Z85", "1.20" }, { "ZRM-Z86", "1.20" },
    { "ZRM-Z91", "4.08" }, { "ZRM-Z92", "4.08" }, { "ZRM-Z96", "4.08" }, { "ZRM-Z98", "4.08" },
    { "ZRM-Z211", "4.08" }, { "ZRM-Z221", "4.08" },
    { "ZRM-Z311", "1.00" },
    { "ZRMZ311", "4.08" },
    { "ZRM-Z622", "1.00" },
    { "ZRMC18", "4.08" }, { "ZRMC33", "4.08" }, { "ZRMC40", "4.08" }, { "ZRMC50", "4.08" },
    { "ZRMC67", "4.08" }, { "ZRMC18-B1", "4.08" }, { "ZRMC33-B1", "4.08" }, { "ZRMC40-B1", "4.08" },
    { "ZRMC50-B1", "4.08" }, { "ZRMC67-B1", "4.08" },
    { "ZRM8S", "15.03" }, { "ZRM8SN", "15.03" }, { "ZRM18S", "15.03" }, { "ZRM18SN", "15.03" },
    { "ZRM18S-10", "15.03" }, { "ZRM18SN-10", "15.03" }, { "ZRM18S-20", "15.03" }, { "ZRM18SN-20", "15.03" },
    { "ZRM18S-25", "15.03" }, { "ZRM18SN-25", "15.03" }, { "ZRM33S", "15.03" }, { "ZRM33SN", "15.03" },
    { "ZRM33SN-V", "15.03" }, { "ZRM40S", "15.03" }, { "ZRM40SN", "15.03" }, { "ZRM50S", "15.03" },
    { "ZRM50SN", "15.03" }, { "ZRM6A", "15.03" }, { "ZRM6AN", "15.03" }, { "ZRM18A", "15.03" },
    { "ZRM18AN", "15.03" }, { "ZRM18T", "15.03" }, { "ZRM18TN", "15.03" }, { "ZRM33T", "15.03" },
    { "ZRM33TN", "15.03" }, { "ZRM40T", "15.03" }, { "ZRM40TN", "15.03" }, { "ZRM50T", "15.03" },
    { "ZRM50TN", "15.03" }, { "ZRM67T", "15.03" }, { "ZRM67TN", "15.03" }, { "ZRM110T", "15.03" },
    { "ZRM110TN", "15.03" }, { "ZRMM3", "15.03" }, { "ZRMM3N", "15.03" },
};
// Adding or removing a row stops the build until this count is changed too.
static_assert(std::size(s_acMinimumVersions) == 78, "one row per sensor model");

// This is the smallest number with six digits, which guarantees the three digit pairs that
// ParseVersion() cuts out.
constexpr qint32 s_iFirstDateCode = 100000;

// The decimal number at the start of the text, as atoi reads it, but held to the
// range of a qint32 so that a sensor's overlong digits cannot overflow it.
qint32 leadingNumber(const char* pszText)
{
    // Reading stops at the first character that is no digit, and a text without a leading number
    // gives 0. Base 10 is fixed, so "08" is 8 and not a broken octal number. A number too long for
    // long comes back as its limit, which the tests below bring into range.
    const long lValue = std::strtol(pszText, nullptr, 10);
    if (lValue > INT_MAX)
        return INT_MAX;
    if (lValue < INT_MIN)
        return INT_MIN;
    return qint32(lValue);
}

} // namespace

bool CVersionTriple::operator<(const CVersionTriple& cOther) const
{
    // The parts are compared as numbers, so 4.10 is newer than 4.9. A lower part counts just when
    // the higher ones are equal.
    if (iMajor != cOther.iMajor)
        return iMajor < cOther.iMajor;
    if (iMinor != cOther.iMinor)
        return iMinor < cOther.iMinor;
    return iBuild < cOther.iBuild;
}

CVersionTriple ParseVersion(const char* pszText)
{
    CVersionTriple cVersion;
    // The text must not be null. "4.08" gives 4, 8, 0, and "V4.08" would give 0 as its major
    // number.
    cVersion.iMajor = leadingNumber(pszText);
    const char* pszMinor = std::strchr(pszText, '.');
    if (!pszMinor)
        return cVersion;
    cVersion.iMinor = leadingNumber(pszMinor + 1);
    const char* pszBuild = std::strchr(pszMinor + 1, '.');
    if (!pszBuild)
        return cVersion;
    cVersion.iBuild = leadingNumber(pszBuild + 1);
    if (cVersion.iBuild >= s_iFirstDateCode) {
        // The digits are saved before iBuild is overwritten. Those after the sixth are dropped:
        // 1.2.15031207 gives 15, 3, 12, which passes a minimum of 15.03, read as 15, 3, 0.
        const std::string sDigits = std::to_string(cVersion.iBuild);
        cVersion.iMajor = std::stoi(sDigits.substr(0, 2));
        cVersion.iMinor = std::stoi(sDigits.substr(2, 2));
        cVersion.iBuild = std::stoi(sDigits.substr(4, 2));
    }
    return cVersion;
}

const char* MinimumFirmwareVersion(const char* pszModel)
{
    // The model must not be null, as strcasecmp() reads it. The result points into the constant
    // table and needs no freeing.
    for (const CFirmwareMinimum& cRow : s_acMinimumVersions) {
        if (strcasecmp(cRow.pszModel, pszModel) == 0)
            return cRow.pszMinimum;
    }
    return nullptr;
}
