// Firmware update of the new generation: the transfer of a ".vku" file and the
// state machine that follows the sensor through flashing, reboot and start-up,
// and fails it when flashing or the reboot does not end in time. Legacy and
// simulated sensors go to the base operations.
#include "CDeviceVisa.h"

#include "RegularFile.h"
#include "Tracer.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>

namespace {

// FW_FAILED: the sensor neither finished flashing nor came back in time.
enum EFwUpdState { FW_IDLE, FW_FLASHING, FW_REBOOT, FW_STARTUP, FW_COMPLETE, FW_FAILED };

constexpr qint64 s_lMaxFirmwareBytes = 67108864;
constexpr int s_iAcknowledgeTimeoutMs = 250;
// A sensor that silently refused the image stays reachable; six times the 30 s
// that the progress of the flashing phase spans.
constexpr qint64 s_lFlashingTimeoutMs = 180000;
constexpr qint64 s_lRebootTimeoutMs = 60000;
constexpr qint64 s_lStartupMs = 15000;

// The percentage of a phase: from iBase, iSpan more over 30 s.
int phasePercent(int iBase, int iSpan, double dSeconds)
{
    return qMin(int(iBase + iSpan * dSeconds / 30.0), iBase + iSpan);
}

qint64 elapsedMs(const CPrecisionTimer& cTimer)
{
    return qint64(cTimer.nsecsElapsed() / 1000000);
}

} // namespace

bool CDeviceVisa::firmwareCommand(const QString& sFile, QByteArray& cCommand, qint64& lBytes)
{
    cCommand.clear();
    lBytes = 0;
    if (!sFile.endsWith(QLatin1String(".vku"), Qt::CaseInsensitive))
        return Tracer::Error(tr("Invalid firmware file. Use only .vku files."));
    const QFileInfo cInfo(sFile);
    if (!cInfo.exists())
        return Tracer::Error(tr("Firmware file does not exist."));
    if (cInfo.size() > s_lMaxFirmwareBytes)
        return Tracer::Error(tr("Firmware file appears to be too large. Limit is 64 MB."));
    QFile cFile;
    if (openRegularFile(sFile, cFile) != ERegularFileOpen::Opened)
        return Tracer::Error(tr("Cannot open firmware file."));
    // The size of the open file, which may have changed since it was looked at.
    const qint64 lSize = cFile.size();
    if (lSize > s_lMaxFirmwareBytes)
        return Tracer::Error(tr("Firmware file appears to be too large. Limit is 64 MB."));
    QByteArray cContent = cFile.read(lSize);
    if (cContent.isEmpty())
        return Tracer::Error(tr("Firmware file seems to be empty."));
    // Only the whole file goes to the sensor.
    if (cContent.size() != lSize)
        return Tracer::Error(
            tr("Firmware file could not be read whole: %1 of %2 bytes read.").arg(cContent.size()).arg(lSize));
    lBytes = cContent.size();
    cCommand = blockCommand("SYST:FWUP", cContent.constData(), lBytes);
    return true;
}

