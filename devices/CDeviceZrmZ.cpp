/*
 * Carries the groundwork of a sensor object: closing the session, time-outs, unit conversion,
 * driver calls, error reports and device-change notification. driverCall() leaves the name of its
 * step in m_sCurrentCall; after a failure ReportErrors() logs it with m_sCurrentMethod and the
 * driver's texts, and GetErrMsg() can log both names again. Device changes run from the driver
 * through the static callback to the one registered object, which emits DeviceChanged().
 * Registration takes s_cRegisterMutex before s_cNotifyMutex, an order that must be kept to avoid a
 * deadlock.
 */
#include "CDeviceZrmZ.h"

#include "Tracer.h"
#include "VkZrmLib.h"
#include "vkzrmz.h"

#include <QMutexLocker>

#include <cmath>
#include <cstring>

std::atomic<long> CDeviceZrmZ::s_lTIMO{5000};
CDeviceZrmZ* CDeviceZrmZ::lNotifyDeviceChangeClassPtr = nullptr;
// Held while DeviceChanged() is emitted. Being recursive, it can be locked again by a directly
// connected slot on the same thread.
QRecursiveMutex CDeviceZrmZ::s_cNotifyMutex;
QMutex CDeviceZrmZ::s_cRegisterMutex;

namespace {

// Identifiers of VkZrmLib's version attributes.
constexpr unsigned long s_lAttrVersionMajor = 0x3FFF0001;
constexpr unsigned long s_lAttrVersionMinor = 0x3FFF0002;

// Buffer of the driver's message texts.
constexpr int s_iMessageSize = 256;
constexpr qint32 s_iChannel = 1;

// Status registers of the driver and the bit of channel 1.
constexpr qint32 s_iRegisterMeasuring = 4;
constexpr qint32 s_iRegisterWaitTrigger = 5;
constexpr quint32 s_iMaskChannel1 = 2;

} // namespace

CDeviceZrmZ::CDeviceZrmZ()
    : QObject(nullptr)
    , m_sSensorSerial(QStringLiteral("000000"))
    , m_sCurrentMethod(QStringLiteral("CDeviceZrmZ()"))
{
    // Virtual calls in a constructor reach this class's own operation.
    updateLimits();
}

CDeviceZrmZ::~CDeviceZrmZ()
{
    // Only an open session is closed, and so named in the log: an object that
    // merely held a type (a scan's, say) closes nothing.
    if (CDeviceZrmZ::CheckConnected())
        CDeviceZrmZ::device_disconnect();

    QMutexLocker cRegister(&s_cRegisterMutex);
    bool bReceiver = false;
    {
        QMutexLocker cLock(&s_cNotifyMutex);
        if (lNotifyDeviceChangeClassPtr == this) {
            lNotifyDeviceChangeClassPtr = nullptr;
            bReceiver = true;
        }
    }
    // Made after s_cNotifyMutex is released, so that a callback waiting for that mutex can finish
    // meanwhile.
    if (bReceiver)
        vkzrmz_status_setDeviceChangedCallback(nullptr, 0);
}

bool CDeviceZrmZ::CheckConnected()
{
    return m_iSession != 0;
}

qint32 CDeviceZrmZ::NotifyDeviceChanges()
{
    QMutexLocker cRegister(&s_cRegisterMutex);
    // A change reported before the pointer is set below finds no match and is dropped. A failed
    // registration leaves the earlier receiver's pointer in place.
    const qint32 iStatus
        = vkzrmz_status_setDeviceChangedCallback(&CDeviceZrmZ::DeviceChangedCallback, quintptr(this));
    if (iStatus == 0) {
        QMutexLocker cLock(&s_cNotifyMutex);
        lNotifyDeviceChangeClassPtr = this;
    }
    return iStatus;
}

qint32 CDeviceZrmZ::DisableNotifyDeviceChanges()
{
    QMutexLocker cRegister(&s_cRegisterMutex);
    {
        QMutexLocker cLock(&s_cNotifyMutex);
        // Cleared before the driver is told, so a callback that still arrives in between does
        // nothing.
        lNotifyDeviceChangeClassPtr = nullptr;
    }
    return vkzrmz_status_setDeviceChangedCallback(nullptr, 0);
}

