/*
 * Writes a firmware file, or the images in a container, into a sensor by running a state machine
 * on a detached thread. Update loads the images and starts the thread, which calls step and stores
 * its answer as the next state. For each image the sensor is found, checked, switched to its boot
 * loader, sent the payload, polled through erasing and programming, and restarted; the arrival
 * hook reports devices that come back. Callers and thread share atomics for state, stop flag,
 * error and progress, and two texts under a mutex. The thread must end before session and folder
 * are given up.
 */
#include "fwupdater.h"

#include "VkZrmLib.h"
#include "checksum.h"
#include "fwcontainer.h"
#include "fwfile.h"
#include "simbus/simholdpoints.h"
#include "zrmclock.h"
#include "zrmstatus.h"

#include <algorithm>
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sched.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using namespace zrmlib;

// Sensor codes of a failed download and a wrong checksum.
constexpr long ZRM_ERR_DOWNLOAD = ZRM_ERR_SENSOR + 0x8B;
constexpr long ZRM_ERR_CHECKSUM = ZRM_ERR_SENSOR + 0x0A;
constexpr size_t RESOURCE_LENGTH = 80;
constexpr size_t PATH_LENGTH = 511;
// Includes the terminating null, so a progress text keeps at most 1027 characters.
constexpr size_t TEXT_LENGTH = 1028;
constexpr size_t DOWNLOAD_CHUNK = 2048;
// The download announces the payload's length in two 16-bit words.
static_assert(uint64_t(FW_MAX_FILE_BYTES) <= 0xFFFFFFFFu, "a payload must fit the announced length");

// The updater and the lock that keeps the arrival hook off a dying one.
std::mutex s_cInstanceMutex;
std::shared_ptr<CFwUpdater> s_pInstance;
// Raised before use, so the first id is 1. A Create that is turned down has already built its
// updater and uses up an id too.
std::atomic<uint64_t> s_iLastId{0};

void sleepMs(int64_t iMs)
{
    if (iMs > 0)
        zrmlib::Clock::sleepMs(iMs);
    else
        sched_yield();
}

// Cuts a longer text instead of refusing it. The text need not be null-terminated within iLength,
// but the pointer must not be null.
std::string limited(const char* pszText, size_t iLength)
{
    return std::string(pszText, strnlen(pszText, iLength));
}

// IDLE has to stay 0, the value m_iState starts with, and GetState hands these numbers out, so a
// new order changes what callers see. A file that goes well passes from SEARCH through
// MANIFESTATION in the order listed, then RESTART, WAIT_FOR_SENSOR and NEXT_FILE; TIMEOUT and
// CANCEL are side ways that join it at RESTART.
enum State {
    IDLE, SEARCH, OPEN, CHECK, BOOT_LOADER, CLOSE, WAIT, OPEN_BOOT_LOADER, PREPARE, DOWNLOAD, DOWNLOAD_STATUS,
    CHECKSUM, ERASE, ERASING, PROGRAMMING, MANIFESTATION, TIMEOUT, CANCEL, RESTART, WAIT_FOR_SENSOR, NEXT_FILE,
    FINISH
};

const char* const s_pszUnplugText =
    "Firmware-Update done.  You should unplug the Sensor from the USB and\n"
    "connect it temporary to a DIFFERENT USB-port (due to a possible Kernel\n"
    "USB-driver flaw!).  If no other port is available, please reboot...\n";

} // namespace

uint64_t GetTickCount()
{
    static const uint64_t s_iStartNs = zrmlib::Clock::nowNs();
    return (zrmlib::Clock::nowNs() - s_iStartNs) / 1000000;
}

// The caller gets a share of its own, so the object outlives a Destroy that runs meanwhile.
std::shared_ptr<CFwUpdater> CFwUpdater::GetInstance()
{
    std::lock_guard<std::mutex> cLock(s_cInstanceMutex);
    return s_pInstance;
}

std::shared_ptr<CFwUpdater> CFwUpdater::Create(const char* pszResource, const char* pszFile)
{
    // The destructor is private, so the deleter has to be a lambda written inside a member, which
    // may call it. Being declared before the lock, an updater that is turned down is deleted after
    // the lock is released.
    std::shared_ptr<CFwUpdater> pUpdater(new CFwUpdater(pszResource, pszFile),
                                         [](CFwUpdater* pGone) { delete pGone; });
    std::lock_guard<std::mutex> cLock(s_cInstanceMutex);
    if (s_pInstance)
        return nullptr;
    s_pInstance = pUpdater;
    return pUpdater;
}

