/*
 * Takes measured scans into the chart and keeps the readings and the coordinate maths that depend
 * on them in step. A new scan goes into the scan buffer, and ComputeNewData then refreshes the
 * markers and the time gate from the scan the view mode shows. Changes of data, scale mode or
 * offset set bRecompute, which the next paint uses to rebuild its display copy. The scale
 * functions turn times and levels into pixels with the margins that paintLayout stores, and the
 * Invscale functions turn pixels back.
 */
#include "CWidgetTrace.h"

#include "PlotPixel.h"
#include "PowerUnits.h"

#include <algorithm>
#include <cmath>

using PowerUnits::dbmToWatt;

void CWidgetTrace::SetTraceData(int n, const double *pAv, const double *pPk, const double *pRnd)
{
    // paintDots shifts scan j by (j + iScanCounter) % 3. Counting down as a scan is added lets a
    // scan keep its shift when its index rises by one: 0 + 9 and 1 + 8 both give 0.
    cScanBuffer.addScan(CSingleScan<CSample>(n, pAv, pPk, pRnd));
    --iScanCounter;
    bRecompute = true;
    ComputeNewData();
}

bool CWidgetTrace::hasData() const
{
    return cScanBuffer.pointCount() != 0 && !cScanBuffer.scans.isEmpty();
}

const CSingleScan<CSample> &CWidgetTrace::shownScan() const
{
    switch (eViewMode) {
    case TRC_AVERAGE: return cScanBuffer.meanScan;
    case TRC_EXP_AVERAGE: return cScanBuffer.expAverageScan;
    default: return cScanBuffer.at(0);
    }
}

bool CWidgetTrace::ComputeNewData()
{
    // Runs before the empty check, so the markers are refreshed even without a scan.
    computeMarkers();
    const CSingleScan<CSample> cScan = shownScan();
    if (cScan.isEmpty())
        return false;
    if (bCsrVEn) {
        const int n = cScan.count();
        const double dSpan = 10.0 * dTDiv;
        // Tested in double before truncating: a line that has no sample, a
        // non-finite one included, skips the gate.
        const double p1 = ((dCsrV[0] - dTStart) / dSpan) * n;
        const double p2 = ((dCsrV[1] - dTStart) / dSpan) * n;
        const double dLo = std::min(p1, p2);
        const double dHi = std::max(p1, p2);
        if (std::isfinite(p1) && std::isfinite(p2) && dLo > -1.0 && dHi < n) {
            const int iLo = int(dLo);
            const int iHi = int(dHi);
            for (int k = 0; k < 3; ++k) {
                double dSum = 0.0;
                double dMax = cScan.samples.at(iLo).valueFromIndex(k);
                for (int i = iLo; i <= iHi; ++i) {
                    const double v = cScan.samples.at(i).valueFromIndex(k);
                    dSum += v;
                    dMax = std::max(dMax, v);
                }
                dGateAvg[k] = dSum / (iHi - iLo + 1);
                dGatePeak[k] = dMax;
            }
            // The flag is only raised here; paintTraces clears it before its call, so a gate that
            // has left the data turns invalid at the next paint.
            bGateValid = true;
        }
    }
    return true;
}

void CWidgetTrace::ToRef()
{
    cRefScan = cScanBuffer.at(0);
    // The reference keeps its own time axis, so it stays at its measured times when the chart's
    // axis changes.
    dRefTStart = dTStart;
    dRefTSpan = 10.0 * dTDiv;
    std::copy(bTraceEnable, bTraceEnable + 3, bRefTraceEnable);
    update();
}

void CWidgetTrace::SetLinearMode(bool bLinear)
{
    if (bLinear == m_bLinear)
        return;
    bRecompute = true;
    iZoomDepth = 0;
    iMouseState = 0;
    setCursor(Qt::ArrowCursor);
    m_bLinear = bLinear;
    // The active range is parked in the pair of the mode being left before the other pair replaces
    // it. Level lines change unit too: 30 dBm becomes 1 W and back. A line at or below 0 W has no
    // logarithm and goes to dYMin, which by then is the lower log bound.
    if (bLinear) {
        dYLogMax = dYMax;
        dYLogMin = dYMin;
        dYMax = dYLinMax;
        dYMin = dYLinMin;
        for (double &dLine : dCsrH)
            dLine = dbmToWatt(dLine);
    } else {
        dYLinMax = dYMax;
        dYLinMin = dYMin;
        dYMax = dYLogMax;
        dYMin = dYLogMin;
        for (double &dLine : dCsrH)
            dLine = dLine > 0.0 ? 10.0 * std::log10(dLine) + 30.0 : dYMin;
    }
    emit scaling_mode_changed(m_bLinear, dYMax, dYMax - dYMin);
    update();
}

