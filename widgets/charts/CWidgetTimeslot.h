#pragma once

#include "CDeviceZrmZ.h"
#include "CWidgetBase.h"

#include <QList>
#include <QString>
#include <QStringList>

class QAction;
class QContextMenuEvent;
class QMenu;
class QMouseEvent;
class QPaintEvent;
class QSettings;

// Average and peak bars of up to 32 timeslots over a dBm axis, with a
// draggable trigger line, four markers that read one slot each, a centre
// message and an info box.
//
// The owner feeds records with SetTimeslotData and requests the repaint
// itself; the setters only store unless they say so. Slots are zero-based in
// the geometry and in GetMarkerSlot, one-based in the stored marker slots,
// the settings and the texts shown.
class CWidgetTimeslot : public CWidgetBase
{
    Q_OBJECT

public:
    static constexpr int c_iMaxSlotsDrawn = 32;
    static constexpr int c_iMaxSlotsTaken = 1024;
    static constexpr int c_iMarkers = 4;

    explicit CWidgetTimeslot(QWidget *pParent = nullptr, Qt::WindowFlags eFlags = Qt::WindowFlags());
    ~CWidgetTimeslot() override;

    // Wide enough that the simulation mark stays clear of the level step.
    QSize sizeHint() const override;

    void SetYMax(double dMax);
    void SetYMin(double dMin);
    // Ignored unless positive and finite; the minor step follows as a fifth.
    void SetYDiv(double dDiv);
    void SetTimeslotWidth(double dWidth);
    void SetOffset(double dOffset);
    void SetTrigLev(double dLevel);
    void SetInfoMeasTime(long lMs, bool bShow);
    // Repaints.
    void SetCenterText(QString sText);
    void SetInfoText(const QStringList &cLines);
    // Hides bars and markers until the next record; the levels stay.
    void Clear();
    void SetAverCnt(unsigned long ulCount);
    void SetPeakEnable(bool bOn);
    void SetTrigSymEn(bool bOn);
    void SetLabelsEn(bool bOn);

    // Takes the slot powers in W as dBm; a record with more than 1024 values
    // in either list is ignored whole.
    void SetTimeslotData(CDeviceZrmZ::TslData tData);

    // Pixel geometry with the margins of the last paint; a width, height,
    // left or top of 0 takes the chart's own.
    int SlotStart(int iSlot, int iWidth = 0, int iLeft = 0) const;
    int SlotWidth(int iWidth = 0, int iLeft = 0) const;
    int SlotEnd(int iSlot, int iWidth = 0, int iLeft = 0) const;
    // With Y max not above Y min every level maps to the top margin.
    int scaleY(double dLevel, int iHeight = 0, int iTop = 0) const;
    // Y max when Y max is not above Y min.
    double InvscaleY(int iY) const;

    // The zero-based slot of marker 0 ... 3, -1 when it is off or for any
    // other index. Not checked against the slot count.
    int GetMarkerSlot(int iMarker) const;

    void configureMenuBar(QMenuBar *pMenuBar) override;

    // Paints the whole chart into rRect of any painter (printouts, images).
    void PaintToObj(QPainter &cPainter, QRect &rRect);

signals:
    void trigger_level_changed(double dTrigLev);

public slots:
    void writeSettings(QSettings *pSettings);
    void readSettings(QSettings *pSettings);
    void cm_mkr();

protected:
    void mousePressEvent(QMouseEvent *pEvent) override;
    void mouseReleaseEvent(QMouseEvent *pEvent) override;
    void mouseMoveEvent(QMouseEvent *pEvent) override;
    void paintEvent(QPaintEvent *pEvent) override;
    void contextMenuEvent(QContextMenuEvent *pEvent) override;

    void paintEvent_Int(QPaintEvent *pEvent, QPainter &cPainter, QRect *pRect);

    // The level mapping is defined only for Y max above Y min.
    bool hasScale() const;
    int slotCount() const;   // the average levels
    int drawnSlots() const;  // at most 32 of them

    QMenu *pContextMenu;
    QAction *pActMarker[c_iMarkers];
    double dYMax;
    double dYMin;
    double dYDiv;
    double dYSubDiv;
    qint32 iMarkerSlot[c_iMarkers];
    qint32 iActiveMarker;
    qint32 iMarkerDragX;
    double dOffset;
    double dTrigLev;
    bool bDragTrig;
    bool bDragMarker;
    bool bPeakEn;
    bool bTrigSymEn;
    bool bLabelsEn;
    quint64 ulAverCnt;
    double dTslWidth;
    qint32 iDataPresent;
    QList<double> cAvgLevels;  // dBm
    QList<double> cPeakLevels; // dBm
    qint64 lInfoMeasTime;      // ms
    bool bInfoMeasTime;
    QString sCenterText;
    QStringList cInfoText;

private:
    // What the steps of one paint share.
    struct PaintContext;

    void paintTexts(PaintContext &c);
    void paintBars(PaintContext &c);
    void paintMarkers(PaintContext &c);
    void paintGrid(PaintContext &c);
    void paintTrigger(PaintContext &c);
    void paintOverlays(PaintContext &c);
};
