// The trace window's vertical scale, time base and trigger controls, and
// the chart's changes of the same taken back into the fields.
#include "TraceDlg.h"

#include "CMeasTrace.h"
#include "TraceTimeBase.h"

#include <cmath>

namespace {

constexpr double s_dMaxOffset = 200.0; // dB: the reference level's range around the offset

} // namespace

void TraceDlg::gui_yreset()
{
    m_pChart->ResetY();
}

void TraceDlg::gui_ydiv_changed_up()
{
    m_pChart->YDivUp();
}

void TraceDlg::gui_ydiv_changed_down()
{
    m_pChart->YDivDown();
}

void TraceDlg::gui_ydiv_changed_numeric(double dVal)
{
    m_pChart->YDivSet(dVal);
}

void TraceDlg::gui_ref_changed_numeric(double)
{
    // The signal's argument is ignored. The level is read back from the field, so the chart gets
    // the value the field actually holds.
    m_pChart->setRefLevel(le_refpos->getDoubleValue());
}

void TraceDlg::gui_ref_changed_up()
{
    le_refpos->setVal(m_pChart->getRefUp());
}

void TraceDlg::gui_ref_changed_down()
{
    le_refpos->setVal(m_pChart->getRefDown());
}

void TraceDlg::slotYMaxChanged(double dYRef)
{
    // The field's handler is detached while the chart's own value is written, so a signal from
    // setVal() cannot run gui_ref_changed_numeric(). The chart is then given the level once, as
    // the field holds it.
    disconnect(le_refpos, &QtNumericEdit::valueUpdated, this, &TraceDlg::gui_ref_changed_numeric);
    le_refpos->setVal(dYRef);
    m_pChart->setRefLevel(le_refpos->getDoubleValue());
    connect(le_refpos, &QtNumericEdit::valueUpdated, this, &TraceDlg::gui_ref_changed_numeric);
}

void TraceDlg::slotYRangeChanged(double dRange)
{
    // The chart reports its whole height, while the field holds the height of one division.
    le_ydiv->setVal(dRange / TraceTimeBase::iDivisions);
    // YDivSet() changes the chart's range, and its signals would lead straight back into this
    // slot. Both connections must be restored before returning, or later zooms no longer reach the
    // fields.
    disconnect(m_pChart, &CWidgetTrace::ymax_changed, this, &TraceDlg::slotYMaxChanged);
    disconnect(m_pChart, &CWidgetTrace::yrange_changed, this, &TraceDlg::slotYRangeChanged);
    m_pChart->YDivSet(le_ydiv->getDoubleValue());
    connect(m_pChart, &CWidgetTrace::ymax_changed, this, &TraceDlg::slotYMaxChanged);
    connect(m_pChart, &CWidgetTrace::yrange_changed, this, &TraceDlg::slotYRangeChanged);
}

void TraceDlg::slotScalingModeChanged(bool bLinear, double dYMax, double dYRange)
{
    m_bReady = false;
    const double dDiv = dYRange / TraceTimeBase::iDivisions;
    if (bLinear) {
        // The dB offset becomes a power factor for the watt limits: 20 dB gives 100, so the
        // reference level runs from 1e-6 to 1e9 W. In the dB branch the same offset is simply
        // added, giving -180 to 220.
        const double dFactor = std::pow(10.0, m_dOffset / 10.0);
        le_refpos->setModeLinVal(1e-8 * dFactor, 1e7 * dFactor, dYMax, 3, QStringLiteral("W"), true);
        le_ydiv->setModeLinVal(1e-9, 1e6, dDiv, 3, QStringLiteral("W"), true);
    } else {
        le_refpos->setModedB(-s_dMaxOffset + m_dOffset, s_dMaxOffset + m_dOffset, dYMax, 2);
        le_refpos->setSuffix(QStringLiteral("dBm"));
        le_ydiv->setModedB(0.001, 20.0, dDiv, 2);
    }
    m_bReady = true;
    gui_settings_changed();
}

// Keeps the trigger at the same fraction of the sweep when its length changes. The field's limits
// must already suit dLength, which must not be zero.
void TraceDlg::anchorTrigger(double dLength)
{
    le_trigpos->setVal(TraceTimeBase::anchoredTrigPos(m_dTrigPosFraction, dLength, le_trigpos->getMinVal(),
                                                      le_trigpos->getMaxVal()));
    // The fraction is taken again from the field, so if a limit shifted the position, later
    // changes start from the shifted place and the earlier fraction is lost.
    m_dTrigPosFraction = le_trigpos->getDoubleValue() / dLength;
}