void CWidgetTrace::setOffsetdBm(double x)
{
    // A relative test: going from 10 to 10 + 1e-12 changes nothing, while going from 0 to 3 gives
    // 0 >= 3e12, which is false, and is applied.
    if (std::min(std::fabs(dOffsetdB), std::fabs(x)) >= 1e12 * std::fabs(dOffsetdB - x))
        return;
    bRecompute = true;
    dOffsetdB = x;
    dOffsetFactor = std::pow(10.0, x / 10.0);
    ComputeNewData();
}

void CWidgetTrace::SetTrigWaiting(bool bWaiting, QDateTime dtStart)
{
    dtTrigWaitStart = dtStart;
    bTrigWaiting = bWaiting;
    if (bWaiting) {
        tTrigWaitTimer.start(100);
        // The test keeps repeated waiting calls from connecting the slot twice.
        if (!m_cTrigWaitConnection)
            m_cTrigWaitConnection = connect(&tTrigWaitTimer, &QTimer::timeout, this, &CWidgetTrace::trigtimeupdate);
    } else {
        tTrigWaitTimer.stop();
        disconnect(m_cTrigWaitConnection);
        m_cTrigWaitConnection = QMetaObject::Connection();
    }
}

void CWidgetTrace::trigtimeupdate()
{
    const double dSecs = double(dtTrigWaitStart.secsTo(QDateTime::currentDateTime()));
    // The timer ticks every 100 ms but secsTo counts whole seconds, so about one tick in ten
    // repaints.
    if (dSecs != dTrigWaitSecs) {
        dTrigWaitSecs = dSecs;
        update();
    }
}

int CWidgetTrace::scaleX(double dTime, int iWidth, int iLeft) const
{
    return xScale(iWidth, iLeft)(dTime);
}

CWidgetTrace::XScale CWidgetTrace::xScale(int iWidth, int iLeft) const
{
    // Zero selects the widget's own width or margin; painting passes the size of its target
    // instead.
    const int w = iWidth == 0 ? width() : iWidth;
    const int iL = iLeft == 0 ? m_iLeftMargin : iLeft;
    return XScale{iL, dTStart, double(w - iL - m_iRightMargin), 10.0 * dTDiv};
}

double CWidgetTrace::InvscaleX(int iX) const
{
    return (iX - m_iLeftMargin) / ((width() - m_iLeftMargin - m_iRightMargin) / (10.0 * dTDiv)) + dTStart;
}

int CWidgetTrace::scaleY(double dValue, int iHeight, int iTop) const
{
    return yScale(iHeight, iTop)(dValue);
}

CWidgetTrace::YScale CWidgetTrace::yScale(int iHeight, int iTop) const
{
    const int h = iHeight == 0 ? height() : iHeight;
    const int iT = iTop == 0 ? m_iTopMargin : iTop;
    // Pixels per level unit: 280 pixels for 100 dB give 2.8. Linear mode counts up from dYMin at
    // the bottom edge, log mode down from dYMax at the top edge. InvscaleY must mirror both cases.
    const double k = double(h - iT - m_iBottomMargin) / (dYMax - dYMin);
    if (m_bLinear)
        return YScale{true, h - m_iBottomMargin, dYMin, k};
    return YScale{false, iT, dYMax, k};
}

double CWidgetTrace::InvscaleY(double dY) const
{
    const double k = double(height() - m_iTopMargin - m_iBottomMargin) / (dYMax - dYMin);
    if (m_bLinear)
        return dYMin + (height() - m_iBottomMargin - dY) / k;
    return dYMax - (dY - m_iTopMargin) / k;
}
