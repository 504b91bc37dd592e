/*
 * Opens, resets and closes the driver session of a legacy sensor and compares its firmware build
 * with known limits. Connecting stores the session in m_iSession, which the later driver calls
 * use, and then refreshes the limits and the two Z81 flags. The methods note their name in
 * m_sCurrentMethod and the driver function in m_sCurrentCall for error reports, and a nested call
 * overwrites these notes. In simulation, connecting, resetting and closing succeed without a
 * driver call.
 */
#include "CDeviceZrmZ.h"

#include "CClock.h"
#include "MemTrace.h"
#include "Tracer.h"
#include "vkzrmz.h"

#include <QMutex>
#include <QMutexLocker>

#include <memory>

namespace {

constexpr qint32 s_iChannel = 1;
constexpr qint32 s_iStatusInUse = qint32(0xC0000022);
constexpr int s_iErrorLines = 256;
constexpr int s_iErrorLineSize = 128;
constexpr quint32 s_iResetTimeoutMs = 10000;
constexpr int s_iSimulatedResetMs = 1000;

// The driver keeps one memory trace per process; connections from several
// threads take turns with it.
QMutex s_cMemTraceMutex;

// The lines of the open memory trace, up to the first missing or empty one.
QStringList copyMemTrace()
{
    QStringList cLines;
    const char* const* ppLines = GetMemTrace();
    // The pointer is tested before the text it points to. Each line is copied into a QString, so
    // the list stays usable after the trace is closed.
    for (; ppLines != nullptr && *ppLines != nullptr && **ppLines != '\0'; ++ppLines)
        cLines << QString::fromLatin1(*ppLines);
    return cLines;
}

// The firmware build from the start of an information value, as a number.
bool firmwareBuild(const QString& sBuild, double& dBuild)
{
    bool bOk = false;
    // Five characters hold a two-digit major and minor number: "01.32.05" is cut to "01.32" and
    // gives 1.32. A text such as "1.2.3" does not parse and yields false.
    dBuild = sBuild.trimmed().left(5).toDouble(&bOk);
    return bOk;
}

} // namespace

bool CDeviceZrmZ::device_connect(bool& bInUse)
{
    Tracer::Info(QStringLiteral("Opening sensor %1, %2 as legacy device...").arg(GetSensorType(), m_sSensorSerial));
    m_sCurrentMethod = QStringLiteral("CDeviceZrmZ::device_connect()");
    bInUse = false;
    if (CheckConnected())
        return Tracer::Error(QStringLiteral("Device is already connected."));
    m_iSession = 0;
    m_sErrInfo.clear();
    m_sSensorInfo.clear();
    m_iMeasMode = 0;
    if (IsSimulation())
        return true;

    const QString sResource = QStringLiteral("USB::0x1d7e::") + GetUsbId() + QStringLiteral("::") + m_sSensorSerial;
    // Kept in a named variable because constData() points into it, both for the driver call and
    // for the error text further down.
    const QByteArray cResource = sResource.toLatin1();
    m_sCurrentCall = QStringLiteral("vkzrmz_setTimeout()");
    if (vkzrmz_setTimeout(quint32(s_lTIMO.load())) != 0)
        return Tracer::Error(QStringLiteral("Cannot set timeout."));

    // make_unique fills the 256 lines of 128 bytes with zeros, so a line that was never written
    // reads as empty and ends the output loop below.
    auto pErrorLines = std::make_unique<char[][s_iErrorLineSize]>(s_iErrorLines);
    quint32 iSession = 0;
    qint32 iStatus = 0;
    QStringList cTrace;
    {
        QMutexLocker cLock(&s_cMemTraceMutex);
        OpenMemTrace();
        m_sCurrentCall = QStringLiteral("vkzrmz_lma_init()");
        iStatus = vkzrmz_lma_init(cResource.constData(), 0, 0, &iSession, pErrorLines.get());
        // Must happen between the opening call and CloseMemTrace(), and under the lock, or the
        // lines could belong to another connection.
        cTrace = copyMemTrace();
        CloseMemTrace();
    }
    m_iSession = int(iSession);

    if (iStatus == 0) {
        ReportErrors(0);
        updateLimits();
        // The result is ignored on purpose of the flow: an unreadable build leaves both flags
        // false and the connection stands.
        check_z81DelayBug();
        return true;
    }
    if (iStatus == s_iStatusInUse) {
        // A sensor in use is told apart from a failure by bInUse, which is true on this path
        // alone, and gets a warning instead of the error traces.
        m_iSession = 0;
        bInUse = true;
        Tracer::Warning(QStringLiteral("This sensor is currently in use."));
        return false;
    }

    Tracer::Error(QString::asprintf("VXIPnP function vkzrmz_init('%s',0,0,*ses=%04X) returned error code '0x%04X'\n",
                                    cResource.constData(), iSession, quint32(iStatus)));
    if (iStatus != VKZRMZ_ERROR_INSTRUMENT_ERROR) {
        Tracer::Error(QStringLiteral("VXIPnP Driver Error Trace:"));
        for (const QString& sLine : qAsConst(cTrace))
            Tracer::Error(sLine);
        if (pErrorLines[0][0] != '\0') {
            Tracer::Error(QStringLiteral("Sensor Link Low-Level Trace:"));
            // A line may fill all 128 bytes without a terminator, so qstrnlen bounds its length.
            for (int i = 0; i < s_iErrorLines && pErrorLines[i][0] != '\0'; ++i)
                Tracer::Error(QString::fromLatin1(pErrorLines[i], int(qstrnlen(pErrorLines[i], s_iErrorLineSize))));
        }
        Tracer::Error(QStringLiteral("--- End of Trace ---"));
    }
    // A failed opening may still have delivered a session. Its errors are reported while
    // m_iSession holds it, before it is set to 0.
    if (m_iSession != 0)
        ReportErrors(0);
    // Errors that the sensor reported while opening fail the connection as well.
    m_iSession = 0;
    return false;
}

