#pragma once

#include "fwworkfolder.h"
#include "zrmfileheader.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <pthread.h>
#include <string>
#include <vector>

// Writes a firmware file into a legacy sensor on a thread of its own, through the
// library's exported functions like any client. One instance at a time; each has an
// id of its own for the life of the process, never one of an earlier instance.
class CFwUpdater
{
public:
    static std::shared_ptr<CFwUpdater> GetInstance();
    // The updater for the sensor and file; none while another one exists, whose
    // sensor and file are its own until it is destroyed.
    static std::shared_ptr<CFwUpdater> Create(const char* pszResource, const char* pszFile);
    // Stops the instance's thread and gives the instance up; a caller that still
    // holds it sees a stopped updater until it lets go.
    static void Destroy();

    uint64_t Id() const { return m_iId; }

    // Prepares the file and starts the run; false, with the reason as error and
    // progress text, when it cannot start. Once for each updater: a new start
    // gets an updater of its own. A test may hold the caller at the point
    // "prepare", before the file is read.
    bool Update();
    void Cancel();

    long GetError() const { return m_lError; }
    int GetState() const { return m_iState; }
    int GetProgress() const { return m_lError ? 100 : int(m_iProgress); }
    std::string GetProgressInfo() const;

    // The arrival hook of the device list.
    static const char* SensorArrived(const char* pszResource);

private:
    CFwUpdater(const char* pszResource, const char* pszFile);
    ~CFwUpdater() = default;
    CFwUpdater(const CFwUpdater&) = delete;
    CFwUpdater& operator=(const CFwUpdater&) = delete;

    // Ends the thread the way Cancel does, closes the session and removes the hook and
    // the private folder.
    void stop();
    // Asks a running thread to stop and waits, in the steps given, for it to leave
    // its state and to end; one caller at a time, so that each sees the stop flag as
    // the other left it. pszCaller names the points at which a test may hold the
    // caller: on entry, when it waits for the other caller's lock ("-waits") and once
    // it holds the lock ("-locked").
    void stopThread(const char* pszCaller, int iStateStepMs, int iStopStepMs);
    static void* threadMain(void* pUpdater);
    void run();
    int step(int iState);
    // A step that threw: the run fails with the reason.
    int abandon(const char* pszReason);

    // The steps of the state machine; each answers the next state.
    int searchSensor();
    int checkSensor();
    // Whether the resource names a device that takes a download: product id 4 (the
    // boot loader) or 0x23, read as hexadecimal after the second "::".
    static bool IsFwUpdateDevice(const std::string& sResource);
    int waitForBootLoader();
    int prepareDownload();
    int download();
    int checkDownloadStatus();
    int checkDownloadChecksum();
    int followErasing();
    int followProgramming();
    int followManifestation();
    int restartSensor();
    int waitForSensor();
    int nextFile();
    int finish();

    bool fail(long lError, const char* pszText);
    void setErrorText(long lError);
    void SetProgressInfo(const char* pszFormat, ...) __attribute__((format(printf, 2, 3)));
    void SetProgress(int iPercent);
    // Reads the file into the image; false when it is missing, shorter than a header
    // or refused, with the reason of a refusal in sReason (empty for the other two).
    bool ReadZrmFileToMemory(const std::string& sPath, std::string& sReason);
    // Why an image is no firmware image for the sensor, with the status it fails with.
    struct ImageRefusal
    {
        long lError = 0; // 0: the image fits
        std::string sReason;
    };
    ImageRefusal checkImage(size_t iFile) const;
    // Fails the run with the refusal of image iFile, naming it.
    int refuseImage(size_t iFile, const ImageRefusal& cRefusal);
    // The entry name of install file iFile inside the container, or the firmware file.
    std::string imageName(size_t iFile) const;
    bool WriteBinFile();
    bool BuildInstallFileList(std::string& sError);
    // Reads every extracted file into m_cImages, the images checked and sent from
    // then on; false with the entry and the reason in sError.
    bool ReadInstallImages(std::string& sError);
    void RemoveInstallFileList();
    void moveIndexToEnd() { m_iIndex = int(m_cInstallFiles.size()); }

    std::string arrived() const;
    void clearArrived();
    void installHook(bool bInstall);

    // Vendor queries of the boot loader: the first of 8 bytes, or -1 on failure.
    int query(long lRequest, long lIndex) const;
    int GetDownloadStatus() const { return query(4, 1); }
    int GetDownloadChecksum() const { return query(4, 2); }
    int GetErasingStatus() const;
    int GetProgrammingStatus() const;
    int GetSensorProgress() const;
    int GetManifestationFinished() const;

    const uint64_t m_iId;
    std::string m_sResource;
    std::string m_sFile;
    std::string m_sArrived;
    std::atomic<int> m_iStop{-1};
    std::atomic<long> m_lError{0};
    std::atomic<int> m_iState{0};
    std::atomic<int> m_iProgress{0};
    long m_lSession = 0;
    pthread_t m_cThread{};
    CFwWorkFolder m_cFolder;
    std::vector<std::string> m_cInstallFiles;
    // The image of each install file, read once: what is checked is what is sent.
    std::vector<std::vector<uint8_t>> m_cImages;
    bool m_bContainer = false; // the firmware file is a container of install files
    int m_iIndex = 0;
    bool m_bCancelled = false; // the run ends as cancelled
    std::vector<uint8_t> m_cImage; // the firmware file while it is prepared
    std::mutex m_cStopMutex;
    std::string m_sText;
    mutable std::mutex m_cTextMutex;

    // Step data of the running file.
    CHECK_DEVICE_INFO m_cDeviceInfo = {};
    uint64_t m_iDeadlineMs = 0;
    size_t m_iPayloadOffset = 0;
    size_t m_iSent = 0;
};

// Milliseconds on the library clock since the first call, which answers 0.
uint64_t GetTickCount();