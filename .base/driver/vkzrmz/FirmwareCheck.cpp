/*
 * Compares the firmware build reported for channel 1 with the minimum for its sensor type, and
 * returns both versions as text with a flag. The type selects the minimum, and ParseVersion()
 * makes the two texts comparable.
 */
#include "FirmwareVersion.h"
#include "TextAnswers.h"
#include "vkzrmz.h"

#include <cstring>

// The check of a sensor's firmware against the minimum version of its model.

namespace {

constexpr qint32 s_iMinimumLength = 16;
constexpr qint32 s_iTypeSize = 30;
constexpr qint32 s_iBuildSize = 50;
constexpr const char* s_pszUndefined = "undefined";

} // namespace

qint32 vkzrmz_fw_version_check(qint32 iSession, qint32 iLength, char* pszFirmware, char* pszRequired,
                               quint16* pbCurrent)
{
    // Both buffers must hold iLength bytes, as they are cleared over that whole length.
    if (iLength < s_iMinimumLength)
        return VKZRMZ_ERROR_PARAMETER2;
    if (!pszFirmware)
        return VKZRMZ_ERROR_PARAMETER3;
    if (!pszRequired)
        return VKZRMZ_ERROR_PARAMETER4;
    // Clearing first means that an early return leaves empty texts and a flag of 0.
    std::memset(pszFirmware, 0, size_t(iLength));
    std::memset(pszRequired, 0, size_t(iLength));
    if (pbCurrent)
        *pbCurrent = 0;

    char szType[s_iTypeSize] = {};
    qint32 iStatus = vkzrmz_chan_info(iSession, 1, "Type", s_iTypeSize, szType);
    if (iStatus < 0 || !*szType)
        return VKZRMZ_WARNING_SENSOR_TYPE_UNKNOWN;
    char szBuild[s_iBuildSize] = {};
    iStatus = vkzrmz_chan_info(iSession, 1, "SW Build", s_iBuildSize, szBuild);
    if (iStatus < 0)
        return iStatus;
    CopyCut(szBuild, pszFirmware, iLength);
    // The version is parsed from the caller's copy, so it must be filled first, and a build cut to
    // iLength is compared as cut.
    const CVersionTriple cFirmware = ParseVersion(pszFirmware);

    const char* pszMinimum = MinimumFirmwareVersion(szType);
    if (!pszMinimum) {
        CopyCut(s_pszUndefined, pszRequired, iLength);
        return VKZRMZ_WARNING_SENSOR_TYPE_UNKNOWN;
    }
    CopyCut(pszMinimum, pszRequired, iLength);
    // An equal version counts as current: against 4.08, 4.07 gives 0 and 4.08 gives 1.
    if (pbCurrent)
        *pbCurrent = cFirmware < ParseVersion(pszMinimum) ? 0 : 1;
    return 0;
}