bool CDeviceVisa::StartFirmwareUpdate(const QString& sFile, bool bAnyDevice)
{
    if (!GetNewSensorGeneration())
        return CDeviceZrmZ::StartFirmwareUpdate(sFile, bAnyDevice);
    setMethod("StartFirmwareUpdate");
    if (IsSimulation()) {
        if (m_bFwSimActive)
            return Tracer::Error(tr("Firmware update already in progress."));
        m_bFwSimActive = 1;
        m_cFwSimTime.start();
        return true;
    }

    QByteArray cCommand;
    qint64 lBytes = 0;
    if (!firmwareCommand(sFile, cCommand, lBytes))
        return false;
    if (!openSession())
        return false;
    if (!m_cVisa.Write(QStringLiteral("*CLS"), false) || !m_cVisa.checkErr()) {
        m_cVisa.close();
        return false;
    }
    Tracer::Info(tr("Sending %1 bytes from '%2'' to sensor...").arg(lBytes).arg(sFile));
    if (!sendBlock(cCommand, tr("Firmware binary transfer to sensor failed.")))
        return false;
    cCommand.clear();

    // The sensor's verdict; none within the time-out counts as taken.
    m_cVisa.setTimeout(s_iAcknowledgeTimeoutMs);
    QString sAnswer;
    bool bTaken = true;
    if (m_cVisa.Read(QStringLiteral("SYST:ERR?"), sAnswer, true)) {
        bool bNumber = false;
        const int iCode = sAnswer.section(QLatin1Char(','), 0, 0).trimmed().toInt(&bNumber, 10);
        bTaken = !bNumber || iCode == 0;
    }
    if (bTaken)
        Tracer::Info(tr("Firmware file successfully transferred to sensor."));
    else
        Tracer::Error(tr("Firmware file was NOT transferred by sensor."));
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    m_cVisa.close();
    m_cFwUpdTime.start();
    m_iFwUpdState = FW_FLASHING;
    return bTaken;
}

bool CDeviceVisa::GetFirmwareUpdState(bool* pRunning, int* pProgress, QString& sInfo)
{
    if (!GetNewSensorGeneration() || IsSimulation())
        return CDeviceZrmZ::GetFirmwareUpdState(pRunning, pProgress, sInfo);
    setMethod("GetFirmwareUpdState");
    bool bRunning = true;
    const double dSeconds = double(elapsedMs(m_cFwUpdTime)) / 1000.0;
    int iPercent = 100;
    switch (m_iFwUpdState) {
    case FW_FLASHING:
        iPercent = phasePercent(5, 20, dSeconds);
        sInfo = QStringLiteral("Flashing");
        if (!m_cVisa.canOpen(getResourceString())) {
            m_iFwUpdState = FW_REBOOT;
            m_cFwUpdTime.start();
            m_cFwPhaseTime.start();
        } else if (elapsedMs(m_cFwUpdTime) > s_lFlashingTimeoutMs) {
            m_iFwUpdState = FW_FAILED;
        }
        break;
    case FW_REBOOT:
        iPercent = phasePercent(25, 25, dSeconds);
        sInfo = QStringLiteral("Reboot");
        if (m_cVisa.canOpen(getResourceString())) {
            m_cFwUpdTime.start();
            m_cFwPhaseTime.start();
            m_iFwUpdState = FW_STARTUP;
        } else if (elapsedMs(m_cFwPhaseTime) > s_lRebootTimeoutMs) {
            m_iFwUpdState = FW_FAILED;
        }
        break;
    case FW_STARTUP:
        iPercent = phasePercent(50, 40, dSeconds);
        sInfo = QStringLiteral("Startup");
        if (elapsedMs(m_cFwPhaseTime) >= s_lStartupMs) {
            m_iFwUpdState = FW_COMPLETE;
            bRunning = false;
            iPercent = 100;
            sInfo = QStringLiteral("Complete");
        }
        break;
    case FW_FAILED:
        break;
    default:
        bRunning = false;
        sInfo = QStringLiteral("Complete");
        break;
    }
    // A time-out ends the update as failed, for this poll and every later one.
    const bool bFailed = m_iFwUpdState == FW_FAILED;
    if (bFailed) {
        bRunning = false;
        iPercent = 100;
        sInfo = QStringLiteral("FAILED (Timeout)");
    }
    if (pRunning)
        *pRunning = bRunning;
    if (pProgress)
        *pProgress = iPercent;
    return !bFailed;
}

bool CDeviceVisa::AbortFirmwareUpdate()
{
    if (!GetNewSensorGeneration())
        return CDeviceZrmZ::AbortFirmwareUpdate();
    setMethod("AbortFirmwareUpdate");
    return true;
}

bool CDeviceVisa::CleanupFirmwareUpdate()
{
    if (!GetNewSensorGeneration())
        return CDeviceZrmZ::CleanupFirmwareUpdate();
    setMethod("CleanupFirmwareUpdate");
    return true;
}
