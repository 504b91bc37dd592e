/*
 * Zeroes and self-tests the legacy sensor and passes single commands and queries through to the
 * driver. Zeroing comes in two forms: a start that the caller follows up by polling, and one call
 * that blocks until the end. Methods handle simulation first, then check the connection, and note
 * the current method and driver call in members before calling the driver. In simulation, zeroing
 * and self-test only sleep and succeed, whereas commands and queries return false.
 */
#include "CDeviceZrmZ.h"

#include "CClock.h"
#include "CPrecisionTimer.h"
#include "Tracer.h"
#include "vkzrmz.h"

#include <cstring>

namespace {

constexpr qint32 s_iChannel = 1;
constexpr int s_iSimInitZeroMs = 100;
constexpr int s_iSimZeroPollMs = 50;
constexpr int s_iSimZeroMs = 4000;
constexpr int s_iSimSelfTestMs = 6000;
constexpr int s_iZeroPollMs = 100;
// 20 s in nanoseconds. The product 20000000000 does not fit 32 bits, hence the ull operands.
constexpr quint64 s_iZeroLimitNs = 20000ull * 1000000ull;
constexpr quint32 s_iSelfTestTimeoutMs = 20000;
constexpr int s_iAnswerSize = 4096;

// Cache types of the driver's command rows.
constexpr qint32 s_iTypeEnum = 2;
constexpr qint32 s_iTypeReal = 6;
constexpr qint32 s_iTypeInteger = 9;
constexpr qint32 s_iTypeString = 10;

} // namespace

// Only starts the zeroing and returns; completion is found by polling device_iszerocomplete.
bool CDeviceZrmZ::device_initzero()
{
    m_sCurrentMethod = QStringLiteral("CDeviceZrmZ::device_initzero()");
    if (IsSimulation()) {
        CClock::sleepMs(s_iSimInitZeroMs);
        return true;
    }
    if (!CheckConnected())
        return false;
    m_sCurrentCall = QStringLiteral("vkzrmz_chan_zero()");
    const qint32 iStatus = vkzrmz_chan_zero(m_iSession, s_iChannel);
    if (iStatus != 0) {
        Tracer::Error(QStringLiteral(" Sensor zeroing FAILED."));
        ReportErrors(iStatus);
        return false;
    }
    return true;
}

// The return value tells whether the query worked, not whether zeroing is done. That goes to
// pComplete, which may be null and is left unchanged on failure.
bool CDeviceZrmZ::device_iszerocomplete(bool* pComplete)
{
    m_sCurrentMethod = QStringLiteral("CDeviceZrmZ::device_iszerocomplete()");
    if (IsSimulation()) {
        if (pComplete != nullptr)
            *pComplete = true;
        CClock::sleepMs(s_iSimZeroPollMs);
        return true;
    }
    if (!CheckConnected())
        return false;
    m_sCurrentCall = QStringLiteral("vkzrmz_chan_isZeroComplete()");
    quint16 bComplete = 0;
    const qint32 iStatus = vkzrmz_chan_isZeroComplete(m_iSession, s_iChannel, &bComplete);
    if (iStatus != 0) {
        Tracer::Error(QStringLiteral(" Sensor zeroing FAILED."));
        ReportErrors(iStatus);
        return false;
    }
    if (pComplete != nullptr)
        *pComplete = bComplete != 0;
    return true;
}

// Starts the zeroing and blocks until it completes, a query fails or 20 s have passed. At 100 ms
// per round that is about 200 queries at most.
bool CDeviceZrmZ::device_zero()
{
    m_sCurrentMethod = QStringLiteral("CDeviceZrmZ::device_zero()");
    if (IsSimulation()) {
        CClock::sleepMs(s_iSimZeroMs);
        return true;
    }
    if (!CheckConnected())
        return false;
    m_sCurrentCall = QStringLiteral("vkzrmz_chan_zero()");
    if (vkzrmz_chan_zero(m_iSession, s_iChannel) != 0)
        return false;
    const CPrecisionTimer cTimer;
    qint32 iStatus = 0;
    quint16 bComplete = 0;
    while (cTimer.nsecsElapsed() < s_iZeroLimitNs) {
        CClock::sleepMs(s_iZeroPollMs);
        m_sCurrentCall = QStringLiteral("vkzrmz_chan_isZeroComplete()");
        iStatus = vkzrmz_chan_isZeroComplete(m_iSession, s_iChannel, &bComplete);
        if (iStatus != 0 || bComplete != 0)
            break;
    }
    // Both conditions are needed: when the time limit ends the loop, the status is 0 but the
    // zeroing is incomplete.
    return iStatus == 0 && bComplete != 0;
}

