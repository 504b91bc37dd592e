/*
 * Fetches single and buffered results from channel 1 of a legacy sensor and tells whether a
 * measurement is complete. Each reading method packs two call names and a lambda into a call
 * record; takeReading() or takeBufferReading() then does the shared checks, the driver call, the
 * error report and the copying. The lambdas pick the plain or auxiliary driver function by testing
 * pdAux1 alone, so the helpers must pass both auxiliary pointers or neither. In simulation the
 * readings fail, whereas isMeasurementComplete() answers true.
 */
#include "CDeviceZrmZ.h"

#include "Tracer.h"
#include "vkzrmz.h"

#include <vector>

namespace {

constexpr qint32 s_iChannel = 1;
constexpr qint32 s_iReadTimeoutMs = 5000;
// Values of one buffered result that a reading takes at most.
constexpr qint32 s_iBufferCapacity = 20000;

// The destination arrays of one buffered result.
struct BufferResult
{
    // Without auxiliary values the two extra arrays stay empty, which saves 320000 bytes with
    // 8-byte doubles.
    explicit BufferResult(bool bAux)
        : cValues(s_iBufferCapacity)
        , cAux1(bAux ? s_iBufferCapacity : 0)
        , cAux2(bAux ? s_iBufferCapacity : 0)
    {
    }

    std::vector<double> cValues;
    std::vector<double> cAux1;
    std::vector<double> cAux2;
    qint32 iCount = 0;

    // Appends the first count entries of cSource; a count beyond the capacity is cut.
    void append(const std::vector<double>& cSource, QList<double>* pTarget) const
    {
        // The count comes from the driver and is signed: 25000 is cut to 20000, and -1 appends
        // nothing because the loop does not run and the reserve below adds 0.
        const qint32 iUsed = qMin(iCount, s_iBufferCapacity);
        pTarget->reserve(pTarget->size() + qMax(iUsed, 0));
        for (qint32 i = 0; i < iUsed; ++i)
            pTarget->append(cSource[size_t(i)]);
    }
};

} // namespace

// The driver writes into locals that are copied out only on status 0. After a failed call *pValue
// is 0 while the auxiliary targets keep their old values. A caller that passes just one auxiliary
// pointer is treated as if it passed none.
bool CDeviceZrmZ::takeReading(double* pValue, double* pAux1, double* pAux2, const ReadingCall& cCall)
{
    if (pValue == nullptr)
        return false;
    *pValue = 0.0;
    // Simulation is tested first, so CheckConnected() is not called for a simulated sensor.
    if (IsSimulation() || !CheckConnected())
        return false;
    double dValue = 0.0;
    double dAux1 = 0.0;
    double dAux2 = 0.0;
    const bool bAux = pAux1 != nullptr && pAux2 != nullptr;
    m_sCurrentCall = bAux ? cCall.sAuxCall : cCall.sCall;
    const qint32 iStatus = bAux ? cCall.fCall(&dValue, &dAux1, &dAux2) : cCall.fCall(&dValue, nullptr, nullptr);
    if (iStatus != 0) {
        ReportErrors(iStatus);
        return false;
    }
    *pValue = dValue;
    if (bAux) {
        *pAux1 = dAux1;
        *pAux2 = dAux2;
    }
    return true;
}

// Works like takeReading() but for lists: those in use are emptied before the driver call and
// filled only on status 0, so a failed call leaves them empty.
bool CDeviceZrmZ::takeBufferReading(QList<double>* pValues, QList<double>* pAux1, QList<double>* pAux2,
                                    const BufferCall& cCall)
{
    if (pValues == nullptr)
        return false;
    pValues->clear();
    if (IsSimulation() || !CheckConnected())
        return false;
    const bool bAux = pAux1 != nullptr && pAux2 != nullptr;
    // The lambdas tell the driver that s_iBufferCapacity values fit, so these arrays must not be
    // made smaller than that.
    BufferResult cResult(bAux);
    if (bAux) {
        pAux1->clear();
        pAux2->clear();
    }
    m_sCurrentCall = bAux ? cCall.sAuxCall : cCall.sCall;
    const qint32 iStatus = cCall.fCall(cResult.cValues.data(), bAux ? cResult.cAux1.data() : nullptr,
                                      bAux ? cResult.cAux2.data() : nullptr, &cResult.iCount);
    if (iStatus != 0) {
        ReportErrors(iStatus);
        return false;
    }
    // All arrays share the single count the driver returned, so the lists end up equally long.
    cResult.append(cResult.cValues, pValues);
    if (bAux) {
        cResult.append(cResult.cAux1, pAux1);
        cResult.append(cResult.cAux2, pAux2);
    }
    return true;
}

