#pragma once

#include "CDlgMarkers.h"
#include "CDlgOTAMarkers.h"
#include "CFqxSettings.h"
#include "CSample.h"
#include "CScanBuffer.h"
#include "CWidgetBase.h"
#include "PaintLayer.h"
#include "PlotPixel.h"
#include "TracePath.h"

#include <QDateTime>
#include <QFont>
#include <QList>
#include <QPointF>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <QVector>

#include <vector>

class QAction;
class QMenu;
class QSettings;

// The power-versus-time chart: up to three traces of a scan history with a
// reference trace, five view modes, a dBm or W level axis, trigger marks, a
// time gate, two level lines, one reference and four delta markers.
//
// The owner feeds scans with SetTraceData and requests the repaint itself;
// the setters only store (and mark the data as changed) unless they say so.
// Powers are held in W; times in s relative to the trigger point.
class CWidgetTrace : public CWidgetBase
{
    Q_OBJECT

public:
    enum TraceType : qint32 {
        TRC_NORMAL = 0,
        TRC_ENVELOPE = 1,
        TRC_DOTS = 2,
        TRC_AVERAGE = 3,
        TRC_EXP_AVERAGE = 4
    };
    enum MouseClickState : qint32 { MOUSE_PRESS = 1, MOUSE_RELEASE = 2, MOUSE_MOVE = 3, MOUSE_WHEEL = 4 };
    enum SearchDirection : qint32 { SEARCH_BACKWARD = 0, SEARCH_FORWARD = 1 };

    // Settings of the sensor's automatic pulse analysis; the row flags select
    // the rows of the pulse table.
    struct TPulseSettings
    {
        double dLowLevel;  // %
        double dMidLevel;  // %
        double dHighLevel; // %
        bool bVoltage;     // levels are percentages of the voltage, not of the power
        qint32 iAlgorithm; // 0 histogram, 1 integration, 2 peak
        bool bHighRes;
        bool bShowDutyCycle;
        bool bShowPulseDuration;
        bool bShowPulsePeriod;
        bool bShowRiseTime;
        bool bShowRisingEdge;
        bool bShowRiseOvershoot;
        bool bShowFallTime;
        bool bShowFallingEdge;
        bool bShowFallUndershoot;
        bool bShowAvgPower;
        bool bShowMinPower;
        bool bShowPeakPower;
        bool bShowTopPower;
        bool bShowBasePower;
        bool bShowLowRefPower;
        bool bShowMidRefPower;
        bool bShowHighRefPower;
    };

    // Results of the pulse analysis of one trace; a value the sensor did not
    // deliver is NaN.
    struct TPulseMeasData
    {
        bool bValid;
        double dDutyCycle;      // %
        double dPulseDuration;  // s
        double dPulsePeriod;    // s
        double dRiseTime;       // s
        double dRisingEdge;     // s
        double dRiseOvershoot;  // %
        double dFallTime;       // s
        double dFallingEdge;    // s
        double dFallUndershoot; // %
        double dAvgPower;       // W
        double dMinPower;       // W
        double dPeakPower;      // W
        double dTopPower;       // W
        double dBasePower;      // W
        double dLowRefPower;    // W
        double dHighRefPower;   // W
        double dMidRefPower;    // W
        bool bEquivSampling;
        double dEquivSamplingRes; // s
    };

    explicit CWidgetTrace(QWidget *pParent = nullptr, Qt::WindowFlags eFlags = Qt::WindowFlags());
    ~CWidgetTrace() override;

    // Three-antenna mode: exactly the antenna dialog feeds the chart, else the
    // marker dialog.
    void SetOTAMode(bool bOTA);

    void SetCenterText(const QString &sText);
    void SetTrigLevdBm(double dLevel);
    void SetTrgLineDim(bool bDim);
    void SetHoldOff(double dTime);
    void SetDropOut(double dTime);
    // Ignored unless above 0 and different from the current value.
    void SetTDiv(double dTDiv);
    void SetTStart(double dTStart);
    void SetTrigT(double dTime);
    void SetTrgOffset(double dTime);
    void SetCsrEn(bool bHorizontal, bool bVertical);
    void SetTraceEnable(const bool *pbEnable);  // three flags
    void SetTraceName(const QString *psNames);  // three names
    void SetViewMode(CWidgetTrace::TraceType eMode);
    // Also ends a trigger wait.
    void SetInfoMeasTime(long lMs, bool bShow);
    void SetMarkerDisplayState(bool bShow);
    void SetViewPulseMeas(bool bShow);
    void setMinLogLevel(double dLevel);
    void SetMinTrgLev(double dLevel);
    void SetMaxTrgLev(double dLevel);
    void SetTrigSymEn(bool bOn);
    void SetPulseMeas(const CWidgetTrace::TPulseMeasData &tData);
    void SetPulseSettings(const CWidgetTrace::TPulseSettings &tSettings);
    void SetFqxData(const CFqxMeasData &tData);
    void SetContextEn(bool bOn);
    void SetLabelsEn(bool bOn);
    void SetZoomEn(bool bOn);
    void setStarted(bool bStarted);

