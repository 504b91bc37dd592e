/*
 * Places the texts of one strip by trying boxes in turn. The two extremes are set without a test;
 * the legend, the title and the note then each take the first candidate that lies in the strip and
 * meets no box taken so far. The struct being filled is also the record of what is taken, so the
 * order of the blocks in make decides which text gives way. Callers can use neededPlotWidth
 * beforehand to find a width without shortening.
 */
#include "LogStripLayout.h"

#include "CWidgetBase.h"

#include <QFontMetrics>

#include <algorithm>
#include <initializer_list>

namespace {

const int c_iInset = 5;      // the texts keep this far from the plot's sides
const int c_iGap = 4;        // between two texts side by side
const int c_iWaitingWidth = 200;
const int c_iWaitingHeight = 24;

int extremesWidth(const QFontMetrics &m, const QString &sMax, const QString &sMin)
{
    return std::max(m.boundingRect(sMax).width(), m.boundingRect(sMin).width()) + 5;
}

} // namespace

bool CLogStripLayout::meet(const QRect &a, const QRect &b)
{
    // Box a grows by 2 pixels at each side, so with a ending at x 100 a box from 102 meets it and
    // one from 103 does not. Rows are not widened vertically: boxes in neighbouring rows may
    // touch.
    return !a.isNull() && !b.isNull() && a.adjusted(-c_iGap / 2, 0, c_iGap / 2, 0).intersects(b);
}

int CLogStripLayout::neededPlotWidth(const QFontMetrics &cMetrics, const QString &sWidest, const QString &sLegend)
{
    return c_iInset + extremesWidth(cMetrics, sWidest, sWidest) + c_iGap
           + CWidgetBase::legendChip(cMetrics, sLegend, 0, 0, s_iRowHeight).width() + c_iInset;
}

CLogStripLayout CLogStripLayout::make(const QFontMetrics &cMetrics, int iPlotLeft, int iPlotWidth, int iTop,
                                      int iHeight, const QString &sMax, const QString &sMin, const QString &sLegend,
                                      const QString &sTitle, const QString &sWaiting)
{
    CLogStripLayout c;
    const int iRight = iPlotLeft + iPlotWidth - c_iInset;
    const int iBottom = iTop + iHeight; // first row below the strip
    // With iTop 100 the rows start at 102, 120 and 138.
    const auto row = [iTop](int iRow) { return iTop + 2 + s_iRowHeight * iRow; };
    const auto inStrip = [&](const QRect &r) {
        return r.left() >= iPlotLeft && r.right() <= iPlotLeft + iPlotWidth - 1 && r.bottom() < iBottom;
    };
    const auto isFree = [&c](const QRect &r) {
        // Boxes not placed yet are still null, which meet reports as not meeting, so the same test
        // serves at each stage.
        for (const QRect &cTaken : {c.cMax, c.cMin, c.cLegend, c.cTitle})
            if (meet(r, cTaken))
                return false;
        return true;
    };

    const int wExtremes = extremesWidth(cMetrics, sMax, sMin);
    c.cMax = QRect(iPlotLeft + c_iInset, row(0), wExtremes, s_iRowHeight);
    c.sMax = sMax;
    c.cMin = QRect(iPlotLeft + c_iInset, row(1), wExtremes, s_iRowHeight);
    c.sMin = sMin;

    // The legend at the right of MAX, else below MIN, else shortened.
    for (const int iRow : {0, 2}) {
        // Row 1 is not tried for the legend; row 2 is the one below MIN.
        const QRect r = CWidgetBase::legendChip(cMetrics, sLegend, iRight, row(iRow), s_iRowHeight);
        if (inStrip(r) && isFree(r)) {
            c.cLegend = r;
            c.sLegend = sLegend;
            break;
        }
    }
    if (c.cLegend.isNull()) {
        // The room runs from the gap after MAX to the right inset, less 2 pixels and the width of
        // one M.
        const int iRoom = iRight - (c.cMax.right() + c_iGap) - 2 - cMetrics.horizontalAdvance(QLatin1Char('M'));
        const QString sShort = cMetrics.elidedText(sLegend, Qt::ElideRight, iRoom);
        const QRect r = CWidgetBase::legendChip(cMetrics, sShort, iRight, row(0), s_iRowHeight);
        // A text cut down to a lone ellipsis is not worth a chip; the legend then stays null.
        if (sShort.size() > 1 && inStrip(r) && isFree(r)) {
            c.cLegend = r;
            c.sLegend = sShort;
        }
    }

    // The title centred on the first row, else centred or at the right beside MIN.
    const int wTitle = cMetrics.boundingRect(sTitle).width() + 5;
    const int iCentre = iPlotLeft + iPlotWidth / 2 - wTitle / 2;
    for (const QRect &r : {QRect(iCentre, row(0), wTitle, s_iRowHeight), QRect(iCentre, row(1), wTitle, s_iRowHeight),
                           QRect(iRight - wTitle, row(1), wTitle, s_iRowHeight)}) {
        if (inStrip(r) && isFree(r)) {
            c.cTitle = r;
            c.sTitle = sTitle;
            break;
        }
    }

    if (sWaiting.isEmpty())
        return c;
    // The note in the middle of the strip, else below the rows in use.
    const int wNote = std::min(c_iWaitingWidth, iPlotWidth - 2 * c_iInset);
    // The text gets 8 pixels less than its box: a plot 150 wide gives a box of 140 and 132 for the
    // text.
    c.sWaiting = cMetrics.horizontalAdvance(sWaiting) + 8 <= wNote
                     ? sWaiting
                     : cMetrics.elidedText(sWaiting, Qt::ElideRight, wNote - 8);
    const int iLeft = iPlotLeft + iPlotWidth / 2 - wNote / 2;
    // The fallback row starts under the lowest box in use, which is the legend when it went to row
    // 2.
    int iBelow = c.cMin.bottom();
    for (const QRect &cTaken : {c.cLegend, c.cTitle})
        if (!cTaken.isNull())
            iBelow = std::max(iBelow, cTaken.bottom());
    for (const QRect &r : {QRect(iLeft, iTop + iHeight / 2 - 7, wNote, c_iWaitingHeight),
                           QRect(iLeft, iBelow + 2, wNote, c_iWaitingHeight)}) {
        if (c.sWaiting.size() > 1 && inStrip(r) && isFree(r)) {
            c.cWaiting = r;
            break;
        }
    }
    return c;
}
