/*
 * Thins point lists before they are painted. reduceColumns shortens a path column by column,
 * segments turns a path into lines, and uniqueDots runs its dots through a DotSet, which marks
 * taken pixels in a byte map of the clip.
 */
#include "TracePath.h"

#include <algorithm>
#include <vector>

namespace TracePath
{
void reduceColumns(const QVector<QPoint> &cPath, QVector<QPoint> &cReduced)
{
    // Cleared before cPath is read, so the two must be different vectors.
    cReduced.clear();
    const int n = cPath.size();
    const QPoint *p = cPath.constData();
    const auto append = [&cReduced](const QPoint &c) {
        if (cReduced.isEmpty() || cReduced.constLast() != c)
            cReduced.append(c);
    };
    for (int i = 0; i < n;) {
        const int x = p[i].x();
        int iLow = i;
        int iHigh = i;
        int k = i + 1;
        for (; k < n && p[k].x() == x; ++k) {
            if (p[k].y() < p[iLow].y())
                iLow = k;
            if (p[k].y() > p[iHigh].y())
                iHigh = k;
        }
        append(p[i]);
        // Ordering by index keeps the path's direction: y values 5, 9, 2, 7 in one column stay 5,
        // 9, 2, 7.
        append(p[std::min(iLow, iHigh)]);
        append(p[std::max(iLow, iHigh)]);
        append(p[k - 1]);
        i = k;
    }
}

void segments(const QVector<QPoint> &cPath, QVector<QLine> &cLines)
{
    cLines.resize(std::max(0, cPath.size() - 1));
    for (int i = 1; i < cPath.size(); ++i)
        cLines[i - 1] = QLine(cPath.at(i - 1), cPath.at(i));
}

void uniqueDots(QVector<QPoint> &cDots, const QRect &cClip)
{
    DotSet cSet;
    cSet.reset(cClip);
    for (const QPoint &c : qAsConst(cDots))
        cSet.add(c);
    cDots = QVector<QPoint>(cSet.dots(), cSet.dots() + cSet.count());
}

void DotSet::reset(const QRect &cClip)
{
    const qint64 iWidth = cClip.isEmpty() ? 0 : cClip.width();
    const qint64 iHeight = cClip.isEmpty() ? 0 : cClip.height();
    // With an unchanged size only the bytes of the old dots are cleared, not the whole map. This
    // needs the old m_cClip and m_cDots, so both are replaced afterwards.
    if (iWidth == m_iWidth && iHeight == m_iHeight) {
        for (const QPoint &c : qAsConst(m_cDots))
            m_cTaken[size_t((c.y() - m_cClip.top()) * m_iWidth + (c.x() - m_cClip.left()))] = 0;
    } else {
        m_cTaken.assign(size_t(iWidth * iHeight), 0);
        m_iWidth = iWidth;
        m_iHeight = iHeight;
    }
    m_cClip = cClip;
    m_cDots.clear();
}
} // namespace TracePath
