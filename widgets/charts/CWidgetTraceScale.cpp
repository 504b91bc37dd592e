/*
 * Sets the level axis bounds, moving the other bound when they would meet or cross, then stores
 * the range for the current scale mode and signals the change.
 */
#include "CWidgetTrace.h"

namespace {

// The smallest range of the level axis: 1 dB, or 1 uW in linear mode.
double minimumSpan(bool bLinear)
{
    return bLinear ? 1e-6 : 1.0;
}

} // namespace

void CWidgetTrace::storeYRange()
{
    if (m_bLinear) {
        dYLinMax = dYMax;
        dYLinMin = dYMin;
    } else {
        dYLogMax = dYMax;
        dYLogMin = dYMin;
    }
}

void CWidgetTrace::SetYMax(double dMax)
{
    if (dMax == dYMax)
        return;
    bRecompute = true;
    dYMax = dMax;
    // A maximum of -90 dBm over a minimum of -80 moves the minimum to -91. storeYRange must
    // follow, so that it saves the final pair.
    if (dYMin >= dYMax)
        dYMin = dYMax - minimumSpan(m_bLinear);
    storeYRange();
    emit ymax_changed(dYMax);
    emit yrange_changed(dYMax - dYMin);
}

void CWidgetTrace::SetYMin(double dMin)
{
    if (dMin == dYMin)
        return;
    bRecompute = true;
    dYMin = dMin;
    if (dYMin >= dYMax) {
        dYMax = dYMin + minimumSpan(m_bLinear);
        emit ymax_changed(dYMax);
    }
    storeYRange();
    emit yrange_changed(dYMax - dYMin);
}
