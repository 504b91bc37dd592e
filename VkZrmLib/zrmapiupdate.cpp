// The firmware-update functions: a thin road to the updater singleton.

#include "VkZrmLib.h"
#include "fwupdater.h"
#include "zrmstatus.h"

#include <string>

using namespace zrmlib;

namespace {

CFwUpdater* updater(ZrmUpdateHandle pHandle)
{
    CFwUpdater* pUpdater = CFwUpdater::GetInstance();
    return pHandle && pHandle == pUpdater ? pUpdater : nullptr;
}

// Why the calling thread's last start was refused.
thread_local std::string t_sRefusal;

long refused(long lError, const std::string& sReason)
{
    t_sRefusal = sReason;
    return lError;
}

long refused(long lError)
{
    char szText[256] = {};
    ZrmGetErrorText(lError, szText, sizeof(szText));
    return refused(lError, szText);
}

} // namespace

long ZrmUpdateOpen(const char* pszResource, const char* pszFirmwareFile, ZrmUpdateHandle* pOut)
{
    if (!pOut)
        return ZRM_ERR_PARAMETER3;
    *pOut = nullptr;
    if (!pszResource)
        return refused(ZRM_ERR_INVALID_RESOURCE);
    if (!pszFirmwareFile)
        return refused(ZRM_ERR_INVALID_FILE);
    // Another update, running or not yet closed, keeps its sensor and file.
    CFwUpdater* pUpdater = CFwUpdater::Create(pszResource, pszFirmwareFile);
    if (!pUpdater)
        return refused(ZRM_ERR_ONE_SENSOR);
    // A start that fails leaves nothing that a later one could take over.
    if (!pUpdater->Update()) {
        const long lError = pUpdater->GetError() ? pUpdater->GetError() : ZRM_ERR_INVALID_FILE;
        const std::string sReason = pUpdater->GetProgressInfo();
        CFwUpdater::Destroy();
        return refused(lError, sReason);
    }
    t_sRefusal.clear();
    *pOut = pUpdater;
    return ZRM_SUCCESS;
}

long ZrmUpdateGetError(ZrmUpdateHandle pHandle)
{
    CFwUpdater* pUpdater = updater(pHandle);
    return pUpdater ? pUpdater->GetError() : ZRM_ERR_INVALID_SESSION;
}

long ZrmUpdateGetProgress(ZrmUpdateHandle pHandle)
{
    CFwUpdater* pUpdater = updater(pHandle);
    return pUpdater ? pUpdater->GetProgress() : 0;
}

const char* ZrmUpdateGetInfoText(ZrmUpdateHandle pHandle)
{
    // A copy for each calling thread, so that a reader always sees a whole text.
    static thread_local std::string s_sText;
    if (!pHandle)
        return t_sRefusal.c_str();
    CFwUpdater* pUpdater = updater(pHandle);
    s_sText = pUpdater ? pUpdater->GetProgressInfo() : std::string();
    return s_sText.c_str();
}

long ZrmUpdateCancel(ZrmUpdateHandle pHandle)
{
    CFwUpdater* pUpdater = updater(pHandle);
    if (!pUpdater)
        return ZRM_ERR_INVALID_SESSION;
    pUpdater->Cancel();
    return ZRM_SUCCESS;
}

long ZrmUpdateClose(ZrmUpdateHandle* pHandle)
{
    if (!pHandle)
        return ZRM_ERR_PARAMETER1;
    // A stale handle must not end the update of another caller.
    const bool bOpen = updater(*pHandle) != nullptr;
    *pHandle = nullptr;
    if (!bOpen)
        return ZRM_ERR_INVALID_SESSION;
    CFwUpdater::Destroy();
    return ZRM_SUCCESS;
}

long ZrmUpdateGetState(ZrmUpdateHandle pHandle, int* piState)
{
    CFwUpdater* pUpdater = updater(pHandle);
    if (!pUpdater)
        return ZRM_ERR_INVALID_SESSION;
    if (!piState)
        return ZRM_ERR_PARAMETER1;
    *piState = pUpdater->GetState();
    return ZRM_SUCCESS;
}
