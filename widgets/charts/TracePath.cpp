/*
 * Does the thinning work that falls due once per column or per paint, while the inline add methods
 * handle the single points and dots.
 */
#include "TracePath.h"

#include <algorithm>
#include <vector>

namespace TracePath
{
void ColumnPath::clear()
{
    m_cPoints.clear();
    m_bOpen = false;
}

const QVector<QPoint> &ColumnPath::points()
{
    closeColumn();
    return m_cPoints;
}

void ColumnPath::closeColumn()
{
    if (!m_bOpen)
        return;
    keep(m_cFirst);
    // The extreme that came first goes first: y values 5, 2, 9 give low index 1 and high index 2,
    // so 5, 2, 9 is kept and the last point, equal to the high, is dropped by keep.
    keep(m_iLow < m_iHigh ? m_cLow : m_cHigh);
    keep(m_iLow < m_iHigh ? m_cHigh : m_cLow);
    keep(m_cLast);
    m_bOpen = false;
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
    if (iWidth == m_iWidth && iHeight == m_iHeight) {
        // At an unchanged size just the cells of the old dots are zeroed. This needs the old clip
        // and dot list, so both are replaced afterwards.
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