// The instance is taken out under the lock but stopped outside it: stop waits for the thread, and
// holding the lock that long would block SensorArrived and GetInstance.
void CFwUpdater::Destroy()
{
    std::shared_ptr<CFwUpdater> pUpdater;
    {
        std::lock_guard<std::mutex> cLock(s_cInstanceMutex);
        pUpdater.swap(s_pInstance);
    }
    if (pUpdater)
        pUpdater->stop();
}

CFwUpdater::CFwUpdater(const char* pszResource, const char* pszFile)
    : m_iId(++s_iLastId), m_sResource(limited(pszResource, RESOURCE_LENGTH)),
      m_sFile(limited(pszFile, PATH_LENGTH))
{
}

void CFwUpdater::stop()
{
    // Comes first because the thread uses m_lSession and the folder without a lock; once
    // stopThread returns, nothing else works on them.
    stopThread("close", 10, 1);
    if (m_lSession)
        ZrmCloseSensor(m_lSession);
    m_lSession = 0;
    // A finished run may leave the hook in place; boot loaders are no longer listed.
    installHook(false);
    m_cFolder.Remove();
}

// Keeps just the latest arrival, in the updater of the moment, and hands the name back unchanged.
// The instance lock is taken before the text lock; code that needs both must keep that order.
const char* CFwUpdater::SensorArrived(const char* pszResource)
{
    std::lock_guard<std::mutex> cLock(s_cInstanceMutex);
    if (s_pInstance && pszResource) {
        std::lock_guard<std::mutex> cTextLock(s_pInstance->m_cTextMutex);
        s_pInstance->m_sArrived = limited(pszResource, RESOURCE_LENGTH);
    }
    return pszResource;
}

std::string CFwUpdater::arrived() const
{
    std::lock_guard<std::mutex> cLock(m_cTextMutex);
    return m_sArrived;
}

void CFwUpdater::clearArrived()
{
    std::lock_guard<std::mutex> cLock(m_cTextMutex);
    m_sArrived.clear();
}

void CFwUpdater::installHook(bool bInstall)
{
    DisableFirmwareLoad(bInstall ? &CFwUpdater::SensorArrived : nullptr);
}

std::string CFwUpdater::GetProgressInfo() const
{
    std::lock_guard<std::mutex> cLock(m_cTextMutex);
    return m_sText;
}

// Text from outside, such as a file name or a reason, has to come in as an argument to "%s", since
// a percent sign in the format itself would be read as a conversion. Formatting is done before the
// lock, which then covers just the assignment.
void CFwUpdater::SetProgressInfo(const char* pszFormat, ...)
{
    char szText[TEXT_LENGTH];
    va_list cArgs;
    va_start(cArgs, pszFormat);
    vsnprintf(szText, sizeof(szText), pszFormat, cArgs);
    va_end(cArgs);
    std::lock_guard<std::mutex> cLock(m_cTextMutex);
    m_sText = szText;
}

void CFwUpdater::setErrorText(long lError)
{
    m_lError = lError;
    char szText[TEXT_LENGTH] = {};
    ZrmGetErrorText(lError, szText, sizeof(szText));
    SetProgressInfo("%s", szText);
}

// Spreads the percentage of the current file over the whole run. With two files, 30 percent of the
// second gives (30 + 100) / 2 - 1 = 64. The subtraction keeps a completed last file at 99, so that
// 100 is left to nextFile and finish, and the lower bound catches the -1 at the very start.
void CFwUpdater::SetProgress(int iPercent)
{
    const int iCount = std::max<int>(1, int(m_cInstallFiles.size()));
    const int iProgress = (iPercent + 100 * m_iIndex) / iCount - 1;
    m_iProgress = std::min(100, std::max(0, iProgress));
}

// A missing file and one that is too short both come back with an empty reason, which tells Update
// to keep the library's own error text. The length test runs before Update looks into the header
// bytes.
bool CFwUpdater::ReadZrmFileToMemory(const std::string& sPath, std::string& sReason)
{
    if (ReadRegularFile(sPath, FW_MAX_FILE_BYTES, m_cImage, sReason) != EFileRead::Refused)
        sReason.clear();
    return sReason.empty() && m_cImage.size() >= ZRM_FILE_HEADER_SIZE;
}

