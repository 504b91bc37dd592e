// The trace windows' run display, the worker's trigger reports and traces,
// the trigger controls and the automatic adjustment.
#include "CTraceWindow.h"

#include "CTraceWorker.h"
#include "CWidgetTrace.h"
#include "QtNumericEdit.h"
#include "TraceTimeBase.h"
#include "Tracer.h"

#include <QAbstractButton>
#include <QComboBox>

#include <cmath>

namespace {

// The automatic adjustment writes these two values whatever the signal was; the averaging one is
// an index into the combo box, so it has to move along when entries are added or reordered.
constexpr double s_dAutoSetHysteresis = 0.5; // dB
constexpr int s_iAutoSetAveraging = 3;       // the entry "8"

} // namespace

// Run display and worker reports.

void CTraceWindow::showStarted()
{
    m_c.pb_autoset->setEnabled(true);
    m_pChart->setStarted(true);
    m_pChart->update();
}

void CTraceWindow::showStopped()
{
    // The button is on only between showStarted and showStopped, matching the isRunning() check in
    // gui_autoset.
    m_c.pb_autoset->setEnabled(false);
    m_pChart->setStarted(false);
    m_pChart->SetTrigWaiting(false, QDateTime::currentDateTime());
    m_pChart->update();
}

void CTraceWindow::clearDisplay()
{
    m_pChart->ClearAll();
    m_pChart->update();
}

void CTraceWindow::showSimulation(bool bSimulation)
{
    m_pChart->setSimulation(bSimulation);
}

bool CTraceWindow::drawTrace(const CDeviceZrmZ::TrcData& cData)
{
    // An overrange returns before any trace data is handed over, so the chart keeps the trace it
    // had and the caller gets false.
    if (cData.bOverrange) {
        m_pChart->SetCenterText(tr("! Level Overrange !"));
        emit send_message(tr("Level overrange. Reduce power immediately!"));
        m_bOverrangeShown = true;
        return false;
    }
    m_pChart->setMinLogLevel(cData.dFloor + m_dOffset);
    m_pChart->SetTraceData(cData.iPoints, cData.adAvg, cData.adPeak, cData.adRandom);
    m_pChart->SetInfoMeasTime(long(cData.lDurationMs), m_bShowMeasTime);
    // The flag limits the clearing to the overrange text. Without it every trace drawn would also
    // wipe another centre text, such as "Auto Adjusting...".
    if (m_bOverrangeShown) {
        m_pChart->SetCenterText(QString());
        m_bOverrangeShown = false;
    }
    return true;
}

void CTraceWindow::sendMarkerFeeds(const QString& sRefFeed, const QString (&asDeltaFeeds)[4][2], double dTime)
{
    bool bRefValid = false;
    double dRef = 0.0;
    bool abValid[4] = {};
    double adRatio[4] = {};
    double adTime[4] = {};
    if (!m_pChart->GetMarkerMeas(bRefValid, dRef, abValid, adRatio, adTime))
        return;
    if (bRefValid)
        emit datasink_send_data(sRefFeed, dRef, dTime);
    for (int i = 0; i < 4; ++i) {
        // A marker without a valid reading sends nothing, so its two feeds get a gap instead of
        // the zeros from the initialisation.
        if (!abValid[i])
            continue;
        emit datasink_send_data(asDeltaFeeds[i][0], adRatio[i], dTime);
        emit datasink_send_data(asDeltaFeeds[i][1], adTime[i], dTime);
    }
}

void CTraceWindow::meas_no_trigger(QDateTime cTime)
{
    m_pChart->SetTrigWaiting(true, cTime);
}

void CTraceWindow::meas_trigger_changed(double dLevel, double dMin, double dMax)
{
    Tracer::Info(QStringLiteral("New trigger level [%1 dBm ... %2 dBm] is %3 dBm")
                     .arg(dMin, 0, 'f', 2)
                     .arg(dMax, 0, 'f', 2)
                     .arg(dLevel, 0, 'f', 2));
    setChartTrigger(dMin - m_dOffset, dMax - m_dOffset, dLevel - m_dOffset);
    // The sensor's own values: nothing to send back.
    const bool bWas = beginChange();
    m_c.le_triglev->setVal(dMin, dMax, dLevel);
    // The flag is put back by hand because endChange would pass the configuration to the worker.
    m_bReady = bWas;
}

// Trigger.

void CTraceWindow::slotTrigLevChanged(double dLevel)
{
    m_c.le_triglev->setVal(dLevel);
    gui_settings_changed();
}

