/*
 * Paints the marker arrows with their value boxes, the readings frame, the arrows for mouse
 * actions and a centre message. paintMarkers works through these in that order, so later items lie
 * over earlier ones. Marker levels are converted to the display unit before use, and relative
 * values come from the reference marker or from another delta marker. paintReadingsFrame turns the
 * entries collected in the PaintContext into a table and writes the corrected scroll position back
 * to the widget.
 */
#include "CWidgetTrace.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

void CWidgetTrace::paintMarkers(PaintContext &c)
{
    QPainter &p = c.p;
    const QString sDelta(QChar(0x0394));
    if (cScanBuffer.pointCount() > 0 && bMarkerDisplay && bLabelsEn) {
        const QRect cM = QFontMetrics(c.cFont).boundingRect(QStringLiteral("M"));
        const int w = cM.width();
        const int h = cM.height();
        const CDlgMarkers::CMarkerSettings &t = tMarker;
        // Only the arrow is clamped: with Ymax at 20, a level of 25 is drawn at 20 while its box
        // still reads 25.
        const auto clamped = [&c](double L) { return std::min(c.Ymax, std::max(c.Ymin, L)); };
        // The range test keeps an unknown trace number from indexing outside sTraceName.
        const auto traceName = [this](int iTrace, int iChars) {
            return iTrace >= 0 && iTrace <= 2 ? sTraceName[iTrace].left(iChars) : QString();
        };
        const QColor cPrimary = color(CColorRepository::PrimaryMarker);
        const QColor cSecondary = color(CColorRepository::SecondaryMarker);

        if (t.bRefEnabled) {
            const int x = px(c, t.dRefPosTime);
            const double L = ConvertToTargetScale(t.dRefPosLevel);
            const bool bKnownTrace = t.iRefTrace >= 0 && t.iRefTrace <= 2;
            const QString sTrace = bKnownTrace ? traceName(t.iRefTrace, 5) + "| " : QString(" ??  | ");
            if (t.bRefValid) {
                if (c.plotLeft <= x && x <= c.plotRight)
                    drawArrow(p, x, py(c, clamped(L)), ArrowDown, cPrimary, false, h, w, false);
                emitBox(c, "Ref. Mkr", "    T| " + TimeToString(t.dRefPosTime) + "    ",
                        sTrace + LevelToString(L, false, 2, false), t.bRefAutoPeak ? "    |(Auto Pk)" : "");
            } else {
                if (x < c.plotLeft)
                    drawArrow(p, c.plotLeft, c.y0 + 48, ArrowLeft, cPrimary, true, 5, 5, false);
                else if (x > c.plotRight)
                    drawArrow(p, c.plotRight, c.y0 + 48, ArrowRight, cPrimary, true, 5, 5, false);
                emitBox(c, "Ref. Mkr", "    T| ---", sTrace + "---", QString());
            }
        }

        // Arrows go by bDeltaValid alone, while the boxes in the next loop go by bDeltaEnabled, so
        // that an enabled marker without data still gets a box saying so.
        for (int k = 1; k <= 4; ++k) {
            const int i = k - 1;
            if (!t.bDeltaValid[i])
                continue;
            const int x = px(c, t.dDeltaPosTime[i]);
            const double L = ConvertToTargetScale(t.dDeltaPosLevel[i]);
            if (c.plotLeft <= x && x <= c.plotRight) {
                const int y = py(c, clamped(L));
                drawArrow(p, x, y, ArrowUp, cSecondary, false, h, w, false);
                // The number is written over the arrow in the panel background colour, so the
                // arrow has to be drawn first.
                p.setPen(QPen(color(CColorRepository::PanelBackground), 1));
                p.drawText(QRect(x - w / 2, y, w, h), Qt::AlignCenter, QString("%1").arg(k));
            } else if (x < c.plotLeft) {
                // Each marker has its own height at the plot edge, from y0 + 48 for marker 1 to y0
                // + 78 for marker 4, so that several markers on one side stay apart.
                drawArrow(p, c.plotLeft, c.y0 + 48 + 10 * (k - 1), ArrowLeft, cSecondary, true, 5, 5, false);
            } else {
                drawArrow(p, c.plotRight, c.y0 + 48 + 10 * (k - 1), ArrowRight, cSecondary, true, 5, 5, false);
            }
        }

        for (int k = 1; k <= 4; ++k) {
            const int i = k - 1;
            if (!t.bDeltaEnabled[i])
                continue;
            // 0 relates the marker to the reference, 1 to 4 to the delta marker of that number,
            // stored at index r - 1.
            const int r = t.iDeltaRef[i];
            const QString sTitle =
                QString("Mkr %1|").arg(k) + (r == 0 ? QString("to Ref") : QString("to %1").arg(r));
            if (!t.bDeltaValid[i]) {
                emitBox(c, sTitle, "  |invalid", "  |data", QString());
                continue;
            }
            // A valid marker has a valid relation of 0 to 4 (the reference or a valid delta).
            if (r != 0 && (r < 1 || r > 4 || !t.bDeltaValid[r - 1])) {
                emitBox(c, sTitle, "  |invalid", "  |reference", QString());
                continue;
            }
            const double L = ConvertToTargetScale(t.dDeltaPosLevel[i]);
            const double dTime = t.dDeltaPosTime[i];
            const double Lr = ConvertToTargetScale(r == 0 ? t.dRefPosLevel : t.dDeltaPosLevel[r - 1]);
            const double tr = r == 0 ? t.dRefPosTime : t.dDeltaPosTime[r - 1];
            if (t.eDeltaMode[i] == CDlgMarkers::MRK_FIXED_TIME) {
                QString sRatio;
                // On a logarithmic scale the ratio is the difference of the levels; in linear mode
                // it is a percentage, so 0.5 W against 2 W gives 25.0 %. A relation level of 0
                // shows dashes instead of dividing by it.
                if (!m_bLinear)
                    sRatio = " " + sDelta + "P|  " + LevelToString(L - Lr, true, 3, false);
                else if (Lr == 0.0)
                    sRatio = " " + sDelta + "P|------- %";
                else
                    sRatio = " " + sDelta + QString::asprintf("P|%7.1f %%", 100.0 * L / Lr);
                emitBox(c, sTitle, "  P|  " + LevelToString(L, false, 3, false), sRatio,
                        " " + sDelta + "T|  " + TimeToString(dTime - tr));
            } else {
                const bool bPeak = t.eDeltaMode[i] == CDlgMarkers::MRK_NEXT_PEAK_BACK ||
                                   t.eDeltaMode[i] == CDlgMarkers::MRK_NEXT_PEAK_FWD;
                // The time distance is shown without its sign here, unlike in the fixed time mode.
                // The last field gives the dB value held in the marker settings, not a difference
                // computed from the two levels.
                emitBox(c, sTitle, " " + sDelta + "T|  " + TimeToString(std::fabs(dTime - tr)),
                        traceName(t.iDeltaTrace[i], 2) + "|  " + LevelToString(L, false, 3, false),
                        bPeak ? QString("|(Next Pk)") : " " + sDelta + QString("P|  %1 dB").arg(t.dDeltaLevel[i]));
            }
        }
    }

    // The frame shows what c.cReadings holds at this moment, so whatever adds entries, such as
    // paintPulse, has to run earlier.
    if (bReadingsRight)
        paintReadingsFrame(c);

    const QColor cGrid = color(CColorRepository::GridLines);
    if (iMouseState == 2) {
        drawArrow(p, px(c, dGrabTime), py(c, dGrabLevel), ArrowUpDown, cGrid, true, 10, 10, false);
    } else if (iMouseState == 4) {
        const int p1 = px(c, dZoomTime1) - c.x0 - c.left;
        const int p2 = px(c, dZoomTime2) - c.x0 - c.left;
        // The offset taken off p1 and p2 is added back here, leaving the pixel midpoint of the two
        // zoom times, whichever of them comes first.
        drawArrow(p, c.x0 + c.left + p1 + (p2 - p1) / 2, c.y0 + (c.H - c.top - c.bottom) / 2, ArrowLeftRight,
                  cGrid, true, 10, 10, false);
    }
    if (!sCenterText.isEmpty())
        drawCenterMessage(p, sCenterText, c.plotLeft, c.plotRight, c.plotTop, c.plotBottom,
                          color(CColorRepository::CursorLine));
}

void CWidgetTrace::paintReadingsFrame(PaintContext &c)
{
    const int n = c.cReadings.size();
    // Scrolling stops with five entries left: of 12 entries, a position of 20 becomes 7. With
    // fewer than five, n - 5 is negative and the outer max gives 0. Storing the result keeps the
    // position from running on past the end.
    const int f = std::max(0, std::min(int(iReadingsScroll), n - 5));
    iReadingsScroll = f;
    QStringList cLabels;
    QStringList cValues;
    for (int i = f; i < n; ++i) {
        if (i == f && f > 0) {
            cLabels << tr("...");
            cValues << QString();
        }
        const QString &s = c.cReadings.at(i);
        if (s.trimmed().isEmpty())
            continue;
        // "|  33.30 %" gives an empty label and the value "33.30 %"; an entry without a bar gives
        // a label only, and text behind a second bar is dropped.
        cLabels << s.section('|', 0, 0).trimmed();
        cValues << s.section('|', 1, 1).trimmed();
    }
    drawTable(c.p, c.plotTop, c.x0 + c.W - 235, "Readings", cLabels, cValues, 230, c.plotHeight, 25);
}
