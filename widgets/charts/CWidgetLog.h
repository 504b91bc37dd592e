#pragma once

#include "CWidgetBase.h"

#include <QDateTime>
#include <QList>
#include <QPoint>
#include <QSize>
#include <QString>
#include <QVector>

#include <cstddef>
#include <cstdint>

class QAction;
class QContextMenuEvent;
class QKeyEvent;
class QMenu;
class QMouseEvent;
class QPaintEvent;
class QSettings;
class QWheelEvent;

// The data logger's chart: up to eight traces over one recording time, each a
// row of at most 20000 points that keep average, minimum and maximum of the
// values that arrived within their span. Every trace has a Y scale and strip
// of its own; all strips share one time axis of ten divisions.
class CWidgetLog : public CWidgetBase
{
    Q_OBJECT

public:
    static const int c_iTraces = 8;
    static const int c_iPoints = 20000;
    static const double _AUTOSCALE_MARGIN_;
    static const double _MIN_ZOOM_FRACTION_;

    // Allocates zero-filled store memory; null when it cannot.
    using Allocator = void *(*)(std::size_t);
    // The allocator of the store; replaceable so that a failure can be shown.
    static Allocator &storeAllocator();

    // The kind of event handed to _HandleMouseEvent.
    enum MouseClickState : qint32 { MOUSE_PRESS = 1, MOUSE_RELEASE = 2, MOUSE_MOVE = 3, MOUSE_WHEEL = 4 };

    // One pixel column of the plot; count 0 holds no data.
    struct Column
    {
        double dAverage;
        double dMin;
        double dMax;
        int32_t iCount;
    };

    explicit CWidgetLog(QWidget *pParent = nullptr, Qt::WindowFlags eFlags = Qt::WindowFlags());
    ~CWidgetLog() override;

    bool AddDataPoint(double dValue, long lTimeMs, int iTrace);
    bool SetRecordingTime(double dSeconds);
    // The start of the log; an invalid time shows none.
    void SetStartTime(const QDateTime &cStart);
    void SetHeadLine(const QString &sHeadline);
    QDateTime startTime() const { return m_cStartTime; }
    QString headLine() const { return m_sHeadline; }
    bool save_data(const QString &sFileName, const QString &sSeparator);

    void SetYUnit(const QString &sUnit, int iTrace);
    bool SetTraceName(const QString &sName, int iTrace);
    bool SetTraceEnable(bool bEnable, int iTrace);
    // Tall enough that every enabled strip holds its title, extremes, end
    // level labels and waiting box.
    QSize minimumSizeHint() const override;
    // Room to read the traces: a wider plot and strips twice as high.
    QSize sizeHint() const override;
    void SetYMin(double dValue, int iTrace);
    void SetYMax(double dValue, int iTrace);
    void SetYDiv(double dValue, int iTrace);

    void SetTStart(double dStart, bool bKeepLines);
    void SetTDiv(double dDiv, bool bKeepLines);

    void configureMenuBar(QMenuBar *pMenuBar) override;
    // Paints the whole chart into rRect of any painter (printouts, images).
    void PaintToObj(QPainter &cPainter, QRect &rRect);

    int scaleX(double dTime, int iWidth) const;
    double InvscaleX(int iX, int iWidth) const;
    int scaleY(double dValue, int iHeight, int iTrace) const;
    double InvscaleY(double dY, int iHeight, int iTrace) const;

