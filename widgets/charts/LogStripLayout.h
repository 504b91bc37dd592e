#pragma once

#include <QRect>
#include <QString>

class QFontMetrics;

// Where a strip of the log chart writes its texts: MAX and MIN in two rows
// at the plot's left, the legend chip at its right, the title centred and
// the waiting note in the middle. No text meets another: where the strip is
// too narrow the legend goes below the extremes or is shortened, the title
// moves beside MIN or is left out, and the waiting note goes below the
// rows or is left out; in that order of importance.
struct CLogStripLayout
{
    static const int s_iRowHeight = 18;

    QRect cMax;
    QString sMax;
    QRect cMin;
    QString sMin;
    // Null rectangles, and empty texts, for the texts left out.
    QRect cLegend;
    QString sLegend;
    QRect cTitle;
    QString sTitle;
    QRect cWaiting;
    QString sWaiting;

    // The strip of iPlotWidth from iPlotLeft, iHeight high from iTop, in the
    // font of cMetrics; sWaiting empty when no note is wanted.
    static CLogStripLayout make(const QFontMetrics &cMetrics, int iPlotLeft, int iPlotWidth, int iTop, int iHeight,
                                const QString &sMax, const QString &sMin, const QString &sLegend,
                                const QString &sTitle, const QString &sWaiting);
    // The plot width at which the extremes of sWidest and the whole legend
    // stand side by side.
    static int neededPlotWidth(const QFontMetrics &cMetrics, const QString &sWidest, const QString &sLegend);
    // Whether two boxes meet, or stand closer than a few pixels side by side.
    static bool meet(const QRect &a, const QRect &b);
};