    // Adds one scan of n points in W; a missing peak or random array repeats
    // the average. n outside 1 to 10000 or no average array adds an empty scan.
    void SetTraceData(int n, const double *pAv, const double *pPk, const double *pRnd);
    // Markers and gate on the shown scan; false when that scan is empty.
    bool ComputeNewData();
    void SetLinearMode(bool bLinear);
    void setOffsetdBm(double dOffset);
    void SetTrigWaiting(bool bWaiting, QDateTime dtStart);

    // Value-to-pixel mappings with the margins of the last paint; a width,
    // height or margin of 0 takes the chart's own.
    int scaleX(double dTime, int iWidth = 0, int iLeft = 0) const;
    double InvscaleX(int iX) const;
    int scaleY(double dValue, int iHeight = 0, int iTop = 0) const;
    double InvscaleY(double dY) const;

    // Paints the whole chart into rRect of any painter (printouts, images).
    void PaintToObj(QPainter &cPainter, QRect &rRect);

    // Level axis: top and bottom in the current unit; each keeps a minimum span.
    void SetYMax(double dMax);
    void SetYMin(double dMin);
    // Moves the axis to a new top, keeping its range; emits nothing.
    void setRefLevel(double dLevel);
    double getRefUp() const;
    double getRefDown() const;
    // 1-2-5 steps per division, the top kept.
    void YDivUp();
    void YDivDown();
    void YDivSet(double dStep);
    void ResetY();
    // Zoom around dGrabLevel; up to 15 ranges are stacked.
    void zoomYIn();
    void zoomYOut();

    void configureMenuBar(QMenuBar *pMenuBar) override;

    // The newest scan as text; false when there is no data or the file cannot
    // be written (an existing file is then left as it was).
    bool save_data(const QString &sFile, const QString &sSep);

    // Markers.
    void computeMarkers();
    void MkrToPeak(CSingleScan<CSample> &cScan);
    int GetInterpolatedLevelFromTime(CSingleScan<CSample> &cScan, int iTrace, double dTime, double &dLevel);
    bool SearchForLevel(CSingleScan<CSample> &cScan, int iTrace, double dLevel, double dStart,
                        CWidgetTrace::SearchDirection eDir, double *pdTime);
    bool SearchNextPeak(CSingleScan<CSample> &cScan, int iTrace, double dMinLevel, double dStart,
                        CWidgetTrace::SearchDirection eDir, double *pdTime);
    bool GetMarkerMeas(bool &bRefValid, double &dRefLevel, bool *pbValid, double *pdRatio, double *pdTime);
    bool GetGateMeas(double &dAvg, double &dPeak);
    bool GetOTAGateMeas(double &dAnt1, double &dAnt2, double &dAnt3);

    // Debug options of the trace windows.
    bool bThickTraces;
    bool bReadingsHidden;

signals:
    void trigger_level_changed(double dLevdBm);
    void trigger_time_changed(double dTime);
    void ymax_changed(double dRefLevelLinLog);
    void yrange_changed(double dYRangeLinLog);
    void xrange_changed(double dXRange);
    void scaling_mode_changed(bool bLinearMode, double dYMax, double dYRange);
    void time_changed(double dTStart, double dTStop);

public slots:
    void ClearAll();
    void ClearRef();
    void ToRef();
    void writeSettings(QSettings *settings, const QString &sPrefix);
    void readSettings(QSettings *settings, const QString &sPrefix);
    void ShowMkrDlg();
    void cm_readings_state();
    void cm_readings_right();
    void cm_trace();
    void cm_v_norm();
    void cm_v_env();
    void cm_v_dots();
    void cm_v_av();
    void cm_v_avexp();
    void cm_v_clrenv();
    void cm_lines();
    void cm_v_log();
    void cm_v_lin();
    void cm_tlines_to_win();
    void cm_llines_to_win();
    void cm_moddepth();
    void MkrSettingsChanged(CMarkerTypes::CMarkerSettings tMarker);
    void trigtimeupdate();

protected:
    void paintEvent(QPaintEvent *pEvent) override;
    void closeEvent(QCloseEvent *pEvent) override;
    void hideEvent(QHideEvent *pEvent) override;
    void contextMenuEvent(QContextMenuEvent *pEvent) override;
    void mousePressEvent(QMouseEvent *pEvent) override;
    void mouseReleaseEvent(QMouseEvent *pEvent) override;
    void mouseMoveEvent(QMouseEvent *pEvent) override;
    void wheelEvent(QWheelEvent *pEvent) override;
    void keyPressEvent(QKeyEvent *pEvent) override;
    void keyReleaseEvent(QKeyEvent *pEvent) override;
    void focusInEvent(QFocusEvent *pEvent) override;

