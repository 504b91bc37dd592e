// Firmware update through VkZrmLib's updater and the calibration data block of a
// legacy sensor through the driver. The simulated sensor's update runs 10 s on
// the program clock without hardware.
#include "CDeviceZrmZ.h"

#include "CClock.h"
#include "Tracer.h"
#include "VkZrmLib.h"
#include "vkzrmz.h"

#include <QFile>

namespace {

// Both calibration calls, vkzrmz_calib_readData() and vkzrmz_calib_writeData(), go to this driver
// channel.
constexpr qint32 s_iChannel = 1;
// Divisor of the simulated progress as well as its end: 2500 ms elapsed give 2500 / 10000 * 100 =
// 25.
constexpr double s_dSimulatedUpdateMs = 10000.0;
constexpr int s_iAbortWaitMs = 1000;
constexpr int s_iCleanupWaitMs = 100;
constexpr int s_iRestartWaitMs = 5000;

bool alreadyInProgress()
{
    return Tracer::Error(QStringLiteral("Firmware update already in progress."));
}

bool notStarted()
{
    return Tracer::Error(QStringLiteral("Firmware update not started."));
}

} // namespace

bool CDeviceZrmZ::StartFirmwareUpdate(const QString& sFile, bool bAnyDevice)
{
    m_sCurrentMethod = QStringLiteral("CDeviceZrmZ::StartFirmwareUpdate()");
    // A particular sensor is addressed by its USB id and serial number, so both must be known
    // before the start unless bAnyDevice is set.
    const QString sResource = bAnyDevice ? QStringLiteral("*")
                                         : QStringLiteral("USB::0x1d7e::") + GetUsbId() + QStringLiteral("::")
                                               + m_sSensorSerial;
    // Kept because the state, abort and cleanup calls test it again: an any-device update takes
    // the library path even when the object itself is simulated.
    m_bFwAnyDevice = bAnyDevice;
    if (IsSimulation() && !bAnyDevice) {
        if (m_bFwSimActive)
            return alreadyInProgress();
        m_bFwSimActive = 1;
        m_cFwSimTime.start();
        return true;
    }
    if (m_pFwUpdater)
        return alreadyInProgress();

    quint16 bOpen = 0;
    vkzrmz_status_driverOpenState(&bOpen);
    // Remembers whether this start had to open the driver. Only then do a failed start and
    // CleanupFirmwareUpdate() close it; a driver that was open before stays open for its other
    // users.
    m_bFwDriverOpened = bOpen == 0;
    if (m_bFwDriverOpened) {
        m_sCurrentCall = QStringLiteral("ZrmOpenDriver()");
        if (ZrmOpenDriver() != 0)
            return false;
    }
    m_sCurrentCall = QStringLiteral("ZrmUpdateOpen()");
    // The library opens the file by its name in the file system's encoding.
    const QByteArray cResource = sResource.toLatin1();
    const QByteArray cFile = QFile::encodeName(sFile);
    if (ZrmUpdateOpen(cResource.constData(), cFile.constData(), &m_pFwUpdater) != 0) {
        // The library's reason goes to the error report; nothing of the start is kept.
        m_sErrInfo = QString::fromLatin1(ZrmUpdateGetInfoText(nullptr));
        // The handle doubles as the "update under way" mark. Left non-null, it would make the next
        // start report an update in progress and send state queries to the library.
        m_pFwUpdater = nullptr;
        // The driver opened for this start goes with it; the function text keeps the failed call.
        if (m_bFwDriverOpened)
            ZrmCloseDriver();
        return false;
    }
    return true;
}

