// The trace window's measurement: the configuration of its controls, the
// traces with their feeds, the trigger reports and the automatic adjustment.
#include "TraceDlg.h"

#include "CMeasTrace.h"
#include "Tracer.h"

#include <cmath>
#include <iterator>

const QString TraceDlg::_FEED_TRACEGTPAVW_ = QStringLiteral("Trace:Gate Pav:W");
const QString TraceDlg::_FEED_TRACEGTPPKW_ = QStringLiteral("Trace:Gate Ppk:W");
const QString TraceDlg::_FEED_TRACEREFMKRW_ = QStringLiteral("Trace:Mkr Ref P:W");
const QString TraceDlg::_FEED_TRACED1MKR_ = QStringLiteral("Trace:Mkr D1 dP:1");
const QString TraceDlg::_FEED_TRACED1MKRT_ = QStringLiteral("Trace:Mkr D1 dT:s");
const QString TraceDlg::_FEED_TRACED2MKR_ = QStringLiteral("Trace:Mkr D2 dP:1");
const QString TraceDlg::_FEED_TRACED2MKRT_ = QStringLiteral("Trace:Mkr D2 dT:s");
const QString TraceDlg::_FEED_TRACED3MKR_ = QStringLiteral("Trace:Mkr D3 dP:1");
const QString TraceDlg::_FEED_TRACED3MKRT_ = QStringLiteral("Trace:Mkr D3 dT:s");
const QString TraceDlg::_FEED_TRACED4MKR_ = QStringLiteral("Trace:Mkr D4 dP:1");
const QString TraceDlg::_FEED_TRACED4MKRT_ = QStringLiteral("Trace:Mkr D4 dT:s");
const QString TraceDlg::_FEED_TRACEPMRT_ = QStringLiteral("Trace:Rise Time:s");
const QString TraceDlg::_FEED_TRACEPMFT_ = QStringLiteral("Trace:Fall Time:s");
const QString TraceDlg::_FEED_TRACEPMPW_ = QStringLiteral("Trace:Pulse Width:s");
const QString TraceDlg::_FEED_TRACEPMPER_ = QStringLiteral("Trace:Period Time:s");
const QString TraceDlg::_FEED_TRACEPMPTOP_ = QStringLiteral("Trace:Pulse Ptop:dBm");
const QString TraceDlg::_FEED_TRACEPMPPK_ = QStringLiteral("Trace:Pulse Ppk:dBm");
const QString TraceDlg::_FEED_TRACEPMRE_ = QStringLiteral("Trace:Rising Edge:s");
const QString TraceDlg::_FEED_TRACEPMFE_ = QStringLiteral("Trace:Falling Edge:s");

namespace {

constexpr int s_iDivisions = 10;
constexpr int s_iModeFreeRun = 4;
constexpr int s_iModeSingle = 3;
constexpr int s_iAutoSetAveraging = 3; // the entry "8"
constexpr double s_dAutoSetHysteresis = 0.5; // dB

double dBm(double dWatt)
{
    return 10.0 * std::log10(dWatt) + 30.0;
}

} // namespace

void TraceDlg::req_datasink_channels()
{
    const QString* const apsFeeds[] = {
        &_FEED_TRACEGTPAVW_, &_FEED_TRACEGTPPKW_, &_FEED_TRACEREFMKRW_, &_FEED_TRACED1MKR_, &_FEED_TRACED1MKRT_,
        &_FEED_TRACED2MKR_,  &_FEED_TRACED2MKRT_, &_FEED_TRACED3MKR_,   &_FEED_TRACED3MKRT_, &_FEED_TRACED4MKR_,
        &_FEED_TRACED4MKRT_, &_FEED_TRACEPMRT_,   &_FEED_TRACEPMRE_,    &_FEED_TRACEPMFT_,   &_FEED_TRACEPMFE_,
        &_FEED_TRACEPMPW_,   &_FEED_TRACEPMPER_,  &_FEED_TRACEPMPTOP_,  &_FEED_TRACEPMPPK_};
    for (const QString* psFeed : apsFeeds)
        emit datasink_configure(*psFeed);
}

