// The trace windows' vertical scale and time base controls, and the chart's
// changes of the same taken back into the fields.
#include "CTraceWindow.h"

#include "CWidgetTrace.h"
#include "QtNumericEdit.h"
#include "TraceTimeBase.h"

#include <cmath>

namespace {

constexpr double s_dMaxOffset = 200.0; // dB: the reference level's range around the offset

} // namespace

// Vertical scale.

void CTraceWindow::gui_yreset()
{
    m_pChart->ResetY();
}

// The button steps the chart only; the field follows through slotYRangeChanged when the chart
// reports its new range.
void CTraceWindow::gui_ydiv_changed_up()
{
    m_pChart->YDivUp();
}

void CTraceWindow::gui_ydiv_changed_down()
{
    m_pChart->YDivDown();
}

void CTraceWindow::gui_ydiv_changed_numeric(double dDiv)
{
    m_pChart->YDivSet(dDiv);
}

void CTraceWindow::gui_ref_changed_numeric(double dRef)
{
    m_pChart->setRefLevel(dRef);
}

// Here the way is reversed: the chart works out the stepped level, the field takes it, and the
// field's valueUpdated carries it to the chart through gui_ref_changed_numeric.
void CTraceWindow::gui_ref_changed_up()
{
    m_c.le_refpos->setVal(m_pChart->getRefUp());
}

void CTraceWindow::gui_ref_changed_down()
{
    m_c.le_refpos->setVal(m_pChart->getRefDown());
}

void CTraceWindow::slotYMaxChanged(double dTop)
{
    // The field's signal is off while it takes the chart's value, so the value does not come back
    // as if typed. The same connection must be restored at the end, or typed levels would no
    // longer reach the chart.
    disconnect(m_c.le_refpos, &QtNumericEdit::valueUpdated, this, &CTraceWindow::gui_ref_changed_numeric);
    m_c.le_refpos->setVal(dTop);
    // The value is read back from the field, so the chart uses what the field accepted and the two
    // agree.
    m_pChart->setRefLevel(m_c.le_refpos->getDoubleValue());
    connect(m_c.le_refpos, &QtNumericEdit::valueUpdated, this, &CTraceWindow::gui_ref_changed_numeric);
}

void CTraceWindow::slotYRangeChanged(double dRange)
{
    m_c.le_ydiv->setVal(dRange / TraceTimeBase::iDivisions);
    // YDivSet would report the new range and top again and re-enter these slots, so both signals
    // are off around it.
    disconnect(m_pChart, &CWidgetTrace::ymax_changed, this, &CTraceWindow::slotYMaxChanged);
    disconnect(m_pChart, &CWidgetTrace::yrange_changed, this, &CTraceWindow::slotYRangeChanged);
    m_pChart->YDivSet(m_c.le_ydiv->getDoubleValue());
    connect(m_pChart, &CWidgetTrace::ymax_changed, this, &CTraceWindow::slotYMaxChanged);
    connect(m_pChart, &CWidgetTrace::yrange_changed, this, &CTraceWindow::slotYRangeChanged);
}

void CTraceWindow::slotScalingModeChanged(bool bLinear, double dRef, double dRange)
{
    const bool bWas = beginChange();
    const double dDiv = dRange / TraceTimeBase::iDivisions;
    if (bLinear) {
        // The limits in watts scale with the offset: 20 dB is a factor of 100, which moves the
        // reference range to 1e-6 to 1e9 W.
        const double dFactor = std::pow(10.0, m_dOffset / 10.0);
        m_c.le_refpos->setModeLinVal(1e-8 * dFactor, 1e7 * dFactor, dRef, 3, QStringLiteral("W"), true);
        m_c.le_ydiv->setModeLinVal(1e-9, 1e6, dDiv, 3, QStringLiteral("W"), true);
    } else {
        // The limits are centred on the offset, so 10 dB allows -190 to 210 dBm. The division
        // below is a level difference, so its limits stay fixed.
        m_c.le_refpos->setModedB(m_dOffset - s_dMaxOffset, m_dOffset + s_dMaxOffset, dRef, 2);
        m_c.le_refpos->setSuffix(QStringLiteral("dBm"));
        m_c.le_ydiv->setModedB(0.001, 20.0, dDiv, 2);
    }
    endChange(bWas);
}

// Time base and position.

double CTraceWindow::traceTime() const
{
    return TraceTimeBase::iDivisions * m_c.le_xdiv->getDoubleValue();
}

