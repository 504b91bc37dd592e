#include "LibraryDriver.h"
#include "SensorList.h"
#include "SessionTable.h"
#include "vkzrmz.h"

#include <VkZrmLib.h>

namespace {

constexpr int s_iHubPorts = 4;

// The hub port of a number 0 to 3 or a letter A to D in either case, or -1.
int hubPort(quint32 iPort)
{
    quint32 iLetter = iPort < quint32(s_iHubPorts) ? 'A' + iPort : iPort;
    if (iLetter >= 'a' && iLetter <= 'd')
        iLetter -= 'a' - 'A';
    return iLetter >= 'A' && iLetter < quint32('A' + s_iHubPorts) ? int(iLetter - 'A') : -1;
}

} // namespace

extern "C" {

qint32 vkzrmz_GetDeviceStatusZ5(qint32 /*iUnused*/, quint32* piPresent)
{
    CRecursiveLock cLock(driverState().cDriverMutex);
    const CLibraryDriverUse cDriver;
    long lHubStatus = 0;
    const long lStatus = ZrmGetDeviceStatusZ5(&lHubStatus);
    if (piPresent)
        *piPresent = lStatus == 0 ? 1 : 0;
    return qint32(lStatus);
}

qint32 vkzrmz_GetDeviceInfoZ5(qint32 /*iUnused*/, quint32 iPort, char* pszName, char* pszType, char* pszSerial,
                              quint16* pbPresent)
{
    for (char* pszText : { pszName, pszType, pszSerial }) {
        if (pszText)
            pszText[0] = '\0';
    }
    if (pbPresent)
        *pbPresent = 0;
    CRecursiveLock cLock(driverState().cDriverMutex);
    const CLibraryDriverUse cDriver;
    long lHubStatus = 0;
    long lStatus = ZrmGetDeviceStatusZ5(&lHubStatus);
    if (lStatus != 0)
        return qint32(lStatus);
    // The library writes texts without a size limit: it fills buffers of the
    // driver's, whose texts reach the caller's (optional) buffers cut to size.
    char szName[s_iSensorTextSize] = {}, szType[s_iSensorTextSize] = {}, szSerial[s_iSensorTextSize] = {};
    long lConnected = 0;
    lStatus = ZrmGetDeviceInfoZ5(long(iPort), szName, szType, szSerial, &lConnected);
    if (lStatus != 0)
        return qint32(lStatus);
    CopySensorText(pszName, szName);
    CopySensorText(pszType, szType);
    CopySensorText(pszSerial, szSerial);
    if (pbPresent)
        *pbPresent = lConnected != 0 ? 1 : 0;
    return 0;
}

qint32 vkzrmz_initZ5(quint32 iPort, quint16 bIdQuery, quint16 bReset, quint32* piSession)
{
    if (piSession)
        *piSession = 0;
    const int iHubPort = hubPort(iPort);
    if (iHubPort < 0)
        return VKZRMZ_LIBRARY_INVALID_RESOURCE;
    // The sensor's name on the hub port is its resource.
    char szName[s_iSensorTextSize] = {};
    quint16 bPresent = 0;
    const qint32 iStatus = vkzrmz_GetDeviceInfoZ5(0, quint32(iHubPort), szName, nullptr, nullptr, &bPresent);
    if (iStatus != 0)
        return iStatus;
    if (!bPresent)
        return VKZRMZ_LIBRARY_DISCONNECTED;
    return vkzrmz_init(szName, bIdQuery, bReset, piSession);
}

} // extern "C"
