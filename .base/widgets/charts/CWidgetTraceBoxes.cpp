/*
 * Composes the reading boxes of the trace chart from the current view mode, scan buffer, gate
 * results and cursor lines. paintBoxes picks the boxes and formats their rows as label and value
 * joined by a bar; emitBox then routes each box. The route depends on bReadingsRight: the box is
 * either queued in the paint context's readings list or drawn at once.
 */
#include "CWidgetTrace.h"

#include "ChartBoxes.h"

#include <cmath>

// A queued box adds four strings even when a row is empty, so the list keeps a stride of four. A
// drawn box returns the x where the next one starts, so the order of calls is the order on screen.
void CWidgetTrace::emitBox(PaintContext &c, const QString &sTitle, const QString &sRow1, const QString &sRow2,
                           const QString &sRow3)
{
    if (bReadingsRight)
        c.cReadings << sTitle << sRow1 << sRow2 << sRow3;
    else
        c.iBoxX = drawChartBox(*this, c.p, c.iBoxTop, c.iBoxX, sTitle, sRow1, sRow2, sRow3, c.iRightLimit);
}

void CWidgetTrace::paintBoxes(PaintContext &c)
{
    const QString sDelta(QChar(0x0394));
    c.cReadings.clear();
    if (bLabelsEn && !bReadingsHidden) {
        const int iScans = cScanBuffer.scans.size();
        QString sView;
        switch (eViewMode) {
        case TRC_NORMAL: sView = "View|NORM"; break;
        case TRC_ENVELOPE: sView = QString("View|ENV %1").arg(iScans); break;
        // The count shown stops at 32: with 50 scans in the buffer it reads 32, with 10 it reads
        // 10.
        case TRC_DOTS: sView = QString("View|DOTS %1").arg(std::min(iScans, 32)); break;
        case TRC_AVERAGE: sView = "View|MOV AVG"; break;
        case TRC_EXP_AVERAGE: sView = "View|EXP AVG"; break;
        }
        QString sTime;
        // Waiting for a trigger takes precedence over the measurement time. The cast drops the
        // fraction, so 2.9 s shows as 2.
        if (bTrigWaiting)
            sTime = QString("Trig?|%1 s").arg(qint64(dTrigWaitSecs));
        else if (bInfoMeasTime)
            sTime = QString("AcqT|%1 ms").arg(lInfoMeasTime);
        emitBox(c, QString("Measure|") + (bStarted ? "RUN" : "STOP"),
                QString("Points|%1").arg(cScanBuffer.pointCount()), sView, sTime);
    }
    // Without labels the bottom band is not reserved: the box stays in the readings list only.
    if (tFqxData.valid && (bLabelsEn || bReadingsRight)) {
        QString sFilter = "Filter|";
        if (tFqxData.filter == FQX_FILTER_FLAT)
            sFilter += tr("Flat ");
        else if (tFqxData.filter == FQX_FILTER_NORM)
            sFilter += tr("Norm ");
        emitBox(c, "FQX", sFilter, "BWidth|" + ValueToString(tFqxData.resBandwidth, "Hz", 3, true),
                QString("Att|%1").arg(int(tFqxData.attenuation + 0.5)));
    }
    if (bCsrVEn && bLabelsEn) {
        emitBox(c, "Time Gate", "  1|  " + TimeToString(dCsrV[0]), "  2|  " + TimeToString(dCsrV[1]),
                "  " + sDelta + "|  " + TimeToString(std::fabs(dCsrV[1] - dCsrV[0])));
        QString asRows[3];
        if (!bOTAMode) {
            const QString sName1 = sTraceName[0].left(2);
            const QString sName2 = sTraceName[1].left(2);
            if (bGateValid) {
                // Both values are converted first, so the signed difference below is in the
                // displayed scale: -10 and -7 give 3.
                const double a = ConvertToTargetScale(dGateAvg[0]);
                const double b = ConvertToTargetScale(dGatePeak[1]);
                asRows[0] = sName1 + "|  " + LevelToString(a, false, 2, false);
                asRows[1] = sName2 + "|  " + LevelToString(b, false, 2, false);
                asRows[2] = "  " + sDelta + "|  " + LevelToString(b - a, true, 2, false) + "   ";
            } else {
                asRows[0] = sName1 + "|  ---";
                asRows[1] = sName2 + "|  ---";
                asRows[2] = "  " + sDelta + "|  ---";
            }
        } else {
            for (int k = 0; k < 3; ++k)
                asRows[k] = sTraceName[k].left(5) + "| " +
                            (bGateValid ? LevelToString(ConvertToTargetScale(dGateAvg[k]), false, 2, false)
                                        : QString("---"));
        }
        emitBox(c, "Gated Meas.", asRows[0], asRows[1], asRows[2]);
    }
    // The level lines are already stored in axis units, as dragTo and cm_llines_to_win set them,
    // so they skip ConvertToTargetScale.
    if (bCsrHEn && bLabelsEn) {
        emitBox(c, "Level Lines", "  1|  " + LevelToString(dCsrH[0], false, 3, true),
                "  2|  " + LevelToString(dCsrH[1], false, 3, true),
                "  " + sDelta + "|  " + LevelToString(std::fabs(dCsrH[0] - dCsrH[1]), true, 3, true) + "   ");
    }
}