bool CDeviceZrmZ::check_z81DelayBug()
{
    m_sCurrentMethod = QStringLiteral("CDeviceZrmZ::check_z81DelayBug()");
    // Cleared first, so that other sensor types and unreadable builds end with both flags false.
    m_bZ81DelayBug = false;
    m_bZ81PulseTimeBug = false;
    if (GetSensorType() != QLatin1String("ZRM-Z81"))
        return true;
    QString sBuild;
    if (!device_read_info(QStringLiteral("SW Build"), sBuild))
        return false;
    double dBuild = 0.0;
    if (!firmwareBuild(sBuild, dBuild))
        return false;
    // Build 1.20 sets both flags, 1.21 up to and including 1.32 sets only the pulse time flag, and
    // 1.33 sets neither.
    m_bZ81DelayBug = dBuild < 1.21;
    m_bZ81PulseTimeBug = dBuild <= 1.32;
    return true;
}

bool CDeviceZrmZ::device_firmwarecheck()
{
    m_sCurrentMethod = QStringLiteral("CDeviceZrmZ::device_firmwarecheck()");
    if (IsSimulation())
        return true;
    const double dMinimum = GetMinFirmware();
    // 0.0 is also what GetMinFirmware() gives for a missing database entry, so such a sensor has
    // no minimum and its build is not read.
    if (dMinimum == 0.0)
        return true;

    QString sBuild;
    // Doubles as the result: it stays empty when all checks pass. With a minimum of 2.1 and build
    // 1.32 it reads "Firmware version is 01.32 but expecting 02.10 or greater."
    QString sFailure;
    double dBuild = 0.0;
    if (!device_read_info(QStringLiteral("SW Build"), sBuild))
        sFailure = QStringLiteral("Cannot read device information 'SW Build'.");
    else if (!firmwareBuild(sBuild, dBuild))
        sFailure = QStringLiteral("Firmware of device could not be evaluated.");
    else if (dMinimum > dBuild)
        sFailure = QString::asprintf("Firmware version is %05.2f but expecting %05.2f or greater.", dBuild, dMinimum);
    if (sFailure.isEmpty())
        return true;
    // The call to device_read_info() is over, so the report names the check itself and no driver
    // function.
    m_sCurrentMethod = QStringLiteral("Firmware check");
    m_sCurrentCall = QStringLiteral("N/A");
    m_sErrInfo = sFailure;
    return false;
}

bool CDeviceZrmZ::device_disconnect()
{
    m_sCurrentMethod = QStringLiteral("CDeviceZrmZ::device_disconnect()");
    Tracer::Info(QStringLiteral("Closing sensor connection to %1, %2.").arg(GetSensorType(), m_sSensorSerial));
    m_iMeasMode = 0;
    if (IsSimulation()) {
        m_iSession = 0;
        return true;
    }
    if (!CheckConnected())
        return false;
    m_sCurrentCall = QStringLiteral("vkzrmz_close()");
    const qint32 iStatus = vkzrmz_close(m_iSession);
    // The session is given up before the status is examined, so a failed close leaves no old
    // handle behind.
    m_iSession = 0;
    if (iStatus != 0)
        return Tracer::Error(QStringLiteral("CDeviceZrmZ::device_disconnect() -> vkzrmz_close() failed."));
    m_sErrInfo.clear();
    return true;
}

bool CDeviceZrmZ::device_reset()
{
    m_sCurrentMethod = QStringLiteral("CDeviceZrmZ::device_reset()");
    // With the mode at 0 the next SetupContav() sees a mode change and sends the channel mode
    // again.
    m_iMeasMode = 0;
    if (IsSimulation()) {
        CClock::sleepMs(s_iSimulatedResetMs);
        return true;
    }
    if (!CheckConnected())
        return false;
    m_sCurrentCall = QStringLiteral("vkzrmz_setTimeout()");
    qint32 iStatus = vkzrmz_setTimeout(s_iResetTimeoutMs);
    if (iStatus == 0) {
        m_sCurrentCall = QStringLiteral("vkzrmz_chan_reset()");
        iStatus = vkzrmz_chan_reset(m_iSession, s_iChannel);
    }
    // Restored whether or not the reset worked. The status of this call is not kept, so iStatus
    // still holds the result of the reset.
    vkzrmz_setTimeout(quint32(s_lTIMO.load()));
    updateLimits();
    // The report names the reset, not the refresh that followed it.
    m_sCurrentMethod = QStringLiteral("CDeviceZrmZ::device_reset()");
    if (iStatus != 0) {
        Tracer::Error(QStringLiteral("Sensor reset FAILED."));
        ReportErrors(iStatus);
        return false;
    }
    return true;
}
