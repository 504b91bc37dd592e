/*
 * Lets tests feed a timeslot chart with levels, paint it and read back what it drew. feed() hands
 * the data to the chart, then paint() or the free function paintRecorded() clears the records and
 * runs PaintToObj, during which the overrides note their arguments and continue in the base.
 * Besides drawing operations, the level formatter is intercepted, so tests can compare numbers
 * instead of parsing texts.
 */
#pragma once

#include "CWidgetTimeslot.h"
#include "RecordingDevice.h"

#include <QAction>
#include <QList>
#include <QPainter>
#include <QStringList>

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

    // The arguments of one drawArrow call, without the painter and the fill flag.
    struct CArrow
    {
        int x, y, iType;
        QColor cColor;
        bool bAway;
        int iLength, iHalfWidth;
    };

    mutable QList<CArrow> cArrows;
    // Filled by drawBox and drawBoxJumbo in call order; an entry has four strings from the former
    // and two from the latter.
    mutable QList<QStringList> cBoxes; // title and rows, or title and value for a jumbo box
    // Runs parallel to cBoxes: both are appended under the same condition, so entry i is the left
    // edge of box i.
    mutable QList<int> cBoxX;          // of the boxes that fitted
    mutable QList<QStringList> cLegends;
    mutable QStringList cCenter;
    mutable QList<double> cAbsoluteLevels; // values of the level texts that are not relative

    // cBoxes and cBoxX have to be cleared together, otherwise their indexes no longer match.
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

    // Without a second argument the peak list is empty, so a test can supply averages alone.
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
        // The limit is inclusive: with iRight 400 a box at 250 is recorded, one at 251 is not. It
        // is passed to the base in both cases.
        if (iLeft + 150 <= iRight) {
            cBoxes << QStringList{s1, s2, s3, s4};
            cBoxX << iLeft;
        }
        CWidgetTimeslot::drawBox(p, iTop, iLeft, s1, s2, s3, s4, iRight);
    }
    void drawBoxJumbo(QPainter &p, int iTop, int iLeft, const QString &sTitle, const QString &sValue,
                      int iRight) const override
    {
        // Same limit as in drawBox, so the two kinds of box share one numbering in the lists.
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
        // The value is stored as passed in, before iDecimals takes effect. It is noted when the
        // text is made, whether or not that text is then drawn.
        if (!bRelative)
            cAbsoluteLevels << dValue;
        return CWidgetTimeslot::LevelToString(dValue, bRelative, iDecimals, bTrim);
    }
};

// Paints the chart onto a recording device of iWidth x iHeight.
inline void paintRecorded(CTimeslotRecorder &cChart, CRecordingDevice &cDevice)
{
    // Clears the chart's records, not those of the device. The painter ends when the function
    // returns, so the device can be read right after the call.
    cChart.clearRecords();
    QPainter cPainter(&cDevice);
    QRect cRect(0, 0, cDevice.width(), cDevice.height());
    cChart.PaintToObj(cPainter, cRect);
}
