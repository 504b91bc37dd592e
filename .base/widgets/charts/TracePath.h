#pragma once

#include <QLine>
#include <QPoint>
#include <QRect>
#include <QVector>

#include <vector>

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

// Dots collected as uniqueDots leaves them, one by one: those inside the
// clip, each pixel once, in the order first added. Kept from paint to paint,
// it reuses its memory.
class DotSet
{
public:
    // Empties the set and clips it to cClip.
    void reset(const QRect &cClip);

    void add(const QPoint &cDot)
    {
        const qint64 iX = qint64(cDot.x()) - m_cClip.left();
        const qint64 iY = qint64(cDot.y()) - m_cClip.top();
        if (iX < 0 || iY < 0 || iX >= m_iWidth || iY >= m_iHeight)
            return;
        unsigned char &cTaken = m_cTaken[size_t(iY * m_iWidth + iX)];
        if (cTaken)
            return;
        cTaken = 1;
        m_cDots.push_back(cDot);
    }

    const QPoint *dots() const { return m_cDots.data(); }
    int count() const { return int(m_cDots.size()); }

private:
    QRect m_cClip;
    qint64 m_iWidth = 0;
    qint64 m_iHeight = 0;
    std::vector<unsigned char> m_cTaken; // per pixel of the clip: holds a dot
    std::vector<QPoint> m_cDots;
};
} // namespace TracePath
