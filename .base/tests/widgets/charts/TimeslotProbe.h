#pragma once

#include "CWidgetTimeslot.h"
#include "ChartRecorder.h"

#include <QAction>
#include <QList>
#include <QPainter>
#include <QStringList>

// Opens the chart's state to the tests and records its virtual drawing
// operations and level texts before it draws as the base does.
class CTimeslotRecorder : public CChartRecorder<CWidgetTimeslot>
{
public:
    using CChartRecorder::CChartRecorder;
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

    mutable QList<double> cAbsoluteLevels; // values of the level texts that are not relative

    void clearRecords() override
    {
        CChartRecorder::clearRecords();
        cAbsoluteLevels.clear();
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

    // A jumbo box that fits goes into cBoxes as its title and value.
    void drawBoxJumbo(QPainter &p, int iTop, int iLeft, const QString &sTitle, const QString &sValue,
                      int iRight) const override
    {
        if (iLeft + 150 <= iRight) {
            cBoxes << QStringList{sTitle, sValue};
            cBoxX << iLeft;
        }
        CWidgetTimeslot::drawBoxJumbo(p, iTop, iLeft, sTitle, sValue, iRight);
    }
    QString LevelToString(double dValue, bool bRelative, int iDecimals, bool bTrim) const override
    {
        if (!bRelative)
            cAbsoluteLevels << dValue;
        return CWidgetTimeslot::LevelToString(dValue, bRelative, iDecimals, bTrim);
    }
};
