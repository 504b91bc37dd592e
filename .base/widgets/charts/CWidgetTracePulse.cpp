/*
 * Paints the modulation depth between two level cursors, a table of pulse results and marks on the
 * trace. paintPulse decides what appears: with valid data it takes labels and values from
 * pulseRows, then has paintPulseMarks draw diamonds and ticks. A NaN result becomes dashes in the
 * table, and marks that need it are left out. The PaintContext carries the painter, the box
 * position and the collected readings through these steps.
 */
#include "CWidgetTrace.h"

#include "ChartBoxes.h"

#include <QPainter>

#include <cmath>

namespace {

// NaN is the one value that differs from itself, so this rejects NaN but lets infinities pass.
bool isNumber(double d)
{
    return d == d;
}

} // namespace

void CWidgetTrace::paintPulse(PaintContext &c)
{
    QPainter &p = c.p;
    if (bCsrHEn && bLabelsEn && bModDepth) {
        const auto watts = [this](double dLevel) {
            return m_bLinear ? dLevel : std::pow(10.0, (dLevel - 30.0) / 10.0);
        };
        // Depth compares amplitudes, which go with the square root of power, so both levels are
        // needed in watts first. For 4 W and 1 W the roots are 2 and 1, giving 1 * 100 / 3 = 33.33
        // %. A level below 0 W has a NaN root and ends as dashes.
        const double r1 = std::sqrt(watts(dCsrH[0]));
        const double r2 = std::sqrt(watts(dCsrH[1]));
        const double dDepth = std::fabs(r1 - r2) * 100.0 / (r1 + r2);
        // Both lines at 0 W or below have no depth.
        const QString sDepth = std::isfinite(dDepth) ? QString::asprintf("%7.2f %c", dDepth, '%') : QString("---");
        // Entries for the frame read label|value: the title has no value, the depth has no label,
        // and paintReadingsFrame skips the two empty ones.
        if (bReadingsRight)
            c.cReadings << "Modulation Depth" << "|" + sDepth << QString() << QString();
        else
            c.iBoxX = drawChartBoxJumbo(*this, p, c.iBoxTop, c.iBoxX, "Modulation Depth", sDepth, c.iRightLimit);
    }
    if (!bViewPulseMeas)
        return;
    QStringList cLabels;
    QStringList cValues;
    if (cScanBuffer.pointCount() <= 0 || cScanBuffer.scans.isEmpty() || !tPulseMeas.bValid) {
        cLabels << QString(13, ' ');
        cValues << "   No Data";
    } else {
        // A table row is one index in both lists, so pulseRows appends a value for each label it
        // returns.
        cLabels = pulseRows(cValues);
        paintPulseMarks(c);
    }
    drawTable(p, c.plotTop, c.x0 + c.W - 235, "Pulse Measurement", cLabels, cValues, 230, c.plotHeight, 25);
}

QStringList CWidgetTrace::pulseRows(QStringList &cValues) const
{
    const TPulseSettings &s = tPulseSettings;
    const TPulseMeasData &m = tPulseMeas;
    QStringList cLabels;
    const auto row = [&](const char *pszLabel, const QString &sValue) {
        cLabels << pszLabel;
        cValues << sValue;
    };
    const auto separator = [&]() {
        cLabels << QString(12, ' ');
        cValues << QString(12, ' ');
    };
    // sText is already built when v is tested, so the formatters also run on NaN and only their
    // text is dropped.
    const auto orDashes = [](double v, const QString &sText) { return isNumber(v) ? sText : QString("---"); };
    const auto percent = [&](double v) { return orDashes(v, PercentageToString(v, 2)); };
    const auto time = [&](double v) { return orDashes(v, TimeToString(v)); };
    const auto power = [&](double v) { return orDashes(v, LevelToString(ConvertToTargetScale(v), false, 2, false)); };
    const QString sUnit = s.bVoltage ? " V" : " W";

    static const char *const s_apszAlgorithms[] = {"Histogram", "Integration", "Peak"};
    // An unknown algorithm still gives a value, so that the table is drawn.
    row("Algorithm", s.iAlgorithm >= 0 && s.iAlgorithm <= 2 ? QString(s_apszAlgorithms[s.iAlgorithm]) : "?");
    if (m.bEquivSampling)
        row("Equiv Sampling", TimeToString(m.dEquivSamplingRes));
    row("High Level", PercentageToString(s.dHighLevel, 2) + sUnit);
    row("Mid Level", PercentageToString(s.dMidLevel, 2) + sUnit);
    row("Low Level", PercentageToString(s.dLowLevel, 2) + sUnit);
    // Separators do not depend on the options, so a group with everything switched off leaves two
    // blank rows together.
    separator();
    if (s.bShowDutyCycle)
        row("Duty Cycle", percent(m.dDutyCycle));
    if (s.bShowPulseDuration)
        row("Pulse Duration", time(m.dPulseDuration));
    if (s.bShowPulsePeriod)
        row("Pulse Period", time(m.dPulsePeriod));
    separator();
    if (s.bShowRiseTime)
        row("Rise Time", time(m.dRiseTime));
    // The rise time option brings the edge time with it. An edge at 2 us with dTrgOffset at 3 us
    // adds a second row of 5 us; at offset 0 that row would only repeat the first.
    if (s.bShowRisingEdge || s.bShowRiseTime) {
        row("Rising Edge", time(m.dRisingEdge));
        if (dTrgOffset != 0.0)
            row("  To Phys Trig", orDashes(m.dRisingEdge, TimeToString(m.dRisingEdge + dTrgOffset)));
    }
    if (s.bShowRiseOvershoot)
        row("Overshoot", percent(m.dRiseOvershoot));
    separator();
    if (s.bShowFallTime)
        row("Fall Time", time(m.dFallTime));
    if (s.bShowFallingEdge || s.bShowFallTime) {
        row("Falling Edge", time(m.dFallingEdge));
        if (dTrgOffset != 0.0)
            row("  To Phys Trig", orDashes(m.dFallingEdge, TimeToString(m.dFallingEdge + dTrgOffset)));
    }
    if (s.bShowFallUndershoot)
        row("Overshot", percent(m.dFallUndershoot));
    separator();
    if (s.bShowAvgPower)
        row("Average Power", power(m.dAvgPower));
    if (s.bShowMinPower)
        row("Minimum Power", power(m.dMinPower));
    if (s.bShowPeakPower)
        row("Peak Power", power(m.dPeakPower));
    if (s.bShowTopPower)
        row("Top Power", power(m.dTopPower));
    if (s.bShowBasePower)
        row("Base Power", power(m.dBasePower));
    if (s.bShowHighRefPower)
        row("High Ref. Power", power(m.dHighRefPower));
    if (s.bShowMidRefPower)
        row("Mid Ref. Power", power(m.dMidRefPower));
    if (s.bShowLowRefPower)
        row("Low Ref. Power", power(m.dLowRefPower));
    return cLabels;
}

