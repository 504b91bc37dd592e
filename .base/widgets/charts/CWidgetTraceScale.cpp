/*
 * Keeps the level range of the chart, dYMin to dYMax, and changes it by limits, reference level,
 * step per division or zoom. Changes set bRecompute and copy the range to the pair of the current
 * unit. The setters keep the minimum below the maximum, and the step and zoom methods go through
 * them. Zooming in pushes the old range on a stack that zooming out pops.
 */
#include "CWidgetTrace.h"

#include "PowerUnits.h"

#include <algorithm>
#include <cmath>
#include <iterator>

namespace {

// The smallest range of the level axis: 1 dB, or 1 uW in linear mode.
double minimumSpan(bool bLinear)
{
    return bLinear ? 1e-6 : 1.0;
}

} // namespace

// Each unit has its own pair, so a range set in watts leaves the logarithmic one untouched.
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
    // The new limit wins and the other gives way: a maximum of -90 dBm over a minimum of -80 moves
    // the minimum to -91.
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

void CWidgetTrace::emitYRange()
{
    emit ymax_changed(dYMax);
    emit yrange_changed(dYMax - dYMin);
}

void CWidgetTrace::setRefLevel(double dLevel)
{
    const double dRange = dYMax - dYMin;
    dYMax = dLevel;
    dYMin = dLevel - dRange;
    bRecompute = true;
    storeYRange();
    update();
}

double CWidgetTrace::getRefUp() const
{
    return dYMax + (dYMax - dYMin) / 10.0;
}

double CWidgetTrace::getRefDown() const
{
    const double dRef = dYMax - (dYMax - dYMin) / 10.0;
    return m_bLinear ? std::max(dRef, 1e-12) : dRef;
}

void CWidgetTrace::YDivUp()
{
    // The factor lifts the request above the present step before rounding, so 10 dB per division
    // asks for 11 and does not stay at 10.
    const double dStep = RoundUp125((dYMax - dYMin) / 10.0 * 1.1);
    if (dStep > (m_bLinear ? 1e6 : 20.0))
        return;
    SetYMax(dYMax);
    SetYMin(dYMax - 10.0 * dStep);
    update();
}

void CWidgetTrace::YDivDown()
{
    const double dStep = RoundDn125((dYMax - dYMin) / 10.0 * 0.9);
    if (m_bLinear ? dStep <= 1e-9 : dStep < 0.01)
        return;
    SetYMax(dYMax);
    SetYMin(dYMax - 10.0 * dStep);
    update();
}

void CWidgetTrace::YDivSet(double dStep)
{
    SetYMin(dYMax - 10.0 * dStep);
    update();
}

void CWidgetTrace::ResetY()
{
    iMouseState = 0;
    iZoomDepth = 0;
    bRecompute = true;
    setCursor(Qt::ArrowCursor);
    // Set directly, since the setters return early on an unchanged limit and adjust the other one
    // on the way.
    dYMax = m_bLinear ? 0.1 : 20.0;
    dYMin = m_bLinear ? 0.0 : -80.0;
    storeYRange();
    emitYRange();
    update();
}

void CWidgetTrace::setZoomRange(double dTop, double dSpan)
{
    if (m_bLinear) {
        SetYMax(dTop);
        SetYMin(dYMax - dSpan);
    } else {
        // Top and span are cut to tenths of a dB: 12.37 and 45 give 12.3 down to -32.7.
        const double t = std::floor(dTop * 10.0) * 0.1;
        const double s = std::floor(dSpan * 10.0) * 0.1;
        SetYMax(t);
        SetYMin(t - s);
    }
    emitYRange();
}

void CWidgetTrace::zoomYIn()
{
    if (iZoomDepth >= int(std::size(dZoomStackMax)))
        return;
    const double dSpan = RoundDn125((dYMax - dYMin) * 0.9);
    // The stack holds watts in both modes, so an entry stays usable after a change of unit; 20 dBm
    // is stored as 0.1 W. It must be pushed before setZoomRange overwrites the range.
    dZoomStackMax[iZoomDepth] = m_bLinear ? dYMax : PowerUnits::dbmToWatt(dYMax);
    dZoomStackMin[iZoomDepth] = m_bLinear ? dYMin : PowerUnits::dbmToWatt(dYMin);
    ++iZoomDepth;
    setZoomRange(dGrabLevel + dSpan / 2.0, dSpan);
}

void CWidgetTrace::zoomYOut()
{
    if (iZoomDepth <= 0)
        return;
    --iZoomDepth;
    double dTop = dZoomStackMax[iZoomDepth];
    double dBottom = dZoomStackMin[iZoomDepth];
    if (!m_bLinear) {
        dTop = PowerUnits::wattToDbm(dTop);
        dBottom = PowerUnits::wattToDbm(dBottom);
    }
    const double dSpan = dTop - dBottom;
    if (iZoomDepth == 0) {
        iMouseState = 0;
        setCursor(Qt::ArrowCursor);
    }
    setZoomRange(dBottom + dSpan / 2.0 + dSpan / 2.0, dSpan);
}
