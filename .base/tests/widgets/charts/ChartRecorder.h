#pragma once

#include "CWidgetBase.h"
#include "RecordingDevice.h"

#include <QColor>
#include <QImage>
#include <QList>
#include <QPainter>
#include <QStringList>

// Records the drawing operations that every chart makes through the widget
// base (arrows, boxes, legends, centre messages) before it draws as TChart
// does; a chart's own probe records what else it draws.
template <class TChart>
class CChartRecorder : public TChart
{
public:
    using TChart::TChart;

    struct CArrow
    {
        int x, y, iType;
        QColor cColor;
        bool bAway;
        int iLength, iHalfWidth;
        bool bFill;
    };

    mutable QList<CArrow> cArrows;
    mutable QList<QStringList> cBoxes; // title and rows of the boxes that fitted
    mutable QList<int> cBoxX;          // of the boxes that fitted
    mutable QList<QStringList> cLegends;
    mutable QList<int> cLegendRight;
    mutable QStringList cCenter;

    virtual void clearRecords()
    {
        cArrows.clear();
        cBoxes.clear();
        cBoxX.clear();
        cLegends.clear();
        cLegendRight.clear();
        cCenter.clear();
    }

    // Paints into an image of iWidth x iHeight filled with magenta.
    QImage paint(int iWidth = 800, int iHeight = 400)
    {
        clearRecords();
        QImage cImage(iWidth, iHeight, QImage::Format_ARGB32);
        cImage.fill(Qt::magenta);
        QPainter cPainter(&cImage);
        QRect cRect(0, 0, iWidth, iHeight);
        this->PaintToObj(cPainter, cRect);
        return cImage;
    }

    // Paints onto a recording device, at its size.
    void paintRecorded(CRecordingDevice &cDevice)
    {
        clearRecords();
        QPainter cPainter(&cDevice);
        QRect cRect(0, 0, cDevice.width(), cDevice.height());
        this->PaintToObj(cPainter, cRect);
    }

    void drawArrow(QPainter &p, int x, int y, CWidgetBase::ArrowType e, const QColor &cColor, bool bAway, int l,
                   int hw, bool bFill) const override
    {
        cArrows << CArrow{x, y, int(e), cColor, bAway, l, hw, bFill};
        TChart::drawArrow(p, x, y, e, cColor, bAway, l, hw, bFill);
    }
    void drawBox(QPainter &p, int iTop, int iLeft, const QString &s1, const QString &s2, const QString &s3,
                 const QString &s4, int iRight) const override
    {
        if (iLeft + 150 <= iRight) {
            cBoxes << QStringList{s1, s2, s3, s4};
            cBoxX << iLeft;
        }
        TChart::drawBox(p, iTop, iLeft, s1, s2, s3, s4, iRight);
    }
    void drawLegend(QPainter &p, const QList<QString> &cNames, const QList<QColor> &cColors, int iTop, int iHeight,
                    int iRight) const override
    {
        cLegends << QStringList(cNames);
        cLegendRight << iRight;
        TChart::drawLegend(p, cNames, cColors, iTop, iHeight, iRight);
    }
    void drawCenterMessage(QPainter &p, const QString &s, int x1, int x2, int y1, int y2,
                           const QColor &c) const override
    {
        cCenter << s;
        TChart::drawCenterMessage(p, s, x1, x2, y1, y2, c);
    }
};
