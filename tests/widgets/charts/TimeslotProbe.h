#pragma once

#include "CWidgetTimeslot.h"

#include <QAction>
#include <QList>
#include <QPaintDevice>
#include <QPaintEngine>
#include <QPainter>
#include <QStringList>

#include <climits>

// Opens the chart's state to the tests and records its virtual drawing
// operations and level texts before it draws as the base does.
class CTimeslotRecorder : public CWidgetTimeslot
{
public:
    using CWidgetTimeslot::CWidgetTimeslot;
    using CWidgetTimeslot::bDragMarker;
    using CWidgetTimeslot::bDragTrig;
    using CWidgetTimeslot::bPeakEn;
    using CWidgetTimeslot::cAvgLevels;
    using CWidgetTimeslot::cPeakLevels;
    using CWidgetTimeslot::dTrigLev;
    using CWidgetTimeslot::dYDiv;
    using CWidgetTimeslot::dYSubDiv;
    using CWidgetTimeslot::iActiveMarker;
    using CWidgetTimeslot::iDataPresent;
    using CWidgetTimeslot::iMarkerDragX;
    using CWidgetTimeslot::iMarkerSlot;
    using CWidgetTimeslot::pActMarker;
    using CWidgetTimeslot::pContextMenu;

    struct CArrow
    {
        int x, y, iType;
        QColor cColor;
        bool bAway;
        int iLength, iHalfWidth;
    };

    mutable QList<CArrow> cArrows;
    mutable QList<QStringList> cBoxes; // title and rows, or title and value for a jumbo box
    mutable QList<int> cBoxX;          // of the boxes that fitted
    mutable QList<QStringList> cLegends;
    mutable QStringList cCenter;
    mutable QList<double> cAbsoluteLevels; // values of the level texts that are not relative

    void clearRecords()
    {
        cArrows.clear();
        cBoxes.clear();
        cBoxX.clear();
        cLegends.clear();
        cCenter.clear();
        cAbsoluteLevels.clear();
    }

    // Paints into an image of iWidth x iHeight filled with magenta.
    QImage paint(int iWidth = 800, int iHeight = 400)
    {
        clearRecords();
        QImage cImage(iWidth, iHeight, QImage::Format_ARGB32);
        cImage.fill(Qt::magenta);
        QPainter cPainter(&cImage);
        QRect cRect(0, 0, iWidth, iHeight);
        PaintToObj(cPainter, cRect);
        return cImage;
    }

    void feed(const QList<double> &cAvgWatts, const QList<double> &cPeakWatts = QList<double>())
    {
        CDeviceZrmZ::TslData tData;
        tData.cAvg = cAvgWatts;
        tData.cPeak = cPeakWatts;
        SetTimeslotData(tData);
    }

    QColor colour(CColorRepository::ColorId eId) const { return m_cColors.GetColor(eId, true); }
    int bottomMargin() const { return m_iBottomMargin; }

    void drawArrow(QPainter &p, int x, int y, CWidgetBase::ArrowType e, const QColor &cColor, bool bAway, int l,
                   int hw, bool bFill) const override
    {
        cArrows << CArrow{x, y, int(e), cColor, bAway, l, hw};
        CWidgetTimeslot::drawArrow(p, x, y, e, cColor, bAway, l, hw, bFill);
    }
    void drawBox(QPainter &p, int iTop, int iLeft, const QString &s1, const QString &s2, const QString &s3,
                 const QString &s4, int iRight) const override
    {
        if (iLeft + 150 <= iRight) {
            cBoxes << QStringList{s1, s2, s3, s4};
            cBoxX << iLeft;
        }
        CWidgetTimeslot::drawBox(p, iTop, iLeft, s1, s2, s3, s4, iRight);
    }
    void drawBoxJumbo(QPainter &p, int iTop, int iLeft, const QString &sTitle, const QString &sValue,
                      int iRight) const override
    {
        if (iLeft + 150 <= iRight) {
            cBoxes << QStringList{sTitle, sValue};
            cBoxX << iLeft;
        }
        CWidgetTimeslot::drawBoxJumbo(p, iTop, iLeft, sTitle, sValue, iRight);
    }
    void drawLegend(QPainter &p, const QList<QString> &cNames, const QList<QColor> &cColors, int iTop, int iHeight,
                    int iRight) const override
    {
        cLegends << QStringList(cNames);
        CWidgetTimeslot::drawLegend(p, cNames, cColors, iTop, iHeight, iRight);
    }
    void drawCenterMessage(QPainter &p, const QString &s, int x1, int x2, int y1, int y2,
                           const QColor &c) const override
    {
        cCenter << s;
        CWidgetTimeslot::drawCenterMessage(p, s, x1, x2, y1, y2, c);
    }
    QString LevelToString(double dValue, bool bRelative, int iDecimals, bool bTrim) const override
    {
        if (!bRelative)
            cAbsoluteLevels << dValue;
        return CWidgetTimeslot::LevelToString(dValue, bRelative, iDecimals, bTrim);
    }
};

