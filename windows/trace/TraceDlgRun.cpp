// The trace window's measurement: the configuration of its controls and the
// traces with their feeds.
#include "TraceDlg.h"

#include "CMeasTrace.h"
#include "Tracer.h"

#include <cmath>

// The part after the last colon is the unit, with 1 for a value without one. Announcing and
// sending both use these constants, so the names cannot drift apart.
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

// Converts watts to dBm: 1 W gives 30 and 0.001 W gives 0. Zero would give minus infinity and a
// negative power NaN, so callers must pass a value above 0.
double dBm(double dWatt)
{
    return 10.0 * std::log10(dWatt) + 30.0;
}

} // namespace

// Announces all 19 feeds whatever the current settings are; sendFeeds later serves only those that
// have a value. A new feed has to be added to this list as well.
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

// Turns the box index 0 to 3 into the mode 1 to 4. With nothing selected the index is -1 and the
// result is 1, auto.
int TraceDlg::triggerMode() const
{
    const int iIndex = cb_trgmode->currentIndex();
    return iIndex >= 0 && iIndex <= 3 ? iIndex + 1 : 1;
}

// An index outside 1 to 3 counts as internal. With an older sensor, 2 and 3 fall back to 1, the
// external input, while the box keeps its selection.
int TraceDlg::triggerSource()
{
    const int iIndex = cb_trgsrc->currentIndex();
    const int iSource = iIndex >= 1 && iIndex <= 3 ? iIndex : 0;
    // Only the new generation has the second external input.
    if (iSource >= 2 && !device().GetNewSensorGeneration())
        return 1;
    return iSource;
}

// The first entry and the free-run mode both give 1. The other entries are read from their text,
// so they must be plain numbers: "64" gives 64, and a text that is not a number would give 0.
int TraceDlg::averagingCount(int iMode) const
{
    if (cb_averaging->currentIndex() == 0 || iMode == iModeFreeRun)
        return 1;
    return cb_averaging->currentText().toInt();
}

// Rebuilds the whole configuration from the controls and the pulse record at every change, instead
// of tracking single fields. Source and mode are determined first, since the enabling of the
// controls, the averaging count and the configuration depend on them.
void TraceDlg::gui_settings_changed()
{
    // Changes of controls can arrive before the window is ready; they are ignored until then.
    if (!m_bReady)
        return;
    const int iSource = triggerSource();
    const int iMode = triggerMode();
    enableTriggerControls(iMode, iSource == 0);
    // Pulse analysis stays off limits for a sensor that has none (the sensor change disabled it).
    const bool bPulseSensor = device().GetTraceAutoPulseEnabled();
    cb_enpmeas->setEnabled(bPulseSensor);
    takeTrigPos();
    // Pulse analysis runs only with the box ticked, a sensor that supports it and a mode other
    // than single. In single mode the box may stay ticked while the analysis is off.
    const bool bPulse = cb_enpmeas->isChecked() && bPulseSensor && iMode != iModeSingle;

    CDeviceZrmZ::TrcConfig cConfig = traceConfig(iSource, iMode, averagingCount(iMode));
    cConfig.bOTA = false;
    cConfig.bPulseAnalysis = bPulse;
    cConfig.iPulseAlgorithm = m_tPulseSettings.iAlgorithm;
    cConfig.bEquivSampling = m_tPulseSettings.bHighRes;
    cConfig.dRefLow = m_tPulseSettings.dLowLevel;
    cConfig.dRefHigh = m_tPulseSettings.dHighLevel;
    // The mid level, 50 by default, goes into the field for the pulse duration.
    cConfig.dRefDuration = m_tPulseSettings.dMidLevel;
    cConfig.bRefVoltage = m_tPulseSettings.bVoltage;
    if (CMeasTrace* pMeas = measurement())
        pMeas->SetupTrace(cConfig, m_cPreferences.iURate, m_pFqxSettings);

    // The chart gets the same bPulse as the configuration, not the state of the box, so it shows
    // pulse results only when they are being measured.
    m_pChart->SetViewPulseMeas(bPulse);
    showConfig(cConfig, iSource == 0);
}

// Fetches one result from the worker after its data_available signal. If that fails, the error is
// reported and logged, and the chart and the feeds are left alone.
void TraceDlg::meas_hasdata()
{
    // Starts out zeroed, so bValid is false and no pulse feeds go out unless getData sets it.
    CWidgetTrace::TPulseMeasData cPulse {};
    CFqxMeasData cFqx {};
    double dTime = 0.0;
    CMeasTrace* pMeas = measurement();
    if (!pMeas)
        return;
    if (!pMeas->getData(*m_pTrace, cPulse, cFqx, &dTime)) {
        emit send_message(tr("Measurement error. See log for details."));
        Tracer::Error(tr("Cannot read data from measurement thread."));
        return;
    }
    showTrace(*m_pTrace, cPulse, cFqx, dTime);
}

// When drawTrace returns false, the pulse results, the repaint and the feeds are all skipped for
// this trace.
void TraceDlg::showTrace(const CDeviceZrmZ::TrcData& cTrace, const CWidgetTrace::TPulseMeasData& cPulse,
                         const CFqxMeasData& cFqx, double dTime)
{
    if (!drawTrace(cTrace))
        return;
    // Results, settings and data are set before update(), so one repaint shows them together. The
    // feeds follow afterwards because sendFeeds asks the chart for its gate values.
    m_pChart->SetPulseMeas(cPulse);
    m_pChart->SetPulseSettings(m_tPulseSettings);
    m_pChart->SetFqxData(cFqx);
    m_pChart->update();
    sendFeeds(cPulse, dTime);
}

// Sends the gate, marker and pulse values of one trace, all with the same dTime so that they can
// be matched. Each group is left out when it has no values: the gate when the chart reports none,
// the pulse results when bValid is false.
void TraceDlg::sendFeeds(const CWidgetTrace::TPulseMeasData& cPulse, double dTime)
{
    double dAvg = 0.0;
    double dPeak = 0.0;
    if (m_pChart->GetGateMeas(dAvg, dPeak)) {
        emit datasink_send_data(_FEED_TRACEGTPAVW_, dAvg, dTime);
        emit datasink_send_data(_FEED_TRACEGTPPKW_, dPeak, dTime);
    }
    // One row for each delta marker: first its power feed, then its time feed.
    const QString asDelta[4][2] = {{_FEED_TRACED1MKR_, _FEED_TRACED1MKRT_},
                                   {_FEED_TRACED2MKR_, _FEED_TRACED2MKRT_},
                                   {_FEED_TRACED3MKR_, _FEED_TRACED3MKRT_},
                                   {_FEED_TRACED4MKR_, _FEED_TRACED4MKRT_}};
    sendMarkerFeeds(_FEED_TRACEREFMKRW_, asDelta, dTime);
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
        // NaN marks a time that was not found, and its feed is skipped. Zero is a proper value and
        // is sent.
        if (!std::isnan(c.dValue))
            emit datasink_send_data(*c.psFeed, c.dValue, dTime);
    }
    // The test keeps zero, negative and NaN powers away from the logarithm. A top power of 0.002 W
    // is sent as about 3.01 dBm, whereas the gate values above go out unconverted.
    if (cPulse.dTopPower > 0.0)
        emit datasink_send_data(_FEED_TRACEPMPTOP_, dBm(cPulse.dTopPower), dTime);
    if (cPulse.dPeakPower > 0.0)
        emit datasink_send_data(_FEED_TRACEPMPPK_, dBm(cPulse.dPeakPower), dTime);
}