// Reports one poll of the update, from the clock in simulation and from the library's updater
// otherwise. The result tells whether the update is free of errors, not whether it has finished;
// that is what pRunning is for.
bool CDeviceZrmZ::GetFirmwareUpdState(bool* pRunning, int* pProgress, QString& sInfo)
{
    m_sCurrentMethod = QStringLiteral("CDeviceZrmZ::GetFirmwareUpdState()");
    bool bRunning = false;
    int iProgress = 0;
    bool bOk = true;
    if (IsSimulation() && !m_bFwAnyDevice) {
        if (!m_bFwSimActive)
            return false;
        const double dElapsedMs = m_cFwSimTime.elapsed() * 1000.0;
        // In simulation it is the poll that ends the update: the first one past 10 s clears the
        // active flag and reports 100. Until such a poll a new simulated start is refused.
        if (dElapsedMs > s_dSimulatedUpdateMs) {
            m_bFwSimActive = 0;
            iProgress = 100;
            sInfo = QStringLiteral("Done.");
        } else {
            bRunning = true;
            iProgress = int(dElapsedMs / s_dSimulatedUpdateMs * 100.0);
            sInfo = QStringLiteral("Simulation...");
        }
    } else if (!m_pFwUpdater) {
        sInfo.clear();
        bOk = notStarted();
    } else {
        m_sCurrentCall = QStringLiteral("ZrmUpdateGetState()");
        int iState = 0;
        ZrmUpdateGetState(m_pFwUpdater, &iState);
        bRunning = iState != 0;
        // An updater error does not cut the poll short: progress and text are still fetched, so
        // the caller gets the reason together with the false result.
        const long lError = ZrmUpdateGetError(m_pFwUpdater);
        m_sCurrentCall = QStringLiteral("ZrmUpdateGetProgress()");
        iProgress = int(ZrmUpdateGetProgress(m_pFwUpdater));
        m_sCurrentCall = QStringLiteral("ZrmUpdateGetInfoText()");
        const char* pszText = ZrmUpdateGetInfoText(m_pFwUpdater);
        sInfo = pszText ? QString::fromLatin1(pszText) : QString();
        bOk = lError == 0;
    }
    // Callers may pass null for either value they do not need.
    if (pRunning)
        *pRunning = bRunning;
    if (pProgress)
        *pProgress = iProgress;
    return bOk;
}

bool CDeviceZrmZ::AbortFirmwareUpdate()
{
    m_sCurrentMethod = QStringLiteral("CDeviceZrmZ::AbortFirmwareUpdate()");
    // A simulated update runs on until its time is over.
    if (IsSimulation() && !m_bFwAnyDevice)
        return true;
    if (!m_pFwUpdater)
        return notStarted();
    m_sCurrentCall = QStringLiteral("ZrmUpdateCancel()");
    ZrmUpdateCancel(m_pFwUpdater);
    // Gives the updater time to act on the cancel. The handle stays set, so
    // CleanupFirmwareUpdate() still has to follow before another update can start.
    CClock::sleepMs(s_iAbortWaitMs);
    return true;
}

bool CDeviceZrmZ::CleanupFirmwareUpdate()
{
    m_sCurrentMethod = QStringLiteral("CDeviceZrmZ::CleanupFirmwareUpdate()");
    if (IsSimulation() && !m_bFwAnyDevice)
        return true;
    if (!m_pFwUpdater)
        return notStarted();
    m_sCurrentCall = QStringLiteral("ZrmUpdateClose()");
    // The updater is closed before the driver, the reverse of the order in which
    // StartFirmwareUpdate() opened them.
    ZrmUpdateClose(&m_pFwUpdater);
    if (m_bFwDriverOpened) {
        m_sCurrentCall = QStringLiteral("ZrmCloseDriver()");
        ZrmCloseDriver();
    }
    CClock::sleepMs(s_iCleanupWaitMs);
    return true;
}

bool CDeviceZrmZ::readCalData(const char** ppData, int& nLength)
{
    m_sCurrentMethod = QStringLiteral("CDeviceZrmZ::readCalData()");
    // Set ahead of the early returns, so that simulation and a null ppData both yield length 0. In
    // simulation *ppData is not written, so callers must go by the length.
    nLength = 0;
    if (IsSimulation())
        return true;
    if (!ppData)
        return false;
    *ppData = nullptr;
    m_sCurrentCall = QStringLiteral("vkzrmz_calib_readData()");
    qint32 iLength = 0;
    const qint32 iStatus = vkzrmz_calib_readData(m_iSession, s_iChannel, ppData, &iLength);
    nLength = iLength;
    return iStatus == 0;
}

bool CDeviceZrmZ::writeCalData(const char* pData, int nLength)
{
    m_sCurrentMethod = QStringLiteral("CDeviceZrmZ::writeCalData()");
    if (IsSimulation())
        return true;
    if (!pData)
        return false;
    Tracer::Debug(QStringLiteral("calling vkzrmz_calib_writeData()..."));
    const qint32 iStatus = vkzrmz_calib_writeData(m_iSession, s_iChannel, pData, nLength);
    // On failure the session handle is kept and there is no restart wait; only a successful write
    // leads to the restart handled below.
    if (iStatus != 0) {
        Tracer::Error(QStringLiteral("Calibration data block was not written properly."));
        Tracer::Error(QStringLiteral("Please restore from backup data immediately."));
        return false;
    }
    // The driver has closed the session of the restarting sensor.
    m_iSession = 0;
    // Blocks the calling thread for 5 s while the sensor restarts. The object holds no session
    // afterwards, so one must be opened before the sensor is used again.
    CClock::sleepMs(s_iRestartWaitMs);
    return true;
}
