/*
 * Queries the S-parameter correction of a connected sensor: whether it is on, which device is
 * selected, whether the state can be changed and which devices exist. Each method first settles
 * simulation and a missing connection, then calls the driver on the open session. Failing to read
 * the on/off state is an error, while refusals of the other queries count as a feature the sensor
 * lacks.
 */
#include "CDeviceZrmZ.h"

#include "StatusText.h"
#include "Tracer.h"
#include "vkzrmz.h"

namespace {

constexpr qint32 s_iChannel = 1;
constexpr int s_iDeviceListSize = 2048;

} // namespace

bool CDeviceZrmZ::isSParaEnabled(bool& bEnabled, int& iDevice)
{
    m_sCurrentMethod = QStringLiteral("CDeviceZrmZ::isSParaEnabled()");
    // Defaults for the early returns: in simulation the call succeeds with the correction off and
    // device 0.
    bEnabled = false;
    iDevice = 0;
    if (IsSimulation())
        return true;
    if (!CheckConnected())
        return false;
    m_sCurrentCall = QStringLiteral("vkzrmz_corr_getSParamDeviceEnabled()");
    quint16 bFlag = 0;
    const qint32 iStatus = vkzrmz_corr_getSParamDeviceEnabled(m_iSession, s_iChannel, &bFlag);
    if (iStatus != 0) {
        Tracer::Error(QStringLiteral("Reading S-parameter state."));
        ReportErrors(iStatus);
        return false;
    }
    Tracer::Debug(QStringLiteral("vkzrmz_corr_getSParamDeviceEnabled() : enabled=%1").arg(bFlag));
    bEnabled = bFlag != 0;

    m_sCurrentCall = QStringLiteral("vkzrmz_corr_getSParamDevice()");
    qint32 iIndex = 0;
    const qint32 iDeviceStatus = vkzrmz_corr_getSParamDevice(m_iSession, s_iChannel, &iIndex);
    Tracer::Debug(QStringLiteral("vkzrmz_corr_getSParamDevice() : err=%1, index=%2")
                      .arg(statusText(iDeviceStatus))
                      .arg(iIndex));
    // Not a failure: the enabled state already read stays valid, and iDevice keeps its 0.
    if (iDeviceStatus != 0)
        Tracer::Info(QStringLiteral("vkzrmz_corr_getSParamDevice() not supported by sensor."));
    else
        iDevice = iIndex;
    return true;
}

// Finds out by trying: it switches the state to its opposite and then back. The sensor's
// correction is therefore briefly changed, so do not call this during a measurement.
bool CDeviceZrmZ::isSParaChangeable(bool& bChangeable, int)
{
    m_sCurrentMethod = QStringLiteral("CDeviceZrmZ::isSParaChangeable()");
    bChangeable = false;
    if (IsSimulation())
        return true;
    if (!CheckConnected())
        return false;
    m_sCurrentCall = QStringLiteral("vkzrmz_corr_getSParamDeviceEnabled()");
    quint16 bFlag = 0;
    qint32 iStatus = vkzrmz_corr_getSParamDeviceEnabled(m_iSession, s_iChannel, &bFlag);
    Tracer::Debug(QStringLiteral("vkzrmz_corr_getSParamDeviceEnabled() : err=%1, enable=%2")
                      .arg(statusText(iStatus))
                      .arg(bFlag));
    if (iStatus != 0) {
        ReportErrors(iStatus);
        return false;
    }
    // A state of 0 is tried as 1, and any other as 0, so the attempt is a real change.
    iStatus = vkzrmz_corr_setSParamDeviceEnabled(m_iSession, s_iChannel, bFlag == 0 ? 1 : 0);
    Tracer::Debug(QStringLiteral("vkzrmz_corr_setSParamDeviceEnabled() : err=%1").arg(statusText(iStatus)));
    if (iStatus != 0) {
        Tracer::Info(QStringLiteral("Sensor does not allow to change the S-parameter state."));
        // The refusal is the answer looked for, so the call succeeds with bChangeable still false.
        return true;
    }
    bChangeable = true;
    // Puts back the state read at the start; a failure here is an error, as the sensor may be left
    // switched over.
    iStatus = vkzrmz_corr_setSParamDeviceEnabled(m_iSession, s_iChannel, bFlag);
    if (iStatus != 0) {
        ReportErrors(iStatus);
        return false;
    }
    return true;
}

QStringList CDeviceZrmZ::getSParaDevices()
{
    m_sCurrentMethod = QStringLiteral("CDeviceZrmZ::getSParaDevices()");
    if (IsSimulation() || !CheckConnected())
        return QStringList();
    m_sCurrentCall = QStringLiteral("vkzrmz_corr_getSParamDevList()");
    QByteArray cList(s_iDeviceListSize, '\0');
    const qint32 iStatus = vkzrmz_corr_getSParamDevList(m_iSession, s_iChannel, s_iDeviceListSize, cList.data());
    Tracer::Debug(QStringLiteral("vkzrmz_corr_getSParamDevList() : err=%1").arg(statusText(iStatus)));
    if (iStatus != 0) {
        Tracer::Info(QStringLiteral("vkzrmz_corr_getSParamDevList() not supported by sensor."));
        return QStringList();
    }
    // Ensures an end for fromLatin1(), which reads up to the first zero byte, even if the driver
    // filled the whole buffer.
    cList[s_iDeviceListSize - 1] = '\0';
    // Empty parts are dropped, so "A,,B" gives two names and an empty text an empty list.
    return QString::fromLatin1(cList.constData()).split(QLatin1Char(','), Qt::SkipEmptyParts);
}