int TraceDlg::triggerMode() const
{
    const int iIndex = cb_trgmode->currentIndex();
    return iIndex >= 0 && iIndex <= 3 ? iIndex + 1 : 1;
}

int TraceDlg::triggerSource()
{
    const int iIndex = cb_trgsrc->currentIndex();
    const int iSource = iIndex >= 1 && iIndex <= 3 ? iIndex : 0;
    // Only the new generation has the second external input.
    if (iSource >= 2 && !device().GetNewSensorGeneration())
        return 1;
    return iSource;
}

int TraceDlg::averagingCount(int iMode) const
{
    if (cb_averaging->currentIndex() == 0 || iMode == s_iModeFreeRun)
        return 1;
    return cb_averaging->currentText().toInt();
}

void TraceDlg::gui_settings_changed()
{
    if (!m_bReady)
        return;
    const int iSource = triggerSource();
    const int iMode = triggerMode();
    const bool bFreeRun = iMode == s_iModeFreeRun;
    for (QWidget* pControl : std::initializer_list<QWidget*> {cb_trgsrc, tb_trgslope_rise, tb_trgslope_fall,
                                                              le_holdoff, cb_averaging})
        pControl->setEnabled(!bFreeRun);
    // Pulse analysis stays off limits for a sensor that has none (the sensor change disabled it).
    const bool bPulseSensor = device().GetTraceAutoPulseEnabled();
    cb_enpmeas->setEnabled(bPulseSensor);
    cb_enmmeas->setEnabled(true);
    pb_trig->setEnabled(iMode == s_iModeSingle);
    for (QWidget* pControl : std::initializer_list<QWidget*> {le_dropout, le_triglev, le_hystheresis})
        pControl->setEnabled(iSource == 0 && !bFreeRun);

    const double dXDiv = le_xdiv->getDoubleValue();
    const double dTrigPos = le_trigpos->getDoubleValue();
    const double dLength = s_iDivisions * dXDiv;
    m_dTrigPosFraction = dTrigPos / dLength;
    const bool bPulse = cb_enpmeas->isChecked() && bPulseSensor && iMode != s_iModeSingle;

    CDeviceZrmZ::TrcConfig cConfig;
    cConfig.dFreq = m_dFreq;
    cConfig.dOffset = m_dOffset;
    cConfig.dTraceTime = dLength;
    cConfig.dTraceOffset = -dTrigPos;
    triggerPanel().toConfig(cConfig);
    cConfig.iTrigSource = iSource;
    cConfig.iTrigMode = iMode;
    cConfig.iAvgCount = averagingCount(iMode);
    cConfig.iPoints = m_cPreferences.iTrcPoints;
    cConfig.bGamma = m_bGammaEnable;
    cConfig.dGammaMag = m_dGammaMag;
    cConfig.dGammaPhase = m_dGammaPhase;
    cConfig.bSParam = m_bSParaEnable;
    cConfig.iSParamDevice = m_iSParaDevice;
    cConfig.bOTA = false;
    cConfig.bPulseAnalysis = bPulse;
    cConfig.iPulseAlgorithm = m_tPulseSettings.iAlgorithm;
    cConfig.bEquivSampling = m_tPulseSettings.bHighRes;
    cConfig.dRefLow = m_tPulseSettings.dLowLevel;
    cConfig.dRefHigh = m_tPulseSettings.dHighLevel;
    cConfig.dRefDuration = m_tPulseSettings.dMidLevel;
    cConfig.bRefVoltage = m_tPulseSettings.bVoltage;
    cConfig.sCommands = m_sExtraCommands;
    m_pMeas->SetupTrace(cConfig, m_cPreferences.iURate, m_pFqxSettings);

    showTraceConfig(*m_pChart, cConfig, m_cPreferences, dXDiv, dTrigPos, m_dOffset);
    m_pChart->SetViewPulseMeas(bPulse);
    m_pChart->SetTrgLineDim(iSource != 0);
    m_pChart->SetMarkerDisplayState(cb_enmmeas->isChecked());
    m_pChart->update();
}