    // Read access for the hosting window and for checks.
    bool storeMissing() const { return m_bStoreMissing; }
    double recordingTime() const { return m_dRecordingTime; }
    double pointSpan() const { return m_dPointSpan; }
    double yMin(int iTrace) const { return m_dYMin[iTrace]; }
    double yMax(int iTrace) const { return m_dYMax[iTrace]; }
    double yDiv(int iTrace) const { return m_dYDiv[iTrace]; }
    double ySubDiv(int iTrace) const { return m_dYSubDiv[iTrace]; }
    QString yUnit(int iTrace) const { return m_sUnit[iTrace]; }
    QString traceName(int iTrace) const { return m_sName[iTrace]; }
    bool traceEnabled(int iTrace) const { return m_bEnabled[iTrace]; }
    double timeStart() const { return m_dTStart; }
    double timeDiv() const { return m_dTDiv; }
    double timeLine1() const { return m_dTLine1; }
    double timeLine2() const { return m_dTLine2; }
    double hLine1(int iTrace) const { return m_dHLine1[iTrace]; }
    double hLine2(int iTrace) const { return m_dHLine2[iTrace]; }
    bool horLinesShown() const { return m_bHorLines; }
    bool timeLinesShown() const { return m_bTimeLines; }
    int pointCount(int iTrace) const { return m_iPointCount[iTrace]; }
    bool pointValid(int iTrace, int iPoint) const;
    double pointAverage(int iTrace, int iPoint) const;
    const QVector<Column> &columns(int iTrace) const { return m_cColumns[iTrace]; }
    const QVector<QPoint> &lowerEnvelope(int iTrace) const { return m_cLowerEnvelope[iTrace]; }
    const QVector<QPoint> &upperEnvelope(int iTrace) const { return m_cUpperEnvelope[iTrace]; }
    double newestTime() const { return m_dNewestTime; }
    bool autoLevel(int iTrace) const { return m_bAutoLevel[iTrace]; }
    int mouseMode() const { return m_iMouseMode; }
    int currentTrace() const { return m_iCurrentTrace; }

signals:
    void cleared();

public slots:
    void ClearAction();
    void Clear(bool bAsk);
    void writeSettings(QSettings *settings);
    void readSettings(QSettings *settings);
    void cm_trace();
    void cm_lines();
    void cm_zoom_all_auto();
    void cm_zoom_tall();
    void zoom_autolevel(int iTrcNo);
    void cm_zoom_tr_lauto();
    void cm_tline_to_view();

protected:
    void paintEvent(QPaintEvent *pEvent) override;
    void contextMenuEvent(QContextMenuEvent *pEvent) override;
    void mousePressEvent(QMouseEvent *pEvent) override;
    void mouseReleaseEvent(QMouseEvent *pEvent) override;
    void mouseMoveEvent(QMouseEvent *pEvent) override;
    void wheelEvent(QWheelEvent *pEvent) override;
    void keyPressEvent(QKeyEvent *pEvent) override;
    void keyReleaseEvent(QKeyEvent *pEvent) override;

    // With an event it paints the widget, with a rectangle into that rectangle.
    void paintEvent_Int(QPaintEvent *pEvent, QPainter &cPainter, QRect *pRect);
    // True when the event was handled; hit tests use the last paint's geometry.
    bool _HandleMouseEvent(int x, int y, CWidgetLog::MouseClickState eState, int iDelta);

    double _GridFromRange(double dRange) const;
    // Rebuilds every column of every enabled trace that holds points.
    void CreateVideoVector();

    // Painting geometry.
    int m_iRectHeight = 0;
    int m_iRectWidth = 0;
    int m_iRectLeft = 0;
    int m_iRectTop = 0;
    int m_iPlotLeft = 0;
    int m_iBoxRow = 0;
    int m_iStripHeight = 0;
    int m_iStripPitch = 0;
    int m_iPlotRight = 0;
    int m_iStripTop = 0;
    int m_iPlotWidth = 0;
    int m_iStripsHeight = 0;

    QMenu *m_pMenu = nullptr;
    QAction *m_pActStatistics = nullptr;
    QAction *m_pActHorizontal = nullptr;
    QAction *m_pActTime = nullptr;
    QAction *m_pActEntireTime = nullptr;
    QAction *m_pActAutoScaleAll = nullptr;
    QAction *m_pActLinesToView = nullptr;
    QAction *m_pActClear = nullptr;

    double m_dYMax[c_iTraces];
    double m_dYMin[c_iTraces];
    double m_dYDiv[c_iTraces];
    double m_dYSubDiv[c_iTraces];
    QString m_sUnit[c_iTraces];
    double m_dTDiv = 30.0;
    double m_dTStart = 0.0;
    bool m_bEnabled[c_iTraces];
    bool m_bStatistics[c_iTraces];
    QString m_sName[c_iTraces];
    bool m_bHorLines = false;
    bool m_bTimeLines = false;
    double m_dTLine1 = 30.0;
    double m_dTLine2 = 27.0;
    double m_dHLine1[c_iTraces];
    double m_dHLine2[c_iTraces];
    int m_iDraggedLine = 0;
    bool m_bAnchor[c_iTraces];
    double m_dAnchorLevel[c_iTraces];
    double m_dAnchorTime[c_iTraces];
    double m_dYZoomHistory[c_iTraces][2][15];
    int m_iYZoomDepth[c_iTraces];
    double m_dZoomStart = 0.0;
    double m_dZoomEnd = 0.0;
    QList<double> m_cTZoomStarts;
    QList<double> m_cTZoomEnds;
    QPoint m_cAnchorPos;

private:
    // What the steps of one paint share.
    struct PaintContext;

