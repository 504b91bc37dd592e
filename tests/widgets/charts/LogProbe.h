/*
 * Lets tests inspect a log chart from the inside: chart members are republished as public, and the
 * overridden drawing operations note their arguments before passing them to the base. A test
 * paints with paint() to get pixels or with paintRecorded() to draw on a recording device. Both
 * empty the records first and then run PaintToObj, so afterwards the lists and counters describe
 * that paint. The mouse helpers call the chart's handler directly, without Qt event delivery, and
 * xOf() and stripTop() turn times and trace positions into coordinates for them.
 */
#pragma once

#include "CWidgetLog.h"
#include "RecordingDevice.h"

#include <QImage>
#include <QList>
#include <QMenu>
#include <QPainter>
#include <QStringList>

// Opens the log chart's state to the tests and records its virtual drawing
// operations before it draws as the base does.
class CLogRecorder : public CWidgetLog
{
public:
    using CWidgetLog::CWidgetLog;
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

    // Position and type of one drawArrow call; iType is the ArrowType cast to int.
    struct CArrow
    {
        int x, y, iType;
    };

    // The records are mutable because the drawing operations that append to them are const
    // overrides.
    mutable QList<CArrow> cArrows;
    mutable QList<QStringList> cBoxes; // title and rows of the boxes that fitted
    mutable QList<QStringList> cLegends;
    mutable QStringList cCenter;
    // These count calls, not lines: one call carries both cursor positions and adds one.
    mutable int iVertLineCalls = 0;
    mutable int iHorLineCalls = 0;

    // A new record member must be reset here too, or its entries carry over from one paint to the
    // next.
    void clearRecords()
    {
        cArrows.clear();
        cBoxes.clear();
        cLegends.clear();
        cCenter.clear();
        iVertLineCalls = iHorLineCalls = 0;
    }

    // Paints into an image of iWidth x iHeight filled with magenta.
    QImage paint(int iWidth = 800, int iHeight = 400)
    {
        clearRecords();
        QImage cImage(iWidth, iHeight, QImage::Format_ARGB32);
        // A new QImage has undefined contents, so the fill gives pixels the chart leaves untouched
        // a known colour.
        cImage.fill(Qt::magenta);
        QPainter cPainter(&cImage);
        QRect cRect(0, 0, iWidth, iHeight);
        PaintToObj(cPainter, cRect);
        return cImage;
    }

    // Paints at the device's own size. The clearing covers the lists of this object, not what
    // cDevice holds.
    void paintRecorded(CRecordingDevice &cDevice)
    {
        clearRecords();
        QPainter cPainter(&cDevice);
        QRect cRect(0, 0, cDevice.width(), cDevice.height());
        PaintToObj(cPainter, cRect);
    }

    QColor colour(int iId) const { return m_cColors.GetColor(static_cast<CColorRepository::ColorId>(iId), true); }

    // Top of the strip of the k-th enabled trace.
    int stripTop(int k) const { return m_iStripTop + k * m_iStripPitch; }
    // The plot's left edge is added to the scaled offset, so the result is in the same coordinates
    // that press() and move() take.
    int xOf(double t) const { return m_iPlotLeft + scaleX(t, m_iPlotWidth); }

    // These return the handler's own result; the wheel delta is 0 except in wheel().
    bool press(int x, int y) { return _HandleMouseEvent(x, y, MOUSE_PRESS, 0); }
    bool release(int x, int y) { return _HandleMouseEvent(x, y, MOUSE_RELEASE, 0); }
    bool move(int x, int y) { return _HandleMouseEvent(x, y, MOUSE_MOVE, 0); }
    bool wheel(int x, int y, int iDelta) { return _HandleMouseEvent(x, y, MOUSE_WHEEL, iDelta); }

    void drawArrow(QPainter &p, int x, int y, CWidgetBase::ArrowType e, const QColor &cColor, bool bAway, int l,
                   int hw, bool bFill) const override
    {
        cArrows << CArrow{x, y, int(e)};
        CWidgetLog::drawArrow(p, x, y, e, cColor, bAway, l, hw, bFill);
    }
    void drawBox(QPainter &p, int iTop, int iLeft, const QString &s1, const QString &s2, const QString &s3,
                 const QString &s4, int iRight) const override
    {
        // A box counts as fitting with at least 150 pixels up to iRight: for iRight 800, iLeft 650
        // is recorded and 651 is not. The base is called either way.
        if (iLeft + 150 <= iRight)
            cBoxes << QStringList{s1, s2, s3, s4};
        CWidgetLog::drawBox(p, iTop, iLeft, s1, s2, s3, s4, iRight);
    }
    void drawLegend(QPainter &p, const QList<QString> &cNames, const QList<QColor> &cColors, int iTop, int iHeight,
                    int iRight) const override
    {
        cLegends << QStringList(cNames);
        CWidgetLog::drawLegend(p, cNames, cColors, iTop, iHeight, iRight);
    }
    void drawCenterMessage(QPainter &p, const QString &s, int x1, int x2, int y1, int y2,
                           const QColor &c) const override
    {
        cCenter << s;
        CWidgetLog::drawCenterMessage(p, s, x1, x2, y1, y2, c);
    }
    void drawVertCsrLines(QPainter &p, int x1, int x2, int xMin, int xMax, int yTop, int yBottom,
                          const QColor &c, bool bSpan) const override
    {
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