void CDeviceZrmZ::DeviceChangedCallback(quintptr iContext)
{
    if (iContext == 0)
        return;
    // Only the registered receiver is used: an object that was destroyed or
    // replaced meanwhile is no longer the pointer's value.
    QMutexLocker cLock(&s_cNotifyMutex);
    if (lNotifyDeviceChangeClassPtr != nullptr && quintptr(lNotifyDeviceChangeClassPtr) == iContext)
        lNotifyDeviceChangeClassPtr->DeviceChangeCallback();
}

void CDeviceZrmZ::DeviceChangeCallback()
{
    emit DeviceChanged(QString());
}

void CDeviceZrmZ::SetDefaultUSBTimeout(long lTimeout)
{
    if (lTimeout < 1000 || lTimeout > 30000)
        return;
    s_lTIMO = lTimeout;
    vkzrmz_setTimeout(quint32(lTimeout));
}

void CDeviceZrmZ::SetDefaultMeasTimeout(double dTimeout)
{
    m_sCurrentMethod = QStringLiteral("CDeviceZrmZ::SetDefaultMeasTimeout()");
    if (dTimeout >= 1.0 && dTimeout <= 120.0)
        m_dMeasTimeout = dTimeout;
}

void CDeviceZrmZ::GetDriverVersionNumbers(QString& sLibrary, QString& sDriver)
{
    long lMajor = 0;
    long lMinor = 0;
    // An attribute that cannot be read counts as 0: major 3 with a failed minor gives "3.0".
    if (ZrmGetAttribute(0, s_lAttrVersionMajor, &lMajor) != 0)
        lMajor = 0;
    if (ZrmGetAttribute(0, s_lAttrVersionMinor, &lMinor) != 0)
        lMinor = 0;
    sLibrary = QString::asprintf("%ld.%ld", lMajor, lMinor);

    char szDriver[1024] = {};
    char szSensor[1024] = {};
    vkzrmz_revision_query(0, szDriver, szSensor);
    szDriver[sizeof(szDriver) - 1] = '\0';
    sDriver = QString::fromLatin1(szDriver);
}

// 30 dBm gives 10^3 / 1000 = 1 W, and 0 dBm gives 0.001 W.
double CDeviceZrmZ::ConvertdBm2W(double dValue) const
{
    return std::pow(10.0, dValue / 10.0) / 1000.0;
}

double CDeviceZrmZ::ConvertW2dBm(double dValue) const
{
    // No logarithm of 0: the lower level limit, already in dBm, stands in.
    if (dValue == 0.0)
        return m_dCacheMinLevel;
    // The sign is dropped, since noise around zero can make a reading negative: 0.001 W and -0.001
    // W both give 0 dBm.
    return 10.0 * std::log10(std::fabs(dValue)) + 30.0;
}

void CDeviceZrmZ::GetErrMsg()
{
    if (!m_sCurrentMethod.isEmpty())
        Tracer::Error(QStringLiteral(" Method: ") + m_sCurrentMethod);
    if (!m_sCurrentCall.isEmpty())
        Tracer::Error(QStringLiteral(" Function: ") + m_sCurrentCall);
    if (!m_sErrInfo.isEmpty())
        Tracer::Error(QStringLiteral(" Info: ") + m_sErrInfo.trimmed());
    // Only the details are cleared; the method and function names stay until the next operation
    // replaces them.
    m_sErrInfo.clear();
}

bool CDeviceZrmZ::driverCall(const QString& sCall, qint32& iStatus, const std::function<qint32()>& fCall)
{
    // Named before the call, so that a failure is reported under the right function.
    m_sCurrentCall = sCall;
    iStatus = fCall();
    return iStatus == 0;
}

