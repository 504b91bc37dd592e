/*
 * Stands in for a screen so that a test can ask what was painted and where. A QPainter opened on
 * the device gets the embedded engine, whose draw functions append an entry to a list per kind of
 * shape, and the const accessors and filters read those lists back in painting order. Nothing
 * empties the lists, so paints on one device add up; use a new device to look at a single paint.
 */
#pragma once

#include <QColor>
#include <QLineF>
#include <QList>
#include <QPaintDevice>
#include <QPaintEngine>
#include <QPainter>
#include <QPolygonF>
#include <QRectF>
#include <QStringList>

#include <climits>

// A paint device that keeps the texts, lines, rectangles, polygons and points
// painted on it with the pen and brush colours they were painted with, and
// where images went.
class CRecordingDevice : public QPaintDevice
{
public:
    struct CText
    {
        // As the painter hands it over, without its transformation applied; the same holds for
        // lines, rectangles, polygons and points.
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

    struct CShape
    {
        QPolygonF cPoints; // a polygon's corners, or dots
        QColor cPen;
    };

    struct CPixmap
    {
        // Unlike the other records, already mapped through the painter's transformation.
        QRectF cTarget;
        QSize cSize;
    };

    CRecordingDevice(int iWidth, int iHeight, int iDpi = 96) : m_iWidth(iWidth), m_iHeight(iHeight), m_iDpi(iDpi) {}

    QPaintEngine *paintEngine() const override { return &m_cEngine; }

    const QList<CText> &texts() const { return m_cEngine.cTexts; }
    const QList<CLine> &lines() const { return m_cEngine.cLines; }
    const QList<CRect> &rects() const { return m_cEngine.cRects; }
    const QList<CPixmap> &pixmaps() const { return m_cEngine.cPixmaps; }
    const QList<CShape> &polygons() const { return m_cEngine.cPolygons; }
    const QList<CShape> &points() const { return m_cEngine.cPoints; }

    // The texts that contain sPart, trimmed.
    QStringList textsWith(const QString &sPart) const
    {
        // The search sees the untrimmed text and is case sensitive; repeated texts stay in the
        // result as often as they were painted.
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
            // Comparing rgba() ignores how a colour was specified, so an HSV colour matches its
            // RGB equal; alpha counts too.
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
        // Multiplies before dividing to keep integer precision: 800 px at 96 dpi give 203200 / 960
        // = 211 mm.
        case PdmWidthMM: return m_iWidth * 254 / (10 * m_iDpi);
        case PdmHeightMM: return m_iHeight * 254 / (10 * m_iDpi);
        case PdmNumColors: return INT_MAX;
        case PdmDepth: return 32;
        case PdmDpiX:
        case PdmDpiY:
        case PdmPhysicalDpiX:
        case PdmPhysicalDpiY: return m_iDpi;
        case PdmDevicePixelRatio: return 1;
        // Qt expects the ratio as a scaled integer here; the bare scale factor stands for a ratio
        // of 1.
        case PdmDevicePixelRatioScaled: return int(QPaintDevice::devicePixelRatioFScale());
        }
        return 0;
    }

private:
    class CEngine : public QPaintEngine
    {
    public:
        // Claiming all features makes QPainter pass operations on instead of emulating them, so
        // the records stay close to the calls.
        CEngine() : QPaintEngine(QPaintEngine::AllFeatures) {}

        bool begin(QPaintDevice *) override { return true; }
        bool end() override { return true; }
        // No state is stored; each draw function asks the painter for its current pen and brush
        // instead.
        void updateState(const QPaintEngineState &) override {}
        Type type() const override { return QPaintEngine::User; }
        // Images arrive here as well, because Qt's default drawImage() converts them to a pixmap.
        // The source rectangle is not recorded.
        void drawPixmap(const QRectF &cTarget, const QPixmap &cPixmap, const QRectF &) override
        {
            cPixmaps << CPixmap{painter()->transform().mapRect(cTarget), cPixmap.size()};
        }
        // Paths leave no record, so a test cannot find shapes that reach the engine this way.
        void drawPath(const QPainterPath &) override {}
        void drawPolygon(const QPointF *pPoints, int iCount, PolygonDrawMode) override
        {
            // Copies the points, since the array belongs to the caller and need not outlive the
            // call.
            cPolygons << CShape{QPolygonF(QVector<QPointF>(pPoints, pPoints + iCount)), painter()->pen().color()};
        }
        void drawPoints(const QPointF *pPoints, int iCount) override
        {
            cPoints << CShape{QPolygonF(QVector<QPointF>(pPoints, pPoints + iCount)), painter()->pen().color()};
        }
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
        QList<CPixmap> cPixmaps;
        QList<CShape> cPolygons;
        QList<CShape> cPoints;
    };

    int m_iWidth;
    int m_iHeight;
    int m_iDpi;
    // Mutable because paintEngine() is const but has to return a pointer to an engine that can be
    // written to.
    mutable CEngine m_cEngine;
};