void CTraceWindow::gui_trg_rise()
{
    // Both buttons are set whichever state the click left them in, so a click on the slope already
    // chosen cannot leave neither checked.
    m_c.tb_trgslope_rise->setChecked(true);
    m_c.tb_trgslope_fall->setChecked(false);
    gui_settings_changed();
}

void CTraceWindow::gui_trg_fall()
{
    m_c.tb_trgslope_fall->setChecked(true);
    m_c.tb_trgslope_rise->setChecked(false);
    gui_settings_changed();
}

void CTraceWindow::gui_trgsrc_set()
{
    gui_settings_changed();
}

void CTraceWindow::gui_trigger()
{
    // The old trace goes first, so that whatever appears afterwards belongs to the new trigger.
    m_pChart->ClearAll();
    if (CTraceWorker* pMeas = workerAs<CTraceWorker>())
        pMeas->trigger();
}

// Automatic adjustment.

void CTraceWindow::gui_autoset()
{
    // The worker is used below without a null test, on the strength of this check.
    if (!isRunning())
        return;
    workerAs<CTraceWorker>()->RequestAutoSet();
    m_pChart->ClearAll();
    // Both outcomes, autoset_finished and autoset_failed, take this text away again.
    m_pChart->SetCenterText(tr("Auto Adjusting..."));
}

void CTraceWindow::autoset_failed()
{
    QString sError;
    if (CTraceWorker* pMeas = workerAs<CTraceWorker>())
        pMeas->getError(sError);
    if (!sError.isEmpty())
        Tracer::Error(sError);
    // The text goes even when the worker is gone or has no error to report; the controls keep
    // their values from before the request.
    m_pChart->SetCenterText(QString());
}

void CTraceWindow::autoset_finished(double dMin, double dMax, double dTrigLevel, double dTraceTime,
                                    bool bAutoTrigger, double dDropout)
{
    // Everything up to endChange is one change, so the nested changes made by the time step and
    // the scaling do not each send a half-adjusted configuration.
    const bool bWas = beginChange();
    // The asked fraction must be zero before the time step below, because reanchor multiplies it
    // by the new trace time to place the trigger.
    m_dTrigPosAsked = m_dTrigPosFraction = 0.0;
    m_c.le_trigpos->setVal(0.0);
    m_c.le_trigofs->setVal(0.0);
    m_c.le_triglev->setVal(dTrigLevel);
    m_c.tb_trgslope_fall->setChecked(false);
    m_c.tb_trgslope_rise->setChecked(true);
    m_c.cb_trgsrc->setCurrentIndex(0);
    m_c.cb_trgmode->setCurrentIndex(bAutoTrigger ? 0 : 1);
    m_c.le_hystheresis->setVal(s_dAutoSetHysteresis);
    m_c.le_holdoff->setVal(0.0);
    m_c.le_dropout->setVal(bAutoTrigger ? 0.0 : dDropout);
    m_c.cb_averaging->setCurrentIndex(s_iAutoSetAveraging);
    // A trace time of 1 ms puts 100 us per division into the field, and the next call steps on
    // from there to a slower time base.
    m_c.le_xdiv->setVal(dTraceTime / TraceTimeBase::iDivisions);
    gui_xdiv_changed_slower();
    // This has to follow the step, as it reads the final division: the trigger ends up one
    // division, a tenth of the trace, into the display.
    m_c.le_trigpos->setVal(m_c.le_xdiv->getDoubleValue());
    if (m_pChart->IsLinearMode()) {
        // The levels are turned from dBm into watts, and the offset becomes a factor. With 20 dBm,
        // 0 dBm and an offset of 10 dB, the top is 0.1 W, the bottom 0.001 W and the factor 10,
        // giving a reference of 1 W and a range of 0.99 W.
        const double dTop = std::pow(10.0, dMax / 10.0) / 1000.0;
        const double dBottom = std::pow(10.0, dMin / 10.0) / 1000.0;
        const double dFactor = std::pow(10.0, m_dOffset / 10.0);
        slotScalingModeChanged(true, dTop * dFactor, (dTop - dBottom) * dFactor);
    } else {
        // In dB the offset moves both ends alike, so it enters the reference but not the range:
        // -30 to 10 dBm with an offset of 5 dB gives 15 dBm and 40 dB.
        slotScalingModeChanged(false, m_dOffset + dMax, dMax - dMin);
    }
    m_pChart->SetCenterText(QString());
    endChange(bWas);
}