bool CFwUpdater::WriteBinFile()
{
    if (!m_cFolder.Create())
        return false;
    // A container goes to the disk without its header, leaving the bare archive for
    // ExtractContainer; a plain image keeps its header.
    const size_t iSkip = m_bContainer ? size_t(ZRM_FILE_HEADER_SIZE) : size_t(0);
    // O_EXCL makes the call fail if the name already exists, so the file written is a new one, and
    // mode 0600 limits it to the owner.
    const int iFd = open(m_cFolder.BinFilePath().c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (iFd < 0)
        return false;
    if (!WriteWhole(iFd, m_cImage.data() + iSkip, m_cImage.size() - iSkip)) {
        // close may change errno, and Update reports the reason of the failed write from it.
        const int iError = errno;
        close(iFd);
        errno = iError;
        return false;
    }
    // A write error can show up as late as close, so its result counts.
    return close(iFd) == 0;
}

bool CFwUpdater::BuildInstallFileList(std::string& sError)
{
    m_cInstallFiles.clear();
    if (!m_bContainer) {
        m_cInstallFiles.push_back(m_cFolder.BinFilePath());
        return true;
    }
    if (!ExtractContainer(m_cFolder.BinFilePath(), m_cFolder.FilesPath(), m_cInstallFiles, sError))
        return false;
    // With an empty list searchSensor would find the index already at the end and go to FINISH,
    // and the run would report "Done" without having written anything.
    if (m_cInstallFiles.empty()) {
        sError = "it holds no file";
        return false;
    }
    return true;
}

// Fills m_cImages in the order of m_cInstallFiles, so that one index serves both lists. A plain
// file is moved over from m_cImage instead of being read again from the copy on the disk.
bool CFwUpdater::ReadInstallImages(std::string& sError)
{
    m_cImages.clear();
    if (!m_bContainer) {
        m_cImages.push_back(std::move(m_cImage));
        // A moved-from vector has no specified content; this makes it empty.
        m_cImage.clear();
        return true;
    }
    // The archive is on the disk; its bytes in memory are no longer needed.
    std::vector<uint8_t>().swap(m_cImage);
    m_cImages.reserve(m_cInstallFiles.size());
    for (size_t iFile = 0; iFile < m_cInstallFiles.size(); ++iFile) {
        std::vector<uint8_t> cImage;
        std::string sReason;
        const EFileRead eRead = ReadRegularFile(m_cInstallFiles[iFile], FW_MAX_ENTRY_BYTES, cImage, sReason);
        if (eRead != EFileRead::Read) {
            const std::string sWhy = eRead == EFileRead::Missing ? "was not extracted" : sReason;
            sError = "entry \"" + imageName(iFile) + "\" " + sWhy;
            m_cImages.clear();
            return false;
        }
        m_cImages.push_back(std::move(cImage));
    }
    return true;
}

// Cuts the extraction folder off the path: with the folder "/w/files", the path "/w/files/a/b.bin"
// becomes "a/b.bin". A path outside the folder is returned whole.
std::string CFwUpdater::imageName(size_t iFile) const
{
    if (!m_bContainer)
        return m_sFile;
    const std::string sFiles = m_cFolder.FilesPath() + "/";
    const std::string& sPath = m_cInstallFiles[iFile];
    return sPath.compare(0, sFiles.size(), sFiles) == 0 ? sPath.substr(sFiles.size()) : sPath;
}

// Empties both parallel lists together. A listed file that does not exist is no problem, as the
// result of unlink is ignored.
void CFwUpdater::RemoveInstallFileList()
{
    for (const std::string& sPath : m_cInstallFiles)
        unlink(sPath.c_str());
    m_cInstallFiles.clear();
    m_cImages.clear();
    m_cFolder.Remove();
}

bool CFwUpdater::Update()
{
    zrmlib::sim::HoldPoints::pass("prepare");
    m_lError = 0;
    if (m_sResource.empty()) {
        setErrorText(ZRM_ERR_INVALID_RESOURCE);
        return false;
    }
    std::string sRefusal;
    // The wildcards are refused before the disk is touched.
    if (m_sFile.empty() || m_sFile.find_first_of("?*") != std::string::npos
        || !ReadZrmFileToMemory(m_sFile, sRefusal)) {
        setErrorText(ZRM_ERR_INVALID_FILE);
        if (!sRefusal.empty())
            SetProgressInfo("Firmware file \"%s\" %s", m_sFile.c_str(), sRefusal.c_str());
        return false;
    }
    m_bContainer = memcmp(m_cImage.data(), "fuhdr_01", 8) == 0 && m_cImage[232] == ZRM_MODE_CONTAINER;
    // WriteBinFile can fail without setting errno, for instance when the folder is not created; a
    // value left from earlier would then be reported. Zero is turned into EIO below.
    errno = 0;
    if (!WriteBinFile()) {
        const int iError = errno ? errno : EIO;
        RemoveInstallFileList();
        m_lError = ZRM_ERR_INVALID_FILE;
        SetProgressInfo("Cannot write the firmware image below %s (%s)", CFwWorkFolder::BaseFolder().c_str(),
                        strerror(iError));
        return false;
    }
    std::string sReason;
    if (!BuildInstallFileList(sReason) || !ReadInstallImages(sReason)) {
        RemoveInstallFileList();
        m_lError = ZRM_ERR_INVALID_FILE;
        SetProgressInfo("Invalid firmware container: %s", sReason.c_str());
        return false;
    }
    // These values have to be in place before the thread exists. run loops while m_iStop is 0, so
    // a thread that still saw -1 would end at once, and one that saw IDLE would just wait.
    m_iIndex = 0;
    m_iProgress = 0;
    m_bCancelled = false;
    m_iState = SEARCH;
    m_iStop = 0;
    if (pthread_create(&m_cThread, nullptr, &CFwUpdater::threadMain, this) != 0) {
        // Back to "no thread": with 0 left here, a later stopThread would wait for a 2 that no
        // thread writes.
        m_iStop = -1;
        m_iState = IDLE;
        RemoveInstallFileList();
        setErrorText(ZRM_ERR_INVALID_FILE);
        return false;
    }
    // Nobody joins the thread; its end is told by m_iStop becoming 2.
    pthread_detach(m_cThread);
    return true;
}

void CFwUpdater::Cancel()
{
    stopThread("cancel", 50, 50);
}

// Works in two stages. CANCEL first takes the state machine through restart and clean-up to IDLE,
// then m_iStop goes to 1 and the thread answers with 2. The first stage can take more than 8
// seconds when the sensor does not come back after its restart. A run that has already finished
// skips it, since its thread just idles.
void CFwUpdater::stopThread(const char* pszCaller, int iStateStepMs, int iStopStepMs)
{
    const std::string sCaller = pszCaller;
    zrmlib::sim::HoldPoints::pass(sCaller);
    // Only the thread writes the flag besides this, and only its last 2.
    std::unique_lock<std::mutex> cLock(m_cStopMutex, std::try_to_lock);
    if (!cLock.owns_lock()) {
        zrmlib::sim::HoldPoints::pass(sCaller + "-waits");
        cLock.lock();
    }
    zrmlib::sim::HoldPoints::pass(sCaller + "-locked");
    if (m_iStop != 0)
        return; // no thread, or it has stopped
    if (m_iState != IDLE) {
        m_iState = CANCEL;
        while (m_iState != IDLE)
            sleepMs(iStateStepMs);
    }
    m_iStop = 1;
    while (m_iStop != 2)
        sleepMs(iStopStepMs);
}

void* CFwUpdater::threadMain(void* pUpdater)
{
    static_cast<CFwUpdater*>(pUpdater)->run();
    return nullptr;
}

// After a finished run the thread stays here in IDLE, looking every 10 ms, until stopThread sets
// m_iStop.
void CFwUpdater::run()
{
    while (m_iStop == 0) {
        // The copy is what the exchange below compares with. If DOWNLOAD was running and Cancel
        // has stored CANCEL meanwhile, the two differ, the exchange does nothing and CANCEL is the
        // next step.
        int iState = m_iState;
        if (iState == IDLE) {
            sleepMs(10);
            continue;
        }
        int iNext;
        // An exception that left the thread function would end the whole process.
        try {
            iNext = step(iState);
        } catch (const std::exception& cFailure) {
            iNext = abandon(cFailure.what());
        } catch (...) {
            iNext = abandon("an unknown failure");
        }
        // A cancel asked while the step ran takes precedence over its next state.
        m_iState.compare_exchange_strong(iState, iNext);
        sleepMs(0);
    }
    m_iStop = 2; // the last touch of the object: it may be gone right after
}

int CFwUpdater::step(int iState)
{
    switch (iState) {
    case SEARCH: return searchSensor();
    case OPEN:
        ZrmOpenSensor(m_sResource.c_str(), &m_lSession);
        return CHECK;
    case CHECK: return checkSensor();
    case BOOT_LOADER:
        SetProgressInfo("Starting bootloader");
        // The hook has to be in place before the request, or the arrival of the boot loader could
        // be missed.
        installHook(true);
        ZrmSendVendorOutRequest(m_lSession, 0, 1, 0);
        sleepMs(50);
        return CLOSE;
    case CLOSE:
        ZrmCloseSensor(m_lSession);
        m_lSession = 0;
        m_iDeadlineMs = GetTickCount() + 10000;
        return WAIT;
    case WAIT: return waitForBootLoader();
    case OPEN_BOOT_LOADER:
        SetProgressInfo("Opening firmware update device");
        ZrmOpenSensor(arrived().c_str(), &m_lSession);
        return PREPARE;
    case PREPARE: return prepareDownload();
    case DOWNLOAD: return download();
    case DOWNLOAD_STATUS: return checkDownloadStatus();
    case CHECKSUM: return checkDownloadChecksum();
    case ERASE:
        SetProgressInfo("Erasing flash (#%d of %d)...", m_iIndex + 1, int(m_cInstallFiles.size()));
        ZrmSendVendorOutRequest(m_lSession, 3, 65, 0);
        return ERASING;
    case ERASING: return followErasing();
    case PROGRAMMING: return followProgramming();
    case MANIFESTATION: return followManifestation();
    case TIMEOUT:
        // With the index at the end and an error set, nextFile goes to FINISH and the remaining
        // files are left out.
        moveIndexToEnd();
        m_lError = ZRM_ERR_TIMEOUT;
        SetProgressInfo("Timeout");
        return RESTART;
    case CANCEL:
        // A cancelled run fails, unless an earlier failure already tells why.
        moveIndexToEnd();
        m_bCancelled = true;
        if (!m_lError)
            m_lError = ZRM_ERR_TIMEOUT;
        return RESTART;
    case RESTART: return restartSensor();
    case WAIT_FOR_SENSOR: return waitForSensor();
    case NEXT_FILE: return nextFile();
    case FINISH: return finish();
    default: return IDLE;
    }
}

// run calls this from its exception handlers, outside the try block, so a throw from here would
// leave the thread; that is why setting the text has a handler of its own. RESTART still follows,
// to bring back a sensor whose session is open.
int CFwUpdater::abandon(const char* pszReason)
{
    moveIndexToEnd();
    m_lError = ZRM_ERR_INVALID_FILE;
    try {
        SetProgressInfo("Failed. %s", pszReason);
    } catch (const std::exception&) {
        // The error code tells it without the text.
    }
    return RESTART;
}

// Sets error and text but leaves the choice of the next state to the caller. The callers answer
// RESTART, and the error then makes nextFile end the run.
bool CFwUpdater::fail(long lError, const char* pszText)
{
    m_lError = lError;
    SetProgressInfo("%s", pszText);
    return false;
}

// Looks for the sensor for about 10 seconds within a single step. From 6 seconds on, or half a
// second for "*", the hook is installed as well, so that a sensor already in its boot loader can
// be found by its arrival.
int CFwUpdater::searchSensor()
{
    installHook(false);
    clearArrived();
    SetProgressInfo("Trying to open sensor %s", m_sResource.c_str());
    const uint64_t iStart = GetTickCount();
    const uint64_t iDeadline = iStart + 10000;
    const uint64_t iQuestion = iStart + (m_sResource == "*" ? 500 : 6000);
    bool bAsked = false;
    for (;;) {
        long lSession = 0;
        if (ZrmOpenSensor(m_sResource.c_str(), &lSession) == ZRM_SUCCESS) {
            if (m_sResource == "*") {
                char szName[129] = {}, szType[65] = {}, szSerial[65] = {};
                ZrmGetSensorInfo(lSession, szName, szType, szSerial);
                // From here on the run is tied to this sensor: the later searches and
                // waitForSensor use its name instead of "*".
                m_sResource = limited(szName, RESOURCE_LENGTH);
            }
            ZrmCloseSensor(lSession);
            SetProgressInfo("Sensor %s found", m_sResource.c_str());
            // Reached after the last file when the product id is 0x23, for which nextFile asks for
            // one more search before the run ends.
            if (m_iIndex >= int(m_cInstallFiles.size()))
                return FINISH;
            sleepMs(300);
            clearArrived();
            return OPEN;
        }
        const uint64_t iNow = GetTickCount();
        if (iNow > iQuestion && !bAsked) {
            bAsked = true;
            installHook(true);
            SetProgressInfo("Bootloader of %s ?", m_sResource.c_str());
        }
        if (iNow > iDeadline) {
            SetProgressInfo("Timeout while searching sensor %s", m_sResource.c_str());
            return TIMEOUT;
        }
        // The boot loader of a sensor left in it; another sensor is not taken for it.
        const std::string sArrived = arrived();
        if (IsFwUpdateDevice(sArrived)) {
            // The session stays open, so OPEN is skipped. If the resource was "*", it remains so,
            // as the sensor's own name is not known here.
            ZrmOpenSensor(sArrived.c_str(), &m_lSession);
            installHook(false);
            clearArrived();
            return CHECK;
        }
        // This loop can outlast many polls of the caller waiting in stopThread, so it has to look
        // for the cancel itself.
        if (m_iState == CANCEL)
            return CANCEL;
        sleepMs(200);
    }
}

int CFwUpdater::checkSensor()
{
    SetProgressInfo("Checking whether sensor and file fit");
    CHECK_DEVICE_INFO& cInfo = m_cDeviceInfo;
    cInfo = {};
    char szMasks[9] = {};
    ZrmSendVendorInRequest(m_lSession, szMasks, 8, 6, 1);
    cInfo.permissionMask = CZrmFileHeader::Hex(szMasks, 8);
    cInfo.refuseMask = CZrmFileHeader::Hex(szMasks + 4, 4);
    char szText[11] = {};
    ZrmSendVendorInRequest(m_lSession, szText, 10, 6, 2);
    memcpy(cInfo.hwVersion, szText, sizeof(cInfo.hwVersion));
    // Cleared between requests, so that a shorter answer is not mixed with the rest of the one
    // before.
    memset(szText, 0, sizeof(szText));
    ZrmSendVendorInRequest(m_lSession, szText, 10, 6, 3);
    memcpy(cInfo.hwVariant, szText, sizeof(cInfo.hwVariant));
    memset(szText, 0, sizeof(szText));
    ZrmSendVendorInRequest(m_lSession, szText, 10, 6, 4);
    memcpy(cInfo.hwSubvariant, szText, sizeof(cInfo.hwSubvariant));
    char szName[129] = {}, szType[65] = {}, szSerial[65] = {};
    ZrmGetSensorInfo(m_lSession, szName, szType, szSerial);
    // The copy is limited to the field; a text as long as the field fills it without a terminating
    // null.
    memcpy(cInfo.product, szType, strnlen(szType, sizeof(cInfo.product)));
    memcpy(cInfo.serialNumber, szSerial, strnlen(szSerial, sizeof(cInfo.serialNumber)));
    char szVendor[ZRM_HEADER_TEXT_LENGTH + 1] = {};
    unsigned int iVendorId = 0, iProductId = 0;
    ZrmGetVendorProductID(m_lSession, szVendor, ZRM_HEADER_TEXT_LENGTH, &iVendorId, &iProductId);
    memcpy(cInfo.manufacturer, szVendor, sizeof(cInfo.manufacturer));
    cInfo.vendorId = iVendorId;
    cInfo.productId = iProductId;

    // Every file still to go must fit before the sensor is sent any of them.
    for (size_t iFile = size_t(m_iIndex); iFile < m_cImages.size(); ++iFile) {
        const ImageRefusal cRefusal = checkImage(iFile);
        if (cRefusal.lError) {
            installHook(true);
            return refuseImage(iFile, cRefusal);
        }
    }
    return BOOT_LOADER;
}

CFwUpdater::ImageRefusal CFwUpdater::checkImage(size_t iFile) const
{
    const std::vector<uint8_t>& cImage = m_cImages[iFile];
    CZrmFileHeader cHeader(&m_cDeviceInfo, cImage.data(), cImage.size());
    // Goes first because it knows the image's length, while DecodeFlashFileHeader is given just
    // the pointer.
    if (!cHeader.PerformCheck())
        return {ZRM_ERR_INVALID_SENSOR_TYPE, cHeader.GetErrorText()};
    // A firmware image for the sensor: plain, its payload right behind the header.
    const FLASH_FILE_HEADER cFields = DecodeFlashFileHeader(cImage.data());
    if (cFields.mode == ZRM_MODE_CONTAINER)
        return {ZRM_ERR_INVALID_FILE, "it is a container (mode byte 13), not a firmware image"};
    if (cFields.payloadOffset != ZRM_FILE_HEADER_SIZE)
        return {ZRM_ERR_INVALID_FILE, "its payload offset " + std::to_string(cFields.payloadOffset)
                                          + " is not the header's length " + std::to_string(ZRM_FILE_HEADER_SIZE)};
    if (cImage.size() == ZRM_FILE_HEADER_SIZE)
        return {ZRM_ERR_INVALID_FILE, "its payload is empty"};
    return {};
}

int CFwUpdater::refuseImage(size_t iFile, const ImageRefusal& cRefusal)
{
    m_lError = cRefusal.lError;
    moveIndexToEnd();
    if (m_bContainer)
        SetProgressInfo("Failed. Entry \"%s\": %s", imageName(iFile).c_str(), cRefusal.sReason.c_str());
    else if (cRefusal.lError == ZRM_ERR_INVALID_FILE)
        SetProgressInfo("Failed. Firmware file \"%s\": %s", m_sFile.c_str(), cRefusal.sReason.c_str());
    else
        SetProgressInfo("Failed. %s", cRefusal.sReason.c_str());
    return RESTART;
}

// For "USB0::0x1234::0x0004::X" the second "::" is at 12, so the number is read from 14 and gives
// 4. strtoul accepts the 0x and stops at the next colon. An empty name, meaning no arrival yet,
// has no "::" and answers false.
bool CFwUpdater::IsFwUpdateDevice(const std::string& sResource)
{
    const size_t iFirst = sResource.find("::");
    const size_t iSecond = iFirst == std::string::npos ? iFirst : sResource.find("::", iFirst + 2);
    if (iSecond == std::string::npos)
        return false;
    const unsigned long iProductId = strtoul(sResource.c_str() + iSecond + 2, nullptr, 16);
    return iProductId == 0x04 || iProductId == 0x23;
}

int CFwUpdater::waitForBootLoader()
{
    // Another sensor plugged in meanwhile is not taken for the boot loader.
    if (IsFwUpdateDevice(arrived())) {
        sleepMs(500);
        return OPEN_BOOT_LOADER;
    }
    sleepMs(10);
    if (GetTickCount() > m_iDeadlineMs) {
        SetProgressInfo("Timeout while waiting for bootloader");
        return TIMEOUT;
    }
    // Answering its own state instead of looping lets run notice a cancel between two polls.
    return WAIT;
}

int CFwUpdater::prepareDownload()
{
    const size_t iFile = size_t(m_iIndex);
    const std::string& sPath = m_cInstallFiles[iFile];
    SetProgressInfo("Processing %s", sPath.c_str());
    const ImageRefusal cRefusal = checkImage(iFile);
    if (cRefusal.lError)
        return refuseImage(iFile, cRefusal);
    const std::vector<uint8_t>& cImage = m_cImages[iFile];
    const FLASH_FILE_HEADER cFields = DecodeFlashFileHeader(cImage.data());
    m_iPayloadOffset = cFields.payloadOffset;
    const size_t iLength = cImage.size() - m_iPayloadOffset;
    CChecksum cChecksum;
    const uint32_t iCrc = cChecksum.MemChecksum(cImage.data(), cImage.size(), m_iPayloadOffset);
    SetProgressInfo("Downloading data (%s)...", sPath.c_str());
    // Values go out as pairs of number and 16-bit word, the long ones split in two. A payload of
    // 70000 bytes is 0x11170, sent as 0x1170 under 1 and 1 under 2. The request that follows the
    // table comes after all parameters.
    const long aParameters[][2] = {
        {1, long(iLength & 0xFFFF)}, {2, long((iLength >> 16) & 0xFFFF)},
        {32, long(iCrc & 0xFFFF)},   {33, long(iCrc >> 16)},
        {48, cFields.downloadParameter[0]}, {49, cFields.downloadParameter[1]},
        {50, cFields.downloadParameter[2]}, {51, cFields.downloadParameter[3]},
        {16, cFields.mode},
    };
    for (const auto& aParameter : aParameters)
        ZrmSendVendorOutRequest(m_lSession, 2, aParameter[0], aParameter[1]);
    ZrmSendVendorOutRequest(m_lSession, 3, 64, 0);
    // Starts each file at the beginning of its payload; the count still holds the length of the
    // previous one.
    m_iSent = 0;
    return DOWNLOAD;
}

// Sends one chunk for each step, so a cancel takes effect between chunks. The download covers the
// first 30 percent of a file: 5000 bytes go out as 2048, 2048 and 904, giving 12, 24 and 30.
int CFwUpdater::download()
{
    const std::vector<uint8_t>& cImage = m_cImages[size_t(m_iIndex)];
    const size_t iLength = cImage.size() - m_iPayloadOffset;
    const size_t iChunk = std::min(iLength - m_iSent, DOWNLOAD_CHUNK);
    if (iChunk > 0)
        ZrmWriteDL(m_lSession, cImage.data() + m_iPayloadOffset + m_iSent, long(iChunk), 1000);
    m_iSent += iChunk;
    SetProgress(iLength ? int(30 * m_iSent / iLength) : 30);
    if (m_iSent < iLength)
        return DOWNLOAD;
    sleepMs(500);
    return DOWNLOAD_STATUS;
}

int CFwUpdater::checkDownloadStatus()
{
    const int iStatus = GetDownloadStatus();
    int iNext = iStatus == 0 ? DOWNLOAD_STATUS : CHECKSUM;
    // A failed query answers -1 and so counts as a failed download, like any other value besides 0
    // and 1.
    if (iStatus != 0 && iStatus != 1) {
        fail(ZRM_ERR_DOWNLOAD, "Downloading data failed");
        iNext = RESTART;
    }
    sleepMs(50);
    return iNext;
}

int CFwUpdater::checkDownloadChecksum()
{
    int iNext = ERASE;
    if (GetDownloadChecksum() != 1) {
        fail(ZRM_ERR_CHECKSUM, "Error in checksum");
        iNext = RESTART;
    }
    sleepMs(50);
    return iNext;
}

// No request is sent between erasing and programming; the next state merely asks for another
// status. Besides 1 for done and -1 for failure, a status keeps the step polling.
int CFwUpdater::followErasing()
{
    SetProgress(GetSensorProgress());
    const int iStatus = GetErasingStatus();
    int iNext = ERASING;
    if (iStatus == 1) {
        SetProgressInfo("Programming flash (#%d of %d)...", m_iIndex + 1, int(m_cInstallFiles.size()));
        iNext = PROGRAMMING;
    } else if (iStatus == -1) {
        fail(ZRM_ERR_DOWNLOAD, "Error while erasing flash");
        iNext = RESTART;
    }
    sleepMs(50);
    return iNext;
}

int CFwUpdater::followProgramming()
{
    SetProgress(GetSensorProgress());
    const int iStatus = GetProgrammingStatus();
    int iNext = PROGRAMMING;
    if (iStatus == 1) {
        SetProgressInfo("Programming finished");
        iNext = MANIFESTATION;
    } else if (iStatus == -1) {
        fail(ZRM_ERR_DOWNLOAD, "Error while programming flash");
        iNext = RESTART;
    }
    sleepMs(50);
    return iNext;
}

int CFwUpdater::followManifestation()
{
    SetProgress(GetSensorProgress());
    const int iStatus = GetManifestationFinished();
    sleepMs(50);
    // Unlike in the two steps before, -1 is no error here: the restart follows in both cases.
    return iStatus == 1 || iStatus == -1 ? RESTART : MANIFESTATION;
}

// Successful, failed and cancelled runs all come through here. The old arrival is cleared first,
// because waitForSensor would otherwise take it for the restarted sensor. Without an open session
// there is nothing to restart.
int CFwUpdater::restartSensor()
{
    clearArrived();
    installHook(true);
    sleepMs(300);
    if (!m_lSession)
        return NEXT_FILE;
    const uint64_t iStart = GetTickCount();
    ZrmSendVendorOutRequest(m_lSession, 1, 1, 0);
    sleepMs(100);
    m_lSession = 0; // the sensor leaves the bus and the library closes the session
    sleepMs(100);
    m_iDeadlineMs = iStart + 8000;
    return WAIT_FOR_SENSOR;
}

int CFwUpdater::waitForSensor()
{
    long lCount = 0;
    ZrmLockDeviceList();
    ZrmGetDeviceListLength(&lCount);
    ZrmCommitDeviceList();
    const std::string sArrived = arrived();
    // With "*" still in place, which happens when the search met a boot loader first, the name to
    // expect is unknown and the first arrival is accepted.
    if (sArrived == m_sResource || (m_sResource == "*" && !sArrived.empty()))
        return NEXT_FILE;
    if (GetTickCount() > m_iDeadlineMs) {
        SetProgressInfo("Timeout while waiting for device");
        moveIndexToEnd();
        m_lError = ZRM_ERR_TIMEOUT;
        return NEXT_FILE;
    }
    sleepMs(50);
    return WAIT_FOR_SENSOR;
}

int CFwUpdater::nextFile()
{
    if (m_lSession) {
        ZrmCloseSensor(m_lSession);
        m_lSession = 0;
    }
    // After moveIndexToEnd this goes one past the end, which is why the index is compared with >=
    // and not with ==.
    ++m_iIndex;
    // The sensor's software build is not asked for, so it counts as older than
    // 4.09.50, which needs the sensor moved to another port after an update.
    if (m_iIndex >= int(m_cInstallFiles.size()) && m_cDeviceInfo.productId != 0x23 && !m_lError) {
        SetProgressInfo("%s", s_pszUnplugText);
        m_iProgress = 100;
        RemoveInstallFileList();
        return IDLE;
    }
    sleepMs(50);
    return m_lError ? FINISH : SEARCH;
}

int CFwUpdater::finish()
{
    installHook(false);
    // The cancel is tested first, since a cancelled run has an error set as well.
    SetProgressInfo(m_bCancelled ? "Cancelled" : m_lError ? "Failed" : "Done");
    m_iProgress = 100;
    // Done before IDLE is answered, so a caller waiting in stopThread finds the files already
    // removed.
    RemoveInstallFileList();
    return IDLE;
}

int CFwUpdater::query(long lRequest, long lIndex) const
{
    char aBuffer[8] = {};
    if (ZrmSendVendorInRequest(m_lSession, aBuffer, sizeof(aBuffer), lRequest, lIndex) != 0)
        return -1;
    // The cast keeps the byte within 0 to 255; as a signed char, 0xFF would already be -1 and look
    // like a failed request.
    return static_cast<unsigned char>(aBuffer[0]);
}

namespace {

int withFailureByte(int iValue)
{
    return iValue == 255 ? -1 : iValue;
}

} // namespace

int CFwUpdater::GetErasingStatus() const
{
    return withFailureByte(query(5, 1));
}

int CFwUpdater::GetProgrammingStatus() const
{
    return withFailureByte(query(5, 2));
}

int CFwUpdater::GetSensorProgress() const
{
    const int iProgress = query(5, 3);
    // A failed query shows as nearly done, not as an error; whether the step failed is decided by
    // the status query beside it.
    return iProgress < 0 ? 99 : iProgress;
}

int CFwUpdater::GetManifestationFinished() const
{
    return withFailureByte(query(5, 4));
}