bool CDeviceZrmZ::device_meas(double* pValue, double* pAux1, double* pAux2)
{
    m_sCurrentMethod = QStringLiteral("CDeviceZrmZ::device_meas()");
    // The session is copied so that the lambda captures a plain value and needs no access to the
    // object.
    const qint32 iSession = m_iSession;
    // Gives the driver a timeout of 5000 ms, whereas device_fetch() passes none.
    return takeReading(pValue, pAux1, pAux2,
                       {QStringLiteral("vkzrmz_meass_readMeasurement( 5000 ms )"),
                        QStringLiteral("vkzrmz_meass_readMeasurementAux( 5000 ms )"),
                        [iSession](double* pdValue, double* pdAux1, double* pdAux2) {
                            if (pdAux1 == nullptr)
                                return vkzrmz_meass_readMeasurement(iSession, s_iChannel, s_iReadTimeoutMs, pdValue);
                            return vkzrmz_meass_readMeasurementAux(iSession, s_iChannel, s_iReadTimeoutMs, pdValue,
                                                                   pdAux1, pdAux2);
                        }});
}

bool CDeviceZrmZ::device_fetch(double* pValue, double* pAux1, double* pAux2)
{
    m_sCurrentMethod = QStringLiteral("CDeviceZrmZ::device_fetch()");
    const qint32 iSession = m_iSession;
    return takeReading(pValue, pAux1, pAux2,
                       {QStringLiteral("vkzrmz_meass_fetchMeasurement( )"),
                        QStringLiteral("vkzrmz_meass_fetchMeasurementAux( )"),
                        [iSession](double* pdValue, double* pdAux1, double* pdAux2) {
                            if (pdAux1 == nullptr)
                                return vkzrmz_meass_fetchMeasurement(iSession, s_iChannel, pdValue);
                            return vkzrmz_meass_fetchMeasurementAux(iSession, s_iChannel, 0, pdValue, pdAux1, pdAux2);
                        }});
}

bool CDeviceZrmZ::device_buf_fetch(QList<double>* pValues, QList<double>* pAux1, QList<double>* pAux2)
{
    m_sCurrentMethod = QStringLiteral("CDeviceZrmZ::device_buf_fetch()");
    const qint32 iSession = m_iSession;
    // Hands over the capacity but no timeout; device_buf_read() is the variant with one.
    return takeBufferReading(
        pValues, pAux1, pAux2,
        {QStringLiteral("vkzrmz_meass_fetchBufferMeasurement( )"),
         QStringLiteral("vkzrmz_meass_fetchBufferMeasurementAux( )"),
         [iSession](double* pdValues, double* pdAux1, double* pdAux2, qint32* piCount) {
             if (pdAux1 == nullptr)
                 return vkzrmz_meass_fetchBufferMeasurement(iSession, s_iChannel, s_iBufferCapacity, pdValues,
                                                            piCount);
             return vkzrmz_meass_fetchBufferMeasurementAux(iSession, s_iChannel, 0, s_iBufferCapacity, pdValues,
                                                           pdAux1, pdAux2, piCount);
         }});
}

bool CDeviceZrmZ::device_buf_read(QList<double>* pValues, QList<double>* pAux1, QList<double>* pAux2)
{
    m_sCurrentMethod = QStringLiteral("CDeviceZrmZ::device_buf_read()");
    const qint32 iSession = m_iSession;
    // Loaded once per reading, so a change of s_lTIMO during the call takes effect only with the
    // next one.
    const qint32 iTimeoutMs = qint32(s_lTIMO.load());
    return takeBufferReading(
        pValues, pAux1, pAux2,
        {QStringLiteral("vkzrmz_meass_readBufferMeasurement( )"),
         QStringLiteral("vkzrmz_meass_readBufferMeasurementAux( )"),
         [iSession, iTimeoutMs](double* pdValues, double* pdAux1, double* pdAux2, qint32* piCount) {
             if (pdAux1 == nullptr)
                 return vkzrmz_meass_readBufferMeasurement(iSession, s_iChannel, iTimeoutMs, s_iBufferCapacity,
                                                           pdValues, piCount);
             return vkzrmz_meass_readBufferMeasurementAux(iSession, s_iChannel, iTimeoutMs, s_iBufferCapacity,
                                                          pdValues, pdAux1, pdAux2, piCount);
         }});
}

bool CDeviceZrmZ::isMeasurementComplete()
{
    m_sCurrentMethod = QStringLiteral("CDeviceZrmZ::isMeasurementComplete()");
    if (IsSimulation())
        return true;
    if (!CheckConnected())
        return false;
    m_sCurrentCall = QStringLiteral("vkzrmz_chan_isMeasurementComplete()");
    quint16 bComplete = 0;
    // A driver error looks the same to the caller as a measurement still running, and it is not
    // reported here. A polling loop therefore needs its own time limit.
    if (vkzrmz_chan_isMeasurementComplete(m_iSession, s_iChannel, &bComplete) != 0)
        return false;
    return bComplete != 0;
}