    // The pointer state machine; true when the event was used.
    bool _HandleMouseEvent(int x, int y, CWidgetTrace::MouseClickState eState, int iDelta);

    // The scan that markers and gate work on, chosen by the view mode.
    const CSingleScan<CSample> &shownScan() const;
    bool hasData() const;
    // The position of a time in samples of an n-point scan; not finite for a
    // time that has none.
    double samplePosition(double dTime, int n) const;
    double sampleTime(double dIndex, int n) const;
    // The sample a search starts from, or -1 when the scan has none there.
    int searchStart(double dStart, int n) const;
    void storeYRange();

    CDlgMarkers *pDlgMarkers;
    CDlgOTAMarkers *pDlgOTAMarkers;
    QMenu *pContextMenu;
    QAction *pActShowStatus, *pActRightSide;
    QAction *pActTrace[3];
    QAction *pActLevelLines, *pActLLinesToWin, *pActModDepth;
    QAction *pActTimeGate, *pActTLinesToWin;
    QAction *pActView[5];
    QAction *pActClearPersistence, *pActLog, *pActLin, *pActToRef, *pActClearRef;

    bool bContextEn;
    bool bLabelsEn;
    bool bZoomEn;
    bool bStarted;
    bool bViewPulseMeas;
    TPulseMeasData tPulseMeas;
    TPulseSettings tPulseSettings;
    CFqxMeasData tFqxData;
    double dYMax, dYMin;
    double dYLogMax, dYLogMin;
    double dYLinMax, dYLinMin;
    double dTrigLevdBm;
    double dMinTrgLev, dMaxTrgLev;
    double dCsrH[2];
    double dOffsetdB;
    double dOffsetFactor;
    bool bTrgLineDim;
    double dTDiv;
    double dTStart;
    double dTrigT;
    double dTrgOffset;
    double dCsrV[2];
    double dHoldOff, dDropOut;
    bool bReadingsRight;
    qint32 iReadingsScroll;
    bool bLevelLabels;
    TraceType eViewMode;
    bool bTraceEnable[3];
    double dGateAvg[3];
    double dGatePeak[3];
    bool bGateValid;
    bool bMarkerDisplay;
    qint32 iDragMarker;
    CDlgMarkers::CMarkerSettings tMarker;
    bool bTrigSymEn;
    QString sCenterText;
    QString sTraceName[3];
    qint32 iDragLine;
    bool bDragTrigLevel, bDragTrigTime;
    bool bCsrHEn;
    bool bCsrVEn;
    bool bModDepth;
    qint64 lInfoMeasTime;
    bool bInfoMeasTime;
    QDateTime dtTrigWaitStart;
    double dTrigWaitSecs;
    bool bTrigWaiting;
    QTimer tTrigWaitTimer;
    double dGrabLevel, dGrabTime;
    double dZoomStackMin[15], dZoomStackMax[15]; // W
    qint32 iZoomDepth;
    qint32 iPressX, iPressY;
    QList<double> lTimeHistStart, lTimeHistStop;
    double dZoomTime1, dZoomTime2;
    qint32 iMouseState;
    CSingleScan<CSample> cDispScan;
    bool bOTAMode;
    double dMinLogLevel;
    CScanBuffer<CSample> cScanBuffer;
    bool bRecompute;
    qint32 iScanCounter;
    CSingleScan<CSample> cRefScan;
    bool bRefTraceEnable[3];
    double dRefTStart;
    double dRefTSpan;

    // The background, header row, time labels and legend of the last paint.
    CLayerCache m_cBackdrop;

private:
    // What the stretches of one paint share.
    struct PaintContext
    {
        PaintContext(QPainter &cPainter, const QPaintEvent *pPaintEvent, const QRect *pPaintRect)
            : p(cPainter), pEvent(pPaintEvent), pRect(pPaintRect)
        {
        }

        QPainter &p;
        const QPaintEvent *pEvent;
        const QRect *pRect;
        int x0 = 0, y0 = 0, W = 0, H = 0;
        int left = 0, top = 0, right = 0, bottom = 0;
        int plotLeft = 0, plotRight = 0, plotTop = 0, plotBottom = 0, plotWidth = 0, plotHeight = 0;
        double Ymin = 0.0, Ymax = 0.0, Ydiv = 0.0, TEnd = 0.0;
        double dTrigLevel = 0.0; // in the unit of the scale
        bool bDataChanged = false;
        QFont cFont;
        int iBoxTop = 0;
        int iBoxX = 0;
        int iRightLimit = 0;
        QStringList cReadings; // the boxes of right-side mode, four strings each
    };

