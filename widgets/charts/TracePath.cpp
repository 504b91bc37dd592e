#include "TracePath.h"

#include <algorithm>
#include <vector>

namespace TracePath
{
void reduceColumns(const QVector<QPoint> &cPath, QVector<QPoint> &cReduced)
{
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
    if (cClip.isEmpty()) {
        cDots.clear();
        return;
    }
    std::vector<bool> cTaken(size_t(cClip.width()) * size_t(cClip.height()), false);
    int iKept = 0;
    QPoint *p = cDots.data();
    for (int i = 0; i < cDots.size(); ++i) {
        if (!cClip.contains(p[i]))
            continue;
        const size_t uPixel = size_t(p[i].y() - cClip.top()) * size_t(cClip.width()) + size_t(p[i].x() - cClip.left());
        if (cTaken[uPixel])
            continue;
        cTaken[uPixel] = true;
        p[iKept++] = p[i];
    }
    cDots.resize(iKept);
}
} // namespace TracePath
