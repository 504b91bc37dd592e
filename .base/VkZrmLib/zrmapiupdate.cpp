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

} // namespace

long ZrmUpdateOpen(const char* pszResource, const char* pszFirmwareFile, ZrmUpdateHandle* pOut)
{
    if (!pOut)
        return ZRM_ERR_PARAMETER3;
    CFwUpdater* pUpdater = CFwUpdater::GetInstance(pszResource, pszFirmwareFile);
    *pOut = pUpdater;
    // Without an updater to start, the answer is the one of a start without them.
    if (!pUpdater)
        return pszResource ? ZRM_ERR_INVALID_FILE : ZRM_ERR_INVALID_RESOURCE;
    return pUpdater->Update() ? ZRM_SUCCESS : pUpdater->GetError();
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
    if (!*pHandle)
        return ZRM_ERR_INVALID_SESSION;
    *pHandle = nullptr;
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
