#pragma once

#include <QLine>
#include <QPoint>
#include <QRect>
#include <QVector>

// Thinning of what a trace paints, so that a trace costs the painter about
// as much as the pixels it covers.
namespace TracePath
{
// The path cPath (integer pixels, left to right) with each run of points in
// one pixel column reduced to its first, lowest, highest and last point, in
// the order they occur, without repeating a point. Drawn segment by segment
// with a pen one pixel wide, without antialiasing, it covers the same pixels.
void reduceColumns(const QVector<QPoint> &cPath, QVector<QPoint> &cReduced);

// The segments from each point of cPath to the next.
void segments(const QVector<QPoint> &cPath, QVector<QLine> &cLines);

// Removes the dots outside cClip and every repeat of a pixel, keeping the
// first; order otherwise kept.
void uniqueDots(QVector<QPoint> &cDots, const QRect &cClip);
} // namespace TracePath