void CTraceWindow::reanchor(double dTraceTime)
{
    QtNumericEdit* pPos = m_c.le_trigpos;
    // The field limits the position to the sensor's range. With 0.5 asked and a 10 ms trace, 5 ms
    // is wanted; if the sensor allows 2 ms, the field shows that and the shown fraction becomes
    // 0.2. The asked 0.5 stays untouched, so a later time base with more room gets the trigger
    // back to the middle. dTraceTime must not be zero, as it is the divisor.
    pPos->setVal(TraceTimeBase::dEarliestTrigPos, -device().GetTraceMinOfs(m_cPreferences.iTrcPoints, dTraceTime),
                 m_dTrigPosAsked * dTraceTime);
    m_dTrigPosFraction = pPos->getDoubleValue() / dTraceTime;
}

void CTraceWindow::takeTrigPos()
{
    const double dTrace = traceTime();
    m_dTrigPosFraction = m_c.le_trigpos->getDoubleValue() / dTrace;
    // The asked value can lie beyond the limited one the field shows, so the two fractions may
    // differ.
    m_dTrigPosAsked = m_c.le_trigpos->getAskedValue() / dTrace;
}

void CTraceWindow::gui_xdiv_changed_numeric(double dDiv)
{
    const bool bWas = beginChange();
    reanchor(TraceTimeBase::iDivisions * dDiv);
    endChange(bWas);
}

void CTraceWindow::applyTimeStep(const TraceTimeBase::Step& cStep)
{
    // The message goes out before the check, so a refused step still tells the user why.
    if (!cStep.sMessage.isEmpty())
        emit send_message(cStep.sMessage);
    if (!cStep.bApply)
        return;
    const bool bWas = beginChange();
    // The trace time comes from the step, since the field still shows the old division at this
    // point.
    reanchor(TraceTimeBase::iDivisions * cStep.dDiv);
    m_c.le_xdiv->setVal(cStep.dDiv);
    endChange(bWas);
}

void CTraceWindow::gui_xdiv_changed_faster()
{
    applyTimeStep(TraceTimeBase::faster(m_c.le_xdiv->getDoubleValue(), device().GetTraceMinTime()));
}

void CTraceWindow::gui_xdiv_changed_slower()
{
    applyTimeStep(TraceTimeBase::slower(m_c.le_xdiv->getDoubleValue()));
}

void CTraceWindow::slotXRangeChanged(double dDiv)
{
    // The chart showing the time base the field shows: the value asked stays,
    // also where the sensor limits what is shown.
    if (dDiv == m_c.le_xdiv->getDoubleValue())
        return;
    m_c.le_xdiv->setVal(dDiv);
    const bool bWas = beginChange();
    // The field is read again here, so the trigger is placed for the division it accepted, not for
    // dDiv.
    reanchor(traceTime());
    endChange(bWas);
}

void CTraceWindow::slotXChanged(double dStart, double dEnd)
{
    // A span that rounds to no time would put no number into the fields.
    const TraceTimeBase::Span cSpan = TraceTimeBase::zoomed(dStart, dEnd);
    if (!cSpan.bValid)
        return;
    const bool bWas = beginChange();
    m_c.le_xdiv->setVal(cSpan.dDiv);
    const double dTrace = TraceTimeBase::iDivisions * cSpan.dDiv;
    // The limit for the new trace has to come before the value, or the limit of the previous time
    // base would cut the zoomed position.
    m_c.le_trigpos->setMaxVal(-device().GetTraceMinOfs(m_cPreferences.iTrcPoints, dTrace));
    m_c.le_trigpos->setVal(cSpan.dTrigPos);
    // This divides by the trace time in the field, so the new division must already be set.
    takeTrigPos();
    endChange(bWas);
}

void CTraceWindow::moveTrigger(const TraceTimeBase::Position& cPosition)
{
    if (!cPosition.sMessage.isEmpty())
        emit send_message(cPosition.sMessage);
    const bool bWas = beginChange();
    m_c.le_trigpos->setVal(cPosition.dTrigPos);
    takeTrigPos();
    endChange(bWas);
}

void CTraceWindow::gui_xtrig_changed_left()
{
    // The starting point is the fraction shown, not the one asked, so a step begins where the
    // trigger is seen.
    moveTrigger(TraceTimeBase::left(m_c.le_xdiv->getDoubleValue(), m_dTrigPosFraction * traceTime()));
}

void CTraceWindow::gui_xtrig_changed_right()
{
    const double dTrace = traceTime();
    moveTrigger(TraceTimeBase::right(m_c.le_xdiv->getDoubleValue(), m_dTrigPosFraction * dTrace,
                                     device().GetTraceMinOfs(m_cPreferences.iTrcPoints, dTrace)));
}

void CTraceWindow::slotTriggerTimeChanged(double dTime)
{
    // The field counts with the opposite sign to the chart's time: -2 ms on the chart is a
    // position of 2 ms.
    m_c.le_trigpos->setVal(-dTime);
    takeTrigPos();
    gui_settings_changed();
}