bool CDeviceZrmZ::endLegacySetup(bool bConfigured, const QString& sMethod, qint32 iStatus, const QString& sFailure,
                                 int iMode)
{
    // Runs after a failed set-up as well. iStatus was passed by value, so the queries made here
    // cannot alter the status reported below.
    updateLimits();
    m_sCurrentMethod = sMethod;
    if (!bConfigured) {
        ReportErrors(iStatus);
        return Tracer::Error(sFailure);
    }
    m_iMeasMode = iMode;
    return true;
}

CDeviceZrmZ::DriverCalls CDeviceZrmZ::driverCalls(qint32& iStatus)
{
    // iStatus is captured by reference: the returned function must not outlive the caller's
    // variable or this object.
    return [this, &iStatus](const QString& sCall, const std::function<qint32()>& fCall) {
        return driverCall(sCall, iStatus, fCall);
    };
}

void CDeviceZrmZ::ReportErrors(long lStatus, const QString& sTaken)
{
    if (!CheckConnected())
        return;
    char szMessage[s_iMessageSize];
    if (lStatus != 0) {
        Tracer::Error(QStringLiteral("Driver error occured in %1, %2").arg(m_sCurrentMethod, m_sCurrentCall));
        std::memset(szMessage, 0, sizeof(szMessage));
        vkzrmz_error_message(m_iSession, qint32(lStatus), szMessage);
        szMessage[s_iMessageSize - 1] = '\0';
        Tracer::Error(QStringLiteral("vkzrmz return code: '%1'").arg(QString::fromLatin1(szMessage)));
    }
    if (!sTaken.isEmpty())
        Tracer::Error(QStringLiteral("vkzrmz error queue: '%1'").arg(sTaken));
    // Reads one entry per pass until the code is 0. A query that itself fails ends the loop after
    // its entry is logged, as it might otherwise repeat without end.
    for (;;) {
        std::memset(szMessage, 0, sizeof(szMessage));
        qint32 iCode = 0;
        const qint32 iStatus = vkzrmz_error_query(m_iSession, &iCode, szMessage);
        if (iCode == 0)
            return;
        szMessage[s_iMessageSize - 1] = '\0';
        Tracer::Error(QStringLiteral("vkzrmz error queue: '%1'").arg(QString::fromLatin1(szMessage)));
        if (iStatus != 0)
            return;
    }
}

CDeviceZrmZ::QueuedError CDeviceZrmZ::takeQueuedError()
{
    QueuedError cError;
    char szMessage[s_iMessageSize] = {};
    vkzrmz_error_query(m_iSession, &cError.iCode, szMessage);
    szMessage[s_iMessageSize - 1] = '\0';
    cError.sText = QString::fromLatin1(szMessage);
    return cError;
}

qint32 CDeviceZrmZ::initiateMeasurement(CDeviceZrmZ::QueuedError& cTaken)
{
    m_sCurrentCall = QStringLiteral("vkzrmz_chan_initiate()");
    // An overload kept from an earlier start must not be credited to this measurement.
    m_bStartOverload = false;
    const qint32 iStatus = vkzrmz_chan_initiate(m_iSession, s_iChannel);
    if (iStatus != VKZRMZ_ERROR_INSTRUMENT_ERROR)
        return iStatus;
    // This removes the entry from the driver's list, so a caller that reports the failure has to
    // pass its text to ReportErrors() as sTaken, or it is lost.
    cTaken = takeQueuedError();
    if (cTaken.iCode != s_iCodeInputPowerExceeded)
        return iStatus;
    m_bStartOverload = true;
    return 0;
}

void CDeviceZrmZ::debug()
{
    if (m_iSensorIndex == 0)
        return;
    quint16 bState = 0;
    if (vkzrmz_status_checkCondition(m_iSession, s_iRegisterMeasuring, s_iMaskChannel1, &bState) == 0)
        Tracer::Error(QStringLiteral("MEAS state : %1").arg(bState));
    // Reset so that the trigger query does not start from the measuring state.
    bState = 0;
    if (vkzrmz_status_checkCondition(m_iSession, s_iRegisterWaitTrigger, s_iMaskChannel1, &bState) == 0)
        Tracer::Error(QStringLiteral("TRIGGER state : %1").arg(bState));
}
