/*
 * Runs the trace window's measurement on the loop of CTraceWorker: the window hands settings in
 * under m_cMutex, the overridden hooks pass them to the device, fill a trace and store it, and
 * getData hands the stored set out. Frequency-selective results go from m_cFqxWork, which the
 * device call fills, to m_cFqx beside the mailbox.
 */
#include "CMeasTrace.h"

#include <QMutexLocker>

namespace {

// QT_TRANSLATE_NOOP only marks the text and leaves it untranslated, so a later lookup has to name
// the same context, CMeasTrace.
const TraceAdjustTexts s_cTexts = {
    "CMeasTrace",
    QT_TRANSLATE_NOOP("CMeasTrace", "START OF TRACE AUTO ADJUST ------"),
    "Trace setup failed.",
    "Trace measurement failed.",
    "Failed to setup trace (free running).\n",
};

} // namespace

CMeasTrace::CMeasTrace(QObject* pParent, CDeviceVisa* pDevice)
    : CTraceWorker(pParent, pDevice, s_cTexts, "Configuring trace measurement..."),
      m_pMailbox(std::make_unique<CDeviceZrmZ::TrcData>())
{
}

CMeasTrace::~CMeasTrace()
{
    // Has to happen in this destructor: once its body ends, the overrides and the mailbox members
    // that the loop uses are gone.
    stopAndWait();
}

void CMeasTrace::SetupTrace(CDeviceZrmZ::TrcConfig& cConfig, int iPauseMs, const CFqxSettings* pFqx)
{
    QMutexLocker cLock(&m_cMutex);
    if (pFqx)
        m_cFqxSettings = *pFqx;
    storeConfig(cConfig, iPauseMs);
}

void CMeasTrace::setAutoPulsePara(const CWidgetTrace::TPulseSettings& cSettings)
{
    QMutexLocker cLock(&m_cMutex);
    m_cConfig.iPulseAlgorithm = cSettings.iAlgorithm;
    m_cConfig.bEquivSampling = cSettings.bHighRes;
    m_cConfig.dRefLow = cSettings.dLowLevel;
    // The mid level of the dialogs is the device's duration reference; pulseResults maps its
    // measured level back to dMidRefPower.
    m_cConfig.dRefDuration = cSettings.dMidLevel;
    m_cConfig.dRefHigh = cSettings.dHighLevel;
    m_cConfig.bRefVoltage = cSettings.bVoltage;
    markReconfigure();
}

bool CMeasTrace::getData(CDeviceZrmZ::TrcData& cTrace, CWidgetTrace::TPulseMeasData& cPulse, CFqxMeasData& cFqx,
                         double* pdTime)
{
    return takeResult([&]() {
        cTrace = *m_pMailbox;
        cPulse = m_cPulse;
        cFqx = m_cFqx;
        if (pdTime)
            *pdTime = m_pMailbox->dTime;
    });
}

CWidgetTrace::TPulseMeasData CMeasTrace::pulseResults(const CDeviceZrmZ::TrcData& cData)
{
    CWidgetTrace::TPulseMeasData cPulse {};
    cPulse.bValid = cData.bPulseValid;
    cPulse.dDutyCycle = cData.dDutyCycle;
    cPulse.dPulseDuration = cData.dPulseWidth;
    cPulse.dPulsePeriod = cData.dPulsePeriod;
    cPulse.dRiseTime = cData.dRiseTime;
    cPulse.dRisingEdge = cData.dRiseOccurrence;
    cPulse.dRiseOvershoot = cData.dRiseOvershoot;
    cPulse.dFallTime = cData.dFallTime;
    cPulse.dFallingEdge = cData.dFallOccurrence;
    cPulse.dFallUndershoot = cData.dFallOvershoot;
    cPulse.dAvgPower = cData.dPulseAvg;
    cPulse.dMinPower = cData.dPulseMin;
    cPulse.dPeakPower = cData.dPulseMax;
    cPulse.dTopPower = cData.dPulseTop;
    cPulse.dBasePower = cData.dPulseBase;
    cPulse.dLowRefPower = cData.dRefLowLevel;
    cPulse.dHighRefPower = cData.dRefHighLevel;
    cPulse.dMidRefPower = cData.dRefDurationLevel;
    cPulse.bEquivSampling = cData.bEquivSampling;
    cPulse.dEquivSamplingRes = cData.dSamplePeriod;
    return cPulse;
}

bool CMeasTrace::setupDevice(const CDeviceZrmZ::TrcConfig& cConfig)
{
    return m_pDevice->SetupTrace(cConfig, &m_cFqxSettings);
}

// The two flags go by address, so that a stop or a new configuration set during the call can be
// seen there.
int CMeasTrace::acquire(CDeviceZrmZ::TrcData& cData, CPrecisionTimer& cTimer)
{
    return m_pDevice->MeasureTrace(cData, &m_bStop, &m_bReconfigure, cTimer, &m_cFqxWork);
}

void CMeasTrace::store(const CDeviceZrmZ::TrcData& cData)
{
    *m_pMailbox = cData;
    m_cFqx = m_cFqxWork;
    // With the pulse analysis off, m_cPulse keeps the results stored before, until clearMailbox
    // empties it.
    if (m_pDevice->GetTraceAutoPulseEnabled())
        m_cPulse = pulseResults(cData);
}

void CMeasTrace::clearMailbox()
{
    m_cPulse = CWidgetTrace::TPulseMeasData {};
}