void TraceDlg::applyTimeStep(const TraceTimeBase::Step& cStep)
{
    // The message does not depend on bApply: a refused step can still tell the user why.
    if (!cStep.sMessage.isEmpty())
        emit send_message(cStep.sMessage);
    if (!cStep.bApply)
        return;
    m_bReady = false;
    const double dLength = TraceTimeBase::iDivisions * cStep.dDiv;
    // The limits come first because anchorTrigger() reads them from the field.
    setTrigPosRange(dLength);
    anchorTrigger(dLength);
    le_xdiv->setVal(cStep.dDiv);
    m_bReady = true;
    gui_settings_changed();
}

void TraceDlg::gui_xdiv_changed_faster()
{
    applyTimeStep(TraceTimeBase::faster(le_xdiv->getDoubleValue(), device().GetTraceMinTime()));
}

void TraceDlg::gui_xdiv_changed_slower()
{
    applyTimeStep(TraceTimeBase::slower(le_xdiv->getDoubleValue()));
}

void TraceDlg::gui_xdiv_changed_numeric(double dVal)
{
    // m_bReady stays false while the fields are inconsistent and is true again before the one
    // gui_settings_changed() call.
    m_bReady = false;
    const double dLength = TraceTimeBase::iDivisions * dVal;
    setTrigPosRange(dLength);
    anchorTrigger(dLength);
    m_bReady = true;
    gui_settings_changed();
}

void TraceDlg::slotXRangeChanged(double dXDiv)
{
    le_xdiv->setVal(dXDiv);
    gui_xdiv_changed_numeric(le_xdiv->getDoubleValue());
}

void TraceDlg::slotXChanged(double dTStart, double dTStop)
{
    const TraceTimeBase::Span cSpan = TraceTimeBase::zoomed(dTStart, dTStop);
    // A span that rounds to nothing has no time per division.
    if (!cSpan.bValid)
        return;
    m_bReady = false;
    const double dLength = TraceTimeBase::iDivisions * cSpan.dDiv;
    le_xdiv->setVal(cSpan.dDiv);
    // Trigger position and device offset have opposite signs, so the smallest offset, negated, is
    // the largest position. It is set before the new position is written.
    le_trigpos->setMaxVal(-device().GetTraceMinOfs(m_cPreferences.iTrcPoints, dLength));
    m_dTrigPosFraction = cSpan.dTrigPos / dLength;
    le_trigpos->setVal(cSpan.dTrigPos);
    m_bReady = true;
    gui_settings_changed();
}

void TraceDlg::moveTrigger(const TraceTimeBase::Position& cPosition)
{
    if (!cPosition.sMessage.isEmpty())
        emit send_message(cPosition.sMessage);
    m_bReady = false;
    le_trigpos->setVal(cPosition.dTrigPos);
    // Storing the fraction from the field makes the next left or right step start from where the
    // trigger really landed.
    m_dTrigPosFraction = le_trigpos->getDoubleValue() / (TraceTimeBase::iDivisions * le_xdiv->getDoubleValue());
    m_bReady = true;
    gui_settings_changed();
}

void TraceDlg::gui_xtrig_changed_left()
{
    const double dDiv = le_xdiv->getDoubleValue();
    // The present position is rebuilt from the stored fraction: 0.5 means half the sweep, whatever
    // the time per division.
    moveTrigger(TraceTimeBase::left(dDiv, m_dTrigPosFraction * TraceTimeBase::iDivisions * dDiv));
}

void TraceDlg::gui_xtrig_changed_right()
{
    const double dDiv = le_xdiv->getDoubleValue();
    const double dLength = TraceTimeBase::iDivisions * dDiv;
    moveTrigger(TraceTimeBase::right(dDiv, m_dTrigPosFraction * dLength,
                                     device().GetTraceMinOfs(m_cPreferences.iTrcPoints, dLength)));
}

void TraceDlg::slotTriggerTimeChanged(double dTime)
{
    // The chart's time has the opposite sign to the field: -2 ms is entered as 2 ms.
    le_trigpos->setVal(-dTime);
    m_dTrigPosFraction = le_trigpos->getDoubleValue() / (TraceTimeBase::iDivisions * le_xdiv->getDoubleValue());
    gui_settings_changed();
}

void TraceDlg::slotTrigLevChanged(double dTLevel)
{
    le_triglev->setVal(dTLevel);
    gui_settings_changed();
}

void TraceDlg::gui_trg_rise()
{
    // Both buttons are set explicitly, leaving one slope checked before the settings are taken
    // over.
    tb_trgslope_rise->setChecked(true);
    tb_trgslope_fall->setChecked(false);
    gui_settings_changed();
}

void TraceDlg::gui_trg_fall()
{
    tb_trgslope_fall->setChecked(true);
    tb_trgslope_rise->setChecked(false);
    gui_settings_changed();
}

void TraceDlg::gui_trgsrc_set()
{
    gui_settings_changed();
}

void TraceDlg::gui_trigger()
{
    // The chart is cleared before the trigger, so that the clearing cannot remove the new result.
    m_pChart->ClearAll();
    m_pMeas->trigger();
}
