// The firmware-update functions: a thin road to the updater singleton. A handle is
// the updater's id, so that a handle kept after its update was closed never names a
// later one; no exception leaves these functions.

#include "VkZrmLib.h"
#include "fwupdater.h"
#include "zrmstatus.h"

#include <cstdint>
#include <exception>
#include <mutex>
#include <string>

using namespace zrmlib;

namespace {

// Opening and closing one at a time, so that a close ends the update it names.
std::mutex s_cOpenCloseMutex;

ZrmUpdateHandle handleOf(const CFwUpdater& cUpdater)
{
    return reinterpret_cast<ZrmUpdateHandle>(static_cast<uintptr_t>(cUpdater.Id()));
}

std::shared_ptr<CFwUpdater> updater(ZrmUpdateHandle pHandle)
{
    if (!pHandle)
        return nullptr;
    std::shared_ptr<CFwUpdater> pUpdater = CFwUpdater::GetInstance();
    return pUpdater && handleOf(*pUpdater) == pHandle ? pUpdater : nullptr;
}

// Why the calling thread's last start was refused.
thread_local std::string t_sRefusal;

long refused(long lError, const std::string& sReason)
{
    try {
        t_sRefusal = sReason;
    } catch (...) {
        t_sRefusal.clear();
    }
    return lError;
}

long refused(long lError)
{
    char szText[256] = {};
    ZrmGetErrorText(lError, szText, sizeof(szText));
    return refused(lError, szText);
}

// Runs fCall on the updater that pHandle names; lNone when it names none or the
// call throws.
template <typename T, typename F>
T withUpdater(ZrmUpdateHandle pHandle, T lNone, F fCall)
{
    try {
        const std::shared_ptr<CFwUpdater> pUpdater = updater(pHandle);
        return pUpdater ? fCall(*pUpdater) : lNone;
    } catch (...) {
        return lNone;
    }
}

long openUpdate(const char* pszResource, const char* pszFirmwareFile, ZrmUpdateHandle* pOut)
{
    std::lock_guard<std::mutex> cLock(s_cOpenCloseMutex);
    // Another update, running or not yet closed, keeps its sensor and file.
    const std::shared_ptr<CFwUpdater> pUpdater = CFwUpdater::Create(pszResource, pszFirmwareFile);
    if (!pUpdater)
        return refused(ZRM_ERR_ONE_SENSOR);
    // A start that fails leaves nothing that a later one could take over.
    bool bStarted = false;
    try {
        bStarted = pUpdater->Update();
    } catch (...) {
        CFwUpdater::Destroy();
        throw;
    }
    if (!bStarted) {
        const long lError = pUpdater->GetError() ? pUpdater->GetError() : ZRM_ERR_INVALID_FILE;
        const std::string sReason = pUpdater->GetProgressInfo();
        CFwUpdater::Destroy();
        return refused(lError, sReason);
    }
    t_sRefusal.clear();
    *pOut = handleOf(*pUpdater);
    return ZRM_SUCCESS;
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
    try {
        return openUpdate(pszResource, pszFirmwareFile, pOut);
    } catch (const std::exception& cFailure) {
        return refused(ZRM_ERR_INVALID_FILE, std::string("The firmware update cannot start: ") + cFailure.what());
    } catch (...) {
        return refused(ZRM_ERR_INVALID_FILE, "The firmware update cannot start.");
    }
}

long ZrmUpdateGetError(ZrmUpdateHandle pHandle)
{
    return withUpdater(pHandle, ZRM_ERR_INVALID_SESSION, [](CFwUpdater& cUpdater) { return cUpdater.GetError(); });
}

long ZrmUpdateGetProgress(ZrmUpdateHandle pHandle)
{
    return withUpdater(pHandle, 0L, [](CFwUpdater& cUpdater) { return long(cUpdater.GetProgress()); });
}

const char* ZrmUpdateGetInfoText(ZrmUpdateHandle pHandle)
{
    // A copy for each calling thread, so that a reader always sees a whole text.
    static thread_local std::string s_sText;
    if (!pHandle)
        return t_sRefusal.c_str();
    try {
        const std::shared_ptr<CFwUpdater> pUpdater = updater(pHandle);
        s_sText = pUpdater ? pUpdater->GetProgressInfo() : std::string();
    } catch (...) {
        s_sText.clear();
    }
    return s_sText.c_str();
}

long ZrmUpdateCancel(ZrmUpdateHandle pHandle)
{
    return withUpdater(pHandle, ZRM_ERR_INVALID_SESSION, [](CFwUpdater& cUpdater) {
        cUpdater.Cancel();
        return ZRM_SUCCESS;
    });
}

long ZrmUpdateClose(ZrmUpdateHandle* pHandle)
{
    if (!pHandle)
        return ZRM_ERR_PARAMETER1;
    const ZrmUpdateHandle pClosed = *pHandle;
    *pHandle = nullptr;
    try {
        std::lock_guard<std::mutex> cLock(s_cOpenCloseMutex);
        // A stale handle must not end the update of another caller.
        if (!updater(pClosed))
            return ZRM_ERR_INVALID_SESSION;
        CFwUpdater::Destroy();
        return ZRM_SUCCESS;
    } catch (...) {
        return ZRM_ERR_INVALID_SESSION;
    }
}

long ZrmUpdateGetState(ZrmUpdateHandle pHandle, int* piState)
{
    return withUpdater(pHandle, ZRM_ERR_INVALID_SESSION, [piState](CFwUpdater& cUpdater) {
        if (!piState)
            return ZRM_ERR_PARAMETER1;
        *piState = cUpdater.GetState();
        return ZRM_SUCCESS;
    });
}
