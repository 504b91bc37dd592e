/*
 * Lets a test steer the log chart pixel by pixel: the mouse helpers hand a position to the chart's
 * own event handler and return its verdict, while the coordinate helpers turn a strip index or a
 * time into the pixels those calls need. The helpers read layout members of the chart, so paint it
 * at the intended size first and again after a change of view. Cursor line drawing is counted on
 * its way to the chart's own code, and each recorded paint starts the counts at zero.
 */
#pragma once

#include "CWidgetLog.h"
#include "ChartRecorder.h"

#include <QImage>
#include <QList>
#include <QMenu>
#include <QPainter>
#include <QStringList>

// Opens the log chart's state to the tests and records its virtual drawing
// operations before it draws as the base does.
class CLogRecorder : public CChartRecorder<CWidgetLog>
{
public:
    using CChartRecorder::CChartRecorder;
    using CWidgetLog::_HandleMouseEvent;
    using CWidgetLog::m_bAnchor;
    using CWidgetLog::m_bHorLines;
    using CWidgetLog::m_bStatistics;
    using CWidgetLog::m_bTimeLines;
    using CWidgetLog::m_cTZoomStarts;
    using CWidgetLog::m_dAnchorLevel;
    using CWidgetLog::m_dHLine1;
    using CWidgetLog::m_dHLine2;
    using CWidgetLog::m_dTLine1;
    using CWidgetLog::m_dTLine2;
    using CWidgetLog::m_dTDiv;
    using CWidgetLog::m_dZoomEnd;
    using CWidgetLog::m_dZoomStart;
    using CWidgetLog::m_iDraggedLine;
    using CWidgetLog::m_iPlotLeft;
    using CWidgetLog::m_iPlotRight;
    using CWidgetLog::m_iPlotWidth;
    using CWidgetLog::m_iStripHeight;
    using CWidgetLog::m_iStripPitch;
    using CWidgetLog::m_iStripTop;
    using CWidgetLog::m_iYZoomDepth;
    using CWidgetLog::m_pActHorizontal;
    using CWidgetLog::m_pActStatistics;
    using CWidgetLog::m_pActTime;
    using CWidgetLog::m_pMenu;

    // Mutable because the drawing overrides that count are const.
    mutable int iVertLineCalls = 0;
    mutable int iHorLineCalls = 0;

    // The base's paint() and paintRecorded() reach this through the virtual call, so the counts
    // cover one paint.
    void clearRecords() override
    {
        CChartRecorder::clearRecords();
        iVertLineCalls = iHorLineCalls = 0;
    }


    QColor colour(int iId) const { return m_cColors.GetColor(static_cast<CColorRepository::ColorId>(iId), true); }

    // Top of the strip of the k-th enabled trace.
    int stripTop(int k) const { return m_iStripTop + k * m_iStripPitch; }
    // scaleX gives an offset within the plot, so the plot's left edge is added to get a widget
    // position.
    int xOf(double t) const { return m_iPlotLeft + scaleX(t, m_iPlotWidth); }

    bool press(int x, int y) { return _HandleMouseEvent(x, y, MOUSE_PRESS, 0); }
    bool release(int x, int y) { return _HandleMouseEvent(x, y, MOUSE_RELEASE, 0); }
    bool move(int x, int y) { return _HandleMouseEvent(x, y, MOUSE_MOVE, 0); }
    bool wheel(int x, int y, int iDelta) { return _HandleMouseEvent(x, y, MOUSE_WHEEL, iDelta); }

    void drawVertCsrLines(QPainter &p, int x1, int x2, int xMin, int xMax, int yTop, int yBottom,
                          const QColor &c, bool bSpan) const override
    {
        // Counts calls, not lines: one call carries the positions of both cursor lines.
        ++iVertLineCalls;
        CWidgetLog::drawVertCsrLines(p, x1, x2, xMin, xMax, yTop, yBottom, c, bSpan);
    }
    void drawHorCsrLines(QPainter &p, int y1, int y2, int xLeft, int xRight, int yMin, int yMax, const QColor &c,
                         bool bSpan, bool b1, bool b2, const QString &s1, const QString &s2) const override
    {
        ++iHorLineCalls;
        CWidgetLog::drawHorCsrLines(p, y1, y2, xLeft, xRight, yMin, yMax, c, bSpan, b1, b2, s1, s2);
    }
};