    void buildMenu();
    // The trace whose strip holds y (both ends included), with the strip's
    // top; -1 when there is none.
    int stripAt(int y, int &iTop) const;
    // Distances in pixels from (x, y) to the four lines of strip iTrace at iTop.
    struct LineDistances
    {
        int dH1, dH2, dT1, dT2;
    };
    LineDistances lineDistances(int x, int y, int iTrace, int iTop) const;
    // The line a press at these distances grabs, 0 for none.
    int pickedLine(const LineDistances &d) const;
    bool zoomTimeToMarkedSpan();
    bool zoomTimeBack();
    bool wheelZoomY(int iTrace, int iDelta);
    void allAutoLevelOff();

    void paintStrip(PaintContext &c, int iTrace, int iTop);
    void paintTrace(PaintContext &c, int iTrace, int iTop);
    void paintYScale(PaintContext &c, int iTrace, int iTop);
    // The strip's texts: what they say, and where they go without meeting.
    QString extremeText(int iTrace, const char *pszName, double dValue) const;
    QString titleText(int iTrace) const;
    QString legendText(int iTrace) const;
    void layStripTexts(PaintContext &c, int iTrace, int iTop);
    void paintStripTexts(PaintContext &c, int iTrace);
    void paintStripFrame(PaintContext &c, int iTrace, int iTop);
    void paintStripLines(PaintContext &c, int iTrace, int iTop);
    void paintTimeLabels(PaintContext &c);
    void paintOverview(PaintContext &c);
    void paintBoxes(PaintContext &c);
    QColor color(int iId) const;
    int enabledCount() const;
    // The chart's fonts: the exact font of iHeight pixels, unkerned.
    static QFont unkernedFont(int iHeight);

    // The points k0 .. k1 - 1 that a pixel column covers.
    void pointsOfColumn(int iColumn, int iWidth, int &iK0, int &iK1) const;
    bool yRangeDegenerate(int iTrace) const;
    // Fills one column of a trace from the points it covers.
    Column buildColumn(int iTrace, int iColumn, int iWidth, bool bPower) const;
    // After a completed point in view: the one column holding it when the
    // axis, width and enabled traces are those of the last full build.
    void updateColumnOf(int iTrace, int iPoint);
    void completePoint(int iTrace);
    void allocateStore();
    // The traces that an index addresses: one of 0..7, or all eight.
    static int firstOf(int iTrace) { return iTrace >= 0 && iTrace < c_iTraces ? iTrace : 0; }
    static int endOf(int iTrace) { return iTrace >= 0 && iTrace < c_iTraces ? iTrace + 1 : c_iTraces; }

    double m_dSpanEnd[c_iTraces];
    double m_dSpanMax[c_iTraces];
    double m_dSpanMin[c_iTraces];
    double m_dSpanMean[c_iTraces];
    int64_t m_iSpanCount[c_iTraces];
    int32_t m_iPointCount[c_iTraces];
    bool m_bStoreMissing = false;
    double *m_pdMaxStore = nullptr;
    double *m_pdMinStore = nullptr;
    double *m_pdAvgStore = nullptr;
    unsigned char *m_pbValidStore = nullptr;
    double m_dNewestTime = 0.0;
    double m_dRecordingTime = 300.0;
    double m_dPointSpan = 0.015;
    bool m_bFirstValue[c_iTraces];
    double m_dOverallMin[c_iTraces];
    double m_dOverallMax[c_iTraces];
    bool m_bAutoLevel[c_iTraces];
    QDateTime m_cStartTime;
    QString m_sHeadline = QStringLiteral("---");
    int m_iMouseMode = 0;
    int m_iCurrentTrace = 0;
    int m_iOverviewRow = 0;
    QVector<Column> m_cColumns[c_iTraces];
    QVector<QPoint> m_cLowerEnvelope[c_iTraces];
    QVector<QPoint> m_cUpperEnvelope[c_iTraces];

    // What the last full build of the columns was made for.
    struct BuildKey
    {
        double dTStart;
        double dTDiv;
        double dPointSpan;
        int iWidth;
        bool bEnabled[c_iTraces];
    };
    BuildKey m_cBuilt{};
    bool m_bBuilt = false;

    // The target of the last paint: the widget or another painter, and the
    // widget's size then. Held per chart, so that another chart's paint
    // cannot hide a needed rebuild.
    bool m_bLastPaintElsewhere = false;
    QSize m_cLastPaintSize;
};