void TraceDlg::showStarted()
{
    pb_autoset->setEnabled(true);
    m_pChart->setStarted(true);
    m_pChart->update();
}

void TraceDlg::showStopped()
{
    pb_autoset->setEnabled(false);
    m_pChart->setStarted(false);
    m_pChart->SetTrigWaiting(false, QDateTime::currentDateTime());
    m_pChart->update();
}

void TraceDlg::clearDisplay()
{
    m_pChart->ClearAll();
    m_pChart->update();
}

void TraceDlg::meas_hasdata()
{
    CWidgetTrace::TPulseMeasData cPulse {};
    CFqxMeasData cFqx {};
    double dTime = 0.0;
    if (!m_pMeas->getData(*m_pTrace, cPulse, cFqx, &dTime)) {
        emit send_message(tr("Measurement error. See log for details."));
        Tracer::Error(tr("Cannot read data from measurement thread."));
        return;
    }
    showTrace(*m_pTrace, cPulse, cFqx, dTime);
}

void TraceDlg::showTrace(const CDeviceZrmZ::TrcData& cTrace, const CWidgetTrace::TPulseMeasData& cPulse,
                         const CFqxMeasData& cFqx, double dTime)
{
    if (cTrace.bOverrange) {
        m_pChart->SetCenterText(tr("! Level Overrange !"));
        emit send_message(tr("Level overrange. Reduce power immediately!"));
        m_bOverrange = true;
        return;
    }
    m_pChart->setMinLogLevel(cTrace.dFloor + m_dOffset);
    m_pChart->SetTraceData(cTrace.iPoints, cTrace.adAvg, cTrace.adPeak, cTrace.adRandom);
    m_pChart->SetInfoMeasTime(long(cTrace.lDurationMs), m_bMeasTime);
    m_pChart->SetPulseMeas(cPulse);
    m_pChart->SetPulseSettings(m_tPulseSettings);
    m_pChart->SetFqxData(cFqx);
    if (m_bOverrange) {
        m_pChart->SetCenterText(QString());
        m_bOverrange = false;
    }
    m_pChart->update();
    sendFeeds(cPulse, dTime);
}

void TraceDlg::sendFeeds(const CWidgetTrace::TPulseMeasData& cPulse, double dTime)
{
    double dAvg = 0.0;
    double dPeak = 0.0;
    if (m_pChart->GetGateMeas(dAvg, dPeak)) {
        emit datasink_send_data(_FEED_TRACEGTPAVW_, dAvg, dTime);
        emit datasink_send_data(_FEED_TRACEGTPPKW_, dPeak, dTime);
    }
    bool bRefValid = false;
    double dRefLevel = 0.0;
    bool abValid[4] = {};
    double adRatio[4] = {};
    double adTime[4] = {};
    if (m_pChart->GetMarkerMeas(bRefValid, dRefLevel, abValid, adRatio, adTime)) {
        const QString* const apsDelta[4][2] = {{&_FEED_TRACED1MKR_, &_FEED_TRACED1MKRT_},
                                               {&_FEED_TRACED2MKR_, &_FEED_TRACED2MKRT_},
                                               {&_FEED_TRACED3MKR_, &_FEED_TRACED3MKRT_},
                                               {&_FEED_TRACED4MKR_, &_FEED_TRACED4MKRT_}};
        if (bRefValid)
            emit datasink_send_data(_FEED_TRACEREFMKRW_, dRefLevel, dTime);
        for (int i = 0; i < 4; ++i) {
            if (!abValid[i])
                continue;
            emit datasink_send_data(*apsDelta[i][0], adRatio[i], dTime);
            emit datasink_send_data(*apsDelta[i][1], adTime[i], dTime);
        }
    }
    if (!cPulse.bValid)
        return;
    const struct
    {
        const QString* psFeed;
        double dValue;
    } acTimes[] = {{&_FEED_TRACEPMRT_, cPulse.dRiseTime},       {&_FEED_TRACEPMFT_, cPulse.dFallTime},
                   {&_FEED_TRACEPMPW_, cPulse.dPulseDuration},  {&_FEED_TRACEPMPER_, cPulse.dPulsePeriod},
                   {&_FEED_TRACEPMRE_, cPulse.dRisingEdge},     {&_FEED_TRACEPMFE_, cPulse.dFallingEdge}};
    for (const auto& c : acTimes) {
        if (!std::isnan(c.dValue))
            emit datasink_send_data(*c.psFeed, c.dValue, dTime);
    }
    if (cPulse.dTopPower > 0.0)
        emit datasink_send_data(_FEED_TRACEPMPTOP_, dBm(cPulse.dTopPower), dTime);
    if (cPulse.dPeakPower > 0.0)
        emit datasink_send_data(_FEED_TRACEPMPPK_, dBm(cPulse.dPeakPower), dTime);
}