void CWidgetTrace::paintPulseMarks(PaintContext &c)
{
    QPainter &p = c.p;
    const TPulseMeasData &m = tPulseMeas;
    const auto yPower = [&](double dPower) { return py(c, ConvertToTargetScale(dPower)); };
    const QColor cPrimary = color(CColorRepository::PrimaryMarker);
    const QColor cSecondary = color(CColorRepository::SecondaryMarker);
    if (isNumber(m.dRisingEdge) && isNumber(m.dPulsePeriod) && isNumber(m.dMidRefPower))
        drawArrow(p, px(c, m.dRisingEdge + m.dPulsePeriod), yPower(m.dMidRefPower), ArrowDiamond, cPrimary, false, 3,
                  3, false);
    if (isNumber(m.dRisingEdge) && isNumber(m.dMidRefPower))
        drawArrow(p, px(c, m.dRisingEdge), yPower(m.dMidRefPower), ArrowDiamond, cSecondary, false, 3, 3, false);
    if (isNumber(m.dFallingEdge) && isNumber(m.dMidRefPower))
        drawArrow(p, px(c, m.dFallingEdge), yPower(m.dMidRefPower), ArrowDiamond, cSecondary, false, 3, 3, false);

    const int N = cScanBuffer.pointCount();
    if (N < 2)
        return; // one point per scan has no sample times
    p.setPen(QPen(cSecondary, 1.0, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
    const CSingleScan<CSample> &cScan = cScanBuffer.at(0);
    const double dSpan = 10 * dTDiv;
    // Searches from an edge time towards iStep for the first sample that
    // passes fnTest, and ticks it at the level of dPower.
    const auto tick = [&](double dEdge, double dPower, int iStep, bool bAtLeast) {
        if (!isNumber(dEdge) || !isNumber(dPower))
            return;
        const double dStart = N * (dEdge - dTStart) / dSpan;
        // Tested before the cast, since an int cannot hold a huge or infinite quotient, and
        // written so that NaN fails too. A start of -0.5 passes and truncates to sample 0.
        if (!(dStart > -1.0 && dStart < N))
            return;
        for (int i = int(dStart); i >= 0 && i < N; i += iStep) {
            const double v = cScan.at(i).valueFromIndex(0);
            if (bAtLeast ? v >= dPower : v <= dPower) {
                // Sample 0 lies at dTStart and sample N - 1 at the end of the ten divisions; N of
                // at least 2 keeps the divisor above 0.
                const int x = px(c, dTStart + i * dSpan / (N - 1));
                const int y = yPower(dPower);
                p.drawLine(x - 10, y, x + 10, y);
                return;
            }
        }
    };
    // From the rising edge the high level is sought forwards and the low level backwards; at the
    // falling edge the directions swap. A search that runs off the scan draws no tick.
    tick(m.dRisingEdge, m.dHighRefPower, 1, true);
    tick(m.dRisingEdge, m.dLowRefPower, -1, false);
    tick(m.dFallingEdge, m.dHighRefPower, -1, true);
    tick(m.dFallingEdge, m.dLowRefPower, 1, false);
}
