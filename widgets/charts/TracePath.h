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
// A path given point by point (integer pixels, left to right) with each run
// of points in one pixel column reduced to its first, lowest, highest and
// last point, in the order they occur, without repeating a point. Drawn
// segment by segment with a pen one pixel wide, without antialiasing, it
// covers the pixels of the whole path. Kept from paint to paint, it reuses
// its memory.
class ColumnPath
{
public:
    // Starts an empty path.
    void clear();

    void add(const QPoint &c)
    {
        if (m_bOpen && c.x() == m_cFirst.x()) {
            ++m_iIndex;
            if (c.y() < m_cLow.y()) {
                m_cLow = c;
                m_iLow = m_iIndex;
            }
            if (c.y() > m_cHigh.y()) {
                m_cHigh = c;
                m_iHigh = m_iIndex;
            }
            m_cLast = c;
            return;
        }
        closeColumn();
        m_bOpen = true;
        m_cFirst = m_cLow = m_cHigh = m_cLast = c;
        m_iIndex = m_iLow = m_iHigh = 0;
    }

    // The reduced path of the points added since clear.
    const QVector<QPoint> &points();

private:
    void closeColumn();
    void keep(const QPoint &c)
    {
        if (m_cPoints.isEmpty() || m_cPoints.constLast() != c)
            m_cPoints.append(c);
    }

    QVector<QPoint> m_cPoints; // of the closed columns
    bool m_bOpen = false;      // a column is being added to
    QPoint m_cFirst, m_cLow, m_cHigh, m_cLast;
    int m_iIndex = 0, m_iLow = 0, m_iHigh = 0; // within the column
};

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