// A paint device that keeps the texts, lines and rectangles painted on it
// with the pen and brush colours they were painted with.
class CRecordingDevice : public QPaintDevice
{
public:
    struct CText
    {
        QPointF cPos; // start of the baseline
        QString sText;
        QColor cPen;
    };
    struct CLine
    {
        QLineF cLine;
        QColor cPen;
        Qt::PenStyle ePen;
    };
    struct CRect
    {
        QRectF cRect;
        QColor cPen;
        QColor cBrush;
    };

    CRecordingDevice(int iWidth, int iHeight) : m_iWidth(iWidth), m_iHeight(iHeight) {}

    QPaintEngine *paintEngine() const override { return &m_cEngine; }

    const QList<CText> &texts() const { return m_cEngine.cTexts; }
    const QList<CLine> &lines() const { return m_cEngine.cLines; }
    const QList<CRect> &rects() const { return m_cEngine.cRects; }

    // The texts that contain sPart, trimmed.
    QStringList textsWith(const QString &sPart) const
    {
        QStringList c;
        for (const CText &t : texts()) {
            if (t.sText.contains(sPart))
                c << t.sText.trimmed();
        }
        return c;
    }
    QList<CRect> rectsFilled(const QColor &cBrush) const
    {
        QList<CRect> c;
        for (const CRect &r : rects()) {
            if (r.cBrush.rgba() == cBrush.rgba())
                c << r;
        }
        return c;
    }
    QList<CLine> linesOf(const QColor &cPen) const
    {
        QList<CLine> c;
        for (const CLine &l : lines()) {
            if (l.cPen.rgba() == cPen.rgba())
                c << l;
        }
        return c;
    }

protected:
    int metric(PaintDeviceMetric eMetric) const override
    {
        switch (eMetric) {
        case PdmWidth: return m_iWidth;
        case PdmHeight: return m_iHeight;
        case PdmWidthMM: return m_iWidth * 254 / 960;
        case PdmHeightMM: return m_iHeight * 254 / 960;
        case PdmNumColors: return INT_MAX;
        case PdmDepth: return 32;
        case PdmDpiX:
        case PdmDpiY:
        case PdmPhysicalDpiX:
        case PdmPhysicalDpiY: return 96;
        case PdmDevicePixelRatio: return 1;
        case PdmDevicePixelRatioScaled: return int(QPaintDevice::devicePixelRatioFScale());
        }
        return 0;
    }

private:
    class CEngine : public QPaintEngine
    {
    public:
        CEngine() : QPaintEngine(QPaintEngine::AllFeatures) {}

        bool begin(QPaintDevice *) override { return true; }
        bool end() override { return true; }
        void updateState(const QPaintEngineState &) override {}
        Type type() const override { return QPaintEngine::User; }
        void drawPixmap(const QRectF &, const QPixmap &, const QRectF &) override {}
        void drawPath(const QPainterPath &) override {}
        void drawPolygon(const QPointF *, int, PolygonDrawMode) override {}
        void drawTextItem(const QPointF &cPos, const QTextItem &cItem) override
        {
            cTexts << CText{cPos, cItem.text(), painter()->pen().color()};
        }
        void drawLines(const QLineF *pLines, int iCount) override
        {
            for (int i = 0; i < iCount; ++i)
                cLines << CLine{pLines[i], painter()->pen().color(), painter()->pen().style()};
        }
        void drawRects(const QRectF *pRects, int iCount) override
        {
            for (int i = 0; i < iCount; ++i)
                cRects << CRect{pRects[i], painter()->pen().color(), painter()->brush().color()};
        }

        QList<CText> cTexts;
        QList<CLine> cLines;
        QList<CRect> cRects;
    };

    int m_iWidth;
    int m_iHeight;
    mutable CEngine m_cEngine;
};

// Paints the chart onto a recording device of iWidth x iHeight.
inline void paintRecorded(CTimeslotRecorder &cChart, CRecordingDevice &cDevice)
{
    cChart.clearRecords();
    QPainter cPainter(&cDevice);
    QRect cRect(0, 0, cDevice.width(), cDevice.height());
    cChart.PaintToObj(cPainter, cRect);
}