// Raises the driver timeout for the long-running test and restores it afterwards. sResult is
// emptied first, so it stays empty on failure.
bool CDeviceZrmZ::device_selftest(QString& sResult)
{
    m_sCurrentMethod = QStringLiteral("CDeviceZrmZ::device_selftest()");
    sResult.clear();
    if (IsSimulation()) {
        sResult = QStringLiteral("[No data available in simulation mode]");
        CClock::sleepMs(s_iSimSelfTestMs);
        return true;
    }
    if (!CheckConnected())
        return false;
    m_sCurrentCall = QStringLiteral("vkzrmz_setTimeout()");
    qint32 iStatus = vkzrmz_setTimeout(s_iSelfTestTimeoutMs);
    if (iStatus == 0) {
        char szReport[s_iAnswerSize];
        std::memset(szReport, 0, sizeof(szReport));
        m_sCurrentCall = QStringLiteral("vkzrmz_chan_selfTest()");
        iStatus = vkzrmz_chan_selfTest(m_iSession, s_iChannel, szReport, s_iAnswerSize);
        szReport[s_iAnswerSize - 1] = '\0';
        // Restored before the status is judged, so that a failed test also returns to the regular
        // timeout.
        vkzrmz_setTimeout(quint32(s_lTIMO.load()));
        if (iStatus == 0) {
            sResult = QStringLiteral("\nSensor Self Test Result\n-----------------------\n")
                      + QString::fromLatin1(szReport);
            return true;
        }
    }
    // Reached when either the timeout call or the test failed; iStatus holds the code of the one
    // that did.
    Tracer::Error(QStringLiteral(" Sensor self test FAILED."));
    ReportErrors(iStatus);
    return false;
}

bool CDeviceZrmZ::device_send_command(const QString& sCommand, const QString& sValue)
{
    m_sCurrentMethod = QStringLiteral("CDeviceZrmZ::device_send_command()");
    if (IsSimulation() || !CheckConnected())
        return false;
    // Passing both texts to one arg() call replaces them in a single pass, so a "%2" inside the
    // command is not taken for a placeholder.
    m_sCurrentCall = QStringLiteral("vkzrmz_WriteCustomCommand( '%1 <%2>' )").arg(sCommand, sValue);
    // The temporary byte arrays live until the end of this statement, which keeps both pointers
    // valid during the call.
    const qint32 iStatus = vkzrmz_WriteCustomCommand(m_iSession, s_iChannel, sCommand.toLatin1().constData(),
                                                     sValue.toLatin1().constData());
    if (iStatus != 0) {
        ReportErrors(iStatus);
        return false;
    }
    return true;
}

// Reads an answer into a byte buffer and converts it by the type the driver reports. An unknown
// type still returns true, but with an invalid vValue and eType unchanged, so callers must check
// vValue.
bool CDeviceZrmZ::device_read(const QString& sCommand, const QString& sParameter, QVariant& vValue,
                              CDeviceZrmZ::EZrmDataType& eType)
{
    m_sCurrentMethod = QStringLiteral("CDeviceZrmZ::device_read()");
    vValue = QVariant();
    if (IsSimulation() || !CheckConnected())
        return false;
    // Drops one trailing question mark: "SYST:INFO?" is asked as "SYST:INFO".
    const QString sQuestion = sCommand.endsWith(QLatin1Char('?')) ? sCommand.chopped(1) : sCommand;
    m_sCurrentCall = QStringLiteral("vkzrmz_ReadCustomString( '%1 <%2>' )").arg(sQuestion, sParameter);

    char szAnswer[s_iAnswerSize];
    std::memset(szAnswer, 0, sizeof(szAnswer));
    qint32 iType = 0;
    // The driver is told one byte less than the buffer holds, leaving room for the terminator.
    const qint32 iStatus = vkzrmz_ReadCustom(m_iSession, s_iChannel, sQuestion.toLatin1().constData(),
                                             sParameter.toLatin1().constData(), szAnswer, s_iAnswerSize - 1, &iType);
    szAnswer[s_iAnswerSize - 1] = '\0';
    if (iStatus != 0) {
        ReportErrors(iStatus);
        return false;
    }
    switch (iType) {
    case s_iTypeEnum:
    case s_iTypeInteger: {
        Tracer::Debug(QStringLiteral("Received DATA_LONGPARAM / DATA_BITFIELDPARAM from Zrm driver layer."));
        qint32 iValue = 0;
        // Numeric answers arrive as raw bytes in host order; copying avoids a misaligned access to
        // the char buffer.
        std::memcpy(&iValue, szAnswer, sizeof(iValue));
        eType = DT_INTEGER;
        vValue = int(iValue);
        break;
    }
    case s_iTypeReal: {
        Tracer::Debug(QStringLiteral("Received DATA_FLOATPARAM from Zrm driver layer."));
        float fValue = 0.0f;
        std::memcpy(&fValue, szAnswer, sizeof(fValue));
        eType = DT_FLOAT;
        vValue = double(fValue);
        break;
    }
    case s_iTypeString:
        Tracer::Debug(QStringLiteral("Received DATA_STRING from Zrm driver layer."));
        eType = DT_STRING;
        // Converts up to the first zero byte, so it relies on the terminator set above.
        vValue = QString::fromLatin1(szAnswer);
        break;
    default:
        Tracer::Debug(QStringLiteral("Received unknown data type from Zrm driver layer."));
        break;
    }
    return true;
}