void TraceDlg::meas_no_trigger(QDateTime cLastArmed)
{
    m_pChart->SetTrigWaiting(true, cLastArmed);
}

void TraceDlg::meas_trigger_changed(double dLevel, double dLowest, double dHighest)
{
    Tracer::Info(QStringLiteral("New trigger level [%1 dBm ... %2 dBm] is %3 dBm")
                     .arg(dLowest, 0, 'f', 2)
                     .arg(dHighest, 0, 'f', 2)
                     .arg(dLevel, 0, 'f', 2));
    setChartTrigger(dLowest - m_dOffset, dHighest - m_dOffset, dLevel - m_dOffset);
    m_bReady = false;
    le_triglev->setMinVal(dLowest);
    le_triglev->setMaxVal(dHighest);
    le_triglev->setVal(dLevel);
    m_bReady = true;
}

void TraceDlg::gui_autoset()
{
    if (!isRunning())
        return;
    m_pMeas->RequestAutoSet();
    m_pChart->ClearAll();
    m_pChart->SetCenterText(tr("Auto Adjusting..."));
}

void TraceDlg::autoset_finished(double dLower, double dUpper, double dTrigger, double dSpan, bool bNoPeriod,
                                double dDropout)
{
    m_bReady = false;
    m_dTrigPosFraction = 0.0;
    le_trigpos->setVal(0.0);
    le_trigofs->setVal(0.0);
    le_triglev->setVal(dTrigger);
    tb_trgslope_fall->setChecked(false);
    tb_trgslope_rise->setChecked(true);
    cb_trgsrc->setCurrentIndex(0);
    cb_trgmode->setCurrentIndex(bNoPeriod ? 0 : 1);
    le_hystheresis->setVal(s_dAutoSetHysteresis);
    le_holdoff->setVal(0.0);
    le_dropout->setVal(bNoPeriod ? 0.0 : dDropout);
    cb_averaging->setCurrentIndex(s_iAutoSetAveraging);
    le_xdiv->setVal(dSpan / s_iDivisions);
    gui_xdiv_changed_slower();
    le_trigpos->setVal(le_xdiv->getDoubleValue());

    const bool bLinear = m_pChart->IsLinearMode();
    double dTop = dUpper + m_dOffset;
    double dRange = dUpper - dLower;
    if (bLinear) {
        const double dFactor = std::pow(10.0, m_dOffset / 10.0) / 1000.0;
        dTop = std::pow(10.0, dUpper / 10.0) * dFactor;
        dRange = (std::pow(10.0, dUpper / 10.0) - std::pow(10.0, dLower / 10.0)) * dFactor;
    }
    slotScalingModeChanged(bLinear, dTop, dRange);
    m_pChart->SetCenterText(QString());
}

void TraceDlg::autoset_failed()
{
    QString sError;
    m_pMeas->getError(sError);
    Tracer::Error(sError);
    m_pChart->SetCenterText(QString());
}

CTraceTriggerPanel TraceDlg::triggerPanel() const
{
    return {le_triglev, le_hystheresis, le_trigofs, le_holdoff, le_dropout, tb_trgslope_rise, cb_trgout};
}