    void buildContextMenu();
    void setViewModeFromMenu(CWidgetTrace::TraceType eMode);
    void emitYRange();
    // The Y range of a zoom step, cut to 0.1 dB in log mode.
    void setZoomRange(double dTop, double dSpan);
    // Press in the idle state: grabs a line, a marker or a trigger handle.
    bool grabAt(int x, int y);
    bool dragTo(int x, int y);
    void hoverAt(int x, int y);
    bool zoomTime(int iDelta);
    double trigLevelInScale() const;
    void markersToDialogs();

    void paintEvent_Int(QPaintEvent *pEvent, QPainter &cPainter, QRect *pRect);
    // The stretches of the paint, in their order.
    bool paintLayout(PaintContext &c);
    void paintTraces(PaintContext &c);
    void paintGrid(PaintContext &c);
    void paintBoxes(PaintContext &c);
    void paintPulse(PaintContext &c);
    void paintMarkers(PaintContext &c);

    struct Backdrop;
    // The background, the header row, the time labels and the legend, kept
    // between paints in m_cBackdrop.
    void paintBackdrop(PaintContext &c);
    void drawBackdrop(QPainter &p, const PaintContext &c, const Backdrop &b) const;
    void paintReference(PaintContext &c);
    void paintEnvelope(PaintContext &c, int n);
    void paintDots(PaintContext &c, int n);
    // The newest iScans scans as the dots draw them (in dBm in log mode).
    QVector<CSingleScan<CSample>> dotScans(int iScans);
    void paintLines(PaintContext &c, const CSingleScan<CSample> &cScan);
    void paintPulseMarks(PaintContext &c);
    void paintReadingsFrame(PaintContext &c);
    QStringList pulseRows(QStringList &cValues) const;
    // A box into the bottom band, or into the readings list in right-side mode.
    void emitBox(PaintContext &c, const QString &sTitle, const QString &sRow1, const QString &sRow2,
                 const QString &sRow3);
    int px(const PaintContext &c, double dTime) const;
    int py(const PaintContext &c, double dValue) const;
    // The mapping of scaleY with its factors worked out once, for many values.
    struct YScale
    {
        bool bLinear;
        int iBase;      // pixel of dOrigin
        double dOrigin; // lowest level in linear mode, highest in log mode
        double k;       // pixels per level unit
        int operator()(double dValue) const
        {
            return bLinear ? iBase - PlotPixel::rounded((dValue - dOrigin) * k)
                           : iBase + PlotPixel::rounded((dOrigin - dValue) * k);
        }
    };
    YScale yScale(int iHeight, int iTop) const;
    // The mapping of scaleX with its margins worked out once, for many times.
    struct XScale
    {
        int iLeft;      // pixel of dStart
        double dStart;  // first time shown
        double dPixels; // plot width in pixels
        double dSpan;   // time shown across the plot
        int operator()(double dTime) const { return iLeft + PlotPixel::rounded((dTime - dStart) * dPixels / dSpan); }
        bool operator==(const XScale &cOther) const
        {
            return iLeft == cOther.iLeft && dStart == cOther.dStart && dPixels == cOther.dPixels
                   && dSpan == cOther.dSpan;
        }
    };
    XScale xScale(int iWidth, int iLeft) const;
    // The pixel column of each of n points spread over the time axis of c,
    // kept while the axis and n stay.
    const std::vector<int> &pointColumns(const PaintContext &c, int n);

    QMetaObject::Connection m_cTrigWaitConnection;
    QVector<QPointF> m_cEnvelope; // grows to the largest envelope drawn
    // The dBm forms of the scans the last dots paint drew, with the settings they were converted with.
    struct DotLogs
    {
        double dMinDbm;
        bool bNoPeakFix;
        bool bClip;
        QVector<CSingleScan<CSample>> cSources;
        QVector<CSingleScan<CSample>> cLogs;
    };
    DotLogs m_cDotLogs{0.0, false, false, {}, {}};
    TracePath::DotSet m_cDotSet; // the opaque dots of the last dots paint
    // The points' columns of the last paint, with the axis they were worked out for.
    struct PointColumns
    {
        int n = 0;
        int x0 = 0;
        XScale cX{0, 0.0, 0.0, 0.0};
        std::vector<int> aX;
    };
    PointColumns m_cPointColumns;
    // The pixel rows, the pixel path (wide lines), the reduced path and the
    // segments of the last lines paint.
    QVector<QPoint> m_cLinePath;
    std::vector<int> m_aLineY;
    TracePath::ColumnPath m_cLineColumns;
    QVector<QLine> m_cLineSegments;
};
